// The shell's structure built in a test with the recording device, and the stages that draw off-screen.
#include "app/Shell.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/SceneDraw.h"
#include "tests/support/FakeDevice.h"

namespace {

// The shared starting point is a shell in the world, on the deck, with space data marked usable
// and a 640 x 480 window. The bridge stays closed, so a test that wants the viewscreen has to open
// it.
std::unique_ptr<app::Shell> InWorldOnDeck() {
  auto s = std::make_unique<app::Shell>();
  s->inWorld = true;
  s->spaceOk = true;
  s->world.deckMode = true;
  s->w = 640;
  s->h = 480;
  return s;
}

TEST(Shell, ViewscreenTargetIsMadeOnceAndTheWindowIsBoundAgain) {
  test::FakeDevice dev;
  test::Install use(&dev);
  auto s = InWorldOnDeck();
  s->bridgeOpen = true;
  app::DrawSpacePictures(*s);
  // The second frame must reuse the handles kept in the shell, so the creation counts below stay
  // at 1 after two frames.
  app::DrawSpacePictures(*s);
  EXPECT_EQ(dev.Count("CreateTarget"), 1);
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  const test::FakeDevice::Target* t = dev.TargetOf(s->viewTarget);
  // An assertion that stops the test, because the lines after it read through the pointer.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->desc.width, 960u);
  EXPECT_EQ(t->desc.height, 432u);
  EXPECT_EQ(t->desc.colorTex, s->viewTex);
  EXPECT_EQ(dev.Count("Clear"), 4);  // the shell's and the space view's, each frame
  EXPECT_FALSE(s->space.viewscreen);
  EXPECT_EQ(dev.state.target, 0u);
  EXPECT_EQ(dev.state.viewport, (std::array<int, 4>{0, 0, 640, 480}));
  EXPECT_TRUE(dev.errors.empty());
}

// Each call lacks one condition: first the deck without an open bridge, then an open bridge off
// the deck.
TEST(Shell, NoViewscreenWithTheBridgeClosedOrOffTheDeck) {
  test::FakeDevice dev;
  test::Install use(&dev);
  auto s = InWorldOnDeck();
  app::DrawSpacePictures(*s);
  s->bridgeOpen = true;
  s->world.deckMode = false;
  app::DrawSpacePictures(*s);
  EXPECT_EQ(dev.Count("CreateTarget"), 0);
  EXPECT_EQ(s->viewTarget, 0u);
}

TEST(Shell, BackdropWithoutAnOwnShipIsClearedAndItsStateForgotten) {
  test::FakeDevice dev;
  test::Install use(&dev);
  auto s = InWorldOnDeck();
  // Both fields start nonzero, so the zeros expected below prove a reset and not an untouched
  // default.
  s->lastLog = 11;
  s->world.backdropTex = 7;
  app::DrawSpacePictures(*s);
  EXPECT_EQ(s->lastLog, 0);
  EXPECT_EQ(s->world.backdropTex, 0u);
  EXPECT_EQ(dev.Count("CreateTarget"), 0);
}

TEST(Shell, LoginPassWithoutEffectsOnlySetsTheWindowViewport) {
  test::FakeDevice dev;
  test::Install use(&dev);
  auto shell = std::make_unique<app::Shell>();
  app::Shell& s = *shell;
  s.w = 320;
  s.h = 200;
  s.starMapOpen = true;  // without a star map it closes
  s.outsideView = true;  // outside the world it is cleared
  app::DrawScene(s);
  EXPECT_FALSE(s.starMapOpen);
  EXPECT_FALSE(s.outsideView);
  EXPECT_FALSE(s.effects);
  // Comparing the whole list also proves that nothing was cleared, bound or drawn.
  EXPECT_EQ(dev.Ops(), (std::vector<std::string>{"Viewport(0,0,320,200)"}));
}

}  // namespace
