// The device window's MISSIONS page: the active mission with its objectives, and the assignments offered in the
// system.
#include <algorithm>
#include <cmath>

#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/windows/Pcd.h"
#include "ui/windows/PcdDraw.h"
#include "ui/windows/PcdMessages.h"

namespace ui {

namespace {

using namespace pcd;

constexpr Column kOfferCols[] = {{"Assignment", 20}, {"Credits", 9}, {"XP", 7}, {"First objective", 30}};

}  // namespace

// Fills the offer rows first, because the text for "no active mission" depends on whether any
// exist. ACCEPT then works from selOffer alone, not from a row index.
void PcdWindow::Missions(net::PcdLink& link, float s, float frame, float) {
  const net::Json& missions = state["missions"];
  const net::Json& offers = missions["offers"];
  rows_.resize(offers.items.size());
  for (std::size_t i = 0; i < offers.items.size(); ++i) {
    const net::Json& o = offers.items[i];
    Row& r = rows_[i];
    r.cells.resize(std::size(kOfferCols));
    IdText(o["giver"], r.key);
    r.key += '|';
    // IdText overwrites its output, so the second id goes through num_ before being joined. Giver
    // 17 and mission "m3" make "17|m3", which AcceptBody splits back into the number 17 and the
    // text "m3".
    IdText(o["mission"], num_);
    r.key += num_;
    r.cells[0].assign(o["title"].str());
    const net::Json& credits = o["credits"];
    // AppendNum adds to what is there, so the reused cell must be emptied first or it would grow
    // each frame.
    r.cells[1].clear();
    if (credits.type == 2)
      AppendNum(r.cells[1], credits.num, " cr");
    else
      r.cells[1].assign("?");
    r.cells[2].clear();
    AppendNum(r.cells[2], Amount(o["xp"]), " XP");
    r.cells[3].assign(o["first"].str());
  }

  const net::Json& active = missions["active"];
  if (active.type == 5) {
    line_.assign("ACTIVE: ");
    line_ += active["title"].str();
    line_ += "  (reward ";
    const net::Json& credits = active["credits"];
    if (credits.type == 2)
      AppendNum(line_, credits.num, " cr");
    else
      line_ += '?';
    line_ += ", ";
    AppendNum(line_, Amount(active["xp"]), " XP)");
    T(kText, line_);
    const net::Json& step = active["step"];
    // step is the number of finished objectives: 2.7 truncates to 2 and ticks indexes 0 and 1. The
    // comparison stays in double, so a negative or huge step needs no conversion to an index type.
    const double done = step.type == 2 ? std::trunc(step.num) : 0;
    const auto& objectives = active["objectives"].items;
    for (std::size_t i = 0; i < objectives.size(); ++i) {
      const bool ticked = step.type == 2 && static_cast<double>(i) < done;
      line_.assign(ticked ? "  [done] " : "  [ ] ");
      line_ += objectives[i].str();
      T(ticked ? kGreen : kText, line_);
    }
  } else {
    line_.assign("No active mission.");
    if (rows_.empty()) line_ += "  Nobody offers assignments in this system.";
    T(kText, line_);
  }

  // Leaves one frame row for the ACCEPT line, but keeps a small table even when a long objective
  // list has used up the height.
  const float tableHeight = std::max(ImGui::GetContentRegionAvail().y - frame, 60 * s);
  Table("##o", kOfferCols, rows_, selOffer, tableHeight);

  if (ImGui::Button("ACCEPT")) {
    std::string body;
    // An empty selection has no bar, so AcceptBody returns false and the click ends in a refusal
    // with nothing sent.
    if (AcceptBody(selOffer, body))
      Act(link, body, kAccepting);
    else
      Refuse(kNoOffer);
  }
  ImGui::SameLine();
  T(kDim, "The orders go into a free hand.");
}

}  // namespace ui
