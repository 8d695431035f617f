#pragma once
// Start-up and shutdown of the program around the frame loop.

#include <string>

struct ImFont;
struct ImGuiIO;

namespace app {

struct Shell;

// Adds a font file to the atlas when it reads and passes the check of its tables (TrueType outlines, every table
// inside the file); null otherwise, logged once when sayBad and the file exists.
ImFont* AddCheckedFont(ImGuiIO& io, const std::string& path, float size, bool sayBad);

// Start-up: the command line, the folders and the log, the window and the interface, the updater screen, the
// small files beside the program and every long-lived object in its order. False when the program ends here,
// with the exit code in s.exitCode.
bool StartUp(Shell& s, int argc, char** argv);

// The world view, its map, models and planet tables, the space view and the star map: made the first time the
// session is in the world (the login screen shows none of them). Once; later calls do nothing.
void StartWorldViews(Shell& s);

// Shutdown after the frame loop; returns the exit code.
int Shutdown(Shell& s);

}  // namespace app
