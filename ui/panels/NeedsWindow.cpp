// The needs window: the six bodily conditions as bars, eating or drinking from a hand, the water and kitchen
// fixtures close by and the food dispenser's list.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/CharWindows.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Sheet.h"

namespace ui {

namespace {

// This array and the two after it run parallel to sheet.conditions, and kTemperature is an index
// into the same order, so entries must be moved in all of them together.
constexpr const char* nm[kSheetConditions] = {"Hunger", "Thirst", "Sleep", "Temperature", "Hygiene", "Bathroom"};
constexpr int ideal[kSheetConditions] = {11, 16, 16, 22, 16, 16};
constexpr int range[kSheetConditions] = {20, 25, 25, 20, 25, 25};
constexpr int kTemperature = 3;

struct Fixture {
  std::uint32_t model;
  const char* label;
};
constexpr Fixture fx[] = {
    {516, "Drinking fountain"},
    {558, "Sink / wash basin"},
    {496, "Vanity"},
    {574, "Vanity"},
    {657, "Vanity"},
    {777, "Vanity"},
    {26049, "Vanity"},
    {18011, "Kitchen unit (cook the item in hand)"},
};
constexpr int kFixturesShown = 16;
// Compared with a distance already divided by 100, the number of world units in a tile.
constexpr double kFixtureReach = 3.0;  // tiles

constexpr std::uint32_t kFood[] = {17001, 17027, 17028, 17029, 17030, 17041, 17043, 17050,
                                   17086, 17087, 17088, 17145, 17161, 17163, 17164};
constexpr std::uint32_t kCont[] = {17044, 17046, 17047, 17048, 17089, 17090, 17091, 17092, 17093, 17094, 17095};

constexpr std::uint32_t kRightHand = 34, kLeftHand = 35;

const Fixture* FixtureOf(std::uint32_t model) {
  for (const Fixture& f : fx)
    if (f.model == model) return &f;
  return nullptr;
}

}  // namespace

// Measures how far a value lies from its ideal, in either direction, as a share of the range and
// at most 1. Thirst at 6 gives |6 - 16| / 25 = 0.4. A range of zero or less counts as full need,
// which also avoids the division.
double NeedOf(std::int32_t value, int ideal, int range) {
  if (range <= 0) return 1.0;
  const double need = std::fabs(static_cast<double>(value) - ideal) / range;
  return need < 1.0 ? need : 1.0;
}

void GamePanels::Needs(net::Session& session, float uiScale, bool* open) {
  ImGui::SetNextWindowSize(ImVec2(420 * uiScale, 470 * uiScale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Food, drink and fixtures (Y)", open)) {
    // ImGui wants End after each Begin, even when Begin returns false.
    ImGui::End();
    return;
  }

  const Sheet sheet = SheetOf(session.world.Stats());
  if (sheet.valid) {
    ImGui::SeparatorText("Condition");
    for (int i = 0; i < kSheetConditions; ++i) {
      const SheetWord& w = sheet.conditions[static_cast<std::size_t>(i)];
      // An unknown word counts as full need, which gives an empty bar labelled "--".
      const double need = w.known ? NeedOf(w.Signed(), ideal[i], range[i]) : 1.0;
      char label[32] = "--";
      if (w.known && i == kTemperature)
        std::snprintf(label, sizeof label, "%d C", static_cast<int>(w.Signed()));
      else if (w.known)
        std::snprintf(label, sizeof label, "%.0f%%", need * 100);
      const float n = static_cast<float>(need);
      // The colour slides from green to red as the need grows; at 0.5 red is 0.65 and green is
      // 0.5.
      ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImVec4(0.3f + 0.7f * n, 0.8f - 0.6f * n, 0.25f, 1.0f));
      // The bar shows what is left while the label shows the need, so a need of 0.4 fills 60% of
      // the bar and reads 40%.
      ImGui::ProgressBar(w.known ? 1.0f - n : 0.0f, ImVec2(220 * uiScale, 0), label);
      ImGui::PopStyleColor();
      ImGui::SameLine();
      ImGui::TextUnformatted(nm[i]);
    }
  }

  ImGui::SeparatorText("In your hands");
  bool held = false;
  const std::vector<net::InvSlot> inventory = session.world.Inventory();
  // Looping over the hands first fixes their order on screen, whatever the order of the inventory
  // rows.
  for (const std::uint32_t hand : {kRightHand, kLeftHand}) {
    for (const net::InvSlot& s : inventory) {
      if (s.slot != hand || s.item == 0) continue;
      held = true;
      ImGui::PushID(static_cast<int>(hand));
      ImGui::Text("%s: %s", hand == kRightHand ? "Right hand" : "Left hand", Item(s.item).c_str());
      ImGui::SameLine();
      if (ImGui::SmallButton("Eat / drink")) session.Raw(162, {hand});
      ImGui::PopID();
    }
  }
  if (!held) ImGui::TextDisabled("Nothing in your hands. Take food or a cup from a dispenser, or pick something up.");
  ImGui::TextDisabled("Raw meat must be cooked first. Empty cups, glasses and canteens refill at a fountain or sink.");

  ImGui::SeparatorText("Fixtures within 3 tiles");
  const net::WorldInfo me = session.Get().info;
  // Models that already have a button; it serves both to drop repeats and to stop at
  // kFixturesShown.
  std::vector<std::uint32_t> shown;
  for (const net::DrawObject& o : session.view.Objects()) {
    if (o.own || static_cast<int>(shown.size()) >= kFixturesShown) continue;
    const Fixture* f = FixtureOf(o.model);
    if (!f) continue;
    const double dx = static_cast<double>(o.x) - me.x, dz = static_cast<double>(o.z) - me.z;
    // Offsets of 250 and 150 units give about 2.9 tiles, which is within reach. The negated test
    // also skips a distance that is not a number.
    if (!(std::sqrt(dx * dx + dz * dz) / 100 <= kFixtureReach)) continue;
    bool again = false;
    for (const std::uint32_t m : shown) again = again || m == o.model;
    if (again) continue;
    shown.push_back(o.model);
    ImGui::PushID(static_cast<int>(o.id));
    // The request carries the model and not the object's id, so a second object of the same model
    // would only repeat the same request.
    if (ImGui::Button(f->label)) session.Raw(236, {o.model});
    ImGui::PopID();
  }
  if (shown.empty()) ImGui::TextDisabled("No fountain, sink or kitchen nearby.");

  ImGui::SeparatorText("Food dispenser (stand at a dispenser panel; costs credits)");
  if (ImGui::BeginChild("disp", ImVec2(0, 0), ImGuiChildFlags_Borders)) {
    auto row = [&](std::uint32_t id) {
      // Each row has a button labelled "Get", so the item id is needed to tell them apart.
      ImGui::PushID(static_cast<int>(id));
      if (ImGui::SmallButton("Get")) session.Raw(163, {128, id});
      ImGui::SameLine();
      ImGui::TextUnformatted(Item(id).c_str());
      ImGui::PopID();
    };
    for (const std::uint32_t id : kFood) row(id);
    for (const std::uint32_t id : kCont) row(id);
  }
  // EndChild, like End, is due whatever BeginChild returned, so it stays outside the block.
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace ui
