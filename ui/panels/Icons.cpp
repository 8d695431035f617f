// Item icons: atlas cells and the vector icons of item families and ship components.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "render/base/Texture.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Names.h"

namespace ui {

namespace {

// Item id that DrawItem gives the "credits" drawing directly, without asking Family for it.
constexpr unsigned kCredits = 19001;

// Families that ItemIcon hands on to ComponentIcon. Each name here has its own branch there. A
// name added here without such a branch would end as the plain dark square, and a ship family
// missing here would end as ItemIcon's hollow square.
const char* const kShip[] = {"reactor", "engine",     "aux",    "shields",    "computer", "sensors",
                             "tractor", "life",       "comms",  "teleporter", "torpedo",  "laser",
                             "plasma",  "hyperdrive", "shroud", "fuel",       "schematic"};

// Channels must lie within 0 to 255. IM_COL32 shifts them into place without masking, so a larger
// value would spill into a neighbouring channel. The animated alphas below are scaled to stay
// inside that range.
ImU32 Rgba(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

// Because floor rounds down, a negative input also lands between 0 and 1: -0.25 gives 0.75. The
// looping animations use the result as their phase.
double Frac(double v) { return v - std::floor(v); }

// Icon coordinates: c + (a, b) x r, y growing downwards; radii in units of r.
struct Pen {
  ImDrawList* dl;
  ImVec2 c;
  float r;
  ImVec2 P(float a, float b) const { return ImVec2(c.x + a * r, c.y + b * r); }
  float R(float k) const { return k * r; }
};

}  // namespace

// Draws from the picture atlas when the id has a cell, the texture was loaded and a render device
// exists. If one of these fails, the vector drawing for the item's family takes its place, so a
// missing atlas still leaves an icon.
void GamePanels::DrawItem(ImDrawList* list, float x, float y, float size, unsigned id, unsigned tint) {
  // These statics are shared by every GamePanels object. The first call, with the dataDir of its
  // object, decides what the whole run uses.
  static bool tried = false;
  static IconCells cell;
  static std::uint32_t tex = 0;
  if (!tried) {
    // Set before loading, so a missing or unreadable file is tried once and not again for each
    // icon in each frame.
    tried = true;
    std::string text;
    if (ReadFile(dataDir + "icons/icons.txt", text)) ReadIcons(text, cell);
    // The texture is loaded only if the text file gave at least one cell. Otherwise tex stays 0,
    // which the test below reads as no atlas.
    if (!cell.empty()) tex = render::LoadTexture(dataDir + "icons/icons.png", false);
  }
  auto it = cell.find(id);
  if (it != cell.end() && tex != 0 && rhi::g) {
    ImU32 col = IM_COL32_WHITE;
    // The tint holds red in its top byte, then green, then blue; the low byte is ignored.
    // 0xFF8000FF gives 255, 128, 0. A value up to 255 has no bits in the colour bytes and would
    // paint the picture black, so it counts as no tint. The cell's second value must also be
    // nonzero, otherwise the picture keeps its own colours.
    if (tint > 255 && it->second.second != 0) col = Rgba(tint >> 24, (tint >> 16) & 255, (tint >> 8) & 255);
    // Cells are numbered row by row from the top left. With ten columns, cell 23 would sit in
    // column 3 of row 2, both counted from 0.
    const int n = it->second.first;
    const float cx = static_cast<float>(n % kIconCols), cy = static_cast<float>(n / kIconCols);
    // The edges are pulled in by 0.004 of a cell on each side, so that texture filtering at the
    // border does not blend in the neighbouring picture.
    const ImVec2 uv0((cx + 0.004f) / kIconCols, (cy + 0.004f) / kIconRows);
    const ImVec2 uv1((cx + 1 - 0.004f) / kIconCols, (cy + 1 - 0.004f) / kIconRows);
    const auto native = static_cast<ImTextureID>(rhi::g->NativeTexture(tex));
    list->AddImage(native, ImVec2(x, y), ImVec2(x + size, y + size), uv0, uv1, col);
    return;
  }
  // Kept static so that the string is not built again on each call.
  static const std::string credits = "credits";
  ItemIcon(list, x, y, size, id == kCredits ? credits : Family(id), ImGui::GetTime());
}

// The list pointer must be an ImDrawList, since it is cast without a check. Family names are
// compared exactly, including case, and a name without a branch gets the hollow square at the end.
void GamePanels::ItemIcon(void* list, float x, float y, float size, const std::string& family, double time) {
  for (const char* w : kShip) {
    if (family == w) {
      // Grade 0 and damage 0 give the undamaged colours and a single grade pip, because
      // ComponentIcon raises the grade to at least 1. The return keeps the item tile from being
      // painted over the finished icon.
      ComponentIcon(list, x, y, size, family, 0, 0, time);
      return;
    }
  }
  ImDrawList* dl = static_cast<ImDrawList*>(list);
  // A tile of size 100 at the origin has its centre at 50, 50 and r = 38. P(1, 0) is then 88, 50,
  // so shapes within one unit keep a margin of 12 percent.
  const Pen p{dl, ImVec2(x + size / 2, y + size / 2), 0.38f * size};
  // Line width follows the tile size but does not drop below 1.2 pixels, the value reached at size
  // 20. Smaller tiles would otherwise get lines too thin to see.
  const float t = std::max(0.06f * size, 1.2f);
  // Swings between 0 and 1 about every 2.5 seconds when time is in seconds, as it is from
  // DrawItem.
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(2.5 * time));
  const ImU32 ink = Rgba(180, 200, 220), gold = Rgba(255, 196, 96);

  // The tile goes in first because a draw list paints in call order. Drawn later, it would cover
  // the symbol.
  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + size, y + size), Rgba(22, 26, 34), 0.18f * size);
  dl->AddRect(ImVec2(x, y), ImVec2(x + size, y + size), Rgba(70, 90, 110), 0.18f * size, 0, 1.0f);

  const std::string& f = family;
  if (f == "ore") {
    const ImVec2 pts[6] = {p.P(-0.8f, 0.3f),  p.P(-0.4f, -0.6f), p.P(0.3f, -0.75f),
                           p.P(0.85f, -0.1f), p.P(0.5f, 0.7f),   p.P(-0.3f, 0.75f)};
    // AddConvexPolyFilled needs a convex outline, and its smoothed edge expects clockwise points
    // on screen. These six meet both rules, so keep that when moving one.
    dl->AddConvexPolyFilled(pts, 6, Rgba(110, 95, 85));
    dl->AddPolyline(pts, 6, ink, ImDrawFlags_Closed, t);
    dl->AddCircleFilled(p.P(0.1f, 0), p.R(0.14f), gold);
    dl->AddCircleFilled(p.P(-0.35f, 0.25f), p.R(0.09f), gold);
  } else if (f == "credits") {
    dl->AddCircleFilled(p.c, p.R(0.85f), Rgba(230, 180, 60), 20);
    dl->AddCircle(p.c, p.R(0.62f), Rgba(150, 100, 30), 20, t);
    dl->AddLine(p.P(0, -0.45f), p.P(0, 0.45f), Rgba(150, 100, 30), t);
  } else if (f == "crystal") {
    // The alpha runs from 180 to 250 with the pulse, so the large facet glimmers without reaching
    // the 255 limit.
    dl->AddQuadFilled(p.P(0, -0.95f), p.P(0.4f, 0), p.P(0, 0.95f), p.P(-0.4f, 0),
                      Rgba(120, 220, 255, static_cast<int>(180 + 70 * pulse)));
    dl->AddQuadFilled(p.P(0.55f, -0.4f), p.P(0.8f, 0.1f), p.P(0.55f, 0.7f), p.P(0.3f, 0.1f), Rgba(80, 170, 230));
  } else if (f == "material") {
    const ImU32 col = Rgba(170, 175, 185);
    // Three equal slanted bars, each 0.38 higher than the last. A bar is 0.30 tall, which leaves a
    // gap of 0.08 between them.
    dl->AddQuadFilled(p.P(-0.78f, 0.63f), p.P(0.47f, 0.63f), p.P(0.67f, 0.33f), p.P(-0.58f, 0.33f), col);
    dl->AddQuadFilled(p.P(-0.58f, 0.25f), p.P(0.67f, 0.25f), p.P(0.87f, -0.05f), p.P(-0.38f, -0.05f), col);
    dl->AddQuadFilled(p.P(-0.78f, -0.13f), p.P(0.47f, -0.13f), p.P(0.67f, -0.43f), p.P(-0.58f, -0.43f), col);
  } else if (f == "antimatter") {
    dl->AddCircle(p.c, p.R(0.9f), Rgba(200, 120, 255), 24, t);
    dl->AddCircleFilled(p.c, p.R(0.3f + 0.15f * pulse), Rgba(255, 160, 255), 16);
    // Orbit angle in radians. The second dot adds half a turn, so the two stay on opposite sides
    // of the core.
    const float a = static_cast<float>(2 * time);
    dl->AddCircleFilled(p.P(0.7f * std::cos(a), 0.7f * std::sin(a)), p.R(0.1f), IM_COL32_WHITE);
    dl->AddCircleFilled(p.P(0.7f * std::cos(a + 3.14159f), 0.7f * std::sin(a + 3.14159f)), p.R(0.1f), IM_COL32_WHITE);
  } else if (f == "food") {
    dl->AddCircleFilled(p.P(0, 0.1f), p.R(0.75f), Rgba(200, 70, 60), 20);
    dl->AddLine(p.P(0, -0.6f), p.P(0.15f, -0.95f), Rgba(120, 80, 40), t);
    dl->AddTriangleFilled(p.P(0.05f, -0.75f), p.P(0.55f, -0.95f), p.P(0.35f, -0.6f), Rgba(90, 190, 90));
  } else if (f == "clothing") {
    // The outline starts at the left collar, runs down and around the hem and stops under the
    // right sleeve. It is left open because the two lines and the neck curve below complete it
    // back to the first point.
    const ImVec2 pts[8] = {p.P(-0.35f, -0.85f), p.P(-0.95f, -0.45f), p.P(-0.7f, -0.1f), p.P(-0.5f, -0.25f),
                           p.P(-0.5f, 0.85f),   p.P(0.5f, 0.85f),    p.P(0.5f, -0.25f), p.P(0.7f, -0.1f)};
    dl->AddPolyline(pts, 8, ink, ImDrawFlags_None, t);
    dl->AddLine(p.P(0.7f, -0.1f), p.P(0.95f, -0.45f), ink, t);
    dl->AddLine(p.P(0.95f, -0.45f), p.P(0.35f, -0.85f), ink, t);
    dl->AddBezierQuadratic(p.P(-0.35f, -0.85f), p.P(0, -0.5f), p.P(0.35f, -0.85f), ink, t);
  } else if (f == "electronics") {
    dl->AddRectFilled(p.P(-0.8f, -0.6f), p.P(0.8f, 0.6f), Rgba(30, 90, 60), 3.0f);
    dl->AddLine(p.P(-0.6f, -0.2f), p.P(0.1f, -0.2f), gold, t);
    dl->AddLine(p.P(0.1f, -0.2f), p.P(0.4f, 0.3f), gold, t);
    dl->AddRectFilled(p.P(-0.3f, 0.1f), p.P(0.05f, 0.4f), Rgba(20, 20, 20));
  } else if (f == "medicine") {
    dl->AddRectFilled(p.P(-0.25f, -0.8f), p.P(0.25f, 0.8f), Rgba(230, 230, 235), 2.0f);
    dl->AddRectFilled(p.P(-0.8f, -0.25f), p.P(0.8f, 0.25f), Rgba(230, 230, 235), 2.0f);
    dl->AddRectFilled(p.P(-0.15f, -0.65f), p.P(0.15f, 0.65f), Rgba(210, 60, 60));
    dl->AddRectFilled(p.P(-0.65f, -0.15f), p.P(0.65f, 0.15f), Rgba(210, 60, 60));
  } else if (f == "weapon") {
    dl->AddRectFilled(p.P(-0.85f, -0.3f), p.P(0.75f, 0.05f), ink, 2.0f);
    dl->AddRectFilled(p.P(-0.6f, 0.05f), p.P(-0.3f, 0.8f), ink, 2.0f);
    // The radius goes from 0.1 to 0.2 units with the pulse.
    dl->AddCircleFilled(p.P(0.85f, -0.12f), p.R(0.1f * (1 + pulse)), Rgba(255, 120, 90));
  } else if (f == "tool" || f == "gear") {
    dl->AddLine(p.P(-0.7f, 0.7f), p.P(0.4f, -0.4f), ink, 2 * t);
    dl->AddCircle(p.P(0.55f, -0.55f), p.R(0.3f), ink, 12, t);
  } else if (f == "cargo") {
    dl->AddRectFilled(p.P(-0.8f, -0.55f), p.P(0.8f, 0.7f), Rgba(140, 100, 60), 2.0f);
    dl->AddRect(p.P(-0.8f, -0.55f), p.P(0.8f, 0.7f), ink, 2.0f, 0, t);
    dl->AddLine(p.P(-0.8f, 0.05f), p.P(0.8f, 0.05f), ink, t);
  } else if (f == "deed" || f == "document") {
    dl->AddRectFilled(p.P(-0.6f, -0.85f), p.P(0.6f, 0.85f), Rgba(225, 215, 185), 2.0f);
    for (float ly : {-0.55f, -0.25f, 0.05f, 0.35f}) dl->AddLine(p.P(-0.4f, ly), p.P(0.4f, ly), Rgba(90, 80, 60), t);
    // Deeds and documents share the sheet and its four lines; the red seal tells them apart.
    if (f == "deed") dl->AddCircleFilled(p.P(0.35f, 0.6f), p.R(0.2f), Rgba(190, 40, 40));
  } else if (f == "chemical") {
    dl->AddLine(p.P(-0.2f, -0.85f), p.P(-0.2f, -0.2f), ink, t);
    dl->AddLine(p.P(0.2f, -0.85f), p.P(0.2f, -0.2f), ink, t);
    // The flask body is a four-cornered shape cut along one diagonal into two triangles. They
    // share that edge without overlapping, which matters because the fill is translucent and an
    // overlap would show darker.
    dl->AddTriangleFilled(p.P(-0.2f, -0.2f), p.P(0.2f, -0.2f), p.P(0.75f, 0.8f), Rgba(110, 220, 160, 200));
    dl->AddTriangleFilled(p.P(-0.2f, -0.2f), p.P(0.75f, 0.8f), p.P(-0.75f, 0.8f), Rgba(110, 220, 160, 200));
  } else if (f == "person" || f == "creature") {
    dl->AddCircleFilled(p.P(0, -0.45f), p.R(0.35f), ink, 16);
    dl->AddBezierQuadratic(p.P(-0.7f, 0.85f), p.P(0, -0.2f), p.P(0.7f, 0.85f), ink, 1.5f * t);
  } else if (f == "ship" || f == "starbase" || f == "deck") {
    dl->AddTriangleFilled(p.P(0, -0.9f), p.P(0.55f, 0.75f), p.P(-0.55f, 0.75f), Rgba(150, 170, 200));
    dl->AddCircleFilled(p.P(0, 0.85f), p.R(0.15f * (1 + pulse)), Rgba(120, 200, 255));
  } else if (f == "nature") {
    dl->AddTriangleFilled(p.P(0, -0.9f), p.P(0.65f, 0.4f), p.P(-0.65f, 0.4f), Rgba(70, 160, 80));
    dl->AddRectFilled(p.P(-0.1f, 0.4f), p.P(0.1f, 0.85f), Rgba(110, 80, 50));
  } else if (f == "furniture") {
    dl->AddRectFilled(p.P(-0.7f, -0.1f), p.P(0.7f, 0.15f), ink);
    dl->AddLine(p.P(-0.6f, 0.15f), p.P(-0.6f, 0.8f), ink, t);
    dl->AddLine(p.P(0.6f, 0.15f), p.P(0.6f, 0.8f), ink, t);
  } else {
    dl->AddRect(p.P(-0.6f, -0.6f), p.P(0.6f, 0.6f), ink, 2.0f, 0, t);
  }
}

// Works in the same unit coordinates as ItemIcon. Damage sets the line and frame colours, family
// picks the symbol, and the grade pips are painted last, on top of it.
void GamePanels::ComponentIcon(void* list, float x, float y, float size, const std::string& family, int grade,
                               float damage, double time) {
  ImDrawList* dl = static_cast<ImDrawList*>(list);
  const Pen p{dl, ImVec2(x + size / 2, y + size / 2), 0.38f * size};
  // The minimum width here is 1.5 pixels, which applies to tiles smaller than 25.
  const float t = std::max(0.06f * size, 1.5f);
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(3 * time));
  const ImU32 dark = Rgba(70, 110, 130), amber = Rgba(255, 190, 90);
  auto cyan = [](int a) { return Rgba(110, 220, 240, a); };
  ImU32 line = Rgba(110, 220, 240), frame = Rgba(60, 120, 150);
  // Three bands: up to and including 5 keeps the cyan lines, above 5 to 50 turns them yellow, and
  // above 50 turns both lines and frame red. The test is negated because every comparison with NaN
  // is false; written as damage > 50, NaN would look undamaged.
  if (!(damage <= 50)) {  // above 50 (or not a number)
    line = Rgba(240, 110, 80);
    frame = Rgba(150, 60, 50);
  } else if (damage > 5) {
    line = Rgba(240, 200, 90);
  }

  dl->AddRectFilled(ImVec2(x, y), ImVec2(x + size, y + size), Rgba(18, 26, 38), 0.18f * size);
  dl->AddRect(ImVec2(x, y), ImVec2(x + size, y + size), frame, 0.18f * size, 0, 1.5f);

  const std::string& f = family;
  if (f == "reactor") {
    dl->AddCircle(p.c, p.R(1.0f), line, 24, t);
    dl->AddCircle(p.c, p.R(0.62f), dark, 24, t);
    dl->AddCircleFilled(p.c, p.R(0.28f + 0.06f * pulse), amber, 20);
    const float a = static_cast<float>(0.8 * time);
    for (int k = 0; k < 3; ++k) {
      // Three spokes a third of a turn apart, all turning with time. Each runs from the inner ring
      // at 0.62 to the outer ring at 1.
      const float s = a + k * 2.0943951f;  // 120 degrees
      dl->AddLine(p.P(0.62f * std::cos(s), 0.62f * std::sin(s)), p.P(std::cos(s), std::sin(s)), line, t);
    }
  } else if (f == "engine" || f == "aux") {
    dl->AddQuadFilled(p.P(-0.55f, -0.8f), p.P(0.55f, -0.8f), p.P(0.85f, 0.35f), p.P(-0.85f, 0.35f), dark);
    dl->AddQuad(p.P(-0.55f, -0.8f), p.P(0.55f, -0.8f), p.P(0.85f, 0.35f), p.P(-0.85f, 0.35f), line, t);
    // The flame tip moves between 0.95 and 1.05 units. The upper end is 0.399 of the tile size
    // from the centre, still inside the tile's half width.
    dl->AddTriangleFilled(p.P(-0.5f, 0.45f), p.P(0.5f, 0.45f), p.P(0, 0.95f + 0.1f * pulse), f == "aux" ? line : amber);
    if (f == "aux") dl->AddCircle(p.P(0, -0.25f), p.R(0.25f), amber, 12, t);
  } else if (f == "shields") {
    ImVec2 hex[6];
    for (int k = 0; k < 6; ++k) {
      // Corners fall at 30, 90, 150 degrees and so on, which puts one at the very bottom and one
      // at the very top.
      const float a = (30.0f + 60.0f * k) * 3.14159265f / 180.0f;
      hex[k] = p.P(0.95f * std::cos(a), 0.95f * std::sin(a));
    }
    dl->AddPolyline(hex, 6, line, ImDrawFlags_Closed, t);
    dl->AddCircle(p.c, p.R(0.45f + 0.1f * pulse), Rgba(120, 200, 255, 160), 20, t);
  } else if (f == "computer") {
    dl->AddRect(p.P(-0.6f, -0.6f), p.P(0.6f, 0.6f), line, 2.0f, 0, t);
    // Each offset is used as x for the top and bottom pins and as y for the left and right ones,
    // giving twelve pins from three values.
    for (float v : {-0.35f, 0.0f, 0.35f}) {
      dl->AddLine(p.P(v, -0.6f), p.P(v, -0.95f), line, t);
      dl->AddLine(p.P(v, 0.6f), p.P(v, 0.95f), line, t);
      dl->AddLine(p.P(-0.6f, v), p.P(-0.95f, v), line, t);
      dl->AddLine(p.P(0.6f, v), p.P(0.95f, v), line, t);
    }
    dl->AddRectFilled(p.P(-0.25f, -0.25f), p.P(0.25f, 0.25f), amber);
  } else if (f == "sensors") {
    dl->AddBezierQuadratic(p.P(-0.8f, -0.2f), p.P(0, 0.9f), p.P(0.8f, -0.2f), line, t);
    dl->AddLine(p.P(0, 0.35f), p.P(0, 0.95f), line, t);
    for (int k : {1, 2, 0}) {
      // Rings start a third of a cycle apart. Each grows from 0 to 0.9 units while its alpha falls
      // from 220 to 0, so the jump back to the start is not seen. At time 0, k = 1 gives phase
      // 0.33, radius 0.3 and alpha 146.
      const float ph = static_cast<float>(Frac(0.7 * time + k / 3.0));
      dl->AddCircle(p.P(0, -0.45f), p.R(0.9f * ph), cyan(static_cast<int>(220 * (1 - ph))), 16, t);
    }
  } else if (f == "tractor") {
    dl->AddTriangleFilled(p.P(-0.15f, -0.9f), p.P(0.15f, -0.9f), p.P(0, -0.55f), line);
    dl->AddTriangle(p.P(0, -0.55f), p.P(-0.85f, 0.9f), p.P(0.85f, 0.9f), cyan(static_cast<int>(120 + 100 * pulse)), t);
  } else if (f == "life") {
    dl->AddCircle(p.c, p.R(0.9f), line, 24, t);
    const ImVec2 pts[6] = {p.P(-0.6f, 0.05f), p.P(-0.25f, 0.05f), p.P(-0.05f, -0.45f),
                           p.P(0.15f, 0.45f), p.P(0.35f, 0.05f),  p.P(0.65f, 0.05f)};
    // Six points make five segments, so the loop stops at 4 to keep i + 1 inside the array.
    for (int i = 0; i < 5; ++i) dl->AddLine(pts[i], pts[i + 1], amber, t);
  } else if (f == "comms") {
    dl->AddLine(p.P(0, 0.95f), p.P(0, -0.2f), line, t);
    dl->AddCircleFilled(p.P(0, -0.3f), p.R(0.14f), amber);
    for (float k : {0.35f, 0.7f}) {
      // Angles are in radians with y downwards, so negative ones point up. The arc is centred near
      // -1.57, straight above the mast.
      dl->PathArcTo(p.P(0, -0.3f), p.R(k), -2.4f, -0.74f, 10);
      // PathStroke also empties the path. Without it, the second arc would be joined to the first
      // by a line.
      dl->PathStroke(line, ImDrawFlags_None, t);
    }
  } else if (f == "teleporter") {
    dl->AddEllipse(p.P(0, 0.7f), ImVec2(p.R(0.85f), p.R(0.25f)), line, 0.0f, 20, t);
    for (int i = 0; i < 6; ++i) {
      // Six sparks side by side, each a sixth of a cycle after its neighbour. A spark climbs from
      // y = 0.6 to -0.8 and fades out on the way, which hides its return to the bottom.
      const float ph = static_cast<float>(Frac(0.9 * time + i / 6.0));
      dl->AddCircleFilled(p.P(-0.5f + 0.2f * i, 0.6f - 1.4f * ph), p.R(0.07f),
                          Rgba(170, 230, 255, static_cast<int>(255 * (1 - ph))));
    }
  } else if (f == "torpedo") {
    dl->AddRectFilled(p.P(-0.7f, -0.18f), p.P(0.45f, 0.18f), line, 3.0f);
    dl->AddTriangleFilled(p.P(0.45f, -0.18f), p.P(0.45f, 0.18f), p.P(0.9f, 0), amber);
    dl->AddTriangleFilled(p.P(-0.7f, -0.18f), p.P(-0.95f, -0.5f), p.P(-0.5f, -0.18f), dark);
    dl->AddTriangleFilled(p.P(-0.7f, 0.18f), p.P(-0.95f, 0.5f), p.P(-0.5f, 0.18f), dark);
  } else if (f == "laser" || f == "plasma") {
    dl->AddRectFilled(p.P(-0.9f, -0.3f), p.P(-0.2f, 0.3f), dark, 3.0f);
    dl->AddRect(p.P(-0.9f, -0.3f), p.P(-0.2f, 0.3f), line, 3.0f, 0, t);
    const int a = static_cast<int>(150 + 100 * pulse);
    dl->AddLine(p.P(-0.2f, 0), p.P(0.95f, 0), f == "laser" ? Rgba(255, 120, 90, a) : Rgba(120, 255, 160, a), 1.8f * t);
  } else if (f == "hyperdrive") {
    for (int k = 0; k < 3; ++k) {
      // Same scheme as the sensor rings: the ellipse widens from 0.25 to 1 unit as it fades, with
      // three of them evenly spread over the cycle.
      const float ph = static_cast<float>(Frac(0.6 * time + k / 3.0));
      dl->AddEllipse(p.c, ImVec2(p.R(0.25f + 0.75f * ph), p.R(0.12f + 0.4f * ph)),
                     Rgba(150, 180, 255, static_cast<int>(255 * (1 - ph))), 0.0f, 20, t);
    }
    dl->AddCircleFilled(p.c, p.R(0.18f), amber);
  } else if (f == "shroud") {
    dl->AddCircle(p.c, p.R(0.8f), Rgba(150, 150, 200, static_cast<int>(80 + 120 * pulse)), 24, t);
    dl->AddLine(p.P(-0.9f, 0.9f), p.P(0.9f, -0.9f), dark, t);
  } else if (f == "fuel") {
    dl->AddRect(p.P(-0.45f, -0.8f), p.P(0.45f, 0.85f), line, 4.0f, 0, t);
    dl->AddRectFilled(p.P(-0.38f, 0), p.P(0.38f, 0.78f), amber, 3.0f);
  } else if (f == "schematic") {
    dl->AddRect(p.P(-0.75f, -0.85f), p.P(0.75f, 0.85f), line, 2.0f, 0, t);
    for (float ly : {-0.5f, -0.17f, 0.16f, 0.49f}) dl->AddLine(p.P(-0.5f, ly), p.P(0.5f, ly), dark, t);
  } else {
    dl->AddRect(p.P(-0.6f, -0.6f), p.P(0.6f, 0.6f), dark, 2.0f, 0, t);
  }

  const ImU32 pip = Rgba(255, 210, 120);
  // One to five pips: grade 0 or below shows one, and grade 7 shows five pips plus the number 7
  // from the branch below.
  const int n = std::clamp(grade, 1, 5);
  for (int i = 0; i < n; ++i)
    dl->AddCircleFilled(ImVec2(x + 0.16f * size + i * 0.12f * size, y + 0.88f * size), 0.035f * size, pip);
  if (grade > 5) {
    // Sixteen bytes hold the ten digits of the largest 32-bit int and the terminator.
    char num[16];
    std::snprintf(num, sizeof num, "%d", grade);
    DrawText(dl, ImVec2(x + 0.66f * size, y + 0.70f * size), pip, num);
  }
}

}  // namespace ui
