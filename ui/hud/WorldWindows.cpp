// The small in-world windows: the data pad, the emote list, the household terminal, the door keypad and the
// teaching window.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/Fields.h"
#include "ui/hud/WorldPanels.h"
#include "ui/panels/ConsoleLook.h"

namespace ui {

namespace {

// Draws five small windows with ImGui and turns their buttons into chat lines or numbered messages
// on the session. Each method runs once per frame, takes a copy of the world's record, draws from
// it and sends at the moment a button is pressed. DataPad, Keypad and Teach return early unless
// their record is open or active, while Emotes and House draw whenever they are called and hand
// the caller's open flag to ImGui. Text and colours being edited live outside the record and are
// refilled only when its serial changes, so typing survives from frame to frame. Longer messages
// are built as zeroed byte blocks with PutWord.
struct Act {
  std::uint32_t code;
  const char* label;
};

// Each entry is both the button's label and, between asterisks, the line that is said. Labels act
// as ImGui IDs, so they must differ from each other.
constexpr const char* kSay[15] = {"waves",  "bows",   "salutes", "nods",      "shakes their head",
                                  "laughs", "smiles", "sighs",   "cheers",    "applauds",
                                  "shrugs", "points", "dances",  "sits down", "stands up"};

constexpr Act kActs[10] = {
    {2011, "Belch  Alt+B"}, {2012, "Flatulate  Alt+F"}, {2013, "Sparkle"}, {2017, "Pose A"},     {2025, "Pose B"},
    {2026, "Pose C"},       {2028, "Pose D"},           {2031, "Whoosh"},  {2018, "Red sparks"}, {2015, "Flash"},
};

// The lesson skills by index (the teaching messages' own numbering).
constexpr const char* kSkillNames[26] = {
    "Cooking",
    "Hand to Hand Unarmed",
    "Hand to Hand Armed",
    "Marksmanship",
    "Communication Systems Tech",
    "Computer Systems Tech",
    "Astrogation",
    "Engineering",
    "Weapons Systems Tech",
    "Fabrication",
    "Reverse Engineering",
    "Science",
    "Medical Technology",
    "Surgery",
    "Pilot",
    "Spoken Language",
    "Starship Tactics",
    "Leadership",
    "Negotiation",
    "Driving",
    "Sensor Operation",
    "Resource Harvesting",
    "Outdoor Survival",
    "Stealth",
    "Teaching",
    "Tracking",
};

// The closing zero is included, so the text itself can be at most 7167 bytes long.
constexpr std::size_t kPadCap = sizeof(WorldPanels::padText);  // bytes of the pad text on the wire
constexpr std::size_t kHouseRecord = 648;

void Grey(const char* text) { ImGui::TextDisabled("%s", text); }

// Writes v with its lowest byte first, whatever the machine's own order: 0x0102 becomes 02 01 00
// 00. The caller must have sized b to at least at + 4 bytes, as nothing is checked here.
void PutWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A colour word 0x00RRGGBB into three floats and back (a channel outside 0..1, or NaN, is clamped first).
void ColourIn(std::uint32_t word, float* rgb) {
  // Red sits in bits 16 to 23, so the shift falls 16, 8, 0. The word 0x00FF8000 gives 1.0, about
  // 0.502 and 0.0.
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((word >> (16 - 8 * i)) & 0xFF) / 255.0f;
}
std::uint32_t ColourOut(const float* rgb) {
  std::uint32_t word = 0;
  for (int i = 0; i < 3; ++i) {
    const float v = rgb[i] * 255.0f;
    // The range is tested before the cast because converting NaN or an oversized float to int is
    // undefined; NaN fails both tests and becomes 0. The fraction is cut off, not rounded: 0.5
    // gives 127.5 and then 127.
    const int byte = v >= 255.0f ? 255 : v > 0.0f ? static_cast<int>(v) : 0;
    word |= static_cast<std::uint32_t>(byte) << (16 - 8 * i);
  }
  return word;
}

// Message 265: the operation word and the 648-byte residence record.
std::vector<std::uint8_t> HouseOp(std::uint32_t op, std::uint32_t residence) {
  // The record starts at byte 8, so the residence number is its first word and a record offset
  // needs 8 added to it. Bytes 4 to 7 and the rest of the record stay zero unless the caller fills
  // them; the whole message is 656 bytes.
  std::vector<std::uint8_t> b(8 + kHouseRecord, 0);
  PutWord(b, 0, op);
  PutWord(b, 8, residence);
  return b;
}

}  // namespace

void WorldPanels::DataPad(net::Session& session, float scale) {
  const net::World::DataPadText pad = session.world.DataPad();
  if (!pad.open) return;
  // Copied once per record: doing it on each frame would wipe out what the player is typing. A new
  // record does replace unsaved edits.
  if (pad.serial != padSeq) {
    padSeq = pad.serial;
    // The limit leaves one byte of padText for the closing zero.
    const std::size_t n = CutUtf8(pad.text, kPadCap - 1);
    std::memcpy(padText, pad.text.data(), n);
    padText[n] = 0;
  }
  bool open = true;
  char title[64];
  // ImGui takes the window's identity from the part after "###", so position and size are kept
  // when the object number in the title changes.
  std::snprintf(title, sizeof title, "DataPad / board  (object %u)###datapad", pad.object);
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(620 * scale, 440 * scale), ImGuiCond_FirstUseEver);
  if (ImGui::Begin(title, &open)) {
    Grey(
        "Bulletin boards, DataPads and refit terminals. Edit the text and SAVE to post it (the server answers in "
        "chat).");
    // The negative sizes are measured from the far edges: the field fills the width and leaves 40
    // scaled pixels below for the buttons.
    ImGui::InputTextMultiline("##padtext", padText, kPadCap, ImVec2(-FLT_MIN, -40 * scale));
    if (ImGui::Button("SAVE", ImVec2(100 * scale, 0))) {
      // The message has a fixed size of 7172 bytes: the object number, then the text padded with
      // zeros. For "Hi" bytes 4 and 5 are filled and the rest stay zero.
      std::vector<std::uint8_t> b(4 + kPadCap, 0);
      PutWord(b, 0, pad.object);
      std::memcpy(b.data() + 4, padText, strnlen(padText, kPadCap - 1));
      session.RawBytes(352, std::move(b));
    }
    ImGui::SameLine();
    // Only asks for the text; padText keeps its contents until a record with another serial
    // arrives.
    if (ImGui::Button("RELOAD")) session.Raw(351, {pad.object});
    ImGui::SameLine();
    if (ImGui::Button("CLOSE")) open = false;
  }
  ImGui::End();
  PopConsoleLook();
  if (!open) session.world.CloseDataPad();
}

void WorldPanels::Emotes(net::Session& session, float scale, bool* open) {
  PushConsoleLook();
  if (ImGui::Begin("Emotes", open, ImGuiWindowFlags_AlwaysAutoResize)) {
    const std::uint32_t own = session.world.OwnId();
    Grey("Said aloud (everyone near you reads it):");
    for (int i = 0; i < 15; ++i) {
      // Breaks the row after every fifth button: 0, 5 and 10 start a new line, the others stay
      // beside their neighbour.
      if (i % 5) ImGui::SameLine();
      if (ImGui::Button(kSay[i], ImVec2(104 * scale, 0))) session.Say(std::string("*") + kSay[i] + "*", -1);
    }
    ImGui::Separator();
    Grey("Network actions (animation / sound on your avatar, relayed to everyone here):");
    for (int i = 0; i < 10; ++i) {
      if (i % 5) ImGui::SameLine();
      ImGui::PushID(static_cast<int>(kActs[i].code));
      if (ImGui::Button(kActs[i].label, ImVec2(104 * scale, 0))) session.Raw(140, {kActs[i].code, own, 0, 0, 0});
      ImGui::PopID();
    }
  }
  ImGui::End();
  PopConsoleLook();
}

void WorldPanels::House(net::Session& session, float scale, bool* open) {
  // Static, so colours being edited outlive the frame; colSeq tells which record they were taken
  // from.
  static float col[12] = {};  // walls, floor, trim, door; red, green, blue each
  static std::uint64_t colSeq = 0;
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(420 * scale, 0), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Household terminal", open, ImGuiWindowFlags_AlwaysAutoResize)) {
    const net::World::HouseInfo h = session.world.House();
    if (ImGui::Button("REFRESH")) session.Raw(264, {});
    ImGui::SameLine();
    if (ImGui::Button("RENT (click a door first)")) session.Say("/rent", -1);
    ImGui::SameLine();
    if (ImGui::Button("HOUSING HELP")) session.Say("/house help", -1);
    if (!h.valid) {
      Grey("No building record yet - stand at a household terminal and press REFRESH.");
    } else {
      ImGui::Text("Residence %u   owner: %s", h.w0, h.name.c_str());
      if (h.w624 != 0) {
        const std::time_t start = static_cast<std::time_t>(h.w624);
        std::tm local{};
        // The placeholder stays if localtime_r cannot convert the value. The date is in the
        // player's own time zone, with w624 read as seconds since 1970: 86400 is 1970-01-02 in
        // UTC.
        char date[32] = "--:--";
        if (localtime_r(&start, &local)) std::strftime(date, sizeof date, "%Y-%m-%d", &local);
        ImGui::Text("Leased since %s", date);
      }
      if (h.w632 != 0) ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.3f, 1.0f), "RENT OVERDUE / demolition pending");
      ImGui::Separator();
      // The pickers write into col, so it is reloaded only for a new record; otherwise a chosen
      // colour would jump back on the next frame.
      if (h.serial != colSeq) {
        colSeq = h.serial;
        const std::uint32_t words[4] = {h.w280, h.w324, h.w368, h.w412};
        for (int i = 0; i < 4; ++i) ColourIn(words[i], col + 3 * i);
      }
      const char* labels[4] = {"Walls", "Floor", "Trim", "Door"};
      for (int i = 0; i < 4; ++i) ImGui::ColorEdit3(labels[i], col + 3 * i, ImGuiColorEditFlags_NoInputs);
      if (ImGui::Button("APPLY COLOURS")) {
        std::vector<std::uint8_t> b = HouseOp(1, h.w0);
        PutWord(b, 8 + 4, h.w4);
        // Record offsets in the same order as words and labels above. The floor colour, at 324,
        // lands at byte 332 of the message.
        const std::size_t at[4] = {280, 324, 368, 412};
        for (int i = 0; i < 4; ++i) PutWord(b, 8 + at[i], ColourOut(col + 3 * i));
        session.RawBytes(265, std::move(b));
      }
      ImGui::SameLine();
      if (ImGui::Button("GIVE UP LEASE (press twice)")) {
        session.RawBytes(265, HouseOp(2, h.w0));
        // Asks for the record again, so that the window can show the state after the operation.
        // APPLY COLOURS sends no such request.
        session.Raw(264, {});
      }
      ImGui::SameLine();
      if (ImGui::Button("TRANSFER TO TARGET")) {
        session.RawBytes(265, HouseOp(5, h.w0));
        session.Raw(264, {});
      }
    }
  }
  ImGui::End();
  PopConsoleLook();
}

void WorldPanels::Keypad(net::Session& session, float scale) {
  const net::World::DoorKeypad pad = session.world.Keypad();
  if (!pad.open) return;
  bool open = true;
  PushConsoleLook();
  if (ImGui::Begin("Door keypad", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::Text("Door %u%s", pad.door, pad.owned ? "  (you own this door)" : "");
    ImGui::SetNextItemWidth(160 * scale);
    ImGui::InputText("code", keyCode, sizeof keyCode, ImGuiInputTextFlags_CallbackCharFilter, DigitsOnly);
    // Read on each frame before the buttons, so all three actions send the number now in the
    // field.
    const std::uint32_t code = NumberOf(keyCode);
    if (ImGui::Button("OPEN", ImVec2(90 * scale, 0))) {
      session.Raw(140, {1, pad.door, code, 0, pad.w56});
      // Closes at once without waiting for the server's answer, whereas SET CODE and LOCK / UNLOCK
      // leave the window up.
      open = false;
    }
    if (pad.owned) {
      ImGui::SameLine();
      if (ImGui::Button("SET CODE")) session.Raw(140, {5, pad.door, code, pad.first, 0});
      ImGui::SameLine();
      if (ImGui::Button("LOCK / UNLOCK")) session.Raw(140, {4, pad.door, code, 0, 0});
    }
    ImGui::SameLine();
    if (ImGui::Button("CANCEL")) open = false;
  }
  ImGui::End();
  PopConsoleLook();
  if (!open) session.world.CloseKeypad();
}

void WorldPanels::Teach(net::Session& session, float scale) {
  const net::World::TeachState t = session.world.Teaching();
  if (!t.active) return;
  bool open = true;
  PushConsoleLook();
  if (ImGui::Begin(t.teaching ? "Teaching###teach" : "Learning###teach", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    // The table ends at index 25; a higher skill number shows the plain word "skill" instead of
    // reading past it.
    ImGui::Text("%s %s (avatar %u)", t.teaching ? "Teaching" : "Learning",
                t.skill <= 25 ? kSkillNames[t.skill] : "skill", t.avatar);
    ImGui::ProgressBar(static_cast<float>(t.percent) / 100.0f, ImVec2(220 * scale, 0));
    ImGui::SameLine();
    ImGui::Text("%u / %u", t.done, t.total);
    if (!t.teaching) {
      // Offered to the learner alone; the teacher's window has just Cancel.
      if (ImGui::Button("OK  (accept the lesson)")) session.Raw(270, {t.avatar, 0, 0});
      ImGui::SameLine();
    }
    if (ImGui::Button("Cancel")) session.Raw(272, {t.avatar, 0, 0});
  }
  ImGui::End();
  PopConsoleLook();
  if (!open) session.Raw(272, {t.avatar, 0, 0});  // the lesson ends only with the server's 272
}

}  // namespace ui
