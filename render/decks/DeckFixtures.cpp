// The fixtures of a deck build: consoles, the captain's chair and furniture on their tiles, as kit
// models where installed and from boxes otherwise, listed for the shell's fixture search.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/decks/DeckParts.h"

namespace render::deck {

namespace {

// Turns each fixture candidate of a deck level into geometry and an entry in the view's fixture
// list. PlaceFixtures first picks out the captain's chairs and the stations, then gives each
// candidate a Placer and routes it by type to Console, Chair or Piece. These settle the facing
// first where the shape has one, because Box, Slant and the list entry read it afterwards.
// Consoles and chairs try kit models and fall back to boxes. Geometry is appended to the shared
// mesh, so the caller can cut or raise just the part a candidate added.
constexpr float kGrey[3] = {0.46f, 0.47f, 0.49f};
constexpr float kDark[3] = {0.11f, 0.115f, 0.12f};
constexpr float kBlueGrey[3] = {0.4f, 0.41f, 0.44f};
constexpr float kLight[3] = {0.54f, 0.55f, 0.58f};
constexpr float kSeat[3] = {0.14f, 0.18f, 0.55f};
constexpr float kFabric[3] = {0.22f, 0.24f, 0.27f};
constexpr float kPale[3] = {0.8f, 0.82f, 0.85f};
constexpr float kWood[3] = {0.42f, 0.36f, 0.3f};

// Decides both the route in PlaceFixtures and whether neighbouring consoles join into a row. Type
// 486 is left out, so it goes to Chair and does not join a row.
bool IsConsole(int type) {
  switch (type) {
    case 458:
    case 459:
    case 483:
    case 484:
    case 485:
    case 487:
    case 488:
    case 489: return true;
    default: return false;
  }
}

// The screen parameter of a console's display: its display kind for helm and astrogation, else a dense read-out.
float DisplayParam(int type) { return type == 487 || type == 489 ? 0.0f : 5.0f; }

// Zero counts as positive, so a facing built from it is never (0, 0).
int Sign(float v) { return v < 0 ? -1 : 1; }

// Lives for one candidate and only borrows the view, tiles, lists and mesh. The facing starts as
// (0, 1), and shapes that do not turn are listed with that value.
struct Placer {
  WorldView& v;
  Tiles& t;
  const std::vector<Candidate>& chairs;    // the captain's chairs among the candidates
  const std::vector<Candidate>& stations;  // the helm and tactical consoles
  DeckMesh& m;
  const Candidate& c;
  float cx, cz;  // tile centre
  int fx = 0, fz = 1;

  int TypeAt(int x, int z) const { return TypeOf(Word(v, t.level, x, z)); }
  // s runs sideways along (fz, -fx) and t runs forward, both measured from the tile centre. The
  // facing is read at the call, so it has to be set before the first box. With screen left at -1
  // no face becomes a screen.
  void Box(float s0, float s1, float y0, float y1, float t0, float t1, const float* col, float mat, float param = 0,
           int screen = -1) {
    m.obox(cx, cz, static_cast<float>(fx), static_cast<float>(fz), s0, s1, y0, y1, t0, t1, col, mat, param, screen);
  }
  void Slant(float s0, float s1, float t0, float y0, float t1, float y1, const float* col, float mat, float param) {
    m.slant(cx, cz, static_cast<float>(fx), static_cast<float>(fz), s0, s1, t0, y0, t1, y1, col, mat, param);
  }
  void Face(int dx, int dz) { fx = dx, fz = dz; }
  // The casts cut off fractions, so only whole steps along an axis come through unchanged. (0, 1)
  // is handed in as the starting value.
  void FaceOpenFloor() {
    float dx = 0, dz = 1;
    t.FacingAt(t.level, c.x, c.z, &dx, &dz);
    Face(static_cast<int>(dx), static_cast<int>(dz));
  }
  // Formats that use fewer than three numbers ignore the rest. The data root and the name are
  // joined without a separator, and a missing model comes back as null, which callers use to
  // choose their fallback.
  const KitMesh* Kit(const char* fmt, int a = 0, int b = 0, int d = 0) const {
    char name[96];
    std::snprintf(name, sizeof name, fmt, a, b, d);
    return LoadKit(v.dataRoot + name);
  }

  // Only free-standing consoles of these three types get the light. Its base at 1.58 is the top of
  // the back panel that the box version of the console builds.
  void StatusLight(bool wall) {
    if (!wall && (c.type == 484 || c.type == 487 || c.type == 488))
      Box(-0.18f, 0.18f, 1.58f, 1.62f, -0.46f, -0.38f, kDark, 9, 6);
  }

  // Settles the facing, then the neighbours and the wall behind, since both depend on it. The
  // first source that exists wins: the station kit of this type, the general console kit, then
  // boxes.
  void Console() {
    // Face the nearest captain's chair close by, else the open floor.
    int best = 26;
    // The strict comparison against 26 admits squared distances up to 25: a chair 3 and 4 tiles
    // away counts, one 5 and 1 away does not. Of equally near chairs the first in the list is
    // kept.
    const Candidate* chair = nullptr;
    for (const Candidate& k : chairs) {
      if (k.x == c.x && k.z == c.z) continue;
      const int dx = k.x - c.x, dz = k.z - c.z, d = dx * dx + dz * dz;
      if (d < best) best = d, chair = &k;
    }
    if (chair) {
      const int dx = chair->x - c.x, dz = chair->z - c.z;
      // The longer axis decides and a tie goes to x: a chair at offset (2, -3) gives facing (0,
      // -1), one at (2, 2) gives (1, 0).
      if (std::abs(dx) < std::abs(dz))
        Face(0, Sign(static_cast<float>(dz)));
      else
        Face(Sign(static_cast<float>(dx)), 0);
    } else {
      FaceOpenFloor();
    }
    // Left and right are seen in the console's own frame: facing (0, 1), left is the tile at x - 1
    // and right the one at x + 1. Only the neighbour's type is tested, not its facing.
    const bool left = IsConsole(TypeAt(c.x - fz, c.z + fx)), right = IsConsole(TypeAt(c.x + fz, c.z - fx));
    const bool wall = !t.WalkableAt(t.level, c.x - fx, c.z - fz);
    // A joined side reaches the tile edge so the row closes without a gap; a free side stops at
    // 0.45, where the end panel begins.
    const float s0 = left ? -0.5f : -0.45f, s1 = right ? 0.5f : 0.45f;
    const float ffx = static_cast<float>(fx), ffz = static_cast<float>(fz), sx = ffz, sz = -ffx;

    if (const KitMesh* station = Kit("models/kit_st_%d_%d.vlm", c.type, wall ? 1 : 0)) {
      m.kit(*station, cx, cz, ffx, ffz, 5);
      // Fins close only the free ends of a row, so joined consoles have none between them. A
      // missing fin model leaves the station as it is.
      if (const KitMesh* fin = Kit(wall ? "models/kit_fin_1.vlm" : "models/kit_fin_0.vlm")) {
        if (!left) m.kit(*fin, cx - 0.53f * sx, cz - 0.53f * sz, ffx, ffz, 0);
        if (!right) m.kit(*fin, cx + 0.53f * sx, cz + 0.53f * sz, ffx, ffz, 0);
      }
      StatusLight(wall);
      return;
    }
    // The digits stand for left, right and wall: joined on the left only, with a wall behind, asks
    // for kit_console_101.
    if (const KitMesh* kit = Kit("models/kit_console_%d%d%d.vlm", left ? 1 : 0, right ? 1 : 0, wall ? 1 : 0)) {
      m.kit(*kit, cx, cz, ffx, ffz, DisplayParam(c.type));
      StatusLight(wall);
      return;
    }
    Box(s0, s1, 0, 0.12f, -0.34f, 0.24f, kDark, 4);
    Box(s0, s1, 0.12f, 0.76f, -0.46f, 0.26f, kBlueGrey, 4);
    Box(s0, s1, 0.72f, 0.8f, 0.2f, 0.34f, kLight, 4);
    Slant(s0 + 0.04f, s1 - 0.04f, 0.26f, 0.8f, -0.2f, 1.05f, kLight, 9, DisplayParam(c.type));
    Box(s0, s1, 0.76f, 1.05f, -0.46f, -0.2f, kBlueGrey, 4);
    Box(s0 + 0.04f, s1 - 0.04f, 1.05f, 1.1f, -0.44f, -0.22f, kLight, 4);
    Box(s0 + 0.06f, s1 - 0.06f, 1.1f, 1.58f, -0.46f, -0.4f, kDark, 4);
    Slant(s0 + 0.08f, s1 - 0.08f, -0.22f, 1.12f, -0.4f, 1.54f, kLight, 9, 5);
    float h = 1.0f;
    // Against a wall the console gains a second screen above, on the front face only, and its end
    // panels grow from 1.0 to 1.45.
    if (wall) {
      Box(s0 + 0.05f, s1 - 0.05f, 1.66f, 2.14f, -0.5f, -0.46f, kDark, 4);
      Box(s0 + 0.09f, s1 - 0.09f, 1.7f, 2.1f, -0.46f, -0.455f, kDark, 4, 5, 1);
      h = 1.45f;
    } else {
      StatusLight(wall);
    }
    if (!left) {
      Box(s0 - 0.07f, -0.45f, 0, h, -0.5f, 0.28f, kBlueGrey, 4);
      Slant(s0 - 0.07f, -0.45f, 0.3f, 0, -0.5f, h, kBlueGrey, 4, 0);
    }
    if (!right) {
      Box(0.45f, s1 + 0.07f, 0, h, -0.5f, 0.28f, kBlueGrey, 4);
      Slant(0.45f, s1 + 0.07f, 0.3f, 0, -0.5f, h, kBlueGrey, 4, 0);
    }
  }

  // Averages the offsets of the stations within 6 tiles on both axes and faces along the longer
  // one. Stations at (-1, 3) and (1, 3) average to (0, 3), giving (0, 1). Offsets that cancel to
  // (0, 0) give (1, 0), and with no station near the chair faces open floor.
  void Chair() {
    int sx = 0, sz = 0, count = 0;
    for (const Candidate& k : stations) {
      const int dx = k.x - c.x, dz = k.z - c.z;
      if (std::abs(dx) > 6 || std::abs(dz) > 6) continue;
      sx += dx, sz += dz, ++count;
    }
    if (!count) {
      FaceOpenFloor();
    } else {
      const float ax = static_cast<float>(sx) / count, az = static_cast<float>(sz) / count;
      if (std::fabs(ax) < std::fabs(az))
        Face(0, Sign(az));
      else
        Face(Sign(ax), 0);
    }
    if (const KitMesh* kit = Kit("models/kit_captain.vlm")) {
      m.kit(*kit, cx, cz, static_cast<float>(fx), static_cast<float>(fz), 3);
      return;
    }
    Box(-0.1f, 0.1f, 0, 0.36f, -0.1f, 0.1f, kGrey, 4);
    Box(-0.345f, 0.345f, 0.36f, 0.5f, -0.322f, 0.299f, kSeat, 8);
    Box(-0.345f, 0.345f, 0.45f, 1.35f, -0.414f, -0.299f, kSeat, 8);
    Box(-0.276f, 0.276f, 0.02f, 0.06f, -0.035f, 0.035f, kGrey, 4);
    Box(-0.035f, 0.035f, 0.02f, 0.06f, -0.276f, 0.276f, kGrey, 4);
    Box(-0.23f, 0.23f, 1.35f, 1.52f, -0.437f, -0.322f, kSeat, 8);
    Box(-0.483f, -0.345f, 0.45f, 0.68f, -0.28f, 0.28f, kGrey, 4);
    Slant(-0.4715f, -0.3565f, 0.24f, 0.69f, 0, 0.71f, kGrey, 9, 3);
    Box(0.345f, 0.483f, 0.45f, 0.68f, -0.28f, 0.28f, kGrey, 4);
    Slant(0.3565f, 0.4715f, 0.24f, 0.69f, 0, 0.71f, kGrey, 9, 3);
  }

  // Looks at the 3 x 3 block around the tile, its own included. Tiles beyond the plan read as type
  // 0 and cannot match, so edges need no check.
  bool BesideTeleporter() const {
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const int type = TypeAt(c.x + dx, c.z + dz);
        if (type == 410 || type == 411 || type == 436 || type == 437) return true;
      }
    return false;
  }

  void Piece() {
    switch (c.type) {
      case 491:
        FaceOpenFloor();
        Box(-0.42f, 0.42f, 0, 0.42f, -0.48f, 0.48f, kGrey, 4);
        Box(-0.4f, 0.4f, 0.42f, 0.56f, -0.46f, 0.46f, kFabric, 8);
        Box(-0.3f, 0.3f, 0.56f, 0.64f, -0.44f, -0.26f, kPale, 8);
        return;
      case 492:
      case 496:
        Box(-0.45f, 0.45f, 0, 0.08f, -0.45f, 0.45f, kGrey, 4);
        Box(-0.45f, 0.45f, 0.08f, 2.1f, -0.45f, 0.45f, kPale, 11);
        return;
      case 493:
        Box(-0.45f, 0.45f, 0, 0.06f, -0.45f, 0.45f, kGrey, 10);
        Box(-0.45f, 0.45f, 2.3f, 2.4f, -0.45f, 0.45f, kGrey, 10);
        Box(-0.49f, -0.41f, 0.06f, 2.3f, -0.45f, 0.45f, kDark, 4);
        Box(0.41f, 0.49f, 0.06f, 2.3f, -0.45f, 0.45f, kDark, 4);
        return;
      case 494:
      case 498:
        Box(-0.08f, 0.08f, 0, 0.72f, -0.08f, 0.08f, kGrey, 4);
        if (c.type == 494)
          Box(-0.44f, 0.44f, 0.72f, 0.78f, -0.44f, 0.44f, kGrey, 4);
        else
          Box(-0.44f, 0.44f, 0.72f, 0.78f, -0.44f, 0.44f, kWood, 8);
        return;
      case 495:
        FaceOpenFloor();
        Box(-0.48f, 0.48f, 0, 0.42f, -0.35f, 0.3f, kFabric, 8);
        Box(-0.48f, 0.48f, 0.42f, 0.85f, -0.45f, -0.3f, kFabric, 8);
        return;
      case 497:
        FaceOpenFloor();
        Box(-0.45f, 0.45f, 0, 0.74f, -0.3f, 0.3f, kWood, 8);
        Box(-0.2f, 0.2f, 0.74f, 1.05f, -0.22f, -0.18f, kDark, 4, 3, 1);
        return;
      case 501:
        Box(-0.46f, 0.46f, 0, 0.1f, -0.46f, 0.46f, kGrey, 4);
        Box(-0.36f, 0.36f, 0.1f, 0.13f, -0.36f, 0.36f, kGrey, 10);
        return;
      default: break;
    }
    // Nothing is drawn here, but PlaceFixtures still lists the fixture, with the default facing.
    if (c.type == 468 && BesideTeleporter()) return;
    FaceOpenFloor();
    Box(-0.4f, 0.4f, 0, 1.3f, -0.4f, 0.3f, kGrey, 4);
    Box(-0.3f, 0.3f, 0.9f, 1.15f, 0.3f, 0.32f, kDark, 4, 3, 1);
  }
};

}  // namespace

void PlaceFixtures(WorldView& v, Tiles& t, const BuildWork& w) {
  DeckMesh& m = *t.mesh;
  const int n = v.deckSide;
  const bool onDais = v.padOn && v.deckMode && v.padLevel == v.deckLevel && !v.RealDeck();
  // The lists keep their storage between builds, so they must be emptied on entry or the last
  // deck's chairs would attract this one's consoles. Sharing them this way relies on one thread
  // building.
  static std::vector<Candidate> g_chairs, g_stations;
  g_chairs.clear();
  g_stations.clear();
  for (const Candidate& c : w.candidates) {
    if (c.type == 486) g_chairs.push_back(c);
    if (c.type == 487 || c.type == 488) g_stations.push_back(c);
  }
  for (const Candidate& c : w.candidates) {
    // Marks where this candidate's geometry starts, for the cut and the raise below.
    const std::size_t verts = m.verts.size(), indices = m.indices.size();
    Placer p{v, t, g_chairs, g_stations, m, c, c.x + 0.5f, c.z + 0.5f};
    if (IsConsole(c.type))
      p.Console();
    else if (c.type == 486)
      p.Chair();
    else
      p.Piece();
    // The piece is built before it is dropped because building it also finds the facing that the
    // list entry needs.
    if (w.InSet(n, c.x, c.z)) {
      // The bridge set brings its own furniture.
      m.verts.resize(verts);
      m.indices.resize(indices);
    }
    // The height is sampled once at the tile centre, so the whole piece rises without bending. The
    // second of each vertex's 11 floats is y, hence the start at verts + 1. After a cut the loop
    // has nothing to visit.
    if (onDais) {
      const float h = DaisHeight(v.padX, v.padZ, p.cx, p.cz);
      if (h > 0.001f)
        for (std::size_t i = verts + 1; i < m.verts.size(); i += 11) m.verts[i] += h;
    }
    v.deckFixtures.push_back({c.type, p.cx, p.cz, static_cast<float>(p.fx), static_cast<float>(p.fz)});
  }
}

}  // namespace render::deck
