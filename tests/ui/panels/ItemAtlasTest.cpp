// DrawItem with an atlas: cells, insets, tints, the cell range, the texture loaded once; the device's Inventory
// tinting its icons by the slot's colour word. The atlas is read into function-local statics once per process, so
// both scenarios write the same table.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FakeDevice.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldPayload.h"
#include "tests/ui/panels/AtlasFiles.h"
#include "tests/ui/panels/Canvas.h"
#include "tests/ui/panels/PanelFiles.h"
#include "ui/panels/GamePanels.h"

namespace {

using paneltest::Canvas;
using paneltest::Rgb;

// The image quad of the last frame, if any: its texture and its four vertices.
struct Quad {
  bool found = false;
  ImTextureID tex = 0;
  ImDrawVert v[4];
};

Quad ImageOf(const Canvas& c, ImTextureID tex) {
  Quad q;
  const ImDrawList* l = c.List();
  for (const ImDrawCmd& cmd : l->CmdBuffer) {
    if (cmd.ElemCount == 0 || cmd.GetTexID() != tex) continue;
    q.found = true;
    q.tex = tex;
    for (int i = 0; i < 4; ++i) q.v[i] = l->VtxBuffer[l->IdxBuffer[cmd.IdxOffset] + cmd.VtxOffset + i];
  }
  return q;
}

// The data folder of both scenarios.
std::string AtlasFolder(const std::string& name) {
  std::string dir = paneltest::Folder(name);
  paneltest::Write(dir + "item_names.txt", "1\tOne\n");
  paneltest::Write(dir + "items.txt", "5\tfood\tApple\n");
  paneltest::Write(dir + "icons/icons.txt", "1 17 1\n2 17 0\n3 304 1\n4 -1 1\n5 303 1 5 2000000000 1\n19001 0 0\n");
  paneltest::WriteAtlas(dir + "icons/icons.png");
  return dir;
}

TEST(ItemAtlas, CellsTintsAndRange) {
  std::string dir = AtlasFolder("atlas");
  test::FakeDevice dev;
  test::Install use(&dev);
  ui::GamePanels p;
  p.LoadNames(dir);
  Canvas c;

  c.Run([&](ImDrawList* l) { p.DrawItem(l, 10, 20, 32, 1, 0); });
  ASSERT_EQ(dev.Count("CreateTexture"), 1);
  const test::Call* made = dev.Last("CreateTexture");
  const std::uint32_t tex = static_cast<std::uint32_t>(made->result);
  const test::FakeDevice::Texture* t = dev.TextureOf(tex);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->desc.width, 256);
  EXPECT_EQ(t->desc.height, 304);
  EXPECT_EQ(t->desc.format, rhi::kFmtRGBA8);  // not sRGB
  const ImTextureID id = static_cast<ImTextureID>(tex);

  // Cell 17: column 1, row 1, inset by 0.004 of a cell.
  Quad q = ImageOf(c, id);
  ASSERT_TRUE(q.found);
  EXPECT_GE(dev.Count("NativeTexture"), 1);
  EXPECT_FLOAT_EQ(q.v[0].pos.x, 10);
  EXPECT_FLOAT_EQ(q.v[0].pos.y, 20);
  EXPECT_FLOAT_EQ(q.v[2].pos.x, 42);
  EXPECT_FLOAT_EQ(q.v[2].pos.y, 52);
  EXPECT_NEAR(q.v[0].uv.x, 0.06275f, 1e-6);
  EXPECT_NEAR(q.v[2].uv.x, 0.12475f, 1e-6);
  EXPECT_NEAR(q.v[0].uv.y, 0.05284f, 1e-5);
  EXPECT_NEAR(q.v[2].uv.y, 0.10505f, 1e-5);
  EXPECT_EQ(q.v[0].col, IM_COL32_WHITE);

  struct Case {
    unsigned id, tint;
    ImU32 col;
  };
  const std::vector<Case> tints = {
      {1, 255, IM_COL32_WHITE},                 // 255 or less never tints
      {1, 0x112233FFu, Rgb(0x11, 0x22, 0x33)},  // alpha always 255
      {1, 0x11223300u, Rgb(0x11, 0x22, 0x33)},
      {1, 256, Rgb(0, 0, 1)},
      {2, 0x112233FFu, IM_COL32_WHITE},  // the cell's flag is off
      {5, 0xFFFFFF00u, IM_COL32_WHITE},  // the later record of id 5 has no cell: no image
  };
  for (const Case& k : tints) {
    c.Run([&](ImDrawList* l) { p.DrawItem(l, 0, 0, 32, k.id, k.tint); });
    Quad qt = ImageOf(c, id);
    if (k.id == 5) {
      EXPECT_FALSE(qt.found);
      EXPECT_TRUE(c.Has(Rgb(200, 70, 60)));  // its family icon
      continue;
    }
    ASSERT_TRUE(qt.found) << k.id << " " << k.tint;
    for (const ImDrawVert& v : qt.v) EXPECT_EQ(v.col, k.col) << k.id << " " << std::hex << k.tint;
  }

  // Cells outside 0..303 are no atlas entry: the vector icon, no read outside the picture.
  for (unsigned bad : {3u, 4u}) {
    c.Run([&](ImDrawList* l) { p.DrawItem(l, 0, 0, 32, bad, 0); });
    EXPECT_FALSE(ImageOf(c, id).found) << bad;
    EXPECT_TRUE(c.Has(Rgb(22, 26, 34))) << bad;
  }
  // Credits with a cell use the cell; an id without one its vector icon.
  c.Run([&](ImDrawList* l) { p.DrawItem(l, 0, 0, 32, 19001, 0); });
  Quad qc = ImageOf(c, id);
  ASSERT_TRUE(qc.found);
  EXPECT_NEAR(qc.v[0].uv.x, 0.004f / 16, 1e-7);
  c.Run([&](ImDrawList* l) { p.DrawItem(l, 0, 0, 32, 42, 0); });
  EXPECT_FALSE(ImageOf(c, id).found);

  EXPECT_EQ(dev.Count("CreateTexture"), 1);  // read once per run
}

TEST(ItemAtlas, TheInventoryTintsItsIconsByTheColourWord) {
  test::WindowRig rig;
  ui::GamePanels p;
  p.LoadNames(AtlasFolder("atlasinv"));
  rig.session.world.SetOwnId(100);
  wt::Bytes r = wt::PersonRecord("Ada", "Vance");
  const std::size_t slot40 = 172 + 44 * 39;
  wt::Put(r, slot40 + 4, 1);            // item 1: a tinted cell
  wt::Put(r, slot40 + 8, 0x112233FFu);  // colour word
  wt::Put(r, slot40 + 32, 1);           // count
  rig.Record(115, wt::Obj(5, 100, r));
  p.pcdOpen = true;
  p.pcdTab = p.pcdTabRequest = 1;
  rig.ui.Frames(2, [&] { p.Draw(rig.session, 1.0f); });
  int tinted = 0;
  for (const ImDrawList* l : rig.ui.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer) tinted += v.col == Rgb(0x11, 0x22, 0x33);
  EXPECT_EQ(tinted, 4) << "one icon quad in the colour word";
}

}  // namespace
