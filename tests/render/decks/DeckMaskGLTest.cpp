// The floor mask on the GL device: after a plan of 16 tiles and then one of 24, the mask read back
// through a render target holds the second plan's 24 x 24 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "tests/support/DeckFixtures.h"
#include "tests/support/GLContext.h"

namespace {

using test::DeckPlan;

TEST(DeckMaskGL, MaskFollowsTheSecondPlansSide) {
  if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
  render::WorldView v;
  auto load = [&](const DeckPlan& p) {
    const std::string b = test::DeckBytes(p);
    ASSERT_TRUE(v.LoadDeckBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), 3));
  };
  DeckPlan first = DeckPlan::Make(1, 16, 1);
  first.Fill(0, 0, 0, 15, 15, 460);
  load(first);
  v.BuildDeck(0);
  // An L of floor in walls, so rows and columns cannot be confused.
  DeckPlan second = DeckPlan::Make(1, 24, 1);
  second.Fill(0, 0, 0, 23, 23, test::kWall);
  second.Fill(0, 2, 3, 20, 4, 460);
  second.Fill(0, 2, 5, 3, 21, 480);
  second.At(0, 23, 23) = 490 | test::kDoor;
  load(second);
  v.BuildDeck(0);
  ASSERT_NE(v.deckMaskTex, 0u);

  rhi::TargetDesc t;
  t.colorTex = v.deckMaskTex;
  t.width = t.height = 24;
  const std::uint32_t target = rhi::g->CreateTarget(t);
  ASSERT_TRUE(rhi::g->TargetComplete(target));
  std::vector<std::uint8_t> px(24 * 24 * 4, 7);
  rhi::g->ReadPixels(target, 0, 0, 24, 24, px.data());
  rhi::g->DestroyTarget(target);
  int wrong = 0;
  for (int z = 0; z < 24; ++z)
    for (int x = 0; x < 24; ++x) {
      const bool floor =
          (z >= 3 && z <= 4 && x >= 2 && x <= 20) || (z >= 5 && z <= 21 && x >= 2 && x <= 3) || (x == 23 && z == 23);
      wrong += px[(z * 24 + x) * 4] != (floor ? 255 : 0);
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
