// The contacts, mail, crew and message monitor windows. Everything shown is copied from the world every frame; the
// player's actions become slash commands, binary commands and the mail record.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/Fields.h"
#include "ui/base/Label.h"
#include "ui/hud/WorldPanels.h"
#include "ui/panels/ConsoleLook.h"

namespace ui {

namespace {

constexpr ImVec4 kAmber(0.95f, 0.75f, 0.25f, 1.0f);
// Used for the relation of a contact whose wanted test in Contacts succeeds.
constexpr ImVec4 kWanted(1.0f, 0.3f, 0.3f, 1.0f);
constexpr std::size_t kContactRecord = 388;  // contact id and the 384 raw bytes
// Travels in the position word of the crew assignment request (223, first word 20), so a dismissal
// is an assignment with this value instead of a position code.
constexpr std::uint32_t kDismiss = 0xFFFFFFFFu;
// World coordinates are divided by 100 before the comparison, so the reach is 1200 coordinate
// units.
constexpr double kRecruitReach = 12.0;  // tiles
// At 16 bytes a line this caps the dump at 2048 bytes, which bounds the text drawn per frame
// however long a body is.
constexpr std::size_t kDumpLines = 128;

// The text goes in as an argument, not as the format, so a percent sign in it is shown as it
// stands.
void Grey(const char* text) { ImGui::TextDisabled("%s", text); }

// Copies text into a field of `size` bytes, cut at a whole character.
void CopyField(char* field, std::size_t size, std::string_view text) {
  // One byte is kept back for the terminator, so `size` must be at least 1; with 0 the subtraction
  // would wrap around.
  const std::size_t n = CutUtf8(text, size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// Server text for a typed command: every byte below 0x20 becomes a blank.
std::string Blanked(std::string_view text) {
  std::string out(text);
  // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character are 0x80 and
  // above, would compare as negative and would all be blanked without it.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

const char* RelationName(std::int32_t relation) {
  switch (relation) {
    case 100: return "ENEMY";
    case 1000: return "FRIEND";
    case 2000: return "TARGET";
    // Every code besides the three above, 0 and negative ones included, ends up here.
    default: return "neutral";
  }
}

struct Rank {
  std::uint32_t code;
  const char* name;
};

constexpr Rank kRanks[] = {
    {37, "Ensign"}, {950, "Recruit"}, {952, "Crewman"}, {2000, "Executive Officer"}, {3000, "Commanding Officer"},
};

// The rank's name, else its number written into `buf`.
const char* RankName(std::uint32_t code, char* buf, std::size_t size) {
  // Only exact codes match; 951 lies between two entries and is still shown as a number. The
  // result may point into `buf`, so the caller must keep that buffer alive while it uses the name.
  // Ten digits and the terminator need 11 bytes.
  for (const Rank& r : kRanks)
    if (r.code == code) return r.name;
  std::snprintf(buf, size, "%u", code);
  return buf;
}

// The name of a crew position code.
const char* PosName(std::int32_t code) {
  static constexpr const char* chiefs[8] = {
      "Chief Engineering Officer",    "Chief Science Officer",  "Chief Medical Officer",    "Chief Tactical Officer",
      "Chief Communications Officer", "Chief Security Officer", "Chief Operations Officer", "Chief Helm Officer",
  };
  static constexpr const char* off[8] = {
      "Engineering Officer",    "Science Officer",  "Medical Officer",    "Tactical Officer",
      "Communications Officer", "Security Officer", "Operations Officer", "Helm Officer",
  };
  // 107 the engineering crewman down to 101 operations, 100 able: the numbering of the ASSIGN AS list.
  static constexpr const char* crew[8] = {
      "Engineering Crewman",    "Science Crewman",  "Medical Crewman",    "Tactical Crewman",
      "Communications Crewman", "Security Crewman", "Operations Crewman", "Able Crewman",
  };
  // Single codes are settled first; the three ranges below then index their tables backwards from
  // the highest code.
  switch (code) {
    case 1: return "Passenger";
    case 10: return "VIP Passenger";
    case 20: return "Trainee";
    case 2000: return "Executive Officer";
    case 3000: return "Commanding Officer";
    default: break;
  }
  // The highest code is entry 0: 1007 gives the Chief Engineering Officer, 1004 gives index 3, the
  // Chief Tactical Officer, and 1000 gives index 7, the Chief Helm Officer. The range test keeps
  // the index within 0 to 7.
  if (code >= 1000 && code <= 1007) return chiefs[1007 - code];
  if (code >= 500 && code <= 507) return off[507 - code];
  // Same backward order, but the last entry differs from the officer tables: 100 gives index 7,
  // the Able Crewman, where 500 gives a helm officer.
  if (code >= 100 && code <= 107) return crew[107 - code];
  return "crew";
}

// One line of the hex dump: offset, 16 cells and the characters of the bytes at `at`.
void DumpLine(const std::vector<std::uint8_t>& body, std::size_t at) {
  // Four offset digits, two blanks, 16 cells of three characters, a blank, 16 characters and the
  // terminator come to 72 bytes. The largest offset Messages passes is 127 * 16 = 2032, so the
  // offset stays at four digits.
  char line[160];
  int n = std::snprintf(line, sizeof line, "%04zx  ", at);
  for (std::size_t i = 0; i < 16; ++i) {
    if (at + i < body.size())
      n += std::snprintf(line + n, sizeof line - n, "%02x ", body[at + i]);
    else
      n += std::snprintf(line + n, sizeof line - n, "   ");
  }
  line[n++] = ' ';
  for (std::size_t i = 0; i < 16 && at + i < body.size(); ++i) {
    const std::uint8_t b = body[at + i];
    // Only printable ASCII is copied; control bytes would break the line and bytes from 0x80 up
    // are not whole UTF-8 characters by themselves.
    line[n++] = b >= 32 && b <= 126 ? static_cast<char>(b) : '.';
  }
  line[n] = 0;
  ImGui::TextUnformatted(line);
}

}  // namespace

// Draws the contact list and turns clicks into requests: the buttons and Tell send slash commands
// through Say, while choosing a row sends a binary record. The name field links them, since both a
// chosen row and Tell write the name into it for the buttons above.
void WorldPanels::Contacts(net::Session& session, float scale, bool* open) {
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(560 * scale, 380 * scale), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Contacts", open)) {
    // The list and its serial are members, so they last from frame to frame and are handed back to
    // the world on each call.
    session.world.Contacts(contactList, contactSerial);
    const std::vector<net::World::Contact>& list = contactList;
    const std::uint32_t chosen = session.world.LastContactId();
    ImGui::SetNextItemWidth(180 * scale);
    ImGui::InputTextWithHint("##cname", "name", contactName, sizeof contactName);
    ImGui::SameLine();
    if (ImGui::Button("ADD FRIEND")) session.Say(std::string("/friend ") + contactName, -1);
    ImGui::SameLine();
    if (ImGui::Button("ADD ENEMY")) session.Say(std::string("/enemy ") + contactName, -1);
    ImGui::SameLine();
    if (ImGui::Button("REMOVE")) session.Say(std::string("/contact remove ") + contactName, -1);
    ImGui::SameLine();
    if (ImGui::Button("LIST")) session.Say("/contact list", -1);

    const ImGuiTableFlags flags =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInner | ImGuiTableFlags_BordersOuter | ImGuiTableFlags_ScrollY;
    // The negative height leaves 34 scaled pixels below the table for the grey line of help.
    if (ImGui::BeginTable("contacts", 5, flags, ImVec2(0, -34 * scale))) {
      ImGui::TableSetupColumn("Name");
      ImGui::TableSetupColumn("Relation");
      ImGui::TableSetupColumn("Last location");
      ImGui::TableSetupColumn("Met");
      ImGui::TableSetupColumn("");
      ImGui::TableHeadersRow();
      for (std::size_t i = 0; i < list.size(); ++i) {
        const net::World::Contact& c = list[i];
        const std::string& before = c.texts[0];
        const std::string& name = c.texts[1];
        // Each row has a button labelled Tell; the row index on the id stack keeps their ImGui ids
        // apart. It needs the PopID at the end of the row.
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The blank after the first text appears only when that text is not empty, so "", "Ann"
        // and "Lee" give "Ann Lee" without a leading blank.
        const char* label =
            LabelF("contact", "%s%s%s %s", before.c_str(), before.empty() ? "" : " ", name.c_str(), c.texts[2].c_str());
        // The row's selectable covers all columns; AllowOverlap lets the Tell button drawn later
        // on top of it still receive its clicks.
        if (ImGui::Selectable(label, c.id == chosen,
                              ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap)) {
          // The record starts as zeros. Bytes 0 to 3 take the id with its low byte first, so
          // 0x01020304 is stored as 04 03 02 01, and the raw bytes follow from offset 4. The raw
          // bytes must not exceed 384 or the copy would run past the record.
          std::vector<std::uint8_t> rec(kContactRecord, 0);
          for (int i = 0; i < 4; ++i) rec[i] = static_cast<std::uint8_t>(c.id >> (8 * i));
          std::memcpy(rec.data() + 4, c.raw.data(), c.raw.size());
          session.RawBytes(263, std::move(rec));
          // The name came from the server and may later be sent as part of a slash command, so
          // control characters are blanked before it enters the field.
          CopyField(contactName, sizeof contactName, Blanked(name));
        }
        ImGui::TableNextColumn();
        const char* relation = RelationName(c.w224);
        // The unsigned comparison makes 65536 and above count as wanted, and negative values as
        // well, since they turn into large unsigned numbers; 65535 does not count.
        if (static_cast<std::uint32_t>(c.w220) >= 0x10000u)
          ImGui::TextColored(kWanted, "%s (wanted)", relation);
        else
          ImGui::TextUnformatted(relation);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(c.texts[3].c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(c.texts[4].c_str());
        ImGui::TableNextColumn();
        if (ImGui::SmallButton("Tell")) {
          // Only the middle text goes into the command, without the texts shown before and after
          // it in the row.
          const std::string who = Blanked(name);
          CopyField(contactName, sizeof contactName, who);
          session.Say("/tell " + who + " hello", -1);
        }
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
    Grey("Who Is Online (Z) adds people here; the server keeps the list and shows who is online.");
  }
  ImGui::End();
  PopConsoleLook();
}

// Shows the mail headers on the left, the chosen message and the form for a new one on the right.
// Clicking a header only records its id and requests the message; the text appears in a later
// frame, once the world holds the message with that id.
void WorldPanels::Mail(net::Session& session, float scale, bool* open) {
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(620 * scale, 420 * scale), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("CommNet mail", open)) {
    const std::uint32_t own = session.world.OwnId();
    if (ImGui::Button("REFRESH")) session.Raw(304, {own, 1, 0});
    ImGui::SameLine();
    if (ImGui::Button("DELETE ALL")) {
      // The deletion goes out before the request for the list, so that the list asked for is the
      // one after the deletion.
      session.Raw(308, {own, 0, 0});
      session.Raw(304, {own, 1, 0});
    }
    const net::World::MailBox box = session.world.Mail();
    const net::World::MailMsg msg = session.world.MailRead();

    ImGui::BeginChild("##list", ImVec2(260 * scale, 0), ImGuiChildFlags_Borders);
    if (box.headers.empty()) Grey("No mail (press REFRESH).");
    for (std::size_t i = 0; i < box.headers.size(); ++i) {
      const net::World::MailHdr& h = box.headers[i];
      ImGui::PushID(static_cast<int>(i));
      // A header whose flag is 0 gets a star; the others get two blanks in its place.
      const char* label = LabelF("mail", "%s%s  - %s", h.flag ? "  " : "* ", h.subject.c_str(), h.sender.c_str());
      if (ImGui::Selectable(label, h.id == mailSel)) {
        mailSel = h.id;
        session.Raw(305, {own, h.id, 0});
      }
      ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::SameLine();

    ImGui::BeginChild("##read", ImVec2(0, 0), ImGuiChildFlags_Borders);
    // The message held by the world may still be the one read before. Comparing its id with the
    // chosen one keeps the old text from appearing under a new choice, and serial 0 shows nothing.
    if (msg.serial != 0 && msg.w8 == mailSel) {
      ImGui::TextColored(kAmber, "%s", msg.subject.c_str());
      ImGui::Text("From %s (%u)", msg.sender.c_str(), msg.w12);
      ImGui::Separator();
      ImGui::PushTextWrapPos(0.0f);
      // Passing both ends draws the body by its length and without format handling, so percent
      // signs in a letter are harmless.
      ImGui::TextUnformatted(msg.body.data(), msg.body.data() + msg.body.size());
      ImGui::PopTextWrapPos();
      ImGui::Separator();
      if (ImGui::Button("REPLY")) {
        // The recipient field takes an avatar id in digits, so the reply uses the sender's number
        // and not the name shown above.
        std::snprintf(mailTo, sizeof mailTo, "%u", msg.w12);
        CopyField(mailSubject, sizeof mailSubject, "Re: " + msg.subject);
      }
      ImGui::SameLine();
      if (ImGui::Button("DELETE")) {
        session.Raw(307, {own, msg.w8, 0});
        // Clearing the choice hides the deleted message at once, although the world may still hold
        // its text; the list is then requested anew.
        mailSel = 0;
        session.Raw(304, {own, 1, 0});
      }
    }
    ImGui::SeparatorText("New message");
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##to", "to (avatar id)", mailTo, sizeof mailTo, ImGuiInputTextFlags_CallbackCharFilter,
                             DigitsOnly);
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##subj", "subject", mailSubject, sizeof mailSubject);
    ImGui::InputTextMultiline("##body", mailBody, sizeof mailBody, ImVec2(-FLT_MIN, 90 * scale));
    if (ImGui::Button("SEND")) {
      // An empty recipient field counts as 0 and nothing is sent. After sending, only the body is
      // cleared, so the recipient and subject stay for another letter.
      const std::uint32_t to = NumberOf(mailTo);
      if (to != 0) {
        const net::SessionSnapshot snap = session.Get();
        session.MailSend(own, to, snap.info.name, mailSubject, mailBody);
        mailBody[0] = 0;
      }
    }
    ImGui::SameLine();
    Grey("Avatar ids: Who Is Online (Z) / Contacts.");
    ImGui::EndChild();
  }
  ImGui::End();
  PopConsoleLook();
}

// Shows the roster and sends crew requests. The ship id worked out at the top serves ROSTER and
// ASSIGN AS, and the person picked in the list serves INVITE and ASSIGN AS; these do nothing, or
// fall back to a slash command, while the value they need is 0.
void WorldPanels::Crew(net::Session& session, float scale, bool* open) {
  struct Pos {
    const char* label;
    std::uint32_t code;
  };
  static constexpr Pos pos[8] = {
      {"Commanding Officer", 3000},
      {"Executive Officer", 2000},
      {"Chief Engineering Officer", 1007},
      {"Engineering Officer", 507},
      {"Engineering Crewman", 107},
      {"Able Crewman", 100},
      {"Passenger", 1},
      {"Trainee", 20},
  };
  // Being static, the choice outlives the frame and is shared by all WorldPanels objects; the
  // preview below is looked up from it anew each frame.
  static std::uint32_t pick = 0;  // the person chosen in the list, 0 none

  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(620 * scale, 420 * scale), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Crew roster & recruiting", open)) {
    net::World& world = session.world;
    const net::SpaceInfo& space = session.view.Space();
    const net::World::Roster roster = world.CrewRoster();
    const net::World::Recruit recruit = world.RecruitState();
    // A typed id goes before the player's own ship: "412" gives 412, an empty field gives
    // space.ownShip. The result is 0 when neither is known.
    const std::uint32_t ship = shipIdText[0] ? NumberOf(shipIdText) : space.ownShip;

    char hint[16] = "ship id";
    // The hint shows the id that an empty field stands for, as long as the own ship is known.
    if (space.ownShip != 0) std::snprintf(hint, sizeof hint, "%u", space.ownShip);
    ImGui::SetNextItemWidth(100 * scale);
    ImGui::InputTextWithHint("ship id", hint, shipIdText, sizeof shipIdText, ImGuiInputTextFlags_CallbackCharFilter,
                             DigitsOnly);
    ImGui::SameLine();
    if (ImGui::Button("ROSTER")) {
      if (ship != 0)
        session.Raw(223, {19, ship, 0, 0});
      else
        session.Say("/crew", -1);
    }
    ImGui::SameLine();
    if (ImGui::Button("/crew")) session.Say("/crew", -1);
    ImGui::SameLine();
    if (ImGui::Button("/myships")) session.Say("/myships", -1);

    if (recruit.invited) {
      ImGui::TextColored(kAmber, "%s invites you to join the crew of the %s", recruit.inviter.c_str(),
                         recruit.ship.c_str());
      if (ImGui::Button("ACCEPT")) {
        // Accepting sends the answer and then removes the invitation locally, so the buttons
        // vanish without waiting for the server. Declining only removes it and sends nothing.
        session.Raw(358, {1});
        world.ClearInvite();
      }
      ImGui::SameLine();
      if (ImGui::Button("Decline")) world.ClearInvite();
    }

    ImGui::SeparatorText("Recruit (captains): select a person, then INVITE");
    const net::SessionSnapshot snap = session.Get();
    if (ImGui::Button("CAN I RECRUIT?")) session.Raw(356, {world.OwnId(), snap.info.planet});
    ImGui::SameLine();
    Grey(recruit.same ? "recruit button enabled" : "(ask the server)");

    const std::vector<net::DrawObject>& objects = session.view.Objects();
    // Stays "nobody" when the picked person is not among the current objects. Otherwise it points
    // into an object's name, so it is used only within this frame.
    const char* preview = "nobody";
    for (const net::DrawObject& o : objects)
      if (o.id == pick) preview = o.name.c_str();
    ImGui::SetNextItemWidth(240 * scale);
    if (ImGui::BeginCombo("person", Whole(preview))) {
      for (std::size_t i = 0; i < objects.size(); ++i) {
        const net::DrawObject& o = objects[i];
        // Offers only objects of kind 5 other than the player's own.
        if (o.kind != 5 || o.own) continue;
        const double dx = static_cast<double>(o.x) - snap.info.x;
        const double dz = static_cast<double>(o.z) - snap.info.z;
        // Distance is measured over x and z alone, so height does not count. Offsets of 900 and
        // 700 give about 1140, or 11.4 tiles, and the person is listed; 900 and 800 give about
        // 12.04 and the person is left out.
        if (std::sqrt(dx * dx + dz * dz) / 100.0 > kRecruitReach) continue;
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(Label(o.name, "person"), o.id == pick)) pick = o.id;
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (ImGui::Button("INVITE") && pick != 0) session.Raw(357, {pick});
    ImGui::SameLine();
    if (ImGui::Button("ASSIGN AS") && pick != 0 && ship != 0) {
      // An index outside the table falls back to entry 0, so the lookup below stays within the
      // eight positions.
      const int at = assignPos >= 0 && assignPos < 8 ? assignPos : 0;
      session.Raw(223, {20, ship, pick, pos[at].code});
    }
    ImGui::SameLine();
    const char* labels[8];
    // The combo takes a plain array of strings, so the labels are gathered from the table; its
    // index therefore matches the table's and can be used for the code.
    for (int i = 0; i < 8; ++i) labels[i] = pos[i].label;
    ImGui::SetNextItemWidth(180 * scale);
    ImGui::Combo("##pos", &assignPos, labels, 8);

    ImGui::SeparatorText("Roster");
    if (roster.rows.empty()) Grey("No roster yet (ROSTER needs your ship id; /crew lists it in chat).");
    const ImGuiTableFlags flags =
        ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInner | ImGuiTableFlags_BordersOuter | ImGuiTableFlags_ScrollY;
    if (ImGui::BeginTable("roster", 5, flags)) {
      ImGui::TableSetupColumn("Name");
      ImGui::TableSetupColumn("Rank");
      ImGui::TableSetupColumn("Position");
      ImGui::TableSetupColumn("Aboard");
      ImGui::TableSetupColumn("");
      ImGui::TableHeadersRow();
      // The ship id that came with the roster goes first, so Dismiss still addresses the ship
      // whose crew is listed after another id is typed above. The typed or own ship serves only
      // when the roster carries 0.
      const std::uint32_t rosterShip = roster.header != 0 ? roster.header : ship;
      for (std::size_t i = 0; i < roster.rows.size(); ++i) {
        const net::World::CrewRow& r = roster.rows[i];
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        const char* name = LabelF("crew", "%s %s", r.first.c_str(), r.second.c_str());
        const int row = static_cast<int>(i);
        if (ImGui::Selectable(name, row == rosterRow,
                              ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap))
          rosterRow = row;
        ImGui::TableNextColumn();
        // RankName may return this buffer, so it has to last until the text is drawn on the next
        // line.
        char number[16];
        ImGui::TextUnformatted(RankName(r.number, number, sizeof number));
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(PosName(r.v48));
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(r.v52 != 0 ? "ONBOARD" : "ABSENT");
        ImGui::TableNextColumn();
        if (ImGui::SmallButton("Dismiss")) session.Raw(223, {20, rosterShip, r.id, kDismiss});
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
  }
  ImGui::End();
  PopConsoleLook();
}

// Lists the message ids seen with their counts and greatest lengths, and dumps the last body of
// the chosen one. Rows and body are kept in members between frames; the result of InspectorRows
// decides when the body is fetched again.
void WorldPanels::Messages(net::Session& session, float scale, bool* open) {
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(700 * scale, 460 * scale), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Messages from the server  (developer)", open)) {
    const bool moved = session.world.InspectorRows(msgRows, msgSerial);
    const std::map<std::uint32_t, net::World::MsgRec>& seen = msgRows;
    ImGui::Checkbox("only undecoded", &onlyUndecoded);
    ImGui::SameLine();
    ImGui::TextDisabled("%zu ids seen; undecoded ones are what the new client still ignores", seen.size());

    ImGui::BeginChild("##ids", ImVec2(230 * scale, 0), ImGuiChildFlags_Borders);
    if (ImGui::BeginTable("ids", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
      ImGui::TableSetupColumn("id");
      ImGui::TableSetupColumn("n");
      ImGui::TableSetupColumn("max");
      ImGui::TableHeadersRow();
      for (const auto& [id, rec] : seen) {
        // The filter hides rows only; a chosen id that becomes hidden keeps its dump on the right.
        if (onlyUndecoded && rec.decoded) continue;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        char label[24];
        std::snprintf(label, sizeof label, "0x%03x%s", id, rec.decoded ? "" : " ?");
        if (ImGui::Selectable(label, id == msgSel, ImGuiSelectableFlags_SpanAllColumns)) msgSel = id;
        ImGui::TableNextColumn();
        ImGui::Text("%u", rec.count);
        ImGui::TableNextColumn();
        ImGui::Text("%u", rec.longest);
      }
      ImGui::EndTable();
    }
    ImGui::EndChild();
    ImGui::SameLine();

    ImGui::BeginChild("##hex", ImVec2(0, 0), ImGuiChildFlags_Borders);
    const auto it = seen.find(msgSel);
    if (it != seen.end()) {
      const net::World::MsgRec& rec = it->second;
      // The body is fetched only when the rows moved or another id was chosen. msgBodyOf remembers
      // whose body is held; without it a new choice would show the former id's bytes until the
      // rows next moved.
      if (moved || msgBodyOf != msgSel) {
        msgBody = session.world.InspectorBody(msgSel);
        msgBodyOf = msgSel;
      }
      ImGui::Text("0x%03x: %u received, last body %zu bytes%s", it->first, rec.count, msgBody.size(),
                  rec.decoded ? " (decoded)" : " (NOT decoded - a gap to fill)");
      // A body of 20 bytes gives two lines, at offsets 0 and 16, and an empty one gives none. The
      // heading above states the full size even when the line limit cuts the dump.
      for (std::size_t line = 0; line < kDumpLines && 16 * line < msgBody.size(); ++line) DumpLine(msgBody, 16 * line);
    } else {
      Grey("Pick an id. Last body shown as hex + ASCII.");
    }
    ImGui::EndChild();
  }
  // ImGui wants End for every Begin, even when Begin returned false for a collapsed window, so
  // this and the matching look removal stand outside the condition.
  ImGui::End();
  PopConsoleLook();
}

}  // namespace ui
