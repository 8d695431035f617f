/*
 * Fetches from small local servers with plat::Get and checks its results together: the return
 * value, the bytes that reach the text or file, and the progress counter. The return value is the
 * HTTP status, 0 when the fetch fails, or -1 when the file cannot be written. The fixture starts a
 * new server for each test; the test registers a reply under a path and then fetches it. Limits
 * are shortened through environment variables set once before the first test. Tests that need
 * those settings ask TestSettings() first, because other builds keep the long limits.
 */
#include "platform/Http.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/HttpServer.h"

namespace {

using Steady = std::chrono::steady_clock;
using test::HttpReply;

// The shortened bounds of these tests (test-only settings): 60 s in the program.
constexpr int kReceiveMs = 3000;
// The "steady flow" row has to last longer than this window, or it would not show that a flow
// above the floor survives one.
constexpr int kFloorMs = 3000;

long MsSince(Steady::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count());
}

// The i / 251 term shifts the sequence, so it does not simply repeat every 26 bytes and a lost or
// doubled chunk shows up. Byte 251 is 'q' where the plain sequence would give 'p'. A shorter
// pattern is the beginning of a longer one, which the byte-limit rows rely on.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// A file that records the size of every write it is given.
struct Recorder {
  std::string bytes;
  std::vector<std::size_t> writes;
  FILE* f = nullptr;
  // The stream keeps this object's address as its cookie, so a Recorder must not be copied or
  // moved while the stream is open.
  Recorder() {
    cookie_io_functions_t io{};
    io.write = [](void* c, const char* p, std::size_t n) -> ssize_t {
      auto* r = static_cast<Recorder*>(c);
      r->bytes.append(p, n);
      r->writes.push_back(n);
      // Reports the whole write as done, so stdio neither retries nor sets an error.
      return static_cast<ssize_t>(n);
    };
    f = fopencookie(this, "w", io);
    // Without buffering, each write by Get reaches the callback at once and with its own size.
    // With a buffer, the sizes would be those of stdio, and bytes would be missing until a flush.
    if (f) setvbuf(f, nullptr, _IONBF, 0);
  }
  ~Recorder() {
    if (f) fclose(f);
  }
};

class HttpTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    plat::HttpStartup();
    setenv("OVRN_TEST_HTTP_RECEIVE_MS", std::to_string(kReceiveMs).c_str(), 1);
    setenv("OVRN_TEST_HTTP_FLOOR_MS", std::to_string(kFloorMs).c_str(), 1);
    // A CA file left in the environment from outside would change which certificates are accepted.
    unsetenv("OVRN_TEST_CAFILE");
  }
  // A failed assertion here keeps the test body from running without a server.
  void SetUp() override { ASSERT_TRUE(server.Start()); }

  test::HttpServer server;
};

bool TestSettings() {
#ifdef OVRN_TEST_SETTINGS
  return true;
#else
  return false;
#endif
}

enum Dest { kText, kFile, kNowhere };

struct Row {
  std::string name;
  HttpReply reply;
  Dest dest;
  int want;
  std::string stored;  // what the destination must hold afterwards
  // 0 means no limit.
  std::uint64_t maxBytes = 0;
};

HttpReply Reply(int status, std::string body) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const std::string small = "hello, updater";
  const std::string big = Pattern(200000);
  rows.push_back({"200 into text", Reply(200, small), kText, 200, small});
  rows.push_back({"200 into file", Reply(200, Pattern(3000)), kFile, 200, Pattern(3000)});
  rows.push_back({"200 dropped", Reply(200, small), kNowhere, 200, ""});
  rows.push_back({"404 into text", Reply(404, "missing"), kText, 404, ""});
  rows.push_back({"404 into file", Reply(404, "missing"), kFile, 404, ""});
  rows.push_back({"429 into text", Reply(429, "slow down"), kText, 429, ""});
  rows.push_back({"429 into file", Reply(429, "slow down"), kFile, 429, ""});
  rows.push_back({"404 with a big body", Reply(404, big), kText, 404, ""});
  rows.push_back({"empty 200", Reply(200, ""), kText, 200, ""});
  {
    HttpReply r = Reply(302, "moved");
    r.headers = "Location: /elsewhere\r\n";
    rows.push_back({"302 is not followed", r, kText, 302, ""});
  }
  {
    HttpReply r = Reply(200, big);
    r.announce = 300000;
    // 300,000 bytes are announced and the connection ends after 120,000: the result is 0, but what
    // had arrived stays in the file.
    r.cut = 120000;
    rows.push_back({"body cut short", r, kFile, 0, big.substr(0, 120000)});
  }
  {
    HttpReply r = Reply(200, "0123456789abcdefghij");
    // Only the ten announced bytes belong to the body; the other ten must not reach the text.
    r.announce = 10;
    rows.push_back({"more than announced", r, kText, 200, "0123456789"});
  }
  {
    HttpReply r = Reply(200, Pattern(5000));
    r.length = false;
    rows.push_back({"no Content-Length: the close ends it", r, kText, 200, Pattern(5000)});
  }
  {
    HttpReply r = Reply(200, Pattern(5000));
    // The announced length alone breaks the limit, so the fetch fails before a single byte is
    // stored.
    rows.push_back({"announced beyond the byte limit", r, kText, 0, "", 4000});
    rows.push_back({"exactly the byte limit", r, kText, 200, Pattern(5000), 5000});
    // The rows above hold their own copies of r, so changing it here affects only the rows that
    // follow. Without a length the limit is noticed while reading: four pieces of 1,000 are kept
    // and the fifth makes the fetch fail.
    r.length = false;
    r.piece = 1000;
    r.pauseMs = 10;
    rows.push_back({"streamed past the byte limit", r, kText, 0, Pattern(4000), 4000});
    // Two pieces make 3,000 bytes, and the third gives only its first 1,000.
    r.piece = 1500;  // the limit falls inside a piece: the part that fits is kept, however the bytes were split
    rows.push_back({"limit inside a streamed piece", r, kFile, 0, Pattern(4000), 4000});
  }
  {
    HttpReply r = Reply(200, Pattern(16000));
    r.piece = 800;
    r.pauseMs = 200;  // 4 KB/s for 4 s: above the floor over more than one window
    rows.push_back({"steady flow above the floor", r, kFile, 200, Pattern(16000)});
  }
  return rows;
}

TEST_F(HttpTest, TableOfAnswers) {
  int n = 0;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    const std::string path = "/r" + std::to_string(n++);
    server.On(path, row.reply);
    // The text and the counter start with a value, so the checks show that Get appends and adds
    // rather than overwrites.
    std::string text = "keep:";
    Recorder file;
    ASSERT_NE(file.f, nullptr);
    std::atomic<double> counter{5.0};
    plat::GetLimits lim;
    lim.maxBytes = row.maxBytes;
    const int got = plat::Get(server.Url(path), row.dest == kText ? &text : nullptr,
                              row.dest == kFile ? file.f : nullptr, &counter, lim);
    EXPECT_EQ(got, row.want);
    if (row.dest == kText) {
      EXPECT_EQ(text, "keep:" + row.stored);
    } else {
      EXPECT_EQ(text, "keep:");
    }
    EXPECT_EQ(file.bytes, row.dest == kFile ? row.stored : "");
    // The counter follows the bytes taken from the body, also for a fetch that fails half-way. A
    // dropped 200 body counts in full though nothing is stored; the body of an error status does
    // not count.
    const double added = row.dest == kNowhere && row.want == 200 ? row.reply.body.size() : row.stored.size();
    EXPECT_EQ(counter.load(), 5.0 + added);
  }
  EXPECT_EQ(static_cast<int>(server.Requests().size()), n) << "one request per fetch, no redirect followed";
}

TEST_F(HttpTest, BigBodyArrivesInSeveralChunksOfAtMost64KiB) {
  HttpReply r = Reply(200, Pattern(200000));
  r.piece = 5000;
  r.pauseMs = 5;
  server.On("/big", r);
  Recorder file;
  std::atomic<double> counter{0};
  ASSERT_EQ(plat::Get(server.Url("/big"), nullptr, file.f, &counter), 200);
  EXPECT_EQ(file.bytes, r.body);
  EXPECT_EQ(counter.load(), 200000.0);
  // 200,000 bytes in pieces of at most 65,536 need at least four writes; the 300,000 below need
  // five.
  EXPECT_GE(file.writes.size(), 4u);
  for (std::size_t w : file.writes) EXPECT_LE(w, 65536u);

  // Sent at once, the reads still come in pieces of at most 64 KiB.
  server.On("/once", Reply(200, Pattern(300000)));
  Recorder once;
  ASSERT_EQ(plat::Get(server.Url("/once"), nullptr, once.f, nullptr), 200);
  EXPECT_EQ(once.bytes.size(), 300000u);
  EXPECT_GE(once.writes.size(), 5u);
  for (std::size_t w : once.writes) EXPECT_LE(w, 65536u);
}

TEST_F(HttpTest, SendsTheUserAgentAndAPlainGet) {
  server.On("/who?x=1", Reply(200, "ok"));
  std::string text;
  ASSERT_EQ(plat::Get(server.Url("/who?x=1"), &text, nullptr, nullptr), 200);
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].line, "GET /who?x=1 HTTP/1.1");
  EXPECT_EQ(reqs[0].agent, "OVRN64-Updater/1.0");
  EXPECT_EQ(reqs[0].head.find("Accept-Encoding"), std::string::npos) << "bodies are taken as sent";
}

// Every flush to /dev/full fails for lack of space. 100 bytes fit into the stdio buffer, so that
// error appears only if Get flushes before it returns; 200,000 bytes fail while the body is still
// arriving.
TEST_F(HttpTest, WriteToAFullDeviceGivesMinusOne) {
  for (std::size_t n : {std::size_t{100}, std::size_t{200000}}) {
    server.On("/full" + std::to_string(n), Reply(200, Pattern(n)));
    FILE* f = fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(plat::Get(server.Url("/full" + std::to_string(n)), nullptr, f, nullptr), -1) << n;
    fclose(f);
  }
}

TEST_F(HttpTest, PortNobodyListensOnGivesZeroAtOnce) {
  int port = 0;
  {
    // Opened only to learn a free port. The listener closes at the end of the block, so the
    // connection below is refused.
    test::Listener l;
    ASSERT_TRUE(l.Open());
    port = l.Port();
  }
  const Steady::time_point t0 = Steady::now();
  std::string text;
  EXPECT_EQ(plat::Get("http://127.0.0.1:" + std::to_string(port) + "/x", &text, nullptr, nullptr), 0);
  EXPECT_LT(MsSince(t0), 5000);
}

TEST_F(HttpTest, AddressesThatDoNotSplitGiveZero) {
  // Sizes at the limits: a host of 255 characters gets one more below and must fail, while a path
  // of 2,047 is accepted and 2,048 is not. The query counts as part of the path.
  const std::string host255(255, 'h');
  const std::string path2047 = "/" + std::string(2046, 'p');
  server.On(path2047, Reply(200, "long path"));
  std::string text;
  EXPECT_EQ(plat::Get(server.Url(path2047), &text, nullptr, nullptr), 200);
  EXPECT_EQ(text, "long path");

  const Steady::time_point t0 = Steady::now();
  for (const std::string& url :
       {"http://" + host255 + "h/x", server.Url(path2047 + "p"), server.Url("/p?" + std::string(2046, 'q')),
        std::string("ftp://127.0.0.1/x"), std::string("127.0.0.1/x"), std::string("http://"), std::string("")}) {
    // The successful fetch above left its body in the text, and Get only appends.
    text.clear();
    EXPECT_EQ(plat::Get(url, &text, nullptr, nullptr), 0) << url.substr(0, 40);
    EXPECT_EQ(text, "");
  }
  EXPECT_LT(MsSince(t0), 5000);
  EXPECT_EQ(server.Requests().size(), 1u) << "only the 2,047-character path was asked for";
}

TEST_F(HttpTest, ListenerThatNeverAnswersGivesZeroAfterTheReceiveLimit) {
  if (!TestSettings()) GTEST_SKIP() << "needs the test-only settings to shorten the 60 s limit";
  HttpReply r;
  r.silent = true;
  server.On("/quiet", r);
  std::string text;
  const Steady::time_point t0 = Steady::now();
  EXPECT_EQ(plat::Get(server.Url("/quiet"), &text, nullptr, nullptr), 0);
  EXPECT_GE(MsSince(t0), kReceiveMs - 100);
  // The upper bound leaves room for a slow machine yet stays under 60 s, so it also shows that the
  // shortened limit was in force.
  EXPECT_LT(MsSince(t0), kReceiveMs + 30000);
}

// The whole body would take over ten minutes at this rate. A piece arrives every 100 ms, so the
// receive limit never runs out and only the floor can end the fetch.
TEST_F(HttpTest, TrickleUnderTheFloorGivesZero) {
  if (!TestSettings()) GTEST_SKIP() << "needs the test-only settings to shorten the 60 s window";
  HttpReply r = Reply(200, Pattern(100000));
  r.piece = 16;
  r.pauseMs = 100;  // 160 bytes a second, a byte well within every receive limit
  server.On("/trickle", r);
  std::string text;
  const Steady::time_point t0 = Steady::now();
  EXPECT_EQ(plat::Get(server.Url("/trickle"), &text, nullptr, nullptr), 0);
  EXPECT_GE(MsSince(t0), kFloorMs - 100);
  EXPECT_LT(MsSince(t0), kFloorMs + 30000);
  EXPECT_LT(text.size(), 100000u);
}

// The deadline is an argument of Get, so this test needs no test-only setting. The upper bound of
// 4 s lies below the 5 s of the full body, which proves that the fetch was broken off.
TEST_F(HttpTest, PassedDeadlineGivesZero) {
  HttpReply r = Reply(200, Pattern(100000));
  r.piece = 1000;
  r.pauseMs = 50;  // about 5 s in all
  server.On("/slow", r);
  std::string text;
  plat::GetLimits lim;
  Steady::time_point t0 = Steady::now();
  lim.deadline = t0 + std::chrono::milliseconds(800);
  EXPECT_EQ(plat::Get(server.Url("/slow"), &text, nullptr, nullptr, lim), 0);
  EXPECT_GE(MsSince(t0), 700);
  EXPECT_LT(MsSince(t0), 4000);

  // A deadline already past asks nothing at all.
  const int before = server.Connections();
  lim.deadline = Steady::now() - std::chrono::milliseconds(1);
  t0 = Steady::now();
  EXPECT_EQ(plat::Get(server.Url("/slow"), &text, nullptr, nullptr, lim), 0);
  EXPECT_LT(MsSince(t0), 1000);
  // The count includes connections without a request, so not even a connection may have been
  // opened.
  EXPECT_EQ(server.Connections(), before);
}

// Global because a signal handler cannot capture anything, and atomic because the signal may
// arrive on any thread.
std::atomic<int> g_pipes{0};

TEST_F(HttpTest, ServerClosingMidRequestRaisesNoSignal) {
  test::HttpCerts certs;
  ASSERT_TRUE(test::MakeHttpCerts(certs));
  test::HttpServer tls;
  ASSERT_TRUE(tls.Start(certs.cert, certs.key));
  // Without the setting the TLS fetches fail at the certificate check, which gives 0 as well, so
  // the expectations hold in both builds.
  if (TestSettings()) setenv("OVRN_TEST_CAFILE", certs.ca.c_str(), 1);

  struct sigaction sa {
  }, old{};
  sa.sa_handler = [](int) { ++g_pipes; };
  sigemptyset(&sa.sa_mask);
  // A counting handler replaces the default action, which would end the whole test program. The
  // old action is put back after the loop.
  ASSERT_EQ(sigaction(SIGPIPE, &sa, &old), 0);
  HttpReply r;
  r.hangUp = true;
  server.On("/gone", r);
  tls.On("/gone", r);
  HttpReply cut = Reply(200, Pattern(100000));
  // The connection ends after 1,000 of 100,000 bytes, so the close comes in the middle of a body
  // rather than before the answer.
  cut.cut = 1000;
  tls.On("/cut", cut);
  for (int i = 0; i < 5; ++i) {
    std::string text;
    EXPECT_EQ(plat::Get(server.Url("/gone"), &text, nullptr, nullptr), 0);
    EXPECT_EQ(plat::Get(tls.Url("/gone"), &text, nullptr, nullptr), 0);
    EXPECT_EQ(plat::Get(tls.Url("/cut"), &text, nullptr, nullptr), 0);
  }
  sigaction(SIGPIPE, &old, nullptr);
  unsetenv("OVRN_TEST_CAFILE");
  EXPECT_EQ(g_pipes.load(), 0);
}

TEST_F(HttpTest, HttpsTrustsOnlyTheCertificateChecksOfTheSystem) {
  test::HttpCerts certs;
  ASSERT_TRUE(test::MakeHttpCerts(certs));
  struct Case {
    const char* name;
    std::string cert, key;
    bool withSetting;
    int want;
  };
  // A build without the setting ignores the CA file, so even the first case must then be refused.
  const int trusted = TestSettings() ? 200 : 0;  // the CA file is a test-only setting
  const Case cases[] = {
      {"test CA with the test setting", certs.cert, certs.key, true, trusted},
      {"test CA without it", certs.cert, certs.key, false, 0},
      {"unknown CA", certs.strangerCert, certs.strangerKey, true, 0},
      {"certificate for another address", certs.otherCert, certs.otherKey, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HttpServer tls;
    ASSERT_TRUE(tls.Start(c.cert, c.key));
    tls.On("/secret", Reply(200, "over tls"));
    // Set or cleared for each case, since the variable would otherwise carry over from the case
    // before.
    if (c.withSetting)
      setenv("OVRN_TEST_CAFILE", certs.ca.c_str(), 1);
    else
      unsetenv("OVRN_TEST_CAFILE");
    std::string text;
    std::atomic<double> counter{0};
    EXPECT_EQ(plat::Get(tls.Url("/secret"), &text, nullptr, &counter), c.want);
    EXPECT_EQ(text, c.want == 200 ? "over tls" : "");
    // "over tls" has 8 bytes. A refused certificate must leave both the text and the counter
    // untouched.
    EXPECT_EQ(counter.load(), c.want == 200 ? 8.0 : 0.0);
  }
  unsetenv("OVRN_TEST_CAFILE");
}

}  // namespace
