// Where the ship's transporter room is and whether someone stands at its console.
#include "render/world/WorldView.h"

namespace render {

bool WorldView::TransporterRoom(int* deck, float* x, float* z) const {
  // Guards the scan against a missing plan: without deck mode or with an empty one, the outputs
  // stay unwritten.
  if (!deckMode || deckCount <= 0 || deckSide <= 0) return false;
  for (int level = 0; level < deckCount; ++level)
    for (int row = 0; row < deckSide; ++row)
      for (int col = 0; col < deckSide; ++col) {
        // Clearing bit 0 folds 457 onto 456, so one comparison accepts both, while 458 stays 458
        // and is skipped.
        if ((DeckType(level, col, row) & ~1) != 456) continue;  // 456 and 457
        if (deck) *deck = level;
        if (x) *x = static_cast<float>(col) + 0.5f;
        if (z) *z = static_cast<float>(row) + 0.5f;
        return true;
      }
  return false;
}

bool WorldView::NearTransporterOp(float x, float z, float r) const {
  for (const Flat& c : transporterConsoles) {
    const float dx = c.x - x, dz = c.z - z;
    // Squared distances avoid a root; with r = 0 even a console exactly at the point fails.
    if (dx * dx + dz * dz < r * r) return true;
  }
  return false;
}

}  // namespace render
