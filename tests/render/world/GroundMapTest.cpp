// Ground maps: the "HMP1" loader with its object list, colour picture and ground set table, on
// the recording fake device with files written by the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/world/WorldFiles.h"
#include "render/world/WorldView.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/WorldFixtures.h"

namespace {

using logcheck::LogCount;
using render::WorldView;

// Writes small map files into a folder, loads them through WorldView::LoadMap and checks the
// resulting view, the log and the textures created on the fake device. The tests follow one path:
// the map file first, then the object list, colour picture and ground set found beside it by name.
// Two things outlive a single load: the global sea level and the log, so tests that count lines in
// a loop first write a marker. Some tests load again into the same view to show what a load resets
// and what it keeps, while others take a fresh view for each case.
class GroundMap : public testing::Test {
 protected:
  std::string dir = test::FreshFolder("hmap");
  test::FakeDevice dev;
  // Members are destroyed in reverse order, so the view goes first, then the installation, then
  // the device. Keep v declared last and dev first, or the view would outlive the device it made
  // textures on.
  test::Install install{&dev};
  WorldView v;

  // Writes the bytes under maps/ and returns the full path, which tests also need for matching log
  // lines. A second call with the same name replaces the file, so its companions must be written
  // separately.
  std::string Map(const std::string& name, const std::string& bytes) {
    const std::string p = dir + "maps/" + name;
    test::WriteBytes(p, bytes);
    return p;
  }
};

TEST_F(GroundMap, RoundTripWithObjectsAndColours) {
  // The values cover both ends of the 16-bit range, and the tiles include ones with the top bit
  // set, so a signed read or a masked bit would show in the comparison.
  const std::vector<std::uint16_t> hs = {0, 100, 250, 65535, 7, 8};
  const std::vector<std::uint16_t> ts = {120, 0x8079, 3, 4, 5, 0xFFFF};
  // Bytes after the tile array are allowed: the loader needs at least the computed size, not an
  // exact match.
  const std::string path = Map("map42.hmap", test::HmapBytes(3, 2, 1200, hs, ts) + "trailing bytes");
  // The five extra bytes do not fill a record, so the list ends after two objects instead of
  // failing the load.
  test::WriteBytes(dir + "maps/map42_obj.bin",
                   test::MapObjBytes({{1, 2, 30005, 9, 45}, {65535, 0, 250, 0, 180}}) + "short");
  std::vector<std::uint8_t> rgb(3 * 2 * 3, 128);
  ASSERT_TRUE(test::WriteJpg(dir + "maps/map42_col.jpg", 3, 2, rgb));

  // Leftovers of an earlier map and a deck that the load must reset.
  v.props.resize(3);
  v.buckets.resize(2);
  v.grassCount[1] = 9;
  v.deckMode = true;
  v.builtLevel = 4;
  v.terrainCentre = {1, 2};
  v.propsCentre = {1, 2};
  v.grassCentre = {1, 2};
  v.farCentre = {1, 2};
  v.heightsDirty = false;
  v.padsApplied = true;

  ASSERT_TRUE(v.LoadMap(path));
  EXPECT_EQ(v.mapW, 3);
  EXPECT_EQ(v.mapH, 2);
  EXPECT_EQ(v.heights, hs);
  EXPECT_EQ(v.tiles, ts);
  EXPECT_EQ(v.mapId, 42u);
  EXPECT_FLOAT_EQ(render::g_seaH, 1200);
  ASSERT_EQ(v.mapObjects.size(), 2u);
  EXPECT_EQ(v.mapObjects[0].x, 1);
  EXPECT_EQ(v.mapObjects[0].z, 2);
  EXPECT_EQ(v.mapObjects[0].type, 30005);
  EXPECT_EQ(v.mapObjects[0].rot, 45);
  EXPECT_EQ(v.mapObjects[1].x, 65535);
  EXPECT_EQ(v.mapObjects[1].rot, 180);
  ASSERT_EQ(v.mapColours.size(), 18u);
  // JPEG is lossy, so even a flat grey of 128 needs a small tolerance.
  for (std::uint8_t c : v.mapColours) EXPECT_NEAR(c, 128, 3);

  EXPECT_TRUE(v.props.empty());
  EXPECT_TRUE(v.buckets.empty());
  EXPECT_EQ(v.grassCount[1], 0);
  EXPECT_FALSE(v.deckMode);
  EXPECT_EQ(v.builtLevel, -1);
  // -9999 lies far outside the 3x2 map, so none of the four centres can pass for a tile of the new
  // map.
  for (const WorldView::Centre& c : {v.terrainCentre, v.propsCentre, v.grassCentre, v.farCentre}) {
    EXPECT_EQ(c.x, -9999);
    EXPECT_EQ(c.z, -9999);
  }
  EXPECT_TRUE(v.heightsDirty);
  EXPECT_FALSE(v.padsApplied);  // no landmarks: nothing cut

  EXPECT_EQ(LogCount("Ground colours ok, sea level 1200"), 1);
  EXPECT_EQ(LogCount("Map loaded: 3x2 tiles from " + path), 1);
}

TEST_F(GroundMap, SeaCodes) {
  struct Case {
    std::uint32_t code;
    float level;
  };
  // Code 1 gives level 0, other codes below 1000 give 250, and from 1000 on the code is the level
  // itself; 999 and 1000 stand on both sides of that limit.
  for (const Case& c : {Case{1, 0}, Case{0, 250}, Case{7, 250}, Case{999, 250}, Case{1000, 1000}, Case{1200, 1200}}) {
    core::Log("%s", logcheck::kMarker);
    EXPECT_FLOAT_EQ(render::SeaLevel(c.code), c.level) << c.code;
    ASSERT_TRUE(v.LoadMap(Map("map3.hmap", test::HmapBytes(2, 2, c.code, {}))));
    EXPECT_FLOAT_EQ(render::g_seaH, c.level) << c.code;
    EXPECT_EQ(LogCount("Ground colours none, sea level " + std::to_string(static_cast<int>(c.level))), 1) << c.code;
  }
}

TEST_F(GroundMap, FailuresAndWhatStaysLoaded) {
  const std::string good = Map("map9.hmap", test::HmapBytes(2, 2, 1000, {5, 6, 7, 8}, {1, 2, 3, 4}));
  test::WriteBytes(dir + "maps/map9_obj.bin", test::MapObjBytes({{1, 1, 200, 0, 0}}));
  ASSERT_TRUE(test::WriteJpg(dir + "maps/map9_col.jpg", 2, 2));

  const std::vector<std::uint16_t> full(16, 3);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    bool keepsMap;      // the map before stays loaded; else no ground map afterwards
    int w, h;           // mapW, mapH afterwards
  };
  // Up to the wrapping sides the header is refused before the view is touched, so the good map
  // survives. From "sizes beyond the file" on the header passes, the new sides are stored and both
  // arrays end up empty. 65536 x 65536 is 2^32, which is 0 in 32 bits, so each side has to be
  // checked by itself; 8192 is still accepted, 8193 is not.
  const Case cases[] = {
      {"missing", "", true, 2, 2},
      {"bad magic", test::HmapRaw("HMP2", 4, 4, 0, full, full), true, 2, 2},
      {"short header", test::HmapBytes(4, 4, 0, full, full).substr(0, 15), true, 2, 2},
      {"width 0", test::HmapRaw("HMP1", 0, 4, 0, full, full), true, 2, 2},
      {"height 0", test::HmapRaw("HMP1", 4, 0, 0, full, full), true, 2, 2},
      {"side above the cap", test::HmapRaw("HMP1", 8193, 1, 0, {}, {}), true, 2, 2},
      {"sides whose product wraps", test::HmapRaw("HMP1", 65536, 65536, 0, {}, {}), true, 2, 2},
      {"sizes beyond the file", test::HmapRaw("HMP1", 8192, 8192, 0, full, full), false, 8192, 8192},
      {"short heights", test::HmapRaw("HMP1", 4, 4, 0, std::vector<std::uint16_t>(15, 3), {}), false, 4, 4},
      {"short tiles", test::HmapRaw("HMP1", 4, 4, 0, full, std::vector<std::uint16_t>(15, 3)), false, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Log("%s", logcheck::kMarker);  // the log checks below see this case's lines only
    WorldView w;
    ASSERT_TRUE(w.LoadMap(good));
    const std::string bad = dir + "maps/map77.hmap";
    std::remove(bad.c_str());
    if (!c.bytes.empty()) test::WriteBytes(bad, c.bytes);
    EXPECT_FALSE(w.LoadMap(bad));
    EXPECT_EQ(LogCount("Map not found: " + bad), c.bytes.empty() ? 1 : 0);
    EXPECT_EQ(LogCount("Map loaded: "), 1);  // only the good one
    EXPECT_EQ(w.mapW, c.w);
    EXPECT_EQ(w.mapH, c.h);
    if (c.keepsMap) {
      EXPECT_EQ(w.heights, (std::vector<std::uint16_t>{5, 6, 7, 8}));
      EXPECT_EQ(w.tiles, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    } else {
      EXPECT_TRUE(w.heights.empty());
      EXPECT_TRUE(w.tiles.empty());
      // The sides are nonzero here while the heights are empty, so a height query must look at the
      // array and not at mapW and mapH alone.
      EXPECT_EQ(w.HeightAt(0, 0), 0);
    }
    // Objects and colours go only with a successful load; so does the map number.
    EXPECT_EQ(w.mapObjects.size(), 1u);
    EXPECT_EQ(w.mapColours.size(), 12u);
    EXPECT_EQ(w.mapId, 9u);
    // The bad files carry sea code 0, which would give 250; 1000 shows that the level of the good
    // map was left alone.
    EXPECT_FLOAT_EQ(render::g_seaH, 1000);
  }
}

TEST_F(GroundMap, ReaderFromMemory) {
  render::GroundMap m;
  const std::string ok = test::HmapBytes(2, 1, 5, {1, 2}, {3, 4});
  EXPECT_EQ(render::ReadGroundMap(reinterpret_cast<const std::uint8_t*>(ok.data()), ok.size(), m),
            render::MapRead::kOk);
  EXPECT_EQ(m.heights, (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(m.tiles, (std::vector<std::uint16_t>{3, 4}));
  EXPECT_EQ(m.sea, 5u);
  // A 2x1 map takes 16 + 4 * 2 = 24 bytes, so 23 is one too few. The same m is passed again to
  // show that a short read clears the arrays filled by the earlier one.
  EXPECT_EQ(render::ReadGroundMap(reinterpret_cast<const std::uint8_t*>(ok.data()), ok.size() - 1, m),
            render::MapRead::kShort);
  EXPECT_TRUE(m.heights.empty());
  EXPECT_TRUE(m.tiles.empty());
  // 12 bytes are less than the 16-byte header, which counts as a bad header and not as short data.
  EXPECT_EQ(render::ReadGroundMap(reinterpret_cast<const std::uint8_t*>(ok.data()), 12, m),
            render::MapRead::kBadHeader);
  EXPECT_EQ(render::ReadGroundMap(nullptr, 0, m), render::MapRead::kBadHeader);
  EXPECT_EQ(render::GroundMapBytes(8192, 8192), 16u + 4ull * 8192 * 8192);
}

TEST_F(GroundMap, ColourPictureMustMatchTheMap) {
  struct Case {
    int w, h;
    bool kept;
  };
  // Both sides must match exactly; a picture that is larger or smaller is dropped, yet the map
  // still loads. A kept 3x2 picture has 3 * 2 * 3 = 18 bytes.
  for (const Case& c : {Case{3, 2, true}, Case{4, 2, false}, Case{3, 3, false}, Case{1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const std::string path = Map("map5.hmap", test::HmapBytes(3, 2, 0, {}));
    ASSERT_TRUE(test::WriteJpg(dir + "maps/map5_col.jpg", c.w, c.h));
    WorldView w;
    ASSERT_TRUE(w.LoadMap(path));
    EXPECT_EQ(w.mapColours.size(), c.kept ? 18u : 0u);
  }
  // A (w + 1) x h picture reports "none".
  core::Log("%s", logcheck::kMarker);
  const std::string path = Map("map6.hmap", test::HmapBytes(3, 2, 0, {}));
  ASSERT_TRUE(test::WriteJpg(dir + "maps/map6_col.jpg", 4, 2));
  ASSERT_TRUE(v.LoadMap(path));
  EXPECT_EQ(LogCount("Ground colours none, sea level 250"), 1);
  EXPECT_TRUE(v.mapColours.empty());
  // Something that is no picture at all.
  test::WriteBytes(dir + "maps/map6_col.jpg", "not a picture");
  ASSERT_TRUE(v.LoadMap(path));
  EXPECT_TRUE(v.mapColours.empty());
}

TEST_F(GroundMap, MapNumberFromTheFileName) {
  struct Case {
    const char* name;
    std::uint32_t want;  // mapId afterwards, starting from 7
  };
  // The name must begin with lower-case "map" followed by a number above 0; digits are read up to
  // the first other character, so map3b gives 3. Otherwise the earlier number, 7, stays.
  const Case cases[] = {{"map12.hmap", 12}, {"ground.hmap", 7}, {"map0.hmap", 7}, {"mapx.hmap", 7},
                        {"map3b.hmap", 3},  {"Map4.hmap", 7},   {"amap5.hmap", 7}};
  for (const Case& c : cases) {
    WorldView w;
    w.mapId = 7;
    ASSERT_TRUE(w.LoadMap(Map(c.name, test::HmapBytes(1, 1, 0, {}))));
    EXPECT_EQ(w.mapId, c.want) << c.name;
  }
  std::uint32_t id = 0;
  EXPECT_TRUE(render::MapNumber("dir\\sub\\map31.hmap", &id));
  EXPECT_EQ(id, 31u);
  EXPECT_TRUE(render::MapNumber("a/map8", &id));
  EXPECT_EQ(id, 8u);
  // Only the part after the last separator counts, so a folder called map8 gives no number.
  EXPECT_FALSE(render::MapNumber("map8/other.hmap", &id));
}

TEST_F(GroundMap, GroundSetTable) {
  test::WriteBytes(dir + "ground/maps.txt", "5 rock 1\n5 sand 2\n6 grass 0\n8 abcdefghijklmnopq 0\n9 moss 0\n");
  ASSERT_TRUE(test::WritePng(dir + "ground/sand.png", 2, 2));
  ASSERT_TRUE(test::WritePng(dir + "ground/sand_p1.png", 2, 2));
  ASSERT_TRUE(test::WritePng(dir + "ground/sand_p3.png", 2, 2));
  ASSERT_TRUE(test::WritePng(dir + "ground/grass.png", 2, 2));
  ASSERT_TRUE(test::WritePng(dir + "ground/moss.png", 2, 2));
  const std::string bytes = test::HmapBytes(2, 2, 0, {});

  // The last line for the map decides: sand, with its ground texture and the sheets that exist.
  ASSERT_TRUE(v.LoadMap(Map("map5.hmap", bytes)));
  EXPECT_EQ(v.groundSet, "sand");
  // One ground picture plus sheets p1 and p3. Sheet number n sits at index n - 1, so indices 0 and
  // 2 are filled.
  EXPECT_EQ(dev.Count("CreateTexture"), 3);
  EXPECT_NE(v.groundTex, 0u);
  EXPECT_NE(v.groundTexP[0], 0u);
  EXPECT_EQ(v.groundTexP[1], 0u);
  EXPECT_NE(v.groundTexP[2], 0u);
  EXPECT_EQ(v.groundTexP[3], 0u);
  EXPECT_EQ(v.groundTexP[4], 0u);
  EXPECT_EQ(LogCount("Texture not found"), 0);  // missing sheets are not asked for

  // The held set loads nothing again.
  ASSERT_TRUE(v.LoadMap(Map("map5.hmap", bytes)));
  EXPECT_EQ(dev.Count("CreateTexture"), 3);

  // Another set replaces it, sheets included.
  ASSERT_TRUE(v.LoadMap(Map("map6.hmap", bytes)));
  EXPECT_EQ(v.groundSet, "grass");
  // Only grass.png is new. It has no sheets, so those of sand must be cleared or they would be
  // drawn with the wrong set.
  EXPECT_EQ(dev.Count("CreateTexture"), 4);
  for (std::uint32_t t : v.groundTexP) EXPECT_EQ(t, 0u);

  // A map without a line, and a file without a number (matched against the number kept), keep it.
  ASSERT_TRUE(v.LoadMap(Map("map7.hmap", bytes)));
  ASSERT_TRUE(v.LoadMap(Map("plain.hmap", bytes)));
  EXPECT_EQ(v.mapId, 7u);
  EXPECT_EQ(v.groundSet, "grass");
  EXPECT_EQ(dev.Count("CreateTexture"), 4);

  // A name longer than 15 characters ends the table: map 9's line is never reached.
  ASSERT_TRUE(v.LoadMap(Map("map9.hmap", bytes)));
  EXPECT_EQ(v.groundSet, "grass");
  ASSERT_TRUE(v.LoadMap(Map("map8.hmap", bytes)));
  EXPECT_EQ(v.groundSet, "grass");
  EXPECT_EQ(dev.Count("CreateTexture"), 4);

  // A set whose ground picture is missing: the loader is still asked (and warns).
  test::WriteBytes(dir + "ground/maps.txt", "5 bare 0\n");
  // The table is read again on this load, so the rewritten file takes effect. The set name changes
  // even though its picture fails to load.
  ASSERT_TRUE(v.LoadMap(Map("map5.hmap", bytes)));
  EXPECT_EQ(v.groundSet, "bare");
  EXPECT_EQ(v.groundTex, 0u);
  EXPECT_EQ(LogCount("Texture not found or unreadable: " + dir + "ground/bare.png"), 1);

  // Line breaks count as ordinary white space, so a line lacking its last value takes the first
  // one of the next line. Entries read before the table breaks off are kept.
  const std::vector<render::GroundSetLine> lines = render::ReadGroundSets("1 a 0\n2 b\n3 c 0\n");
  ASSERT_EQ(lines.size(), 2u);  // "2 b 3" reads as one line, then "c" is no number
  EXPECT_EQ(lines[1].map, 2);
  EXPECT_EQ(lines[1].set, "b");
}

}  // namespace
