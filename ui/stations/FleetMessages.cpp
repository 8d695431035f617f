/*
 * Builds each request as a name plus a comma-joined run of JSON members, and reads reply values
 * back with fixed fallbacks. Texts pass through Json::Quote and numbers through to_string, so a
 * body needs only braces around it. The longer overloads extend the body of the shorter ones, and
 * Send hands both parts to the link unchanged.
 */
#include "ui/stations/FleetMessages.h"

#include "net/SideLink.h"

namespace ui::fc {

namespace {

std::string Dec(std::uint32_t v) { return std::to_string(v); }

}  // namespace

Msg Station() { return {"station", std::string()}; }

Msg StationOrder(const std::string& dept, const std::string& text) {
  return {"station_order", "\"dept\":" + net::Json::Quote(dept) + ",\"text\":" + net::Json::Quote(text)};
}

Msg StationOrder(const std::string& dept, const std::string& text, std::uint32_t sel) {
  Msg m = StationOrder(dept, text);
  // The leading comma relies on the plain order's body never being empty.
  m.body += ",\"sel\":" + Dec(sel);
  return m;
}

Msg ShipCmd(const std::string& code) { return {"ship_cmd", "\"code\":" + net::Json::Quote(code)}; }

Msg AddShip() { return {"addship", std::string()}; }

Msg Sensors(int range) { return {"sensors", "\"range\":" + std::to_string(range) + ",\"names\":1"}; }

Msg SysInfo(int sys) { return {"sysinfo", "\"sys\":" + std::to_string(sys)}; }

// Systems {3, 5} become [3,5]; an empty list still sends [].
Msg CMission(const std::string& kind, const std::vector<int>& systems) {
  std::string body = "\"kind\":" + net::Json::Quote(kind) + ",\"systems\":[";
  for (std::size_t i = 0; i < systems.size(); ++i) {
    if (i) body += ",";
    body += std::to_string(systems[i]);
  }
  return {"cmission", body + "]"};
}

Msg Select(std::uint32_t id) { return {"select", "\"ids\":[" + Dec(id) + "],\"on\":true"}; }

Msg Fleet(int n) { return {"fleet", "\"n\":" + std::to_string(n)}; }

Msg All() { return {"all", std::string()}; }

Msg Release(bool all) { return {"release", all ? "\"fleet\":\"all\"" : ""}; }

Msg Remove(std::uint32_t id) { return {"remove", "\"ids\":[" + Dec(id) + "],\"sure\":true"}; }

Msg Order(const std::string& code) { return {"order", "\"code\":" + net::Json::Quote(code)}; }

Msg Order(const std::string& code, std::uint32_t friendSid) {
  Msg m = Order(code);
  m.body += ",\"friend\":" + Dec(friendSid);
  return m;
}

void Send(net::SideLink& link, const Msg& m) { link.Submit(m.op, m.body); }

std::string Spliced(const std::string& prefix, const std::string& name) {
  std::string out = prefix;
  out.reserve(prefix.size() + name.size());
  // Without the cast, UTF-8 bytes would be negative where char is signed and would turn into
  // blanks.
  for (char c : name) out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return out;
}

double Num(const net::Json& v) {
  if (v.type == 2) return v.num;
  if (v.type == 1) return v.b ? 1 : 0;
  return 0;
}

std::uint32_t Id(const net::Json& v) { return net::JsonInt<std::uint32_t>(v); }

// Bools are answered here, before JsonInt; Id has no such step.
int Int(const net::Json& v) { return v.type == 1 ? (v.b ? 1 : 0) : net::JsonInt<int>(v); }

const std::string& Str(const net::Json& v) { return v.str(); }

}  // namespace ui::fc
