#include "render/people/HumanoidGL.h"

namespace render {

void HumanoidGL::SetPrograms(std::uint32_t, std::uint32_t) {
  colorProg = 0;
  shadowProg = 0;
}

}  // namespace render
