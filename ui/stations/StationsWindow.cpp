// The stations window: a tab per ship department of slash-command buttons, the long-range scope, the star search,
// then the server's latest system lines and the crew buttons.
#include "ui/stations/StationsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GearJobs.h"
#include "ui/panels/StarList.h"

namespace ui {

namespace {

using Sys = GamePanels::StarSys;

std::string g_dir;
// Nearby hands out pointers into this vector, so refilling or clearing it leaves earlier results
// dangling. The tabs avoid that by calling Nearby again in the same draw, right before they read
// the rows.
std::vector<Sys> g_sys;
// Records that a read was tried, not that it worked: LoadStars sets it before reading, so an
// absent or empty star file is not read again on each frame. SetDataDir resets it.
bool g_loaded = false;

const ImVec4 kHeading(0.6f, 0.85f, 1.0f, 1.0f);
const ImVec4 kNote(0.5f, 1.0f, 0.6f, 1.0f);

void LoadStars() {
  if (g_loaded) return;
  g_loaded = true;
  LoadStarList(g_dir + "systems.txt", g_sys);
}

void Heading(const char* text) { ImGui::TextColored(kHeading, "%s", text); }

void Btn(net::Session& session, const char* label, const char* command) {
  if (ImGui::Button(label)) session.Say(command, -1);
}

// Changes A to Z and nothing else, whatever the locale. Bytes of 0x80 and above pass unchanged, so
// UTF-8 letters outside ASCII match only in the same case.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Whether the lower-cased needle occurs in name, compared case-blind.
bool Contains(const std::string& name, const char* needle, std::size_t n) {
  if (n == 0) return true;
  if (name.size() < n) return false;
  for (std::size_t i = 0; i + n <= name.size(); ++i) {
    std::size_t k = 0;
    while (k < n && Lower(static_cast<unsigned char>(name[i + k])) == static_cast<unsigned char>(needle[k])) ++k;
    if (k == n) return true;
  }
  return false;
}

void Ops(net::Session& session, float scale) {
  static int target = 0;
  static int craft = 0;
  Heading("OPERATIONS - cargo, tractor beam, shuttles, ship stores");
  Btn(session, "Status", "/ops");
  ImGui::SameLine();
  Btn(session, "Contacts", "/ops contacts");
  ImGui::SameLine();
  Btn(session, "Stores", "/stores");
  ImGui::SameLine();
  Btn(session, "Bay", "/bay");
  ImGui::SeparatorText("Tractor beam");
  ImGui::SetNextItemWidth(120 * scale);
  ImGui::InputInt("contact id", &target, 1, 100);
  ImGui::SameLine();
  if (ImGui::Button("Lock beam 1")) session.Say("/ops lock " + std::to_string(target), -1);
  ImGui::SameLine();
  if (ImGui::Button("Lock beam 2")) session.Say("/ops lock " + std::to_string(target) + " 2", -1);
  Btn(session, "Release", "/ops release");
  ImGui::SameLine();
  Btn(session, "Push", "/ops push 1");
  ImGui::SameLine();
  Btn(session, "Pull", "/ops pull 1");
  ImGui::SeparatorText("Cargo and craft");
  Btn(session, "Load cargo", "/ops load");
  ImGui::SameLine();
  Btn(session, "Unload cargo", "/ops unload");
  ImGui::SetNextItemWidth(120 * scale);
  ImGui::InputInt("craft id", &craft, 1, 100);
  ImGui::SameLine();
  if (ImGui::Button("Launch")) session.Say("/ops launch " + std::to_string(craft), -1);
  ImGui::SameLine();
  if (ImGui::Button("Stow")) session.Say("/ops stow " + std::to_string(craft), -1);
  ImGui::SeparatorText("Mission");
  Btn(session, "Assignment", "/assignment");
  ImGui::SameLine();
  Btn(session, "Request assignment", "/assignment request");
  ImGui::SameLine();
  Btn(session, "Ship log", "/shiplog 8");
}

void Science(net::Session& session) {
  Heading("SCIENCE - sensors, discoveries, research");
  Btn(session, "Scan planet / area", "/scan");
  ImGui::SameLine();
  Btn(session, "Sample (planet)", "/sample");
  ImGui::SameLine();
  Btn(session, "Scope", "/scope");
  Btn(session, "Discoveries", "/discoveries");
  ImGui::SameLine();
  Btn(session, "Compounds", "/compounds");
  ImGui::SameLine();
  Btn(session, "Research", "/research");
  ImGui::TextDisabled("Scan needs you at the Science or Astrogation console (the server checks).");
}

// Takes 0xRRGGBB and lets IM_COL32 put the bytes in Dear ImGui's own order; 0x1E5A78 becomes red
// 30, green 90, blue 120.
ImU32 Rgb(std::uint32_t rgb, int alpha = 255) {
  return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}

// One buffer shared by the long-range and astrogation tabs, kept between frames so that its memory
// is reused. Nearby clears and refills it, so neither tab may count on what it holds before its
// own call.
std::vector<std::pair<double, const Sys*>>& Rows() {
  static std::vector<std::pair<double, const Sys*>> rows;
  return rows;
}

void LongRange(net::Session& session, float scale, bool* intel, const net::SpaceInfo& space) {
  static float rangeAU = 5.0f;
  static char none[1] = "";
  // The selection is held as a contact id, not a pointer, because the contact list can differ from
  // one frame to the next; the loop below finds the contact again on each draw.
  static std::uint32_t sel = 0;
  if (intel) {
    ImGui::TextWrapped("Long-range sensors have their own console now: Command Intelligence (F10).");
    if (ImGui::Button("Open Command Intelligence", ImVec2(260 * scale, 30 * scale))) *intel = true;
    ImGui::Separator();
  }
  const net::SpaceContact* own = OwnContact(space);
  Heading("LONG-RANGE SENSORS - this system's contacts, then the stars around us");
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    return;
  }
  ImGui::SetNextItemWidth(260 * scale);
  ImGui::SliderFloat("range (AU)", &rangeAU, 0.05f, 60.0f, "%.2f", ImGuiSliderFlags_Logarithmic);
  // Ctrl+click on a Dear ImGui slider lets the user type a value outside its limits. The clamp
  // keeps the divisions by range below away from zero and negative numbers.
  const float range = std::clamp(rangeAU, 0.05f, 60.0f);

  const float s = std::min(300 * scale, 0.55f * ImGui::GetContentRegionAvail().x);
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  // The invisible button reserves the square in the layout and catches its clicks; the picture is
  // then painted over that area through the draw list. Dear ImGui does not accept a button of size
  // zero, hence the minimum of one pixel.
  const bool clicked = ImGui::InvisibleButton("##radar", ImVec2(std::max(s, 1.0f), std::max(s, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  const float r = s / 2;
  const ImVec2 c(p0.x + r, p0.y + r);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(p0, ImVec2(p0.x + s, p0.y + s), Rgb(0x040E16));
  // The rings stand at quarters of the range: with 5 AU set they mark 1.25, 2.5, 3.75 and 5 AU.
  for (int i = 1; i <= 4; ++i) dl->AddCircle(c, r * static_cast<float>(i) / 4, Rgb(0x1E5A78, 200), 48, 1.0f);
  dl->AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x + r, c.y), Rgb(0x1E5A78, 120));
  dl->AddLine(ImVec2(c.x, c.y - r), ImVec2(c.x, c.y + r), Rgb(0x1E5A78, 120));
  const float sweep = static_cast<float>(1.6 * ImGui::GetTime());
  dl->AddLine(c, ImVec2(c.x + std::cos(sweep) * r, c.y + std::sin(sweep) * r), Rgb(0x3CC88C, 160), 2.0f);
  dl->AddTriangleFilled(ImVec2(c.x, c.y - 6 * scale), ImVec2(c.x - 4 * scale, c.y + 4 * scale),
                        ImVec2(c.x + 4 * scale, c.y + 4 * scale), IM_COL32_WHITE);
  // The point 0, 0 of the system's coordinates, seen from the ship: x runs right, z runs down and
  // height is ignored. With the ship at x = 2, a range of 5 and a radius of 150 pixels, the mark
  // falls 2 / 5 * 150 = 60 pixels left of the centre.
  const float sx = static_cast<float>((0.0 - own->x) / range * r), sz = static_cast<float>((0.0 - own->z) / range * r);
  if (std::fabs(sx) <= r && std::fabs(sz) <= r)
    dl->AddCircleFilled(ImVec2(c.x + sx, c.y + sz), 5 * scale, Rgb(0xFFD25A));

  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const float pickR = 12 * scale;
  // Picking starts from a radius of 12 scaled pixels, squared to save the roots, and shrinks to
  // the closest dot found so far. Of two dots equally close, the later one in the list wins.
  float best = pickR * pickR;
  std::uint32_t candidate = 0;
  bool any = false;
  const net::SpaceContact* picked = nullptr;
  for (const net::SpaceContact& k : space.contacts) {
    if (&k == own || k.system != own->system) continue;
    // Taken before the range test, so the details of the selected contact stay on show when it
    // lies beyond the scope's edge.
    if (k.id == sel) picked = &k;
    const float dx = static_cast<float>((static_cast<double>(k.x) - own->x) / range * r);
    const float dy = static_cast<float>((static_cast<double>(k.z) - own->z) / range * r);
    // Written as a negated comparison so that a NaN offset fails it too and the contact is
    // skipped.
    if (!(dx * dx + dy * dy <= r * r)) continue;
    const ImVec2 at(c.x + dx, c.y + dy);
    const std::uint32_t col = k.standing < 0 ? 0xF0463C : k.standing == 0 ? 0xBEC8D2 : 0x50DC78;
    dl->AddCircleFilled(at, (k.id == sel ? 5 : 3) * scale, Rgb(col));
    if (k.id == sel) dl->AddCircle(at, 8 * scale, IM_COL32_WHITE);
    const float mx = mouse.x - at.x, my = mouse.y - at.y;
    if (hovered && mx * mx + my * my <= best) {
      best = mx * mx + my * my;
      candidate = k.id;
      any = true;
    }
  }
  // A click on empty space changes nothing. picked was looked up with the old id, so a new
  // selection shows its ring and details from the next frame.
  if (clicked && any) sel = candidate;

  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::TextUnformatted("Selected:");
  if (picked) {
    ImGui::TextWrapped("%s  (#%u)", picked->name.empty() ? "unknown contact" : picked->name.c_str(), picked->id);
    // This range counts height, which the scope leaves out, so it can exceed what the dot
    // suggests: offsets of 0.3, 1.2 and 0.4 AU in x, y and z draw the dot at 0.5 AU but read 1.3
    // AU.
    const double dx = static_cast<double>(picked->x) - own->x, dy = static_cast<double>(picked->y) - own->y,
                 dz = static_cast<double>(picked->z) - own->z;
    ImGui::Text("Range %.3f AU", std::sqrt(dx * dx + dy * dy + dz * dz));
    ImGui::Text("Standing %d", picked->standing);
    if (picked->hasHull) {
      ImGui::Text("Hull %.0f%%", static_cast<double>(picked->hull));
      ImGui::Text("Shields %s", picked->shieldsUp ? "up" : "down");
    }
    if (ImGui::Button("Tractor lock")) session.Say("/ops lock " + std::to_string(picked->id), -1);
    if (ImGui::Button("Hail ship")) session.Say("/hail This is " + CommandSafe(own->name) + ", please respond.", -1);
  } else {
    ImGui::TextDisabled("Click a dot on the scope.");
  }
  ImGui::EndGroup();

  ImGui::SeparatorText("Sector scan (nearest stars)");
  auto& rows = Rows();
  Nearby(*own, none, 7, rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % 2 == 1) ImGui::SameLine(300 * scale);
    ImGui::Text("%-22s %s   %.2f ly", rows[i].second->name.c_str(), rows[i].second->spectral.c_str(), rows[i].first);
  }
  ImGui::NewLine();
}

// A transmit button: sends command, a blank and the message when there is one, then empties it.
void Send(net::Session& session, const char* label, const char* command, char* msg) {
  // The button has to be the first operand: the call itself draws it, so testing the message first
  // would make the row vanish while the field is empty.
  if (ImGui::Button(label) && msg[0]) {
    session.Say(std::string(command) + " " + msg, -1);
    msg[0] = '\0';
  }
  ImGui::SameLine();
}

void Comms(net::Session& session) {
  // One message for the six transmit buttons: whichever sends it clears it for the others. The
  // array holds 159 bytes and the closing zero.
  static char msg[160] = "";
  Heading("COMMUNICATIONS - channels, hails, broadcasts");
  Btn(session, "Channel status", "/comm");
  ImGui::SeparatorText("Open channel");
  if (ImGui::SmallButton("Distress")) session.Say("/comm ch 0", -1);
  static const char* const kChannels[] = {"Hailing",  "Fleet",    "Ship to Shore", "Ship",
                                          "Preset 1", "Preset 2", "Preset 3"};
  static const char* const kChannelCmds[] = {"/comm ch 1", "/comm ch 2", "/comm ch 3", "/comm ch 4",
                                             "/comm ch 5", "/comm ch 6", "/comm ch 7"};
  // "Fleet" labels a button both here and in the transmit row, and "Distress" appears twice as
  // well; the pushed ids "ch" and "tx" keep Dear ImGui from treating such a pair as one button.
  ImGui::PushID("ch");
  for (int i = 0; i < 7; ++i) {
    // The row breaks before index 3: Distress, Hailing, Fleet and Ship to Shore stand on the first
    // line, Ship, the three presets and Close on the second.
    if (i != 3) ImGui::SameLine();
    Btn(session, kChannels[i], kChannelCmds[i]);
  }
  ImGui::PopID();
  ImGui::SameLine();
  Btn(session, "Close", "/comm close");
  ImGui::SeparatorText("Transmit");
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##commmsg", "message to transmit", msg, sizeof msg);
  ImGui::PushID("tx");
  Send(session, "Hail", "/hail", msg);
  Send(session, "Broadcast", "/comm broadcast", msg);
  Send(session, "Distress", "/comm distress", msg);
  Send(session, "Fleet", "/comm fleet", msg);
  Send(session, "Ship-to-shore", "/comm shore", msg);
  Send(session, "Intercom", "/comm ship", msg);
  ImGui::PopID();
  ImGui::NewLine();
}

void Security(net::Session& session, float scale) {
  // The position in each list is the number sent, so the order is part of the command: Tactical
  // (4) with Crew only (2) sends "/access 4 2". Inserting a name in the middle would shift the
  // numbers after it.
  static const char* const sys[] = {"Conn",       "Doors",      "Engineering",  "Helm",
                                    "Tactical",   "Sensors",    "Computer",     "Communications",
                                    "Operations", "Teleporter", "Self-destruct"};
  static const char* const modes[] = {"No access", "Fleet only", "Crew only", "Officers", "Senior officers", "Open"};
  static int selSys = 0;
  static int selMode = 2;
  Heading("SECURITY - who may use which station");
  Btn(session, "Show access levels", "/access");
  ImGui::SameLine();
  Btn(session, "Ship log", "/shiplog 10");
  ImGui::SameLine();
  Btn(session, "Wanted list", "/wanted");
  ImGui::SetNextItemWidth(170 * scale);
  ImGui::Combo("system", &selSys, sys, IM_ARRAYSIZE(sys));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(170 * scale);
  ImGui::Combo("allow", &selMode, modes, IM_ARRAYSIZE(modes));
  ImGui::SameLine();
  if (ImGui::Button("Set")) session.Say("/access " + std::to_string(selSys) + " " + std::to_string(selMode), -1);
  ImGui::TextDisabled("Setting access needs senior officer rank on the ship.");
}

void Astro(net::Session& session, float scale, bool* astro, const net::SpaceInfo& space) {
  static char find[48] = "";
  static std::string note;
  if (astro) {
    ImGui::TextWrapped("The star chart has its own console now: Astrogation (F12).");
    if (ImGui::Button("Open Astrogation", ImVec2(260 * scale, 30 * scale))) *astro = true;
    ImGui::Separator();
  }
  const net::SpaceContact* own = OwnContact(space);
  Heading("ASTROGATION - find a star, set course, build a route");
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    return;
  }
  // A destSystem of 0 means that no course is set and leaves "none" in place. Sixteen bytes are
  // enough for the ten digits of the largest 32-bit number.
  char dest[16] = "none";
  if (own->destSystem != 0) std::snprintf(dest, sizeof dest, "%u", own->destSystem);
  ImGui::Text("Ship %s   in %s   destination %s", own->name.c_str(), own->warp ? "hyperspace" : "normal space", dest);
  ImGui::SetNextItemWidth(260 * scale);
  ImGui::InputTextWithHint("##astfind", "search star name (blank = nearest)", find, sizeof find);
  auto& rows = Rows();
  Nearby(*own, find, 12, rows);
  if (ImGui::BeginTable("##astt", 4, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("Star");
    ImGui::TableSetupColumn("Type");
    ImGui::TableSetupColumn("Distance");
    ImGui::TableSetupColumn("Orders");
    ImGui::TableHeadersRow();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& [ly, star] = rows[i];
      ImGui::PushID(static_cast<int>(i));  // the catalogue may hold an id twice
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(star->name.c_str());
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(star->spectral.c_str());
      ImGui::TableNextColumn();
      ImGui::Text("%.2f ly", ly);
      ImGui::TableNextColumn();
      if (ImGui::SmallButton("Set course")) {
        session.Raw(183, {star->id, 0});
        note = "Course set for " + star->name;
      }
      ImGui::SameLine();
      if (ImGui::SmallButton("Add waypoint")) {
        session.Say("/route add " + CommandSafe(star->name), -1);
        note = "Waypoint added: " + star->name;
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (!note.empty()) ImGui::TextColored(kNote, "%s", note.c_str());
  ImGui::SeparatorText("Hyperdrive and route");
  if (ImGui::Button("Hyperdrive ON")) session.Raw(181, {1});
  ImGui::SameLine();
  if (ImGui::Button("Hyperdrive OFF")) session.Raw(181, {0});
  ImGui::SameLine();
  if (ImGui::Button("Autopilot")) session.Raw(192, {0});
  Btn(session, "Show route", "/route");
  ImGui::SameLine();
  Btn(session, "Engage route", "/route go");
  ImGui::SameLine();
  Btn(session, "Stop route", "/route stop");
  ImGui::SameLine();
  Btn(session, "Clear route", "/route clear");
  ImGui::SeparatorText("Docking and landing");
  Btn(session, "Dock", "/dock");
  ImGui::SameLine();
  Btn(session, "Undock", "/undock");
  ImGui::SameLine();
  Btn(session, "Land", "/land");
  ImGui::SameLine();
  Btn(session, "Take off", "/takeoff");
}

void Away(net::Session& session) {
  Heading("AWAY TEAMS - send your crew on timed missions (server module vlo_awayteam)");
  Btn(session, "Show missions", "/away");
  ImGui::SameLine();
  Btn(session, "Status", "/away status");
  ImGui::SameLine();
  Btn(session, "Recall", "/away recall");
  ImGui::SameLine();
  Btn(session, "Results log", "/away log");
  ImGui::SeparatorText("Party and live site");
  Btn(session, "Join team", "/away join");
  ImGui::SameLine();
  Btn(session, "Leave team", "/away leave");
  ImGui::SameLine();
  Btn(session, "Push on", "/away push");
  ImGui::SameLine();
  Btn(session, "Hold", "/away hold");
  Btn(session, "Beam down", "/away beam");
  ImGui::SameLine();
  Btn(session, "Beam up", "/away up");
  ImGui::SameLine();
  Btn(session, "Nearest objective", "/away where");
  ImGui::SeparatorText("Dispatch");
  Btn(session, "Send team: mission 1", "/away send 1");
  ImGui::SameLine();
  Btn(session, "mission 2", "/away send 2");
  ImGui::SameLine();
  Btn(session, "mission 3", "/away send 3");
  Btn(session, "LIVE mission 1", "/away send 1 live");
  ImGui::SameLine();
  Btn(session, "LIVE 2", "/away send 2 live");
  ImGui::SameLine();
  Btn(session, "LIVE 3", "/away send 3 live");
  ImGui::TextWrapped(
      "The lead department of a mission (and its helper) aboard raise the odds; difficulty lowers them. Hire crew in "
      "the Bridge window (B). Success pays credits and XP; one mission at a time. You keep playing while the team is "
      "away. LIVE missions need the ship at a planet: shipmates join, everyone beams down and works the objectives on "
      "the surface.");
}

void ConsoleOutput(net::Session& session, float scale) {
  ImGui::SeparatorText("Console output");
  if (ImGui::BeginChild("##stout", ImVec2(0, 150 * scale), ImGuiChildFlags_Borders)) {
    const std::vector<net::ChatLine> lines = session.world.ChatTail(60);
    std::size_t shown = 0;
    // First pass: counts the system lines, those with no speaker that are not the player's own.
    // The test must match the one in the second loop, or the wrong lines are skipped.
    for (const net::ChatLine& l : lines) shown += l.speaker.empty() && !l.own;
    // Keeps the last nine: of 14 system lines the first 5 are skipped. The count covers just the
    // tail fetched above, so a busy chat can leave fewer than nine.
    std::size_t skip = shown > 9 ? shown - 9 : 0;
    for (const net::ChatLine& l : lines) {
      if (!l.speaker.empty() || l.own) continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      ImGui::TextWrapped("%s", l.text.c_str());
    }
    // Runs on each frame after the last line, which pins the view to the newest output; a user who
    // scrolls up is brought back down.
    ImGui::SetScrollHereY(1.0f);
  }
  // Dear ImGui requires EndChild whatever BeginChild returned, so it stands outside the if.
  ImGui::EndChild();
  ImGui::SeparatorText("Who is at their station");
  Btn(session, "Crew at stations", "/crew stations");
  ImGui::SameLine();
  Btn(session, "Muster crew", "/crew muster");
}

}  // namespace

void SetDataDir(const std::string& dataDir) {
  g_dir = dataDir;
  g_loaded = false;
  g_sys.clear();
}

const std::string& DataDir() { return g_dir; }

const std::vector<GamePanels::StarSys>& StationStars() { return g_sys; }

void Nearby(const net::SpaceContact& contact, const char* filter, std::size_t n,
            std::vector<std::pair<double, const GamePanels::StarSys*>>& out) {
  out.clear();
  // The first 63 bytes of the filter count; a longer one is cut and matches by that beginning.
  // filter must point to a zero-ended string, since it is read without a null test.
  char low[64];
  std::size_t len = 0;
  for (; filter[len] && len < sizeof low - 1; ++len)
    low[len] = static_cast<char>(Lower(static_cast<unsigned char>(filter[len])));
  low[len] = '\0';
  // The contact's galactic position is in millionths of a light year: 4,250,000 becomes 4.25, the
  // unit of the star list.
  const double gx = contact.galX / 1e6, gy = contact.galY / 1e6, gz = contact.galZ / 1e6;
  for (const Sys& s : g_sys) {
    if (!Contains(s.name, low, len)) continue;
    const double dx = s.x - gx, dy = s.y - gy, dz = s.z - gz;
    out.emplace_back(std::sqrt(dx * dx + dy * dy + dz * dz), &s);
  }
  const std::size_t keep = std::min(n, out.size());
  // Sorts just the part that is kept, which is cheaper than ordering the whole catalogue. keep is
  // capped at the number of matches because the middle iterator may not pass the end. Stars at
  // equal distance come in no fixed order.
  std::partial_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keep), out.end(),
                    [](const auto& a, const auto& b) { return a.first < b.first; });
  out.resize(keep);
}

void DrawStations(net::Session& session, float scale, bool* open, int* tab, bool* intel, bool* astro) {
  LoadStars();
  static const char* const kNames[] = {"Operations", "Science",     "Long-range sensors", "Communications",
                                       "Security",   "Astrogation", "Away teams"};
  ImGui::SetNextWindowSize(ImVec2(700 * scale, 560 * scale), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Stations (O)", open)) {
    if (ImGui::BeginTabBar("##sttabs")) {
      for (int i = 0; i < 7; ++i) {
        // A request survives until its tab is really shown. With *tab = 3 while Operations is
        // still visible, 3 is neither negative nor 0, so it stays; once Communications shows, it
        // becomes ~3 = -4, which forces no tab. The complement turns tab 0 into -1, where a plain
        // minus would leave 0, a fresh request.
        const bool asked = tab && *tab == i;
        if (!ImGui::BeginTabItem(kNames[i], nullptr, asked ? ImGuiTabItemFlags_SetSelected : 0)) continue;
        // A request for another tab still waits for its tab to show.
        if (tab && (*tab < 0 || *tab == i)) *tab = ~i;
        if (i == 0) Ops(session, scale);
        if (i == 1) Science(session);
        if (i == 2) LongRange(session, scale, intel, session.view.Space());
        if (i == 3) Comms(session);
        if (i == 4) Security(session, scale);
        if (i == 5) Astro(session, scale, astro, session.view.Space());
        if (i == 6) Away(session);
        ImGui::EndTabItem();
      }
      ImGui::EndTabBar();
    }
    ConsoleOutput(session, scale);
  }
  ImGui::End();
}

}  // namespace ui
