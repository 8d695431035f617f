// The machines window: a gambling machine (video poker or slots), a genetics lab with the sampling probe and hypo,
// a player shop's owner mode with the bounty broker, and a faction's allies or enemies. The server answers in the
// chat or with the records shown here.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/windows/ShipSideFrame.h"
#include "ui/windows/Windows.h"

namespace ui {

namespace {

// These two numbers are the radio button values, the game word in each gambling message and the
// value compared with the record's w0, so they must stay the same in all three uses.
constexpr int kPoker = 26;
constexpr int kSlots = 27;
constexpr int kLeftHand = 34;
constexpr int kRightHand = 35;
// 28 bytes are seven words, just enough to include the phase, word 6. Credits and bet, words 13
// and 14, lie beyond it and read as 0 until the data is longer.
constexpr std::size_t kPokerData = 28;  // bytes below which a poker machine has shown nothing yet
constexpr std::size_t kGambleWords = 17;

// Ten reel positions show seven symbols, as three appear twice: 0 and 7 are both CHERRY.
constexpr const char* kReel[] = {"CHERRY", "LEMON", "ORANGE", "PLUM",  "MELON",
                                 "BAR",    "SEVEN", "CHERRY", "LEMON", "PLUM"};
// A card number is suit times 13 plus rank, counted from 0. Card 40 has rank 1 and suit 3, shown
// as "3C".
constexpr const char* kRank[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
constexpr const char* kSuit[] = {"S", "H", "D", "C"};

// An amount entry as sent: 0 when below 1.
std::uint32_t Positive(int v) { return v < 1 ? 0 : static_cast<std::uint32_t>(v); }

// Word i of the machine's data, 0 when the data is too short to hold it.
std::uint32_t DataWord(const net::World::Gambling& g, std::size_t i) {
  // Word i needs 4i + 4 bytes, so word 6 needs 28. This check lets the callers ask for a word
  // without testing the size first.
  if (g.bytes.size() < 4 * i + 4) return 0;
  std::uint32_t v = 0;
  // Put together low byte first, whatever the machine's own byte order: 2C 01 00 00 gives 300.
  for (std::size_t b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(g.bytes[4 * i + b]) << (8 * b);
  return v;
}

// An integer entry without step buttons.
void Entry(const char* label, int* v, float width) {
  ImGui::SetNextItemWidth(width);
  ImGui::InputInt(label, v, 0, 100);
}

void Slots(ShipSide& w, net::Session& session, const net::World::Gambling& g) {
  // The remainder keeps any number sent inside the table. With no data yet the words read as 0 and
  // the reels show CHERRY.
  ImGui::Text("Reels: %s | %s | %s", kReel[DataWord(g, 0) % 10], kReel[DataWord(g, 1) % 10],
              kReel[DataWord(g, 2) % 10]);
  ImGui::Text("Credits %d   Bet %d   Win %d", static_cast<int>(DataWord(g, 4)), static_cast<int>(DataWord(g, 5)),
              static_cast<int>(DataWord(g, 6)));
  if (ImGui::Button("SPIN")) {
    std::vector<std::uint32_t> words(kGambleWords, 0);
    words[0] = kSlots;
    // The bet goes in word 6 for slots but in word 15 for poker; the words not set stay 0 in both.
    words[6] = Positive(w.bet);
    session.Gamble(275, std::move(words));
  }
}

void Poker(ShipSide& w, net::Session& session, const net::World::Gambling& g) {
  const bool shown = g.bytes.size() >= kPokerData;
  const std::uint32_t phase = shown ? DataWord(g, 6) : 0;
  ImGui::Text("Credits %d   Bet %d   Phase %u (0 deal, 1 draw)", shown ? static_cast<int>(DataWord(g, 13)) : 0,
              shown ? static_cast<int>(DataWord(g, 14)) : 0, phase);
  for (int i = 0; i < 5; ++i) {
    // Missing data reads as card 0, so the hand shows five times "2S" before the first deal.
    const std::uint32_t card = DataWord(g, static_cast<std::size_t>(i)) % 52;
    char label[32];
    // The part after ## is not displayed but belongs to the ImGui id. Without the index, equal
    // cards would share one id and their checkboxes would clash.
    std::snprintf(label, sizeof label, "%s%s##pk%d", kRank[card % 13], kSuit[card / 13], i);
    if (i) ImGui::SameLine();
    // Despite the field's name, a check marks a card to be replaced, as the DRAW button says.
    ImGui::Checkbox(label, &w.hold[i]);
  }
  // Only the caption depends on the phase; a click builds the same message 275 for a deal and for
  // a draw.
  if (ImGui::Button(shown && phase == 1 ? "DRAW (checked cards are replaced)" : "DEAL")) {
    std::vector<std::uint32_t> words(kGambleWords, 0);
    words[0] = g.w0;
    // Words 1 to 5 return the cards as received, without the remainder used for display, and words
    // 9 to 13 carry the checks. A check on the third card alone sets word 11 to 1.
    for (std::size_t i = 0; i < 5; ++i) {
      words[1 + i] = DataWord(g, i);
      words[9 + i] = w.hold[i] ? 1 : 0;
    }
    words[15] = Positive(w.bet);
    session.Gamble(275, std::move(words));
    // The checks are cleared once sent, so they do not carry over to the next cards.
    std::memset(w.hold, 0, sizeof w.hold);
  }
}

void GamblingTab(ShipSide& w, net::Session& session, float scale) {
  const net::World::Gambling g = session.world.GamblingView();
  // A value that is neither game, such as 0, would leave both radio buttons empty and go out as
  // the game word, so it becomes poker.
  if (w.game != kPoker && w.game != kSlots) w.game = kPoker;
  ImGui::RadioButton("Video poker", &w.game, kPoker);
  ImGui::SameLine();
  ImGui::RadioButton("Slots", &w.game, kSlots);
  ImGui::SameLine();
  ImGui::RadioButton("insert from right hand", &w.creditHand, kRightHand);
  ImGui::SameLine();
  ImGui::RadioButton("left hand", &w.creditHand, kLeftHand);
  // Read after the radio buttons, so a switch made in this frame already applies to the messages
  // and to the record test below.
  const std::uint32_t game = static_cast<std::uint32_t>(w.game);
  if (ImGui::Button("INSERT CREDITS")) session.Raw(273, {game, static_cast<std::uint32_t>(w.creditHand)});
  ImGui::SameLine();
  Entry("bet", &w.bet, 80 * scale);
  ImGui::SameLine();
  if (ImGui::Button("SET BET")) session.Raw(274, {game, Positive(w.bet)});
  ImGui::SameLine();
  if (ImGui::Button("CASH OUT")) session.Raw(276, {game});
  ImGui::SameLine();
  if (ImGui::Button("DONE")) session.Raw(277, {game});
  // A record of the other game is not drawn, because the two layouts differ: slots keep the
  // credits in word 4, poker in word 13.
  if (!g.open || g.w0 != game)
    ImGui::TextDisabled("%s", "Use a gambling machine (G near it), then INSERT CREDITS.");
  else if (w.game == kSlots)
    Slots(w, session, g);
  else
    Poker(w, session, g);
}

void LabTab(ShipSide& w, net::Session& session, float scale) {
  // Words 2-5: the items of the four slots (payload 76 + 44 i), 6-9 their codes (84 + 44 i).
  const net::World::GeneticsLab lab = session.world.LabView();
  Entry("lab id", &w.labId, 100 * scale);
  const std::uint32_t id = static_cast<std::uint32_t>(w.labId);
  ImGui::SameLine();
  if (ImGui::Button("OPEN")) session.Raw(327, {0, id});
  // Slots 0 to 2 are the inputs and 3 is the output, numbered from 1 on screen. The output reads
  // words 5 and 9, and its buttons send slot 3.
  for (std::uint32_t i = 0; i < 4; ++i) {
    // The four rows repeat the same two button captions, so each needs its own id scope.
    ImGui::PushID(static_cast<int>(i));
    const std::uint32_t item = lab.words[2 + i], code = lab.words[6 + i];
    std::string what = "(empty)";
    if (item != 0) what = "item " + std::to_string(item) + (code ? " code " + std::to_string(code) : "");
    ImGui::Text("%s %d: %s", i < 3 ? "Input" : "Output", static_cast<int>(i) + 1, what.c_str());
    ImGui::SameLine();
    if (ImGui::SmallButton("PUT (R hand)")) session.Raw(328, {id, i, kRightHand});
    ImGui::SameLine();
    if (ImGui::SmallButton("TAKE (R hand)")) session.Raw(329, {id, i, kRightHand});
    ImGui::PopID();
  }
  const char* steps[] = {"SYNTHESIZE", "HEAT", "IRRADIATE", "ANALYZE", "CLEAR"};
  for (std::uint32_t i = 0; i < 5; ++i) {
    if (i) ImGui::SameLine();
    // The step number is the button's position plus 2: HEAT, at 1, sends 3. Reordering the
    // captions would change what they send.
    if (ImGui::Button(steps[i])) session.Raw(330, {0, 2 + i});
  }
  ImGui::SeparatorText("Sampling probe / hypo");
  Entry("target id", &w.sampleTarget, 100 * scale);
  const std::uint32_t hand = static_cast<std::uint32_t>(w.probeHand),
                      target = static_cast<std::uint32_t>(w.sampleTarget);
  ImGui::SameLine();
  if (ImGui::Button("SAMPLE (probe in hand)")) session.Raw(349, {0, hand, target});
  ImGui::SameLine();
  if (ImGui::Button("INJECT (hypo in hand)")) session.Raw(235, {0, hand, target});
  ImGui::RadioButton("left hand", &w.probeHand, kLeftHand);
  ImGui::SameLine();
  ImGui::RadioButton("right hand", &w.probeHand, kRightHand);
  ImGui::SameLine();
  side::Cmd(session, "/genome", "/genome");
}

void ShopTab(ShipSide& w, net::Session& session, float scale) {
  ImGui::TextWrapped("Owner mode of a player shop: set row prices (slot 38 + row) or take back all unsold stock.");
  Entry("shop npc id", &w.shopKeeper, 100 * scale);
  Entry("row", &w.shopRow, 60 * scale);
  ImGui::SameLine();
  Entry("price", &w.shopPrice, 100 * scale);
  const std::uint32_t keeper = static_cast<std::uint32_t>(w.shopKeeper);
  // Shop rows start at slot 38, so row 4 is sent as slot 42. Positive turns a negative row or
  // price into 0 before the cast, which would otherwise make it a huge number.
  if (ImGui::Button("SET PRICE")) session.Raw(321, {keeper, Positive(w.shopRow) + 38u, Positive(w.shopPrice), 0});
  ImGui::SameLine();
  if (ImGui::Button("OWNER CANCEL (take stock back)")) session.Raw(320, {keeper});
  ImGui::SameLine();
  if (ImGui::Button("What does it pay (R hand)?")) session.Raw(159, {keeper, kRightHand});
  ImGui::SeparatorText("Bounty broker (0x105 / 0x106)");
  ImGui::PushID("broker");  // its "row" is not the shop's
  Entry("broker npc", &w.broker, 100 * scale);
  ImGui::SameLine();
  Entry("row", &w.brokerRow, 60 * scale);
  ImGui::SameLine();
  if (ImGui::Button("TAKE ASSIGNMENT (R hand)"))
    session.Raw(262, {static_cast<std::uint32_t>(w.broker), static_cast<std::uint32_t>(w.brokerRow), kRightHand, 0});
  ImGui::SameLine();
  side::Cmd(session, "/bounty", "/bounty");
  ImGui::PopID();
}

void RelationsTab(net::Session& session, float scale) {
  // The program's own entries, kept whatever ShipSide the window is drawn for.
  static int fid = 0;
  static int kind = 0;  // 0 allies, 1 enemies
  Entry("faction id", &fid, 100 * scale);
  ImGui::SameLine();
  ImGui::RadioButton("allies", &kind, 0);
  ImGui::SameLine();
  ImGui::RadioButton("enemies", &kind, 1);
  ImGui::SameLine();
  // The third word selects the list, 0 for allies and 1 for enemies.
  if (ImGui::Button("REQUEST")) session.Raw(310, {static_cast<std::uint32_t>(fid), 0, kind == 1 ? 1u : 0u, 0});
  // The rows are not matched with the faction id or kind entered above: they show the relations
  // currently held, even after those entries change.
  for (const net::World::Relation& r : session.world.RelationsView().rows)
    ImGui::Text("%-28s %d", r.name.c_str(), r.value);
}

}  // namespace

void ShipSide::Machines(net::Session& session, float scale, bool* open) {
  if (!side::Begin("Machines / Labs / Shops / Relations", open, 760, 520, scale)) return;
  // Only the selected tab's function runs in a frame, and EndTabItem is called only for a tab
  // whose Begin returned true. This window has no output pane of its own.
  if (ImGui::BeginTabBar("##mach")) {
    if (ImGui::BeginTabItem("Gambling")) {
      GamblingTab(*this, session, scale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Genetics lab")) {
      LabTab(*this, session, scale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Shop owner")) {
      ShopTab(*this, session, scale);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Relations")) {
      RelationsTab(session, scale);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  side::End();
}

}  // namespace ui
