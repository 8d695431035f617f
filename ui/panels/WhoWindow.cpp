// The who-is-online and factions window: the online list page by page with the friend, enemy and tell shortcuts,
// the chat commands of the own faction, and the faction record with its officers, members, management commands,
// invitations and a member's dossier.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/Label.h"
#include "ui/panels/CharWindows.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/GearJobs.h"

namespace ui {

namespace {

constexpr int kPage = 30;  // players per online page
// Seconds, counted from the last request of either kind, so a manual Refresh or a page turn puts
// off the next automatic one.
constexpr double kOnlineEvery = 15.0;
// Seconds between requests for the faction record while the Officers tab is drawn. The Refresh
// button there does not shift this timer.
constexpr double kFactionEvery = 10.0;
// The size of a full member page; a page with fewer rows is taken as the last one.
constexpr std::size_t kMemberPage = 20;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // -1 on the wire

const ImVec4 kInvite(1.0f, 0.8f, 0.2f, 1.0f);

// What the window keeps for the whole run.
struct Kept {
  double asked = -100;  // interface clock of the last online list request
  // Offset of the first listed player, moved in steps of kPage.
  std::int32_t first = 0;
  // The id of the selected player, 0 for none. Holding the id and not the row keeps the selection
  // on the same player when a new list orders the rows differently.
  std::int32_t whoSel = 0;
  char joinF[32] = "alliance";
  bool init = false;
  double nextRefresh = 0;
  // The faction whose members were last requested automatically, so that request goes out once per
  // change and not once per frame.
  std::int32_t askedFid = 0;
  std::int32_t memPage = 0;
  // Row of the selected member, used together with selId: the actions need both to agree with the
  // page on show.
  std::int32_t selM = -1;
  std::int32_t selId = 0;
  std::int32_t apPos = 1;
  std::int32_t medal = 0;
  std::int32_t pick = -1;
};
Kept kept;

// Keeps the bit pattern, so an id above the signed range survives being stored as an int32:
// 3000000000 is held as -1294967296 and comes back as 3000000000.
std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The list requests in this window go through here, so sending one and restarting its timer cannot
// drift apart.
void AskOnline(net::Session& session, double now) {
  session.Raw(337, {U(kept.first)});
  kept.asked = now;
}

void Online(net::Session& session, double now) {
  Kept& k = kept;
  const net::World::OnlinePage page = session.world.Online();
  ImGui::Text("Online now: %u    Today: %u", page.w3544, page.w3548);
  ImGui::SameLine();
  if (ImGui::SmallButton("Refresh")) AskOnline(session, now);

  ImGui::BeginDisabled(k.first == 0);
  if (ImGui::SmallButton("< Prev")) {
    k.first = k.first < kPage ? 0 : k.first - kPage;
    AskOnline(session, now);
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  // Widened to 64 bits so the sum cannot overflow and the comparison stays signed. With 60 players
  // online, offset 0 gives 30 and allows a step, while offset 30 gives 60 and ends the paging.
  ImGui::BeginDisabled(static_cast<std::int64_t>(k.first) + kPage >= static_cast<std::int64_t>(page.w3544));
  if (ImGui::SmallButton("Next >")) {
    k.first += kPage;
    AskOnline(session, now);
  }
  ImGui::EndDisabled();

  // Points into the local page, so it holds for this call only. It stays null when the selected
  // player is not on this page, which leaves the word empty and the three buttons disabled.
  const net::World::OnlineRow* sel = nullptr;
  for (const net::World::OnlineRow& r : page.rows)
    if (k.whoSel != 0 && r.id == U(k.whoSel)) sel = &r;
  const std::string word = sel ? FirstWord(sel->name) : std::string();
  ImGui::BeginDisabled(word.empty());
  if (ImGui::SmallButton("Add friend")) session.Say("/friend " + word, -1);
  ImGui::SameLine();
  if (ImGui::SmallButton("Add enemy")) session.Say("/enemy " + word, -1);
  ImGui::SameLine();
  if (ImGui::SmallButton("Tell")) session.Say("/tell " + word + " hello", -1);
  ImGui::EndDisabled();
  ImGui::SameLine();
  // A word that is not empty implies a found row, so sel is not read while null.
  ImGui::TextDisabled("%s", word.empty() ? "click a name" : sel->name.c_str());

  const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerV;
  if (ImGui::BeginTable("who", 3, flags, ImVec2(0, 0))) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Name");
    ImGui::TableSetupColumn("Where");
    ImGui::TableSetupColumn("Online since");
    ImGui::TableHeadersRow();
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
      const net::World::OnlineRow& r = page.rows[i];
      ImGui::PushID(static_cast<int>(i));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      if (ImGui::Selectable(Label(r.name, "who"), r.id == U(k.whoSel), ImGuiSelectableFlags_SpanAllColumns))
        k.whoSel = static_cast<std::int32_t>(r.id);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(r.shortText.c_str());
      ImGui::TableNextColumn();
      // The temporary string from ClockOf lives until the call ends, long enough for its c_str.
      ImGui::TextUnformatted(r.number == 0 ? "-" : ClockOf(r.number).c_str());
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
}

void Faction(net::Session& session, float s) {
  Kept& k = kept;
  ImGui::TextDisabled("The server answers in the chat window.");
  if (ImGui::Button("My faction, rank and pay (/faction)")) session.Say("/faction", -1);
  ImGui::SetNextItemWidth(160 * s);
  ImGui::InputText("##jf", k.joinF, sizeof k.joinF);
  ImGui::SameLine();
  if (ImGui::Button("Join (/join)")) session.Say(std::string("/join ") + k.joinF, -1);
  // TextDisabled does not wrap by itself; a wrap position of 0 makes it break at the window's
  // edge.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextDisabled(
      "Non-major factions can only switch to other non-major ones. Pay arrives every online hour; rank comes from "
      "mission XP.");
  ImGui::PopTextWrapPos();
}

// The member list, its paging and the actions on the selected member.
void Members(net::Session& session, float s, std::uint32_t fid) {
  Kept& k = kept;
  const net::World::FacMembers page = session.world.FactionMembers();
  ImGui::TextDisabled("Members (click to select, double-click for the dossier)");
  if (ImGui::SmallButton("< Prev") && k.memPage > 0) {
    --k.memPage;
    session.Raw(278, {4, fid, 0, U(k.memPage)});
  }
  ImGui::SameLine();
  ImGui::Text("Page %d", k.memPage + 1);
  ImGui::SameLine();
  // The button is drawn first and the row count tested after it, so a click on a short page does
  // nothing.
  if (ImGui::SmallButton("Next >") && page.rows.size() == kMemberPage) {
    ++k.memPage;
    session.FacMembersPage(fid, U(k.memPage));
  }

  if (ImGui::BeginChild("facmem", ImVec2(0, 150 * s), ImGuiChildFlags_Borders)) {
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
      const net::World::FacMember& m = page.rows[i];
      const char* label =
          LabelF("member", "%s %s  [%s]  (%u)", m.w4 ? "*" : " ", m.fullName.c_str(), m.name.c_str(), m.id);
      ImGui::PushID(static_cast<int>(i));
      // The flag makes the Selectable report the second click as well. The first click of a pair
      // selects the member and the second requests the dossier.
      if (ImGui::Selectable(label, static_cast<std::int32_t>(i) == k.selM, ImGuiSelectableFlags_AllowDoubleClick)) {
        k.selM = static_cast<std::int32_t>(i);
        k.selId = static_cast<std::int32_t>(m.id);
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) session.Raw(278, {29, m.id});
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();

  // A new page can put somebody else in the selected row. Checking the row against the remembered
  // id switches the actions off then, instead of aiming them at a member who is no longer shown
  // there. The bounds come first because they guard the index.
  const bool valid = k.selM >= 0 && static_cast<std::size_t>(k.selM) < page.rows.size() &&
                     page.rows[static_cast<std::size_t>(k.selM)].id == U(k.selId);
  const std::uint32_t id = U(k.selId);
  ImGui::BeginDisabled(!valid);
  if (ImGui::Button("Make leader")) session.Raw(278, {14, fid, id, 0});
  ImGui::SameLine();
  ImGui::SetNextItemWidth(60 * s);
  // AlwaysClamp also holds for numbers typed in with Ctrl+click, so the position sent stays within
  // 1 to 5.
  ImGui::SliderInt("##pos", &k.apPos, 1, 5, "%d", ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  if (ImGui::Button("Appoint to position")) session.Raw(278, {16, fid, id, U(k.apPos)});
  ImGui::SameLine();
  if (ImGui::Button("Remove officer")) session.Raw(278, {17, fid, id, 0});
  if (ImGui::Button("Remove member")) session.Raw(278, {22, fid, id, kNone});
  ImGui::SameLine();
  if (ImGui::Button("Dossier")) session.Raw(278, {29, id});
  ImGui::SameLine();
  if (ImGui::Button("Demote")) session.Raw(289, {id, 3});
  ImGui::SameLine();
  if (ImGui::Button("Reprimand")) session.Raw(289, {id, 0});
  ImGui::SameLine();
  if (ImGui::Button("Recommend / promote")) session.Raw(285, {id, 0});
  ImGui::SetNextItemWidth(70 * s);
  ImGui::SliderInt("##medal", &k.medal, 0, 31, "%d", ImGuiSliderFlags_AlwaysClamp);
  ImGui::SameLine();
  if (ImGui::Button("Decorate (medal #)")) session.Raw(284, {id, U(k.medal)});
  ImGui::EndDisabled();
}

void Dossier(net::Session& session) {
  const net::World::FacDossier d = session.world.Dossier();
  // Slot 0 means there is no dossier to show.
  if (d.slot == 0) return;
  ImGui::Separator();
  ImGui::Text("Dossier of %u", d.slot);
  ImGui::PushTextWrapPos(0.0f);
  // The place in the list decides the heading: 0 to 3 are recommendations, 4 to 6 reprimands and
  // the rest demotions. Empty entries are skipped without moving the others, as the index keeps
  // counting.
  for (std::size_t i = 0; i < d.texts.size(); ++i) {
    if (d.texts[i].empty()) continue;
    if (i < 4)
      ImGui::Text("Recommended by: %s", d.texts[i].c_str());
    else if (i < 7)
      ImGui::Text("Reprimand: %s", d.texts[i].c_str());
    else
      ImGui::Text("Demoted by: %s", d.texts[i].c_str());
  }
  ImGui::PopTextWrapPos();
}

void Officers(net::Session& session, float s, double now) {
  Kept& k = kept;
  // The flag makes the first frame ask without waiting for the timer. Setting nextRefresh to 0, as
  // the two invitation buttons do, brings the next request forward to the following frame.
  if (!k.init || now > k.nextRefresh) {
    k.init = true;
    k.nextRefresh = now + kFactionEvery;
    session.Raw(278, {1});
  }
  const net::World::FacRec own = session.world.Faction(0);
  const net::World::FacRec invite = session.world.Faction(3);
  const std::uint32_t fid = own.w8;
  // Asks for the first member page once the record is valid and its faction differs from the one
  // last asked for. Moving from faction 7 to 9 triggers one request, and later frames with 9
  // trigger none.
  if (own.valid && fid != U(k.askedFid)) {
    k.askedFid = static_cast<std::int32_t>(fid);
    session.Raw(278, {4, fid, 0, 0});
  }

  if (invite.valid) {
    ImGui::TextColored(kInvite, "Invitation: %s", invite.name.c_str());
    ImGui::SameLine();
    if (ImGui::Button("ACCEPT")) {
      session.Raw(278, {12, invite.w8});
      k.nextRefresh = 0;
    }
    ImGui::SameLine();
    if (ImGui::Button("DECLINE")) {
      session.Raw(278, {13, invite.w8});
      k.nextRefresh = 0;
    }
  }

  if (!own.valid) {
    ImGui::TextDisabled("Waiting for the faction record...");
  } else {
    ImGui::Text("%s", own.name.c_str());
    ImGui::SameLine();
    if (ImGui::SmallButton("Refresh")) {
      session.Raw(278, {1});
      session.Raw(278, {4, fid, 0, 0});
    }
    ImGui::Separator();
    const std::string& leader = own.shorts[15];
    ImGui::Text("%s: %s", leader.empty() ? "Leader" : leader.c_str(), own.w296 == 0 ? "(vacant)" : own.text2.c_str());
    for (std::size_t i = 0; i < own.words.size(); ++i) {
      // Titles run backwards from the leader's at 15: officer 0 takes shorts[14], officer 1 takes
      // shorts[13]. The list of officers must therefore hold no more than 15 entries.
      const std::string& title = own.shorts[14 - i];
      ImGui::Text("%s: %s", title.empty() ? "Officer" : title.c_str(),
                  own.words[i] == 0 ? "(vacant)" : own.texts[i].c_str());
    }
    ImGui::Separator();
    Members(session, s, fid);
    Dossier(session);
  }

  ImGui::Separator();
  const net::World::OnlinePage page = session.world.Online();
  ImGui::TextDisabled("Invite a player (online list)");
  if (ImGui::BeginChild("offpick", ImVec2(0, 90 * s), ImGuiChildFlags_Borders)) {
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
      const char* label = LabelF("pick", "%s  (%u)", page.rows[i].name.c_str(), page.rows[i].id);
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(label, static_cast<std::int32_t>(i) == k.pick)) k.pick = static_cast<std::int32_t>(i);
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  // Tested again each frame because a newer online list may be shorter than the picked row.
  const bool picked = k.pick >= 0 && static_cast<std::size_t>(k.pick) < page.rows.size();
  // The invitation carries fid from the own record, so it also waits for that record to be valid.
  ImGui::BeginDisabled(!picked || !own.valid);
  if (ImGui::Button("Invite to my faction") && picked)
    session.Raw(278, {18, fid, page.rows[static_cast<std::size_t>(k.pick)].id, kNone});
  ImGui::EndDisabled();
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextDisabled(
      "The server checks your rights and answers in the chat. Chat fallbacks: /officers /finvite /fleader.");
  ImGui::PopTextWrapPos();
}

}  // namespace

// Cuts at the first space for commands that take a single word: "Mira Voss" out of CommandSafe
// gives "Mira". With no space, find returns npos and the whole text stays; a leading space gives
// an empty word, which the Online tab treats as no selection.
std::string FirstWord(const std::string& name) {
  const std::string safe = CommandSafe(name);
  return safe.substr(0, safe.find(' '));
}

// Gives hours and minutes in the computer's own time zone. localtime_r fills the local tm and not
// a shared buffer, and a time it cannot convert comes back as "--:--".
std::string ClockOf(std::int64_t unixSeconds) {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  char out[16];
  if (!localtime_r(&t, &tm) || std::strftime(out, sizeof out, "%H:%M", &tm) == 0) return "--:--";
  return out;
}

// Going back to the defaults drops selections and pages, and also sets asked to -100 and init to
// false, so both lists are requested again as soon as they are drawn.
void ResetWho() { kept = Kept{}; }

void GamePanels::Who(net::Session& session, float uiScale, bool* open) {
  ImGui::SetNextWindowSize(ImVec2(460 * uiScale, 480 * uiScale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Who is online / Factions (Z)", open)) {
    ImGui::End();
    return;
  }
  const double now = ImGui::GetTime();
  // Stands before the tabs because the Officers tab uses the same online list for its invitations,
  // so it has to be refreshed whichever tab is open. The starting value of -100 makes the first
  // frame ask at once.
  if (now - kept.asked > kOnlineEvery) AskOnline(session, now);

  if (ImGui::BeginTabBar("whotabs")) {
    if (ImGui::BeginTabItem("Online")) {
      Online(session, now);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Faction")) {
      Faction(session, uiScale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Officers")) {
      Officers(session, uiScale, now);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

}  // namespace ui
