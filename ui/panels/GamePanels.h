#pragma once
// The game-window object: the item, component and mission name tables, the item icons, the personal records
// device's state and the state the character windows and bridge consoles keep between frames.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/people/Loadout.h"

struct ImDrawList;

namespace net {
class Session;
}

namespace ui {

class GamePanels {
 public:
  // One ship component of "components.txt".
  struct Comp {
    std::string family;
    std::string name;
    int grade = 1;
  };
  // One row of "missions_info.txt"; the multimap key is the row's first column.
  struct MissionInfo {
    std::string title;
    std::string text;
    std::uint32_t number = 0;
  };
  // The deck the player is aboard, for the consoles' ship views; an empty callback: not available.
  struct DeckProbe {
    struct Crew {
      int deck = 0;
      float x = 0, z = 0;  // tiles
      int who = 0;         // 0 the player, 1 another player, 2 anyone else
      std::string name;
    };
    int decks = 0;  // 0 when the player is not in a deck view
    int size = 0;
    int ownDeck = 0;
    std::function<std::uint32_t(int deck, int x, int z)> tileType;
    std::function<int(int deck, int x, int z)> cellState;
    std::function<std::vector<Crew>()> crew;
  };
  // One star system of "systems.txt".
  struct StarSys {
    std::uint32_t id = 0;
    double x = 0, y = 0, z = 0;  // light years
    std::string name;
    std::string spectral;
  };

  GamePanels() = default;
  GamePanels(const GamePanels&) = delete;
  GamePanels& operator=(const GamePanels&) = delete;

  // Stores the data folder (ending in "/") and reads the four name tables; a missing "item_names.txt" leaves
  // all four unread.
  void LoadNames(const std::string& dir);
  // The item's name, or "item", followed by " (id)".
  std::string Item(std::uint32_t id) const;
  // The item's family word, or an empty string.
  const std::string& Family(std::uint32_t id) const;

  // The icon of an item: its atlas cell, else the vector icon of its family. `tint` is 0xRRGGBBxx, 0 for none.
  void DrawItem(ImDrawList* list, float x, float y, float size, unsigned id, unsigned tint);
  // The vector icon of a family word; `list` is an ImDrawList.
  static void ItemIcon(void* list, float x, float y, float size, const std::string& family, double time);
  // The icon of a ship component: glyph by family, condition by damage (percent), pips by grade.
  static void ComponentIcon(void* list, float x, float y, float size, const std::string& family, int grade,
                            float damage, double time);

  // Reads "gear.cfg" into the loadout; false leaves it unchanged.
  static bool LoadGear(const std::string& path, render::Loadout& loadout);

  // Reads dataDir + "systems.txt" into systems on the first call only: a file missing then is never looked for
  // again.
  void EnsureSystems();
  // The first star of the star list with this id, or null.
  const StarSys* SystemById(std::uint32_t id) const;

  // The personal device's sleeve button and records window (display scale).
  void Draw(net::Session& session, float scale);
  // The device's eight tabs, drawn by Draw into its tab region while shown.
  void Stats(net::Session& session);
  void Inventory(net::Session& session);
  void Shop(net::Session& session);
  void Space(net::Session& session);
  void Bank(net::Session& session);
  void Missions(net::Session& session);
  void Nearby(net::Session& session);
  void Pcd(net::Session& session);
  // The windows and consoles below draw while *open is set; their close buttons clear it.
  void Helm(net::Session& session, float scale, bool* open);
  void Tactical(net::Session& session, float scale, bool* open);
  void Intel(net::Session& session, float scale, bool* open);
  void Teleporter(net::Session& session, float scale, bool* open);
  // Sets *starMap when the player asks for the 3D map.
  void Astro(net::Session& session, float scale, bool* open, bool* starMap);
  // The skinned engineering console with its ship view over the deck the player is aboard.
  void Engineering(net::Session& session, float scale, bool* open, const DeckProbe& probe);
  // The older-look engineering window, drawn by Engineering after its "CLASSIC VIEW" key.
  void EngineeringClassic(net::Session& session, float scale, bool* open);
  // The gear window; rewrites the file at path when the loadout changes.
  void GearWindow(net::Session& session, float scale, bool* open, render::Loadout& loadout, int race,
                  const std::string& path);
  void BugReport(net::Session& session, float scale, bool* open);
  void Skills(net::Session& session, float scale, bool* open);
  void Needs(net::Session& session, float scale, bool* open);
  void Who(net::Session& session, float scale, bool* open);
  void Craft(net::Session& session, float scale, bool* open);
  void Systems(net::Session& session, float scale, bool* open);
  void TradeDrop(net::Session& session, float scale, bool* open);
  void Trade(net::Session& session, float scale, bool* open);

  // Transporter state, written by the shell every frame aboard a ship.
  bool beamRoom = false;
  bool beamAtConsole = false;
  bool beamPads = false;  // the room's deck lists transporter pads (the first in beamPadX, beamPadZ)
  int beamDeckShown = 0;
  int beamDeck = 0;
  float beamPadX = 0, beamPadZ = 0;
  bool beamRequest = false;
  double beamTime = 0;

  // Device and character windows.
  bool classic = false;
  char comFreq[24] = "829.7";
  char comWho[48] = "";
  char comText[128] = "";
  int tpTileX = 186;
  int tpTileZ = 164;
  bool nearPeopleOnly = false;
  float nearRadius = 25.0f;
  std::multimap<std::uint32_t, MissionInfo> missions;
  std::map<std::uint32_t, std::string> itemNames;
  std::uint32_t shopNpc = 0;
  bool pcdOpen = false;
  int pcdTabRequest = -1;
  int pcdTab = 0;
  char shipName[64] = "";
  bool shipNameLoaded = false;
  std::string dataDir;
  int helmThrottle = 0;
  int helmYaw = 999, helmPitch = 999, helmRoll = 999;
  int helmDest = 0, helmDestParam = 0;
  std::string shopStatus;
  std::map<std::uint32_t, std::string> itemFamily;
  int jobsSeen = 0;
  double jobsAskedAt = -100.0;
  char marketGood[32] = "foodstuffs";
  int marketTons = 20;
  int mineAsteroid = 1;
  std::map<std::uint32_t, Comp> comps;

  // Consoles.
  std::uint32_t lockedTarget = 0;
  int sysSetting[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<StarSys> systems;
  bool systemsLoaded = false;
  char starSearch[64] = "";
  int throttleSet = 0;
  std::string helmStatus;
  int bankCurrency = 1;
  int bankAmount = 100;
  int bankTo = 0;
  int bankTransfer = 0;
  bool bankAsked = false;
  std::string bankStatus;
};

// Test seam: forgets the last automatic mission list request.
void ResetMissionAsk();
// Test seam: the teleporter console's lock, point, delay and player name back to their start values.
void ResetTeleporter();

}  // namespace ui
