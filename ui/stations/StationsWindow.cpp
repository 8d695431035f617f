// The stations window: its call is in place, its contents come later.
#include "ui/stations/StationsWindow.h"

namespace ui {

void DrawStations(net::Session&, float, bool*, int*, bool*, bool*) {}

}  // namespace ui
