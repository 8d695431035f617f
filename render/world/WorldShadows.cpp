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

}  // namespace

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

  d.DepthTest(true);
  d.SetDepthFunc(rhi::DepthFunc::LessEqual);
  d.DepthWrite(true);
  d.PolygonOffset(true, 1.5f, 3.0f);
  for (int i = 0; i < 2; ++i) {
    const float e = kCascades[i].halfWidth, k = kCascades[i].lead;
    const Vec3 c{focus.x + fw.x * k * e, focus.y, focus.z + fw.z * k * e};
    const float texel = 2 * e / static_cast<float>(shadowMapSize);
    const float cx = std::floor(Dot(s, c) / texel) * texel, cy = std::floor(Dot(u, c) / texel) * texel;
    const float zc = -Dot(f, c);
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
    ScenePass(p);
  }
  d.PolygonOffset(false, 0, 0);
  d.BindTarget(target);
  d.Viewport(view[0], view[1], view[2], view[3]);
  fl.shadowsOn = 1;
}

}  // namespace render
