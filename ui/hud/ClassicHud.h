#pragma once
// The older look's HUD and chat box: pictures of the data folder's "hud/" painted on the background draw list,
// an outlined chat column with the game date and a one-line input strip.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/ChatPanel.h"

struct ImDrawList;
struct ImFont;
struct ImGuiInputTextCallbackData;

namespace ui {

// What the older-look HUD shows each frame, filled by the shell.
struct HudState {
  std::int32_t maxHealth = 0, damage = 0, stun = 0;  // of the own avatar
  std::uint8_t battle = 0;                           // combat mode 2 or 3
  std::uint8_t mode3 = 0;                            // combat mode 3
  net::CharSheet sheet;
  std::vector<net::InvSlot> inventory;
  float yaw = 0;  // camera yaw, radians
};

// The weapon-setting labels by setting 1 to 5.
inline constexpr const char* kLab[5] = {"LS", "HS", "LD", "HD", "VP"};

// Set by tests: the chat box's clock in Unix seconds; 0 reads the system clock.
extern std::int64_t g_chatClock;

// "Month day, year" of the game date at a Unix time (four game days a day from January 1, 2228; earlier times
// read as that day). Writes at most size bytes.
void GameDate(std::int64_t now, char* out, int size);

class ClassicHud {
 public:
  ClassicHud() = default;
  ~ClassicHud();
  ClassicHud(const ClassicHud&) = delete;
  ClassicHud& operator=(const ClassicHud&) = delete;

  // Keeps the data folder (ending in "/") and takes the HUD font.
  void Init(const std::string& dataDir);
  // The device texture of a HUD picture, 0 when it cannot be loaded; each name is looked for once per process.
  std::uint32_t Tex(const char* name) const;
  // Draws the HUD on the background draw list; the control clicked this frame: 1 backpack, 2 personal records,
  // 3 personal command device, 4 combat mode, 5 actions, 6 bridge, 7 star map, 11 to 15 weapon setting 1 to 5 of
  // the right hand's item; 0 none.
  int Draw(const HudState& state);
  // Opens the chat line on a channel when closed and appends the character (none for 0).
  void Type(char c, int channel);
  // The chat column over the lines (oldest first) and, while typing, the input strip; a sent line goes to send.
  void Chat(const std::vector<net::ChatLine>& lines, const ChatSend& send);
  // Forgets every picture looked for (tests).
  static void ForgetPictures();

  // Uses the fixture the avatar faces; false when there is none.
  std::function<bool()> useFixture;
  std::string dataDir;
  ImFont* font = nullptr;  // the outlined texts and the chat; the current font when null
  bool menuOpen = true;
  int channel = 0;  // channel of the open line; 0 says
  bool typing = false;
  bool focus = false;  // the input line takes the keyboard focus
  char line[400] = {};
  std::vector<std::string> history;  // every line sent, oldest first
  int historyPos = -1;               // entry shown while browsing, -1 none
  float scroll = 0;                  // newest lines scrolled out of view while typing
  // Paints an item's icon (draw list, x, y, size, item id); empty until the shell sets it.
  std::function<void(ImDrawList*, float, float, float, unsigned)> itemIcon;

 private:
  static int SayCallback(ImGuiInputTextCallbackData* data);
  ImFont* Font();
};

}  // namespace ui
