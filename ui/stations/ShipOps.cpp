// The ship operations console: embarked craft and the shuttle bay door, hangar orders, the tractor beams, cargo,
// target drones, self destruct and the alert condition, round the short-range scope, on an 840 x 550 canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/Consoles.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/Scope.h"

namespace ui {

namespace {

using canvas::Col;
using canvas::L;
using canvas::Pill;
using canvas::Text;

// One past the last byte read below: the cargo word at 3464 plus its 4 bytes. Raise it when
// reading a field further on.
constexpr std::size_t kNeed = 3468;
constexpr std::uint32_t kGrey = 0x6f88aa, kNote = 0x8aa6c8, kLabel = 0xcfe3ff, kGreen = 0x3ddc84, kAmber = 0xf3b02b,
                        kOrange = 0xff8a3d, kRed = 0xff4d4d, kBlue = 0x49b6ff, kViolet = 0xb48cff;

// A float field; NaN and infinities read 0.
float F32(const std::vector<std::uint8_t>& b, std::size_t off) {
  const std::uint32_t v = U32(b, off);
  float f;
  // Copies the bits, since reading the word through a float pointer would break the aliasing
  // rules.
  std::memcpy(&f, &v, 4);
  return std::isfinite(f) ? f : 0.0f;
}

// Byte offset of a word in a slot's 64-byte record, 16 words each. Slot 31, word 13 is at 340 +
// 1984 + 52 = 2376.
std::size_t SlotWord(int slot, int word) { return 340 + 64 * static_cast<std::size_t>(slot) + 4 * word; }

void Rect(const L& l, float x0, float y0, float x1, float y1, std::uint32_t rgb, float r, ImDrawFlags f = 0) {
  ImGui::GetWindowDrawList()->AddRectFilled(l.P(x0, y0), l.P(x1, y1), Col(rgb), r * l.scale, f);
}

void Send(net::Session& s, std::uint32_t id, std::initializer_list<std::uint32_t> words) {
  s.Raw(id, std::vector<std::uint32_t>(words));
}

// A craft in the bay names the ship in planet, one in tow names it in towedBy. IsCraft accepts
// either and leaves out the ship itself.
bool InBay(const net::SpaceContact& c, std::uint32_t own) { return c.planet == own; }
bool IsCraft(const net::SpaceContact& c, std::uint32_t own) {
  return c.id != own && (c.planet == own || c.towedBy == own);
}

}  // namespace

// Reads the space picture anew each frame, draws every panel from it and sends an order when a
// pill is pressed. Orders change nothing locally: door, beams, cargo and alert show a new state
// only once the picture carries it. The statics hold just the operator's own choices between
// frames.
void DrawShipOps(net::Session& session, float scale, bool* open, const std::function<std::string(unsigned)>& itemName) {
  static float mag = 1.0f;
  static unsigned pick = 0;
  static std::uint32_t craft = 0;
  // The chosen beam as its slot number, 31 or 32, which is also what the orders carry.
  static std::uint32_t beam = 31;
  static int side = 0;
  // Far enough in the past that the self destruct is not armed when ImGui's clock starts at 0.
  static double boom = -100;

  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  // The widest window that fits: the height limit is turned into a width by the aspect. On 1280 x
  // 720 at scale 1 the candidates are 1000, 1120 and 560 * 840 / 556 = 846, so 846 wins.
  const float w = std::min({1000 * scale, disp.x - 160, (disp.y - 160 * scale) * 840 / 556});
  // ImGui takes the window's identity from the part after "###", so the visible title can change
  // without losing its place. On false the window is already ended and must not be ended again.
  if (!BeginConsole("Ship Operations###shipops2", open, w, 556.0f / 840, scale, 400)) return;

  // own, first and sel point into this picture, so TakeSpace must not be called again before the
  // end of the function.
  const net::SpaceInfo& space = TakeSpace(session);
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
  } else if (space.ownExt.size() < kNeed) {
    ImGui::TextWrapped("Waiting for the ship's systems.");
  } else {
    const auto& ext = space.ownExt;
    const std::uint32_t me = own->id;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    L l;
    l.origin = ImGui::GetCursorScreenPos();
    l.scale = canvas::FitConsole(avail.x, avail.y, 840, 550);
    const double now = ImGui::GetTime();
    char buf[96];

    // Runs before the other panels, so the Targ pills below use the pick as this frame's clicks
    // left it.
    ScopePanel(l, space, own, pick, mag);

    // Embarked craft: kept valid first.
    const net::SpaceContact* first = nullptr;
    const net::SpaceContact* sel = nullptr;
    for (const auto& c : space.contacts) {
      if (!IsCraft(c, me)) continue;
      if (!first) first = &c;
      if (c.id == craft) sel = &c;
    }
    // The choice is kept as an id, because contacts may move or vanish between frames. If it is no
    // longer a craft of this ship, the first one takes over, or 0 when there is none.
    if (!first) {
      craft = 0;
    } else if (!sel) {
      craft = first->id;
      sel = first;
    }
    Panel(l, 260, 5, 532, 227, "Embarked craft status", 264);
    int row = 0;
    for (const auto& c : space.contacts) {
      // Six rows fill the panel: the last starts at 31 + 32 * 5 = 191 and ends at 219, above the
      // edge at 227. Further craft are not listed, though the check above still counts them.
      if (row >= 6) break;
      if (!IsCraft(c, me)) continue;
      const float y = 31 + 32.0f * row;
      ImGui::PushID(row);
      ImGui::SetCursorScreenPos(l.P(264, y));
      // All rows share one label and are told apart by PushID. The sizes are kept at 1 or more
      // because ImGui asserts on an invisible button of zero size.
      if (ImGui::InvisibleButton("crow", ImVec2(std::max(262 * l.scale, 1.0f), std::max(28 * l.scale, 1.0f))))
        craft = c.id;
      ImGui::PopID();
      const bool on = c.id == craft;
      canvas::Box(l, 265, y, 262, 28, 0x13233a, on ? 0x49b6ff : 0x2d4260, 5);
      CutInto(buf, sizeof buf, c.name.empty() ? std::string("craft") : c.name, 26);
      Text(l, 272, y + 6, on ? 0xffffff : kLabel, 13.4f, buf);
      Text(l, 468, y + 6, InBay(c, me) ? kGreen : kAmber, 12.8f, InBay(c, me) ? "IN BAY" : "IN TOW");
      ++row;
    }
    if (!first) Text(l, 272, 36, kGrey, 12.8f, "No craft aboard or in tow.");
    if (craft != 0) sel = ContactById(space, craft);  // a click above may have changed it

    // Shuttle bay door.
    Panel(l, 536, 5, 835, 122, "Shuttle bay door", 291);
    const float door = std::clamp(F32(ext, 3232), 0.0f, 1.0f);
    // The order is separate from the position. With the order set and the door at 0.3, the text
    // still says CLOSED while the pill already offers Close and would send 0.
    const bool ordered = U32(ext, 3280) != 0;
    Text(l, 546, 36, kLabel, 11.6f, "DOOR POSITION");
    Text(l, 640, 36, door >= 0.5f ? kOrange : kGreen, 12.8f, door >= 0.5f ? "OPEN" : "CLOSED");
    Rect(l, 546, 54, 706, 68, 0x2d4260, 4);
    if (door > 0) Rect(l, 546, 54, 546 + 160 * door, 68, kOrange, 4);
    if (Pill(l, "door", ordered ? "Close" : "Open", 722, 46, 100, 30, 1, ordered ? kOrange : kGreen, 12))
      Send(session, 185, {45, 1, ordered ? 0u : 1u});
    Text(l, 546, 88, kNote, 12.8f, "Launch needs the door fully open.");

    // Hangar.
    Panel(l, 536, 127, 835, 227, "Hangar operations", 291);
    // Guards the dereference of sel on the next line. Launch is for a craft in the bay, Stow and
    // Release for one in tow.
    const bool has = craft != 0 && sel;
    const bool bay = has && InBay(*sel, me);
    if (Pill(l, "hg", "Launch", 543, 157, 90, 30, has && bay ? 1 : 3, kBlue, 12)) Send(session, 196, {craft});
    if (Pill(l, "hg", "Stow", 640, 157, 90, 30, has && !bay ? 1 : 3, kGreen, 12)) Send(session, 197, {craft});
    if (Pill(l, "hg", "Release", 737, 157, 92, 30, has && !bay ? 1 : 3, kOrange, 12)) Send(session, 198, {craft});
    if (has) {
      CutInto(buf, sizeof buf, sel->name, 34);
      Text(l, 543, 198, kGrey, 12.8f, buf);
    } else {
      Text(l, 543, 198, kGrey, 12.8f, "Tow a small craft to bring it aboard.");
    }

    // Tractor beam control.
    Panel(l, 5, 237, 309, 358, "Tractor beam control", 296);
    for (int j = 0; j < 2; ++j) {
      const float y0 = 261 + 49.0f * j;
      const std::uint32_t s = 31 + j;
      canvas::Box(l, 9, y0, 296, 45, 0x13233a, beam == s ? 0x49b6ff : 0x1d3050, 5);
      ImGui::PushID(static_cast<int>(s));
      ImGui::SetCursorScreenPos(l.P(9, y0));
      // Covers only the left 165 units of the row, so that it stays clear of the Pwr pill at 176
      // and the Targ or Release pill at 240.
      if (ImGui::InvisibleButton("bm", ImVec2(std::max(165 * l.scale, 1.0f), std::max(45 * l.scale, 1.0f)))) beam = s;
      ImGui::PopID();
      // Word 0 is the fitted item's id. An empty slot shows no controls, and continue goes on to
      // the other beam.
      const std::uint32_t item = U32(ext, SlotWord(s, 0));
      if (item == 0) {
        Text(l, 15, y0 + 14, kGrey, 12.8f, "No tractor beam fitted");
        continue;
      }
      char title[40];
      // At most 14 bytes of the name, so the 6-byte suffix and the zero added by strcat fit well
      // within title.
      CutInto(title, 20, itemName ? itemName(item) : std::string(), 14);
      // Only the sign of word 10 matters: negative is aft, zero and above forward.
      std::strcat(title, static_cast<std::int32_t>(U32(ext, SlotWord(s, 10))) < 0 ? " - AFT" : " - FWD");
      Text(l, 15, y0 + 3, 0x7fc8ff, 12.8f, title);
      const bool on = own->slotState[s] != 0;
      const float cond = own->slotHealth[s];
      Rect(l, 15, y0 + 20, 165, y0 + 26, 0x2d4260, 3);
      // 1.5 units per point, so a condition of 60 draws 90 units and 100 fills the bar's 150.
      // Larger values are held at 100.
      if (cond > 0) Rect(l, 15, y0 + 20, 15 + 1.5f * std::min(cond, 100.0f), y0 + 26, on ? kBlue : 0x4d6080, 3);
      // Id of the contact this beam holds, 0 for none. It decides whether the row offers Release,
      // which sends 0 as the target, or Targ, which sends the scope's pick.
      const std::uint32_t held = U32(ext, SlotWord(s, 13));
      if (held != 0) {
        char name[24];
        NameOrId(name, sizeof name, space, held, 18);
        std::snprintf(buf, sizeof buf, "LOCKED: %s", name);
        Text(l, 15, y0 + 28, kGreen, 12.2f, buf);
      } else {
        Text(l, 15, y0 + 28, kGrey, 12.2f, on ? "IDLE" : "OFF");
      }
      char id[8];
      // Both rows have pills with the same labels, so each row passes its own id, "tb0" or "tb1".
      std::snprintf(id, sizeof id, "tb%d", j);
      if (Pill(l, id, "Pwr", 176, y0 + 9, 58, 27, on ? 1 : 0, kGreen, 12)) Send(session, 185, {s, 1, on ? 0u : 1u});
      if (held != 0) {
        if (Pill(l, id, "Release", 240, y0 + 9, 60, 27, 1, kOrange, 12)) Send(session, 193, {s, 0});
      } else if (Pill(l, id, "Targ", 240, y0 + 9, 60, 27, pick != 0 ? 0 : 3, kOrange, 12)) {
        Send(session, 193, {s, pick});
      }
    }

    // Cargo.
    Panel(l, 317, 237, 636, 358, "Cargo bay status", 311);
    const float aboard = F32(ext, 3420), cap = F32(ext, 3424);
    const std::uint32_t cargo = U32(ext, 3464);
    Text(l, 331, 263, kLabel, 11.6f, "CARGO HOLD");
    if (cargo != 0) {
      CutInto(buf, sizeof buf, itemName ? itemName(cargo) : std::string(), 24);
      Text(l, 420, 263, kAmber, 12.2f, buf);
    } else {
      Text(l, 420, 263, kGrey, 12.2f, "NO CARGO");
    }
    Rect(l, 331, 280, 521, 293, 0x2d4260, 4);
    // Testing cap first avoids a division by zero, and the clamp keeps an overfull hold inside the
    // bar. 30 of 120 gives 0.25, or 47.5 of the 190 units.
    if (cap > 0) Rect(l, 331, 280, 331 + 190 * std::clamp(aboard / cap, 0.0f, 1.0f), 293, kBlue, 4);
    canvas::TxtF(l, 530, 278, kLabel, 12, "%1.0f/%1.0f", static_cast<double>(aboard), static_cast<double>(cap));
    if (Pill(l, "cg", "Load", 327, 314, 70, 34, 1, kGreen, 12)) Send(session, 195, {0});
    if (Pill(l, "cg", "Jettison", 404, 314, 92, 34, aboard > 0 ? 2 : 3, kOrange, 12)) Send(session, 240, {0});
    Text(l, 503, 312, kNote, 12.2f, "Unloads if it can,");
    Text(l, 503, 327, kNote, 12.2f, "then asks to dump it.");

    // Target drones.
    Panel(l, 641, 237, 839, 358, "Target drones", 190);
    // The index is what the launch order carries: 0 forward, 1 starboard, 2 aft, 3 port.
    const char* const kSides[] = {"Fwd", "Stbd", "Aft", "Port"};
    for (int i = 0; i < 4; ++i)
      if (Pill(l, "dr", kSides[i], 646 + 48.0f * i, 264, 45, 26, side == i ? 1 : 0, kAmber, 10)) side = i;
    if (Pill(l, "dr", "Launch drone", 646, 304, 188, 34, 1, kOrange, 12))
      Send(session, 248, {static_cast<std::uint32_t>(side)});

    // Tractor beam maneuver.
    Panel(l, 5, 369, 309, 491, "Tractor beam maneuver", 296);
    const std::uint32_t held = U32(ext, SlotWord(static_cast<int>(beam), 13));
    if (Pill(l, "mv", "Aft", 12, 396, 62, 28, beam == 32 ? 1 : 0, kOrange, 12)) beam = 32;
    if (Pill(l, "mv", "Fwd", 12, 432, 62, 28, beam == 31 ? 1 : 0, kOrange, 12)) beam = 31;
    const int arrow = held != 0 ? 1 : 3;
    struct Arrow {
      const char* label;
      float x, y;
      std::uint32_t dx, dz;
    };
    // 0xFFFFFFFF is -1 as an unsigned word. Up is +1 on z and Right +1 on x, the same directions
    // as on the scope.
    const Arrow kArrows[] = {{"Up", 130, 394, 0, 1},
                             {"Left", 86, 426, 0xFFFFFFFFu, 0},
                             {"Right", 174, 426, 1, 0},
                             {"Down", 130, 458, 0, 0xFFFFFFFFu}};
    const std::uint32_t heldBeam = beam;
    for (const Arrow& a : kArrows)
      if (Pill(l, "mv", a.label, a.x, a.y, 58, 26, arrow, kBlue, 12)) Send(session, 194, {heldBeam, held, a.dx, a.dz});
    if (held != 0) {
      NameOrId(buf, sizeof buf, space, held, 16);
      Text(l, 12, 468, kGreen, 12.2f, buf);
    } else {
      Text(l, 12, 468, kGrey, 12.2f, "Nothing held");
    }

    // Tow load.
    Panel(l, 317, 369, 636, 491, "Tow load", 311);
    // Read from fixed slots, whichever beam is chosen above. load is the figure under BEAM
    // CAPACITY, need the one under TARGET NEEDS.
    const std::uint32_t need = U32(ext, SlotWord(31, 14)), load = U32(ext, SlotWord(32, 14));
    Rect(l, 323, 393, 473, 439, 0x13233a, 5);
    Rect(l, 480, 393, 630, 439, 0x13233a, 5);
    Text(l, 330, 396, kLabel, 11.6f, "BEAM CAPACITY");
    Text(l, 487, 396, kLabel, 11.6f, "TARGET NEEDS");
    canvas::TxtF(l, 330, 413, kGreen, 17, "%u", static_cast<unsigned>(load));
    if (need != 0) {
      canvas::TxtF(l, 487, 413, kLabel, 17, "%u", static_cast<unsigned>(need));
    } else {
      Text(l, 487, 413, kGrey, 18, "--");
    }
    if (need == 0) {
      Text(l, 560, 372, kGrey, 12.8f, "NO LOCK");
    } else if (load < need) {
      Text(l, 560, 372, kRed, 12.8f, "TOO HEAVY");
    } else {
      Text(l, 560, 372, kGreen, 12.8f, "CAN TOW");
    }
    Rect(l, 323, 448, 630, 462, 0x2d4260, 4);
    // The larger value ends at 1 / 1.2 of the bar, which leaves room beyond the mark, and the
    // floor of 1 avoids dividing by zero. A load of 500 and a need of 800 give a span of 960: the
    // bar is 159.9 units long, in red, and the mark stands at 323 + 255.8.
    const double span = std::max({static_cast<double>(load), static_cast<double>(need), 1.0}) * 1.2;
    if (load > 0) Rect(l, 323, 448, 323 + static_cast<float>(load * 307.0 / span), 462, load < need ? kRed : kGreen, 4);
    if (need != 0) {
      const float x = 323 + static_cast<float>(need * 307.0 / span);
      Rect(l, x - 1, 445, x + 1, 465, 0xffffff, 0);
      Text(l, 323, 468, kNote, 12.2f, "white line = target");
    }

    // Self destruct.
    Panel(l, 641, 369, 839, 491, "Self destruct", 190, 0xe2473a, 0xff7a6b, 0x0d0d16, 0x7a2a30);
    // Seconds since the first press. A second press under 5 seconds sends the order and resets
    // boom, so a third press only arms it again; a later one counts as a new first press.
    const double d = now - boom;
    if (Pill(l, "sd", d < 5 ? "Press again" : "Initiate", 672, 400, 138, 36, 2, kOrange, 12)) {
      if (d < 5) {
        Send(session, 334, {0});
        boom = -100;
      } else {
        boom = now;
      }
    }
    Text(l, 650, 448, kNote, 12.2f, d < 5 ? "Press again within 5 seconds." : "Two presses start the count.");
    Text(l, 650, 463, kNote, 12.2f, "Two more call it off.");

    // Alert status.
    const std::uint32_t alert = U32(ext, 64);
    const std::uint32_t kAlertCol[] = {kGreen, kAmber, 0xe2473a, kViolet};
    // The limit keeps a word above 3 from reading past the four colours.
    const std::uint32_t ac = kAlertCol[std::min(alert, 3u)];
    Rect(l, 5, 499, 33, 547, ac, 8, ImDrawFlags_RoundCornersLeft);
    Text(l, 42, 505, 0x7fc8ff, 15, "ALERT STATUS");
    Text(l, 42, 526, ac, 12.2f,
         alert == 1   ? "CONDITION YELLOW"
         : alert == 2 ? "CONDITION RED"
         : alert == 3 ? "INTRUDER ALERT"
                      : "CONDITION GREEN");
    // The lit pill follows the reported alert, not the click, so it moves only when the ship's
    // data changes.
    if (Pill(l, "al", "Green", 176, 508, 110, 30, alert == 0 ? 1 : 0, kGreen, 12)) Send(session, 190, {0});
    if (Pill(l, "al", "Yellow alert", 295, 508, 110, 30, alert == 1 ? 1 : 0, kAmber, 12)) Send(session, 190, {1});
    if (Pill(l, "al", "Red alert", 414, 508, 210, 30, alert == 2 ? 2 : 0, 0xe2473a, 12)) Send(session, 190, {2});
    if (Pill(l, "al", "Intruder", 633, 508, 110, 30, alert == 3 ? 1 : 0, kViolet, 12)) Send(session, 190, {3});

    // Everything above was placed by setting the cursor, so a last tiny item at the bottom tells
    // ImGui how far the content reaches.
    ImGui::SetCursorScreenPos(l.P(0, 549));
    ImGui::Dummy(ImVec2(1, 1));
  }
  // All three branches end here, closing what BeginConsole opened, in reverse order.
  ImGui::End();
  canvas::Pop();
}

}  // namespace ui
