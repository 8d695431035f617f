/*
 * Paints the widgets and texts that the consoles share into the current ImGui window, and decides
 * which plot labels have room. A caller turns its window size into a scale with FitStation or
 * FitConsole, puts that scale in an L, and hands the L to the painters, which map canvas units to
 * pixels through it. Lab works in pixels instead and goes through the shared gLab, so that list
 * has to be cleared before a new plot's labels. The list finds neighbours through a hash table of
 * screen squares. Push and Pop must be called in pairs around the windows they style.
 */
#include "ui/stations/Canvas.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ui/base/DrawText.h"
#include "ui/base/Fields.h"

namespace ui::canvas {

LabList gLab;

namespace {

constexpr float kPi = 3.14159265f;

// Label buckets: squares of 32 pixels; bucket numbers are clamped (far off rectangles share the edge buckets), and
// a rectangle over more than 64 buckets is kept aside and tested on its own.
constexpr double kCell = 32;
// The limit keeps both bucket numbers, once shifted to start at zero, within 0 to 2^30, so that
// Key can pack the two into one 64-bit value.
constexpr std::int64_t kCellLimit = std::int64_t(1) << 29;
constexpr std::int64_t kMaxCells = 64;

bool Overlap(const Rect& a, const Rect& b) { return a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0; }

// Floor rather than a plain cast keeps the squares equally wide across zero: -1 goes to bucket -1,
// not 0. The clamp is done in double because casting an infinite or huge value to an integer is
// undefined. It does not stop a NaN, so SpanOf filters those first.
std::int64_t CellOf(float v) {
  const double c = std::floor(static_cast<double>(v) / kCell);
  return static_cast<std::int64_t>(std::clamp(c, -static_cast<double>(kCellLimit), static_cast<double>(kCellLimit)));
}

// The buckets under a rectangle (corners in either order). False for one with a NaN, which overlaps nothing.
struct Span {
  std::int64_t x0, y0, x1, y1;
  // Both ends are inclusive: a rectangle from 0 to 256 each way covers buckets 0 to 8, which is 81
  // and thus over kMaxCells.
  std::int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
};

bool SpanOf(const Rect& r, Span& s) {
  if (std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1)) return false;
  // Sorting the corners keeps the spans ascending, so Count stays positive and the loops over a
  // span run at least once.
  s = {CellOf(std::min(r.x0, r.x1)), CellOf(std::min(r.y0, r.y1)), CellOf(std::max(r.x0, r.x1)),
       CellOf(std::max(r.y0, r.y1))};
  return true;
}

// The shifted y is at most 2^30 and never reaches the upper half, so two different buckets cannot
// get the same key.
std::int64_t Key(std::int64_t x, std::int64_t y) { return (x + kCellLimit) << 32 | (y + kCellLimit); }

// Probe keeps only the low bits, and the low bits of the product depend on y alone, since x sits
// above bit 32. Folding the high bits down lets x count too; otherwise a row of neighbouring
// buckets would all start at one slot.
std::size_t Hash(std::int64_t key) {
  const std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

ImVec4 F(float r, float g, float b, float a) { return ImVec4(r, g, b, a); }

// The pill's text colour for style 1 and its fill and text for every style.
struct Look {
  std::uint32_t fill, text;
  bool outline;
};

Look PillLook(int style, std::uint32_t accent) {
  switch (style) {
    case 0: return {0x1a2638, 0x8aa0b8, true};
    case 1: return {accent, accent == 0xff8a3d ? 0x2a1200u : 0x04121fu, false};
    case 2: return {0xe2473a, 0xffffff, false};
    case 3: return {0x141d2b, 0x4d6080, false};
    default: return {0x1a2638, 0x8aa0b8, false};
  }
}

// The pill's outline, inset by d pixels: a round left end and a square right end with small rounded corners.
void PillPath(ImDrawList* dl, ImVec2 a, ImVec2 b, float d, float scale) {
  const float r = (b.y - a.y) * 0.5f;
  const float c = 4 * scale;
  // With y pointing down, these angles run from the bottom over the left to the top, so the
  // outline goes on clockwise along the top edge.
  dl->PathArcTo(ImVec2(a.x + r, a.y + r), r - d, kPi * 0.5f, kPi * 1.5f, 24);
  dl->PathLineTo(ImVec2(b.x - d - c, a.y + d));
  // The fast arcs count in twelfths of a circle: 9 to 12 turns from up to right, and 0 to 3 from
  // right to down.
  dl->PathArcToFast(ImVec2(b.x - d - c, a.y + d + c), c, 9, 12);
  dl->PathLineTo(ImVec2(b.x - d, b.y - d - c));
  dl->PathArcToFast(ImVec2(b.x - d - c, b.y - d - c), c, 0, 3);
  dl->PathLineTo(ImVec2(a.x + r, b.y - d));
}

// Small sizes are raised more than large ones: 8 becomes 11, 12 becomes 13.4. Both branches give
// 14 at 13, so there is no jump.
float Effective(float size) { return size < 13 ? 0.6f * size + 6.2f : size + 1; }

// Text with four dark copies around it, then white on top (the bar's texts).
void Shadowed(const L& l, float x, float y, float size, const char* text) {
  static const float kOff[4][2] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {-0.8f, 0.8f}, {0.8f, 0.8f}};
  for (const auto& o : kOff) Text(l, x + o[0], y + o[1], 0x061018, size, text);
  Text(l, x, y, 0xffffff, size, text);
}

}  // namespace

// Raising the generation frees all slots at once without touching the table, so clearing costs the
// same however large the table has grown.
void LabList::clear() {
  rects_.clear();
  nodes_.clear();
  wide_.clear();
  used_ = 0;
  if (++gen_ == 0) {  // wrapped: no old slot may look taken
    for (Slot& s : slots_) s.gen = 0;
    gen_ = 1;
  }
}

void LabList::push_back(const Rect& r) {
  // The rectangle must be in the list before Index runs, as Index reads it by number and Rebuild
  // places the whole list again.
  rects_.push_back(r);
  Index(static_cast<std::int32_t>(rects_.size() - 1));
}

// Gives the slot that holds the cell, or else the first free one on its path; the caller tells
// them apart by gen. The table size must be a power of two for the mask, and the table must keep a
// free slot or the search would not end. Index ensures both.
std::size_t LabList::Probe(std::int64_t cell) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t h = Hash(cell) & mask;
  while (slots_[h].gen == gen_ && slots_[h].cell != cell) h = (h + 1) & mask;
  return h;
}

void LabList::Index(std::int32_t i) {
  Span sp;
  // A rectangle with a NaN stays in the list and counts in size(), but gets no bucket.
  if (!SpanOf(rects_[static_cast<std::size_t>(i)], sp)) return;
  if (sp.Count() > kMaxCells) {
    wide_.push_back(i);
    return;
  }
  // Counts each bucket as new, even if some are taken already. With 64 slots, 30 of them used, a
  // rectangle over 3 buckets gives 66 and makes the table grow.
  if ((used_ + static_cast<std::size_t>(sp.Count())) * 2 > slots_.size()) {
    // Grows to at most half full with every rectangle placed again, this one among them.
    std::size_t need = 0;
    for (const Rect& r : rects_) {
      Span o;
      if (SpanOf(r, o) && o.Count() <= kMaxCells) need += static_cast<std::size_t>(o.Count());
    }
    // Doubling from 64 keeps the size a power of two. Since need counts shared buckets repeatedly,
    // it is never below the slots really taken, so the Index calls inside Rebuild do not grow the
    // table again.
    std::size_t n = std::max<std::size_t>(64, slots_.size());
    while (n < need * 2) n *= 2;
    Rebuild(n);
    return;
  }
  for (std::int64_t y = sp.y0; y <= sp.y1; ++y)
    for (std::int64_t x = sp.x0; x <= sp.x1; ++x) {
      const std::int64_t key = Key(x, y);
      Slot& s = slots_[Probe(key)];
      if (s.gen != gen_) {
        s = Slot{key, -1, gen_};
        ++used_;
      }
      // The new node goes in front of the bucket's chain and points to the former head; -1 ends
      // the chain. A rectangle gets one node per bucket.
      nodes_.push_back(Node{i, s.head});
      s.head = static_cast<std::int32_t>(nodes_.size() - 1);
    }
}

void LabList::Rebuild(std::size_t slots) {
  // Fresh slots carry generation 0, so restarting at 1 leaves them all free. The nodes and the
  // wide list must be emptied too, because Index fills them again from rects_.
  slots_.assign(slots, Slot{});
  gen_ = 1;
  used_ = 0;
  nodes_.clear();
  wide_.clear();
  for (std::size_t i = 0; i < rects_.size(); ++i) Index(static_cast<std::int32_t>(i));
}

// Two overlapping rectangles share at least one bucket, even after clamping, so the buckets under
// a are enough, apart from the wide rectangles that have none.
bool LabList::Overlaps(const Rect& a) const {
  Span sp;
  if (!SpanOf(a, sp)) return false;
  for (std::int32_t i : wide_)
    if (Overlap(a, rects_[static_cast<std::size_t>(i)])) return true;
  // For a large query, walking the list bounds the work by the number of labels instead of the
  // area asked about.
  if (sp.Count() > kMaxCells) {
    for (const Rect& b : rects_)
      if (Overlap(a, b)) return true;
    return false;
  }
  // No table exists until a first rectangle is bucketed, and Probe needs one.
  if (slots_.empty()) return false;
  for (std::int64_t y = sp.y0; y <= sp.y1; ++y)
    for (std::int64_t x = sp.x0; x <= sp.x1; ++x) {
      const Slot& s = slots_[Probe(Key(x, y))];
      if (s.gen != gen_) continue;
      for (std::int32_t n = s.head; n >= 0; n = nodes_[static_cast<std::size_t>(n)].next)
        if (Overlap(a, rects_[static_cast<std::size_t>(nodes_[static_cast<std::size_t>(n)].rect)])) return true;
    }
  return false;
}

// The tighter side decides. At u = 1.5 a region of 1740 x 1300 gives min(1, 1.33), so k is 1,
// scale 1.5 and font 0.72. The font factor leaves out u.
StationFit FitStation(float aw, float ah, float u) {
  StationFit f;
  float k = std::min(aw / (1160 * u), ah / (650 * u));
  if (!(k >= 0.4f)) k = 0.4f;  // also NaN
  if (k > 3) k = 3;
  f.k = k;
  f.scale = k * u;
  // Both bounds take effect inside the range of k: 0.4 would give 0.288 and 3 would give 2.16.
  f.font = std::clamp(0.72f * k, 0.4f, 2.0f);
  return f;
}

float FitConsole(float aw, float ah, float w, float h) {
  const float s = std::min(aw / w, ah / h);
  return s >= 0.3f ? s : 0.3f;
}

ImU32 Col(std::uint32_t rgb) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255); }

void Push() {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, F(0.039f, 0.071f, 0.125f, 0.98f));
  ImGui::PushStyleColor(ImGuiCol_Border, F(0.141f, 0.314f, 0.498f, 1));
  ImGui::PushStyleColor(ImGuiCol_TitleBg, F(0.039f, 0.071f, 0.125f, 1));
  ImGui::PushStyleColor(ImGuiCol_TitleBgActive, F(0.075f, 0.137f, 0.227f, 1));
  ImGui::PushStyleColor(ImGuiCol_Text, F(0.81f, 0.89f, 1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 2);
}

// The counts must match the pushes in Push, or the ImGui style stacks go out of balance.
void Pop() {
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(5);
}

void Upper(const char* text, char* out, std::size_t capacity) {
  if (capacity == 0) return;
  // One byte is held back for the terminator; a null text gives an empty string.
  const std::size_t n = text ? CutUtf8(text, capacity - 1) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Only a to z change, so the bytes of multi-byte UTF-8 characters pass through intact.
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  }
  out[n] = 0;
}

void Text(const L& l, float x, float y, std::uint32_t rgb, float size, const char* text, const char* end) {
  ui::DrawText(ImGui::GetWindowDrawList(), nullptr, size * l.scale, l.P(x, y), Col(rgb), text, end);
}

// Measures at the pixel size that Text uses and converts back, so the result can be added to
// canvas positions. The scale test avoids a division by zero.
float TextWidth(const L& l, float size, const char* text, const char* end) {
  if (!text || l.scale <= 0) return 0;
  return ImGui::GetFont()->CalcTextSizeA(size * l.scale, FLT_MAX, 0, text, end).x / l.scale;
}

void Elbow(const L& l, float x, float y, float w, const char* label, std::uint32_t fill, std::uint32_t text) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(l.P(x, y), l.P(x + 27, y + 20), Col(fill), 10 * l.scale, ImDrawFlags_RoundCornersBottomRight);
  char up[256];
  Upper(label, up, sizeof up);
  Text(l, x + 34, y + 2, text, 16, up);
  const float t = TextWidth(l, 16, up);
  dl->AddRectFilled(l.P(x + 40 + t, y + 7), l.P(x + w, y + 10), Col(0x1d3a60), 1.5f * l.scale);
}

void Box(const L& l, float x, float y, float w, float h, std::uint32_t fill, std::uint32_t border, float rounding) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(l.P(x, y), l.P(x + w, y + h), Col(fill), rounding * l.scale);
  // A border of 0 means none, so a pure black border cannot be asked for.
  if (border != 0) dl->AddRect(l.P(x, y), l.P(x + w, y + h), Col(border), rounding * l.scale, 0, 1.5f * l.scale);
}

bool Pill(const L& l, const char* id, const char* label, float x, float y, float w, float h, int style,
          std::uint32_t accent, float size) {
  char bid[96];
  // The label is part of the ImGui id, which lets TurnBar give one id to four pills. Two pills
  // with the same id and label in a window would clash.
  std::snprintf(bid, sizeof bid, "##pill_%s_%s", id, label);
  ImGui::SetCursorScreenPos(l.P(x, y));
  // ImGui does not accept a button of zero size, hence at least one pixel.
  const ImVec2 bs(std::max(w * l.scale, 1.0f), std::max(h * l.scale, 1.0f));
  const bool clicked = ImGui::InvisibleButton(bid, bs);
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const Look look = PillLook(style, accent);
  PillPath(dl, a, b, 0, l.scale);
  dl->PathFillConvex(Col(look.fill));
  if (look.outline) {
    PillPath(dl, a, b, l.scale, l.scale);
    dl->PathStroke(Col(hovered ? 0x49b6ff : 0x2d4260), ImDrawFlags_Closed, 1.5f * l.scale);
  }
  char up[128];
  Upper(label, up, sizeof up);
  // The smaller rule wins: size 9 gives 11, size 11 gives 12.8.
  float px = std::min(size + 2, Effective(size)) * l.scale;
  const float m = ImGui::GetFont()->CalcTextSizeA(px, FLT_MAX, 0, up).x;
  const float room = b.x - a.x - 10 * l.scale;
  float width = m;
  // A label too wide is shrunk in proportion: 100 pixels of text in 80 of room is drawn at 0.8 of
  // its size.
  if (room > 1 && room < m) {
    px *= room / m;
    width = room;
  }
  ui::DrawText(dl, nullptr, px, ImVec2(a.x + (b.x - a.x - width) * 0.5f, a.y + (b.y - a.y - px) * 0.5f), Col(look.text),
               up);
  // A disabled pill still takes the mouse, but its click is not reported.
  return clicked && style != 3;
}

void TurnBar(const L& l, const char* id, float x, float y, float& rotation, bool hasTarget, float dx, float dz) {
  if (Pill(l, id, "<", x, y, 24, 18, 0, 0xff8a3d, 10)) rotation -= 15;
  if (Pill(l, id, ">", x + 27, y, 24, 18, 0, 0xff8a3d, 10)) rotation += 15;
  if (Pill(l, id, "N up", x + 54, y, 42, 18, 0, 0xff8a3d, 9)) rotation = 0;
  // Without a target the pill has style 3 and never reports a click, so the angle is not computed
  // from a meaningless offset. An offset of dx = 1, dz = 0 gives -90.
  if (Pill(l, id, "Tgt up", x + 99, y, 50, 18, hasTarget ? 0 : 3, 0xff8a3d, 9))
    rotation = -std::atan2(dx, dz) * 57.29578f;
  // Folds the sum back: 180 + 15 = 195 becomes -165.
  rotation = std::remainder(rotation, 360.0f);
}

std::uint32_t KindCol(const std::string& kind) {
  static const struct {
    const char* kind;
    std::uint32_t rgb;
  } kKinds[] = {
      {"navy", 0xb48cff}, {"fleet", 0x3ddc84}, {"friend", 0x49b6ff}, {"hostile", 0xff4d4d}, {"unknown", 0xffd34d}};
  for (const auto& k : kKinds)
    if (kind == k.kind) return k.rgb;
  return 0xcfe3ff;
}

// First come, first served: a label that finds its place taken is neither drawn nor recorded, so
// the ones that matter most should come first. Text never goes below 10 pixels.
bool Lab(ImDrawList* list, float scale, ImVec2 pos, ImU32 col, const char* text) {
  const float s = std::max(11 * scale, 10.0f);
  const ImVec2 sz = ImGui::GetFont()->CalcTextSizeA(s, FLT_MAX, 0, text);
  const Rect a{pos.x, pos.y, pos.x + sz.x, pos.y + sz.y};
  if (gLab.Overlaps(a)) return false;
  gLab.push_back(a);
  ui::DrawText(list, nullptr, s, pos, col, text);
  return true;
}

void Bar(const L& l, float x, float y, float w, float h, double value, const char* label, bool off, bool unknown) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(l.P(x, y), l.P(x + w, y + h), Col(0x0a1220), 3 * l.scale);
  dl->AddRect(l.P(x, y), l.P(x + w, y + h), Col(0x2d4260), 3 * l.scale, 0, 1);
  char text[32] = "--";
  double v = 0;
  if (!unknown) {
    // The NaN test comes first because clamp would let a NaN through.
    v = std::isnan(value) ? 0 : std::clamp(value, 0.0, 100.0);
    std::snprintf(text, sizeof text, "%.0f%%%s", v, off ? " OFF" : "");
    // Colours go by the unrounded value: 69.6 reads "70%" yet takes the middle colour.
    const std::uint32_t fill = off ? 0x4d6080 : v >= 70 ? 0x3ddc84 : v >= 35 ? 0xf3b02b : 0xff4d4d;
    if (v > 0) dl->AddRectFilled(l.P(x, y), l.P(x + w * static_cast<float>(v) / 100, y + h), Col(fill), 3 * l.scale);
  }
  const float ty = y + (h - 12.2f) / 2 - 1;
  Shadowed(l, x + 4, ty, 12.2f, label);
  Shadowed(l, x + w - TextWidth(l, 12.2f, text) - 4, ty, 12.2f, text);
}

// Unlike Text, this passes size through Effective, so 10 is drawn at 12.2. Output past 255 bytes
// is cut.
void TxtF(const L& l, float x, float y, std::uint32_t rgb, float size, const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  Text(l, x, y, rgb, Effective(size), text);
}

bool Edit(const L& l, const char* id, const char* hint, char* buf, int capacity, float x, float y, float w, float h) {
  ImGui::SetCursorScreenPos(l.P(x, y));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, Col(0x13233a));
  ImGui::PushStyleColor(ImGuiCol_Text, Col(0xcfe3ff));
  ImGui::PushStyleColor(ImGuiCol_TextDisabled, Col(0x6f88aa));
  ImGui::SetNextItemWidth(w * l.scale);
  // ImGui derives the field's height from font size plus twice the padding, so this solves for h:
  // 24 pixels with a 14 pixel font gives 5. If the font is too tall, the field outgrows h.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(6 * l.scale, std::max(1.0f, (h * l.scale - ImGui::GetFontSize()) / 2)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4 * l.scale);
  const bool enter = ImGui::InputTextWithHint(id, hint, buf, static_cast<std::size_t>(std::max(capacity, 1)),
                                              ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(3);
  return enter;
}

std::string Cut(const std::string& text, int n) {
  if (n < 1) return std::string();
  if (text.size() <= static_cast<std::size_t>(n)) return text;
  // One byte is left for the "~". Cutting "aébb" (5 bytes) to 3 starts at k = 2, inside the é, and
  // backs off to give "a~".
  std::size_t k = static_cast<std::size_t>(n - 1);
  while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xc0) == 0x80) --k;  // not inside a character
  return text.substr(0, k) + "~";
}

}  // namespace ui::canvas
