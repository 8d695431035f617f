#pragma once
// The updater screen of start-up.

namespace app {

struct Shell;

// Runs while the updater checks or downloads. Returns only when start-up goes on; the other ends leave the
// process at once.
void UpdaterScreen(Shell& s);

}  // namespace app
