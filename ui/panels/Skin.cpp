/*
 * Paints console widgets straight into the current window's draw list, with positions and sizes
 * given in design units and turned into pixels through Layout. Lcd also places an invisible button
 * and reports its click, while the other painters take no input. Colours come from two sources:
 * KindHex for keys and lamps, and PanelHex for a panel's tab and title. Nothing is kept between
 * frames, so the caller passes the full state on each call, and later calls paint over earlier
 * ones.
 */
#include "ui/panels/Skin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/base/DrawText.h"
#include "ui/base/Fields.h"

namespace ui::skin {

namespace {

// Each channel of 0xRRGGBB (0 to 1) times k plus an offset, capped at 1, opaque.
ImU32 Mix(std::uint32_t rgb, float k, float addR = 0, float addG = 0, float addB = 0) {
  const float r = ((rgb >> 16) & 255) / 255.0f, g = ((rgb >> 8) & 255) / 255.0f, b = (rgb & 255) / 255.0f;
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(std::min(r * k + addR, 1.0f), std::min(g * k + addG, 1.0f), std::min(b * k + addB, 1.0f), 1.0f));
}

}  // namespace

std::uint32_t KindHex(int kind) {
  static constexpr std::uint32_t t[6] = {0x3DDC84, 0x49B6FF, 0xFF8A3D, 0xF3B02B, 0xE2473A, 0xB48CFF};
  // The tens digit is dropped, so 14 and 4 share a colour. Remainders 6 to 9 take the last entry
  // and negative ones the first, which keeps the index inside the table.
  const int i = std::clamp(kind % 10, 0, 5);
  return t[i];
}

// The invisible button comes first and supplies the click, hover and held state; the key is then
// painted over its rectangle. The item queries refer to the last item added, so no other item may
// come between.
bool Lcd(const Layout& l, const char* id, const char* label, float x, float y, float w, float h, int colour, bool lit) {
  // A null pointer must not reach the "%s" conversions below or the text measuring.
  if (!id) id = "";
  if (!label) label = "";
  ImGui::SetCursorScreenPos(At(l, x, y));
  // The button's id is built from id and label, with room for 88 bytes of the two together. Keys
  // in one window must differ within that length. A label that changes while the key is held makes
  // it a different button, and the press is lost.
  char key[96];
  std::snprintf(key, sizeof key, "##lcd_%s_%s", id, label);
  const bool clicked = ImGui::InvisibleButton(key, ImVec2(l.scale * w, l.scale * h), ImGuiButtonFlags_MouseButtonLeft);
  const bool hovered = ImGui::IsItemHovered();
  const bool held = ImGui::IsItemActive();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();

  const std::uint32_t c = KindHex(colour);
  const float rw = b.x - a.x, rh = b.y - a.y;
  // Low keys get a smaller radius: at scale 1, a key 10 units high uses 3.5 rather than 5.
  const float R = std::min(5 * l.scale, 0.35f * rh);
  const bool filled = colour >= 10 || lit;
  ImU32 text;
  if (filled) {
    dl->AddRectFilled(a, b, Mix(c, held ? 0.8f : hovered ? 1.12f : 1.0f), R);
    // Kinds from 10 up are filled whether lit or not, so a white frame is what marks them as lit.
    if (lit && colour >= 10) dl->AddRect(a, b, Hex(0xFFFFFF), R, 0, 2 * l.scale);
    // White text goes on the red of kind 4, dark text on the other fills.
    text = colour % 10 == 4 ? Hex(0xFFFFFF) : Hex(0x04121F);
  } else {
    dl->AddRectFilled(a, b, Hex(hovered ? 0x22324A : 0x1A2638), R);
    dl->AddRect(a, b, hovered ? Hex(c) : Hex(0x2D4260), R, 0, 1.3f * l.scale);
    text = Mix(c, 0.55f, 0.30f, 0.32f, 0.36f);
  }

  const ImVec2 ts = ImGui::CalcTextSize(label, nullptr, false);
  // Shrinks a label that is too wide, leaving 2 pixels each side: 100 pixels of text in a 54-pixel
  // key gives 0.5. The inner bound avoids dividing by zero for an empty label, the outer one a
  // negative size in keys under 4 pixels.
  const float shrink = std::max(0.0f, std::min(1.0f, (rw - 4) / std::max(ts.x, 1.0f)));
  const float k = shrink * 0.85f;
  const float size = ImGui::GetFontSize() * k;
  if (size > 0)
    DrawText(dl, ImGui::GetFont(), size, ImVec2(a.x + (rw - ts.x * k) / 2, a.y + (rh - ts.y * k) / 2), text, label);
  return clicked;
}

// Picks the accent by searching the title for each row's words, case-sensitively, and the first
// hit wins. "Repair Status:" is therefore green through "Status:", although "Repair" stands in the
// second row. A null title or one without a hit gets blue.
std::uint32_t PanelHex(const char* title) {
  struct Row {
    // Rows with fewer than eight words leave null pointers at the end, which the search must skip
    // before calling strstr.
    const char* words[8];
    std::uint32_t hex;
  };
  static constexpr Row kRows[] = {
      {{"HyperDrive", "Fusion", "Status:", "Life", "Reactor", "Power"}, 0x3DDC84},
      {{"NavComp", "RCS", "Helm Status", "Alert", "Crew Pilot", "Intelligence", "Damage", "Repair"}, 0xF39A2B},
      {{"Weapon"}, 0xE2473A},
  };
  if (title) {
    for (const Row& r : kRows)
      for (const char* w : r.words)
        if (w && std::strstr(title, w)) return r.hex;
  }
  return 0x49B6FF;
}

// The opaque body is painted first, so call this before drawing the panel's contents.
void Panel(const Layout& l, const char* title, float x, float y, float w, float h) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a = At(l, x, y), b = At(l, x + w, y + h);
  dl->AddRectFilled(a, b, Hex(0x0A1220), 6 * l.scale);
  dl->AddRect(a, b, Hex(0x24507F), 6 * l.scale, 0, 1.4f * l.scale);
  if (!title || !*title) return;

  const std::uint32_t accent = PanelHex(title);
  dl->AddRectFilled(a, At(l, x + 24, y + 17), Hex(accent), 8 * l.scale,
                    ImDrawFlags_RoundCornersTopLeft | ImDrawFlags_RoundCornersBottomRight);

  // Upper-cased into a buffer: a console draws its panels every frame without allocating.
  char upper[128];
  // One byte is held back for the terminator, so at most 127 bytes of the title are used.
  const std::size_t n = CutUtf8(title, sizeof upper - 1);
  // The cast matters for UTF-8 bytes: as plain char they can be negative, which toupper does not
  // accept.
  for (std::size_t i = 0; i < n; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[i])));
  upper[n] = 0;
  ImFont* font = ImGui::GetFont();
  float f = ImGui::GetFontSize() * 0.95f;
  // The title starts 30 units in and keeps 6 free at the right.
  const float room = (w - 36) * l.scale;
  const float tw = font->CalcTextSizeA(f, FLT_MAX, 0.0f, upper, upper + n).x;
  float shown = tw;
  // A title twice as wide as its room gets half the font size. With 4 pixels or less the font is
  // left alone, as the factor would be tiny or negative.
  if (tw > room && room > 4) {
    f *= room / tw;
    shown = room;
  }
  DrawText(dl, font, f, ImVec2(a.x + 30 * l.scale, a.y + std::max(0.0f, (17 * l.scale - f) / 2)),
           Mix(accent, 0.6f, 0.4f, 0.4f, 0.4f), upper, upper + n);

  // The decorative bar runs from 36 units past the title's width to 8 before the right edge, so
  // this test draws it only when more than 2 units remain.
  if (w * l.scale > 46 * l.scale + shown)
    dl->AddRectFilled(ImVec2(a.x + 36 * l.scale + shown, a.y + 7 * l.scale),
                      ImVec2(b.x - 8 * l.scale, a.y + 10 * l.scale), Hex(0x1D3A60), 1.5f * l.scale);
}

void Text(const Layout& l, float x, float y, ImU32 col, const char* fmt, ...) {
  // 255 bytes shown at most; the bytes past them tell whether the cut splits a character.
  constexpr std::size_t kCap = 255;
  // Holds 259 bytes of text and a terminator, 4 bytes more than are shown.
  char buf[kCap + 5];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  // A negative result is a formatting error, and the buffer must then not be drawn.
  if (n < 0) return;
  // vsnprintf returns the length the full text would have, so 400 is brought down to the 259 bytes
  // really in the buffer before the cut to 255.
  const std::size_t len = CutUtf8(std::string_view(buf, std::min<std::size_t>(n, sizeof buf - 1)), kCap);
  DrawText(ImGui::GetWindowDrawList(), At(l, x, y), col, buf, buf + len);
}

void Lamp(const Layout& l, float x, float y, bool on, int colour) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::uint32_t c = KindHex(colour);
  const ImVec2 at = At(l, x, y);
  // An unlit lamp keeps its hue at a fifth of the brightness, so its kind can still be told.
  dl->AddCircleFilled(at, 5 * l.scale, on ? Hex(c) : Mix(c, 0.2f));
  dl->AddCircle(at, 5 * l.scale, IM_COL32(0, 0, 0, 255), 0, 1.0f);
}

void VMeter(const Layout& l, float x, float y, float w, float h, float value, bool segmented) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a = At(l, x, y), b = At(l, x + w, y + h);
  dl->AddRectFilled(a, b, Hex(0x13233A));
  dl->AddRect(a, b, Hex(0x2D4260), 0, 0, 1.0f);
  // The small surplus keeps rounding from dropping a segment whose top equals the value: 0.5
  // lights 12 of 24.
  const float v = std::clamp(value, 0.0f, 1.0f) + 0.001f;
  const int n = segmented ? 24 : 1;
  const float height = b.y - a.y;
  for (int i = 0; i < n; ++i) {
    const float lo = static_cast<float>(i) / n, hi = static_cast<float>(i + 1) / n;
    if (hi > v) break;
    // The colour follows a segment's lower edge. Of 24 segments the lowest 15 are green, the next
    // 6 amber and the top 3 red.
    const std::uint32_t c = lo < 0.6f ? 0x3DDC84 : lo < 0.85f ? 0xF3B02B : 0xFF4D4D;
    dl->AddRectFilled(ImVec2(a.x + 2, b.y - hi * height + 1), ImVec2(b.x - 2, b.y - lo * height - 1), Hex(c));
  }
}

void Ring(const Layout& l, float x, float y, float radius, float angle, ImU32 col) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 c = At(l, x, y);
  const float r = radius * l.scale;
  dl->AddCircleFilled(c, r, Hex(0x060E1A));
  dl->AddCircle(c, r, Hex(0x24507F), 48, 3 * l.scale);
  dl->AddCircle(c, 0.82f * r, Hex(0x2C6AA8), 48, 1.0f);
  for (int k = 0; k < 8; ++k) {
    const float a = k * 0.785398163f;
    // Screen y grows downward, so sine and negative cosine put angle 0 at the top and turn
    // clockwise: a quarter turn gives (1, 0), the right side.
    const ImVec2 d(std::sin(a), -std::cos(a));
    dl->AddLine(ImVec2(c.x + 0.84f * r * d.x, c.y + 0.84f * r * d.y),
                ImVec2(c.x + 0.96f * r * d.x, c.y + 0.96f * r * d.y), Hex(0x3DDC84), 2.0f);
  }
  // Drawn last so that the marker lies over the ticks, which span 0.84 to 0.96 of the radius.
  dl->AddCircleFilled(ImVec2(c.x + 0.86f * r * std::sin(angle), c.y - 0.86f * r * std::cos(angle)), 4 * l.scale, col);
}

}  // namespace ui::skin
