// A ship inside the planet-surface scene: its hull lit by the world's light and, while its engine runs, an
// exhaust column under it and a ring of dust on the ground.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/base/Shader.h"
#include "render/space/SpaceEffects.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace render {

using namespace space;

// Stands apart from Draw: it needs no Frame and takes camera and light from the caller, setting
// the light uniforms that UseLit would otherwise set. The hull is drawn first and opaque, so its
// depth can hide the additive exhaust and dust that follow.
void SpaceView::DrawShipWorld(const Mat4& viewProj, const Vec3& eye, const WorldLight& light, std::uint32_t shipClass,
                              const Vec3& pos, float heading, float engine, double time, float ground) {
  if (!shipProgram || !rhi::g) return;
  rhi::Device& d = *rhi::g;
  const Mesh& m = ShipMesh(shipClass);
  const float s = m.tilesPerUnit;
  // DrawHull expects the hull program in use, so this choice must match the branch on m.model
  // below.
  const std::uint32_t prog = m.model ? hullProgram : shipProgram;

  d.UseProgram(prog);
  const float l[3] = {light.dir.x, light.dir.y, light.dir.z};
  const float moon[3] = {0, -1, 0};
  const float col[3] = {light.col.x, light.col.y, light.col.z};
  const float sky[3] = {light.sky.x, light.sky.y, light.sky.z};
  const float gnd[3] = {light.ground.x, light.ground.y, light.ground.z};
  const float eyeV[3] = {eye.x, eye.y, eye.z};
  d.SetVec3(U(prog, "uSunDir"), l, 1);
  d.SetVec3(U(prog, "uMoonDir"), moon, 1);
  d.SetVec3(U(prog, "uLightDir"), l, 1);
  d.SetVec3(U(prog, "uLightCol"), col, 1);
  d.SetVec3(U(prog, "uAmbSky"), sky, 1);
  d.SetVec3(U(prog, "uAmbGround"), gnd, 1);
  d.SetVec3(U(prog, "uEye"), eyeV, 1);
  d.SetFloat(U(prog, "uNight"), 0);
  d.SetFloat(U(prog, "uTime"), static_cast<float>(std::fmod(time, 3600.0)));
  d.SetFloat(U(prog, "uFogDen"), 0);
  d.SetInt(U(prog, "uNLamp"), 0);
  d.SetInt(U(prog, "uUseShadow"), 0);

  // A deck-plan hull stands on the floor of its lowest deck, a stored model on its bottom; a procedural hull
  // floats 0.12 of its length above the given height.
  const float lift = m.levelHeight > 0 ? m.deck0 : -0.12f * m.length;
  const float ca = std::cos(heading), sa = std::sin(heading);
  Mat4 model;
  // Column-major scale and turn about y: the hull's +z axis ends up along (sin, 0, cos) of the
  // heading, the same convention as the tracks.
  model.m[0] = s * ca;
  model.m[2] = -s * sa;
  model.m[5] = s;
  model.m[8] = s * sa;
  model.m[10] = s * ca;
  model.m[12] = pos.x;
  // The lift is in hull units, so it is scaled too: a procedural hull of length 50 at scale 2 has
  // its origin 12 above pos.y.
  model.m[13] = pos.y - lift * s;
  model.m[14] = pos.z;
  model.m[15] = 1;
  const Mat4 mvp = viewProj * model;
  const float accent[3] = {0.25f, 0.75f, 1.0f};
  d.SetMat4(U(prog, "uMVP"), mvp.m, 1);
  d.SetMat4(U(prog, "uModel"), model.m, 1);
  d.SetVec3(U(prog, "uAccent"), accent, 1);
  d.SetFloat(U(prog, "uEngine"), engine);
  d.SetFloat(U(prog, "uLen"), m.length);
  d.SetFloat(U(prog, "uDamage"), 0);
  d.SetVec2(U(prog, "uDeckLv"), m.levelHeight, m.deck0);

  d.DepthTest(true);
  d.BlendEnable(false);
  if (m.model) {
    DrawHull(m, viewProj, model, 0);
  } else {
    d.BindGeometry(m.geo);
    d.DrawIndexed(rhi::Topology::Triangles, m.indexCount, 0);
  }
  d.BindGeometry(0);

  // Written as negated comparisons so that a NaN engine or ground value also ends here. This skips
  // the exhaust column as well as the ring.
  if (!(engine > 0.5f) || !(ground > -1e8f) || !fxProgram) return;
  const float h = std::max(0.0f, pos.y - ground);
  const float L = s * m.length;
  const float t = static_cast<float>(std::fmod(time, 1000.0));
  // The first two rows of the view-projection matrix give the camera's right and up axes;
  // normalizing removes the projection's scale.
  const Vec3 right = Normalize({viewProj.m[0], viewProj.m[4], viewProj.m[8]});
  const Vec3 up = Normalize({viewProj.m[1], viewProj.m[5], viewProj.m[9]});
  std::vector<float> v;
  // Room for 6 column sprites and 56 dust puffs, each of six vertices.
  v.reserve(62 * 6 * kFxFloats);

  if (h > 0.01f) {
    for (int k = 0; k < 6; ++k) {
      const float kf = static_cast<float>(k);
      // Centres of six equal slices between ship and ground: at a height of 12 they lie 1, 3, 5,
      // 7, 9 and 11 below the ship. Lower sprites are wider and dimmer.
      const Vec3 c{pos.x, pos.y - h * (2 * kf + 1) / 12, pos.z};
      const float a = (0.85f + 0.15f * std::sin(30 * t + kf)) * (0.55f - 0.1f * kf);
      EmitFacing(v, c, L * (13 + 2 * kf) / 120, right, up, {1.0f, 0.725f - 0.05f * kf, 0.38333f - 0.03333f * kf}, a,
                 kFxGlow);
    }
  }

  // Dust weakens with height and is gone at 1.6 ship lengths: for a length of 50, half strength at
  // 40 and none from 80.
  const float fade = std::max(0.0f, 1 - h / (1.6f * L));
  const float u = 0.55f * t;
  for (int i = 0; i < 56; ++i) {
    const float fi = static_cast<float>(i);
    const float w = fi / 56 * 7.31f + u;
    // The fraction is the puff's age, one life lasting about 1.8 s. The whole part changes at each
    // rebirth and turns the puff to a new angle.
    const float f = w - std::floor(w);
    const float angle = std::floor(w) * 0.7f + fi * 2.39996f;
    const float radius = (1.1f * f + 0.12f) * L;
    const Vec3 c{pos.x + radius * std::cos(angle), ground + (0.07f * f + 0.01f) * L, pos.z + radius * std::sin(angle)};
    // Brightness falls to zero at the end of a life, so the jump back from 1.22 to 0.12 ship
    // lengths does not show.
    EmitFacing(v, c, (0.16f * f + 0.07f) * L, right, up, {0.62f, 0.52f, 0.38f}, (1 - f) * (1 - f) * 0.22f * fade,
               kFxGlow);
  }

  d.BlendEnable(true);
  d.SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::One);
  d.DepthWrite(false);
  d.UseProgram(fxProgram);
  d.SetMat4(U(fxProgram, "uVP"), viewProj.m, 1);
  // Replaces the buffer's contents and size, since Init made room for only six vertices.
  d.BufferData(fxBuffer, v.size() * sizeof(float), v.data(), rhi::Usage::Dynamic);
  d.BindGeometry(fxGeo);
  d.Draw(rhi::Topology::Triangles, 0, static_cast<int>(v.size() / kFxFloats));
  d.BindGeometry(0);
  d.DepthWrite(true);
  d.BlendEnable(false);
}

}  // namespace render
