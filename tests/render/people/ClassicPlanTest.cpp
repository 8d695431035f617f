// The classic person plan without a device: bodies by race, sex and variant, frames, zone colours, sheets, the
// zone mask, the stand-off and the extra parts; and the two text tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "render/people/ClassicPeople.h"

namespace {

namespace classic = render::classic;
constexpr float kPi = 3.14159265358979f;

// Stands in for the body and sheet stores, so that a plan can be checked by names. A test fills
// bodies, sheets, the two tables and in, calls Make, and then reads plan and asked.
struct Plans : testing::Test {
  std::map<std::string, render::StoredBody> bodies;  // the bodies that load
  std::map<std::string, std::uint32_t> sheets;       // the sheets that load, by id
  std::vector<std::string> asked;                    // body names in the order asked
  std::map<std::uint32_t, classic::LayerRow> layers;
  std::map<std::uint32_t, classic::HeldRow> held;
  render::PersonWorn person;
  classic::Input in;
  classic::Plan plan;

  void SetUp() override {
    // terran_m is there from the start because it is the last name asked for when a race body is
    // absent. Without it such a plan would fail, as the end of the first test shows.
    Body("terran_m");
    // in points at the fixture's own person, so a change to person, even person = {}, reaches the
    // next Make without setting in again.
    in.person = &person;
    in.time = 0;
    in.id = 7;
    in.bodyType = 11001;
  }
  // Stores a body under name and replaces one already there, which lets a test change the frame
  // count. A std::map keeps an entry's address while others are added, so a plan may point at a
  // body until that entry is erased.
  void Body(const std::string& name, std::uint32_t frames = 530) {
    render::StoredBody b;
    b.geo = 1 + static_cast<std::uint32_t>(bodies.size());
    b.boneCount = 2;
    b.frameCount = frames;
    bodies[name] = b;
  }
  // Ids start at 500, well away from the 0 that the loader in Make gives for a sheet that does not
  // load. emplace leaves a known file its first id, and nothing is erased from sheets, so ids stay
  // distinct: the third file gets 502.
  void Sheet(const std::string& file) { sheets.emplace(file, 500 + static_cast<std::uint32_t>(sheets.size())); }
  void Sheets(std::initializer_list<const char*> files) {
    for (const char* f : files) Sheet(f);
  }
  // Runs MakePlan with loaders that look in the two maps: a missing body gives nullptr, a missing
  // sheet 0. asked is cleared first, so it lists the requests of this call and not those of
  // earlier ones.
  bool Make() {
    asked.clear();
    const classic::Loaders load{[this](const std::string& n) -> const render::StoredBody* {
                                  asked.push_back(n);
                                  const auto it = bodies.find(n);
                                  return it == bodies.end() ? nullptr : &it->second;
                                },
                                [this](const std::string& f) -> std::uint32_t {
                                  const auto it = sheets.find(f);
                                  return it == sheets.end() ? 0 : it->second;
                                }};
    return classic::MakePlan(in, {&layers, &held}, load, plan);
  }
  // Searches from id back to file name, so that expectations can be written as names. An id that
  // no sheet has gives "?", which then fails the comparison by name.
  std::string Name(std::uint32_t tex) const {
    for (const auto& [f, id] : sheets)
      if (id == tex) return f;
    return "?";
  }
  std::vector<std::string> Names(const classic::Part& p) const {
    std::vector<std::string> n;
    for (const classic::Layer& l : p.layers) n.push_back(Name(l.tex));
    return n;
  }
  // Appends the item and does not replace an earlier one in the same slot. It also marks person
  // valid, so the race and variant in person count from then on.
  void Wear(std::uint32_t slot, std::uint32_t item, std::uint32_t colour = 0) {
    person.valid = true;
    net::InvSlot s;
    s.slot = slot;
    s.item = item;
    s.w8 = colour;
    person.slots.push_back(s);
  }
};

// Reads three floats in a row from got. Callers pass the address of a layer's r, which works only
// while r, g and b lie next to each other in that order.
void ExpectColour(const float* got, float r, float g, float b, const std::string& what) {
  EXPECT_NEAR(got[0], r, 1e-6f) << what;
  EXPECT_NEAR(got[1], g, 1e-6f) << what;
  EXPECT_NEAR(got[2], b, 1e-6f) << what;
}

TEST_F(Plans, BodyNamesRaceCodesVariantsAndFallbacks) {
  // In these rows an odd type asks for an _m body and an even one for _f, so 12000 tries terran_f
  // first. The base sheet follows the race and not the body that loaded: 11016 without a body of
  // its own is drawn as terran_m but keeps 24912.
  const struct {
    std::uint32_t type;
    bool valid;
    int race, variant;
    std::vector<std::string> present;
    std::string race_, file;
    int base;
    std::vector<std::string> asked;
  } cases[] = {
      {11021, false, 0, 0, {"tikopai_m"}, "tikopai", "tikopai_m", 24914, {"tikopai_m"}},
      {12000, false, 0, 0, {}, "terran", "terran_m", 24001, {"terran_f", "terran_m"}},
      {11013, false, 0, 0, {"tokavi_m"}, "tokavi", "tokavi_m", 24911, {"tokavi_m"}},
      {11009, false, 0, 0, {}, "klinshaya", "terran_m", 24001, {"klinshaya_m", "terran_m"}},
      {11011, false, 0, 0, {}, "rodomok", "terran_m", 24001, {"rodomok_m", "terran_m"}},
      {11016, false, 0, 0, {}, "vael", "terran_m", 24912, {"vael_f", "terran_m"}},
      {11019, false, 0, 0, {}, "zhorun", "terran_m", 24913, {"zhorun_m", "terran_m"}},
      // A valid race code names the body whatever the type; 8 is Terran; 5 is no race body.
      {11001, true, 6, 0, {}, "tokavi", "terran_m", 24911, {"tokavi_m", "terran_m"}},
      {11001, true, 7, 0, {}, "vael", "terran_m", 24912, {"vael_m", "terran_m"}},
      {11013, true, 8, 0, {}, "terran", "terran_m", 24001, {"terran_m"}},
      {11002, true, 9, 0, {}, "zhorun", "terran_m", 24913, {"zhorun_f", "terran_m"}},
      {11001, true, 10, 0, {}, "tikopai", "terran_m", 24914, {"tikopai_m", "terran_m"}},
      {11013, true, 5, 0, {}, "tokavi", "terran_m", 24911, {"tokavi_m", "terran_m"}},
      // Variants mod 6 of the four race bodies.
      {11016, true, 7, 9, {"vael_f_3"}, "vael", "vael_f_3", 24912, {"vael_f_3"}},
      {11016, true, 7, 9, {"vael_f"}, "vael", "vael_f", 24912, {"vael_f_3", "vael_f"}},
      {11016, true, 7, 12, {"vael_f"}, "vael", "vael_f", 24912, {"vael_f"}},
      {11001, true, 8, 3, {}, "terran", "terran_m", 24001, {"terran_m"}},
      {11016, false, 0, 3, {"vael_f"}, "vael", "vael_f", 24912, {"vael_f"}},  // not asked: no variant
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " race " + std::to_string(c.race) + " variant " + std::to_string(c.variant));
    // The row's bodies are erased again at the end of the pass, so that later rows find them
    // missing. terran_m from SetUp stays throughout.
    for (const std::string& n : c.present) Body(n);
    in.bodyType = c.type;
    person.valid = c.valid;
    person.race = c.race;
    // With race 7, variant 9 gives 9 mod 6 = 3, so vael_f_3 is asked for first and vael_f after
    // it. Variant 12 gives 0, which adds no suffix, and Terran with variant 3 goes straight to
    // terran_m.
    person.variant = c.variant;
    ASSERT_TRUE(Make());
    EXPECT_EQ(plan.race, c.race_);
    EXPECT_EQ(plan.bodyFile, c.file);
    EXPECT_EQ(plan.baseSheet, c.base);
    // Asked first for the body; then nothing else (no extra parts).
    EXPECT_EQ(asked, c.asked);
    ASSERT_EQ(plan.parts.size(), 1u);
    // Compares addresses, so it has to run before the erase below frees the entry that the plan
    // points to.
    EXPECT_EQ(plan.parts[0].body, &bodies[c.file]);
    for (const std::string& n : c.present) bodies.erase(n);
  }
  // plan still has the part of the last row at this point, so the empty list checked below also
  // shows that a failed Make drops the old parts.
  bodies.clear();
  EXPECT_FALSE(Make()) << "no body loads: nothing is drawn";
  EXPECT_TRUE(plan.parts.empty());
}

TEST_F(Plans, BaseSheetThenItemSheetsByOrder) {
  Sheets({"s24914_m.png", "s30001_m.png", "s30002_m.png"});
  Body("tikopai_m");
  in.bodyType = 11021;
  // A row is a sheet and its order. The orders run against the slots, 3 for slot 9 and 1 for slot
  // 10, so the expected list can come from sorting by order but not from keeping the order of the
  // slots.
  layers[5001] = {30001, 3};
  layers[5002] = {30002, 1};
  Wear(9, 5001, 0xff000000u);  // red
  Wear(10, 5002, 255);         // no colour: white
  ASSERT_TRUE(Make());
  const classic::Part& p = plan.parts[0];
  EXPECT_EQ(Names(p), (std::vector<std::string>{"s24914_m.png", "s30002_m.png", "s30001_m.png"}));
  EXPECT_EQ(p.layers[0].order, -1);
  ExpectColour(&p.layers[0].r, classic::kDef[0][0], classic::kDef[0][1], classic::kDef[0][2], "base: skin colour");
  ExpectColour(&p.layers[1].r, 1, 1, 1, "no colour word");
  ExpectColour(&p.layers[2].r, 1, 0, 0, "colour word");
  EXPECT_EQ(p.puff, 0) << "sheets and no zone mask";
  EXPECT_EQ(p.zoneMask, 0);
}

TEST_F(Plans, AtMostEightSheetsAndThePlaySwitch) {
  Sheet("s24001_m.png");
  // Nine items and the base make ten sheets for eight places. Slot 16 gets order 0 and slot 8
  // order 8; after the base there is room for orders 0 to 6, which are slots 16 down to 10.
  for (std::uint32_t slot = 8; slot <= 16; ++slot) {
    const int sheet = 31000 + static_cast<int>(slot);
    layers[6000 + slot] = {sheet, static_cast<int>(16 - slot)};  // slot 16 first
    Sheet("s" + std::to_string(sheet) + "_m.png");
    Wear(slot, 6000 + slot);
  }
  ASSERT_TRUE(Make());
  const std::vector<std::string> names = Names(plan.parts[0]);
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names.front(), "s24001_m.png");
  EXPECT_EQ(names[1], "s31016_m.png");
  EXPECT_EQ(names.back(), "s31010_m.png");  // order 6; orders 7 and 8 are cut
  EXPECT_EQ(plan.sheets, 8u);
  // play lowers the count further: 2 leaves two sheets and 0 removes even the base. 20 still ends
  // at eight, and -1 sets no limit of its own.
  for (const auto& [play, want] : std::vector<std::pair<int, std::size_t>>{{2, 2}, {0, 0}, {20, 8}, {-1, 8}}) {
    in.play = play;
    ASSERT_TRUE(Make());
    EXPECT_EQ(plan.parts[0].layers.size(), want) << play;
  }
  // Stable: equal orders keep the list order.
  std::vector<classic::Layer> l = {{1, 1, 1, 1, 2}, {2, 1, 1, 1, 0}, {3, 1, 1, 1, 2}, {4, 1, 1, 1, 0}};
  classic::SortLayers(l);
  // Packs the ids into one number in list order. Ids 2 and 4 share order 0, ids 1 and 3 share
  // order 2, so a stable sort gives 2, 4, 1, 3; an unstable one could give 4213 and still be
  // sorted by order.
  EXPECT_EQ(l[0].tex * 1000 + l[1].tex * 100 + l[2].tex * 10 + l[3].tex, 2413u);
}

TEST_F(Plans, Frames) {
  const float idle4 = kPi / 0.9f;  // 0.9 t + id = pi with id 0: the top of the idle sway, frame 4
  // The walk rows fit 20 frames per 2 pi of phase plus 5, with a remainder by 20 that keeps its
  // sign: 3 pi gives 35 and so 15, pi / 2 gives 10, and -1.5 pi gives -15 + 5 = -10. The strike
  // rows fit 30 frames a second from 258: 0.5 s gives 273 and 0.69 s gives 278.7.
  const struct {
    const char* what;
    int action;
    double elapsed;
    int mode;
    std::uint32_t frames;
    float speed, phase;
    double time;
    float w;
    int a, b;
    float t;
  } cases[] = {
      {"walk at phase 3 pi", 0, 0, 0, 530, 0.3f, 3 * kPi, 0, 15, 15, 16, 0},
      {"walk a quarter", 0, 0, 0, 530, 0.3f, 0.5f * kPi, 0, 10, 10, 11, 0},
      {"walk at 0.15 is idle", 0, 0, 0, 530, 0.15f, 0.5f * kPi, 0, 1, 1, 2, 0},
      {"idle sway top", 0, 0, 0, 530, 0, 0, idle4, 4, 4, 5, 0},
      {"negative phase stays on frame 0", 0, 0, 0, 530, 0.3f, -1.5f * kPi, 0, -10, 0, 1, 0},
      {"flinch", 1, 0.1, 0, 530, 0.3f, 3 * kPi, 0, 177, 177, 178, 0},
      {"strike", 2, 0.5, 0, 530, 0, 0, 0, 273, 273, 274, 0},
      {"strike capped", 2, 0.69, 0, 530, 0, 0, 0, 278.7f, 278, 279, 0.7f},
      {"strike over", 2, 0.71, 0, 530, 0.3f, 3 * kPi, 0, 15, 15, 16, 0},
      {"collapse at 0.5 s", 4, 0.5, 0, 530, 0.3f, 3 * kPi, 0, 163, 163, 164, 0},
      {"collapse capped", 4, 29, 0, 530, 0, 0, 0, 173, 173, 174, 0},
      {"collapse over at 40 s: walking", 4, 40, 0, 530, 0.3f, 3 * kPi, 0, 15, 15, 16, 0},
      {"collapse over at 40 s: idle", 4, 40, 0, 530, 0, 0, 0, 1, 1, 2, 0},
      {"wave has no frames", 3, 0.5, 0, 530, 0.3f, 3 * kPi, 0, 15, 15, 16, 0},
      {"not started yet", 1, -0.1, 0, 530, 0, 0, 0, 1, 1, 2, 0},
      {"seated", 0, 0, 1, 527, 0.3f, 3 * kPi, 0, 526, 526, 526, 0},
      {"seated needs 527 frames", 0, 0, 1, 526, 0, 0, 0, 1, 1, 2, 0},
      {"action beats the seat", 4, 0.5, 1, 530, 0, 0, 0, 163, 163, 164, 0},
      {"past the last frame", 4, 0.5, 0, 100, 0, 0, 0, 163, 99, 99, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Body("terran_m", c.frames);
    in.action = c.action;
    in.actionElapsed = c.elapsed;
    in.mode = c.mode;
    in.speed = c.speed;
    in.phase = c.phase;
    in.time = c.time;
    // The id is added to the sway angle, so the fixture's 7 would move the idle rows away from
    // frame 1.
    in.id = 0;
    ASSERT_TRUE(Make());
    // plan.frame is the position before it is fitted to the body: -10 stays -10, and 163 stays 163
    // for a body of 100 frames.
    EXPECT_NEAR(plan.frame, c.w, 2e-4f);
    const classic::Frames& f = plan.parts[0].frames;
    // These are compared exactly, unlike the position. A position a hair under 15 would pass the
    // check above but fail here with 14, so take care with new rows on whole frames. At the end of
    // a body both values stop at the last frame: 526 of 527, or 99 of 100.
    EXPECT_EQ(f.a, c.a);
    EXPECT_EQ(f.b, c.b);
    EXPECT_NEAR(f.t, c.t, 2e-3f);
  }
}

TEST_F(Plans, LookColours) {
  in.lookValid = true;
  // Red is the top byte, then green, then blue; the lowest byte is no part of the colour.
  // 0xff804000 is therefore 255, 128, 64, and 200, which fills the lowest byte alone, counts as no
  // colour.
  const std::uint32_t col[5] = {0xff804000u, 0x11223344u, 200, 0x00ff0000u, 0x0000ff00u};
  // Type 0 for the hair at index 1 means that its word 0x11223344 is passed over and the skin
  // colour used. At index 0 a type of 0 leaves the skin word in force.
  const std::uint32_t type[5] = {0, 0, 3, 4, 5};
  std::copy(col, col + 5, in.colour);
  std::copy(type, type + 5, in.type);
  ASSERT_TRUE(Make());
  const auto& pal = plan.parts[0].pal;
  ExpectColour(pal[0], 1, 128 / 255.0f, 64 / 255.0f, "skin word");
  ExpectColour(pal[1], 1, 128 / 255.0f, 64 / 255.0f, "bare hair: skin");
  ExpectColour(pal[2], classic::kDef[2][0], classic::kDef[2][1], classic::kDef[2][2], "shirt word without colour");
  ExpectColour(pal[3], 0, 1, 0, "trousers");
  ExpectColour(pal[4], 0, 0, 1, "shoes");
  ExpectColour(pal[5], 0.92f, 0.92f, 0.9f, "eye white");
  ExpectColour(pal[6], 0.2f, 0.3f, 0.45f, "iris");
  in.colour[0] = 255;  // no skin colour: the default skin
  ASSERT_TRUE(Make());
  ExpectColour(plan.parts[0].pal[0], 0.8f, 0.58f, 0.46f, "default skin");
  // The words are still in in.colour, so the defaults checked below show that they are ignored
  // once lookValid is false.
  in.lookValid = false;
  ASSERT_TRUE(Make());
  for (int z = 0; z < 5; ++z)
    ExpectColour(plan.parts[0].pal[z], classic::kDef[z][0], classic::kDef[z][1], classic::kDef[z][2], "no look");
  // Debug colours replace all seven zones, the two for the eyes included, and no two of them are
  // alike.
  in.zoneDebug = true;
  ASSERT_TRUE(Make());
  const float debug[7][3] = {{1, 1, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}};
  for (int z = 0; z < 7; ++z)
    ExpectColour(plan.parts[0].pal[z], debug[z][0], debug[z][1], debug[z][2], "debug zone " + std::to_string(z));
}

TEST_F(Plans, CrewLookAndDeckUniform) {
  // id 0x4a000123: h = 0x030f4c49, so skin 5, hair 3, duty 0 and uniform sheet 4 (24009).
  Sheets({"s24001_m.png", "s24009_m.png", "s24010_m.png"});
  in.id = 0x4a000123u;
  in.onDeck = true;
  ASSERT_TRUE(Make());
  const auto& pal = plan.parts[0].pal;
  ExpectColour(pal[0], 0.9f, 0.72f, 0.62f, "crew skin");
  ExpectColour(pal[1], 0.05f, 0.05f, 0.05f, "crew hair");
  ExpectColour(pal[2], 0.12f, 0.22f, 0.5f, "duty shirt");
  ExpectColour(pal[3], 0.07f, 0.08f, 0.09f, "trousers");
  ExpectColour(pal[4], 0.04f, 0.04f, 0.04f, "shoes");
  // s24010_m.png would load as well, so its absence here shows that the uniform takes the place of
  // the default clothes.
  EXPECT_EQ(Names(plan.parts[0]), (std::vector<std::string>{"s24001_m.png", "s24009_m.png"}));
  EXPECT_EQ(plan.parts[0].layers[1].order, 6);
  ExpectColour(&plan.parts[0].layers[0].r, 0.9f, 0.72f, 0.62f, "base sheet in the crew skin");

  // A race body keeps its skin and hair; a zone the look gives keeps the look's colour.
  person.valid = true;
  // Race 8 is Terran, so the body file stays the same. The skin changes because the race code is
  // valid, not because another body was chosen.
  person.race = 8;
  in.lookValid = true;
  in.colour[2] = 0x00ff0000u;
  in.type[2] = 1;
  ASSERT_TRUE(Make());
  ExpectColour(plan.parts[0].pal[0], 0.8f, 0.58f, 0.46f, "race body skin");
  ExpectColour(plan.parts[0].pal[2], 0, 1, 0, "look shirt");
  ExpectColour(plan.parts[0].pal[3], 0.07f, 0.08f, 0.09f, "crew trousers");

  // Not on a deck, the own avatar, or outside the crew ids: no crew look and no uniform.
  person.valid = false;
  in.lookValid = false;
  // Each pass breaks one condition and keeps the other two: pass 0 is off the deck, pass 1 is the
  // own avatar, pass 2 has an id outside the crew ids.
  for (int k = 0; k < 3; ++k) {
    in.onDeck = k != 0;
    in.own = k == 1;
    in.id = k == 2 ? 0x4b000000u : 0x4a000123u;
    ASSERT_TRUE(Make());
    ExpectColour(plan.parts[0].pal[2], 0.1f, 0.16f, 0.36f, "default shirt " + std::to_string(k));
    if (k != 2) { EXPECT_EQ(Names(plan.parts[0]), (std::vector<std::string>{"s24001_m.png", "s24010_m.png"})) << k; }
  }
  // Reads the plan left by the loop, so the pass with the outside id has to stay the last.
  ExpectColour(plan.parts[0].pal[0], 0.8f, 0.58f, 0.46f, "outside the crew ids: default skin");
}

TEST_F(Plans, DefaultClothesZoneMaskAndStandOff) {
  Body("terran_f");
  // No base skin sheet is listed, so none loads and the expected names below hold clothes alone.
  Sheets({"s24010_m.png", "s24010_f.png", "s24007_f.png", "s24009_m.png", "s24005_m.png", "s40000_m.png"});
  layers[7000] = {40000, 7};  // an order of 6 to 10 covers
  // Items without a sheet in slots 12, 13 and 14 give masks 4, 8 and 16, that is 1 << 2, 1 << 3
  // and 1 << 4, matching the palette entries for shirt, trousers and shoes. A mask other than 0
  // comes with a puff of 1. Slot 13 also removes the default clothes, while slot 16 removes just
  // the second female sheet.
  const struct {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> worn;  // slot, item
    bool female, deck;
    std::vector<std::string> sheets;
    int mask;
    float puff;
  } cases[] = {
      {"bare male", {}, false, false, {"s24010_m.png"}, 0, 0},
      {"bare female", {}, true, false, {"s24010_f.png", "s24007_f.png"}, 0, 0},
      {"shirt without sheet", {{12, 9001}}, false, false, {"s24010_m.png"}, 4, 1},
      {"clothed female", {{16, 9001}}, true, false, {"s24010_f.png"}, 0, 0},
      {"covered", {{13, 9001}}, false, false, {}, 8, 1},
      {"shoes without sheet", {{14, 9001}}, false, false, {"s24010_m.png"}, 16, 1},
      {"outside 8..16", {{5, 9001}, {17, 9001}}, false, false, {"s24010_m.png"}, 0, 0},
      {"covering sheet", {{9, 7000}}, false, false, {"s40000_m.png"}, 0, 0},
      {"crew uniform", {}, false, true, {"s24005_m.png"}, 0, 0},  // id 7: uniform 1
      {"uniform over a cover", {{9, 7000}}, false, true, {"s24005_m.png", "s40000_m.png"}, 0, 0},
      {"clothed on a deck", {{12, 9001}}, false, true, {"s24010_m.png"}, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Wear appends, so without this reset the items of earlier rows would pile up.
    person = {};
    for (const auto& [slot, item] : c.worn) Wear(slot, item);
    in.bodyType = c.female ? 11002 : 11001;
    // On a deck the uniform is worn with nothing on or with the item in slot 9, but an item in
    // slot 12 keeps it off and the default clothes return. The uniform has order 6 and the
    // covering sheet 7, so the cover is listed after it.
    in.onDeck = c.deck;
    ASSERT_TRUE(Make());
    EXPECT_EQ(Names(plan.parts[0]), c.sheets);
    EXPECT_EQ(plan.parts[0].zoneMask, c.mask);
    EXPECT_EQ(plan.parts[0].puff, c.puff);
    for (const classic::Layer& l : plan.parts[0].layers)
      if (Name(l.tex).rfind("s24010", 0) == 0 || Name(l.tex).rfind("s24007", 0) == 0)
        ExpectColour(&l.r, 0.85f, 0.85f, 0.88f, "default clothes");
  }
}

TEST_F(Plans, ExtraParts) {
  for (const char* b : {"eva", "eva2", "r23402", "r23404", "r6006", "r12", "r13"}) Body(b, 40);
  Sheets({"s24901_m.png", "s24903_m.png", "s24902_m.png", "s24904_m.png", "knife.png"});
  // The first value picks the body, so 12 asks for r12. The second is the sheet, and "-" stands
  // for none.
  held[7001] = {12, "-"};
  held[7002] = {13, "knife.png"};
  held[7003] = {12, "missing.png"};
  held[7004] = {14, "-"};  // no such body
  // The row "everything" lists its items in another order than the parts it expects: the body
  // comes first, then suit, helmet, held item and holster, whatever the order of the slots.
  const struct {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> worn;
    int mode;
    std::vector<std::string> parts;
  } cases[] = {
      {"EVA suit", {{5, 13107}}, 0, {"terran_m", "eva"}},
      {"second suit", {{5, 19400}}, 0, {"terran_m", "eva2"}},
      {"helmets", {{1, 12811}}, 0, {"terran_m", "r23402"}},
      {"second helmet", {{1, 19401}}, 0, {"terran_m", "r23404"}},
      {"holster", {{24, 17003}}, 0, {"terran_m", "r6006"}},
      {"held without sheet", {{35, 7001}}, 0, {"terran_m", "r12"}},
      {"held with sheet", {{35, 7002}}, 0, {"terran_m", "r13"}},
      {"held sheet missing", {{35, 7003}}, 0, {"terran_m", "r12"}},
      {"held body missing", {{35, 7004}}, 0, {"terran_m"}},
      {"left hand ignored", {{34, 7001}}, 0, {"terran_m"}},
      {"held not in the table", {{35, 4242}}, 0, {"terran_m"}},
      {"everything",
       {{35, 7001}, {24, 17003}, {5, 13102}, {1, 12801}},
       0,
       {"terran_m", "eva", "r23402", "r12", "r6006"}},
      {"view model: held only", {{35, 7001}, {24, 17003}, {5, 13102}, {1, 12801}}, 99, {"r12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    person = {};
    for (const auto& [slot, item] : c.worn) Wear(slot, item);
    in.mode = c.mode;
    // Walking at phase 3 pi gives frame 15 and not the idle frame 1, so a part that failed to
    // follow the body would show.
    in.speed = 0.3f;
    in.phase = 3 * kPi;
    ASSERT_TRUE(Make());
    std::vector<std::string> names;
    for (const classic::Part& p : plan.parts) names.push_back(p.name);
    EXPECT_EQ(names, c.parts);
    // Part 0 is the body and is skipped. In mode 99 the held item is part 0 instead, so the second
    // half of the condition lets one pass through and the break ends it.
    for (std::size_t i = 1; i < plan.parts.size() || (c.mode == 99 && i == 1 && !plan.parts.empty()); ++i) {
      const classic::Part& p = plan.parts[c.mode == 99 ? 0 : i];
      EXPECT_EQ(p.puff, 0) << p.name;
      EXPECT_EQ(p.frames.a, 15) << p.name << ": the same frame";
      const bool eva = p.name.rfind("eva", 0) == 0 || p.name.rfind("r234", 0) == 0;
      // Held items and the holster have mask 64, which is 1 << 6; suits and helmets have 0. Unlike
      // on the body, such a mask comes with a puff of 0.
      EXPECT_EQ(p.zoneMask, eva ? 0 : 64) << p.name;
      if (c.mode == 99) break;
    }
  }
  // Sheets and zone colours of the extra parts.
  auto find = [&](const std::string& n) -> const classic::Part& {
    for (const classic::Part& p : plan.parts)
      if (p.name == n) return p;
    // Static because find returns a reference that must outlive the call. ADD_FAILURE does not
    // stop the test, so the checks after a miss still need a part to read.
    static classic::Part none;
    ADD_FAILURE() << "no part " << n;
    return none;
  };
  person = {};
  Wear(5, 13102);
  Wear(1, 19401);
  Wear(24, 17003);
  Wear(35, 7002);
  in.mode = 0;
  in.bodyType = 11002;  // female: the suit sheet takes the sex's suffix, the helmet sheet does not
  ASSERT_TRUE(Make());
  EXPECT_EQ(Names(find("eva")), std::vector<std::string>{});  // "s24901_f.png" does not load
  EXPECT_EQ(Names(find("r23404")), std::vector<std::string>{"s24904_m.png"});
  EXPECT_EQ(Names(find("r13")), std::vector<std::string>{"knife.png"});
  ExpectColour(find("r13").pal[2], 0.1f, 0.16f, 0.36f, "held with a sheet keeps the shirt colour");
  ExpectColour(find("r6006").pal[2], 0.3f, 0.26f, 0.2f, "holster");
  EXPECT_TRUE(find("r6006").layers.empty());
  // terran_f is not among the bodies that load, so the female type ends at terran_m and the part
  // is found under that name.
  ExpectColour(find("terran_m").pal[2], 0.1f, 0.16f, 0.36f, "the body's own shirt");
  // back() is the item in slot 35, so its Wear call has to remain the last one above. Item 7003
  // asks for r12 in place of r13, with a sheet that does not load.
  person.slots.back().item = 7003;
  ASSERT_TRUE(Make());
  EXPECT_TRUE(find("r12").layers.empty());
  ExpectColour(find("r12").pal[2], 0.42f, 0.42f, 0.42f, "held without a sheet turns grey");
}

TEST(ClassicTables, ReadUntilTheFirstBadEntry) {
  std::map<std::uint32_t, classic::LayerRow> layers;
  classic::ReadLayers("100 24020 3\n101 24021 -2\r\n100 24022 5\n102 x 1\n103 24023 1\n", layers);
  // Items 100 and 101 remain. The x where a number is due ends the reading, so 103 is lost
  // although its own line is well formed.
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[100].sheet, 24022);  // the later line wins
  EXPECT_EQ(layers[100].order, 5);
  EXPECT_EQ(layers[101].order, -2);
  layers.clear();
  classic::ReadLayers("100 24020", layers);
  // An entry cut short before its order adds no row at all.
  EXPECT_TRUE(layers.empty());

  std::map<std::uint32_t, classic::HeldRow> held;
  const std::string longName(70, 'k');
  classic::ReadHeld("7001 12 -\n7002 13 knife.png\n7003 14 " + longName + "\n", held);
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[7001].sheet, "-");
  EXPECT_EQ(held[7002].body, 13);
  // The name is cut to 63 of its 70 letters. Its line is the last, so the seven left over have no
  // later entry to spoil.
  EXPECT_EQ(held[7003].sheet, std::string(63, 'k'));
  held.clear();
  // The rest of a long name is read as the next entry's item, which fails: reading stops.
  classic::ReadHeld("7003 14 " + longName + "\n7004 1 a.png\n", held);
  EXPECT_EQ(held.size(), 1u);
}

TEST(ClassicTables, ColourWordsAndHash) {
  float c[3] = {9, 9, 9};
  EXPECT_FALSE(classic::ColourWord(255, c));
  // Without a colour the output is left as it was, so a default put there beforehand survives.
  EXPECT_EQ(c[0], 9);
  EXPECT_TRUE(classic::ColourWord(256, c));  // 0x00000100: a colour, blue 1 / 255
  EXPECT_EQ(c[0] + c[1], 0);
  EXPECT_FLOAT_EQ(c[2], 1 / 255.0f);
  EXPECT_TRUE(classic::ColourWord(0x336699ffu, c));
  EXPECT_FLOAT_EQ(c[0], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(c[1], 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(c[2], 0x99 / 255.0f);
  // The crew look test takes its skin, hair and uniform from this value, so a change to the hash
  // breaks both tests.
  EXPECT_EQ(classic::CrewHash(0x4a000123u), 0x030f4c49u);
  EXPECT_EQ(classic::CrewHash(0x4a0000ffu), 0xc3442d5eu);
}

}  // namespace
