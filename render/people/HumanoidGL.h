#pragma once
// The character renderer of procedural bodies. This form builds no bodies yet: it keeps no
// programs, so the world view draws people through their models.
#include <cstdint>

namespace render {

struct HumanoidGL {
  std::uint32_t colorProg = 0;   // procedural-body colour program; 0: bodies are not drawn
  std::uint32_t shadowProg = 0;  // its shadow-pass twin

  // Takes the two body programs; without a body builder neither is kept.
  void SetPrograms(std::uint32_t color, std::uint32_t shadow);
};

}  // namespace render
