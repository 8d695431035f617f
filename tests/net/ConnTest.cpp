/*
 * Runs Conn, the socket under it and LoginProbe over real loopback connections and checks what
 * they report when the peer answers, stalls, sends broken bytes or closes. Poll is the centre of
 * the Conn tests: 1 means a frame was delivered, 0 that none is complete yet, and -1 that the
 * connection is lost. Pair supplies both ends of a connection, and PollFor repeats the short polls
 * up to a time limit. The probe tests start a background check against a scripted FakeServer and
 * compare the sentence it leaves in its text once done is set.
 */
#include "net/Conn.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/FakeServer.h"

namespace {

using namespace std::chrono_literals;
using net::Conn;
using net::Frame;
using net::u8;
using Steady = std::chrono::steady_clock;

// A loopback listener and a Conn connected to it, with the server side of the connection.
struct Pair {
  test::Listener listener;
  Conn conn;
  std::unique_ptr<test::Link> server;

  // One thread can play both ends because the system completes a connect to a listening socket
  // before anyone calls Accept.
  Pair() {
    EXPECT_TRUE(listener.Open());
    std::string error;
    EXPECT_TRUE(conn.Open("127.0.0.1", listener.Port(), error)) << error;
    server = std::make_unique<test::Link>(listener.Accept(1000));
  }
};

// Returns the first non-zero result of Poll, or 0 when the limit passes. The waiting is done
// inside Poll, so the loop needs no sleep of its own.
int PollFor(Conn& c, Frame& f, std::chrono::milliseconds limit) {
  auto end = Steady::now() + limit;
  int r = 0;
  while (r == 0 && Steady::now() < end) r = c.Poll(f);
  return r;
}

TEST(Conn, OpenFailuresGiveTheUserSentence) {
  test::Listener l;
  ASSERT_TRUE(l.Open());
  // Opening and closing a listener yields a port number that was just free. It has to be read
  // before Close.
  int port = l.Port();
  l.Close();  // nobody listens there now
  Conn c;
  std::string error;
  EXPECT_FALSE(c.Open("127.0.0.1", port, error));
  EXPECT_EQ(error, "No answer from 127.0.0.1:" + std::to_string(port) + " (is the server running?)");
  EXPECT_FALSE(c.IsOpen());
  // The .invalid top-level domain is reserved and does not resolve, so this reaches the lookup
  // failure and not the connect failure.
  EXPECT_FALSE(c.Open("no.such.host.invalid", 10000, error));
  EXPECT_EQ(error, "Could not find server 'no.such.host.invalid'");
}

// A listening socket that never accepts: once its backlog is full, connects hang.
struct Jammed {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  plat::Addr addr{test::kLoopback, 0};
  std::vector<plat::Socket> fillers;

  Jammed() {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    // The loopback constant is in host byte order and is converted here. The port is left 0, which
    // lets the system choose one; getsockname reads it back below.
    sin.sin_addr.s_addr = htonl(test::kLoopback);
    socklen_t len = sizeof sin;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0);
    EXPECT_EQ(::listen(fd, 0), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    addr.port = ntohs(sin.sin_port);
    // The first connect that fails within 50 ms shows that the queue is full. Earlier sockets stay
    // in fillers so that they remain open for the life of the object.
    for (int i = 0; i < 8; ++i) {  // fill the backlog
      plat::Socket s;
      if (!s.Connect(addr, 50)) break;
      fillers.push_back(std::move(s));
    }
  }
  ~Jammed() { ::close(fd); }
};

TEST(Conn, ConnectIsBoundedAndCancellable) {
  Jammed j;
  plat::Socket s;
  auto t0 = Steady::now();
  EXPECT_FALSE(s.Connect(j.addr, 200));
  auto took = Steady::now() - t0;
  // The lower bound proves that the call really waited and was not refused at once; the upper one
  // leaves room for a slow machine.
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 1500ms);
  EXPECT_FALSE(s.IsOpen());

  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(50ms);
    cancel = true;
  });
  t0 = Steady::now();
  // The flag is raised after about 50 ms, so returning within a second shows that it was
  // cancellation and not the 5 s limit that ended the wait.
  EXPECT_FALSE(s.Connect(j.addr, 5000, &cancel));
  EXPECT_LT(Steady::now() - t0, 1000ms);
  // The thread writes to cancel by reference and must finish before that variable goes out of
  // scope; destroying an unjoined thread would also end the program.
  canceller.join();
}

TEST(Conn, BackToBackFramesNeedOneReceive) {
  Pair p;
  std::vector<u8> two = net::BuildFrame(4, {0, 103, 0});
  std::vector<u8> b = net::BuildFrame(105, {1, 2});
  two.insert(two.end(), b.begin(), b.end());
  ASSERT_TRUE(p.server->Write(two));
  p.server->Drop();  // the second frame must come from the buffer, not the closed socket
  Frame f;
  ASSERT_EQ(PollFor(p.conn, f, 1s), 1);
  EXPECT_EQ(f.id, 4u);
  // A single Poll, without the retry loop: the second frame was received together with the first
  // and has to be ready at once.
  ASSERT_EQ(p.conn.Poll(f), 1);
  EXPECT_EQ(f.id, 105u);
  EXPECT_EQ(f.u32(4), 2u);
  EXPECT_EQ(PollFor(p.conn, f, 1s), -1);
}

TEST(Conn, SplitFrameIsAssembledAndKeptAcrossTimeOuts) {
  Pair p;
  std::vector<u8> frame = net::BuildFrame(18, {11, 22, 33});
  ASSERT_TRUE(p.server->WriteSplit(frame, 5, 2));
  Frame f;
  ASSERT_EQ(PollFor(p.conn, f, 1s), 1);
  EXPECT_EQ(f.id, 18u);
  EXPECT_EQ(f.u32(8), 33u);

  // Half a frame, a poll that times out, then the rest.
  std::vector<u8> first(frame.begin(), frame.begin() + 20), rest(frame.begin() + 20, frame.end());
  ASSERT_TRUE(p.server->Write(first));
  // Gives the first part time to arrive, so the poll that times out has taken in those 20 bytes
  // and must keep them.
  std::this_thread::sleep_for(20ms);
  auto t0 = Steady::now();
  EXPECT_EQ(p.conn.Poll(f), 0);
  EXPECT_LT(Steady::now() - t0, 500ms);
  ASSERT_TRUE(p.server->Write(rest));
  ASSERT_EQ(PollFor(p.conn, f, 1s), 1);
  EXPECT_EQ(f.u32(0), 11u);
}

TEST(Conn, IdlePollWaitsAboutFifteenMs) {
  Pair p;
  Frame f;
  auto t0 = Steady::now();
  EXPECT_EQ(p.conn.Poll(f), 0);
  auto took = Steady::now() - t0;
  // The lower bound matters to callers that poll in a loop: an immediate return would make them
  // spin.
  EXPECT_GE(took, 10ms);
  EXPECT_LT(took, 300ms);
}

TEST(Conn, BrokenStreamOrClosedPeerIsLost) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  std::vector<u8> badMagic = net::BuildFrame(4, {1});
  badMagic[0] = 'x';
  std::vector<u8> tooLong = net::BuildFrame(4, {1});
  // Byte 22 is the third length byte, adding 0x20 << 16 = 0x200000 to the true 36 (0x24), far
  // above the limit of 0x100000.
  tooLong[22] = 0x20;  // total length 0x200024
  const Case cases[] = {{"bad magic", badMagic}, {"length out of range", tooLong}, {"closed", {}}};
  // Every case ends with a lost connection, so each needs its own Pair.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    if (c.bytes.empty())
      p.server->Drop();
    else
      ASSERT_TRUE(p.server->Write(c.bytes));
    Frame f;
    EXPECT_EQ(PollFor(p.conn, f, 1s), -1);
  }
}

TEST(Conn, FailedSendClosesTheConnection) {
  Pair p;
  p.server.reset();  // the server closes; what the client sends next is answered by a reset
  std::vector<u8> frame = net::BuildFrame(2, {0, 0, 0});
  // The first sends may still succeed, because the reset comes back only in answer to them. Hence
  // the retries, 2 ms apart, until Conn notices.
  for (int i = 0; i < 100 && p.conn.IsOpen(); ++i) {
    p.conn.Send(frame);  // must not raise SIGPIPE
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_FALSE(p.conn.IsOpen());
  Frame f;
  EXPECT_EQ(p.conn.Poll(f), -1);
}

TEST(Conn, TextHelpers) {
  struct Ip {
    net::u32 word;
    const char* text;
  };
  const Ip ips[] = {
      {0, "0.0.0.0"}, {0x7F000001, "127.0.0.1"}, {0xC0A80102, "192.168.1.2"}, {0xFFFFFFFF, "255.255.255.255"}};
  // The highest byte is printed first: 0xC0A80102 splits into C0, A8, 01, 02 and gives
  // 192.168.1.2.
  for (const Ip& c : ips) EXPECT_EQ(net::IpText(c.word), c.text);

  // The array has no terminating zero, so only the length argument stops the read.
  char full[40];
  for (char& ch : full) ch = 'q';
  EXPECT_EQ(net::CStr(full, 40), std::string(40, 'q'));
  const char part[8] = {'a', 'b', 'c', 0, 'd', 'e', 'f', 0};
  EXPECT_EQ(net::CStr(part, 8), "abc");
  EXPECT_EQ(net::CStr(part, 0), "");
}

// ---- the connection test ----

std::string Probe(net::LoginProbe& probe, const std::string& host, int port) {
  // Start returns while the check is still running, so this waits for done, at most 500 * 5 ms =
  // 2.5 s, before reading the text.
  probe.Start(host, port);
  for (int i = 0; i < 500 && !probe.done; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(probe.done);
  EXPECT_FALSE(probe.running);
  return probe.text;
}

TEST(LoginProbe, ReportsWhatTheServerDid) {
  using test::FakeServer;
  using Greet = std::function<void(test::Link&, const net::Frame&)>;
  struct Case {
    const char* name;
    Greet answer;
    std::string want;  // "%P": the login listener's port
  };
  std::vector<u8> garbage(64, 0x5A);
  const Case cases[] = {
      {"redirect", nullptr, "Server OK: login redirect to 127.0.0.1:%P"},
      {"redirect in pieces",
       [](test::Link& l, const net::Frame&) {
         l.WriteSplit(test::Words(103, {0x0A000102, 4321}), 7);
       },
       "Server OK: login redirect to 10.0.1.2:4321"},
      {"other message", [](test::Link& l, const net::Frame&) { l.Write(test::Words(106, {})); },
       "Server answered with message 0x6a"},
      {"garbage", [&](test::Link& l, const net::Frame&) { l.Write(garbage); },
       "Server sent a frame I don't understand"},
      {"silent", [](test::Link&, const net::Frame&) {}, "Connected, but no reply from the server"},
      {"drop", [](test::Link& l, const net::Frame&) { l.Drop(); }, "Connected, but no reply from the server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server;
    // A null answer must not be registered here, since that would make the server silent; skipping
    // it leaves the server's own redirect in place.
    if (c.answer) server.On(FakeServer::kContact, 102, c.answer);
    ASSERT_TRUE(server.Start());
    net::LoginProbe probe;
    probe.waitMs = 300;
    std::string want = c.want;
    if (auto at = want.find("%P"); at != std::string::npos)
      want.replace(at, 2, std::to_string(server.Port(FakeServer::kLogin)));
    EXPECT_EQ(Probe(probe, "127.0.0.1", server.Port(FakeServer::kContact)), want);
    auto got = server.Received();
    ASSERT_EQ(got.size(), 1u);
    // Whatever the answer, the probe sends exactly one frame: message 102 without payload.
    EXPECT_EQ(got[0].bytes, net::BuildFrame(102, nullptr, 0));
  }
}

TEST(LoginProbe, ReportsConnectionFailures) {
  test::Listener l;
  ASSERT_TRUE(l.Open());
  int port = l.Port();
  l.Close();
  net::LoginProbe probe;
  probe.waitMs = 300;
  EXPECT_EQ(Probe(probe, "127.0.0.1", port),
            "No answer from 127.0.0.1:" + std::to_string(port) + " (is the server running?)");
  // Reuses the same probe, which shows that a finished one can be started again with a new result.
  EXPECT_EQ(Probe(probe, "no.such.host.invalid", 10000), "Could not find server 'no.such.host.invalid'");
}

TEST(LoginProbe, SecondStartWhileRunningIsIgnored) {
  test::FakeServer server;
  server.On(test::FakeServer::kContact, 102, nullptr);  // silent
  ASSERT_TRUE(server.Start());
  net::LoginProbe probe;
  probe.waitMs = 300;
  int port = server.Port(test::FakeServer::kContact);
  probe.Start("127.0.0.1", port);
  EXPECT_TRUE(probe.running);
  // This host could not be found, so the final text and the single connection show that the second
  // call changed nothing.
  probe.Start("no.such.host.invalid", 1);
  for (int i = 0; i < 500 && !probe.done; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(probe.text, "Connected, but no reply from the server");
  EXPECT_EQ(server.Connections(test::FakeServer::kContact), 1);
}

TEST(LoginProbe, DestroyedWhileRunningEndsTheTestAtOnce) {
  test::FakeServer server;
  server.On(test::FakeServer::kContact, 102, nullptr);
  ASSERT_TRUE(server.Start());
  auto probe = std::make_unique<net::LoginProbe>();  // real 8 s wait
  probe->Start("127.0.0.1", server.Port(test::FakeServer::kContact));
  // Once the server has the request, the probe is waiting for its reply, which is the state the
  // destructor has to interrupt.
  ASSERT_TRUE(server.WaitFor(test::FakeServer::kContact, 102, 1000));
  auto t0 = Steady::now();
  probe.reset();                         // the thread must neither outlive nor write into the freed probe
  EXPECT_LT(Steady::now() - t0, 500ms);  // far below the 8 s wait
}

}  // namespace
