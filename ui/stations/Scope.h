#pragma once
// The short-range sensor scope the officer consoles share (this folder only), the newest system lines of the chat,
// and the test seam on their copy of the space picture. Main thread, inside a begun window.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/stations/Canvas.h"

namespace net {
class Session;
}

namespace ui {

// The scope panel at (5, 5)-(256, 227): plots the contacts of the own star system round the own ship, changes
// pick (0 none) and mag through its pills and clicks. Sends nothing.
void ScopePanel(const canvas::L& l, const net::SpaceInfo& space, const net::SpaceContact* own, unsigned& pick,
                float& mag);

// The newest system lines among the last 40 chat lines, newest at the bottom of the canvas rectangle (x, y, w, h),
// wrapped to its width and clipped to it.
void Replies(net::Session& session, const canvas::L& l, float x, float y, float w, float h);

// Test seam: when set, the consoles hand a copy of the space picture to it right after taking it (contact
// fields the world does not decode yet, such as the tow and transponder words).
extern std::function<void(net::SpaceInfo&)> g_spaceSeam;

// A console's framed panel from (x0, y0) to (x1, y1) in canvas units, with an elbow title w wide (none when title is
// null).
void Panel(const canvas::L& l, float x0, float y0, float x1, float y1, const char* title, float w,
           std::uint32_t elbow = 0x49b6ff, std::uint32_t ink = 0x7fc8ff, std::uint32_t fill = 0x0a1220,
           std::uint32_t outline = 0x24507f);
// The colour of a contact's standing: red hostile, green friendly, yellow between.
std::uint32_t StandingCol(std::int32_t standing);
// The little-endian word at off in a record; 0 past its end.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t off);

// Begins an officer console's window (canvas::Push first) of a canvas w wide: at first w + 16 wide and
// 44 * u + w * aspect high, centred 56 * u from the top; never under 560 * u by minH * u. False when the window is
// collapsed, which is then ended and the canvas popped.
bool BeginConsole(const char* title, bool* open, float w, float aspect, float u, float minH);
// The space picture a console reads: the session's view, or while the test seam is set a copy handed to it (valid
// until the next call).
const net::SpaceInfo& TakeSpace(net::Session& session);

// The contact with this id, or null.
const net::SpaceContact* ContactById(const net::SpaceInfo& space, std::uint32_t id);

// The first n bytes of text into out (capacity bytes), ending at the last whole UTF-8 character within them.
void CutInto(char* out, std::size_t capacity, const std::string& text, std::size_t n);
// The contact's name, or "#" and the decimal id when it is not in the picture or has no name, cut to n bytes.
void NameOrId(char* out, std::size_t capacity, const net::SpaceInfo& space, std::uint32_t id, std::size_t n);

}  // namespace ui
