#pragma once
// A broken X connection under the window. Xlib's own handling ends the process from inside the call that meets
// it, while the program's threads still run; taken over, the calls return and the program ends as on a quit.

struct SDL_Window;

namespace app {

// The exit code of a program whose display went away.
constexpr int kDisplayLostExit = 2;

// Makes a broken X connection of the window's display return to the program: DisplayLost() turns true and Xlib's
// calls on that display do nothing from then on. False (Xlib's own handling stays) when the window is not on X or
// libX11 is older than 1.7.
bool CatchDisplayLoss(SDL_Window* window);

// True once the X connection broke: from then on nothing may call into the window, its GL context or SDL's video.
bool DisplayLost();

}  // namespace app
