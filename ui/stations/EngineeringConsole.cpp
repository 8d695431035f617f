// The engineering console: its own painters on the 1276 x 552 canvas, the window with the power panels, the system
// status with the engineering report, and damage control. Colours are 0xRRGGBB, drawn opaque.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/EngineeringRecord.h"

namespace ui {

namespace {

using eng::Record;

// Every coordinate in the painters and panels is in these canvas units; Draw picks the one scale
// that fits them to the window.
constexpr float kCanvasW = 1276, kCanvasH = 552;
constexpr float kPi = 3.14159265f;
constexpr std::uint32_t kMuted = 0x6f88aa, kLight = 0xcfe3ff;

// The layout of one frame: canvas point (x, y) is drawn at origin + (x, y) * scale.
struct L {
  ImVec2 origin;
  float scale = 1.0f;
  ImVec2 P(float x, float y) const { return ImVec2(origin.x + x * scale, origin.y + y * scale); }
};

// The callers' 0xRRGGBB is taken apart and rebuilt through IM_COL32, since ImGui's packed byte
// order differs: 0x3ddc84 becomes red 61, green 220, blue 132. Alpha is passed separately.
ImU32 Col(std::uint32_t rgb, unsigned alpha = 255) {
  return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

ImDrawList* Dl() { return ImGui::GetWindowDrawList(); }

// ASCII letters upper-cased into a buffer, cut at a whole character.
using canvas::Upper;

// Measures at the pixel size the text is drawn at, then divides by the scale so that the result is
// in canvas units and can be added to coordinates. The scale test avoids a division by zero.
float Width(const L& l, float size, const char* text, const char* end = nullptr) {
  if (l.scale <= 0) return 0;
  return ImGui::GetFont()->CalcTextSizeA(size * l.scale, FLT_MAX, 0, text, end).x / l.scale;
}

// Text drawn once, at a size in units.
void Once(const L& l, float x, float y, std::uint32_t rgb, float size, const char* text, const char* end = nullptr) {
  ui::DrawText(Dl(), nullptr, size * l.scale, l.P(x, y), Col(rgb), text, end);
}

// Text drawn twice, the second copy 0.6 units to the right.
void Bold(const L& l, float x, float y, std::uint32_t rgb, float size, const char* text) {
  Once(l, x, y, rgb, size, text);
  Once(l, x + 0.6f, y, rgb, size, text);
}

// The text starts its own width left of the edge given. Width leaves out Bold's second copy, so
// the ink ends 0.6 units past that edge.
void BoldRight(const L& l, float right, float y, std::uint32_t rgb, float size, const char* text) {
  Bold(l, right - Width(l, size, text), y, rgb, size, text);
}

void BoldCentred(const L& l, float cx, float y, std::uint32_t rgb, float size, const char* text) {
  Bold(l, cx - Width(l, size, text) / 2, y, rgb, size, text);
}

void Fill(const L& l, float x0, float y0, float x1, float y1, std::uint32_t rgb, float radius, ImDrawFlags f = 0) {
  Dl()->AddRectFilled(l.P(x0, y0), l.P(x1, y1), Col(rgb), radius * l.scale, f);
}

// The radius is in canvas units but the line width is in pixels, so callers pass l.scale for a
// line one unit thick.
void Outline(const L& l, float x0, float y0, float x1, float y1, std::uint32_t rgb, float radius, float width) {
  Dl()->AddRect(l.P(x0, y0), l.P(x1, y1), Col(rgb), radius * l.scale, 0, width);
}

// An inner box of a panel.
void Inner(const L& l, float x0, float y0, float x1, float y1) {
  Fill(l, x0, y0, x1, y1, 0x101b2e, 6);
  Outline(l, x0, y0, x1, y1, 0x1e3a5e, 6, l.scale);
}

// ---- the painters ----

void PanelBox(const L& l, float x, float y, float w, float h, const char* title, std::uint32_t accent,
              std::uint32_t titleRgb, bool rule) {
  // The panel is given by width and height, while Fill, Outline and Inner take two corners: a
  // panel at 4, 91 sized 351 x 256 ends at 355, 347.
  Fill(l, x, y, x + w, y + h, 0x0a1220, 8);
  Outline(l, x, y, x + w, y + h, 0x24507f, 8, l.scale);
  Dl()->PushClipRect(l.P(x, y), l.P(x + w, y + h), true);
  Fill(l, x, y, x + 27, y + 19, accent, 10, ImDrawFlags_RoundCornersBottomRight);
  Dl()->PopClipRect();
  char up[128];
  Upper(title, up, sizeof up);
  Once(l, x + 34, y + 2, titleRgb, 14, up);
  Once(l, x + 34.6f, y + 2, titleRgb, 14, up);
  // The rule starts 6 units after the title, whose width is measured on the upper-cased text
  // because that is what was drawn.
  if (rule) Fill(l, x + 40 + Width(l, 14, up), y + 8, x + w - 7, y + 11, 0x1d3a60, 1.5f);
}

// The fraction runs from 0 to 1, so callers divide percentages by 100; 0.35 on a 200-unit bar
// fills 70 units. Values above 1 fill the bar without running past its end.
void HBar(const L& l, float x, float y, float w, float h, double fraction, std::uint32_t rgb) {
  Fill(l, x, y, x + w, y + h, 0x1d2a3f, 3);
  const double f = fraction > 0 ? std::min(fraction, 1.0) : 0.0;  // NaN too gives 0
  if (f > 0) Fill(l, x, y, x + w * static_cast<float>(f), y + h, rgb, 3);
}

// Declared apart from its definition because GCC does not accept the attribute after the parameter
// list of a definition. It lets the compiler check the arguments, which start at parameter 7,
// against the format at 6.
void TxtF(const L& l, float x, float y, std::uint32_t rgb, float size, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
void TxtF(const L& l, float x, float y, std::uint32_t rgb, float size, const char* fmt, ...) {
  // vsnprintf cuts longer text to fit the 256 bytes, end mark included.
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  Bold(l, x, y, rgb, size, text);
}

// The colour follows the unrounded value: 69.6 prints as 70% but is still amber, since green
// starts at 70. Below 35 it is red, and NaN ends there too because both comparisons fail. dim
// overrides the bands with grey.
void PctPill(const L& l, float x, float y, double value, bool dim) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", value);
  std::uint32_t fill = 0x1a2638, ink = 0x8aa0b8;
  if (!dim) {
    if (value >= 70) {
      fill = 0x3ddc84, ink = 0x04210f;
    } else if (value >= 35) {
      fill = 0xf3b02b, ink = 0x2a1a00;
    } else {
      fill = 0xff4d4d, ink = 0xffffff;
    }
  }
  Fill(l, x, y, x + 35, y + 15, fill, 7.5f);
  Bold(l, x + 17.5f - Width(l, 10, text) / 2, y + 1.5f, ink, 10, text);
}

// The chip grows with its text, 3 units of margin on either side, so it can follow a name of any
// length when the caller places it by Width.
void Chip(const L& l, float x, float y, const char* text, std::uint32_t fill, std::uint32_t ink) {
  const float c = Width(l, 9, text) + 6;
  Fill(l, x, y, x + c, y + 11, fill, 2);
  Bold(l, x + 3, y + 0.5f, ink, 9, text);
}

// The slider rule: the pointer's place along the 200-unit track from canvas x, as 0 to 100.
int PointerValue(const L& l, float x) {
  // Works in pixels, then clamps. With the track's left end at pixel 30 and scale 2, the track is
  // 400 pixels long, so a pointer at 130 gives 0.25 and the result 25. ImGui's far negative
  // position for a missing mouse gives 0.
  const float px = ImGui::GetIO().MousePos.x;
  double f = (static_cast<double>(px) - l.P(x, 0).x) / (200.0 * l.scale);
  f = f > 0 ? std::min(f, 1.0) : 0.0;
  return eng::RoundInt(f * 100);
}

// A 0-100 drag slider; true in the frame it is let go, with *out the value there.
bool Slider(const L& l, const char* id, float x, float y, double value, bool live, int* out, bool* active) {
  char bid[64];
  std::snprintf(bid, sizeof bid, "##engsl_%s", id);
  // The area that takes the pointer reaches 6 units beyond the 200 x 12 track on every side, so
  // the knob, which sticks out at the ends and above and below, can be gripped too.
  ImGui::SetCursorScreenPos(l.P(x - 6, y - 6));
  ImGui::InvisibleButton(bid, ImVec2(std::max(212 * l.scale, 1.0f), std::max(24 * l.scale, 1.0f)));
  const bool held = live && ImGui::IsItemActive();
  // ImGui reports deactivation for the single frame in which the hold ends, which is what makes a
  // drag end in one request. With live false, the three flags stay false and the slider is just
  // painted.
  const bool released = live && ImGui::IsItemDeactivated();
  const bool hovered = live && ImGui::IsItemHovered();
  const std::uint32_t edge = !live ? 0x2d4260 : held || hovered ? 0x49b6ff : 0x3ddc84;
  const std::uint32_t knob = live ? 0xe6f0ff : 0x3a4d66;
  const int r = PointerValue(l, x);
  *active = held;
  // The pointer's value is still shown in the release frame, so the knob does not jump back to the
  // record's value before the caller has dealt with the new one.
  const double shown = held || released ? r : value;
  HBar(l, x, y, 200, 12, shown / 100, shown > 0 ? 0x3ddc84 : 0x3a4d66);
  const float k = shown > 0 ? 2 * static_cast<float>(std::min(shown, 100.0)) : 0.0f;  // NaN too sits at 0
  Fill(l, x + k - 3.5f, y - 3, x + k + 3.5f, y + 15, knob, 3.5f);
  Outline(l, x + k - 3.5f, y - 3, x + k + 3.5f, y + 15, edge, 3.5f, 1.2f * l.scale);
  // out is written just before a true return, so callers may read it only then; active has been
  // set in either case.
  if (!released) return false;
  *out = r;
  return true;
}

// The pill's outline on pixel rectangle a-b, inset by d pixels: four quarter arcs.
void PillPath(ImDrawList* dl, ImVec2 a, ImVec2 b, float left, float right, float d) {
  // The radii shrink with the inset so that the inner outline stays parallel to the outer edge,
  // and stop at 0. With y pointing down, the four arcs run clockwise from the top left. The points
  // stay in the draw list's path, so the caller must fill or stroke it before starting another.
  const float rl = std::max(left - d, 0.0f), rr = std::max(right - d, 0.0f);
  a = ImVec2(a.x + d, a.y + d);
  b = ImVec2(b.x - d, b.y - d);
  dl->PathArcTo(ImVec2(a.x + rl, a.y + rl), rl, kPi, kPi * 1.5f, 12);
  dl->PathArcTo(ImVec2(b.x - rr, a.y + rr), rr, kPi * 1.5f, kPi * 2, 12);
  dl->PathArcTo(ImVec2(b.x - rr, b.y - rr), rr, 0, kPi * 0.5f, 12);
  dl->PathArcTo(ImVec2(a.x + rl, b.y - rl), rl, kPi * 0.5f, kPi, 12);
}

// A button: style 1 takes the colours given, 3 is disabled (never clicks), others are plain; 0 is outlined.
bool Pill(const L& l, const char* id, const char* label, float x, float y, float w, float h, int style,
          std::uint32_t fill, std::uint32_t ink, bool roundLeft, bool roundRight, float size, const char* sub) {
  // The ImGui id joins id and label, so pills sharing an id such as dc need different labels or
  // they would react as one.
  char bid[96];
  std::snprintf(bid, sizeof bid, "##engpill_%s_%s", id, label);
  ImGui::SetCursorScreenPos(l.P(x, y));
  const bool clicked = ImGui::InvisibleButton(bid, ImVec2(std::max(w * l.scale, 1.0f), std::max(h * l.scale, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  if (style == 3) {
    fill = 0x141d2b, ink = 0x4d6080;
  } else if (style != 1) {
    fill = 0x1a2638, ink = 0x8aa0b8;
  }
  ImDrawList* dl = Dl();
  const float half = (b.y - a.y) / 2, c = 3 * l.scale;
  // A rounded end uses half the height as its radius, a square one 3 units. Pairs of pills round
  // their outer ends so that they look like one bar.
  const float left = roundLeft ? half : c, right = roundRight ? half : c;
  PillPath(dl, a, b, left, right, 0);
  dl->PathFillConvex(Col(fill));
  if (style == 0 || (hovered && style != 3)) {
    PillPath(dl, a, b, left, right, 0.7f * l.scale);
    dl->PathStroke(Col(hovered && style != 3 ? 0x49b6ff : 0x2d4260), ImDrawFlags_Closed, 1.2f * l.scale);
  }
  char up[128];
  Upper(label, up, sizeof up);
  const float s = size * l.scale;
  const float m = ImGui::GetFont()->CalcTextSizeA(s, FLT_MAX, 0, up).x;
  const float mid = (a.y + b.y) / 2;
  // With a second line the label moves up to end at the middle. On the pill at y 384 with height
  // 34 the middle is 401, so a label of size 11 starts at 390 and the small line at 402.
  const float ty = sub ? mid - s : mid - s / 2;
  const float tx = (a.x + b.x - m) / 2;
  ui::DrawText(dl, nullptr, s, ImVec2(tx, ty), Col(ink), up);
  ui::DrawText(dl, nullptr, s, ImVec2(tx + 0.5f * l.scale, ty), Col(ink), up);
  if (sub) {
    const float ss = 8.5f * l.scale;
    const float sm = ImGui::GetFont()->CalcTextSizeA(ss, FLT_MAX, 0, sub).x;
    ui::DrawText(dl, nullptr, ss, ImVec2((a.x + b.x - sm) / 2, mid + l.scale), Col(ink, 220), sub);
  }
  // The invisible button still reports clicks for style 3, so they are dropped here; callers need
  // no test of their own.
  return clicked && style != 3;
}

// ---- the console's tables ----

const char* const kGenName[6] = {"",
                                 "MATTER/ANTIMATTER REACTOR",
                                 "FUSION ENGINE 1",
                                 "FUSION ENGINE 2",
                                 "AUX FUSION GENERATOR 1",
                                 "AUX FUSION GENERATOR 2"};
// Indexed by generator slot 1 to 5, as the names are; the empty entry 0 lets the slot number serve
// as the index.
const char* const kGenCode[6] = {"", "AMR-A", "AFE-A", "AFE-A", "AFG-A", "AFG-A"};

// The allocation groups in row order: id, name and the slot whose fitting shows the row.
const struct Group {
  // The number request 187 carries and the record's fractions are read by. It is not the row
  // number: 4 is not used here, so the fourth row has id 5.
  int id;
  const char* name;
  int slot;
} kGroups[7] = {{1, "LIFE SUPPORT", 37}, {2, "DEFLECTOR SHIELDS", 23}, {3, "WEAPON SYSTEMS", 7}, {5, "TELEPORTERS", 29},
                {6, "TRACTOR BEAM", 31}, {7, "PROPULSION", 2},         {8, "HYPERDRIVE", 6}};
// Allocation shows this group without testing its slot, so at least one row is always drawn and
// counted there.
constexpr int kWeaponsId = 3;

const char* const kTankName[2] = {"TRITIUM FUEL STORAGE", "ANTITRITIUM FUEL STORAGE"};

// ---- the panels ----

void Structure(const L& l, const Record& r) {
  PanelBox(l, 4, 4, 351, 77, "Structural Integrity", 0xf39a2b, 0xffb347, true);
  // The remaining refit time in seconds, split below into hours, minutes and seconds: 3725 shows
  // as 1h 2m 5s.
  const std::int32_t t = eng::Refit(r);
  char refit[64];
  if (r.Has(144) && t >= 1) {
    std::snprintf(refit, sizeof refit, "EST. REFIT %dh %dm %ds", t / 3600, (t / 60) % 60, t % 60);
    BoldRight(l, 348, 4, 0xf3b02b, 10, refit);
  } else {
    BoldRight(l, 348, 4, kMuted, 10, "NO REFIT");
  }
  Inner(l, 8, 27, 351, 70);
  Bold(l, 15, 30, kLight, 11, "HULL INTEGRITY");
  const double hull = eng::Hull(r);
  HBar(l, 15, 50, 200, 12, hull / 100, eng::ValueColour(hull));
  TxtF(l, 226, 48, kLight, 12, "%.0f / 100", hull);
  PctPill(l, 300, 48, hull, false);
}

// Power generation; returns G, the sum of output x value / 100.
double Generation(EngineeringConsole& c, const L& l, const Record& r, net::Session& session,
                  std::vector<std::uint8_t>* demo) {
  // Runs before Allocation, which needs the returned sum. The sliders here work in every
  // allocation mode; dragSlot and dragValue carry a drag from one frame to the next.
  PanelBox(l, 4, 91, 351, 256, "Power Generation", 0x3ddc84, 0x8af5b8, true);
  double g = 0;
  for (int j = 1; j <= 5; ++j) {
    // b is the bottom edge of row j, 156 for the first and 336 for the last, and everything in the
    // row is placed upward from it. Rows 43 high at a step of 45 leave a gap of 2.
    const float b = 156 + 45.0f * static_cast<float>(j - 1);
    Inner(l, 8, b - 43, 351, b);
    Bold(l, 15, b - 40, kLight, 10.5f, kGenName[j]);
    Chip(l, 21 + Width(l, 10.5f, kGenName[j]), b - 39, kGenCode[j], 0x3ddc84, 0x04210f);
    if (!eng::Fitted(r, j)) {
      Bold(l, 15, b - 21, kMuted, 11, "NOT FITTED");
      continue;
    }
    // While this slider is held its own value replaces the record's. The output can exceed 100: at
    // 125 the text says OUT 125% in red, while the knob, fed with the smaller of the two, stops at
    // 100.
    const int o = c.dragSlot == j ? eng::RoundInt(c.dragValue) : eng::RoundInt(r.SlotF(j, eng::kScale));
    char id[8];
    std::snprintf(id, sizeof id, "g%d", j);
    int v = 0;
    bool held = false;
    // The request goes out once, on release, instead of once per frame of dragging. Demo mode
    // writes the same number into its record, which the next frame reads back.
    if (Slider(l, id, 15, b - 21, std::min(o, 100), true, &v, &held)) {
      if (demo) {
        eng::PutF(*demo, Record::At(j, eng::kScale), static_cast<float>(v));
      } else {
        session.Raw(185, {static_cast<std::uint32_t>(j), 2, static_cast<std::uint32_t>(v), 0});
      }
      c.dragSlot = -1;
    } else if (held) {
      c.dragSlot = j;
      c.dragValue = static_cast<float>(PointerValue(l, 15));
    } else if (c.dragSlot == j) {
      c.dragSlot = -1;  // let go without a release (the window went away): the record's value shows again
    }
    const double value = eng::Value(r, j);
    TxtF(l, 226, b - 23, o > 100 ? 0xff7a6b : kLight, 12, "OUT %d%%", o);
    PctPill(l, 300, b - 23, value, false);
    // Output weighted by the generator's value: 100 at a value of 80 adds 80. Five generators at
    // full output and value give 500, the figure Allocation divides by. Slots not fitted were
    // skipped and add nothing.
    g += o * value / 100;
  }
  return g;
}

// The bar and the pill show the value of slot 33; without a computer it is forced to 0 and the
// pill is dimmed, so that 0% does not appear in warning red.
void Computer(const L& l, const Record& r) {
  PanelBox(l, 4, 353, 351, 76, "Computer System Capacity", 0x49b6ff, 0x7fc8ff, true);
  Inner(l, 8, 375, 351, 418);
  Bold(l, 15, 378, kLight, 10.5f, "PROCESSOR LOAD");
  Chip(l, 21 + Width(l, 10.5f, "PROCESSOR LOAD"), 379, "COMP J-1", 0x49b6ff, 0x04121f);
  const bool fitted = eng::Fitted(r, 33);
  const double v = fitted ? eng::Value(r, 33) : 0;
  HBar(l, 15, 397, 200, 12, v / 100, 0x49b6ff);
  TxtF(l, 226, 395, kLight, 12, "%s", fitted ? "online" : "no computer");
  PctPill(l, 300, 395, v, !fitted);
}

// The MODE button steps 0, 1, 2 and back to 0; the three segments take no clicks and just light
// the mode the record holds. Outside demo mode the lit segment therefore changes once the record
// does.
void ModePanel(const L& l, const Record& r, net::Session& session, std::vector<std::uint8_t>* demo) {
  const int mode = eng::Mode(r);
  PanelBox(l, 4, 435, 351, 76, "Power Allocation Mode", 0x3ddc84, 0x8af5b8, true);
  Inner(l, 8, 457, 351, 500);
  if (Pill(l, "mode", "MODE", 15, 465, 52, 23, 1, 0x3ddc84, 0x04210f, true, false, 11, nullptr)) {
    const std::uint32_t next = static_cast<std::uint32_t>((mode + 1) % 3);
    if (demo) {
      eng::Put(*demo, 68, next);
    } else {
      session.Raw(186, {next});
    }
  }
  // In mode order, since the loop compares the index with the mode. cx is the middle of x0 and x1:
  // 74 and 161 give 117.5.
  const struct {
    const char* label;
    float cx, x0, x1, radius;
    ImDrawFlags corners;
    std::uint32_t fill, ink;
  } kSegments[3] = {
      {"AUTO", 117.5f, 74, 161, 11.5f, ImDrawFlags_RoundCornersLeft, 0x3ddc84, 0x04210f},
      {"MANUAL", 208.5f, 165, 252, 3, ImDrawFlags_RoundCornersAll, 0xff8a3d, 0x2a1200},
      {"ALERT", 299.5f, 256, 343, 11.5f, ImDrawFlags_RoundCornersRight, 0xe2473a, 0xffffff},
  };
  for (int i = 0; i < 3; ++i) {
    const auto& s = kSegments[i];
    const bool lit = mode == i;
    Fill(l, s.x0, 465, s.x1, 488, lit ? s.fill : 0x1a2638, s.radius, s.corners);
    BoldCentred(l, s.cx, 469, lit ? s.ink : 0x8aa0b8, 11, s.label);
  }
}

// Draws one row per fitted group and then the summary box above them, which has to come last
// because it needs the rows' sum and count. The sliders take the pointer in mode 1 alone; in the
// others they show the record's shares.
void Allocation(EngineeringConsole& c, const L& l, const Record& r, double g, net::Session& session,
                std::vector<std::uint8_t>* demo) {
  const int mode = eng::Mode(r);
  PanelBox(l, 375, 4, 351, 393, "Power Allocation", 0x3ddc84, 0x8af5b8, true);
  if (mode == 1) {
    BoldRight(l, 720, 4, 0xff8a3d, 10, "MANUAL - SLIDERS LIVE");
  } else if (mode == 2) {
    BoldRight(l, 720, 4, 0xff7a6b, 10, "ALERT - PRESETS");
  } else {
    BoldRight(l, 720, 4, 0x3ddc84, 10, "AUTO - SLIDERS LOCKED");
  }
  int n = 0;
  double sum = 0;
  for (int k = 0; k < 7; ++k) {
    const Group& grp = kGroups[k];
    const float y = 71 + 45.0f * static_cast<float>(k);
    Inner(l, 379, y, 722, y + 43);
    Bold(l, 385, y + 3, kLight, 10.5f, grp.name);
    if (grp.id != kWeaponsId && !eng::Fitted(r, grp.slot)) {
      Bold(l, 385, y + 22, kMuted, 11, "NOT FITTED");
      continue;
    }
    // Adding 10 keeps group drags, 11 to 18, apart from the generator slots 1 to 5 that share
    // dragSlot.
    const int drag = grp.id + 10;
    // The record holds a fraction and the row works in whole percent, so 0.25 shows as 25.
    const int v = c.dragSlot == drag ? eng::RoundInt(c.dragValue)
                                     : eng::RoundInt(100 * static_cast<double>(eng::Fraction(r, grp.id)));
    char id[8];
    std::snprintf(id, sizeof id, "a%d", grp.id);
    int out = 0;
    bool held = false;
    if (Slider(l, id, 385, y + 22, v, mode == 1, &out, &held)) {
      if (demo) {
        // The demo record stores a fraction, so 40 percent is written as 0.4, for group 1 at
        // offset 28 and for group 8 at 56. Request 187 carries the whole percentage instead.
        eng::PutF(*demo, 24 + 4 * static_cast<std::size_t>(grp.id), static_cast<float>(out) / 100);
      } else {
        session.Raw(187, {static_cast<std::uint32_t>(grp.id), static_cast<std::uint32_t>(out)});
      }
      c.dragSlot = -1;
    } else if (held) {
      c.dragSlot = drag;
      c.dragValue = static_cast<float>(PointerValue(l, 385));
    } else if (c.dragSlot == drag) {
      c.dragSlot = -1;  // the slider stopped taking the pointer (the mode changed): the record's value shows again
    }
    TxtF(l, 596, y + 20, kLight, 12, "%d%%", v);
    PctPill(l, 671, y + 20, v, v == 0);
    ++n;
    sum += v;
  }
  Fill(l, 379, 26, 722, 69, 0x13233a, 6);
  Outline(l, 379, 26, 722, 69, 0x24507f, 6, l.scale);
  Bold(l, 385, 29, 0xffffff, 10.5f, "GENERATION \xc2\xb7 AVERAGE ALLOCATION");
  // g is out of 500, so a sum of 150 fills 0.3 of the bar and reads gen 30%.
  HBar(l, 385, 48, 200, 12, g / 500, 0x3ddc84);
  TxtF(l, 596, 46, kLight, 12, "gen %.0f%%", g / 5);
  // The average covers the rows that were drawn: three groups at 40, 60 and 80 give 60, however
  // many are not fitted.
  PctPill(l, 671, 46, n > 0 ? sum / n : 0, false);
}

// Slots 46 and 47 are the two tanks. The capacity test also keeps the division below away from
// zero. A capacity of 20000 with an amount of 5000 gives 25 percent and reads 50/200 kt, since the
// text divides both by 100.
void Fuel(const L& l, const Record& r) {
  PanelBox(l, 375, 403, 351, 123, "Fuel", 0xf39a2b, 0xffb347, false);
  for (int t = 0; t < 2; ++t) {
    const int slot = 46 + t;
    const float dy = 46.0f * static_cast<float>(t);
    Inner(l, 379, 425 + dy, 722, 468 + dy);
    Bold(l, 385, 428 + dy, kLight, 10.5f, kTankName[t]);
    const double capacity = r.SlotF(slot, eng::kScale), amount = r.SlotF(slot, eng::kAmount);
    if (!eng::Fitted(r, slot) || capacity <= 0) {
      Bold(l, 385, 447 + dy, kMuted, 11, "NO TANK");
      continue;
    }
    const double p = amount / capacity * 100;
    const bool good = p >= 35;
    HBar(l, 385, 447 + dy, 200, 12, p / 100, good ? 0x3ddc84 : 0xf3b02b);
    TxtF(l, 592, 446 + dy, kLight, 10.5f, "%.0f/%.0f kt", amount / 100, capacity / 100);
    // Painted by hand instead of with PctPill, because a tank has two bands, green from 35 percent
    // and amber below, and no red.
    Fill(l, 671, 445 + dy, 706, 460 + dy, good ? 0x3ddc84 : 0xf3b02b, 7.5f);
    char pct[32];
    std::snprintf(pct, sizeof pct, "%.0f%%", p);
    BoldCentred(l, 688.5f, 446.5f + dy, good ? 0x04210f : 0x2a1a00, 10, pct);
  }
}

// Lists the fitted systems above and the report below. A click on a row changes c.selected, which
// DamageControl, drawn later in the same frame, acts on.
void Status(EngineeringConsole& c, const L& l, const Record& r, std::string_view report) {
  PanelBox(l, 746, 4, 248, 543, "System Status", 0x49b6ff, 0x7fc8ff, true);
  int damaged = 0;
  for (const eng::Sys& s : eng::kSys) damaged += eng::Damaged(r, s.slot);
  if (damaged > 0) {
    char head[32];
    std::snprintf(head, sizeof head, "%d DAMAGED", damaged);
    BoldRight(l, 988, 4, 0xf3b02b, 10, head);
  } else {
    BoldRight(l, 988, 4, 0x3ddc84, 10, "ALL NOMINAL");
  }
  // k counts drawn rows, not table entries, so systems that are not fitted leave no gap. At 22
  // units a row, 17 rows end above the report box that starts at 410.
  int k = 0;
  for (const eng::Sys& s : eng::kSys) {
    if (!eng::Fitted(r, s.slot)) continue;
    const float y = 28 + 22.0f * static_cast<float>(k);
    ImGui::SetCursorScreenPos(l.P(751, y));
    // The rows share the name "sys", so the slot number is what tells their buttons apart.
    ImGui::PushID(s.slot);
    if (ImGui::InvisibleButton("sys", ImVec2(238 * l.scale, 20 * l.scale))) c.selected = s.slot;
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    const std::uint32_t row = c.selected == s.slot ? 0x1d3352 : hovered ? 0x16263d : k % 2 == 0 ? 0x111d31 : 0x0e1828;
    Fill(l, 751, y, 989, y + 20, row, 4);
    const double v = eng::Value(r, s.slot);
    const std::uint32_t col = eng::ValueColour(v);
    Dl()->AddCircleFilled(l.P(759, y + 10), 3.5f * l.scale, Col(col));
    Bold(l, 767, y + 4, 0x8aa6c8, 9.5f, s.code);
    Once(l, 815, y + 3, kLight, 10.5f, s.name);
    HBar(l, 912, y + 7, 34, 5, v / 100, col);
    TxtF(l, 952, y + 3, col, 10.5f, "%.0f%%", v);
    ++k;
  }
  Fill(l, 751, 410, 989, 542, 0x13233a, 6);
  Bold(l, 758, 414, 0x8aa6c8, 9, "ENGINEERING REPORT");
  Dl()->PushClipRect(l.P(751, 410), l.P(989, 542), true);
  if (report.empty()) {
    Once(l, 758, 428, kMuted, 10.5f, "No engineering reports yet.");
  } else {
    float y = 428;
    // BreakLine sets e to the end of the text to draw and returns where the next line starts. From
    // 428 in steps of 14 the limit of 535 allows eight lines, the last at 526, and it ends the
    // loop whatever the report's length.
    for (std::size_t s = 0; s < report.size() && y < 535; y += 14) {
      std::size_t e = s;
      const std::size_t next = eng::BreakLine(report, s, &e);
      Once(l, 758, y, kLight, 10.5f, report.data() + s, report.data() + e);
      s = next;
    }
  }
  Dl()->PopClipRect();
}

// Damage control; returns the action of the frame, or -1.
int DamageControl(EngineeringConsole& c, const L& l, const Record& r, int heat, int remaining) {
  // Everything here acts on c.selected, set by a click in Status or in the list below. Clicks are
  // gathered in click, whose index is the action number, and turned into one result at the end.
  PanelBox(l, 1002, 4, 270, 543, "Damage Control", 0xf39a2b, 0xffb347, true);
  const eng::Sys* sys = eng::SysOf(c.selected);
  const bool fitted = eng::Fitted(r, c.selected);
  const double v = fitted ? eng::Value(r, c.selected) : 0;
  // From 99.5 up the value prints as 100%, so the system counts as nominal and REPAIR NOW is
  // disabled.
  const bool damaged = fitted && v < 99.5;
  Fill(l, 1009, 26, 1263, 100, 0x13233a, 6);
  Bold(l, 1016, 30, 0x8aa6c8, 9, "SELECTED");
  Bold(l, 1060, 30, 0x8aa6c8, 9, sys ? sys->code : "");

  // The word and the colour have separate limits: CRITICAL starts below 60, the red fill below 35,
  // so a system at 50 reads CRITICAL on amber.
  const char* tag = !fitted ? "NOT FITTED" : damaged && v < 60 ? "CRITICAL" : damaged ? "DAMAGED" : "NOMINAL";
  const float m = Width(l, 9, tag) + 12;
  std::uint32_t tagFill = 0x1a2638, tagInk = 0x3ddc84;
  if (damaged && v < 35) {
    tagFill = 0xff4d4d, tagInk = 0xffffff;
  } else if (damaged) {
    tagFill = 0xf3b02b, tagInk = 0x2a1a00;
  }
  Fill(l, 1257 - m, 29, 1257, 41, tagFill, 6);
  Bold(l, 1263 - m, 30, tagInk, 9, tag);

  char name[64];
  Upper(sys ? sys->name : "?", name, sizeof name);
  Bold(l, 1016, 43, 0xffffff, 15, name);
  const std::uint32_t col = eng::ValueColour(v);
  HBar(l, 1016, 64, 240, 7, v / 100, col);
  TxtF(l, 1016, 76, col, 11, "%.0f%% INTEGRITY", v);
  const std::int32_t t = eng::Refit(r);
  if (t != 0) {
    char refit[32];
    std::snprintf(refit, sizeof refit, "REFIT %ds", t);
    BoldRight(l, 1256, 76, kLight, 11, refit);
  }

  bool click[7] = {};
  // Index 0 is REPAIR NOW, 1 E-PATCH, 2 REPAIR ALL, 3 E-POWER, 4 COOLANT, 5 SCRAM and 6 HULL
  // PATCH. DemoAction and the request in Draw use the same numbers, so they must change together.
  click[0] =
      Pill(l, "dc", "REPAIR NOW", 1009, 106, 125, 27, damaged ? 1 : 3, 0xff8a3d, 0x2a1200, true, false, 11, nullptr);
  click[1] = Pill(l, "dc", "E-PATCH", 1138, 106, 125, 27, fitted && v < 60 ? 1 : 3, 0xe2473a, 0xffffff, false, true, 11,
                  nullptr);
  Once(l, 1009, 136, kMuted, 8.5f, "Front of the queue, all hands");
  Once(l, 1138, 136, kMuted, 8.5f, "Below 60% -> 60% now");
  Bold(l, 1009, 158, 0xffb347, 11, "DAMAGE CONTROL");
  Fill(l, 1112, 164, 1263, 166, 0x1d3a60, 1);
  click[2] = Pill(l, "dc", "REPAIR ALL", 1009, 174, 125, 25, 1, 0x3ddc84, 0x04210f, true, false, 11, nullptr);
  click[6] = Pill(l, "dc", "HULL PATCH", 1138, 174, 125, 25, eng::Hull(r) >= 99.5 ? 3 : 1, 0xff8a3d, 0x2a1200, false,
                  true, 11, "+15 hull \xc2\xb7 5 min");

  int queued = 0;
  for (const eng::Sys& s : eng::kSys) {
    // Shows the first six damaged systems in table order. The sixth row ends at 330, just above
    // the emergency box at 336.
    if (queued == 6) break;
    if (!eng::Damaged(r, s.slot)) continue;
    const float y = 206 + 21.0f * static_cast<float>(queued);
    ImGui::SetCursorScreenPos(l.P(1009, y));
    // The offset keeps these ids apart from the ones Status pushes for the same slots in the same
    // window.
    ImGui::PushID(s.slot + 256);
    if (ImGui::InvisibleButton("q", ImVec2(254 * l.scale, 19 * l.scale))) c.selected = s.slot;
    ImGui::PopID();
    Fill(l, 1009, y, 1263, y + 19, c.selected == s.slot ? 0x1d3352 : 0x111d31, 4);
    const double sv = eng::Value(r, s.slot);
    const std::uint32_t sc = eng::ValueColour(sv);
    TxtF(l, 1014, y + 3, kMuted, 10, "%d", queued + 1);
    Once(l, 1026, y + 3, kLight, 10.5f, s.name);
    HBar(l, 1170, y + 7, 44, 5, sv / 100, sc);
    TxtF(l, 1220, y + 3, sc, 10.5f, "%.0f%%", sv);
    ++queued;
  }
  if (queued == 0) {
    Outline(l, 1009, 206, 1263, 225, 0x1d3a60, 4, 1);
    Bold(l, 1060, 209, kMuted, 10, "ALL SYSTEMS NOMINAL");
  }

  Fill(l, 1009, 336, 1263, 541, 0x0c0f1a, 6);
  Outline(l, 1009, 336, 1263, 541, 0x7a2a33, 6, l.scale);
  Fill(l, 1009, 336, 1022, 349, 0xe2473a, 6, ImDrawFlags_RoundCornersTopLeft | ImDrawFlags_RoundCornersBottomRight);
  Bold(l, 1028, 337, 0xff7a6b, 11, "EMERGENCY");
  if (remaining < 1) {
    BoldRight(l, 1257, 337, kMuted, 10, "STANDBY");
  } else {
    char power[32];
    std::snprintf(power, sizeof power, "E-POWER %ds", remaining);
    BoldRight(l, 1257, 337, 0xff7a6b, 10, power);
  }
  Bold(l, 1016, 356, 0x8aa6c8, 9, "CORE HEAT");
  // A negative heat means that no report has given one: the text says so and the bar stays empty.
  // A reported 0 is shown as a number.
  if (heat < 0) {
    BoldRight(l, 1257, 354, kMuted, 11, "-- (no report)");
  } else {
    char h[16];
    std::snprintf(h, sizeof h, "%d", heat);
    BoldRight(l, 1257, 354, heat > 79 ? 0xff4d4d : heat < 60 ? 0x3ddc84 : 0xf3b02b, 11, h);
  }
  HBar(l, 1016, 368, 240, 8, heat < 0 ? 0 : heat / 100.0, heat < 60 ? 0x3ddc84 : heat < 80 ? 0xf3b02b : 0xff4d4d);
  // Marks 80 on the heat bar, where its colour turns red: 1016 + 240 x 0.8 = 1208.
  Fill(l, 1208, 368, 1209, 376, 0xff4d4d, 0);
  click[3] = Pill(l, "em", "E-POWER", 1016, 384, 117, 34, 1, remaining > 0 ? 0xff2a2a : 0xe2473a, 0xffffff, true, false,
                  11, "reactor 125% \xc2\xb7 30 s");
  click[4] = Pill(l, "em", "COOLANT", 1139, 384, 117, 34, 1, 0x49b6ff, 0x04121f, false, true, 11,
                  "heat -40 \xc2\xb7 3 charges");
  click[5] = Pill(l, "em", "SCRAM", 1016, 424, 240, 30, 1, 0xb02a26, 0xffffff, true, true, 12,
                  "reactor 0% \xc2\xb7 dump heat");
  Once(l, 1016, 462, kMuted, 8.5f, "REPAIR NOW / E-PATCH act on the selected system");
  Once(l, 1016, 474, kMuted, 8.5f, "(click a row in System Status or the list above).");
  Once(l, 1016, 490, kMuted, 8.5f, "Heat and emergency power are reported by the");
  Once(l, 1016, 502, kMuted, 8.5f, "engineering crew (server-side).");
  if (Pill(l, "cl", "CLASSIC VIEW (old console)", 1016, 516, 240, 22, 0, 0x49b6ff, 0x04121f, true, true, 10, nullptr))
    c.classicView = true;

  // One action at most leaves the panel in a frame. The order is a priority, with SCRAM first, the
  // other emergency actions next and the repairs after them.
  for (int action : {5, 4, 3, 6, 2, 1, 0})
    if (click[action]) return action;
  return -1;
}

}  // namespace

// Can run before the first demo frame, so it makes the record itself if needed. An action DemoText
// refuses leaves both the record and the status as they were.
void EngineeringConsole::DemoAction(int action) {
  if (demoRecord.empty()) demoRecord = eng::DemoRecord();
  char text[200];
  if (!eng::DemoText(action, selected, text, sizeof text)) return;
  eng::DemoChange(demoRecord, action, selected);
  status = text;
}

// Picks the record, fits the canvas to the window and runs the panels from left to right. The
// panels send slider and mode changes themselves, while the damage-control action comes back here.
// In demo mode nothing is sent: the changes go into demoRecord.
void EngineeringConsole::Draw(net::Session& session, float scale, bool* open) {
  // Five colours and two style variables are pushed here; the pops at the end must match these
  // counts, or the style leaks into other windows.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.012f, 0.024f, 0.047f, 0.98f));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.141f, 0.314f, 0.498f, 1));
  ImGui::PushStyleColor(ImGuiCol_TitleBg, ImVec4(0.039f, 0.071f, 0.125f, 1));
  ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ImVec4(0.075f, 0.137f, 0.227f, 1));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.81f, 0.89f, 1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 2);
  ImGui::SetNextWindowSize(ImVec2(1292 * scale, 596 * scale), ImGuiCond_FirstUseEver);

  if (demo && demoRecord.empty()) demoRecord = eng::DemoRecord();
  // r points into this buffer, so it must not be resized while the panels draw. The sliders' demo
  // edits go into the same bytes, and DemoAction runs after the last panel.
  const std::vector<std::uint8_t>& bytes = demo ? demoRecord : session.view.Space().ownExt;
  const Record r{bytes.data(), bytes.size()};

  if (ImGui::Begin("Engineering", open, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    // A record shorter than this is not handed to the panels, which read it at fixed offsets.
    if (r.size < eng::kShownSize) {
      ImGui::TextWrapped("%s", "Not aboard a ship, or the ship's systems have not arrived yet.");
    } else {
      const ImVec2 avail = ImGui::GetContentRegionAvail();
      // The smaller ratio makes the whole canvas fit: a content area of 957 x 600 gives 0.75 and
      // 1.087, so 0.75 is used. Below 0.5 the canvas stops shrinking and is cut off by the window.
      float k = std::min(avail.x / kCanvasW, avail.y / kCanvasH);
      if (!(k >= 0.5f)) k = 0.5f;  // NaN too
      const L l{ImGui::GetCursorScreenPos(), k};
      Fill(l, 0, 0, kCanvasW, kCanvasH, 0x03060c, 0);
      // Doubles as the panels' mode switch: with a pointer they write into the demo record, with
      // null they send requests.
      std::vector<std::uint8_t>* edit = demo ? &demoRecord : nullptr;

      Structure(l, r);
      const double g = Generation(*this, l, r, session, edit);
      Computer(l, r);
      ModePanel(l, r, session, edit);
      Allocation(*this, l, r, g, session, edit);
      Fuel(l, r);

      // The engineering report, from the newest chat lines (in demo mode the status text).
      const double now = static_cast<double>(std::time(nullptr));
      eng::Report rep;
      // Declared outside the branch so that the chat lines live until the report made from them
      // has been drawn.
      std::vector<net::ChatLine> lines;
      if (demo) {
        demoLine_.assign("[VL] ").append(status);
        rep.Line(static_cast<std::int64_t>(now), demoLine_);
        rep.heat = 46;
        // Set again each frame, so the demo's countdown stands at 24 seconds.
        rep.powerEnd = now + 24;
      } else {
        lines = session.world.ChatTail(200);
        for (const net::ChatLine& line : lines) rep.Line(line.time, line.text);
      }
      Status(*this, l, r, rep.text);
      const int action = DamageControl(*this, l, r, rep.heat, eng::Remaining(rep.powerEnd, now));
      if (action >= 0) {
        if (demo) {
          DemoAction(action);
        } else {
          // Only actions 0 and 1 concern one system, so the others send 0 as the slot. Adding 256
          // keeps actions apart from the modes 0 to 2 that request 186 also carries: E-PATCH on
          // slot 31 sends 257, 31, 0, 0.
          const std::uint32_t sel = action <= 1 ? static_cast<std::uint32_t>(selected) : 0;
          session.Raw(186, {256 + static_cast<std::uint32_t>(action), sel, 0, 0});
        }
      }
      // The panels moved the cursor all over the canvas; going back to its corner and placing one
      // item of full size gives the window its content size.
      ImGui::SetCursorScreenPos(l.origin);
      ImGui::Dummy(ImVec2(kCanvasW * l.scale, kCanvasH * l.scale));
    }
  }
  // ImGui wants End after Begin even when Begin returned false, so this stands outside the if, as
  // do the pops.
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(5);
}

}  // namespace ui
