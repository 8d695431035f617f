// scripts/check-layers on a small fixture tree: the layer rule holds, and a planted include breaks it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
  // Stays -1 when the script could not be started or did not exit normally, which matches neither
  // the 0 nor the 1 the tests expect.
  int code = -1;
  std::string out;
};

// Runs the script through the shell and collects its output. The single quotes keep a root with
// spaces one argument, and 2>&1 brings error messages into out, where the tests look for them and
// print them on failure.
Result RunCheck(const fs::path& root) {
  Result r;
  const std::string cmd = std::string(OVRN_SOURCE_DIR) + "/scripts/check-layers '" + root.string() + "' 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  // pclose gives a wait status, not the exit code: an exit with 1 arrives as 256 on Linux and has
  // to be unpacked.
  int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // script reads it.
  std::ofstream(path) << text;
}

// platform <- core <- net; rhi <- render/base; render/world on render/base and net (over two lines);
// app and tests include anything.
class CheckLayers : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's trees.
    root_ = fs::path(testing::TempDir()) / ("check_layers_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write(root_ / "platform/CMakeLists.txt", "ovrn_layer(platform)\n");
    Write(root_ / "platform/Socket.h", "#pragma once\n#include <string>\n");
    Write(root_ / "core/CMakeLists.txt", "# the foundation\novrn_layer(core DEPS platform)\n");
    Write(root_ / "core/Log.h", "#pragma once\n#include \"platform/Socket.h\"\n");
    Write(root_ / "net/CMakeLists.txt", "ovrn_layer(net DEPS core)\n");
    // "Frame2.h" has no directory part and names a neighbour in the same layer, which must pass.
    Write(root_ / "net/Frame.h", "#pragma once\n#include \"core/Log.h\"\n#include \"Frame2.h\"\n");
    Write(root_ / "net/Frame2.h", "#pragma once\n");
    // SDL3::SDL3 is a dependency that is no layer of the tree.
    Write(root_ / "rhi/CMakeLists.txt", "ovrn_layer(rhi DEPS core SDL3::SDL3)\n");
    Write(root_ / "rhi/Device.h", "#pragma once\n#include <SDL3/SDL.h>\n");
    Write(root_ / "render/base/CMakeLists.txt", "ovrn_layer(render_base DEPS rhi)\n");
    Write(root_ / "render/base/Shader.h", "#pragma once\n#include \"rhi/Device.h\"\n");
    Write(root_ / "render/world/CMakeLists.txt", "ovrn_layer(render_world\n  DEPS render_base\n  net imgui)\n");
    // platform/ reached through net -> core -> platform.
    Write(root_ / "render/world/View.cpp",
          "#include \"render/base/Shader.h\"\n#include \"platform/Socket.h\"\n#include \"imgui.h\"\n");
    // Neither included file exists in the fixture, so the check has to judge an include by its
    // path.
    Write(root_ / "app/main.cpp", "#include \"render/world/View.h\"\n#include \"tests/support/X.h\"\n");
    Write(root_ / "tests/net/FrameTest.cpp", "#include \"render/base/Shader.h\"\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(CheckLayers, FixtureTreeKeepsTheRule) {
  Result r = RunCheck(root_);
  EXPECT_EQ(r.code, 0) << r.out;
  // The six are platform, core, net, rhi, render_base and render_world; app and tests have no
  // CMakeLists.txt here.
  EXPECT_NE(r.out.find("6 layers"), std::string::npos) << r.out;
}

TEST_F(CheckLayers, PlantedIncludeFails) {
  struct Case {
    const char* file;  // relative to the fixture root
    const char* text;
    const char* named;  // what the report must name
  };
  // Each file adds one forbidden include. The first has it on its third line, hence ":3:"; the
  // third has spaces after the # and a path through "..", and the report must quote that path as
  // written.
  const Case cases[] = {
      {"net/Session.cpp", "#include <vector>\n\n#include \"render/base/Shader.h\"\n",
       "net/Session.cpp:3: includes \"render/base/Shader.h\": layer net"},
      {"core/Json.h", "#include \"net/Frame.h\"\n", "core/Json.h:1: includes \"net/Frame.h\""},
      {"net/Up.h", "#  include \"../rhi/Device.h\"\n", "net/Up.h:1: includes \"../rhi/Device.h\""},
      {"render/base/Mesh.h", "#include \"render/world/View.h\"\n", "layer render_base"},
      {"platform/Sock.cpp", "#include \"core/Log.h\"\n", "platform/Sock.cpp:1"},
      {"net/Shell.h", "#include \"app/Shell.h\"\n", "may not include app/"},
      {"core/Fake.h", "#include \"tests/support/FakeDevice.h\"\n", "may not include tests/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write(root_ / c.file, c.text);
    Result r = RunCheck(root_);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 include(s) break the layer rule"), std::string::npos) << r.out;
    // Without this the next case would find two broken includes and miss the "1 include(s)" line.
    fs::remove(root_ / c.file);
  }
  EXPECT_EQ(RunCheck(root_).code, 0);
}

TEST_F(CheckLayers, AddedDepsMendsTheInclude) {
  Write(root_ / "net/Draw.cpp", "#include \"rhi/Device.h\"\n");
  EXPECT_EQ(RunCheck(root_).code, 1);
  // Only the DEPS list changes between the two runs, so the move from 1 to 0 is due to it.
  Write(root_ / "net/CMakeLists.txt", "ovrn_layer(net DEPS core rhi)\n");
  Result r = RunCheck(root_);
  EXPECT_EQ(r.code, 0) << r.out;
}

}  // namespace
