// The device window's COMMS page (tuning, power, transmitting, radio traffic) and FLEET page (the fleet's ships and
// orders to one of them or to all).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/windows/Pcd.h"
#include "ui/windows/PcdDraw.h"
#include "ui/windows/PcdMessages.h"

namespace ui {

namespace {

using namespace pcd;

constexpr std::size_t kTraffic = 8;  // radio lines shown
constexpr const char* kTip =
    "Tip: \"@Name text\" calls one person, \"fleet, patrol Sol\" talks to your fleet, 911.0 is distress.";
constexpr const char* kFleetHint =
    "Select a ship to order only that ship; none = the whole fleet. 'assign <ship>' adds one of your own ships.";
constexpr Column kFleetCols[] = {{"Ship", 16}, {"Class", 14}, {"Orders", 30}, {"##h", 5}};

// The length is searched within the buffer's size, so the view never reaches past the array. It
// points into the buffer and must be used before that is cleared.
std::string_view Field(const char* buf, std::size_t size) { return std::string_view(buf, strnlen(buf, size)); }

// Takes the array by reference so that N is its real size; a longer text is cut to N - 1
// characters and still terminated.
template <std::size_t N>
void Fill(char (&buf)[N], const char* text) {
  std::snprintf(buf, N, "%s", text);
}

// A button's width for its label.
float ButtonWidth(const char* label, float s) { return ImGui::CalcTextSize(label).x + 28 * s; }

// A traffic entry is either an array with its text at index 1 or the text itself.
const std::string& TrafficText(const net::Json& e) {
  if (e.type == 4) return e[1].str();
  return e.str();
}

}  // namespace

void PcdWindow::Comms(net::PcdLink& link, float s) {
  const net::Json& comms = state["comms"];
  const bool on = comms["on"].truthy();
  const net::Json& f = comms["freq"];
  char head[128];
  const int n =
      std::snprintf(head, sizeof head, "Frequency %s     Radio %s     Power %d/%d", f.type == 3 ? f.s.c_str() : "?",
                    on ? "ON" : "OFF", net::JsonInt<int>(comms["charge"]), net::JsonInt<int>(comms["max"]));
  // snprintf returns the length the full text would have had, and a negative value on failure,
  // which becomes an empty line.
  std::size_t len = n < 0 ? 0 : static_cast<std::size_t>(n);
  // On truncation only 127 bytes are stored, and the cut may fall inside a character of the
  // frequency text, so the broken tail is removed.
  if (len >= sizeof head) len = WholeUtf8(head, sizeof head - 1);
  T(kText, std::string_view(head, len));

  ImGui::AlignTextToFramePadding();
  Line(kLabel, "Frequency");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(115 * s);
  const bool tuneEnter = ImGui::InputText("##freq", freq, sizeof freq, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  // The button comes first in the condition because || stops early: with tuneEnter first, the
  // button would not be drawn in the frame Enter is pressed.
  if (ImGui::Button("TUNE") || tuneEnter) Act(link, TuneBody(Field(freq, sizeof freq)), kTuning);
  ImGui::SameLine();
  // The part from ### on is the widget's identity, so it stays the same button while its label
  // follows the radio's state.
  if (ImGui::Button(on ? "RADIO OFF###radio" : "RADIO ON###radio")) Act(link, PowerBody(on), kPowering);
  ImGui::SameLine();
  // The presets only fill the field; nothing is sent until TUNE or Enter.
  if (ImGui::Button("Hailing 1000.0")) Fill(freq, "1000.0");
  ImGui::SameLine();
  if (ImGui::Button("Distress 911.0")) Fill(freq, "911.0");

  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - ButtonWidth("TRANSMIT", s) - 8 * s);
  const bool sayEnter = ImGui::InputText("##say", message, sizeof message, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  // Drawn into a variable before the test, so the button appears whether or not Enter was pressed
  // or the message is empty.
  const bool transmit = ImGui::Button("TRANSMIT");
  if ((sayEnter || transmit) && message[0] != '\0') {
    Act(link, SayBody(Field(message, sizeof message)), kTransmitting);
    // Cleared only after the body has been built from this same buffer, and so that the next Enter
    // does not repeat the message.
    message[0] = '\0';
  }
  T(kDim, kTip);

  const net::Json& lines = state["lines"];
  const std::size_t count = lines.type == 4 ? lines.items.size() : 0;
  // Starts at the last kTraffic entries and keeps their order: 20 lines begin at index 12, five
  // lines at 0.
  for (std::size_t i = count > kTraffic ? count - kTraffic : 0; i < count; ++i) T(kText, TrafficText(lines.items[i]));
}

// Shows the fleet's heading or the reason it cannot be ordered, then the ships, then the order
// controls. The controls are drawn in both cases; typed orders and the quick buttons alike go
// through FleetOrder, so the selected ship applies to all of them.
void PcdWindow::Fleet(net::PcdLink& link, float s, float frame, float height) {
  const net::Json& fleet = state["fleet"];
  if (fleet["can"].truthy()) {
    line_.assign(fleet["fleet"].str());
    line_ += " fleet - orders reach the ships in ";
    line_ += state["sys"]["name"].str();
    line_ += '.';
  } else {
    // The specific reason wins over the general error; with neither, the line is empty.
    const std::string& why = fleet["why"].str();
    line_.assign(why.empty() ? fleet["error"].str() : why);
  }
  T(kText, line_);

  const net::Json& ships = fleet["ships"];
  // Anything but an array counts as no ships, which also empties the rows left from the last
  // frame.
  const std::size_t count = ships.type == 4 ? ships.items.size() : 0;
  rows_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const net::Json& ship = ships.items[i];
    Row& r = rows_[i];
    IdText(ship["id"], r.key);
    r.cells.resize(std::size(kFleetCols));
    r.cells[0].assign(ship["name"].str());
    r.cells[1].assign(ship["cls"].str());
    r.cells[2].assign(ship["order"].str());
    r.cells[3].assign(ship["here"].truthy() ? "here" : "");
  }
  // Reserves two rows of controls and about three lines of text for the hint under the table, with
  // a minimum height for small windows.
  const float tableHeight = std::max(height - 2 * frame - 3.2f * ImGui::GetTextLineHeightWithSpacing(), 60 * s);
  Table("##f", kFleetCols, rows_, selShip, tableHeight);

  ImGui::AlignTextToFramePadding();
  Line(kLabel, "Order");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - ButtonWidth("SEND", s) - 8 * s);
  const bool enter = ImGui::InputText("##ord", order, sizeof order, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  if (ImGui::Button("SEND") || enter) {
    if (order[0] != '\0') {
      // Copied into a string before the buffer is cleared on the next line.
      FleetOrder(link, std::string(Field(order, sizeof order)));
      order[0] = '\0';
    } else {
      Refuse(kNoOrder);
    }
  }
  if (ImGui::Button("Status")) FleetOrder(link, "status");
  ImGui::SameLine();
  if (ImGui::Button("Escort me")) FleetOrder(link, "escort me");
  ImGui::SameLine();
  if (ImGui::Button("Recall")) FleetOrder(link, "recall");
  ImGui::SameLine();
  // Sends nothing; it only drops the selection, so later orders go to all ships.
  if (ImGui::Button("Whole fleet")) selShip.clear();
  T(kDim, kFleetHint);
}

}  // namespace ui
