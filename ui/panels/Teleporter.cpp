// The teleporter console: transporter targets of the own star system, the slash-command controls of the server's
// transporter module with the transit bay's state, the transporter log filtered out of the chat, the short range
// sensors, the beam-down point on the target's surface with the delay and the transport keys, and the operator
// skills.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Astro.h"
#include "net/Session.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"

namespace ui {

namespace {

using skin::At;
using skin::Fit;
using skin::Hex;
using skin::Rgba;

// One transporter target.
struct Tg {
  double distance = 0;  // astronomical units
  std::string name;     // "contact" for a ship without a name
  int kind = 0;         // 0 planet, 1 ship
};

// The console's state for the whole run.
struct TeleState {
  std::string lockName;  // the target picked in the list; never cleared
  // 0 means that no target has been resolved yet and blocks the beam keys. ResolveLock refreshes
  // it from lockName in every frame.
  std::uint32_t lockId = 0;
  bool shipLock = false;  // lockId came from a ship
  // Kept within 0 to 1279 and 0 to 639 by BeamPanel before anything is sent.
  int bx = 0, bz = 0;     // surface units; (0, 0) is the spaceport
  int delayS = 8;
  char player[48] = "";
};
TeleState g_tele;

// ImGui's default packing has alpha in the top byte and red in the lowest, so 0xFFAA886F is red
// 6F, green 88, blue AA.
constexpr ImU32 kHint = 0xFFAA886F, kLabel = 0xFFC8A68A, kValue = 0xFFFFE3CF;
constexpr std::size_t kRows = 10;
constexpr std::size_t kLogLines = 6, kChatLines = 120;
constexpr int kSurfaceW = 1280, kSurfaceH = 640;
// 154 by 77 has the same 2 to 1 shape as the 1280 by 640 surface, so both axes share one scale.
constexpr float kMapX = 10, kMapY = 668, kMapW = 154, kMapH = 77;
// Some words lack their first letter so that the case-sensitive search finds them capitalised or
// not: "ransport" matches both "Transport" and "transport".
const char* const kLogWords[] = {"ransport", "nergi", "ock", "beam", "tritium", "hield", "range"};

// v truncated toward zero into lo..hi; NaN gives ifNaN.
std::int32_t ClampInt(double v, std::int32_t lo, std::int32_t hi, std::int32_t ifNaN) {
  // Has to come first: clamp lets NaN through, and casting NaN to an integer is undefined.
  if (std::isnan(v)) return ifNaN;
  // The limits are applied while the value is still a double, so a huge number cannot overflow the
  // cast. With limits 1 and 1279, 1500.8 gives 1279 and -3.5 gives 1.
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), static_cast<double>(lo), static_cast<double>(hi)));
}

// A pad coordinate in tiles as the hundredths word of a transport.
std::uint32_t Hundredths(double tiles) {
  // 12.5 tiles become 1250. A negative value keeps its two's complement bits: -1.5 tiles become
  // -150, sent as 4294967146.
  return static_cast<std::uint32_t>(ClampInt(tiles * 100, INT32_MIN, INT32_MAX, 0));
}

// An integer input, step 1, fast step 10; a typed number beyond 32 bits reads as 0.
void IntField(const char* label, int* v) {
  // Edited in 64 bits so that a number too large for an int can be recognised instead of wrapping
  // round.
  long long wide = *v;
  const long long step = 1, fast = 10;
  if (ImGui::InputScalar(label, ImGuiDataType_S64, &wide, &step, &fast, "%lld"))
    *v = wide < INT32_MIN || wide > INT32_MAX ? 0 : static_cast<int>(wide);
}

bool TransporterLine(const net::ChatLine& line) {
  // Lines with a speaker and the player's own lines are left out, so typed commands and
  // conversation do not appear in the log.
  if (!line.speaker.empty() || line.own) return false;
  for (const char* w : kLogWords)
    if (line.text.find(w) != std::string::npos) return true;
  return false;
}

// "/tr lock " and a name, its control bytes blanked.
std::string LockLine(const std::string& name) {
  std::string line = "/tr lock " + name;
  // 9 is the length of "/tr lock ", so only the name is touched. The cast to unsigned matters
  // where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative and blanked as
  // well.
  for (std::size_t i = 9; i < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) < 0x20) line[i] = ' ';
  return line;
}

// The planets and other ships of the own system, nearest first (not stable); none in hyperspace. Fills the first
// entries of `out` and returns their number, reusing the rest.
std::size_t Targets(const net::SpaceInfo& space, const net::SpaceContact& own, std::vector<Tg>& out) {
  // Counts the entries valid in this frame. Later ones may be left over from earlier frames, so
  // callers must go by the returned number and not by out.size().
  std::size_t n = 0;
  const auto add = [&](double dx, double dy, double dz, const std::string& name, int kind) {
    // The vector grows only when no old entry is left to overwrite; overwriting lets the name
    // strings keep their memory.
    if (n == out.size()) out.emplace_back();
    out[n].distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    out[n].name = name;
    out[n].kind = kind;
    ++n;
  };
  if (own.warp != 0) return 0;
  static const std::string kNameless = "contact";
  for (const net::AstroPlanet& p : net::PlanetsOf(own.system))
    add(p.x - static_cast<double>(own.x), p.y - static_cast<double>(own.y), p.z - static_cast<double>(own.z), p.name,
        0);
  for (const net::SpaceContact& c : space.contacts) {
    if (c.id == own.id || c.system != own.system) continue;
    add(static_cast<double>(c.x) - own.x, static_cast<double>(c.y) - own.y, static_cast<double>(c.z) - own.z,
        c.name.empty() ? kNameless : c.name, 1);
  }
  // Sorts the first n entries only, otherwise leftovers from earlier frames would mix with the
  // current targets.
  std::sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n),
            [](const Tg& a, const Tg& b) { return a.distance < b.distance; });
  return n;
}

void TargetsPanel(const skin::Layout& l, const std::vector<Tg>& tgs, std::size_t n, bool hyperspace) {
  TeleState& s = g_tele;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  skin::Panel(l, "Transporter Targets", 0, 0, 340, 260);
  skin::Text(l, 8, 22, kLabel, "Target");
  skin::Text(l, 190, 22, kLabel, "Type");
  skin::Text(l, 250, 22, kLabel, "Range");
  // Shows the ten nearest at most, because the list arrives sorted by distance.
  for (std::size_t i = 0; i < kRows && i < n; ++i) {
    const Tg& t = tgs[i];
    const float y = 43 + 20 * static_cast<float>(i);
    ImGui::SetCursorScreenPos(At(l, 5, y - 1));
    ImGui::PushID(static_cast<int>(i));
    // A click stores the name, not an id; ResolveLock turns it into an id later in the same frame.
    // As it runs before the comparison below, the row lights up at once.
    if (ImGui::InvisibleButton("t", ImVec2(330 * l.scale, 19 * l.scale))) s.lockName = t.name;
    ImGui::PopID();
    if (!s.lockName.empty() && t.name == s.lockName)
      dl->AddRectFilled(At(l, 5, y - 1), At(l, 335, y + 18), Rgba(0.1f, 0.2f, 0.5f, 0.6f));
    skin::Text(l, 9, y, t.kind == 0 ? kValue : Rgba(0.95f, 0.95f, 0.95f), "%.*s", Fit(t.name, 22), t.name.c_str());
    skin::Text(l, 190, y, kHint, "%s", t.kind == 0 ? "planet" : "ship");
    skin::Text(l, 250, y, kValue, "%s", Dist(t.distance).c_str());
  }
  if (n == 0)
    skin::Text(l, 9, 44, kHint, "%s",
               hyperspace ? "In hyperspace: no transporter lock possible." : "Nothing in range.");
}

void ControlsPanel(GamePanels& p, net::Session& session, const skin::Layout& l) {
  TeleState& s = g_tele;
  skin::Panel(l, "Controls", 345, 0, 250, 260);
  skin::Text(l, 352, 24, kLabel, "Locked:");
  if (s.lockName.empty())
    skin::Text(l, 410, 24, kValue, "none");
  else
    skin::Text(l, 410, 24, kValue, "%.*s", Fit(s.lockName, 16), s.lockName.c_str());
  if (skin::Lcd(l, "t", "STATUS", 352, 50, 112, 28, 1, false)) session.Say("/tr status", -1);
  if (skin::Lcd(l, "t", "ROOMS", 472, 50, 116, 28, 1, false)) session.Say("/tr rooms", -1);
  // The second test is needed because the key is drawn and can be pressed without a target too.
  if (skin::Lcd(l, "t", "LOCK TARGET", 352, 86, 236, 28, 3, !s.lockName.empty()) && !s.lockName.empty())
    session.Say(LockLine(s.lockName), -1);
  if (skin::Lcd(l, "t", "LOCK STARBASE", 352, 122, 114, 28, 3, false)) session.Say("/tr lock starbase", -1);
  if (skin::Lcd(l, "t", "LOCK PLANET", 472, 122, 116, 28, 3, false)) session.Say("/tr lock planet", -1);
  ImGui::SetCursorScreenPos(At(l, 352, 160));
  ImGui::SetNextItemWidth(160 * l.scale);
  ImGui::InputTextWithHint("##tp", "player name", s.player, sizeof s.player);
  if (skin::Lcd(l, "t", "LOCK", 520, 158, 68, 24, 3, false) && s.player[0] != 0)
    session.Say(std::string("/tr lock ") + s.player, -1);

  // Only a ship with a transporter room requires the player to stand at its console. Without a
  // room the ENERGIZE key remains available.
  const bool away = p.beamRoom && !p.beamAtConsole;
  if (away) {
    // The return value is dropped: here the key is a notice and sends nothing.
    skin::Lcd(l, "t", "GO TO TRANSIT BAY", 352, 194, 236, 50, 4, false);
    skin::Text(l, 352, 248, Rgba(1.0f, 0.6f, 0.3f), "Transit Bay: deck %d, stand at the console", p.beamDeckShown);
  } else {
    if (skin::Lcd(l, "t", "ENERGIZE", 352, 194, 236, 50, 0, false)) {
      session.Say("/tr energize", -1);
      p.beamRequest = true;
    }
    if (p.beamRoom)
      skin::Text(l, 352, 248, kValue, "At the console. Shields down, in range");
    else
      skin::Text(l, 352, 248, kHint, "No transporter room on this ship");
  }
}

void LogPanel(net::Session& session, const skin::Layout& l) {
  skin::Panel(l, "Transporter Log", 0, 265, 595, 160);
  const std::vector<net::ChatLine> chat = session.world.ChatTail(kChatLines);
  std::array<std::size_t, kLogLines> kept{};  // newest first
  std::size_t n = 0;
  // Walks backwards so that the newest matching lines are kept, and stops at six. Testing i before
  // lowering it lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = chat.size(); i-- > 0 && n < kLogLines;)
    if (TransporterLine(chat[i])) kept[n++] = i;
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& text = chat[kept[n - 1 - k]].text;
    skin::Text(l, 8, 288 + 22 * static_cast<float>(k), kValue, "%.*s", Fit(text, 74), text.c_str());
  }
  if (n == 0) skin::Text(l, 8, 290, kHint, "No transporter messages yet. Press STATUS.");
}

// Derives lockId and the ship-lock flag from lockName; no match keeps both.
void ResolveLock(const net::SpaceInfo& space, const net::SpaceContact& own) {
  // Runs after the target list and before BeamPanel, so a fresh pick is already valid for this
  // frame's beam keys. Ships are searched after planets, so a ship with the same name as a planet
  // wins.
  TeleState& s = g_tele;
  if (s.lockName.empty()) return;
  for (const net::AstroPlanet& p : net::PlanetsOf(own.system))
    if (p.name == s.lockName) {
      s.lockId = p.id;
      s.shipLock = false;
    }
  for (const net::SpaceContact& c : space.contacts)
    if (c.id != own.id && c.name == s.lockName) {
      s.lockId = c.id;
      s.shipLock = true;
    }
}

void BeamPanel(GamePanels& p, net::Session& session, const skin::Layout& l, const net::SpaceContact& own) {
  TeleState& s = g_tele;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  skin::Panel(l, "Beam-down point and timer", 0, 646, 595, 190);

  // The surface map, cells of 160 x 160 surface units.
  const ImVec2 m0 = At(l, kMapX, kMapY), m1 = At(l, kMapX + kMapW, kMapY + kMapH);
  dl->AddRectFilled(m0, m1, Rgba(0.02f, 0.06f, 0.05f));
  dl->AddRect(m0, m1, Hex(0x24507F), 0, 0, 1);
  const ImU32 grid = Rgba(0.05f, 0.18f, 0.15f);
  // 154 / 8 and 77 / 4 are both 19.25, the width of 160 surface units on the map. The border
  // supplies the outer lines, so seven and three are enough.
  for (int k = 1; k <= 7; ++k) {
    const float x = kMapX + 19.25f * static_cast<float>(k);
    dl->AddLine(At(l, x, kMapY), At(l, x, kMapY + kMapH), grid, 1);
  }
  for (int k = 1; k <= 3; ++k) {
    const float y = kMapY + 19.25f * static_cast<float>(k);
    dl->AddLine(At(l, kMapX, y), At(l, kMapX + kMapW, y), grid, 1);
  }
  // Surface units to layout units: 640 gives 10 + 0.5 * 154 = 87, the middle of the map.
  const auto mapX = [&](float u) { return kMapX + u / kSurfaceW * kMapW; };
  const auto mapY = [&](float v) { return kMapY + v / kSurfaceH * kMapH; };
  // An outline only; neither a click on the map nor the number fields are limited to it.
  dl->AddRect(At(l, mapX(180), mapY(157)), At(l, mapX(1138), mapY(497)), Rgba(0.1f, 0.32f, 0.26f), 0, 0, 1);

  ImGui::SetCursorScreenPos(m0);
  ImGui::InvisibleButton("bdmap", ImVec2(kMapW * l.scale, kMapH * l.scale));
  // Active lasts as long as the button is held, so the point follows a drag beyond the map's edge
  // and the limits hold it inside. The lower limit is 1, not 0, because (0, 0) means the
  // spaceport. A click in the middle gives (640, 320).
  if (ImGui::IsItemActive()) {
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    s.bx = ClampInt((mouse.x - m0.x) / static_cast<double>(m1.x - m0.x) * kSurfaceW, 1, kSurfaceW - 1, 1);
    s.bz = ClampInt((mouse.y - m0.y) / static_cast<double>(m1.y - m0.y) * kSurfaceH, 1, kSurfaceH - 1, 1);
  }
  if (s.bx != 0 || s.bz != 0) {
    const ImVec2 c = At(l, mapX(static_cast<float>(s.bx)), mapY(static_cast<float>(s.bz)));
    const ImU32 gold = Rgba(1.0f, 0.8f, 0.2f);
    dl->AddLine(ImVec2(c.x - 8, c.y), ImVec2(c.x + 8, c.y), gold, 2);
    dl->AddLine(ImVec2(c.x, c.y - 8), ImVec2(c.x, c.y + 8), gold, 2);
  } else {
    skin::Text(l, 50, 699.5f, kHint, "spaceport");
  }
  skin::Text(l, 10, 751, kHint, "Surface 1280 x 640");

  skin::Text(l, 170, 668, kLabel, "Target:");
  if (s.lockName.empty())
    skin::Text(l, 230, 668, kValue, "pick one above");
  else
    skin::Text(l, 230, 668, kValue, "%.*s", Fit(s.lockName, 20), s.lockName.c_str());
  skin::Text(l, 170, 690, kLabel, "Point:");
  if (s.bx == 0 && s.bz == 0)
    skin::Text(l, 230, 690, kValue, "spaceport");
  else
    skin::Text(l, 230, 690, kValue, "%d, %d", s.bx, s.bz);

  ImGui::SetCursorScreenPos(At(l, 330, 686));
  ImGui::SetNextItemWidth(70 * l.scale);
  IntField("X##bd", &s.bx);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(70 * l.scale);
  IntField("Z##bd", &s.bz);
  // The number fields accept anything, so the limits are applied after them: a typed 5000 becomes
  // 1279.
  s.bx = std::clamp(s.bx, 0, kSurfaceW - 1);
  s.bz = std::clamp(s.bz, 0, kSurfaceH - 1);
  // The pair (20, 20) is never passed on; X moves to 21. Being placed after the map and the
  // fields, this covers both ways of entering a point.
  if (s.bx == 20 && s.bz == 20) s.bx = 21;
  // Placed after the fields and before the messages are built, so a press counts for this frame's
  // values.
  if (skin::Lcd(l, "bd", "SPACEPORT", 500, 668, 88, 18, 1, false)) s.bx = s.bz = 0;

  skin::Text(l, 170, 716, kLabel, "Delay:");
  ImGui::SetCursorScreenPos(At(l, 230, 714));
  ImGui::SetNextItemWidth(200 * l.scale);
  ImGui::SliderInt("s##bdd", &s.delayS, 0, 15, "%d");
  s.delayS = std::clamp(s.delayS, 0, 15);  // a typed value may leave the slider's range

  // A resolved target is needed, and on a ship with a transporter room also a place at the
  // console. LOCK POINT asks only for the target.
  const bool allowed = s.lockId != 0 && (!p.beamRoom || p.beamAtConsole);
  const std::uint32_t padX = Hundredths(p.beamPadX), padZ = Hundredths(p.beamPadZ);
  const std::uint32_t padY = Hundredths(p.beamDeck);
  // The point is sent in hundredths like the pad: 640 becomes 64000. The largest value, 127900,
  // fits easily.
  const std::uint32_t pointX = static_cast<std::uint32_t>(s.bx * 100), pointZ = static_cast<std::uint32_t>(s.bz * 100);
  const std::uint32_t delayMs = static_cast<std::uint32_t>(s.delayS * 1000);
  if (skin::Lcd(l, "bd", "LOCK POINT", 170, 742, 128, 30, 3, s.lockId != 0) && s.lockId != 0)
    session.Raw(212, {s.lockId, pointX, pointZ, 0});
  if (skin::Lcd(l, "bd", "ENERGIZE: BEAM DOWN", 304, 742, 284, 30, allowed ? 0 : 4, false) && allowed) {
    // The point is locked with 212 before 213 orders the transport.
    session.Raw(212, {s.lockId, pointX, pointZ, 0});
    // After a zero and the delay in milliseconds come two groups of five words: x, y, z, the id of
    // the place and a zero. The first is the start, here the own ship's pad, and the second is the
    // destination, the surface point on the target.
    session.Raw(213, {0, delayMs, padX, padY, padZ, own.id, 0, pointX, 0, pointZ, s.lockId, 0});
    // Three seconds on top of the chosen delay: with a delay of 8 the countdown below starts at
    // 11.0.
    p.beamTime = ImGui::GetTime() + s.delayS + 3;
    p.beamRequest = true;
  }
  if (skin::Lcd(l, "bd", "BEAM UP FROM POINT", 304, 778, 284, 30, allowed ? 2 : 4, false) && allowed) {
    session.Raw(212, {s.lockId, pointX, pointZ, 0});
    // The same layout with the two groups swapped, so the point is the start and the pad the
    // destination. beamTime stays untouched, so this key starts no countdown.
    session.Raw(213, {0, delayMs, pointX, 0, pointZ, s.lockId, 0, padX, padY, padZ, own.id, 0});
  }

  skin::Text(l, 170, 782, kHint, "%s", s.shipLock ? "Ship: its pads" : "Planet: pick a point");
  skin::Text(l, 170, 798, kHint, "%s",
             allowed         ? "Set a delay, energize,"
             : s.lockId == 0 ? "Lock a target first"
                             : "Go to the Transit Bay console");
  if (allowed) skin::Text(l, 170, 814, kHint, "then step onto the platform.");

  const double now = ImGui::GetTime();
  // A time that has passed hides the line without being reset.
  if (p.beamTime > 0 && p.beamTime > now)
    skin::Text(l, 10, 822, Rgba(0.5f, 0.9f, 1.0f), "Transport in %.1f s", p.beamTime - now);
}

}  // namespace

void ResetTeleporter() { g_tele = TeleState{}; }

void GamePanels::Teleporter(net::Session& session, float scale, bool* open) {
  ConsoleFrame frame;
  if (!frame.Begin("Teleporter Console", 625, 955, scale, open)) return;
  const skin::Layout& l = frame.layout;
  const net::SpaceInfo& space = session.view.Space();
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    frame.Close();
    return;
  }
  // Static so that the entries and their strings are reused from frame to frame; only the first n
  // are valid.
  static std::vector<Tg> tgs;
  const std::size_t n = Targets(space, *own, tgs);
  TargetsPanel(l, tgs, n, own->warp != 0);
  ControlsPanel(*this, session, l);
  LogPanel(session, l);
  const std::vector<Tgt> sensed = BuildTgts(space, own);
  Srs(session, l, scale, 435, own, sensed, nullptr);
  // Must stand between the panel that picks the name and the panel that uses the id.
  ResolveLock(space, *own);
  BeamPanel(*this, session, l, *own);
  const float strip = SkillStrip(session, l, 842, 600, kTeleporterSkills);
  frame.End(600, 842 + strip);
}

}  // namespace ui
