// GLSL of the procedural-body programs ("people" and "people shadow"): two-bone skinning in the
// vertex shaders, the palette, skin patterns and relief in the colour shader.
#include "render/people/HumanShaders.h"

namespace render {

// Blends two bone matrices per vertex: aInfo holds region, occlusion, first bone and second bone,
// and aW is the second bone's share, so aW = 0.25 takes three quarters of the first. Bone indices
// must stay within 0 to 19. uMVP is applied to the skinned model-space position, so it must
// already contain uModel. vRest passes on the position before skinning, and the colour shader
// samples its patterns and relief there, so they stay fixed to the body while it moves. The region
// is flat because integers cannot be interpolated. The normal is left unnormalised, since the
// colour shader normalises it.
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
  mat4 s = uBones[int(round(aInfo.z))] * (1.0 - aW) + uBones[int(round(aInfo.w))] * aW;
  vec4 p = s * vec4(aPos, 1.0);
  vPos = (uModel * p).xyz;
  vNrm = mat3(uModel) * (mat3(s) * aNrm);
  vRest = aPos;
  vRegion = int(round(aInfo.x));
  vAO = aInfo.y;
  vTint = aTint;
  gl_Position = uMVP * p;
}
)";

// Repeats the skinning of kHumanVS exactly, because the shadow would drift away from the visible
// body if the two blends differed; change both together. Attribute locations 0, 2 and 3 match
// those of kHumanVS, so the same vertex layout serves both programs, and the normal and tint at 1
// and 4 are simply not read. Only the bone indices in aInfo.z and aInfo.w are used here. With aW =
// 0 the vertex follows the first bone alone, and with aW = 1 the second alone. Nothing is passed
// on to the fragment stage beyond the position.
const char* const kHumanDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aInfo;
layout(location = 3) in float aW;
uniform mat4 uMVP;
uniform mat4 uBones[20];
void main() {
  mat4 s = uBones[int(round(aInfo.z))] * (1.0 - aW) + uBones[int(round(aInfo.w))] * aW;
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

float h31(vec3 p) {
  p = fract(p * 0.3183099 + 0.1) * 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

// Trilinear value noise of h31 on the integer lattice.
float vnoise(vec3 p) {
  vec3 i = floor(p), f = fract(p);
  vec3 u = f * f * (3.0 - 2.0 * f);
  float a = mix(h31(i), h31(i + vec3(1, 0, 0)), u.x);
  float b = mix(h31(i + vec3(0, 1, 0)), h31(i + vec3(1, 1, 0)), u.x);
  float c = mix(h31(i + vec3(0, 0, 1)), h31(i + vec3(1, 0, 1)), u.x);
  float d = mix(h31(i + vec3(0, 1, 1)), h31(i + vec3(1, 1, 1)), u.x);
  return mix(mix(a, b, u.y), mix(c, d, u.y), u.z);
}

float fbm(vec3 p) {
  float s = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) {
    s += a * vnoise(p);
    p *= 2.03;
    a *= 0.5;
  }
  return s;
}

// Distances to the nearest and second-nearest feature points of the 27 surrounding cells.
vec2 cells(vec3 p) {
  vec3 b = floor(p);
  float d1 = 8.0, d2 = 8.0;
  for (int z = -1; z <= 1; ++z)
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) {
        vec3 g = b + vec3(x, y, z);
        float d = length(g + vec3(h31(g), h31(g + 17.1), h31(g + 31.7)) - p);
        if (d < d1) {
          d2 = d1;
          d1 = d;
        } else if (d < d2) {
          d2 = d;
        }
      }
  return vec2(d1, d2);
}

float pattern(int k, vec3 q, float bh) {
  if (k == 1) return smoothstep(0.30, 0.75, sin(2.4 * q.y + 3.0 * fbm(0.8 * q) + 0.3 * q.x));
  if (k == 2) return 1.0 - smoothstep(0.16, 0.30, cells(1.3 * q).x);
  if (k == 3) {
    vec2 c = cells(2.2 * q);
    return 1.0 - smoothstep(0.0, 0.10, c.y - c.x);
  }
  if (k == 4) return smoothstep(0.40, 0.70, fbm(0.9 * q));
  if (k == 5) return clamp(-9.0 * vRest.z / bh + 0.35 + 1.5 * (vRest.y / bh - 0.75), 0.0, 1.0);
  if (k == 6) return 1.0 - smoothstep(0.0, 0.05, abs(2.0 * fbm(0.7 * q) - 1.0));
  return 0.0;
}

void main() {
  int zone = clamp(vRegion, 0, 12);
  if (((uHide >> zone) & 1) != 0) discard;
  vec3 base = uPal[zone];
  vec3 rest = vRest;
  float spec = 0.10, gloss = 20.0, glow = 0.0, height = 0.0;
  float fade = 1.0 - smoothstep(4.0, 14.0, distance(vPos, uEye));

  if (zone == 0 || zone == 7) {
    float bh = max(uPat.w, 1e-3);
    vec3 q = rest / bh * 10.0 * uPat.y;
    int k = int(round(uPat.x));
    float p = (zone == 0 ? pattern(k, q, bh) : 0.0) * (1.0 - vTint);
    base = mix(base, uPal[1], p * uPat.z);
    base *= 0.93 + 0.14 * vnoise(7.0 * q);
    base = mix(base, uPal[7], 0.9 * smoothstep(0.0, 1.0, vTint));
    spec = mix(uSkin.y, 0.45, vTint);
    gloss = mix(mix(16.0, 80.0, uSkin.y), 60.0, vTint);
    glow = p * uSkin.x;
    height = (vnoise(900.0 * rest) - 0.5) * 0.00025 + (fbm(60.0 * rest) - 0.5) * 0.0006;
    if (zone == 0) {
      if (k == 3) {
        vec2 c = cells(2.2 * q);
        height += smoothstep(0.0, 0.12, c.y - c.x) * 0.0022 * uPat.z;
      } else if (k == 2) {
        height += p * 0.0004;
      } else if (k == 6) {
        height += p * 0.0005;
      }
    } else {
      height += 0.5 * sin(900.0 * rest.x) * 0.00012;
    }
    height += vTint * sin(1100.0 * rest.x) * 0.00008;
  } else if (zone >= 3 && zone <= 5) {
    spec = 0.9;
    gloss = 140.0;
  } else if (zone == 6) {
    spec = 0.35;
    gloss = 40.0;
    base *= 0.85 + 0.3 * vnoise(70.0 * rest);
    height = sin(600.0 * rest.y + 4.0 * vnoise(80.0 * rest)) * 0.00025;
  } else if (zone == 2) {
    spec = 0.22;
    gloss = 18.0;
    base *= 0.80 + 0.35 * vnoise(rest * vec3(140.0, 10.0, 140.0));
    height = (vnoise(rest * vec3(420.0, 25.0, 420.0)) - 0.5) * 0.0012;
  } else if (zone >= 8 && zone <= 10) {
    bool boots = zone == 10;
    spec = boots ? 0.35 : 0.06;
    gloss = boots ? 40.0 : 10.0;
    base *= 0.95 + 0.08 * vnoise(160.0 * rest);
    if (boots) {
      height = (vnoise(500.0 * rest) - 0.5) * 0.0003 + (fbm(rest * vec3(30.0, 70.0, 30.0)) - 0.5) * 0.0015;
    } else {
      float folds = (fbm(rest * vec3(22.0, 8.0, 22.0)) - 0.5) * 0.0045;
      height = sin(2300.0 * rest.x + 2300.0 * rest.z) * sin(2300.0 * rest.y) * 0.00007 + folds;
      // Darker in the creases: 1 at -0.0015 and below, 0 at 0.0012 and above.
      base *= 1.0 - 0.10 * (1.0 - smoothstep(-0.0015, 0.0012, folds));
    }
  } else if (zone == 11) {
    spec = 0.8;
    gloss = 80.0;
  }

  // Relief: surface gradient of the height field from screen-space derivatives, no tangents needed.
  vec3 n = normalize(vNrm);
  float hh = height * mix(0.35, 1.0, fade);
  vec3 dpx = dFdx(vPos), dpy = dFdy(vPos);
  vec3 r1 = cross(dpy, n), r2 = cross(n, dpx);
  float det = dot(dpx, r1);
  if (abs(det) >= 1e-12) {
    vec3 grad = sign(det) * (dFdx(hh) * r1 + dFdy(hh) * r2);
    n = normalize(abs(det) * n - grad);
  }

  vec3 alb = pow(clamp(base, 0.0, 1.0), vec3(2.2));
  vec3 v = normalize(uEye - vPos);
  float sh = shadowAt(vPos, n, 0.04);
  vec3 c = shade(alb, vPos, n, sh, vAO, spec, gloss);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  c += uAmbSky * rim * 0.22;
  if (zone == 0 || zone == 7) c += alb * rim * 0.30;
  c += pow(uPal[12], vec3(2.2)) * glow * (1.0 + 1.5 * uNight) * 2.0;
  oColor = vec4(applyFog(c, vPos), 1.0);
}
)";

// The body is empty because the depth pass needs no colour: the rasteriser writes the depth of
// each fragment by itself. It must not write gl_FragDepth or discard without need, as either can
// cost the early depth test. There is no uHide test here, so zones that the colour shader discards
// still write depth in this pass. Unlike kHumanFS, which is only a body that needs the lighting
// chunk in front of it, this string carries its own version line and is complete as it stands.
const char* const kHumanDepthFS = R"(#version 330 core
void main() {}
)";

}  // namespace render
