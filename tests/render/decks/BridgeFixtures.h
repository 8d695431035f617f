#pragma once
// Plans and mesh readers for the bridge and fixture tests: the 5 x 12 bridge, the quads of a mesh, and
// the build steps run on their own into one mesh.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/decks/DeckParts.h"
#include "render/world/WorldView.h"
#include "tests/support/DeckFixtures.h"

namespace bridgefix {

// One deck of 16 tiles: the bridge room x 2..13, z 3..7 (12 wide, 5 deep, type 460) inside walls, the
// captain's chair at (7, 4), a helm console at (6, 6) and a tactical console at (8, 6), and a door at (7, 2)
// in the back wall to a corridor x 3..12 at z 1.
inline test::DeckPlan BridgePlan() {
  test::DeckPlan p = test::DeckPlan::Make(1, 16, 1);
  p.Fill(0, 0, 0, 15, 15, test::kWall);
  p.Fill(0, 2, 3, 13, 7, 460);
  p.Fill(0, 3, 1, 12, 1, 480);
  p.At(0, 7, 2) = 480 | test::kDoor;
  p.At(0, 7, 4) = 486;
  p.At(0, 6, 6) = 487;
  p.At(0, 8, 6) = 488;
  return p;
}
inline constexpr int kBridgeTiles = 60;

struct Quad {
  float material = 0, param = 0;
  float r = 0, g = 0, b = 0;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  float nx = 0, ny = 0, nz = 0;
  bool Colour(float cr, float cg, float cb) const {
    return std::fabs(r - cr) < 1e-5f && std::fabs(g - cg) < 1e-5f && std::fabs(b - cb) < 1e-5f;
  }
  bool Colour(const float* c) const { return Colour(c[0], c[1], c[2]); }
  bool Within(float ax, float az, float bx, float bz) const {
    return x0 >= ax - 1e-4f && x1 <= bx + 1e-4f && z0 >= az - 1e-4f && z1 <= bz + 1e-4f;
  }
};

// The quads of 11-float vertices, four each.
inline std::vector<Quad> Quads(const std::vector<float>& f) {
  std::vector<Quad> out;
  for (std::size_t q = 0; q + 44 <= f.size(); q += 44) {
    Quad k;
    const float* v0 = &f[q];
    k.nx = v0[3], k.ny = v0[4], k.nz = v0[5];
    k.r = v0[6], k.g = v0[7], k.b = v0[8];
    k.material = v0[9], k.param = v0[10];
    for (int i = 0; i < 4; ++i) {
      const float* p = &f[q + 11 * i];
      k.x0 = std::min(k.x0, p[0]), k.x1 = std::max(k.x1, p[0]);
      k.y0 = std::min(k.y0, p[1]), k.y1 = std::max(k.y1, p[1]);
      k.z0 = std::min(k.z0, p[2]), k.z1 = std::max(k.z1, p[2]);
    }
    out.push_back(k);
  }
  return out;
}

template <class Keep>
int Count(const std::vector<Quad>& qs, Keep keep) {
  int n = 0;
  for (const Quad& q : qs) n += keep(q);
  return n;
}

// Loads plan into v (deck mode, level 0 shown).
inline bool Load(render::WorldView& v, const test::DeckPlan& plan, unsigned map = 5) {
  const std::string b = test::DeckBytes(plan);
  return v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), map);
}

// The bridge and fixture steps of a build of level 0 on their own: candidates, flood, set or dais, then
// the dais, fixtures and bridge into one mesh.
struct Steps {
  explicit Steps(render::WorldView& view) : v(view) {}
  render::WorldView& v;
  render::deck::DeckMesh mesh;
  render::deck::BuildWork work;
  render::deck::Tiles t{v};

  void Run(bool dais = true, bool fixtures = true, bool bridge = true) {
    t.level = 0;
    t.mesh = &mesh;
    v.deckFixtures.clear();
    v.padOn = false;
    v.bridgeCurveOn = false;
    render::deck::CollectCandidates(t, work);
    render::deck::FloodBridge(t, work);
    render::deck::SetUpBridge(v, t, work);
    if (dais) render::deck::BuildDais(v, t, work);
    if (fixtures) render::deck::PlaceFixtures(v, t, work);
    if (bridge) render::deck::BuildBridge(v, t, work);
  }
  std::vector<Quad> Quads() const { return bridgefix::Quads(mesh.verts); }
};

}  // namespace bridgefix
