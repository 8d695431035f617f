// The hour of day and the frame's light set: sun, moon, key light, ambients, fog, tints,
// lamps and occluders, and their uniforms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "render/base/Shader.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

constexpr double kClassicEpoch = 1790812800.0;  // 1 October 2026 00:00 UTC
constexpr float kTwoPi = 6.28318531f;

Vec3 Norm(float x, float y, float z) {
  const float l2 = x * x + y * y + z * z;
  // Written as a negated test so that NaN is returned unchanged along with the zero vector,
  // instead of being divided.
  if (!(l2 > 0)) return {x, y, z};
  const float l = std::sqrt(l2);
  return {x / l, y / l, z / l};
}
Vec3 Norm(const Vec3& v) { return Norm(v.x, v.y, v.z); }
Vec3 Mix(const Vec3& a, const Vec3& b, float t) {  // a * t + b * (1 - t)
  return {a.x * t + b.x * (1 - t), a.y * t + b.y * (1 - t), a.z * t + b.z * (1 - t)};
}
Vec3 Scale(float k, const Vec3& v) { return {k * v.x, k * v.y, k * v.z}; }

// The edges must differ, or the division has a zero divisor. Outside them the result stays at 0 or
// 1.
float SmoothStep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

double SystemSeconds() {
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  return static_cast<double>(us.count()) / 1e6;
}

// Indices of the n entries nearest to (fx, fz), nearest first, ties in list order.
template <typename T, typename XZ>
std::vector<std::size_t> Nearest(const std::vector<T>& list, float fx, float fz, std::size_t n, XZ xz) {
  std::vector<std::size_t> idx(list.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::vector<float> d2(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    float x, z;
    xz(list[i], &x, &z);
    d2[i] = (x - fx) * (x - fx) + (z - fz) * (z - fz);
  }
  std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return d2[a] < d2[b]; });
  if (idx.size() > n) idx.resize(n);
  return idx;
}

void Put4(float* dst, float a, float b, float c, float d) {
  dst[0] = a;
  dst[1] = b;
  dst[2] = c;
  dst[3] = d;
}

}  // namespace

// The first source that applies wins: a fixed hour, then the wall clock in classic mode, then the
// running day that starts at dayStartHour. A dayLength of 0 or less stops that day at its start
// hour.
float WorldView::FrameHour(double t) {
  const char* env = hourSwitch ? hourSwitch() : std::getenv("OVHOUR");
  if (env) {
    char* end = nullptr;
    const float v = std::strtof(env, &end);
    // Text without a leading number, infinity and NaN are ignored. An accepted value stays in
    // gfx.hour for later frames, and a negative one selects the running clocks.
    if (end != env && std::isfinite(v)) gfx.hour = v;
  }
  double h;
  if (gfx.hour >= 0) {
    h = gfx.hour;
  } else if (gfx.classic) {
    const double u = wallClock ? wallClock() : SystemSeconds();
    // Four game hours pass per real hour, so a full day takes six real hours.
    h = std::fmod((u - kClassicEpoch) * 4 / 3600, 24);
  } else {
    h = dayStartHour;
    if (dayLength > 0) h = std::fmod(dayStartHour + t / dayLength * 24, 24);
  }
  hourNow = static_cast<float>(h);
  return hourNow;
}

// Fills the light set in layers: the open-sky values come first, then deck mode replaces most of
// them and returns, and classic mode adds its tints and a fixed light direction last.
void WorldView::LightSet(double t, FrameLight& fl) {
  const float h = FrameHour(t);
  // Hour 6 gives angle 0 with the sun on the horizon, hour 12 a quarter turn with the sun at its
  // highest, and hour 18 sets it again.
  const float a = (h / 24 - 0.25f) * kTwoPi;
  const float s = std::sin(a), c = std::cos(a);
  fl.sunDir = Norm(0.85f * c, s, 0.35f);
  const float sy = fl.sunDir.y;
  fl.moonDir = Norm(-0.8f * c, 0.22f - 0.9f * s, -0.3f);
  const float my = fl.moonDir.y;
  const float day = SmoothStep(-0.12f, 0.30f, sy);
  fl.night = 1 - day;
  // Around the horizon the single key light passes from moon to sun. Mix weights its first
  // argument by t, so a blend of 1 is all sun.
  const float blend = SmoothStep(-0.05f, 0.05f, sy);
  // The height is held at 0.05 or more, and at 0.12 for the moon, so the key light does not shine
  // from below the ground during the change.
  const Vec3 sunL = Norm(fl.sunDir.x, std::max(sy, 0.05f), fl.sunDir.z);
  const Vec3 moonL = Norm(fl.moonDir.x, std::max(my, 0.12f), fl.moonDir.z);
  const float s1 = SmoothStep(0.05f, 0.45f, sy), s2 = SmoothStep(0, 0.2f, sy);
  // s1 moves the colour from orange at a low sun towards near white, while s2 fades the strength
  // to nothing at the horizon.
  const Vec3 sunC = Scale(2.2f * s2, {0.62f + 0.38f * s1, 0.93f * (0.48f + 0.52f * s1), 0.85f * (0.3f + 0.7f * s1)});
  const Vec3 moonC = Scale(0.42f * SmoothStep(0, 0.25f, my), {0.3f, 0.38f, 0.6f});
  fl.lightDir = Norm(Mix(sunL, moonL, blend));
  fl.lightCol = Mix(sunC, moonC, blend);
  // A bell curve that is 1 with the sun on the horizon and about 0.37 at a height of 0.2; it warms
  // the sky ambient at dawn and dusk.
  const float g = std::exp(-(sy / 0.2f) * (sy / 0.2f));
  const float n = fl.night;
  fl.ambSky = {0.2f * day + 0.022f * n + 0.08f * g, 0.27f * day + 0.03f * n + 0.04f * g,
               0.42f * day + 0.065f * n + 0.024f * g};
  fl.ambGround = {0.1f * day + 0.008f * n, 0.085f * day + 0.008f * n, 0.06f * day + 0.012f * n};
  fl.fogDensity = 0.0042f + 0.0014f * n;
  // Wrapped each hour of run time, because a float would lose its fine steps as t grows.
  fl.time = static_cast<float>(std::fmod(t, 3600.0));
  fl.lampCol = {1, 0.7f, 0.36f};
  fl.tint = fl.indoorTint = {1, 1, 1};

  if (deckMode) {
    // Inside the deck the hour has no effect on these values; the sun is put far below the horizon
    // and night is held at 1.
    fl.sunDir = Norm(0.2f, -0.95f, 0.25f);
    fl.moonDir = Norm(0.5f, 0.55f, -0.6f);
    fl.night = 1;
    fl.lightDir = Norm(0.22f, 1, 0.16f);
    fl.lightCol = {0.42f, 0.42f, 0.44f};
    fl.ambSky = {0.24f, 0.25f, 0.31f};
    fl.ambGround = {0.11f, 0.11f, 0.15f};
    if (RealDeck()) {
      fl.lightCol = {0.63f, 0.63f, 0.66f};
      fl.ambSky = {0.408f, 0.425f, 0.527f};
      fl.ambGround = {0.187f, 0.187f, 0.255f};
    }
    if (gfx.classic) fl.lightDir = Norm(0.12f, 1, 0.08f);
    fl.fogDensity = 0;
    fl.lampCol = Scale(deckPower, {0.88f, 0.82f, 0.72f});
    return;
  }
  if (!gfx.classic) return;

  float dayC = SmoothStep(-0.24f, 0.06f, sy);
  float gl = std::exp(-(sy / 0.16f) * (sy / 0.16f));
  float v = -1;
  // With neither a shared clock nor a fixed hour, brightness follows the planet number and the
  // player's x instead of the sun.
  const bool cycle = !gfx.sharedClock && gfx.hour < 0;
  if (cycle) {
    std::uint32_t p = 0;
    for (const net::DrawObject& o : objects)
      if (o.own) {
        p = o.planet % 1280;
        break;
      }
    double q = std::fmod(std::floor(static_cast<double>(ownPos.x)), 1280.0);
    if (q < 0) q += 1280;
    // NaN or infinity ends up as 0 here, since converting it to an integer below would be
    // undefined.
    if (!(q >= 0 && q < 1280)) q = 0;
    // The 1280 steps are 320 dark, 320 rising, 320 bright and 320 falling. With p = 0 and q = 66
    // the step is 0 and v is 0.2; q = 546 gives step 480 and v = 0.2 + 0.75 * 0.5 = 0.575.
    const int step = static_cast<int>((p + static_cast<std::uint32_t>(q) + 1214) % 1280);
    if (step < 320)
      v = 0.2f;
    else if (step < 640)
      v = 0.2f + 0.75f * (step - 320) / 320.0f;
    else if (step < 960)
      v = 0.95f;
    else
      v = 0.95f - 0.75f * (step - 960) / 320.0f;
    dayC = std::clamp((v - 0.2f) / 0.75f, 0.0f, 1.0f);
    gl = 0;
  }
  // Full night keeps 0.37 of red and green and 0.39 of blue, so the picture is dark and slightly
  // blue but never black.
  const float r = 0.37f * (1 - dayC) + dayC, b = 0.39f * (1 - dayC) + dayC;
  fl.tint = {r * (1 + 0.14f * gl), r * (1 - 0.1f * gl), b * (1 - 0.28f * gl)};
  if (cycle) fl.tint = {v / 0.95f, v / 0.95f, v / 0.95f};
  fl.lightDir = Norm(0.4f, 0.84f, 0.34f);
  fl.indoorTint = fl.tint;
  // Indoors the tint has a warm lower limit, so rooms stay lit at night. The flag is used up below
  // and has to be set again before the next classic frame outside deck mode.
  if (insideFlag) {
    fl.indoorTint.x = std::max(fl.indoorTint.x, 0.95f);
    fl.indoorTint.y = std::max(fl.indoorTint.y, 0.9f);
    fl.indoorTint.z = std::max(fl.indoorTint.z, 0.82f);
  }
  insideFlag = false;
}

// Both counts are cleared first, since ApplyLight uploads by them and several paths return early.
// The limits of 8 lamps and 24 occluders are also the room the FrameLight arrays need.
void WorldView::LampsAndOccluders(FrameLight& fl) {
  fl.lampCount = 0;
  fl.occluderCount = 0;
  const float fx = focus.x, fz = focus.z;

  if (deckMode) {
    // A negative lsOff means not looked up yet. The file is tried once and the answer kept, so
    // adding or removing it later has no effect on this view.
    if (lsOff < 0) {
      std::FILE* f = std::fopen("data/no_lampshadow.txt", "rb");
      lsOff = f ? 1 : 0;
      if (f) std::fclose(f);
    }
    if (lsOff == 0) {
      std::vector<DeckFixture> consoles;
      for (const DeckFixture& d : deckFixtures)
        if ((d.type >= 483 && d.type <= 489) || d.type == 458 || d.type == 459) consoles.push_back(d);
      for (std::size_t i : Nearest(consoles, fx, fz, 24, [](const DeckFixture&d, float*x, float*z) {
             *x = d.x;
             *z = d.z;
           })) {
        const DeckFixture& d = consoles[i];
        const bool chair = d.type == 486;
        Put4(fl.occluders[fl.occluderCount++], d.x, d.z, chair ? 0.38f : 0.5f, chair ? 1.15f : 1.5f);
      }
    }
    for (std::size_t i : Nearest(deckLights, fx, fz, 8, [](const DeckLight&l, float*x, float*z) {
           *x = l.x;
           *z = l.z;
         }))
      Put4(fl.lamps[fl.lampCount++], deckLights[i].x, 2.2f, deckLights[i].z, 0);
    return;
  }
  // By day, with night at 0.02 or less, the lamp count stays 0.
  if (!(fl.night > 0.02f)) return;

  if (!gfx.classic) {
    std::vector<Prop> posts;
    for (const Prop& p : props)
      if (p.kind == 3) posts.push_back(p);
    for (std::size_t i : Nearest(posts, fx, fz, 8, [](const Prop&p, float*x, float*z) {
           *x = p.x;
           *z = p.z;
         }))
      Put4(fl.lamps[fl.lampCount++], posts[i].x, posts[i].y + 2.9f, posts[i].z, 0);
    return;
  }

  struct Cand {
    float d2, x, z;
  };
  std::vector<Cand> cands;
  auto add = [&](float x, float z) {
    const float d2 = (x - fx) * (x - fx) + (z - fz) * (z - fz);
    // Compared as squares, so 3600 means a reach of 60 tiles.
    if (d2 < 3600) cands.push_back({d2, x, z});
  };
  for (const MapObj& o : mapObjects)
    if (o.type >= 30000) add(o.x + 0.5f, o.z + 0.5f);
  for (const net::DrawObject& o : objects)
    if (o.kind == 6 && o.model >= 414) add(o.x * 0.01f + 0.5f, o.z * 0.01f + 0.5f);
  // Equal distances are settled by x and then z, so the same eight lamps are chosen whatever order
  // the lists arrive in.
  std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
    if (a.d2 != b.d2) return a.d2 < b.d2;
    if (a.x != b.x) return a.x < b.x;
    return a.z < b.z;
  });
  for (std::size_t i = 0; i < cands.size() && i < 8; ++i)
    Put4(fl.lamps[fl.lampCount++], cands[i].x, MeshHeight(cands[i].x, cands[i].z) + 1.5f, cands[i].z, 8);
}

// The program is made current before anything is set, as uniforms go to the program in use. Run
// LightSet and LampsAndOccluders on the same FrameLight before this.
void WorldView::ApplyLight(u32 program, const FrameLight& fl) {
  if (!rhi::g) return;
  rhi::Device& d = *rhi::g;
  d.UseProgram(program);
  auto vec3 = [&](const char* name, const Vec3& v) {
    const float f[3] = {v.x, v.y, v.z};
    d.SetVec3(U(program, name), f, 1);
  };
  int classic = 0;
  if (gfx.classic) classic = deckMode && !firstPerson && RealDeck() ? 1 : 2;
  d.SetInt(U(program, "uClassic"), classic);
  d.SetFloat(U(program, "uRed"), fl.alertPulse);
  d.SetFloat(U(program, "uRedOn"), alertGlow);
  // Only the terrain program takes the outdoor tint; the others get the one with the indoor limit.
  vec3("uTint", program == progTerrain ? fl.tint : fl.indoorTint);
  vec3("uSunDir", fl.sunDir);
  vec3("uMoonDir", fl.moonDir);
  vec3("uLightDir", fl.lightDir);
  vec3("uLightCol", fl.lightCol);
  vec3("uAmbSky", fl.ambSky);
  vec3("uAmbGround", fl.ambGround);
  vec3("uEye", fl.eye);
  d.SetFloat(U(program, "uNight"), fl.night);
  d.SetFloat(U(program, "uTime"), fl.time);
  d.SetFloat(U(program, "uFogDen"), gfx.classic ? 0.0f : fl.fogDensity);
  d.SetInt(U(program, "uNOcc"), fl.occluderCount);
  // With a count of 0 the array upload is skipped and its old contents remain, so the count
  // uniform has to be sent every time.
  if (fl.occluderCount > 0) d.SetVec4(U(program, "uOcc"), &fl.occluders[0][0], fl.occluderCount);
  d.SetInt(U(program, "uNLamp"), fl.lampCount);
  if (fl.lampCount > 0) d.SetVec4(U(program, "uLamp"), &fl.lamps[0][0], fl.lampCount);
  vec3("uLampCol", fl.lampCol);
  // The samplers read texture units 5 and 6, so the two shadow maps must be bound there when
  // drawing.
  d.SetInt(U(program, "uShadow0"), 5);
  d.SetInt(U(program, "uShadow1"), 6);
  d.SetMat4(U(program, "uLight0"), fl.lightVP[0].m, 1);
  d.SetMat4(U(program, "uLight1"), fl.lightVP[1].m, 1);
  d.SetInt(U(program, "uUseShadow"), fl.shadowsOn);
  d.SetFloat(U(program, "uShadowTexel"), shadowMapSize > 0 ? 1.0f / static_cast<float>(shadowMapSize) : 0.0f);
}

}  // namespace render
