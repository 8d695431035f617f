/*
 * Runs HumanoidGL against a fake device that records calls, buffers, uniforms and draws, so the
 * tests need no GPU. The fixture builds the colour and shadow programs on that device; a test then
 * asks for bodies through Get, Skel or Draw and compares what reached the device with meshes and
 * skins computed directly by BuildBody and ComputeSkin. Body building is counted through log
 * lines, as the difference between counts taken before and after. Draw tests reset the recorded
 * calls where set-up traffic would blur the result.
 */
#include "render/people/HumanoidGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/people/HumanShaders.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using render::HumanoidGL;

using logcheck::LogCount;
using logcheck::Mark;

// Matrices are stored column by column, so a translation sits in elements 12 to 14; the skin check
// on m[13] further down reads a y translation.
Mat4 Identity() { return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
Mat4 Translate(float x, float y, float z) { return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }

class HumanoidFake : public testing::Test {
 protected:
  // The fake device is already installed here, because fixture members are constructed before
  // SetUp runs. MakeProgram therefore creates its programs on dev_.
  void SetUp() override {
    Mark();
    color_ = render::MakeProgram(render::kHumanVS, render::WithAtmos(render::kHumanFS).c_str(), "people");
    shadow_ = render::MakeProgram(render::kHumanDepthVS, render::kHumanDepthFS, "people shadow");
    ASSERT_NE(color_, 0u);
    ASSERT_NE(shadow_, 0u);
  }

  // dev_ must stay declared before install_, which takes its address: members are constructed in
  // this order and destroyed in reverse, so the device outlives its installation.
  test::FakeDevice dev_;
  test::Install install_{&dev_};
  std::uint32_t color_ = 0, shadow_ = 0;
};

TEST_F(HumanoidFake, BuildsEachBodyOnceWithTheVertexLayout) {
  HumanoidGL h;
  // The text stops at the bracket and so matches a build of this body with whatever counts, while
  // exact below also fixes the vertex and triangle numbers. Both are taken before Get, since the
  // log may already hold such lines from other tests.
  const int before = LogCount("People 0.40: built Terran male low detail (");
  const render::BodyMesh body = render::BuildBody(render::kRaces[0], 0, 0);
  const int exact = LogCount("People 0.40: built Terran male low detail (" + std::to_string(body.verts.size()) +
                             " verts, " + std::to_string(body.indices.size() / 3) + " tris)");
  HumanoidGL::Entry& e = h.Get(0, 0, 0);
  ASSERT_TRUE(e.built);
  ASSERT_NE(e.geo, 0u);
  const test::FakeDevice::Geometry* g = dev_.GeometryOf(e.geo);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->slots.size(), 1u);
  EXPECT_EQ(g->slots[0].stride, 48);
  EXPECT_EQ(g->slots[0].perInstance, 0);
  // Location, component count and byte offset. The attributes are packed floats, so an offset is
  // the previous one plus four bytes per component: 0, 12, 24, 40, 44, and the last float ends at
  // the stride of 48.
  const struct { int loc, comps, offset; } kAttribs[] = {{0, 3, 0}, {1, 3, 12}, {2, 4, 24}, {3, 1, 40}, {4, 1, 44}};
  ASSERT_EQ(g->attribs.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g->attribs[i].location, kAttribs[i].loc);
    EXPECT_EQ(g->attribs[i].components, kAttribs[i].comps);
    EXPECT_EQ(g->attribs[i].slot, 0);
    EXPECT_EQ(g->attribs[i].offset, static_cast<std::uint32_t>(kAttribs[i].offset));
  }
  ASSERT_EQ(g->buffers.size(), 1u);
  EXPECT_EQ(g->buffers[0], e.vbo);
  EXPECT_EQ(g->index, e.ibo);

  // The buffers hold the builder's body; the cache keeps only the skeleton.
  ASSERT_FALSE(body.verts.empty());
  // A vertex takes 48 bytes and an index 4. The memcmp below also relies on the vertex struct
  // having exactly that size, so a new vertex field means changing stride, attributes and these
  // sizes together.
  EXPECT_EQ(dev_.BufferOf(e.vbo)->data.size(), body.verts.size() * 48);
  EXPECT_EQ(dev_.BufferOf(e.vbo)->usage, rhi::Usage::Static);
  EXPECT_EQ(dev_.BufferOf(e.ibo)->data.size(), body.indices.size() * 4);
  EXPECT_EQ(e.count, body.indices.size());
  EXPECT_EQ(0, std::memcmp(dev_.BufferOf(e.vbo)->data.data(), body.verts.data(), body.verts.size() * 48));
  EXPECT_TRUE(e.verts.empty());
  // Zero capacity proves that the memory was released; clear() alone would empty the vector but
  // keep its allocation.
  EXPECT_EQ(e.verts.capacity(), 0u);
  EXPECT_EQ(e.indices.capacity(), 0u);
  EXPECT_EQ(e.skel.height, body.skeleton.height);

  const std::string line = "People 0.40: built Terran male low detail (" + std::to_string(body.verts.size()) +
                           " verts, " + std::to_string(body.indices.size() / 3) + " tris)";
  EXPECT_EQ(LogCount(line), exact + 1);
  EXPECT_EQ(LogCount("People 0.40: built Terran male low detail ("), before + 1);

  // A second Get builds nothing.
  dev_.ResetCalls();
  EXPECT_EQ(&h.Get(0, 0, 0), &e);
  EXPECT_TRUE(dev_.calls.empty());
  EXPECT_EQ(LogCount("People 0.40: built Terran male low detail ("), before + 1);
}

TEST_F(HumanoidFake, EntriesByRaceSexAndDetail) {
  HumanoidGL h;
  const std::string female9 = "People 0.40: built " + std::string(render::kRaces[9].name) + " female low detail (",
                    male3 = "People 0.40: built " + std::string(render::kRaces[3].name) + " male high detail (";
  const int before9 = LogCount(female9), before3 = LogCount(male3);
  // Race is clamped to the ends of the table: 12 becomes 9 and -4 becomes 0. Sex 7 shares the
  // entry of sex 1, and detail -2 selects the high body instead of being clamped to 0.
  EXPECT_EQ(&h.Get(12, 0, 0), &h.Get(9, 0, 0));
  EXPECT_EQ(&h.Get(-4, 0, 0), &h.Get(0, 0, 0));
  EXPECT_EQ(&h.Get(3, 7, 0), &h.Get(3, 1, 0));
  EXPECT_EQ(&h.Get(3, 0, -2), &h.Get(3, 0, 1));
  EXPECT_NE(&h.Get(3, 0, 0), &h.Get(3, 0, 1));
  EXPECT_NE(&h.Get(3, 0, 0), &h.Get(3, 1, 0));
  EXPECT_GT(h.Get(3, 0, 1).count, h.Get(3, 0, 0).count);  // high detail has more triangles
  EXPECT_EQ(h.Get(9, 1, 0).skel.height, render::BuildBody(render::kRaces[9], 1, 0).skeleton.height);
  // The male high body of race 3 was requested four times above, once as detail -2, yet it may be
  // logged just once.
  EXPECT_EQ(LogCount(female9), before9 + 1);
  EXPECT_EQ(LogCount(male3), before3 + 1);
}

TEST_F(HumanoidFake, SkelBuildsTheLowDetailBody) {
  HumanoidGL h;
  h.Get(2, 1, 1);
  ASSERT_FALSE(h.Get(2, 1, 1).skel.height == 0);
  // Entries are laid out as (race * 2 + sex) * 2 + detail, so this is slot 10 and the high body
  // built above is slot 11. Reading the array directly avoids Get, which would build the entry.
  const HumanoidGL::Entry& low = h.bodies[(2 * 2 + 1) * 2 + 0];
  EXPECT_FALSE(low.built);
  const render::Skeleton& s = h.Skel(2, 1);
  EXPECT_TRUE(low.built);
  EXPECT_EQ(&s, &low.skel);
  EXPECT_NE(low.geo, 0u);
  EXPECT_EQ(s.joint[4].y, render::BuildBody(render::kRaces[2], 1, 0).skeleton.joint[4].y);
}

TEST_F(HumanoidFake, WithoutAColourProgramNothingIsDrawn) {
  HumanoidGL h;
  h.SetPrograms(0, shadow_);
  dev_.ResetCalls();
  Mat4 skins[render::kJoints];
  h.Draw(0, 0, {}, {}, Identity(), Identity(), false, skins, 1);
  // The shadow program is set, but the missing colour program stops the shadow pass as well,
  // before a body is built.
  h.Draw(0, 0, {}, {}, Identity(), Identity(), true, skins, 0);
  EXPECT_TRUE(dev_.calls.empty());
  EXPECT_FALSE(h.bodies[0].built);
}

TEST_F(HumanoidFake, ColourPassSetsEveryUniform) {
  HumanoidGL h;
  h.SetPrograms(color_, shadow_);
  const int race = 6;  // a race with a skin pattern
  const render::RaceDef& row = render::kRaces[race];
  HumanoidGL::Attach a0, a1, a2, a3;
  // An attachment applies when its race and sex both match the drawn body, with -1 matching any
  // value. Of these four, a0 and a1 match race 6, sex 1.
  a0.race = race, a0.sex = 1, a0.hide = 1u << 2;  // this body
  a1.race = -1, a1.sex = -1, a1.hide = 1u << 8;   // every body
  a2.race = race, a2.sex = 0, a2.hide = 1u << 4;  // the other sex
  a3.race = 1, a3.sex = -1, a3.hide = 1u << 6;    // another race
  for (HumanoidGL::Attach* a : {&a0, &a1, &a2, &a3}) h.attachments.push_back(std::move(*a));

  render::PoseIn pose;
  pose.amount = 0.7f;
  pose.phase = 1.2f;
  pose.time = 5;
  pose.seed = 33;
  render::Palette pal;
  // A different grey per zone, from 0 to 12/13, makes a shifted or swapped zone visible in uPal.
  for (int z = 0; z < render::kZones; ++z) pal.c[z][0] = pal.c[z][1] = pal.c[z][2] = z / 13.0f;
  const Mat4 vp = Translate(0, 0, -3), model = Translate(2, 0, 1);
  Mat4 skins[render::kJoints];
  dev_.UseProgram(color_);
  h.Draw(race, 1, pose, pal, vp, model, false, skins, 1);

  const HumanoidGL::Entry& e = h.Get(race, 1, 1);
  Mat4 want[render::kJoints];
  render::ComputeSkin(e.skel, row, pose, want);
  for (int j = 0; j < render::kJoints; ++j)
    for (int i = 0; i < 16; ++i) ASSERT_EQ(skins[j].m[i], want[j].m[i]);

  // A uniform that was never set gives an empty vector, so the comparison fails cleanly instead of
  // dereferencing null.
  const auto uniform = [&](const char* name) {
    const std::vector<float>* v = dev_.Uniform(color_, name);
    return v ? *v : std::vector<float>{};
  };
  const Mat4 mvp = vp * model;
  EXPECT_EQ(uniform("uMVP"), std::vector<float>(mvp.m, mvp.m + 16));
  EXPECT_EQ(uniform("uModel"), std::vector<float>(model.m, model.m + 16));
  EXPECT_EQ(uniform("uBones"), std::vector<float>(want[0].m, want[0].m + 16 * render::kJoints));
  // 39 floats are 13 zones of three channels, read as one run from the first row.
  EXPECT_EQ(uniform("uPal"), std::vector<float>(pal.c[0], pal.c[0] + 39));
  EXPECT_EQ(uniform("uPat"), (std::vector<float>{static_cast<float>(row.pattern), row.patternScale, row.patternStrength,
                                                 e.skel.height}));
  EXPECT_EQ(uniform("uSkin"), (std::vector<float>{row.glowStrength, row.sheen}));
  // The hide masks are ORed: 4 + 256 = 260. The fake device reports integer uniforms as floats.
  EXPECT_EQ(uniform("uHide"), std::vector<float>{static_cast<float>((1u << 2) | (1u << 8))});

  ASSERT_EQ(dev_.draws.size(), 1u);
  EXPECT_EQ(dev_.draws[0].call.op, "DrawIndexed");
  EXPECT_EQ(dev_.draws[0].call.args[0], 0);  // triangles
  EXPECT_EQ(dev_.draws[0].call.args[1], e.count);
  EXPECT_EQ(dev_.draws[0].call.args[2], 0);
  EXPECT_EQ(dev_.draws[0].state.geometry, e.geo);
  EXPECT_EQ(dev_.draws[0].state.program, color_);
  EXPECT_TRUE(dev_.errors.empty());

  // Another race keeps only the attachments for every body.
  h.Draw(1, 0, pose, pal, vp, model, false, nullptr, 0);
  // For race 1, a1 matches through its -1 race and a3 by race, which gives 256 + 64 = 320; a0 and
  // a2 drop out.
  EXPECT_EQ(uniform("uHide"), std::vector<float>{static_cast<float>((1u << 8) | (1u << 6))});
  // Race 12 is drawn as race 9.
  h.Draw(12, 0, pose, pal, vp, model, false, nullptr, 0);
  EXPECT_EQ(dev_.draws.back().state.geometry, h.Get(9, 0, 0).geo);
}

TEST_F(HumanoidFake, ShadowPassUsesTheLowBodyAndTwoUniforms) {
  HumanoidGL h;
  h.SetPrograms(color_, shadow_);
  render::PoseIn pose;
  pose.kind = 2;
  pose.time = 1.5f;
  const Mat4 vp = Translate(0, 1, 0), model = Translate(4, 0, 4);
  // The colour program is bound on purpose: the draw below must show that Draw itself switches to
  // the shadow program.
  dev_.UseProgram(color_);
  dev_.ResetCalls();
  h.Draw(4, 0, pose, {}, vp, model, true, nullptr, 1);
  const HumanoidGL::Entry& low = h.Get(4, 0, 0);
  // Detail 1 was requested, but the shadow pass ignores it and leaves the high entry, slot 17,
  // unbuilt.
  EXPECT_FALSE(h.bodies[(4 * 2 + 0) * 2 + 1].built);

  ASSERT_EQ(dev_.draws.size(), 1u);
  EXPECT_EQ(dev_.draws[0].state.program, shadow_);
  EXPECT_EQ(dev_.draws[0].state.geometry, low.geo);
  EXPECT_EQ(dev_.draws[0].call.args[1], low.count);
  std::vector<std::string> set;
  for (const test::Call& c : dev_.calls)
    if (c.op.rfind("Set", 0) == 0) set.push_back(c.op);
  // The two matrices are uMVP and uBones; the model matrix, palette, pattern and hide mask are not
  // sent in this pass.
  EXPECT_EQ(set, (std::vector<std::string>{"SetMat4", "SetMat4"}));
  const Mat4 mvp = vp * model;
  EXPECT_EQ(*dev_.Uniform(shadow_, "uMVP"), std::vector<float>(mvp.m, mvp.m + 16));
  Mat4 want[render::kJoints];
  render::ComputeSkin(low.skel, render::kRaces[4], pose, want);
  EXPECT_EQ(*dev_.Uniform(shadow_, "uBones"), std::vector<float>(want[0].m, want[0].m + 16 * render::kJoints));
  EXPECT_EQ(dev_.Uniform(color_, "uMVP"), nullptr);

  // Without a shadow program the shadow pass draws nothing; the colour pass still does.
  HumanoidGL n;
  n.SetPrograms(color_, 0);
  dev_.UseProgram(color_);
  dev_.ResetCalls();
  Mat4 skins[render::kJoints];
  n.Draw(4, 0, pose, {}, vp, model, true, skins, 0);
  EXPECT_TRUE(dev_.draws.empty());
  EXPECT_EQ(skins[0].m[13], want[0].m[13]);  // the skins are still handed out for gear
  n.Draw(4, 0, pose, {}, vp, model, false, nullptr, 0);
  EXPECT_EQ(dev_.draws.size(), 1u);
}

}  // namespace
