// GLSL 3.30 texts of the world programs: vertex inputs, surface colouring, sky, water, plants.
#include "render/world/WorldShaders.h"

namespace render {

// Hands aPos on unchanged as vPos, so lighting and lookups by position expect vertices already in
// world space; a move inside uMVP shifts the picture but not vPos. With multisampling, centroid
// takes the values inside the covered part of a pixel, which keeps atlas coordinates from running
// past a quad's edge into the neighbouring cell.
const char* const kGroundVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec3 aCol;
layout(location = 3) in vec2 aUV;
uniform mat4 uMVP;
out vec3 vPos;
centroid out vec3 vNrm;
centroid out vec3 vCol;
centroid out vec2 vUV;
void main() {
  vPos = aPos;
  vNrm = aNrm;
  vCol = aCol;
  vUV = aUV;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// For meshes placed by a model matrix; uMVP must contain the same uModel, or the lighting position
// and the picture part. Turning normals with mat3(uModel) holds for rotations, even scaling and
// the faces of an axis-aligned box stretched unevenly, once the fragment shader has normalised
// them.
const char* const kObjectVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
uniform mat4 uMVP;
uniform mat4 uModel;
out vec3 vPos;
out vec3 vNrm;
void main() {
  vPos = (uModel * vec4(aPos, 1.0)).xyz;
  vNrm = mat3(uModel) * aNrm;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// Moves the water mesh to uOrigin and takes the height from there alone, ignoring aPos.y. The
// surface is therefore flat; its waves exist only in the normals that kWaterBody works out.
const char* const kWaterVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uVP;
uniform vec3 uOrigin;
out vec3 vPos;
void main() {
  vPos = vec3(aPos.x + uOrigin.x, uOrigin.y, aPos.z + uOrigin.z);
  gl_Position = uVP * vec4(vPos, 1.0);
}
)";

// Places one plant instance: iPos is foot and scale, iRot.x the turn, iRot.y a shift in time that
// keeps neighbours from swaying together. aAttr packs two values: 0.3 is wood with sway weight
// 0.3, 10.3 a leaf with the same weight, so weights must not exceed 5. Weight 0 stays fixed, and
// flutter reaches full strength at 0.05. Between uFade.x and uFade.y the plant shrinks towards a
// point 0.3 below its foot instead of popping out; a uFade.y of 0 turns this off.
const char* const kPlantVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec3 aCol;
layout(location = 3) in vec2 aUV;
layout(location = 4) in float aAttr;
layout(location = 5) in vec4 iPos;
layout(location = 6) in vec4 iRot;
layout(location = 7) in vec4 iTint;
uniform mat4 uVP;
uniform float uTime;
uniform vec3 uEye;
uniform float uWind;
uniform vec2 uFade;
out vec3 vPos;
out vec3 vNrm;
out vec3 vCol;
out vec2 vUV;
out float vLeaf;
void main() {
  float c = cos(iRot.x), s = sin(iRot.x);
  vec3 m = aPos * iPos.w;
  vec3 turned = vec3(c * m.x + s * m.z, m.y, -s * m.x + c * m.z);
  vec3 n = vec3(c * aNrm.x + s * aNrm.z, aNrm.y, -s * aNrm.x + c * aNrm.z);
  float leaf = aAttr > 5.0 ? 1.0 : 0.0;
  float w = aAttr - 10.0 * leaf;
  vec3 p = iPos.xyz + turned;
  float t = uTime + iRot.y;
  vec2 gust = vec2(0.8, 0.45) * (0.6 * sin(1.1 * t + 0.07 * p.x) + 0.25 * sin(2.3 * t + 0.11 * p.z) + 0.35) * uWind;
  p.xz += gust * w * iPos.w;
  p += leaf * vec3(sin(7.0 * t + 5.0 * aPos.x), 0.6 * sin(6.0 * t + 5.0 * aPos.y), cos(8.0 * t + 5.0 * aPos.z)) *
       0.02 * uWind * min(20.0 * w, 1.0);
  if (uFade.y > 0.0) {
    float k = 1.0 - smoothstep(uFade.x, uFade.y, length(iPos.xz - uEye.xz));
    p = mix(iPos.xyz - vec3(0.0, 0.3, 0.0), p, k);
  }
  vPos = p;
  vNrm = n;
  vCol = aCol * iTint.rgb;
  vUV = aUV;
  vLeaf = leaf;
  gl_Position = uVP * vec4(p, 1.0);
}
)";

// Passes nothing on but the position, so the fragment shader linked with it can have no inputs
// from this stage.
const char* const kPositionVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";

// Has no version line and uses shade, shadowAt and others, so shared lighting text must stand in
// front of it. A negative vUV.x marks ground without an atlas cell, coloured by its vertices. The
// classic look multiplies in display space, converts back to linear and returns early. Colour
// alone tells water: (0.2, 0.3, 0.5) counts, as blue exceeds red by more than 0.05, and gets a
// quarter of the detail. With uSeaY at 2, the ground takes its full under-water tint at 1.45 and
// below, and the dark, shiny shore ends at 2.5.
const char* const kTerrainBody = R"(
in vec3 vPos;
centroid in vec3 vNrm;
centroid in vec3 vCol;
centroid in vec2 vUV;
out vec4 oColor;
uniform sampler2D uAtlas;
uniform sampler2D uDetail;
uniform sampler2D uRock;
uniform int uHasDetail;
uniform int uClassic;
uniform float uSeaY;
uniform float uDetailK;
void main() {
  vec3 n = normalize(vNrm + vec3(0.0, 1e-6, 0.0));
  vec3 col = clamp(vCol, 0.0, 1.0);
  vec3 alb = pow(col, vec3(2.2));
  bool tile = vUV.x >= 0.0;
  if (uClassic > 0) {
    vec3 c = col;
    if (tile) {
      vec4 t = texture(uAtlas, vUV);
      if (t.a < 0.5) discard;
      c = pow(t.rgb, vec3(1.0 / 2.2));
    }
    c = c * max(dot(n, uLightDir), 0.0) * classicLamps(vPos, uTint);
    oColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(2.2)), 1.0);
    return;
  }
  float water = col.b > col.r + 0.05 ? 1.0 : 0.0;
  float mc = (col.r + col.g + col.b) / 3.0;
  if (tile) {
    alb = texture(uAtlas, vUV).rgb * (0.85 + 0.3 * mc);
  } else if (uHasDetail == 1) {
    float d1 = texture(uDetail, vPos.xz * 0.9).r;
    float d2 = texture(uDetail, vPos.xz * 0.25 + 0.37).r;
    float d3 = texture(uDetail, vPos.xz * 0.045 + 0.71).r;
    float dt = (d1 - 0.5) * 1.1 + (d2 - 0.5) * 1.3 + (d3 - 0.5) * 1.6;
    float k = water > 0.5 ? 0.25 : 1.0;
    alb *= clamp(1.0 + dt * uDetailK * k, 0.3, 2.0);
    alb *= 1.0 + (d2 - d3) * vec3(0.55, 0.25, -0.35) * 0.7 * uDetailK * k;
    float s = smoothstep(0.95, 0.75, n.y);
    vec3 rock = texture(uRock, vPos.xz * 0.22 + vPos.y * 0.11).rgb * (0.6 + 0.8 * mc);
    alb = mix(alb, rock, 0.9 * s * (1.0 - water));
  }
  float under = 1.0 - smoothstep(uSeaY - 0.55, uSeaY, vPos.y);
  alb = mix(alb, vec3(0.13, 0.12, 0.085), 0.75 * under);
  float wet = (1.0 - smoothstep(uSeaY, uSeaY + 0.5, vPos.y)) * (1.0 - under);
  alb *= 1.0 - 0.45 * wet;
  vec3 c = shade(alb, vPos, n, shadowAt(vPos, n, 0.04), 1.0, 0.03 + 0.5 * wet, mix(10.0, 90.0, wet));
  oColor = vec4(applyFog(c, vPos), 1.0);
}
)";

// With uCutF.w above 0.5, opens the view from the eye to the point in uCutF.xyz. With that point
// 10 away, a fragment 5 along the line and 1 beside it has t = 0.5 and d = 1 and is dropped. The
// limit of 0.94 spares what stands at the point, and the height test keeps the floor under it.
// Above 1.5, level faces over the point go too, which takes off ceilings. uClassic 0 is lit by
// shade; 1 and 2 share the simple lighting but differ in limits and red tint.
const char* const kWorldTexBody = R"(
in vec3 vPos;
in vec3 vNrm;
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uClassic;
uniform vec4 uDiffuse;
uniform float uGlow;
uniform float uRed;
uniform float uRedOn;
uniform vec4 uCutF;
void main() {
  if (uCutF.w > 0.5 && uClassic == 0) {
    vec3 a = uCutF.xyz - uEye;
    float t = dot(vPos - uEye, a) / max(dot(a, a), 0.001);
    float d = length(vPos - (uEye + a * t));
    if (t < 0.94 && vPos.y > uCutF.y - 0.75 && (t < 0.0 || d < 2.8)) discard;
  }
  vec4 tx = uHasTex == 1 ? texture(uTex, vUv) : vec4(1.0);
  if (tx.a < 0.5) discard;
  vec3 n = normalize(vNrm);
  if (uCutF.w > 1.5 && uClassic != 1 && abs(n.y) > 0.8 && vPos.y > uCutF.y + (uClassic == 2 ? 1.2 : 0.4)) discard;
  if (uClassic > 0) {
    if (!gl_FrontFacing && uCutF.w > (uClassic == 1 ? 0.5 : 1.5)) discard;
    float l = 0.34 + 0.66 * max(dot(n, uLightDir), 0.0);
    vec3 c = pow(tx.rgb, vec3(1.0 / 2.2)) * min(uDiffuse.rgb * l * classicLamps(vPos, uTint) + 2.0 * uGlow, vec3(1.0));
    if (uClassic == 1) c *= (1.0 + 0.4 * uRedOn) * 0.85;
    else c *= mix(vec3(1.0), vec3(1.05, 0.34, 0.30), uRed);
    oColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(2.2)), 1.0);
    return;
  }
  if (!gl_FrontFacing) n = -n;
  vec3 alb = tx.rgb * pow(uDiffuse.rgb, vec3(2.2));
  vec3 v = normalize(uEye - vPos);
  float rim = 1.0 - max(dot(n, v), 0.0);
  vec3 c = shade(alb, vPos, n, shadowAt(vPos, n, 0.03), 1.0, 0.15, 24.0) + uAmbSky * pow(rim, 3.0) * 0.3 +
           alb * uGlow * (1.0 + 0.7 * uNight) * 2.4;
  oColor = vec4(applyFog(c, vPos), 1.0);
}
)";

// Colours are clamped at 0 first because pow of a negative number is undefined. The rim term
// brightens edges seen at a slant. Glow adds the object's own colour on top of the light, more by
// night: uGlow 1 adds 2.4 times the colour by day and 4.08 times at uNight 1.
const char* const kObjectBody = R"(
in vec3 vPos;
in vec3 vNrm;
out vec4 oColor;
uniform vec3 uColor;
uniform float uGlow;
void main() {
  vec3 n = normalize(vNrm);
  vec3 alb = pow(max(uColor, vec3(0.0)), vec3(2.2));
  vec3 v = normalize(uEye - vPos);
  float rim = 1.0 - max(dot(n, v), 0.0);
  vec3 c = shade(alb, vPos, n, shadowAt(vPos, n, 0.04), 1.0, 0.2, 32.0) + uAmbSky * pow(rim, 3.0) * 0.35 +
           alb * uGlow * (1.0 + 0.7 * uNight) * 2.4;
  oColor = vec4(applyFog(c, vPos), 1.0);
}
)";

// Boxes carry no texture coordinates, so the world position is projected along the axis the face
// looks to, and textures run on across adjoining boxes. The tint is divided by its largest channel
// so that it shifts the hue without darkening: (0.4, 0.2, 0.2) becomes (1, 0.5, 0.5), then (1,
// 0.725, 0.725) after the mix. Walls darken to 0.55 at uBaseY and are clear of it 1.4 higher.
// Reflection grows from 4 percent head-on to the full uRefl at a grazing angle.
const char* const kBuildingBody = R"(
in vec3 vPos;
in vec3 vNrm;
out vec4 oColor;
uniform vec3 uColor;
uniform float uGlow;
uniform float uTile;
uniform float uSpec;
uniform float uGloss;
uniform float uRefl;
uniform float uBaseY;
uniform sampler2D uTex;
uniform int uHasTex;
void main() {
  vec3 n = normalize(vNrm);
  vec2 uv = abs(n.y) > 0.6 ? vPos.xz : (abs(n.x) > abs(n.z) ? vPos.zy : vPos.xy);
  vec3 tint = uColor / max(max(uColor.r, max(uColor.g, uColor.b)), 0.001);
  vec3 alb = uHasTex == 1 ? texture(uTex, uv * uTile).rgb * pow(mix(vec3(1.0), tint, 0.55), vec3(2.2))
                          : pow(max(uColor, vec3(0.0)), vec3(2.2));
  float ao = mix(0.55, 1.0, smoothstep(0.0, 1.4, vPos.y - uBaseY));
  vec3 v = normalize(uEye - vPos);
  float rim = 1.0 - max(dot(n, v), 0.0);
  vec3 c = shade(alb, vPos, n, shadowAt(vPos, n, 0.03), ao, uSpec, uGloss) +
           skyColor(reflect(-v, n)) * (0.04 + 0.96 * pow(rim, 5.0)) * uRefl + alb * uGlow * (1.0 + 0.7 * uNight) * 2.4;
  oColor = vec4(applyFog(c, vPos), 1.0);
}
)";

// Builds the view ray from the camera axes, then paints from far to near: sky, stars, warp
// streaks, moon, sun, clouds, ground. The order matters, as clouds have to cover the sun. A star
// sits in the middle half of its cell, so only one cell is searched. Stars smaller than a pixel
// are widened and dimmed by the same area, which limits flicker. The uOrvane map replaces the
// computed stars; its fixed mip level avoids a seam where atan jumps. An eye 100 above the ground
// with d.y = -0.5 meets it at t = 200.
const char* const kSkyFS = R"(
in vec2 vUv;
out vec4 oColor;
uniform vec3 uCamF;
uniform vec3 uCamR;
uniform vec3 uCamU;
uniform vec2 uTanHalf;
uniform float uPix;
uniform float uSpace;
uniform float uWarp;
uniform vec3 uWarpDir;
uniform sampler2D uOrvane;
uniform int uOrvaneOn;
uniform float uStarDim;
uniform float uGround;
uniform float uGroundY;
uniform float uPadR;

vec3 starLayer(vec3 d, float scale, float thr, float size, float gain) {
  vec3 q = d * scale;
  vec3 cell = floor(q);
  float h = hash13(cell);
  if (h <= thr) return vec3(0.0);
  vec3 pos = cell + 0.25 + 0.5 * hash33(cell + 7.1);
  float r = length(q - pos);
  float sigma = max(size, 0.7 * uPix * scale);
  float g = exp(-r * r / (sigma * sigma)) * size * size / (sigma * sigma);
  float b = pow((h - thr) / (1.0 - thr), 2.2) * gain;
  float fl = 0.7 + 0.3 * sin(uTime * (2.0 + 6.0 * h) + 91.0 * h);
  return mix(vec3(0.62, 0.74, 1.0), vec3(1.0, 0.80, 0.58), hash13(cell + 3.3)) * g * b * fl;
}

void main() {
  vec2 ndc = vUv * 2.0 - 1.0;
  vec3 d = normalize(uCamF + uCamR * ndc.x * uTanHalf.x + uCamU * ndc.y * uTanHalf.y);
  bool space = uSpace > 0.5;
  vec3 col;
  if (space) {
    float m = max(dot(d, uSunDir), 0.0);
    col = vec3(0.0004, 0.0006, 0.0013) + sunTint() * (pow(m, 400.0) * 1.5 + pow(m, 30.0) * 0.06);
  } else {
    col = skyColor(d);
  }
  float above = space ? 1.0 : smoothstep(-0.01, 0.04, d.y);
  if (uOrvaneOn == 1) {
    vec2 uv = vec2(atan(d.z, d.x) / 6.2831853 + 0.5, 0.5 - asin(clamp(d.y, -1.0, 1.0)) / 3.1415927);
    col += max(textureLod(uOrvane, uv, 0.0).rgb * 1.1 - 0.06 * uStarDim, 0.0) * (1.0 - 0.4 * uStarDim);
  } else if (uNight > 0.01) {
    vec3 bn = normalize(vec3(0.35, 0.55, -0.76));
    float b = dot(d, bn);
    float band = exp(-b * b / 0.030);
    float core = pow(max(dot(d, normalize(vec3(0.62, 0.30, 0.72))), 0.0), 5.0);
    vec2 p = vec2(atan(d.z, d.x), d.y);
    float neb = vnoise(p * 5.0) * 0.45 + vnoise(p * 12.0) * 0.35 + vnoise(p * 31.0) * 0.20;
    float dust = smoothstep(0.55, 0.8, vnoise(p * 9.0 + 3.0)) * band;
    vec3 gal = mix(vec3(0.30, 0.38, 0.80), vec3(1.0, 0.78, 0.55), core) * band * (0.35 + neb) * (1.0 - 0.85 * dust) *
               (0.05 + 0.16 * core);
    vec3 stars = starLayer(d, 70.0, 0.955, 0.08, 9.0) + starLayer(d, 170.0, 0.93 - 0.10 * band, 0.06, 3.0) +
                 starLayer(d, 380.0, 0.82 - 0.30 * band, 0.06, 1.1);
    col += (gal + stars) * uNight * above;
  }
  if (uWarp > 0.0) {
    vec3 ax = normalize(uWarpDir);
    float c = dot(d, ax);
    vec3 side = normalize(d - ax * c + 1e-5);
    vec3 ref = abs(ax.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 e1 = normalize(cross(ax, ref));
    vec3 e2 = cross(ax, e1);
    float ang = atan(dot(side, e2), dot(side, e1));
    float lane = floor((ang / 6.2831853 + 0.5) * 70.0);
    float h = hash12(vec2(lane, 17.0));
    float streak = 0.0;
    if (h > 0.55) {
      float ph = fract(c * (2.0 + 3.0 * h) - uTime * (0.8 + 1.5 * h) + 10.0 * h);
      streak = smoothstep(0.0, 0.25, ph) * smoothstep(1.0, 0.6, ph) * (1.0 - abs(c));
    }
    col += vec3(0.45, 0.65, 1.0) * streak * 1.6 * uWarp + vec3(0.02, 0.03, 0.08) * uWarp * pow(max(c, 0.0), 8.0) * 6.0;
  }
  if (!space) {
    vec3 md = normalize(uMoonDir);
    float cr = 0.032;
    vec3 off = d - md * dot(d, md);
    float r = length(off) / cr;
    if (dot(d, md) > 0.0 && r < 1.0) {
      vec3 sn = normalize(off / cr + md * sqrt(max(1.0 - r * r, 0.0)));
      float lit = smoothstep(-0.05, 0.25, dot(sn, uSunDir));
      float maria = vnoise(off.xy / cr * 2.5 + 4.0);
      vec3 mc = vec3(0.92, 0.91, 0.86) * (0.5 + 0.5 * smoothstep(0.35, 0.72, maria)) * (1.8 * lit + 0.02);
      col = mix(col, mc, smoothstep(1.0, 0.9, r * r) * above);
    }
  }
  col += sunTint() * smoothstep(0.99955, 0.99985, dot(d, uSunDir)) * 55.0 *
         (space ? 1.0 : smoothstep(-0.03, 0.02, uSunDir.y)) * above;
  if (!space && d.y > 0.0) {
    vec2 uv = d.xz / (d.y + 0.10) * 1.4 + uTime * vec2(0.0035, 0.0012);
    float f = fbm(1.2 * uv);
    float cover = smoothstep(0.52, 0.80, f);
    float thick = smoothstep(0.55, 0.95, f);
    vec3 cc = mix(uLightCol * 0.85 + uAmbSky * 1.7, uAmbSky * 0.9 + uLightCol * 0.12, 0.75 * thick) +
              sunTint() * pow(max(dot(d, uSunDir), 0.0), 6.0) * (1.0 - thick) * 2.0 * (1.0 - uNight);
    col = mix(col, cc, cover * smoothstep(0.0, 0.20, d.y) * 0.88);
  }
  if (uGround > 0.5 && d.y < -0.0005) {
    float t = (uGroundY - uEye.y) / d.y;
    if (t > 0.0) {
      vec3 p = uEye + d * t;
      float f = fbm(p.xz * 0.0035);
      vec3 g = mix(vec3(0.10, 0.17, 0.07), vec3(0.33, 0.29, 0.19), clamp(f, 0.0, 1.0)) *
               (0.9 + 0.2 * vnoise(p.xz * 0.05));
      if (f < 0.24) g = vec3(0.03, 0.09, 0.15);
      float pr = length(p.xz);
      if (pr < uPadR) g = vec3(0.30, 0.31, 0.33);
      if (abs(pr - 0.88 * uPadR) < 0.03 * uPadR) g = vec3(0.8, 0.7, 0.1);
      g *= uLightCol * max(uSunDir.y, 0.0) * 0.85 + uAmbSky * 1.4;
      col = mix(g, skyColor(normalize(vec3(d.x, 0.0, d.z) + 1e-5)), 1.0 - exp(-0.0012 * t));
    }
  }
  oColor = vec4(col, 1.0);
}
)";

// The height texture holds 16-bit hundredths scaled to 0..1, so 655.35 restores units: a stored
// 250 is 2.5, and water at 3 is 0.5 deep there. Depth decides body colour, foam and alpha, so the
// water thins out at the shore. Five waves and a noise ripple only tilt the normal; the finer ones
// weaken with distance, to half at 40, or they would shimmer. Reflected rays are turned upwards
// because a tilted normal could send them below the horizon.
const char* const kWaterBody = R"(
in vec3 vPos;
out vec4 oColor;
uniform sampler2D uHeight;
uniform vec2 uMapSize;
uniform float uWaterY;
void main() {
  float ground = texture(uHeight, (vPos.xz + 0.5) / uMapSize).r * 655.35;
  float depth = uWaterY - ground;
  vec3 toEye = uEye - vPos;
  float dist = length(toEye);
  vec3 v = toEye / max(dist, 1e-4);
  float a = 1.0 / (1.0 + 0.025 * dist);
  vec2 dirs[5] = vec2[5](vec2(0.80, 0.60), vec2(-0.52, 0.85), vec2(0.95, -0.31), vec2(-0.70, -0.71), vec2(0.20, 0.98));
  float amps[5] = float[5](0.050, 0.035, 0.024, 0.016, 0.011);
  float freqs[5] = float[5](0.55, 1.05, 1.9, 3.3, 5.9);
  vec2 slope = vec2(0.0);
  for (int i = 0; i < 5; ++i) {
    float ph = dot(dirs[i], vPos.xz) * freqs[i] + uTime * sqrt(9.8 * freqs[i]) * 0.55;
    vec2 s = dirs[i] * freqs[i] * amps[i] * cos(ph);
    slope += i >= 3 ? s * a : s;
  }
  vec2 rp = vPos.xz * 3.0 + uTime * vec2(0.35, 0.22);
  float r0 = vnoise(rp);
  slope += vec2(vnoise(rp + vec2(0.08, 0.0)) - r0, vnoise(rp + vec2(0.0, 0.08)) - r0) / 0.08 * 0.05 * a;
  vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  float rim = 1.0 - max(dot(n, v), 0.0);
  float f = 0.02 + 0.98 * pow(rim, 5.0);
  vec3 rd = reflect(-v, n);
  rd.y = abs(rd.y);
  vec3 refl = skyColor(rd);
  float sh = shadowAt(vPos, vec3(0.0, 1.0, 0.0), 0.0);
  vec3 hv = normalize(uLightDir + v);
  float glint = pow(max(dot(n, hv), 0.0), 320.0) * 30.0 * sh;
  vec3 body = mix(vec3(0.030, 0.17, 0.19), vec3(0.004, 0.030, 0.055), smoothstep(0.0, 1.8, depth)) *
              (uLightCol * 0.5 * max(uLightDir.y, 0.0) * sh + uAmbSky * 0.9);
  vec3 col = mix(body, refl, f) + uLightCol * glint;
  float nz = vnoise(vPos.xz * 2.5 + 0.25 * uTime) * 0.6 + vnoise(vPos.xz * 6.0 - 0.4 * uTime) * 0.4;
  float foam = smoothstep(0.30, 0.0, depth) * smoothstep(0.30, 0.65, nz + 0.25 * sin(16.0 * depth - 1.8 * uTime));
  col = mix(col, (uLightCol * max(uLightDir.y, 0.0) * sh + uAmbSky) * 0.85, 0.85 * foam);
  col += lampLight(vPos, n) * 0.08;
  float alpha = clamp(smoothstep(0.0, 0.7, depth) * 0.86 + 0.25 * f + foam, 0.0, 1.0);
  oColor = vec4(applyFog(col, vPos), alpha);
}
)";

// Thins out plants between the eye and uFocus by dropping pixels in a fixed screen pattern: all
// within 1.2 of the line, about half at 1.9, none from 2.6. Leaf alpha is sharpened to an edge
// about one pixel wide. With uA2C at 1 that coverage goes out as alpha, which needs alpha to
// coverage switched on; otherwise it is cut at half. Leaves take light from the side and glow when
// seen against it, while bark gets noise and a faint highlight.
const char* const kPlantBody = R"(
in vec3 vPos;
in vec3 vNrm;
in vec3 vCol;
in vec2 vUV;
in float vLeaf;
out vec4 oColor;
uniform sampler2D uLeaf;
uniform int uA2C;
uniform vec3 uFocus;
void main() {
  vec3 a = uFocus - uEye;
  float t = clamp(dot(vPos - uEye, a) / max(dot(a, a), 0.001), 0.0, 0.92);
  float d = length(vPos - (uEye + a * t));
  if (d < 2.6 && fract(sin(dot(floor(gl_FragCoord.xy), vec2(12.9898, 78.233))) * 43758.5453) > (d - 1.2) / 1.4)
    discard;
  bool leaf = vLeaf > 0.5;
  vec3 n = normalize(vNrm);
  vec3 v = normalize(uEye - vPos);
  float cov = 1.0;
  vec3 alb;
  if (leaf) {
    vec4 tx = texture(uLeaf, vUV);
    cov = clamp((tx.a - 0.5) / max(fwidth(tx.a), 0.001) + 0.5, 0.0, 1.0);
    if (uA2C == 1 ? cov < 0.01 : cov < 0.5) discard;
    alb = tx.rgb * pow(vCol, vec3(2.2));
    alb = mix(vec3(dot(alb, vec3(0.3, 0.6, 0.1))), alb, 0.68) * 0.72;
  } else {
    float nz = vnoise(vUV * vec2(6.0, 1.3)) * 0.6 + vnoise(vUV * vec2(24.0, 5.0)) * 0.4;
    alb = pow(vCol, vec3(2.2)) * (0.55 + 0.75 * nz);
    if (!gl_FrontFacing) n = -n;
  }
  float sh = shadowAt(vPos, n, leaf ? 0.15 : 0.05);
  float ndl = leaf ? clamp(0.55 * dot(n, uLightDir) + 0.45, 0.0, 1.0) : max(dot(n, uLightDir), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, 0.5 * n.y + 0.5);
  vec3 c = alb * (uLightCol * ndl * sh + amb);
  if (leaf) c += alb * uLightCol * pow(max(dot(-v, uLightDir), 0.0), 4.0) * 1.2 * sh;
  else c += uLightCol * pow(max(dot(n, normalize(uLightDir + v)), 0.0), 24.0) * 0.06 * sh;
  c += alb * lampLight(vPos, n);
  oColor = vec4(applyFog(c, vPos), uA2C == 1 ? cov : 1.0);
}
)";

// Cuts leaves at the same alpha of 0.5 as the plain path of kPlantBody, so a shadow has the leaf's
// outline and not that of its quad. Wood skips the test.
const char* const kLeafDepthFS = R"(#version 330 core
in vec2 vUV;
in float vLeaf;
uniform sampler2D uLeaf;
void main() {
  if (vLeaf > 0.5 && texture(uLeaf, vUV).a < 0.5) discard;
}
)";

// Depth is written without any help from the shader, so solid geometry needs no more than this in
// a depth-only pass.
const char* const kEmptyFS = R"(#version 330 core
void main() {}
)";

// kDeckBody: render/world/WorldDeckShader.cpp.

const char* const kBackdropFS = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = texture(uTex, vUv); }
)";

}  // namespace render
