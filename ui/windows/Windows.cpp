// The ship-management windows: their calls are in place, their contents come later, so none of them draws anything
// yet.
#include "ui/windows/Windows.h"

namespace ui {

void ShipSide::Economy(net::Session&, float, bool*) {}
void ShipSide::Machines(net::Session&, float, bool*) {}
void ShipSide::Field(net::Session&, float, bool*) {}

}  // namespace ui
