// The transporter room of a deck build: raised platforms over the teleporter hardpoints with their discs,
// back panels and light strips, single pads, the operator consoles, the ceiling's beam emitters, and the
// departure beam that snaps to the nearest disc.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Log.h"
#include "render/decks/DeckLife.h"

namespace render::deck {

namespace {

constexpr float kPlatform[3] = {0.24f, 0.26f, 0.3f};
constexpr float kBackPanel[3] = {0.16f, 0.17f, 0.2f};
constexpr float kCyan[3] = {0.45f, 0.9f, 1.0f};
constexpr float kOrange[3] = {1.0f, 0.35f, 0.15f};
constexpr float kDiscInner[3] = {0.42f, 0.46f, 0.52f};
constexpr float kConsoleBody[3] = {0.2f, 0.22f, 0.26f};
constexpr float kConsoleTop[3] = {0.03f, 0.06f, 0.1f};
constexpr float kConsoleLip[3] = {0.1f, 0.55f, 0.75f};
constexpr float kEmitter[3] = {0.22f, 0.24f, 0.28f};

bool Teleporter(int type) { return type == 410 || type == 411; }
float Sign(float v) { return v > 0 ? 1.0f : -1.0f; }

// A round disc of nine slabs at (x, z): the rim in glow over y0..y1, the inner face of radius inner a step above.
void Disc(DeckMesh& m, float x, float z, float r, float inner, float y0, float y1, float y2, const float* glow) {
  // The disc is cut into nine strips of equal depth, each as wide as the circle at its middle.
  // With r 0.36 a strip is 0.08 deep; the first has its middle at -0.32, so its half width is
  // sqrt(0.1296 - 0.1024), about 0.165.
  for (int k = 0; k < 9; ++k) {
    const float t0 = -r + 2 * r * k / 9, t1 = -r + 2 * r * (k + 1) / 9, tm = (t0 + t1) / 2;
    const float w = std::sqrt(std::max(r * r - tm * tm, 0.0f));
    m.obox(x, z, 0, 1, -w, w, y0, y1, t0, t1, glow, 10, 1, -1);
    // Strips whose middle lies outside the inner circle get no face, which also keeps the square
    // root below positive. With inner at 0.8 r the outermost strip on each side drops out and
    // seven remain.
    if (std::fabs(tm) < inner) {
      const float w2 = std::sqrt(inner * inner - tm * tm);
      m.obox(x, z, 0, 1, -w2, w2, y1, y2, std::max(t0, -inner), std::min(t1, inner), kDiscInner, 10, 0, -1);
    }
  }
}

// The nearest entry of list to (x, z) (strictly nearer wins, from 1e9); -1 for an empty list.
int Nearest(const std::vector<WorldView::Flat>& list, float x, float z, float* d2) {
  // A tie keeps the earlier entry, so the order in which the lists are filled can decide the
  // result. For an empty list d2 comes back as 1e9, and callers must test the index before using
  // it.
  int best = -1;
  float bestD = 1e9f;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const float dx = list[i].x - x, dz = list[i].z - z, d = dx * dx + dz * dz;
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  *d2 = bestD;
  return best;
}

}  // namespace

// Without a callback every system reads as 0, and negative answers are folded into 0 as well.
int SystemStatus(const WorldView& v, int type) {
  if (!v.consoleStatusFn) return 0;
  const int s = v.consoleStatusFn(static_cast<std::uint32_t>(type));
  return s < 1 ? 0 : s;
}

// The order of the passes matters: consoles are collected first because platforms turn toward
// them, and all discs must exist before the consoles are built because those turn toward the
// discs. The three lists are cleared ahead of the early return, so a deck without size or mesh
// leaves no old entries; deckLights is only appended to.
void BuildTransporter(WorldView& v, Tiles& t) {
  v.transporterDiscs.clear();
  v.transporterConsoles.clear();
  v.beamSpots.clear();
  const int n = v.deckSide, lv = t.level;
  if (n <= 0 || !t.mesh) return;
  DeckMesh& m = *t.mesh;
  auto typeAt = [&](int x, int z) { return TypeOf(Word(v, lv, x, z)); };

  // Clearing the lowest bit lets 456 and 457 both match. The stored point is the middle of the
  // tile.
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      if ((typeAt(x, z) & ~1) == 456) v.transporterConsoles.push_back({x + 0.5f, z + 0.5f});

  // Platforms, each seeded by a teleporter tile not yet in a box.
  std::vector<std::uint8_t> used(static_cast<std::size_t>(n) * n, 0);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // A box grows only from the seed's eight neighbours, so a platform covers at most three by
      // three tiles. Every tile of the box is then marked used, even one of another type, and
      // can't seed a second platform.
      if (!Teleporter(typeAt(x, z)) || used[static_cast<std::size_t>(z) * n + x]) continue;
      int minX = x, maxX = x, minZ = z, maxZ = z;
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
          const int ty = typeAt(x + dx, z + dz);
          if (ty != 468 && !Teleporter(ty)) continue;
          minX = std::min(minX, x + dx), maxX = std::max(maxX, x + dx);
          minZ = std::min(minZ, z + dz), maxZ = std::max(maxZ, z + dz);
        }
      // The highest status in the box wins, and starting at 0 drops negative ones. Only a final 1
      // or 2 turns the glow orange, so a tile reporting 3 hides another's 1 and the platform stays
      // cyan.
      int status = 0;
      for (int bz = minZ; bz <= maxZ; ++bz)
        for (int bx = minX; bx <= maxX; ++bx) {
          used[static_cast<std::size_t>(bz) * n + bx] = 1;
          const int ty = typeAt(bx, bz);
          if (Teleporter(ty) && v.consoleStatusFn)
            status = std::max(status, v.consoleStatusFn(static_cast<std::uint32_t>(ty)));
        }
      const float* glow = status == 1 || status == 2 ? kOrange : kCyan;
      // Tiles span from their index to index + 1, hence the extra 1: tiles 4 and 5 have their
      // centre at 5.0.
      const float cx = (minX + maxX + 1) / 2.0f, cz = (minZ + maxZ + 1) / 2.0f;

      // The front points along the axis on which the nearest console is farther away, with z taken
      // on a tie. Without consoles the seed tile's own facing is used.
      float fx = 0, fz = 1, d2 = 0;
      const int near = Nearest(v.transporterConsoles, cx, cz, &d2);
      if (near >= 0) {
        const float dx = v.transporterConsoles[near].x - cx, dz = v.transporterConsoles[near].z - cz;
        if (std::fabs(dz) < std::fabs(dx))
          fx = Sign(dx), fz = 0;
        else
          fx = 0, fz = Sign(dz);
      } else {
        t.FacingAt(lv, x, z, &fx, &fz);
      }
      const int width = maxX - minX + 1, depth = maxZ - minZ + 1;
      const bool alongZ = fx == 0;
      // The half sizes follow the facing, hs across the front and ht front to back, each 0.04
      // short of the tile edge. Three tiles by two facing along z give hs 1.46 and ht 0.96.
      const float hs = (alongZ ? width : depth) / 2.0f - 0.04f, ht = (alongZ ? depth : width) / 2.0f - 0.04f;

      m.obox(cx, cz, fx, fz, -hs, hs, 0, 0.3f, -ht, ht, kPlatform, 4, 0, -1);
      m.obox(cx, cz, fx, fz, -hs, hs, 0.28f, 0.3f, ht - 0.03f, ht + 0.005f, glow, 10, 1, -1);
      // The step in front is half the platform's height. Both glow strips stick out 0.005 past the
      // face they sit on, so the surfaces don't coincide.
      m.obox(cx, cz, fx, fz, -0.85f * hs, 0.85f * hs, 0, 0.15f, ht, ht + 0.32f, kPlatform, 4, 0, -1);
      m.obox(cx, cz, fx, fz, -0.85f * hs, 0.85f * hs, 0.135f, 0.15f, ht + 0.29f, ht + 0.325f, glow, 10, 1, -1);

      // Disc layout: offsets a along S = (fz, -fx), b along F.
      const float sx = fz, sz = -fx;
      // Each platform disc goes into two lists: transporterDiscs for snapping and console facing,
      // beamSpots with its radius for the ceiling emitters.
      auto disc = [&](float a, float b, float r) {
        const float dx = cx + a * sx + b * fx, dz = cz + a * sz + b * fz;
        Disc(m, dx, dz, r, 0.8f * r, 0.3f, 0.32f, 0.33f, glow);
        v.transporterDiscs.push_back({dx, dz});
        v.beamSpots.push_back({dx, dz, r});
      };
      if (hs < 0.75f && ht < 0.75f) {
        disc(0, 0, std::min(hs, ht) * 0.82f);
      } else {
        // Three columns need hs of at least 1.2 and a second row needs ht of at least 0.9. For hs
        // 1.46 and ht 0.96 the pitch is 0.973, the radius would be 0.394 and is capped at 0.36,
        // and two rows make six discs.
        const int cols = hs >= 1.2f ? 3 : 2;
        const float p = 2 * hs / cols, r = std::min(std::min(ht / 2, hs / cols) * 0.82f, 0.36f);
        const bool two = ht >= 0.9f;
        const float b = two ? 0.4f * ht : 0.0f;
        for (int i = 0; i < cols; ++i) disc((i - (cols - 1) / 2.0f) * p, b, r);
        if (two)
          for (int i = 0; i < cols; ++i)
            disc((i - (cols - 1) / 2.0f) * p + (i % 2 == 0 ? 0.25f : -0.25f) * p, -0.45f * ht, r);
      }

      m.obox(cx, cz, fx, fz, -hs, hs, 0.3f, 2.45f, -ht, -ht + 0.06f, kBackPanel, 4, 0, -1);
      // About one strip per 0.45 of width, but at least two: a width of 2.92 gives six, a single
      // tile's 0.92 gives two.
      const int fit = static_cast<int>(2 * hs / 0.45f), strips = fit < 3 ? 2 : fit;
      for (int k = 0; k < strips; ++k) {
        const float s = -hs + (2 * hs / strips) * (k + 0.5f);
        m.obox(cx, cz, fx, fz, s - 0.035f, s + 0.035f, 0.55f, 2.2f, -ht + 0.06f, -ht + 0.08f, glow, 10, 1, -1);
      }
      v.deckLights.push_back({cx, cz});
    }

  // Single pads lie almost flush with the floor. They join transporterDiscs but not beamSpots, so
  // beams snap to them while no emitter hangs above.
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int ty = typeAt(x, z);
      if (ty != 436 && ty != 437) continue;
      Disc(m, x + 0.5f, z + 0.5f, 0.42f, 0.336f, 0.005f, 0.025f, 0.035f, kCyan);
      v.transporterDiscs.push_back({x + 0.5f, z + 0.5f});
    }

  // The operator consoles, on the side of their tile toward the pads.
  static constexpr int kBacks[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const WorldView::Flat& p : v.transporterConsoles) {
    const float px = p.x, pz = p.z;
    const int x = static_cast<int>(px), z = static_cast<int>(pz);
    float d2 = 0;
    const int near = Nearest(v.transporterDiscs, px, pz, &d2);
    auto toward = [&](int* bx, int* bz) {
      const float dx = v.transporterDiscs[near].x - px, dz = v.transporterDiscs[near].z - pz;
      if (std::fabs(dz) < std::fabs(dx))
        *bx = dx > 0 ? 1 : -1, *bz = 0;
      else
        *bx = 0, *bz = dz > 0 ? 1 : -1;
    };
    // A disc within 8 units (64 squared) sets the direction. Failing that, the console backs onto
    // the first unwalkable neighbour in kBacks order, then turns to a farther disc if there is
    // one, and otherwise keeps the default -x.
    int bx = -1, bz = 0;
    if (near >= 0 && d2 <= 64) {
      toward(&bx, &bz);
    } else {
      bool found = false;
      for (const auto& b : kBacks)
        if (!t.WalkableAt(lv, x + b[0], z + b[1])) {
          bx = b[0], bz = b[1];
          found = true;
          break;
        }
      if (!found && near >= 0) toward(&bx, &bz);
    }
    // The origin sits on the tile edge toward the pads and the facing points back into the tile.
    // For px 7.5 and bx -1, qx is 7.0 and fx 1, so the body runs from x 6.95 to 7.34.
    const float qx = px + 0.5f * bx, qz = pz + 0.5f * bz, fx = static_cast<float>(-bx), fz = static_cast<float>(-bz);
    m.obox(qx, qz, fx, fz, -0.55f, 0.55f, 0, 0.82f, -0.05f, 0.34f, kConsoleBody, 4, 0, -1);
    m.obox(qx, qz, fx, fz, -0.6f, 0.6f, 0.82f, 0.92f, -0.08f, 0.44f, kConsoleTop, 4, 0, 0);
    m.obox(qx, qz, fx, fz, -0.62f, 0.62f, 0.8f, 0.82f, 0.36f, 0.46f, kConsoleLip, 4, 0, -1);
    m.obox(qx, qz, fx, fz, -0.18f, 0.18f, 0.92f, 1.1f, -0.08f, 0.02f, kConsoleBody, 4, 0, -1);
    m.obox(qx, qz, fx, fz, -0.16f, 0.16f, 1.1f, 1.12f, -0.06f, 0, kCyan, 10, 1, -1);
  }

  if (!v.transporterDiscs.empty() || !v.transporterConsoles.empty())
    core::Log("Deck %d: transporter room, %zu discs, %zu consoles", lv, v.transporterDiscs.size(),
              v.transporterConsoles.size());
}

void BeamEmitters(const WorldView& v, DeckMesh& ceiling) {
  for (const WorldView::BeamSpot& b : v.beamSpots)
    for (const float f : {0.0f, 0.70711f}) {
      // Each emitter is the same square drawn twice, the second turned by 45 degrees, which makes
      // an eight-pointed plate with its glow just below. The spots come from BuildTransporter,
      // which has to run first.
      const float fx = f, fz = f == 0 ? 1.0f : 0.70711f;
      ceiling.obox(b.x, b.z, fx, fz, -1.05f * b.r, 1.05f * b.r, 2.5f, 2.6f, -1.05f * b.r, 1.05f * b.r, kEmitter, 4, 0,
                   -1);
      ceiling.obox(b.x, b.z, fx, fz, -0.8f * b.r, 0.8f * b.r, 2.48f, 2.5f, -0.8f * b.r, 0.8f * b.r, kCyan, 10, 1, -1);
    }
}

}  // namespace render::deck

namespace render {

void WorldView::BeamAt(float x, float z) {
  float best = 1e9f;
  const Flat* snap = nullptr;
  for (const Flat& d : transporterDiscs) {
    const float dx = d.x - x, dz = d.z - z, d2 = dx * dx + dz * dz;
    if (d2 < best) {
      best = d2;
      snap = &d;
    }
  }
  // Snapping reaches 6 units (36 squared); farther away, or without discs, the beam stays where it
  // was asked for.
  if (snap && best <= 36) x = snap->x, z = snap->z;
  // An injected clock takes precedence over the system's steady clock; both count in seconds.
  const double now = steadyClock
                         ? steadyClock()
                         : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  beams.push_back({x, z, now, false});
  ++beamCount;
}

}  // namespace render
