// Linked into every test program: it runs in a temporary folder of its own, below the one it was given
// (TEST_TMPDIR, else TMPDIR, else /tmp), which TEST_TMPDIR and TMPDIR name while it runs. A program whose tests all
// passed removes the folder at its end; a failing (or crashed) one keeps it for a look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class TempFolder : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const testing::UnitTest&) override {
    const char* given = std::getenv("TEST_TMPDIR");
    if (!given || !*given) given = std::getenv("TMPDIR");
    if (!given || !*given) given = "/tmp";
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const std::string name = (ec ? std::string("test") : exe.filename().string()) + "_" + std::to_string(::getpid());
    const fs::path own = fs::path(given) / name;
    if (!fs::create_directories(own, ec) || ec) return;  // the given folder then
    own_ = own;
    ::setenv("TEST_TMPDIR", (own.string() + "/").c_str(), 1);
    ::setenv("TMPDIR", own.c_str(), 1);
  }
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    if (own_.empty() || !unit.Passed()) return;
    std::error_code ec;
    fs::remove_all(own_, ec);
  }

 private:
  fs::path own_;
};

const bool g_registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TempFolder);
  return true;
}();

}  // namespace
