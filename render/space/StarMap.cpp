#include "render/space/StarMap.h"

#include "core/Log.h"

namespace render {

bool StarMap::Init(const std::string&) {
  core::Log("Star map: not available in this build");
  return false;
}

int StarMap::Find(const std::string&) const { return -1; }

bool StarMap::Click(float, float, int, int) { return false; }

void StarMap::Input(float, float, float) {}

void StarMap::Draw(int, int, double, bool, double, double, double, std::uint32_t, std::vector<ScreenLabel>&) {}

}  // namespace render
