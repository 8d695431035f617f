#pragma once
// The side-window program and its shared memory.
//
// This first form never starts the program: Running is always false and
// Command reports that nothing received the text.
#include <string>

union SDL_Event;
struct SDL_Window;

namespace ui {

class SideWindows {
 public:
  // Starts the program once per run (data folder, server address, port, account); later calls do nothing.
  void Start(const std::string& dataDir, const std::string& address, int port, const std::string& account);
  // Draws the program's windows for the frame.
  void Draw(SDL_Window* window);
  bool Command(const std::string& text);
  bool Running() const;
  void Stop();
  // Offers a window event to the program; true when it took it.
  bool Event(const SDL_Event& e);
};

}  // namespace ui
