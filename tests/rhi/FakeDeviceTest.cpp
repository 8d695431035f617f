// The recording fake device that the render tests draw through.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/FakeDevice.h"

namespace {

// Checks that the recording device answers like a device and keeps enough detail for render tests
// to inspect. Each test builds its own fake, drives it through the device calls, then looks at the
// recorded call strings, the stored buffer, texture and uniform contents, the state saved with a
// draw, or the error list. The first test goes through the global rhi::g, which Install points at
// the fake, while the others call the object directly. Scripted answers are set before the calls
// they steer, and an empty error list means the sequence counted as legal.
TEST(FakeDevice, RecordsCallsWithArgumentsAndHandsOutDistinctHandles) {
  test::FakeDevice dev;
  test::Install use(&dev);
  ASSERT_EQ(rhi::g, &dev);

  const float verts[6] = {0, 0, 1, 0, 0, 1};
  std::uint32_t vb = rhi::g->CreateBuffer(sizeof verts, verts, rhi::Usage::Static);
  std::uint32_t vb2 = rhi::g->CreateBuffer(8, nullptr, rhi::Usage::Dynamic);
  rhi::TexDesc td;
  td.width = td.height = 2;
  std::uint32_t tex = rhi::g->CreateTexture(td);
  rhi::Attrib a{0, 2, 0, 0};
  rhi::Slot s{8, 0};
  std::uint32_t g1 = rhi::g->CreateGeometry(&a, 1, &s, 1);
  std::uint32_t g2 = rhi::g->CreateGeometry(&a, 1, &s, 1);
  std::uint32_t prog = rhi::g->CreateProgram("vs", "fs", "sky");
  std::uint32_t tgt = rhi::g->CreateTarget({tex, 0, 0, 1, 0, 5, 2, 2, 0});

  EXPECT_NE(vb, vb2);
  // Geometry handles count from 1 on their own, so they may equal a buffer or texture handle. That
  // is why g1 and g2 stay out of the pairwise check below.
  EXPECT_EQ(g1, 1u);
  EXPECT_EQ(g2, 2u);
  // These five kinds of handle must differ from one another, so that passing, say, a texture where
  // a program belongs cannot match a recorded call by accident.
  const std::vector<std::uint32_t> all = {vb, vb2, tex, prog, tgt};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);

  // Drops the creation calls recorded so far, so the exact list below starts at BindTarget. The
  // handles made above stay usable.
  dev.ResetCalls();
  rhi::g->BindTarget(tgt);
  rhi::g->UseProgram(prog);
  const float blue[4] = {0, 0, 1, 1};
  rhi::g->Clear(blue, true);
  rhi::g->SetBlendFunc(rhi::BlendFactor::SrcAlpha, rhi::BlendFactor::OneMinusSrcAlpha);
  rhi::g->GetUniform(prog, "uSun");
  rhi::g->BindTexture(3, tex);
  // Enum arguments are recorded as their numbers, and the clear colour is written out as its four
  // values, not as a pointer. A test can therefore compare plain text after the caller's array is
  // gone.
  EXPECT_EQ(dev.Ops(), (std::vector<std::string>{
                           "BindTarget(" + std::to_string(tgt) + ")",
                           "UseProgram(" + std::to_string(prog) + ")",
                           "Clear(1,[0,0,1,1])",
                           "SetBlendFunc(2,3)",
                           "GetUniform(" + std::to_string(prog) + ",uSun)",
                           "BindTexture(3," + std::to_string(tex) + ")",
                       }));
  EXPECT_EQ(dev.Count("BindTexture"), 1);
  // The first name looked up gets location 0, which is a valid location; only -1 stands for a
  // missing uniform.
  EXPECT_EQ(dev.Last("GetUniform")->result, 0);
  // Last gives null for an operation that was not recorded since the reset, so its result may be
  // dereferenced only when the call is known to have happened.
  EXPECT_EQ(dev.Last("Draw"), nullptr);
  EXPECT_TRUE(dev.errors.empty());
}

TEST(FakeDevice, KeepsUploadsAndUniformValues) {
  test::FakeDevice dev;
  const std::uint8_t px[2 * 2] = {1, 2, 3, 4};  // R8, rows of 2 bytes padded to 4
  const std::uint8_t padded[8] = {1, 2, 99, 99, 3, 4, 99, 99};
  rhi::TexDesc td;
  td.width = td.height = 2;
  td.format = rhi::kFmtR8;
  // With align 4, each 2-byte row takes 4 bytes in the source, so the second row starts at byte 4.
  // The stored level must be tightly packed as 1, 2, 3, 4, without any of the 99s.
  td.pixels = padded;
  td.align = 4;
  std::uint32_t tex = dev.CreateTexture(td);
  EXPECT_EQ(dev.TextureOf(tex)->levels.at(0), std::vector<std::uint8_t>(px, px + 4));
  // Level 1 of a 2x2 texture is 1x1, so just the first byte of px is taken. Levels are stored
  // separately, and this one did not exist before the update.
  dev.UpdateTexture(tex, 1, 1, 1, px, 1);
  EXPECT_EQ(dev.TextureOf(tex)->levels.at(1), std::vector<std::uint8_t>{1});
  dev.GenerateMips(tex);
  EXPECT_EQ(dev.TextureOf(tex)->mipsGenerated, 1);

  const std::uint32_t words[4] = {1, 2, 3, 4};
  std::uint32_t b = dev.CreateBuffer(sizeof words, words, rhi::Usage::Static);
  const std::uint32_t two = 7;
  // Byte offset 8 is the third word, so 1, 2, 3, 4 becomes 1, 2, 7, 4 and the neighbours stay as
  // they were.
  dev.BufferSubData(b, 8, 4, &two);
  std::vector<std::uint32_t> back(4);
  std::memcpy(back.data(), dev.BufferOf(b)->data.data(), 16);
  EXPECT_EQ(back, (std::vector<std::uint32_t>{1, 2, 7, 4}));

  std::uint32_t prog = dev.CreateProgram("v", "f", "water");
  int loc = dev.GetUniform(prog, "uTime");
  EXPECT_EQ(dev.GetUniform(prog, "uTime"), loc) << "the same name keeps its location";
  EXPECT_NE(dev.GetUniform(prog, "uOther"), loc);
  // The setters take no program argument and write to the one in use, so this has to come before
  // them.
  dev.UseProgram(prog);
  dev.SetFloat(loc, 1.5f);
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  dev.SetMat4(dev.GetUniform(prog, "uView"), m, 1);
  dev.SetFloat(-1, 9.0f);  // missing uniform: ignored, like OpenGL
  EXPECT_EQ(*dev.Uniform(prog, "uTime"), std::vector<float>{1.5f});
  EXPECT_EQ(*dev.Uniform(prog, "uView"), std::vector<float>(m, m + 16));
  // uOther was looked up but never set. Null keeps that apart from a uniform that was set to zero.
  EXPECT_EQ(dev.Uniform(prog, "uOther"), nullptr);
  EXPECT_EQ(dev.ProgramNamed("water"), dev.ProgramOf(prog));
  // The streamed message is evaluated only when the expectation fails, which means the list is not
  // empty, so front() is valid there.
  EXPECT_TRUE(dev.errors.empty()) << dev.errors.front();
}

TEST(FakeDevice, ScriptedAnswers) {
  test::FakeDevice dev;
  dev.caps.maxSamples = 2;
  // Decides completeness from the descriptor: the target with 4 samples is refused and the one
  // with 0 is accepted. Handle 0, the window, still counts as complete.
  dev.completeIf = [](const rhi::TargetDesc& d) { return d.samples < 2; };
  dev.failPrograms = {"broken"};
  dev.missingUniforms = {"uGone"};
  dev.readPixels = [](std::uint32_t, int, int, int w, int h, std::uint8_t* out) {
    // Writes only the first byte of each 4-byte pixel, so pixel 1 shows up at px[4] and pixel 2 at
    // px[8].
    for (int i = 0; i < w * h; ++i) out[i * 4] = static_cast<std::uint8_t>(i);
  };

  EXPECT_EQ(dev.GetCaps().maxSamples, 2);
  std::uint32_t ms = dev.CreateTarget({0, 0, 1, 1, 0, 5, 64, 64, 4});
  std::uint32_t plain = dev.CreateTarget({0, 0, 1, 1, 0, 5, 64, 64, 0});
  EXPECT_FALSE(dev.TargetComplete(ms));
  EXPECT_TRUE(dev.TargetComplete(plain));
  EXPECT_TRUE(dev.TargetComplete(0));
  // A scripted failure returns 0, the same answer the OpenGL device gives for a program that does
  // not build.
  EXPECT_EQ(dev.CreateProgram("v", "f", "broken"), 0u);
  std::uint32_t ok = dev.CreateProgram("v", "f", "fine");
  EXPECT_NE(ok, 0u);
  EXPECT_EQ(dev.GetUniform(ok, "uGone"), -1);
  EXPECT_EQ(dev.GetUniform(0, "uSun"), -1);
  std::uint8_t px[3 * 4] = {};
  dev.ReadPixels(0, 0, 0, 3, 1, px);
  EXPECT_EQ(px[4], 1);
  EXPECT_EQ(px[8], 2);
}

TEST(FakeDevice, TracksStateAtEachDrawAndNotesMisuse) {
  test::FakeDevice dev;
  std::uint32_t tex = dev.CreateTexture({});
  std::uint32_t prog = dev.CreateProgram("v", "f", "p");
  std::uint32_t ib = dev.CreateBuffer(12, nullptr, rhi::Usage::Static);
  rhi::Slot s{12, 0};
  rhi::Attrib a{0, 3, 0, 0};
  std::uint32_t geo = dev.CreateGeometry(&a, 1, &s, 1);
  dev.GeometryIndex(geo, ib);
  std::uint32_t tgt = dev.CreateTarget({tex, 0, 0, 0, 0, 0, 4, 4, 0});

  dev.BindTarget(tgt);
  dev.UseProgram(prog);
  dev.BindGeometry(geo);
  dev.BindTexture(2, tex);
  dev.DepthTest(true);
  dev.DrawIndexed(rhi::Topology::Triangles, 3, 0);
  dev.DestroyTarget(tgt);
  EXPECT_EQ(dev.CurrentTarget(), 0u) << "destroying the bound target falls back to the window";
  dev.BlendEnable(true);
  dev.BindGeometry(0);
  // Drawing without a geometry is legal as long as a program is in use, so this adds no error.
  // Only the indexed variant below needs an index buffer.
  dev.Draw(rhi::Topology::Points, 0, 3);
  ASSERT_EQ(dev.draws.size(), 2u);
  // The state was copied at the time of the draw, so the first record still names the target that
  // was destroyed afterwards, and enabling blending later did not reach it.
  EXPECT_EQ(dev.draws[0].state.target, tgt);
  EXPECT_EQ(dev.draws[0].state.textures[2], tex);
  EXPECT_TRUE(dev.draws[0].state.depthTest);
  EXPECT_FALSE(dev.draws[0].state.blend);
  EXPECT_EQ(dev.draws[1].state.target, 0u);
  EXPECT_TRUE(dev.draws[1].state.blend);
  EXPECT_EQ(dev.draws[1].call.Str(), "Draw(2,0,3)");
  EXPECT_TRUE(dev.errors.empty()) << dev.errors.front();

  // Misuse a real device would not catch, each noted.
  struct Case {
    const char* what;
    // Receives the 12-byte index buffer and the one-slot geometry made above, so a case can break
    // one rule while its other arguments are valid.
    void (*run)(test::FakeDevice&, std::uint32_t buf, std::uint32_t geo);
  } cases[] = {
      {"sub-data past the end",
       [](test::FakeDevice& d, std::uint32_t b, std::uint32_t) {
         const std::uint8_t x[8] = {};
         // Offset 8 plus 8 bytes ends at 16, past the 12 bytes of the buffer.
         d.BufferSubData(b, 8, 8, x);
       }},
      {"destroyed buffer",
       [](test::FakeDevice& d, std::uint32_t, std::uint32_t) {
         // Uses a buffer of its own, because the shared one must outlive this case.
         std::uint32_t b = d.CreateBuffer(4, nullptr, rhi::Usage::Static);
         d.DestroyBuffer(b);
         d.BufferData(b, 4, nullptr, rhi::Usage::Static);
       }},
      {"unknown geometry", [](test::FakeDevice& d, std::uint32_t, std::uint32_t) { d.BindGeometry(77); }},
      {"slot outside the geometry",
       [](test::FakeDevice& d, std::uint32_t b, std::uint32_t g) { d.GeometryBuffer(g, 1, b, 0); }},
      {"draw without a program",
       [](test::FakeDevice& d, std::uint32_t, std::uint32_t) {
         d.UseProgram(0);
         d.Draw(rhi::Topology::Triangles, 0, 3);
       }},
      {"indexed draw without an index buffer",
       [](test::FakeDevice& d, std::uint32_t, std::uint32_t) {
         // A program is put in use first, so that the missing index buffer is the only thing left
         // to note.
         d.UseProgram(d.CreateProgram("v", "f", "x"));
         d.BindGeometry(0);
         d.DrawIndexed(rhi::Topology::Triangles, 3, 0);
       }},
      {"texture unit 32", [](test::FakeDevice& d, std::uint32_t, std::uint32_t) { d.BindTexture(32, 0); }},
      {"uniform without a program",
       [](test::FakeDevice& d, std::uint32_t, std::uint32_t) {
         d.UseProgram(0);
         d.SetInt(0, 1);
       }},
  };
  for (const Case& c : cases) {
    dev.ResetCalls();
    // Puts the bindings back to their defaults while the created objects remain. Without it a case
    // would depend on what the one before left in use.
    dev.state = test::State{};
    c.run(dev, ib, geo);
    // Exactly one note per misuse: the error list starts empty in each round, and a single mistake
    // must not set off further notes.
    EXPECT_EQ(dev.errors.size(), 1u) << c.what;
  }
}

}  // namespace
