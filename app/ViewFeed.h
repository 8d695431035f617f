#pragma once
// What the views get before they draw.

namespace app {

struct Shell;

// The pass's timers (the automatic-login quit time, the log-in again after a log-out), the drawable size, the
// emptied label list and the held keys of a hold script.
void FeedViews(Shell& s);

}  // namespace app
