// The device window's SHIPYARD page (the classes the system's yards sell, bought after a question) and MARKET page
// (the system's commodity markets, traded through the hold of the player's ship).
#include <algorithm>

#include "imgui.h"
#include "net/PcdLink.h"
#include "ui/windows/Pcd.h"
#include "ui/windows/PcdDraw.h"
#include "ui/windows/PcdMessages.h"

namespace ui {

namespace {

using namespace pcd;

// Shipyard fills the cells by these positions and sizes each row from this array, so a column
// added, removed or moved here needs the same change in the cell numbers there.
constexpr Column kYardCols[] = {{"Yard", 10}, {"Class", 22}, {"Price", 10}, {"Cargo", 7}, {"Note", 20}};
// Market fills these by position too: cells 2 and 3 must stay the buy and sell prices, since one
// loop writes both.
constexpr Column kMarketCols[] = {{"Planet", 10}, {"Goods", 14}, {"Buy /t", 8},
                                  {"Sell /t", 8}, {"Stock", 8},  {"##n", 10}};

// The row at n, added when the table has grown.
PcdWindow::Row& RowAt(std::vector<PcdWindow::Row>& rows, std::size_t n, std::size_t cells) {
  // n may be at most rows.size(). Callers count up from 0 by one, so one new row is enough.
  // Growing the vector can move the rows, so the returned reference holds only until the next
  // call.
  if (n == rows.size()) rows.emplace_back();
  PcdWindow::Row& r = rows[n];
  // A reused row keeps its old key and texts, perhaps from the other page, so the caller has to
  // overwrite or clear each cell.
  r.cells.resize(cells);
  return r;
}

}  // namespace

// Rebuilds rows_ from the state on each call, reusing the strings' storage. The choice is held in
// selClass as a key and not as a row number, so it still names the same class when the list
// changes order.
void PcdWindow::Shipyard(net::PcdLink& link, float s, float frame, float height) {
  const net::Json& yardState = state["shipyard"];
  std::size_t n = 0;
  for (const net::Json& yard : yardState["yards"].items) {
    for (const net::Json& cls : yard["classes"].items) {
      Row& r = RowAt(rows_, n++, std::size(kYardCols));
      // The key is the yard's id, a bar and the class code, such as "7|3", so one class sold by
      // two yards gives two keys. The code goes through num_ because r.key already holds the first
      // half.
      IdText(yard["nid"], r.key);
      r.key += '|';
      IdText(cls["code"], num_);
      r.key += num_;
      r.cells[0].assign(yard["planet"].str());
      r.cells[1].assign(cls["name"].str());
      const net::Json& price = cls["price"];
      r.cells[2].clear();
      // Type 2 is a number. Any other price shows "?", since a 0 would read as a free ship.
      if (price.type == 2)
        AppendNum(r.cells[2], price.num, " cr");
      else
        r.cells[2].assign("?");
      r.cells[3].clear();
      AppendNum(r.cells[3], Amount(cls["cargo"]), " t");
      r.cells[4].assign(cls["why"].str());
    }
  }
  // Cuts off rows left from a longer list or from the other page; they would otherwise be drawn
  // and could be chosen.
  rows_.resize(n);

  // Leaves room below the table for the button and the footer. With height 400, frame 30, a 20
  // pixel line and s 1 it is 400 - 30 - 44 = 326; a height of 100 would give 26 and is raised to
  // 60.
  const float tableHeight = std::max(height - frame - 2.2f * ImGui::GetTextLineHeightWithSpacing(), 60 * s);
  Table("##y", kYardCols, rows_, selClass, tableHeight);

  if (ImGui::Button("BUY THIS SHIP")) {
    // selClass can outlive the list it was picked from, so it must match a current row before the
    // question opens.
    const bool listed = selClass.find('|') != std::string::npos &&
                        std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == selClass; });
    if (listed)
      ImGui::OpenPopup("##buyship");
    else
      Refuse(kNoClass);
  }
  if (ImGui::BeginPopup("##buyship")) {
    // Looked up anew in each frame the question is open, as a new state may have dropped or
    // repriced the class. With the row gone, the popup offers no purchase.
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == selClass; });
    if (row != rows_.end()) {
      line_.assign("Buy the ");
      line_ += row->cells[1];
      line_ += " at ";
      line_ += row->cells[0];
      line_ += " for ";
      line_ += row->cells[2];
      line_ += '?';
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420 * s);
      ImGui::TextUnformatted(line_.data(), line_.data() + line_.size());
      ImGui::PopTextWrapPos();
      if (ImGui::Button("YES, BUY IT")) {
        std::string body;
        // Nothing is sent when BuyShipBody cannot make a request from the key; the popup closes
        // either way.
        if (BuyShipBody(row->key, body)) Act(link, body, kBuying);
        ImGui::CloseCurrentPopup();
      }
      ImGui::SameLine();
      if (ImGui::Button("NO")) ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }

  // line_ may be overwritten here: ImGui has already turned the popup's question into draw data.
  line_.assign(rows_.empty() ? "No shipyard in this system.  " : "");
  const net::Json& owned = yardState["owned"];
  if (owned.items.empty()) {
    line_ += "You own no ships yet.";
  } else {
    line_ += "Your ships: ";
    for (std::size_t i = 0; i < owned.items.size(); ++i) {
      if (i > 0) line_ += ", ";
      line_ += owned.items[i]["name"].str();
      line_ += " (";
      line_ += owned.items[i]["where"].str();
      line_ += ')';
    }
  }
  T(kDim, line_);
}

// Works like Shipyard on the same rows_, but BUY and SELL send the order at once, without a
// question.
void PcdWindow::Market(net::PcdLink& link, float s, float frame, float height) {
  const net::Json& market = state["market"];
  std::size_t n = 0;
  for (const net::Json& m : market["markets"].items) {
    for (const net::Json& good : m["goods"].items) {
      Row& r = RowAt(rows_, n++, std::size(kMarketCols));
      // The key uses the good's code and not its shown name, for example "4|ore".
      IdText(m["pid"], r.key);
      r.key += '|';
      r.key += good["good"].str();
      r.cells[0].assign(m["planet"].str());
      const net::Json& name = good["name"];
      // Falls back to the code when the name is missing, is no string or is empty.
      r.cells[1].assign(name.type == 3 && !name.s.empty() ? name.s : good["good"].str());
      for (int c = 2; c <= 3; ++c) {
        const net::Json& price = good[c == 2 ? "buy" : "sell"];
        r.cells[c].clear();
        if (price.type == 2)
          AppendNum(r.cells[c], price.num, " cr");
        else
          r.cells[c].assign("?");
      }
      r.cells[4].clear();
      AppendNum(r.cells[4], Amount(good["stock"]), " t");
      // A good marked both made and wanted shows "made here".
      r.cells[5].assign(good["made"].truthy() ? "made here" : good["wanted"].truthy() ? "wanted here" : "");
    }
  }
  rows_.resize(n);

  const float tableHeight = std::max(height - frame - 2.2f * ImGui::GetTextLineHeightWithSpacing(), 60 * s);
  Table("##m", kMarketCols, rows_, selGood, tableHeight);

  ImGui::AlignTextToFramePadding();
  Line(kLabel, "Tons");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(80 * s);
  ImGui::InputInt("##tons", &tons, 0, 0);
  // The field accepts any integer, negative ones too, so the value is brought into range before
  // either button can use it.
  tons = ClampTons(tons);
  for (const bool buy : {true, false}) {
    ImGui::SameLine();
    if (ImGui::Button(buy ? "BUY" : "SELL")) {
      std::string body;
      if (TradeBody(buy, selGood, tons, body))
        Act(link, body, kTrading);
      else
        Refuse(kNoGoods);
    }
  }

  line_.assign(rows_.empty() ? "No commodity market in this system.  " : "");
  const net::Json& hold = market["hold"];
  // Type 5 is an object. Without one there is no hold to describe, and the line tells the player
  // why orders need a ship here.
  if (hold.type == 5) {
    line_ += "Hold of ";
    line_ += hold["ship"].str();
    line_ += ": ";
    // Each AppendNum adds a number and its unit, building a text like "Hold of Kestrel: 12 / 40 t
    // (5 t ore, 7 t food)".
    AppendNum(line_, Amount(hold["used"]), " / ");
    AppendNum(line_, Amount(hold["cap"]), " t (");
    const auto& cargo = hold["cargo"].members;
    if (cargo.empty()) line_ += "empty";
    for (std::size_t i = 0; i < cargo.size(); ++i) {
      if (i > 0) line_ += ", ";
      AppendNum(line_, Amount(cargo[i].second), " t ");
      line_ += cargo[i].first;
    }
    line_ += ')';
  } else {
    line_ += "No ship of yours in this system - market orders need your ship's hold here.";
  }
  line_ += "    Credits carried: ";
  AppendNum(line_, Amount(market["credits"]), " cr");
  T(kDim, line_);
}

}  // namespace ui
