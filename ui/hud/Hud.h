#pragma once
// The HUD in its two looks, the chat window, battle effects and the everyday
// windows.
//
// This first form keeps the state the shell sets; nothing is drawn yet, no
// art or table is read and no effect fires.
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/BattleFx.h"

struct ImGuiStyle;

namespace ui {

class ChatPanel {};

// Ten fixed chat lines for "--chat-demo"; none yet.
std::vector<net::ChatLine> DemoChat();

class RegularWindows {
 public:
  bool backpack = false, shirt = false, pants = false, shoes = false, slung = false;
  bool comms = false, commsFocus = false;
  int commsChannel = 1;
  bool notes = false;
};

class ClassicHud {
 public:
  void Init(const std::string& dataDir);
  // Opens the chat line on a channel when closed and appends the character; the chat line is not built yet.
  void Type(char, int) {}
  std::string dataDir;
};

class ActionsPanel {
 public:
  void Load(const std::string& dataDir);
};

class WorldPanels {
 public:
  void LoadNames(const std::string& dataDir);
  std::vector<std::string> toasts;
};

// The skin's sizes and colours; the regular look keeps the shell's style for now.
void RegularStyle(ImGuiStyle& style);
// The classic title frames over the visible windows.
void DrawFrames();

}  // namespace ui
