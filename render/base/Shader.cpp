/*
 * Holds the shader source shared by the renderer and thin helpers that pass programs and uniform
 * lookups to the device. WithAtmos puts kAtmosGLSL in front of a fragment shader body, giving it
 * the common sky, fog, shadow, lamp and noise functions. The vertex shaders fix the attribute
 * locations that geometry must be built with. Without a device the helpers return 0 or -1 rather
 * than fail.
 */
#include "render/base/Shader.h"

#include "rhi/Device.h"

namespace render {

// Callers such as PostFX::Init take 0 to mean that there is no program.
std::uint32_t MakeProgram(const char* vs, const char* fs, const char* name) {
  if (!rhi::g) return 0;
  return rhi::g->CreateProgram(vs, fs, name);
}

// Returns -1 for a missing program, the value OpenGL itself uses for an unknown uniform.
int U(std::uint32_t program, const char* name) {
  if (!rhi::g || program == 0) return -1;
  return rhi::g->GetUniform(program, name);
}

// GLSL wants #version first, so `fs` must not carry its own, nor redeclare names from kAtmosGLSL
// such as uEye or hash12.
std::string WithAtmos(const std::string& fs) {
  std::string s = "#version 330 core\n";
  s += kAtmosGLSL;
  s += fs;
  return s;
}

// vPos and vNrm are in world space. mat3(uModel) keeps normals perpendicular only for rotation and
// uniform scale, and their length is not restored here, so the fragment shader has to normalise.
const char* const kWorldTexVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec2 aUv;
uniform mat4 uMVP;
uniform mat4 uModel;
out vec3 vPos;
out vec3 vNrm;
out vec2 vUv;
void main() {
  vPos = (uModel * vec4(aPos, 1.0)).xyz;
  vNrm = mat3(uModel) * aNrm;
  vUv = aUv;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// Positions arrive in world space, as there is no model matrix. aKind is interpolated like the
// colour, so it stays exact only if the corners of a triangle share one value.
const char* const kFxVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
layout(location = 3) in float aKind;
uniform mat4 uVP;
out vec2 vUv;
out vec4 vCol;
out float vKind;
void main() {
  vUv = aUv;
  vCol = aCol;
  vKind = aKind;
  gl_Position = uVP * vec4(aPos, 1.0);
}
)";

// Vertex numbers 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence corners (-1,-1), (3,-1) and
// (-1,3). This one triangle covers the whole screen, and vUv runs from 0 to 1 across the visible
// part.
const char* const kFullscreenVS = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// shade expects unit normals and a unit uLightDir, with `sh` the lit share that shadowAt returns.
// shadowAt uses the uLight0 map except within 4% of its border, then uLight1, whose shadows fade
// out from 85% of the way to its edge; beyond both, points are lit. lampLight reads at most 8
// lamps, scales with uNight and reaches zero at a squared distance of 90, about 9.5 units.
// applyFog blends towards skyColor in nearly the view direction, so distant geometry merges with
// the sky, and it thins with height above 2.5.
const char* const kAtmosGLSL = R"(
uniform vec3 uSunDir;
uniform vec3 uMoonDir;
uniform vec3 uLightDir;
uniform vec3 uLightCol;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uEye;
uniform float uNight;
uniform float uTime;
uniform float uFogDen;
uniform vec3 uTint;
uniform vec4 uLamp[8];
uniform int uNLamp;
uniform vec3 uLampCol;
uniform sampler2DShadow uShadow0;
uniform sampler2DShadow uShadow1;
uniform mat4 uLight0;
uniform mat4 uLight1;
uniform int uUseShadow;
uniform float uShadowTexel;

vec3 classicLamps(vec3 p, vec3 tint) {
  float a = 0.0;
  if (uNight > 0.02) {
    for (int i = 0; i < 8; ++i) {
      if (i >= uNLamp) break;
      vec3 d = uLamp[i].xyz - p;
      float w = uLamp[i].w;
      float r2 = w > 0.5 ? w * w : 18.0;
      a += exp(-dot(d, d) / r2);
    }
  }
  if (uNLamp > 0 && uFogDen == 0.0 && tint.z < 0.99)
    return mix(tint, max(tint, vec3(1.0, 0.86, 0.62)), clamp(a, 0.0, 1.0) * 0.85 * uNight);
  return tint;
}

float hash12(vec2 p) {
  vec3 q = fract(vec3(p.x, p.y, p.x) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float hash13(vec3 p) {
  vec3 q = fract(p * 0.1031);
  q += dot(q, q.zyx + 31.32);
  return fract((q.x + q.y) * q.z);
}

vec3 hash33(vec3 p) {
  vec3 q = fract(p * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yxz + 33.33);
  return fract((q.xxy + q.yxx) * q.zyx);
}

float vnoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash12(i);
  float b = hash12(i + vec2(1.0, 0.0));
  float c = hash12(i + vec2(0.0, 1.0));
  float d = hash12(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float vnoise3(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  vec3 u = f * f * (3.0 - 2.0 * f);
  float a = mix(hash13(i), hash13(i + vec3(1.0, 0.0, 0.0)), u.x);
  float b = mix(hash13(i + vec3(0.0, 1.0, 0.0)), hash13(i + vec3(1.0, 1.0, 0.0)), u.x);
  float c = mix(hash13(i + vec3(0.0, 0.0, 1.0)), hash13(i + vec3(1.0, 0.0, 1.0)), u.x);
  float d = mix(hash13(i + vec3(0.0, 1.0, 1.0)), hash13(i + vec3(1.0, 1.0, 1.0)), u.x);
  return mix(mix(a, b, u.y), mix(c, d, u.y), u.z);
}

float fbm(vec2 p) {
  float s = 0.0;
  float a = 0.5;
  for (int i = 0; i < 5; ++i) {
    s += a * vnoise(p);
    p = p * 2.03 + vec2(1.7, 9.2);
    a *= 0.5;
  }
  return s;
}

vec3 sunTint() {
  return mix(vec3(1.0, 0.42, 0.14), vec3(1.0, 0.93, 0.82), smoothstep(0.0, 0.45, uSunDir.y));
}

vec3 skyColor(vec3 d) {
  vec3 s = uSunDir;
  float day = smoothstep(-0.10, 0.22, s.y);
  float twilight = smoothstep(-0.32, -0.02, s.y) * (1.0 - smoothstep(0.06, 0.38, s.y));
  vec3 zenith = mix(vec3(0.0030, 0.0045, 0.0120), vec3(0.075, 0.20, 0.56), day);
  vec3 horizon = mix(vec3(0.010, 0.014, 0.032), vec3(0.46, 0.62, 0.84), day);
  float toward = dot(normalize(d.xz + 1e-5), normalize(s.xz + 1e-5)) * 0.5 + 0.5;
  vec3 dusk = mix(vec3(0.55, 0.18, 0.10), vec3(1.05, 0.50, 0.20), toward) *
              (0.30 + 0.90 * toward * toward);
  horizon = mix(horizon, dusk, twilight * (0.35 + 0.65 * toward));
  zenith = mix(zenith, vec3(0.06, 0.06, 0.16), twilight * 0.45);
  vec3 c = mix(zenith, horizon, 1.0 - sqrt(max(d.y, 0.0)));
  c = mix(c, horizon * 0.55 + 0.002, 1.0 - smoothstep(-0.30, 0.0, d.y));
  float mu = max(dot(d, s), 0.0);
  c += sunTint() * (pow(mu, 5.0) * 0.16 + pow(mu, 40.0) * 0.50) * (day + 1.6 * twilight) *
       smoothstep(-0.25, 0.0, s.y);
  c += vec3(0.30, 0.36, 0.52) * pow(max(dot(d, uMoonDir), 0.0), 40.0) * 0.05 * uNight;
  return c;
}

vec3 applyFog(vec3 col, vec3 p) {
  vec3 v = p - uEye;
  float dist = length(v);
  vec3 d = v / max(dist, 1e-4);
  float hf = exp(-max(p.y - 2.5, 0.0) * 0.07);
  float f = 1.0 - exp(-dist * uFogDen * (0.55 + 0.9 * hf));
  vec3 fogCol = skyColor(normalize(vec3(d.x, max(d.y, 0.0) * 0.35 + 0.015, d.z)));
  return mix(col, fogCol, clamp(f, 0.0, 1.0));
}

float pcf(sampler2DShadow map, vec3 c) {
  float t = uShadowTexel * 1.25;
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(map, vec3(c.xy + vec2(float(x), float(y)) * t, c.z));
  return s / 9.0;
}

float shadowAt(vec3 p, vec3 n, float bias) {
  if (uUseShadow == 0) return 1.0;
  vec3 q = p + n * bias * (1.0 + 2.0 * (1.0 - abs(dot(n, uLightDir))));
  vec3 c = (uLight0 * vec4(q, 1.0)).xyz * 0.5 + 0.5;
  if (c.x > 0.04 && c.x < 0.96 && c.y > 0.04 && c.y < 0.96 && c.z < 1.0)
    return pcf(uShadow0, vec3(c.xy, c.z - 0.00025));
  c = (uLight1 * vec4(q, 1.0)).xyz * 0.5 + 0.5;
  if (c.x > 0.0 && c.x < 1.0 && c.y > 0.0 && c.y < 1.0 && c.z < 1.0) {
    float s = pcf(uShadow1, vec3(c.xy, c.z - 0.0006));
    float edge = 2.0 * max(abs(c.x - 0.5), abs(c.y - 0.5));
    return mix(s, 1.0, smoothstep(0.85, 1.0, edge));
  }
  return 1.0;
}

vec3 lampLight(vec3 p, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= uNLamp) break;
    vec3 l = uLamp[i].xyz - p;
    float d2 = dot(l, l);
    float att = 1.0 / (1.0 + 0.45 * d2) * (1.0 - smoothstep(25.0, 90.0, d2));
    float facing = max(dot(n, l * inversesqrt(max(d2, 1e-12))), 0.0);
    sum += uLampCol * att * (0.25 + 0.75 * facing);
  }
  return sum * 3.2 * uNight;
}

vec3 shade(vec3 alb, vec3 p, vec3 n, float sh, float ao, float spec, float gloss) {
  float ndl = max(dot(n, uLightDir), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  vec3 col = alb * (uLightCol * ndl * sh + amb * ao);
  vec3 v = uEye - p;
  vec3 h = uLightDir + v * inversesqrt(max(dot(v, v), 1e-12));
  h *= inversesqrt(max(dot(h, h), 1e-12));
  col += uLightCol * pow(max(dot(n, h), 0.0), gloss) * spec * (gloss + 8.0) / 25.0 * ndl * sh;
  col += alb * lampLight(p, n) * ao;
  return col;
}
)";

}  // namespace render
