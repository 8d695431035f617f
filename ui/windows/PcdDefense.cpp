// The device window's DEFENSE page: the player's defence platforms and stations in the system, the auto-deploy
// question, the platform commands and the deployment patterns with their briefs.
#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/windows/Pcd.h"
#include "ui/windows/PcdDraw.h"
#include "ui/windows/PcdMessages.h"

namespace ui {

namespace {

using namespace pcd;

// Defense sizes each row's cells from this table and fills them by fixed index, so adding or
// moving a column here also means renumbering those assignments.
constexpr Column kPlatformCols[] = {{"Platform", 13}, {"Class", 12}, {"Weapons", 14}, {"Colony link", 12},
                                    {"Pattern", 13},  {"Auto", 5},   {"Now", 9}};
constexpr Column kPatternCols[] = {{"Pattern", 11}, {"Name", 13}};
// The leading comma is needed because PlatformBody appends the extra text directly after its "all"
// member.
constexpr const char* kOnExtra = ",\"on\":true";
constexpr const char* kOffExtra = ",\"on\":false";

}  // namespace

// Rebuilds both tables from the state on each call and remembers choices only as keys
// (selPlatform, selPattern), so a selection survives a state update that reorders the lists. The
// pointers to the selected platform and pattern lead into state and are good for this call alone.
void PcdWindow::Defense(net::PcdLink& link, float s, float, float) {
  const net::Json& defense = state["defense"];
  const auto& stations = defense["stations"].items;
  const net::Json* selected = nullptr;
  // Rows left from the previous frame are reused with their old texts, so each cell must be
  // assigned or cleared below on every path.
  rows_.resize(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const net::Json& st = stations[i];
    Row& r = rows_[i];
    r.cells.resize(std::size(kPlatformCols));
    IdText(st["id"], r.key);
    r.cells[0].assign(st["name"].str());
    r.cells[1].assign(st["cls"].str());
    r.cells[2].assign(st["guns"].str());
    const bool linked = st["linked"].truthy();
    if (linked) {
      r.cells[3].assign(st["colony"].str());
      r.cells[4].assign(st["pattern_name"].str());
      r.cells[5].assign(st["auto"].truthy() ? "ON" : "OFF");
    } else {
      // An unlinked platform shows in the link column what it could be linked to, for example "can
      // link: " and the text of link_to.
      if (st["can_link"].truthy()) {
        r.cells[3].assign("can link: ");
        r.cells[3] += st["link_to"].str();
      } else {
        r.cells[3].assign("no colony here");
      }
      // Without these clears a platform that lost its link, or another one now in this row, would
      // still show the earlier pattern and auto setting.
      r.cells[4].clear();
      r.cells[5].clear();
    }
    const net::Json& mode = st["mode"];
    // Only the text "deploy" counts as deployed; a missing mode, another type or another text
    // shows as parked.
    r.cells[6].assign(mode.type == 3 && mode.s == "deploy" ? "DEPLOYED" : "parked");
    if (st["moving"].truthy()) r.cells[6] += " (moving)";
    // With nothing selected, the first platform that has a question pending selects itself, so the
    // question appears without a click. An existing selection is left alone. This must come before
    // the comparison below, which then finds the row in the same pass.
    if (selPlatform.empty() && st["ask"].truthy()) selPlatform = r.key;
    if (!selPlatform.empty() && r.key == selPlatform) selected = &st;
  }

  // An error text from the state replaces both usual headings, the table below is still drawn.
  const std::string& error = defense["error"].str();
  if (!error.empty())
    T(kDim, error);
  else
    T(kDim, rows_.empty() ? "You own no ODPs or stations in this system."
                          : "Your ODPs and stations in this system. Thrusters move them only round their own planet.");

  Table("##d", kPlatformCols, rows_, selPlatform, 100 * s);

  if (selected && (*selected)["ask"].truthy()) {
    line_.assign((*selected)["name"].str());
    line_ += " is linked to ";
    line_ += (*selected)["colony"].str();
    line_ += ". Auto-deploy this platform?";
    T(kAmber, line_);
    if (ImGui::Button("YES")) PlatformAction(link, "dauto", kOnExtra);
    ImGui::SameLine();
    if (ImGui::Button("NO")) PlatformAction(link, "dauto", kOffExtra);
  }

  if (ImGui::Button("LINK TO COLONY")) PlatformAction(link, "dlink", "");
  ImGui::SameLine();
  if (ImGui::Button("UNLINK")) PlatformAction(link, "dunlink", "");
  ImGui::SameLine();
  if (ImGui::Button("DEPLOY NOW")) PlatformAction(link, "ddeploy", "");
  ImGui::SameLine();
  if (ImGui::Button("STAND DOWN")) PlatformAction(link, "dstand", "");
  ImGui::SameLine();
  ImGui::Checkbox("whole colony group", &wholeGroup);

  const auto& patterns = defense["patterns"].items;
  extra_.resize(patterns.size());
  const net::Json* brief = nullptr;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    Row& r = extra_[i];
    r.cells.resize(std::size(kPatternCols));
    IdText(patterns[i]["key"], r.key);
    r.cells[0].assign(patterns[i]["label"].str());
    r.cells[1].assign(patterns[i]["name"].str());
    // The brief is looked up before the pattern table is drawn, so a click there shows its text
    // from the next frame on.
    if (!selPattern.empty() && r.key == selPattern) brief = &patterns[i];
  }

  if (ImGui::BeginChild("##pl", ImVec2(0.36f * ImGui::GetContentRegionAvail().x, 0)))
    Table("##p", kPatternCols, extra_, selPattern, 0);
  // EndChild stands outside the if because Dear ImGui requires it after BeginChild even when that
  // returned false.
  ImGui::EndChild();
  ImGui::SameLine();
  if (ImGui::BeginChild("##pr", ImVec2(0, 0))) {
    if (brief) {
      line_.assign((*brief)["label"].str());
      line_ += " - ";
      line_ += (*brief)["name"].str();
      line_ += ": ";
      line_ += (*brief)["brief"].str();
      T(kText, line_);
    } else {
      T(kText, "Pick a platform, then a pattern to read its brief.");
    }
    if (ImGui::Button("SET PATTERN")) {
      // The pattern is checked here because PlatformAction looks only at the platform; without
      // this an empty "p" member could go out.
      if (!selPattern.empty())
        PlatformAction(link, "dpattern", PatternExtra(selPattern));
      else
        Refuse(kNoPattern);
    }
    if (ImGui::Button("AUTO-DEPLOY ON")) PlatformAction(link, "dauto", kOnExtra);
    ImGui::SameLine();
    if (ImGui::Button("AUTO-DEPLOY OFF")) PlatformAction(link, "dauto", kOffExtra);
  }
  ImGui::EndChild();
}

}  // namespace ui
