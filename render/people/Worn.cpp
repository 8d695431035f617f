/*
 * Dresses a skeleton by turning a loadout into gear primitives on its joints. BuildGear first
 * reduces the loadout to a Look with bounded values, then derives a few body measures (chest
 * depth, shoulder and hip width, belt ellipse, neck rise) that the later sections use to sit on
 * the body's surface. Garb, belt, backpack and weapons then append to one list in that order, the
 * weapons through BuildWeapon. An EVA suit reaches beyond the garb section: it forces a belt,
 * recolours it and pushes the backpack and the large weapon further out.
 */
#include "render/people/Worn.h"

#include <algorithm>
#include <cmath>

#include "render/people/Gear.h"
#include "render/people/GearPlace.h"
#include "render/people/Race.h"

namespace render {
namespace {

constexpr float kDark[3] = {0.07f, 0.07f, 0.08f};
constexpr float kGold[3] = {0.9f, 0.74f, 0.28f};
constexpr float kSilver[3] = {0.78f, 0.80f, 0.84f};
constexpr float kCell[3] = {0.25f, 0.85f, 0.95f};
constexpr float kMagazine[3] = {0.16f, 0.15f, 0.14f};
constexpr float kPi = 3.14159265f;

// Joints carrying gear.
enum : int {
  kPelvis = 0,
  kChest = 2,
  kNeck = 3,
  kHead = 4,
  kUpperArmL = 5,
  kHandL = 7,
  kUpperArmR = 8,
  kHandR = 10,
  kShinL = 12,
  kFootL = 13,
  kThighR = 14,
  kShinR = 15,
  kFootR = 16,
  kTail0 = 17,
};

// The loadout brought into the ranges Loadout::Key uses.
struct Look {
  int garb;  // 0 civilian, 1 uniform, 2 EVA suit
  bool independent;
  int rank;                  // 0..15
  // Tier of the carried weapon of each class; -1 means none is carried.
  int large, medium, small;  // -1..4
  bool belt, backpack, shield, shieldOn;
  int civ;                                  // 0..2
  // -1 stands for the wearer's own service style, which BuildGear puts in when it builds the
  // weapon.
  int makerLarge, makerMedium, makerSmall;  // -1..10
};

Look LookOf(const Loadout& l) {
  Look k;
  // An unknown garb number falls back to the uniform rather than being clamped, so 7 and -3 both
  // give 1.
  k.garb = l.garb == 0 || l.garb == 2 ? l.garb : 1;
  k.independent = l.independent;
  k.rank = std::clamp(l.rank, 0, 15);
  k.large = std::clamp(l.large, -1, 4);
  k.medium = std::clamp(l.medium, -1, 4);
  k.small = std::clamp(l.small, -1, 4);
  k.belt = l.belt;
  k.backpack = l.backpack;
  k.shield = l.shield;
  k.shieldOn = l.shieldOn;
  // Wraps instead of clamping, and stays in 0..2 for negative input too: -1 % 3 is -1, plus 3 is
  // 2, so -1 gives 2. The result is added to a colour index later, so it must not be negative.
  k.civ = static_cast<int>((static_cast<long long>(l.civ) % 3 + 3) % 3);
  k.makerLarge = std::clamp(l.makerLarge, -1, 10);
  k.makerMedium = std::clamp(l.makerMedium, -1, 10);
  k.makerSmall = std::clamp(l.makerSmall, -1, 10);
  return k;
}

struct Mix {
  float c[3];
};

struct Builder {
  std::vector<GearPart>& out;

  void Part(int bone, Vec3 pos, Vec3 size, const float* colour, float glow = 0, bool sphere = false, float yaw = 0,
            float pitch = 0, float roll = 0) {
    GearPart& p = out.emplace_back();
    p.bone = bone;
    // The matrix is relative to the joint itself; unlike a weapon's parts there is no further
    // placement in between.
    p.matrix = Place(pos, size, yaw, pitch, roll);
    // The colour is copied into the part, so callers may pass a short-lived local array.
    std::copy(colour, colour + 3, p.colour);
    p.glow = glow;
    p.shape = sphere ? 1 : 0;
  }
};

// T(p) * Rx(a): Place's half-height shift cancelled.
Mat4 AtPitch(Vec3 p, float a) { return Place(p, {1, 1, 1}, 0, a, 0) * Translation(0, 0.5f, 0); }

}  // namespace

int BeltPouchAngles(int count, float* angles) {
  const int n = std::clamp(count, 0, kMaxPouches);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    // Taking the middle of each of n equal steps keeps the pouches between 30 and 330 degrees,
    // which leaves the front free for the buckle. With n = 0 the loop does not run, so there is no
    // division by zero.
    const float a = 30 + 300 * (i + 0.5f) / n;
    // The limit drops angles within about 21.6 degrees of 90 or 270. A count of 6 gives 55, 105,
    // 155, 205, 255 and 305, of which 105 and 255 go, so 4 stay; a count of 2 gives 105 and 255
    // and keeps none.
    if (std::fabs(std::sin(a * kDegree)) > 0.93f) continue;  // on the hip
    angles[kept++] = a;
  }
  return kept;
}

void BuildGear(int race, int, const Skeleton& skel, const Loadout& loadout, std::uint32_t, std::vector<GearPart>& out) {
  out.clear();
  const Look k = LookOf(loadout);
  const RaceDef& rd = Race(std::clamp(race, 0, 9));
  const int S = StyleOf(race, loadout);
  const ServiceStyle& st = Style(S);
  const auto col = [&](int i) { return st.color[i]; };

  const float h = skel.height;
  const float s = h / 1.78f;
  // Only a tenth of the race's bulk reaches the gear: bulk 1 gives 1.0 and bulk 2 gives 1.1.
  const float B = 0.1f * rd.bulk + 0.9f;
  // Used below as the distance from the chest joint to the chest's front and back, so pieces at
  // chestD plus a little lie on the surface.
  const float chestD = 0.086f * h * B;
  const float shW = 0.1f * h * rd.shoulders * B;
  const float hipW = 0.094f * h * rd.hips;
  // Half-axes of the belt ellipse. rx averages the waist and hip half-widths and adds a small
  // margin so that the band clears the body; the pouches, the shield unit and the hip weapons are
  // placed from the same two values.
  const float rx = 0.5f * (0.077f * h * rd.waist * B + hipW) + 0.012f * s;
  const float rz = 0.085f * h + 0.01f * s;
  const float beltY = 0.09f * (skel.joint[kNeck].y - skel.hipHeight);
  // Collar pieces and pips hang on the chest joint, so the neck's height has to be expressed
  // relative to it.
  const float neckRise = skel.joint[kNeck].y - skel.joint[kChest].y;
  const bool eva = k.garb == 2;
  Builder b{out};

  const auto collar = [&](const float* colour) {
    b.Part(kChest, {0, neckRise - 0.01f * h, 0}, {0.085f * h, 0.025f * h, 0.08f * h}, colour);
  };
  const auto chestPip = [&](int i, float glow) {
    b.Part(kChest, {0.035f * h + 0.011f * h * i, neckRise - 0.02f * h, 0.035f * h},
           {0.008f * h, 0.008f * h, 0.006f * h}, kGold, glow);
  };

  // Garb.
  if (k.garb == 1) {
    const int cut = st.code[0];
    if (cut == 1) {
      b.Part(kChest, {0, neckRise - 0.01f * h, -0.004f * h}, {0.11f * h, 0.055f * h, 0.1f * h}, col(0));
    } else if (cut == 2) {
      b.Part(kChest, {0, neckRise - 0.04f * h, -0.01f * h}, {2.3f * shW, 0.05f * h, 2.1f * chestD}, col(0));
      b.Part(kChest, {0, neckRise - 0.035f * h, -0.012f * h}, {2.35f * shW, 0.008f * h, 2.15f * chestD}, col(3), 0.15f);
    } else {
      collar(col(0));
    }
    // Cuts 3 and 4 also took the plain collar in the last branch above, so these pieces come on
    // top of it.
    if (cut == 3) {  // armoured
      for (int side : {-1, 1})
        b.Part(side < 0 ? kUpperArmL : kUpperArmR, {side * 0.012f * h, -0.02f * h, 0},
               {0.075f * h, 0.03f * h, 0.08f * h}, col(11), 0, false, 0, 0, side * 18.0f);
      Mix plate;
      // The weights add up to 1, so the plate stays between the two style colours: 0.2 and 0.8
      // give 0.11 + 0.36 = 0.47.
      for (int i = 0; i < 3; ++i) plate.c[i] = 0.55f * col(0)[i] + 0.45f * col(11)[i];
      b.Part(kChest, {0, -0.075f * h, chestD - 0.022f * h}, {1.85f * shW, 0.13f * h, 0.05f * h}, plate.c, 0, true);
    } else if (cut == 4) {  // crossed straps
      for (float roll : {28.0f, -28.0f})
        b.Part(kChest, {0, -0.07f * h, chestD + 0.006f * h}, {0.016f * h, 0.16f * h, 0.01f * h}, kDark, 0, false, 0, 0,
               roll);
    }

    const int r = k.rank;
    if (!k.independent) {
      // Ranks 1 to 3 show as that many bars down each upper arm. Rank 0 matches none of the three
      // ranges and gets only the arm patch that follows them.
      if (r >= 1 && r <= 3) {
        for (int side : {-1, 1})
          for (int i = 0; i < r; ++i)
            b.Part(side < 0 ? kUpperArmL : kUpperArmR, {side * 0.034f * h, -0.075f * h - 0.012f * h * i, 0},
                   {0.006f * h, 0.006f * h, 0.05f * h}, kSilver);
      } else if (r >= 4 && r <= 9) {
        for (int side : {-1, 1}) {
          const int bone = side < 0 ? kUpperArmL : kUpperArmR;
          b.Part(bone, {side * 0.004f * h, 0.01f * h, 0}, {0.04f * h, 0.01f * h, 0.07f * h}, col(1));
          // Ranks 4 to 9 give 1 to 6 stripes. Six of them run from -0.025 h to 0.025 h and still
          // fit on the board, which is 0.07 h deep.
          for (int i = 0; i < r - 3; ++i)
            b.Part(bone, {side * 0.004f * h, 0.02f * h, -0.025f * h + 0.01f * h * i},
                   {0.036f * h, 0.003f * h, 0.004f * h}, kGold);
        }
        // Integer division adds a pip every second rank: 4 and 5 show one, 6 and 7 two, 8 and 9
        // three.
        for (int i = 0; i < (r - 2) / 2; ++i) chestPip(i, 0.1f);
      } else if (r >= 10) {
        for (int side : {-1, 1}) {
          const int bone = side < 0 ? kUpperArmL : kUpperArmR;
          b.Part(bone, {side * 0.004f * h, 0.01f * h, 0}, {0.04f * h, 0.01f * h, 0.07f * h}, kGold);
          // Rank 10 shows one stud and rank 14 five. The cap keeps the row on the board, so 14 and
          // 15 look the same.
          for (int i = 0; i < std::min(r - 9, 5); ++i)
            b.Part(bone, {side * 0.004f * h, 0.02f * h, -0.025f * h + 0.012f * h * i},
                   {0.01f * h, 0.005f * h, 0.01f * h}, kSilver, 0.3f, false, 45);
        }
        chestPip(0, 0.4f);
        b.Part(kChest, {0, neckRise - 0.005f * h, 0}, {0.09f * h, 0.006f * h, 0.085f * h}, col(3), 0.35f);
      }
      b.Part(kUpperArmL, {-0.036f * h, -0.035f * h, 0}, {0.006f * h, 0.032f * h, 0.032f * h}, col(4), 0.25f);
    } else {
      b.Part(kUpperArmL, {-0.034f * h, -0.03f * h, 0}, {0.006f * h, 0.03f * h, 0.03f * h}, col(4), 0.2f);
      const int bars = r >= 11 ? 3 : r >= 8 ? 2 : r >= 4 ? 1 : 0;
      const auto bar = [&](int i, const float* colour) {
        b.Part(kChest, {0.05f * h, 0.05f * h - 0.009f * h * i, chestD + 0.008f * h}, {0.03f * h, 0.005f * h, 0.01f * h},
               colour);
      };
      for (int i = 0; i < bars; ++i) bar(i, col(3));
      // Slot 3 lies directly under the three bars; any rank from 13 up already has bars = 3, so no
      // gap opens between them.
      if (r >= 13) bar(3, kGold);
      // The arm band belongs to ranks 8 to 10 only; from 11 on the two panels behind the legs take
      // its place.
      if (r >= 8 && r <= 10)
        b.Part(kUpperArmR, {0.03f * h, -0.06f * h, 0}, {0.014f * h, 0.025f * h, 0.07f * h}, col(4));
      if (r >= 11)
        for (int side : {-1, 1})
          b.Part(kPelvis, {side * 0.55f * hipW, beltY - 0.27f * h, -0.55f * rz}, {0.95f * hipW, 0.3f * h, 0.012f * h},
                 col(0), 0, false, 0, -6);
      if (r == 15)
        b.Part(kChest, {0, -0.08f * h, chestD + 0.01f * h}, {0.025f * h, 0.24f * h, 0.008f * h}, kGold, 0.15f, false, 0,
               0, -32);
    }
  } else if (k.garb == 0) {
    const float* M = col(5 + k.civ);
    // The second colour is the next of the three civilian colours, wrapping round: civ 2 takes
    // colours 7 and 5, so the two are never the same entry.
    const float* N = col(5 + (k.civ + 1) % 3);
    collar(M);
    switch (st.code[1]) {
      case 1:
        for (int side : {-1, 1})
          b.Part(kPelvis, {side * 0.55f * hipW, beltY - 0.24f * h, -0.6f * rz}, {0.95f * hipW, 0.26f * h, 0.012f * h},
                 M, 0, false, 0, -6);
        break;
      case 2:
        b.Part(kChest, {0, neckRise - 0.035f * h, 0}, {0.13f * h, 0.04f * h, 0.12f * h}, N);
        b.Part(kChest, {0.03f * h, -0.1f * h, chestD + 0.004f * h}, {0.03f * h, 0.12f * h, 0.012f * h}, N);
        break;
      case 3:
        b.Part(kChest, {0, -0.05f * h, chestD + 0.006f * h}, {0.018f * h, 0.15f * h, 0.01f * h}, kDark, 0, false, 0, 0,
               30);
        b.Part(kChest, {0, -0.05f * h, -(chestD + 0.006f * h)}, {0.018f * h, 0.15f * h, 0.01f * h}, kDark, 0, false, 0,
               0, -30);
        break;
      case 4:
        b.Part(kPelvis, {0, beltY - 0.3f * h, 0.95f * rz}, {1.1f * hipW, 0.3f * h, 0.01f * h}, N, 0, false, 0, 4);
        b.Part(kPelvis, {0, beltY - 0.3f * h, -0.95f * rz}, {1.4f * hipW, 0.32f * h, 0.01f * h}, M, 0, false, 0, -4);
        break;
      case 5: b.Part(kChest, {0, -0.2f * h, chestD + 0.008f * h}, {1.2f * shW, 0.32f * h, 0.01f * h}, N); break;
      default:
        for (int side : {-1, 1})
          b.Part(kChest, {side * 0.03f * h, -0.03f * h, chestD + 0.004f * h}, {0.02f * h, 0.12f * h, 0.01f * h}, N, 0,
                 false, 0, 0, side * 12.0f);
        break;
    }
  } else {
    const float Hw = 0.135f * 1.15f * h * rd.headSize;
    const float horn = rd.hornKind != 0 ? 1.15f : 1.0f;
    const float tall = rd.hairKind == 3 || rd.earKind == 6 ? 1.15f : 1.0f;
    // The helmet is sized from the race's own head, a quarter taller than the distance from head
    // joint to crown. Horns and tall hair or ears each add 15 percent, and both together give
    // 1.3225 times the height.
    const float Hh = 1.25f * (skel.crownHeight - skel.joint[kHead].y) * horn * tall;
    const float K = rd.skullLength;
    b.Part(kHead, {0, 0.45f * Hh, 0.004f * h}, {Hw, Hh, 1.05f * Hw * K}, col(8), 0, true);
    // The visor reaches 0.6 Hw K forward (0.36 plus half of 0.48) while the shell ends near 0.525
    // Hw K, so it bulges out of the front.
    b.Part(kHead, {0, 0.42f * Hh, 0.36f * Hw * K}, {0.82f * Hw, 0.46f * Hh, 0.48f * Hw * K}, col(10), 0.15f, true);
    b.Part(kNeck, {0, -0.01f * h, 0}, {0.15f * h, 0.025f * h, 0.14f * h}, col(9), 0, true);
    b.Part(kChest, {0, -0.04f * h, chestD + 0.012f * h}, {0.08f * h, 0.06f * h, 0.025f * h}, col(11));
    b.Part(kChest, {0.012f * h, -0.025f * h, chestD + 0.026f * h}, {0.04f * h, 0.022f * h, 0.004f * h}, kCell, 0.6f);
    for (int side : {-1, 1}) {
      const bool left = side < 0;
      b.Part(left ? kUpperArmL : kUpperArmR, {side * 0.006f * h, -0.03f * h, 0}, {0.07f * h, 0.045f * h, 0.08f * h},
             col(9), 0, true, 0, 0, side * 15.0f);
      const int hand = left ? kHandL : kHandR;
      b.Part(hand, {0, -0.01f * h, 0}, {0.05f * h, 0.035f * h, 0.055f * h}, col(9), 0, true);
      b.Part(hand, {0, -0.045f * h, 0.004f * h}, {0.045f * h, 0.07f * h, 0.05f * h}, col(9), 0, true);
      b.Part(left ? kShinL : kShinR, {0, -0.01f * h, 0.01f * h}, {0.06f * h, 0.04f * h, 0.06f * h}, col(9), 0, true);
      b.Part(left ? kFootL : kFootR, {0, 0.02f * h, 0}, {0.07f * h, 0.035f * h, 0.07f * h}, col(9), 0, true);
    }
    if (rd.tail == 1) {
      const float d[3] = {0.06f * h, 0.0475f * h, 0.035f * h};
      // The rings narrow towards the tip, one on each of the joints 17 to 19, the last three a
      // part may name.
      for (int i = 0; i < 3; ++i) b.Part(kTail0 + i, {0, -0.01f * h, 0}, {d[i], 0.03f * h, d[i]}, col(9), 0, true);
    }
    // This pack ends 0.11 h behind the chest's back surface; the backpack section shifts by the
    // same amount, so change both together.
    b.Part(kChest, {0, -0.08f * h, -(chestD + 0.06f * h)}, {1.5f * shW, 0.24f * h, 0.1f * h}, col(8));
    for (int side : {-1, 1})
      b.Part(kChest, {side * 0.42f * shW, -0.08f * h, -(chestD + 0.115f * h)}, {0.07f * h, 0.26f * h, 0.07f * h},
             col(11), 0, true);
    b.Part(kChest, {0, 0.035f * h, -(chestD + 0.08f * h)}, {0.05f * h, 0.012f * h, 0.03f * h}, col(9), 0.5f);
  }

  // Belt.
  if (k.belt || eva) {
    const float* band = eva ? col(9) : col(2);
    const float* pouch = eva ? col(8) : col(1);
    // Fourteen straight pieces follow the ellipse, each centred on its chord. They are 8 percent
    // longer than the chord so that neighbours overlap at the corners. A box is long in x, hence
    // the extra 90 degrees on the chord's heading.
    for (int i = 0; i < 14; ++i) {
      const float a0 = 2 * kPi * i / 14, a1 = 2 * kPi * (i + 1) / 14;
      const float x0 = rx * std::sin(a0), z0 = rz * std::cos(a0);
      const float x1 = rx * std::sin(a1), z1 = rz * std::cos(a1);
      const float dx = x1 - x0, dz = z1 - z0;
      b.Part(kPelvis, {0.5f * (x0 + x1), beltY - 0.012f * s, 0.5f * (z0 + z1)},
             {1.08f * std::sqrt(dx * dx + dz * dz), 0.045f * s, 0.012f * s}, band, 0, false,
             std::atan2(dx, dz) / kDegree + 90);
    }
    b.Part(kPelvis, {0, beltY - 0.016f * s, 1.02f * rz}, {0.06f * s, 0.05f * s, 0.014f * s}, col(11), 0.05f);

    bool cells = false, mags = false;
    const int carried[3][2] = {{2, k.large}, {1, k.medium}, {0, k.small}};
    for (const auto& [cls, tier] : carried) {
      // An absent weapon must be skipped before the design lookup, since its tier is -1.
      if (tier < 0) continue;
      cells = cells || Weapon(cls, tier).ammo == Ammo::Cell;
      mags = mags || Weapon(cls, tier).ammo == Ammo::Magazine;
    }
    // Pouches are filled in angle order, from the front round the wearer's right: up to three cell
    // pouches, then up to two magazine pouches, then plain ones. With both kinds carried and four
    // pouches kept, that makes three cells and one magazine.
    int cellLeft = cells ? 3 : 0, magLeft = mags ? 2 : 0;
    float angles[kMaxPouches];
    const int n = BeltPouchAngles(st.code[2], angles);
    for (int i = 0; i < n; ++i) {
      const float a = angles[i];
      const float x = std::sin(a * kDegree) * (rx + 0.022f * s), z = std::cos(a * kDegree) * (rz + 0.022f * s);
      if (cellLeft > 0) {
        --cellLeft;
        b.Part(kPelvis, {x, beltY - 0.045f * s, z}, {0.035f * s, 0.075f * s, 0.03f * s}, col(11), 0, false, a);
        b.Part(kPelvis, {x, beltY + 0.03f * s, z}, {0.026f * s, 0.012f * s, 0.022f * s}, kCell, 0.8f, false, a);
      } else if (magLeft > 0) {
        --magLeft;
        b.Part(kPelvis, {x, beltY - 0.045f * s, z}, {0.045f * s, 0.085f * s, 0.03f * s}, kMagazine, 0, false, a);
      } else {
        b.Part(kPelvis, {x, beltY - 0.045f * s, z}, {0.07f * s, 0.07f * s, 0.04f * s}, pouch, 0, false, a);
      }
      b.Part(kPelvis, {x, beltY + 0.02f * s, z}, {0.072f * s, 0.012f * s, 0.042f * s}, band, 0, false, a);
    }

    // Sits inside the belt block, so the shield unit appears only with a belt or a suit. Switching
    // the shield on changes nothing but the glow of its lamp.
    if (k.shield) {
      const Vec3 p{1.04f * rx * std::sin(35 * kDegree), beltY - 0.04f * s, 1.04f * rz * std::cos(35 * kDegree)};
      b.Part(kPelvis, p, {0.06f * s, 0.06f * s, 0.035f * s}, col(11), 0, false, 35);
      b.Part(kPelvis, {p.x + 0.008f * s, p.y + 0.018f * s, p.z + 0.02f * s}, {0.04f * s, 0.02f * s, 0.008f * s}, col(4),
             k.shieldOn ? 1.2f : 0.25f, true, 35);
    }
  }

  // Backpack.
  if (k.backpack) {
    // Moves the whole backpack behind the suit's own pack: its front face then lies at 0.115 h,
    // just clear of that pack's rear at 0.11 h.
    const float e = eva ? 0.11f * h : 0;
    const float* pack = eva ? col(9) : col(1);
    const int kind = st.code[3];
    b.Part(kChest, {0, -0.1f * h, -(chestD + 0.05f * h + e)}, {1.35f * shW, 0.24f * h, 0.09f * h}, pack);
    b.Part(kChest, {0, 0.032f * h, -(chestD + 0.059f * h + e)}, {1.377f * shW, 0.0288f * h, 0.0945f * h}, col(2));
    for (int side : {-1, 1})
      b.Part(kChest, {side * (0.675f * shW + 0.02f * h), -0.076f * h, -(chestD + 0.05f * h + e)},
             {0.035f * h, 0.12f * h, 0.072f * h}, col(2));
    b.Part(kChest, {0, -0.064f * h, -(chestD + 0.0995f * h + e)}, {0.945f * shW, 0.0912f * h, 0.02f * h}, pack);
    if (kind == 2) {
      b.Part(kChest, {0, -0.232f * h, -(chestD + 0.05f * h + e)}, {1.4175f * shW, 0.012f * h, 0.099f * h}, col(11));
      b.Part(kChest, {0, 0.08f * h, -(chestD + 0.059f * h + e)}, {1.485f * shW, 0.05f * h, 0.05f * h}, col(5), 0, true);
    }
    if (kind != 3)
      for (int side : {-1, 1})
        b.Part(kChest, {side * 0.5f * shW, neckRise - 0.035f * h, -0.35f * chestD},
               {0.018f * h, 0.01f * h, 1.5f * chestD}, kDark);
  }

  // Carried weapons.
  const auto maker = [&](int m) { return m >= 0 ? m : S; };
  if (k.large >= 0) {
    b.Part(kChest, {0, -0.05f * h, -(chestD + 0.002f * h)}, {0.016f * h, 0.36f * h, 0.006f * h}, kDark, 0, false, 0, 0,
           -50);
    b.Part(kChest, {0, -0.05f * h, chestD + 0.004f * h}, {0.016f * h, 0.36f * h, 0.006f * h}, kDark, 0, false, 0, 0,
           50);
    // The distance follows whatever is on the back. The backpack's pocket ends at about 0.11 h, or
    // 0.22 h over a suit, and the suit's tanks at 0.15 h, so 0.15, 0.27 and 0.17 h clear them in
    // turn.
    const float d = eva && k.backpack ? 0.27f * h : eva ? 0.17f * h : k.backpack ? 0.15f * h : 0.03f * h;
    // Read from right to left: the weapon tilts by 50 degrees about its own x axis, then the yaw
    // of 90 lays it across the back. Turning first and tilting after would swing it out of the
    // plane of the back.
    const Mat4 at =
        Place({0, -0.05f * h, -(chestD + d)}, {1, 1, 1}, 90, 0, 0) * Translation(0, 0.5f, 0) * RotationX(-50);
    BuildWeapon(maker(k.makerLarge), h, 2, k.large, kChest, at, out);
  }
  // Tier 4 of this class is the powered sword, so it hangs from the belt beside the right hip. The
  // other tiers go on the thigh joint and therefore move with the leg.
  if (k.medium == 4) {
    const Mat4 at =
        AtPitch({1.15f * rx * std::sin(95 * kDegree), beltY - 0.03f * s, 1.15f * rz * std::cos(95 * kDegree)}, 120);
    BuildWeapon(maker(k.makerMedium), h, 1, 4, kPelvis, at, out);
  } else if (k.medium >= 0) {
    b.Part(kThighR, {0.07f * h * rd.hips, -0.09f * h, 0}, {0.012f * h, 0.03f * h, 0.07f * h}, kDark);
    BuildWeapon(maker(k.makerMedium), h, 1, k.medium, kThighR,
                AtPitch({0.075f * h * rd.hips, -0.1f * h, 0.01f * h}, 90), out);
  }
  if (k.small == 4) {
    const Mat4 at =
        AtPitch({1.1f * rx * std::sin(60 * kDegree), beltY - 0.02f * s, 1.1f * rz * std::cos(60 * kDegree)}, 90);
    BuildWeapon(maker(k.makerSmall), h, 0, 4, kPelvis, at, out);
  } else if (k.small >= 0) {
    // Negating both sine and cosine mirrors 85 degrees to 265, which is the left hip slightly to
    // the rear, on the opposite side from the thigh holster.
    const Vec3 A{-1.16f * rx * std::sin(85 * kDegree), beltY - 0.11f * s, -1.16f * rz * std::cos(85 * kDegree)};
    b.Part(kPelvis, {A.x, A.y - 0.03f * s, A.z - 0.01f * s}, {0.03f * s, 0.14f * s, 0.08f * s}, kDark);
    BuildWeapon(maker(k.makerSmall), h, 0, k.small, kPelvis, AtPitch({A.x - 0.004f * s, A.y, A.z}, 90), out);
  }
}

}  // namespace render
