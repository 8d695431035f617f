// The science console: the short-range scope, the contacts of the own star system, a targeting scan of the picked
// contact, a long-range plot, the sensors, a lifeform scan, a database search and an internal scan of one deck,
// on an 889 x 536 canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/ShipPic.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/Scope.h"

namespace ui {

namespace {

using canvas::Col;
using canvas::L;
using canvas::Pill;
using canvas::Text;

// Colours are plain hex numbers here. The canvas helpers take them as they are, but calls straight
// to the draw list need them passed through Col first.
constexpr std::uint32_t kMuted = 0x6f88aa, kNote = 0x8aa6c8, kLabel = 0xcfe3ff, kGreen = 0x3ddc84, kAmber = 0xf3b02b,
                        kOrange = 0xff8a3d, kBlue = 0x49b6ff, kSky = 0x7fc8ff;

// Row names of the sub-target list, in the same order as kRec. The row index is also what message
// 316 carries, so reordering the rows changes what a click sends.
constexpr const char* kSub[11] = {"Hull",    "Bridge",       "Fusion engine", "Main reactor", "Hyperdrive",  "Weapons",
                                  "Shields", "Tractor beam", "Computer",      "Sensors",      "Life support"};
// The slots that feed one sub-target row. Both ends of the range are included, so a single slot
// has first equal to last.
struct Slots {
  int first, last;  // a range of slots
  int extra;        // one more slot, or -1
};
// Slot 0 stands for the hull rather than a fitted slot. Rows may overlap: Bridge reads slots 33
// and 36, while Computer reads 33 and 34, so damage to slot 33 shows in both.
constexpr Slots kRec[11] = {{0, 0, -1},   {33, 33, 36}, {2, 5, -1},   {1, 1, -1},   {6, 6, -1},  {7, 22, -1},
                            {23, 28, -1}, {31, 32, -1}, {33, 34, -1}, {35, 35, -1}, {37, 37, -1}};

// The distance between two contacts in AU: float differences, summed and rooted in double.
double Distance(const net::SpaceContact& a, const net::SpaceContact& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz);
}

void DistText(char (&out)[32], double au) {
  const double km = au * 1.496e8;
  if (km < 1000000) {
    std::snprintf(out, sizeof out, "%.0f km", km);
  } else {
    std::snprintf(out, sizeof out, "%.3f AU", au);
  }
}

// The name cut to n bytes, or "contact" when it has none.
void NameInto(char* out, std::size_t capacity, const std::string& name, std::size_t n) {
  if (name.empty()) {
    std::snprintf(out, capacity, "%s", "contact");
  } else {
    CutInto(out, capacity, name, n);
  }
}

// The mean condition of a sub-target row's counting slots; false when none counts.
bool RowValue(const net::SpaceContact& c, int row, double& value) {
  double sum = 0;
  int count = 0;
  // The hull counts on every contact, but another slot counts only when something is fitted in it.
  // An empty slot must not pull the mean down: two weapons at 100 and 50 in slots 7 to 22 give 75,
  // not 150 divided by 16.
  const auto add = [&](int s) {
    if (s == 0) {
      sum += c.hull;
      ++count;
    } else if (c.slotType[static_cast<std::size_t>(s)] != 0) {
      sum += c.slotHealth[static_cast<std::size_t>(s)];
      ++count;
    }
  };
  for (int s = kRec[row].first; s <= kRec[row].last; ++s) add(s);
  if (kRec[row].extra >= 0) add(kRec[row].extra);
  value = count > 0 ? sum / count : 0;
  return count > 0;
}

// Kept between frames so that a steady frame allocates nothing of its own.
std::vector<std::pair<double, const net::SpaceContact*>> g_list;
// Like g_list, this holds pointers into the contacts of the current frame's SpaceInfo. Neither
// list may be read before DrawScience has cleared and refilled it.
std::vector<const net::SpaceContact*> g_far;

}  // namespace

void DrawScience(net::Session& session, float u, bool* open, const std::string& dataDir,
                 const GamePanels::DeckProbe& probe) {
  static float mag = 1.0f;
  // Long-range magnification, doubled and halved between 1 and 1024, so it stays a power of two.
  static float far = 1.0f;
  // Id of the picked contact, with 0 for none. An id is kept rather than a pointer because the
  // contact is looked up again each frame.
  static unsigned pick = 0;
  static unsigned seen = 0;
  static int sub = 0;
  static char term[64] = "";
  // True once a database entry has been asked for or shown. It keeps the entry on screen after the
  // search box is emptied.
  static bool reply = false;
  static int view = -1;
  // From here to b is the cached deck plan: the deck, ship shape and frame it was read for, its
  // occupied cells, and their bounds as least x, greatest x, least z, greatest z.
  static int lastLv = -1;
  static long long key = 0;
  static int lastN = 0;
  static std::vector<std::pair<int, int>> cells;
  static int b[4] = {9999, 0, 9999, 0};

  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  // The width is the tightest of three limits: the display less a margin, the design width, and
  // the width whose height still fits. At 1280 x 720 with u = 1 these are 1120, 1068 and about
  // 926, so the height decides.
  const float w = std::min({disp.x - 160, 1068 * u, (disp.y - 160 * u) * 890 / 538});
  // Once this succeeds, each way out must call both ImGui::End and canvas::Pop, as the early
  // return below does.
  if (!BeginConsole("Science###science2", open, w, 538.0f / 890, u, 360)) return;

  const net::SpaceInfo& space = TakeSpace(session);
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    ImGui::End();
    canvas::Pop();
    return;
  }

  const ImVec2 avail = ImGui::GetContentRegionAvail();
  L l;
  l.origin = ImGui::GetCursorScreenPos();
  // Positions below are in canvas units and go through l.P. Sizes handed directly to ImGui must be
  // multiplied by l.scale by hand.
  l.scale = canvas::FitConsole(avail.x, avail.y, 889, 536);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  char buf[64];
  char dist[32];

  ScopePanel(l, space, own, pick, mag);
  // Requests go out only when the pick changes, not every frame. Clearing the pick sends nothing
  // but still updates seen, so picking the same contact again asks afresh. A click in the contact
  // list comes after this test and is therefore sent on the next frame.
  if (pick != seen) {
    seen = pick;
    if (pick != 0) {
      session.Raw(267, {pick});
      session.Raw(292, {pick, 0, 0, 0});
      session.Raw(288, {pick});
    }
  }
  // Null when nothing is picked or the picked contact is no longer known; the scan then shows "NO
  // DATA".
  const net::SpaceContact* target = pick != 0 ? ContactById(space, pick) : nullptr;

  // Contacts.
  Panel(l, 5, 233, 256, 415, "Contacts", 243, kBlue, kSky);
  g_list.clear();
  if (own->warp == 0) {
    for (const auto& c : space.contacts) {
      if (c.id == own->id || c.system != own->system) continue;
      const double d = Distance(c, *own);
      // NaN compares false with everything, which breaks the ordering std::sort relies on.
      // Infinity puts such a contact last instead, shown as "inf AU".
      g_list.emplace_back(std::isnan(d) ? HUGE_VAL : d, &c);  // no NaN in the sort
    }
  }
  std::sort(g_list.begin(), g_list.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  if (g_list.empty()) Text(l, 14, 262, kMuted, 12.8f, own->warp != 0 ? "Hyperspace" : "No contacts");
  // Only the nearest eight fit: the last row starts at 392.5 and ends at 411.5, just inside the
  // panel's lower edge at 415.
  for (std::size_t i = 0; i < g_list.size() && i < 8; ++i) {
    const net::SpaceContact& c = *g_list[i].second;
    const float y = 256 + 19.5f * static_cast<float>(i);
    ImGui::PushID(static_cast<int>(i));
    ImGui::SetCursorScreenPos(l.P(8, y));
    // ImGui asserts on an invisible button of zero size, so both sides are kept to at least one
    // pixel when the canvas is tiny.
    if (ImGui::InvisibleButton("crow", ImVec2(std::max(245 * l.scale, 1.0f), std::max(19 * l.scale, 1.0f))))
      pick = c.id;
    ImGui::PopID();
    if (c.id == pick) {
      dl->AddRectFilled(l.P(8, y), l.P(253, y + 19), Col(0x13233a), 3 * l.scale);
      dl->AddRect(l.P(8, y), l.P(253, y + 19), Col(kBlue), 3 * l.scale, 0, 1.5f * l.scale);
    }
    NameInto(buf, sizeof buf, c.name, 23);
    Text(l, 14, y + 1, StandingCol(c.standing), 12.8f, buf);
    DistText(dist, g_list[i].first);
    Text(l, 176, y + 1, kNote, 12.8f, dist);
  }

  // Targeting scan.
  Panel(l, 260, 5, 571, 290, "Targeting scan", 303, kBlue, kSky);
  dl->AddRectFilled(l.P(266, 27), l.P(436, 285), Col(0x060c16));
  for (int i = 1; i <= 16; ++i) dl->AddLine(l.P(266 + 10.0f * i, 27), l.P(266 + 10.0f * i, 285), Col(0x0c1626), 1);
  for (int i = 1; i <= 25; ++i) dl->AddLine(l.P(266, 27 + 10.0f * i), l.P(436, 27 + 10.0f * i), Col(0x0c1626), 1);
  const float kBrackets[8][4] = {{272, 33, 282, 33},   {272, 33, 272, 43},   {430, 33, 420, 33},
                                 {430, 33, 430, 43},   {272, 279, 282, 279}, {272, 279, 272, 269},
                                 {430, 279, 420, 279}, {430, 279, 430, 269}};
  for (const auto& k : kBrackets) dl->AddLine(l.P(k[0], k[1]), l.P(k[2], k[3]), Col(0xe0533a), 2);
  if (!target) {
    Text(l, 318, 146, kMuted, 13.4f, "NO DATA");
  } else {
    const std::uint32_t tex = ShipPic(dataDir, target->shipClass, 0);
    // Without a texture or a device only the picture is left out; the name, distance, scan text
    // and rows are still drawn.
    if (tex != 0 && rhi::g) {
      const auto native = static_cast<ImTextureID>(rhi::g->NativeTexture(tex));
      dl->AddImage(native, l.P(281, 66), l.P(421, 206), ImVec2(0, 0), ImVec2(1, 1), Col(0xa8c0dc));
    }
    NameInto(buf, sizeof buf, target->name, 22);
    Text(l, 274, 34, kSky, 13.4f, buf);
    DistText(dist, Distance(*target, *own));
    Text(l, 274, 232, kLabel, 12.8f, dist);
    const net::World::ScienceText scan = session.world.ScienceTextView();
    // The scan text wraps to the column but may have any number of lines, so the clip keeps it out
    // of the grid's lower border.
    dl->PushClipRect(l.P(274, 248), l.P(430, 280), true);
    ui::DrawText(dl, nullptr, 12.2f * l.scale, l.P(274, 248), Col(kNote), scan.text.c_str(),
                 scan.text.c_str() + scan.text.size(), std::max(156 * l.scale, 1.0f));
    dl->PopClipRect();
    for (int j = 0; j < 11; ++j) {
      const float y = 28 + 23.4f * j;
      // The offset keeps these ids apart from the contact rows, which use 0 to 7.
      ImGui::PushID(j + 100);
      ImGui::SetCursorScreenPos(l.P(441, y));
      if (ImGui::InvisibleButton("sub", ImVec2(std::max(126 * l.scale, 1.0f), std::max(21 * l.scale, 1.0f)))) {
        sub = j;
        session.Raw(316, {static_cast<std::uint32_t>(j)});
      }
      ImGui::PopID();
      double value = 0;
      const bool counted = RowValue(*target, j, value);
      // The last flag is set when no slot counted or the contact has no hull data, since value is
      // then 0 without being a real reading.
      canvas::Bar(l, 441, y, 126, 20, value, kSub[j], false, !counted || !target->hasHull);
      if (j == sub) dl->AddRect(l.P(440, y - 1), l.P(568, y + 21), Col(0xffd34d), 3 * l.scale, 0, 1.5f);
    }
  }

  // Long range sensors.
  Panel(l, 578, 5, 829, 227, "Long range sensors", 243, kBlue, kSky);
  const ImVec2 c = l.P(703, 127);
  for (float f : {1 / 3.0f, 2 / 3.0f, 1.0f})
    dl->AddEllipse(c, ImVec2(118 * f * l.scale, 92 * f * l.scale), Col(f < 1 ? 0x1d3a60 : 0x2c6aa8), 0, 48, 1);
  dl->AddLine(l.P(585, 127), l.P(821, 127), Col(0x2f6fd6), 1);
  dl->AddLine(l.P(703, 35), l.P(703, 219), Col(0x2f6fd6), 1);
  g_far.clear();
  double span = 1;
  for (const auto& k : space.contacts) {
    // Leaves out own ship and whatever shares its system while both are out of warp. A contact in
    // warp is plotted here even within the same system, and when own ship is in warp all others
    // are.
    if (k.id == own->id || (k.system == own->system && k.warp == 0 && own->warp == 0)) continue;
    g_far.push_back(&k);
    // Widened to 64 bits before subtracting, so that coordinates far apart cannot wrap in a
    // narrower type.
    const double dx = static_cast<double>(static_cast<std::int64_t>(k.galX) - own->galX);
    const double dz = static_cast<double>(static_cast<std::int64_t>(k.galZ) - own->galZ);
    span = std::max({span, std::fabs(dx), std::fabs(dz)});
  }
  // The margin keeps the largest single-axis offset just inside the rim. With offsets up to 100, R
  // is 105 and that contact sits at 0.95 of the radius. Since span starts at 1, R is never zero.
  const double R = 1.05 * span;
  canvas::gLab.clear();
  dl->PushClipRect(l.P(580, 28), l.P(827, 225), true);
  const double s = R / static_cast<double>(far);
  for (const net::SpaceContact* k : g_far) {
    const double p = static_cast<double>(static_cast<std::int64_t>(k->galX) - own->galX) / s;
    const double q = static_cast<double>(static_cast<std::int64_t>(k->galZ) - own->galZ) / s;
    // Tested on the unit circle, before the stretch to 118 by 92, so the limit matches the outer
    // ellipse. With R at 105 and magnification 4, s is 26.25 and an offset of 100 lands at 3.8, so
    // it is skipped.
    if (p * p + q * q > 1) continue;
    // Screen y grows downwards, hence the minus: greater galZ is plotted higher.
    const ImVec2 at(c.x + 118 * l.scale * static_cast<float>(p), c.y - 92 * l.scale * static_cast<float>(q));
    const ImU32 col = Col(StandingCol(k->standing));
    dl->AddCircle(at, 3.5f * l.scale, col, 12, 1.6f);
    NameInto(buf, sizeof buf, k->name, 14);
    canvas::Lab(dl, l.scale, ImVec2(at.x + 6 * l.scale, at.y - 6 * l.scale), col, buf);
  }
  dl->PopClipRect();
  if (g_far.empty()) Text(l, 586, 208, kMuted, 12.8f, "No long range contacts");

  // Magnification column.
  Panel(l, 835, 5, 884, 227, nullptr, 0, 0, 0);
  if (Pill(l, "lr", "Mag+", 838, 34, 43, 24, 0, kOrange, 9)) far = std::min(1024.0f, far * 2);
  if (Pill(l, "lr", "Mag-", 838, 62, 43, 24, 0, kOrange, 9)) far = std::max(1.0f, far / 2);
  canvas::TxtF(l, 843, 92, kGreen, 10, "x%g", static_cast<double>(far));

  // Sensors.
  Panel(l, 578, 233, 884, 297, "Sensors", 298, kGreen, 0x7dedae);
  const std::uint32_t power = own->slotState[35];
  canvas::Bar(l, 585, 262, 118, 22, own->slotHealth[35], "Sensors", power == 0, own->slotType[35] == 0);
  // The size test covers the four bytes at 2640, so a shorter record is never read past its end
  // and counts as passive.
  const bool active = space.ownExt.size() >= 2644 && U32(space.ownExt, 2640) != 0;
  // The click sends the opposite of the reported power state and changes nothing locally; the pill
  // follows when the ship's slot does.
  if (Pill(l, "sn", "Pwr", 710, 259, 54, 28, power != 0 ? 1 : 0, kGreen, 12))
    session.Raw(185, {35, 1, power == 0 ? 1u : 0u});
  if (Pill(l, "sn", "Psv", 768, 259, 54, 28, active ? 0 : 1, kAmber, 12)) session.Raw(185, {35, 2, 0});
  if (Pill(l, "sn", "Act", 826, 259, 54, 28, active ? 1 : 0, kGreen, 12)) session.Raw(185, {35, 2, 1});

  // Lifeform scan.
  Panel(l, 5, 420, 256, 532, "Lifeform scan", 243, kGreen, 0x7dedae);
  // Fetched once and used twice, for the counts here and for the dots of the internal scan. A
  // probe without a crew callback gives an empty list.
  const std::vector<GamePanels::DeckProbe::Crew> crew =
      probe.crew ? probe.crew() : std::vector<GamePanels::DeckProbe::Crew>();
  int here = 0;
  for (const auto& p : crew) here += p.deck == probe.ownDeck;
  canvas::TxtF(l, 14, 446, kLabel, 12, "%d on this deck, %d in range", here, static_cast<int>(crew.size()));
  const net::World::HandScan hand = session.world.HandScanView();
  if (hand.valid) {
    canvas::TxtF(l, 14, 466, kNote, 10, "Last hand scan: temperature %d C", static_cast<int>(hand.words[5]));
    canvas::TxtF(l, 14, 481, kNote, 10, "infection %d   fever %d   fatigue %d", static_cast<int>(hand.words[0]),
                 static_cast<int>(hand.words[1]), static_cast<int>(hand.words[4]));
  } else {
    Text(l, 14, 466, kMuted, 12.2f, "No hand scan yet.");
  }
  if (Pill(l, "lf", "Scan planet", 12, 501, 112, 26, 1, kGreen, 11)) session.Say("/scan", -1);
  if (Pill(l, "lf", "Sample", 130, 501, 80, 26, 0, kOrange, 11)) session.Say("/sample", -1);

  // Command intelligence.
  Panel(l, 260, 296, 571, 532, "Command intelligence", 303, 0xf39a2b, 0xffb347);
  const bool enter = canvas::Edit(l, "##db", "search the database", term, 60, 267, 323, 222, 26);
  // The pill comes first in the condition because it is also what draws the button; with enter
  // first, short-circuiting would skip it on the frame Enter is pressed. The final test stops an
  // empty search.
  if ((Pill(l, "ci", "Search", 494, 323, 72, 26, term[0] ? 1 : 3, kOrange, 11) || enter) && term[0]) {
    // A zeroed 64-byte record with the text from byte 8. At most 48 bytes are copied, so the text
    // ends by byte 55 and zeros always follow it.
    std::vector<std::uint8_t> rec(64, 0);
    char cut[49];
    CutInto(cut, sizeof cut, term, 48);
    std::memcpy(rec.data() + 8, cut, std::strlen(cut));
    session.RawBytes(222, std::move(rec));
  }
  canvas::Box(l, 267, 355, 299, 142, 0x060c16, 0x2d4260, 4);
  const net::World::DbEntry db = session.world.Database();
  // Chooses between the database entry and the general replies. Typing while an entry is found
  // sets reply, so erasing the box falls to the last case and the entry stays up.
  bool show = false;
  if (enter) {
    reply = true;
    show = db.found;
  } else if (term[0] && db.found) {
    reply = true;
    show = true;
  } else {
    show = reply && db.found;
  }
  if (show) {
    Text(l, 273, 358, 0xffb347, 12.8f, db.title.c_str(), db.title.c_str() + db.title.size());
    dl->PushClipRect(l.P(273, 376), l.P(561, 494), true);
    ui::DrawText(dl, nullptr, 12.2f * l.scale, l.P(273, 376), Col(kLabel), db.text.c_str(),
                 db.text.c_str() + db.text.size(), std::max(288 * l.scale, 1.0f));
    dl->PopClipRect();
  } else {
    Replies(session, l, 273, 358, 288, 136);
  }
  const struct {
    const char* label;
    float x, w;
    const char* line;
  } kLines[] = {{"Discoveries", 267, 100, "/discoveries"},
                {"Compounds", 371, 96, "/compounds"},
                {"Research", 471, 95, "/research"}};
  for (const auto& k : kLines) {
    if (Pill(l, "ci", k.label, k.x, 502, k.w, 25, 0, kOrange, 10)) {
      session.Say(k.line, -1);
      // Both resets are needed to reach the replies: with text left in the box, a found entry
      // would come back on the next frame.
      reply = false;
      term[0] = 0;
    }
  }

  // Internal scan.
  Panel(l, 578, 304, 884, 532, "Internal scan", 298, kBlue, kSky);
  if (probe.decks <= 0 || probe.size <= 0 || !probe.cellState) {
    Text(l, 586, 332, kMuted, 12.8f, "No deck plan.");
  } else {
    // Starts on own deck, and returns there when the kept deck does not exist on the present ship.
    // The clamp covers an ownDeck outside the plan.
    if (view < 0 || view >= probe.decks) view = std::clamp(probe.ownDeck, 0, probe.decks - 1);
    const int frame = ImGui::GetFrameCount();
    // Folds both dimensions into one number: 5 decks of size 64 give 5064. Different shapes stay
    // distinct for sizes below 1000.
    const long long shape = static_cast<long long>(probe.decks) * 1000 + probe.size;
    // Reading a deck calls cellState size times size, so it is done only for a new deck or shape,
    // or after 601 frames to pick up changes.
    if (view != lastLv || shape != key || static_cast<long long>(frame) - lastN >= 601) {
      lastLv = view;
      key = shape;
      lastN = frame;
      cells.clear();
      b[0] = 9999, b[1] = 0, b[2] = 9999, b[3] = 0;
      for (int z = 0; z < probe.size; ++z)
        for (int x = 0; x < probe.size; ++x) {
          if (probe.cellState(view, x, z) == 0) continue;
          cells.emplace_back(x, z);
          b[0] = std::min(b[0], x), b[1] = std::max(b[1], x);
          b[2] = std::min(b[2], z), b[3] = std::max(b[3], z);
        }
    }
    // With no occupied cell the bounds keep their starting values, least above greatest, and must
    // not be used.
    if (!cells.empty()) {
      const float xs = static_cast<float>(b[1] - b[0] + 1), zs = static_cast<float>(b[3] - b[2] + 1);
      // The plan is drawn turned, z across and x down, at the largest scale that fits 292 by 168.
      // Ten cells in x and 40 in z give min(7.3, 16.8) = 7.3, and centring on (731, 414) puts the
      // corner at (585, 377.5).
      const float sc = std::min(292 / zs, 168 / xs);
      const float ox = 731 - zs * sc / 2, oy = 414 - xs * sc / 2;
      for (const auto& [x, z] : cells) {
        const float px = ox + static_cast<float>(z - b[2]) * sc, py = oy + static_cast<float>(x - b[0]) * sc;
        dl->AddRectFilled(l.P(px, py), l.P(px + sc, py + sc), Col(0x1d4a78));
      }
      const ImVec2 mouse = ImGui::GetIO().MousePos;
      const bool hovered = ImGui::IsWindowHovered();
      // Crew use the same mapping as the cells, plus half a cell to stand in the middle of one.
      for (const auto& p : crew) {
        if (p.deck != view) continue;
        const ImVec2 at =
            l.P(ox + (p.z + 0.5f - static_cast<float>(b[2])) * sc, oy + (p.x + 0.5f - static_cast<float>(b[0])) * sc);
        dl->AddCircleFilled(at, 3.2f * l.scale, Col(p.who == 0 ? 0xffffff : p.who == 1 ? 0xffd34d : kGreen));
        // The hover radius is nearly twice the dot's, which makes small dots easier to hit. The
        // window test keeps tips away when another window covers this one.
        if (hovered && std::hypot(mouse.x - at.x, mouse.y - at.y) <= 6 * l.scale)
          ImGui::SetTooltip("%s", p.name.c_str());
      }
    }
    // Decks are counted from the top: of five, view 4 reads "Deck 1 of 5" and view 0 "Deck 5 of
    // 5". Up therefore raises view and lowers the printed number.
    canvas::TxtF(l, 586, 507, kSky, 12, "Deck %d of %d%s", probe.decks - view, probe.decks,
                 view == probe.ownDeck ? "  (you are here)" : "");
    if (Pill(l, "in", "Up", 776, 504, 50, 24, view + 1 >= probe.decks ? 3 : 0, kOrange, 11)) ++view;
    if (Pill(l, "in", "Down", 830, 504, 50, 24, view < 1 ? 3 : 0, kOrange, 11)) --view;
  }

  // A last item at the foot of the canvas makes ImGui count the full height as content; moving the
  // cursor alone does not.
  ImGui::SetCursorScreenPos(l.P(0, 534));
  ImGui::Dummy(ImVec2(1, 1));
  ImGui::End();
  canvas::Pop();
}

}  // namespace ui
