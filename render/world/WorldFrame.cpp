// One frame of the world view: camera, time step and ship effects, projection, rebuilds, plant
// instance lists, sky and backdrop, the scene pass and the water.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/base/Texture.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldShaders.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

// Draws one frame of the ground or deck view from the camera state. The camera is settled first,
// because the published pick and post values, the rebuilds around the focus and the plant culling
// all read it. Shadows come next, then the sky without depth, the solid scene, the water and the
// foot effects, so blended layers land on finished surfaces. Eased values and build centres live
// in the view and carry over between frames.
PickCam g_pickCam;

namespace {

constexpr float kPi = 3.14159265358979f;

using wmath::Add;
using wmath::Cross;
using wmath::Dot;
using wmath::Mul;
using wmath::Norm;
using wmath::Sub;

// Clamped at both ends, and a must differ from b. A quarter of the way gives 0.0625 x 2.5 = 0.156.
float SmoothStep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

using wmath::LookAt;
using wmath::Perspective;

// Light and lamps are updated even when there is no device or the size is empty; everything after
// that needs both.
void WorldView::Draw(int w, int h, double t, std::vector<ScreenLabel>* labels) {
  FrameLight fl;
  LightSet(t, fl);
  LampsAndOccluders(fl);
  if (w <= 0 || h <= 0 || !rhi::g) return;
  rhi::Device& d = *rhi::g;

  // Camera.
  const bool ground = !deckMode && !heights.empty();
  const bool fp = firstPerson && (deckMode || !heights.empty());
  float dist = distance;
  if (deckMode) {
    dist = std::min(110.0f, distance);
    // Writes the focus itself, so the deck floor height stays in it after the frame.
    focus.y = DeckFloorY(focus.x, focus.z);
  }
  // Orbit around the focus: with yaw 0, tilt 0 and distance 10 the eye is 10 along +z and 1.2 up.
  Vec3 eye{focus.x + std::sin(yaw) * std::cos(tilt) * dist, focus.y + std::sin(tilt) * dist + 1.2f,
           focus.z + std::cos(yaw) * std::cos(tilt) * dist};
  // Keeps the orbiting eye at least 0.6 above the ground mesh, so a hill behind the player does
  // not swallow it.
  if (ground) eye.y = std::max(eye.y, MeshHeight(eye.x, eye.z) + 0.6f);
  Vec3 target{focus.x, focus.y + 1.2f + ownBob, focus.z};
  eye.y += 0.6f * ownBob;
  if (fp) {
    const float floor = deckMode ? DeckFloorY(ownPos.x, ownPos.z) : MeshHeight(ownPos.x, ownPos.z);
    eye = {ownPos.x, floor + 1.42f, ownPos.z};
    // The look direction is the reverse of the orbit offset, so switching to first person keeps
    // the heading.
    target = Add(eye, {-std::sin(yaw) * std::cos(fpPitch), std::sin(fpPitch), -std::cos(yaw) * std::cos(fpPitch)});
  }

  // Time step and ship effects.
  const double dt = lastDrawTime > 0 && t - lastDrawTime >= 0 ? std::min(0.1, t - lastDrawTime) : 0.0;
  lastDrawTime = t;
  EaseShake(dt);
  const Vec3 jolt = ShakeOffset(t);
  eye = Add(eye, jolt);
  // The target moves less than the eye, so a jolt tilts the view as well as shifting it.
  target = Add(target, Mul(jolt, 0.6f));
  const float fdt = static_cast<float>(dt);
  // Covers a share of the remaining gap per frame, 10% at 0.05 s; the cap at 1 prevents overshoot.
  alertGlow += std::min(1.0f, 2 * fdt) * ((deckMode && redAlert ? 1.0f : 0.0f) - alertGlow);
  warpAmount += std::min(1.0f, 0.8f * fdt) * ((deckMode && atWarp ? 1.0f : 0.0f) - warpAmount);
  // The remainder takes the short way round: from 3.0 to -3.0 the gap is +0.28, not -6.
  shipYawSmooth += std::min(1.0f, 1.5f * fdt) * std::remainder(shipYaw - shipYawSmooth, 2 * kPi);
  shipPitchSmooth += std::min(1.0f, 1.5f * fdt) * std::remainder(shipPitch - shipPitchSmooth, 2 * kPi);
  fl.alertPulse = alertGlow * (0.06f + 0.16f * (0.5f + 0.5f * std::sin(3.6f * static_cast<float>(t))));
  fl.eye = eye;

  // Projection and the published camera values.
  const float base = gfx.classic && !fp ? kPi / 4 : 0.9f;
  const float fovY = base * lens, tanHalf = std::tan(fovY / 2);
  const float zNear = fp ? 0.06f : 0.25f, zFar = 1500;
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const Vec3 F = Norm(Sub(target, eye));
  const Vec3 R = Norm(Cross(F, {0, 1, 0}));
  const Vec3 Up = Cross(R, F);
  const Mat4 VP = Perspective(fovY, aspect, zNear, zFar) * LookAt(eye, target, {0, 1, 0});
  // Cleared each frame, so with the sun behind the camera no old sun position or shaft strength
  // remains.
  postInputs = {};
  postInputs.valid = 1;
  postInputs.near = zNear;
  postInputs.far = zFar;
  postInputs.tanHalf = tanHalf;
  postInputs.aspect = aspect;
  {
    // The sun is projected as a point 1000 units along its direction; cw above 0 means it is in
    // front of the camera.
    const Vec3 s = Add(eye, Mul(fl.sunDir, 1000));
    const float* m = VP.m;
    const float cx = m[0] * s.x + m[4] * s.y + m[8] * s.z + m[12];
    const float cy = m[1] * s.x + m[5] * s.y + m[9] * s.z + m[13];
    const float cw = m[3] * s.x + m[7] * s.y + m[11] * s.z + m[15];
    if (cw > 0) {
      postInputs.sun[0] = cx / cw * 0.5f + 0.5f;
      postInputs.sun[1] = cy / cw * 0.5f + 0.5f;
      // The distance past the nearest screen edge, negative while the sun is inside. At x 1.2 it
      // is 0.2, which leaves about 0.39 of the shafts; at 0.35 they are gone.
      float outside = -1e9f;
      for (float v : postInputs.sun) outside = std::max(outside, std::max(v - 1, -v));
      postInputs.shafts = SmoothStep(-0.02f, 0.08f, fl.sunDir.y) * (1 - SmoothStep(0, 0.35f, outside));
    }
  }
  g_pickCam = {1, eye, target, fovY};
  lastVP = VP;
  lastEye = eye;
  lastLight = {fl.lightDir, fl.lightCol, fl.ambSky, fl.ambGround};
  // Target and viewport are read before the shadow pass, which is handed both.
  const u32 boundTarget = d.CurrentTarget();
  int view[4] = {0, 0, w, h};
  d.GetViewport(view);

  // Rebuilds.
  if (deckMode) {
    if (deckLevel != builtLevel) BuildDeck(deckLevel);
    BuildDoors(t);
  } else if (!heights.empty()) {
    if (heightsDirty) UploadHeights();
    // The centre has to be reset before the distance test below, which reads it.
    if (gfx.sea != terrainSea) {
      terrainSea = gfx.sea;
      terrainCentre = Centre();
    }
    const int cx = static_cast<int>(focus.x), cz = static_cast<int>(focus.z);
    // Rebuilding waits for a distance from the last centre rather than each tile crossed: terrain
    // centred at 100 stays up to 140 and is rebuilt at 141. Props and grass use shorter distances.
    if (std::abs(cx - terrainCentre.x) > 40 || std::abs(cz - terrainCentre.z) > 40) BuildTerrain(cx, cz);
    if (std::abs(cx - propsCentre.x) > 20 || std::abs(cz - propsCentre.z) > 20) BuildProps(cx, cz);
    if (gfx.grass && !gfx.classic && (std::abs(cx - grassCentre.x) > 6 || std::abs(cz - grassCentre.z) > 6))
      BuildGrass(cx, cz);
  }

  // Plant instance lists: one bucket per non-empty vegetation mesh.
  static std::vector<float> lists[42];
  buckets.clear();
  if (natureReady && !props.empty() && !deckMode) {
    for (std::vector<float>& l : lists) l.clear();
    float fx = F.x, fz = F.z;
    // The floor avoids dividing by zero when the camera looks straight up or down.
    const float fl2 = std::max(0.0001f, std::sqrt(fx * fx + fz * fz));
    fx /= fl2;
    fz /= fl2;
    static const int kVegKind[7] = {2, 0, 5, -1, 4, 3, 1};
    for (const Prop& p : props) {
      if (p.kind < 0 || p.kind > 6 || p.kind == 3) continue;
      const int vk = kVegKind[p.kind];
      const float dx = p.x - eye.x, dz = p.z - eye.z;
      const float pd = std::sqrt(dx * dx + dz * dz);
      if (pd > gfx.treeDist) continue;
      // Beyond 28 tiles, plants more than about 104 degrees off the heading are dropped; nearer
      // ones stay whatever their direction.
      if (pd > 28 && dx * fx + dz * fz < -0.25f * pd) continue;
      float farDetail = 46;
      if (vk == 4 || vk == 5) {
        if (pd > 0.6f * gfx.treeDist) continue;
        farDetail = 28;
      }
      const int lod = pd >= farDetail ? 1 : 0;
      const int variant = std::clamp(p.variant, 0, 2);
      // Kind 4, variant 1, far detail gives (4 x 3 + 1) x 2 + 1 = 27; the bucket loop splits it
      // back as 27 / 6 = 4, 13 % 3 = 1 and 27 % 2 = 1. Both must change together.
      std::vector<float>& l = lists[(vk * 3 + variant) * 2 + lod];
      // Twelve floats per instance, the count the bucket offsets divide by.
      l.insert(l.end(), {p.x, p.y, p.z, p.scale, p.rotation, 40 * p.random, 0, 0, 1 + 0.2f * (p.random - 0.5f), 1,
                         1 - 0.16f * (p.random - 0.5f), 1});
    }
    plantData.clear();
    for (int i = 0; i < 42; ++i) {
      if (lists[i].empty()) continue;
      // The first instance index is the size before this list is appended, so the insert has to
      // follow.
      buckets.push_back(
          {i / 6, (i / 2) % 3, i % 2, static_cast<int>(plantData.size() / 12), static_cast<int>(lists[i].size() / 12)});
      plantData.insert(plantData.end(), lists[i].begin(), lists[i].end());
    }
    const std::uint64_t bytes = plantData.size() * sizeof(float);
    if (plantBuf)
      d.BufferData(plantBuf, bytes, plantData.data(), rhi::Usage::Dynamic);
    else
      plantBuf = d.CreateBuffer(bytes, plantData.data(), rhi::Usage::Dynamic);
  }

  // Shadow cascades.
  d.BlendEnable(false);
  d.CullBack(false);
  if (ShadowsWanted(fl)) {
    EnsureShadowMaps();
    if (gfx.shadows) DrawShadows(fl, F, boundTarget, view);
  }

  // Clear, sky and backdrop.
  const float black[4] = {0, 0, 0, 1};
  d.Clear(black, true);
  d.DepthTest(false);
  d.DepthWrite(false);
  // The image is tried once per process, as soon as a data root is set; a failed load is not
  // repeated.
  static std::uint8_t orvaneTried = 0;
  static u32 orvaneTex = 0;
  const bool classicDeck = gfx.classic && deckMode;
  if (classicDeck && !orvaneTried && !dataRoot.empty()) {
    orvaneTried = 1;
    orvaneTex = LoadTexture(dataRoot + "space/ORVANE.png", true);
  }
  // On the classic deck without its image the sky is skipped and the black clear stays.
  if (progSky && !(classicDeck && !orvaneTex)) {
    ApplyLight(progSky, fl);
    if (classicDeck && orvaneTex) {
      d.BindTexture(4, orvaneTex);
      d.SetInt(U(progSky, "uOrvaneOn"), 1);
    } else {
      d.SetInt(U(progSky, "uOrvaneOn"), 0);
    }
    d.SetInt(U(progSky, "uOrvane"), 4);
    Vec3 cf = F, cr = R, cu = Up, wd{0, 0, -1};
    if (deckMode) {
      // Pitch, then yaw, is applied to the sky's camera axes and warp direction only, so space
      // turns while the deck stays still.
      const float b = shipPitchSmooth, a = shipYawSmooth;
      auto turn = [&](Vec3& v) {
        const float y = v.y * std::cos(b) - v.z * std::sin(b), z = v.y * std::sin(b) + v.z * std::cos(b);
        v = {v.x * std::cos(a) + z * std::sin(a), y, -v.x * std::sin(a) + z * std::cos(a)};
      };
      turn(cf);
      turn(cr);
      turn(cu);
      turn(wd);
    }
    d.SetFloat(U(progSky, "uWarp"), warpAmount);
    auto vec3 = [&](const char* name, const Vec3& v) {
      const float f[3] = {v.x, v.y, v.z};
      d.SetVec3(U(progSky, name), f, 1);
    };
    vec3("uWarpDir", wd);
    vec3("uCamF", cf);
    vec3("uCamR", cr);
    vec3("uCamU", cu);
    d.SetVec2(U(progSky, "uTanHalf"), tanHalf * aspect, tanHalf);
    // The height of one pixel on a plane at distance 1.
    d.SetFloat(U(progSky, "uPix"), 2 * tanHalf / static_cast<float>(h));
    d.SetFloat(U(progSky, "uStarDim"), classicDeck ? 1.0f : 0.0f);
    d.SetFloat(U(progSky, "uSpace"), deckMode ? 1.0f : 0.0f);
    d.BindGeometry(fullscreenGeo);
    d.Draw(rhi::Topology::Triangles, 0, 3);
    if (deckMode) {
      // Stored before any ship turn, because cf and Up's copy are what turn() changes.
      backdropFwd = F;
      backdropUp = Up;
      backdropFov = 2 * std::atan(tanHalf);
      backdropValid = true;
    }
  }
  if (deckMode && backdropTex) {
    // A program that failed is built again at most every 10 seconds.
    if (!backdropProg) {
      const double now = steadyClock ? steadyClock() : SteadySeconds();
      if (now - backdropFailT >= 10) {
        backdropProg = MakeProgram(kFullscreenVS, kBackdropFS, "backdrop");
        if (!backdropProg) backdropFailT = now;
      }
    }
    if (backdropProg) {
      d.UseProgram(backdropProg);
      d.BindTexture(4, backdropTex);
      d.SetInt(U(backdropProg, "uTex"), 4);
      d.BlendEnable(true);
      // The blend expects a colour already multiplied by its alpha.
      d.SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::OneMinusSrcAlpha);
      d.BindGeometry(fullscreenGeo);
      d.Draw(rhi::Topology::Triangles, 0, 3);
      d.BlendEnable(false);
    }
  }

  // Scene pass.
  d.DepthWrite(true);
  d.DepthTest(true);
  d.SetDepthFunc(rhi::DepthFunc::LessEqual);
  d.BindTexture(5, shadowTex[0]);
  d.BindTexture(6, shadowTex[1]);
  Pass pass;
  pass.shadow = false;
  pass.vp = VP;
  pass.time = t;
  pass.light = &fl;
  pass.labels = labels;
  pass.labelVP = VP;
  pass.width = w;
  pass.height = h;
  pass.a2c = gfx.samples >= 1 ? 1 : 0;
  const ViewVolume volume = ViewVolume::Of(VP);
  // The volume is a local that must outlive ScenePass; without culling the pass keeps its default
  // view.
  if (viewCull) pass.view = &volume;
  ScenePass(pass);

  // Water.
  if (gfx.sea && (!gfx.classic || groundTex == 0) && g_seaH > 0 && !heights.empty() && !deckMode && progWater &&
      heightTex) {
    d.BlendEnable(true);
    d.SetBlendFunc(rhi::BlendFactor::SrcAlpha, rhi::BlendFactor::OneMinusSrcAlpha);
    d.DepthWrite(false);
    ApplyLight(progWater, fl);
    // Sea height is in hundredths, and the surface lies 0.05 lower: 250 gives 2.45.
    const float waterY = g_seaH * 0.01f - 0.05f;
    d.SetMat4(U(progWater, "uVP"), VP.m, 1);
    // The grid follows the eye in steps of 16, so its vertices do not slide with each small move:
    // 37 gives 32 and -5 gives -16.
    const float origin[3] = {std::floor(eye.x / 16) * 16, waterY, std::floor(eye.z / 16) * 16};
    d.SetVec3(U(progWater, "uOrigin"), origin, 1);
    d.SetInt(U(progWater, "uHeight"), 4);
    d.SetVec2(U(progWater, "uMapSize"), static_cast<float>(mapW), static_cast<float>(mapH));
    d.SetFloat(U(progWater, "uWaterY"), waterY);
    d.BindTexture(4, heightTex);
    d.BindGeometry(waterGeo);
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(waterCount), 0);
    d.DepthWrite(true);
    d.BlendEnable(false);
  }

  DrawFootFx(VP, eye);
  d.BindGeometry(0);
}

}  // namespace render
