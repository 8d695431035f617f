// The older look in the headless harness: the HUD's unit, pictures, tints and returned ids, the chat box's column,
// date line and input strip, the skin's style values and the title strips over the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "imgui.h"
#include "tests/support/CountingNew.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WorldFixtures.h"
#include "ui/base/Published.h"
#include "ui/hud/ClassicHud.h"
#include "ui/hud/Frames.h"
#include "ui/panels/Sheet.h"

namespace {

// File stems of the fifteen HUD pictures. PictureFolder writes one PNG for each, and the tests
// pass the same names to Quads, so a name changed here must change there too. The count 15 also
// stands in PictureFolder's loop and in the texture counts of EachPictureIsLoadedOnceAsPlainRgba.
constexpr const char* kPictures[15] = {"5b50b62a", "a3312da6", "9d4fdbea", "9d30e273", "01d9685f",
                                       "b942b488", "3b340243", "c314bac2", "574471e7", "b52b11fb",
                                       "9ccb1212", "5bf1519e", "a430ef30", "39cf0e54", "86fe9504"};

// A data folder with every HUD picture, each a small PNG of its own colour.
std::string PictureFolder() {
  // The pieces of the path are joined without a separator, so FreshFolder has to return a path
  // that ends in one.
  const std::string dir = test::FreshFolder("classichud");
  std::filesystem::create_directories(dir + "hud");
  for (int i = 0; i < 15; ++i) {
    // The last picture gets 10 + 15 * 14 = 220, so the shades stay distinct and fit in a byte.
    const std::uint8_t c = static_cast<std::uint8_t>(10 + 15 * i);
    // Twelve bytes for 2 x 2 pixels is three a pixel, so the files carry no alpha; the loader has
    // to add it to reach the RGBA8 format checked below.
    test::WritePng(dir + "hud/" + kPictures[i] + ".png", 2, 2, std::vector<std::uint8_t>(12, c));
  }
  return dir;
}

// One picture drawn in the last frame: its rectangle, tint and the right edge of its uv box.
struct Quad {
  ImVec2 min, max;
  ImU32 col = 0;
  float u = 0;
};

constexpr ImU32 Rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

// Fixture for the HUD proper: a fake device, a headless 800 x 500 display and a state that each
// test fills in. At that height the HUD's unit k is 0.75, which is why most expected positions
// below are multiples of 0.75.
class Hud : public testing::Test {
 protected:
  void SetUp() override {
    // The loaded pictures are shared by all ClassicHud objects, so they are dropped before Init.
    // Otherwise a test could meet texture handles that came from an earlier test's device.
    ui::ClassicHud::ForgetPictures();
    ui::g_uiScale = 1;
    hud.Init(PictureFolder());
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the device is still installed
    // while the pictures go. The globals are put back because other tests in the same program read
    // them.
    ui::ClassicHud::ForgetPictures();
    ui::g_uiScale = 1;
    ui::g_sheetPlaces = {};
    ui::g_chargePlace = ui::g_settingsPlace = 0;
  }

  // The pictures of this name the last frame drew.
  std::vector<Quad> Quads(const char* name) const {
    // Finds a picture by its texture handle in the draw commands of the finished frame. A picture
    // with no texture gives an empty list, so a test without pictures counts zero rather than
    // failing here.
    std::vector<Quad> out;
    const std::uint32_t t = hud.Tex(name);
    if (t == 0) return out;
    for (const ImDrawList* l : h.Data()->CmdLists)
      for (const ImDrawCmd& cmd : l->CmdBuffer) {
        if (cmd.GetTexID() != static_cast<ImTextureID>(t)) continue;
        // ImGui writes a rectangle as six indices, 0 1 2 0 2 3, over corners that run clockwise
        // from the top left. Index i is therefore the top left corner and i + 2 the bottom right,
        // which is enough for the rectangle and the right edge of the uv box.
        for (unsigned i = 0; i + 5 < cmd.ElemCount; i += 6) {
          const ImDrawVert& a = l->VtxBuffer[static_cast<int>(cmd.VtxOffset + l->IdxBuffer[cmd.IdxOffset + i])];
          const ImDrawVert& b = l->VtxBuffer[static_cast<int>(cmd.VtxOffset + l->IdxBuffer[cmd.IdxOffset + i + 2])];
          out.push_back({a.pos, b.pos, a.col, b.uv.x});
        }
      }
    return out;
  }
  // Vertices of the last frame in this colour.
  int Vertices(ImU32 col) const {
    // Counts corners, not shapes: a plain filled rectangle adds four, so callers divide by 4 to
    // get cells.
    int n = 0;
    for (const ImDrawList* l : h.Data()->CmdLists)
      for (const ImDrawVert& v : l->VtxBuffer) n += v.col == col;
    return n;
  }
  // The id a click at (x, y) returns.
  int ClickAt(float x, float y) {
    // Cleared first because draw stores nonzero ids only; without this an id from an earlier click
    // would be returned for a click that hits nothing.
    clicked = 0;
    h.Click(x, y, draw);
    return clicked;
  }
  // The texts drawn in their own colour (the last of the five copies).
  std::vector<std::string> Shown(ImU32 col) const {
    // Outlined text is drawn five times, the outline copies in another colour. Filtering by the
    // text's own colour leaves one entry for each text, in drawing order.
    std::vector<std::string> out;
    for (const auto& t : h.Texts())
      if (t.col == col) out.push_back(t.text);
    return out;
  }
  // A held weapon in slot 35 with its setting and charge words at offsets 12 and 36.
  void Weapon(std::uint32_t settings, std::uint32_t charge) {
    // The two places tell the HUD at which offsets of an inventory slot to read; w12 and w36 are
    // the fields at those offsets. The slot is appended, so a test that changes weapons must clear
    // the inventory first.
    ui::g_settingsPlace = 12;
    ui::g_chargePlace = 36;
    net::InvSlot s;
    s.slot = 35;
    s.item = 900;
    s.w12 = settings;
    s.w36 = charge;
    st.inventory.push_back(s);
  }

  // The order of these members matters: the device must exist before it is installed, and both
  // before the harness and the HUD use them. Destruction runs the other way round.
  test::FakeDevice dev;
  test::Install use{&dev};
  test::ImGuiHarness h{800, 500};
  ui::ClassicHud hud;
  ui::HudState st;
  int clicked = 0;
  // Zero results are not stored, so an id survives the later frames of a click in which the HUD
  // returns nothing.
  test::ImGuiHarness::Draw draw = [this] {
    if (const int r = hud.Draw(st)) clicked = r;
  };
};

// The unit is height / 960, held to at least 0.75, then multiplied by the user's scale. For 600
// the quotient 0.625 is raised to 0.75. For 300 at scale 2 it is raised first and scaled after,
// giving 1.5 rather than 0.625.
TEST_F(Hud, UnitFollowsTheDisplayHeightAndTheScale) {
  struct Case {
    float height, scale, k;
  } const cases[] = {{600, 1, 0.75f}, {1920, 1, 2}, {960, 1, 1}, {960, 1.5f, 1.5f}, {300, 2, 1.5f}};
  for (const Case& c : cases) {
    ui::g_uiScale = c.scale;
    h.Size(1280, c.height);
    h.Frame(draw);
    const auto avatar = h.FindText("Avatar");
    ASSERT_EQ(avatar.size(), 1u) << c.height;
    EXPECT_FLOAT_EQ(avatar[0].size, 14 * c.k) << c.height << " x " << c.scale;
    const auto language = h.FindText("Language : Standard");
    // Five copies make one outlined text; the last is the one at the true position, so its x is
    // compared.
    ASSERT_EQ(language.size(), 5u);
    EXPECT_FLOAT_EQ(language[4].pos.x, 1280 - 361 * c.k);
  }
}

TEST_F(Hud, ControlsReturnTheirIdsWithOrWithoutPictures) {
  // 800 x 500: k = 0.75.
  const float k = 0.75f, W = 800, H = 500;
  // Setting word 53 makes all five weapon buttons appear, so HD, VP and LS can be clicked.
  Weapon(53, 5002);
  for (std::uint32_t slot : {0u, 4u, 34u}) st.inventory.push_back({slot, 0, 500 + slot});
  // Points are written in units of k from the edge they hang on. The menu slots are 39 units wide
  // at a pitch of 40, so the last one starts at 17 + 160 = 177 and x = 215 lies just inside its
  // right edge. Id 0 marks points that must fall through to the world, such as the part of a side
  // picture outside its hit square.
  struct Case {
    const char* what;
    float x, y;
    int id;
  } const cases[] = {
      {"pack", (17 + 19) * k, 40 * k, 1},
      {"last menu slot", (17 + 160 + 38) * k, 60 * k, 1},
      {"right hand", 230 * k, 40 * k, 1},
      {"left hand", 270 * k, 40 * k, 1},
      {"right tab", W - 2 * k, 100 * k, 2},
      {"first side button", 1, 0.625f * H + 1, 3},
      {"second side button", 17 * k, 0.625f * H + 37 * k, 5},
      {"third side button", 10 * k, 0.625f * H + 50 * k, 6},
      {"side picture beside its hit square", 30 * k, 0.625f * H + 5 * k, 0},
      {"combat switch", W - 88 * k, 48 * k, 4},
      {"below the switch's hit rectangle", W - 60 * k, 88 * k, 0},
      {"compass", W - 80 * k, H - 78 * k, 7},
      {"HD button", W - 67 * k + 17 * k, 148 * k + 40 * k + 17 * k, 14},
      {"VP button", W - 50 * k, 150 * k, 15},
      {"LS button", W - 50 * k, 148 * k + 160 * k + 34 * k, 11},
      {"open ground", 400, 250, 0},
  };
  for (bool pictures : {true, false}) {
    // An empty folder leaves the HUD without textures. The same table must still hold, so the hit
    // areas may not depend on a picture having loaded.
    if (!pictures) {
      ui::ClassicHud::ForgetPictures();
      hud.Init(test::FreshFolder("nohud"));
    }
    for (const Case& c : cases) EXPECT_EQ(ClickAt(c.x, c.y), c.id) << c.what << (pictures ? "" : ", no pictures");
  }
  // The menu toggle answers no id: it folds the row away, and the row's pictures stop answering.
  EXPECT_EQ(ClickAt(8 * k, 40 * k), 0);
  // With the row folded, the right hand's point gives 0 although it gave 1 in the table above. A
  // second click on the toggle brings the row back.
  EXPECT_FALSE(hud.menuOpen);
  EXPECT_EQ(ClickAt(230 * k, 40 * k), 0);
  EXPECT_EQ(ClickAt(8 * k, 40 * k), 0);
  EXPECT_TRUE(hud.menuOpen);
}

// Pictures are loaded when first drawn. Combat mode and damage equal to full health leave two of
// the fifteen undrawn; peace and full health then add those two, and further frames must not
// create any texture again.
TEST_F(Hud, EachPictureIsLoadedOnceAsPlainRgba) {
  Weapon(53, 5002);
  st.battle = 1;
  st.maxHealth = 10;
  st.damage = 10;
  h.Frames(3, draw);
  EXPECT_EQ(dev.Count("CreateTexture"), 13);  // all but the peace switch and the high-health fill
  st.battle = 0;
  st.damage = 0;
  h.Frames(3, draw);
  EXPECT_EQ(dev.Count("CreateTexture"), 15);
  for (const test::Call* c : dev.Find("CreateTexture")) {
    const auto* t = dev.TextureOf(static_cast<std::uint32_t>(c->result));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->desc.format, rhi::kFmtRGBA8);
  }
  hud.menuOpen = false;
  h.Frames(3, draw);
  EXPECT_EQ(dev.Count("CreateTexture"), 15);
  EXPECT_EQ(Quads("5b50b62a").size(), 0u);
  EXPECT_EQ(Quads("a3312da6").size(), 3u);  // closed menu toggle, right and left tabs
}

TEST_F(Hud, MenuRowShowsTheFirstFourWornSlotsAndTheHands) {
  struct Icon {
    float x, y, size;
    unsigned item;
  };
  std::vector<Icon> icons;
  // The icon callback records what the HUD asks for instead of drawing, so order, position and
  // size can be compared.
  hud.itemIcon = [&](ImDrawList*, float x, float y, float s, unsigned item) { icons.push_back({x, y, s, item}); };
  // The list is out of order on purpose. The row sorts by slot, skips item 0 and keeps the first
  // real item of a slot, so slot 2 shows 502 and not 602. Slots 0, 2, 7 and 9 fill the four
  // places, leaving 12 and 16 out. Slot 35 goes to the first hand and 34 to the second, where the
  // later empty entry does not displace 934.
  st.inventory = {{9, 0, 509},  {2, 0, 0},   {2, 0, 502},  {0, 0, 500},  {2, 0, 602}, {12, 0, 512},
                  {16, 0, 516}, {7, 0, 507}, {35, 0, 935}, {34, 0, 934}, {34, 0, 0}};
  h.Frame(draw);
  const float k = 0.75f, side = 39 * k;
  std::vector<unsigned> items;
  for (const Icon& i : icons) items.push_back(i.item);
  EXPECT_EQ(items, (std::vector<unsigned>{500, 502, 507, 509, 935, 934}));
  ASSERT_EQ(icons.size(), 6u);
  // An icon takes 0.68 of its slot with a margin of 0.16 on each side. With side = 29.25 the first
  // one starts at 42.75 + 4.68 = 47.43.
  EXPECT_FLOAT_EQ(icons[0].x, 57 * k + 0.16f * side);
  EXPECT_FLOAT_EQ(icons[0].y, 22 * k + 0.16f * side);
  EXPECT_FLOAT_EQ(icons[0].size, 0.68f * side);
  EXPECT_FLOAT_EQ(icons[4].x, 217 * k + 0.16f * side);
  EXPECT_FLOAT_EQ(icons[5].x, 257 * k + 0.16f * side);
  EXPECT_EQ(Quads("9d4fdbea").size(), 1u);
  EXPECT_EQ(Quads("9d30e273").size(), 6u);  // four menu slots and two hands

  // Hovering one tints it; a window under the pointer stops both the tint and the click.
  h.Mouse(230 * k, 40 * k);
  // ImGui works out which window is under the pointer from the windows of the frame before, so
  // hovering needs more than one frame to settle. The same holds for the covering window below.
  h.Frames(2, draw);
  int tinted = 0;
  for (const Quad& q : Quads("9d30e273")) tinted += q.col == Rgb(215, 240, 255);
  EXPECT_EQ(tinted, 1);
  const auto covered = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 200));
    ImGui::Begin("Cover");
    ImGui::End();
    draw();
  };
  h.Frames(3, covered);
  for (const Quad& q : Quads("9d30e273")) EXPECT_EQ(q.col, IM_COL32_WHITE);
  clicked = 0;
  h.Click(230 * k, 40 * k, covered);
  EXPECT_EQ(clicked, 0);
}

// The setting word holds the number of settings in its tens and the current one in its units: 53
// gives five buttons with three lit. Both are capped at five, so 99 lights five, and 7 has no tens
// and draws none. The charge word is maximum * 1000 + current, shown on 28 cells: 5002 lights 28 *
// 2 / 5 = 11.2, cut to 11. With 999 the maximum is 0, so there is no meter and no division by
// zero.
TEST_F(Hud, WeaponButtonsAndChargeMeter) {
  struct Case {
    const char* what;
    std::uint32_t settings, charge;
    bool placed;
    std::vector<std::string> labels;  // top to bottom
    std::size_t lit;                  // buttons up to the current setting
    int cellsLit, cellsDark;
  } const cases[] = {
      {"53, 5002", 53, 5002, true, {"VP", "HD", "LD", "HS", "LS"}, 3, 11, 17},
      {"7, 999", 7, 999, true, {}, 0, 0, 0},
      {"64 caps at five", 64, 1000, true, {"VP", "HD", "LD", "HS", "LS"}, 4, 0, 28},
      {"99", 99, 3003, true, {"VP", "HD", "LD", "HS", "LS"}, 5, 28, 0},
      {"21", 21, 2001, true, {"HS", "LS"}, 1, 14, 14},
      {"unplaced", 53, 5002, false, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    st.inventory.clear();
    Weapon(c.settings, c.charge);
    // This has to follow Weapon, which sets both places. Place 0 means the offset is not known,
    // and then neither buttons nor meter may appear even though the words are filled in.
    if (!c.placed) ui::g_settingsPlace = ui::g_chargePlace = 0;
    h.Frame(draw);
    EXPECT_EQ(Shown(Rgb(240, 240, 240)), c.labels) << c.what;
    EXPECT_EQ(Quads("b52b11fb").size(), c.lit) << c.what;
    EXPECT_EQ(Quads("9ccb1212").size(), c.labels.size() - c.lit) << c.what;
    EXPECT_EQ(Vertices(Rgb(215, 190, 20)) / 4, c.cellsLit) << c.what;
    EXPECT_EQ(Vertices(Rgb(40, 42, 44)) / 4, c.cellsDark) << c.what;
  }
  // 5002: the eleven lowest cells are lit.
  st.inventory.clear();
  Weapon(53, 5002);
  h.Frame(draw);
  float litTop = 1e9f, darkBottom = 0;
  for (const ImDrawList* l : h.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer) {
      if (v.col == Rgb(215, 190, 20)) litTop = std::min(litTop, v.pos.y);
      if (v.col == Rgb(40, 42, 44)) darkBottom = std::max(darkBottom, v.pos.y);
    }
  // Screen y grows downwards, so this says that no dark cell reaches below the top of the highest
  // lit one. Equality is allowed because neighbouring cells may touch.
  EXPECT_LE(darkBottom, litTop);
}

TEST_F(Hud, FiguresShowDashesUntilTheirPlacesAreKnown) {
  st.sheet.valid = true;
  // The values lie above 2147483647, so a figure printed as a signed 32-bit number would come out
  // negative and fail.
  for (std::size_t i = 0; i < 5; ++i) st.sheet.values[i] = 4000000000u + static_cast<std::uint32_t>(i);
  h.Frame(draw);
  EXPECT_EQ(Shown(Rgb(250, 240, 30)), (std::vector<std::string>{"XP : -- P: -- M: --"}));
  EXPECT_EQ(Shown(Rgb(245, 130, 60)), (std::vector<std::string>{"PP : -- / --"}));
  // A place is a byte offset in the sheet, and 0 stands for unknown. Here place 8 reads values[0],
  // 16 reads values[1] and so on up to 40 for values[4], so a mixed-up pair of figures shows as a
  // wrong last digit.
  ui::g_sheetPlaces[ui::kSheetExperience] = 8;
  ui::g_sheetPlaces[ui::kSheetPhysicalPool] = 16;
  ui::g_sheetPlaces[ui::kSheetMentalPool] = 24;
  ui::g_sheetPlaces[ui::kSheetPrestige] = 32;
  ui::g_sheetPlaces[ui::kSheetPrestigeLimit] = 40;
  h.Frame(draw);
  EXPECT_EQ(Shown(Rgb(250, 240, 30)), (std::vector<std::string>{"XP : 4000000000 P: 4000000001 M: 4000000002"}));
  EXPECT_EQ(Shown(Rgb(245, 130, 60)), (std::vector<std::string>{"PP : 4000000003 / 4000000004"}));
}

// The fraction is (max - wounds - stun) / max held between 0 and 1: 100 with 20 and 10 gives 0.7.
// A maximum of 0 counts as full. The row with three kMax values would overflow in 32 bits, and
// negative wounds must not push the bar past full. The warm tint sets in before the low-health
// picture does: at 0.5 the bar is warm but still uses the first picture.
TEST_F(Hud, HealthBarFractionPictureAndTint) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t max, wounds, stun;
    float fraction;
    const char* picture;
    bool warm;
  } const cases[] = {
      {0, 50, 50, 1, "01d9685f", false},    {100, 20, 10, 0.7f, "01d9685f", false},
      {100, 50, 0, 0.5f, "01d9685f", true}, {100, 60, 10, 0.3f, "b942b488", true},
      {100, 80, 40, 0, "b942b488", true},   {kMax, kMax, kMax, 0, "b942b488", true},
      {100, -50, 0, 1, "01d9685f", false},
  };
  // The frame's own scale is g = 0.645 * 0.75 = 0.48375 and the bar begins 13 of its pixels in, at
  // about 527.3.
  const float g = 0.645f * 0.75f, x0 = 800 - 372 * 0.75f + 13 * g;
  for (const Case& c : cases) {
    st.maxHealth = c.max;
    st.damage = c.wounds;
    st.stun = c.stun;
    h.Frame(draw);
    const auto q = Quads(c.picture);
    ASSERT_EQ(q.size(), 1u) << c.max << " " << c.wounds << " " << c.stun;
    EXPECT_NEAR(q[0].min.x, x0, 1e-3);
    EXPECT_NEAR(q[0].max.x - q[0].min.x, 391 * g * c.fraction, 1e-2) << c.wounds << " + " << c.stun;
    // The right uv edge shrinks with the width, so the picture is cut off at the current health
    // rather than squeezed together.
    EXPECT_NEAR(q[0].u, c.fraction, 1e-5);
    EXPECT_EQ(q[0].col, c.warm ? Rgb(255, 220, 120) : IM_COL32_WHITE) << c.wounds << " + " << c.stun;
  }
}

// The battle picture stays the same with mode3 set; the badge alone tells the two combat modes
// apart. DEFEND is found once, not five times, so it is drawn without outline copies.
TEST_F(Hud, DefendBadgeInCombatModeTwoOnly) {
  struct Case {
    bool battle, mode3;
    const char* picture;
    bool badge;
  } const cases[] = {
      {false, false, "574471e7", false}, {true, false, "c314bac2", true}, {true, true, "c314bac2", false}};
  for (const Case& c : cases) {
    st.battle = c.battle;
    st.mode3 = c.mode3;
    h.Frame(draw);
    EXPECT_EQ(Quads(c.picture).size(), 1u) << c.battle << c.mode3;
    EXPECT_EQ(h.FindText("DEFEND").size(), c.badge ? 1u : 0u) << c.battle << c.mode3;
  }
}

TEST_F(Hud, CompassDialNeedleAndCornerPieces) {
  // The dial picture is sized so that 0.365 of its side equals the radius: 45 / 0.365 is about
  // 123.3. Its centre lies 0.383 across the picture, hence the offset from the compass point at
  // 800 - 80 * k.
  const float k = 0.75f, R = 60 * k, side = R / 0.365f;
  h.Frame(draw);
  const auto dial = Quads("a430ef30");
  ASSERT_EQ(dial.size(), 1u);
  EXPECT_NEAR(dial[0].min.x, 800 - 80 * k - 0.383f * side, 1e-3);
  EXPECT_NEAR(dial[0].max.y - dial[0].min.y, side, 1e-3);
  const auto over = Quads("86fe9504");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].col, Rgb(20, 240, 40));
  EXPECT_EQ(Quads("39cf0e54")[0].col, IM_COL32_WHITE);
  EXPECT_GT(Vertices(Rgb(50, 80, 240)), 0);
}

// The chat box, with its clock set.
class ClassicChat : public testing::Test {
 protected:
  // The second at which the game calendar reads January 1, 2228.
  static constexpr std::int64_t kT = 1790812800;
  void SetUp() override {
    // 1000 seconds is less than one game day of 21600, so the date line stays on January 1, 2228
    // in every test that leaves the clock alone.
    ui::g_chatClock = kT + 1000;
    ui::g_chatLines = 7;
  }
  void TearDown() override {
    ui::g_chatClock = 0;
    ui::g_chatLines = 7;
  }
  // Appends a line that is age seconds old by the chat clock. Lines must be added oldest first, as
  // the column takes the back of the list for the newest.
  void Add(const std::string& text, std::int64_t age, int kind = 0, const std::string& speaker = "Bo",
           const std::string& tag = "", bool own = false) {
    net::ChatLine l;
    l.number = lines.size() + 1;
    l.time = ui::g_chatClock - age;
    l.kind = kind;
    l.own = own;
    l.channel = tag;
    l.speaker = speaker;
    l.text = text;
    lines.push_back(l);
  }
  // The texts drawn in colour, bottom first (the lines are drawn newest first).
  std::vector<std::string> Column() const {
    std::vector<std::string> out;
    for (const auto& t : h.Texts())
      if ((t.col & IM_COL32_A_MASK) == IM_COL32_A_MASK && (t.col & 0x00FFFFFF) != 0) out.push_back(t.text);
    return out;
  }
  // The input field is recognised by its ImGui label, which tells whether the strip is really
  // drawn and not just whether typing is set.
  bool Strip() const {
    for (const auto& i : h.Items())
      if (i.label == "##sayin") return true;
    return false;
  }
  // Opens the line with Enter and lets it take the focus.
  void Open() {
    h.Press(ImGuiKey_Enter, draw);
    // A keyboard focus request takes effect in a later frame, so characters sent at once could be
    // lost.
    h.Frames(2, draw);
  }
  void Enter(const char* text) {
    h.Chars(text);
    // The characters need a frame of their own to reach the field before Enter sends it; the last
    // frame shows the closed state.
    h.Frame(draw);
    h.Press(ImGuiKey_Enter, draw);
    h.Frame(draw);
  }

  test::ImGuiHarness h{800, 500};
  ui::ClassicHud hud;
  std::vector<net::ChatLine> lines;
  struct Sent {
    std::string text;
    int channel;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
  ui::ChatSend send = [this](const std::string& t, int c) { sent.push_back({t, c}); };
  test::ImGuiHarness::Draw draw = [this] { hud.Chat(lines, send); };
};

// A game day lasts 86400 / 4 = 21600 seconds. 2228 is a leap year, so day 59 after January 1 is
// February 29 and day 366 starts 2229. Clocks before the start hold at January 1, and the smallest
// value shows that this is checked without overflowing a subtraction.
TEST_F(ClassicChat, DateLineCountsFourGameDaysADay) {
  struct Case {
    std::int64_t now;
    const char* date;
  } const cases[] = {
      {kT, "January 1, 2228"},
      {kT + 21599, "January 1, 2228"},
      {kT + 21600, "January 2, 2228"},
      {kT + 59 * 21600, "February 29, 2228"},
      {kT + 365 * 21600, "December 31, 2228"},
      {kT + 366 * 21600, "January 1, 2229"},
      {kT + (366 + 365 + 31 + 28) * 21600, "March 1, 2230"},
      {kT - 86400, "January 1, 2228"},
      {std::numeric_limits<std::int64_t>::min() + 1, "January 1, 2228"},
  };
  for (const Case& c : cases) {
    ui::g_chatClock = c.now;
    h.Frame(draw);
    const auto found = h.FindText(c.date);
    ASSERT_EQ(found.size(), 5u) << c.now;
    EXPECT_EQ(found[4].col, Rgb(40, 190, 235));
    EXPECT_FLOAT_EQ(found[4].size, 18 * 0.75f);
    EXPECT_EQ(found[0].col, IM_COL32(0, 0, 0, 215));
  }
  char far[48];
  // 146097 days are the 400 years of a full Gregorian cycle, so the same date must come back in
  // 2628.
  ui::GameDate(kT + (146097LL * 21600), far, sizeof far);
  EXPECT_STREQ(far, "January 1, 2628");
}

TEST_F(ClassicChat, IdleColumnEndsAtTheFirstOldLine) {
  // The column walks back from the newest line and stops at the first one that is too old. The
  // line aged 10 is fresh but lies behind the one aged 50, so it stays hidden.
  Add("ancient", 500);
  Add("fresh but behind", 10);
  Add("older", 50);
  Add("new", 5);
  Add("newest", 0);
  h.Frame(draw);
  EXPECT_EQ(Column(), (std::vector<std::string>{"January 1, 2228", "Bo said : newest", "Bo said : new"}));
  ui::g_chatLines = 1;
  h.Frame(draw);
  EXPECT_EQ(Column(), (std::vector<std::string>{"January 1, 2228", "Bo said : newest"}));
  ui::g_chatLines = 0;
  h.Frame(draw);
  EXPECT_EQ(Column(), (std::vector<std::string>{"January 1, 2228"}));
}

TEST_F(ClassicChat, TypingShowsOldLinesAndTheWheelScrollsThreeANotch) {
  // Ages run from 1000 down to 971, so each line is too old for the idle column and whatever
  // appears later is due to typing.
  for (int i = 0; i < 30; ++i) Add("l" + std::to_string(i), 1000 - i);
  h.Frame(draw);
  EXPECT_EQ(Column().size(), 1u);  // the date line alone: every line is old
  Open();
  ASSERT_TRUE(hud.typing);
  std::vector<std::string> col = Column();
  ASSERT_EQ(col.size(), 16u);  // max(7, 16), no date line
  EXPECT_EQ(col.front(), "Bo said : l29");
  EXPECT_EQ(col.back(), "Bo said : l14");
  h.Wheel(1);
  h.Frame(draw);
  // One notch is three lines, so the newest shown moves from l29 to l26. Five notches back would
  // give 3 - 15 = -12, which is held at 0.
  EXPECT_FLOAT_EQ(hud.scroll, 3);
  col = Column();
  ASSERT_EQ(col.size(), 16u);
  EXPECT_EQ(col.front(), "Bo said : l26");
  h.Wheel(-5);
  h.Frame(draw);
  EXPECT_FLOAT_EQ(hud.scroll, 0);
  ui::g_chatLines = 20;
  h.Frame(draw);
  // While typing, the larger of 16 and the user's own count applies, so 20 is taken in full.
  EXPECT_EQ(Column().size(), 20u);
}

// Enter is offered to useFixture first, and the chat opens when that returns false. The count also
// shows that a press asks once, though Open runs several frames.
TEST_F(ClassicChat, EnterUsesTheFixtureFirst) {
  int uses = 0;
  bool facing = true;
  hud.useFixture = [&] {
    ++uses;
    return facing;
  };
  h.Press(ImGuiKey_Enter, draw);
  h.Frame(draw);
  EXPECT_EQ(uses, 1);
  EXPECT_FALSE(hud.typing);
  EXPECT_FALSE(Strip());
  facing = false;
  Open();
  EXPECT_EQ(uses, 2);
  EXPECT_TRUE(hud.typing);
  EXPECT_TRUE(Strip());
}

// A line goes out with trailing blanks removed and on the channel it was opened with, except that
// channel 0 and lines starting with ! or / go out on -1. A line of blanks is neither sent nor kept
// in the history. The row of percent signs must arrive unchanged, so typed text may not be used as
// a format.
TEST_F(ClassicChat, SentLinesTakeTheirChannels) {
  struct Case {
    const char* what;
    char typed;  // 0: opened with Enter
    int channel;
    const char* text;
    std::vector<Sent> sent;
  } const cases[] = {
      {"say", 0, 0, "hello  ", {{"hello", -1}}},
      {"dot on the line's channel", '.', 2, "x", {{".x", 2}}},
      {"bang on -1", '!', 3, "x", {{"!x", -1}}},
      {"slash on -1", 0, 0, "/x", {{"/x", -1}}},
      {"typed letter on channel 0", 'a', 0, "b", {{"ab", -1}}},
      {"blank closes unsent", 0, 0, "   ", {}},
      {"server format", 0, 0, "%s%s%n", {{"%s%s%n", -1}}},
  };
  for (const Case& c : cases) {
    sent.clear();
    // Cleared so that the history's size can be compared with the number of lines sent in this
    // case.
    hud.history.clear();
    if (c.typed)
      hud.Type(c.typed, c.channel);
    else
      h.Press(ImGuiKey_Enter, draw);
    h.Frames(2, draw);
    ASSERT_TRUE(hud.typing) << c.what;
    Enter(c.text);
    EXPECT_EQ(sent, c.sent) << c.what;
    EXPECT_FALSE(hud.typing) << c.what;
    EXPECT_STREQ(hud.line, "") << c.what;
    EXPECT_EQ(hud.history.size(), c.sent.size()) << c.what;
  }
}

TEST_F(ClassicChat, SlashEscapeAndHistory) {
  h.Press(ImGuiKey_Slash, draw);
  h.Frames(2, draw);
  EXPECT_TRUE(hud.typing);
  // The key that opens the line is also its first character, so a command can be typed straight
  // on.
  EXPECT_STREQ(hud.line, "/");
  h.Press(ImGuiKey_Escape, draw);
  h.Frame(draw);
  EXPECT_FALSE(hud.typing);
  EXPECT_TRUE(sent.empty());

  for (const char* t : {"one", "two", "two"}) {
    Open();
    Enter(t);
  }
  EXPECT_EQ(hud.history, (std::vector<std::string>{"one", "two", "two"}));  // duplicates kept
  Open();
  const auto key = [&](ImGuiKey k) {
    h.Press(k, draw);
    h.Frame(draw);
    return std::string(hud.line);
  };
  // With three entries, Up goes to index 2, 1, 0 and then stays. Down climbs back, and one step
  // past the newest empties the line and sets -1. The two equal entries look the same in the text,
  // so historyPos is checked as well.
  EXPECT_EQ(key(ImGuiKey_UpArrow), "two");
  EXPECT_EQ(hud.historyPos, 2);
  EXPECT_EQ(key(ImGuiKey_UpArrow), "two");
  EXPECT_EQ(key(ImGuiKey_UpArrow), "one");
  EXPECT_EQ(key(ImGuiKey_UpArrow), "one");
  EXPECT_EQ(hud.historyPos, 0);
  EXPECT_EQ(key(ImGuiKey_DownArrow), "two");
  EXPECT_EQ(key(ImGuiKey_DownArrow), "two");
  EXPECT_EQ(key(ImGuiKey_DownArrow), "");
  EXPECT_EQ(hud.historyPos, -1);
  // A click elsewhere takes the focus away and closes the line.
  h.Click(400, 100, draw);
  h.Frame(draw);
  EXPECT_FALSE(hud.typing);
  EXPECT_EQ(hud.historyPos, -1);
}

TEST_F(ClassicChat, TypeOpensOnItsChannelAndContinuesAfterTheCharacter) {
  hud.Type('k', 2);
  EXPECT_TRUE(hud.typing);
  EXPECT_EQ(hud.channel, 2);
  h.Frames(2, draw);
  // The focus request is dropped once the field has taken it. The next character must land after
  // the k; a field that selected its text on focus would replace it and read m.
  EXPECT_FALSE(hud.focus);
  h.Chars("m");
  h.Frame(draw);
  EXPECT_STREQ(hud.line, "km");
  hud.Type('z', 3);  // already open: appended, the channel stays
  EXPECT_EQ(hud.channel, 2);
  for (int i = 0; i < 500; ++i) hud.Type('a', 0);
  // The line holds at most 399 characters; further ones are dropped and the text stays terminated.
  // A zero character adds nothing.
  EXPECT_EQ(std::string(hud.line).size(), 399u);
  hud.Type(0, 0);
  EXPECT_EQ(std::string(hud.line).size(), 399u);
}

// Kind 0 is plain speech, 1 a channel with its tag in brackets when there is one, 2 a bare notice
// without speaker and 3 a private message. The player's own lines turn white whatever their words,
// and percent signs are shown as typed.
TEST_F(ClassicChat, LineFormsAndColours) {
  Add("hi", 1, 3);
  Add("go", 1, 1, "Bo", "Fleet");
  Add("plain tag-less", 1, 1, "Bo");
  Add("mine", 1, 0, "Ada", "", true);
  Add("Server restarts soon", 1, 2, "");
  Add("%s%s%n", 1);
  h.Frame(draw);
  struct Want {
    const char* text;
    ImU32 col;
  } const want[] = {
      {"Bo said : %s%s%n", Rgb(20, 235, 235)},     {"Server restarts soon", Rgb(20, 235, 235)},
      {"Ada said : mine", Rgb(255, 255, 255)},     {"Bo said : plain tag-less", Rgb(250, 240, 60)},
      {"[Fleet] Bo said : go", Rgb(250, 240, 60)}, {"Bo tells you : hi", Rgb(255, 140, 220)},
  };
  for (const Want& w : want) {
    const auto found = h.FindText(w.text);
    ASSERT_EQ(found.size(), 5u) << w.text;
    EXPECT_EQ(found[4].col, w.col) << w.text;
  }
  // A long line grows upwards: the line above it stands higher by its wrapped height.
  lines.clear();
  Add("above", 1);
  Add(std::string(400, 'w'), 1);
  h.Frame(draw);
  const float f = 18 * 0.75f;
  const float dateY = h.FindText("January 1, 2228")[4].pos.y;
  const float aboveY = h.FindText("Bo said : above")[4].pos.y;
  const float longY = h.FindText("Bo said : " + std::string(400, 'w'))[4].pos.y;
  // Positions are the tops of the texts. The long line's top lies over three rows of 13.5 above
  // the date line, and the one-row line sits exactly one row above that top.
  EXPECT_GT(dateY - longY, 3 * f);
  EXPECT_FLOAT_EQ(longY - aboveY, f);
}

// A device that hands out native handles without noting the call (the note allocates).
struct QuietDevice : test::FakeDevice {
  std::uint32_t NativeTexture(std::uint32_t texture) override { return texture; }
};

TEST(ClassicHudFrame, SteadyDrawAndChatAllocateNothing) {
  QuietDevice dev;
  test::Install use(&dev);
  ui::ClassicHud::ForgetPictures();
  test::ImGuiHarness h(800, 500);
  ui::ClassicHud hud;
  hud.Init(PictureFolder());
  ui::g_chatClock = 1790812800 + 5000;
  ui::g_settingsPlace = 12;
  ui::g_chargePlace = 36;
  ui::HudState st;
  st.maxHealth = 100;
  st.damage = 30;
  // The fifth and seventh values are w12 and w36, so slot 35 holds a weapon with setting 53 and
  // charge 5002 and the buttons and meter are part of the measured frames.
  st.inventory = {{0, 0, 500}, {35, 0, 900, 0, 53, 0, 5002}};
  std::vector<net::ChatLine> lines(120);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].time = ui::g_chatClock - 1;
    // Cycles through the four kinds so that each way of building a line is measured, with long
    // texts to include wrapping.
    lines[i].kind = static_cast<int>(i % 4);
    lines[i].speaker = "Bo Rix";
    lines[i].channel = "Fleet";
    lines[i].text =
        "a line long enough to wrap at least once at this width, with more words after it " + std::to_string(i);
  }
  const ui::ChatSend send = [](const std::string&, int) {};
  const test::ImGuiHarness::Draw draw = [&] {
    hud.Draw(st);
    hud.Chat(lines, send);
    ui::DrawFrames();
  };
  // The first frames load pictures and let ImGui's buffers grow, which does allocate. Recording is
  // then switched off, as the harness's own notes would be counted, and two more frames let things
  // settle before the count starts.
  h.Frames(5, draw);
  h.Record(false);
  h.Frames(2, draw);
  test::g_newCount = 0;
  test::g_countNew = true;
  h.Frames(5, draw);
  // Counting stops before the recording is turned on again and before the check, since both may
  // allocate.
  test::g_countNew = false;
  h.Record(true);
  EXPECT_EQ(test::g_newCount.load(), 0);
  // This test has no fixture to tidy up, so it resets the globals itself, while the device is
  // still installed.
  ui::g_chatClock = 0;
  ui::g_settingsPlace = ui::g_chargePlace = 0;
  ui::ClassicHud::ForgetPictures();
}

TEST(RegularStyle, SetsTheSkinAndLeavesTheRest) {
  ImGuiStyle s;
  // Two defaults are copied before the call, one size and one colour, to show that values outside
  // the skin stay as they were.
  const ImVec2 spacing = s.ItemSpacing;
  const ImVec4 check = s.Colors[ImGuiCol_CheckMark];
  ui::RegularStyle(s);
  EXPECT_EQ(s.WindowRounding, 0);
  EXPECT_EQ(s.WindowBorderSize, 2);
  EXPECT_EQ(s.ChildBorderSize, 1);
  EXPECT_EQ(s.FrameBorderSize, 1);
  EXPECT_EQ(s.TabRounding, 0);
  EXPECT_EQ(s.WindowMenuButtonPosition, ImGuiDir_None);
  struct Slot {
    ImGuiCol col;
    int r, g, b;
  } const slots[] = {{ImGuiCol_Text, 80, 255, 80},
                     {ImGuiCol_TextDisabled, 240, 230, 40},
                     {ImGuiCol_WindowBg, 0, 0, 0},
                     {ImGuiCol_Border, 150, 186, 206},
                     {ImGuiCol_TitleBgCollapsed, 170, 195, 220},
                     {ImGuiCol_ButtonActive, 40, 150, 40},
                     {ImGuiCol_HeaderActive, 40, 120, 40},
                     {ImGuiCol_TabSelected, 30, 130, 30},
                     {ImGuiCol_TableHeaderBg, 40, 40, 42}};
  for (const Slot& c : slots) {
    // The style keeps colours as floats; turning them back into bytes makes an exact comparison
    // possible.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(s.Colors[c.col]), Rgb(c.r, c.g, c.b)) << c.col;
  }
  EXPECT_EQ(s.ItemSpacing.x, spacing.x);
  EXPECT_EQ(s.Colors[ImGuiCol_CheckMark].x, check.x);
}

TEST(DrawFrames, TitlesWithoutKeyHintsAndNoStripForSkippedKinds) {
  test::ImGuiHarness h(1280, 800);
  bool open = true;
  const auto draw = [&] {
    // Leaves the window open, so each call needs its own End. Host uses this to put a child and a
    // tooltip inside before closing.
    const auto window = [&](const char* name, float y, ImGuiWindowFlags flags = 0, bool* closer = nullptr) {
      ImGui::SetNextWindowPos(ImVec2(20, y));
      ImGui::SetNextWindowSize(ImVec2(300, 60));
      ImGui::Begin(name, closer, flags);
      ImGui::TextUnformatted("body");
    };
    // A trailing key hint in brackets is cut together with one space before it: Stations (O)
    // becomes Stations, while Mail with two spaces keeps one. The hint of Records is too long to
    // count as one and stays. The part from ## on is an id and is not shown, so ##strip has no
    // title at all.
    window("Stations (O)", 10, 0, &open);
    ImGui::End();
    window("Records (abcdefghijk)", 80);  // the part from the space is 14 long
    ImGui::End();
    window("Mail  (M)", 150);
    ImGui::End();
    window("Bridge (B)##deck", 220);
    ImGui::End();
    window("##strip", 290);
    ImGui::End();
    window("Plain", 360, ImGuiWindowFlags_NoTitleBar);
    ImGui::End();
    window("Host", 430);
    ImGui::BeginChild("Kid", ImVec2(100, 20), ImGuiChildFlags_Borders);
    ImGui::EndChild();
    ImGui::SetTooltip("tip");
    ImGui::End();
    // Opened once, in the first frame, outside any window, so that its id matches the
    // BeginPopupModal call below. The modal, the child, the tooltip and the window without a title
    // bar must all go without a strip.
    if (ImGui::GetFrameCount() == 1) ImGui::OpenPopup("Modal");
    ImGui::SetNextWindowPos(ImVec2(700, 10));
    if (ImGui::BeginPopupModal("Modal", nullptr, 0)) ImGui::EndPopup();
    // Called last, when all windows of the frame exist, since the strips are laid over them.
    ui::DrawFrames();
  };
  h.Frames(3, draw);
  std::vector<std::string> titles;
  for (const auto& t : h.Texts()) titles.push_back(t.text);
  // Sorted so that the comparison does not depend on the order in which the windows are drawn.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Bridge", "Host", "Mail ", "Records (abcdefghijk)", "Stations"}));
  // The focused window's title is dark, the others grey; the strip's text is 0.95 of the font size.
  int dark = 0;
  for (const auto& t : h.Texts()) {
    dark += t.col == Rgb(16, 20, 26);
    if (t.col != Rgb(16, 20, 26)) { EXPECT_EQ(t.col, Rgb(110, 120, 130)) << t.text; }
    EXPECT_FLOAT_EQ(t.size, 0.95f * ImGui::GetFontSize());
  }
  // At most one and not exactly one, because the focus may lie with the modal, which gets no
  // strip.
  EXPECT_LE(dark, 1);
  // Only the window with a close button gets the painted close box.
  int boxes = 0;
  for (const ImDrawList* l : h.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.col == Rgb(180, 44, 28)) {
        ++boxes;
        // The first window starts at y = 10 and the next at 80, so a corner above the first title
        // bar's lower edge belongs to Stations, the one window given a close flag.
        EXPECT_LT(v.pos.y, 10 + ImGui::GetFrameHeight());
      }
  EXPECT_EQ(boxes, 2);  // the two bottom corners of one shaded box
}

}  // namespace
