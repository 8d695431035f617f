/*
 * Keeps one data folder for the whole program, empty until SetDataDir stores one.
 */
#include "ui/panels/StationPanels.h"

namespace ui {

namespace {
std::string g_dataDir;
}

void SetDataDir(const std::string& dataDir) { g_dataDir = dataDir; }

const std::string& DataDir() { return g_dataDir; }

}  // namespace ui
