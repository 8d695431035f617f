// DrawItem with an atlas table but no picture: vector icons, decided once per run (one scenario per process).
#include <gtest/gtest.h>

#include <string>

#include "core/Log.h"
#include "tests/support/FakeDevice.h"
#include "tests/ui/panels/AtlasFiles.h"
#include "tests/ui/panels/Canvas.h"
#include "tests/ui/panels/PanelFiles.h"
#include "ui/panels/GamePanels.h"

namespace {

using paneltest::Canvas;
using paneltest::Rgb;

TEST(ItemAtlasNoPicture, FallsBackOnce) {
  std::string dir = paneltest::Folder("nopicture");
  paneltest::Write(dir + "item_names.txt", "1\tOne\n");
  paneltest::Write(dir + "items.txt", "1\tfood\tApple\n");
  paneltest::Write(dir + "icons/icons.txt", "1 17 1\n");
  test::FakeDevice dev;
  test::Install use(&dev);
  ui::GamePanels p;
  p.LoadNames(dir);
  Canvas c;

  c.Run([&](ImDrawList* l) { p.DrawItem(l, 0, 0, 32, 1, 0); }, 3);
  EXPECT_TRUE(c.Has(Rgb(200, 70, 60)));
  int warned = 0;
  for (const std::string& line : core::LogTail(200))
    if (line.find("Texture not found or unreadable: " + dir + "icons/icons.png") != std::string::npos) ++warned;
  EXPECT_EQ(warned, 1);

  // The picture appearing later changes nothing: the atlas was decided on the first call.
  paneltest::WriteAtlas(dir + "icons/icons.png");
  c.Run([&](ImDrawList* l) { p.DrawItem(l, 0, 0, 32, 1, 0); }, 2);
  EXPECT_TRUE(c.Has(Rgb(200, 70, 60)));
  EXPECT_EQ(dev.Count("CreateTexture"), 0);
}

}  // namespace
