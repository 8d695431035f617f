/*
 * Loads a star catalogue into parallel vectors, draws it as glowing points around an orbit camera,
 * and serves picking, name search and labels from the same data. Init must run first: it reads the
 * file, builds the program and fills the star buffer once. Input changes only the camera; Draw
 * turns that into viewProj and stores it with the frame size. Click and Labels project through the
 * stored matrix, so they agree with the last drawn frame.
 */
#include "render/space/StarMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Catalogue.h"
#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/space/SpaceMath.h"
#include "rhi/Device.h"

namespace render {

namespace {

struct StarVertex {
  float x, y, z;
  float r, g, b, size;
};
// MakeGeometry hardcodes the byte offsets 0 and 12, and seven floats give 28; padding or a new
// field has to stop the build here.
static_assert(sizeof(StarVertex) == 28);

struct Look {
  float r, g, b, size;
};
constexpr Look kGrey{0.90f, 0.90f, 0.90f, 1.4f};
// Colour and point size by the class token's first letter, A to O.
constexpr Look kLooks[15] = {
    {0.85f, 0.90f, 1.00f, 2.6f},  // A
    {0.65f, 0.75f, 1.00f, 3.2f},  // B
    kGrey,                        // C
    {0.85f, 0.85f, 0.95f, 1.4f},  // D
    kGrey,                        // E
    {1.00f, 0.97f, 0.88f, 2.0f},  // F
    {1.00f, 0.90f, 0.62f, 2.0f},  // G
    kGrey,                        // H
    kGrey,                        // I
    kGrey,                        // J
    {1.00f, 0.72f, 0.42f, 1.7f},  // K
    kGrey,                        // L
    {1.00f, 0.50f, 0.35f, 1.4f},  // M
    kGrey,                        // N
    {0.55f, 0.65f, 1.00f, 3.2f},  // O
};

constexpr std::size_t kLabelCount = 18;

// ASCII case folding of one byte; other bytes stay.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Only the first byte counts: "g2" becomes 'G', index 6. An empty class or a first byte outside A
// to O gets kGrey, so the table is not read past its 15 entries.
Look LookOf(const std::string& spectral) {
  if (spectral.empty()) return kGrey;
  const unsigned char c = Upper(static_cast<unsigned char>(spectral[0]));
  return c >= 'A' && c <= 'O' ? kLooks[c - 'A'] : kGrey;
}

// Point size shrinks with clip w, floored at 0.5 to keep the quotient finite near the eye. Below
// 1.5 pixels a star is dimmed instead of shrunk further: size 2.0 at uScale 30 and w 60 gives s =
// 1.0, drawn 1.5 pixels wide with alpha 0.67.
const char* kStarVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aCol;
uniform mat4 uVP;
uniform vec3 uCenter;
uniform float uScale;
out vec4 vCol;
void main() {
  vec4 clip = uVP * vec4(aPos - uCenter, 1.0);
  gl_Position = clip;
  float s = aCol.w * uScale / max(clip.w, 0.5);
  gl_PointSize = clamp(s, 1.5, 14.0);
  vCol = vec4(aCol.rgb, clamp(s / 1.5, 0.04, 1.0));
}
)";

// Draw blends One + One, so the falloff has to be multiplied into the colour itself. Lines return
// early because gl_PointCoord has a meaning only for points.
const char* kStarFS = R"(#version 330 core
in vec4 vCol;
uniform int uLines;
out vec4 oCol;
void main() {
  if (uLines == 1) {
    oCol = vec4(vCol.rgb, 1.0);
    return;
  }
  vec2 q = gl_PointCoord * 2.0 - 1.0;
  float r2 = dot(q, q);
  if (r2 > 1.0) discard;
  float a = exp(-3.5 * r2) * vCol.a;
  oCol = vec4(vCol.rgb * a * 2.2, 1.0);
}
)";

std::uint32_t MakeGeometry(std::uint32_t buffer) {
  const rhi::Attrib attribs[2] = {{0, 3, 0, 0}, {1, 4, 0, 12}};
  const rhi::Slot slot{static_cast<int>(sizeof(StarVertex)), 0};
  const std::uint32_t geo = rhi::g->CreateGeometry(attribs, 2, &slot, 1);
  rhi::g->GeometryBuffer(geo, 0, buffer, 0);
  return geo;
}

// Screen point of catalogue position p (relative to the centre) through vp in a w x h frame; false when the
// clip w is below 0.1.
bool Project(const float vp[16], float px, float py, float pz, int w, int h, float* sx, float* sy) {
  // The matrix is column-major; its depth row is left out because only x, y and w are needed.
  // Pixel y runs downwards: clip y = +w lands on row 0, -w on row h.
  const float cx = vp[0] * px + vp[4] * py + vp[8] * pz + vp[12];
  const float cy = vp[1] * px + vp[5] * py + vp[9] * pz + vp[13];
  const float cw = vp[3] * px + vp[7] * py + vp[11] * pz + vp[15];
  // The negated test also rejects NaN. sx and sy stay unwritten then, so callers must check the
  // result before using them.
  if (!(cw >= 0.1f)) return false;
  *sx = static_cast<float>(w) * (cx / cw * 0.5f + 0.5f);
  *sy = static_cast<float>(h) * (1.0f - (cy / cw * 0.5f + 0.5f));
  return true;
}

}  // namespace

bool StarMap::Init(const std::string& dataDir) {
  std::FILE* f = std::fopen((dataDir + "systems.txt").c_str(), "rb");
  if (!f) {
    core::Log("Star map: no data/systems.txt");
    return false;
  }
  // Has to come before the vertex loop, which takes its data from the vectors filled here. Read
  // appends without clearing.
  Read(f);
  std::fclose(f);
  program = MakeProgram(kStarVS, kStarFS, "star map");
  std::vector<StarVertex> verts;
  verts.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Look l = LookOf(classes[i]);
    verts.push_back(
        {static_cast<float>(xs[i]), static_cast<float>(ys[i]), static_cast<float>(zs[i]), l.r, l.g, l.b, l.size});
  }
  // Filled only here: later changes to the vectors reach Find, Click and Labels but not the drawn
  // stars.
  starBuf = rhi::g->CreateBuffer(verts.size() * sizeof(StarVertex), verts.empty() ? nullptr : verts.data(),
                                 rhi::Usage::Static);
  starGeo = MakeGeometry(starBuf);
  overlayBuf = rhi::g->CreateBuffer(2 * sizeof(StarVertex), nullptr, rhi::Usage::Dynamic);
  overlayGeo = MakeGeometry(overlayBuf);
  core::Log("Star map: %zu systems", ids.size());
  return program != 0;
}

void StarMap::Read(std::FILE* f) {
  // Each star adds one entry to all six vectors, so one index means the same system in each of
  // them; the other methods rely on that.
  core::ReadCatalogue(f, [&](core::CatalogueStar& star) {
    ids.push_back(star.id);
    names.push_back(std::move(star.name));
    classes.push_back(std::move(star.spectral));
    xs.push_back(star.x);
    ys.push_back(star.y);
    zs.push_back(star.z);
  });
}

void StarMap::Input(float dx, float dy, float wheel) {
  yaw += dx * -0.006f;
  // The limit of 1.5 stays just under a right angle (1.5708), so the view direction never becomes
  // parallel to the fixed up vector (0, 1, 0) in Draw.
  pitch = std::clamp(pitch + dy * 0.004f, -1.5f, 1.5f);
  // Only the wheel's sign counts. One step in and one out nearly cancel: 60 goes to 51 and back to
  // 60.18.
  if (wheel != 0) dist = std::clamp(dist * (wheel > 0 ? 0.85f : 1.18f), 1.5f, 3000.0f);
}

double StarMap::SelDist(double x, double y, double z) const {
  if (sel < 0 || sel >= static_cast<int>(xs.size())) return 0;
  const double dx = xs[sel] - x, dy = ys[sel] - y, dz = zs[sel] - z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int StarMap::Find(const std::string& query) const {
  if (query.empty()) return -1;
  std::string q = query;
  for (char& c : q) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
  int best = -1;
  std::size_t bestLen = 9999;
  std::string low;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    // Drops names too short to hold the query, or no shorter than the best hit, before paying for
    // the lower-case copy. Among equal lengths the earlier index wins; "sol" prefers "Sol" to
    // "Solaris" wherever they stand.
    if (n.size() < q.size() || n.size() >= bestLen) continue;
    low = n;
    for (char& c : low) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    if (low.find(q) == std::string::npos) continue;
    best = static_cast<int>(i);
    bestLen = n.size();
  }
  return best;
}

bool StarMap::Click(float mx, float my, int w, int h) {
  if (ids.empty()) return false;
  int best = -1;
  // Squared pixels, 14 * 14, which saves the square root. The comparison is strict: a star exactly
  // 14 pixels off is not picked, and of two equally near the lower index wins.
  float bestD = 196.0f;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    float sx, sy;
    if (!Project(viewProj, static_cast<float>(xs[i] - centre[0]), static_cast<float>(ys[i] - centre[1]),
                 static_cast<float>(zs[i] - centre[2]), w, h, &sx, &sy))
      continue;
    const float dx = sx - mx, dy = sy - my, d = dx * dx + dy * dy;
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  // A miss returns before sel is written, so the old selection stays.
  if (best < 0) return false;
  sel = best;
  return true;
}

void StarMap::Draw(int w, int h, double time, bool haveShip, double sx, double sy, double sz, std::uint32_t destId,
                   std::vector<ScreenLabel>* labels) {
  if (w < 1 || h < 1 || program == 0) return;
  width = w;
  height = h;
  // The eye is relative to centre, as the shader and Project both work on positions minus centre.
  // Yaw 0, pitch 0 and dist 60 put it at (0, 0, 60).
  const Vec3 eye{static_cast<float>(dist * std::cos(pitch) * std::sin(yaw)), static_cast<float>(dist * std::sin(pitch)),
                 static_cast<float>(dist * std::cos(pitch) * std::cos(yaw))};
  const Mat4 view = space::LookAt(eye, Vec3{0, 0, 0}, Vec3{0, 1, 0}, nullptr, nullptr, nullptr);
  const Mat4 proj = space::Perspective(0.45f, static_cast<float>(w) / static_cast<float>(h), 0.05f, 20000.0f);
  const Mat4 vp = proj * view;
  std::copy(vp.m, vp.m + 16, viewProj);

  rhi::Device& d = *rhi::g;
  const float clear[4] = {0.004f, 0.005f, 0.012f, 1.0f};
  d.Clear(clear, true);
  // Adding light gives the same sum in any order, so the stars need neither sorting nor a depth
  // test.
  d.DepthTest(false);
  d.BlendEnable(true);
  d.SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::One);
  d.ProgramPointSize(true);
  d.UseProgram(program);
  const float c[3] = {static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2])};
  d.SetMat4(U(program, "uVP"), viewProj, 1);
  // Scales points with the frame height, 30 at 1080 rows and 60 at 2160, so within the shader's
  // size limits stars keep their share of the picture.
  d.SetFloat(U(program, "uScale"), static_cast<float>(h) * 30.0f / 1080.0f);
  d.SetInt(U(program, "uLines"), 0);
  d.SetVec3(U(program, "uCenter"), c, 1);
  d.BindGeometry(starGeo);
  d.Draw(rhi::Topology::Points, 0, static_cast<int>(ids.size()));

  int dest = -1;
  if (destId != 0)
    for (std::size_t i = 0; i < ids.size() && dest < 0; ++i)
      if (ids[i] == destId) dest = static_cast<int>(i);
  const bool selOk = sel >= 0 && sel < static_cast<int>(ids.size());
  auto at = [&](int i, float r, float g, float b, float size) {
    return StarVertex{static_cast<float>(xs[i]), static_cast<float>(ys[i]), static_cast<float>(zs[i]), r, g, b, size};
  };
  StarVertex marks[3];
  int nMarks = 0;
  const StarVertex ship{static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz), 0, 0, 0, 7};
  if (haveShip) {
    const float pulse = static_cast<float>(0.6 + 0.4 * std::sin(4 * time));
    marks[nMarks] = ship;
    marks[nMarks].r = 0.3f * pulse;
    marks[nMarks].g = 1.0f * pulse;
    marks[nMarks++].b = 0.6f * pulse;
  }
  if (selOk) marks[nMarks++] = at(sel, 1.0f, 0.55f, 0.15f, 8);
  if (dest >= 0) marks[nMarks++] = at(dest, 0.3f, 0.8f, 1.0f, 7);

  d.SetVec3(U(program, "uCenter"), c, 1);
  // The line is drawn before the markers are uploaded because both use overlayBuf, and the next
  // BufferData replaces its content.
  if (haveShip && dest >= 0) {
    StarVertex line[2] = {ship, at(dest, 0.2f, 0.6f, 0.9f, 1.0f)};
    line[0].r = 0.2f;
    line[0].g = 0.6f;
    line[0].b = 0.9f;
    line[0].size = 1.0f;
    d.SetInt(U(program, "uLines"), 1);
    d.BufferData(overlayBuf, sizeof line, line, rhi::Usage::Dynamic);
    d.BindGeometry(overlayGeo);
    d.Draw(rhi::Topology::Lines, 0, 2);
  }
  if (nMarks > 0) {
    d.SetInt(U(program, "uLines"), 0);
    d.BufferData(overlayBuf, nMarks * sizeof(StarVertex), marks, rhi::Usage::Dynamic);
    d.BindGeometry(overlayGeo);
    d.Draw(rhi::Topology::Points, 0, nMarks);
  }
  d.BlendEnable(false);
  d.DepthTest(true);
  d.BindGeometry(0);

  if (labels) Labels(haveShip, sx, sy, sz, destId, *labels);
}

void StarMap::Labels(bool haveShip, double sx, double sy, double sz, std::uint32_t destId,
                     std::vector<ScreenLabel>& labels) const {
  int dest = -1;
  if (destId != 0)
    for (std::size_t i = 0; i < ids.size() && dest < 0; ++i)
      if (ids[i] == destId) dest = static_cast<int>(i);
  const bool selOk = sel >= 0 && sel < static_cast<int>(ids.size());
  auto place = [&](double x, double y, double z, std::string text, bool own) {
    float px, py;
    if (!Project(viewProj, static_cast<float>(x - centre[0]), static_cast<float>(y - centre[1]),
                 static_cast<float>(z - centre[2]), width, height, &px, &py))
      return;
    ScreenLabel l;
    l.x = px;
    l.y = py - 8;
    l.text = std::move(text);
    l.own = own;
    l.distance = 0;
    labels.push_back(std::move(l));
  };

  // The 18 nearest candidates by (squared distance, index), kept sorted in a small array.
  struct Near {
    double d2;
    std::size_t i;
  };
  Near best[kLabelCount];
  std::size_t nBest = 0;
  // Half the camera distance, squared: dist 60 gives a radius of 30 and a limit of 900, so zooming
  // in narrows the labelled region.
  const double limit = 0.25 * static_cast<double>(dist) * static_cast<double>(dist);
  const double cx = centre[0], cy = centre[1], cz = centre[2];
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double dx = xs[i] - cx, dy = ys[i] - cy, dz = zs[i] - cz;
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < limit)) continue;
    if (nBest == kLabelCount && !(d2 < best[kLabelCount - 1].d2)) continue;  // later index loses ties
    // Takes a free slot while there is room, otherwise gives up the farthest entry. The new one
    // then moves forward past strictly farther entries only, so equal distances keep index order.
    std::size_t k = nBest < kLabelCount ? nBest++ : kLabelCount - 1;
    while (k > 0 && best[k - 1].d2 > d2) {
      best[k] = best[k - 1];
      --k;
    }
    best[k] = {d2, i};
  }
  for (std::size_t k = 0; k < nBest; ++k) {
    const int i = static_cast<int>(best[k].i);
    // These two get their own labels below. Their slots are not refilled, so fewer than 18 plain
    // names can remain.
    if (i == dest || (selOk && i == sel)) continue;
    place(xs[i], ys[i], zs[i], names[i], false);
  }
  if (haveShip) place(sx, sy, sz, "our ship", true);
  if (selOk) place(xs[sel], ys[sel], zs[sel], "> " + names[sel], true);
  // When the destination is also selected, only the "> " label appears, instead of two texts at
  // one point.
  if (dest >= 0 && !(selOk && dest == sel)) place(xs[dest], ys[dest], zs[dest], "destination: " + names[dest], true);
}

const std::string& StarMap::SelName() const {
  // Static, so the returned reference stays valid after the call. A reference into names, by
  // contrast, ends when that vector reallocates.
  static const std::string kEmpty;
  return sel >= 0 && sel < static_cast<int>(names.size()) ? names[sel] : kEmpty;
}

const std::string& StarMap::SelSpectral() const {
  static const std::string kEmpty;
  return sel >= 0 && sel < static_cast<int>(classes.size()) ? classes[sel] : kEmpty;
}

}  // namespace render
