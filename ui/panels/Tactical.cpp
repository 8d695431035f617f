// The tactical console: the alert level, the target lock with its sub-target and the target's systems, the own
// shields, the weapons and the shield generators; and ShipAt, the ship picture of the skinned consoles.
#include "ui/panels/Tactical.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "rhi/Device.h"
#include "ui/panels/Consoles.h"

namespace ui {

namespace {

using skin::At;
using skin::Hex;
using skin::Rgba;

// The position in this list is the sub-target number: it is sent as the word of message 316 and
// also indexes kAt and the slot table kRec, so all three must keep the same order and length.
constexpr int kSubs = 11;
constexpr const char* kSub[kSubs] = {"Hull",       "Bridge",  "Fusion engine", "Main reactor",
                                     "Hyperdrive", "Weapons", "Shields",       "Tractor beam",
                                     "Computer",   "Sensors", "Life support"};
// Where each sub-target's marker sits on the target picture, in half sizes of the picture from its centre.
constexpr ImVec2 kAt[kSubs] = {{0.00f, 0.00f},  {0.00f, -0.62f},  {-0.30f, 0.70f},  {0.00f, 0.36f},
                               {0.30f, 0.70f},  {0.34f, -0.30f},  {-0.34f, -0.30f}, {0.00f, -0.86f},
                               {0.14f, -0.40f}, {-0.14f, -0.72f}, {0.00f, -0.12f}};
// Facing words of the shield slots 23 to 28.
constexpr const char* sn[6] = {"FWD", "STBD", "AFT", "PORT", "DRSL", "VENT"};
// Arc spans of the forward, starboard, aft and port shields, screen radians (0 right, clockwise).
constexpr float kArcFrom[4] = {-2.2708f, -0.7f, 0.8708f, 2.44159f};
// Each span is 1.4 radians wide around its facing: forward is centred on -1.5708 (straight up),
// port on 3.14159 (left). That leaves gaps of about 0.17 radians between neighbouring shields.
constexpr float kArcTo[4] = {-0.8708f, 0.7f, 2.2708f, 3.84159f};

// Slot ranges are inclusive, so there are 16 weapon slots, 7 to 22, and six shield slots, 23 to
// 28. Shield slot 23 + i belongs to shields[i] and to facing word i.
constexpr int kFirstWeapon = 7, kLastWeapon = 22, kFirstShield = 23, kShieldSlots = 6;
constexpr int kPageWeapons = 6;
// Both bounds are exclusive: a standing of exactly -1000 or 1000 still counts as neutral.
constexpr std::int32_t kHostile = -1000, kFriendly = 1000;
constexpr double kLockSeconds = 0.7;
constexpr double kLocked = 0.99999997;  // the animation's end

// The console's state kept for the run (the lock itself is GamePanels::lockedTarget).
struct TacticalState {
  // Starting at -10 puts the animation in the past even when the clock reads 0, so a lock this
  // console did not just make is shown as settled.
  double lockT = -10.0;  // interface clock at the last lock-on
  // Outlives a change of target; lockOn sends it again with every new lock.
  int sub = 0;           // chosen sub-target, index into kSub
  // Brought back into range each frame, because the number of fitted weapons can shrink between
  // frames.
  int wpage = 0;         // weapon page, six a page
  std::string lastSel;   // g_sel as seen last frame
};
TacticalState g_tactical;

// A bar: dark fill, a 1-pixel outline, and from 1 pixel inside a fill of the inner width times percent / 100
// (0 to 1).
void Bar(const skin::Layout& l, float x0, float y0, float x1, float y1, float percent, ImU32 fill) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a = At(l, x0, y0), b = At(l, x1, y1);
  dl->AddRectFilled(a, b, Hex(0x13233A));
  dl->AddRect(a, b, Hex(0x2D4260), 0, 0, 1);
  // Capped at 1, so a value above 100 cannot draw past the outline. A bar 50 pixels wide has 48
  // inside, and 50 percent fills 24 of them.
  const float k = percent > 0 ? std::min(percent / 100.0f, 1.0f) : 0.0f;  // NaN too gives an empty bar
  if (k > 0) dl->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(a.x + 1 + (b.x - a.x - 2) * k, b.y - 1), fill);
}

// A cell box with its coloured stripe down the left edge.
void Cell(const skin::Layout& l, float x, float y, float w, float h, std::uint32_t stripe) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(At(l, x, y), At(l, x + w, y + h), Hex(0x13233A), 4 * l.scale);
  // The stripe starts and ends 4 units short of the box, the same length as the corner radius, so
  // it stays clear of the rounded corners.
  dl->AddRectFilled(At(l, x, y + 4), At(l, x + 3, y + h - 4), Hex(stripe));
}

// The colour of a shield of v percent: redder and darker as it weakens, invisible at 2 % and below.
ImU32 ShieldColour(float v) {
  // At 50 percent f is 0.5, which gives green 0.2 and blue 0.575 beside the fixed red of 0.85.
  const float f = v > 0 ? std::min(v, 100.0f) / 100.0f : 0.0f;
  return Rgba(0.85f, 0.15f + 0.1f * f, 0.1f + 0.95f * f, f > 0.02f ? 0.95f : 0.0f);
}

int Count(float v, float step) {
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here and
  // never reaches the cast to int.
  if (!(v >= 0)) return 0;
  // A shield of 0 percent still counts one, but ShieldColour gives it zero alpha. With v 50 and
  // step 21 the result is floor(2.38) + 1 = 3.
  return static_cast<int>(std::floor(std::min(v, 100.0f) / step)) + 1;
}

const char* Standing(std::int32_t s) { return s < kHostile ? "HOSTILE" : s > kFriendly ? "friendly" : "neutral"; }

}  // namespace

// Both counts stop at five. The fifth ring appears from 84 percent, since 84 / 21 is 4, while the
// fifth line needs the full 100, since 100 / 25 is 4.
int ShieldArcs(float v) { return Count(v, 21); }
int ShieldLines(float v) { return Count(v, 25); }

// The id ranges are inclusive. An item outside them falls to the condition bar in the weapon
// panel, so a launcher id has to be listed here to show its load.
bool IsLauncher(std::uint32_t item) {
  return (item >= 923 && item <= 929) || (item >= 1037 && item <= 1040) || (item >= 1132 && item <= 1135) ||
         item == 1221 || item == 1232;
}

// Leaves lockedTarget and g_sel alone. As lastSel becomes empty, a selection that is still set
// counts as new in the next frame and locks again if a listed ship has that name.
void ResetTactical() { g_tactical = TacticalState{}; }

// Draws the ship's picture as a rotated quad, or a plain silhouette when there is no picture or no
// device. The position and size are layout units, and x, y is the centre. View 0 is the top, 1 the
// side, and other values share the last shape.
void ShipAt(const std::string& dataDir, const skin::Layout& l, std::uint32_t shipClass, int view, float x, float y,
            float size, float angle, std::uint32_t colour) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 c = At(l, x, y);
  const float h = size * 0.5f * l.scale;
  // This local sn is the sine and hides the array of facing words with the same name inside this
  // function.
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Maps a point in half sizes from the centre to the screen, u to the right and v downwards, and
  // turns it by angle. Because screen y grows downwards, a positive angle turns clockwise; at
  // angle 0 the point (0, -1) is the middle of the top edge.
  const auto p = [&](float u, float v) { return ImVec2(c.x + h * (u * cs - v * sn), c.y + h * (u * sn + v * cs)); };
  const std::uint32_t tex = ShipPic(dataDir, shipClass, view);
  if (tex != 0 && rhi::g) {
    const auto native = static_cast<ImTextureID>(rhi::g->NativeTexture(tex));
    // The corners and the texture coordinates run in the same order, from top left clockwise, so
    // the picture turns with the quad instead of being distorted. The colour multiplies the
    // texture.
    dl->AddImageQuad(native, p(-1, -1), p(1, -1), p(1, 1), p(-1, 1), ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                     ImVec2(0, 1), colour);
    return;
  }
  if (view == 0) {  // from above, bow up
    dl->AddTriangleFilled(p(0, -0.9f), p(0.35f, 0.1f), p(-0.35f, 0.1f), colour);
    dl->AddQuadFilled(p(-0.2f, 0), p(0.2f, 0), p(0.45f, 0.8f), p(-0.45f, 0.8f), colour);
  } else if (view == 1) {  // from the side, bow to the right
    dl->AddQuadFilled(p(-0.9f, -0.16f), p(0.4f, -0.16f), p(0.9f, 0.1f), p(-0.9f, 0.16f), colour);
  } else {
    dl->AddQuadFilled(p(-0.9f, -0.2f), p(0.9f, -0.2f), p(0.5f, 0.35f), p(-0.5f, 0.35f), colour);
  }
}

void GamePanels::Tactical(net::Session& session, float uiScale, bool* open) {
  ConsoleFrame frame;
  if (!frame.Begin("Tactical Console", 1015, 565, uiScale, open)) return;
  const net::SpaceInfo& space = session.view.Space();
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    // The early exit has to finish the begun frame too; it uses Close because there is no content
    // size to hand to End.
    frame.Close();
    return;
  }
  // Must stay unchanged for the rest of the function, since ships holds pointers into this vector.
  const std::vector<Tgt> tgts = BuildTgts(space, own);
  // The ships of the target list, hostile ones first, otherwise nearest first.
  std::vector<const Tgt*> ships;
  ships.reserve(tgts.size());
  // Two passes put the hostile ships in front and keep the order of BuildTgts inside each group.
  // Id 0 is skipped because a lockedTarget of 0 means no lock.
  for (const Tgt& t : tgts)
    if (!t.planet && t.id != 0 && t.standing < kHostile) ships.push_back(&t);
  for (const Tgt& t : tgts)
    if (!t.planet && t.id != 0 && t.standing >= kHostile) ships.push_back(&t);

  const skin::Layout& l = frame.layout;
  const float scale = uiScale;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  TacticalState& st = g_tactical;
  const double now = ImGui::GetTime();

  // Drawn before g_sel is compared below, so a selection that changes during this call is acted on
  // in the same frame.
  Srs(session, l, uiScale, 0, own, tgts, nullptr);

  const auto lockOn = [&](const Tgt& t) {
    // A lock sets the target, restarts the bracket animation and sends three messages: 288 and 177
    // with the target's id, then 316 with the kept sub-target. The sensor selection and the LOCK
    // ON key both come through here.
    lockedTarget = t.id;
    st.lockT = now;
    session.Raw(288, {t.id});
    session.Raw(177, {t.id});
    session.Raw(316, {static_cast<std::uint32_t>(st.sub)});
  };
  // Reacts to a change only, otherwise a standing selection would send the lock messages every
  // frame. lastSel is updated even when no ship matches, so a ship that turns up later under that
  // name is not locked by itself. Of several ships with the same name the first in the list is
  // taken.
  if (g_sel != st.lastSel) {
    st.lastSel = g_sel;
    for (const Tgt* s : ships)
      if (s->name == g_sel) {
        lockOn(*s);
        break;
      }
  }

  skin::Panel(l, "Alert", 0, 200, 322, 50);
  const struct {
    const char* label;
    float x;
    int kind;
  } kAlert[] = {{"GREEN", 70, 0}, {"YELLOW", 152, 3}, {"RED", 234, 4}};
  // The index in kAlert is the level sent with message 190. Which key counts as active comes from
  // own->alert, not from the press, so it follows the ship's reported level.
  for (std::uint32_t level = 0; level < 3; ++level)
    if (skin::Lcd(l, "a", kAlert[level].label, kAlert[level].x, 216, 76, 26, kAlert[level].kind, own->alert == level))
      session.Raw(190, {level});

  // The lock shows while its contact is in the own system.
  const auto lockedContact = [&]() -> const net::SpaceContact* {
    // A failed search leaves lockedTarget as it is, so the lock shows again once the contact is
    // back in the own system.
    if (lockedTarget == 0) return nullptr;
    for (const net::SpaceContact& c : space.contacts)
      if (c.id == lockedTarget && c.system == own->system) return &c;
    return nullptr;
  };
  // Looked up again after LOCK ON and set to null after BREAK LOCK, so the weapon keys further
  // down already work with the new state in the same frame.
  const net::SpaceContact* locked = lockedContact();

  skin::Panel(l, "Targeting Scanner", 327, 0, 400, 250);
  if (!locked) {
    skin::Text(l, 340, 100, Hex(0x6F88AA), "No target locked.");
    skin::Text(l, 340, 118, Hex(0x6F88AA), "%s",
               ships.empty() ? "No ships in this system." : "Press LOCK ON, or pick a ship in the sensors.");
  } else {
    // The range is taken from the matching list entry and stays 0 if the contact is not among the
    // ships.
    double distance = 0;
    for (const Tgt* s : ships)
      if (s->id == locked->id) {
        distance = s->distance;
        break;
      }
    // At 160 units around (422, 122) the picture covers x 342 to 502 and y 42 to 202. The click
    // area and the factor 80 of the markers below depend on these numbers and must change with
    // them.
    ShipAt(dataDir, l, locked->shipClass, 0, 422, 122, 160, 0, Hex(0x96A5AF));
    // Progress of the lock-on from 0 to 1: 0.35 seconds after the lock it is 0.5.
    const double t = std::clamp((now - st.lockT) / kLockSeconds, 0.0, 1.0);
    const bool settled = !(t < kLocked);
    const ImU32 bracket = settled ? Rgba(1.0f, 0.25f, 0.2f) : Rgba(1.0f, 0.9f, 0.2f);
    const ImVec2 c = At(l, 422, 122);
    // The brackets close in from 114 to 84 units from the centre; halfway they stand at 99.
    const float d = static_cast<float>((1 - t) * 30 + 84) * scale, arm = 16 * scale;
    // sx and sy choose one of the four corners, and subtracting them times the arm length makes
    // both arms point inwards.
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        const ImVec2 corner(c.x + sx * d, c.y + sy * d);
        dl->AddLine(corner, ImVec2(corner.x - sx * arm, corner.y), bracket, 2);
        dl->AddLine(corner, ImVec2(corner.x, corner.y - sy * arm), bracket, 2);
      }
    skin::Text(l, 334, 20, bracket, "%s", settled ? "LOCKED" : "LOCKING...");
    // A static string rather than a literal lets the reference below bind to either name without
    // making a copy.
    static const std::string kContact = "contact";
    const std::string& name = locked->name.empty() ? kContact : locked->name;
    const ImU32 nameCol = locked->standing < kHostile    ? Rgba(1.0f, 0.3f, 0.25f)
                          : locked->standing > kFriendly ? Rgba(0.45f, 0.85f, 1.0f)
                                                         : Rgba(1.0f, 0.8f, 0.4f);
    skin::Text(l, 334, 214, nameCol, "%s", Cut(name, 26).c_str());
    skin::Text(l, 334, 230, Hex(0xCFE3FF), "%s  %s", Dist(distance).c_str(), Standing(locked->standing));

    // The slots of each sub-target.
    static const std::array<std::vector<int>, kSubs> kRec = [] {
      // Row i lists the equipment slots whose condition makes up sub-target i; slot 0 stands for
      // the hull. Slot 33 counts for both the bridge and the computer. The two empty rows, 5 and
      // 6, are filled below with the weapon and shield slots. The table is built once, on first
      // use.
      std::array<std::vector<int>, kSubs> r = {
          {{0}, {33, 36}, {2, 3, 4, 5}, {1}, {6}, {}, {}, {31, 32}, {33, 34}, {35}, {37}}};
      for (int s = kFirstWeapon; s <= kLastWeapon; ++s) r[5].push_back(s);
      for (int s = kFirstShield; s < kFirstShield + kShieldSlots; ++s) r[6].push_back(s);
      return r;
    }();
    const ImU32 grey = Rgba(0.35f, 0.35f, 0.35f), gold = Rgba(1.0f, 0.9f, 0.2f);
    // PlotArea is on the left so that its area is submitted every frame, whether or not the button
    // is down. The false turns off key repeat, so one press gives one pick.
    const bool picking =
        PlotArea("pic", At(l, 342, 42), At(l, 502, 202)) && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    for (int i = 0; i < kSubs; ++i) {
      const float y = 22 + 17 * static_cast<float>(i);
      int parts = 0;
      double sum = 0;
      for (const int slot : kRec[static_cast<std::size_t>(i)]) {
        const auto s = static_cast<std::size_t>(slot);
        // Empty slots do not drag the mean down. The hull is counted without looking at its slot
        // type, so it has one part at all times.
        if (slot != 0 && locked->slotType[s] == 0) continue;
        ++parts;
        sum += locked->slotHealth[s];
      }
      // Two fitted weapons at 100 and 50 give 75. Without parts the mean is 0, which avoids a
      // division by zero.
      const float mean = parts > 0 ? static_cast<float>(sum / parts) : 0.0f;
      // While the target's systems are unknown every sub-target may be chosen; once hasHull is
      // set, only those with at least one fitted part.
      const bool clickable = !locked->hasHull || parts > 0;
      const auto choose = [&] {
        st.sub = i;
        session.Raw(316, {static_cast<std::uint32_t>(i)});
      };

      ImGui::SetCursorScreenPos(At(l, 520, y));
      // All rows share the label "sub", so the pushed number is what keeps the buttons apart.
      ImGui::PushID(300 + i);
      const bool clicked = ImGui::InvisibleButton("sub", ImVec2(200 * scale, 16 * scale));
      const bool hovered = ImGui::IsItemHovered();
      ImGui::PopID();
      // Runs before chosen is worked out, so the clicked row is highlighted in the same frame.
      if (clicked && clickable) choose();
      const bool chosen = i == st.sub;
      if (chosen)
        dl->AddRectFilled(At(l, 520, y), At(l, 720, y + 16), Rgba(0.45f, 0.12f, 0.08f));
      else if (hovered && clickable)
        dl->AddRectFilled(At(l, 520, y), At(l, 720, y + 16), Rgba(0.15f, 0.15f, 0.2f));
      skin::Text(l, 524, y, !clickable ? grey : chosen ? gold : Hex(0xCFE3FF), "%s", kSub[i]);
      if (locked->hasHull) {
        if (parts > 0) {
          const ImU32 fill = mean > 60   ? Rgba(0.2f, 0.85f, 0.3f)
                             : mean > 25 ? Rgba(0.95f, 0.7f, 0.2f)
                                         : Rgba(0.95f, 0.25f, 0.2f);
          Bar(l, 632, y + 4, 682, y + 13, mean, fill);
          skin::Text(l, 686, y, Hex(0xCFE3FF), "%.0f%%", mean);
        } else {
          skin::Text(l, 632, y, grey, "none");
        }
      }

      if (!clickable) continue;
      // 80 is half the picture size. The fusion engine at (-0.30, 0.70) lands on (398, 178).
      const ImVec2 p = At(l, 422 + kAt[i].x * 80, 122 + kAt[i].y * 80);
      if (chosen) {
        // The alpha swings between 0.30 and 1.0, about once a second, as the sine's period is 2 pi
        // / 6 seconds.
        const ImU32 red = Rgba(1.0f, 0.3f, 0.2f, 0.65f + 0.35f * static_cast<float>(std::sin(6 * now)));
        const float h = 6 * scale, reach = 12 * scale;
        dl->AddRect(ImVec2(p.x - h, p.y - h), ImVec2(p.x + h, p.y + h), red, 0, 0, 2);
        dl->AddLine(ImVec2(p.x - reach, p.y), ImVec2(p.x + reach, p.y), red, 1);
        dl->AddLine(ImVec2(p.x, p.y - reach), ImVec2(p.x, p.y + reach), red, 1);
      } else if (i != 0) {
        const float h = 3 * scale;
        dl->AddRect(ImVec2(p.x - h, p.y - h), ImVec2(p.x + h, p.y + h), Rgba(0.3f, 0.9f, 1.0f, 0.8f), 0, 0, 1);
      }
      // The hull has no marker to click and is chosen from the list only. If a click is within 7
      // units of two markers, both are sent and the later index stays.
      if (i != 0 && picking && std::hypot(mouse.x - p.x, mouse.y - p.y) < 7 * scale) choose();
    }
  }
  if (skin::Lcd(l, "tg", "LOCK ON", 524, 216, 76, 26, 2, locked != nullptr) && !ships.empty()) {
    // Starts at the first ship when the locked one is not listed, otherwise takes the one after it
    // and wraps: with three ships, index 2 leads to (2 + 1) % 3 = 0. The check for an empty list
    // above also protects this modulo.
    std::size_t next = 0;
    for (std::size_t k = 0; k < ships.size(); ++k)
      if (ships[k]->id == lockedTarget) {
        next = (k + 1) % ships.size();
        break;
      }
    lockOn(*ships[next]);
    g_sel = ships[next]->name;
    locked = lockedContact();
  }
  // The key call stands left of the && so that the key is drawn without a lock too; only the
  // action needs one.
  if (skin::Lcd(l, "tg", "BREAK LOCK", 606, 216, 110, 26, 1, false) && locked) {
    lockedTarget = 0;
    g_sel.clear();
    session.Raw(288, {0});
    locked = nullptr;
  }

  skin::Panel(l, "Deflector Shield Status", 732, 0, 258, 250);
  ShipAt(dataDir, l, own->shipClass, 0, 861, 98, 100, 0, Hex(0xAAAAAF));
  ShipAt(dataDir, l, own->shipClass, 1, 861, 210, 90, 0, Hex(0xAAAAAF));
  if (own->hasHull && own->shieldsUp) {
    for (int f = 0; f < 4; ++f) {
      const float v = own->shields[static_cast<std::size_t>(f)];
      const ImU32 col = ShieldColour(v);
      for (int k = 0, n = ShieldArcs(v); k < n; ++k) {
        // Rings grow outwards from 52 units in steps of 3.5, so the fifth lies at 66.
        dl->PathArcTo(At(l, 861, 98), (52 + 3.5f * static_cast<float>(k)) * scale, kArcFrom[f], kArcTo[f], 18);
        dl->PathStroke(col, 0, 1.5f * scale);
      }
    }
    for (int f = 4; f < 6; ++f) {
      const float v = own->shields[static_cast<std::size_t>(f)];
      const ImU32 col = ShieldColour(v);
      for (int k = 0, n = ShieldLines(v); k < n; ++k) {
        const float kf = static_cast<float>(k);
        // Dorsal lines climb from y 192 and ventral ones descend from 226. Each is 10 units
        // shorter than the one before, from 70 wide down to 30 for the fifth.
        const float y = f == 4 ? 192 - 3.5f * kf : 226 + 3.5f * kf;
        dl->AddLine(At(l, 826 + 5 * kf, y), At(l, 896 - 5 * kf, y), col, 1.5f * scale);
      }
    }
  }
  if (own->hasHull)
    skin::Text(l, 738, 230, own->hull > 50 ? Hex(0xCFE3FF) : Rgba(1.0f, 0.4f, 0.3f), "Hull %.0f%%", own->hull);

  static const std::string kItem = "item";
  // Returns a reference, so the fallback has to be the static string above and not a temporary.
  const auto itemName = [&](std::uint32_t id) -> const std::string& {
    const auto it = itemNames.find(id);
    return it != itemNames.end() ? it->second : kItem;
  };
  char key[16];

  skin::Panel(l, "Weapon Control", 0, 255, 560, 166);
  // The fitted weapon slots packed together in slot order, with n as their number. The array has
  // room for the whole slot range, so n cannot run past it.
  std::array<int, kLastWeapon - kFirstWeapon + 1> weapons{};
  int n = 0;
  if (own->hasHull)
    for (int s = kFirstWeapon; s <= kLastWeapon; ++s)
      if (own->slotType[static_cast<std::size_t>(s)] != 0) weapons[static_cast<std::size_t>(n++)] = s;
  const int pages = (n + kPageWeapons - 1) / kPageWeapons;
  // The test for a single page also covers n = 0, where pages - 1 would be -1 and the clamp would
  // have its bounds reversed. Seven weapons make (7 + 5) / 6 = 2 pages.
  st.wpage = n <= kPageWeapons ? 0 : std::clamp(st.wpage, 0, pages - 1);
  for (int i = 0; i < kPageWeapons; ++i) {
    const float x = i % 2 == 0 ? 6.0f : 240.0f, y = 274 + 48 * static_cast<float>(i / 2);
    Cell(l, x, y, 228, 44, 0xE2473A);
    // Place in the packed list: on the second page cell 2 shows weapon 1 * 6 + 2 = 8. Cells beyond
    // the last weapon keep just their box.
    const int w = st.wpage * kPageWeapons + i;
    if (w >= n) continue;
    const int slot = weapons[static_cast<std::size_t>(w)];
    const auto s = static_cast<std::size_t>(slot);
    const std::uint32_t item = own->slotType[s];
    std::snprintf(key, sizeof key, "w%d", slot);
    skin::Text(l, x + 5, y + 3, Hex(0xFFB347), "%s", Cut(itemName(item), 18).c_str());
    if (IsLauncher(item))
      skin::Text(l, x + 5, y + 22, Hex(0xFFB347), "%u loaded", static_cast<unsigned>(own->slotWord56[s]));
    else
      Bar(l, x + 5, y + 25, x + 123, y + 36, own->slotHealth[s], Hex(0xFFB347));
    const bool powered = own->slotState[s] != 0;
    // Sends the opposite of the reported state. In message 185 the second word is 1 for power, 3
    // for firing one weapon and 4 for the salvo.
    if (skin::Lcd(l, key, "PWR", x + 132, y + 12, 40, 24, 0, powered))
      session.Raw(185, {static_cast<std::uint32_t>(slot), 1, powered ? 0u : 1u});
    // Power only affects how the key is drawn; the press itself depends on the lock, which also
    // guards the read of locked->id.
    if (skin::Lcd(l, key, "FIRE", x + 178, y + 12, 44, 24, 4, locked && powered) && locked)
      session.Raw(185, {static_cast<std::uint32_t>(slot), 3, locked->id});
  }
  skin::Text(l, 486, 262, Hex(0xE2473A), "SALVO");
  // One message naming the first weapon slot, whatever page is shown.
  if (skin::Lcd(l, "f", "FIRE ALL", 476, 280, 78, 44, 4, locked != nullptr) && locked)
    session.Raw(185, {static_cast<std::uint32_t>(kFirstWeapon), 4, locked->id});
  if (n > kPageWeapons) {
    char label[32];
    std::snprintf(label, sizeof label, "PAGE %d/%d", st.wpage + 1, pages);
    if (skin::Lcd(l, "wp", label, 476, 332, 78, 26, 1, false)) st.wpage = (st.wpage + 1) % pages;
  }
  if (locked) {
    skin::Text(l, 476, 368, Hex(0x6F88AA), "Aim:");
    skin::Text(l, 476, 384, Rgba(1.0f, 0.9f, 0.2f), "%s", Cut(kSub[st.sub], 11).c_str());
  }
  if (n == 0)
    skin::Text(l, 14, 284, Hex(0x6F88AA), "%s", own->hasHull ? "No weapons fitted." : "Ship systems not received yet.");

  skin::Panel(l, "Deflector Shield Control", 565, 255, 425, 166);
  for (int i = 0; i < kShieldSlots; ++i) {
    const int slot = kFirstShield + i;
    const auto s = static_cast<std::size_t>(slot);
    // Three rows in two columns: the dorsal shield, i = 4, sits at x 779 and y 314.
    const float x = i < 3 ? 571.0f : 779.0f, y = 274 + 40 * static_cast<float>(i % 3);
    Cell(l, x, y, 202, 36, 0x49B6FF);
    if (!own->hasHull || own->slotType[s] == 0) continue;
    std::snprintf(key, sizeof key, "sh%d", slot);
    const float v = own->shields[static_cast<std::size_t>(i)];
    skin::Text(l, x + 5, y + 1, Hex(0xCFE3FF), "%s %s", Cut(itemName(own->slotType[s]), 12).c_str(), sn[i]);
    Bar(l, x + 5, y + 21, x + 105, y + 31, v, Hex(0x49B6FF));
    skin::Text(l, x + 110, y + 18, Hex(0xCFE3FF), "%.0f%%", v);
    const bool powered = own->slotState[s] != 0;
    if (skin::Lcd(l, key, "PWR", x + 156, y + 6, 40, 24, 0, powered))
      session.Raw(185, {static_cast<std::uint32_t>(slot), 1, powered ? 0u : 1u});
  }
  // Every shield slot that needs switching, fitted or not.
  const auto switchAll = [&](bool on) {
    // Compares with the state at the start of the frame and sends one message per differing slot,
    // so a press that would change nothing sends nothing.
    for (int slot = kFirstShield; slot < kFirstShield + kShieldSlots; ++slot)
      if ((own->slotState[static_cast<std::size_t>(slot)] != 0) != on)
        session.Raw(185, {static_cast<std::uint32_t>(slot), 1, on ? 1u : 0u});
  };
  if (skin::Lcd(l, "s", "ALL UP", 571, 396, 100, 21, 0, own->shieldsUp)) switchAll(true);
  if (skin::Lcd(l, "s", "ALL DOWN", 677, 396, 100, 21, 2, false)) switchAll(false);

  // 426 is the top of the skill strip, so adding the strip's height gives the height of the whole
  // console.
  const float h = SkillStrip(session, l, 426, 990, kTacticalSkills);
  frame.End(990, std::floor(h) + 426);
}

}  // namespace ui
