// The key light's two shadow cascades: when they are drawn, the depth maps, and the depth passes
// along the light around the camera focus.
#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

// Half-width of each cascade's box and how far ahead of the focus its centre lies (fraction of the half-width).
struct Cascade {
  float halfWidth, lead;
};
constexpr Cascade kCascades[2] = {{22, 0.35f}, {85, 0.55f}};
constexpr float kDepthRange = 160;  // before and after the centre

using wmath::Cross;
using wmath::Dot;
using wmath::Norm;

// Where the colour pass (projection-times-view vp) can read box b's map: the corners of the view volume's part
// inside the box (its sides at half-width side around the centre) between heights low and high, everything grown
// by grow, seen along the light. Left without a polygon when there is no such part or the matrix is degenerate.
void FindReach(LightBox& b, const Mat4& vp, float side, float grow, float low, float high) {
  b.reachCount = 0;
  b.reachGrow = grow;
  double pl[14][4];
  // The camera's six planes as the colour pass culls with; a degenerate one (no direction) leaves no reach.
  const ViewVolume view = ViewVolume::Of(vp);
  for (int i = 0; i < 6; ++i) {
    const float* q = view.planes[i];
    if (q[0] == 0 && q[1] == 0 && q[2] == 0) return;
    for (int c = 0; c < 4; ++c) pl[i][c] = q[c];
  }
  // Box sides as planes a . p + d >= 0 (unit normals s, u and f).
  const Vec3 axes[3] = {b.s, b.u, {-b.f.x, -b.f.y, -b.f.z}};
  const float mid[3] = {b.cx, b.cy, b.zc}, half[3] = {side + grow, side + grow, b.depth + grow};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 2; ++j) {
      double* q = pl[6 + k * 2 + j];
      const double sg = j ? -1.0 : 1.0;
      q[0] = sg * axes[k].x, q[1] = sg * axes[k].y, q[2] = sg * axes[k].z;
      q[3] = -sg * mid[k] + half[k];
    }
  // Heights where the receivers can be.
  pl[12][0] = 0, pl[12][1] = 1, pl[12][2] = 0, pl[12][3] = -(low - grow);
  pl[13][0] = 0, pl[13][1] = -1, pl[13][2] = 0, pl[13][3] = high + grow;
  // Corners: every three planes meeting in a point that lies inside all fourteen.
  struct P2 {
    double x, y;
  };
  P2 pts[364];
  int n = 0;
  for (int i = 0; i < 14; ++i)
    for (int j = i + 1; j < 14; ++j)
      for (int k = j + 1; k < 14; ++k) {
        const double *a = pl[i], *c = pl[j], *e = pl[k];
        const double jk[3] = {c[1] * e[2] - c[2] * e[1], c[2] * e[0] - c[0] * e[2], c[0] * e[1] - c[1] * e[0]};
        const double ki[3] = {e[1] * a[2] - e[2] * a[1], e[2] * a[0] - e[0] * a[2], e[0] * a[1] - e[1] * a[0]};
        const double ij[3] = {a[1] * c[2] - a[2] * c[1], a[2] * c[0] - a[0] * c[2], a[0] * c[1] - a[1] * c[0]};
        const double det = a[0] * jk[0] + a[1] * jk[1] + a[2] * jk[2];
        if (std::fabs(det) < 1e-9) continue;
        double p[3];
        for (int t = 0; t < 3; ++t) p[t] = -(a[3] * jk[t] + c[3] * ki[t] + e[3] * ij[t]) / det;
        bool inside = true;
        for (int t = 0; t < 14 && inside; ++t)
          inside = pl[t][0] * p[0] + pl[t][1] * p[1] + pl[t][2] * p[2] + pl[t][3] >= -1e-3 * (1 + std::fabs(pl[t][3]));
        if (!inside) continue;
        pts[n] = {b.s.x * p[0] + b.s.y * p[1] + b.s.z * p[2], b.u.x * p[0] + b.u.y * p[1] + b.u.z * p[2]};
        ++n;
      }
  if (n < 3) return;
  // Their convex hull, counter-clockwise (monotone chain).
  std::sort(pts, pts + n, [](const P2& a, const P2& c) { return a.x < c.x || (a.x == c.x && a.y < c.y); });
  P2 hull[729];
  int h = 0;
  auto turn = [](const P2& o, const P2& a, const P2& c) {
    return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x);
  };
  for (int pass = 0; pass < 2; ++pass) {
    const int start = h;
    for (int i = 0; i < n; ++i) {
      const P2& p = pts[pass ? n - 1 - i : i];
      while (h >= start + 2 && turn(hull[h - 2], hull[h - 1], p) <= 0) --h;
      hull[h++] = p;
    }
    --h;
  }
  if (h < 3 || h > 32) return;
  for (int i = 0; i < h; ++i)
    b.reach[i][0] = static_cast<float>(hull[i].x), b.reach[i][1] = static_cast<float>(hull[i].y);
  b.reachCount = h;
}

}  // namespace

bool LightBox::Sees(const Vec3& c, float r) const {
  return std::fabs(Dot(s, c) - cx) <= e + r && std::fabs(Dot(u, c) - cy) <= e + r &&
         std::fabs(-Dot(f, c) - zc) <= depth + r;
}

bool LightBox::Reaches(const Vec3& a, const Vec3& b, float r) const {
  if (reachCount < 3) return true;
  const float as = Dot(s, a), au = Dot(u, a), bs = Dot(s, b), bu = Dot(u, b);
  // Separated when both ends lie beyond one edge of the polygon.
  for (int i = 0; i < reachCount; ++i) {
    const float* p = reach[i];
    const float* q = reach[(i + 1) % reachCount];
    float nx = q[1] - p[1], ny = p[0] - q[0];
    const float l = std::sqrt(nx * nx + ny * ny);
    if (!(l > 0)) continue;
    nx /= l, ny /= l;
    const float lim = r + reachGrow;
    if ((as - p[0]) * nx + (au - p[1]) * ny > lim && (bs - p[0]) * nx + (bu - p[1]) * ny > lim) return false;
  }
  return true;
}

bool LightBox::Covers(const Vec3& c, float r) const {
  // The scene reads the near map for points within 0.04..0.96 of it; its 3 x 3 kernel and the far map's
  // filtering reach about two far texels, and the receivers' normal offset moves them up to 0.45.
  const float inner = 0.92f * e - r - 0.8f;
  return std::fabs(Dot(s, c) - cx) <= inner && std::fabs(Dot(u, c) - cy) <= inner;
}

bool WorldView::Pass::Drops(const Vec3& c, float r) const {
  return box && (!box->Sees(c, r) || (covered && covered->Covers(c, r)));
}

bool LightBox::Ground(float y0, float y1, float out[4]) const {
  // The box's corners p = X s + Y u - Z f; the part between the two heights has its corners among those inside
  // the slab and where the box's edges cross the slab's planes.
  Vec3 k[8];
  for (int i = 0; i < 8; ++i) {
    const float X = cx + (i & 1 ? e : -e), Y = cy + (i & 2 ? e : -e), Z = zc + (i & 4 ? depth : -depth);
    k[i] = {X * s.x + Y * u.x - Z * f.x, X * s.y + Y * u.y - Z * f.y, X * s.z + Y * u.z - Z * f.z};
  }
  bool any = false;
  auto take = [&](float x, float z) {
    if (!any) {
      out[0] = out[2] = x;
      out[1] = out[3] = z;
      any = true;
    }
    out[0] = std::min(out[0], x), out[1] = std::min(out[1], z);
    out[2] = std::max(out[2], x), out[3] = std::max(out[3], z);
  };
  for (int i = 0; i < 8; ++i) {
    if (k[i].y >= y0 && k[i].y <= y1) take(k[i].x, k[i].z);
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const Vec3 &a = k[i], &b = k[i | bit];
      for (const float y : {y0, y1})
        if ((a.y - y) * (b.y - y) < 0) {
          const float t = (y - a.y) / (b.y - a.y);
          take(a.x + t * (b.x - a.x), a.z + t * (b.z - a.z));
        }
    }
  }
  return any;
}

bool WorldView::ShadowsWanted(const FrameLight& fl) const {
  if (!gfx.shadows || gfx.classic || !progShadow) return false;
  if (!deckMode && heights.empty()) return false;
  return fl.lightDir.y > 0.06f && fl.lightCol.x + fl.lightCol.y + fl.lightCol.z > 0.04f;
}

void WorldView::EnsureShadowMaps() {
  if (!rhi::g) return;
  rhi::Device& d = *rhi::g;
  const int size = std::clamp(gfx.shadowSize, 512, 4096);
  // Targets found incomplete are made again before they are used.
  if (size == shadowMapSize && shadowTarget[0] && !shadowIncomplete) return;
  if (shadowTarget[0]) {
    d.DestroyTarget(shadowTarget[0]);
    d.DestroyTexture(shadowTex[0]);
    d.DestroyTarget(shadowTarget[1]);
    d.DestroyTexture(shadowTex[1]);
    shadowTarget[0] = shadowTarget[1] = shadowTex[0] = shadowTex[1] = 0;
  }
  shadowMapSize = size;
  shadowIncomplete = false;
  for (int i = 0; i < 2; ++i) {
    rhi::TexDesc t;
    t.width = t.height = size;
    t.format = rhi::kFmtDepth24;
    t.minLinear = t.magLinear = 1;
    t.mip = 0;
    t.wrap = 2;
    for (float& b : t.border) b = 1;
    t.aniso = 0;
    t.compare = 1;
    t.pixels = nullptr;
    t.align = 4;
    shadowTex[i] = d.CreateTexture(t);
    rhi::TargetDesc td;
    td.depthTex = shadowTex[i];
    td.width = td.height = static_cast<std::uint32_t>(size);
    shadowTarget[i] = d.CreateTarget(td);
    if (!d.TargetComplete(shadowTarget[i]) && !shadowIncomplete) {
      core::Log("Shadows: depth target not supported - shadows off");
      gfx.shadows = false;
      shadowIncomplete = true;
    }
  }
  if (!shadowIncomplete) core::Log("Shadows: 2 cascades, %dx%d", size, size);
}

void WorldView::DrawShadows(FrameLight& fl, const Vec3& forward, u32 target, const int* view) {
  if (!rhi::g || shadowMapSize <= 0 || !shadowTarget[0]) return;
  rhi::Device& d = *rhi::g;
  // Light basis: a look-at from the origin along the light's travel.
  const Vec3 f = Norm({-fl.lightDir.x, -fl.lightDir.y, -fl.lightDir.z});
  const Vec3 up = std::fabs(fl.lightDir.y) > 0.99f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 s = Norm(Cross(f, up));
  const Vec3 u = Cross(s, f);
  Vec3 fw{forward.x, 0, forward.z};
  const float fwLen = std::sqrt(fw.x * fw.x + fw.z * fw.z);
  fw = fwLen > 0.001f ? Vec3{fw.x / fwLen, 0, fw.z / fwLen} : Vec3{};

  LightBox boxes[2];
  for (int i = 0; i < 2; ++i) {
    const float e = kCascades[i].halfWidth, k = kCascades[i].lead;
    const Vec3 c{focus.x + fw.x * k * e, focus.y, focus.z + fw.z * k * e};
    const float texel = 2 * e / static_cast<float>(shadowMapSize);
    LightBox& b = boxes[i];
    b.s = s, b.u = u, b.f = f;
    b.cx = std::floor(Dot(s, c) / texel) * texel;
    b.cy = std::floor(Dot(u, c) / texel) * texel;
    b.zc = -Dot(f, c);
    b.e = e;
    b.depth = kDepthRange;
  }
  // The terrain draws into a cascade only where its light columns meet the part of the map the colour pass reads:
  // receivers inside the camera's view volume (grown: the scene moves points up to 0.45 along their normals, a
  // pixel's centre may lie about half a unit off its surface at the far cascade's distance, and the 3 x 3 kernel
  // reaches about two texels; the near map is read only inside its inner 92 %), between the lowest ground or sea
  // and the terrain's top: the terrain cannot shade a receiver above its top, and one below every ground point is
  // hidden.
  if (shadowCull && !deckMode && !heights.empty()) {
    float low = std::min(terrainLowY, farCount ? farLowY : terrainLowY);
    if (g_seaH > 0) low = std::min(low, g_seaH * 0.01f - 0.05f);
    for (int i = 0; i < 2; ++i)
      FindReach(boxes[i], lastVP, (i == 0 ? 0.92f : 1.0f) * boxes[i].e,
                1.5f + 4 * 2 * boxes[i].e / static_cast<float>(shadowMapSize), low, terrainHighY);
  }
  // Points inside the near box's square use the far map only when they lie more than its half-depth beyond its
  // centre (away from the light) yet within the far box's depth. When no receiver on the ground can lie there, the
  // far cascade may leave out what the near one covers.
  const LightBox* covered = nullptr;
  if (shadowCull && !deckMode && !heights.empty()) {
    const LightBox &a = boxes[0], &b = boxes[1];
    float top = -1e30f;
    for (int i = 0; i < 8; ++i) {
      const float X = a.cx + (i & 1 ? 0.92f : -0.92f) * a.e, Y = a.cy + (i & 2 ? 0.92f : -0.92f) * a.e;
      const float Z = i & 4 ? a.zc - a.depth : b.zc - b.depth;
      top = std::max(top, X * s.y + Y * u.y - Z * f.y);
    }
    float low = std::min(terrainLowY, farCount ? farLowY : terrainLowY);
    if (g_seaH > 0) low = std::min(low, g_seaH * 0.01f - 0.05f);
    if (b.zc >= a.zc || top < low - 2) covered = &boxes[0];
  }
  if (shadowCull) GatherShadowPlants(boxes, covered);

  d.DepthTest(true);
  d.SetDepthFunc(rhi::DepthFunc::LessEqual);
  d.DepthWrite(true);
  d.PolygonOffset(true, 1.5f, 3.0f);
  for (int i = 0; i < 2; ++i) {
    const float e = boxes[i].e, cx = boxes[i].cx, cy = boxes[i].cy, zc = boxes[i].zc;
    // Orthographic box [cx +- e] x [cy +- e], light-view depth zc +- 160 to -1..1 (nearer the light lower),
    // applied to the light view (s . p, u . p, -f . p).
    Mat4& m = fl.lightVP[i];
    m = {};
    m.m[0] = s.x / e, m.m[4] = s.y / e, m.m[8] = s.z / e, m.m[12] = -cx / e;
    m.m[1] = u.x / e, m.m[5] = u.y / e, m.m[9] = u.z / e, m.m[13] = -cy / e;
    m.m[2] = f.x / kDepthRange, m.m[6] = f.y / kDepthRange, m.m[10] = f.z / kDepthRange, m.m[14] = zc / kDepthRange;
    m.m[15] = 1;
    d.BindTarget(shadowTarget[i]);
    d.Viewport(0, 0, shadowMapSize, shadowMapSize);
    d.Clear(nullptr, true);
    Pass p;
    p.shadow = true;
    p.vp = m;
    p.time = lastDrawTime;
    p.light = &fl;
    p.cascade = i;
    if (shadowCull) {
      p.box = &boxes[i];
      p.plants = &shadowBuckets[i];
      p.plantBuffer = plantShadowBuf;
    }
    p.covered = i == 1 ? covered : nullptr;
    ScenePass(p);
  }
  d.PolygonOffset(false, 0, 0);
  d.BindTarget(target);
  d.Viewport(view[0], view[1], view[2], view[3]);
  fl.shadowsOn = 1;
}

void WorldView::GatherShadowPlants(const LightBox* boxes, const LightBox* covered) {
  // Each cascade draws only the frame's plant instances that can reach into its box, with the mesh it draws them
  // with (the far cascade takes the coarse meshes).
  plantShadowData.clear();
  for (int i = 0; i < 2; ++i) {
    shadowBuckets[i].clear();
    Pass p;
    p.box = &boxes[i];
    p.covered = i == 1 ? covered : nullptr;
    for (const Bucket& b : buckets) {
      const int lod = i == 1 ? 1 : b.lod;
      if (b.kind < 0 || b.kind > 6 || b.variant < 0) continue;
      const float reach = nature.meshes[b.kind][b.variant % 3][lod].radius;
      const int first = static_cast<int>(plantShadowData.size() / 12);
      for (int n = b.first; n < b.first + b.count; ++n) {
        const float* r = &plantData[static_cast<std::size_t>(n) * 12];
        // The fade toward the ground moves vertices at most 0.3 down; leaf flutter adds a few hundredths.
        if (!p.Drops({r[0], r[1], r[2]}, std::fabs(r[3]) * reach + 0.35f))
          plantShadowData.insert(plantShadowData.end(), r, r + 12);
      }
      const int count = static_cast<int>(plantShadowData.size() / 12) - first;
      if (count > 0) shadowBuckets[i].push_back({b.kind, b.variant, lod, first, count});
    }
  }
  if (plantShadowData.empty()) return;
  rhi::Device& d = *rhi::g;
  const std::uint64_t bytes = plantShadowData.size() * sizeof(float);
  if (plantShadowBuf)
    d.BufferData(plantShadowBuf, bytes, plantShadowData.data(), rhi::Usage::Dynamic);
  else
    plantShadowBuf = d.CreateBuffer(bytes, plantShadowData.data(), rhi::Usage::Dynamic);
}

}  // namespace render
