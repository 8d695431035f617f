#pragma once
// The stations window of slash-command buttons.
#include <string>

namespace ui {

// Stores the data folder for the stations window and clears its star list.
void SetDataDir(const std::string& dataDir);
// The folder given to SetDataDir.
const std::string& DataDir();

}  // namespace ui
