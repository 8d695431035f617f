// The model and map tables of the data folder, on the recording fake device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Log.h"
#include "render/world/WorldFiles.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

// Members are built in the order declared: the device exists before Install takes its address, and
// the view comes last, so it is also destroyed while the fake device is still installed. Tests
// write files below root, call LoadModelMap and then check the view's fields and the log. File
// names are appended straight to root, so it has to end with a separator.
class WorldTables : public testing::Test {
 protected:
  std::string root = test::FreshFolder("tables");
  test::FakeDevice dev;
  test::Install install{&dev};
  WorldView v;

  void Text(const std::string& name, const std::string& text) { test::WriteBytes(root + name, text); }
};

TEST_F(WorldTables, EmptyDataFolderKeepsEveryDefault) {
  v.LoadModelMap(root);
  EXPECT_EQ(v.dataRoot, root);
  EXPECT_EQ(v.groundAtlas, 0u);
  EXPECT_EQ(v.tileOffset, 0);
  for (std::uint32_t t : v.buildingTex) EXPECT_EQ(t, 0u);
  EXPECT_EQ(v.detailTex, 0u);
  EXPECT_EQ(v.rockTex, 0u);
  EXPECT_FLOAT_EQ(v.dayLength, 1200);
  EXPECT_FLOAT_EQ(v.dayStartHour, 10);
  EXPECT_FALSE(v.noProps);
  EXPECT_FLOAT_EQ(v.faceOffset, 0);
  EXPECT_TRUE(v.meshMap.empty());
  EXPECT_TRUE(v.gfx.classic);
  EXPECT_EQ(LogCount("OVRN textures: ground missing, rock missing, building missing"), 1);
  EXPECT_EQ(LogCount("Day-night: period 1200 s, start hour 10.0; props on"), 1);
  EXPECT_EQ(LogCount("Ground atlas missing (colours only), tile offset 0"), 1);
  // A missing face_offset.txt leaves no line at all, whereas an empty one still logs "face offset
  // 0 deg", as OddContents shows.
  EXPECT_EQ(LogCount("face offset"), 0);
  EXPECT_EQ(LogCount("No mesh_map.txt in " + root), 1);
  EXPECT_EQ(LogCount("Texture not found or unreadable: " + root + "textures/ov_tech.png"), 1);
}

TEST_F(WorldTables, EveryFilePresent) {
  for (const char* n : {"ground_atlas", "ov_stone", "ov_tech", "ov_ground_detail", "ov_rock"})
    ASSERT_TRUE(test::WritePng(root + "textures/" + n + ".png", 2, 2));
  Text("tile_offset.txt", "-12\n");
  Text("daynight.txt", "600 6.5\n");
  // The file has no content: its presence alone turns the props off.
  Text("no_props.txt", "");
  Text("face_offset.txt", "90\n");
  Text("mesh_map.txt", "500 7\n501 8\n500 9\n");
  v.LoadModelMap(root);
  EXPECT_NE(v.groundAtlas, 0u);
  EXPECT_NE(v.buildingTex[0], 0u);
  // Slot 1 stays 0 while the log still reports "building ok", so that word does not promise a
  // texture in every slot.
  EXPECT_EQ(v.buildingTex[1], 0u);
  EXPECT_NE(v.buildingTex[9], 0u);
  EXPECT_EQ(dev.TextureOf(v.groundAtlas)->desc.format, rhi::kFmtSRGBA8);
  EXPECT_EQ(v.tileOffset, -12);
  EXPECT_FLOAT_EQ(v.dayLength, 600);
  EXPECT_FLOAT_EQ(v.dayStartHour, 6.5f);
  EXPECT_TRUE(v.noProps);
  // The file and the log line use degrees, but the field holds radians: 90 becomes pi / 2.
  EXPECT_NEAR(v.faceOffset, 1.5707963f, 1e-6);
  EXPECT_EQ(v.meshMap.size(), 2u);
  EXPECT_EQ(v.meshMap.at(500), 9u);  // the later line wins
  EXPECT_EQ(LogCount("OVRN textures: ground ok, rock ok, building ok"), 1);
  EXPECT_EQ(LogCount("Day-night: period 600 s, start hour 6.5; props off"), 1);
  EXPECT_EQ(LogCount("Ground atlas loaded, tile offset -12"), 1);
  EXPECT_EQ(LogCount("face offset 90 deg"), 1);
  EXPECT_EQ(LogCount("Type->model map: 2 entries"), 1);
}

TEST_F(WorldTables, OddContents) {
  struct Case {
    const char* name;
    const char* daynight;
    const char* face;  // null: no file
    float length, start, faceDeg;
    const char* faceLog;  // null: no line
  };
  // The two numbers of daynight.txt stand or fall in order. "300 inf" keeps the 300 and leaves the
  // start hour at 10, while in "nan 5" the bad first number also discards the good 5. A negative
  // start hour such as -1 is taken as it is.
  const Case cases[] = {
      {"one number", "900", "", 900, 10, 0, "face offset 0 deg"},
      {"empty files", "", "", 1200, 10, 0, "face offset 0 deg"},
      {"words", "long day", "left", 1200, 10, 0, "face offset 0 deg"},
      {"not finite", "nan 5", "inf", 1200, 10, 0, "face offset 0 deg"},
      {"second not finite", "300 inf", "-45", 300, 10, -45, "face offset -45 deg"},
      {"no face file", "300 -1", nullptr, 300, -1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker opens a new stretch of log for LogCount. Several cases log the same "face offset
    // 0 deg" line, so without it the counts of one would add up from case to case.
    core::Log("%s", logcheck::kMarker);
    // Each case gets its own folder, so a file written for one case cannot be found by the next,
    // which matters for the row that expects no face file.
    const std::string dir = root + c.name + "/";
    test::WriteBytes(dir + "daynight.txt", c.daynight);
    if (c.face) test::WriteBytes(dir + "face_offset.txt", c.face);
    // A fresh view per case starts from the defaults; reusing one would let the numbers of an
    // earlier case pass for defaults.
    WorldView w;
    w.LoadModelMap(dir);
    EXPECT_FLOAT_EQ(w.dayLength, c.length);
    EXPECT_FLOAT_EQ(w.dayStartHour, c.start);
    EXPECT_NEAR(w.faceOffset, c.faceDeg * 3.14159265f / 180, 1e-6);
    EXPECT_EQ(LogCount("face offset"), c.faceLog ? 1 : 0);
    if (c.faceLog) { EXPECT_EQ(LogCount(c.faceLog), 1); }
  }
}

TEST_F(WorldTables, MeshMapReader) {
  std::map<std::uint32_t, std::uint32_t> m;
  // "7 x" has no valid second number and ends the reading, so the well-formed "8 8" after it is
  // lost too. The repeated 500 ends up with 9.
  render::ReadMeshMap("500 7\n600 1\n500 9\n7 x\n8 8\n", m);
  EXPECT_EQ(m, (std::map<std::uint32_t, std::uint32_t>{{500, 9}, {600, 1}}));
  m.clear();
  // The five numbers pair up as 1 to 2 and 3 to 4 across the line break; the last 5 has no partner
  // and is dropped.
  render::ReadMeshMap("  1   2 3\n4 5", m);  // whitespace separates, lines do not matter
  EXPECT_EQ(m, (std::map<std::uint32_t, std::uint32_t>{{1, 2}, {3, 4}}));
}

TEST_F(WorldTables, ModelForAndModelById) {
  // Only model 7 gets a file. Type 501 maps to model 8, which has none, so a known type with a
  // failed load is tested apart from an unmapped type.
  test::WriteBytes(root + "models/7.vlm", test::TinyVlm(2.5f));
  Text("mesh_map.txt", "500 7\n501 8\n");
  v.LoadModelMap(root);
  core::Log("%s", logcheck::kMarker);

  const render::Model* m = v.ModelFor(500);
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->max[1], 2.5f);
  EXPECT_EQ(m->parts.size(), 1u);
  EXPECT_EQ(v.ModelById(7), m);  // cached: the same model
  // The count is taken after both lookups, so it also shows that ModelById created no further
  // buffers.
  EXPECT_EQ(dev.Count("CreateBuffer"), 2);

  // A failed model is tried once.
  EXPECT_EQ(v.ModelFor(501), nullptr);
  EXPECT_EQ(v.ModelFor(501), nullptr);
  EXPECT_EQ(v.ModelById(8), nullptr);
  EXPECT_EQ(LogCount("Model not found: " + root + "models/8.vlm"), 1);

  // Three misses of an unmapped number: one line.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.ModelFor(77), nullptr);
  EXPECT_EQ(LogCount("No model for type 77"), 1);
  EXPECT_EQ(v.ModelFor(78), nullptr);
  EXPECT_EQ(LogCount("No model for type 78"), 1);
  // Every miss is counted, though only the first one is logged.
  EXPECT_EQ(v.said.at(77), 3);
}

TEST_F(WorldTables, Seats) {
  // Model 1001 appears twice and its later line replaces the earlier one. The nan in the 1003 line
  // stops the reading, so 1004 is lost although its own line is good.
  Text("seats.txt", "1001 0.45 0.2 1\n1002 0.5 0.25 2\n1001 0.6 0.3 3\n1003 0.4 nan 1\n1004 0.4 0.1 1\n");
  v.LoadModelMap(root);
  const WorldView::Seat* s = v.SeatOf(1001);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->height, 0.6f);
  EXPECT_FLOAT_EQ(s->depth, 0.3f);
  EXPECT_EQ(s->kind, 3);
  EXPECT_NE(v.SeatOf(1002), nullptr);
  EXPECT_EQ(v.SeatOf(1003), nullptr);  // a value that is not a finite number ends the table
  EXPECT_EQ(v.SeatOf(1004), nullptr);
  // Three lines are accepted, but the log counts distinct models: 1001 and 1002.
  EXPECT_EQ(LogCount("Seats: 2 models"), 1);

  // Missing file: 0 models, not looked for again.
  WorldView w;
  w.LoadModelMap(root + "none/");
  EXPECT_EQ(w.SeatOf(5), nullptr);
  EXPECT_EQ(w.SeatOf(6), nullptr);
  EXPECT_EQ(LogCount("Seats: 0 models"), 1);
}

TEST_F(WorldTables, DeckModelLists) {
  // L lines give level, model, x, height, z; X and F lines both become fixtures, in the order
  // level, x, z, model, rotation. The L line with "abc" yields no deck, and neither does the
  // complete L line after it, which leaves one deck.
  Text("maps/map3.mdl", "L 2 1001 12.5 0 7\nX 2 12 7 1001 90\nF 1 1 1 5 -90\nL 1 1002 abc 0 0\nL 0 1 1 1 1\n");
  Text("maps/map4.mdl", "");
  Text("maps/map5.mdl", "L 1 2 3.5 nan 1\n");
  v.LoadModelMap(root);
  core::Log("%s", logcheck::kMarker);

  const WorldView::MapModels& m = v.Models(3);
  ASSERT_EQ(m.decks.size(), 1u);
  EXPECT_EQ(m.decks[0].level, 2);
  EXPECT_EQ(m.decks[0].model, 1001);
  EXPECT_FLOAT_EQ(m.decks[0].x, 12.5f);
  EXPECT_FLOAT_EQ(m.decks[0].height, 0);
  EXPECT_FLOAT_EQ(m.decks[0].z, 7);
  ASSERT_EQ(m.fixtures.size(), 2u);
  EXPECT_EQ(m.fixtures[0].level, 2);
  EXPECT_EQ(m.fixtures[0].x, 12);
  EXPECT_EQ(m.fixtures[0].z, 7);
  EXPECT_EQ(m.fixtures[0].model, 1001);
  EXPECT_EQ(m.fixtures[0].rot, 90);
  EXPECT_EQ(m.fixtures[1].rot, -90);
  EXPECT_EQ(LogCount("Map 3: 1 deck meshes, 2 fixtures"), 1);
  // Comparing addresses proves that the second call returns the stored lists and not an equal copy
  // read again.
  EXPECT_EQ(&v.Models(3), &m);  // cached
  EXPECT_EQ(LogCount("Map 3:"), 1);

  EXPECT_TRUE(v.Models(4).decks.empty());
  // An empty file still counts as found and is logged with zeros, unlike the missing file of map
  // 99 below.
  EXPECT_EQ(LogCount("Map 4: 0 deck meshes, 0 fixtures"), 1);
  EXPECT_TRUE(v.Models(5).decks.empty());

  // No file: empty lists and no line.
  const WorldView::MapModels& none = v.Models(99);
  EXPECT_TRUE(none.decks.empty());
  EXPECT_TRUE(none.fixtures.empty());
  EXPECT_EQ(LogCount("Map 99"), 0);
  // The missing map is stored as well, as an entry with empty lists.
  EXPECT_EQ(v.mapModels.count(99), 1u);
}

}  // namespace
