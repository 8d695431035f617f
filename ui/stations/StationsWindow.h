#pragma once
// The "Stations (O)" window of slash-command buttons.
namespace net {
class Session;
}

namespace ui {

// Draws the stations window while *open is set. tab: a value of 0 or more selects that tab once, after which the
// window stores the bitwise complement of the tab it shows. intel and astro (either may be null) are set by the
// "Open Command Intelligence" and "Open Astrogation" buttons. The window's contents come later: nothing is drawn
// yet.
void DrawStations(net::Session& session, float scale, bool* open, int* tab, bool* intel, bool* astro);

}  // namespace ui
