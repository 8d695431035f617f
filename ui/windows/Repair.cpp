// The repair console: the link's open request, state copies and answers, and the sections of the repair state.
#include "ui/windows/Repair.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/base/Label.h"
#include "ui/windows/PcdDraw.h"
#include "ui/windows/PcdMessages.h"

namespace ui {

namespace {

using namespace pcd;

constexpr const char* kConnecting = "Connecting to the ship's repair network...";
constexpr const char* kOff = "Repair panels are off on this server.";
constexpr const char* kNotAboard = "Board a ship to use its repair consoles.";
constexpr const char* kNoUnit = "No repair console in reach. Walk up to a repair cabinet and double-click it.";
constexpr const char* kNotWired = "This console is not wired to a system on this ship.";
constexpr const char* kShock = "Switch the circuit power OFF before you fit or pull a part, or you get a shock.";
// The most tiers Store draws for a part family; names past the fourth get no row.
constexpr std::size_t kTiers = 4;

// Colours are packed as alpha, blue, green, red: 0xFF7F5024 is opaque with blue 7F, green 50 and
// red 24. Draw pushes the whole array and pops by its size, so entries can be added freely.
constexpr StyleCol kStyle[] = {
    {ImGuiCol_WindowBg, 0xF520120A},     {ImGuiCol_ChildBg, 0xF520120A}, {ImGuiCol_Border, 0xFF7F5024},
    {ImGuiCol_Text, 0xFFFFE3CF},         {ImGuiCol_Button, 0xFF3A2313},  {ImGuiCol_ButtonHovered, 0xFF4F3624},
    {ImGuiCol_ButtonActive, 0xFF7F5024}, {ImGuiCol_Header, 0xFF4F3624},  {ImGuiCol_HeaderHovered, 0xFF4F3624},
    {ImGuiCol_HeaderActive, 0xFF7F5024}, {ImGuiCol_TitleBg, 0xFF3A2313}, {ImGuiCol_TitleBgActive, 0xFF3A2313},
};

int Int(const net::Json& v) { return net::JsonInt<int>(v); }

// printf into out, reusing its storage.
void Format(std::string& out, const char* fmt, ...) IM_FMTARGS(2);
// Replaces the content of out. No argument may point into out, because its buffer is written while
// the arguments are read.
void Format(std::string& out, const char* fmt, ...) {
  va_list args, again;
  va_start(args, fmt);
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  // Opens the whole reserved storage as a buffer without allocating. The + 1 below counts the
  // terminator's place, which a std::string has past its last character.
  out.resize(out.capacity());
  const int n = std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  // A negative result is a formatting error and leaves an empty text.
  if (n < 0) {
    out.clear();
  } else {
    // The result is the full length needed, even when the text was cut. With a capacity of 15 and
    // a text of 40, the first pass returns 40, the string grows to 40 and the second pass writes
    // it whole.
    if (static_cast<std::size_t>(n) > out.size()) {
      out.resize(static_cast<std::size_t>(n));
      std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    // Trims the unused part of the buffer; without this a short text would keep leftover
    // characters up to the capacity.
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  va_end(args);
}

}  // namespace

// Shows the working text at once, so a click has a visible effect before the link's answer
// arrives.
void RepairWindow::Act(net::PcdLink& link, const std::string& body) {
  link.Act(body);
  status.assign(kWorking);
  statusCol = kDim;
}

void RepairWindow::Draw(net::PcdLink& link, float s) {
  // Runs before the open test, because a closed window must still take the link's request to open.
  // When it returns true the chosen socket goes back to 0, which disables the socket buttons until
  // a new choice.
  if (TakeLink(link, *this, answer_)) socket = 0;
  // Cleared before the early return, so a closed window does not go on claiming the keyboard
  // focus.
  focused = false;
  if (!open) return;

  ImFont* font = WindowFont();
  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  // On a 1920 by 1080 display with s 1 this is 620 by 560, placed at x 1920 - 620 - 30 = 1270. A
  // 600 wide display limits the width to 580. Size and place apply only on first use; later the
  // player's own are kept.
  const ImVec2 first(std::min(disp.x - 20, 620 * s), std::min(disp.y - 60, 560 * s));
  ImGui::SetNextWindowSize(first, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(disp.x - first.x - 30 * s, 80 * s), ImGuiCond_FirstUseEver, ImVec2(0, 0));
  // Pushed before Begin, which already draws the background and title bar with these colours.
  for (const StyleCol& c : kStyle) ImGui::PushStyleColor(c.idx, c.col);
  PushFontPx(font, 18 * s);
  const bool shown = ImGui::Begin("REPAIR CONTROL##repairwin", &open, ImGuiWindowFlags_NoCollapse);
  SetFontPx(font, 18 * s);
  if (shown) {
    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    // An active item, such as a held button, keeps Escape from closing the window. The false turns
    // key repeat off, so one press counts once.
    if (focused && !ImGui::IsAnyItemActive() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) open = false;
    Body(link);
    if (!status.empty()) {
      ImGui::Separator();
      T(statusCol ? statusCol : kDim, status);
    }
  }
  // ImGui wants End after each Begin, even one that returned false, and the font and colours must
  // be popped on that path too.
  ImGui::End();
  PopFontPx();
  ImGui::PopStyleColor(static_cast<int>(std::size(kStyle)));
}

// The tests go from the general to the particular: no state yet, panels off, not aboard. Only a
// state that passes all three reaches the sections below.
void RepairWindow::Body(net::PcdLink& link) {
  if (!state.truthy()) return T(kDim, kConnecting);
  if (state["off"].truthy()) return T(kDim, kOff);
  if (!state["aboard"].truthy()) {
    const std::string& msg = state["msg"].str();
    // The state's own message, when it has one, takes the place of the fixed text.
    return T(kDim, msg.empty() ? std::string_view(kNotAboard) : std::string_view(msg));
  }

  const std::string& ship = state["ship"].str();
  if (!ship.empty()) Line(kOrange, ship);
  const net::Json& unit = state["unit"];
  const std::string& kind = unit["kind"].str();
  // Only a panel gets controls here. A fabricator gets one line, as its controls are in Store, and
  // a missing or other unit gets the hint to walk up to one.
  if (unit.type == 5 && kind == "panel")
    Panel(link, unit);
  else if (unit.type == 5 && kind == "fab")
    LineF(kText, "Fabricator  %s  (deck %d)", unit["label"].str().c_str(), Int(unit["deck"]));
  else
    T(kDim, kNoUnit);

  ImGui::SeparatorText("Ship systems");
  Systems();
  // Depends on the ship having a fabricator and not on the unit in reach, so stocks can be read
  // from elsewhere; Store disables its buttons by distance.
  if (state["fab"]["have"].truthy()) Store(link);

  const net::Json& bag = state["bag"];
  // The header call comes last in the condition, so an empty bag draws no header. The %+.1f format
  // shows the sign: 2.5 becomes +2.5%.
  if (bag.type == 4 && !bag.items.empty() && ImGui::CollapsingHeader("My parts bag"))
    for (const net::Json& item : bag.items)
      LineF(kText, "%s  q%d  %+.1f%%  %d hp", item["name"].str().c_str(), Int(item["q"]), Amount(item["b"]),
            Int(item["hp"]));

  for (const net::Json& member : state["crew"].items) {
    if (member.type != 3) continue;
    line_.assign("Crew: ");
    line_ += member.s;
    Line(kDim, line_);
  }
}

void RepairWindow::Panel(net::PcdLink& link, const net::Json& unit) {
  // Out of reach the sockets can still be read and chosen, but the buttons that act are disabled.
  const bool near = unit["near"].truthy();
  LineF(near ? kText : kAmber, "%s  %s  (deck %d)%s", unit["code"].str().c_str(), unit["label"].str().c_str(),
        Int(unit["deck"]), near ? "" : "  - out of reach, read only");
  if (!unit["wired"].truthy()) T(kAmber, kNotWired);
  ImGui::SeparatorText("Part sockets");

  const std::vector<net::Json>& socks = unit["socks"].items;
  for (std::size_t i = 0; i < socks.size(); ++i) {
    const net::Json& k = socks[i];
    const int n = Int(k["n"]);
    const char* name = k["name"].str().c_str();
    ImU32 col;
    // An empty socket shows the counts in the bag and in stores in place of a part's condition.
    if (k["empty"].truthy()) {
      Format(line_, "%d  %s  - EMPTY  (bag %d, stores %d)", n, name, Int(k["bag"]), Int(k["store"]));
      col = kCoral;
    } else {
      const bool worn = k["worn"].truthy();
      Format(line_, "%d  %s  - q%d  %+.1f%%  %d/%d hp%s%s", n, name, Int(k["q"]), Amount(k["b"]), Int(k["hp"]),
             Int(k["mhp"]), k["pat"].truthy() ? "  patched" : "", worn ? "  WORN" : "");
      col = worn ? kAmber : kGreen;
    }
    // The index keeps rows with equal text apart for ImGui.
    ImGui::PushID(static_cast<int>(i));
    ImGui::PushStyleColor(ImGuiCol_Text, col);
    // The choice is the socket's own number n, not the index i, because SocketBody puts that
    // number in the request.
    if (ImGui::Selectable(Label(line_, "socket"), n == socket)) socket = n;
    ImGui::PopStyleColor();
    ImGui::PopID();
  }

  // A disabled button returns false, so no request goes out while out of reach or with socket at
  // 0.
  ImGui::BeginDisabled(!(near && socket >= 1));
  if (ImGui::Button("Fit part")) Act(link, SocketBody("fit", socket));
  ImGui::SameLine();
  if (ImGui::Button("Patch")) Act(link, SocketBody("patch", socket));
  ImGui::SameLine();
  if (ImGui::Button("Pull part")) Act(link, SocketBody("pull", socket));
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  // Power concerns the whole panel, so these two need reach but no chosen socket.
  ImGui::BeginDisabled(!near);
  // The body is the inside of a JSON object, written without its braces.
  if (ImGui::Button("Power OFF")) Act(link, "\"a\":\"power_off\"");
  ImGui::SameLine();
  if (ImGui::Button("Power ON")) Act(link, "\"a\":\"power_on\"");
  ImGui::EndDisabled();
  T(kDim, kShock);
}

void RepairWindow::Systems() {
  // EndTable may be called only when BeginTable returned true.
  if (!ImGui::BeginTable("##fams", 4, ImGuiTableFlags_BordersInnerH)) return;
  for (const net::Json& f : state["fams"].items) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    Line(kText, f["name"].str());
    ImGui::TableSetColumnIndex(1);
    if (!f["fitted"].truthy())
      Line(kDim, "not fitted");
    else if (f["live"].truthy())
      Line(kGreen, "power on");
    else
      Line(kAmber, "power off");
    ImGui::TableSetColumnIndex(2);
    const int cap = Int(f["cap"]);
    // Plain colour needs a numeric value of at least 100: 100 is plain, 99 is amber, and so is a
    // value that is no number.
    LineF(f["cap"].type == 2 && cap >= 100 ? kText : kAmber, "cap %d%%", cap);
    ImGui::TableSetColumnIndex(3);
    const int miss = Int(f["miss"]), worn = Int(f["worn"]);
    // Empty sockets outrank worn parts: 1 empty and 2 worn gives coral, 0 and 2 gives amber, 0 and
    // 0 is dim.
    LineF(miss != 0 ? kCoral : worn != 0 ? kAmber : kDim, "%d/%d empty, %d worn", miss, Int(f["tot"]), worn);
  }
  ImGui::EndTable();
}

void RepairWindow::Store(net::PcdLink& link) {
  if (!ImGui::CollapsingHeader("Fabricator and parts store")) return;
  const net::Json& fab = state["fab"];
  const bool near = fab["near"].truthy();
  LineF(kText, "Fabricator on deck %d%s.  Parts in store %d / %d, jobs %d / %d.", Int(fab["deck"]),
        near ? " (in reach)" : "", Int(fab["parts"]), Int(fab["cap"]), Int(fab["jobs"]), Int(fab["queue_max"]));
  // Lists the raw materials with amount and limit, such as "Iron 5/20,  Copper 0/20".
  line_.clear();
  const std::vector<net::Json>& raw = fab["raw"].items;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (i > 0) line_ += ",  ";
    line_ += raw[i]["name"].str();
    line_ += ' ';
    AppendInt(line_, Int(raw[i]["n"]));
    line_ += '/';
    AppendInt(line_, Int(raw[i]["cap"]));
  }
  Line(kDim, line_);

  // Covers each button down to the last EndDisabled. The inner BeginDisabled calls can only
  // disable more: a false there does not enable a button while the fabricator is out of reach.
  ImGui::BeginDisabled(!near);
  if (ImGui::Button("Deposit my parts bag")) Act(link, "\"a\":\"deposit\"");
  const auto& families = state["parts"].members;
  for (std::size_t f = 0; f < families.size(); ++f) {
    const auto& [family, names] = families[f];
    // Scoped by the place too: a family key sent twice keeps its buttons apart.
    ImGui::PushID(static_cast<int>(f));
    ImGui::PushID(family.data(), family.data() + family.size());
    ImGui::TextUnformatted(family.data(), family.data() + family.size());
    // Both lists are read by the same position as the family's names, so entry 0 of each belongs
    // to the first tier.
    const net::Json& stock = fab["stock"][family.c_str()];
    const net::Json& can = fab["can"][family.c_str()];
    // Six names give 4 rows, two names give 2.
    const std::size_t tiers = std::min(kTiers, names.items.size());
    for (std::size_t i = 0; i < tiers; ++i) {
      ImGui::PushID(static_cast<int>(i));
      const int inStore = Int(stock[i]);
      line_.assign("   ");
      line_ += names.items[i].str();
      line_ += "  (";
      AppendInt(line_, inStore);
      line_ += " in store)";
      ImGui::TextUnformatted(line_.data(), line_.data() + line_.size());
      // Requests count tiers from 1 while the lists count from 0, so the row at i = 2 sends tier
      // 3.
      const int tier = static_cast<int>(i) + 1;
      ImGui::SameLine();
      ImGui::BeginDisabled(inStore == 0);
      if (ImGui::SmallButton("Take")) Act(link, StoreBody(false, family, tier));
      ImGui::EndDisabled();
      ImGui::SameLine();
      // Make follows the state's own flag for the tier; material amounts are not worked out here.
      ImGui::BeginDisabled(!can[i].truthy());
      if (ImGui::SmallButton("Make")) Act(link, StoreBody(true, family, tier));
      ImGui::EndDisabled();
      ImGui::PopID();
    }
    ImGui::PopID();
    ImGui::PopID();
  }
  ImGui::EndDisabled();
}

}  // namespace ui
