// Programs, uniforms, draws, read-back and render state of the OpenGL device.

#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rhi/Device.h"
#include "rhi/GLDevice.h"
#include "rhi/GLLoader.h"
#include "tests/rhi/GLProbe.h"
#include "tests/support/GLContext.h"

namespace {

using namespace glprobe;

// Builds programs, sets uniforms, draws, clears, resolves and reads back on the live OpenGL
// device, then compares exact pixels or state queried from OpenGL. The fixture gives each test an
// 8x8 offscreen target, which a test binds itself when it wants to draw there. Draw tests go from
// buffers to a geometry, then a program and its uniforms, and finally read the target back. Render
// state outlives a single test, so tests that change it set it back, and TearDown fails on a
// pending OpenGL error.
constexpr int kW = 8, kH = 8;

// The two locations match the attribute numbers in TriangleScene::Make. The shift moves a whole
// instance, in clip-space units.
const char* kVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aShift;
void main() { gl_Position = vec4(aPos + aShift, 0.0, 1.0); }
)";

const char* kFS = R"(#version 330 core
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor; }
)";

using Pixel = std::array<std::uint8_t, 4>;
// Channels of 0 and 1 convert to exactly 0 and 255 in an 8-bit target, so pixels can be compared
// without a tolerance.
constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};

// Pixel (x, y), counted from the bottom-left, lies in the triangle (0,0) (8,0) (0,7);
// no pixel centre falls on an edge, so coverage is exact.
bool InTriangle(int x, int y) { return x >= 0 && y >= 0 && 7 * x + 8 * y < 48.5; }

class GLDrawTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test::OpenDevice()) << test::Error(); }

  void SetUp() override {
    ASSERT_TRUE(test::OpenDevice()) << test::Error();
    dev = rhi::g;
    while (glGetError() != GL_NO_ERROR) {}
    rhi::TexDesc d;
    d.width = kW;
    d.height = kH;
    d.minLinear = d.magLinear = 0;
    colorTex = dev->CreateTexture(d);
    target = dev->CreateTarget({colorTex, 0, 0, 1, 0, rhi::kFmtDepth24, kW, kH, 0});
    // Stops here if the target is unusable, because draws and reads on an incomplete framebuffer
    // only raise errors that hide the cause.
    ASSERT_TRUE(dev->TargetComplete(target));
  }

  void TearDown() override {
    dev->BindTarget(0);
    // The target goes before its colour texture, so no framebuffer is left holding a deleted
    // attachment.
    dev->DestroyTarget(target);
    dev->DestroyTexture(colorTex);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // Returns w * h pixels, bottom row first. Pixel is four bytes without padding, so ReadPixels can
  // fill the vector directly.
  std::vector<Pixel> Read(std::uint32_t t, int x, int y, int w, int h) {
    std::vector<Pixel> px(static_cast<std::size_t>(w * h));
    dev->ReadPixels(t, x, y, w, h, px.data());
    return px;
  }

  rhi::Device* dev = nullptr;
  std::uint32_t colorTex = 0, target = 0;
};

TEST_F(GLDrawTest, ProgramErrorsAreLoggedWithTheProgramName) {
  const char* badSyntax = "#version 330 core\nvoid main() { this is not glsl }\n";
  // Compiles, but a stage without main does not link.
  const char* noMain = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void Helper() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";
  struct Case {
    const char *name, *vs, *fs;
    bool ok;
    // Text that must appear for this program. A stage that fails to compile is still linked, so
    // the bad shaders log a link error as well, while noMain compiles and logs only the link
    // error.
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
  } cases[] = {
      {"good", kVS, kFS, true, {}, {"Shader error in good", "Link error in good"}},
      {"badvs", badSyntax, kFS, false, {"Shader error in badvs (vertex): ", "Link error in badvs: "}, {"(fragment)"}},
      {"badfs", kVS, badSyntax, false, {"Shader error in badfs (fragment): ", "Link error in badfs: "}, {"(vertex)"}},
      {"nolink", noMain, kFS, false, {"Link error in nolink: "}, {"Shader error"}},
      {"nullsrc", nullptr, kFS, false, {"Shader error in nullsrc (vertex)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before CreateProgram so that just this program's lines are searched. Otherwise the
    // shader errors of earlier rows would break the nolink row, which must log none.
    LogMark mark;
    std::uint32_t p = dev->CreateProgram(c.vs, c.fs, c.name);
    // Failure is reported as handle 0, also for a null source, which counts as a shader error.
    EXPECT_EQ(p != 0, c.ok);
    for (const std::string& s : c.logged) EXPECT_TRUE(mark.Has(s)) << s;
    for (const std::string& s : c.notLogged) EXPECT_FALSE(mark.Has(s)) << s;
    // Driver logs often end in a newline, which has to be cut off before the line is logged.
    for (const std::string& line : mark.Since()) EXPECT_NE(line.back(), '\n');
  }
}

TEST_F(GLDrawTest, UniformLookup) {
  std::uint32_t p = dev->CreateProgram(kVS, kFS, "lookup");
  ASSERT_NE(p, 0u);
  // uColor has a location because the fragment shader really uses it; a linker may drop an unused
  // uniform, and the lookup would then give -1.
  EXPECT_GE(dev->GetUniform(p, "uColor"), 0);
  EXPECT_EQ(dev->GetUniform(p, "uMissing"), -1);
  // Program 0 and a null name must be answered without asking OpenGL, which raises an error for
  // program 0 that TearDown would report.
  EXPECT_EQ(dev->GetUniform(0, "uColor"), -1);
  EXPECT_EQ(dev->GetUniform(p, nullptr), -1);
}

TEST_F(GLDrawTest, UniformSettersWriteTheCurrentProgram) {
  // Each uniform feeds gl_Position. One that had no effect could be removed at link time, and its
  // setter would then have nothing to write to.
  const char* vs = R"(#version 330 core
uniform int uI; uniform float uF; uniform vec2 uV2; uniform vec3 uV3[2];
uniform vec4 uV4; uniform mat4 uM;
void main() {
  gl_Position = uM * vec4(float(uI) + uF + uV2.x + uV3[0].x + uV3[1].y, uV4.xyz);
}
)";
  const char* fs = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
  std::uint32_t p = dev->CreateProgram(vs, fs, "setters");
  ASSERT_NE(p, 0u);
  // The setters name no program and act on the one in use, so this must come first.
  dev->UseProgram(p);
  auto getf = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(SDL_GL_GetProcAddress("glGetUniformfv"));
  auto geti = reinterpret_cast<PFNGLGETUNIFORMIVPROC>(SDL_GL_GetProcAddress("glGetUniformiv"));
  ASSERT_TRUE(getf && geti);

  dev->SetInt(dev->GetUniform(p, "uI"), 7);
  dev->SetFloat(dev->GetUniform(p, "uF"), 2.5f);
  dev->SetVec2(dev->GetUniform(p, "uV2"), 3.0f, 4.0f);
  const float v3[6] = {1, 2, 3, 4, 5, 6};
  // The count is in vectors, not floats: 2 covers all six values, and the location of uV3 is that
  // of its first element.
  dev->SetVec3(dev->GetUniform(p, "uV3"), v3, 2);
  const float v4[4] = {9, 8, 7, 6};
  dev->SetVec4(dev->GetUniform(p, "uV4"), v4, 1);
  float m[16];
  // Sixteen different values make a transposed upload visible: element 1 would read 4 instead of
  // 1.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);  // column-major, kept as given
  dev->SetMat4(dev->GetUniform(p, "uM"), m, 1);

  GLint i = 0;
  geti(p, dev->GetUniform(p, "uI"), &i);
  EXPECT_EQ(i, 7);
  struct Case {
    const char* name;
    std::vector<float> want;
  } cases[] = {
      {"uF", {2.5f}},        {"uV2", {3, 4}},       {"uV3[0]", {1, 2, 3}},
      {"uV3[1]", {4, 5, 6}}, {"uV4", {9, 8, 7, 6}}, {"uM", std::vector<float>(m, m + 16)},
  };
  for (const Case& c : cases) {
    // Sized for the largest uniform here, the 4x4 matrix. Smaller ones fill just the front, so
    // only want.size() values are compared.
    float got[16] = {};
    getf(p, dev->GetUniform(p, c.name), got);
    EXPECT_EQ(std::vector<float>(got, got + c.want.size()), c.want) << c.name;
  }
  dev->UseProgram(0);
}

// One geometry: positions in slot 0 (16-byte vertices, the position at byte 8) and a
// per-instance shift in slot 1 read from byte 8 of its buffer.
struct TriangleScene {
  std::uint32_t program = 0, vb = 0, ib = 0, inst = 0, geo = 0;

  void Make(rhi::Device* dev) {
    program = dev->CreateProgram(kVS, kFS, "triangle");
    // The 99s fill the first 8 bytes of each vertex; reading positions from there would throw the
    // triangle off the target. The real positions (-1,-1), (1,-1) and (-1,0.75) fall on pixel
    // corners (0,0), (8,0) and (0,7).
    const float verts[12] = {99, 99, -1, -1, 99, 99, 1, -1, 99, 99, -1, 0.75f};
    const std::uint32_t idx[3] = {0, 1, 2};
    // The buffer is attached from byte 8, which skips the pair of nines. Instance 0 gets no shift
    // and instance 1 gets (1,1), half the viewport or 4 pixels each way.
    const float shifts[6] = {9, 9, 0, 0, 1, 1};
    vb = dev->CreateBuffer(sizeof verts, verts, rhi::Usage::Static);
    ib = dev->CreateBuffer(sizeof idx, idx, rhi::Usage::Static);
    inst = dev->CreateBuffer(sizeof shifts, shifts, rhi::Usage::Dynamic);
    // An attribute gives its location, component count, slot and byte offset in the vertex. A slot
    // gives its stride and whether it advances per instance.
    const rhi::Attrib attribs[2] = {{0, 2, 0, 8}, {1, 2, 1, 0}};
    const rhi::Slot slots[2] = {{16, 0}, {8, 1}};
    geo = dev->CreateGeometry(attribs, 2, slots, 2);
    dev->GeometryBuffer(geo, 0, vb, 0);
    dev->GeometryBuffer(geo, 1, inst, 8);
    dev->GeometryIndex(geo, ib);
  }
  void Destroy(rhi::Device* dev) {
    // Unbinds first, so the geometry and its buffers are not in use when they are destroyed.
    dev->BindGeometry(0);
    dev->DestroyGeometry(geo);
    dev->DestroyBuffer(vb);
    dev->DestroyBuffer(ib);
    dev->DestroyBuffer(inst);
  }
};

// Draws the same triangle by several routes and checks all 64 pixels each time. An unknown
// topology value must fall back to triangles.
TEST_F(GLDrawTest, ClearAndDrawAKnownTriangleReadsBackPixelExact) {
  TriangleScene scene;
  scene.Make(dev);
  ASSERT_NE(scene.program, 0u);
  struct Case {
    const char* what;
    void (*draw)(rhi::Device*);
    bool second;  // the shifted second instance is drawn too
  } cases[] = {
      {"Draw", [](rhi::Device* d) { d->Draw(rhi::Topology::Triangles, 0, 3); }, false},
      {"DrawIndexed", [](rhi::Device* d) { d->DrawIndexed(rhi::Topology::Triangles, 3, 0); }, false},
      {"DrawIndexedInstanced", [](rhi::Device* d) { d->DrawIndexedInstanced(rhi::Topology::Triangles, 3, 0, 2); },
       true},
      {"unknown topology draws triangles", [](rhi::Device* d) { d->Draw(static_cast<rhi::Topology>(7), 0, 3); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dev->BindTarget(target);
    dev->Viewport(0, 0, kW, kH);
    const float blue[4] = {0, 0, 1, 1};
    dev->Clear(blue, true);
    // The program must be in use before uColor is set, as the setter writes to the current
    // program.
    dev->UseProgram(scene.program);
    const float red[4] = {1, 0, 0, 1};
    dev->SetVec4(dev->GetUniform(scene.program, "uColor"), red, 1);
    dev->BindGeometry(scene.geo);
    // Draws without instancing read the first shift, which is zero, so they cover the same pixels
    // as instance 0.
    c.draw(dev);
    dev->BindTarget(0);  // read back from a target that is not the current one

    std::vector<Pixel> px = Read(target, 0, 0, kW, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The slanted edge is 7x + 8y = 56. At a pixel centre, half a pixel further on both axes,
        // that becomes 7x + 8y < 48.5 for whole x and y: pixel (6,0) gives 42 and is inside, (7,0)
        // gives 49 and is not. The second instance is the same test moved by 4 pixels.
        bool in = InTriangle(x, y) || (c.second && InTriangle(x - 4, y - 4));
        Pixel want = in ? kRed : kBlue;
        // Every mismatch is counted, but only the first four are printed, so a blank target does
        // not flood the log.
        if (px[static_cast<std::size_t>(y * kW + x)] != want && ++wrong <= 4)
          ADD_FAILURE() << "pixel " << x << "," << y << " (row " << y << " from the bottom)";
      }
    EXPECT_EQ(wrong, 0);
  }
  dev->UseProgram(0);
  scene.Destroy(dev);
}

TEST_F(GLDrawTest, ReadPixelsRectangleBottomRowFirstAndBindingsRestored) {
  // Upload rows whose colour encodes (x, y); row 0 of the texture is the bottom row.
  std::vector<Pixel> src(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      src[static_cast<std::size_t>(y * kW + x)] = {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10),
                                                   7, 255};
  // Tightly packed RGBA rows are multiples of 4 bytes, so alignment 4 adds no padding.
  dev->UpdateTexture(colorTex, 0, kW, kH, src.data(), 4);

  rhi::TexDesc d;
  d.width = d.height = 4;
  std::uint32_t otherTex = dev->CreateTexture(d);
  std::uint32_t other = dev->CreateTarget({otherTex, 0, 0, 0, 0, 0, 4, 4, 0});
  // A different target is current during the reads, so ReadPixels has to switch to the one asked
  // for and back again.
  dev->BindTarget(other);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);

  struct Case {
    // The whole target, a block inside it, and a narrow column that reaches the top row.
    int x, y, w, h;
  } cases[] = {{0, 0, kW, kH}, {2, 1, 3, 2}, {5, 6, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    // Eight marker bytes follow the pixels to reveal a write past the end: a 3x2 read uses 24
    // bytes and leaves bytes 24 to 31 at 0xEE.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(c.w * c.h * 4) + 8, 0xEE);
    dev->ReadPixels(target, c.x, c.y, c.w, c.h, out.data());
    for (int row = 0; row < c.h; ++row)
      for (int col = 0; col < c.w; ++col) {
        // Rows are packed without gaps, bottom row first. In the 3x2 block at (2,1), row 1 and
        // column 1 sit at byte 16 and must hold 30 and 20.
        const std::uint8_t* p = &out[static_cast<std::size_t>((row * c.w + col) * 4)];
        EXPECT_EQ(p[0], (c.x + col) * 10);
        EXPECT_EQ(p[1], (c.y + row) * 10);
      }
    for (std::size_t i = out.size() - 8; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "overrun";
    EXPECT_EQ(GetInt(GL_PACK_ALIGNMENT), 4);
    EXPECT_EQ(GetInt(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(other));
    EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(other));
    EXPECT_EQ(dev->CurrentTarget(), other);
  }
  dev->BindTarget(0);
  dev->DestroyTarget(other);
  dev->DestroyTexture(otherTex);
}

TEST_F(GLDrawTest, ClearOnlyWhatIsAsked) {
  dev->BindTarget(target);
  dev->Viewport(0, 0, kW, kH);
  const float red[4] = {1, 0, 0, 1};
  dev->Clear(red, false);
  const float blue[4] = {0, 0, 1, 1};
  // Set directly in OpenGL, so that a Clear without a colour that still touched the colour buffer
  // would turn the red pixels blue.
  glClearColor(blue[0], blue[1], blue[2], blue[3]);
  dev->Clear(nullptr, true);   // depth only: the colour stays
  dev->Clear(nullptr, false);  // nothing
  for (const Pixel& p : Read(target, 0, 0, kW, kH)) ASSERT_EQ(p, kRed);
}

TEST_F(GLDrawTest, ResolveCopiesAMultisampledTargetAndKeepsTheCurrentOne) {
  if (dev->GetCaps().maxSamples < 4) GTEST_SKIP() << "no 4x multisampling";
  std::uint32_t ms = dev->CreateTarget({0, 0, 1, 1, 0, rhi::kFmtDepth24, kW, kH, 4});
  ASSERT_TRUE(dev->TargetComplete(ms));
  GLint samples = 0;
  // GL_SAMPLES describes the bound framebuffer, so ms is bound here past the device. The
  // BindTarget below then brings the device's own record into line.
  gl::glBindFramebuffer(GL_FRAMEBUFFER, ms);
  glGetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(samples, 4);
  dev->BindTarget(ms);
  dev->Viewport(0, 0, kW, kH);
  const float green[4] = {0, 1, 0, 1};
  dev->Clear(green, true);
  // Source first, destination second. The colour must arrive in the single-sample target, which
  // can be read back.
  dev->ResolveTarget(ms, target, kW, kH, true, false);
  EXPECT_EQ(dev->CurrentTarget(), ms);
  // A resolve needs source and destination bound separately, so the read and draw bindings must
  // both come back to ms.
  EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(ms));
  EXPECT_EQ(GetInt(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(ms));
  const Pixel want = {0, 255, 0, 255};
  for (const Pixel& p : Read(target, 0, 0, kW, kH)) ASSERT_EQ(p, want);
  dev->BindTarget(0);
  dev->DestroyTarget(ms);
}

// Switches each capability on and then off, so the result does not depend on its state beforehand
// and nothing stays enabled for later tests.
TEST_F(GLDrawTest, StateSwitches) {
  struct Case {
    const char* what;
    void (*set)(rhi::Device*, bool);
    GLenum cap;
  } cases[] = {
      {"DepthTest", [](rhi::Device* d, bool on) { d->DepthTest(on); }, GL_DEPTH_TEST},
      {"BlendEnable", [](rhi::Device* d, bool on) { d->BlendEnable(on); }, GL_BLEND},
      {"CullBack", [](rhi::Device* d, bool on) { d->CullBack(on); }, GL_CULL_FACE},
      {"AlphaToCoverage", [](rhi::Device* d, bool on) { d->AlphaToCoverage(on); }, GL_SAMPLE_ALPHA_TO_COVERAGE},
      {"ProgramPointSize", [](rhi::Device* d, bool on) { d->ProgramPointSize(on); }, GL_PROGRAM_POINT_SIZE},
      {"PolygonOffset", [](rhi::Device* d, bool on) { d->PolygonOffset(on, 2.0f, 3.0f); }, GL_POLYGON_OFFSET_FILL},
  };
  for (const Case& c : cases) {
    c.set(dev, true);
    EXPECT_TRUE(glIsEnabled(c.cap)) << c.what;
    c.set(dev, false);
    EXPECT_FALSE(glIsEnabled(c.cap)) << c.what;
  }
  // Factor and units differ, so swapped arguments would show.
  dev->PolygonOffset(true, 2.0f, 3.0f);
  float f = 0, u = 0;
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &f);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &u);
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(u, 3.0f);
  dev->PolygonOffset(false, 0, 0);
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);

  dev->DepthWrite(false);
  EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_FALSE);
  // Switched back on because the mask also governs depth clears; left off, later tests could not
  // clear their depth buffer.
  dev->DepthWrite(true);
  EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);

  // Code 0 means less, 1 less-or-equal, and an unknown code such as 200 falls back to
  // less-or-equal.
  const std::pair<int, GLint> depth[] = {{0, GL_LESS}, {1, GL_LEQUAL}, {200, GL_LEQUAL}};
  for (auto [code, want] : depth) {
    dev->SetDepthFunc(static_cast<rhi::DepthFunc>(code));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), want) << code;
  }
  dev->SetDepthFunc(rhi::DepthFunc::Less);

  // Code 4 lies past the named factors and falls back to GL_ONE, on the source as well as the
  // destination side.
  const std::pair<int, GLint> blend[] = {
      {0, GL_ZERO}, {1, GL_ONE}, {2, GL_SRC_ALPHA}, {3, GL_ONE_MINUS_SRC_ALPHA}, {4, GL_ONE}};
  for (auto [code, want] : blend) {
    dev->SetBlendFunc(static_cast<rhi::BlendFactor>(code), rhi::BlendFactor::Zero);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), want) << code;
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ZERO) << code;
    // The first call reads the RGB factors and this one the alpha factors; since each pair follows
    // the arguments, one setting must cover both channel groups.
    dev->SetBlendFunc(rhi::BlendFactor::One, static_cast<rhi::BlendFactor>(code));
    EXPECT_EQ(GetInt(GL_BLEND_DST_ALPHA), want) << code;
    EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), GL_ONE) << code;
  }
  // One and zero are OpenGL's initial factors, under which a drawn colour simply replaces the old
  // one.
  dev->SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::Zero);

  // Four different numbers reveal a mixed-up order between setting and reading.
  dev->Viewport(1, 2, 30, 40);
  int vp[4] = {};
  dev->GetViewport(vp);
  EXPECT_EQ(std::vector<int>(vp, vp + 4), (std::vector<int>{1, 2, 30, 40}));
}

TEST_F(GLDrawTest, DeviceTexts) {
  EXPECT_STREQ(dev->Vendor(), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
  EXPECT_STREQ(dev->Renderer(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  int major = 0, minor = 0;
  // The text has to start with major.minor for the scan to find both numbers.
  ASSERT_EQ(std::sscanf(dev->Version(), "%d.%d", &major, &minor), 2) << dev->Version();
  // Version 3.3 becomes 33 and 4.6 becomes 46, so one comparison covers both parts.
  EXPECT_GE(major * 10 + minor, 33) << dev->Version();
  EXPECT_GE(dev->GetCaps().maxSamples, 1);
}

}  // namespace
