// The communications console: the comm array, three stored frequency presets, eight monitored channels, the
// ship-to-ship functions, the COMMNET, the friend-or-foe transponder and the ECM, the intraship alert with the newest
// system lines and a crew announcement, and a line for speaking on the selected channel, on an 804 x 454 canvas.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/panels/Consoles.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/Fmt.h"
#include "ui/stations/Scope.h"

namespace ui {

namespace {

using canvas::Col;
using canvas::L;
using canvas::Pill;
using canvas::Text;

// The furthest field read from the ship's record below is the word at offset 304, so testing
// against this size first keeps both U32 reads, at 64 and 304, inside the buffer.
constexpr std::size_t kNeed = 324;
constexpr std::uint32_t kGrey = 0x6f88aa, kLabel = 0xcfe3ff, kGreen = 0x3ddc84, kOrange = 0xff8a3d, kViolet = 0xb48cff,
                        kLavender = 0xd4bcff;

struct Chan {
  const char* name;
  std::uint32_t rgb;
};
// Indexed by channel number, the number Freq, the slots and request 189 also use. The presets sit
// at 5 to 7, so reordering the rows would put names on the wrong frequencies.
constexpr Chan kChan[8] = {{"Distress", 0xff7a6b},      {"Hailing", 0xffd34d}, {"Fleet", 0xd4bcff},
                           {"Ship to Shore", 0xd4bcff}, {"Ship", 0x7dedae},    {"Preset 1", 0xd4bcff},
                           {"Preset 2", 0xd4bcff},      {"Preset 3", 0xd4bcff}};

// Colours and captions by alert number 0 to 3; DrawComms caps the number at 3 before it indexes
// either table.
constexpr std::uint32_t ac[4] = {0x3ddc84, 0xf3b02b, 0xe2473a, 0xb48cff};
constexpr const char* an[4] = {"Condition Green", "General Quarters", "Battle Stations", "Intruder Alert"};

// Channel i's frequency in tenths of MHz: a preset's stored word when it is set, else the slot's own.
std::uint32_t Freq(const net::World::CommView& v, int i) {
  // The stored words belong to channels 4 to 7, so channel 5, the first preset, reads words[1]. A
  // zero word counts as unset and falls through to the slot's values[2], which may be zero too.
  if (i >= 4 && v.words[static_cast<std::size_t>(i - 4)] != 0) return v.words[static_cast<std::size_t>(i - 4)];
  return static_cast<std::uint32_t>(v.slots[static_cast<std::size_t>(i)].values[2]);
}

// The typed frequency as a word of tenths of MHz; false when it is no positive number or its tenths do not fit.
bool Tenths(const char* text, std::uint32_t& out) {
  // atof gives 0 for text without a leading number, so an empty box fails the next test; writing
  // that test as !(v > 0) turns NaN away as well.
  const double v = std::atof(text);
  if (!(v > 0) || !std::isfinite(v)) return false;
  // Rounding and the range check come before the cast, because converting a double that does not
  // fit in 32 bits is undefined. 121.54 becomes 1215.4 and is stored as 1215.
  const double t = std::round(v * 10);
  if (!(t <= 4294967295.0)) return false;
  out = static_cast<std::uint32_t>(t);
  return true;
}

// Cuts a NUL-terminated text in place to its first n bytes, ending at a whole character.
void CutAt(char* text, std::size_t n) {
  if (std::strlen(text) > n) text[fmt::Whole(text, n)] = 0;
}

// "Next" candidates: the other contacts of the own star system by squared distance. Kept between frames.
std::vector<std::pair<double, std::uint32_t>> g_near;

}  // namespace

// Fills the box from the bottom up with lines that have no speaker and are not the player's own.
// Walking backward lets the wrapped height of one text decide where the next older one starts.
void Replies(net::Session& session, const L& l, float x, float y, float w, float h) {
  const std::vector<net::ChatLine> lines = session.world.ChatTail(40);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a = l.P(x, y), b = l.P(x + w, y + h);
  // The wrap width stays at 1 pixel or more because ImGui takes 0 to mean no wrapping.
  const float px = 12.2f * l.scale, wrap = std::max(w * l.scale, 1.0f);
  dl->PushClipRect(a, b, true);
  float t = b.y;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!it->speaker.empty() || it->own) continue;
    const char* text = it->text.c_str();
    const char* end = text + it->text.size();
    t -= ImGui::GetFont()->CalcTextSizeA(px, FLT_MAX, wrap, text, end).y + 2;
    // Older lines would sit higher still, so the walk ends here. It must break, not return, since
    // PopClipRect has to run.
    if (t < a.y - 60) break;
    ui::DrawText(dl, nullptr, px, ImVec2(a.x, t), Col(kLabel), text, end, wrap);
  }
  dl->PopClipRect();
}

// Draws the window and turns clicks into session requests in the same pass. A press changes no
// ship state locally: power, alert, COMMNET and stored frequencies are shown as the space picture
// and the comm view hold them. The selected channel and preset, the typed texts and two timers are
// static, so they outlast a closed window.
void DrawComms(net::Session& session, float u, bool* open) {
  static double asked = -10;
  static int ch = 1;
  static int pre = 0;
  static char mhz[12] = "";
  static char who[48] = "";
  // The rank in g_near that Next picked last, not a contact id: the list is sorted anew each
  // frame, so the same rank can later mean another contact.
  static std::uint64_t k = 0;
  static double may = -100;
  static char crew[200] = "";
  static char msg[200] = "";

  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  // The tightest of three limits wins. With u = 1 on a 1920 x 1080 display they are 960, 1760 and
  // about 1614, so the window asks for a width of 960.
  const float w = std::min({1.2f * 800 * u, disp.x - 160, (disp.y - 160 * u) * 800 / 456});
  // A true return has to be matched by the End and Pop at the bottom, so no early return may be
  // added after this line.
  if (!BeginConsole("Communications###comms2", open, w, 456.0f / 800, u, 360)) return;

  const net::SpaceInfo& space = TakeSpace(session);
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
  } else if (space.ownExt.size() < kNeed) {
    ImGui::TextWrapped("Waiting for the ship's systems.");
  } else {
    const std::uint32_t me = own->id;
    const double now = ImGui::GetTime();
    // Limits request 238 to one in four seconds whatever the frame rate; asked starts at -10 so
    // that the first frame with a full record sends it at once.
    if (now - asked > 4) {
      asked = now;
      session.Raw(238, {me});
    }
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    L l;
    l.origin = ImGui::GetCursorScreenPos();
    l.scale = canvas::FitConsole(avail.x, avail.y, 804, 454);
    const net::World::CommView cv = session.world.Comms();
    const auto& ext = space.ownExt;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    char buf[400];

    // System status.
    Panel(l, 5, 5, 222, 82, "System status", 209, kGreen, 0x7dedae);
    // Slot 36 holds the comm array. Fitted is tested before power below, so that an empty slot
    // does not read as merely switched off.
    const bool fitted = own->slotType[36] != 0, on = own->slotState[36] != 0;
    canvas::Bar(l, 12, 34, 130, 18, own->slotHealth[36], "Comm array", !on, !fitted);
    Text(l, 12, 58, on ? kGreen : kGrey, 12.8f, !fitted ? "No comm array fitted" : !on ? "Off" : "Powered");
    if (Pill(l, "cs", "Pwr", 152, 34, 62, 28, !fitted ? 3 : on ? 1 : 0, kGreen, 12))
      session.Raw(185, {36, 1, on ? 0u : 1u});

    // Frequency select.
    Panel(l, 5, 86, 222, 270, "Frequency select", 209, kViolet, kLavender);
    for (int p = 0; p < 3; ++p) {
      const float y = 116 + 36.0f * p;
      const std::uint32_t f = Freq(cv, 5 + p);
      char label[16];
      std::snprintf(label, sizeof label, "Preset %d", p + 1);
      // Choosing a preset also copies its frequency into the edit box. An unset one gives 0.0,
      // which Tenths refuses, so Store takes style 3 until a number is typed. The largest word
      // prints as 429496729.5, whose eleven characters and end mark just fill mhz.
      if (Pill(l, "fs", label, 12, y, 96, 28, pre == p ? 1 : 0, kViolet, 12)) {
        pre = p;
        std::snprintf(mhz, sizeof mhz, "%.1f", f / 10.0);
      }
      if (f != 0) {
        canvas::TxtF(l, 122, y + 5, kLabel, 15, "%.1f MHz", f / 10.0);
      } else {
        Text(l, 122, y + 5, kGrey, 16, "not set");
      }
    }
    const bool stored = canvas::Edit(l, "##mhz", "MHz", mhz, sizeof mhz, 12, 228, 118, 28);
    std::uint32_t tenths = 0;
    const bool valid = Tenths(mhz, tenths);
    // The button stands first in the condition so that it is drawn even when the edit box reports
    // an entry. Preset 1 with 121.5 typed sends channel 5 and 1215.
    if (Pill(l, "fs", "Store", 140, 228, 74, 28, valid ? 1 : 3, kGreen, 12) || (stored && valid))
      session.Raw(237, {static_cast<std::uint32_t>(pre + 5), tenths});

    // Communication functions.
    Panel(l, 5, 274, 222, 386, "Communication functions", 209, kViolet, kLavender);
    canvas::Edit(l, "##who", "contact name or #id", who, sizeof who, 11, 299, 156, 24);
    g_near.clear();
    for (const auto& c : space.contacts) {
      if (c.id == me || c.system != own->system) continue;
      const double dx = static_cast<double>(c.x) - own->x, dy = static_cast<double>(c.y) - own->y,
                   dz = static_cast<double>(c.z) - own->z;
      const double d = dx * dx + dy * dy + dz * dz;
      // HUGE_VAL puts such a contact last; comparing NaN would break the ordering std::sort
      // requires.
      g_near.emplace_back(std::isnan(d) ? HUGE_VAL : d, c.id);  // no NaN in the sort
    }
    std::sort(g_near.begin(), g_near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The modulo and g_near[k] need at least one entry, hence style 3 for an empty list. An empty
    // box starts at rank 0, the nearest; further presses with three contacts go 1, 2, 0.
    if (Pill(l, "cf", "Next", 172, 299, 45, 24, g_near.empty() ? 3 : 0, kOrange, 10)) {
      k = who[0] != 0 ? (k + 1) % g_near.size() : 0;
      std::snprintf(who, sizeof who, "#%u", static_cast<unsigned>(g_near[k].second));
    }
    const std::size_t n = std::strlen(who);
    const net::SpaceContact* named = nullptr;
    // Just the #id form is looked up here; a plain name leaves named null and goes out as typed.
    // The limit stops the 32-bit cast from turning a larger number into another contact's id.
    if (n > 1 && who[0] == '#') {
      const unsigned long id = std::strtoul(who + 1, nullptr, 10);
      if (id <= 0xFFFFFFFFul) named = ContactById(space, static_cast<std::uint32_t>(id));
    }
    const int some = n > 0 ? 0 : 3;
    const struct {
      const char* label;
      float x, y, w, size;
      int style;
      std::uint32_t accent;
      const char* line;
    } kFns[] = {{"Hail", 11, 328, 64, 11, n > 0 ? 1 : 3, kGreen, "/comms hail "},
                {"Dock", 79, 328, 64, 11, some, kOrange, "/comms dock "},
                {"FOF?", 147, 328, 68, 11, some, kOrange, "/comms fof "},
                {"Demand", 11, 356, 64, 10, some, kOrange, "/comms demand "}};
    for (const auto& f : kFns)
      if (Pill(l, "cf", f.label, f.x, f.y, f.w, 24, f.style, f.accent, f.size))
        session.Say(std::string(f.line) + who, -1);
    if (Pill(l, "cf", "Contacts", 79, 356, 64, 24, 0, kOrange, 9)) session.Say("/comms contacts", -1);
    // The first press arms the button for five seconds and a second one within that time sends the
    // call. Setting may back to -100 disarms it, so another call needs two presses again.
    const bool sure = now - may < 5;
    if (Pill(l, "cf", sure ? "Sure?" : "Distress", 147, 356, 68, 24, 2, kOrange, 9)) {
      if (sure) {
        session.Say("/comms distress", -1);
        may = -100;
      } else {
        may = now;
      }
    }
    // Painted after the edit box, so the name covers the typed #id while the commands still use
    // the text in who.
    if (named && !named->name.empty()) {
      canvas::Box(l, 12, 300, 153, 22, 0x13233a, 0, 3);
      CutInto(buf, sizeof buf, named->name, 22);
      Text(l, 18, 303, 0xffd34d, 12.8f, buf);
    }

    // Frequency monitor.
    Panel(l, 228, 5, 500, 386, "Frequency monitor", 264, kViolet, kLavender);
    const std::uint32_t commnet = U32(ext, 304);
    for (int i = 0; i < 8; ++i) {
      const float y = 27 + 44.7f * i;
      const auto& slot = cv.slots[static_cast<std::size_t>(i)];
      ImGui::PushID(i);
      ImGui::SetCursorScreenPos(l.P(232, y));
      if (ImGui::InvisibleButton("crow", ImVec2(std::max(264 * l.scale, 1.0f), std::max(41 * l.scale, 1.0f)))) {
        ch = i;
        session.Raw(189, {static_cast<std::uint32_t>(i)});
      }
      const bool hovered = ImGui::IsItemHovered();
      ImGui::PopID();
      if (i == ch) {
        canvas::Box(l, 232, y, 264, 41, 0x2a2148, kViolet, 4);
      } else {
        canvas::Box(l, 232, y, 264, 41, 0x0f1728, hovered ? 0x2d4260 : 0, 4);
      }
      const std::uint32_t f = Freq(cv, i);
      if (f != 0) {
        canvas::TxtF(l, 239, y + 3, kChan[i].rgb, 12, "%s - %0.1f", kChan[i].name, f / 10.0);
      } else {
        Text(l, 239, y + 3, kChan[i].rgb, 13.4f, kChan[i].name);
      }
      const net::SpaceContact* from =
          slot.values[0] != 0 ? ContactById(space, static_cast<std::uint32_t>(slot.values[0])) : nullptr;
      if (from && !from->name.empty()) {
        std::snprintf(buf, sizeof buf, "%s: %s", from->name.c_str(), slot.text.c_str());
      } else {
        std::snprintf(buf, sizeof buf, "%s", slot.text.c_str());
      }
      CutAt(buf, 44);
      Text(l, 239, y + 22, kLabel, 12.2f, buf);
      if (commnet == static_cast<std::uint32_t>(i)) Text(l, 462, y + 3, kGreen, 12.8f, "OPEN");
    }

    // COMMNET, the transponder and the ECM.
    dl->AddRectFilled(l.P(505, 5), l.P(520, 25), Col(kViolet), 8 * l.scale, ImDrawFlags_RoundCornersBottomRight);
    Text(l, 525, 8, kLavender, 12.8f, "COMMNET");
    // The button follows the selected channel: with the COMMNET on channel 2 and channel 5
    // selected it offers Open for 5, not Close.
    if (commnet == static_cast<std::uint32_t>(ch)) {
      if (Pill(l, "cn", "Close", 512, 38, 64, 30, 1, kOrange, 12)) session.Raw(293, {0, 0xFFFFFFFFu, 0});
    } else if (Pill(l, "cn", "Open", 512, 38, 64, 30, 1, kGreen, 12)) {
      session.Raw(293, {2, static_cast<std::uint32_t>(ch), 0});
    }
    Panel(l, 588, 5, 689, 82, "FOF ID", 93, 0x49b6ff, 0x7fc8ff);
    // Bit 0 of transponder lights this button and bit 1 the ECM's. Both requests carry a plain 0,
    // not the wanted state that the comm array's request carries.
    if (Pill(l, "fo", "Pwr", 606, 38, 64, 30, (own->transponder & 1) ? 1 : 0, kGreen, 12)) session.Raw(331, {0});
    Panel(l, 693, 5, 799, 82, "ECM", 98, 0x49b6ff, 0x7fc8ff);
    if (Pill(l, "ec", "Pwr", 714, 38, 64, 30, (own->transponder & 2) ? 1 : 0, kGreen, 12)) session.Raw(332, {0});

    // Intraship.
    Panel(l, 505, 87, 799, 386, "IntraShip communications", 286, kViolet, kLavender);
    const std::uint32_t a = U32(ext, 64);
    if (Pill(l, "is", "CG", 512, 114, 64, 26, a == 0 ? 1 : 0, kGreen, 12)) session.Raw(190, {0});
    if (Pill(l, "is", "GQ", 582, 114, 64, 26, a == 1 ? 1 : 0, 0xf3b02b, 12)) session.Raw(190, {1});
    if (Pill(l, "is", "BS", 652, 114, 64, 26, a == 2 ? 2 : 0, 0xe2473a, 12)) session.Raw(190, {2});
    if (Pill(l, "is", "IA", 722, 114, 64, 26, a == 3 ? 1 : 0, kViolet, 12)) session.Raw(190, {3});
    // An alert number above 3 would index past both tables; capped, it shows the last caption
    // while none of the four buttons is lit.
    const std::uint32_t ai = std::min(a, 3u);
    Text(l, 514, 144, ac[ai], 12.8f, an[ai]);
    canvas::Box(l, 511, 163, 282, 182, 0x060c16, 0x2d4260, 4);
    Replies(session, l, 517, 167, 270, 175);
    const bool toCrew = canvas::Edit(l, "##crew", "to the crew", crew, sizeof crew, 511, 351, 196, 28);
    // The crew[0] test applies to the edit box as well as the button, so an empty line is not
    // sent.
    if ((Pill(l, "is", "Transmit", 714, 351, 80, 28, crew[0] ? 1 : 3, kViolet, 11) || toCrew) && crew[0]) {
      session.Transmit(crew, Freq(cv, 4), me);
      crew[0] = 0;
    }

    // Selected frequency signal.
    Panel(l, 5, 390, 799, 450, "Selected frequency signal", 786, kViolet, kLavender);
    dl->AddRectFilled(l.P(225, 392), l.P(790, 410), Col(0x0a1220));
    char said[64];
    CutInto(said, sizeof said, cv.slots[static_cast<std::size_t>(ch)].text, 60);
    canvas::TxtF(l, 230, 393, kLabel, 11, "%s  %s", kChan[ch].name, said);
    const bool say = canvas::Edit(l, "##sig", "say it on this channel", msg, sizeof msg, 11, 415, 690, 28);
    if ((Pill(l, "sg", "Transmit", 712, 415, 82, 28, msg[0] ? 1 : 3, kViolet, 11) || say) && msg[0]) {
      // The row loop above has already taken this frame's click, so the message goes out on the
      // channel shown as selected.
      session.Transmit(msg, Freq(cv, ch), me);
      msg[0] = 0;
    }

    // Moving the cursor alone does not extend an ImGui window's content; the small dummy item
    // makes it reach the canvas bottom.
    ImGui::SetCursorScreenPos(l.P(0, 452));
    ImGui::Dummy(ImVec2(1, 1));
  }
  ImGui::End();
  canvas::Pop();
}

}  // namespace ui
