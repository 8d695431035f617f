#include "ui/login/Showroom.h"

#include "rhi/Device.h"

namespace render {

bool Showroom::Init(const std::string&) {
  modelLoaded = false;
  return false;
}

void Showroom::Input(float, float, float) {}

void Showroom::Draw(int, int, double) {
  // No model yet: the empty space behind the login screens.
  static const float kSpace[4] = {0.02f, 0.03f, 0.06f, 1.0f};
  if (rhi::g) rhi::g->Clear(kSpace, true);
}

}  // namespace render
