// The OpenGL device on a real 3.3 core context, checked by reading state back from OpenGL.

#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <cstdint>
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

// Runs the rhi calls on a live OpenGL context and compares what OpenGL then reports with what the
// call should have done. The fixture fetches the device before each test, remembers its real
// limits and resets the global texture switches, so tests may change limits and switches freely.
// TearDown undoes those changes, returns to the window and fails the test if an OpenGL error is
// pending; several tests rely on that check to prove that a bad call was ignored. Most of them
// walk a table of cases, creating an object, querying it and destroying it again.
class GLDeviceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test::OpenDevice()) << test::Error(); }

  void SetUp() override {
    // Asked for again before each test, because a test may have shut the device down. For the same
    // reason rhi::g is read anew on the next line.
    ASSERT_TRUE(test::OpenDevice()) << test::Error();
    dev = rhi::g;
    real = dev->GetCaps();
    // A negative value means anisotropy is not forced, so a texture's own setting counts.
    rhi::g_aniso = -1;
    rhi::g_noMips = false;
    // Clears errors left from earlier work so that TearDown blames the right test. The limit of 64
    // keeps the loop finite if glGetError never reports a clean state.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
  }
  void TearDown() override {
    rhi::OverrideCaps(real);
    rhi::g_aniso = -1;
    rhi::g_noMips = false;
    dev->BindTarget(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // Makes a texture without contents and with nearest filtering, for tests that need just a handle
  // or an attachment. The caller destroys it.
  std::uint32_t ColorTexture(int w, int h) {
    rhi::TexDesc d;
    d.width = w;
    d.height = h;
    d.minLinear = 0;
    d.magLinear = 0;
    return dev->CreateTexture(d);
  }

  rhi::Device* dev = nullptr;
  rhi::Caps real;
};

// The mip code picks the level filter: 0 uses no mipmaps, 1 the nearest level, and 2 or a larger
// code such as 9 blends two levels. minLinear picks the filter inside a level. With g_noMips set
// the level part is dropped, so mip 2 with minLinear 0 ends as plain GL_NEAREST.
TEST_F(GLDeviceTest, MinificationFilterFollowsMipAndLinearFlags) {
  struct Case {
    std::uint8_t mip, minLinear;
    bool noMips;
    GLint want;
  } cases[] = {
      {0, 1, false, GL_LINEAR},
      {0, 0, false, GL_NEAREST},
      {1, 1, false, GL_LINEAR_MIPMAP_NEAREST},
      {1, 0, false, GL_NEAREST_MIPMAP_NEAREST},
      {2, 1, false, GL_LINEAR_MIPMAP_LINEAR},
      {2, 0, false, GL_NEAREST_MIPMAP_LINEAR},
      {9, 0, false, GL_NEAREST_MIPMAP_LINEAR},
      {2, 0, true, GL_NEAREST},
      {1, 1, true, GL_LINEAR},
  };
  for (const Case& c : cases) {
    // Must be set before CreateTexture, since the filter is checked as creation left it.
    rhi::g_noMips = c.noMips;
    rhi::TexDesc d;
    d.width = d.height = 4;
    d.mip = c.mip;
    d.minLinear = c.minLinear;
    d.magLinear = c.minLinear ? 0 : 1;  // independent of the min flag
    std::uint32_t t = dev->CreateTexture(d);
    // The codes are cast to int because a stream would print a std::uint8_t as a character.
    SCOPED_TRACE(testing::Message() << "mip " << int(c.mip) << " minLinear " << int(c.minLinear) << " noMips "
                                    << c.noMips);
    EXPECT_EQ(TexParam(t, GL_TEXTURE_MIN_FILTER), c.want);
    EXPECT_EQ(TexParam(t, GL_TEXTURE_MAG_FILTER), d.magLinear ? GL_LINEAR : GL_NEAREST);
    dev->DestroyTexture(t);
  }
}

// Wrap 0 repeats, 1 clamps to the edge, and 2 or an unknown code such as 5 clamps to the border.
// Both axes get the same mode.
TEST_F(GLDeviceTest, WrapBorderAndCompareModes) {
  struct Case {
    std::uint8_t wrap, compare;
    GLint wantWrap;
    GLint wantCompare;
  } cases[] = {
      {0, 0, GL_REPEAT, GL_NONE},
      {1, 1, GL_CLAMP_TO_EDGE, GL_COMPARE_REF_TO_TEXTURE},
      {2, 0, GL_CLAMP_TO_BORDER, GL_NONE},
      {5, 0, GL_CLAMP_TO_BORDER, GL_NONE},
  };
  for (const Case& c : cases) {
    rhi::TexDesc d;
    d.width = d.height = 2;
    d.wrap = c.wrap;
    d.compare = c.compare;
    // Comparison against a reference value works on depth textures, so the compare case needs a
    // depth format.
    d.format = c.compare ? rhi::kFmtDepth24 : rhi::kFmtRGBA8;
    const float border[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(d.border, border, sizeof border);
    std::uint32_t t = dev->CreateTexture(d);
    SCOPED_TRACE(testing::Message() << "wrap " << int(c.wrap));
    EXPECT_EQ(TexParam(t, GL_TEXTURE_WRAP_S), c.wantWrap);
    EXPECT_EQ(TexParam(t, GL_TEXTURE_WRAP_T), c.wantWrap);
    EXPECT_EQ(TexParam(t, GL_TEXTURE_COMPARE_MODE), c.wantCompare);
    if (c.compare) { EXPECT_EQ(TexParam(t, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL); }
    float got[4] = {};
    WithTexture(t, [&] { glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, got); });
    // The border colour is expected only where the wrap mode uses it. Elsewhere OpenGL's initial
    // border of zeros remains, so red reads 0 and not 0.25.
    float want0 = c.wantWrap == GL_CLAMP_TO_BORDER ? 0.25f : 0.0f;
    EXPECT_FLOAT_EQ(got[0], want0);
    dev->DestroyTexture(t);
  }
}

TEST_F(GLDeviceTest, AnisotropyIsForcedOnMipmappedTexturesAndClampedToTheDevice) {
  float driverMax = 0.0f;  // the driver's own limit (the device reports none on a software rasteriser)
  // A driver that does not know this query leaves driverMax at 0 and raises an error, which the
  // loop below clears before TearDown could count it.
  glGetFloatv(0x84FF, &driverMax);
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
  if (driverMax <= 0.0f) GTEST_SKIP() << "driver without anisotropic filtering";
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool software =
      renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
  EXPECT_EQ(real.maxAniso, software ? 0.0f : driverMax) << renderer;
  struct Case {
    float deviceMax;
    int forced;  // g_aniso
    std::uint8_t mip;
    // The texture's own value matters only while g_aniso is negative, and then it applies without
    // mipmaps too: own 4 with mip 0 gives 4. Both sources are cut to deviceMax, so 12 becomes 8.
    float own;
    float want;  // 1 = nothing set
  } cases[] = {
      {8, 16, 2, 0, 8},                     // forced, clamped to the device
      {8, 16, 0, 0, 1},                     // no mipmaps: not forced
      {8, 16, 0, 4, 1},                     // forcing ignores the texture's own value
      {8, 4, 1, 0, 4},   {8, 0, 2, 6, 1},   // forcing off
      {8, -1, 0, 4, 4},                     // not forcing: the texture's own value
      {8, -1, 2, 12, 8},                    // ... clamped
      {8, -1, 2, 0, 1},  {0, -1, 0, 4, 1},  // device without anisotropy: never set
      {0, 16, 2, 0, 1},
  };
  for (const Case& c : cases) {
    // Pretends a different anisotropy limit while passing the real sample limit through. TearDown
    // puts the real pair back.
    rhi::OverrideCaps({real.maxSamples, c.deviceMax});
    rhi::g_aniso = c.forced;
    rhi::TexDesc d;
    d.width = d.height = 4;
    d.mip = c.mip;
    d.aniso = c.own;
    std::uint32_t t = dev->CreateTexture(d);
    SCOPED_TRACE(testing::Message() << "max " << c.deviceMax << " g_aniso " << c.forced << " mip " << int(c.mip)
                                    << " own " << c.own);
    EXPECT_FLOAT_EQ(TexParamF(t, 0x84FE), c.want);
    dev->DestroyTexture(t);
  }
}

// The device lives on between tests, so the first handle here may be above 1 and only the steps
// are exact. If first is n, then second is n+1 and third n+2, although second was destroyed in
// between. A stale handle can therefore never name a newer geometry.
TEST_F(GLDeviceTest, GeometryHandlesStartAtOneAndAreNeverReused) {
  rhi::Attrib a{0, 2, 0, 0};
  rhi::Slot s{8, 0};
  std::uint32_t first = dev->CreateGeometry(&a, 1, &s, 1);
  std::uint32_t second = dev->CreateGeometry(&a, 1, &s, 1);
  EXPECT_GE(first, 1u);
  EXPECT_EQ(second, first + 1);
  dev->DestroyGeometry(second);
  std::uint32_t third = dev->CreateGeometry(&a, 1, &s, 1);
  EXPECT_EQ(third, second + 1);
  dev->DestroyGeometry(first);
  EXPECT_EQ(dev->CreateGeometry(nullptr, 0, nullptr, 0), third + 1);
}

TEST_F(GLDeviceTest, FirstGeometryOfAFreshDeviceIsOne) {
  rhi::Shutdown();
  ASSERT_TRUE(test::OpenDevice()) << test::Error();
  // The shutdown ended the device that SetUp fetched, and both this test and TearDown go on using
  // dev, so it has to be read again.
  dev = rhi::g;
  rhi::Attrib a{0, 2, 0, 0};
  rhi::Slot s{8, 0};
  EXPECT_EQ(dev->CreateGeometry(&a, 1, &s, 1), 1u);
  EXPECT_EQ(dev->CreateGeometry(&a, 1, &s, 1), 2u);
}

TEST_F(GLDeviceTest, GeometryCallsWithUnknownHandlesOrSlotsAreIgnored) {
  rhi::Attrib a{0, 2, 0, 0};
  rhi::Slot s{8, 0};
  std::uint32_t geo = dev->CreateGeometry(&a, 1, &s, 1);
  std::uint32_t buf = dev->CreateBuffer(64, nullptr, rhi::Usage::Static);
  dev->GeometryBuffer(geo, 0, buf, 0);
  dev->GeometryIndex(geo, buf);
  dev->BindGeometry(geo);
  // The bound vertex array serves as the reference: calls with bad handles must leave it bound.
  GLint vao = GetInt(GL_VERTEX_ARRAY_BINDING);
  ASSERT_NE(vao, 0);

  // The newest handle is geo, so geo + 1 is the first one not handed out yet. The others lie far
  // past the end and at the top of the 32-bit range.
  const std::uint32_t bad[] = {geo + 1, geo + 1000, 0xFFFFFFFFu};
  for (std::uint32_t h : bad) {
    dev->GeometryBuffer(h, 0, buf, 0);
    dev->GeometryIndex(h, buf);
    dev->DestroyGeometry(h);
    dev->BindGeometry(h);
    EXPECT_EQ(GetInt(GL_VERTEX_ARRAY_BINDING), vao) << h;
  }
  // Handle 0 stands for the default layout, which takes no buffers and cannot be destroyed.
  // Nothing is compared here; an OpenGL error would surface in TearDown.
  dev->GeometryBuffer(0, 0, buf, 0);
  dev->GeometryIndex(0, buf);
  dev->DestroyGeometry(0);
  // Slots outside the geometry's own.
  dev->GeometryBuffer(geo, 1, buf, 4);
  // The geometry has a single slot, so 0 is its only valid index, and a negative slot is refused
  // like one that is too large.
  dev->GeometryBuffer(geo, -1, buf, 4);
  dev->BindGeometry(geo);
  EXPECT_EQ(GetInt(GL_VERTEX_ARRAY_BINDING), vao);
  // A destroyed geometry takes no buffers.
  dev->DestroyGeometry(geo);
  dev->GeometryBuffer(geo, 0, buf, 16);
  // The core profile draws only with a vertex array bound, so geometry 0 must select a real one
  // and not unbind.
  dev->BindGeometry(0);
  EXPECT_NE(GetInt(GL_VERTEX_ARRAY_BINDING), 0);  // the default layout
  dev->DestroyBuffer(buf);
}

TEST_F(GLDeviceTest, TargetCompleteness) {
  std::uint32_t color = ColorTexture(16, 16);
  rhi::TexDesc dd;
  dd.width = dd.height = 16;
  dd.format = rhi::kFmtDepth24;
  std::uint32_t depth = dev->CreateTexture(dd);

  struct Case {
    const char* what;
    // Filled by position: colour texture, depth texture, switches for a colour and a depth
    // renderbuffer, their two formats, width, height and samples.
    rhi::TargetDesc desc;
    bool want;
  } cases[] = {
      {"colour texture + depth renderbuffer", {color, 0, 0, 1, 0, 5, 16, 16, 0}, true},
      {"colour renderbuffer only", {0, 0, 1, 0, 2, 0, 16, 16, 1}, true},
      {"depth texture only", {0, depth, 0, 0, 0, 0, 16, 16, 0}, true},
      {"multisampled renderbuffers", {0, 0, 1, 1, 0, 5, 16, 16, 4}, true},
      {"nothing attached", {0, 0, 0, 0, 0, 0, 16, 16, 0}, false},
      {"multisampled depth with single-sample colour", {color, 0, 0, 1, 0, 5, 16, 16, 4}, false},
  };
  for (const Case& c : cases) {
    // The device cannot provide more samples than its limit, so such rows are passed over and not
    // counted as failures.
    if (c.desc.samples > real.maxSamples) continue;
    std::uint32_t t = dev->CreateTarget(c.desc);
    // Even an incomplete target gets a handle, so a nonzero result does not prove the target
    // usable; TargetComplete has to be asked. In the last row a 4-sample depth buffer meets a
    // single-sample texture, and OpenGL requires equal counts.
    EXPECT_NE(t, 0u) << c.what;
    EXPECT_EQ(dev->TargetComplete(t), c.want) << c.what;
    dev->DestroyTarget(t);
    EXPECT_TRUE(dev->TargetComplete(t)) << c.what << ": a destroyed target has no record";
  }
  EXPECT_TRUE(dev->TargetComplete(0));
  // A handle that was never created answers true as well. False is kept for targets the device has
  // on record as incomplete.
  EXPECT_TRUE(dev->TargetComplete(987654));
  dev->DestroyTexture(color);
  dev->DestroyTexture(depth);
}

TEST_F(GLDeviceTest, TargetBindingSurvivesCreateAndFollowsDestroy) {
  std::uint32_t ta = ColorTexture(8, 8), tb = ColorTexture(8, 8);
  std::uint32_t a = dev->CreateTarget({ta, 0, 0, 0, 0, 0, 8, 8, 0});
  dev->BindTarget(a);
  // Attaching in OpenGL 3.3 needs the new framebuffer bound, so CreateTarget has to bind a again
  // afterwards, or later draws would land in b.
  std::uint32_t b = dev->CreateTarget({tb, 0, 0, 1, 0, 5, 8, 8, 0});
  EXPECT_EQ(dev->CurrentTarget(), a);
  // The target handle is the OpenGL framebuffer name itself, which is why the two compare
  // directly.
  EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(a));

  dev->DestroyTarget(b);  // not the current one
  EXPECT_EQ(dev->CurrentTarget(), a);
  EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(a));

  // OpenGL falls back to framebuffer 0 when a bound one is deleted, and the device's own record of
  // the current target has to follow.
  dev->DestroyTarget(a);  // the current one
  EXPECT_EQ(dev->CurrentTarget(), 0u);
  EXPECT_EQ(GetInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
  EXPECT_EQ(GetInt(GL_READ_FRAMEBUFFER_BINDING), 0);

  dev->DestroyTarget(0);
  EXPECT_EQ(dev->CurrentTarget(), 0u);
  dev->DestroyTexture(ta);
  dev->DestroyTexture(tb);
}

// An upload has to bind its texture somewhere, so unit 7 is borrowed and its former texture put
// back. The active unit must be restored too, or the next direct OpenGL call would act on the
// wrong one.
TEST_F(GLDeviceTest, TextureUploadsLeaveUnitSevenAndTheActiveUnitAlone) {
  std::uint32_t onSeven = ColorTexture(2, 2), onTwo = ColorTexture(2, 2);
  std::uint32_t work = ColorTexture(4, 4);
  const std::uint8_t pixels[4 * 4 * 4] = {};
  struct Op {
    const char* what;
    void (*run)(rhi::Device*, std::uint32_t, const void*);
  } ops[] = {
      {"CreateTexture",
       [](rhi::Device* d, std::uint32_t, const void* px) {
         rhi::TexDesc t;
         t.width = t.height = 4;
         t.pixels = px;
         d->DestroyTexture(d->CreateTexture(t));
       }},
      {"UpdateTexture",
       [](rhi::Device* d, std::uint32_t tex, const void* px) { d->UpdateTexture(tex, 0, 4, 4, px, 1); }},
      {"GenerateMips", [](rhi::Device* d, std::uint32_t tex, const void*) { d->GenerateMips(tex); }},
  };
  for (const Op& op : ops) {
    dev->BindTexture(7, onSeven);
    // Bound last so that unit 2 is active when the operation starts. In the opposite order unit 7
    // would already be active, and the check below could not tell whether the active unit was
    // restored.
    dev->BindTexture(2, onTwo);
    op.run(dev, work, pixels);
    SCOPED_TRACE(op.what);
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(BindingOnUnit(7), static_cast<GLint>(onSeven));
    EXPECT_EQ(BindingOnUnit(2), static_cast<GLint>(onTwo));
    // UpdateTexture runs with an alignment of 1 in this table, so finding 4 here shows that the
    // setting was put back.
    EXPECT_EQ(GetInt(GL_UNPACK_ALIGNMENT), 4);
  }
  // A deleted texture is not put back on unit 7 by a later upload.
  dev->DestroyTexture(onSeven);
  dev->UpdateTexture(work, 0, 4, 4, pixels, 4);
  // The device must forget the deleted name. Binding it again would be an error in the core
  // profile, which the next line would catch.
  EXPECT_EQ(BindingOnUnit(7), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  dev->BindTexture(2, 0);
  dev->BindTexture(0, 0);
  dev->DestroyTexture(onTwo);
  dev->DestroyTexture(work);
}

TEST_F(GLDeviceTest, UpdateTextureKeepsTheFormatAndHonoursRowAlignment) {
  rhi::TexDesc d;
  d.width = 3;
  d.height = 2;
  d.format = rhi::kFmtR8;
  std::uint32_t t = dev->CreateTexture(d);
  const std::uint8_t rows[6] = {1, 2, 3, 4, 5, 6};  // 3-byte rows, no padding
  // Rows of 3 bytes need alignment 1. With 4, the second row would be read from byte 4, giving 5,
  // 6 and a byte past the array instead of 4, 5, 6.
  dev->UpdateTexture(t, 0, 3, 2, rows, 1);

  GLint internal = 0;
  std::uint8_t got[8] = {};
  WithTexture(t, [&] {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    // Packs the rows tightly on the way back as well, so the first six bytes of got line up with
    // rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, got);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
  });

  // UpdateTexture is given no format, so the device has to use the one the texture was created
  // with.
  EXPECT_EQ(internal, GL_R8);
  EXPECT_EQ(std::vector<std::uint8_t>(got, got + 6), std::vector<std::uint8_t>(rows, rows + 6));
  dev->DestroyTexture(t);
}

TEST_F(GLDeviceTest, BufferUploadsLeaveVertexBindingsAlone) {
  rhi::Attrib a{0, 2, 0, 0};
  rhi::Slot s{8, 0};
  std::uint32_t vb = dev->CreateBuffer(32, nullptr, rhi::Usage::Static);
  std::uint32_t ib = dev->CreateBuffer(12, nullptr, rhi::Usage::Static);
  std::uint32_t geo = dev->CreateGeometry(&a, 1, &s, 1);
  dev->GeometryBuffer(geo, 0, vb, 0);
  dev->GeometryIndex(geo, ib);
  dev->BindGeometry(geo);
  ASSERT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(vb));
  // The index buffer binding belongs to the bound vertex array. An upload through that binding
  // point would silently swap the index buffer of this geometry.
  ASSERT_EQ(GetInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(ib));

  const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::uint32_t other = dev->CreateBuffer(sizeof data, data, rhi::Usage::Dynamic);
  dev->BufferData(other, sizeof data, data, rhi::Usage::Static);
  dev->BufferSubData(other, 4, 8, data);
  // Updating the buffer that is bound itself must not unbind it either.
  dev->BufferSubData(vb, 0, 8, data);
  EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(vb));
  EXPECT_EQ(GetInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(ib));

  // The sub-range landed where asked.
  float back[8] = {};
  // This binding point takes no part in vertex setup, so reading back here does not disturb the
  // geometry.
  gl::glBindBuffer(GL_COPY_READ_BUFFER, other);
  auto getSub = reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(SDL_GL_GetProcAddress("glGetBufferSubData"));
  ASSERT_NE(getSub, nullptr);
  getSub(GL_COPY_READ_BUFFER, 0, sizeof back, back);
  // Offset 4 and size 8 cover the second and third floats, which receive data[0] and data[1]: 1,
  // 2, 3 becomes 1, 1, 2.
  const float want[8] = {1, 1, 2, 4, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(back, want, sizeof want), 0);

  dev->BindGeometry(0);
  dev->DestroyGeometry(geo);
  dev->DestroyBuffer(vb);
  dev->DestroyBuffer(ib);
  dev->DestroyBuffer(other);
}

}  // namespace
