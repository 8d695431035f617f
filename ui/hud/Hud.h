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
#include "ui/hud/ClassicHud.h"
#include "ui/hud/Frames.h"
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

}  // namespace ui
