/*
 * Pure functions that pick the frame's scene and derive its light and backdrop values from their
 * arguments alone.
 */
#include "app/Scene.h"

#include <algorithm>
#include <cstring>

namespace app {

// The tests run in priority order: the star map wins over the outside view.
Scene ChooseScene(bool inWorld, bool starMapOpen, bool outsideView, bool gameInterface) {
  if (inWorld && starMapOpen) return Scene::StarMap;
  if (inWorld && outsideView) return Scene::Outside;
  if (inWorld) return Scene::World;
  if (gameInterface) return Scene::Showroom;
  return Scene::None;
}

bool KeepOutside(bool outsideView, bool inWorld, bool onDeck) { return outsideView && inWorld && onDeck; }

float DeckLightTarget(const std::vector<std::uint8_t>& rec) {
  // 39 entries of 64 bytes from byte 340; the power sources are slots 1 to 5.
  if (rec.size() < 408) return 1.0f;
  float sum = 0;
  int fitted = 0;
  for (int slot = 1; slot <= 5; ++slot) {
    std::size_t at = 340 + static_cast<std::size_t>(slot) * 64;
    // Stops before reading past the end of a short record.
    if (at + 16 > rec.size()) break;
    std::uint32_t fit = 0;
    float rating = 0;
    std::memcpy(&fit, rec.data() + at, 4);
    std::memcpy(&rating, rec.data() + at + 12, 4);
    // An empty slot counts neither in the sum nor in the average.
    if (!fit) continue;
    sum += rating / 100.0f;
    ++fitted;
  }
  if (fitted == 0) return 1.0f;
  // Ratings 100 and 50 average 0.75, giving 0.9375.
  float t = 0.75f + 0.25f * (sum / static_cast<float>(fitted));
  // A NaN rating falls back to full light.
  return t >= 0.75f ? std::min(t, 1.0f) : (t < 0.75f ? 0.75f : 1.0f);
}

int BackdropState(std::uint32_t planet, bool others, bool warp, bool* draw) {
  bool d = (planet != 0 || others) && !warp;
  if (draw) *draw = d;
  // A planet alone gives 7, or 6 during warp.
  return 2 + (d ? 1 : 0) + (planet != 0 ? 4 : 0) + (others ? 8 : 0);
}

int BackdropSide(int side) { return std::max(side, 16); }

}  // namespace app
