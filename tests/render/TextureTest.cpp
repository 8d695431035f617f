// The texture loader on the recording fake device, with pictures written by the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/base/Texture.h"
#include "rhi/Device.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using logcheck::LogCount;
using test::FakeDevice;

// Tests write small pictures into a folder of their own, pass the path to render::LoadTexture,
// then look the returned handle up in the fake device to see which description and level 0 bytes
// arrived. Handle 0 means the load failed, so tests that expect a texture assert on it before the
// lookup. The process id and the test's name are both in the folder name, which keeps test
// processes running side by side out of each other's files.
class TextureFake : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("tex_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that died before TearDown may have left this folder behind.
    // Its files would spoil the test that needs missing.png to be absent.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // px must hold w * h * comp bytes in file order without row padding, because the stride handed
  // to the writer is w * comp. The check is an EXPECT since the ASSERT macros return without a
  // value and cannot stand in a function that returns a string.
  std::string WritePng(const std::string& name, int w, int h, int comp, const std::vector<std::uint8_t>& px) const {
    const std::string p = Path(name);
    EXPECT_NE(stbi_write_png(p.c_str(), w, h, comp, px.data(), w * comp), 0);
    return p;
  }

  FakeDevice dev;
  // Members are constructed in order and destroyed in reverse, so dev has to stay above this line:
  // it exists before its address is taken and outlives install.
  test::Install install{&dev};
  std::filesystem::path dir_;
};

TEST_F(TextureFake, OnlyPureMagentaBecomesTransparent) {
  struct Px {
    std::uint8_t in[4];
    std::uint8_t out[4];
  };
  const Px cases[] = {
      {{255, 0, 255, 255}, {255, 0, 255, 0}},    // pure magenta
      {{255, 0, 254, 255}, {255, 0, 254, 255}},  // nearly: stays opaque
      {{254, 0, 255, 255}, {254, 0, 255, 255}}, {{255, 1, 255, 255}, {255, 1, 255, 255}},
      {{255, 0, 255, 128}, {255, 0, 255, 0}},  // half-transparent magenta
      {{10, 20, 30, 40}, {10, 20, 30, 40}},    // other alpha kept
      {{0, 0, 0, 255}, {0, 0, 0, 255}},         {{255, 255, 255, 0}, {255, 255, 255, 0}},
  };
  // Both lists grow in the same order, so pixel i of the picture and pixel i of the expected level
  // belong to case i.
  std::vector<std::uint8_t> in, want;
  for (const Px& c : cases) {
    in.insert(in.end(), c.in, c.in + 4);
    want.insert(want.end(), c.out, c.out + 4);
  }
  // The eight cases fill 4 x 2 pixels exactly. A case added or removed needs a new size here, or
  // the writer drops the extra pixels or reads past the end of the list.
  const int w = 4, h = 2;  // rows in file order: the first row of the file is row 0
  const std::string path = WritePng("magenta.png", w, h, 4, in);
  const std::uint32_t tex = render::LoadTexture(path, false);
  ASSERT_NE(tex, 0u);
  const FakeDevice::Texture* t = dev.TextureOf(tex);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->levels.at(0), want);
  EXPECT_NE(logcheck::LastLog().find("Texture " + path + " (4x2)"), std::string::npos);
}

TEST_F(TextureFake, DescriptionAndMips) {
  // All four channels are 77, which is not magenta, so the loader has to hand the 60 bytes on
  // unchanged.
  const std::vector<std::uint8_t> px(3 * 5 * 4, 77);
  const std::string path = WritePng("plain.png", 3, 5, 4, px);
  // Both passes read the same file. Only the format may differ; the bytes are expected to be the
  // same, so the loader does not convert the colours itself when srgb is set.
  for (bool srgb : {false, true}) {
    const std::uint32_t tex = render::LoadTexture(path, srgb);
    ASSERT_NE(tex, 0u);
    const FakeDevice::Texture* t = dev.TextureOf(tex);
    EXPECT_EQ(t->desc.width, 3);
    EXPECT_EQ(t->desc.height, 5);
    EXPECT_EQ(t->desc.format, srgb ? rhi::kFmtSRGBA8 : rhi::kFmtRGBA8);
    EXPECT_EQ(t->desc.minLinear, 1);
    EXPECT_EQ(t->desc.magLinear, 1);
    EXPECT_EQ(t->desc.mip, 2);
    EXPECT_EQ(t->desc.wrap, 0);
    EXPECT_FLOAT_EQ(t->desc.aniso, 8.0f);
    EXPECT_EQ(t->desc.align, 4);
    EXPECT_EQ(t->mipsGenerated, 1);
    EXPECT_EQ(t->levels.at(0), px);  // 3 pixels a row: 12 bytes, no padding
  }
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(TextureFake, GreyAndGreyAlphaPicturesLoadAsRgba) {
  const std::vector<std::uint8_t> grey = {0, 90, 200, 255};
  std::uint32_t tex = render::LoadTexture(WritePng("grey.png", 2, 2, 1, grey), false);
  ASSERT_NE(tex, 0u);
  // The grey value is repeated in red, green and blue, and the alpha a plain grey file lacks
  // becomes 255: 90 turns into 90, 90, 90, 255.
  EXPECT_EQ(dev.TextureOf(tex)->levels.at(0),
            (std::vector<std::uint8_t>{0, 0, 0, 255, 90, 90, 90, 255, 200, 200, 200, 255, 255, 255, 255, 255}));

  // Two pixels of grey and alpha: (40, 0) and (250, 128). The alpha has to come from the file
  // here, not be filled in as 255.
  const std::vector<std::uint8_t> greyAlpha = {40, 0, 250, 128};
  tex = render::LoadTexture(WritePng("ga.png", 2, 1, 2, greyAlpha), false);
  ASSERT_NE(tex, 0u);
  EXPECT_EQ(dev.TextureOf(tex)->levels.at(0), (std::vector<std::uint8_t>{40, 40, 40, 0, 250, 250, 250, 128}));
}

TEST_F(TextureFake, JpegLoads) {
  const std::vector<std::uint8_t> px(8 * 8 * 3, 128);
  const std::string path = Path("photo.jpg");
  ASSERT_NE(stbi_write_jpg(path.c_str(), 8, 8, 3, px.data(), 95), 0);
  const std::uint32_t tex = render::LoadTexture(path, true);
  ASSERT_NE(tex, 0u);
  const FakeDevice::Texture* t = dev.TextureOf(tex);
  EXPECT_EQ(t->desc.width, 8);
  EXPECT_EQ(t->desc.height, 8);
  const std::vector<std::uint8_t>& out = t->levels.at(0);
  ASSERT_EQ(out.size(), 8u * 8 * 4);
  // JPEG is lossy, so the colour may be off by up to 3 even in a flat picture. The alpha is not in
  // the file but added on loading, so it is compared exactly.
  EXPECT_NEAR(out[0], 128, 3);
  EXPECT_EQ(out[3], 255);
}

TEST_F(TextureFake, FailuresWarnOncePerPathAndAreRetried) {
  struct Case {
    const char* name;
    std::string contents;  // empty: no file
  };
  // The byte strings carry explicit lengths, 16 and 14, because a string built from a bare literal
  // would end at its first zero byte.
  const Case cases[] = {
      {"missing.png", ""},
      {"garbage.png", "this is not a picture"},
      {"truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)},
      {"picture.bmp", std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14)},  // not PNG or JPEG
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    if (!c.contents.empty()) std::ofstream(path, std::ios::binary) << c.contents;
    const std::string warning = "Texture not found or unreadable: " + path;
    // The log may already hold lines from earlier, so the test compares the growth of the count.
    // Two loads with different srgb flags may add one line between them: the warning is tied to
    // the path, not to the flag.
    const int before = LogCount(warning);
    EXPECT_EQ(render::LoadTexture(path, false), 0u) << c.name;
    EXPECT_EQ(render::LoadTexture(path, true), 0u) << c.name;
    EXPECT_EQ(LogCount(warning), before + 1) << c.name;
  }
  EXPECT_EQ(dev.Count("CreateTexture"), 0);

  // A path that failed is read again: once the file is there it loads.
  const std::string path = Path("missing.png");
  const std::vector<std::uint8_t> px = {1, 2, 3, 255};
  // This is the path that failed twice in the loop above. A loader that remembered the failure
  // itself, and not just the warning, would still return 0 below.
  WritePng("missing.png", 1, 1, 4, px);
  const std::uint32_t tex = render::LoadTexture(path, false);
  ASSERT_NE(tex, 0u);
  EXPECT_EQ(dev.TextureOf(tex)->levels.at(0), px);
}

}  // namespace
