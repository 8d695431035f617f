#pragma once
// The helm console (GamePanels::Helm) keeps its page, pick, search mode, recall list and speed estimate for the run.

namespace ui {

// Test seam: the helm console's kept state back to its start values.
void ResetHelm();

}  // namespace ui
