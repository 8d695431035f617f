#pragma once
// The personal-device link (message id 1999 for the device window, 1995 for the repair
// window): watches the account for a token, fetches the device state while the window is
// shown, sends the window's actions one per pass and keeps the answer to the last one.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/Json.h"
#include "net/Sock.h"

namespace net {

class PcdLink : public LinkBase {
 public:
  static constexpr std::uint32_t kDeviceId = 1999;
  static constexpr std::uint32_t kRepairId = 1995;

  explicit PcdLink(std::uint32_t id, LinkOptions opt = {});
  ~PcdLink();

  // Stops a previous thread, resets state, actions and answer, and starts the link thread.
  void Start(const std::string& host, int port, const std::string& account);
  void Stop();
  // Queues an action: member text without braces, beginning with its action member.
  void Act(const std::string& body);
  // Copies the state; returns the state counter.
  std::uint64_t State(Json& json) const;
  // The state counter alone.
  std::uint64_t Counter() const;
  // Takes the answer to the last action once; false when there is none.
  bool TakeMsg(std::string& text, bool& ok);
  // Test seams, without the thread: stores a state (JSON text; false when it is not) with the counter raised, or
  // the answer to an action, as the link thread does, and reads back the queued actions.
  bool TestState(const std::string& text);
  void TestAnswer(const std::string& text, bool ok);
  std::vector<std::string> TestQueued() const;

  std::atomic<bool> active{false};  // the window is shown
  std::atomic<bool> open{false};    // the service asks for the window; the window exchanges it
  const std::uint32_t id;

 private:
  struct Thread;  // what the link thread holds alone
  void Run(std::string host, int port, std::string account);
  bool Request(Thread& t, const std::string& op, const std::string& body, Json& reply);

  mutable std::mutex mu_;
  std::deque<std::string> actions_;
  Json state_;
  std::uint64_t counter_ = 0;
  std::string answer_;
  bool answerOk_ = true;
};

}  // namespace net
