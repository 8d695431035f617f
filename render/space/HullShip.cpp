// The procedural hull: every size, shape and choice drawn from fixed integer hashes of the class, so that every
// client builds the same hull for the same class.
#include <algorithm>
#include <cmath>

#include "core/Hash.h"
#include "render/space/HullBuild.h"

namespace render::hull {

namespace {

constexpr Vec3 kPlating = {0.64f, 0.66f, 0.70f};
constexpr Vec3 kFitting = {0.30f, 0.32f, 0.36f};

// Cosines and sines of the n angles of a ring, theta = turn * j / n.
template <int N>
struct Circle {
  float c[N], s[N];
  Circle() {
    // Stops before the full turn, since Loft joins the last point to the first itself.
    for (int j = 0; j < N; ++j) {
      const float th = kTurn * static_cast<float>(j) / N;
      c[j] = std::cos(th);
      s[j] = std::sin(th);
    }
  }
};
// Built on first use, so that a hull built during another file's start-up finds them filled.
template <int N>
const Circle<N>& CircleOf() {
  static const Circle<N> circle;
  return circle;
}

// The superellipse factors of a ring: sign(cos) |cos|^e and sign(sin) |sin|^e.
template <int N>
struct Superellipse {
  float x[N], y[N];
  // An exponent of 1 leaves the ellipse as it is and a smaller one squares it off: at 45 degrees,
  // e = 0.59 moves the factor from 0.71 to about 0.82. The power is taken of the absolute value
  // because a negative base with a fractional exponent gives NaN; the sign is put back in front.
  Superellipse(const Circle<N>& k, float e) {
    for (int j = 0; j < N; ++j) {
      x[j] = (k.c[j] < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(k.c[j]), e);
      y[j] = (k.s[j] < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(k.s[j]), e);
    }
  }
  // The point j of half-width w and half-height h, the underside flattened.
  Vec3 At(int j, float w, float h) const {
    // With h = 10 the section reaches up to 10 but down to only -6.5. The z is left at 0, and
    // callers set their own.
    const float y0 = h * y[j];
    return {w * x[j], y0 < 0 ? 0.65f * y0 : y0, 0};
  }
};

// A turret pod: three horizontal rings around (x0, z0), stepping up (f > 0) or down from y0.
void Pod(B& b, Vec3 c, float f, float r, float h) {
  // The first ring lies 0.2 h behind the base point, so the pod starts inside the hull instead of
  // just touching it. The last ring narrows to 0.6 r.
  const float ks[3] = {-0.2f, 0.7f, 1.0f}, rs[3] = {r, r, 0.6f * r};
  const Circle<12>& k12 = CircleOf<12>();
  std::vector<Ring> rings(3);
  for (int k = 0; k < 3; ++k) {
    rings[k].reserve(12);
    for (int j = 0; j < 12; ++j)
      rings[k].push_back({c.x + rs[k] * k12.c[j], c.y + ks[k] * h * f, c.z + rs[k] * k12.s[j]});
    // These rings lie in the xz plane, where the point order gives outward normals only for a pod
    // that steps down. One that steps up needs the order turned round, in each ring alike so that
    // the points still match.
    if (f > 0) std::reverse(rings[k].begin(), rings[k].end());
  }
  b.Loft(rings, kFitting, 4, true, true, 4);
}

}  // namespace

std::uint32_t Mix32(std::uint32_t x) { return core::Mix32(x); }

// A number from 0 to 1, both included, taken from the low 16 bits of the hash. There is no running
// state: the value depends only on the class and n, so a draw can be added or left out without
// moving the others, but a changed n or factor alters existing hulls.
float ClassRand(std::uint32_t shipClass, std::uint32_t n) {
  return static_cast<float>(Mix32(31u * shipClass + 1013u * n) & 0xFFFFu) / 65535.0f;
}

// Style 0 gets wings with nacelles at their tips, style 1 two nacelles on struts and style 2 four.
int Style(std::uint32_t shipClass) { return static_cast<int>(Mix32(7919u * shipClass + 13u) % 3u); }

// A result of 0 means that the class has no fixed length and ShipLength goes on to its ranges.
float FixedLen(std::uint32_t c) {
  switch (c) {
    case 701: return 16;
    case 526: return 60;
    case 521:
    case 621: return 70;
    case 552:
    case 627:
    case 773: return 90;
    case 522:
    case 528:
    case 529:
    case 622:
    case 722:
    case 774:
    case 812: return 100;
    case 550:
    case 591: return 110;
    case 772: return 140;
    case 523:
    case 625:
    case 811: return 160;
    default: return 0;
  }
}

float ShipLength(std::uint32_t c) {
  const float fixed = FixedLen(c);
  // Must come before the ranges, as several fixed classes lie inside them: 550 gives 110 here, not
  // the 9 to 12 of 540..559.
  if (fixed > 0) return fixed;
  if (c >= 540 && c <= 559) return 9 + 3 * ClassRand(c, 1);
  if (c >= 590 && c <= 599) return 52;
  if (c >= 500 && c <= 539) return 38 + 16 * ClassRand(c, 1);
  return 18 + 14 * ClassRand(c, 1);
}

void GenShip(B& b, std::uint32_t shipClass, float* length, std::vector<HullMount>* mounts) {
  const float L = ShipLength(shipClass);
  GenShipAt(b, shipClass, L, mounts);
  *length = L;
}

// Nearly all measures are fractions of L, so a class keeps its proportions at another length; the
// limits at 14 and 26 decide which parts it gets. Geometry and mounts are appended to what the
// caller passes in, not cleared first.
void GenShipAt(B& b, std::uint32_t cls, float L, std::vector<HullMount>* mounts) {
  const int style = Style(cls);
  const float wf = style == 0 ? 1.5f : style == 1 ? 0.7f : 1.25f;
  const float hf = style == 0 ? 0.62f : style == 1 ? 0.9f : 1.1f;
  // W and H are half-sizes. For style 0, L = 100 and a middle draw of 0.5, W = 1.5 * 0.19 * 100 =
  // 28.5 and H = 0.62 * 0.10 * 100 = 6.2.
  const float W = wf * (0.16f + 0.06f * ClassRand(cls, 2)) * L;
  const float H = hf * (0.08f + 0.04f * ClassRand(cls, 3)) * L;
  // Runs from 1, a plain ellipse, down to 2 / 3.4 = 0.59, a boxier section.
  const float e = 2.0f / (2.0f + 1.4f * ClassRand(cls, 4));
  const Circle<14>& k14 = CircleOf<14>();
  const Superellipse<20> hull20(CircleOf<20>(), e);
  const Superellipse<14> hull14(k14, e);
  // Room for 2048 vertices and 4096 triangles. The largest hull, style 2 with four pods, takes
  // 1973 and 3292, so a new part may need larger numbers to avoid regrowth.
  b.verts.reserve(b.verts.size() + 11 * 2048);
  b.indices.reserve(b.indices.size() + 3 * 4096);

  // Main hull, stern to bow.
  {
    std::vector<Ring> rings(31);
    for (int i = 0; i <= 30; ++i) {
      const float t = static_cast<float>(i) / 30;
      // The sine starts at 0.16 of its half turn, so the stern keeps about 0.67 of the full width
      // and needs its cap. The widest point of p is near t = 0.4.
      const float p = std::pow(std::sin((0.16f + 0.84f * t) * kPi), 0.55f);
      // Two bell curves around t = 0.45: g1 makes the section up to 35 % taller there, and g2
      // raises its centre by up to 0.1 H.
      const float g1 = std::exp(-((t - 0.45f) / 0.18f) * ((t - 0.45f) / 0.18f));
      const float g2 = std::exp(-((t - 0.45f) / 0.2f) * ((t - 0.45f) / 0.2f));
      const float w = W * p * (0.9f + 0.1f * t), h = H * p * (1 + 0.35f * g1), lift = 0.1f * H * g2;
      const float z = (t - 0.5f) * L;
      rings[i].reserve(20);
      for (int j = 0; j < 20; ++j) {
        const Vec3 q = hull20.At(j, w, h);
        rings[i].push_back({q.x, q.y + lift, z});
      }
    }
    b.Loft(rings, kPlating, 0, true, false, 2);
  }
  // Dorsal superstructure.
  {
    const float zc = (0.08f + 0.1f * ClassRand(cls, 5)) * L;
    std::vector<Ring> rings(9);
    for (int i = 0; i <= 8; ++i) {
      const float u = 0.125f * static_cast<float>(i);
      const float p = std::pow(std::sin(u * kPi), 0.6f);
      // At u = 0 the factor p is zero. The added 0.01 keeps that ring from shrinking to a single
      // point, where its vertices would have no normal.
      const float w = 0.32f * W * p + 0.01f, h = 0.42f * H * p + 0.01f, z = zc - 0.08f * L + 0.16f * L * u;
      rings[i].reserve(14);
      for (int j = 0; j < 14; ++j) {
        const Vec3 q = hull14.At(j, w, h);
        rings[i].push_back({q.x, q.y + 1.05f * H, z});
      }
    }
    b.Loft(rings, {0.62f, 0.64f, 0.70f}, 0, false, false, 0);
  }
  // Short hulls end here with body and superstructure only: no wings, pods or nacelles, and mounts
  // is left untouched.
  if (L < 14) return;

  // Wings with their nacelles.
  if (style == 0) {
    for (int s = -1; s <= 1; s += 2) {
      const float sf = static_cast<float>(s);
      std::vector<Ring> wing(11);
      for (int i = 0; i <= 10; ++i) {
        const float t = s > 0 ? static_cast<float>(i) / 10 : 1 - static_cast<float>(i) / 10;
        // The chord shrinks from 0.42 L at the root to 0.3 L at the tip and slides aft.
        const float front = 0.12f * L - 0.22f * L * t, back = -0.3f * L - 0.1f * L * t;
        // At t = 1 this reaches x = 2.4 W and y = 0.35 H, the axis of the nacelle below, which
        // hides the open wing tip. Move one and the other must follow.
        const float x = 0.5f * sf * W + 1.9f * sf * W * t, cy = 0.35f * H * t, r = H * (0.3f - 0.18f * t);
        wing[i].reserve(14);
        for (int j = 0; j < 14; ++j)
          wing[i].push_back({x, cy + r * k14.c[j], (front + back) / 2 + k14.s[j] * (front - back) / 2});
      }
      if (s < 0) std::reverse(wing.begin(), wing.end());
      b.Loft(wing, kPlating, 0, false, false, 0);

      std::vector<Ring> nac(13);
      for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12;
        // Widens from 0.8 to full radius over the first tenth, then tapers after 0.78 down to 0.2
        // at the end. Both ends stay open, hence the two caps.
        const float f = t < 0.1f ? 0.8f + 2 * t : t > 0.78f ? std::max(1 - 0.8f * (t - 0.78f) / 0.22f, 0.2f) : 1.0f;
        const float r = 0.38f * H * f, z = -0.5f * L + 0.5f * L * t;
        nac[i].reserve(14);
        for (int j = 0; j < 14; ++j) nac[i].push_back({2.4f * sf * W + r * k14.c[j], 0.35f * H + r * k14.s[j], z});
      }
      b.Loft(nac, kPlating, 0, true, true, 2);
    }
  }

  // Turrets, launcher and their mounts.
  {
    const float tr = 0.022f * L;
    const int dorsal = L > 26 ? 3 : 2;
    for (int i = 0; i < dorsal; ++i) {
      // The integer division puts pods 0 and 1 at the same z, one on each side, and pod 2 further
      // aft: with L = 100 they stand at 14, 14 and -6.
      const float z = (0.14f - 0.2f * static_cast<float>(i / 2)) * L;
      const float x = (i % 2 == 0 ? -1.0f : 1.0f) * 0.38f * W;
      Pod(b, {x, H, z}, 1, 0.8f * tr, 0.5f * tr);
      // The mount point is the pod's outer face, y0 + f * h with the same 0.5 tr that Pod is
      // given, so the two must change together.
      mounts->push_back({{x, H + 0.5f * tr, z}, 1, tr, i & 1, 7 + i});
    }
    Pod(b, {0, -0.62f * H, 0.05f * L}, -1, 0.8f * tr, 0.5f * tr);
    mounts->push_back({{0, -0.62f * H - 0.5f * tr, 0.05f * L}, -1, tr, 0, 7 + dorsal});

    const float yb = 0.5f * H, zl = 0.36f * L, a = 0.55f * tr;
    std::vector<Ring> rings(4);
    for (int k = 0; k < 4; ++k) {
      const float z = zl + (static_cast<float>(k) - 0.5f) * 0.6f * tr;
      // Four corners, counterclockwise seen from +z as Loft needs, with the top edge a tenth
      // narrower than the bottom.
      rings[k] = {{-a, yb, z}, {a, yb, z}, {0.9f * a, yb + 0.6f * tr, z}, {-0.9f * a, yb + 0.6f * tr, z}};
    }
    b.Loft(rings, {0.28f, 0.29f, 0.33f}, 4, true, true, 3);
    mounts->push_back({{0, yb + 0.3f * tr, zl}, 1, tr, 2, 8});
  }

  // Nacelles on struts.
  if (style == 1 || style == 2) {
    const float k = 1.25f + 0.25f * ClassRand(cls, 7);
    const float nr = (style == 1 ? 0.3f : 0.22f) * W;
    const float zs = (style == 1 ? -0.2f : -0.52f) * L;
    const float nl = (0.42f + 0.12f * ClassRand(cls, 9)) * L;
    // A coin toss that hangs the pair below the hull's axis or sets it above. Only style 1 uses
    // it.
    const float v = ClassRand(cls, 8) < 0.5f ? -0.35f : 0.55f;
    const int count = style == 1 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
      const float sg = style == 2 ? (i % 2 == 1 ? 1.0f : -1.0f) : (i == 0 ? -1.0f : 1.0f);
      float x, y;
      if (style == 2) {
        // Nacelles 0 and 1 are the inner, lower pair, 2 and 3 the outer, upper one: with k = 1.25
        // they sit at 1.25 W and 2 W.
        x = k * sg * W * (i >= 2 ? 1.6f : 1.0f);
        y = i >= 2 ? 0.6f * H : -0.3f * H;
      } else {
        x = k * sg * W;
        y = v * H;
      }
      std::vector<Ring> body(13);
      for (int g = 0; g <= 12; ++g) {
        const float t = static_cast<float>(g) / 12;
        // The square root rounds off the nose: ring 11 has 0.77 of the radius and ring 12 has 0.1.
        // The max keeps rounding from handing it a negative number.
        const float f = t > 0.85f   ? 0.1f + 0.9f * std::sqrt(std::max((1 - t) / 0.15f, 0.0f))
                        : t < 0.08f ? 0.85f + 1.9f * t
                                    : 1.0f;
        const float r = nr * f, z = zs + nl * t;
        body[g].reserve(14);
        for (int j = 0; j < 14; ++j) body[g].push_back({x + r * k14.c[j], y + r * k14.s[j], z});
      }
      b.Loft(body, {0.55f, 0.57f, 0.62f}, 0, true, false, 2);

      std::vector<Ring> band(2);
      for (int g = 0; g < 2; ++g) {
        // The body has its full radius along this stretch, so the 1.06 makes the band stand clear
        // of the surface.
        const float z = zs + (g == 0 ? 0.72f : 0.78f) * nl, r = 1.06f * nr;
        for (int j = 0; j < 14; ++j) band[g].push_back({x + r * k14.c[j], y + r * k14.s[j], z});
      }
      b.Loft(band, {1, 1, 1}, 3, false, false, 0);

      const float zq = zs + 0.25f * nl, zA = zs + 0.6f * nl, zB = zq - 0.04f * L;
      const float root = sg * W / 2;
      // (x - root, y, 0) x (0, 0, zA - zq)
      const float dz = zA - zq;
      // Leaving out the z shift of the outer edge does no harm, because the plate contains the z
      // direction and the shift stays in its plane. With x - root = 15 and y = 3 the normal
      // becomes (-0.20, 0.98, 0) once turned upward.
      Vec3 n = {y * dz, -(x - root) * dz, 0};
      const float q = std::sqrt(n.x * n.x + n.y * n.y);
      if (q > 0) n = {n.x / q, n.y / q, 0};
      if (n.y < 0) n = {-n.x, -n.y, 0};
      // Two plates, 0.12 H above and below the strut's middle, each with its normal facing away
      // from the other.
      for (int side = 0; side < 2; ++side) {
        const float o = side == 0 ? 0.12f * H : -0.12f * H;
        const Vec3 nn = side == 0 ? n : Vec3{-n.x, -n.y, -n.z};
        const auto base = static_cast<std::uint32_t>(b.VertexCount());
        const Vec3 colour = {0.4f, 0.42f, 0.46f};
        b.Vertex({root, o, zq}, nn, colour, 4, 0);
        b.Vertex({x, y + o, zB}, nn, colour, 4, 0);
        b.Vertex({x, y + o, zA - 0.04f * L}, nn, colour, 4, 0);
        b.Vertex({root, o, zA}, nn, colour, 4, 0);
        b.Tri(base, base + 1, base + 2);
        b.Tri(base, base + 2, base + 3);
      }
    }
  }
}

}  // namespace render::hull
