#pragma once
// The frame loop's own steps around the stages of the other files: the pass's session state and flags, the
// minimised window and the start of the interface frame.

namespace app {

struct Shell;

// Copies the session state and decides whether the pass is in the world.
void CopySession(Shell& s);

// The flags every later stage of the pass reads: the login panel and the game interface.
void PassFlags(Shell& s);

// True when the window is minimised: the pass ends after a short sleep and draws nothing.
bool Minimised(Shell& s);

// Starts the interface frame (after the 3D pictures, before the screens).
void BeginInterface(Shell& s);

}  // namespace app
