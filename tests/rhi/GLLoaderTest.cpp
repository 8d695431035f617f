// The entry-point loader, and the OpenGL calls the device issues counted through its pointers.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "rhi/Device.h"
#include "rhi/GLLoader.h"
#include "tests/rhi/GLProbe.h"
#include "tests/support/GLContext.h"

namespace {

using glprobe::LogMark;

void Dummy() {}

// Each request is recorded in the order it comes, repeats included, so the tests can check the
// number, the order and the uniqueness of the names the loader asks for.
std::vector<std::string> g_asked;
std::set<std::string> g_absent;

// Stands in for the real lookup: a name in g_absent yields null, any other the address of Dummy.
// Dummy only lends its address for comparison; its signature fits no OpenGL entry point, so no
// pointer loaded this way may be called with arguments.
gl::Proc Resolve(const char* name) {
  g_asked.emplace_back(name);
  return g_absent.count(name) ? nullptr : &Dummy;
}

class GLLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The tests below expect rhi::g to be null, so a device left by an earlier test has to go
    // first, before a load puts Dummy into the gl:: pointers.
    rhi::Shutdown();
    g_asked.clear();
    g_absent.clear();
    gl::SetResolver(&Resolve);
  }
  void TearDown() override {
    gl::SetResolver(nullptr);
    g_absent.clear();
  }

  // Cuts the function names out of the log lines written since mark. The tag is searched anywhere
  // in the line, so a prefix before it does no harm, and the names keep the order in which they
  // were logged.
  static std::vector<std::string> Missing(const LogMark& mark) {
    std::vector<std::string> out;
    const std::string tag = "OpenGL function missing: ";
    for (const std::string& l : mark.Since()) {
      std::size_t at = l.find(tag);
      if (at != std::string::npos) out.push_back(l.substr(at + tag.size()));
    }
    return out;
  }
};

TEST_F(GLLoaderTest, EveryMissingNameIsLoggedAndInitFails) {
  // The second name is also the last one the loader asks for, so the end of the list is covered as
  // well. The vector comparison below fixes the order of the two log lines too.
  g_absent = {"glBlitFramebuffer", "glDeleteVertexArrays"};
  LogMark mark;
  EXPECT_FALSE(rhi::InitGL());
  EXPECT_EQ(rhi::g, nullptr);
  EXPECT_EQ(Missing(mark), (std::vector<std::string>{"glBlitFramebuffer", "glDeleteVertexArrays"}));
  // Every name is tried, also those after the first missing one.
  EXPECT_EQ(g_asked.size(), 45u);
  // 45 requests and 45 distinct names together mean that no name is asked for twice.
  EXPECT_EQ(std::set<std::string>(g_asked.begin(), g_asked.end()).size(), 45u);
  EXPECT_EQ(gl::glBlitFramebuffer, nullptr);
  EXPECT_EQ(gl::glDeleteVertexArrays, nullptr);
  // A failed load still stores the pointers it did find.
  EXPECT_EQ(reinterpret_cast<gl::Proc>(gl::glUniform3f), &Dummy);
}

TEST_F(GLLoaderTest, LoadSucceedsWhenEveryNameResolves) {
  LogMark mark;
  // Only the pointers are loaded here, without InitGL, which is why rhi::g is still null at the
  // end.
  EXPECT_TRUE(gl::Load());
  EXPECT_TRUE(Missing(mark).empty());
  EXPECT_EQ(g_asked.front(), "glCreateShader");
  EXPECT_EQ(g_asked.back(), "glDeleteVertexArrays");
  const std::set<std::string> asked(g_asked.begin(), g_asked.end());
  for (const char* name : {"glGenVertexArrays", "glVertexAttribDivisor", "glDrawElementsInstanced",
                           "glRenderbufferStorageMultisample", "glBufferSubData", "glUniform2f"})
    EXPECT_TRUE(asked.count(name)) << name;
  EXPECT_EQ(rhi::g, nullptr);
}

// Counts the vertex-layout calls the device makes, then forwards them.
struct Counts {
  // The order of the members is the order of the braces in the expectations: {1, 3, 3, 3, 3} is
  // one vertex array bind, three buffer binds and three each of pointer, enable and divisor.
  int vao = 0, buffer = 0, pointer = 0, enable = 0, divisor = 0;
  bool operator==(const Counts&) const = default;
};
Counts g_counts;
// Null until SetUp has saved the real pointers; TearDown tells from this one whether there is
// anything to put back.
PFNGLBINDVERTEXARRAYPROC g_realVao;
PFNGLBINDBUFFERPROC g_realBuffer;
PFNGLVERTEXATTRIBPOINTERPROC g_realPointer;
PFNGLENABLEVERTEXATTRIBARRAYPROC g_realEnable;
PFNGLVERTEXATTRIBDIVISORPROC g_realDivisor;

// The wrappers need APIENTRY and the exact parameter lists to be assignable to the loader's
// pointers. With no room for a context argument, they count in the global g_counts.
void APIENTRY CountVao(GLuint a) { ++g_counts.vao, g_realVao(a); }
void APIENTRY CountBuffer(GLenum t, GLuint b) { ++g_counts.buffer, g_realBuffer(t, b); }
void APIENTRY CountPointer(GLuint i, GLint n, GLenum t, GLboolean nm, GLsizei s, const void* p) {
  ++g_counts.pointer, g_realPointer(i, n, t, nm, s, p);
}
void APIENTRY CountEnable(GLuint i) { ++g_counts.enable, g_realEnable(i); }
void APIENTRY CountDivisor(GLuint i, GLuint d) { ++g_counts.divisor, g_realDivisor(i, d); }

class GLCallCountTest : public testing::Test {
 protected:
  void SetUp() override {
    gl::SetResolver(nullptr);
    // When this fails, SetUp returns at once and the test body is skipped, but gtest still runs
    // TearDown.
    ASSERT_TRUE(test::OpenDevice()) << test::Error();
    dev = rhi::g;
    // All five pointers are saved once the device is open and before the first is replaced. A
    // pointer saved after its swap would hold the counter itself, which would then call itself
    // without end.
    g_realVao = gl::glBindVertexArray;
    g_realBuffer = gl::glBindBuffer;
    g_realPointer = gl::glVertexAttribPointer;
    g_realEnable = gl::glEnableVertexAttribArray;
    g_realDivisor = gl::glVertexAttribDivisor;
    gl::glBindVertexArray = &CountVao;
    gl::glBindBuffer = &CountBuffer;
    gl::glVertexAttribPointer = &CountPointer;
    gl::glEnableVertexAttribArray = &CountEnable;
    gl::glVertexAttribDivisor = &CountDivisor;
  }
  void TearDown() override {
    if (!g_realVao) return;
    gl::glBindVertexArray = g_realVao;
    gl::glBindBuffer = g_realBuffer;
    gl::glVertexAttribPointer = g_realPointer;
    gl::glEnableVertexAttribArray = g_realEnable;
    gl::glVertexAttribDivisor = g_realDivisor;
  }
  rhi::Device* dev = nullptr;
};

TEST_F(GLCallCountTest, OnlyChangedSlotsAreRespecifiedOnBind) {
  std::uint32_t vb = dev->CreateBuffer(64, nullptr, rhi::Usage::Static);
  std::uint32_t vb2 = dev->CreateBuffer(64, nullptr, rhi::Usage::Static);
  std::uint32_t inst = dev->CreateBuffer(64, nullptr, rhi::Usage::Dynamic);
  std::uint32_t ib = dev->CreateBuffer(12, nullptr, rhi::Usage::Static);
  std::uint32_t ib2 = dev->CreateBuffer(12, nullptr, rhi::Usage::Static);
  // Slot 0: position and normal per vertex; slot 1: one per-instance attribute.
  const rhi::Attrib attribs[3] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 4, 1, 0}};
  // The strides follow from the attributes: two of 3 floats at 4 bytes make 24, with the second at
  // offset 12, and one of 4 floats makes 16.
  const rhi::Slot slots[2] = {{24, 0}, {16, 1}};
  std::uint32_t geo = dev->CreateGeometry(attribs, 3, slots, 2);
  // Puts both slots and the index buffer back to the same values, so that every case is measured
  // from one starting point.
  auto baseline = [&] {
    dev->GeometryBuffer(geo, 0, vb, 0);
    dev->GeometryBuffer(geo, 1, inst, 0);
    dev->GeometryIndex(geo, ib);
  };
  baseline();
  g_counts = {};
  dev->BindGeometry(geo);
  // The three buffer binds are slot 0, slot 1 and the index buffer; the other threes are one call
  // for each attribute.
  EXPECT_EQ(g_counts, (Counts{1, 3, 3, 3, 3})) << "first bind sets up everything";

  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the device and all handles
    // come in as arguments.
    void (*change)(rhi::Device*, std::uint32_t geo, std::uint32_t vb, std::uint32_t vb2, std::uint32_t inst,
                   std::uint32_t ib, std::uint32_t ib2);
    // The vertex array is bound each time, so the first number is 1 throughout. A changed slot
    // adds one buffer bind and a pointer, enable and divisor call for each of its attributes: one
    // for slot 1, two for slot 0. A new index buffer adds its bind alone.
    Counts want;
  } cases[] = {
      {"nothing",
       [](rhi::Device*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
       {1, 0, 0, 0, 0}},
      {"same buffers and offsets again",
       [](rhi::Device* d, std::uint32_t g, std::uint32_t vb, std::uint32_t, std::uint32_t inst, std::uint32_t ib,
          std::uint32_t) {
         d->GeometryBuffer(g, 0, vb, 0);
         d->GeometryBuffer(g, 1, inst, 0);
         d->GeometryIndex(g, ib);
       },
       {1, 0, 0, 0, 0}},
      {"instance slot offset",
       [](rhi::Device* d, std::uint32_t g, std::uint32_t, std::uint32_t, std::uint32_t inst, std::uint32_t,
          std::uint32_t) { d->GeometryBuffer(g, 1, inst, 16); },
       {1, 1, 1, 1, 1}},
      {"vertex slot buffer",
       [](rhi::Device* d, std::uint32_t g, std::uint32_t, std::uint32_t vb2, std::uint32_t, std::uint32_t,
          std::uint32_t) { d->GeometryBuffer(g, 0, vb2, 0); },
       {1, 1, 2, 2, 2}},
      {"index buffer",
       [](rhi::Device* d, std::uint32_t g, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
          std::uint32_t ib2) { d->GeometryIndex(g, ib2); },
       {1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left another buffer or offset behind. Restoring the values and
    // binding once flushes that, so the counts below come from this case's change alone.
    baseline();
    dev->BindGeometry(geo);
    g_counts = {};
    c.change(dev, geo, vb, vb2, inst, ib, ib2);
    EXPECT_EQ(g_counts, Counts{}) << "setting buffers issues no call";
    dev->BindGeometry(geo);
    EXPECT_EQ(g_counts, c.want);
    g_counts = {};
    dev->BindGeometry(geo);
    EXPECT_EQ(g_counts, (Counts{1, 0, 0, 0, 0})) << "a second bind is clean";
  }
  g_counts = {};
  // Handle 0 costs the vertex array bind and no layout work.
  dev->BindGeometry(0);
  EXPECT_EQ(g_counts, (Counts{1, 0, 0, 0, 0}));
  dev->DestroyGeometry(geo);
  for (std::uint32_t b : {vb, vb2, inst, ib, ib2}) dev->DestroyBuffer(b);
}

}  // namespace
