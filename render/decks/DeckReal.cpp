// Prebuilt deck models (the map's "L" entries, switched off by a marker file) with their raise table,
// the text tables of the bridge, and the fixture search of the shell.
#include <cmath>
#include <cstdio>

#include "render/decks/DeckParts.h"
#include "render/world/TextScan.h"
#include "render/world/WorldFiles.h"

namespace render {

namespace deck {

namespace {

// Calls f with every line of text, whole, without its line end.
template <class F>
void Lines(const std::string& text, F f) {
  // Empty text causes no call, and a final newline adds no empty line after it: "a\r\n\nb\n"
  // yields "a", "" and "b". When the last line has no newline, at ends up past the size, which
  // also stops the loop.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f(line);
    at = end + 1;
  }
}

}  // namespace

std::vector<OutlinePoint> ReadOutline(const std::string& text) {
  std::vector<OutlinePoint> points;
  Lines(text, [&](const std::string& line) {
    // Only a '#' in the first column marks a comment. A line that doesn't give two numbers is
    // dropped without notice. The order of the lines matters, since InsideOutline joins
    // neighbouring points into edges.
    if (!line.empty() && line[0] == '#') return;
    TextScan scan(line);
    OutlinePoint p;
    if (scan.Float(p.side) && scan.Float(p.forward)) points.push_back(p);
  });
  return points;
}

void ReadRaises(const std::string& text, std::map<int, float>* table) {
  Lines(text, [&](const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    TextScan scan(line);
    int id = 0;
    float raise = 0;
    // A repeated id keeps the last value read, and entries already in the table stay unless a line
    // names them.
    if (scan.Int(id) && scan.Float(raise)) (*table)[id] = raise;
  });
}

// Even-odd test: each edge crossed towards greater side values flips the result. j starts at the
// last point, so the outline closes itself without repeating its first point. With no points the
// loop never runs, the wrapped j is never used, and the answer is false.
bool InsideOutline(const std::vector<OutlinePoint>& poly, float side, float forward) {
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const OutlinePoint &a = poly[i], &b = poly[j];
    // Both ends on one side of the line (equal forward values included) never count: no division then.
    if ((a.forward > forward) == (b.forward > forward)) continue;
    // For a square from 0 to 2 and the point (1, 1), the edge at side 0 fails 1 < 0 and the edge
    // at side 2 passes 1 < 2: one flip, so inside.
    if (side < (forward - a.forward) * (b.side - a.side) / (b.forward - a.forward) + a.side) inside = !inside;
  }
  return inside;
}

float DaisHeight(float cx, float cz, float x, float z) {
  const float dx = std::fabs(x - cx), dz = std::fabs(z - cz);
  // The larger of the axis distances and the diagonal one gives a regular octagon, with d measured
  // to its flat sides. The height is 0.36 up to d = 1.48, 0.18 from 1.6 to 2.18 and 0 from 2.3 on,
  // with smooth ramps between.
  const float d = std::fmax(std::fmax(dx, dz), (dx + dz) * 0.70710677f);
  auto step = [](float u) {
    u = u < 0 ? 0 : u > 1 ? 1 : u;
    return u * u * (3 - 2 * u);
  };
  return 0.18f * step((1.6f - d) / 0.12f) + 0.18f * step((2.3f - d) / 0.12f);
}

}  // namespace deck

const WorldView::MapModels::L* WorldView::RealDeck() {
  // A negative switch means the marker file hasn't been looked for yet. The answer is then kept,
  // so the disk isn't touched on each call.
  if (realDeckSwitch < 0) {
    std::FILE* f = std::fopen((dataRoot + "no_realdecks.txt").c_str(), "r");
    realDeckSwitch = f ? 1 : 0;
    if (f) std::fclose(f);
  }
  if (realDeckSwitch == 1 || !deckMode) return nullptr;
  const MapModels& list = Models(static_cast<int>(mapId));
  // The first entry of the level decides: if its model can't be had, the result is null and later
  // entries aren't tried.
  for (const MapModels::L& entry : list.decks)
    if (entry.level == deckLevel) return ModelById(static_cast<u32>(entry.model)) ? &entry : nullptr;
  return nullptr;
}

float DeckMeshRaise(const std::string& root, int model) {
  static bool g_read = false;
  static std::map<int, float> g_raises;
  if (!g_read) {
    // Set before the read, so a missing file isn't tried again at every call. The root of the
    // first call therefore decides the table for all later ones.
    g_read = true;
    std::string text;
    if (ReadTextFile(root + "deck_floor.txt", &text)) deck::ReadRaises(text, &g_raises);
  }
  const auto it = g_raises.find(model);
  return it == g_raises.end() ? 0.0f : it->second;
}

const WorldView::DeckFixture* WorldView::NearFixture(float x, float z, float r, bool usableOnly) const {
  const float offset = const_cast<WorldView*>(this)->RealDeck() ? 0.5f : 0.0f;
  // Starting at r * r with a strict comparison leaves out a fixture exactly r away, and of two
  // equally near the earlier one wins. The result points into deckFixtures, so it holds only while
  // that list is unchanged.
  float best = r * r;
  const DeckFixture* found = nullptr;
  for (const DeckFixture& f : deckFixtures) {
    if (usableOnly && !deck::Usable(f.type)) continue;
    const float dx = f.x - offset - x, dz = f.z - offset - z;
    const float d = dx * dx + dz * dz;
    if (d < best) {
      best = d;
      found = &f;
    }
  }
  return found;
}

}  // namespace render
