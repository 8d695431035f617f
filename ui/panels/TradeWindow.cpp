// The trade, contracts and mining desk: the server's job board in four tabs, each button a slash command, and the
// server's newest replies under each tab.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/DrawText.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/GearJobs.h"

namespace ui {

namespace {

// The words serve twice, as the caption under each icon and as the good named in the /market
// commands, so a changed spelling changes what is sent. The order sets the place in the six-wide
// grid, where "ore" at index 6 opens the second row.
const char* const kGoods[12] = {"foodstuffs",      "clothing",   "electronics", "manufactured",
                                "pharmaceuticals", "metals",     "ore",         "trycene",
                                "tritium",         "antimatter", "stim",        "weapons"};

ImVec4 Colour(const JobType& t) { return ImVec4(t.color[0], t.color[1], t.color[2], t.color[3]); }

void Disabled(const char* text) {
  // ImGui's TextDisabled does not wrap, so the disabled colour is pushed round a wrapped text
  // instead. The pop must match the push, or the colour would carry on into whatever is drawn
  // next. Passing the text through "%s" keeps percent signs in it literal.
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

// The small cargo icon at the cursor, raised a little so it sits on the text line.
void Icon(const std::string& cargo, float s, double now) {
  // Drawing into the draw list does not move the cursor, so the position is read first and the
  // Dummy then reserves the room. Without the Dummy, text placed after a SameLine would land on
  // top of the icon.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  GamePanels::ItemIcon(ImGui::GetWindowDrawList(), p.x, p.y - 0.12f * s, s, GoodFamily(cargo), now);
  ImGui::Dummy(ImVec2(s, 0.8f * s));
}

// The server's newest replies: "[VL] " lines without the prefix, else system lines and the player's own, never a
// job line.
void ServerPane(net::Session& session, std::size_t n) {
  const std::vector<net::ChatLine> lines = session.world.ChatTail(80);
  std::vector<std::string> texts;
  // Gathering backwards makes the first n matches the latest ones, and the second loop reverses
  // them again for reading. Of A, B, C with n = 2 it gathers C and B, then prints B and C.
  for (auto it = lines.rbegin(); it != lines.rend() && texts.size() < n; ++it) {
    const std::string& t = it->text;
    // This comes before the prefix test, so a job line that also starts with "[VL] " is dropped
    // too.
    if (t.find("#OVJ") != std::string::npos) continue;
    if (t.rfind("[VL] ", 0) == 0)
      texts.push_back(t.substr(5));
    else if (it->kind == 2 || it->own)
      texts.push_back(t);
  }
  ImGui::SeparatorText("Server");
  if (ImGui::BeginChild("rep", ImVec2(0, 0), ImGuiChildFlags_Borders)) {
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) ImGui::TextWrapped("%s", it->c_str());
    // Runs in each frame the pane is drawn, so the view stays pinned to the last line. EndChild
    // stands outside the if because ImGui wants it whatever BeginChild returned.
    ImGui::SetScrollHereY(1.0f);
  }
  ImGui::EndChild();
}

// An integer field: a typed number that does not fit 32 bits reads as 0.
void IntField(const char* label, int* v) {
  // The edit happens in 64 bits so that a number too large for an int is seen as such before it is
  // narrowed: 3000000000 gives 0, which both callers then clamp up to 1. The target is written
  // only when the widget reports a change.
  long long wide = *v;
  const long long step = 1, fast = 100;
  if (ImGui::InputScalar(label, ImGuiDataType_S64, &wide, &step, &fast, "%lld"))
    *v = wide < INT_MIN || wide > INT_MAX ? 0 : static_cast<int>(wide);
}

// The word is field 9 of a contract, and one that is neither "load" nor "mine" counts as hauling.
// The phrases end in a comma because the caller continues the sentence with "aboard" and another
// field.
const char* Stage(const std::string& word) {
  if (word == "load") return "LOAD by docking here,";
  if (word == "mine") return "mining,";
  return "haul,";
}

}  // namespace

// Each button sends a chat command through Say and waits for nothing. The answers show up in a
// later frame, as a changed JobBoard counter or as lines in ServerPane. Request and arrival times
// are both kept on ImGui's clock, so they can be compared and subtracted directly.
void GamePanels::Trade(net::Session& session, float uiScale, bool* open) {
  if (!open || !*open) return;
  // The frame time at which the latest board was noticed, kept between calls. The "asking..." text
  // compares against it and the contract countdowns start from it.
  static double gotAt = 0;
  ImGui::SetNextWindowSize(ImVec2(760 * uiScale, 520 * uiScale), ImGuiCond_FirstUseEver);
  // End is required even when Begin returns false. A collapsed window leaves here, before the
  // request code, so it asks for no boards.
  if (!ImGui::Begin("Trade, Contracts & Mining (C)", open)) {
    ImGui::End();
    return;
  }
  const double now = ImGui::GetTime();
  const float s = 1.3f * ImGui::GetTextLineHeight();
  auto say = [&](const std::string& text) { session.Say(text, -1); };
  auto ask = [&] {
    say("/ovjobs");
    jobsAskedAt = now;
  };
  // Fifty seconds back exceeds the 30 second limit tested at the bottom, so the board is requested
  // after the command that may change it. It also stays at or above -50, since the clock starts at
  // 0, and so does not look like the unasked state tested below.
  auto askSoon = [&] { jobsAskedAt = now - 50; };  // asked again at this frame's end

  int counter = 0;
  const std::vector<std::string> bodies = session.world.JobBoard(&counter);
  // A counter that differs in either direction marks a new board, so a counter that starts over is
  // noticed as well.
  if (counter != jobsSeen) {
    jobsSeen = counter;
    gotAt = now;
  }
  if (jobsAskedAt < -50) ask();
  // Parsed anew each frame into a local. The row references taken in the tabs point into it and
  // must not outlive this call.
  const JobBoardView board = ParseBoard(bodies);

  if (ImGui::Button("Refresh")) ask();
  ImGui::SameLine();
  // The note needs a request less than two seconds old and newer than the last board. Asked at
  // 10.0 and answered at 10.4, it gives way to the header at 10.4; with no answer it goes at 12.0.
  if (now - jobsAskedAt < 2 && jobsAskedAt > gotAt)
    ImGui::TextDisabled("asking...");
  else if (!board.header.empty())
    ImGui::TextDisabled("%s", ("Board: " + board.header).c_str());
  else
    ImGui::TextDisabled("Stand near a Commodities Agent for the board");
  if (board.record.size() > 3) {
    ImGui::SameLine();
    ImGui::TextDisabled("  |  delivered %s, failed %s, freight earned %s cr", board.record[1].c_str(),
                        board.record[2].c_str(), board.record[3].c_str());
  }

  if (ImGui::BeginTabBar("trade")) {
    if (ImGui::BeginTabItem("Contract board")) {
      if (!board.notice.empty()) ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.4f, 1.0f), "%s", board.notice.c_str());
      if (board.rows.empty() && board.notice.empty())
        Disabled(
            "No contracts listed. Walk up to a Commodities Agent (every market planet has one) and press Refresh.");
      const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg |
                                    ImGuiTableFlags_BordersInnerH;
      // The rows are tested first because EndTable may be called only after a BeginTable that
      // returned true. The nine columns are the four set up one by one plus the five from the
      // loop, and the cells below must follow that order.
      if (!board.rows.empty() && ImGui::BeginTable("board", 9, flags, ImVec2(0, 300 * uiScale))) {
        ImGui::TableSetupColumn("#");
        ImGui::TableSetupColumn("Type");
        ImGui::TableSetupColumn("Cargo", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Destination", ImGuiTableColumnFlags_WidthStretch);
        for (const char* h : {"ly", "Pays", "Collateral", "Time", ""}) ImGui::TableSetupColumn(h);
        ImGui::TableHeadersRow();
        for (std::size_t i = 0; i < board.rows.size(); ++i) {
          const JobFields& f = board.rows[i];
          // Fields up to index 10 are read below, so a shorter row is skipped whole. Field 11 is
          // optional and has its own size test.
          if (f.size() < 11) continue;
          ImGui::PushID(static_cast<int>(i));
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(f[1].c_str());
          ImGui::TableNextColumn();
          const JobType& type = TypeOf(f[2]);
          ImGui::TextColored(Colour(type), "%s%s", type.label, f.size() > 11 && f[11] == "P" ? " !" : "");
          ImGui::TableNextColumn();
          Icon(f[4], s, now);
          ImGui::SameLine();
          ImGui::Text("%st %s", f[3].c_str(), f[4].c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(f[5].c_str());
          ImGui::TextDisabled("%s", f[6].c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(f[7].c_str());
          ImGui::TableNextColumn();
          ImGui::TextColored(ImVec4(0.6f, 1.0f, 0.6f, 1.0f), "%s cr", f[8].c_str());
          ImGui::TableNextColumn();
          // Compared as text, so just an exact "0" turns into a dash.
          if (f[9] == "0")
            ImGui::TextUnformatted("-");
          else
            ImGui::Text("%s cr", f[9].c_str());
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(Dur(FieldInt(f[10])).c_str());
          ImGui::TableNextColumn();
          if (ImGui::SmallButton("Accept")) {
            say("/contracts accept " + CommandSafe(f[1]));
            askSoon();
          }
          ImGui::PopID();
        }
        ImGui::EndTable();
      }
      Disabled(
          "TRADE market runs  |  COLONY player colony supply  |  NPC COLONY supply  |  STATION orders  |  MINING: "
          "mine the ore yourself, no collateral.");
      Disabled(
          "Cargo loads when you dock at a starbase / shipyard here and is delivered by docking in the destination "
          "system.");
      ServerPane(session, 6);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("My contracts")) {
      if (board.contracts.empty()) ImGui::TextDisabled("No open contracts.");
      // Whole seconds since the board came: the seconds left count down from then.
      const double since = std::floor(std::max(0.0, now - gotAt));
      // Converting a double beyond the 64-bit range is undefined, hence the test just under the
      // limit of about 9.22e18. With a board noticed at 100.0 and a clock of 103.7, elapsed is 3,
      // and that is taken off each contract's seconds.
      const std::int64_t elapsed = since < 9.2e18 ? static_cast<std::int64_t>(since) : INT64_MAX;
      for (std::size_t i = 0; i < board.contracts.size(); ++i) {
        const JobFields& f = board.contracts[i];
        if (f.size() < 11) continue;
        ImGui::PushID(static_cast<int>(i));
        const JobType& type = TypeOf(f[2]);
        Icon(f[4], s, now);
        ImGui::SameLine();
        ImGui::TextColored(Colour(type), "#%s %s", f[1].c_str(), type.label);
        ImGui::SameLine();
        ImGui::Text("%st %s -> %s (%s)", f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str());
        ImGui::TextDisabled("   %s aboard %s  |  pays %s cr  |  %s", Stage(f[9]), f[10].c_str(), f[7].c_str(),
                            Dur(SubClamped(FieldInt(f[8]), elapsed)).c_str());
        if (f[9] == "mine" && f.size() > 11) {
          const double mined = FieldNumber(f[11]), tons = FieldNumber(f[3]);
          // Zero tons gives an empty bar instead of a division by zero. 12.5 of 50 t fills a
          // quarter; 60 of 50 t fills the bar while the overlay still shows the unclamped 60.0.
          const double fraction = tons > 0 ? std::clamp(mined / tons, 0.0, 1.0) : 0.0;
          char overlay[96];
          std::snprintf(overlay, sizeof overlay, "%.1f / %.0f t mined", mined, tons);
          ImGui::ProgressBar(static_cast<float>(fraction), ImVec2(240 * uiScale, 0), overlay);
        }
        if (ImGui::SmallButton("Abandon")) {
          say("/contracts abandon " + CommandSafe(f[1]));
          askSoon();
        }
        ImGui::Separator();
        ImGui::PopID();
      }
      if (ImGui::Button("Deliver (docked in the destination system)")) {
        say("/contracts deliver");
        askSoon();
      }
      ServerPane(session, 6);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Market")) {
      Disabled("Commodity exchange at the Commodities Agent. Goods go into your ship's hold.");
      if (ImGui::Button("Prices here")) say("/market");
      ImGui::SameLine();
      if (ImGui::Button("Best routes")) say("/market routes");
      ImGui::SameLine();
      if (ImGui::Button("My hold")) say("/cargo");
      ImGui::SameLine();
      if (ImGui::Button("Sell all")) say("/market sell all");
      ImGui::Spacing();
      ImDrawList* list = ImGui::GetWindowDrawList();
      for (int i = 0; i < 12; ++i) {
        if (i % 6 != 0) ImGui::SameLine();
        ImGui::PushID(i);
        // The position is saved before the Selectable moves the cursor. Icon and name are then
        // painted over it through the draw list, which leaves the whole cell as one click target.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        if (ImGui::Selectable("##g", std::strcmp(marketGood, kGoods[i]) == 0, 0, ImVec2(3.2f * s, 2.2f * s)))
          std::snprintf(marketGood, sizeof marketGood, "%s", kGoods[i]);
        ItemIcon(list, p.x + 0.3f * s, p.y + 0.05f * s, 1.3f * s, GoodFamily(kGoods[i]), now);
        DrawText(list, ImVec2(p.x, p.y + 1.45f * s), IM_COL32(200, 210, 220, 255), kGoods[i]);
        ImGui::PopID();
      }
      ImGui::SetNextItemWidth(120 * uiScale);
      IntField("tons", &marketTons);
      // Clamped before the text is built, so Buy and Sell carry 1 to 5000 tons whatever was typed.
      marketTons = std::clamp(marketTons, 1, 5000);
      const std::string good = marketGood, tons = std::to_string(marketTons);
      ImGui::SameLine();
      if (ImGui::Button("Buy")) say("/market buy " + good + " " + tons);
      ImGui::SameLine();
      if (ImGui::Button("Sell")) say("/market sell " + good + " " + tons);
      ImGui::SameLine();
      if (ImGui::Button("Routes for it")) say("/market routes " + good);
      ServerPane(session, 8);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Mining")) {
      Disabled("Fly to a system with an asteroid belt, scan, approach, lock the mining beam; ore goes into the hold.");
      int orders = 0;
      // The size test runs first and guards index 2; each match adds 1.
      for (const JobFields& f : board.contracts) orders += f.size() >= 3 && f[2] == "M";
      if (orders > 0)
        ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.35f, 1.0f), "%d mining order%s open - see My contracts.", orders,
                           orders > 1 ? "s" : "");
      if (ImGui::Button("Status")) say("/mine status");
      ImGui::SameLine();
      if (ImGui::Button("Belts nearby")) say("/mine belts");
      ImGui::SameLine();
      if (ImGui::Button("Survey planet")) say("/mine survey");
      ImGui::SetNextItemWidth(100 * uiScale);
      IntField("asteroid #", &mineAsteroid);
      mineAsteroid = std::clamp(mineAsteroid, 1, 64);
      const std::string rock = std::to_string(mineAsteroid);
      ImGui::SameLine();
      if (ImGui::Button("Scan")) say("/mine scan " + rock);
      ImGui::SameLine();
      if (ImGui::Button("Approach")) say("/mine approach " + rock);
      ImGui::SameLine();
      if (ImGui::Button("Lock beam")) say("/mine lock " + rock);
      ImGui::SameLine();
      if (ImGui::Button("Release")) say("/mine release");
      if (ImGui::Button("Refine ore")) say("/mine refine");
      ImGui::SameLine();
      if (ImGui::Button("Sell ore here")) say("/market sell ore");
      ServerPane(session, 10);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  // Must stay behind the tabs, since askSoon relies on it within the same frame. Begin may have
  // cleared *open when the close box was pressed, and then no further request goes out.
  if (now - jobsAskedAt > 30 && *open) ask();
  ImGui::End();
}

}  // namespace ui
