#pragma once
// Runs the due entries of the "--keys" script at the start of a frame.
#include <functional>
#include <string>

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
};

// Runs every entry whose time (seconds since start) has come; a malformed
// entry drops the whole script. The script only shrinks.
void RunScript(std::string& script, double now, ScriptTargets& t);

struct Shell;

// The scripted-input stage of the frame loop: the due entries of the "--keys" script.
void ScriptedInput(Shell& s);

}  // namespace app
