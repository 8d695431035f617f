#pragma once
// The wizard's turning figure: a preview body turned, lit, depth-sorted and written as raw triangles into a Dear
// ImGui draw list (no render device).
#include <cstdint>
#include <vector>

#include "ui/login/PreviewBody.h"

struct ImDrawList;

namespace ui {

class CharWizard;

// A projected vertex: screen position, depth (away from the viewer), the turned normal's depth, its colour.
struct FigureVert {
  float x = 0, y = 0, depth = 0, nz = 0;
  std::uint32_t col = 0;  // interface colour (alpha top, then blue, green, red)
};

// Scratch lists kept from frame to frame.
struct FigureScratch {
  std::vector<FigureVert> verts;
  struct Tri {
    float depth = 0;  // sum of the three depths
    std::uint16_t v[3] = {};
  };
  std::vector<Tri> tris;  // the visible triangles, farthest first
};

// The colours (0xRRGGBB) of the seven body parts for the wizard's choices: skin, hair (skin when bald), shirt,
// trousers (the shirt under the jumpsuit), shoes (skin when barefoot), then the two fixed 0xEBEBE6 and 0x334D73.
void FigureColours(const CharWizard& w, std::uint32_t out[7]);

// Projects the body: soles on (cx, baseY), the height scaled to 0.95 x freeHeight, turned by yaw. Fills s with the
// lit vertices and the visible triangles, farthest first. Nothing for an empty body or a free height not above 0.
void ProjectFigure(const PreviewBody& b, const std::uint32_t colours[7], float yaw, float cx, float baseY,
                   float freeHeight, FigureScratch& s);
// Appends the visible triangles of s to dl with the font atlas's white texel.
void AppendFigure(ImDrawList* dl, const FigureScratch& s);

}  // namespace ui
