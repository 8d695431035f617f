// ShipAt, the consoles' ship picture, on the headless canvas with the recording device. ShipPic keeps the hull
// table of its first data folder for the run, so this program has one folder of its own: class 5 has a model, the
// other classes none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"
#include "tests/ui/panels/Canvas.h"
#include "ui/panels/Consoles.h"

namespace {

using paneltest::Canvas;

constexpr float kPi = std::numbers::pi_v<float>;
const ImU32 kTint = IM_COL32(150, 165, 175, 255);

const std::string& Dir() {
  static const std::string dir = [] {
    const std::string d = test::FreshFolder("shipat");
    test::WriteBytes(d + "hulls.txt", "5 50\n");
    test::VlmPart box;
    test::AddBox(box, {0, 0, 0}, {5, 4, 20});
    test::WriteBytes(d + "models/50.vlm", test::VlmBytes('2', {-5, -4, -20}, {5, 4, 20}, {box}));
    return d;
  }();
  return dir;
}

// Layout origin (100, 50) at scale 2; the picture centred at design (40, 30), 20 across: (180, 110), half size 20.
constexpr float kCx = 180, kCy = 110, kHalf = 20;
void Draw(std::uint32_t shipClass, int view, float angle) {
  ui::skin::Layout l;
  l.origin = ImVec2(100, 50);
  l.scale = 2;
  ui::ShipAt(Dir(), l, shipClass, view, 40, 30, 20, angle, kTint);
}

ImVec2 Turned(float u, float v, float a) {
  return ImVec2(kCx + kHalf * (u * std::cos(a) - v * std::sin(a)), kCy + kHalf * (u * std::sin(a) + v * std::cos(a)));
}

bool Near(ImVec2 a, ImVec2 b, float d = 0.01f) { return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d; }

}  // namespace

TEST(ShipAt, PictureIsOneTexturedQuadTurnedByTheAngle) {
  test::FakeDevice device;
  test::Install install(&device);
  for (const float angle : {0.0f, kPi / 2}) {
    Canvas c;
    c.Run([&](ImDrawList*) { Draw(5, 0, angle); });
    const std::vector<ImDrawVert> v = c.Of(kTint);
    ASSERT_EQ(v.size(), 4u) << angle;
    const struct { float u, v, tu, tv; } corners[] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(Near(v[i].pos, Turned(corners[i].u, corners[i].v, angle), 0.01f))
          << angle << " corner " << i << ": " << v[i].pos.x << ", " << v[i].pos.y;
      EXPECT_FLOAT_EQ(v[i].uv.x, corners[i].tu);
      EXPECT_FLOAT_EQ(v[i].uv.y, corners[i].tv);
    }
    // A quarter turn puts the picture's top-left corner at the top right, clockwise on screen.
    if (angle > 0) { EXPECT_TRUE(Near(v[0].pos, ImVec2(kCx + kHalf, kCy - kHalf), 0.01f)); }
    // Drawn with the texture of the class's picture, through the device's native handle.
    const std::uint32_t tex = ui::ShipPic(Dir(), 5, 0);
    ASSERT_NE(tex, 0u);
    bool drawnWith = false;
    for (const ImDrawCmd& cmd : c.List()->CmdBuffer)
      drawnWith = drawnWith || cmd.GetTexID() == static_cast<ImTextureID>(tex);
    EXPECT_TRUE(drawnWith);
  }
  int native = 0;
  for (const test::Call& call : device.calls) native += call.op == "NativeTexture";
  EXPECT_EQ(native, 2);
}

TEST(ShipAt, WithoutAPictureAFlatShapePerView) {
  test::FakeDevice device;
  test::Install install(&device);
  using Pts = std::vector<std::array<float, 2>>;
  const struct {
    std::uint32_t shipClass;
    int view;
    float angle;
    Pts points;  // in drawing order: the triangle and the quad from above, else one quad
  } cases[] = {
      {6, 0, 0, {{0, -0.9f}, {0.35f, 0.1f}, {-0.35f, 0.1f}, {-0.2f, 0}, {0.2f, 0}, {0.45f, 0.8f}, {-0.45f, 0.8f}}},
      {6, 1, 0, {{-0.9f, -0.16f}, {0.4f, -0.16f}, {0.9f, 0.1f}, {-0.9f, 0.16f}}},
      {6, 2, 0, {{-0.9f, -0.2f}, {0.9f, -0.2f}, {0.5f, 0.35f}, {-0.5f, 0.35f}}},
      {6, 7, 0, {{-0.9f, -0.2f}, {0.9f, -0.2f}, {0.5f, 0.35f}, {-0.5f, 0.35f}}},
      {6,
       0,
       kPi / 2,
       {{0, -0.9f}, {0.35f, 0.1f}, {-0.35f, 0.1f}, {-0.2f, 0}, {0.2f, 0}, {0.45f, 0.8f}, {-0.45f, 0.8f}}},
  };
  for (const auto& k : cases) {
    Canvas c;
    c.Run([&](ImDrawList*) { Draw(k.shipClass, k.view, k.angle); });
    const std::vector<ImDrawVert> v = c.Of(kTint);
    ASSERT_EQ(v.size(), k.points.size()) << "view " << k.view;
    for (std::size_t i = 0; i < v.size(); ++i)
      EXPECT_TRUE(Near(v[i].pos, Turned(k.points[i][0], k.points[i][1], k.angle), 0.01f))
          << "view " << k.view << " angle " << k.angle << " point " << i;
    // Nose up from above (the first point above the centre), or after a quarter turn to the right.
    if (k.view == 0) { EXPECT_TRUE(k.angle == 0 ? v[0].pos.y < kCy : v[0].pos.x > kCx); }
  }
}
