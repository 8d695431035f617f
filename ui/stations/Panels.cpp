// The command station's panels: their places on the canvas are set, their contents come later.
#include "ui/stations/CommandStation.h"
#include "ui/stations/StationFrame.h"

namespace ui {

void CommandStation::ShortRange(const StationFrame&) {}

void CommandStation::ContactsAndTarget(const StationFrame&) {}

void CommandStation::ShipStatus(const StationFrame&) {}

void CommandStation::Officers(const StationFrame&) {}

void CommandStation::LongRange(const StationFrame&) {}

void CommandStation::CourseAndMissions(const StationFrame&) {}

void CommandStation::Armrest(net::Session&, net::SideLink&, float, const net::Json&) {}

}  // namespace ui
