#pragma once
// The HUD in its two looks, the chat window, battle effects and the everyday
// windows.
//
// The older-look HUD keeps only the state the shell sets: its art and chat
// box are not drawn yet.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/ActionsPanel.h"
#include "ui/hud/BattleFx.h"
#include "ui/hud/ChatPanel.h"
#include "ui/hud/PatchNotes.h"
#include "ui/hud/WorldPanels.h"

struct ImGuiStyle;
struct ImDrawList;

namespace net {
class Session;
}

namespace ui {

class GamePanels;

class RegularWindows {
 public:
  bool notesNoAuto = false;  // never open the notes window by itself
  bool notes = false;        // the notes window is shown
  bool notesLoaded = false;  // the notes file was read
  std::vector<std::string> notesLines;
  // The container windows 0 to 4 (see PocketOpen).
  bool backpack = false, shirt = false, pants = false, shoes = false, slung = false;
  bool comms = false, commsFocus = false;  // the comms window; its input takes the keyboard on the next frame
  bool sortByName = false;                 // backpack: sort the shown items by name
  std::int32_t filterTab = 0;              // backpack: category tab 0 to 5
  char findText[32] = "";                  // backpack: search text
  int commsChannel = 0;                    // comms tab 0 to 6
  char commsInput[256] = "";
  std::uint64_t commsShown = 0;     // lines the log showed on the previous frame
  std::uint64_t commsSeen[7] = {};  // per tab, the running number of the newest line counted as read

  // The open flag of container window `index` (0 backpack, 1 shirt pocket, 2 pants pocket, 3 shoes, 4 slung bag).
  bool& PocketOpen(int index);
  // The open container windows 0 to 4, then the comms window while it is open (window scale m).
  void Draw(net::Session& session, GamePanels& panels, float m, const ChatSend& send);
  // Container window `index` (0 to 4); called while its flag is set.
  void Pocket(net::Session& session, GamePanels& panels, float m, int index);
  // The comms window over the world's newest chat lines; a typed line goes to send with its channel.
  void Comms(net::Session& session, float m, const ChatSend& send);
  // Reads the notes of base + "data/PATCH_NOTES.txt" on the first call (opening them when they changed since
  // base + "notes_seen.txt"), then draws the "WHAT'S NEW" window while its flag is set.
  void Notes(const std::string& base, float m);

 private:
  std::vector<NotePiece> notesLaid_;  // notesLines laid out
  std::string line_;                  // the comms log's line being written
};

// What the older-look HUD shows each frame, filled by the shell.
struct HudState {
  std::int32_t maxHealth = 0, damage = 0, stun = 0;  // of the own avatar
  std::uint8_t battle = 0;                           // combat mode 2 or 3
  std::uint8_t mode3 = 0;                            // combat mode 3
  net::CharSheet sheet;
  std::vector<net::InvSlot> inventory;
  float yaw = 0;  // camera yaw, radians
};

class ClassicHud {
 public:
  void Init(const std::string& dataDir);
  // Draws the older-look HUD on the background draw list; the control clicked this frame: 1 backpack, 2 personal
  // records, 3 personal command device, 4 combat mode, 5 actions, 6 bridge, 7 star map, 11 to 15 weapon setting 1
  // to 5 of the right hand's item; 0 none. The HUD art is not drawn yet, so nothing is ever clicked.
  int Draw(const HudState& state);
  // Opens the chat line on a channel when closed and appends the character; the chat line is not built yet.
  void Type(char, int) {}
  // The classic chat box over the lines; a typed line goes to send.
  void Chat(const std::vector<net::ChatLine>& lines, const ChatSend& send);
  std::string dataDir;
  // Uses the fixture the avatar faces; false when there is none.
  std::function<bool()> useFixture;
  // Paints an item's icon (draw list, x, y, size, item id); empty until the shell sets it.
  std::function<void(ImDrawList*, float, float, float, unsigned)> itemIcon;
};

// The skin's sizes and colours; the regular look keeps the shell's style for now.
void RegularStyle(ImGuiStyle& style);
// The classic title frames over the visible windows.
void DrawFrames();

}  // namespace ui
