/*
 * Renders the scene into a multisampled HDR target and turns it into the final picture through a
 * chain of full-screen passes. Init must come first, since it builds the programs and reads the
 * sample limit that Resize clamps to. Begin rebuilds the targets when the size or requested sample
 * count changes, then binds the scene target. End resolves the scene into plain textures, runs
 * bloom, occlusion and shafts at half size, and combines them in the tone map. The effects work in
 * A/B texture pairs and leave their result in A, which the tone map reads.
 */
#include "render/base/PostFX.h"

#include <algorithm>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "rhi/Device.h"

namespace render {

// Averages four diagonal taps, then keeps only the part of the brightest channel above uThreshold,
// scaling all channels alike so the hue stays. With a peak of 3 and a threshold of 1 the colour is
// multiplied by 2/3. NaN and infinity become black, because the blur would otherwise spread one
// bad pixel over its neighbourhood; the cap of 60 limits single very bright pixels.
const char* const kBrightFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform float uThreshold;
void main() {
  vec2 t = 1.0 / vec2(textureSize(uScene, 0));
  vec3 c = texture(uScene, vUv + vec2(-t.x, -t.y)).rgb + texture(uScene, vUv + vec2(t.x, -t.y)).rgb +
           texture(uScene, vUv + vec2(-t.x, t.y)).rgb + texture(uScene, vUv + vec2(t.x, t.y)).rgb;
  c *= 0.25;
  if (any(isnan(c)) || any(isinf(c))) c = vec3(0.0);
  c = min(c, vec3(60.0));
  float l = max(c.r, max(c.g, c.b));
  oColor = vec4(c * max(l - uThreshold, 0.0) / max(l, 1e-4), 1.0);
}
)";

// One direction of a separable blur. The offsets 1.3846 and 3.2308 fall between texels, so each
// fetch blends two of them and the source must use linear filtering. The weights 0.227027 + 2 *
// 0.316216 + 2 * 0.070270 add up to about 1, which keeps the brightness.
const char* const kBlurFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uDir;
void main() {
  vec2 t = uDir / vec2(textureSize(uSrc, 0));
  vec3 c = texture(uSrc, vUv).rgb * 0.227027;
  c += (texture(uSrc, vUv + t * 1.3846).rgb + texture(uSrc, vUv - t * 1.3846).rgb) * 0.316216;
  c += (texture(uSrc, vUv + t * 3.2308).rgb + texture(uSrc, vUv - t * 3.2308).rgb) * 0.070270;
  oColor = vec4(c, 1.0);
}
)";

// normalLook darkens by occlusion before adding bloom and shafts, so glow is not dimmed by it;
// exposure, a filmic curve, gamma, saturation, contrast and vignette follow. classicLook clips the
// scene to 0..1, sharpens it against four neighbours and gathers its own wide glow from uBloom; it
// ignores occlusion, shafts, uExposure and uBloomStrength. Its sharpening weight is at least
// -1/6.8, so the divisor 1 + 4w stays at or above about 0.41. Both end with a power of 1 /
// uBright, which must therefore not be 0.
const char* const kTonemapFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform sampler2D uAo;
uniform sampler2D uShafts;
uniform float uAoStrength;
uniform float uShaftStrength;
uniform int uUseBloom;
uniform float uBloomStrength;
uniform int uClassic;
uniform float uExposure;
uniform float uBright;

float luma601(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float luma709(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

vec3 classicTap(vec2 uv) {
  vec3 c = texture(uScene, uv).rgb;
  if (any(isnan(c))) c = vec3(0.0);
  return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
}

vec3 bloomTap(vec2 uv) { return pow(max(texture(uBloom, uv).rgb, vec3(0.0)), vec3(1.0 / 2.2)); }

vec3 normalLook() {
  vec3 c = texture(uScene, vUv).rgb;
  if (any(isnan(c))) c = vec3(0.0);
  float ao = texture(uAo, vUv).r;
  if (isnan(ao)) ao = 1.0;
  c *= mix(1.0, ao, uAoStrength);
  if (uUseBloom == 1) c += texture(uBloom, vUv).rgb * uBloomStrength;
  c += texture(uShafts, vUv).rgb * uShaftStrength;
  vec3 x = c * uExposure;
  c = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  c = pow(c, vec3(1.0 / 2.2));
  c = clamp(mix(vec3(luma601(c)), c, 1.10), 0.0, 1.0);
  c = c * c * (3.0 - 2.0 * c) * 0.25 + c * 0.75;
  vec2 v = vUv - 0.5;
  c *= 1.0 - 0.35 * dot(v, v);
  return pow(clamp(c, 0.0, 1.0), vec3(1.0 / uBright));
}

vec3 classicLook() {
  vec2 t = 1.0 / vec2(textureSize(uScene, 0));
  vec3 c = classicTap(vUv);
  vec3 n0 = classicTap(vUv + vec2(t.x, 0.0));
  vec3 n1 = classicTap(vUv - vec2(t.x, 0.0));
  vec3 n2 = classicTap(vUv + vec2(0.0, t.y));
  vec3 n3 = classicTap(vUv - vec2(0.0, t.y));
  vec3 mn = min(c, min(min(n0, n1), min(n2, n3)));
  vec3 mx = max(c, max(max(n0, n1), max(n2, n3)));
  vec3 w = sqrt(clamp(min(mn, 2.0 - mx) / max(mx, vec3(1e-4)), 0.0, 1.0)) * (-1.0 / 6.8);
  c = clamp((c + w * (n0 + n1 + n2 + n3)) / (1.0 + 4.0 * w), 0.0, 1.0);
  if (uUseBloom == 1) {
    vec2 r = 8.0 / vec2(textureSize(uBloom, 0));
    const vec2 kDirs[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                                  vec2(0.7071, 0.7071), vec2(-0.7071, 0.7071),
                                  vec2(0.7071, -0.7071), vec2(-0.7071, -0.7071));
    vec3 L = bloomTap(vUv) * 0.20;
    for (int i = 0; i < 8; ++i) {
      L += bloomTap(vUv + kDirs[i] * r) * 0.06;
      L += bloomTap(vUv + kDirs[i] * r * 2.0) * 0.04;
    }
    float m = max(L.r, max(L.g, L.b));
    vec3 hue = L / max(m, 1e-4);
    float I = 1.0 - exp(-10.0 * m);
    float keep = 1.0 - clamp((luma709(c) - 0.45) * 3.0, 0.0, 1.0);
    c = clamp(c + 0.45 * keep * I * (c * hue * 1.6 + hue * 0.015), 0.0, 1.0);
    vec3 b = bloomTap(vUv) * 0.30;
    c = 1.0 - (1.0 - c) * (1.0 - clamp(b, 0.0, 1.0));
  }
  c = clamp((c - 0.01) / 0.99, 0.0, 1.0);
  c -= 0.12 * c * (1.0 - c) * (1.0 - c);
  float l0 = luma709(c);
  c = clamp(mix(vec3(l0), c, 1.0 + 0.07 * (1.0 - l0)), 0.0, 1.0);
  float l1 = luma709(c);
  c = clamp(c * (l1 + 0.135 * l1 * (1.0 - l1) * clamp((l1 - 0.04) * 4.0, 0.0, 1.0)) / max(l1, 1e-4),
            0.0, 1.0);
  c = clamp(mix(vec3(luma709(c)), c, 1.10), 0.0, 1.0);
  c = pow(c, vec3(1.0 / 1.04));
  vec2 v = vUv - 0.5;
  c *= 1.0 - 0.25 * 1.9 * dot(v, v);
  return pow(c, vec3(1.0 / uBright));
}

void main() {
  oColor = vec4(uClassic == 1 ? classicLook() : normalLook(), 1.0);
}
)";

namespace {

// Rebuilds view-space positions from depth; lin maps depth 0 to uNear and 1 to uFar. The normal
// uses the smaller depth step on each axis, so it does not bend across silhouettes. Fourteen
// points on a spiral, turned by a per-pixel hash, are tested in the hemisphere around it. View z
// is negative, so a stored surface with larger z lies in front of the point and occludes it, less
// so when far from P in depth. Seven full hits of 14 give 0.5, squared to 0.25. Sky pixels return
// 1.
const char* const kSsaoFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uDepth;
uniform vec2 uProj;
uniform float uNear;
uniform float uFar;
uniform float uRadius;
float lin(float d) { return 2.0 * uNear * uFar / (uFar + uNear - (2.0 * d - 1.0) * (uFar - uNear)); }
vec3 viewPos(vec2 uv) {
  float z = lin(texture(uDepth, uv).r);
  return vec3((uv * 2.0 - 1.0) * uProj * z, -z);
}
float hash12(vec2 p) {
  vec3 q = fract(vec3(p.x, p.y, p.x) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
void main() {
  float d0 = texture(uDepth, vUv).r;
  if (d0 >= 0.99999) { oColor = vec4(1.0); return; }
  vec2 t = 1.0 / vec2(textureSize(uDepth, 0));
  vec3 P = viewPos(vUv);
  vec3 dr = viewPos(vUv + vec2(2.0 * t.x, 0.0)) - P;
  vec3 dl = P - viewPos(vUv - vec2(2.0 * t.x, 0.0));
  vec3 du = viewPos(vUv + vec2(0.0, 2.0 * t.y)) - P;
  vec3 dd = P - viewPos(vUv - vec2(0.0, 2.0 * t.y));
  vec3 dx = abs(dr.z) < abs(dl.z) ? dr : dl;
  vec3 dy = abs(du.z) < abs(dd.z) ? du : dd;
  vec3 N = cross(dx, dy);
  N = dot(N, N) < 1e-12 ? vec3(0.0, 0.0, 1.0) : normalize(N);
  if (N.z < 0.0) N = -N;
  vec3 T = normalize(cross(abs(N.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), N));
  vec3 B = cross(N, T);
  float rnd = 6.28318531 * hash12(gl_FragCoord.xy);
  float rad = uRadius * (1.0 + 0.015 * (-P.z));
  float occ = 0.0;
  for (int i = 0; i < 14; ++i) {
    float fi = (float(i) + 0.5) / 14.0;
    float a = rnd + 2.39996 * float(i);
    float r = sqrt(fi);
    vec3 S = P + (T * cos(a) * r + B * sin(a) * r + N * (sqrt(max(1.0 - fi, 0.0)) + 0.1)) *
                 rad * mix(0.15, 1.0, fi * fi);
    vec2 suv = (S.xy / max(-S.z, 0.01)) / uProj * 0.5 + 0.5;
    if (suv.x < 0.0 || suv.x > 1.0 || suv.y < 0.0 || suv.y > 1.0) continue;
    float sz = -lin(texture(uDepth, suv).r);
    if (sz >= S.z + 0.02 * rad) occ += smoothstep(0.0, 1.0, rad / max(abs(P.z - sz), 1e-3));
  }
  float ao = 1.0 - occ / 14.0;
  ao *= ao;
  if (isnan(ao)) ao = 1.0;
  oColor = vec4(ao, ao, ao, 1.0);
}
)";

const char* const kSsaoBlurFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSrc;
uniform sampler2D uDepth;
uniform vec2 uDir;
uniform float uNear;
uniform float uFar;
float lin(float d) { return 2.0 * uNear * uFar / (uFar + uNear - (2.0 * d - 1.0) * (uFar - uNear)); }
void main() {
  vec2 t = uDir / vec2(textureSize(uSrc, 0));
  float z0 = lin(texture(uDepth, vUv).r);
  float sum = 0.0;
  float wsum = 0.0;
  for (int i = -3; i <= 3; ++i) {
    vec2 uv = vUv + t * float(i);
    float z = lin(texture(uDepth, uv).r);
    float w = exp(-abs(z - z0) / (0.03 * z0 + 0.05)) * (1.0 - abs(float(i)) / 4.5);
    w = max(w, 1e-4);
    sum += texture(uSrc, uv).r * w;
    wsum += w;
  }
  float ao = sum / wsum;
  oColor = vec4(ao, ao, ao, 1.0);
}
)";

// Keeps sky pixels only, faded by distance from the sun. uAspect makes the fade circular; it
// reaches zero about 0.71 picture heights away.
const char* const kShaftMaskFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uScene;
uniform sampler2D uDepth;
uniform vec2 uSun;
uniform float uAspect;
void main() {
  float sky = texture(uDepth, vUv).r >= 0.99999 ? 1.0 : 0.0;
  vec2 d = (vUv - uSun) * vec2(uAspect, 1.0);
  float near = max(1.0 - 1.4 * length(d), 0.0);
  near *= near;
  oColor = vec4(min(texture(uScene, vUv).rgb, vec3(8.0)) * sky * near, 1.0);
}
)";

// Averages 40 steps from the pixel towards uSun, covering uLen of that distance. The per-pixel
// offset j breaks up banding, and dividing by wsum keeps the brightness despite the 0.96 falloff.
const char* const kShaftBlurFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uSun;
uniform float uLen;
void main() {
  vec2 stp = (uSun - vUv) * uLen / 40.0;
  float j = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
  vec2 uv = vUv + stp * j;
  vec3 sum = vec3(0.0);
  float w = 1.0;
  float wsum = 0.0;
  for (int i = 0; i < 40; ++i) {
    sum += texture(uSrc, uv).rgb * w;
    wsum += w;
    w *= 0.96;
    uv += stp;
  }
  oColor = vec4(sum / wsum, 1.0);
}
)";

// Half of a size for the bloom, occlusion and shaft targets, never below 1.
int Half(int v) { return (v < 3 ? 2 : v) / 2; }

// Needs no vertex data, as kFullscreenVS builds the corners from the vertex number; program,
// target, viewport and textures must be set beforehand.
void Fullscreen() { rhi::g->Draw(rhi::Topology::Triangles, 0, 3); }

std::uint32_t MakeTex(int w, int h, std::uint8_t format, std::uint8_t linear, const void* pixels) {
  rhi::TexDesc d;
  d.width = w;
  d.height = h;
  d.format = format;
  d.minLinear = linear;
  d.magLinear = linear;
  d.mip = 0;
  d.wrap = 1;
  d.pixels = pixels;
  d.align = pixels ? 1 : 4;
  return rhi::g->CreateTexture(d);
}

std::uint32_t MakeColorTarget(std::uint32_t tex, int w, int h) {
  rhi::TargetDesc t;
  t.colorTex = tex;
  t.width = static_cast<std::uint32_t>(w);
  t.height = static_cast<std::uint32_t>(h);
  return rhi::g->CreateTarget(t);
}

// Zeroed handles mark the pair as not made; End relies on that for depthTarget.
void Drop(std::uint32_t& target, std::uint32_t& tex) {
  rhi::g->DestroyTarget(target);
  rhi::g->DestroyTexture(tex);
  target = 0;
  tex = 0;
}

}  // namespace

bool PostFX::Init() {
  if (!rhi::g) return false;
  brightProg = MakeProgram(kFullscreenVS, kBrightFS, "postfx bright-pass");
  blurProg = MakeProgram(kFullscreenVS, kBlurFS, "postfx blur");
  tonemapProg = MakeProgram(kFullscreenVS, kTonemapFS, "postfx tonemap");
  // These four may fail without failing Init: End tests them and skips the effect concerned.
  ssaoProg = MakeProgram(kFullscreenVS, kSsaoFS, "postfx ssao");
  ssaoBlurProg = MakeProgram(kFullscreenVS, kSsaoBlurFS, "postfx ssao blur");
  shaftMaskProg = MakeProgram(kFullscreenVS, kShaftMaskFS, "postfx shaft mask");
  shaftBlurProg = MakeProgram(kFullscreenVS, kShaftBlurFS, "postfx shaft blur");

  const std::uint8_t white[4] = {255, 255, 255, 255};
  const std::uint8_t black[4] = {0, 0, 0, 255};
  // White leaves the occlusion factor at 1, and black adds no shafts.
  whiteTex = MakeTex(1, 1, rhi::kFmtRGBA8, 0, white);
  blackTex = MakeTex(1, 1, rhi::kFmtRGBA8, 0, black);

  maxSamples = rhi::g->GetCaps().maxSamples;
  core::Log("PostFX: max MSAA samples %d", maxSamples);
  return brightProg != 0 && blurProg != 0 && tonemapProg != 0;
}

// Frees what depends on the picture size; the programs and the 1x1 textures stay.
void PostFX::Release() {
  if (!rhi::g) return;
  rhi::g->DestroyTarget(sceneTarget);
  sceneTarget = 0;
  Drop(hdrTarget, hdrTex);
  Drop(bloomA, bloomATex);
  Drop(bloomB, bloomBTex);
  Drop(aoA, aoATex);
  Drop(aoB, aoBTex);
  Drop(shaftA, shaftATex);
  Drop(shaftB, shaftBTex);
  Drop(depthTarget, depthTex);
}

// Runs the loop at most twice: if the scene target is incomplete, it retries with msaa set to 0,
// and a second failure sets broken. The changed setting sticks, so a later resize does not try
// multisampling again unless msaa is set anew.
void PostFX::Resize(int w, int h) {
  rhi::Device* d = rhi::g;
  for (;;) {
    Release();
    width = w;
    height = h;
    // Records the request, not the clamped count. With 16 requested and 8 supported, comparing
    // against 8 in Begin would rebuild the targets every frame.
    msaaMade = msaa;
    samplesUsed = std::max(0, std::min(msaa, maxSamples));

    rhi::TargetDesc sd;
    sd.colorRb = 1;
    sd.depthRb = 1;
    // Floating point keeps values above 1 for the bright pass and the tone map.
    sd.colorFormat = rhi::kFmtRGBA16F;
    sd.depthFormat = rhi::kFmtDepth24;
    sd.width = static_cast<std::uint32_t>(w);
    sd.height = static_cast<std::uint32_t>(h);
    sd.samples = samplesUsed;
    sceneTarget = d->CreateTarget(sd);
    if (d->TargetComplete(sceneTarget)) break;
    core::Log("PostFX: multisampled framebuffer incomplete (%d samples)", samplesUsed);
    if (msaa != 0) {
      msaa = 0;
      continue;
    }
    broken = true;
    Release();
    return;
  }

  hdrTex = MakeTex(w, h, rhi::kFmtRGBA16F, 1, nullptr);
  hdrTarget = MakeColorTarget(hdrTex, w, h);
  if (!d->TargetComplete(hdrTarget)) {
    core::Log("PostFX: HDR target not supported - effects off");
    broken = true;
    Release();
    return;
  }

  const int hw = Half(w), hh = Half(h);
  std::uint32_t* halves[6][2] = {{&bloomATex, &bloomA}, {&bloomBTex, &bloomB}, {&aoATex, &aoA},
                                 {&aoBTex, &aoB},       {&shaftATex, &shaftA}, {&shaftBTex, &shaftB}};
  for (auto& p : halves) {
    *p[0] = MakeTex(hw, hh, rhi::kFmtRGBA16F, 1, nullptr);
    *p[1] = MakeColorTarget(*p[0], hw, hh);
  }

  // The scene's depth sits in a renderbuffer, which shaders cannot sample, hence this copy. Losing
  // it costs only the two effects that read depth, so broken stays false.
  depthTex = MakeTex(w, h, rhi::kFmtDepth24, 0, nullptr);
  rhi::TargetDesc dd;
  dd.depthTex = depthTex;
  dd.width = static_cast<std::uint32_t>(w);
  dd.height = static_cast<std::uint32_t>(h);
  depthTarget = d->CreateTarget(dd);
  if (!d->TargetComplete(depthTarget)) {
    core::Log("PostFX: depth copy not supported - SSAO / shafts off");
    Drop(depthTarget, depthTex);
  }

  d->BindTarget(0);
  core::Log("PostFX: %dx%d HDR, %dx MSAA, bloom %s", w, h, samplesUsed, bloom ? "on" : "off");
}

bool PostFX::Begin(int w, int h) {
  rhi::Device* d = rhi::g;
  if (!d) return false;
  if (w <= 0 || h <= 0) {
    // Nothing to draw into this frame (e.g. a minimised window); keep the targets.
    d->BindTarget(output);
    d->Viewport(0, 0, std::max(w, 0), std::max(h, 0));
    return false;
  }
  // Once broken is set, rebuilding is not attempted again.
  if (!broken && (w != width || h != height || msaa != msaaMade)) Resize(w, h);
  d->BindTarget(broken ? output : sceneTarget);
  d->Viewport(0, 0, w, h);
  return !broken;
}

void PostFX::End() {
  rhi::Device* d = rhi::g;
  if (!d || broken || sceneTarget == 0) return;
  const int w = width, h = height;
  const int hw = Half(w), hh = Half(h);

  // The passes below sample hdrTex, so the resolve has to come first.
  d->ResolveTarget(sceneTarget, hdrTarget, w, h, true, false);

  // Both depth effects need the camera values that the view marks valid through haveDepth, and the
  // classic look uses neither.
  const bool depthOk = !classic && haveDepth == 1 && depthTarget != 0;
  const bool runAo = depthOk && ssao && ssaoProg != 0 && ssaoBlurProg != 0;
  const bool runShafts = depthOk && shafts && sunShaft > 0.01f && shaftMaskProg != 0 && shaftBlurProg != 0;
  if (runAo || runShafts) d->ResolveTarget(sceneTarget, depthTarget, w, h, false, true);

  // Each pass overwrites its target. Both states are still off when End returns, so later drawing
  // must set what it needs.
  d->DepthTest(false);
  d->BlendEnable(false);
  d->BindGeometry(0);

  if (bloom) {
    d->Viewport(0, 0, hw, hh);
    d->BindTarget(bloomA);
    d->UseProgram(brightProg);
    d->BindTexture(0, hdrTex);
    d->SetInt(U(brightProg, "uScene"), 0);
    // classicLook clips at 1.0, so its glow starts below that, whatever the threshold setting
    // says.
    d->SetFloat(U(brightProg, "uThreshold"), classic ? 0.52f : threshold);
    Fullscreen();

    d->UseProgram(blurProg);
    d->SetInt(U(blurProg, "uSrc"), 0);
    const int dir = U(blurProg, "uDir");
    // Each round blurs sideways from A to B, then vertically back to A, so no pass reads the
    // texture it draws into. The step grows from 1 to 3 texels, widening the glow without more
    // taps.
    for (int s = 1; s <= 3; ++s) {
      const float scale = static_cast<float>(s);
      d->BindTarget(bloomB);
      d->BindTexture(0, bloomATex);
      d->SetVec2(dir, scale, 0.0f);
      Fullscreen();
      d->BindTarget(bloomA);
      d->BindTexture(0, bloomBTex);
      d->SetVec2(dir, 0.0f, scale);
      Fullscreen();
    }
  }

  if (runAo) {
    d->Viewport(0, 0, hw, hh);
    d->BindTarget(aoA);
    d->UseProgram(ssaoProg);
    d->BindTexture(0, depthTex);
    d->SetInt(U(ssaoProg, "uDepth"), 0);
    // Half the view's width and height at distance 1: aspect 1.6 and tangent 0.45 give 0.72 and
    // 0.45. They must match the scene's projection, or positions rebuilt from depth are wrong.
    d->SetVec2(U(ssaoProg, "uProj"), aspect * tanHalfFov, tanHalfFov);
    d->SetFloat(U(ssaoProg, "uNear"), zNear);
    d->SetFloat(U(ssaoProg, "uFar"), zFar);
    d->SetFloat(U(ssaoProg, "uRadius"), 0.9f);
    Fullscreen();

    d->UseProgram(ssaoBlurProg);
    d->SetInt(U(ssaoBlurProg, "uSrc"), 0);
    d->SetInt(U(ssaoBlurProg, "uDepth"), 1);
    d->SetFloat(U(ssaoBlurProg, "uNear"), zNear);
    d->SetFloat(U(ssaoBlurProg, "uFar"), zFar);
    const int dir = U(ssaoBlurProg, "uDir");
    // Depth stays on unit 1 for both directions while unit 0 swaps between the two occlusion
    // textures.
    d->BindTexture(1, depthTex);
    d->BindTarget(aoB);
    d->BindTexture(0, aoATex);
    d->SetVec2(dir, 1.0f, 0.0f);
    Fullscreen();
    d->BindTarget(aoA);
    d->BindTexture(0, aoBTex);
    d->SetVec2(dir, 0.0f, 1.0f);
    Fullscreen();
  }

  if (runShafts) {
    d->Viewport(0, 0, hw, hh);
    d->BindTarget(shaftA);
    d->UseProgram(shaftMaskProg);
    d->BindTexture(0, hdrTex);
    d->BindTexture(1, depthTex);
    d->SetInt(U(shaftMaskProg, "uScene"), 0);
    d->SetInt(U(shaftMaskProg, "uDepth"), 1);
    d->SetVec2(U(shaftMaskProg, "uSun"), sunUv[0], sunUv[1]);
    d->SetFloat(U(shaftMaskProg, "uAspect"), aspect);
    Fullscreen();

    d->UseProgram(shaftBlurProg);
    d->SetInt(U(shaftBlurProg, "uSrc"), 0);
    d->SetVec2(U(shaftBlurProg, "uSun"), sunUv[0], sunUv[1]);
    const int len = U(shaftBlurProg, "uLen");
    d->BindTarget(shaftB);
    d->BindTexture(0, shaftATex);
    // The first pass steps 0.85 / 40, about 2% of the way to the sun; the shorter second pass, at
    // under 1% per step, fills the gaps between those samples.
    d->SetFloat(len, 0.85f);
    Fullscreen();
    d->BindTarget(shaftA);
    d->BindTexture(0, shaftBTex);
    d->SetFloat(len, 0.35f);
    Fullscreen();
  }

  d->BindTarget(output);
  // Back to full size, since the passes above may have left the half-size viewport.
  d->Viewport(0, 0, w, h);
  d->UseProgram(tonemapProg);
  d->BindTexture(0, hdrTex);
  // Bound even with bloom off; uUseBloom then keeps the shader from using its old contents.
  d->BindTexture(1, bloomATex);
  d->BindTexture(2, runAo ? aoATex : whiteTex);
  d->BindTexture(3, runShafts ? shaftATex : blackTex);
  const std::uint32_t p = tonemapProg;
  d->SetInt(U(p, "uScene"), 0);
  d->SetInt(U(p, "uBloom"), 1);
  d->SetInt(U(p, "uAo"), 2);
  d->SetInt(U(p, "uShafts"), 3);
  d->SetFloat(U(p, "uAoStrength"), runAo ? aoStrength : 0.0f);
  d->SetFloat(U(p, "uShaftStrength"), runShafts ? shaftStrength * sunShaft : 0.0f);
  d->SetInt(U(p, "uUseBloom"), bloom ? 1 : 0);
  d->SetFloat(U(p, "uBloomStrength"), glow);
  d->SetInt(U(p, "uClassic"), classic ? 1 : 0);
  d->SetFloat(U(p, "uExposure"), exposure);
  // Guards the division in the shader: 0, negative and tiny settings fall back to 1.0, which
  // changes nothing.
  d->SetFloat(U(p, "uBright"), brightness > 0.1f ? brightness : 1.0f);
  Fullscreen();

  d->BindGeometry(0);
  d->UseProgram(0);
  // The view has to supply fresh camera values next frame; otherwise occlusion and shafts are
  // skipped instead of using old ones.
  haveDepth = 0;
}

}  // namespace render
