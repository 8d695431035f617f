// The story file parser and its layout on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/login/StoryText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lc::Text t = lc::ParseText(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<lc::Line> lines;
  lc::Layout(
      t, [](const std::string& w) { return 7.0f * static_cast<float>(w.size()); }, lines);
  return 0;
}
