// The preview body reader. No Dear ImGui here: the fuzz build compiles this file alone.
#include "ui/login/PreviewBody.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui {

namespace {

// Assembled byte by byte, so it works at any alignment and on hosts of either byte order.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float F32(const std::uint8_t* p) {
  const std::uint32_t bits = U32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Drops whatever was decoded so far, so a refused file never leaves a half-filled body behind.
bool Fail(PreviewBody& out) {
  out = PreviewBody();
  return false;
}

}  // namespace

bool ReadPreviewBody(const std::uint8_t* data, std::size_t size, PreviewBody& out) {
  out = PreviewBody();
  if (!data || size < 16) return Fail(out);
  const bool v2 = std::memcmp(data, "OVM2", 4) == 0;
  if (!v2 && std::memcmp(data, "OVM1", 4) != 0) return Fail(out);
  const std::uint32_t nv = U32(data + 4), nt = U32(data + 8);
  const float height = F32(data + 12);
  // The counts are capped before they are multiplied, so the byte sizes below stay under 3 MB and
  // cannot overflow.
  if (nv >= kPreviewMaxVerts || nt >= kPreviewMaxTris) return Fail(out);
  if (!std::isfinite(height) || height <= 0) return Fail(out);
  const std::size_t vertBytes = std::size_t{24} * nv, partBytes = v2 ? nv : 0, triBytes = std::size_t{6} * nt;
  // The subtraction cannot wrap because size is at least 16 here. Three vertices and one triangle
  // in an OVM2 file need 72 + 3 + 6 bytes after the header, 97 in total. Extra bytes at the end
  // are ignored.
  if (size - 16 < vertBytes + partBytes + triBytes) return Fail(out);

  const std::uint8_t* p = data + 16;
  out.verts.resize(std::size_t{6} * nv);
  for (std::size_t i = 0; i < out.verts.size(); ++i, p += 4) {
    out.verts[i] = F32(p);
    if (!std::isfinite(out.verts[i])) return Fail(out);
  }
  // Files without part bytes get part 0 for each vertex, which also keeps VertexCount correct.
  out.parts.assign(nv, 0);
  if (v2) {
    for (std::uint32_t i = 0; i < nv; ++i, ++p) {
      if (*p >= kPreviewParts) return Fail(out);
      out.parts[i] = *p;
    }
  }
  out.tris.resize(std::size_t{3} * nt);
  for (std::size_t i = 0; i < out.tris.size(); ++i, p += 2) {
    const std::uint16_t idx = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    // Later code indexes vertices without checking, so this test is what keeps it in bounds. With
    // no vertices, any triangle is refused.
    if (idx >= nv) return Fail(out);
    out.tris[i] = idx;
  }
  out.height = height;
  return true;
}

bool LoadPreviewBody(const std::string& path, PreviewBody& out) {
  out = PreviewBody();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  std::size_t n;
  // The largest valid file is well below 3 MB; a longer one is read no further than needed to refuse it.
  const std::size_t cap = 16 + std::size_t{25} * kPreviewMaxVerts + std::size_t{6} * kPreviewMaxTris + 1;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() < cap) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  // An empty file gives size 0 and is refused before its data is touched.
  return ReadPreviewBody(data.data(), data.size(), out);
}

}  // namespace ui
