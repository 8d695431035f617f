// Fragment body of the "deck" program: every deck surface painted procedurally in world space by
// its material code (uv x) and parameter (uv y), with the wall cut-away, lamp occluder shadows,
// wall darkening, lamp highlights and haze.
#include "render/world/WorldShaders.h"

namespace render {

// GLSL that turns each fragment's world position, material code and parameter into a lit colour.
// main() rounds the code, drops wall fragments that hide the character, then runs one branch per
// material. The branches write a shared set of locals: albedo, emission, normal, shine, gloss and
// occlusion. The floor pad overlay edits those same locals afterwards, so it has to follow the
// branches. shadowAt() and deckShade() then light the result, emission is added unlit on top, and
// haze() comes last. Hull windows leave early with the colour from space(), so neither lighting
// nor haze touches them.
const char* const kDeckBody = R"(
in vec3 vPos;
centroid in vec3 vNrm;
centroid in vec3 vCol;
centroid in vec2 vUV;
out vec4 oColor;
uniform vec4 uCut;
uniform vec4 uOcc[24];
uniform int uNOcc;
uniform sampler2D uWallTex;
uniform int uWallB;

// Door sign glyphs 0-9, D, E, C, K: five column bytes each, bit 0 the top row.
const int kFont[70] = int[70](0x3E, 0x51, 0x49, 0x45, 0x3E, 0x00, 0x42, 0x7F, 0x40, 0x00, 0x42, 0x61, 0x51, 0x49,
                              0x46, 0x21, 0x41, 0x45, 0x4B, 0x31, 0x18, 0x14, 0x12, 0x7F, 0x10, 0x27, 0x45, 0x45,
                              0x45, 0x39, 0x3C, 0x4A, 0x49, 0x49, 0x30, 0x01, 0x71, 0x09, 0x05, 0x03, 0x36, 0x49,
                              0x49, 0x49, 0x36, 0x06, 0x49, 0x49, 0x29, 0x1E, 0x7F, 0x41, 0x41, 0x22, 0x1C, 0x7F,
                              0x49, 0x49, 0x49, 0x41, 0x3E, 0x41, 0x41, 0x41, 0x22, 0x7F, 0x08, 0x14, 0x22, 0x41);

float dh(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float dfbm(vec2 p) {
  return vnoise(p) * 0.5 + vnoise(p * 2.03) * 0.25 + vnoise(p * 4.1) * 0.125 + vnoise(p * 8.3) * 0.0625;
}
// 1 on a panel face, falling to 0 in the seam.
float panel(vec2 q, vec2 size, vec2 off, float bevel) {
  vec2 c = mod(q + off, size);
  vec2 e = min(c, size - c);
  return smoothstep(0.0, bevel, min(e.x, e.y));
}
float hexd(vec2 p) {
  p = abs(p);
  return max(0.8660254 * p.x + 0.5 * p.y, p.y);
}
float ringAt(float r, float r0, float w) { return 1.0 - smoothstep(w, 1.7 * w + 0.002, abs(r - r0)); }
float boxd(vec2 p, vec2 c, vec2 hs, float rad) {
  vec2 q = abs(p - c) - hs + rad;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - rad;
}
bool glyphBit(int g, int col, int row) { return ((kFont[g * 5 + col] >> row) & 1) != 0; }

// Made-up 3 x 5 dot glyphs in cells 0.78 as wide as high; p in units of the cell height.
float fakeText(vec2 p, float seed) {
  vec2 cell = vec2(floor(p.x / 0.78), 0.0);
  vec2 f = vec2(fract(p.x / 0.78), p.y);
  if (p.y < 0.0 || p.y > 1.0 || dh(cell + seed) < 0.14) return 0.0;
  vec2 dot5 = floor(vec2(f.x * 4.0, f.y * 6.0));
  if (dot5.x > 2.0 || dot5.y > 4.0) return 0.0;
  return dh(cell * 7.0 + dot5 + seed * 3.0) >= 0.42 ? 1.0 : 0.0;
}

vec3 themeA(int t) {
  if (t == 21) return vec3(1.0, 0.32, 0.25);
  if (t == 22) return vec3(1.0, 0.60, 0.15);
  if (t == 23) return vec3(0.35, 1.0, 0.50);
  if (t == 24) return vec3(0.55, 0.70, 1.0);
  if (t == 25) return vec3(0.40, 0.90, 1.0);
  if (t == 26) return vec3(0.85, 0.50, 1.0);
  if (t == 27) return vec3(0.60, 0.62, 1.0);
  if (t == 28) return vec3(0.30, 1.0, 0.60);
  if (t == 29) return vec3(0.40, 1.0, 0.90);
  return vec3(0.35, 0.65, 1.0);
}
vec3 themeB(int t) {
  if (t == 21) return vec3(1.0, 0.70, 0.25);
  if (t == 22) return vec3(0.30, 0.80, 1.0);
  if (t == 23) return vec3(0.65, 0.45, 1.0);
  if (t == 24) return vec3(1.0, 0.85, 0.30);
  if (t == 25) return vec3(1.0, 0.60, 0.90);
  if (t == 26) return vec3(0.40, 1.0, 0.80);
  if (t == 27) return vec3(1.0, 0.72, 0.42);
  if (t == 28) return vec3(1.0, 0.32, 0.25);
  if (t == 29) return vec3(1.0, 0.50, 0.70);
  return vec3(1.0, 0.75, 0.30);
}

// A themed screen: uv 0..1, aspect, seed.
vec3 themed(int t, vec2 uv, float aspect, float seed) {
  vec3 A = themeA(t), B = themeB(t), C = mix(A, vec3(1.0), 0.55);
  vec2 p = vec2(uv.x * aspect, uv.y);
  float px = 1.5 * fwidth(p.y) + 1e-4;
  vec3 col = vec3(0.006, 0.010, 0.022);
  vec2 g = abs(fract(p * 12.0) - 0.5);
  col += A * 0.035 * (1.0 - smoothstep(0.0, 0.06, min(g.x, g.y)));
  float rail = 1.0 - smoothstep(-px, px, boxd(p, vec2(0.05, 0.47), vec2(0.03, 0.41), 0.01));
  float head = 1.0 - smoothstep(-px, px, boxd(p, vec2(0.30, 0.925), vec2(0.28, 0.035), 0.01));
  col = mix(col, A * 0.85, max(rail, head));
  for (int i = 0; i < 5; ++i) {
    float y = 0.16 + 0.13 * float(i);
    float pill = 1.0 - smoothstep(-px, px, boxd(p, vec2(0.05, y), vec2(0.022, 0.045), 0.02));
    float dim = dh(vec2(float(i) + seed, floor(uTime * 0.7))) > 0.7 ? 0.35 : 1.0;
    col = mix(col, ((i & 1) == 0 ? B : C) * dim, pill);
  }
  // Title in black on the header and a second run in B after it.
  float title = fakeText((p - vec2(0.04, 0.905)) / 0.04, seed) * step(p.x, 0.04 + 9.0 * 0.78 * 0.04);
  col = mix(col, vec3(0.0), title * head);
  col = mix(col, B, fakeText((p - vec2(0.62, 0.905)) / 0.04, seed + 5.0) * step(p.x, aspect - 0.05));
  // Footer line.
  col = mix(col, A * 0.6, (1.0 - smoothstep(0.0, px, abs(p.y - 0.04))) * step(0.13, p.x) * step(p.x, aspect - 0.04));
  // Content area: main graphic left, read-out bars right.
  vec2 c0 = vec2(0.13, 0.08), cs = vec2(aspect - 0.17, 0.76);
  float split = aspect > 1.6 ? 0.55 : 1.0;
  vec2 mc = c0 + vec2(cs.x * split * 0.5, cs.y * 0.5);
  vec2 q = p - mc;
  float r = length(q), ang = atan(q.x, q.y);
  float m = 0.0;
  if (t == 21) {
    m = ringAt(r, 0.12, 0.004) + ringAt(r, 0.24, 0.004) + ringAt(r, 0.34, 0.004);
    float behind = mod(uTime * 1.6 - ang, 6.2831853);
    m += exp(-2.2 * behind) * step(r, 0.34);
    for (int i = 0; i < 7; ++i) {
      vec2 cp = vec2(dh(vec2(float(i), seed)) - 0.5, dh(vec2(seed, float(i))) - 0.5) * 0.5;
      m += 1.0 - smoothstep(0.008, 0.014, length(q - cp));
    }
  } else if (t == 22) {
    for (int i = 0; i < 9; ++i)
      m += (1.0 - smoothstep(0.0, px, boxd(q, vec2(0.0, -0.32 + 0.08 * float(i)), vec2(0.05, 0.025), 0.005))) *
           (0.5 + 0.5 * sin(uTime * 3.0 - float(i)));
  } else if (t == 23) {
    m = 1.0 - smoothstep(0.0, 0.006, abs(q.y - 0.12 - 0.06 * sin(q.x * 30.0 + uTime * 3.0)));
    m += 1.0 - smoothstep(0.0, 0.006, abs(q.y - 0.02 - 0.04 * sin(q.x * 47.0 - uTime * 2.0)));
    float bar = floor((q.x + 0.3) / 0.025);
    m += step(0.0, bar) * step(bar, 23.0) * step(q.y + 0.3, 0.2 * dh(vec2(bar, floor(uTime * 2.0)))) *
         step(0.2, fract((q.x + 0.3) / 0.025));
  } else if (t == 25) {
    m = ringAt(r, 0.10, 0.003) + ringAt(r, 0.20, 0.003) + ringAt(r, 0.30, 0.003);
    m += 1.0 - smoothstep(0.03, 0.04, r);
    vec2 pl = 0.20 * vec2(sin(uTime * 0.3), cos(uTime * 0.3));
    m += 1.0 - smoothstep(0.015, 0.022, length(q - pl));
  } else if (t == 29) {
    float y = q.y * 20.0 + uTime;
    m = (1.0 - smoothstep(0.0, 0.01, abs(q.x - 0.08 * sin(y)))) + (1.0 - smoothstep(0.0, 0.01, abs(q.x + 0.08 * sin(y))));
    m += step(abs(q.x), 0.08 * abs(sin(y))) * (1.0 - smoothstep(0.0, 0.2, abs(fract(y / 1.5) - 0.5))) * 0.5;
    m *= step(abs(q.y), 0.34);
  } else {
    // Attitude ball, ship profile, scan, columns or top view: a ring with a moving ladder.
    m = ringAt(r, 0.3, 0.005);
    m += (1.0 - smoothstep(0.0, 0.004, abs(fract((q.y + 0.05 * sin(uTime * 0.4)) * 10.0) - 0.5) - 0.47)) *
         step(r, 0.28) * step(abs(q.x), 0.12);
    m += (1.0 - smoothstep(0.0, 0.006, abs(q.y - 0.1 * sin(uTime * 0.5)))) * step(r, 0.28);
  }
  col += mix(A, B, step(0.5, fract(m * 0.5))) * clamp(m, 0.0, 1.0) * step(p.x, c0.x + cs.x * split);
  if (split < 1.0) {
    float bx = c0.x + cs.x * 0.58, bw = cs.x * 0.4;
    for (int i = 0; i < 7; ++i) {
      float by = c0.y + 0.05 + 0.1 * float(i);
      float fill = 0.3 + 0.6 * dh(vec2(float(i), floor(uTime * 0.5) + seed));
      float inBar = step(bx, p.x) * step(p.x, bx + bw * fill) * step(abs(p.y - by), 0.015);
      col = mix(col, (i & 1) == 0 ? A : B, inBar);
      col = mix(col, C, fakeText((p - vec2(bx, by + 0.022)) / 0.025, seed + float(i)) * step(p.x, bx + 0.15));
    }
  }
  return col;
}

// Lamp shadow of the occluder posts for a point and a lamp.
float occShadow(vec3 p, vec3 lamp) {
  float f = 1.0;
  vec2 a = p.xz, b = lamp.xz;
  vec2 ab = b - a;
  float ab2 = max(dot(ab, ab), 1e-8);
  for (int i = 0; i < 24; ++i) {
    if (i >= uNOcc) break;
    vec4 o = uOcc[i];
    if (length(p.xz - o.xy) < o.z + 0.12 && p.y < o.w + 0.06) continue;
    float t = clamp(dot(o.xy - a, ab) / ab2, 0.0, 1.0);
    float d = length(a + ab * t - o.xy);
    float y = mix(p.y, lamp.y, t);
    float cover = (1.0 - smoothstep(0.65 * o.z, 1.35 * o.z + 0.1 * t, d)) * (1.0 - smoothstep(o.w, o.w + 0.3, y));
    f *= 1.0 - 0.8 * cover;
  }
  return f;
}

vec3 deckShade(vec3 alb, vec3 p, vec3 n, float sh, float occ, float shine, float gloss) {
  if (uNOcc > 0 && p.y <= 0.35) {
    for (int i = 0; i < 24; ++i) {
      if (i >= uNOcc) break;
      vec4 o = uOcc[i];
      float d = length(p.xz - o.xy);
      if (d > o.z + 0.12) occ *= 1.0 - 0.45 * (1.0 - smoothstep(o.z + 0.12, o.z + 0.7, d));
    }
  }
  if (uWallB > 0 && p.y <= 0.4) {
    vec2 base = floor(p.xz);
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) {
        vec2 tl = base + vec2(float(i), float(j));
        bool wall = tl.x < 0.0 || tl.y < 0.0 || tl.x > float(uWallB - 1) || tl.y > float(uWallB - 1);
        if (!wall) wall = texelFetch(uWallTex, ivec2(tl), 0).r < 0.5;
        if (wall) {
          vec2 dd = max(max(tl - p.xz, p.xz - (tl + 1.0)), 0.0);
          occ *= 1.0 - 0.38 * (1.0 - smoothstep(0.0, 0.7, length(dd)));
        }
      }
  }
  vec3 L = uLightDir;
  vec3 v = normalize(uEye - p);
  vec3 hv = normalize(L + v);
  float ndl = max(dot(n, L), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, 0.5 * n.y + 0.5);
  vec3 col = alb * (uLightCol * ndl * sh + amb * occ) +
             uLightCol * pow(max(dot(n, hv), 0.0), gloss) * shine * (gloss + 8.0) / 25.0 * ndl * sh;
  vec3 lamps = vec3(0.0), spec = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= uNLamp) break;
    vec3 l = uLamp[i].xyz - p;
    float d2 = dot(l, l);
    vec3 dir = l * inversesqrt(max(d2, 1e-12));
    float fall = 1.0 - smoothstep(25.0, 90.0, d2);
    float pool = 0.50 + 0.50 * smoothstep(0.15, 0.80, dir.y);
    float s = (uNOcc > 0 && d2 < 60.0) ? occShadow(p, uLamp[i].xyz) : 1.0;
    lamps += uLampCol * (1.0 / (1.0 + 0.40 * d2)) * fall * pool * s * (0.2 + 0.8 * max(dot(n, dir), 0.0));
    vec3 h2 = normalize(dir + v);
    spec += uLampCol * (1.0 / (1.0 + 0.45 * d2)) * fall * pow(max(dot(n, h2), 0.0), gloss) * (gloss + 8.0) / 25.0 *
            max(dot(n, dir), 0.0);
  }
  col += alb * lamps * 4.2 * occ;
  col += spec * shine * 2.0;
  return col;
}

vec3 haze(vec3 col, vec3 p) {
  vec3 ray = p - uEye;
  float dist = length(ray);
  vec3 rd = ray / max(dist, 1e-6);
  float f = 1.0 - exp(-0.022 * dist);
  float glow = 0.0;
  for (int i = 0; i < 8; ++i) {
    if (i >= uNLamp) break;
    float t = clamp(dot(uLamp[i].xyz - uEye, rd), 0.0, dist);
    vec3 c = uEye + rd * t - uLamp[i].xyz;
    glow += 1.0 / (1.0 + 5.0 * dot(c, c));
  }
  return mix(col, vec3(0.03, 0.04, 0.09), 0.30 * f) + uLampCol * glow * (0.010 + 0.0035 * min(dist, 12.0)) * 0.9;
}

// Stars and nebula seen through a hull window.
vec3 space(vec3 d) {
  vec2 g = vec2(atan(d.z, d.x), d.y) * 420.0;
  vec2 cell = floor(g);
  float h = dh(cell);
  vec3 c = vec3(0.003, 0.004, 0.007);
  if (h > 0.992) c += vec3(2.0 * (0.4 + 0.6 * dh(cell + 3.1)));
  c += vec3(0.025, 0.02, 0.04) * vnoise(d.xz * 3.0 + d.y) * vnoise(d.xy * 5.0 + 1.7);
  c += vec3(0.02, 0.022, 0.026) * (1.0 - abs(d.y));
  return c;
}

// Live console faces (screens 0, 1, 2) at p metres from the panel centre.
float consoleFace(int kind, vec2 p, out float blink) {
  float r = length(p), ang = atan(p.x, p.y);
  float face = 0.0;
  blink = 0.0;
  if (kind == 0) {
    face += ringAt(r, 0.20, 0.004) * 0.9;
    float tick = abs(fract((ang + 0.15 * uTime) / 0.2618) - 0.5);
    face += (1.0 - smoothstep(0.03, 0.06, tick)) * step(0.20, r) * step(r, 0.235) * 0.8;
    if (r < 0.185) {
      float tilt = 0.15 * sin(uTime * 0.3);
      float hz = p.y - p.x * tilt;
      face += (1.0 - smoothstep(0.002, 0.006, abs(hz))) * 0.9 + step(0.0, hz) * 0.10;
    }
    face += step(max(abs(p.x), abs(p.y)), 0.03) * step(min(abs(p.x), abs(p.y)), 0.003);
    face += step(0.31, abs(p.x)) * step(abs(p.x), 0.36) * step(abs(p.y), 0.1 + 0.05 * sin(uTime)) * 0.6;
  } else if (kind == 1) {
    face += ringAt(r, 0.08, 0.003) * 0.5 + ringAt(r, 0.16, 0.003) * 0.5 + ringAt(r, 0.24, 0.004) * 0.9;
    face += step(r, 0.24) * step(min(abs(p.x), abs(p.y)), 0.002) * 0.35;
    float behind = mod(uTime * 1.2 - ang, 6.2831853);
    face += exp(-2.2 * behind) * step(r, 0.24);
    vec2 cell = floor(p * 16.0);
    if (dh(cell) > 0.965 && r < 0.24) face += exp(-0.7 * behind) * 1.6;
    face += step(0.31, abs(p.x)) * step(abs(p.x), 0.36) * step(abs(p.y), 0.15) *
            step(0.5, dh(vec2(floor(uTime * 1.5), sign(p.x))));
  } else {
    float w1 = 0.04 * sin(p.x * 40.0 + uTime * 3.0) + 0.025 * sin(p.x * 97.0 - uTime * 5.0);
    face += (1.0 - smoothstep(0.002, 0.006, abs(p.y - 0.09 - w1))) * step(abs(p.x), 0.35);
    float bar = floor((p.x + 0.35) / (0.7 / 24.0));
    float lv = dh(vec2(bar, floor(uTime * 1.8)));
    face += step(0.0, bar) * step(bar, 23.0) * step(-0.16, p.y) * step(p.y, -0.16 + 0.12 * lv) *
            step(0.2, fract((p.x + 0.35) / (0.7 / 24.0)));
    face += (1.0 - smoothstep(0.001, 0.004, abs(p.y + 0.18))) * step(abs(p.x), 0.35);
  }
  blink = step(0.97, dh(vec2(floor(p.x * 10.0), floor(p.y * 16.0)) + floor(1.5 * uTime)));
  return clamp(face, 0.0, 1.5);
}

void main() {
  vec3 n = normalize(vNrm + vec3(0.0, 1e-6, 0.0));
  vec3 tint = clamp(vCol, 0.0, 1.0);
  vec3 alb = pow(tint, vec3(2.2));
  vec3 emit = vec3(0.0);
  float shine = 0.25, gloss = 40.0, occ = 1.0;
  float mat = floor(vUV.x + 0.5), prm = vUV.y;
  vec3 p = vPos;
  bool facesX = abs(n.x) > abs(n.z);
  float u = facesX ? p.z : p.x, v = p.y;
  vec3 T = facesX ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0), B = vec3(0.0, 1.0, 0.0);

  // Walls between the camera and the character are cut away.
  if (uCut.w > 0.5 && (mat == 1.0 || mat == 2.0 || mat == 3.0 || mat == 5.0 || (mat == 4.0 && prm > 4.5)) &&
      v > 0.7) {
    vec2 c = uEye.xz - uCut.xz;
    float L = length(c);
    if (L > 0.01) {
      vec2 rel = p.xz - uCut.xz;
      float along = dot(rel, c) / L, side = abs(rel.x * c.y - rel.y * c.x) / L;
      if (along > 0.45 && along < L && side < 3.5 + 0.35 * along) discard;
    }
  }
  float grime = dfbm(p.xz * 1.7 + 0.6 * v);
  bool pads = false;

  if (mat == 0.0) {
    vec2 q = p.xz;
    float pan = panel(q, vec2(1.0), vec2(0.0), 0.02);
    float var = dh(floor(q)) * 0.18 - 0.09;
    float weave = vnoise(q * 60.0) * 0.5 + vnoise(q * 17.0) * 0.5;
    vec3 base = vec3(0.07, 0.075, 0.15) * (1.0 + var) * (0.80 + 0.40 * weave);
    alb = pow(base, vec3(2.2)) * 1.5 * (1.0 - 0.45 * (1.0 - pan));
    float ha = panel(q + vec2(0.006, 0.0), vec2(1.0), vec2(0.0), 0.02);
    float hb = panel(q + vec2(0.0, 0.006), vec2(1.0), vec2(0.0), 0.02);
    n = normalize(n - (vec3(1.0, 0.0, 0.0) * (ha - pan) + vec3(0.0, 0.0, 1.0) * (hb - pan)) * 0.15);
    shine = 0.06;
    gloss = 14.0;
    pads = true;
  } else if (mat == 1.0 || mat == 5.0) {
    bool hull = mat == 5.0;
    if (hull && v > 0.9 && v < 1.75) {
      float fu = fract(u * 0.5);
      if (fu > 0.12 && fu < 0.88) {
        oColor = vec4(space(normalize(p - uEye)), 1.0);
        return;
      }
    }
    vec2 q = vec2(u, v - 0.30);
    float pan = panel(q, vec2(1.0, 0.96), vec2(0.5, 0.0), 0.025);
    vec2 pid = floor((q + vec2(0.5, 0.0)) / vec2(1.0, 0.96));
    float kick = v < 0.30 ? 1.0 : 0.0;
    vec3 c;
    float meanT = max((tint.r + tint.g + tint.b) / 3.0, 0.05);
    if (kick > 0.5) {
      c = vec3(0.10, 0.10, 0.115);
      pan = 1.0;
    } else if (v > 2.22) {
      c = vec3(0.14, 0.145, 0.16);
      pan = 1.0;
    } else {
      c = vec3(0.36, 0.37, 0.40) * mix(vec3(1.0), tint / meanT, 0.12) * (0.94 + 0.08 * dh(pid));
      vec2 f = mod(q + vec2(0.5, 0.0), vec2(1.0, 0.96));
      vec2 corner = min(f, vec2(1.0, 0.96) - f) - 0.045;
      float sd = length(corner);
      if (sd < 0.013) c = mix(c, vec3(0.30), 1.0 - smoothstep(0.008, 0.013, sd));
      float r = dh(pid + 17.0);
      if (!hull && r > 0.86 && v > 0.08 + 0.30 && v < 0.30 + 0.30 && abs(f.x - 0.5) < 0.30) {
        c *= mix(0.35, 0.65, step(0.5, fract(v * 28.0)));
        occ *= 0.8;
      } else if (!hull && r < 0.03 && abs(f.x - 0.5) < 0.12 && abs(v - 0.62 - 0.30) < 0.05) {
        c = vec3(0.55, 0.50, 0.30);
      } else if (!hull && r > 0.40 && r < 0.50) {
        vec2 hp = vec2(f.x - 0.5, v - 1.22);
        float hd = hexd(hp);
        if (hd < 0.27 / 0.8) {
          if (hd < 0.19 / 0.8) {
            c = vec3(0.03, 0.035, 0.04);
            float row = floor(hp.y * 40.0);
            float lit = step(0.5, dh(vec2(row, floor(uTime / 2.0)))) * step(0.4, fract(hp.y * 40.0));
            emit += vec3(0.25, 0.9, 0.55) * (0.05 + 0.22 * lit);
          } else {
            c = vec3(0.80, 0.34, 0.06);
            emit += vec3(0.9, 0.35, 0.05) * 0.12;
          }
        }
      }
    }
    if (hull) {
      float fu = fract(u * 0.5);
      if (v > 0.82 && v < 1.83 && fu > 0.06 && fu < 0.94) {
        c = vec3(0.025);
        kick = 1.0;
      }
    }
    float dirt = smoothstep(0.9, 0.0, v) * (0.35 + 0.4 * grime) + 0.12 * smoothstep(0.62, 0.9, dfbm(vec2(3.0 * u, 0.4 * v)));
    alb = pow(c, vec3(2.2)) * (1.0 - 0.55 * (1.0 - pan)) * (1.0 - 0.45 * dirt);
    if (kick < 0.5 && v <= 2.22) {
      float ha = panel(q + vec2(0.006, 0.0), vec2(1.0, 0.96), vec2(0.5, 0.0), 0.025);
      float hb = panel(q + vec2(0.0, 0.006), vec2(1.0, 0.96), vec2(0.5, 0.0), 0.025);
      n = normalize(n - (T * (ha - pan) + B * (hb - pan)) * 0.6);
    }
    occ *= mix(0.55, 1.0, smoothstep(0.0, 0.35, v)) * mix(0.7, 1.0, smoothstep(2.6, 2.35, v));
    shine = mix(0.30, 0.45, kick);
    gloss = mix(36.0, 60.0, kick);
    if (abs(n.y) < 0.5) {
      emit += vec3(0.20, 0.45, 1.0) * 0.9 * (1.0 - smoothstep(0.006, 0.012, abs(v - 0.31)));
      emit += vec3(0.75, 0.80, 1.0) * 0.35 * (1.0 - smoothstep(0.006, 0.012, abs(v - 2.30)));
    }
    if (hull) shine = 0.6;
  } else if (mat == 2.0) {
    alb = pow(vec3(0.34, 0.35, 0.38), vec3(2.2)) * 1.4 * (0.85 + 0.15 * vnoise(p.xz * 18.0));
    shine = 0.5;
    gloss = 50.0;
  } else if (mat == 3.0) {
    int deckNo = int(floor(prm * 0.5 + 0.001));
    bool lift = mod(floor(prm + 0.5), 2.0) > 0.5;
    vec3 c = (lift ? vec3(0.08, 0.30, 0.48) : vec3(0.05, 0.10, 0.36)) * (0.88 + 0.12 * vnoise(vec2(2.0 * u, 60.0 * v)));
    float groove = 1.0 - 0.45 * (1.0 - smoothstep(0.0, 0.025, abs(fract(v / 0.4 + 0.5) - 0.5) * 0.4));
    vec3 yellow = vec3(0.86, 0.74, 0.08);
    float fu = fract(u) - 0.5;
    if (v < 0.04 || (v > 2.20 && v < 2.23)) c = vec3(0.62, 0.54, 0.05);
    vec2 aq = abs(vec2(fu, v - 1.45));
    float along = max(aq.x, aq.y), across = min(aq.x, aq.y);
    float arrow = step(along, 0.17) * step(across, 0.018) + step(0.12, along) * step(along, 0.19) *
                  step(across, (0.19 - along) * 0.9);
    arrow = clamp(arrow, 0.0, 1.0);
    // "DECK n" sign: 2 cm pixels, 6-pixel glyph cells, 35 pixels wide, top row 1.94 up.
    float signLit = 0.0;
    float sx = fu / 0.02 + 17.5, sy = (1.94 - v) / 0.02;
    if (sx >= 0.0 && sx < 35.0 && sy >= 0.0 && sy < 7.0) {
      int cell = int(sx) / 6, colI = int(sx) - cell * 6, row = int(sy);
      if (colI < 5 && cell != 4) {
        int g = cell == 0 ? 10 : cell == 1 ? 11 : cell == 2 ? 12 : cell == 3 ? 13 : deckNo - (deckNo / 10) * 10;
        if (glyphBit(g, colI, row)) signLit = 1.0;
      }
    }
    alb = pow(c, vec3(2.2)) * 3.0 * groove * (1.0 - 0.3 * smoothstep(0.6, 0.0, v));
    alb = mix(alb, pow(yellow, vec3(2.2)), max(arrow, signLit));
    float ue = u - floor(u + 0.5);
    float lamp = 1.0 - smoothstep(0.02, 0.035, length(vec2(ue * 3.0, v - 2.08)));
    emit += (lift ? vec3(0.3, 0.6, 1.0) : vec3(0.35, 1.0, 0.45)) * 1.6 * lamp;
    emit += vec3(0.6, 0.5, 0.05) * 0.10 * max(arrow, signLit) + c * 0.03;
    shine = 0.55;
    gloss = 70.0;
  } else if (mat == 4.0) {
    alb *= 0.85 + 0.15 * vnoise(p.xz * 40.0 + 20.0 * v);
    float e = smoothstep(0.80, 0.95, dfbm(p.xz * 18.0 + 9.0 * v));
    alb = mix(alb, vec3(0.30), 0.5 * e);
    shine = 0.45 + 0.3 * e;
    gloss = 65.0;
  } else if (mat == 6.0) {
    vec2 q = p.xz;
    float w = vnoise(q * 22.0) * 0.5 + vnoise(q * 70.0) * 0.5;
    alb = prm > 1.5 ? pow(vec3(0.24, 0.20, 0.52), vec3(2.2)) * 1.6 * (0.85 + 0.30 * w)
                    : pow(vec3(0.075, 0.07, 0.24), vec3(2.2)) * 1.9 * (0.80 + 0.40 * w);
    shine = 0.03;
    gloss = 6.0;
    pads = prm < 0.5;
  } else if (mat == 7.0) {
    vec2 q = p.xz;
    float c = prm < 0.5 ? fract(p.z) : fract(p.x);
    float runner = abs(c - 0.5) <= 0.22 ? 1.0 : 0.0;
    vec3 base;
    if (runner > 0.5) {
      base = vec3(0.075, 0.085, 0.20) * (0.85 + 0.3 * vnoise(q * 30.0));
    } else {
      vec2 dq = vec2(q.x + q.y, q.x - q.y) * 0.70710678 * 9.0;
      vec2 fq = abs(fract(dq) - 0.5);
      float diamond = 1.0 - smoothstep(0.05, 0.15, abs(fq.x - fq.y) + 0.3 * (1.0 - step(max(fq.x, fq.y), 0.35)));
      base = vec3(0.32, 0.325, 0.35) * (0.8 + 0.3 * dfbm(q * 5.0)) * (1.0 - 0.2 * diamond);
      n = normalize(n + vec3(fq.x - 0.25, 0.0, fq.y - 0.25) * 0.2 * diamond);
    }
    alb = pow(base, vec3(2.2)) * 2.4;
    if (abs(abs(c - 0.5) - 0.205) <= 0.012) alb = pow(vec3(0.70, 0.60, 0.06), vec3(2.2));
    occ *= mix(0.65, 1.0, smoothstep(0.0, 0.12, min(c, 1.0 - c)));
    shine = mix(0.55, 0.05, runner);
    gloss = mix(55.0, 8.0, runner);
  } else if (mat == 8.0) {
    alb *= 0.8 + 0.2 * vnoise(p.xz * 50.0 + 30.0 * v);
    shine = 0.05;
    gloss = 8.0;
  } else if (mat == 9.0) {
    alb = vec3(0.01);
    shine = 1.0;
    gloss = 160.0;
    bool flatFace = abs(n.y) > 0.7;
    float w = flatFace ? (facesX ? p.x : p.z) : v;
    if (flatFace) u = facesX ? p.z : p.x;
    vec3 sc = prm < 0.5 ? vec3(0.30, 0.62, 0.85)
                        : prm < 1.5 ? vec3(0.85, 0.40, 0.28) : prm < 2.5 ? vec3(0.40, 0.80, 0.52) : vec3(0.88, 0.68, 0.34);
    float scan = 0.97 + 0.03 * sin(400.0 * v);
    if (prm > 19.5) {
      int theme = int(floor(prm + 0.5));
      float seed = floor(vCol.b / 10.0);
      float aspect = vCol.b - 10.0 * seed;
      vec3 t = themed(theme, vCol.rg, max(aspect, 0.5), seed);
      alb = vec3(0.0);
      emit = pow(max(t, 0.0), vec3(1.15)) * 1.7;
      shine = 0.04;
      gloss = 40.0;
    } else if (prm < 2.5) {
      vec2 fp = vec2(fract(u) - 0.5, flatFace ? (fract(w) - 0.5) * 0.48 : v - 1.295);
      float bl;
      float face = consoleFace(prm < 0.5 ? 0 : prm < 1.5 ? 1 : 2, fp, bl);
      emit = sc * (0.05 + 0.9 * face + 0.04 * bl) * scan;
    } else if (prm < 3.5) {
      vec2 q = vec2(3.0 * u, 16.0 * (w + v));
      float row = floor(q.y);
      float fill = 0.25 + 0.7 * dh(vec2(row, floor(0.3 * uTime + 0.13 * row)));
      float lit = step(fract(q.x), fill) * step(0.35, fract(q.y)) * step(0.2, dh(vec2(row, 3.0)));
      float blink = step(0.97, dh(vec2(floor(10.0 * u), q.y) + floor(1.5 * uTime)));
      emit = sc * (0.04 + 0.32 * lit + 0.35 * blink) * scan;
    } else if (prm < 4.5) {
      vec2 cell = floor(vec2(30.0 * u + 1.5 * uTime, 30.0 * v));
      float h = dh(cell);
      emit = vec3(0.01, 0.015, 0.03) + vec3(0.10, 0.07, 0.22) * dfbm(vec2(1.2 * u + 3.0, 1.2 * v + 3.0)) * 1.3;
      if (h > 0.985) emit += vec3(2.2 * (0.5 + 0.5 * dh(cell + 1.3)));
    } else if (prm < 5.5) {
      vec3 tg = flatFace ? vec3(1.0, 0.0, 0.0) : normalize(cross(vec3(0.0, 1.0, 0.0), n));
      vec2 sp = flatFace ? p.xz : vec2(dot(p, tg), v);
      float row = floor(sp.y * 15.0);
      float segI = floor(sp.x * 5.0 + row * 0.37);
      float hs = dh(vec2(segI, row));
      float fy = fract(sp.y * 15.0);
      float bar = step(0.28, hs) * step(0.18, fy) * step(fy, 0.86);
      float k = floor(dh(vec2(row, segI) + 7.0) * 5.0);
      vec3 rc = k < 1.0 ? vec3(0.25, 1.0, 0.45) : k < 2.0 ? vec3(0.30, 0.80, 1.0) : k < 3.0 ? vec3(1.0, 0.85, 0.25)
              : k < 4.0 ? vec3(1.0, 0.35, 0.30) : vec3(0.80, 0.50, 1.0);
      float blink = step(0.96, dh(vec2(segI, row) + floor(1.2 * uTime)));
      emit = rc * (0.04 + 0.5 * bar * (0.85 + 0.5 * blink)) * scan;
    } else if (prm < 6.5) {
      emit = vec3(0.30, 1.0, 0.35) * 1.5;
    } else if (prm < 7.5) {
      emit = vec3(1.0, 0.62, 0.12) * 1.5;
    } else if (prm < 8.5) {
      emit = vec3(1.0, 0.18, 0.12) * 1.5;
    } else if (prm < 9.5) {
      emit = vec3(0.25, 0.55, 1.0) * 1.5;
    } else if (prm < 10.5) {
      emit = vec3(1.0, 0.97, 0.90) * 2.2;
    } else {
      emit = vec3(0.35, 0.60, 1.0) * 0.55;
    }
  } else if (mat == 10.0) {
    float r = length(fract(p.xz) - 0.5);
    alb = vec3(pow(0.35, 2.2)) * (0.8 + 0.2 * step(0.5, fract(30.0 * r)));
    if (n.y > 0.5) {
      float ring = smoothstep(0.01, 0.0, abs(r - 0.34) - 0.01) * 0.5 + 0.5 * (1.0 - smoothstep(0.01, 0.025, abs(r - 0.34)));
      emit += vec3(0.45, 0.70, 0.95) * (0.7 + 0.3 * sin(2.0 * uTime)) * ring;
    }
    shine = 0.7;
    gloss = 80.0;
  } else if (mat == 13.0) {
    vec2 q = p.xz;
    vec2 f = fract(q) - 0.5;
    float seam = step(0.5 - 0.015, max(abs(f.x), abs(f.y)));
    alb = pow(vec3(0.17, 0.17, 0.20), vec3(2.2)) * (1.0 - 0.5 * seam);
    shine = 0.1;
    if (prm > 1.5) {
      float r = length(f);
      if (r < 0.13) {
        emit += vec3(0.95, 0.92, 0.85) * 1.6 * (1.0 - smoothstep(0.10, 0.13, r));
        alb *= 0.3;
      }
    } else if (prm > 0.5) {
      if (abs(f.x) <= 0.36 && abs(f.y) <= 0.16) {
        emit += vec3(1.0, 0.95, 0.86) * 2.4;
      } else if (abs(f.x) <= 0.40 && abs(f.y) <= 0.20) {
        alb *= 0.2;
      }
    } else if (dh(floor(q)) > 0.8 && max(abs(f.x), abs(f.y)) < 0.25) {
      alb *= mix(0.3, 0.8, step(0.5, fract(f.x * 20.0)));
    }
  } else if (mat == 12.0) {
    alb = vec3(0.02);
    shine = 0.05;
  } else {
    alb = vec3(0.28, 0.32, 0.34);
    emit = vec3(0.02, 0.03, 0.035);
    shine = 0.8;
    gloss = 140.0;
  }

  if (pads) {
    vec2 tl = floor(p.xz);
    if (mod(tl.x, 3.0) == 1.0 && mod(tl.y, 3.0) == 1.0) {
      vec2 q = fract(p.xz) - 0.5;
      float hd = hexd(q);
      float rim = (1.0 - smoothstep(0.385, 0.40, hd)) * smoothstep(0.31, 0.325, hd);
      float plate = 1.0 - smoothstep(0.31, 0.325, hd);
      float stud = 0.0;
      vec2 st[4] = vec2[4](vec2(0.15, 0.0), vec2(-0.15, 0.0), vec2(0.0, 0.13), vec2(0.0, -0.13));
      for (int i = 0; i < 4; ++i) {
        vec2 dq = abs(q - st[i]);
        stud = max(stud, 1.0 - smoothstep(0.045, 0.06, dq.x + dq.y));
      }
      stud *= plate;
      alb = mix(alb, pow(vec3(0.13, 0.13, 0.14), vec3(2.2)) * 2.2, plate);
      alb = mix(alb, pow(vec3(0.80, 0.70, 0.07), vec3(2.2)), rim);
      alb = mix(alb, vec3(0.002 * 0.9), stud);
      emit += vec3(0.8, 0.65, 0.05) * 0.05 * rim;
      shine = mix(shine, 0.45, plate);
      gloss = mix(gloss, 40.0, plate);
    }
  }

  float sh = shadowAt(p, n, 0.03);
  vec3 col = deckShade(alb, p, n, sh, occ, shine, gloss) + emit;
  oColor = vec4(haze(col, p), 1.0);
}
)";

}  // namespace render
