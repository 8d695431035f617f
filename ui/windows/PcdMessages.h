#pragma once
// What the personal command device and repair windows send and read: the action bodies (member text without
// braces, texts quoted), the ids and keys of the device state, and the number and money texts. No Dear ImGui.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Json.h"

namespace ui::pcd {

// Meaning colours of both windows (packed, alpha in the top byte, red in the lowest).
inline constexpr std::uint32_t kText = 0xFFFFE3CF;
inline constexpr std::uint32_t kDim = 0xFFAA886F;
inline constexpr std::uint32_t kLabel = 0xFFC8A68A;
inline constexpr std::uint32_t kAmber = 0xFF2BB0F3;
inline constexpr std::uint32_t kGreen = 0xFF84DC3D;
inline constexpr std::uint32_t kCoral = 0xFF6B7AFF;
inline constexpr std::uint32_t kOrange = 0xFF3D8AFF;
inline constexpr std::uint32_t kSky = 0xFFFFB649;
inline constexpr std::uint32_t kFrame = 0xFFD5DADC;

// Waiting texts of the actions.
inline constexpr char kTuning[] = "Tuning...";
inline constexpr char kPowering[] = "...";
inline constexpr char kTransmitting[] = "Transmitting...";
inline constexpr char kOrdering[] = "Ordering...";
inline constexpr char kBuying[] = "Buying...";
inline constexpr char kTrading[] = "Trading...";
inline constexpr char kAccepting[] = "Accepting...";
inline constexpr char kSignalling[] = "Signalling the platform...";
inline constexpr char kWorking[] = "Working...";  // every repair action

// The window's own refusals (nothing is sent).
inline constexpr char kNoOrder[] = "Type an order (patrol Sol, escort me, recall, status...).";
inline constexpr char kNoClass[] = "Click a ship class first.";
inline constexpr char kNoGoods[] = "Click a line of goods first.";
inline constexpr char kNoOffer[] = "Click an assignment first.";
inline constexpr char kNoPlatform[] = "Click one of your platforms first.";
inline constexpr char kNoPattern[] = "Click a pattern first.";

inline constexpr int kTonsMax = 1000000;
// Tons to trade, clamped to 0 .. kTonsMax.
int ClampTons(int tons);

// The text of an id member: a number truncated to 64 bits in decimal (NaN and out of range 0), a text as it
// stands, anything else empty.
void IdText(const net::Json& v, std::string& out);
std::string IdText(const net::Json& v);
// An id as a JSON value: written bare when it is an integer's JSON text (an optional "-" and digits without a
// leading zero), as every numeric id is, else quoted, so a text id can neither break the body nor add members.
std::string BareId(std::string_view id);
// Splits a composite key ("yard|class") at its first bar; false when it has none.
bool SplitKey(std::string_view key, std::string_view& first, std::string_view& second);

// A number or a bool read as 1 or 0; 0 for anything else.
double Amount(const net::Json& v);
// Appends the decimal text of n.
void AppendInt(std::string& out, long long n);

// x as a whole number with a comma between groups of three digits, "-" in front when x < 0 (-0.3 gives "-0").
void Num(double x, std::string& out);
std::string Num(double x);
// A number as Num followed by " cr"; "?" for anything else.
std::string Money(const net::Json& v);

// The longest prefix of s[0, n) that does not end inside a UTF-8 character.
std::size_t WholeUtf8(const char* s, std::size_t n);

// Device actions.
std::string TuneBody(std::string_view freq);
// The "power" action for a radio that is now on (it switches it off) or off.
std::string PowerBody(bool radioOn);
std::string SayBody(std::string_view text);
// ship: the selected ship's id; empty orders the whole fleet.
std::string FleetBody(std::string_view order, std::string_view ship);
// The bodies of a composite key; false (body untouched) when the key has no bar.
bool BuyShipBody(std::string_view classKey, std::string& body);
bool TradeBody(bool buy, std::string_view goodKey, int tons, std::string& body);
bool AcceptBody(std::string_view offerKey, std::string& body);
// A defence platform action: "dauto", "dlink", "dunlink", "ddeploy", "dstand" or "dpattern", the platform id, the
// whole colony group flag and the extra members (",\"on\":true", ",\"p\":\"key\"", or empty).
std::string PlatformBody(std::string_view action, std::string_view platform, bool all, std::string_view extra);
// The "p" member of "dpattern".
std::string PatternExtra(std::string_view pattern);

// Repair actions: "fit", "patch" or "pull" of a socket; "take" or "make" of a family's tier (1 to 4).
std::string SocketBody(std::string_view action, int socket);
std::string StoreBody(bool make, std::string_view family, int tier);

}  // namespace ui::pcd
