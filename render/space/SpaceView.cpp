#include "render/space/SpaceView.h"

#include "core/Log.h"

namespace render {

bool SpaceView::Init() {
  core::Log("Space view: not available in this build");
  return false;
}

void SpaceView::Input(float, float, float) {}

void SpaceView::Draw(int, int, double, const net::SpaceInfo&, std::vector<ScreenLabel>*) {}

}  // namespace render
