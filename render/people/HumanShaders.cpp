// GLSL of the procedural-body programs ("people" and "people shadow"): two-bone skinning in the
// vertex shaders, the palette, skin patterns and relief in the colour shader.
#include "render/people/HumanShaders.h"

namespace render {

const char* const kHumanVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec4 aInfo;
layout(location = 3) in float aW;
layout(location = 4) in float aTint;
uniform mat4 uMVP;
uniform mat4 uModel;
uniform mat4 uBones[20];
out vec3 vPos;
out vec3 vNrm;
out vec3 vRest;
flat out int vRegion;
out float vAO;
out float vTint;
void main() {
  mat4 s = uBones[int(aInfo.z + 0.5)] * (1.0 - aW) + uBones[int(aInfo.w + 0.5)] * aW;
  vec4 p = s * vec4(aPos, 1.0);
  vPos = (uModel * p).xyz;
  vNrm = mat3(uModel) * (mat3(s) * aNrm);
  vRest = aPos;
  vRegion = int(aInfo.x + 0.5);
  vAO = aInfo.y;
  vTint = aTint;
  gl_Position = uMVP * p;
}
)";

const char* const kHumanDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aInfo;
layout(location = 3) in float aW;
uniform mat4 uMVP;
uniform mat4 uBones[20];
void main() {
  mat4 s = uBones[int(aInfo.z + 0.5)] * (1.0 - aW) + uBones[int(aInfo.w + 0.5)] * aW;
  gl_Position = uMVP * (s * vec4(aPos, 1.0));
}
)";

// Body text only: the lighting chunk goes in front of it.
const char* const kHumanFS = R"(
in vec3 vPos;
in vec3 vNrm;
in vec3 vRest;
flat in int vRegion;
in float vAO;
in float vTint;
out vec4 oColor;
uniform vec3 uPal[13];
uniform vec4 uPat;
uniform vec2 uSkin;
uniform int uHide;

vec2 cells(vec3 q) {
  vec3 b = floor(q);
  float d1 = 8.0, d2 = 8.0;
  for (int z = -1; z <= 1; ++z)
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) {
        vec3 c = b + vec3(x, y, z);
        float d = length(c + hash33(c) - q);
        if (d < d1) { d2 = d1; d1 = d; } else if (d < d2) d2 = d;
      }
  return vec2(d1, d2);
}

float fbm3(vec3 q) { return fbm(q.xy + q.z * 0.37); }

void main() {
  if (((uHide >> vRegion) & 1) != 0) discard;
  int r = clamp(vRegion, 0, 12);
  vec3 base = uPal[r];
  float dist = length(uEye - vPos);
  float relief = 1.0 - smoothstep(4.0, 14.0, dist);
  float bs = max(uPat.w, 0.001);
  float shine = 0.1, gloss = 16.0, glow = 0.0, height = 0.0;
  if (r == 0 || r == 7) {
    vec3 q = vRest / bs * 10.0 * uPat.y;
    int kind = int(uPat.x + 0.5);
    float pat = 0.0;
    if (kind == 1) pat = smoothstep(0.30, 0.75, sin(2.4 * q.y + 3.0 * fbm3(0.8 * q) + 0.3 * q.x));
    else if (kind == 2) pat = 1.0 - smoothstep(0.16, 0.30, cells(1.3 * q).x);
    else if (kind == 3) { vec2 c = cells(2.2 * q); pat = 1.0 - smoothstep(0.0, 0.10, c.y - c.x); height = c.x; }
    else if (kind == 4) pat = smoothstep(0.40, 0.70, fbm3(0.9 * q));
    else if (kind == 5) pat = clamp(-vRest.z / bs * 9.0 + 0.35 + (vRest.y / bs - 0.75) * 1.5, 0.0, 1.0);
    else if (kind == 6) pat = 1.0 - smoothstep(0.0, 0.05, abs(2.0 * fbm3(0.7 * q) - 1.0));
    pat *= 1.0 - vTint;
    base = mix(base, uPal[1], pat * uPat.z);
    base *= 0.93 + 0.14 * vnoise3(q * 0.7);
    base = mix(base, uPal[7], vTint * 0.9);
    shine = mix(uSkin.y, 0.45, vTint);
    gloss = mix(mix(16.0, 80.0, uSkin.y), 60.0, vTint);
    glow = pat * uSkin.x;
    if (kind == 2 || kind == 6) height += pat * 0.5;
    height += vnoise3(q * 6.0) * 0.15;
  } else if (r >= 3 && r <= 5) {
    shine = 0.9; gloss = 140.0;
  } else if (r == 6) {
    shine = 0.35; gloss = 40.0;
    base *= 0.85 + 0.3 * vnoise3(vRest * 40.0);
    height = sin(vRest.y * 220.0) * 0.3;
  } else if (r == 2) {
    shine = 0.22; gloss = 18.0;
    height = vnoise3(vRest * vec3(120.0, 12.0, 120.0));
  } else if (r == 8 || r == 9) {
    shine = 0.06; gloss = 10.0;
    float weave = vnoise3(vRest * 260.0);
    float folds = vnoise3(vRest * 14.0);
    base *= 0.9 + 0.1 * folds;
    height = weave * 0.3 + folds;
  } else if (r == 10) {
    shine = 0.35; gloss = 40.0;
    height = vnoise3(vRest * 90.0) * 0.4;
  } else if (r == 11) {
    shine = 0.8; gloss = 80.0;
  }
  vec3 n = normalize(vNrm);
  float hh = height * relief * 0.02;
  vec3 dp = dFdx(vPos), dq = dFdy(vPos);
  vec3 bump = cross(dq, n) * dFdx(hh) + cross(n, dp) * dFdy(hh);
  float det = dot(dp, cross(dq, n));
  if (abs(det) > 1e-12) n = normalize(n * abs(det) - sign(det) * bump);
  vec3 alb = pow(clamp(base, 0.0, 1.0), vec3(2.2));
  vec3 v = normalize(uEye - vPos);
  float rim = 1.0 - max(dot(n, v), 0.0);
  vec3 c = shade(alb, vPos, n, shadowAt(vPos, n, 0.04), vAO, shine, gloss) + uAmbSky * pow(rim, 3.0) * 0.22;
  if (r == 0 || r == 7) c += alb * pow(rim, 3.0) * 0.30;
  c += pow(uPal[12], vec3(2.2)) * glow * (1.0 + 1.5 * uNight) * 2.0;
  oColor = vec4(applyFog(c, vPos), 1.0);
}
)";

const char* const kHumanDepthFS = R"(#version 330 core
void main() {}
)";

}  // namespace render
