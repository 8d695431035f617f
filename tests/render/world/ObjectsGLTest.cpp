// Objects on the real GL device: the own avatar's golden sphere under the camera, and steady
// frames with things, a creature model and people through the character renderer that
// allocate nothing but label texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "tests/support/GLContext.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"

#include "tests/support/CountingNew.h"

namespace {

using render::WorldView;

constexpr int kW = 320, kH = 200;

// Fixture for tests that draw into an offscreen target of kW x kH. A test calls Prepare on its own
// WorldView, fills v.objects directly, without SetObjects, and then calls Frame.
class ObjectsGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::OpenDevice()) GTEST_SKIP() << test::Error();
    ASSERT_TRUE(test::CreateTarget(kW, kH, &tex_, &target_));
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped the test, and then there may be no device to free the
    // target with.
    if (!rhi::g) return;
    test::DestroyTarget(&tex_, &target_);
  }
  // A flat 16 x 16 map above the sea, noon, the camera looking down on tile (8, 8).
  void Prepare(WorldView& v, const std::string& dir) {
    v.hourSwitch = [] { return static_cast<const char*>(nullptr); };
    v.gfx.classic = false;
    v.gfx.shadows = false;
    v.gfx.hour = 12;
    ASSERT_TRUE(v.Init());
    test::WriteBytes(dir + "maps/map100.hmap", test::HmapBytes(16, 16, 0, std::vector<std::uint16_t>(256, 400)));
    ASSERT_TRUE(v.LoadMap(dir + "maps/map100.hmap"));
    v.dataRoot = dir;
    v.followOwn = false;
    // In tiles, while objects use hundredths: x = z = 800 is tile 8, and the map's 400 is height
    // 4.
    v.focus = {8, 4, 8};
    v.yaw = 0;
    v.tilt = 1.5f;
    v.distance = 6;
  }
  // labels may be null, as in the sphere test, which reads only pixels.
  void Frame(WorldView& v, double t, std::vector<render::ScreenLabel>* labels) {
    rhi::g->BindTarget(target_);
    rhi::g->Viewport(0, 0, kW, kH);
    v.Draw(kW, kH, t, labels);
    rhi::g->Finish();
  }
  static net::DrawObject Obj(std::uint32_t id, std::uint32_t kind, std::uint32_t model, float x, float z) {
    net::DrawObject o;
    o.id = id;
    o.kind = kind;
    o.model = model;
    o.x = x;
    o.z = z;
    // Same value as all 256 samples of the map, so the object stands on the ground.
    o.height = 400;
    return o;
  }
  std::uint32_t tex_ = 0, target_ = 0;
};

TEST_F(ObjectsGL, OwnAvatarIsAGoldenSphereUnderTheCamera) {
  WorldView v;
  Prepare(v, test::FreshFolder("objectsgl_own"));
  v.gfx.newPeople = false;
  net::DrawObject own = Obj(1, 5, 11001, 800, 800);
  own.own = true;
  v.objects = {own};
  Frame(v, 100, nullptr);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
  rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
  // Centre pixel, four bytes each: (100 * 320 + 160) * 4 = 128640. The pointer stays valid for the
  // second ReadPixels, which refills the same buffer.
  const std::uint8_t* c = &px[(static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4];
  // Gold means red and green both clearly above blue. The int casts print the bytes as numbers
  // rather than characters.
  EXPECT_GT(c[0], c[2] + 40) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
  EXPECT_GT(c[1], c[2] + 20) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
  // Without the avatar the same pixel is the ground's.
  v.objects.clear();
  Frame(v, 100, nullptr);
  rhi::g->ReadPixels(target_, 0, 0, kW, kH, px.data());
  EXPECT_LT(c[0], 200);
}

TEST_F(ObjectsGL, SteadyFramesWithObjectsAllocateOnlyLabelTexts) {
  const std::string dir = test::FreshFolder("objectsgl_alloc");
  WorldView v;
  Prepare(v, dir);
  test::VlmPart part;
  test::AddBox(part, {0, 1, 0}, {0.5f, 1, 0.5f});
  // The box around (0, 1, 0) fills these bounds: x and z from -0.5 to 0.5, y from 0 to 2.
  test::WriteBytes(dir + "models/11150.vlm", test::VlmBytes('2', {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}, {part}));
  test::WriteBytes(dir + "models/21001.vlm", test::VlmBytes('2', {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}, {part}));
  v.meshMap[11150] = 11150;
  v.meshMap[21001] = 21001;
  v.heldFn = [](std::uint32_t, bool, std::uint32_t* a, std::uint32_t* b) {
    *a = 14001;
    *b = 0;
    return true;
  };
  net::DrawObject own = Obj(1, 5, 11001, 800, 800);
  own.own = true;
  own.name = "Me";
  net::DrawObject person = Obj(2, 5, 11004, 900, 800);
  person.name = "Bo Rix";
  // 32 characters, so the text needs the heap; "Me" and "Bo Rix" fit inside the string object.
  net::DrawObject far = Obj(6, 5, 11005, 1000, 900);
  far.name = "A name longer than small strings";
  const std::vector<net::DrawObject> list = {
      own, person, far, Obj(3, 5, 11150, 700, 800), Obj(4, 1, 21001, 800, 700), Obj(5, 1, 777, 800, 900)};
  std::vector<render::ScreenLabel> labels;
  // Room for all labels up front; clear() keeps the capacity, so the vector itself adds nothing to
  // the count.
  labels.reserve(16);
  // Warm-up: first-use loading and buffer growth happen here, before counting starts.
  for (int i = 0; i < 3; ++i) {
    labels.clear();
    v.objects = list;
    Frame(v, 100 + i * 0.02, &labels);
  }
  ASSERT_EQ(labels.size(), 3u);
  test::g_newCount = 0;
  test::g_countNew = true;
  // v.objects stays untouched here, so copying the list cannot add to the count. One long name
  // over five frames gives 5.
  for (int i = 0; i < 5; ++i) {
    labels.clear();
    Frame(v, 101 + i * 0.02, &labels);
  }
  // Off before the expectations, since gtest may allocate too.
  test::g_countNew = false;
  // The one name past the small-string size is copied into its label each frame.
  EXPECT_EQ(test::g_newCount.load(), 5);
  EXPECT_EQ(labels.size(), 3u);
}

}  // namespace
