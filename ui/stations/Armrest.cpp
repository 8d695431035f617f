// The Fleet Command armrest beside the command station: the ship list, the five fleets, the buttons that add,
// gather, release and remove ships, the fleet orders and the fleet's log.
#include <algorithm>
#include <cstdio>

#include "imgui.h"
#include "net/SideLink.h"
#include "ui/stations/Canvas.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/FleetMessages.h"
#include "ui/stations/Fmt.h"

namespace ui {

namespace {

using canvas::Col;
using canvas::Text;

const char kDot[] = " \xc2\xb7 ";  // " · "
constexpr double kRemoveFor = 5;   // seconds the remove button stays armed

// The limits belong to the better colour: 70 is still green and 35 still amber. A value that is
// not a number fails both comparisons and shows red.
std::uint32_t HullCol(double h) { return h >= 70 ? 0x3ddc84 : h >= 35 ? 0xf3b02b : 0xff4d4d; }

// A count member: its integer part when it is a number, else the default.
int Number(const net::Json& v, int otherwise) { return v.type == 2 ? net::JsonInt<int>(v) : otherwise; }

// Lets the text grow to one character past cap, so an overlong row is still longer than the limit
// given to Cut afterwards. With cap 40 and 38 characters present, a ten-letter text adds three; at
// 41 further calls add nothing.
void Add(std::string& out, const std::string& text, std::size_t cap) {
  if (out.size() <= cap) out.append(text, 0, cap + 1 - out.size());
}

// The code is both what an order sends and what the fleet's "roe" is compared with to light the
// button. The position matters too: index 1 needs a target and index 4 a friend's id.
constexpr struct {
  const char* label;
  const char* code;
} kOrders[5] = {{"Follow me", "follow"},
                {"Attack my target", "attack"},
                {"Defend me", "defend"},
                {"Fire at will", "fire"},
                {"Defend friendly ship", "friend"}};

}  // namespace

// Rebuilds the panel from the state in each frame. Clicks send messages over the link or change
// the picked ship, the remove timer and the reply text; the fleet data itself is not altered here.
// Positions are in unscaled units, with l holding the origin and the scale u.
void CommandStation::Armrest(net::Session&, net::SideLink& link, float u, const net::Json& state) {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(12 * u, 60 * u), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(372 * u, std::min(d.y - 80 * u, 760 * u)), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin(kArmrestTitle, nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    ImGui::End();
    return;
  }
  const canvas::L l{ImGui::GetCursorScreenPos(), u};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const double now = ImGui::GetTime();
  // Both flags are loaded once, so the dot, the subtitle and the hints agree within a frame even
  // if the link changes meanwhile.
  const bool running = link.running.load(), seated = link.seated.load();
  const bool can = Can(state);

  // The header, the status dot and the subtitle.
  canvas::Elbow(l, 0, 0, 352, "Fleet Command", 0xf39a2b, 0xffb347);
  // The first failing condition sets the colour: red without a link, grey-blue without the chair,
  // amber when seated but unable to command, green otherwise.
  dl->AddCircleFilled(l.P(344, 10), 5 * u, Col(!running ? 0xff4d4d : !seated ? 0x6f88aa : can ? 0x3ddc84 : 0xf3b02b));
  // armText_ is a scratch buffer reused for several captions further down, so each text has to be
  // drawn before the next assign replaces it.
  armText_.assign(fc::Str(state["faction"]));
  if (!armText_.empty()) armText_.append(" fleet");
  const std::string& ship = fc::Str(state["ship"]);
  if (!ship.empty()) {
    if (!armText_.empty()) armText_.append(kDot);
    armText_.append(ship);
  }
  if (state["system"].type == 3) armText_.append(kDot).append(state["system"].s);
  if (armText_.empty()) {
    if (!running)
      armText_.assign("no fleet command link");
    else if (!seated)
      armText_.assign("take the Captain's chair - ").append(link.Status());
    else
      armText_.assign("linking ...");
  }
  Text(l, 0, 24, 0x8aa6c8, 12.8f, armText_.c_str(), armText_.c_str() + armText_.size());
  // What follows is placed relative to y0, so a reason line moves the rest of the panel down by 15
  // units, from 40 to 55.
  float y0 = 40;
  const std::string& why = fc::Str(state["why"]);
  if (!why.empty()) {
    char line[72];
    Text(l, 0, 40, 0xff4d4d, 12.8f, fmt::Cut(why, 60, line));
    y0 = 55;
  }

  // SHIPS: the first six, a click adds a free ship or picks a fleet ship.
  Text(l, 0, y0, 0xffb347, 13.4f, "SHIPS");
  Text(l, 110, y0 + 1, 0x8aa6c8, 11.6f, "click a free ship = add - click a fleet ship = pick");
  canvas::Box(l, 0, y0 + 15, 352, 136, 0x13233a, 0, 5);
  const std::vector<net::Json>& ships = state["ships"].items;  // none unless an array
  const std::size_t rows = std::min<std::size_t>(ships.size(), 6);
  for (std::size_t i = 0; i < rows; ++i) {
    const net::Json& sh = ships[i];
    const float y = y0 + 17 + 22.0f * i;
    const std::uint32_t id = fc::Id(sh["id"]);
    ImGui::SetCursorScreenPos(l.P(2, y));
    // The row's place and its ship together: two rows never share an id.
    ImGui::PushID(static_cast<int>(i));
    ImGui::PushID(static_cast<int>(id & 0x7fffffffu));
    // ImGui does not accept an invisible button of zero size, hence the minimum of one pixel at
    // tiny scales. The click is kept and acted on after the row is drawn.
    const bool clicked = ImGui::InvisibleButton("row", ImVec2(std::max(348 * u, 1.0f), std::max(22 * u, 1.0f)));
    ImGui::PopID();
    ImGui::PopID();
    if (pickedShip != 0 && id == static_cast<std::uint32_t>(pickedShip))
      dl->AddRectFilled(l.P(2, y), l.P(350, y + 22), Col(0x3a2410), 4 * u);
    const bool mine = sh["mine"].truthy();
    // Orange marks a ship of the own fleets, light blue a ship that is here and not another's, and
    // grey the rest.
    const std::uint32_t rc = mine ? 0xffb347 : !sh["other"].truthy() && sh["here"].truthy() ? 0xcfe3ff : 0x6f88aa;
    char tag[16] = "o";
    if (mine) std::snprintf(tag, sizeof tag, "#%d", fc::Int(sh["fleet"]));
    Text(l, 8, y + 4, rc, 13.4f, tag);
    char name[24];
    Text(l, 34, y + 1, rc, 14, fmt::Cut(fc::Str(sh["name"]), 16, name));
    row_.clear();
    Add(row_, fc::Str(sh["where"]), 40);
    Add(row_, " - ", 40);
    Add(row_, fc::Str(sh["doing"]), 40);
    char where[48];
    Text(l, 34, y + 12, 0x8aa6c8, 11.6f, fmt::Cut(row_, 40, where));
    const double hull = fc::Num(sh["hull"]);
    char h[24];
    fmt::Format(h, "%.0f%%", hull);
    // Right-aligned by taking the text's width off the right edge at 344.
    Text(l, 344 - canvas::TextWidth(l, 13.4f, h), y + 4, HullCol(hull), 13.4f, h);
    if (!clicked || !can) continue;
    if (mine) {
      // A second click on the same ship drops the pick. The timer is cleared with it, so a
      // confirmation begun for one ship cannot carry over to another.
      pickedShip = pickedShip == static_cast<std::int32_t>(id) ? 0 : static_cast<std::int32_t>(id);
      removeUntil = 0;
    } else if (sh["ready"].truthy()) {
      fc::Send(link, fc::Select(id));
    } else {
      // Nothing is sent for a ship that is not ready; the reply appears as the last line of the
      // log.
      replyText = fc::Str(sh["name"]) + " is still under construction.";
    }
  }
  if (ships.empty()) Text(l, 8, y0 + 21, 0x6f88aa, 12.8f, seated ? "no fleet ships" : "sit in the Captain's chair");

  // FLEETS: five buttons, the active one lit, the locked ones disabled.
  Text(l, 0, y0 + 155, 0xffb347, 13.4f, "FLEETS");
  Text(l, 140, y0 + 156, 0x8aa6c8, 11.6f, "chair: Fleets 1-2 - 3-10 at a starbase");
  const int active = Number(state["active"], 1);
  for (int i = 0; i < 5; ++i) {
    const net::Json& fl = state["fleets"][i];
    // A missing entry falls back to its place in the row, so five buttons are drawn even before
    // the fleets arrive.
    const int no = fl.type == 5 ? Number(fl["no"], i + 1) : i + 1;
    const bool locked = fl["locked"].truthy();
    const int n = Number(fl["n"], 0);
    char label[48], id[16];
    // A count wins over the lock, so a locked fleet with ships still shows its numbers. Two of six
    // ships in fleet 3 read "3 · 2/6", an empty locked fleet 4 reads "4" and an empty open fleet 2
    // reads "2 · +".
    if (n >= 1)
      fmt::Format(label, "%d \xc2\xb7 %d/%d", no, n, Number(fl["max"], 6));
    else if (locked)
      fmt::Format(label, "%d", no);
    else
      fmt::Format(label, "%d \xc2\xb7 +", no);
    std::snprintf(id, sizeof id, "fl%d", no);
    ImGui::PushID(i);
    if (canvas::Pill(l, id, label, 71.2f * i, y0 + 171, 67.2f, 22,
                     locked         ? 3
                     : no == active ? 1
                                    : 0,
                     0xff8a3d, 10) &&
        !locked)
      fc::Send(link, fc::Fleet(no));
    ImGui::PopID();
  }

  // The scope's selection and the fleet buttons.
  const net::Json& sel = state["sel"];
  const std::string& selName = fc::Str(sel["name"]);
  if (!selName.empty()) {
    armText_.assign("selected on the scope: ").append(selName);
    if (sel["auto"].truthy()) armText_.append(" (nearest free)");
  } else {
    armText_.assign("no ship selected on the short range sensors");
  }
  Text(l, 0, y0 + 197, sel["can"].truthy() ? 0xffb347 : 0x8aa6c8, 12.2f, armText_.c_str(),
       armText_.c_str() + armText_.size());
  const int style = can ? 0 : 3;
  if (canvas::Pill(l, "a", "Add ship", 0, y0 + 211, 86, 24, !can ? 3 : sel["can"].truthy() ? 1 : 0, 0x49b6ff, 11))
    fc::Send(link, fc::AddShip());
  if (canvas::Pill(l, "a", "All here", 90, y0 + 211, 84, 24, style, 0xff8a3d, 11)) fc::Send(link, fc::All());
  if (canvas::Pill(l, "a", "Release fleet", 178, y0 + 211, 86, 24, style, 0xff8a3d, 11))
    fc::Send(link, fc::Release(false));
  if (canvas::Pill(l, "a", "Release ALL", 268, y0 + 211, 84, 24, style, 0xff8a3d, 11))
    fc::Send(link, fc::Release(true));

  // Removing the picked fleet ship takes two presses within five seconds.
  const std::string* picked = nullptr;
  // Looks through the full list and not just the six rows on show. A picked ship that has left the
  // list leaves the pointer null, which disables the button below.
  if (pickedShip != 0)
    for (const net::Json& sh : ships)
      if (fc::Id(sh["id"]) == static_cast<std::uint32_t>(pickedShip)) {
        picked = &fc::Str(sh["name"]);
        break;
      }
  const bool named = picked && !picked->empty();
  // Pressed at 100, the button is armed until 105: a second press at 103 sends the removal, while
  // one at 106 arms it afresh.
  const bool armed = removeUntil > 0 && now < removeUntil;
  if (!armed) removeUntil = 0;
  if (!named)
    armText_.assign("Remove ship (pick a fleet ship first)");
  else
    armText_.assign(armed ? "SURE? Remove " : "Remove ").append(*picked);
  if (canvas::Pill(l, "rm", armText_.c_str(), 0, y0 + 239, 352, 26,
                   !named || !can ? 3
                   : armed        ? 2
                                  : 0,
                   0xff8a3d, 12) &&
      named) {
    if (!armed) {
      removeUntil = now + kRemoveFor;
    } else {
      // The id is read before pickedShip is cleared, so this order has to stay.
      fc::Send(link, fc::Remove(static_cast<std::uint32_t>(pickedShip)));
      removeUntil = 0;
      pickedShip = 0;
    }
  }

  // ORDERS for the active fleet.
  Text(l, 0, y0 + 269, 0xffb347, 13.4f, "ORDERS");
  const net::Json& tf = state["tf"];
  const int tfN = Number(tf["n"], 0);
  const bool takes = can && tfN >= 1;
  const std::string& roe = fc::Str(tf["roe"]);
  const net::Json& target = state["target"];
  float y = y0 + 285;
  for (int i = 0; i < 5; ++i) {
    const auto& o = kOrders[i];
    // No order is offered to an empty fleet, and the attack order also needs a locked target.
    const bool off = !takes || (i == 1 && target.type != 5);
    if (canvas::Pill(l, "o", o.label, 0, y, 352, 26, off ? 3 : roe == o.code ? 1 : 0, 0xff8a3d, 13)) {
      if (i < 4) {
        fc::Send(link, fc::Order(o.code));
      } else {
        const net::Json& friends = state["friends"];
        // This order names a ship, so it takes the first friend in the list. With none there, a
        // reply is shown and nothing is sent.
        if (friends.type == 4 && !friends.items.empty())
          fc::Send(link, fc::Order(o.code, fc::Id(friends.items[0]["sid"])));
        else
          replyText = "No friendly ship in this system.";
      }
    }
    y += 29;
    if (i == 1) {
      if (target.type == 5) {
        armText_.assign("target: ").append(fc::Str(target["name"]));
        Text(l, 0, y, 0xff4d4d, 12.2f, armText_.c_str(), armText_.c_str() + armText_.size());
      } else {
        Text(l, 0, y, 0x6f88aa, 12.2f, "no target locked (Conn / Tactical scope)");
      }
      y += 13;
    }
  }
  const float yS = y;
  const int tfNo = Number(tf["no"], 1);
  char fleet[128];
  if (tf.type == 5 && tfN >= 1)
    fmt::Format(fleet, "Fleet %d: %d/%d ships - %s", tfNo, tfN, Number(state["fleet_size"], 6),
                fc::Str(tf["label"]).c_str());
  else
    fmt::Format(fleet, "Fleet %d is empty - click ships above", tfNo);
  Text(l, 0, yS, 0x3ddc84, 12.8f, fleet);

  // The log: the fleet's last lines and the officers' reply, the last four of them.
  canvas::Box(l, 0, yS + 16, 352, 70, 0x13233a, 0, 5);
  const std::vector<net::Json>& lines = state["lines"].items;
  // Room for at most four log lines and the reply. They are pointers into the state and replyText,
  // so neither may change before they are drawn.
  const std::string* shown[5];
  int n = 0;
  for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i) shown[n++] = &lines[i].str();
  if (!replyText.empty()) shown[n++] = &replyText;
  // Starting at n - 4 drops the oldest line when all five are present, which keeps the reply
  // visible.
  for (int i = std::max(n - 4, 0), k = 0; i < n; ++i, ++k) {
    char line[72];
    Text(l, 6, yS + 20 + 14.0f * k, 0xcfe3ff, 12.2f, fmt::Cut(*shown[i], 62, line));
  }
  Text(l, 0, yS + 90, 0x6f88aa, 11.6f, "Leave the Captain's chair to close");
  ImGui::SetCursorScreenPos(l.origin);
  // Draw-list output does not count towards the window's content, so one item of the full size is
  // placed at the origin to cover it.
  ImGui::Dummy(ImVec2(352 * u, (yS + 102) * u));
  ImGui::End();
}

}  // namespace ui
