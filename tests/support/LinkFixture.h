#pragma once
// Fixture of the side link tests: a fake side service stamping requests with a sped-up link
// clock, answering each op with the handler a test set for it or else with the test's default.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/Clock.h"
#include "net/Sock.h"
#include "tests/support/FakeSideService.h"

namespace test {

class LinkFixture : public ::testing::Test {
 protected:
  using Handler = std::function<SideAnswer(const SideRequest&)>;

  // Requests are stamped when they arrive, a little after the link read its clock; the first
  // request of a connection waits for the service to take the connection, so gaps are checked
  // from the second one on.
  static constexpr double kSlack = 0.15;
  // Clock speed of the tests that check timing: slower than the others, so that a busy machine
  // shifts the stamps less (a thread woken 40 ms late moves a stamp by 0.16 s here).
  static constexpr double kTimingScale = 4;

  // The service answers requests of the message ids `ids`.
  explicit LinkFixture(std::vector<u32> ids) : ids_(std::move(ids)) {}

  void SetUp() override {
    clock.SetScale(20);
    svc.now = [this] { return ClockSeconds(clock); };
    for (u32 id : ids_) svc.On(id, [this](const SideRequest& r) { return Serve(r); });
    ASSERT_TRUE(svc.Start());
  }
  // A test's TearDown stops its link first.
  void TearDown() override { svc.Stop(); }

  // The answer to an op without a handler.
  virtual SideAnswer Default(const SideRequest& r) = 0;

  void Set(const std::string& op, Handler h) {
    std::lock_guard<std::mutex> lock(mu);
    handlers[op] = std::move(h);
  }
  void Reply(const std::string& op, const std::string& text) {
    Set(op, [text](const SideRequest&) { return SideReply(text); });
  }

  SideAnswer Serve(const SideRequest& r) {
    Handler h;
    {
      std::lock_guard<std::mutex> lock(mu);
      auto it = handlers.find(r.op);
      if (it != handlers.end()) h = it->second;
    }
    return h ? h(r) : Default(r);
  }

  void Unset(const std::string& op) {
    std::lock_guard<std::mutex> lock(mu);
    handlers.erase(op);
  }

  // What the service can do to a request instead of answering it.
  struct Fault {
    const char* name;
    std::function<SideAnswer()> answer;
  };
  // Meets the first request of `op` with `fault` and takes the service away (it refuses every
  // connection until Restore); answers every later one with `text`.
  void FailOnce(const std::string& op, std::function<SideAnswer()> fault, const std::string& text) {
    auto hit = std::make_shared<std::atomic<int>>(0);  // outlives a late answer
    Set(op, [this, hit, fault = std::move(fault), text](const SideRequest&) {
      if ((*hit)++ == 0) {
        svc.refuse = true;
        return fault();
      }
      return SideReply(text);
    });
  }
  // Brings the service back; true once a request `op` arrived on a new connection.
  bool Restore(const std::string& op) {
    const int conns = svc.Connections();
    svc.refuse = false;
    return svc.WaitFor(
        [&](const std::vector<SideRequest>& got) {
          for (const SideRequest& q : got)
            if (q.conn > conns && q.op == op) return true;
          return false;
        },
        8000);
  }

  // Link options on the fixture's clock, with short receive time-outs.
  net::LinkOptions Options() const {
    net::LinkOptions o;
    o.clock = &clock;
    o.recvMs = 60;
    return o;
  }

  net::Clock clock;
  FakeSideService svc;
  std::mutex mu;
  std::map<std::string, Handler> handlers;

 private:
  std::vector<u32> ids_;
};

}  // namespace test
