#pragma once
// The space scene around the own ship.
//
// This first form cannot draw: Init reports the view unavailable, so the
// shell draws no outside view, viewscreen, backdrop or parked ships.
#include <cstdint>
#include <string>
#include <vector>

#include "render/world/WorldView.h"

namespace net {
struct SpaceInfo;
}

namespace render {

class SpaceView {
 public:
  bool Init();
  void Input(float dx, float dy, float wheel);
  // Draws the space scene for the current target (labels may be null).
  void Draw(int w, int h, double t, const net::SpaceInfo& space, std::vector<ScreenLabel>* labels);

  std::string dataDir;
  std::uint32_t planetSeed = 1;
  float seaLevel = 0.52f;
  bool viewscreen = false;
  bool backdrop = false;
  std::uint32_t highlight = 0;
  float camFwd[3] = {0, 0, 1};
  float camUp[3] = {0, 1, 0};
  float fovY = 0.785398f;
};

}  // namespace render
