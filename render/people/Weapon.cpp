/*
 * Turns a weapon design into a list of coloured boxes and spheres attached to one joint.
 * BuildWeapon brings its three numbers into range, looks up the design and the maker's style, and
 * derives one scale for length and one for thickness. Two bladed designs return early; the others
 * share a body, barrel and grip and gain details by ammunition, class, tier and maker. BuildHeld
 * empties the list and calls BuildWeapon for each hand, while BuildWeapon itself only appends, so
 * several weapons can share a list.
 */
#include "render/people/Weapon.h"

#include <algorithm>

#include "render/people/Gear.h"
#include "render/people/GearPlace.h"

namespace render {
namespace {

constexpr float kDark[3] = {0.07f, 0.07f, 0.08f};
constexpr float kBlade[3] = {0.78f, 0.80f, 0.84f};
constexpr float kCell[3] = {0.25f, 0.85f, 0.95f};
constexpr float kMagazine[3] = {0.16f, 0.15f, 0.14f};

enum Shape : std::int32_t { kBox = 0, kSphere = 1 };

// Keeps references to the caller's list and matrix, so it must not outlive the BuildWeapon call
// that creates it.
struct Emitter {
  std::vector<GearPart>& out;
  int bone;
  const Mat4& at;

  void Part(Vec3 pos, Vec3 size, const float* colour, float glow, std::int32_t shape, float pitch = 0) {
    GearPart& p = out.emplace_back();
    p.bone = bone;
    p.matrix = at * Place(pos, size, 0, pitch, 0);
    std::copy(colour, colour + 3, p.colour);
    p.glow = glow;
    p.shape = shape;
  }
};

}  // namespace

void BuildWeapon(int maker, float height, int cls, int tier, int bone, const Mat4& at, std::vector<GearPart>& out) {
  const int m = std::clamp(maker, 0, 10);
  const int c = std::clamp(cls, 0, 2);
  const int t = std::clamp(tier, 0, 4);
  const WeaponDesign& d = Weapon(c, t);
  const ServiceStyle& style = Style(m);
  const float* metal = style.color[11];
  const float* accent = style.color[4];
  const bool slim = m == 1 || m == 2 || m == 7;
  const bool heavy = m == 4 || m == 5;

  const float s = height / 1.78f;
  const float lengthFactor = slim ? 1.08f : m == 6 ? 0.88f : 1.0f;
  // No maker is both slim and heavy, so at most one length factor differs from 1: at height 1.78
  // maker 4 gives 1.12 times the design length with W 1.3, and maker 1 gives 1.08 times with W
  // 0.82.
  const float L = d.length * lengthFactor * (heavy ? 1.12f : 1.0f) * s;
  const float W = (heavy ? 1.3f : slim ? 0.82f : 1.0f) * s;
  Emitter e{out, bone, at};

  if (d.ammo == Ammo::None) {  // the knife
    e.Part({0, 0, -0.36f * L}, {0.03f * W, 0.03f * W, 0.28f * L}, kDark, 0, kBox);
    e.Part({0, 0, -0.21f * L}, {0.07f * W, 0.012f * W, 0.015f * W}, metal, 0, kBox);
    e.Part({0, 0, 0.12f * L}, {0.01f * W, 0.028f * W, 0.55f * L}, kBlade, 0.05f, kBox);
    return;
  }
  if (c == 1 && t == 4) {  // the powered sword
    e.Part({0, 0, -0.4f * L}, {0.035f * W, 0.035f * W, 0.2f * L}, kDark, 0, kBox);
    e.Part({0, 0, -0.28f * L}, {0.11f * W, 0.02f * W, 0.03f * W}, metal, 0, kBox);
    e.Part({0, 0, 0.12f * L}, {0.012f * W, 0.05f * W, 0.68f * L}, kBlade, 0, kBox);
    // The strip is 0.014 W thick against the blade's 0.012 W, so it stands out on both flat sides
    // instead of vanishing inside.
    e.Part({0, 0, 0.12f * L}, {0.014f * W, 0.012f * W, 0.6f * L}, accent, 0.7f, kBox);
    return;
  }

  const float kBody[3] = {0.05f, 0.07f, 0.085f};
  const float B = W * kBody[c];
  const float Bw = 0.55f * B;
  e.Part({0, 0, -0.05f * L}, {Bw, B, 0.5f * L}, metal, 0, kBox);
  // The barrel runs from 0.09 L to 0.51 L and the body ends at 0.2 L, so the two overlap and no
  // gap shows.
  e.Part({0, 0.15f * B, 0.3f * L}, {0.5f * Bw, 0.5f * Bw, 0.42f * L}, kDark, 0, kSphere);
  e.Part({0, -0.55f * B, -0.12f * L}, {0.8f * Bw, 0.9f * B, Bw}, kDark, 0, kBox, -14);
  if (c != 0 && !(c == 1 && t == 1))
    e.Part({0, -0.1f * B, -0.42f * L}, {0.9f * Bw, 1.1f * B, 0.26f * L}, m == 9 ? accent : kDark, 0, kBox);
  if (d.ammo == Ammo::Magazine)
    e.Part({0, -0.8f * B, 0.04f * L}, {0.8f * Bw, 1.1f * B, 0.5f * B}, kMagazine, 0, kBox, 8);
  if (d.ammo == Ammo::Cell) e.Part({0, -0.35f * B, 0.05f * L}, {0.9f * Bw, Bw, 0.7f * B}, kCell, 0.6f, kBox);
  e.Part({0, 0.52f * B, -0.05f * L}, {0.4f * Bw, 0.08f * B, 0.3f * L}, accent, 0.25f, kBox);
  if (c == 2 && (t == 0 || t == 2))
    e.Part({0, 0.85f * B, -0.02f * L}, {0.7f * Bw, 0.7f * Bw, 0.22f * L}, kDark, 0, kSphere);

  // Class and tier match at most one branch of this chain, so a design gets one of these details
  // or none.
  if (c == 2 && t == 1) {  // cooling rings
    for (float z : {0.08f, 0.14f, 0.20f, 0.26f})
      e.Part({0, 0, z * L}, {1.8f * Bw, 1.2f * B, 0.012f * s}, metal, 0, kBox);
  } else if (c == 2 && t == 3) {  // focusing discs
    for (float z : {0.25f, 0.36f, 0.47f})
      e.Part({0, 0.15f * B, z * L}, {1.2f * Bw, 1.2f * Bw, 0.02f * s}, accent, 0.9f, kSphere);
  } else if (c == 1 && t == 2) {  // coil discs
    for (float z : {0.18f, 0.25f, 0.32f}) e.Part({0, 0.15f * B, z * L}, {Bw, Bw, 0.015f * s}, accent, 0.9f, kSphere);
  } else if (c == 1 && t == 3) {  // drum
    e.Part({0, -0.2f * B, 0}, {1.9f * Bw, 1.3f * B, 1.3f * B}, kMagazine, 0, kSphere);
  } else if (c == 2 && t == 4) {  // pump grip
    e.Part({0, -0.25f * B, 0.22f * L}, {0.9f * Bw, 0.45f * B, 0.18f * L}, kDark, 0, kBox);
  }

  if (m == 9) {  // ridges
    for (float z : {-0.2f, -0.08f, 0.04f})
      e.Part({0, 0.5f * B, z * L}, {1.1f * Bw, 0.2f * B, 0.02f * s}, accent, 0, kBox);
  } else if (slim) {  // front fin
    e.Part({0, -0.1f * B, 0.48f * L}, {0.25f * Bw, 0.6f * B, 0.08f * L}, accent, 0.4f, kBox);
  }
}

void BuildHeld(const Skeleton& skel, std::uint32_t leftItem, std::uint32_t rightItem, std::vector<GearPart>& out) {
  out.clear();
  const float h = skel.height;
  const std::uint32_t items[2] = {leftItem, rightItem};
  const int joints[2] = {7, 10};
  for (int i = 0; i < 2; ++i) {
    ItemWeapon w;
    if (!WeaponForItem(items[i], &w)) continue;
    // Only sets how far the weapon slides forward in the hand. It leaves out the maker's length
    // factor, so a design is held at the same offset whoever made it. The 0.5 in the matrix below
    // cancels the half-height shift of Place.
    const float L = Weapon(w.cls, w.tier).length * h / 1.78f;
    // The grip a little below and in front of the wrist, pointing forward.
    const Mat4 at = Place({0, -0.045f * h, 0.01f * h}, {1, 1, 1}, 0, 0, 0) * Translation(0, 0.5f, 0.12f * L);
    BuildWeapon(w.maker, h, w.cls, w.tier, joints[i], at, out);
  }
}

}  // namespace render
