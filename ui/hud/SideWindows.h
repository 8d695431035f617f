#pragma once
// The side-window program and its shared memory.
//
// This first form never starts the program: Running is always false and
// Command reports that nothing received the text.
#include <string>

union SDL_Event;

namespace ui {

class SideWindows {
 public:
  bool Command(const std::string& text);
  bool Running() const;
  void Stop();
  // Offers a window event to the program; true when it took it.
  bool Event(const SDL_Event& e);
};

}  // namespace ui
