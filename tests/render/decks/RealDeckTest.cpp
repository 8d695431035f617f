// Prebuilt deck models: the marker that switches them off, the first "L" entry of the shown level, the
// raise table, and the fixture search with its half-tile offset under a prebuilt deck.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "render/decks/DeckParts.h"
#include "render/world/WorldView.h"
#include "tests/render/decks/BridgeFixtures.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using render::WorldView;

struct RealDecks : testing::Test {
  test::FakeDevice dev;
  test::Install in{&dev};

  // A data folder whose map 5 lists model 7 for level 0, and for level 1 first the missing model 99, then 7.
  static std::string Root(const std::string& name, bool marker) {
    const std::string root = test::FreshFolder(name);
    test::WriteBytes(root + "maps/map5.mdl", "L 0 7 1 2 3\nL 1 99 0 0 0\nL 1 7 0 0 0\n");
    test::WriteBytes(root + "models/7.vlm", test::TinyVlm());
    if (marker) test::WriteBytes(root + "no_realdecks.txt", "");
    return root;
  }
  // dataRoot is set before the load, and the plan goes in as map 5 so that it matches the
  // maps/map5.mdl that Root writes.
  static void Enter(WorldView& v, const std::string& root) {
    v.dataRoot = root;
    test::DeckPlan p = test::DeckPlan::Make(3, 8, 3);
    p.Room(0, 0, 0, 7, 7, 460);
    ASSERT_TRUE(bridgefix::Load(v, p, 5));
  }
};

TEST_F(RealDecks, FirstEntryOfTheLevelDecides) {
  WorldView v;
  v.dataRoot = Root("real", false);
  EXPECT_EQ(v.RealDeck(), nullptr) << "a ground map";
  Enter(v, v.dataRoot);
  struct Case {
    int level;
    int model;  // 0: null
  };
  // Level 1 gives null because its first entry, model 99, has no file, and the later entry for
  // model 7 is not tried instead; level 2 has no entry. Going back to level 0 shows that a null
  // for one level does not stick.
  for (const Case& c : std::vector<Case>{{0, 7}, {1, 0}, {2, 0}, {0, 7}}) {
    v.deckLevel = c.level;
    const WorldView::MapModels::L* l = v.RealDeck();
    if (!c.model) {
      EXPECT_EQ(l, nullptr) << c.level;
      continue;
    }
    ASSERT_NE(l, nullptr) << c.level;
    EXPECT_EQ(l->model, c.model);
    EXPECT_EQ(l->x, 1);
    EXPECT_EQ(l->z, 3);
  }
  // The marker is looked for once: one made later changes nothing.
  test::WriteBytes(v.dataRoot + "no_realdecks.txt", "");
  v.deckLevel = 0;
  EXPECT_NE(v.RealDeck(), nullptr);
  v.deckMode = false;
  EXPECT_EQ(v.RealDeck(), nullptr);
}

TEST_F(RealDecks, MarkerSwitchesThemOffEverywhere) {
  WorldView v;
  Enter(v, Root("marker", true));
  for (int level : {0, 1, 2}) {
    v.deckLevel = level;
    EXPECT_EQ(v.RealDeck(), nullptr) << level;
  }
  std::remove((v.dataRoot + "no_realdecks.txt").c_str());
  v.deckLevel = 0;
  EXPECT_EQ(v.RealDeck(), nullptr) << "tested once";
}

TEST(DeckRaises, LaterLinesWinAndOthersAreSkipped) {
  std::map<int, float> t;
  // The line is 138 characters long. A reader that cut it into pieces might take the tail, 13 9,
  // as an entry of its own; the expected table has no 13.
  const std::string longLine = "14 1" + std::string(130, ' ') + "13 9";
  // 12 ends at 0.75 in spite of the carriage return. 13x, abc 4 and the bare 15 are no pair of
  // numbers and leave no entry. 16 keeps its negative value and the word after it is ignored.
  render::deck::ReadRaises("12 0.5\n# 13 2\n\n12 0.75\r\n13x\nabc 4\n15\n" + longLine + "\n16 -0.25 tail", &t);
  EXPECT_EQ(t, (std::map<int, float>{{12, 0.75f}, {14, 1.0f}, {16, -0.25f}}));
}

// The table outlives the call and ignores the root passed later, so this root must be the first
// one asked in the process. A model without an entry gets 0.
TEST(DeckRaises, ReadOnceFromTheFirstRoot) {
  const std::string root = test::FreshFolder("raise");
  test::WriteBytes(root + "deck_floor.txt", "12 0.5\n12 0.75\n# 13 2\n");
  EXPECT_FLOAT_EQ(render::DeckMeshRaise(root, 12), 0.75f);
  EXPECT_EQ(render::DeckMeshRaise(root, 13), 0);
  const std::string other = test::FreshFolder("raise_other");
  test::WriteBytes(other + "deck_floor.txt", "13 2\n");
  EXPECT_EQ(render::DeckMeshRaise(other, 13), 0);
  EXPECT_FLOAT_EQ(render::DeckMeshRaise(other, 12), 0.75f);
}

TEST_F(RealDecks, NearFixtureTable) {
  WorldView v;
  v.deckFixtures = {{487, 3.5f, 4.5f, 0, 1}, {460, 3.0f, 4.0f, 0, 1}, {488, 4.5f, 3.5f, 0, 1}, {493, 10, 10, 0, 1}};
  struct Case {
    const char* what;
    float x, z, r;
    bool usable;
    int found;  // index, -1 none
  };
  // From (3, 4) the 460 is 0 away, the 487 0.71 and the 488 1.58. From (4, 4) the 487 and the 488
  // are both 0.71 away, so a later fixture must be strictly nearer to replace an earlier one. The
  // radius is strict too: (10, 12) is exactly 2 from the 493.
  const std::vector<Case> cases = {
      {"the nearest, a non-usable one", 3.0f, 4.0f, 2.1f, false, 1},
      {"usable only skips it", 3.0f, 4.0f, 2.1f, true, 0},
      {"a tie keeps the first", 4.0f, 4.0f, 2.1f, true, 0},
      {"exactly at r is not found", 10, 12, 2, true, -1},
      {"just inside r", 10, 11.99f, 2, true, 3},
      {"nothing near", 30, 30, 2.1f, false, -1},
  };
  for (const Case& c : cases) {
    const WorldView::DeckFixture* f = v.NearFixture(c.x, c.z, c.r, c.usable);
    if (c.found < 0)
      EXPECT_EQ(f, nullptr) << c.what;
    else
      EXPECT_EQ(f, &v.deckFixtures[static_cast<std::size_t>(c.found)]) << c.what;
  }
  WorldView empty;
  EXPECT_EQ(empty.NearFixture(0, 0, 100, false), nullptr);

  // Under a prebuilt deck a fixture stored at (3.5, 4.5) stands at (3.0, 4.0).
  WorldView real;
  Enter(real, Root("near", false));
  ASSERT_NE(real.RealDeck(), nullptr);
  // Both stored coordinates lose half a tile here, so from (3.5, 4.5) the fixture is 0.71 away,
  // outside the radius of 0.5. Without a prebuilt deck the same 0.71 separates it from (3, 4).
  real.deckFixtures = {{487, 3.5f, 4.5f, 0, 1}};
  EXPECT_NE(real.NearFixture(3.0f, 4.0f, 0.01f, true), nullptr);
  EXPECT_EQ(real.NearFixture(3.5f, 4.5f, 0.5f, true), nullptr);
  v.deckFixtures = {{487, 3.5f, 4.5f, 0, 1}};
  EXPECT_EQ(v.NearFixture(3.0f, 4.0f, 0.01f, true), nullptr);
}

}  // namespace
