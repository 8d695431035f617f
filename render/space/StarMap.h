#pragma once
// The galaxy star map: the catalogue "systems.txt" drawn as glowing points around an orbit centre, with
// markers for the own ship, the selection and the destination, and labels of the nearest systems.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/world/WorldView.h"

namespace render {

class StarMap {
 public:
  // Reads dir + "systems.txt" and builds the GPU objects; false when the file is missing or the
  // program failed to build.
  bool Init(const std::string& dataDir);
  // Reads catalogue lines from f into the parallel vectors (no GPU work).
  void Read(std::FILE* f);
  // Turns (mouse motion) and zooms (wheel) the orbit camera.
  void Input(float dx, float dy, float wheel);
  // Light years from (x, y, z) to the selected system; 0 when nothing is selected.
  double SelDist(double x, double y, double z) const;
  // Case-insensitive substring search over the names: the shortest match, -1 for none.
  int Find(const std::string& query) const;
  // Selects the star nearest to pixel (mx, my) of a w x h frame within 14 pixels; true when one was picked.
  bool Click(float mx, float my, int w, int h);
  // Draws the map; labels (may be null) receive the nearby systems and the markers' names.
  void Draw(int w, int h, double time, bool haveShip, double sx, double sy, double sz, std::uint32_t destId,
            std::vector<ScreenLabel>* labels);
  // The labels Draw appends, from the last viewProj, width and height.
  void Labels(bool haveShip, double sx, double sy, double sz, std::uint32_t destId,
              std::vector<ScreenLabel>& labels) const;
  const std::string& SelName() const;
  const std::string& SelSpectral() const;

  std::vector<std::uint32_t> ids;
  std::vector<std::string> names;
  std::vector<std::string> classes;
  std::vector<double> xs, ys, zs;
  std::uint32_t program = 0;
  std::uint32_t starGeo = 0, starBuf = 0;
  std::uint32_t overlayGeo = 0, overlayBuf = 0;
  double centre[3] = {0, 0, 0};
  float yaw = 0.6f;
  float pitch = 0.5f;
  float dist = 60;
  float viewProj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::int32_t sel = -1;
  std::int32_t width = 1, height = 1;
};

}  // namespace render
