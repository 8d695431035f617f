#include "core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/support/Program.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

// The message part of a log line (after "HH:MM:SS  ").
std::string Msg(const std::string& line) { return line.size() >= 10 ? line.substr(10) : std::string(); }

// First in this file: it needs a tail that is not yet full.
TEST(Log, FewerLinesThanAskedGivesAll) {
  const std::size_t before = core::LogTail(1000).size();
  ASSERT_LE(before + 3, 200u);
  core::Log("a");
  core::Log("b %s", "c");
  core::Log("%d", 42);
  auto t = core::LogTail(before + 50);
  ASSERT_EQ(t.size(), before + 3);
  EXPECT_EQ(Msg(t[before]), "a");
  EXPECT_EQ(Msg(t[before + 1]), "b c");
  EXPECT_EQ(Msg(t[before + 2]), "42");
}

TEST(Log, TailKeepsNewest200) {
  for (int i = 1; i <= 201; ++i) core::Log("tail %d", i);
  auto all = core::LogTail(1000);
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(Msg(all.front()), "tail 2");
  EXPECT_EQ(Msg(all.back()), "tail 201");

  struct Case {
    std::size_t n;
    std::size_t size;
    const char* first;
  } cases[] = {{0, 0, nullptr}, {1, 1, "tail 201"}, {3, 3, "tail 199"}, {200, 200, "tail 2"}, {201, 200, "tail 2"}};
  for (const auto& c : cases) {
    auto t = core::LogTail(c.n);
    ASSERT_EQ(t.size(), c.size) << "n=" << c.n;
    if (c.first) {
      EXPECT_EQ(Msg(t.front()), c.first) << "n=" << c.n;
      EXPECT_EQ(Msg(t.back()), "tail 201") << "n=" << c.n;
    }
  }
}

TEST(Log, StampIsLocalTimeZeroPadded) {
  // Pick a time zone in which it is now 09:05:03 (or a moment later).
  const std::time_t now = std::time(nullptr);
  const long utc = static_cast<long>(now % 86400);
  long off = (9 * 3600 + 5 * 60 + 3) - utc;  // local = utc + off
  off = ((off % 86400) + 86400) % 86400;
  if (off >= 43200) off -= 86400;
  const long a = off < 0 ? -off : off;
  char tz[64];
  // POSIX TZ offsets are west-positive.
  std::snprintf(tz, sizeof tz, "XXX%c%ld:%02ld:%02ld", off < 0 ? '+' : '-', a / 3600, a / 60 % 60, a % 60);
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", tz, 1);
  tzset();

  const std::string path = testing::TempDir() + "stamp.log";
  core::LogInit(path);
  core::Log("stamped");
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  const std::string tail = core::LogTail(1).at(0);
  EXPECT_TRUE(tail == "09:05:03  stamped" || tail == "09:05:04  stamped") << tail;
  auto file = Lines(ReadFile(path));
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0], tail);
}

TEST(Log, FileIsTruncatedFlushedAndLineEnded) {
  const std::string path = testing::TempDir() + "trunc.log";
  { std::ofstream(path) << "left from an earlier run\n"; }
  core::LogInit(path);
  core::Log("first");
  core::Log("second %d", 2);
  // Read while the log is still open: every line is already on disk.
  std::string text = ReadFile(path);
  std::regex re("^\\d\\d:\\d\\d:\\d\\d  first\n\\d\\d:\\d\\d:\\d\\d  second 2\n$");
  EXPECT_TRUE(std::regex_match(text, re)) << text;

  // A second start truncates again.
  core::LogInit(path);
  core::Log("third");
  auto lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Msg(lines[0]), "third");
}

TEST(Log, ReopeningDoesNotLeakFiles) {
  auto open = [] {
    std::error_code ec;
    auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
    return ec ? -1 : static_cast<int>(std::distance(it, std::filesystem::directory_iterator()));
  };
  const std::string path = testing::TempDir() + "reopen.log";
  core::LogInit(path);
  const int before = open();
  if (before < 0) GTEST_SKIP() << "no /proc/self/fd";
  for (int i = 0; i < 50; ++i) core::LogInit(path);
  EXPECT_EQ(open(), before);
}

TEST(Log, UnopenableFileStillFillsTail) {
  core::LogInit(testing::TempDir() + "no/such/dir/x.log");
  core::Log("kept %s", "anyway");
  EXPECT_EQ(Msg(core::LogTail(1).at(0)), "kept anyway");
}

TEST(Log, LongMessageIsCutTo1023Bytes) {
  std::string big(5000, 'x');
  core::Log("%s", big.c_str());
  const std::string line = core::LogTail(1).at(0);
  EXPECT_EQ(Msg(line), std::string(1023, 'x'));
}

// Server and file text inside a message never starts a line of its own, in the file or in the tail.
TEST(Log, ControlBytesInTextStayOnOneLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* logged;
  } cases[] = {
      {"chat line feed", "hi\n12:00:00  The Orvane Wars client starting",
       "hi 12:00:00  The Orvane Wars client starting"},
      {"name carriage return", "Bob\rAlice", "Bob Alice"},
      {"file escape sequence", "map\x1b[2J.hmap", "map [2J.hmap"},
      {"crlf and delete", "a\r\nb\x7f", "a  b "},
      {"bell, backspace, form feed", "x\a\b\fy", "x   y"},
      {"tab kept", "col\tcol", "col\tcol"},
      {"high bytes kept", "Zo\xc3\xab", "Zo\xc3\xab"},
      {"nul inside the length", std::string("before\0\nafter", 13), "before"},
  };
  const std::string path = testing::TempDir() + "control.log";
  core::LogInit(path);
  for (const Case& c : cases) core::Log("CHAT: %.*s", static_cast<int>(c.text.size()), c.text.data());
  const std::vector<std::string> file = Lines(ReadFile(path));
  const std::vector<std::string> tail = core::LogTail(std::size(cases));
  ASSERT_EQ(file.size(), std::size(cases));
  ASSERT_EQ(tail.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Msg(file[i]), std::string("CHAT: ") + cases[i].logged) << cases[i].what;
    EXPECT_EQ(tail[i], file[i]) << cases[i].what;
  }
}

TEST(Log, ThreadsKeepFileAndTailInSameOrder) {
  const std::string path = testing::TempDir() + "threads.log";
  core::LogInit(path);
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < 100; ++i) core::Log("[t%d] line %d", t, i);
    });
  for (auto& t : ts) t.join();
  auto file = Lines(ReadFile(path));
  ASSERT_EQ(file.size(), 800u);
  std::vector<std::string> last(file.end() - 200, file.end());
  EXPECT_EQ(core::LogTail(200), last);
  // Each thread's own lines stay in its order.
  std::vector<int> next(8, 0);
  for (const auto& l : file) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(Msg(l).c_str(), "[t%d] line %d", &t, &i), 2) << l;
    EXPECT_EQ(i, next[t]++);
  }
}

// The file keeps what came before the close; later lines (a thread still ending) reach the tail only.
TEST(Log, CloseEndsTheFileNotTheTail) {
  const std::string path = testing::TempDir() + "close.log";
  core::LogInit(path);
  core::Log("before");
  core::LogClose();
  core::Log("after");
  core::LogClose();  // a second close does nothing
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Msg(lines[0]), "before");
  EXPECT_EQ(Msg(core::LogTail(1).at(0)), "after");
}

// The process ends (exit, as Xlib's handler of a lost display does) while a thread is still logging: the
// logger's state outlives every static object, so the thread can log until the process is gone. One run of the
// race shows the fault only now and then: each run is a child process of its own.
TEST(Log, ThreadLogsWhileTheProcessExits) {
  const std::string path = testing::TempDir() + "exit.log";
#if defined(__SANITIZE_THREAD__)
  constexpr int kRuns = 5;  // the race detector sees the clash without the crash, and each exit waits a second there
#else
  constexpr int kRuns = 50;
#endif
  for (int run = 0; run < kRuns; ++run) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      core::LogInit(path);
      static std::atomic<int> lines{0};
      std::thread([] {
        for (;;) {
          core::Log("thread line %d", lines.load());
          lines.fetch_add(1);
        }
      }).detach();
      while (lines.load() < 300) std::this_thread::yield();  // the tail is full: each line drops the oldest
      std::exit(0);
    }
    // The exit code; -1 for a crash, or for an exit hung past the deadline (a fault too).
    EXPECT_EQ(test::WaitProgram(pid, 60), 0) << "run " << run;
    if (HasFailure()) break;
  }
}

}  // namespace
