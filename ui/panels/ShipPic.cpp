/*
 * Turns a ship class into a small shaded picture on the graphics device. ShipPic finds the class's
 * model number in a table filled once by ReadHulls, loads that model's bytes and has ShipPixels
 * draw them. ShipPixels collects the triangles with Gather, projects them straight along one axis
 * and fills them against a depth buffer on the CPU. Only then is a texture created, and its id is
 * cached. The table and the cache are function statics without a lock, so calls to ShipPic must
 * not overlap.
 */
#include "ui/panels/ShipPic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "rhi/Device.h"

namespace ui {

namespace {

constexpr std::size_t kFileHead = 32;
constexpr std::uint64_t kVertexBytes = 32;
constexpr std::uint64_t kIndexBytes = 4;
constexpr int kPixels = kShipPicSize * kShipPicSize;
constexpr double kSpan = 154.0;  // pixels across the largest size of the bounding box
constexpr double kMid = 80.0;
constexpr double kLast = kShipPicSize - 1;
constexpr double kFar = -1.0e30;
constexpr double kInside = -0.01;  // barycentric slack at a triangle's edges

struct P3 {
  float x = 0, y = 0, z = 0;
};

std::uint32_t U32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
float F32(const std::uint8_t* b) {
  const std::uint32_t w = U32(b);
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// The positions of every part that fits and their indices into the one list (an index outside its part reads as
// the part's first vertex); false without a model or without positions.
bool Gather(const std::uint8_t* b, std::size_t size, std::vector<P3>& pos, std::vector<std::uint32_t>& idx) {
  if (size < kFileHead) return false;
  const bool v2 = std::memcmp(b, "VLM2", 4) == 0;
  if (!v2 && std::memcmp(b, "VLM1", 4) != 0) return false;
  const std::uint32_t parts = U32(b + 4);
  if (parts == 0) return false;
  // The counts are the last eight bytes: at 92 and 96 for VLM2, at 80 and 84 for VLM1.
  const std::uint64_t head = v2 ? 100 : 88;  // ending in the vertex and index counts
  std::uint64_t at = kFileHead;
  for (std::uint32_t p = 0; p < parts; ++p) {
    if (at + head > size) break;
    // Held in 64 bits so the sizes computed from the counts can't overflow. A part that runs past
    // the end stops the loop, and the parts before it are kept.
    const std::uint64_t vertices = U32(b + at + head - 8), indices = U32(b + at + head - 4);
    const std::uint64_t first = at + head, firstIndex = first + kVertexBytes * vertices;
    const std::uint64_t end = firstIndex + kIndexBytes * indices;
    if (end > size) break;
    // Indices are local to a part: with 100 positions already stored, index 5 becomes 105.
    const auto base = static_cast<std::uint32_t>(pos.size());
    for (std::uint64_t v = 0; v < vertices; ++v) {
      const std::uint8_t* q = b + first + kVertexBytes * v;
      pos.push_back({F32(q), F32(q + 4), F32(q + 8)});
    }
    for (std::uint64_t i = 0; i < indices; ++i) {
      const std::uint32_t n = U32(b + firstIndex + kIndexBytes * i);
      idx.push_back(base + (n < vertices ? n : 0));
    }
    at = end;
  }
  return !pos.empty();
}

struct Corner {
  double u = 0, v = 0, d = 0;  // column, row, depth (larger is nearer)
};

}  // namespace

void ReadHulls(const std::string& text, std::map<std::uint32_t, std::uint32_t>& hull) {
  std::size_t i = 0;
  // Reads one number and fails on anything else, at the end of the text or above 32 bits. The
  // limit is tested at each digit, so v itself can't overflow. A pair is stored only when both
  // numbers read: "7 12 8" stores 7 with 12 and drops the 8.
  auto next = [&](std::uint32_t& out) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    std::uint64_t v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (v > UINT32_MAX) return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
  };
  std::uint32_t shipClass = 0, model = 0;
  while (next(shipClass) && next(model)) hull[shipClass] = model;
}

bool ShipPixels(const std::uint8_t* bytes, std::size_t size, int view, std::vector<std::uint8_t>& rgba) {
  std::vector<P3> pos;
  std::vector<std::uint32_t> idx;
  if (!bytes || !Gather(bytes, size, pos, idx)) return false;

  // Bounding box: minimum at 8, maximum at 20.
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = F32(bytes + 8 + 4 * i);
    hi[i] = F32(bytes + 20 + 4 * i);
  }
  const bool endOn = view != 0 && view != 1;
  double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  // End-on views don't show z, so the length must not shrink the picture.
  if (!endOn) extent = std::max(extent, hi[2] - lo[2]);
  // An extent of 77 gives 2 pixels per unit. The floor of 0.01 avoids dividing by zero for an
  // empty box.
  const double k = kSpan / std::max(0.01, extent);
  const double cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2, cz = (lo[2] + hi[2]) / 2;
  auto project = [&](const P3& p) -> Corner {
    const double x = p.x - cx, y = p.y - cy, z = p.z - cz;
    if (view == 0) return {kMid + x * k, kMid + z * k, y};
    if (view == 1) return {kMid - z * k, kMid - y * k, x};
    return {kMid + x * k, kMid - y * k, z};
  };

  std::vector<double> depth(kPixels, kFar);
  std::vector<std::uint8_t> px(kPixels * 4, 0);
  for (std::size_t t = 0; idx.size() >= 3 && t + 3 <= idx.size(); t += 3) {
    if (idx[t] >= pos.size() || idx[t + 1] >= pos.size() || idx[t + 2] >= pos.size()) continue;
    const Corner A = project(pos[idx[t]]), B = project(pos[idx[t + 1]]), C = project(pos[idx[t + 2]]);
    bool finite = true;
    for (const Corner& q : {A, B, C}) finite = finite && std::isfinite(q.u) && std::isfinite(q.v) && std::isfinite(q.d);
    if (!finite) continue;
    // Depth is in model units while u and v are in pixels; k brings them to one scale, or the
    // normal would be skewed.
    const double bu = B.u - A.u, bv = B.v - A.v, bd = k * (B.d - A.d);
    const double cu = C.u - A.u, cv = C.v - A.v, cd = k * (C.d - A.d);
    const double area = bu * cv - bv * cu;
    // Skips triangles seen edge-on, which would divide by zero below; the negated test drops NaN
    // too.
    if (!(std::fabs(area) >= 0.0001)) continue;

    double nu = bv * cd - bd * cv, nv = bd * cu - bu * cd, nd = area;
    // Turns the normal towards the viewer, so the winding order has no effect on the shade.
    if (nd < 0) nu = -nu, nv = -nv, nd = -nd;
    const double len = std::sqrt(nu * nu + nv * nv + nd * nd);
    const double light = (-0.25 * nu - 0.35 * nv + 0.8 * nd) / std::max(1e-6, len);
    // A face square to the viewer has light 0.8 and gets 110 + 116 = 226; faces turned from the
    // light stay at 110.
    const auto grey = static_cast<std::uint8_t>(!(light >= 0) ? 110 : 110 + 145 * std::min(1.0, light));

    // The bounding rectangle, clamped before it becomes integers.
    const double u0 = std::max(0.0, std::floor(std::min({A.u, B.u, C.u})));
    const double u1 = std::min(kLast, std::ceil(std::max({A.u, B.u, C.u})));
    const double v0 = std::max(0.0, std::floor(std::min({A.v, B.v, C.v})));
    const double v1 = std::min(kLast, std::ceil(std::max({A.v, B.v, C.v})));
    if (!(u0 <= u1) || !(v0 <= v1)) continue;
    for (int row = static_cast<int>(v0); row <= static_cast<int>(v1); ++row)
      for (int col = static_cast<int>(u0); col <= static_cast<int>(u1); ++col) {
        const double pu = col + 0.5 - A.u, pv = row + 0.5 - A.v;
        // Weights of B and C at the pixel's centre. Dividing by the signed area makes them
        // positive inside for either winding.
        const double wb = (pu * cv - pv * cu) / area, wc = (bu * pv - bv * pu) / area;
        if (!(wb >= kInside && wc >= kInside && wb + wc <= 1 - kInside)) continue;
        const double d = A.d + wb * (B.d - A.d) + wc * (C.d - A.d);
        const int at = row * kShipPicSize + col;
        if (!(d > depth[at])) continue;
        depth[at] = d;
        std::uint8_t* o = &px[static_cast<std::size_t>(at) * 4];
        o[0] = o[1] = o[2] = grey;
        o[3] = 255;
      }
  }
  for (int i = 0; i < kPixels; ++i) {
    std::uint8_t* o = &px[static_cast<std::size_t>(i) * 4];
    // Linear filtering blends in the colour of transparent neighbours; black ones would darken the
    // outline.
    if (o[3] == 0) o[0] = o[1] = o[2] = 200;
  }
  rgba = std::move(px);
  return true;
}

std::uint32_t ShipPic(const std::string& dataDir, std::uint32_t shipClass, int view) {
  static bool read = false;
  static std::map<std::uint32_t, std::uint32_t> hull;
  static std::map<std::uint64_t, std::uint32_t> cache;
  if (!read) {
    // Set before the file is opened, so a missing table is not tried again.
    read = true;
    std::ifstream f(dataDir + "hulls.txt");
    if (f) ReadHulls(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), hull);
  }
  // Every view but the top and the side one is end-on: one key for them keeps a class's key apart from the next's.
  const int v = view == 0 || view == 1 ? view : 2;
  // v is at most 2, so four keys per class never collide: class 5 from the side is 21.
  const std::uint64_t key = static_cast<std::uint64_t>(shipClass) * 4 + static_cast<std::uint64_t>(v);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  // Inserted first, so each early return below leaves a cached 0. The reference stays valid
  // because std::map doesn't move its entries.
  std::uint32_t& id = cache[key];  // 0 until a picture is made

  const auto model = hull.find(shipClass);
  if (model == hull.end()) return 0;
  std::ifstream f(dataDir + "models/" + std::to_string(model->second) + ".vlm", std::ios::binary);
  if (!f) return 0;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> rgba;
  if (!ShipPixels(bytes.data(), bytes.size(), v, rgba) || !rhi::g) return 0;

  rhi::TexDesc desc;
  desc.width = desc.height = kShipPicSize;
  desc.format = rhi::kFmtRGBA8;
  desc.minLinear = desc.magLinear = 1;
  desc.mip = 0;
  desc.wrap = 1;
  desc.aniso = 0;
  desc.pixels = rgba.data();
  desc.align = 4;
  id = rhi::g->CreateTexture(desc);
  return id;
}

}  // namespace ui
