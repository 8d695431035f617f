// The painted leaf atlas: pinned SHA-256 of the 11 byte levels, coverage kept per cell down the
// chain, the transparent fill with each cell's own mean colour, brushes clipped to their cell.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/world/NatureBuild.h"

namespace {

using render::veg::Canvas;

std::string Sha256(const std::vector<std::uint8_t>& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  std::string hex;
  char b[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", md[i]);
    hex += b;
  }
  return hex;
}

struct Painted {
  Canvas canvas;
  std::array<float, 4> targets{};
  std::vector<std::vector<std::uint8_t>> levels;
};

const Painted& Atlas() {
  static const Painted p = [] {
    Painted r;
    render::veg::PaintAtlas(r.canvas);
    r.levels = render::veg::AtlasLevels(r.canvas, &r.targets);
    return r;
  }();
  return p;
}

// Fraction of a cell's texels of a byte level with alpha above one half.
float ByteCoverage(const std::vector<std::uint8_t>& level, int size, int cell) {
  const int n = size / 2, ox = (cell & 1) * n, oy = (cell >> 1) * n;
  int count = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) count += level[((oy + y) * size + ox + x) * 4 + 3] >= 128;
  return static_cast<float>(count) / static_cast<float>(n * n);
}

bool CellEmptyOutside(const Canvas& cv, int cell) {
  const int n = cv.size / 2;
  for (int y = 0; y < cv.size; ++y)
    for (int x = 0; x < cv.size; ++x) {
      if ((x / n) + 2 * (y / n) == cell) continue;
      const float* t = cv.At(x, y);
      if (t[0] != 0 || t[1] != 0 || t[2] != 0 || t[3] != 0) return false;
    }
  return true;
}

TEST(NatureAtlas, LevelsArePinned) {
  const char* const kSha[11] = {
      "f3f4d05ccad0f63b6f9c4cc0faa242b81cbb73199e50efc10b35ea1e4a2c4ce9",
      "7609dd14ab9a63b69b4153205614c226af396ec5cdab62a3f6034fb409dfc743",
      "f215de6f1b140db97b0aa331e852492bdd7385913dc410cc5727104e9ccc18e6",
      "fd590be3b6f19d40fc2b2a72b3072f37c2e70e2fe38d81e96e0616daf3d3e182",
      "5260c9e1f12eeef94901e941c3c10137e12cade2ff30dfb6aaf2477f5c6c3124",
      "2e0cac79a4befa7c4025863b522ec94076ad4631c27147469d541b7f93898ef8",
      "9bb63dcbe28e1682549f791ad99f1cf86fcebb27018729cdf0462efbdeaf2d03",
      "79b98ef56b34dcee92f4c4e7355e7431461caacf130a536f4fb841a41d32b178",
      "94b4b3e13018e6c5fa15fb15595a3665b3b512e85d4c5f9c6e34fc73d6f62bca",
      "3fb45c21783fbfe9601fca9b435f77bf6fa805411df38bbc5190e550570de343",
      "fe60ae40121814a5ab2c184c854fc273f8419252fc819caa87119cc292de18c0",
  };
  const Painted& a = Atlas();
  ASSERT_EQ(a.levels.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const int size = 1024 >> i;
    ASSERT_EQ(a.levels[i].size(), static_cast<std::size_t>(size) * size * 4);
    EXPECT_EQ(Sha256(a.levels[i]), kSha[i]);
  }
}

TEST(NatureAtlas, CoverageKeptPerCell) {
  // Targets: the level-0 fraction of texels with alpha > 0.5, per cell.
  const float kTargets[4] = {0.198727f, 0.251053f, 0.317581f, 0.268921f};
  // Per level (1024 down to 8) and cell, measured on the byte levels.
  const float kCoverage[8][4] = {
      {0.201416f, 0.254215f, 0.340466f, 0.274654f}, {0.201141f, 0.257370f, 0.335999f, 0.273666f},
      {0.200439f, 0.266113f, 0.330811f, 0.271973f}, {0.201904f, 0.271973f, 0.331299f, 0.271973f},
      {0.203125f, 0.277344f, 0.318359f, 0.272461f}, {0.199219f, 0.296875f, 0.335938f, 0.277344f},
      {0.203125f, 0.265625f, 0.328125f, 0.281250f}, {0.250000f, 0.312500f, 0.375000f, 0.312500f},
  };
  const Painted& a = Atlas();
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(a.targets[c], kTargets[c], 1e-6f) << c;
    EXPECT_GT(a.targets[c], 0.02f);
  }
  std::string dump;
  for (int i = 0; i < 8; ++i) {
    const int size = 1024 >> i, cellTexels = (size / 2) * (size / 2);
    char line[160];
    float cov[4];
    for (int c = 0; c < 4; ++c) cov[c] = ByteCoverage(a.levels[i], size, c);
    std::snprintf(line, sizeof line, "{%.6ff, %.6ff, %.6ff, %.6ff},\n", cov[0], cov[1], cov[2], cov[3]);
    dump += line;
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(i * 10 + c);
      EXPECT_NEAR(cov[c], kCoverage[i][c], 1e-6f);
      // Close to the target: within 5 % and one texel of the cell (texels at exactly one half round up).
      EXPECT_NEAR(cov[c], a.targets[c], 0.05f + 1.0f / static_cast<float>(cellTexels));
    }
  }
  if (HasFailure())
    std::printf("targets %.6f %.6f %.6f %.6f\n%s", a.targets[0], a.targets[1], a.targets[2], a.targets[3],
                dump.c_str());
  // The last level is one texel.
  EXPECT_EQ(a.levels[10].size(), 4u);
}

TEST(NatureAtlas, TransparentTexelsTakeTheirCellsMean) {
  Canvas cv;
  for (int c = 0; c < 4; ++c) render::veg::PaintCell(cv, c);
  const Canvas before = cv;
  double mean[4][3];
  const int n = cv.size / 2;
  for (int c = 0; c < 4; ++c) {
    double s[4] = {0, 0, 0, 0};
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float* t = cv.At((c & 1) * n + x, (c >> 1) * n + y);
        for (int k = 0; k < 3; ++k) s[k] += static_cast<double>(t[k]) * t[3];
        s[3] += t[3];
      }
    for (int k = 0; k < 3; ++k) mean[c][k] = s[k] / std::max(1.0, s[3]);
  }
  for (int c = 0; c < 4; ++c) render::veg::FillTransparent(cv, c);
  // The cells' means differ, so a texel filled from another cell would show.
  EXPECT_GT(std::fabs(mean[1][1] - mean[3][1]) + std::fabs(mean[0][0] - mean[2][0]), 0.01);
  int filled = 0;
  for (int y = 0; y < cv.size; ++y)
    for (int x = 0; x < cv.size; ++x) {
      const int c = (x / n) + 2 * (y / n);
      const float* t = cv.At(x, y);
      const float* o = before.At(x, y);
      ASSERT_EQ(t[3], o[3]);
      if (t[3] < 0.01f) {
        ++filled;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(t[k], static_cast<float>(mean[c][k])) << x << "," << y;
      } else {
        for (int k = 0; k < 3; ++k) ASSERT_EQ(t[k], o[k]);
      }
    }
  EXPECT_GT(filled, 100000);
}

TEST(NatureAtlas, BrushesStayInsideTheirCell) {
  for (int cell = 0; cell < 4; ++cell) {
    SCOPED_TRACE(cell);
    Canvas cv;
    render::veg::Stroke(cv, cell, -0.3f, 0.5f, 1.4f, 0.5f, 0.1f, 0.1f, {1, 0, 0}, {0, 1, 0});
    render::veg::Stroke(cv, cell, 0.5f, -0.2f, 0.5f, 1.2f, 0.05f, 0.05f, {1, 1, 1}, {1, 1, 1});
    render::veg::Leaf(cv, cell, 0.97f, 0.97f, 0.78f, 0.4f, 0.2f, {0.3f, 0.6f, 0.2f});
    render::veg::Leaf(cv, cell, 0.02f, 0.02f, 3.9f, 0.4f, 0.2f, {0.3f, 0.6f, 0.2f});
    EXPECT_TRUE(CellEmptyOutside(cv, cell));
    // The stroke reaches both edge columns of the cell, blending its colour along its length.
    const int n = cv.size / 2, ox = (cell & 1) * n, oy = (cell >> 1) * n;
    EXPECT_EQ(cv.At(ox, oy + 256)[3], 1.0f);
    EXPECT_EQ(cv.At(ox + n - 1, oy + 256)[3], 1.0f);
    EXPECT_GT(cv.At(ox + 40, oy + 256)[0], cv.At(ox + n - 40, oy + 256)[0]);
    EXPECT_EQ(cv.At(ox + 256, oy)[3], 1.0f);
  }
}

TEST(NatureAtlas, LeafShapeAndDirection) {
  Canvas cv;
  // Angle pi/2 points to +y: the blade lies above the base, none of it below or beside it.
  render::veg::Leaf(cv, 0, 0.5f, 0.2f, 1.5708f, 0.4f, 0.2f, {0.5f, 0.5f, 0.5f});
  auto alpha = [&](float x, float y) { return cv.At(static_cast<int>(x * 512), static_cast<int>(y * 512))[3]; };
  EXPECT_EQ(alpha(0.5f, 0.4f), 1.0f);
  EXPECT_EQ(alpha(0.5f, 0.1f), 0.0f);
  EXPECT_EQ(alpha(0.7f, 0.2f), 0.0f);
  EXPECT_EQ(alpha(0.5f, 0.65f), 0.0f);
  // The midrib is lighter than the blade beside it.
  EXPECT_GT(cv.At(256, 200)[1], cv.At(256 + 15, 200)[1]);
  // A round dot 0.03 wide covers about pi (7.7)^2 texels (plus its 0.001 length).
  Canvas dot;
  render::veg::Stroke(dot, 3, 0.5f, 0.5f, 0.501f, 0.5f, 0.03f, 0.03f, {1, 1, 1}, {1, 1, 1});
  float sum = 0;
  for (std::size_t i = 3; i < dot.px.size(); i += 4) sum += dot.px[i];
  EXPECT_NEAR(sum, 3.14159f * 7.68f * 7.68f + 15.36f * 0.512f, 20.0f);
}

TEST(NatureAtlas, EmptyCellKeepsAlphaZero) {
  Canvas cv;
  render::veg::PaintCell(cv, 0);
  render::veg::PaintCell(cv, 2);
  for (int c = 0; c < 4; ++c) render::veg::FillTransparent(cv, c);
  std::array<float, 4> targets{};
  const std::vector<std::vector<std::uint8_t>> levels = render::veg::AtlasLevels(cv, &targets);
  EXPECT_EQ(targets[1], 0.0f);
  EXPECT_EQ(targets[3], 0.0f);
  EXPECT_GT(targets[0], 0.0f);
  ASSERT_EQ(levels.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    const int size = 1024 >> i, n = size / 2;
    for (int y = 0; y < n; ++y)
      for (int x = n; x < size; ++x) {
        const std::uint8_t* t = &levels[i][(y * size + x) * 4];
        ASSERT_EQ(t[3], 0) << i;
        ASSERT_EQ(t[0] + t[1] + t[2], 0) << i;  // mean colour 0
      }
  }
}

}  // namespace
