// Planet pictures on the recording device: the "space/" picture cache (one disk look per name, failures kept,
// ".jpg" before ".png") and the picture each planet is drawn with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/space/SpaceView.h"
#include "tests/support/FakeDevice.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

// One data folder for the whole program: the look table is read once a run.
const std::string& DataDir() {
  static const std::string dir = [] {
    const std::filesystem::path d = std::filesystem::path(testing::TempDir()) / ("pmap_" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d / "space");
    return d.string() + "/";
  }();
  return dir;
}

// Removes the data folder once every test has run.
class RemoveDataDir : public testing::Environment {
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(testing::TempDir()) / ("pmap_" + std::to_string(getpid())));
  }
};
testing::Environment* const g_removeDataDir = testing::AddGlobalTestEnvironment(new RemoveDataDir);

void Png(const std::string& rel, int w, int h) {
  const std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 200);
  ASSERT_NE(stbi_write_png((DataDir() + rel).c_str(), w, h, 4, px.data(), w * 4), 0);
}

void Jpg(const std::string& rel, int w, int h) {
  const std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3, 90);
  ASSERT_NE(stbi_write_jpg((DataDir() + rel).c_str(), w, h, 3, px.data(), 95), 0);
}

void Name(std::string& out, const std::string& s) {
  std::string f = s;
  f.resize(24, '\0');
  out += f;
}

void U32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

class PlanetMap : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string f = "PLK1";
    const char* names[] = {"Terra", "MAPgaia", "GaiaMAP", "Nowhere", "../Terra"};
    U32(f, 5);
    for (const char* n : names) Name(f, n);
    const std::uint32_t recs[][2] = {{10, 0}, {11, 1}, {12, 2}, {13, 3}, {15, 0}, {16, 4}};
    U32(f, 6);
    for (const auto& r : recs) {
      U32(f, r[0]);
      f += static_cast<char>(r[1]);
      f += std::string("\x01\0\0", 3);
    }
    std::ofstream(DataDir() + "planet_look.bin", std::ios::binary) << f;
    Png("space/Terra.png", 4, 2);
    Png("space/MAPgaia.png", 2, 4);
    Png("space/GaiaMAP.png", 4, 4);
    Png("space/HW_15.png", 2, 2);
    Png("Terra.png", 8, 8);  // where "../Terra" would lead
    Jpg("space/Both.jpg", 2, 2);
    Png("space/Both.png", 4, 4);
    std::ofstream(DataDir() + "space/Bad.jpg", std::ios::binary) << "not a picture";
    Png("space/Bad.png", 4, 4);
  }

  void SetUp() override {
    ASSERT_TRUE(view.Init());
    view.dataDir = DataDir();
    dev.UseProgram(view.planetProgram);
  }

  int Width(std::uint32_t tex) const { return tex ? dev.TextureOf(tex)->desc.width : 0; }

  test::FakeDevice dev;
  test::Install in{&dev};
  render::SpaceView view;
};

TEST_F(PlanetMap, PictureChoice) {
  struct Case {
    std::uint32_t planet;
    int hasMap;
    int width;  // of the picture bound to unit 4, 0 for none
  };
  const Case cases[] = {
      {10, 1, 4},  // a plain look picture
      {11, 2, 2},  // a look picture whose name begins with "MAP"
      {12, 1, 4},  // "MAP" later in the name
      {13, 0, 0},  // the look's picture is missing
      {14, 0, 0},  // no look
      {15, 2, 2},  // the homeworld picture wins over the look's
      {16, 0, 0},  // a look picture outside the folder
  };
  for (const Case& c : cases) {
    dev.ResetCalls();
    view.PlanetMap(c.planet);
    const auto binds = dev.Find("BindTexture");
    if (c.width == 0) {
      EXPECT_TRUE(binds.empty()) << c.planet;
    } else {
      ASSERT_EQ(binds.size(), 1u) << c.planet;
      EXPECT_EQ(binds[0]->args[0], 4) << c.planet;
      EXPECT_EQ(Width(static_cast<std::uint32_t>(binds[0]->args[1])), c.width) << c.planet;
    }
    ASSERT_NE(dev.Uniform(view.planetProgram, "uMap"), nullptr);
    EXPECT_EQ(dev.Uniform(view.planetProgram, "uMap")->at(0), 4) << c.planet;
    EXPECT_EQ(dev.Uniform(view.planetProgram, "uHasMap")->at(0), c.hasMap) << c.planet;
  }
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(PlanetMap, EachNameIsLookedForOnce) {
  const std::uint32_t terra = view.Map("Terra");
  ASSERT_NE(terra, 0u);
  EXPECT_EQ(Width(terra), 4);
  EXPECT_EQ(view.Map("Terra"), terra);
  EXPECT_EQ(dev.Count("CreateTexture"), 1);

  // A failed name stays failed, even once its picture appears.
  EXPECT_EQ(view.Map("Late"), 0u);
  Png("space/Late.png", 2, 2);
  EXPECT_EQ(view.Map("Late"), 0u);
  EXPECT_EQ(dev.Count("CreateTexture"), 1);
  EXPECT_EQ(view.pictureCache.at("Late"), 0u);
  std::filesystem::remove(DataDir() + "space/Late.png");
}

TEST_F(PlanetMap, JpegBeforePngAndABrokenJpegIsFinal) {
  EXPECT_EQ(Width(view.Map("Both")), 2);
  EXPECT_EQ(view.Map("Bad"), 0u);
  EXPECT_EQ(view.Map("MAPgaia"), view.Map("MAPgaia"));
  EXPECT_EQ(Width(view.Map("MAPgaia")), 2);  // only a ".png"
}

}  // namespace
