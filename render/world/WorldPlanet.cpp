// The planet generator of the ground: its settings file, the per-tile sample cache.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/Log.h"
#include "gen/Planet.h"
#include "render/world/WorldView.h"

namespace render {

// Without the settings file the current planet stays as it is. Values are read in order, so a
// short file keeps the defaults for the rest, and the shift is taken only as a pair.
void WorldView::LoadPlanetGen(const std::string& root) {
  std::FILE* f = std::fopen((root + "planetgen.txt").c_str(), "r");
  if (!f) {
    core::Log("No planetgen.txt: classic tile colours");
    return;
  }
  unsigned seed = 1;
  float sea = 0.52f, sx = 0, sz = 0;
  const int n = std::fscanf(f, "%u %f %f %f", &seed, &sea, &sx, &sz);
  std::fclose(f);
  gen::PlanetParams p;
  if (n >= 1) p.seed = seed;
  // A sea level of 1 or more would divide the altitude by zero; one that is no number spreads NaN.
  if (n >= 2 && std::isfinite(sea) && sea >= 0 && sea <= 0.99f) p.seaLevel = sea;
  if (n >= 4 && std::isfinite(sx) && std::isfinite(sz)) {
    p.shiftX = sx;
    p.shiftZ = sz;
  }
  planet = std::make_shared<gen::Planet>(p);
  // Cached samples belong to the previous planet and would mix with the new one.
  sampleCache.clear();
  sampleHave.clear();
  terrainCentre = Centre();
  propsCentre = Centre();
  grassCentre = Centre();

  // Only the file's existence counts; its content is not read.
  if (std::FILE* m = std::fopen((root + "fresh_planet.txt").c_str(), "rb")) {
    std::fclose(m);
    freshPlanet = true;
  }
  core::Log("Fresh planet (old city tiles and objects hidden): %s", freshPlanet ? "on" : "off");
  if (freshPlanet) BuildLandmarks();
  core::Log("Procedural ground on: seed %u, sea level %.2f, site shift %.0f,%.0f", p.seed,
            static_cast<double>(p.seaLevel), static_cast<double>(p.shiftX), static_cast<double>(p.shiftZ));
}

// Samples each tile at its centre on first use and serves later calls from the cache. Coordinates
// beyond the map take the edge tile.
gen::Sample WorldView::SampleTile(int x, int z) {
  if (!planet || mapW <= 0 || mapH <= 0) return {};
  x = std::clamp(x, 0, mapW - 1);
  z = std::clamp(z, 0, mapH - 1);
  const std::size_t n = static_cast<std::size_t>(mapW) * mapH, i = static_cast<std::size_t>(z) * mapW + x;
  // A changed tile count makes the old indices meaningless, so everything is marked unsampled.
  if (sampleHave.size() != n) {
    sampleHave.assign(n, 0);
    sampleCache.assign(n * 3, 0.0f);
  }
  if (!sampleHave[i]) {
    const gen::Sample s = planet->AtTile(x + 0.5f, z + 0.5f, static_cast<float>(mapW), static_cast<float>(mapH));
    // Three floats per tile: tile 5 owns entries 15 to 17.
    sampleCache[i * 3] = s.height;
    sampleCache[i * 3 + 1] = s.moisture;
    sampleCache[i * 3 + 2] = s.temperature;
    sampleHave[i] = 1;
  }
  return {sampleCache[i * 3], sampleCache[i * 3 + 1], sampleCache[i * 3 + 2]};
}

}  // namespace render
