#pragma once
// What the interface shows of labels made by ui::Label, for tests that look for server text.
#include <string>

namespace test {

// A text without the '\r' marks that keep "##" whole (Dear ImGui draws them as nothing): a frame's log.
inline std::string Plain(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != '\r') out += c;
  return out;
}

// What a label shows: its part before a "###" id, without those marks.
inline std::string Shows(const std::string& label) { return Plain(label.substr(0, label.rfind("###"))); }

}  // namespace test
