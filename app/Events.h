#pragma once
// The event pump of the frame loop.

namespace app {

struct Shell;

// Every pending window event, in the pump's order (app/Mouse.h): the screenshot key, the side windows, Dear ImGui,
// close and quit, the mouse in and outside the world, the terminal's hotkeys, the login-panel key and the
// right-click walk.
void PumpEvents(Shell& s);

}  // namespace app
