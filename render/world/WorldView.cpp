#include "render/world/WorldView.h"

#include "core/Log.h"

namespace render {

bool WorldView::Init() {
  ready_ = false;
  core::Log("World view: not available in this build - the world is not drawn");
  return ready_;
}

void WorldView::LoadMap(const std::string& path) {
  if (!ready_) return;
  core::Log("Map not found: %s", path.c_str());
}

void WorldView::LoadModelMap(const std::string&) {}

void WorldView::LoadPlanetGen(const std::string&) {}

void WorldView::Draw(int, int, double, std::vector<ScreenLabel>&) {}

}  // namespace render
