#pragma once
// The "Stations (O)" window of slash-command buttons, and the data folder its star list is read from.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/panels/GamePanels.h"

namespace net {
class Session;
}

namespace ui {

// Stores the data folder (ending in "/") and clears the window's star list: the next draw reads
// "systems.txt" from it again.
void SetDataDir(const std::string& dataDir);
// The folder given to SetDataDir.
const std::string& DataDir();

// Draws the stations window while *open is set. tab: a value of 0 or more selects that tab once, after which the
// window stores the bitwise complement of the tab it shows. intel and astro (either may be null) are set by the
// "Open Command Intelligence" and "Open Astrogation" buttons; a null flag hides its button.
void DrawStations(net::Session& session, float scale, bool* open, int* tab, bool* intel, bool* astro);

// The window's stars, read on the first draw after start or after SetDataDir (empty before).
const std::vector<GamePanels::StarSys>& StationStars();

// The n stars of the window's list nearest to the contact's galactic position, nearest first, as (light years,
// star) pairs, into out (cleared first). A non-empty filter keeps the stars whose name contains it, whatever the
// case of either.
void Nearby(const net::SpaceContact& contact, const char* filter, std::size_t n,
            std::vector<std::pair<double, const GamePanels::StarSys*>>& out);

}  // namespace ui
