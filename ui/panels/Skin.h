#pragma once
// Painters of the skinned consoles: dark panels with a coloured corner tab, LCD keys, lamps, segmented meters
// and dials, laid out in design units. Call them inside a Dear ImGui window; only Lcd adds an item.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imgui.h"

namespace ui::skin {

// Maps design units to pixels: a design point p is drawn at origin + scale * p.
struct Layout {
  ImVec2 origin;
  float scale = 1.0f;
};

// A design point's pixel position.
inline ImVec2 At(const Layout& l, float x, float y) {
  return ImVec2(l.origin.x + l.scale * x, l.origin.y + l.scale * y);
}
// A packed colour of 0xRRGGBB, opaque; and one of float channels.
inline ImU32 Hex(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255); }
inline ImU32 Rgba(float r, float g, float b, float a = 1) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }
// The byte length of the first n bytes of text ending at a whole UTF-8 character, for a "%.*s" argument without a
// copy.
inline int Fit(const std::string& text, std::size_t n) {
  if (text.size() <= n) return static_cast<int>(text.size());
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return static_cast<int>(n);
}

// The key palette colour (0xRRGGBB) of a kind: its remainder mod 10, clamped to 0..5.
std::uint32_t KindHex(int kind);
// A key; colour 0-5 shows its kind when hovered or lit, 10-15 is always filled. True in the frame it is clicked.
bool Lcd(const Layout& l, const char* id, const char* label, float x, float y, float w, float h, int colour, bool lit);
// A panel with an optional title (null or empty: body only).
void Panel(const Layout& l, const char* title, float x, float y, float w, float h);
// The accent colour (0xRRGGBB) of a panel title.
std::uint32_t PanelHex(const char* title);
// printf-style text in a packed colour; outside text goes in as a "%s" argument only.
void Text(const Layout& l, float x, float y, ImU32 col, const char* fmt, ...) IM_FMTARGS(5);
// An indicator lamp of a kind colour.
void Lamp(const Layout& l, float x, float y, bool on, int colour);
// A vertical meter filling from the bottom; value 0 to 1.
void VMeter(const Layout& l, float x, float y, float w, float h, float value, bool segmented);
// A dial with its marker at `angle` radians (0 up, clockwise) in a packed colour.
void Ring(const Layout& l, float x, float y, float radius, float angle, ImU32 col);

}  // namespace ui::skin
