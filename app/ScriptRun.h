#pragma once
// Runs the due entries of the "--keys" script at the start of a frame.
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"

struct SDL_Window;

namespace net {
class Session;
}
namespace render {
struct WorldView;
}
namespace ui {
class SettingsWindow;
class RegularWindows;
class SideWindows;
}  // namespace ui

namespace app {

struct Shell;

// What the scripted commands act on; a null pointer leaves its commands without effect.
struct ScriptTargets {
  SDL_Window* window = nullptr;
  net::Session* session = nullptr;
  ui::SettingsWindow* settings = nullptr;
  render::WorldView* world = nullptr;
  ui::RegularWindows* regular = nullptr;
  ui::SideWindows* side = nullptr;
  bool* pcdOpen = nullptr;  // the personal command device window
  bool* outsideView = nullptr;
  std::function<void()> logOut;  // stop the session and log in again shortly
  // The game commands (windows, fixtures, cabinets, fights, walks, shields, battle effects) act on the shell.
  Shell* shell = nullptr;
  std::vector<net::DrawObject> objsT;  // the world objects as the last cabinet command saw them
};

// Runs every entry whose time (seconds since start) has come; a malformed
// entry drops the whole script. The script only shrinks.
void RunScript(std::string& script, double now, ScriptTargets& t);

// The "=sh" line: the own ship's six shields as whole percents (truncated, negatives 0), all 0 without the ship.
std::string ShieldsLine(const net::SpaceInfo& sp);

// The scripted-input stage of the frame loop: the due entries of the "--keys" script.
void ScriptedInput(Shell& s);

}  // namespace app
