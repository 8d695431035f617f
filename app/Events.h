#pragma once
// The event pump of the frame loop.

namespace app {

struct Shell;

// Every pending window event: the screenshot key, close and quit, the login-panel toggle and the showroom's
// mouse drag and wheel outside the world.
void PumpEvents(Shell& s);

}  // namespace app
