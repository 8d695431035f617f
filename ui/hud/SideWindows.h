#pragma once
// The side-window program and its shared memory.
//
// This first form never starts the program: Running is always false and
// Command reports that nothing received the text.
#include <string>

namespace ui {

class SideWindows {
 public:
  bool Command(const std::string& text);
  bool Running() const;
  void Stop();
};

}  // namespace ui
