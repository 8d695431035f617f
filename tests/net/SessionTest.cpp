/*
 * Drives a real Session over loopback against a scripted FakeServer and compares the bytes sent,
 * the states, the status texts and the log with what is expected. A session goes from the contact
 * server to the login server, waits there for a character choice, then enters the world through
 * the game server. It works on its own thread, so the tests wait for a state or a received message
 * before they look. Handlers and server settings are put in place before Start, and Login comes
 * after it because the port is read from the running server. The closing tests use a Session
 * without Login and read its queues or snapshot directly.
 */
#include "net/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/Log.h"
#include "tests/support/FakeServer.h"

namespace {

using namespace std::chrono_literals;
using net::Session;
using net::u32;
using net::u8;
using test::FakeServer;
using test::Words;

// The login record a server expects, built by hand.
std::vector<u8> Record244(const std::string& account, const std::string& password) {
  // The zero fill supplies the padding and the end of both texts. The account may fill bytes 0 to
  // 46 and the password bytes 48 to 238 (48 + 191 = 239), so byte 47 and bytes 239 to 243 stay 0
  // however long the input is.
  std::vector<u8> r(244, 0);
  std::memcpy(r.data(), account.data(), std::min<std::size_t>(account.size(), 47));
  std::memcpy(r.data() + 48, password.data(), std::min<std::size_t>(password.size(), 191));
  return r;
}

// Keeps just the raw frames, so one comparison checks content, number and order together; an extra
// or missing message fails it too.
std::vector<std::vector<u8>> BytesOf(const std::vector<FakeServer::Got>& got) {
  std::vector<std::vector<u8>> out;
  for (const auto& g : got) out.push_back(g.bytes);
  return out;
}

// Works on a list already fetched, so counts of several ids taken from the same list belong to the
// same moment.
std::size_t Count(const std::vector<FakeServer::Got>& got, u32 id) {
  std::size_t n = 0;
  for (const auto& g : got) n += g.id == id;
  return n;
}

// Gives each test a scratch directory, its own server and its own session. Tests that loop over
// cases make a local server and session per case instead, so that no state carries over from one
// case to the next.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::UseScratchDir());
    // The log tail can still hold lines of earlier tests; this marker tells Log() where the
    // current test starts.
    core::Log("---- %s", testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Start must come before Login, which needs the contact port. A failed ASSERT leaves only this
  // helper, not the test that called it, so callers still check the state they need.
  void Begin(const std::string& account = "pilot", const std::string& password = "secret") {
    ASSERT_TRUE(server.Start());
    s.Login("127.0.0.1", server.Port(FakeServer::kContact), account, password);
  }

  // The state changes on the session's thread, so it is waited for and not read once. False means
  // the time ran out; wrap the call in ASSERT_TRUE where later steps depend on the state.
  bool WaitState(int state, int ms = 3000) {
    return test::WaitUntil([&] { return s.Get().state == state; }, ms);
  }
  bool WaitStatus(const std::string& text, int ms = 3000) {
    return test::WaitUntil([&] { return s.Get().status == text; }, ms);
  }

  // Log lines of this test (after its marker line).
  std::vector<std::string> Log(const std::string& prefix) {
    // The first 10 characters of a log line are skipped before comparing and are cut from the
    // result. Only the last 200 lines are seen, so a test that logs more than that would lose its
    // first ones.
    std::vector<std::string> lines = core::LogTail(200), out;
    std::string marker = std::string("---- ") + testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const std::string& l : lines) {
      // The marker has to match the whole rest of the line, while the prefix matches just its
      // start. Meeting the marker empties the result, so only lines after its last occurrence
      // remain. The size check keeps compare from throwing on a line shorter than 10 characters.
      if (l.size() > 10 && l.compare(10, std::string::npos, marker) == 0) out.clear();
      if (l.size() > 10 && l.compare(10, prefix.size(), prefix) == 0) out.push_back(l.substr(10));
    }
    return out;
  }

  // Declared before the session so that it is destroyed after it: the session ends while its
  // server still exists.
  FakeServer server;
  Session s;
};

TEST_F(SessionTest, LoginAndWorldEntryByteForByte) {
  // The values differ from one another, so two swapped fields would show in the snapshot checks
  // below.
  server.spot = test::Spot{1234, 250, -5678, 7, 42, 99};
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  net::SessionSnapshot snap = s.Get();
  EXPECT_EQ(snap.status, "Choose your character.");
  ASSERT_EQ(snap.avatars.size(), 3u);
  EXPECT_EQ(snap.avatars[0].first, "Ada");
  EXPECT_EQ(snap.avatars[0].last, "Vance");
  EXPECT_EQ(snap.avatars[0].id, 1001u);
  EXPECT_EQ(snap.avatars[2].third, "Drone");
  EXPECT_FALSE(snap.avatars[0].hasMeta);
  EXPECT_EQ(snap.avatars[0].race, -1);

  s.Select(0);
  ASSERT_TRUE(WaitState(net::kSessInWorld));
  // The snapshot can say "in the world" before the server has read the last bytes. These two waits
  // are for the last message expected on the game and contact connections; without them the exact
  // comparisons below could run too early.
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 100, 2000));
  ASSERT_TRUE(server.WaitFor(FakeServer::kContact, 4, 2000));
  snap = s.Get();
  EXPECT_EQ(snap.status, "In the world: Ada Vance");
  EXPECT_EQ(snap.info.name, "Ada Vance");
  EXPECT_EQ(snap.info.x, 1234);
  EXPECT_EQ(snap.info.height, 250);
  EXPECT_EQ(snap.info.z, -5678);
  EXPECT_EQ(snap.info.planet, 7u);
  EXPECT_EQ(snap.info.word8, 99u);
  EXPECT_EQ(s.world.OwnId(), 1001u);

  using Bytes = std::vector<std::vector<u8>>;
  // Message 4 is the acknowledgement and carries the acknowledged id in its second word: {0, 103,
  // 0} answers message 103.
  EXPECT_EQ(BytesOf(server.Received(FakeServer::kContact)),
            (Bytes{net::BuildFrame(102, nullptr, 0), Words(4, {0, 103, 0})}));
  // The game server's 103 is not acknowledged; no keep-alive in the first seconds.
  EXPECT_EQ(BytesOf(server.Received(FakeServer::kLogin)),
            (Bytes{test::Bytes(105, Record244("pilot", "secret")), Words(4, {0, 105, 0}), Words(18, {1001, 0, 0})}));
  EXPECT_EQ(BytesOf(server.Received(FakeServer::kGame)), (Bytes{Words(18, {1001, 0, 0}), Words(4, {0, 18, 0}),
                                                                Words(227, {4491, 2047, 253}), Words(100, {1, 0, 0})}));

  std::string contact = std::to_string(server.Port(FakeServer::kContact));
  EXPECT_EQ(Log("Session: "),
            (std::vector<std::string>{"Session: Connecting to 127.0.0.1:" + contact + " ...",
                                      "Session: Logging in as pilot ...", "Session: Choose your character.",
                                      "Session: Logging in Ada Vance ...", "Session: In the world: Ada Vance"}));
  EXPECT_EQ(Log("Redirect to "),
            (std::vector<std::string>{"Redirect to 127.0.0.1:" + std::to_string(server.Port(FakeServer::kLogin))}));
  EXPECT_EQ(Log("Game server "),
            (std::vector<std::string>{"Game server 127.0.0.1:" + std::to_string(server.Port(FakeServer::kGame))}));
  // The password must not reach the log in any line, whatever else is written about the login.
  for (const std::string& line : core::LogTail(200)) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(SessionTest, RedirectWordZeroMeansTheFirstHost) {
  // Listeners on 127.0.0.2 only: a redirect to any other address finds nobody.
  server.contactIp = 0;
  server.gameIp = 0;
  ASSERT_TRUE(server.Start(0x7F000002));
  s.Login("127.0.0.2", server.Port(FakeServer::kContact), "pilot", "secret");
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  s.Select(1);
  ASSERT_TRUE(WaitState(net::kSessInWorld));
  EXPECT_EQ(s.Get().status, "In the world: Bo Kerr");
  EXPECT_EQ(Log("Redirect to "),
            (std::vector<std::string>{"Redirect to 127.0.0.2:" + std::to_string(server.Port(FakeServer::kLogin))}));
}

TEST_F(SessionTest, LoginRecordCutsLongNames) {
  struct Case {
    std::string account, password;
  };
  // The first case overruns the account (60 to 47), the second the password (200 to 191), and the
  // third fills both exactly, where an off-by-one would lose a character or the closing zero.
  const Case cases[] = {
      {std::string(60, 'a'), "pw"}, {"pilot", std::string(200, 'p')}, {std::string(47, 'b'), std::string(191, 'q')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.size());
    FakeServer srv;
    // The server is given the cut texts because those are what the record can carry.
    srv.account = c.account.substr(0, 47);
    srv.password = c.password.substr(0, 191);
    ASSERT_TRUE(srv.Start());
    Session ses;
    ses.Login("127.0.0.1", srv.Port(FakeServer::kContact), c.account, c.password);
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessChoosing; }, 3000)) << ses.Get().status;
    auto got = srv.Received(FakeServer::kLogin);
    ASSERT_FALSE(got.empty());
    ASSERT_EQ(got[0].payload.size(), 244u);
    EXPECT_EQ(got[0].payload, Record244(c.account, c.password));
    // Even with both fields full, the byte after each text is 0, so neither runs into what
    // follows.
    EXPECT_EQ(got[0].payload[47], 0);
    for (int i = 239; i < 244; ++i) EXPECT_EQ(got[0].payload[i], 0);
  }
}

TEST_F(SessionTest, RefusalsEndTheSessionWithTheirText) {
  struct Refusal {
    u32 id;
    const char* text;
  };
  const Refusal refusals[] = {
      {106, "The server refused the login (wrong password or account problem)."},
      {234, "This account is not allowed to log in."},
      {303, "Login refused by the server."},
      {344, "That avatar is already logged in, or the server is full."},
      {514, "That character is dead."},
  };
  struct Step {
    const char* name;
    FakeServer::Where where;
    u32 on;  // the client's message the refusal answers; 0: while choosing
  };
  const Step steps[] = {{"first contact", FakeServer::kContact, 102},
                        {"login", FakeServer::kLogin, 105},
                        {"choosing", FakeServer::kLogin, 0},
                        {"character request", FakeServer::kLogin, 18},
                        {"entering", FakeServer::kGame, 18}};
  // Runs each refusal at each step, 5 x 5 = 25 sessions: the text must depend on the refusal's id
  // alone and not on which connection it came from or what the session was waiting for.
  for (const Step& st : steps)
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(std::string(st.name) + " " + std::to_string(r.id));
      FakeServer srv;
      // The handler replaces the normal answer with a bare refusal. It holds r by reference, which
      // is fine because the server is local to this pass of the loop and is gone before r changes.
      if (st.on) srv.On(st.where, st.on, [&](test::Link& l, const net::Frame&) { l.Write(Words(r.id, {})); });
      ASSERT_TRUE(srv.Start());
      Session ses;
      ses.Login("127.0.0.1", srv.Port(FakeServer::kContact), "pilot", "secret");
      if (!st.on) {
        ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessChoosing; }, 3000));
        // While choosing, the client has asked for nothing, so the refusal is sent unprompted.
        srv.Send(FakeServer::kLogin, Words(r.id, {}));
      } else {
        // Choosing right after Login is allowed: the choice waits until the character list is
        // there. It has to come after Login, which clears earlier choices.
        ses.Select(0);
      }
      ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessFailed; }, 3000));
      EXPECT_EQ(ses.Get().status, r.text);
    }
}

TEST_F(SessionTest, WrongPasswordIsRefused) {
  Begin("pilot", "wrong");
  ASSERT_TRUE(WaitState(net::kSessFailed));
  EXPECT_EQ(s.Get().status, "The server refused the login (wrong password or account problem).");
}

TEST_F(SessionTest, BadRedirectAddressIsRefused) {
  struct Case {
    const char* name;
    bool game;
    int port;
  };
  // Valid ports are 1 to 65535. The large values must be refused before they are narrowed to 16
  // bits: 70000 would turn into 4464, which looks like a usable port, and 65536 into 0.
  const Case cases[] = {{"login port 0", false, 0},
                        {"login port 70000", false, 70000},
                        {"game port 0", true, 0},
                        {"game port 65536", true, 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer srv;
    (c.game ? srv.gamePort : srv.loginPort) = c.port;
    ASSERT_TRUE(srv.Start());
    Session ses;
    ses.Login("127.0.0.1", srv.Port(FakeServer::kContact), "pilot", "secret");
    // The game address comes only after a character is chosen, so those cases need this. The login
    // cases fail before the choice is used.
    ses.Select(0);
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessFailed; }, 3000));
    EXPECT_EQ(ses.Get().status, "The server sent a bad address.");
  }
}

TEST_F(SessionTest, NoSuchCharacter) {
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  // The list has three characters, so index 5 is out of range. The session refuses it by itself,
  // and the count below shows that no request 18 was sent.
  s.Select(5);
  ASSERT_TRUE(WaitState(net::kSessFailed));
  EXPECT_EQ(s.Get().status, "No such character.");
  EXPECT_EQ(Count(server.Received(FakeServer::kLogin), 18), 0u);
}

TEST_F(SessionTest, KeepAliveOnlyAfterTenSeconds) {
  s.clock.SetScale(0);  // time moves only when the test says so
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  // Just short of the 10 s limit: 9.9 s gives nothing, and 200 ms more makes 10.1 s and brings the
  // keep-alive. The real sleeps give the session's thread time to notice the moved clock; without
  // them, "nothing was sent" would prove little.
  s.clock.Advance(9900ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Count(server.Received(FakeServer::kLogin), 2), 0u);
  s.clock.Advance(200ms);
  ASSERT_TRUE(server.WaitFor(FakeServer::kLogin, 2, 2000));
  std::this_thread::sleep_for(100ms);
  auto got = server.Received(FakeServer::kLogin);
  EXPECT_EQ(Count(got, 2), 1u);
  EXPECT_EQ(got.back().bytes, Words(2, {0, 0, 0}));
  // The interval counts afresh from the last keep-alive, so a second one needs another 10 s and
  // more.
  s.clock.Advance(10100ms);
  EXPECT_TRUE(server.WaitFor(FakeServer::kLogin, 2, 2000, 2));
}

TEST_F(SessionTest, DeleteAndCreateRefreshTheList) {
  struct Case {
    const char* name;
    bool create;
    bool confirmed;
    const char* busy;
    const char* after;
    std::size_t listAfter;
  };
  const char* unconfirmed = "The server did not confirm the new character (see its log: race or avatar limit?).";
  const Case cases[] = {
      {"delete", false, true, "Deleting the character ...", "Choose your character.", 2},
      {"create", true, true, "Storing new character ...", "Character stored. Choose your character.", 4},
      {"delete unconfirmed", false, false, "Deleting the character ...", unconfirmed, 3},
      {"create unconfirmed", true, false, "Storing new character ...", unconfirmed, 3},
  };
  // Neighbouring bytes differ (1, 8, 15, ...), so a shifted or wrongly filled record does not
  // compare equal.
  std::vector<u8> creation(6346);
  for (std::size_t i = 0; i < creation.size(); ++i) creation[i] = static_cast<u8>(i * 7 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer srv;
    if (!c.confirmed) {
      // Only the first list request is answered. The second, sent after the create or delete,
      // stays without a reply, which is what "unconfirmed" means here. The shared pointer keeps
      // the counter alive inside the handler after this block ends.
      auto lists = std::make_shared<int>(0);
      srv.On(FakeServer::kLogin, 105, [&srv, lists](test::Link& l, const net::Frame&) {
        if ((*lists)++ == 0) l.Write(test::Bytes(105, test::CharList(srv.chars)));
      });
    }
    ASSERT_TRUE(srv.Start());
    Session ses;
    ses.clock.SetScale(0);
    ses.Login("127.0.0.1", srv.Port(FakeServer::kContact), "pilot", "secret");
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessChoosing; }, 3000));
    if (c.create) {
      {
        // Fill the record under the lock first and raise createReady afterwards. The other way
        // round, the session could pick up an empty record.
        std::lock_guard<std::mutex> lock(ses.createMutex);
        ses.createRecord = creation;
      }
      ses.createReady = true;
      ASSERT_TRUE(srv.WaitFor(FakeServer::kLogin, 19, 2000));
      EXPECT_EQ(srv.Received(FakeServer::kLogin).back().payload, creation);
    } else {
      // Setting a character id is the whole request; the session's thread sees it and sends
      // message 20 with that id.
      ses.deleteId = 1002;
      ASSERT_TRUE(srv.WaitFor(FakeServer::kLogin, 20, 2000));
      EXPECT_EQ(srv.Received(FakeServer::kLogin).back().bytes, Words(20, {1002, 0, 0}));
    }
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().status == c.busy; }, 2000));
    // The list is asked for again only after the 1.5 s drain.
    ses.clock.Advance(1400ms);
    // Real time for the session to act wrongly: at 1.4 s the only 105 must still be the one from
    // the login. The next 200 ms make 1.6 s and pass the drain.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(Count(srv.Received(FakeServer::kLogin), 105), 1u);
    ses.clock.Advance(200ms);
    ASSERT_TRUE(srv.WaitFor(FakeServer::kLogin, 105, 2000, 2));
    {
      // The list's acknowledgement may already follow it.
      std::vector<FakeServer::Got> got = srv.Received(FakeServer::kLogin);
      // Searched from the end to find the second request, since the login's own 105 comes earlier
      // in the list.
      auto again = std::find_if(got.rbegin(), got.rend(), [](const auto& g) { return g.id == 105; });
      ASSERT_NE(again, got.rend());
      EXPECT_EQ(again->payload, Record244("pilot", "secret"));
    }
    // With no second list coming, the session gives up once this time has passed on its clock. It
    // goes back to choosing with the old list of three, and just one list has been acknowledged.
    if (!c.confirmed) ses.clock.Advance(8100ms);
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().status == c.after; }, 2000)) << ses.Get().status;
    EXPECT_EQ(ses.Get().state, net::kSessChoosing);
    EXPECT_EQ(ses.Get().avatars.size(), c.listAfter);
    if (c.confirmed)
      EXPECT_TRUE(srv.WaitFor(FakeServer::kLogin, 4, 2000, 2));  // list acknowledged
    else
      EXPECT_EQ(Count(srv.Received(FakeServer::kLogin), 4), 1u);

    // Still choosing: the shown list can be entered.
    ses.Select(static_cast<int>(c.listAfter) - 1);
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessInWorld; }, 3000)) << ses.Get().status;
  }
}

TEST_F(SessionTest, EntryNeedsAFullRecordAndResendsTheRequest) {
  s.clock.SetScale(0);
  // The answer built with 5015 is not enough to enter, and neither is the 116 after it, so the
  // session stays in the entering state. The repeated request gets the same answer, which leaves
  // the entry to the record sent by hand further down.
  server.On(FakeServer::kGame, 18, [](test::Link& l, const net::Frame& f) {
    if (f.u32(0) != 1001) return;
    l.Write(test::Bytes(18, test::EntryRecord(test::Char("Ada", "Vance", 1001), {}, 5015)));
    l.Write(Words(116, {1, 2, 3}));
  });
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  s.Select(0);
  ASSERT_TRUE(WaitState(net::kSessEntering));
  EXPECT_EQ(s.Get().status, "Logging in Ada Vance ...");
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 18, 2000));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(s.Get().state, net::kSessEntering);

  // The request goes out again only after more than 10 s.
  s.clock.Advance(9990ms);
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(Count(server.Received(FakeServer::kGame), 18), 1u);
  // 9990 + 20 = 10010 ms, just over the limit, so the second request goes out.
  s.clock.Advance(20ms);
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 18, 2000, 2));

  // Nothing received so far was acknowledged.
  for (const auto& g : server.Received(FakeServer::kGame)) EXPECT_EQ(g.id, 18u);

  server.Send(FakeServer::kGame, test::Bytes(18, test::EntryRecord(test::Char("Ada", "Vance", 1001), {})));
  ASSERT_TRUE(WaitState(net::kSessInWorld));
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 100, 2000));
  auto got = server.Received(FakeServer::kGame);
  // In the world, late answers to the re-sent request are acknowledged and a report may follow.
  ASSERT_GE(got.size(), 5u);
  // Entries 0 and 1 are the two requests, so the messages of the entry itself start at 2.
  EXPECT_EQ(got[2].bytes, Words(4, {0, 18, 0}));
  EXPECT_EQ(got[3].bytes, Words(227, {4491, 2047, 253}));
  EXPECT_EQ(got[4].bytes, Words(100, {1, 0, 0}));
}

// Leaves a creation, a deletion and a choice behind before Login. None may take effect: a leftover
// would send 19 or 20, or move the session on from choosing.
TEST_F(SessionTest, LoginDropsRequestsOfAnEarlierSession) {
  {
    std::lock_guard<std::mutex> lock(s.createMutex);
    s.createRecord.assign(6346, 1);
  }
  s.createReady = true;
  s.deleteId = 1001;
  s.Select(0);  // reset by Login: the session must wait for a new choice
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  // Long enough in real time for a leftover request to show up.
  std::this_thread::sleep_for(150ms);
  auto got = server.Received(FakeServer::kLogin);
  EXPECT_EQ(Count(got, 19), 0u);
  EXPECT_EQ(Count(got, 20), 0u);
  EXPECT_EQ(s.Get().state, net::kSessChoosing);
  EXPECT_EQ(s.Get().status, "Choose your character.");
}

TEST_F(SessionTest, StopKeepsAFailureAndResetsEverythingElse) {
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  s.Stop();
  net::SessionSnapshot snap = s.Get();
  EXPECT_EQ(snap.state, net::kSessIdle);
  EXPECT_EQ(snap.status, "");
  EXPECT_TRUE(snap.avatars.empty());

  s.Login("127.0.0.1", server.Port(FakeServer::kContact), "pilot", "secret");
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  // A second Login while running starts afresh.
  s.Login("127.0.0.1", server.Port(FakeServer::kContact), "pilot", "secret");
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  // Three connections: the one from Begin, the Login after Stop, and the Login made while a
  // session was running.
  EXPECT_EQ(server.Connections(FakeServer::kContact), 3);

  s.Select(9);
  ASSERT_TRUE(WaitState(net::kSessFailed));
  s.Stop();
  // A failure outlives Stop so that its reason can still be shown; a stop from another state
  // clears status and list, as checked above.
  EXPECT_EQ(s.Get().state, net::kSessFailed);
  EXPECT_EQ(s.Get().status, "No such character.");
}

TEST_F(SessionTest, QueuesWaitForTheWorldAndKeepTheirOrder) {
  Begin();
  s.Say("hi", 2);
  s.FKey(3);
  s.Say(std::string(300, 'x'), 0);
  s.Raw(117, {5, 0, 0});
  s.RawBytes(169, {1, 2, 3});
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  s.Select(0);
  ASSERT_TRUE(WaitState(net::kSessInWorld));
  // Message 169 was queued last, so once it has arrived the earlier ones are there too.
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 169, 2000));
  auto got = server.Received(FakeServer::kGame);
  // Four messages of the entry, then six queued ones: "hi" takes two (channel, text), the function
  // key one, the long line on channel 0 only one because no channel is selected for it, and the
  // two raw commands one each.
  ASSERT_EQ(got.size(), 10u);
  // A chat record has 4 bytes before the text and 264 in all. Text is cut to 255 characters, so
  // the 300 x's end at byte 258 and byte 259 is still 0.
  std::vector<u8> hi(264, 0), xs(264, 0);
  std::memcpy(hi.data() + 4, "hi", 2);
  std::memset(xs.data() + 4, 'x', 255);
  EXPECT_EQ(got[4].bytes, Words(245, {2, 247, 0}));
  EXPECT_EQ(got[5].bytes, test::Bytes(133, hi));
  EXPECT_EQ(got[6].bytes, Words(245, {0, 3, 0}));
  EXPECT_EQ(got[7].bytes, test::Bytes(133, xs));
  EXPECT_EQ(got[8].bytes, Words(117, {5, 0, 0}));
  EXPECT_EQ(got[9].bytes, test::Bytes(169, {1, 2, 3}));

  // Chat channels 1 and 3 select their channel first.
  s.Say("a", 1);
  s.Say("b", 3);
  ASSERT_TRUE(server.WaitFor(FakeServer::kGame, 133, 2000, 4));
  got = server.Received(FakeServer::kGame);
  // Each line adds a channel message and a text, so 10 + 4 = 14. The channel messages are at 10
  // and 12, each directly before its text.
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got[10].bytes, Words(245, {0, 246, 0}));
  EXPECT_EQ(got[12].bytes, Words(245, {1, 248, 0}));
}

TEST_F(SessionTest, InWorldMessagesCountInTheSnapshot) {
  Begin();
  ASSERT_TRUE(WaitState(net::kSessChoosing));
  s.Select(0);
  ASSERT_TRUE(WaitState(net::kSessInWorld));
  // The count starts at 0 after the entry: the entry record itself is not counted, only what
  // follows it.
  EXPECT_EQ(s.Get().info.frames, 0u);
  server.Send(FakeServer::kGame, Words(296, {1}));
  // A message without any payload counts as well and becomes the last id.
  server.Send(FakeServer::kGame, Words(500, {}));
  ASSERT_TRUE(test::WaitUntil([&] { return s.Get().info.frames == 2; }, 2000));
  EXPECT_EQ(s.Get().info.lastId, 500u);
}

TEST_F(SessionTest, DropEndsTheSessionEvenWhileEntering) {
  for (bool entered : {false, true}) {
    SCOPED_TRACE(entered);
    FakeServer srv;
    // A null handler leaves the request without an answer, which holds the session in the entering
    // state.
    if (!entered) srv.On(FakeServer::kGame, 18, nullptr);
    ASSERT_TRUE(srv.Start());
    Session ses;
    ses.Login("127.0.0.1", srv.Port(FakeServer::kContact), "pilot", "secret");
    ses.Select(0);
    int want = entered ? net::kSessInWorld : net::kSessEntering;
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == want; }, 3000));
    // Makes sure the game connection is up and in use before it is dropped.
    ASSERT_TRUE(srv.WaitFor(FakeServer::kGame, 18, 2000));
    ses.drop = true;
    ASSERT_TRUE(test::WaitUntil([&] { return ses.Get().state == net::kSessFailed; }, 2000));
    EXPECT_EQ(ses.Get().status, "Lost connection to the game server (world data saved).");
  }
}

// ---- the interface alone, without a thread ----

TEST(SessionQueue, SendersBuildTheirCommands) {
  // Without Login no thread takes from the queues, so they keep what was put in and can be read
  // here without a lock.
  Session s;
  s.CombatMode(2);
  s.SetTarget(77);
  s.Dock(3);
  s.Tractor(1, 2);
  s.Move(1, 2, 3, 4);
  s.Consume(19001);
  s.FacMembersPage(5, 2);
  s.Gamble(275, {9, 8});
  const Session::RawCmd want[] = {
      {134, {2, 0, 0}}, {117, {77, 0, 0}},   {184, {0, 3, 0, 0}}, {193, {1, 2}}, {122, {1, 2, 3, 4, 0, 0, 0, 0}},
      {162, {19001}},   {278, {4, 5, 0, 2}}, {275, {9, 8}}};
  // Has to be an ASSERT: the loop below indexes the queue by the size of the expected list.
  ASSERT_EQ(s.rawQueue.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(s.rawQueue[i].id, want[i].id) << i;
    EXPECT_EQ(s.rawQueue[i].words, want[i].words) << i;
  }
}

TEST(SessionQueue, RecordSendersCutTheirTexts) {
  Session s;
  // Each text is longer than its field, so each one must be cut and still leave room for a zero.
  s.MailSend(11, 22, std::string(150, 'n'), std::string(80, 's'), std::string(2000, 'b'));
  s.Transmit(std::string(400, 't'), 5, 6);
  s.ColonyOp(3, 4, std::string(130, 'c'));
  ASSERT_EQ(s.rawBytesQueue.size(), 3u);

  // Reads a little-endian word: bytes 28 23 00 00 (hex) give 0x2328 = 9000. Each byte is widened
  // to u32 before the shift, since shifting a promoted signed int by 24 could overflow.
  auto word = [](const std::vector<u8>& r, std::size_t off) {
    return u32(r[off]) | u32(r[off + 1]) << 8 | u32(r[off + 2]) << 16 | u32(r[off + 3]) << 24;
  };
  // Bytes [from, from + n) hold `ch` and the byte after is 0.
  auto text = [](const std::vector<u8>& r, std::size_t from, std::size_t n, char ch) {
    for (std::size_t i = from; i < from + n; ++i)
      if (r[i] != static_cast<u8>(ch)) return false;
    // Reads one byte past the text, so the record's size must be asserted before this is called.
    return r[from + n] == 0;
  };
  const std::vector<u8>& mail = s.rawBytesQueue[0].bytes;
  EXPECT_EQ(s.rawBytesQueue[0].id, 306u);
  ASSERT_EQ(mail.size(), 1228u);
  EXPECT_EQ(word(mail, 0), 11u);
  EXPECT_EQ(word(mail, 4), 22u);
  // The fields hold one byte more than the text: 16 + 120 = 136 is where the subject starts, and
  // the body at 204 with 1024 bytes ends exactly at the record's end, 1228.
  EXPECT_TRUE(text(mail, 16, 119, 'n'));
  EXPECT_TRUE(text(mail, 136, 63, 's'));
  EXPECT_TRUE(text(mail, 204, 1023, 'b'));

  const std::vector<u8>& tx = s.rawBytesQueue[1].bytes;
  EXPECT_EQ(s.rawBytesQueue[1].id, 169u);
  ASSERT_EQ(tx.size(), 320u);
  EXPECT_EQ(word(tx, 0), 0u);  // own id: not in the world
  // The last two arguments are not stored in the order given: 6 goes to offset 12 and 5 to offset
  // 52.
  EXPECT_EQ(word(tx, 12), 6u);
  EXPECT_EQ(word(tx, 52), 5u);
  EXPECT_EQ(word(tx, 56), 9000u);
  // The text fills bytes 60 to 318, 259 characters, and the record's last byte is its closing
  // zero.
  for (std::size_t i = 60; i < 319; ++i) ASSERT_EQ(tx[i], 't') << i;
  EXPECT_EQ(tx[319], 0);

  const std::vector<u8>& col = s.rawBytesQueue[2].bytes;
  EXPECT_EQ(s.rawBytesQueue[2].id, 251u);
  ASSERT_EQ(col.size(), 692u);
  EXPECT_EQ(word(col, 0), 3u);
  EXPECT_EQ(word(col, 4), 4u);
  EXPECT_TRUE(text(col, 16, 119, 'c'));
}

TEST(SessionQueue, TestSceneShowsItsHeight) {
  struct Case {
    int level, height;
  };
  // Levels up to 50 are multiplied by 100 (3 gives 300, 50 gives 5000); from 51 on the number is
  // taken as the height itself. 50 and 51 test both sides of that border.
  for (Case c : {Case{3, 300}, Case{50, 5000}, Case{51, 51}, Case{120, 120}}) {
    Session s;
    // Puts the session into the world state directly, with no server and no Login, so the snapshot
    // can be read at once.
    s.TestScene(565, c.level, 100, 200);
    net::SessionSnapshot snap = s.Get();
    EXPECT_EQ(snap.state, net::kSessInWorld);
    EXPECT_EQ(snap.info.height, c.height) << c.level;
    EXPECT_EQ(snap.info.x, 100);
    EXPECT_EQ(snap.info.z, 200);
  }
}

}  // namespace
