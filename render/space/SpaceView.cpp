/*
 * Sets up and runs one frame of the space scene, which is centred on the own ship. Draw calls
 * Begin, which smooths the contacts' movement into tracks and derives light, camera and
 * post-processing inputs, then hands the resulting Frame to the passes. Tracks, camera distance
 * and the last time persist between frames, so calling Begin twice for one frame also advances
 * them. Init must have made the programs first; passes whose program is missing are skipped where
 * the scene can do without them.
 */
#include "render/space/SpaceView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/Log.h"
#include "net/WorldTypes.h"
#include "render/base/Shader.h"
#include "render/space/HullBuild.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceShaders.h"
#include "render/world/WorldShaders.h"
#include "rhi/Device.h"

namespace render {

using namespace space;

namespace {

constexpr std::uint64_t kFxBytes = 240;  // six effect vertices of 40 bytes

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// The first heading of a contact, fixed by its id.
float StartHeading(std::uint32_t id) {
  // The low 16 bits choose a fraction of a turn: 0x8000 gives about 3.14 radians.
  return static_cast<float>(hull::Mix32(31u * id + 4052u) & 0xFFFFu) / 65535.0f * 6.28f;
}

// Position, heading and bank each follow the contact at their own rate. With a zero time step the
// easing factors are zero, so nothing eases.
void UpdateTrack(SpaceView::Track& tr, const net::SpaceContact& c, const SpaceView::Frame& f) {
  if (!tr.started) {
    tr.x = c.x;
    tr.y = c.y;
    tr.z = c.z;
    tr.lastX = c.x;
    tr.lastZ = c.z;
    tr.heading = tr.smoothHeading = StartHeading(c.id);
    tr.started = true;
  }
  // A larger jump in x and z together is taken over at once instead of being glided through; y
  // does not count towards the test.
  if (std::fabs(c.x - tr.x) + std::fabs(c.z - tr.z) > 0.05) {
    tr.x = c.x;
    tr.y = c.y;
    tr.z = c.z;
  } else {
    tr.x += (c.x - tr.x) * f.a5;
    tr.y += (c.y - tr.y) * f.a5;
    tr.z += (c.z - tr.z) * f.a5;
  }
  const float dx = c.x - tr.lastX, dz = c.z - tr.lastZ;
  // The last point moves only when this passes, so very slow drift adds up until it gives a usable
  // direction. Heading 0 is +z, and movement along +x gives a quarter turn.
  if (dx * dx + dz * dz > 1e-12f) {
    tr.heading = std::atan2(dx, dz);
    tr.lastX = c.x;
    tr.lastZ = c.z;
  }
  // Wrapping picks the shorter way round: from -3.0 to 3.0 the difference of 6.0 becomes about
  // -0.28.
  float delta = tr.heading - tr.smoothHeading;
  while (delta > 3.14159f) delta -= 6.28318f;
  while (delta < -3.14159f) delta += 6.28318f;
  const float step = delta * f.a25;
  tr.smoothHeading += step;
  // Banks against the turn rate: 0.01 radians in 0.02 s is 0.5 per second, so the target is -0.45.
  // The test avoids dividing by a zero time step.
  const float target = f.dt > 0 ? Clamp(step / f.dt * -0.9f, -0.55f, 0.55f) : 0.0f;
  tr.bank += (target - tr.bank) * f.a3;
}

}  // namespace

bool SpaceView::Init() {
  const std::string hullFs = WithAtmos(kHullFS), shipFs = WithAtmos(kShipFS), planetFs = WithAtmos(kPlanetFS),
                    atmoFs = WithAtmos(kAtmoFS), skyFs = WithAtmos(kSkyFS);
  hullProgram = MakeProgram(kWorldTexVS,  // the textured-model vertex stage: aPos, aNrm, aUv
                            hullFs.c_str(), "hull");
  shipProgram = MakeProgram(kShipVS, shipFs.c_str(), "ship");
  planetProgram = MakeProgram(kShipVS, planetFs.c_str(), "planet");
  atmoProgram = MakeProgram(kShipVS, atmoFs.c_str(), "atmosphere");
  skyProgram = MakeProgram(kFullscreenVS, skyFs.c_str(), "space sky");
  fxProgram = MakeProgram(kFxVS, kFxFragment, "space fx");
  if (rhi::g) {
    rhi::Device& d = *rhi::g;
    fxBuffer = d.CreateBuffer(kFxBytes, nullptr, rhi::Usage::Dynamic);
    // Position, two floats, four floats and one float: 12 + 8 + 16 + 4 bytes make the 40-byte
    // stride.
    const rhi::Attrib attribs[4] = {{0, 3, 0, 0}, {1, 2, 0, 12}, {2, 4, 0, 20}, {3, 1, 0, 36}};
    const rhi::Slot slot{40, 0};
    fxGeo = d.CreateGeometry(attribs, 4, &slot, 1);
    d.GeometryBuffer(fxGeo, 0, fxBuffer, 0);
  }
  core::Log("Space view: ship %s, planet %s, sky %s", shipProgram ? "ok" : "FAILED", planetProgram ? "ok" : "FAILED",
            skyProgram ? "ok" : "FAILED");
  // Only the ship and sky programs are required for success.
  return shipProgram != 0 && skyProgram != 0;
}

void SpaceView::Input(float dx, float dy, float wheel) {
  yaw += dx * -0.006f;
  // The limit stops short of straight up or down (about 1.57), where the view would line up with
  // the up vector.
  pitch = Clamp(pitch + dy * 0.004f, -1.45f, 1.45f);
  if (wheel != 0) {
    // Before the first frame has chosen a distance, zooming starts from 60: one step gives 54 or
    // 66.
    float d = distance > 0 ? distance : 60.0f;
    d *= wheel > 0 ? 0.9f : 1.1f;
    distance = Clamp(d, 6, 2500);
  }
}

bool SpaceView::Begin(int w, int h, double time, const net::SpaceInfo& space, Frame* f) {
  if (w < 1 || h < 1) return false;
  *f = Frame{};
  f->w = w;
  f->h = h;
  for (const net::SpaceContact& c : space.contacts)
    if (c.id == space.ownShip) f->own = &c;
  f->t = static_cast<float>(std::fmod(time, 3600.0));
  f->now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The first frame and a clock running backwards give 0; a 2-second stall counts as 0.25.
  f->dt = (lastTime <= 0 || time < lastTime) ? 0.0f : static_cast<float>(std::min(time - lastTime, 0.25));
  lastTime = time;
  // The exponential form makes smoothing independent of frame rate: two half steps leave the same
  // remainder as one whole step.
  f->a5 = 1 - std::exp(-5 * f->dt);
  f->a25 = 1 - std::exp(-2.5f * f->dt);
  f->a3 = 1 - std::exp(-3 * f->dt);

  for (const net::SpaceContact& c : space.contacts) UpdateTrack(tracks[c.id], c, *f);
  if (f->own) {
    const Track& tr = tracks[f->own->id];
    f->ownPos = {static_cast<float>(tr.x), static_cast<float>(tr.y), static_cast<float>(tr.z)};
  }

  f->atmosphere = f->own && f->own->planet != 0 && f->own->location >= 10000 && f->own->location <= 10008;
  if (f->atmosphere) {
    f->light = Normalize({0.45f, 0.62f, 0.3f});
    f->lightCol = {1.55f, 1.45f, 1.3f};
    f->ambSky = {0.22f, 0.27f, 0.36f};
    f->ambGround = {0.12f, 0.11f, 0.08f};
  } else {
    const float x = f->ownPos.x, z = f->ownPos.z;
    // The light comes from the origin of the contact coordinates, slightly raised. A ship almost
    // at the origin has no such direction and gets a fixed one.
    f->light = x * x + z * z > 1e-8f ? Normalize({-x, 0.18f, -z}) : Normalize({0.8f, 0.25f, 0.3f});
    f->lightCol = {1.7f, 1.62f, 1.52f};
    f->ambSky = {0.06f, 0.062f, 0.07f};
    f->ambGround = {0.06f, 0.09f, 0.14f};
  }

  f->ownLen = f->own ? ShipMesh(f->own->shipClass).length : 30.0f;
  if (distance <= 0) distance = 2.4f * f->ownLen;

  const float lo = f->ownLen;
  if (viewscreen) {
    const float a = f->own ? tracks[f->own->id].smoothHeading : 0.0f;
    // The eye sits 0.62 ship lengths ahead of the origin and looks forward, about one degree down.
    f->eye = {0.62f * lo * std::sin(a), 0.05f * lo, 0.62f * lo * std::cos(a)};
    f->target = Add(f->eye, {1000 * std::sin(a), -20, 1000 * std::cos(a)});
  } else {
    const float d = distance;
    f->eye = {d * std::cos(pitch) * std::sin(yaw), d * std::sin(pitch), d * std::cos(pitch) * std::cos(yaw)};
    f->target = {0, 0, 0};
  }
  f->up = {0, 1, 0};
  f->halfFov = 0.45f;
  f->zNear = 0.5f;
  // Takes precedence over both cameras above. The near plane at 0.9 ship lengths cuts away
  // whatever lies closer.
  if (backdrop) {
    f->eye = {0, 0, 0};
    f->target = {1000 * camFwd[0], 1000 * camFwd[1], 1000 * camFwd[2]};
    f->up = {camUp[0], camUp[1], camUp[2]};
    f->halfFov = fovY / 2;
    f->zNear = 0.9f * lo;
  }
  f->zFar = 40000;
  f->aspect = static_cast<float>(w) / static_cast<float>(h);
  f->view = LookAt(f->eye, f->target, f->up, &f->fwd, &f->right, &f->camUp);
  f->proj = Perspective(f->halfFov, f->aspect, f->zNear, f->zFar);
  f->viewProj = f->proj * f->view;

  post.valid = true;
  post.zNear = f->zNear;
  post.zFar = f->zFar;
  post.tanHalfFov = std::tan(f->halfFov);
  post.aspect = f->aspect;
  post.sunUv[0] = post.sunUv[1] = 0.5f;
  post.sunShaft = 0;
  float clip[4];
  // A far point along the light stands in for the sun; a positive clip w means it is in front of
  // the camera.
  Apply(f->viewProj, Add(f->eye, Scale(f->light, 10000)), 1, clip);
  if (clip[3] > 0) {
    const float u = clip[0] / clip[3] * 0.5f + 0.5f, v = clip[1] / clip[3] * 0.5f + 0.5f;
    post.sunUv[0] = u;
    post.sunUv[1] = v;
    // The largest overshoot past a screen edge, negative inside. At u = 1.07 it is 0.07, so the
    // shaft strength is 0.8; it reaches 0 at 0.35.
    const float m = std::max({u - 1, -u, v - 1, -v});
    post.sunShaft = Clamp(1 - m / 0.35f, 0, 1);
  }
  return true;
}

void SpaceView::UseLit(std::uint32_t program, const Frame& f) {
  rhi::Device& d = *rhi::g;
  d.UseProgram(program);
  const float l[3] = {f.light.x, f.light.y, f.light.z};
  const float moon[3] = {0, -1, 0};
  const float col[3] = {f.lightCol.x, f.lightCol.y, f.lightCol.z};
  const float sky[3] = {f.ambSky.x, f.ambSky.y, f.ambSky.z};
  const float ground[3] = {f.ambGround.x, f.ambGround.y, f.ambGround.z};
  const float eye[3] = {f.eye.x, f.eye.y, f.eye.z};
  d.SetVec3(U(program, "uSunDir"), l, 1);
  d.SetVec3(U(program, "uMoonDir"), moon, 1);
  d.SetVec3(U(program, "uLightDir"), l, 1);
  d.SetVec3(U(program, "uLightCol"), col, 1);
  d.SetVec3(U(program, "uAmbSky"), sky, 1);
  d.SetVec3(U(program, "uAmbGround"), ground, 1);
  d.SetVec3(U(program, "uEye"), eye, 1);
  d.SetFloat(U(program, "uNight"), f.atmosphere ? 0.0f : 1.0f);
  d.SetFloat(U(program, "uTime"), f.t);
  d.SetFloat(U(program, "uFogDen"), 0);
  d.SetInt(U(program, "uNLamp"), 0);
  d.SetInt(U(program, "uUseShadow"), 0);
  d.SetInt(U(program, "uShadow0"), 5);
  d.SetInt(U(program, "uShadow1"), 6);
}

void SpaceView::Draw(int w, int h, double t, const net::SpaceInfo& space, std::vector<ScreenLabel>* labels) {
  if (!rhi::g) return;
  Frame f;
  if (!Begin(w, h, t, space, &f)) return;
  rhi::Device& d = *rhi::g;
  const float opaque[4] = {0, 0, 0, 1}, clear[4] = {0, 0, 0, 0};
  // The backdrop keeps zero alpha wherever nothing is drawn.
  d.Clear(backdrop ? clear : opaque, true);
  d.CullBack(false);
  d.BlendEnable(false);
  d.DepthTest(false);
  d.DepthWrite(false);
  if (!backdrop) SkyPass(f);
  d.DepthWrite(true);
  d.DepthTest(true);
  d.SetDepthFunc(rhi::DepthFunc::LessEqual);
  // Must come before EffectsPass, since it adds the sphere that hides the flare.
  OrbitPlanetPass(f);
  PlanetsPass(f, labels);
  ShipPass(f, space, labels);
  if (fxProgram) EffectsPass(f, space);
  d.BindGeometry(0);
}

}  // namespace render
