// The attachment list ("people/attachments.txt") of any content, with model loading faked: every part placed has
// a finite placement, a joint in range and a plain model name.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/people/HumanoidGL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::HumanoidGL h;
  int asked = 0;
  const auto load = [&asked](const std::string& path, const std::string&, render::Model&) {
    ++asked;
    const std::string name = path.substr(2);  // after "m/"
    if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) __builtin_trap();
    return (path.size() & 1) == 0;  // some models load, some fail
  };
  const int n =
      h.ReadAttachments(std::string(reinterpret_cast<const char*>(data), size), "attachments.txt", "m", "t", load);
  if (n < 0 || n > asked || static_cast<std::size_t>(n) != h.attachments.size()) __builtin_trap();
  for (const auto& a : h.attachments) {
    if (a.bone < 0 || a.bone > 19 || a.race < -1 || a.race > 9 || a.sex < -1 || a.sex > 1) __builtin_trap();
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(a.rot) ||
        !std::isfinite(a.scale) || a.hide >= (1u << 13) || !a.model)
      __builtin_trap();
  }
  return 0;
}
