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
#include "ui/hud/BattleFx.h"
#include "ui/hud/ChatPanel.h"
#include "ui/hud/ClassicHud.h"
#include "ui/hud/Frames.h"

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

class ActionsPanel {
 public:
  void Load(const std::string& dataDir);
  void Draw(net::Session& session, float scale, bool* open, bool deck);
};

class WorldPanels {
 public:
  void LoadNames(const std::string& dataDir);
  // Turns new world events into toasts or a popup; true when something new arrived.
  bool Pump(net::Session& session);
  // Drops toasts older than 6 seconds.
  void TickToasts(double time);
  void Emotes(net::Session& session, float scale, bool* open);
  void House(net::Session& session, float scale, bool* open);
  void Contacts(net::Session& session, float scale, bool* open);
  void Mail(net::Session& session, float scale, bool* open);
  void Crew(net::Session& session, float scale, bool* open);
  void Messages(net::Session& session, float scale, bool* open);
  // These show themselves when the world state asks for them.
  void DataPad(net::Session& session, float scale);
  void Keypad(net::Session& session, float scale);
  void Teach(net::Session& session, float scale);
  void Popup(net::Session& session, float scale);
  std::vector<std::string> toasts;
};

}  // namespace ui
