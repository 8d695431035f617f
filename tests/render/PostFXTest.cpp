// The post-processing chain's decisions, targets and passes, on the recording fake device.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "render/base/PostFX.h"
#include "tests/render/LogLines.h"
#include "tests/support/FakeDevice.h"

namespace {

using logcheck::LogCount;
using test::FakeDevice;

// Handles are compared with the ones fx holds at the time of the call, and the first match wins.
// The caller must therefore ask before fx rebuilds its targets. A handle that matches none of
// these, such as the scene target's, is printed as its number so that a failed comparison still
// shows where the draw went.
std::string Role(const render::PostFX& fx, std::uint32_t t) {
  if (t == fx.output) return "output";
  if (t == fx.bloomA) return "bloomA";
  if (t == fx.bloomB) return "bloomB";
  if (t == fx.aoA) return "aoA";
  if (t == fx.aoB) return "aoB";
  if (t == fx.shaftA) return "shaftA";
  if (t == fx.shaftB) return "shaftB";
  return "target " + std::to_string(t);
}

// The program name of each draw, with the target it drew into.
std::vector<std::string> Passes(const FakeDevice& dev, const render::PostFX& fx) {
  std::vector<std::string> out;
  for (const FakeDevice::DrawRecord& d : dev.draws) {
    // A program the fake doesn't know becomes "?" instead of a null access, so an unexpected draw
    // shows up as a readable mismatch in the list.
    const FakeDevice::Program* p = dev.ProgramOf(d.state.program);
    out.push_back((p ? p->name : "?") + " > " + Role(fx, d.state.target));
  }
  return out;
}

// Fixture with one initialised chain on a device that allows up to 8 samples. Tests that need the
// device prepared before Init, for example with a failing program, build their own dev and fx,
// which hide these members.
class PostFXFake : public testing::Test {
 protected:
  void SetUp() override {
    // Has to precede Init, which copies the device's limit into fx.maxSamples.
    dev.caps.maxSamples = 8;
    ASSERT_TRUE(fx.Init());
    // Drops the calls Init made, so that the counts in a test start from the test's own first
    // call.
    dev.ResetCalls();
  }

  // First component of a uniform's last value, found by program name. It gives -999 when the
  // program is missing or the uniform has no value, a number none of the tests expects.
  float Uniform(const char* program, const char* name) const {
    const FakeDevice::Program* p = dev.ProgramNamed(program);
    if (!p) return -999.0f;
    // The fake's Uniform takes a handle, so the handle is found by comparing addresses. The loop
    // must bind by reference, because the address of a copy would never match p.
    for (const auto& [h, prog] : dev.programs)
      if (&prog == p) {
        const std::vector<float>* v = dev.Uniform(h, name);
        return v && !v->empty() ? (*v)[0] : -999.0f;
      }
    return -999.0f;
  }

  // The declaration order matters: install needs the address of dev, and members are destroyed in
  // reverse, so fx goes first while its device still exists.
  FakeDevice dev;
  test::Install install{&dev};
  render::PostFX fx;
};

// No device is installed and Init isn't called, so these values come from the object alone.
TEST(PostFXSettings, Defaults) {
  const render::PostFX fx;
  EXPECT_EQ(fx.msaa, 4);
  EXPECT_TRUE(fx.bloom);
  EXPECT_FLOAT_EQ(fx.glow, 0.9f);
  EXPECT_FLOAT_EQ(fx.threshold, 1.0f);
  EXPECT_FLOAT_EQ(fx.exposure, 1.3f);
  EXPECT_TRUE(fx.ssao);
  EXPECT_FLOAT_EQ(fx.aoStrength, 1.0f);
  EXPECT_TRUE(fx.shafts);
  EXPECT_FLOAT_EQ(fx.shaftStrength, 0.55f);
  EXPECT_FLOAT_EQ(fx.brightness, 1.0f);
  EXPECT_FALSE(fx.classic);
  EXPECT_EQ(fx.output, 0u);
  // 0 is a real msaa setting, so the value before the first build lies outside the settings.
  EXPECT_EQ(fx.msaaMade, -1);
  EXPECT_EQ(fx.haveDepth, 0);
  EXPECT_FLOAT_EQ(fx.zNear, 0.25f);
  EXPECT_FLOAT_EQ(fx.zFar, 1500.0f);
  EXPECT_FLOAT_EQ(fx.tanHalfFov, 0.45f);
  EXPECT_FLOAT_EQ(fx.aspect, 1.0f);
  EXPECT_FLOAT_EQ(fx.sunUv[0], 0.5f);
  EXPECT_FLOAT_EQ(fx.sunUv[1], 0.5f);
  EXPECT_FLOAT_EQ(fx.sunShaft, 0.0f);
  EXPECT_FALSE(fx.broken);
}

// Init fails when bright-pass, blur or tonemap can't be built. A failed occlusion or shaft program
// still gives true, and End later leaves that effect out.
TEST(PostFXInit, ReportsWhetherTheCoreProgramsBuilt) {
  struct Case {
    // An empty name means that no program is made to fail.
    const char* failing;
    bool ok;
  };
  const Case cases[] = {{"", true},
                        {"postfx ssao", true},
                        {"postfx shaft blur", true},
                        {"postfx bright-pass", false},
                        {"postfx blur", false},
                        {"postfx tonemap", false}};
  for (const Case& c : cases) {
    // A new device and chain for each case, because the failing program must be registered before
    // Init builds the programs.
    FakeDevice dev;
    test::Install install(&dev);
    // Differs from the fixture's 8, so the checks below prove that the number is read from the
    // device.
    dev.caps.maxSamples = 6;
    if (*c.failing) dev.failPrograms.insert(c.failing);
    render::PostFX fx;
    EXPECT_EQ(fx.Init(), c.ok) << c.failing;
    EXPECT_EQ(fx.maxSamples, 6);
    EXPECT_NE(logcheck::LastLog().find("PostFX: max MSAA samples 6"), std::string::npos);
    // Neutral stand-ins: white for occlusion, opaque black for shafts.
    const FakeDevice::Texture* white = dev.TextureOf(fx.whiteTex);
    const FakeDevice::Texture* black = dev.TextureOf(fx.blackTex);
    // Stops the test before the null pointers would be read below. Both textures are expected even
    // in the cases where Init returns false.
    ASSERT_TRUE(white && black);
    EXPECT_EQ(white->levels.at(0), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(black->levels.at(0), (std::vector<std::uint8_t>{0, 0, 0, 255}));
  }
}

TEST_F(PostFXFake, BuildsTargetsOfTheRightKindAndSize) {
  struct Case {
    int w, h, hw, hh;
  };
  // Half sizes round down but stay at least 1: 3x5 gives 1x2, 801x601 gives 400x300, and 1x900
  // gives 1x450 because 1 / 2 = 0 is raised to 1.
  const Case cases[] = {{1, 1, 1, 1},          {2, 2, 1, 1},         {3, 5, 1, 2},
                        {1280, 720, 640, 360}, {801, 601, 400, 300}, {1, 900, 1, 450}};
  // The same fx goes through all six sizes, so each Begin after the first has to replace a full
  // set of targets. The count after the loop relies on this.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ASSERT_TRUE(fx.Begin(c.w, c.h));
    EXPECT_EQ(dev.state.target, fx.sceneTarget);
    EXPECT_EQ(dev.state.viewport, (std::array<int, 4>{0, 0, c.w, c.h}));

    const rhi::TargetDesc& scene = dev.TargetOf(fx.sceneTarget)->desc;
    // The scene is drawn into multisampled renderbuffers, which shaders can't sample here. Its
    // colour therefore gets resolved into hdrTex, and its depth into depthTex, before a pass reads
    // them.
    EXPECT_EQ(scene.colorRb, 1);
    EXPECT_EQ(scene.depthRb, 1);
    EXPECT_EQ(scene.colorFormat, rhi::kFmtRGBA16F);
    EXPECT_EQ(scene.depthFormat, rhi::kFmtDepth24);
    // The default msaa of 4, within the fixture's limit of 8.
    EXPECT_EQ(scene.samples, 4);
    EXPECT_EQ(scene.width, static_cast<unsigned>(c.w));
    EXPECT_EQ(scene.height, static_cast<unsigned>(c.h));

    const rhi::TexDesc& hdr = dev.TextureOf(fx.hdrTex)->desc;
    EXPECT_EQ(hdr.format, rhi::kFmtRGBA16F);
    EXPECT_EQ(hdr.width, c.w);
    EXPECT_EQ(hdr.minLinear, 1);
    EXPECT_EQ(hdr.wrap, 1);
    EXPECT_EQ(hdr.mip, 0);
    EXPECT_EQ(dev.TargetOf(fx.hdrTarget)->desc.colorTex, fx.hdrTex);

    for (std::uint32_t tex : {fx.bloomATex, fx.bloomBTex, fx.aoATex, fx.aoBTex, fx.shaftATex, fx.shaftBTex}) {
      const rhi::TexDesc& t = dev.TextureOf(tex)->desc;
      EXPECT_EQ(t.width, c.hw);
      EXPECT_EQ(t.height, c.hh);
      EXPECT_EQ(t.format, rhi::kFmtRGBA16F);
      EXPECT_EQ(t.wrap, 1);
    }
    for (std::uint32_t target : {fx.bloomA, fx.bloomB, fx.aoA, fx.aoB, fx.shaftA, fx.shaftB})
      EXPECT_EQ(dev.TargetOf(target)->desc.width, static_cast<unsigned>(c.hw));

    const rhi::TexDesc& depth = dev.TextureOf(fx.depthTex)->desc;
    EXPECT_EQ(depth.format, rhi::kFmtDepth24);
    // Depth is read as plain stored values: no filtering between texels and no shadow comparison.
    EXPECT_EQ(depth.minLinear, 0);
    EXPECT_EQ(depth.magLinear, 0);
    EXPECT_EQ(depth.compare, 0);
    EXPECT_EQ(dev.TargetOf(fx.depthTarget)->desc.depthTex, fx.depthTex);
    EXPECT_EQ(dev.TargetOf(fx.depthTarget)->desc.colorTex, 0u);
    EXPECT_EQ(dev.TargetOf(fx.depthTarget)->desc.colorRb, 0);
    fx.End();
  }
  // Every rebuild released the previous set.
  int alive = 0;
  for (const auto& [h, t] : dev.targets) alive += t.alive;
  // Scene, HDR and depth targets plus the six half-size ones. Without the releases, six sizes
  // would leave 6 * 9 = 54.
  EXPECT_EQ(alive, 9);
  // The streamed part is evaluated on failure alone, so front() isn't called on an empty list.
  EXPECT_TRUE(dev.errors.empty()) << dev.errors.front();
}

TEST_F(PostFXFake, RebuildsOnlyWhenSizeOrSamplesChange) {
  struct Step {
    int w, h, msaa;
    bool rebuild;
    int samples;
  };
  // The steps build on each other, since each one is compared with the size and msaa of the step
  // before. Going from 8 to 16 rebuilds although both end up with 8 samples, so the requested
  // setting decides and not the clamped count. Asking for 16 again then changes nothing.
  const Step steps[] = {{800, 600, 8, true, 8},  {800, 600, 8, false, 8},  {801, 600, 8, true, 8},
                        {801, 600, 16, true, 8}, {801, 600, 16, false, 8}, {801, 601, 2, true, 2},
                        {801, 601, 0, true, 0},  {801, 601, 0, false, 0}};
  for (const Step& s : steps) {
    fx.msaa = s.msaa;
    const int before = dev.Count("CreateTarget");
    ASSERT_TRUE(fx.Begin(s.w, s.h));
    EXPECT_EQ(dev.Count("CreateTarget") > before, s.rebuild) << s.w << "x" << s.h << " msaa " << s.msaa;
    EXPECT_EQ(fx.samplesUsed, s.samples);
    EXPECT_EQ(dev.TargetOf(fx.sceneTarget)->desc.samples, s.samples);
    // Clamping to the device's limit leaves the setting alone: it stays 16 while samplesUsed is 8.
    EXPECT_EQ(fx.msaa, s.msaa);
  }
  // This line comes from the seventh step. The eighth repeats it without a rebuild, so the text
  // must still be the last log.
  EXPECT_NE(logcheck::LastLog().find("PostFX: 801x601 HDR, 0x MSAA, bloom on"), std::string::npos);
}

TEST_F(PostFXFake, RefusedMultisamplingRetriesWithoutIt) {
  // Refuses any target with 2 or more samples: the first attempt with 8 fails and the retry with 0
  // passes.
  dev.completeIf = [](const rhi::TargetDesc& d) { return d.samples < 2; };
  fx.msaa = 8;
  // Logs from earlier tests may already be counted, so the check uses the difference.
  const int before = LogCount("PostFX: multisampled framebuffer incomplete (8 samples)");
  ASSERT_TRUE(fx.Begin(640, 480));
  EXPECT_EQ(LogCount("PostFX: multisampled framebuffer incomplete (8 samples)"), before + 1);
  EXPECT_EQ(fx.msaa, 0);  // the settings window shows the change
  EXPECT_EQ(fx.samplesUsed, 0);
  EXPECT_FALSE(fx.broken);
  EXPECT_EQ(dev.state.target, fx.sceneTarget);
  EXPECT_EQ(dev.TargetOf(fx.sceneTarget)->desc.samples, 0);

  // The setting now reads 0, which is also what the retry was built with, so a second Begin finds
  // nothing to change and doesn't try 8 samples again.
  const int targets = dev.Count("CreateTarget");
  EXPECT_TRUE(fx.Begin(640, 480));  // the retry's targets stay
  EXPECT_EQ(dev.Count("CreateTarget"), targets);
}

TEST_F(PostFXFake, ChainSwitchesItselfOffForTheRun) {
  struct Case {
    const char* what;
    int msaa;
    std::function<bool(const rhi::TargetDesc&)> complete;
    std::vector<std::string> logs;
  };
  // Each predicate picks out one kind of target. Refusing colour renderbuffers fails the scene
  // target, first with 4 samples and then with 0, hence two messages; with msaa already 0 there is
  // one attempt and one message. Refusing colour textures lets the scene target pass and fails the
  // HDR target.
  const Case cases[] = {
      {"no scene target at all",
       4,
       [](const rhi::TargetDesc& d) { return !d.colorRb; },
       {"PostFX: multisampled framebuffer incomplete (4 samples)",
        "PostFX: multisampled framebuffer incomplete (0 samples)"}},
      {"no scene target, msaa already off",
       0,
       [](const rhi::TargetDesc& d) { return !d.colorRb; },
       {"PostFX: multisampled framebuffer incomplete (0 samples)"}},
      {"no float colour target",
       4,
       [](const rhi::TargetDesc& d) { return d.colorTex == 0; },
       {"PostFX: HDR target not supported - effects off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDevice dev;
    test::Install install(&dev);
    dev.completeIf = c.complete;
    render::PostFX fx;
    ASSERT_TRUE(fx.Init());
    fx.msaa = c.msaa;
    fx.output = 0;
    std::vector<int> before;
    for (const std::string& l : c.logs) before.push_back(LogCount(l));
    EXPECT_FALSE(fx.Begin(1024, 768));
    EXPECT_TRUE(fx.broken);
    for (std::size_t i = 0; i < c.logs.size(); ++i) EXPECT_EQ(LogCount(c.logs[i]), before[i] + 1) << c.logs[i];
    // After a failed Begin the caller can draw straight to the output, which is already bound with
    // a full-size viewport.
    EXPECT_EQ(dev.state.target, fx.output);
    EXPECT_EQ(dev.state.viewport, (std::array<int, 4>{0, 0, 1024, 768}));

    // Broken stays broken: no new attempts, even for another size, and End draws nothing.
    dev.ResetCalls();
    // The refusal is lifted, so the false results below come from fx.broken and not from the
    // device.
    dev.completeIf = nullptr;
    EXPECT_FALSE(fx.Begin(800, 600));
    EXPECT_FALSE(fx.Begin(800, 600));
    fx.End();
    EXPECT_EQ(dev.Count("CreateTarget"), 0);
    EXPECT_EQ(dev.Count("Draw"), 0);
    EXPECT_EQ(dev.state.target, 0u);
    // Begin still sets the viewport for the new size while the chain is off.
    EXPECT_EQ(dev.state.viewport, (std::array<int, 4>{0, 0, 800, 600}));
    int alive = 0;
    for (const auto& [h, t] : dev.targets) alive += t.alive;
    EXPECT_EQ(alive, 0) << "targets of the failed build are released";
  }
}

TEST_F(PostFXFake, ZeroSizedDrawableSkipsTheFrameOnly) {
  fx.output = 0;
  ASSERT_TRUE(fx.Begin(640, 480));
  const std::uint32_t scene = fx.sceneTarget;
  fx.End();
  // A negative size counts as empty, too.
  for (auto [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{0, 0}, std::pair{-3, 10}}) {
    dev.ResetCalls();
    EXPECT_FALSE(fx.Begin(w, h)) << w << "x" << h;
    // Unlike a refused target, an empty size is temporary, so it must not switch the chain off for
    // the run.
    EXPECT_FALSE(fx.broken);
    EXPECT_EQ(dev.Count("CreateTarget"), 0);
    EXPECT_EQ(dev.Count("DestroyTarget"), 0);
    EXPECT_EQ(dev.state.target, fx.output);
  }
  EXPECT_EQ(fx.msaa, 4);
  dev.ResetCalls();
  EXPECT_TRUE(fx.Begin(640, 480));
  EXPECT_EQ(dev.Count("CreateTarget"), 0) << "the size before the empty frames is kept";
  EXPECT_EQ(fx.sceneTarget, scene);
}

// Here there are no earlier targets to fall back on, so the empty frame must not be recorded as a
// finished build.
TEST_F(PostFXFake, FirstBeginAfterZeroSizeStillBuilds) {
  EXPECT_FALSE(fx.Begin(0, 0));
  EXPECT_FALSE(fx.broken);
  EXPECT_TRUE(fx.Begin(320, 200));
  EXPECT_EQ(fx.width, 320);
}

TEST_F(PostFXFake, EndRunsThePassesTheFrameAllows) {
  // The fields up to failing describe the frame and the device; ao and shaft say which effects
  // must then run. Both need a view with depth, a working depth copy and the non-classic look.
  // Shafts also need enough sun: 0.8 is enough and 0.01 is not.
  struct Case {
    const char* what;
    bool classic, bloom, ssao, shafts;
    int haveDepth;
    float sunShaft;
    bool depthCopy;
    const char* failing;
    bool ao, shaft;
  };
  const Case cases[] = {
      {"everything", false, true, true, true, 1, 0.8f, true, "", true, true},
      {"view without depth", false, true, true, true, 0, 0.8f, true, "", false, false},
      {"classic look", true, true, true, true, 1, 0.8f, true, "", false, false},
      {"ssao off", false, true, false, true, 1, 0.8f, true, "", false, true},
      {"shafts off", false, true, true, false, 1, 0.8f, true, "", true, false},
      {"sun too weak", false, true, true, true, 1, 0.01f, true, "", true, false},
      {"no depth copy", false, true, true, true, 1, 0.8f, false, "", false, false},
      {"ssao program failed", false, true, true, true, 1, 0.8f, true, "postfx ssao blur", false, true},
      {"shaft program failed", false, true, true, true, 1, 0.8f, true, "postfx shaft mask", true, false},
      {"bloom off", false, false, true, true, 1, 0.8f, true, "", true, true},
      {"bloom off, nothing else", false, false, true, true, 0, 0.8f, true, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDevice dev;
    test::Install install(&dev);
    if (*c.failing) dev.failPrograms.insert(c.failing);
    // The scene target keeps its depth in a renderbuffer and so has depthTex 0. This refusal hits
    // just the target for the depth copy, and the chain goes on without it.
    if (!c.depthCopy) dev.completeIf = [](const rhi::TargetDesc& d) { return d.depthTex == 0; };
    render::PostFX fx;
    ASSERT_TRUE(fx.Init());
    fx.classic = c.classic;
    fx.bloom = c.bloom;
    fx.ssao = c.ssao;
    fx.shafts = c.shafts;
    fx.brightness = 0.05f;
    fx.output = 0;
    const int logs = LogCount("PostFX: depth copy not supported - SSAO / shafts off");
    ASSERT_TRUE(fx.Begin(200, 100));
    // The negated flag adds 1 when the copy is refused, so the message is expected once in that
    // case and not at all otherwise.
    EXPECT_EQ(LogCount("PostFX: depth copy not supported - SSAO / shafts off"), logs + !c.depthCopy);
    EXPECT_EQ(fx.depthTarget == 0, !c.depthCopy);
    EXPECT_EQ(fx.depthTex == 0, !c.depthCopy);
    dev.ResetCalls();
    // Set for each frame between Begin and End, because End puts haveDepth back to 0, as checked
    // at the bottom of the loop.
    fx.haveDepth = c.haveDepth;
    fx.sunShaft = c.sunShaft;
    fx.End();

    std::vector<std::string> want;
    if (c.bloom) {
      want.push_back("postfx bright-pass > bloomA");
      // Each round blurs from A to B and back to A, so the result always ends in bloomA, the
      // texture the tone mapping reads. The occlusion and shaft passes below end in their A target
      // for the same reason.
      for (int i = 0; i < 3; ++i) {
        want.push_back("postfx blur > bloomB");
        want.push_back("postfx blur > bloomA");
      }
    }
    if (c.ao) {
      want.push_back("postfx ssao > aoA");
      want.push_back("postfx ssao blur > aoB");
      want.push_back("postfx ssao blur > aoA");
    }
    if (c.shaft) {
      want.push_back("postfx shaft mask > shaftA");
      want.push_back("postfx shaft blur > shaftB");
      want.push_back("postfx shaft blur > shaftA");
    }
    want.push_back("postfx tonemap > output");
    for (const FakeDevice::DrawRecord& d : dev.draws) {
      // Every pass is one full-screen triangle without depth, blending or geometry.
      EXPECT_EQ(d.call.Str(), "Draw(0,0,3)");
      EXPECT_FALSE(d.state.depthTest);
      EXPECT_FALSE(d.state.blend);
      EXPECT_EQ(d.state.geometry, 0u);
    }
    EXPECT_EQ(Passes(dev, fx), want);

    // Depth is copied out of the scene only for a pass that reads it.
    std::vector<std::string> resolves;
    for (const test::Call* r : dev.Find("ResolveTarget")) resolves.push_back(r->Str());
    // The last two arguments select colour and depth: 1,0 copies colour to the HDR target and 0,1
    // copies depth to the depth target.
    std::vector<std::string> wantResolves = {"ResolveTarget(" + std::to_string(fx.sceneTarget) + "," +
                                             std::to_string(fx.hdrTarget) + ",200,100,1,0)"};
    // One depth copy serves both effects, so it appears once even when both run.
    if (c.ao || c.shaft)
      wantResolves.push_back("ResolveTarget(" + std::to_string(fx.sceneTarget) + "," + std::to_string(fx.depthTarget) +
                             ",200,100,0,1)");
    EXPECT_EQ(resolves, wantResolves);

    // The tone mapping's inputs.
    ASSERT_FALSE(dev.draws.empty());
    // Tone mapping must be the last draw, since it combines the results of all the other passes.
    const test::State& tone = dev.draws.back().state;
    EXPECT_EQ(tone.viewport, (std::array<int, 4>{0, 0, 200, 100}));
    EXPECT_EQ(tone.textures[0], fx.hdrTex);
    // Bound even with bloom off; uUseBloom then tells the shader to leave it out.
    EXPECT_EQ(tone.textures[1], fx.bloomATex);
    EXPECT_EQ(tone.textures[2], c.ao ? fx.aoATex : fx.whiteTex);
    EXPECT_EQ(tone.textures[3], c.shaft ? fx.shaftATex : fx.blackTex);
    const FakeDevice::Program* tp = dev.ProgramOf(fx.tonemapProg);
    // Reads the value the fake stored for this device's tone mapping program, with the same -999
    // for a uniform that was never looked up or set.
    auto val = [&](const char* name) {
      auto it = tp->locations.find(name);
      if (it == tp->locations.end()) return -999.0f;
      auto v = tp->values.find(it->second);
      return v == tp->values.end() ? -999.0f : v->second.at(0);
    };
    EXPECT_FLOAT_EQ(val("uAoStrength"), c.ao ? 1.0f : 0.0f);
    // The setting is scaled by the sun's strength for the frame: 0.55 * 0.8 = 0.44. It is 0
    // whenever the shaft passes were skipped.
    EXPECT_FLOAT_EQ(val("uShaftStrength"), c.shaft ? 0.55f * c.sunShaft : 0.0f);
    EXPECT_FLOAT_EQ(val("uUseBloom"), c.bloom ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(val("uBloomStrength"), 0.9f);
    EXPECT_FLOAT_EQ(val("uClassic"), c.classic ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(val("uExposure"), 1.3f);
    EXPECT_FLOAT_EQ(val("uBright"), 1.0f) << "brightness 0.05 counts as 1";
    EXPECT_FLOAT_EQ(val("uScene"), 0.0f);
    // Sampler uniforms hold a texture unit, so this 3 must agree with textures[3] above.
    EXPECT_FLOAT_EQ(val("uShafts"), 3.0f);

    EXPECT_EQ(dev.state.target, fx.output);
    EXPECT_EQ(dev.state.program, 0u);
    EXPECT_EQ(fx.haveDepth, 0);
    EXPECT_TRUE(dev.errors.empty()) << dev.errors.front();
  }
}

TEST_F(PostFXFake, PassParameters) {
  fx.threshold = 1.7f;
  fx.aspect = 1.5f;
  fx.tanHalfFov = 0.4f;
  fx.zNear = 0.5f;
  fx.zFar = 900.0f;
  fx.sunUv[0] = 0.25f;
  fx.sunUv[1] = 0.75f;
  ASSERT_TRUE(fx.Begin(300, 200));
  fx.haveDepth = 1;
  fx.sunShaft = 0.5f;
  dev.ResetCalls();
  fx.End();
  // The draw indices used below follow from this order: 0 bright-pass, 1 to 6 bloom blur, 7
  // occlusion, 8 and 9 its blur, 10 shaft mask, 11 and 12 its blur, 13 tone mapping. A pass added
  // or moved shifts them.
  ASSERT_EQ(dev.draws.size(), 14u);  // bright-pass, 6 blurs, 3 occlusion, 3 shaft, tonemap

  // Half-size passes run in a half-size viewport.
  for (const FakeDevice::DrawRecord& d : dev.draws) {
    // The tone mapping alone draws at the full 300x200.
    if (d.state.target == fx.output) continue;
    EXPECT_EQ(d.state.viewport, (std::array<int, 4>{0, 0, 150, 100}));
  }

  EXPECT_FLOAT_EQ(Uniform("postfx bright-pass", "uThreshold"), 1.7f);
  const std::uint32_t ssaoH = fx.ssaoProg;
  // Half the view's extent at distance 1, as width and height: 0.4 * 1.5 = 0.6 and 0.4. Vectors
  // compare their floats exactly, without a tolerance.
  EXPECT_EQ(*dev.Uniform(ssaoH, "uProj"), (std::vector<float>{0.6f, 0.4f}));
  EXPECT_EQ(*dev.Uniform(ssaoH, "uNear"), (std::vector<float>{0.5f}));
  EXPECT_EQ(*dev.Uniform(ssaoH, "uFar"), (std::vector<float>{900.0f}));
  EXPECT_EQ(*dev.Uniform(ssaoH, "uRadius"), (std::vector<float>{0.9f}));
  EXPECT_EQ(*dev.Uniform(fx.shaftMaskProg, "uSun"), (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(*dev.Uniform(fx.shaftMaskProg, "uAspect"), (std::vector<float>{1.5f}));

  // The last values show the final pass of each pair.
  EXPECT_EQ(*dev.Uniform(fx.blurProg, "uDir"), (std::vector<float>{0.0f, 3.0f}));
  EXPECT_EQ(*dev.Uniform(fx.ssaoBlurProg, "uDir"), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(*dev.Uniform(fx.shaftBlurProg, "uLen"), (std::vector<float>{0.35f}));

  // Per-draw values: the last SetVec2 / SetFloat call before each draw.
  auto lastBefore = [&](std::size_t drawIndex, const std::string& op) {
    std::size_t seen = 0;
    std::string last;
    for (const test::Call& c : dev.calls) {
      // The counter moves on for draws alone, because the right side of && is skipped for every
      // other call.
      if (c.op == "Draw" && seen++ == drawIndex) return last;
      if (c.op == op) last = c.Str();
    }
    return last;
  };
  // The fake assigns the locations, so the expected text is built from the looked-up number.
  const int dir = dev.ProgramOf(fx.blurProg)->locations.at("uDir");
  const std::string d = std::to_string(dir);
  // Each round goes horizontally and then vertically, and the step grows from 1 to 3.
  const std::vector<std::string> wantBlur = {"SetVec2(" + d + ",1,0)", "SetVec2(" + d + ",0,1)",
                                             "SetVec2(" + d + ",2,0)", "SetVec2(" + d + ",0,2)",
                                             "SetVec2(" + d + ",3,0)", "SetVec2(" + d + ",0,3)"};
  // i + 1 because draw 0 is the bright-pass.
  for (std::size_t i = 0; i < wantBlur.size(); ++i) EXPECT_EQ(lastBefore(i + 1, "SetVec2"), wantBlur[i]);
  const int len = dev.ProgramOf(fx.shaftBlurProg)->locations.at("uLen");
  // The first shaft blur uses the longer reach and the second the shorter one.
  EXPECT_EQ(lastBefore(11, "SetFloat"), "SetFloat(" + std::to_string(len) + ",0.85)");
  EXPECT_EQ(lastBefore(12, "SetFloat"), "SetFloat(" + std::to_string(len) + ",0.35)");
  // Occlusion blur reads the depth on unit 1 in both directions.
  for (std::size_t i : {8u, 9u}) EXPECT_EQ(dev.draws[i].state.textures[1], fx.depthTex);
  // The two directions swap textures, A to B and then B to A, so a pass never samples the target
  // it is drawing into.
  EXPECT_EQ(dev.draws[8].state.textures[0], fx.aoATex);
  EXPECT_EQ(dev.draws[9].state.textures[0], fx.aoBTex);
  EXPECT_EQ(dev.draws[10].state.textures[0], fx.hdrTex);
  EXPECT_EQ(dev.draws[10].state.textures[1], fx.depthTex);
}

TEST_F(PostFXFake, ClassicLookUsesItsOwnBloomThreshold) {
  // The values lie below, between and above the classic 0.52 and the default 1, showing that the
  // classic look ignores the setting completely.
  for (float threshold : {0.0f, 1.0f, 5.0f}) {
    fx.classic = true;
    fx.threshold = threshold;
    ASSERT_TRUE(fx.Begin(64, 64));
    fx.End();
    EXPECT_FLOAT_EQ(Uniform("postfx bright-pass", "uThreshold"), 0.52f) << threshold;
    fx.classic = false;
    ASSERT_TRUE(fx.Begin(64, 64));
    fx.End();
    // Leaving the classic look brings the setting back, so fx.threshold must not be overwritten
    // while it is on.
    EXPECT_FLOAT_EQ(Uniform("postfx bright-pass", "uThreshold"), threshold);
  }
}

}  // namespace
