#pragma once
// Helpers of the needs, who-and-factions and systems windows, free of Dear ImGui, and the test seams that put the
// windows' kept values back to their start.
#include <cstdint>
#include <string>

namespace ui {

// How far a condition is from its ideal, 0 (ideal) to 1 (as far off as it gets): |value - ideal| / range, at most
// 1; worked in double, so the most negative value does not overflow.
double NeedOf(std::int32_t value, int ideal, int range);

// The first word of a server name for a typed command: every byte below 0x20 turned into a blank first, then cut
// at the first blank.
std::string FirstWord(const std::string& name);

// Local "%H:%M" of a Unix time, "--:--" when the C library cannot convert it.
std::string ClockOf(std::int64_t unixSeconds);

// Test seams: the who window's pages, selections, sliders, request timers and join text, and the systems window's
// door code and mining argument, as at start.
void ResetWho();
void ResetSystems();

}  // namespace ui
