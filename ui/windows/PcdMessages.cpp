/*
 * Builds the action bodies the windows send and turns values of the device state into ids, numbers
 * and money texts. Ids travel both ways through it: IdText makes a row key out of the state,
 * SplitKey takes a composite key apart again, and BareId writes the id back as a JSON number or a
 * quoted text. Bodies are joined by hand as member lists without braces, so free text has to pass
 * through Q first. The functions share no state and can be called in any order.
 */
#include "ui/windows/PcdMessages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui::pcd {

namespace {

std::string Q(std::string_view text) { return net::Json::Quote(text); }

}  // namespace

int ClampTons(int tons) { return std::clamp(tons, 0, kTonsMax); }

void AppendInt(std::string& out, long long n) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room. It writes no terminator, hence the append up to r.ptr.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, r.ptr);
}

void IdText(const net::Json& v, std::string& out) {
  // Cleared first so that a value that is neither number nor text leaves an empty id, not the
  // caller's previous one.
  out.clear();
  if (v.type == 2)
    AppendInt(out, net::JsonInt<std::int64_t>(v.num));
  else if (v.type == 3)
    out.assign(v.s);
}

std::string IdText(const net::Json& v) {
  std::string out;
  IdText(v, out);
  return out;
}

std::string BareId(std::string_view id) {
  std::string_view digits = id;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  // "-12" and "0" go out bare. "007" is quoted because JSON forbids leading zeros, and "" or a
  // lone "-" is quoted because no digits remain.
  const bool number = !digits.empty() && (digits == "0" || digits.front() != '0') &&
                      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  return number ? std::string(id) : Q(id);
}

// Only the first bar splits, so "5|a|b" gives "5" and "a|b". Both results are views into key,
// which must outlive them; without a bar they stay untouched.
bool SplitKey(std::string_view key, std::string_view& first, std::string_view& second) {
  const std::size_t bar = key.find('|');
  if (bar == std::string_view::npos) return false;
  first = key.substr(0, bar);
  second = key.substr(bar + 1);
  return true;
}

double Amount(const net::Json& v) {
  if (v.type == 2) return v.num;
  if (v.type == 1) return v.b ? 1 : 0;
  return 0;
}

void Num(double x, std::string& out) {
  char buf[400];  // "%.0f" of the largest double has 309 digits
  // The digits come from the absolute value and the sign is added separately, so the grouping
  // below never counts a "-" as a digit.
  std::snprintf(buf, sizeof buf, "%.0f", std::fabs(x));
  const std::size_t n = std::strlen(buf);
  out.clear();
  if (x < 0) out += '-';
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 has n = 7, so commas
    // fall before i = 1 and i = 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += buf[i];
  }
}

std::string Num(double x) {
  std::string out;
  Num(x, out);
  return out;
}

std::string Money(const net::Json& v) {
  if (v.type != 2) return "?";
  std::string out = Num(v.num);
  out += " cr";
  return out;
}

std::size_t WholeUtf8(const char* s, std::size_t n) {
  // Walks back over at most four bytes, the longest UTF-8 character, to the last lead byte.
  for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(s[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    // Fewer bytes present than the lead byte announces means the character was cut. A final 0xC3
    // has back 1 and len 2, so it is dropped; 0xC3 0xA9 has back 2 and is kept.
    return back < len ? n - back : n;
  }
  return n;
}

std::string TuneBody(std::string_view freq) { return "\"a\":\"tune\",\"freq\":" + Q(freq); }

std::string PowerBody(bool radioOn) { return radioOn ? "\"a\":\"power\",\"on\":false" : "\"a\":\"power\",\"on\":true"; }

std::string SayBody(std::string_view text) { return "\"a\":\"say\",\"text\":" + Q(text); }

// The ship member is written even when empty, since an empty text is what addresses the whole
// fleet.
std::string FleetBody(std::string_view order, std::string_view ship) {
  return "\"a\":\"fleet\",\"text\":" + Q(order) + ",\"ship\":" + Q(ship);
}

bool BuyShipBody(std::string_view classKey, std::string& body) {
  std::string_view yard, code;
  if (!SplitKey(classKey, yard, code)) return false;
  body = "\"a\":\"buyship\",\"nid\":" + BareId(yard) + ",\"code\":" + Q(code);
  return true;
}

bool TradeBody(bool buy, std::string_view goodKey, int tons, std::string& body) {
  std::string_view market, good;
  if (!SplitKey(goodKey, market, good)) return false;
  body = std::string(buy ? "\"a\":\"buy\"" : "\"a\":\"sell\"") + ",\"pid\":" + BareId(market) + ",\"good\":" + Q(good) +
         ",\"tons\":";
  // Clamped here as well, whatever the caller holds: -5 is sent as 0 and 2000000 as 1000000.
  AppendInt(body, ClampTons(tons));
  return true;
}

bool AcceptBody(std::string_view offerKey, std::string& body) {
  std::string_view giver, mission;
  if (!SplitKey(offerKey, giver, mission)) return false;
  body = "\"a\":\"accept\",\"giver\":" + BareId(giver) + ",\"mission\":" + Q(mission);
  return true;
}

// The action and extra are copied in unquoted, so the action must be a plain literal and extra
// either empty or a ready member list starting with a comma.
std::string PlatformBody(std::string_view action, std::string_view platform, bool all, std::string_view extra) {
  std::string body = "\"a\":\"";
  body += action;
  body += "\",\"stn\":";
  body += BareId(platform);
  body += all ? ",\"all\":true" : ",\"all\":false";
  body += extra;
  return body;
}

std::string PatternExtra(std::string_view pattern) { return ",\"p\":" + Q(pattern); }

std::string SocketBody(std::string_view action, int socket) {
  std::string body = "\"a\":\"";
  body += action;
  body += "\",\"n\":";
  AppendInt(body, socket);
  return body;
}

std::string StoreBody(bool make, std::string_view family, int tier) {
  std::string body = make ? "\"a\":\"make\",\"fam\":" : "\"a\":\"take\",\"fam\":";
  body += Q(family);
  body += ",\"n\":";
  AppendInt(body, tier);
  return body;
}

}  // namespace ui::pcd
