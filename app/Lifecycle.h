#pragma once
// Start-up and shutdown of the program around the frame loop.

namespace app {

struct Shell;

// Start-up: the command line, the folders and the log, the window and the interface, the updater screen, the
// small files beside the program and every long-lived object in its order. False when the program ends here,
// with the exit code in s.exitCode.
bool StartUp(Shell& s, int argc, char** argv);

// Shutdown after the frame loop; returns the exit code.
int Shutdown(Shell& s);

}  // namespace app
