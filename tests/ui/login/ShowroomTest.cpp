// The starbase showroom: its star field, camera and input, and its calls on the recording device.
#include "ui/login/Showroom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FakeDevice.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/WorldFixtures.h"

namespace {

using test::FakeDevice;

// Uniform values (by name) of the program in use at each draw, replayed from the recorded calls.
std::vector<std::map<std::string, std::vector<float>>> UniformsAtDraws(const FakeDevice& dev) {
  std::vector<std::map<std::string, std::vector<float>>> out;
  // Keyed by program first and location second, because uniform values belong to a program and
  // survive a switch to another one and back.
  std::map<std::uint32_t, std::map<int, std::vector<float>>> values;
  std::uint32_t program = 0;
  for (const test::Call& c : dev.calls) {
    if (c.op == "UseProgram") program = static_cast<std::uint32_t>(c.args[0]);
    // Integers and single floats both become one-element lists, so sampler and flag uniforms can
    // be compared through the same helper as vectors.
    if (c.op == "SetInt" || c.op == "SetFloat") values[program][static_cast<int>(c.args[0])] = {float(c.args[1])};
    if (c.op == "SetVec3" || c.op == "SetVec4" || c.op == "SetMat4") values[program][int(c.args[0])] = c.floats;
    if (c.op == "Draw" || c.op == "DrawIndexed") {
      std::map<std::string, std::vector<float>> named;
      const FakeDevice::Program* p = dev.ProgramOf(program);
      // A uniform that was not set before the draw is left out of the map, so a test that asks for
      // it with at() fails instead of comparing with a made-up zero.
      if (p)
        for (const auto& [name, loc] : p->locations)
          if (values[program].count(loc)) named[name] = values[program][loc];
      // An entry is added even when the program is unknown, which keeps index i here in step with
      // draw i of the device.
      out.push_back(named);
    }
  }
  return out;
}

std::vector<float> Floats(const float* v, int n) { return std::vector<float>(v, v + n); }

// The size check comes first because the loop indexes both lists by the length of got. A fatal
// failure leaves this helper only, and the calling test goes on.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
}

// FNV-1a over the bytes of the floats.
std::uint64_t Hash(const std::vector<float>& v) {
  std::uint64_t h = 14695981039346656037ull;
  const auto* p = reinterpret_cast<const std::uint8_t*>(v.data());
  // The product wraps modulo 2^64, as the hash requires. The raw bits are hashed, so even a
  // rounding change in the last place of one float gives another value.
  for (std::size_t i = 0; i < v.size() * sizeof(float); ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

TEST(StarField, GeneratorAndFirstStar) {
  std::uint32_t s = 0x5EED1234u;
  // StarStep updates s through the reference and returns the new state, so these four calls form
  // one chain and their order matters.
  EXPECT_EQ(render::StarStep(s), 0x69D66041u);
  EXPECT_EQ(render::StarStep(s), 0x1E1C476Eu);
  EXPECT_EQ(render::StarStep(s), 0x48C84ED6u);
  EXPECT_EQ(render::StarStep(s), 0x634765BFu);
  EXPECT_EQ(s, 0x634765BFu) << "the state continues from the last output";

  const std::vector<float> stars = render::StarField(render::Showroom::kStars);
  // Four floats per star: a direction in x, y, z and then the brightness.
  ASSERT_EQ(stars.size(), 5000u * 4);
  EXPECT_NEAR(stars[0], 0.76400f, 2e-5f);
  EXPECT_NEAR(stars[1], 0.08516f, 2e-5f);
  EXPECT_NEAR(stars[2], 0.63957f, 2e-5f);
  EXPECT_NEAR(stars[3], 0.21735f, 2e-5f);
  // The four values above tolerate small errors, while this hash pins the field bit for bit. A
  // change in the order of generator calls or of the arithmetic breaks it.
  EXPECT_EQ(Hash(stars), 7030301127466314144ull) << "the whole field";
}

TEST(StarField, UnitDirectionsBrightnessAndBand) {
  const std::vector<float> stars = render::StarField(render::Showroom::kStars);
  // Both sums run over 2500 stars, so comparing them is the same as comparing mean distances.
  double evenY = 0, oddY = 0;
  for (int i = 0; i < 5000; ++i) {
    const float* p = &stars[static_cast<std::size_t>(i) * 4];
    ASSERT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f) << "star " << i;
    ASSERT_GE(p[3], 0.2f) << "star " << i;
    ASSERT_LE(p[3], 1.0f) << "star " << i;
    // Even stars lie near the plane y = 0.25 x (before the second normalisation): measure the distance from it.
    (i % 2 ? oddY : evenY) += std::fabs(p[1] - 0.25f * p[0]);
  }
  EXPECT_LT(evenY, oddY * 0.3) << "half of the stars gather in the tilted band";
  // The same field each time.
  EXPECT_EQ(render::StarField(5000), stars);
  // Three stars are the first 12 floats of the long field, so the count decides where the sequence
  // ends and does not change the stars before it.
  EXPECT_EQ(render::StarField(3), std::vector<float>(stars.begin(), stars.begin() + 12));
}

// Replays input steps on a new showroom and compares the resulting yaw, pitch and zoom with values
// worked out by hand.
TEST(ShowroomInput, Cases) {
  struct Step {
    float dx, dy, wheel;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    float yaw, pitch, zoom;
  };
  // A pixel of drag adds 0.006 to yaw and 0.004 to pitch: (100, 50) gives yaw 0.6 and pitch 0.3 +
  // 0.2 = 0.5. A wheel step multiplies zoom by 1.1 or 0.9 according to its sign, so three steps
  // outward give 3.6 x 1.331 = 4.7916. Zoom stops at 0.8 and 8, pitch at -1.4 and 1.4. The last
  // case shows that excess drag is not stored: it returns from 1.4, to 1.0.
  const Case cases[] = {
      {"three steps toward the user", {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, 0.0f, 0.3f, 4.7916f},
      {"the wheel's size does not matter", {{0, 0, -120}}, 0.0f, 0.3f, 3.96f},
      {"one step away", {{0, 0, 1}}, 0.0f, 0.3f, 3.24f},
      {"no wheel", {{0, 0, 0}}, 0.0f, 0.3f, 3.6f},
      {"far stop", std::vector<Step>(30, {0, 0, -1}), 0.0f, 0.3f, 8.0f},
      {"near stop", std::vector<Step>(30, {0, 0, 1}), 0.0f, 0.3f, 0.8f},
      {"drag", {{100, 50, 0}}, 0.6f, 0.5f, 3.6f},
      {"drag back", {{100, 0, 0}, {-250, 0, 0}}, -0.9f, 0.3f, 3.6f},
      {"pitch top", {{0, 1000, 0}}, 0.0f, 1.4f, 3.6f},
      {"pitch bottom", {{0, -1000, 0}}, 0.0f, -1.4f, 3.6f},
      {"off the top and back", {{0, 1000, 0}, {0, -100, 0}}, 0.0f, 1.0f, 3.6f},
  };
  for (const Case& c : cases) {
    // A new object per case starts again from yaw 0, pitch 0.3 and zoom 3.6, so no case inherits
    // another's camera.
    render::Showroom s;
    for (const Step& st : c.steps) s.Input(st.dx, st.dy, st.wheel);
    EXPECT_NEAR(s.yaw, c.yaw, 1e-4f) << c.what;
    EXPECT_NEAR(s.pitch, c.pitch, 1e-4f) << c.what;
    EXPECT_NEAR(s.zoom, c.zoom, 1e-3f) << c.what;
  }
}

// Clip coordinates of a point through m.
std::vector<float> Clip(const Mat4& m, float x, float y, float z) {
  std::vector<float> c(4);
  // The matrix is stored by columns: row r of column k is at 4 * k + r, and the translation is in
  // 12 to 14. The result is not divided by w, so callers can also examine w itself.
  for (int r = 0; r < 4; ++r) c[r] = m.m[r] * x + m.m[4 + r] * y + m.m[8 + r] * z + m.m[12 + r];
  return c;
}

TEST(ShowroomView, DefaultsAtTimeZero) {
  render::Showroom s;
  EXPECT_EQ(s.starCount, 0u);
  EXPECT_FLOAT_EQ(s.baseYaw, 0.6f);
  const render::ShowroomView v = s.ViewAt(1280, 800, 0.0);
  // No model: centre 0 and radius 1.
  EXPECT_FLOAT_EQ(v.radius, 1.0f);
  EXPECT_NEAR(v.angle, 0.6f, 1e-6f);
  // The eye lies 3.6 radii from the centre. With pitch 0.3 and angle 0.6, x is 3.6 cos 0.3 sin
  // 0.6, y is 3.6 sin 0.3 and z is 3.6 cos 0.3 cos 0.6.
  EXPECT_NEAR(v.eye.x, 1.941925f, 1e-5f);
  EXPECT_NEAR(v.eye.y, 1.063872f, 1e-5f);
  EXPECT_NEAR(v.eye.z, 2.838504f, 1e-5f);
  // The camera aims 0.05 of the radius below the centre, which lifts the model slightly in the
  // picture.
  EXPECT_NEAR(v.target.y, -0.05f, 1e-6f);
  EXPECT_FLOAT_EQ(v.halfFov, 0.375f);
  EXPECT_FLOAT_EQ(v.zNear, 0.02f);
  EXPECT_FLOAT_EQ(v.zFar, 40.0f);

  // The target sits in the middle of the picture, the top of the model above it, at depth inside the range.
  std::vector<float> c = Clip(v.viewProj, v.target.x, v.target.y, v.target.z);
  EXPECT_NEAR(c[0] / c[3], 0.0f, 1e-5f);
  EXPECT_NEAR(c[1] / c[3], 0.0f, 1e-5f);
  EXPECT_GT(c[2] / c[3], -1.0f);
  EXPECT_LT(c[2] / c[3], 1.0f);
  // In a perspective projection w is the depth along the view direction, here the full distance
  // from eye to target. The height difference is 1.063872 + 0.05, rounded.
  EXPECT_NEAR(c[3], std::sqrt(1.941925f * 1.941925f + 1.113873f * 1.113873f + 2.838504f * 2.838504f), 1e-4f);
  c = Clip(v.viewProj, 0.0f, 0.5f, 0.0f);
  EXPECT_GT(c[1] / c[3], 0.1f);
  // The star rotation looks the same way but has no translation: the stars stay at infinity.
  const float dx = v.target.x - v.eye.x, dy = v.target.y - v.eye.y, dz = v.target.z - v.eye.z;
  // The direction is scaled by 100 to show that distance has no effect on where it lands in the
  // picture.
  c = Clip(v.starRot, dx * 100, dy * 100, dz * 100);
  EXPECT_NEAR(c[0] / c[3], 0.0f, 1e-5f);
  EXPECT_NEAR(c[1] / c[3], 0.0f, 1e-5f);
  // The origin exposes the translation column alone, so any camera movement left in the star
  // rotation would appear here.
  c = Clip(v.starRot, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(c[0], 0.0f, 1e-6f);
  EXPECT_NEAR(c[1], 0.0f, 1e-6f);
  EXPECT_NEAR(c[3], 0.0f, 1e-6f);
}

TEST(ShowroomView, ModelFrameTurnAndUserYaw) {
  render::Showroom s;
  // An off-centre box, so that a view which ignores the model's centre fails. The centre is (3, 1,
  // 0) and the radius is half the diagonal, sqrt(12) / 2 = sqrt(3).
  s.model.min[0] = 2;
  s.model.min[1] = 0;
  s.model.min[2] = -1;
  s.model.max[0] = 4;
  s.model.max[1] = 2;
  s.model.max[2] = 1;  // size (2, 2, 2): radius sqrt(3)
  s.yaw = 0.4f;
  // Level pitch puts the eye at the height of the centre, and the whole distance lies in x and z.
  s.pitch = 0.0f;
  const render::ShowroomView v = s.ViewAt(640, 400, 10.0);
  const float r = std::sqrt(3.0f);
  EXPECT_NEAR(v.radius, r, 1e-5f);
  EXPECT_NEAR(v.centre.x, 3.0f, 1e-6f);
  EXPECT_NEAR(v.centre.y, 1.0f, 1e-6f);
  // Three parts add up: the base yaw 0.6, the slow turn of 0.06 per second over 10 s, and the
  // user's 0.4, together 1.6.
  EXPECT_NEAR(v.angle, 0.6f + 0.6f + 0.4f, 1e-5f);
  const float d = r * 3.6f;
  EXPECT_NEAR(v.eye.x, 3.0f + d * std::sin(1.6f), 1e-4f);
  EXPECT_NEAR(v.eye.y, 1.0f, 1e-5f);
  EXPECT_NEAR(v.eye.z, d * std::cos(1.6f), 1e-4f);
  EXPECT_NEAR(v.target.y, 1.0f - 0.05f * r, 1e-5f);
  // The near and far planes grow with the radius, so large and small models are clipped alike.
  EXPECT_NEAR(v.zNear, 0.02f * r, 1e-6f);
  EXPECT_NEAR(v.zFar, 40.0f * r, 1e-4f);
  // A full turn in about 105 s.
  const render::ShowroomView later = s.ViewAt(640, 400, 10.0 + 2 * 3.14159265358979 / 0.06);
  EXPECT_NEAR(later.eye.x, v.eye.x, 1e-3f);
  EXPECT_NEAR(later.eye.z, v.eye.z, 1e-3f);
}

// From aspect 1.2 upward the vertical half angle stays at 0.375. Below it the angle widens so that
// aspect times its tangent stays at 1.2 tan 0.375 = 0.47235, which keeps the sides of the model in
// view.
TEST(ShowroomView, NarrowWindowsKeepTheHorizontalView) {
  const float wide = 1.2f * std::tan(0.375f);  // tangent of the half horizontal view at aspect 1.2
  EXPECT_FLOAT_EQ(render::ShowroomHalfFov(1.2f), 0.375f);
  EXPECT_FLOAT_EQ(render::ShowroomHalfFov(2.5f), 0.375f);
  // 1.19 lies just under the limit, where a jump between the two rules would show.
  for (float aspect : {1.0f, 1.19f, 0.5f}) {
    const float half = render::ShowroomHalfFov(aspect);
    EXPECT_NEAR(aspect * std::tan(half), wide, 1e-5f) << aspect;
    EXPECT_GT(half, 0.375f) << aspect;
  }
  // A point on the right edge of the view at aspect 1.2 stays on the right edge of a square window.
  render::Showroom s;
  s.pitch = 0.0f;
  const render::ShowroomView square = s.ViewAt(500, 500, 0.0);
  const render::ShowroomView v12 = s.ViewAt(600, 500, 0.0);
  EXPECT_NEAR(square.halfFov, std::atan(0.4723519f), 1e-6f);
  EXPECT_NEAR(v12.halfFov, 0.375f, 1e-6f);
  // The eye is in direction (sin 0.6, cos 0.6) from the centre in x and z, so the view goes the
  // opposite way and its right-hand side is (cos 0.6, -sin 0.6).
  const float fx = std::cos(0.6f), fz = -std::sin(0.6f);  // the camera's right, level with the ground
  const float dist = 3.6f;
  // At distance 3.6 the half width of the view is 3.6 x 0.47235, or about 1.70, so the point lies
  // that far to the right of the target.
  const float px = square.target.x + fx * wide * dist, pz = square.target.z + fz * wide * dist;
  for (const render::ShowroomView* v : {&square, &v12}) {
    const std::vector<float> c = Clip(v->viewProj, px, square.target.y, pz);
    // The wider tolerance covers the small downward aim, which makes the true depth slightly more
    // than 3.6.
    EXPECT_NEAR(c[0] / c[3], 1.0f, 2e-3f) << v->aspect;
  }
}

// Puts a recording device in place of a real one for each test, so the calls can be examined
// without a graphics context.
class ShowroomFake : public testing::Test {
 protected:
  // Must be declared before install: members are built in this order and destroyed in reverse, so
  // the device outlives the installation that points to it.
  FakeDevice dev;
  test::Install install{&dev};
};

TEST_F(ShowroomFake, InitBuildsProgramsStarsAndTheStarbase) {
  const std::string root = test::FreshFolder("showroom");
  test::WriteStarbase(root);
  render::Showroom s;
  // Success needs both programs and the model. The failure tests below take these away one at a
  // time.
  ASSERT_TRUE(s.Init(root));
  EXPECT_TRUE(s.modelLoaded);
  EXPECT_EQ(s.starCount, 5000u);
  ASSERT_NE(s.progStars, 0u);
  ASSERT_NE(s.progMesh, 0u);
  EXPECT_EQ(dev.ProgramNamed("stars")->name, "stars");
  EXPECT_EQ(dev.ProgramOf(s.progStars), dev.ProgramNamed("stars"));
  EXPECT_EQ(dev.ProgramOf(s.progMesh), dev.ProgramNamed("mesh"));

  // One static buffer of the field, attribute 0 with four floats at stride 16.
  const FakeDevice::Buffer* b = dev.BufferOf(s.starVbo);
  ASSERT_NE(b, nullptr);
  const std::vector<float> stars = render::StarField(5000);
  // 5000 stars of four floats, four bytes each, make 80000 bytes, and the comparison below is byte
  // for byte.
  ASSERT_EQ(b->data.size(), stars.size() * 4);
  EXPECT_EQ(std::memcmp(b->data.data(), stars.data(), b->data.size()), 0);
  EXPECT_EQ(b->usage, rhi::Usage::Static);
  const FakeDevice::Geometry* g = dev.GeometryOf(s.starGeo);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->attribs.size(), 1u);
  EXPECT_EQ(g->attribs[0].location, 0);
  EXPECT_EQ(g->attribs[0].components, 4);
  EXPECT_EQ(g->attribs[0].offset, 0u);
  ASSERT_EQ(g->slots.size(), 1u);
  // The stride of 16 bytes is exactly one star, so the stars are packed without gaps.
  EXPECT_EQ(g->slots[0].stride, 16);
  EXPECT_EQ(g->slots[0].perInstance, 0);
  EXPECT_EQ(g->buffers.at(0), s.starVbo);

  // The hull's picture loaded, the beacon's did not.
  ASSERT_EQ(s.model.parts.size(), 2u);
  EXPECT_NE(s.model.parts[0].tex, 0u);
  EXPECT_FALSE(s.model.parts[0].noTexture);
  EXPECT_TRUE(s.model.parts[1].noTexture);
  EXPECT_EQ(s.triangles, 22u * 12);
  EXPECT_EQ(s.triangles, s.model.triangles);
  EXPECT_FLOAT_EQ(s.model.max[1], 0.6f);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(dev.errors.empty()) << dev.errors.front();
}

TEST_F(ShowroomFake, FailedProgramLoadsNoModel) {
  for (const char* failing : {"stars", "mesh"}) {
    SCOPED_TRACE(failing);
    FakeDevice d;
    // Takes over from the fixture's device for this round, with a new record. It is declared after
    // d so that it goes away before d does.
    test::Install use(&d);
    d.failPrograms = {failing};
    const std::string root = test::FreshFolder(std::string("failing_") + failing);
    test::WriteStarbase(root);
    render::Showroom s;
    // Either missing program makes Init fail before the model is read, although the stars would
    // not need the mesh program.
    EXPECT_FALSE(s.Init(root));
    EXPECT_FALSE(s.modelLoaded);
    EXPECT_TRUE(s.model.parts.empty());
    EXPECT_EQ(s.triangles, 0u);
    EXPECT_EQ(d.Count("CreateTexture"), 0) << "no picture read";
    // The star buffer is made in both cases, even when the program that would draw it failed.
    EXPECT_EQ(d.Count("CreateBuffer"), 1) << "the stars' buffer alone";
    EXPECT_EQ(s.starCount, 5000u);
    // Comparing two conditions checks both directions: the named program is zero and the other one
    // is not.
    EXPECT_EQ(s.progStars == 0, std::string(failing) == "stars");
    EXPECT_EQ(s.progMesh == 0, std::string(failing) == "mesh");

    // Draw still clears and draws what exists.
    d.ResetCalls();
    s.Draw(320, 200, 1.0);
    EXPECT_EQ(d.Find("Clear").size(), 1u);
    // Without the star program there is nothing to draw. Without the mesh program the stars
    // remain, as one draw that is not indexed.
    EXPECT_EQ(d.draws.size(), std::string(failing) == "stars" ? 0u : 1u);
    if (!d.draws.empty()) { EXPECT_EQ(d.draws[0].call.op, "Draw"); }
    EXPECT_EQ(d.state.program, 0u);
    EXPECT_EQ(d.state.geometry, 0u);
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();
  }
}

TEST_F(ShowroomFake, MissingOrBadModelLeavesStarsOnly) {
  // A valid file with two parts, from which the cut case is made. It must outlive the case table,
  // which keeps a pointer into its bytes.
  const std::string full = test::VlmBytes('1', {0, 0, 0}, {1, 1, 1}, [] {
    test::VlmPart a, b;
    test::AddBox(a, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::AddBox(b, {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    return std::vector<test::VlmPart>{a, b};
  }());
  struct Case {
    const char* what;
    const char* bytes;  // null: no file
    // The length is given separately because model bytes may contain zeros, which would end a
    // plain C string early.
    std::size_t size;
  };
  // The cut takes the last 10 bytes, so the first part is complete and only the second fails. The
  // loader must then drop the first part as well.
  const Case cases[] = {
      {"no file", nullptr, 0},
      {"cut in the second part", full.data(), full.size() - 10},
      {"not a model", "VLM9 not really a model file at all.....", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = test::FreshFolder("bad");
    if (c.bytes) test::WriteBytes(root + "models/quorradian_starbase.vlm", std::string(c.bytes, c.size));
    render::Showroom s;
    EXPECT_FALSE(s.Init(root));
    EXPECT_FALSE(s.modelLoaded);
    EXPECT_TRUE(s.model.parts.empty()) << "no half-read starbase";
    EXPECT_EQ(s.triangles, 0u);
    dev.ResetCalls();
    s.Draw(320, 200, 0.0);
    ASSERT_EQ(dev.draws.size(), 1u);
    // The stars are still drawn in full, so a failed Init does not stop Draw.
    EXPECT_EQ(dev.draws[0].call.Str(), "Draw(2,0,5000)");
  }
}

TEST_F(ShowroomFake, DrawOrderAndState) {
  const std::string root = test::FreshFolder("draw");
  test::WriteStarbase(root);
  render::Showroom s;
  ASSERT_TRUE(s.Init(root));
  // Moves the camera away from its defaults, to yaw 0.24, pitch 0.22 and zoom 3.96, so that a Draw
  // which ignores the input cannot pass.
  s.Input(40, -20, -1);
  // Drops the calls made by Init, so that index 0 below is the first call of Draw.
  dev.ResetCalls();
  s.Draw(320, 200, 2.5);
  ASSERT_TRUE(dev.errors.empty()) << dev.errors.front();

  ASSERT_FALSE(dev.calls.empty());
  EXPECT_EQ(dev.calls[0].Str(), "Clear(1,[0,0,0,1])") << "black, with depth, first";
  // The same size and time as the draw, because the matrices sent to the device must equal the
  // ones ViewAt gives.
  const render::ShowroomView v = s.ViewAt(320, 200, 2.5);

  ASSERT_EQ(dev.draws.size(), 2u) << "stars, then the hull alone (the beacon's picture is missing)";
  const auto uniforms = UniformsAtDraws(dev);
  ASSERT_EQ(uniforms.size(), 2u);

  const FakeDevice::DrawRecord& stars = dev.draws[0];
  EXPECT_EQ(stars.call.Str(), "Draw(2,0,5000)");
  // The stars add their light to the black background and ignore depth. They come first, so the
  // hull drawn later covers those behind it.
  EXPECT_FALSE(stars.state.depthTest);
  EXPECT_TRUE(stars.state.blend);
  EXPECT_EQ(stars.state.blendSrc, rhi::BlendFactor::One);
  EXPECT_EQ(stars.state.blendDst, rhi::BlendFactor::One);
  EXPECT_TRUE(stars.state.programPointSize);
  EXPECT_EQ(stars.state.program, s.progStars);
  EXPECT_EQ(stars.state.geometry, s.starGeo);
  ExpectNear(uniforms[0].at("uViewRot"), Floats(v.starRot.m, 16), "uViewRot");
  ExpectNear(uniforms[0].at("uTime"), {2.5f}, "uTime");
  // The scale follows the window height: 200 / 900 + 0.4 = 0.622.
  ExpectNear(uniforms[0].at("uScale"), {200.0f / 900.0f + 0.4f}, "uScale");

  const render::SubMesh& hull = s.model.parts[0];
  const FakeDevice::DrawRecord& mesh = dev.draws[1];
  EXPECT_EQ(mesh.call.Str(), "DrawIndexed(0," + std::to_string(hull.count) + ",0)");
  // Blending has to be off again after the stars, or they would shine through the hull.
  EXPECT_FALSE(mesh.state.blend);
  EXPECT_TRUE(mesh.state.depthTest);
  EXPECT_EQ(mesh.state.depthFunc, rhi::DepthFunc::LessEqual);
  EXPECT_FALSE(mesh.state.cullBack);
  EXPECT_EQ(mesh.state.program, s.progMesh);
  EXPECT_EQ(mesh.state.geometry, hull.geo);
  // The picture is bound to unit 0, which is the unit uTex names below. The two must agree.
  EXPECT_EQ(mesh.state.textures[0], hull.tex);
  const auto& u = uniforms[1];
  ExpectNear(u.at("uMVP"), Floats(v.viewProj.m, 16), "uMVP");
  // The identity: the starbase itself stays still, and its apparent turn comes from the camera
  // circling it.
  ExpectNear(u.at("uModel"), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "uModel");
  // A direction of length 1, the same for any camera position.
  ExpectNear(u.at("uSun"), {0.6749264f, 0.4672567f, 0.5710916f}, "uSun");
  ExpectNear(u.at("uEye"), {v.eye.x, v.eye.y, v.eye.z}, "uEye");
  ExpectNear(u.at("uTex"), {0}, "uTex");
  ExpectNear(u.at("uHasTex"), {1}, "uHasTex");
  ExpectNear(u.at("uDiffuse"), Floats(hull.rgba, 4), "uDiffuse");

  // Unbound at the end.
  EXPECT_EQ(dev.state.geometry, 0u);
  EXPECT_EQ(dev.state.program, 0u);
  EXPECT_FALSE(dev.state.depthTest);
  // Switching the depth test off is the last call, so whatever is drawn next does not inherit it.
  EXPECT_EQ(dev.calls.back().op, "DepthTest");
}

TEST_F(ShowroomFake, PerPartUniforms) {
  const std::string root = test::FreshFolder("parts");
  // Three kinds of part: plates names a picture that exists, lost names one that does not, and
  // plain names none. The last is drawn in its plain colour, while lost is left out.
  test::VlmPart plates, plain, lost;
  plates.name = "plates";
  plates.rgba = {0.9f, 0.5f, 0.1f, 1.0f};  // orange: metal (1, 0.28)
  plates.emissive = {0.1f, 0.2f, 0.3f};
  test::AddBox(plates, {0, 0, 0}, {1, 1, 1});
  plain.rgba = {0.1f, 0.2f, 0.4f, 1.0f};  // dark blue: (0.35, 0.42)
  plain.emissive = {0.5f, 0.0f, 0.0f};
  test::AddBox(plain, {0, 2, 0}, {0.5f, 0.5f, 0.5f});
  // A second box in the same part still gives one draw, with a larger index count.
  test::AddBox(plain, {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  lost.name = "lost_picture";
  test::AddBox(lost, {0, -2, 0}, {1, 1, 1});
  // lost stands between the other two, so leaving it out must not shift the geometry or colours of
  // the part after it. This is why parts 0 and 2 are expected below.
  test::WriteBytes(root + "models/quorradian_starbase.vlm",
                   test::VlmBytes('2', {-1, -3, -1}, {1, 4, 1}, {plates, lost, plain}));
  ASSERT_TRUE(test::WritePng(root + "textures/plates.png", 2, 2));
  render::Showroom s;
  ASSERT_TRUE(s.Init(root));
  dev.ResetCalls();
  s.Draw(640, 400, 0.0);
  ASSERT_TRUE(dev.errors.empty()) << dev.errors.front();
  // The stars and two parts.
  ASSERT_EQ(dev.draws.size(), 3u);
  const auto uniforms = UniformsAtDraws(dev);
  struct Want {
    const render::SubMesh& part;
    float hasTex;
    std::vector<float> diffuse, emissive, material;
  };
  // The last pair is metalness and roughness, which the file does not give: they follow from the
  // diffuse colour. The second row also shows that uHasTex returns to 0 after a textured part.
  const Want want[] = {
      {s.model.parts[0], 1, {0.9f, 0.5f, 0.1f, 1.0f}, {0.1f, 0.2f, 0.3f}, {1.0f, 0.28f}},
      {s.model.parts[2], 0, {0.1f, 0.2f, 0.4f, 1.0f}, {0.5f, 0.0f, 0.0f}, {0.35f, 0.42f}},
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Draw 0 is the stars, so part draws start at 1.
    const FakeDevice::DrawRecord& r = dev.draws[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(r.call.Str(), "DrawIndexed(0," + std::to_string(want[i].part.count) + ",0)");
    EXPECT_EQ(r.state.geometry, want[i].part.geo);
    EXPECT_EQ(r.state.textures[0], want[i].part.tex);
    const auto& u = uniforms[static_cast<std::size_t>(i) + 1];
    ExpectNear(u.at("uHasTex"), {want[i].hasTex}, "uHasTex");
    ExpectNear(u.at("uDiffuse"), want[i].diffuse, "uDiffuse");
    ExpectNear(u.at("uEmissive"), want[i].emissive, "uEmissive");
    ExpectNear(u.at("uMetal"), {want[i].material[0]}, "uMetal");
    ExpectNear(u.at("uRough"), {want[i].material[1]}, "uRough");
  }
  EXPECT_EQ(s.model.parts[2].tex, 0u);
  EXPECT_NE(s.model.parts[0].tex, 0u);
}

TEST_F(ShowroomFake, BelowOnePixelOnlyClears) {
  const std::string root = test::FreshFolder("empty");
  test::WriteStarbase(root);
  render::Showroom s;
  ASSERT_TRUE(s.Init(root));
  // Zero in both directions, in one alone, and a negative width. Either side below one pixel is
  // enough to stop the drawing.
  const int sizes[][2] = {{0, 0}, {0, 200}, {320, 0}, {-4, 100}};
  for (const auto& wh : sizes) {
    dev.ResetCalls();
    s.Draw(wh[0], wh[1], 1.0);
    // The whole record must be this one call, so no program, buffer or state is touched and no
    // aspect is worked out from a zero height.
    EXPECT_EQ(dev.Ops(), std::vector<std::string>{"Clear(1,[0,0,0,1])"}) << wh[0] << "x" << wh[1];
  }
}

// Uses no fixture, because the point is to have no device installed.
TEST(ShowroomNoDevice, InitAndDrawDoNothing) {
  test::Install none(nullptr);
  render::Showroom s;
  EXPECT_FALSE(s.Init("/nonexistent/"));
  s.Draw(100, 100, 0.0);
  // Without a device Init stops before the star field is counted, unlike a failed program, where
  // the count is still 5000.
  EXPECT_EQ(s.starCount, 0u);
}

}  // namespace
