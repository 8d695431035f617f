#pragma once
// What the older look's plain windows share: the containers' table and the backpack's item categories, the comms
// window's tab rule and log lines, the look, font and flat button of all three.
#include <cstdint>
#include <string>

#include "imgui.h"
#include "net/WorldTypes.h"

namespace ui {

// One container: its window title and subtitle and its inventory slots first to last.
struct Box {
  const char* title;
  const char* subtitle;
  std::uint32_t first, last;
  int Cells() const { return static_cast<int>(last - first + 1); }
};

inline constexpr Box kBox[5] = {
    {"BACKPACK", "Backpack - worn on your back", 38, 69},    {"SHIRT POCKET", "Pocket of your shirt", 91, 92},
    {"PANTS POCKET", "Pockets of your pants", 94, 97},       {"SHOES", "Hidden in your shoes", 99, 100},
    {"SLUNG LEFT", "Slung over your left shoulder", 75, 81},
};

inline constexpr std::uint32_t kRightHand = 35, kLeftHand = 34;

// The backpack's category tabs by number and each category's stripe colour (0: none).
inline constexpr const char* kCategories[6] = {"ALL", "WEAPONS", "AMMO", "TOOLS", "MEDICAL", "OTHER"};
inline constexpr ImU32 kStripe[6] = {
    0,
    IM_COL32(255, 90, 90, 255),
    IM_COL32(243, 176, 43, 255),
    IM_COL32(90, 160, 255, 255),
    IM_COL32(255, 106, 106, 255),
    IM_COL32(150, 120, 255, 255),
};

// The category of an item of this family (1 to 5): credits (19001) are always 5, an unknown family too.
int Cat(const std::string& family, std::uint32_t id);

// Whether comms tab `tab` (0 Local to 6 System) lists the line.
bool CommsListed(int tab, const net::ChatLine& line);
// A comms log line into out: "HH:MM " of its local time ("--:-- " when that cannot be converted), the speaker,
// ": " after a speaker, and the text.
void CommsText(const net::ChatLine& line, std::string& out);

// The look the plain windows share (no padding, a one-pixel border, dark blue backgrounds, light blue text);
// pop it after End whatever Begin returned.
void PushPlainLook();
void PopPlainLook();
// The HUD font, or the current font when it was not loaded.
ImFont* PlainFont();
// Pushes the HUD font for the widgets that follow when it was loaded; true when it did (pop it then).
bool PushHudFont();

// A flat button of `size` at screen position `pos` with its label centred (font null: the current one); true when
// clicked.
bool Press(const char* id, const char* label, ImVec2 pos, ImVec2 size, ImFont* font, float textSize, bool highlighted);

}  // namespace ui
