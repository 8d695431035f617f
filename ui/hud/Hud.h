#pragma once
// The HUD in its two looks, the chat window, battle effects and the everyday
// windows.
//
// This first form keeps the state the shell sets; nothing is drawn yet, no
// art or table is read and no effect fires.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/ActionsPanel.h"
#include "ui/hud/BattleFx.h"
#include "ui/hud/ChatPanel.h"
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
  bool backpack = false, shirt = false, pants = false, shoes = false, slung = false;
  bool comms = false, commsFocus = false;
  int commsChannel = 1;
  bool notes = false;

  // The classic-look container windows and the comms chat window (window scale m).
  void Draw(net::Session& session, GamePanels& panels, float m, const ChatSend& send);
  // The "WHAT'S NEW" notes window while its flag is set.
  void Notes(const std::string& base, float m);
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
