/*
 * Draws a shaded 3D body through ImGui's 2D draw list, with all projection, lighting and sorting
 * done on the CPU. FigureColours turns the wizard's choices into part colours, ProjectFigure uses
 * them to fill the scratch lists, and AppendFigure only reads those lists. ProjectFigure therefore
 * has to run first, and again whenever body, colours, angle or placement change.
 */
#include "ui/login/PreviewFigure.h"

#include <algorithm>
#include <cmath>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/login/CharWizard.h"

namespace ui {

void FigureColours(const CharWizard& w, std::uint32_t out[7]) {
  out[0] = w.skinRgb;
  out[1] = w.hair == 0 ? w.skinRgb : w.hairRgb;
  out[2] = w.shirtRgb;
  out[3] = w.shirt == 2 ? w.shirtRgb : w.pantsRgb;
  out[4] = w.shoes == 0 ? w.skinRgb : w.shoesRgb;
  out[5] = 0xEBEBE6;
  out[6] = 0x334D73;
}

void ProjectFigure(const PreviewBody& b, const std::uint32_t colours[7], float yaw, float cx, float baseY,
                   float freeHeight, FigureScratch& s) {
  s.verts.clear();
  s.tris.clear();
  // Written as negated comparisons so that NaN is refused too. The lists are already cleared, so
  // AppendFigure then draws nothing.
  if (b.Empty() || !(freeHeight > 0) || !(b.height > 0)) return;
  const std::size_t n = b.VertexCount();
  float soles = b.verts[1];
  for (std::size_t i = 1; i < n; ++i) soles = std::min(soles, b.verts[i * 6 + 1]);
  const float k = 0.95f * freeHeight / b.height;
  // Mild perspective relative to body size: a point half a body height behind the axis gets w =
  // 1.06 and is drawn about 6% smaller.
  const float persp = 0.12f / b.height;
  const float c = std::cos(yaw), sn = std::sin(yaw);
  s.verts.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float* v = &b.verts[i * 6];
    const float x = v[0] * c - v[2] * sn, z = v[0] * sn + v[2] * c;
    const float nx = v[3] * c - v[5] * sn, ny = v[4], nz = v[3] * sn + v[5] * c;
    const float w = 1 + z * persp;
    FigureVert& o = s.verts[i];
    o.x = cx + x * k / w;
    o.y = baseY - (v[1] - soles) * k / w;
    o.depth = z;
    o.nz = nz;
    // Main light from above, left and the viewer's side, where z is negative; a weaker one comes
    // from the right. A normal facing the viewer has d = 0.72 and light 0.736, so a channel of 200
    // becomes 152.
    const float d = 0.55f * ny - 0.35f * nx - 0.72f * nz;
    const float light = std::min(1.15f, 0.34f + 0.55f * std::max(0.0f, d) + 0.22f * std::max(0.0f, nx));
    const std::uint32_t rgb = colours[b.parts[i] < kPreviewParts ? b.parts[i] : 0];
    std::uint32_t ch[3] = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
    for (std::uint32_t& v8 : ch) v8 = static_cast<std::uint32_t>(std::min(255.0f, static_cast<float>(v8) * light + 5));
    o.col = 0xFF000000u | ch[2] << 16 | ch[1] << 8 | ch[0];
  }
  for (std::size_t t = 0; t + 2 < b.tris.size(); t += 3) {
    const FigureVert &a = s.verts[b.tris[t]], &e = s.verts[b.tris[t + 1]], &f = s.verts[b.tris[t + 2]];
    // The limit is slightly above 0, so triangles just past edge-on are kept and the outline stays
    // closed.
    if (a.nz + e.nz + f.nz > 0.2f) continue;  // turned away
    s.tris.push_back({a.depth + e.depth + f.depth, {b.tris[t], b.tris[t + 1], b.tris[t + 2]}});
  }
  // The draw list has no depth buffer, so nearer triangles must be painted after farther ones.
  std::sort(s.tris.begin(), s.tris.end(),
            [](const FigureScratch::Tri& l, const FigureScratch::Tri& r) { return l.depth > r.depth; });
}

void AppendFigure(ImDrawList* dl, const FigureScratch& s) {
  if (!dl || s.tris.empty()) return;
  const ImVec2 uv = dl->_Data->TexUvWhitePixel;
  // In pieces that stay inside 16-bit indices.
  constexpr std::size_t kPiece = 20000;
  for (std::size_t from = 0; from < s.tris.size(); from += kPiece) {
    const std::size_t count = std::min(kPiece, s.tris.size() - from);
    dl->PrimReserve(static_cast<int>(count * 3), static_cast<int>(count * 3));
    for (std::size_t i = from; i < from + count; ++i)
      for (std::uint16_t v : s.tris[i].v) {
        const FigureVert& fv = s.verts[v];
        // The index comes first because PrimWriteVtx advances _VtxCurrentIdx.
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(dl->_VtxCurrentIdx));
        dl->PrimWriteVtx(ImVec2(fv.x, fv.y), uv, fv.col);
      }
  }
}

}  // namespace ui
