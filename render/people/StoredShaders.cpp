// The stored-body program. GLSL 3.30 cannot index a sampler array with a loop variable, so the eight sheet
// samplings are written out; the zone reaches the fragment stage as a flat varying.
#include "render/people/StoredShaders.h"

namespace render {

// The push along the rest normal is added before skinning, so it turns with the pose; zone 2 at
// uPuff 0.5 moves out by 0.006. Weights are used as given and should sum to 1. Adding 0.5 before
// int() rounds the float indices. The 40 matrices match kSkbMaxBones, and the two must change
// together.
const char* const kStoredBodyVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in float aZone;
layout(location = 3) in vec4 aB;
layout(location = 4) in vec4 aW;
layout(location = 5) in vec2 aUV;
uniform mat4 uMVP;
uniform mat4 uModel;
uniform mat4 uBones[40];
uniform float uPuff;
out vec3 vPos;
out vec3 vNrm;
out vec2 vUV;
flat out int vZone;
void main() {
  mat4 s = uBones[int(aB.x + 0.5)] * aW.x + uBones[int(aB.y + 0.5)] * aW.y + uBones[int(aB.z + 0.5)] * aW.z +
           uBones[int(aB.w + 0.5)] * aW.w;
  int zone = int(aZone + 0.5);
  float push = zone == 1 ? 0.018 : zone == 2 ? 0.012 * uPuff : zone == 4 ? 0.016 * uPuff : 0.0;
  vec4 sp = s * vec4(aPos + aNrm * push, 1.0);
  vPos = (uModel * sp).xyz;
  vNrm = mat3(uModel) * (mat3(s) * aNrm);
  vUV = aUV;
  vZone = zone;
  gl_Position = uMVP * sp;
}
)";

// uEye, uLightDir, uTint and classicLamps must come from the text put in front. Sheets paint zones
// 0, 2, 3 and 4 unless the zone's bit in uZoneMask is set: mask 4 keeps zone 2 in its palette
// colour. Sheet 0 replaces the base whatever its alpha; later ones go over it in order, with
// colour already multiplied by alpha. A v of -0.25 is read at 0.75.
const char* const kStoredBodyFS = R"(
in vec3 vPos;
in vec3 vNrm;
in vec2 vUV;
flat in int vZone;
out vec4 oColor;
uniform vec3 uPal[7];
uniform sampler2D uLay[8];
uniform vec3 uLayC[8];
uniform int uLayN;
uniform int uZoneMask;
#define LAYER(i) if (uLayN > i) { vec4 t = texture(uLay[i], uv); base = base * (1.0 - t.a) + t.rgb * uLayC[i]; }
void main() {
  int zone = clamp(vZone, 0, 6);
  vec3 base = uPal[zone];
  if (uLayN > 0 && zone != 1 && zone < 5 && ((uZoneMask >> zone) & 1) == 0) {
    vec2 uv = vUV;
    if (uv.y < 0.0 || uZoneMask < 64) uv.y = 1.0 + uv.y;
    base = texture(uLay[0], uv).rgb * uLayC[0];
    LAYER(1) LAYER(2) LAYER(3) LAYER(4) LAYER(5) LAYER(6) LAYER(7)
  }
  vec3 n = normalize(vNrm);
  vec3 v = normalize(uEye - vPos);
  float nv = max(dot(n, v), 0.0);
  float l = 0.24 + 0.66 * max(dot(n, uLightDir), 0.0) + 0.20 * nv;
  vec3 rim = vec3(0.10, 0.11, 0.13) * pow(1.0 - nv, 2.5) * (zone >= 2 && zone <= 4 ? 1.0 : 0.4);
  oColor = vec4(pow(clamp((base * l + rim) * classicLamps(vPos, uTint), 0.0, 1.0), vec3(2.2)), 1.0);
}
)";

}  // namespace render
