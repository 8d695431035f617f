/*
 * Holds the GLSL text that lights hulls, planets and their air and shapes the effect quads. The
 * lit fragment bodies use names they do not declare, such as uEye, uLightDir and the noise
 * functions, so they compile only behind the lighting chunk. They work in linear light, raising
 * vertex and uniform colours to the power 2.2 first. Generated meshes share one vertex stage,
 * whose outputs have to match the inputs of the fragment bodies by name and type.
 */
#include "render/space/SpaceShaders.h"

namespace render::space {

// Shades textured hulls. Texels with alpha below 0.5 are discarded, which gives hard cut-outs
// without blending, and without a texture t is plain white. Full damage darkens the surface by
// 45%. The tiny value added to the normal keeps normalize from meeting a zero vector. The
// highlight is multiplied by ndl so that it cannot appear on the side turned from the light, and
// ground light reaches just the faces that point down.
const char* const kHullFS = R"(
in vec3 vPos;
in vec3 vNrm;
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uDiffuse;
uniform vec3 uEmis;
uniform float uDamage;
void main() {
  vec4 t = uHasTex == 1 ? texture(uTex, vUv) : vec4(1.0);
  if (t.a < 0.5) discard;
  vec3 n = normalize(vNrm + vec3(0.0, 1e-6, 0.0));
  vec3 v = normalize(uEye - vPos);
  vec3 L = uLightDir;
  float ndl = max(dot(n, L), 0.0);
  vec3 h = normalize(L + v);
  vec3 albedo = t.rgb * pow(clamp(uDiffuse.rgb, 0.0, 1.0), vec3(2.2)) * (1.0 - 0.45 * uDamage);
  vec3 c = albedo * (uLightCol * ndl + 1.3 * uAmbSky + uAmbGround * max(-n.y, 0.0)) +
           uLightCol * pow(max(dot(n, h), 0.0), 50.0) * 0.25 * ndl +
           1.2 * uAmbSky * pow(1.0 - max(dot(n, v), 0.0), 4.0) + t.rgb * uEmis * 1.5;
  oColor = vec4(c, 1.0);
}
)";

// vLocal hands on the untransformed position so that surface patterns stick to the mesh as it
// moves. Normals go through the plain model matrix, which is right for rotations, uniform scales
// and the mirroring of underside turrets, since the fragment stage normalises them again; an
// uneven scale would tilt them.
const char* const kShipVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec3 aCol;
layout(location = 3) in vec2 aUV;
uniform mat4 uMVP;
uniform mat4 uModel;
out vec3 vPos;
out vec3 vNrm;
out vec3 vCol;
out vec2 vUV;
out vec3 vLocal;
void main() {
  vPos = (uModel * vec4(aPos, 1.0)).xyz;
  vNrm = mat3(uModel) * aNrm;
  vCol = aCol;
  vUV = aUV;
  vLocal = aPos;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

const char* const kShipFS = R"(
in vec3 vPos;
in vec3 vNrm;
in vec3 vCol;
in vec2 vUV;
in vec3 vLocal;
out vec4 oColor;
uniform vec3 uAccent;
uniform float uEngine;
uniform float uLen;
uniform float uDamage;
uniform vec2 uDeckLv;
void main() {
  vec3 n = normalize(vNrm + vec3(0.0, 1e-6, 0.0));
  vec3 v = normalize(uEye - vPos);
  vec3 L = uLightDir;
  float ndl = max(dot(n, L), 0.0);
  vec3 h = normalize(L + v);
  vec3 albedo = pow(clamp(vCol, 0.0, 1.0), vec3(2.2));
  vec3 emis = vec3(0.0);
  float spec = 0.6;
  float gloss = 60.0;
  vec3 q = vLocal * 24.0 / uLen;
  float m = vUV.x;
  if (m < 0.5) {
    vec2 pl = vec2(0.9 * q.z, 1.4 * q.y + 0.7 * q.x);
    vec2 f = fract(pl);
    float seam = smoothstep(0.025, 0.0, min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y)));
    float tone = hash12(floor(pl));
    vec2 a = abs(n.y) > 0.6 ? 1.1 * q.xz : 1.1 * q.zy;
    float panel = 0.45 * step(0.55, hash12(floor(a))) + 0.35 * step(0.6, hash12(floor(2.0 * a + 0.5))) +
                  0.2 * step(0.65, hash12(floor(0.5 * a + 0.25)));
    albedo *= (0.90 + 0.10 * tone) * (0.88 + 0.20 * panel) * (1.0 - 0.35 * seam);
    spec *= 0.75 + 0.5 * panel;
    float side = 1.0 - abs(n.y);
    float window;
    if (vUV.y > 0.5 && uDeckLv.x > 0.0) {
      float lv = (vLocal.y - uDeckLv.y) / uDeckLv.x;
      float level = fract(lv);
      float along = abs(n.x) > abs(n.z) ? vLocal.z : vLocal.x;
      float k = 2.4 * along / uDeckLv.x;
      window = step(abs(level - 0.48), 0.07) * step(0.35, side) * step(0.45, fract(k)) *
               smoothstep(1.3, 1.7, vUV.y) * step(0.3, hash12(floor(vec2(k, lv)))) * 0.7;
    } else {
      float row = step(abs(fract(1.25 * q.y + 0.5) - 0.5), 0.06) * step(0.55, side);
      window = row * step(0.35, fract(2.2 * q.z)) * step(0.25, hash12(floor(vec2(2.2 * q.z, 1.25 * q.y + 0.5))));
    }
    emis += vec3(1.0, 0.86, 0.62) * window * 1.6;
    float stripe = step(abs(q.y - 0.15), 0.08) * step(0.6, side);
    albedo = mix(albedo, pow(uAccent, vec3(2.2)) * 0.6, 0.8 * stripe);
    float scorch = smoothstep(0.62, 0.80, 0.7 * vnoise3(0.45 * q) + 0.3 * vnoise3(1.7 * q) + 0.35 * uDamage) *
                   step(0.02, uDamage);
    albedo = mix(albedo, vec3(0.012, 0.011, 0.010), 0.92 * scorch);
    spec *= 1.0 - 0.8 * scorch;
    emis *= 1.0 - scorch;
    float spark = step(0.985, hash13(floor(3.0 * q) + floor(9.0 * uTime))) * scorch * step(0.35, uDamage);
    float ember = smoothstep(0.86, 0.95, vnoise3(2.3 * q + 5.0)) * scorch * uDamage;
    emis += vec3(1.0, 0.55, 0.18) * spark * 6.0 +
            vec3(1.0, 0.35, 0.08) * ember * (0.5 + 0.5 * sin(5.0 * uTime + 3.0 * q.z)) * 0.8;
  } else if (m < 2.5) {
    emis = uAccent * (0.4 + 3.5 * uEngine) + vec3(0.9, 0.95, 1.0) * 1.5 * uEngine;
    albedo *= 0.2;
  } else if (m < 3.5) {
    emis = uAccent * (0.8 + 0.3 * sin(3.0 * uTime + q.z));
  } else if (m > 4.5 && m < 5.5) {
    bool warm = vCol.r > 0.9 && vCol.g > 0.8 && vCol.b < 0.7;
    float blink = (vCol.g > 0.9 && vCol.r > 0.9) ? step(0.92, fract(0.9 * uTime))
                                                 : step(0.55, fract(0.5 * uTime + 0.5 * vCol.g));
    emis = vCol * (warm ? 1.4 : 0.5 + 4.0 * blink);
    albedo *= 0.2;
  } else {
    albedo *= 0.45;
    spec = 0.3;
  }
  vec3 c = albedo * (uLightCol * ndl + uAmbSky + uAmbGround * max(-n.y, 0.0)) +
           uLightCol * pow(max(dot(n, h), 0.0), gloss) * spec * ndl +
           2.0 * uAmbSky * pow(1.0 - max(dot(n, v), 0.0), 4.0) + emis;
  oColor = vec4(c, 1.0);
}
)";

// uHasMap picks the path: 0 paints from vertex colour and noise, 1 uses the map, and 2 adds sea
// glint, clouds with shadows and city lights at night. Sea is found where blue exceeds both red
// and 0.9 of green. The map's u coordinate jumps by almost 1 where the longitude wraps, so its
// derivatives are reduced by the nearest integer, 0.98 becoming -0.02. Without that the sampler
// would take a very coarse mip level there and show a seam.
const char* const kPlanetFS = R"(
in vec3 vPos;
in vec3 vNrm;
in vec3 vCol;
in vec2 vUV;
in vec3 vLocal;
out vec4 oColor;
uniform sampler2D uMap;
uniform int uHasMap;
float clouds(vec3 dir, vec3 w) {
  return smoothstep(0.52, 0.74, 0.5 * vnoise3(5.0 * dir + w) + 0.3 * vnoise3(13.0 * dir + w) +
                                    0.2 * vnoise3(34.0 * dir));
}
void main() {
  vec3 n = normalize(vNrm + vec3(0.0, 1e-6, 0.0));
  vec3 v = normalize(uEye - vPos);
  vec3 L = uLightDir;
  vec3 h = normalize(L + v);
  vec3 albedo = pow(clamp(vCol, 0.0, 1.0), vec3(2.2));
  vec3 dir = normalize(vLocal);
  float nl = dot(n, L);
  vec3 air = mix(vec3(1.0, 0.45, 0.2), vec3(0.35, 0.6, 1.0), smoothstep(-0.05, 0.3, nl));
  if (uHasMap >= 1) {
    vec2 q = vec2(atan(dir.z, dir.x) * 0.15915494 + 0.5, 0.5 - asin(clamp(dir.y, -1.0, 1.0)) * 0.31830989);
    vec2 dx = dFdx(q), dy = dFdy(q);
    dx.x -= floor(dx.x + 0.5);
    dy.x -= floor(dy.x + 0.5);
    vec4 t = textureGrad(uMap, q, dx, dy);
    vec3 c = t.rgb * (uLightCol * max(nl, 0.0) + 0.02);
    float r = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    if (uHasMap == 2) {
      float sea = smoothstep(0.0, 0.06, t.b - max(t.r, 0.9 * t.g));
      vec3 w = vec3(0.003 * uTime, 0.0, 0.0);
      float cl = clouds(dir, w);
      c *= 1.0 - 0.45 * clouds(normalize(dir + 0.012 * normalize(vec3(L.x, 0.0, L.z) + 1e-5)), w);
      if (nl >= 0.0) c += uLightCol * pow(max(dot(n, h), 0.0), 70.0) * sea * 0.7 * (1.0 - cl);
      float night = smoothstep(0.08, -0.12, nl);
      float city = (1.0 - sea) * smoothstep(0.72, 0.9, vnoise3(420.0 * dir)) * smoothstep(0.5, 0.72, vnoise3(26.0 * dir));
      c += vec3(1.0, 0.72, 0.38) * city * night * 0.9 * (1.0 - cl);
      c = mix(c, 0.85 * uLightCol * max(nl, 0.0) + 0.006, 0.7 * cl);
    }
    oColor = vec4(c + air * r * smoothstep(-0.2, 0.2, nl) * 0.4, 1.0);
    return;
  }
  float cl = smoothstep(0.50, 0.72, 0.55 * vnoise3(5.0 * dir + vec3(0.004 * uTime, 0.0, 0.0)) +
                                        0.30 * vnoise3(13.0 * dir) + 0.15 * vnoise3(31.0 * dir));
  float day = smoothstep(-0.10, 0.25, nl);
  vec3 col = albedo * uLightCol * max(nl, 0.0);
  if (vUV.x > 0.5) col += uLightCol * pow(max(dot(n, h), 0.0), 90.0) * 0.6 * (1.0 - cl);
  col = mix(col, 0.9 * uLightCol * max(nl, 0.0) + 0.01, 0.85 * cl);
  if (vUV.x <= 0.5)
    col += vec3(1.0, 0.72, 0.38) * smoothstep(0.80, 0.95, vnoise3(700.0 * dir)) *
           smoothstep(0.45, 0.7, vnoise3(40.0 * dir)) * (1.0 - cl) * (1.0 - day) * 0.35;
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
  col = mix(col, air * uLightCol * 0.6, rim * smoothstep(-0.25, 0.15, nl) * 0.8);
  oColor = vec4(col, 1.0);
}
)";

// Draws the glow of the air from the viewing angle alone. The fourth power confines it to the rim:
// where the normal and the view have a dot product of 0.5 it is down to 1/16. Taking the absolute
// value lets front and back faces give the same result, and the light term fades the glow out on
// the night side.
const char* const kAtmoFS = R"(
in vec3 vPos;
in vec3 vNrm;
in vec3 vCol;
in vec2 vUV;
in vec3 vLocal;
out vec4 oColor;
void main() {
  vec3 n = normalize(vNrm + vec3(0.0, 1e-6, 0.0));
  vec3 v = normalize(uEye - vPos);
  float rim = 1.0 - abs(dot(n, v));
  float lit = smoothstep(-0.3, 0.4, dot(n, uLightDir));
  oColor = vec4(vec3(0.35, 0.62, 1.0) * uLightCol * pow(rim, 4.0) * lit * 0.9, 1.0);
}
)";

// vKind is compared at half steps, so it selects the FxKind values even after interpolation. A
// beam uses v alone, with a white core along its middle. The round kinds measure r from the quad's
// centre and fall to nearly nothing at the border, which hides the square: a glow is down to
// exp(-5) at r = 1, and the ring peaks at 0.78. vCol.a scales the brightness, and for the ripple
// it also shifts the phase of the waves. Output alpha stays 1, as fading is already in the colour.
const char* const kFxFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vCol;
in float vKind;
out vec4 oColor;
void main() {
  float k = vKind;
  vec3 c;
  if (k < 0.5) {
    float y = 2.0 * vUv.y - 1.0;
    c = mix(vCol.rgb, vec3(1.0), exp(-40.0 * y * y)) * exp(-6.0 * y * y) * vCol.a * 3.0;
  } else {
    vec2 p = 2.0 * vUv - 1.0;
    float r = length(p);
    if (k < 1.5) {
      c = vCol.rgb * exp(-5.0 * r * r) * vCol.a * 3.0;
    } else if (k < 2.5) {
      float e = 9.0 * (r - 0.78);
      c = vCol.rgb * exp(-e * e) * vCol.a * 3.0;
    } else {
      vec2 cell = floor(9.0 * p);
      float hn = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
      float a;
      float white;
      if (k < 3.5) {
        a = (0.5 + 0.5 * cos(22.0 * r - 14.0 * vCol.a)) * smoothstep(1.0, 0.2, r) * (0.55 + 0.45 * hn) * vCol.a;
        white = 0.0;
      } else {
        a = smoothstep(1.0, 0.1, r + 0.22 * sin(7.0 * p.x + 4.0 * p.y) + 0.16 * sin(11.0 * p.y - 3.0 * p.x)) * vCol.a;
        white = smoothstep(0.5, 0.0, r);
      }
      c = mix(vCol.rgb, vec3(1.0, 0.95, 0.8), white) * a * 2.2;
    }
  }
  oColor = vec4(c, 1.0);
}
)";

}  // namespace render::space
