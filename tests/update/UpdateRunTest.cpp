// The update run driven directly against the loopback server: one table row per case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Files.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Program.h"
#include "tests/support/UpdateServer.h"
#include "update/Updater.h"

#ifdef OVRN_TEST_SETTINGS

namespace {

namespace fs = std::filesystem;
using test::HttpReply;

// Runs the updater against a local HTTP server and compares everything a run leaves behind: its
// state, status text, log lines, state file, files on disk and requested waits. A row's setup
// fills the folder and the server through Fix, RunAndCollect performs the run and picks its lines
// out of the log, and Expand then fills digests and file records into the expected texts. That
// order is fixed, because the records describe the files as they are after the run. Waits are
// recorded instead of slept, and the same hook lets a row change the server's answer between two
// tries. Cases that need timing, counters or a second run have their own tests after the table.
constexpr char kNone[] = "<none>";  // no such file
constexpr char kKeep[] = "<kept>";  // the state file as the row wrote it
constexpr char kRfcSeed[] =
    "\x9d\x61\xb1\x9d\xef\xfd\x5a\x60\xba\x84\x4a\xf4\x92\xec\x2c\xc4\x44\x49\xc5\x69\x7b\x32"
    "\x69\x19\x70\x3b\xac\x03\x1c\xae\x7f\x60";  // RFC 8032 TEST 1
// Exactly 32 characters, the length of an Ed25519 seed.
constexpr char kOtherSeed[] = "some-other-signing-key-seed-0002";
const std::string kSha0(64, '0');

// The world of one test: program folder, server and updater. The setup functions of the rows get
// it by reference, and the onSleep callbacks keep that reference, so it has to outlive the run.
struct Fix {
  std::string dir;
  test::HttpServer srv;
  core::Updater upd;
  // Seconds asked for, in order; the test compares the whole list, so both the number and the
  // length of the waits are checked.
  std::vector<double> sleeps;
  std::function<void(int)> onSleep;  // called with the number of the sleep
  std::string list;                  // the list as served ($SHA is its digest)
  std::string stateText;             // the state file the row wrote

  void File(const std::string& rel, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories(fs::path(dir + rel).parent_path());
    test::WriteFile(dir + rel, bytes, mode);
  }
  // Keeps a copy of the text, since a kKeep row compares the file with it after the run.
  void State(const std::string& text) {
    stateText = text;
    File("update64_state.txt", text);
  }
  // Serves list, signed with the tests' key, and the files' bytes at their plain paths.
  void Serve(const std::string& utc, const std::vector<std::pair<std::string, std::string>>& files) {
    list = test::ListJson(utc, files);
    test::Publish(srv, test::SigJson(list), list);
    for (const auto& [rel, bytes] : files) Reply(rel, bytes);
  }
  // Takes the path as it appears in the address, so a name that needs percent encoding must be
  // passed already encoded. A later call for the same path replaces the earlier answer, which the
  // onSleep callbacks rely on.
  void Reply(const std::string& encodedRel, const std::string& bytes) {
    HttpReply r;
    r.body = bytes;
    srv.On(test::FilePath(encodedRel), r);
  }
  // Publishes the signature text as given, so a row can pair a list with a wrong or broken
  // signature. Setting list keeps $SHA equal to the digest of the bytes really served.
  void Raw(const std::string& sig, const std::string& l) {
    list = l;
    test::Publish(srv, sig, l);
  }
  // The record the state file keeps for a file as it is now.
  std::string Rec(const std::string& rel) {
    const plat::FileInfo fi = plat::Stat(dir + rel);
    // Size, a colon, the time in nanoseconds, a blank and the digest: the same text that follows
    // "f " in the state file. The time changes whenever the file is written again, so this must be
    // called after the run.
    return std::to_string(fi.size) + ":" + std::to_string(fi.mtimeNs) + " " +
           test::Sha256Hex(test::ReadFile(dir + rel));
  }
};

// The UPDATE lines logged by one run, without their time stamps.
std::vector<std::string> RunAndCollect(Fix& f) {
  // The counter makes each mark unique within the process, so lines of earlier runs still in the
  // log are not taken for this one's.
  static std::atomic<int> n{0};
  const std::string mark = "TEST: run " + std::to_string(++n);
  core::Log("%s", mark.c_str());
  // Run is called directly and not through Start, so it has returned before the log is read, and
  // neither the address file nor the clean-up at start plays a part.
  f.upd.Run();
  std::vector<std::string> out;
  bool after = false;
  for (const std::string& l : core::LogTail(200)) {
    // The time stamp takes 10 characters. Shorter lines are left whole, because substr would throw
    // for a start beyond the end.
    const std::string msg = l.size() >= 10 ? l.substr(10) : l;
    // Collecting begins at the mark. If the mark has already dropped out of the tail, the result
    // is empty.
    if (msg == mark) {
      after = true;
      out.clear();
    } else if (after && msg.rfind("UPDATE", 0) == 0) {
      out.push_back(msg);
    }
  }
  return out;
}

// Fills the placeholders of an expected text: $SHA, $BASE and $REC(path). Call it after the run,
// since $REC reads the file from disk at that moment.
std::string Expand(Fix& f, std::string s) {
  auto put = [&](const std::string& key, const std::string& val) {
    // The search starts over after each replacement, so a value must not contain its own key or
    // the loop would not end; a hex digest and the server's address do not.
    for (std::size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), val);
  };
  put("$SHA", test::Sha256Hex(f.list));
  put("$BASE", f.upd.base);
  for (std::size_t at; (at = s.find("$REC(")) != std::string::npos;) {
    const std::size_t end = s.find(')', at);
    // For "$REC(a.bin)" at 0 the bracket closes at 10: 11 characters are replaced, and the name is
    // the 5 characters from position 5. A path holding a closing bracket would be cut short here.
    s.replace(at, end + 1 - at, f.Rec(s.substr(at + 5, end - at - 5)));
  }
  return s;
}

class UpdateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = testing::TempDir() + "updrun_" + std::to_string(getpid()) + "_" + name;
    // The name of a parameterised test holds a slash, which would turn root_ into a nested path.
    // Only the part behind the temporary folder is changed, so that folder's own slashes survive.
    for (char& c : root_)
      if (c == '/' && &c > &root_[testing::TempDir().size()]) c = '_';
    fs::remove_all(root_);
    // The program folder sits one level below root_, so a file written beside it by mistake still
    // lands inside root_, where a test can find it.
    f_.dir = root_ + "/prog/";
    fs::create_directories(f_.dir);
    ASSERT_TRUE(f_.srv.Start());
    f_.upd.folder = f_.dir;
    f_.upd.base = f_.srv.Url("");
    // Stands in for the real wait: the seconds are noted, no time passes, and onSleep gets the
    // wait's number, starting at 1. It runs before the next try, which makes it the place to
    // repair an answer.
    f_.upd.testSleep = [this](double s) {
      f_.sleeps.push_back(s);
      if (f_.onSleep) f_.onSleep(static_cast<int>(f_.sleeps.size()));
    };
    // The list of moves to fail lives outside the fixture, so it is cleared here and again in
    // TearDown; otherwise one test's failures could reach the next.
    plat::FailMoves({});
  }
  void TearDown() override {
    plat::FailMoves({});
    f_.srv.Stop();
    if (!HasFailure()) fs::remove_all(root_);
  }
  std::string Status() {
    // The status is a plain string shared with the updater, so it is read under the updater's
    // mutex, unlike the atomic state.
    std::lock_guard<std::mutex> lock(f_.upd.mutex);
    return f_.upd.status;
  }

  std::string root_;
  Fix f_;
};

// One case of the table. In these rows state 3 means nothing was changed and the status is empty,
// 4 means at least one file was replaced, even if another failed, and 5 means the run was refused
// or ended with failures and no file replaced.
struct Row {
  const char* name;
  std::function<void(Fix&)> setup;
  int state;
  std::string status;
  std::vector<std::string> lines;                          // every UPDATE line, in order
  std::string stateFile;                                   // exact text, kNone or kKeep
  std::vector<std::pair<std::string, std::string>> files;  // path -> bytes afterwards, or kNone
  std::vector<double> sleeps = {};
};

// Rows print as their names.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const std::string kOldBytes = "old program bytes";
// 25 bytes against the 17 of kOldBytes. The different size matters: it alone tells the updater
// that the local file is out of date, without a digest.
const std::string kNewBytes = "new program bytes, longer";
const char kDl[] = "a.bin.upd64.dl";
const char kOld[] = "a.bin.upd64.old";
const char kChecked[] = "UPDATE: 1 of 1 files to download (0.0 MB), list signed 2026-01-01";
// $SHA stands for the digest of the list as served, also where the signature file names another
// one; the log reports what was really received.
const char kRefused[] = "UPDATE: REFUSED - the file list is not signed with a known key (sha $SHA)";
const char kRefusedText[] = "Update refused: the file list is not signed by the game's key.";
const char kSomeFailed[] = "Some files could not be updated - the game will try again next time.";
const char kRestart[] = "Update installed - restarting...";

// The common start of many rows: an old program file with mode 0755 and a signed list that offers
// the longer new one. Rows that need a bad answer overwrite the reply for a.bin afterwards.
void OneFile(Fix& f) {
  f.File("a.bin", kOldBytes, 0755);
  f.Serve("2026-01-01", {{"a.bin", kNewBytes}});
}

const Row kRows[] = {
    {"NoAnswer",
     [](Fix& f) { f.File("a.bin", kOldBytes); },
     3,
     "",
     {"UPDATE: no answer from $BASE (HTTP 404) - playing with the files you have"},
     kNone,
     {{"a.bin", kOldBytes}}},
    {"SignatureNotJson",
     [](Fix& f) { f.Raw("not json", "{}"); },
     5,
     "Update check failed (bad signature file).",
     {"UPDATE: bad signature file"},
     kNone,
     {}},
    {"AlgorithmNotEd25519",
     [](Fix& f) { f.Raw("{\"alg\": \"rsa\", \"sha256\": \"" + test::Sha256Hex("{}") + "\"}", "{}"); },
     5,
     "Update check failed (bad signature file).",
     {"UPDATE: bad signature file"},
     kNone,
     {}},
    {"UpToDate",
     [](Fix& f) {
       // The list has to exist before its digest can go into the state file. The matching digest
       // ends the run early, so a.bin keeps its old bytes although the list offers newer ones.
       OneFile(f);
       f.State("index " + test::Sha256Hex(f.list) + "\nsigned 2026-01-01\n");
     },
     3,
     "",
     {"UPDATE: up to date ($SHA"},
     kKeep,
     {{"a.bin", kOldBytes}}},
    {"SignatureWithoutDigestAndNoState",
     [](Fix& f) { f.Raw("{\"alg\": \"ed25519\"}", "{}"); },
     3,
     "",
     {"UPDATE: up to date ()"},
     kNone,
     {}},
    {"ListNotFetched",
     [](Fix& f) {
       // Only the signature file is published, so the request for the list itself gets the 404.
       f.list = "{}";
       HttpReply s;
       s.body = test::SigJson(f.list);
       f.srv.On(test::FilePath("update/OVW_SIGNED_INDEX.sig"), s);
     },
     3,
     "",
     {"UPDATE: index download failed (HTTP 404)"},
     kNone,
     {}},
    {"WrongKey",
     [](Fix& f) {
       f.File("a.bin", kOldBytes);
       const std::string l = test::ListJson("2026-01-01", {{"a.bin", kNewBytes}});
       f.Raw(test::SigJson(l, kOtherSeed), l);
       // The file is on offer too, so a run that ignored the signature would really replace a.bin
       // and fail the row.
       f.Reply("a.bin", kNewBytes);
     },
     5,
     kRefusedText,
     {kRefused},
     kNone,
     {{"a.bin", kOldBytes}}},
    {"RfcTestKeyIsNotBuiltIn",
     [](Fix& f) {
       const std::string l = test::ListJson("2026-01-01", {{"a.bin", kNewBytes}});
       // The explicit length takes the 32 seed bytes without the terminating NUL of the array.
       f.Raw(test::SigJson(l, std::string(kRfcSeed, 32)), l);
     },
     5,
     kRefusedText,
     {kRefused},
     kNone,
     {{"a.bin", kNone}}},
    {"ListChangedAfterSigning",
     [](Fix& f) {
       const std::string l = test::ListJson("2026-01-01", {{"a.bin", kNewBytes}});
       // One blank added after signing is still valid JSON, so only the check against the
       // signature can catch it.
       f.Raw(test::SigJson(l), l + " ");
     },
     5,
     kRefusedText,
     {kRefused},
     kNone,
     {{"a.bin", kNone}}},
    {"DigestNotTheLists",
     [](Fix& f) {
       const std::string l = test::ListJson("2026-01-01", {});
       // Key and signature fit the list here; the digest field is the only part that is wrong.
       f.Raw("{\"alg\": \"ed25519\", \"sha256\": \"" + test::Sha256Hex("other") + "\", \"key\": \"" +
                 test::PublicKeyHex(test::kUpdateSeed) + "\", \"sig\": \"" + test::SignHex(test::kUpdateSeed, l) +
                 "\"}",
             l);
     },
     5,
     kRefusedText,
     {kRefused},
     kNone,
     {}},
    {"SignatureNotHex",
     [](Fix& f) {
       const std::string l = test::ListJson("2026-01-01", {});
       std::string sig = test::SignHex(test::kUpdateSeed, l);
       // A letter that is no hex digit, with the length unchanged, so a length check would not
       // notice it.
       sig[5] = 'g';
       f.Raw("{\"alg\": \"ed25519\", \"sha256\": \"" + test::Sha256Hex(l) + "\", \"key\": \"" +
                 test::PublicKeyHex(test::kUpdateSeed) + "\", \"sig\": \"" + sig + "\"}",
             l);
     },
     5,
     kRefusedText,
     {kRefused},
     kNone,
     {}},
    {"AllZeroKey",
     [](Fix& f) {
       const std::string l = test::ListJson("2026-01-01", {});
       f.Raw("{\"alg\": \"ed25519\", \"sha256\": \"" + test::Sha256Hex(l) + "\", \"key\": \"" + kSha0 +
                 "\", \"sig\": \"" + std::string(128, '0') + "\"}",
             l);
     },
     5,
     kRefusedText,
     {kRefused},
     kNone,
     {}},
    {"ListNotJson",
     [](Fix& f) { f.Raw(test::SigJson("files?"), "files?"); },
     5,
     "Update check failed (bad file list).",
     {},
     kNone,
     {}},
    {"FilesNotAnObject",
     [](Fix& f) {
       // The signature is good, so the run gets as far as reading the list and stops there because
       // files is an array and not an object.
       const std::string l = "{\"signed_utc\": \"2026\", \"files\": []}";
       f.Raw(test::SigJson(l), l);
     },
     5,
     "Update check failed (bad file list).",
     {},
     kNone,
     {}},
    {"RollBack",
     [](Fix& f) {
       OneFile(f);
       // The stored digest differs from the served one, so the run goes on to compare signing
       // times: 2026-02-01 in use against 2026-01-01 offered. The state file must stay as it is,
       // or the next run would forget the later time.
       f.State("index " + kSha0 + "\nsigned 2026-02-01\n");
     },
     5,
     "",
     {"UPDATE: REFUSED - file list signed 2026-01-01 is older than the one in use (2026-02-01)"},
     kKeep,
     {{"a.bin", kOldBytes}}},
    {"SameSigningTimePassesAndNothingToDo",
     [](Fix& f) {
       f.File("a.bin", kNewBytes);
       f.Serve("2026-01-01", {{"a.bin", kNewBytes}});
       // Only an older signing time is refused; an equal one passes. The file already matches, yet
       // the state file is rewritten with the new digest and the file's record.
       f.State("index " + kSha0 + "\nsigned 2026-01-01\n");
     },
     3,
     "",
     {"UPDATE: 0 of 1 files to download (0.0 MB), list signed 2026-01-01", "UPDATE: 0 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}}},
    {"ReplacesAndKeepsTheRecord",
     OneFile,
     4,
     kRestart,
     {kChecked, "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}, {kDl, kNone}, {kOld, kNone}}},
    {"NewFileInNewFolders",
     [](Fix& f) {
       f.Serve("2026-01-01", {{"data/sub/n.txt", "fresh"}});
     },
     4,
     kRestart,
     {kChecked, "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(data/sub/n.txt) data/sub/n.txt\n",
     {{"data/sub/n.txt", "fresh"}}},
    {"PercentEncodedAddress",
     [](Fix& f) {
       f.list = test::ListJson("2026-01-01", {{"a b/\xc3\xbc+%~.txt", "odd"}});
       test::Publish(f.srv, test::SigJson(f.list), f.list);
       // Serve would register the raw name. The updater asks for the encoded one, with the blank
       // as %20 and the slash kept, while the file on disk and its record keep the raw name.
       f.Reply("a%20b/%C3%BC%2B%25~.txt", "odd");
     },
     4,
     kRestart,
     {kChecked, "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a b/\xc3\xbc+%~.txt) a b/\xc3\xbc+%~.txt\n",
     {{"a b/\xc3\xbc+%~.txt", "odd"}}},
    {"SixNotFoundsGiveUp",
     [](Fix& f) {
       // Nothing is served for a.bin, so all six tries end in 404, each followed by a wait, the
       // last included. The index is then stored as "-", which equals no digest, so the next run
       // does not stop at "up to date".
       f.File("a.bin", kOldBytes);
       f.list = test::ListJson("2026-01-01", {{"a.bin", kNewBytes}});
       test::Publish(f.srv, test::SigJson(f.list), f.list);
     },
     5,
     kSomeFailed,
     {kChecked, "UPDATE: a.bin try 1 failed (HTTP 404)", "UPDATE: a.bin try 2 failed (HTTP 404)",
      "UPDATE: a.bin try 3 failed (HTTP 404)", "UPDATE: a.bin try 4 failed (HTTP 404)",
      "UPDATE: a.bin try 5 failed (HTTP 404)", "UPDATE: a.bin try 6 failed (HTTP 404)",
      "UPDATE: 0 files updated, 1 failed"},
     "index -\nsigned 2026-01-01\n",
     {{"a.bin", kOldBytes}, {kDl, kNone}},
     {1.5, 1.5, 1.5, 1.5, 1.5, 1.5}},
    {"TooManyRequestsWaitsLonger",
     [](Fix& f) {
       OneFile(f);
       HttpReply busy;
       busy.status = 429;
       // Replaces the good answer OneFile registered. After a 429 the wait is 30 seconds instead
       // of 1.5.
       f.srv.On(test::FilePath("a.bin"), busy);
       f.onSleep = [&f](int) { f.Reply("a.bin", kNewBytes); };
     },
     4,
     kRestart,
     {kChecked, "UPDATE: a.bin try 1 failed (HTTP 429)", "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}},
     {30}},
    {"BodyLargerThanListed",
     [](Fix& f) {
       OneFile(f);
       // 100025 bytes where the list says 25. The try counts as a failed transfer and logs HTTP 0,
       // not the 200 the server sent.
       f.Reply("a.bin", kNewBytes + std::string(100000, 'x'));
       f.onSleep = [&f](int) { f.Reply("a.bin", kNewBytes); };
     },
     4,
     kRestart,
     {kChecked, "UPDATE: a.bin try 1 failed (HTTP 0)", "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}},
     {1.5}},
    {"LargerBodyWithoutLength",
     [](Fix& f) {
       OneFile(f);
       HttpReply r;
       r.body = kNewBytes + std::string(100000, 'x');
       // Without an announced length the excess shows only while the body arrives, so the limit
       // has to hold during reading as well.
       r.length = false;
       f.srv.On(test::FilePath("a.bin"), r);
       f.onSleep = [&f](int) { f.Reply("a.bin", kNewBytes); };
     },
     4,
     kRestart,
     {kChecked, "UPDATE: a.bin try 1 failed (HTTP 0)", "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}},
     {1.5}},
    {"WrongDigestLogs200",
     [](Fix& f) {
       OneFile(f);
       // The size is right and only the bytes differ, so the transfer completes and the digest
       // check rejects it; that is why the log says 200 and not 0.
       f.Reply("a.bin", std::string(kNewBytes.size(), 'z'));
       f.onSleep = [&f](int) { f.Reply("a.bin", kNewBytes); };
     },
     4,
     kRestart,
     {kChecked, "UPDATE: a.bin try 1 failed (HTTP 200)", "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}},
     {1.5}},
    {"CutBodyThenGoodTry",
     [](Fix& f) {
       OneFile(f);
       HttpReply r;
       r.body = kNewBytes;
       // The body ends early, so the try must fail and none of it may reach a.bin.
       r.cut = 5;
       f.srv.On(test::FilePath("a.bin"), r);
       f.onSleep = [&f](int) { f.Reply("a.bin", kNewBytes); };
     },
     4,
     kRestart,
     {kChecked, "UPDATE: a.bin try 1 failed (HTTP 0)", "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}},
     {1.5}},
    {"DirectoryTargetIsLeftAlone",
     [](Fix& f) {
       // A folder stands where the file should go. The download succeeds and only the replacement
       // fails, which is not tried again: the row expects no waits. The folder is not moved aside
       // either.
       f.File("a.bin/inside.txt", "keep me");
       f.list = test::ListJson("2026-01-01", {{"a.bin", kNewBytes}});
       test::Publish(f.srv, test::SigJson(f.list), f.list);
       f.Reply("a.bin", kNewBytes);
     },
     5,
     kSomeFailed,
     {kChecked, "UPDATE: could not replace a.bin (21)", "UPDATE: 0 files updated, 1 failed"},
     "index -\nsigned 2026-01-01\n",
     {{"a.bin/inside.txt", "keep me"}, {kDl, kNone}, {kOld, kNone}}},
    {"FirstMoveFailsGoesAside",
     [](Fix& f) {
       OneFile(f);
       // Move 1, the new file over the old one, fails. The old file is then moved aside and the
       // new one takes its place, so the aside copy remains after the run.
       plat::FailMoves({1});
     },
     4,
     kRestart,
     {kChecked, "UPDATE: 1 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {{"a.bin", kNewBytes}, {kOld, kOldBytes}, {kDl, kNone}}},
    {"BothMovesFailPutsTheOldFileBack",
     [](Fix& f) {
       OneFile(f);
       // Move 1 fails, move 2 puts the old file aside, move 3 fails to bring in the new one, and a
       // further move puts the old file back. Without that last step the program file would be
       // missing.
       plat::FailMoves({1, 3});
     },
     5,
     kSomeFailed,
     {kChecked, "UPDATE: could not replace a.bin (16)", "UPDATE: 0 files updated, 1 failed"},
     "index -\nsigned 2026-01-01\n",
     {{"a.bin", kOldBytes}, {kOld, kNone}, {kDl, kNone}}},
    {"OneReplacedOneFailed",
     [](Fix& f) {
       f.list = test::ListJson("2026-01-01", {{"a.bin", kNewBytes}, {"b.bin", "bee"}});
       test::Publish(f.srv, test::SigJson(f.list), f.list);
       // Only b.bin is served. One success is enough for state 4, but the index stays "-" and only
       // b.bin gets a record, so a.bin is tried again next time.
       f.Reply("b.bin", "bee");
     },
     4,
     kSomeFailed,
     {"UPDATE: 2 of 2 files to download (0.0 MB), list signed 2026-01-01", "UPDATE: a.bin try 1 failed (HTTP 404)",
      "UPDATE: a.bin try 2 failed (HTTP 404)", "UPDATE: a.bin try 3 failed (HTTP 404)",
      "UPDATE: a.bin try 4 failed (HTTP 404)", "UPDATE: a.bin try 5 failed (HTTP 404)",
      "UPDATE: a.bin try 6 failed (HTTP 404)", "UPDATE: 1 files updated, 1 failed"},
     "index -\nsigned 2026-01-01\nf $REC(b.bin) b.bin\n",
     {{"a.bin", kNone}, {"b.bin", "bee"}},
     {1.5, 1.5, 1.5, 1.5, 1.5, 1.5}},
    {"StateFileBlockedByAFolder",
     [](Fix& f) {
       OneFile(f);
       f.State("index " + kSha0 + "\nsigned 2025\n");
       // A folder that is not empty occupies the temporary name, so the new state cannot be
       // written. The old state file stays whole, and the files already replaced still count as a
       // success.
       fs::create_directories(f.dir + "update64_state.txt.tmp/x");
     },
     4,
     kRestart,
     {kChecked, "UPDATE: could not write the state file", "UPDATE: 1 files updated, 0 failed"},
     kKeep,
     {{"a.bin", kNewBytes}, {"update64_state.txt.tmp/x", ""}}},
    {"StaleCacheLinesDropped",
     [](Fix& f) {
       f.File("a.bin", kNewBytes);
       f.Serve("2026-01-01", {{"a.bin", kNewBytes}});
       // gone.txt is not in the list, so its record is not carried over. The stored time "2025"
       // also shows that times of different length can be compared.
       f.State("index " + kSha0 + "\nsigned 2025\nf 1:2 " + kSha0 + " gone.txt\n");
     },
     3,
     "",
     {"UPDATE: 0 of 1 files to download (0.0 MB), list signed 2026-01-01", "UPDATE: 0 files updated, 0 failed"},
     "index $SHA\nsigned 2026-01-01\nf $REC(a.bin) a.bin\n",
     {}},
};

class UpdateRunRows : public UpdateRun, public ::testing::WithParamInterface<Row> {};

TEST_P(UpdateRunRows, EndsAsListed) {
  const Row& row = GetParam();
  row.setup(f_);
  const std::vector<std::string> lines = RunAndCollect(f_);
  EXPECT_EQ(f_.upd.state.load(), row.state);
  EXPECT_EQ(Status(), row.status);
  std::vector<std::string> want;
  // Expanded only now, because $REC needs the file the run has just written.
  for (const std::string& l : row.lines) want.push_back(Expand(f_, l));
  // The log line shows just the first 12 digits of the digest, which $SHA cannot express, so this
  // row is compared here and its own entry in lines is not used.
  if (row.name == std::string("UpToDate")) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "UPDATE: up to date (" + test::Sha256Hex(f_.list).substr(0, 12) + ")");
  } else {
    EXPECT_EQ(lines, want);
  }
  const std::string statePath = f_.dir + "update64_state.txt";
  if (row.stateFile == kNone) {
    EXPECT_FALSE(fs::exists(statePath));
  } else if (row.stateFile == kKeep) {
    EXPECT_EQ(test::ReadFile(statePath), f_.stateText);
  } else {
    EXPECT_EQ(test::ReadFile(statePath), Expand(f_, row.stateFile));
  }
  for (const auto& [rel, bytes] : row.files) {
    if (bytes == kNone) {
      // symlink_status makes a dangling link count as a leftover too.
      EXPECT_FALSE(fs::exists(fs::symlink_status(f_.dir + rel))) << rel;
    } else {
      EXPECT_EQ(test::ReadFile(f_.dir + rel), bytes) << rel;
    }
  }
  // Exact comparison is fine for these doubles, since 1.5 and 30 have exact binary forms.
  EXPECT_EQ(f_.sleeps, row.sleeps);
  // No temporary state file may remain; a folder of that name is allowed because one row puts it
  // there.
  EXPECT_FALSE(fs::exists(f_.dir + "update64_state.txt.tmp") && fs::is_regular_file(f_.dir + "update64_state.txt.tmp"));
  // Failed tries must not push the progress beyond the total, not even when a body was far larger
  // than listed.
  EXPECT_LE(f_.upd.bytesDone.load(), f_.upd.bytesTotal.load());
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateRunRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// Bad entries are skipped one by one and nothing is written outside the program folder.
TEST_F(UpdateRun, BadEntriesAreSkipped) {
  const char* bad[] = {"",       "/abs", "a\\\\b", "c:d",      "a//b",  "a/",         ".",      "..",
                       "a/../b", "./a",  "a/.",    "x\\u0000", "a\\nb", "del\\u007f", "tab\\tx"};
  std::string files;
  // Each of these paths gets a valid size and digest, so the path can be the only reason to skip
  // it.
  for (const char* p : bad) files += "\"" + std::string(p) + "\": [3, \"" + test::Sha256Hex("abc") + "\"], ";
  files += "\"nan\": [NaN, \"" + test::Sha256Hex("abc") + "\"], \"half\": [1.5, \"" + test::Sha256Hex("abc") +
           "\"], \"huge\": [1e300, \"" + test::Sha256Hex("abc") + "\"], \"inf\": [1e400, \"" + test::Sha256Hex("abc") +
           "\"], \"neg\": [-1, \"" + test::Sha256Hex("abc") +
           "\"], \"short\": [3, \"abc\"], \"nosha\": [3], \"text\": [\"3\", \"" + test::Sha256Hex("abc") + "\"], ";
  // The one good entry: dots that are only part of a name are allowed.
  files += "\"..a/.b/c..d\": [3, \"" + test::Sha256Hex("abc") + "\"]";
  f_.list = "{\"signed_utc\": \"2026\", \"files\": {" + files + "}}";
  test::Publish(f_.srv, test::SigJson(f_.list), f_.list);
  f_.Reply("..a/.b/c..d", "abc");
  // Places where a loosely handled bad entry might be looked for. They all answer with matching
  // bytes, so a wrong download would succeed and show up in the folder listing below.
  for (const char* p :
       {"x", "a", "b", "abs", "d", "del", "nan", "half", "huge", "inf", "neg", "short", "nosha", "text"})
    f_.Reply(p, "abc");
  const std::vector<std::string> lines = RunAndCollect(f_);
  // 15 bad paths plus the 8 entries with a bad size or digest make 23. With the count line and the
  // closing line the log holds 25.
  const std::size_t bad_n = sizeof bad / sizeof *bad + 8;
  ASSERT_EQ(lines.size(), bad_n + 2);
  for (std::size_t i = 0; i < bad_n; ++i) EXPECT_EQ(lines[i], "UPDATE: skipped a bad entry") << i;
  EXPECT_EQ(lines[bad_n],
            "UPDATE: 1 of " + std::to_string(bad_n + 1) + " files to download (0.0 MB), list signed 2026");
  EXPECT_EQ(f_.upd.state.load(), 4);
  EXPECT_EQ(f_.upd.bytesTotal.load(), 3);
  EXPECT_EQ(test::ReadFile(f_.dir + "..a/.b/c..d"), "abc");
  // Only the good file and the state file were made.
  std::vector<std::string> made;
  // Starts at root_ and not at the program folder, so files that escaped one level up would be
  // listed as well.
  for (const auto& e : fs::recursive_directory_iterator(root_))
    if (!e.is_directory()) made.push_back(fs::relative(e.path(), root_).string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"prog/..a/.b/c..d", "prog/update64_state.txt"}));
}

// A trickled signature file ends at its deadline with "no answer".
TEST_F(UpdateRun, TrickledSignatureFileEndsAtItsDeadline) {
  HttpReply r;
  // 2002 bytes, one every 100 ms, would take about 200 seconds. The blanks keep the text valid
  // JSON, so only the time can end the request.
  r.body = std::string(2000, ' ') + "{}";
  r.piece = 1;
  r.pauseMs = 100;
  f_.srv.On(test::FilePath("update/OVW_SIGNED_INDEX.sig"), r);
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<std::string> lines = RunAndCollect(f_);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(f_.upd.state.load(), 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"UPDATE: no answer from " + f_.upd.base +
                                             " (HTTP 0) - playing with the files you have"}));
  // The lower bound shows that the request was given time, the upper one that it ended long before
  // the whole body could arrive.
  EXPECT_GE(secs, 3.5);
  EXPECT_LT(secs, 30);
}

// A trickled file falls under the speed floor: a failed try, then a good one.
TEST_F(UpdateRun, TrickledFileFailsItsTry) {
  // Set before the run and removed right after it, ahead of the ASSERT that could leave the test
  // early; the variable belongs to the whole process.
  setenv("OVRN_TEST_HTTP_FLOOR_MS", "1000", 1);
  OneFile(f_);
  HttpReply r;
  r.body = kNewBytes;
  r.piece = 1;
  // 25 bytes at 400 ms each take about 10 seconds, far longer than the window of 1000 ms set
  // above.
  r.pauseMs = 400;
  f_.srv.On(test::FilePath("a.bin"), r);
  f_.onSleep = [this](int) { f_.Reply("a.bin", kNewBytes); };
  const std::vector<std::string> lines = RunAndCollect(f_);
  unsetenv("OVRN_TEST_HTTP_FLOOR_MS");
  EXPECT_EQ(f_.upd.state.load(), 4);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "UPDATE: a.bin try 1 failed (HTTP 0)");
  EXPECT_EQ(test::ReadFile(f_.dir + "a.bin"), kNewBytes);
}

// Unchanged files are known by their record: a warm cache hashes nothing.
TEST_F(UpdateRun, WarmCacheHashesNothing) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 5; ++i) {
    // Sizes 1000 to 1004 and a different letter each, so no two files share a size or a digest.
    files.push_back({"f" + std::to_string(i), std::string(1000 + i, 'a' + i)});
    f_.File(files.back().first, files.back().second);
  }
  f_.Serve("2026-01-01", files);
  RunAndCollect(f_);
  EXPECT_EQ(f_.upd.state.load(), 3);
  EXPECT_EQ(f_.upd.testHashes.load(), 5);  // cold: each file once

  // The new date changes the list's digest. With the old one the run would stop at "up to date"
  // and never consult the records.
  f_.Serve("2026-01-02", files);  // a new list of the same files
  // The counter adds up over runs, so it is cleared to count the second one alone.
  f_.upd.testHashes = 0;
  const std::vector<std::string> lines = RunAndCollect(f_);
  EXPECT_EQ(f_.upd.state.load(), 3);
  EXPECT_EQ(f_.upd.testHashes.load(), 0);
  EXPECT_EQ(lines.front(), "UPDATE: 0 of 5 files to download (0.0 MB), list signed 2026-01-02");
}

// A signing time holding line breaks cannot add lines to the state file: its control bytes are dropped.
TEST_F(UpdateRun, SigningTimeStaysOneLineOfTheStateFile) {
  // Written as real lines these would count: the reader takes the last index line, and the f line
  // would become a record for evil.
  const std::string forged = "index " + std::string(64, 'a') + "\nf 1:1 " + std::string(64, 'b') + " evil";
  f_.Serve("2026\r\n" + forged + "\x1b", {{"a.txt", "abc"}});
  const std::vector<std::string> lines = RunAndCollect(f_);
  EXPECT_EQ(f_.upd.state.load(), 4);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "UPDATE: 1 of 1 files to download (0.0 MB), list signed 2026index " + std::string(64, 'a') +
                               "f 1:1 " + std::string(64, 'b') + " evil");
  const std::string state = test::ReadFile(f_.dir + "update64_state.txt");
  // The state file keeps exactly three lines, with the forged text harmlessly inside the signed
  // one.
  EXPECT_EQ(state, "index " + test::Sha256Hex(f_.list) + "\nsigned 2026index " + std::string(64, 'a') + "f 1:1 " +
                       std::string(64, 'b') + " evil\nf " + f_.Rec("a.txt") + " a.txt\n");
}

// A local file of another size is downloaded without being hashed; only the download is.
TEST_F(UpdateRun, OtherSizeIsNotHashed) {
  OneFile(f_);
  RunAndCollect(f_);
  EXPECT_EQ(f_.upd.state.load(), 4);
  // The local 17 bytes cannot match the listed 25, so the size settles it; the one digest counted
  // is that of the download.
  EXPECT_EQ(f_.upd.testHashes.load(), 1);
}

// The new file keeps the permission bits of the one it replaced.
TEST_F(UpdateRun, ReplacedFileKeepsItsPermissionBits) {
  OneFile(f_);  // 0755
  RunAndCollect(f_);
  struct stat st {};
  ASSERT_EQ(::stat((f_.dir + "a.bin").c_str(), &st), 0);
  // The mask includes the set-id and sticky bits, so a stray one of those would fail the test too.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// The aside file of a run whose first move failed is removed by the next Start.
TEST_F(UpdateRun, AsideFileRemovedByTheNextStart) {
  OneFile(f_);
  plat::FailMoves({1});
  RunAndCollect(f_);
  // Cleared first, so that the clean-up of the next Start works with moves that succeed.
  plat::FailMoves({});
  ASSERT_TRUE(fs::exists(f_.dir + kOld));
  // The fixture sets folder and base directly, but Start needs an address file. Nothing listens at
  // this port, so the second run changes no files and what disappears was removed by the clean-up.
  test::WriteFile(f_.dir + "update64.txt", "http://127.0.0.1:1\n");
  core::Updater next;
  ASSERT_TRUE(next.Start(f_.dir));
  next.Join();
  EXPECT_FALSE(fs::exists(f_.dir + kOld));
  // a.bin exists, so the aside copy is removed and not put back over the new file.
  EXPECT_EQ(test::ReadFile(f_.dir + "a.bin"), kNewBytes);
}

// The progress counters: bytes done reach the total after a run with a failure.
TEST_F(UpdateRun, GivenUpFileCountsItsListedSize) {
  f_.list = test::ListJson("2026-01-01", {{"a.bin", std::string(5000, 'q')}});
  test::Publish(f_.srv, test::SigJson(f_.list), f_.list);
  RunAndCollect(f_);
  EXPECT_EQ(f_.upd.bytesTotal.load(), 5000);
  // Nothing is served, so not one byte of a.bin arrives. Its listed 5000 are still added when it
  // is given up; otherwise the progress would stop short of the end.
  EXPECT_EQ(f_.upd.bytesDone.load(), 5000);
}

}  // namespace

#endif  // OVRN_TEST_SETTINGS
