#pragma once
// The request bodies the command station sends over the fleet-command link (member text without braces, texts
// quoted, numbers in decimal) and the way it reads the members of the replies. No Dear ImGui.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Json.h"

namespace net {
class SideLink;
}

namespace ui::fc {

// One request: its name and body.
struct Msg {
  const char* op = "";
  std::string body;
};

Msg Station();
// dept: "helm", "tactical", "science", "engineering", "ops" or "comms".
Msg StationOrder(const std::string& dept, const std::string& text);
// The docking order carries the selected contact.
Msg StationOrder(const std::string& dept, const std::string& text, std::uint32_t sel);
Msg ShipCmd(const std::string& code);
Msg AddShip();
Msg Sensors(int range);
Msg SysInfo(int sys);
Msg CMission(const std::string& kind, const std::vector<int>& systems);
Msg Select(std::uint32_t id);
Msg Fleet(int n);
Msg All();
Msg Release(bool all);
Msg Remove(std::uint32_t id);
Msg Order(const std::string& code);
Msg Order(const std::string& code, std::uint32_t friendSid);

// Queues the request on the link.
void Send(net::SideLink& link, const Msg& m);

// An order text with a name from the service spliced in: its bytes below 0x20 become blanks.
std::string Spliced(const std::string& prefix, const std::string& name);

// Reading the replies: a number as its value, a bool as 0 or 1, anything else as 0.
double Num(const net::Json& v);
// Contact and ship ids as unsigned 32 bits; system ids and counts as int. NaN, infinities, values out of range
// and other kinds give 0.
std::uint32_t Id(const net::Json& v);
int Int(const net::Json& v);
// A string member, or empty.
const std::string& Str(const net::Json& v);

}  // namespace ui::fc
