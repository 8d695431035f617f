#pragma once
// The galaxy star map.
//
// This first form has no catalogue: Init reports "systems.txt" missing and
// the map stays empty.
#include <cstdint>
#include <string>
#include <vector>

#include "render/world/WorldView.h"

namespace render {

class StarMap {
 public:
  struct System {
    std::uint32_t id = 0;
    std::string name, spectral;
    double x = 0, y = 0, z = 0;  // light years
  };

  bool Init(const std::string& dataDir);
  int Find(const std::string& query) const;
  // Selects the system nearest to pixel (x, y) of a w x h view within 14 pixels; true when one was picked.
  bool Click(float x, float y, int w, int h);
  // Turns (dx, dy) and zooms (wheel steps) the map's camera.
  void Input(float dx, float dy, float wheel);
  // Draws the galaxy map and appends its labels.
  void Draw(int w, int h, double t, bool ownKnown, double x, double y, double z, std::uint32_t system,
            std::vector<ScreenLabel>& labels);

  std::vector<System> systems;
  int selected = -1;
  double focus[3] = {0, 0, 0};
};

}  // namespace render
