// The helm console: the short range sensors, the navigation computer over the star list, the hyperdrive, the
// fusion engines with their throttle, the course keys and dials, the status rows and the crew pilot's orders.
#include "ui/panels/Helm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "net/Astro.h"
#include "net/Session.h"
#include "ui/panels/Consoles.h"

namespace ui {

namespace {

using skin::At;
using skin::Hex;
using skin::Rgba;

constexpr float kTwoPi = 6.28318530718f;
constexpr float kPi = 3.14159265359f;
constexpr float kNudge = 0.2618f;  // 15 degrees
// Pitch orders stop at about 80 degrees up or down.
constexpr float kMaxPitch = 1.4f;
constexpr double kKmPerAu = 149600000.0;
constexpr double kLightKms = 299792.458;
// Seconds: speed samples lie more than 0.4 apart, and a gap of 3 or more gives no speed, since the
// movement across it says little about the present.
constexpr double kSampleGap = 0.4, kPause = 3.0;
// Nine rows match the number keys 1 to 9 of the keypad.
constexpr int kPageRows = 9;
constexpr std::uint32_t kLabel = 0x8AA6C8, kValue = 0xCFE3FF, kHint = 0x6F88AA;

// The console's state kept for the run.
struct HelmState {
  // Counted from 0 and clamped to the list's length in each drawn frame, so other code may leave
  // it too high for a moment.
  int page = 0;
  int destSel = -1;  // index into this frame's NavComp list
  bool search = false;
  std::array<std::uint32_t, 4> recent{};  // star ids sent with NAV, newest first
  std::array<double, 3> prev{};           // own position at the last speed sample, AU
  double tPrev = 0;                       // interface time of that sample; 0: none yet
  double speedKms = 0;
};
// One state shared by all drawing of the helm; ResetHelm puts the defaults back.
HelmState g_helm;

// 999 means "keep" in a course order: a real 999 milliradians goes out as 1000.
std::int32_t NotKeep(std::int32_t milli) { return milli == 999 ? 1000 : milli; }

// An angle in radians reduced to 0 .. 2 pi, in milliradians.
std::int32_t YawMilli(float yaw) {
  // An infinite or NaN angle would make fmod give NaN, which lround cannot turn into a usable
  // number.
  if (!std::isfinite(yaw)) yaw = 0;
  yaw = std::fmod(yaw, kTwoPi);
  // fmod keeps the sign of its input, so negative angles are lifted by a full turn: -0.2618
  // becomes 6.0214 and goes out as 6021.
  if (yaw < 0) yaw += kTwoPi;
  return NotKeep(static_cast<std::int32_t>(std::lround(yaw * 1000.0f)));
}

void SendCourse(net::Session& session, float yaw, float pitch) {
  // std::clamp lets NaN through because its comparisons are false, so NaN has to be caught before
  // it.
  if (!(pitch == pitch)) pitch = 0;  // NaN: level
  pitch = std::clamp(pitch, -kMaxPitch, kMaxPitch);
  const std::int32_t p = NotKeep(static_cast<std::int32_t>(std::lround(pitch * 1000.0f)));
  // A negative pitch travels as its two's complement bits in the unsigned value. The closing 999
  // leaves the third angle as it is.
  session.Raw(179, {static_cast<std::uint32_t>(YawMilli(yaw)), static_cast<std::uint32_t>(p), 999});
}

// An angle's remainder modulo 2 pi, in -pi .. pi.
float Wrap(float a) { return std::isfinite(a) ? std::remainder(a, kTwoPi) : 0.0f; }

// Whether the name holds the lower-case needle, comparing the name's ASCII letters in lower case.
bool Holds(const std::string& name, const char* needle, std::size_t n) {
  if (n == 0) return true;
  if (name.size() < n) return false;
  // Only the name is lowered here, so the caller must pass a needle already in lower case.
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (std::size_t at = 0; at + n <= name.size(); ++at) {
    std::size_t k = 0;
    while (k < n && lower(name[at + k]) == needle[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// "here" below 0.01 light years, else the distance to one decimal in its first five characters and "ly".
void LyText(double ly, char (&out)[16]) {
  if (ly < 0.01) {
    std::snprintf(out, sizeof out, "here");
    return;
  }
  char digits[64];
  // Twelve point three four light years round to 12.3, print as "12.300000" and are cut to
  // "12.30ly".
  std::snprintf(digits, sizeof digits, "%f", std::round(ly * 10) / 10);
  std::snprintf(out, sizeof out, "%.5sly", digits);
}

double Distance(const GamePanels::StarSys& s, double gx, double gy, double gz) {
  return std::sqrt((s.x - gx) * (s.x - gx) + (s.y - gy) * (s.y - gy) + (s.z - gz) * (s.z - gz));
}

}  // namespace

void ResetHelm() { g_helm = HelmState{}; }

void GamePanels::Helm(net::Session& session, float uiScale, bool* open) {
  EnsureSystems();
  ConsoleFrame frame;
  // Nothing needs closing when Begin returns false; after a true result each way out has to call
  // Close or End.
  if (!frame.Begin("Helm Console", 815, 625, uiScale, open)) return;
  const net::SpaceInfo& space = session.view.Space();
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship (no ship record yet).");
    frame.Close();
    return;
  }
  HelmState& st = g_helm;
  const StarSys* here = SystemById(own->system);
  // The record holds galactic positions in millionths of the unit used by the star list.
  const double gx = own->galX / 1e6, gy = own->galY / 1e6, gz = own->galZ / 1e6;
  const bool warp = own->warp != 0;

  const double t = ImGui::GetTime();
  // Between samples the last speed stays on display, so frames that follow closely do not divide a
  // tiny movement by a tiny time.
  if (t > st.tPrev + kSampleGap) {
    if (warp) {
      // Movement in hyperspace is not measured, but the position and time are still stored below,
      // so the next sample starts from a recent point.
      st.speedKms = 0;
    } else if (st.tPrev > 0 && t - st.tPrev < kPause) {
      const double dx = own->x - st.prev[0], dy = own->y - st.prev[1], dz = own->z - st.prev[2];
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Half the old speed and half the new measurement smooth the reading: 0.001 AU in 0.5 s is
      // 299200 km/s, which lifts a speed of 0 to 149600.
      st.speedKms = 0.5 * st.speedKms + 0.5 * d * kKmPerAu / (t - st.tPrev);
    }
    st.prev = {own->x, own->y, own->z};
    st.tPrev = t;
  }

  const std::vector<Tgt> tgts = BuildTgts(space, own);
  const int s = SelIndex(tgts);
  // This points into tgts, which stays unchanged and alive to the end of the function.
  const Tgt* sel = s >= 0 ? &tgts[static_cast<std::size_t>(s)] : nullptr;

  // The NavComp list: the stars holding the search text, nearest first.
  char needle[sizeof starSearch];
  std::size_t needleLen = 0;
  // Lowered once per frame, as Holds expects, with the last byte kept free for the terminator.
  for (; needleLen + 1 < sizeof needle && starSearch[needleLen] != '\0'; ++needleLen)
    needle[needleLen] = static_cast<char>(std::tolower(static_cast<unsigned char>(starSearch[needleLen])));
  needle[needleLen] = '\0';
  // The pointers refer into systems, so that list must not change while nav is in use.
  std::vector<std::pair<double, const StarSys*>> nav;
  nav.reserve(systems.size());
  for (const StarSys& star : systems)
    if (Holds(star.name, needle, needleLen)) nav.emplace_back(Distance(star, gx, gy, gz), &star);
  std::sort(nav.begin(), nav.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int n = static_cast<int>(nav.size());
  // Rounded up, with at least one page: 10 stars need 2 pages, and an empty list still has page 1.
  const int pages = std::max(1, (n + kPageRows - 1) / kPageRows);
  // Needed each frame, because a longer search text can shorten the list below the current page.
  st.page = std::clamp(st.page, 0, pages - 1);
  // Null without a pick or when the list has become too short for it, so the code below tests the
  // pointer alone.
  const StarSys* picked =
      st.destSel >= 0 && st.destSel < n ? nav[static_cast<std::size_t>(st.destSel)].second : nullptr;
  // The destination the ship's record reports, separate from the star picked in the list: a pick
  // changes nothing until NAV sends it.
  const StarSys* dest = own->destSystem != 0 ? SystemById(own->destSystem) : nullptr;

  const skin::Layout& l = frame.layout;
  const float scale = uiScale;
  ImDrawList* dl = ImGui::GetWindowDrawList();

  Srs(session, l, scale, 0, own, tgts, &helmStatus);

  // NavComp.
  skin::Panel(l, "NavComp", 327, 0, 325, 196);
  skin::Text(l, 334, 20, Hex(kHint), "%s",
             st.search                   ? "NavComp SEARCH:"
             : picked || dest != nullptr ? "NavComp ON:"
                                         : "NavComp OFF:");
  for (int i = 0; i < kPageRows && st.page * kPageRows + i < n; ++i) {
    const int j = st.page * kPageRows + i;
    const float y = 36 + 15 * static_cast<float>(i);
    ImGui::SetCursorScreenPos(At(l, 334, y));
    // The row buttons share the label "n", so the pushed number gives each its own id.
    ImGui::PushID(1000 + i);
    if (ImGui::InvisibleButton("n", ImVec2(150 * scale, 15 * scale))) st.destSel = j;
    ImGui::PopID();
    const auto& [ly, star] = nav[static_cast<std::size_t>(j)];
    char far[16];
    LyText(ly, far);
    skin::Text(l, 334, y, j == st.destSel ? Rgba(0.4f, 0.5f, 1.0f) : Hex(kValue), "%d %s %s", i + 1,
               Cut(star->name, 11).c_str(), far);
  }
  if (st.search) {
    ImGui::SetCursorScreenPos(At(l, 334, 172));
    ImGui::SetNextItemWidth(146 * scale);
    // An edit makes the old indexes meaningless, so page and pick start over; the list itself
    // follows in the next frame.
    if (ImGui::InputText("##hf", starSearch, sizeof starSearch)) {
      st.page = 0;
      st.destSel = -1;
    }
  } else {
    skin::Text(l, 334, 176, Hex(kHint), "page %d/%d  %d systems", st.page + 1, pages, n);
  }

  if (skin::Lcd(l, "k", "MODE", 494, 24, 30, 22, 0, st.search)) st.search = !st.search;
  // The key stands left of the && so that it is drawn even when no contact is selected; a click
  // then does nothing. The other keys with a condition follow the same order.
  if (skin::Lcd(l, "k", "CRS", 494, 52, 30, 22, 1, false) && sel) {
    int yaw = 0, pitch = 0;
    net::HeadingTo(sel->dx, sel->dy, sel->dz, &yaw, &pitch);
    session.Raw(179, {static_cast<std::uint32_t>(yaw), static_cast<std::uint32_t>(pitch), 999});
    helmStatus = "Course set for " + sel->name;
  }
  if (skin::Lcd(l, "k", "NAV", 494, 80, 30, 22, 2, false) && picked) {
    session.Raw(183, {picked->id, 0});
    helmStatus = "Destination sent: " + picked->name;
    // The new star goes in front and the oldest drops out: 7, 5, 0, 0 becomes 9, 7, 5, 0 after
    // sending 9. Sending the same star twice stores it twice.
    st.recent = {picked->id, st.recent[0], st.recent[1], st.recent[2]};
  }
  // This clears the pick and search on the console alone, whereas SP below also sends destination
  // 0 to the server.
  if (skin::Lcd(l, "k", "BK", 494, 108, 30, 22, 1, false)) {
    st.destSel = -1;
    starSearch[0] = '\0';
    st.page = 0;
  }
  if (skin::Lcd(l, "k", "SP", 494, 136, 30, 22, 1, false)) {
    session.Raw(183, {0, 0});
    st.destSel = -1;
    helmStatus = "Destination cleared";
  }

  // Recent stars are kept by id because their place in the list shifts with the distance and the
  // search. A star that the current search hides is not found, and the pick stays as it was.
  const auto recall = [&](std::uint32_t id) {
    if (id == 0) return;
    for (int j = 0; j < n; ++j)
      if (nav[static_cast<std::size_t>(j)].second->id == id) {
        st.destSel = j;
        // Turns to the page that shows the star: index 20 lies on page 2, counted from 0.
        st.page = j / kPageRows;
      }
  };
  if (skin::Lcd(l, "k", "^", 530, 24, 26, 22, 1, false)) st.page = std::max(st.page - 1, 0);
  static constexpr const char* kRecall[4] = {"A", "B", "C", "D"};
  for (std::size_t r = 0; r < 4; ++r)
    if (skin::Lcd(l, "k", kRecall[r], 530, 50 + 26 * static_cast<float>(r), 26, 22, 0, false)) recall(st.recent[r]);
  if (skin::Lcd(l, "k", "v", 530, 154, 26, 22, 1, false)) st.page = std::min(st.page + 1, pages - 1);

  static constexpr const char* kPad[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "-"};
  for (int k = 0; k < 12; ++k) {
    // Three keys to a row: "5" has k = 4, so column 1 and row 1 put it at 592, 55.
    if (!skin::Lcd(l, "k", kPad[k], 562 + 30 * static_cast<float>(k % 3), 24 + 31 * static_cast<float>(k / 3), 27, 27,
                   1, false))
      continue;
    if (k < 9) {
      // The digit picks the row with that number on the current page: "3" on page 2, counted from
      // 0, gives index 20. Numbers past the end of the list are ignored.
      if (st.page * kPageRows + k < n) st.destSel = st.page * kPageRows + k;
    } else if (k == 9) {
      st.destSel = -1;
    } else if (k == 10) {
      st.search = !st.search;
    } else {
      starSearch[0] = '\0';
      st.page = 0;
    }
  }

  // HyperDrive.
  skin::Panel(l, "HyperDrive", 657, 0, 133, 92);
  skin::Text(l, 664, 24, Hex(kHint), "%s", warp ? "ENGAGED" : dest ? dest->name.c_str() : "no dest");
  skin::Lamp(l, 676, 68, dest != nullptr, 0);
  skin::Lcd(l, "hd", "RDY", 686, 56, 40, 24, 0, dest != nullptr);
  // Asks for the opposite of the reported state; the lamp changes only once the ship's record
  // does.
  if (skin::Lcd(l, "hd", "PWR", 736, 56, 46, 24, 0, warp)) session.Raw(181, {warp ? 0u : 1u});

  // Fusion Engines.
  skin::Panel(l, "Fusion Engines", 657, 96, 133, 296);
  // One running engine is enough for the pair to count as on.
  const bool on = own->slotState[2] != 0 || own->slotState[3] != 0;
  // Without hull data the slot health says nothing, so the engines then count as ready.
  const bool ready = !own->hasHull || own->slotHealth[2] > 0 || own->slotHealth[3] > 0;
  skin::Lcd(l, "fe", "RDY", 664, 118, 34, 20, 0, ready);
  // Only fitted slots whose state equals the pair's are switched. With slot 2 running and slot 3
  // off, on is true and just slot 2 gets an order, to stop; with both off, both are started.
  if (skin::Lcd(l, "fe", "PWR", 702, 118, 34, 20, 0, on) && own->hasHull)
    for (const std::uint32_t slot : {2u, 3u})
      if (own->slotType[slot] != 0 && (own->slotState[slot] != 0) == on) session.Raw(185, {slot, 1, on ? 0u : 1u});
  // Settings are percentages of throttle, negative for reverse. A preset lights only when the
  // throttle set equals it exactly.
  static constexpr struct {
    const char* label;
    int setting;
    int kind;
  } kPresets[] = {{"Full", 100, 10}, {"3/4", 75, 10},   {"1/2", 50, 11},   {"1/4", 25, 11},
                  {"Stop", 0, 12},   {"R1/2", -20, 13}, {"RFull", -40, 13}};
  for (std::size_t p = 0; p < std::size(kPresets); ++p)
    if (skin::Lcd(l, "fe", kPresets[p].label, 664, 144 + 33 * static_cast<float>(p), 50, 28, kPresets[p].kind,
                  throttleSet == kPresets[p].setting)) {
      throttleSet = kPresets[p].setting;
      session.Raw(180, {static_cast<std::uint32_t>(throttleSet)});
    }
  // Reverse speed is held at 0, so the meter stays empty when flying backwards; the one for the
  // set throttle does the same.
  skin::VMeter(l, 724, 144, 18, 228, std::max(own->speed, 0.0f) / 100, true);
  skin::VMeter(l, 748, 144, 18, 228, static_cast<float>(std::max(throttleSet, 0)) / 100, true);
  ImGui::SetCursorScreenPos(At(l, 720, 144));
  if (ImGui::InvisibleButton("thr", ImVec2(50 * scale, 228 * scale))) {
    const double m = ImGui::GetIO().MousePos.y;
    // The height of the click becomes steps of 5 percent, with full at the top: a quarter of the
    // way down gives 0.75, step 15, throttle 75.
    const double k = std::round((1 - (m - (l.origin.y + 144 * scale)) / (228 * scale)) * 20);
    // The negated test sends NaN to 0 along with negative steps, before the conversion to int.
    throttleSet = !(k >= 0) ? 0 : static_cast<int>(std::min(5 * k, 100.0));
    session.Raw(180, {static_cast<std::uint32_t>(throttleSet)});
  }

  // RCS Control.
  skin::Panel(l, "RCS Control", 0, 200, 322, 192);
  // Yaw is left unwrapped here, since YawMilli and the course readout each reduce it themselves.
  const float yaw = own->rot[0], pitch = Wrap(own->rot[1]), roll = Wrap(own->rot[2]);
  const float courseYaw = own->rot[3], coursePitch = Wrap(own->rot[4]);
  skin::Lcd(l, "r", "RDY", 8, 222, 40, 22, 0, ready);
  if (skin::Lcd(l, "r", "AUTO", 50, 222, 46, 22, 0, own->destSystem != 0)) session.Raw(192, {0});
  if (skin::Lcd(l, "r", "RVS", 104, 222, 40, 22, 2, false)) {
    // Half a turn of yaw with the pitch negated is the exact opposite direction, climb included.
    SendCourse(session, yaw + kPi, -pitch);
    helmStatus = "Coming about";
  }
  if (skin::Lcd(l, "r", "INT", 146, 222, 40, 22, 2, false)) {
    if (!sel) {
      helmStatus = "INT: pick a contact first";
    } else {
      int y = 0, p = 0;
      net::HeadingTo(sel->dx, sel->dy, sel->dz, &y, &p);
      session.Raw(179, {static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(p), 999});
      // The throttle is raised only for a ship nearly at rest, so one already moving keeps its
      // setting.
      if (sel->id != 0 && own->speed < 1.0f) {
        session.Raw(180, {50});
        throttleSet = 50;
      }
      helmStatus = "Intercept: " + sel->name;
    }
  }
  if (skin::Lcd(l, "r", "TRM", 188, 222, 40, 22, 2, false)) {
    // Sent directly because SendCourse would keep the third angle, while levelling sets pitch and
    // the third angle to 0. The yaw is the present heading, not the ordered one.
    session.Raw(179, {static_cast<std::uint32_t>(YawMilli(yaw)), 0, 0});
    helmStatus = "Trimmed level";
  }
  if (skin::Lcd(l, "r", "DOCK1", 234, 222, 40, 22, 3, false)) {
    session.Raw(184, {0, 39, 0, 0});
    helmStatus = "DOCK 1: hail, fly in and dock (port airlock)";
  }
  if (skin::Lcd(l, "r", "DOCK2", 278, 222, 40, 22, 3, false)) {
    session.Raw(184, {0, 40, 0, 0});
    helmStatus = "DOCK 2: hail, fly in and dock (starboard airlock)";
  }
  // The nudge starts from the ordered course rather than the present attitude, so pressing it in
  // mid-turn shifts the order by 15 degrees instead of cutting the turn short.
  if (skin::Lcd(l, "ry", "<", 12, 250, 24, 18, 3, false)) SendCourse(session, courseYaw - kNudge, coursePitch);
  if (skin::Lcd(l, "ry", ">", 88, 250, 24, 18, 3, false)) SendCourse(session, courseYaw + kNudge, coursePitch);
  if (skin::Lcd(l, "rp", "<", 118, 250, 24, 18, 3, false)) SendCourse(session, courseYaw, coursePitch - kNudge);
  if (skin::Lcd(l, "rp", ">", 194, 250, 24, 18, 3, false)) SendCourse(session, courseYaw, coursePitch + kNudge);

  // Ring is the angle of the marker for the ordered course, and angle turns the ship drawing.
  // Pitch is shown as pi/2 - pitch, so level points to the right and climbing moves the marker
  // towards the top; roll uses the present value for both.
  const struct {
    float x;
    float ring;
    int view;
    float angle;
    const char* label;
    float labelX;
  } dials[] = {{62, courseYaw, 0, yaw, "Yaw", 44},
               {168, kPi / 2 - coursePitch, 1, -pitch, "Pitch", 148},
               {274, roll, 2, roll, "Roll", 256}};
  for (const auto& d : dials) {
    skin::Ring(l, d.x, 312, 42, d.ring, Hex(0xF3B02B));
    ShipAt(dataDir, l, own->shipClass, d.view, d.x, 312, 60.9f, d.angle, Hex(0x4FD0FF));
    const ImVec2 c = At(l, d.x, 312);
    // Screen y grows downwards, so sine for x and minus cosine for y make 0 point up and angles
    // run clockwise.
    dl->AddCircleFilled(ImVec2(c.x + 42 * scale * std::sin(d.ring), c.y - 42 * scale * std::cos(d.ring)), 5.5f * scale,
                        Hex(0xFFC24A));
    skin::Text(l, d.labelX, 366, Hex(kLabel), "%s", d.label);
  }
  // The dial under the mouse: its angle from the centre (0 up, clockwise), or false within 10 pixels of it.
  const auto dialClick = [&](const char* id, float x, float* a) {
    ImGui::SetCursorScreenPos(At(l, x - 42, 270));
    if (!ImGui::InvisibleButton(id, ImVec2(84 * scale, 84 * scale))) return false;
    const ImVec2 c = At(l, x, 312), m = ImGui::GetIO().MousePos;
    // So near the centre a tiny movement would swing the angle widely, so the click is dropped.
    if (std::hypot(m.x - c.x, m.y - c.y) <= 10 * scale) return false;
    *a = std::atan2(m.x - c.x, c.y - m.y);
    return true;
  };
  float a = 0;
  // The left half of the dial gives negative angles, which YawMilli lifts into a full turn.
  if (dialClick("dy", 62, &a)) SendCourse(session, a, coursePitch);
  // Only the right half of the pitch dial counts. Straight right is pi/2 and orders level flight;
  // near the top a approaches 0, and the pitch of almost pi/2 is held at 1.4 by SendCourse.
  if (dialClick("dp", 168, &a) && a > 0) SendCourse(session, courseYaw, kPi / 2 - a);

  // Helm Status.
  skin::Panel(l, "Helm Status", 327, 200, 325, 192);
  static constexpr const char* kRows[7] = {"Position", "System",   "Destination", "Course",
                                           "Velocity", "Throttle", "Eta"};
  for (int k = 0; k < 7; ++k) {
    const float y = 222 + 23 * static_cast<float>(k);
    dl->AddRectFilled(At(l, 424, y), At(l, 646, y + 20), Hex(0x13233A), 4 * scale);
    skin::Text(l, 334, y + 2, Hex(kLabel), "%s", kRows[k]);
  }
  const ImU32 value = Hex(kValue);
  skin::Text(l, 430, 224, value, "%.2fx %.2fy %.2fz", gx, gy, gz);
  skin::Text(l, 430, 247, value, "%s%s",
             warp   ? "HYPERSPACE"
             : here ? Cut(here->name, 22).c_str()
                    : "deep space",
             own->planet != 0 ? " (orbit)" : "");
  skin::Text(l, 430, 270, value, "%s", dest ? Cut(dest->name, 24).c_str() : "---");
  // Degrees, with two turns added so that a negative yaw still reads positive: -90 becomes 630 and
  // shows as 270.
  skin::Text(l, 430, 293, value, "%.0f d %.0f", std::fmod(yaw * 57.2958 + 720, 360.0), pitch * 57.2958);
  skin::Text(l, 430, 316, value, "%.6fc", st.speedKms / kLightKms);
  skin::Text(l, 430, 339, value, "set %.0f%%  actual %.0f%%", static_cast<double>(throttleSet),
             static_cast<double>(own->speed));
  // The distance takes precedence, so status messages show on this line only in hyperspace or
  // without a destination.
  if (dest && !warp)
    skin::Text(l, 430, 362, Hex(kHint), "%.2f ly to go", Distance(*dest, gx, gy, gz));
  else if (!helmStatus.empty())
    skin::Text(l, 430, 362, Hex(kHint), "%s", Cut(helmStatus, 34).c_str());

  // Crew Pilot.
  skin::Panel(l, "Crew Pilot", 0, 401, 790, 62);
  // A planet can be the selected contact for a course, but the pilot's orders address ships by id,
  // so it does not count here.
  const Tgt* pilot = sel && !sel->planet ? sel : nullptr;
  skin::Text(l, 8, 424, Hex(kLabel), "Contact:");
  if (pilot)
    skin::Text(l, 80, 424, value, "%s", Cut(pilot->name, 24).c_str());
  else
    skin::Text(l, 80, 424, Hex(kHint), "pick one in the sensors");
  if (skin::Lcd(l, "cp", "FOLLOW", 300, 412, 140, 26, 1, false) && pilot)
    session.Say("/follow #" + std::to_string(pilot->id), -1);
  if (skin::Lcd(l, "cp", "ENGAGE", 450, 412, 160, 26, 4, false) && pilot)
    session.Say("/engage #" + std::to_string(pilot->id), -1);
  if (skin::Lcd(l, "cp", "BREAK OFF", 620, 412, 160, 26, 3, false)) session.Say("/breakoff", -1);
  skin::Text(l, 8, 442, Hex(kHint),
             "Follow: keep station 4,000 km behind. Engage: attack runs, break, circle - "
             "tactical fires at will.");

  // The strip returns its own height, which End adds to its top at 467 to get the height of the
  // console's content.
  const float h = SkillStrip(session, l, 467, 790, kHelmSkills);
  frame.End(790, 467 + h);
}

}  // namespace ui
