#pragma once
// The condition class of a ship system as its console fixture shows it, read from the own record's ship-system
// table (39 entries of 64 bytes from byte 340: fitted word at 0, rating at 12, current value at 48).
#include <cstdint>
#include <vector>

namespace app {

// The ship-system slot of a console tile type, -1 for a tile that shows none.
int ConsoleSlot(unsigned tileType);

// -1 no slot or no entry in the record, 3 not fitted, else 2 above 60 %, 1 above 0.5 %, 0 otherwise.
int ConsoleStatus(const std::vector<std::uint8_t>& ownRecord, unsigned tileType);

}  // namespace app
