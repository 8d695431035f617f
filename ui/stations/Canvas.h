#pragma once
// The design canvas of the command station and the officer consoles and the painters they share: positions,
// lengths and text sizes in canvas units, colours as 0xRRGGBB drawn opaque. Main thread, inside a begun window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"

namespace ui::canvas {

// Maps canvas units to screen pixels for one frame.
struct L {
  ImVec2 origin;       // screen pixels of canvas point (0, 0)
  float scale = 1.0f;  // pixels per unit
  ImVec2 P(float x, float y) const { return ImVec2(origin.x + x * scale, origin.y + y * scale); }
};

// The station's fit of its 1160 x 650 canvas into a content region of aw x ah pixels at interface scale u.
struct StationFit {
  float k = 1.0f;      // in [0.4, 3]
  float scale = 1.0f;  // k * u
  float font = 0.72f;  // the window's font scale, in [0.4, 2]
};
StationFit FitStation(float aw, float ah, float u);
// An officer console's fit of its w x h canvas: max(0.3, min(aw / w, ah / h)).
float FitConsole(float aw, float ah, float w, float h);

// 0xRRGGBB as an opaque packed colour.
ImU32 Col(std::uint32_t rgb);

// The occupied label rectangles of the plot being drawn (left, top, right, bottom in pixels).
struct Rect {
  float x0, y0, x1, y1;
};

// The label list: its rectangles in the order they came, kept in buckets over the pixel plane as well so that the
// overlap test looks only at the rectangles near the one asked about. Its storage stays from plot to plot.
class LabList {
 public:
  void clear();
  void push_back(const Rect& r);
  std::size_t size() const { return rects_.size(); }
  bool empty() const { return rects_.empty(); }
  const Rect& back() const { return rects_.back(); }
  const Rect& operator[](std::size_t i) const { return rects_[i]; }
  std::vector<Rect>::const_iterator begin() const { return rects_.begin(); }
  std::vector<Rect>::const_iterator end() const { return rects_.end(); }
  // Whether r overlaps a rectangle of the list, strictly: touching edges do not count.
  bool Overlaps(const Rect& r) const;

 private:
  struct Slot {
    std::int64_t cell = 0;
    std::int32_t head = -1;  // first node of the cell
    std::uint32_t gen = 0;   // the slot is taken while this is the list's generation
  };
  struct Node {
    std::int32_t rect, next;
  };
  void Index(std::int32_t i);
  void Rebuild(std::size_t slots);
  std::size_t Probe(std::int64_t cell) const;

  std::vector<Rect> rects_;
  std::vector<Node> nodes_;
  std::vector<Slot> slots_;
  std::vector<std::int32_t> wide_;  // rectangles over too many buckets, tested one by one
  std::size_t used_ = 0;            // slots taken
  std::uint32_t gen_ = 1;
};
extern LabList gLab;

// The consoles' window style: five colours and two style values; Pop takes them off again.
void Push();
void Pop();

// Text at an explicit size in units; the width of text at that size, in units.
void Text(const L& l, float x, float y, std::uint32_t rgb, float size, const char* text, const char* end = nullptr);
float TextWidth(const L& l, float size, const char* text, const char* end = nullptr);

void Elbow(const L& l, float x, float y, float w, const char* label, std::uint32_t fill, std::uint32_t text);
void Box(const L& l, float x, float y, float w, float h, std::uint32_t fill, std::uint32_t border, float rounding);
// Styles: 0 plain, 1 lit (accent), 2 alarm, 3 disabled (never clicks), others plain without the outline.
bool Pill(const L& l, const char* id, const char* label, float x, float y, float w, float h, int style,
          std::uint32_t accent, float size);
// The scope's rotation pills; rotation ends within [-180, 180].
void TurnBar(const L& l, const char* id, float x, float y, float& rotation, bool hasTarget, float dx, float dz);
std::uint32_t KindCol(const std::string& kind);
// A label drawn only where it overlaps no rectangle of gLab (pixel position, packed colour).
bool Lab(ImDrawList* list, float scale, ImVec2 pos, ImU32 col, const char* text);
void Bar(const L& l, float x, float y, float w, float h, double value, const char* label, bool off, bool unknown);
void TxtF(const L& l, float x, float y, std::uint32_t rgb, float size, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
bool Edit(const L& l, const char* id, const char* hint, char* buf, int capacity, float x, float y, float w, float h);
// text when it has at most n bytes, else its first n - 1 bytes (backed off to a character start) and "~".
std::string Cut(const std::string& text, int n);

// ASCII letters upper-cased into out (capacity bytes); the rest copied.
void Upper(const char* text, char* out, std::size_t capacity);

}  // namespace ui::canvas
