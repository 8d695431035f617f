#pragma once
// The terminal link: pairs with the account, polls the terminal page, log lines and key
// bindings twice a second, sends the window's requests and hands every reply to the window
// through an inbox that each stored poll reply cuts to the newest 200.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "net/Sock.h"

namespace net {

class TermLink : public LinkBase {
 public:
  static constexpr std::uint32_t kId = 1985;
  static constexpr std::size_t kInboxMax = 200;

  struct Reply {
    std::string name;  // op of the request; "poll" for poll replies
    Json json;
  };

  explicit TermLink(LinkOptions opt = {});
  ~TermLink();

  // Stops a previous thread, empties requests and inbox, and starts the link thread.
  void Start(const std::string& host, int port, const std::string& account);
  void Stop();
  // Queues a request: member text without braces, or empty.
  void Submit(const std::string& op, const std::string& body);
  // The same for a poll whose newest alone counts: it takes the place of one of the same op still waiting to go,
  // so a stalled link sends one, not every one asked for meanwhile.
  void SubmitLatest(const std::string& op, const std::string& body);
  // Takes the whole inbox, oldest first, leaving it empty.
  std::vector<Reply> TakeInbox();
  std::atomic<bool> paired{false};
  std::atomic<std::int32_t> sequence{0};  // terminal page held; -1 asks for a reload

  // Test seams, without the thread: delivers the reply text of a request `name` ("poll" for a poll) as the link
  // thread does (false when it is not JSON), and reads back the queued (op, body) pairs.
  bool TestDeliver(const std::string& name, const std::string& text);
  std::vector<std::pair<std::string, std::string>> TestQueued() const;
  // Takes the queued pairs as the link thread would send them, leaving the queue empty.
  std::vector<std::pair<std::string, std::string>> TestTakeQueued();

 private:
  struct Thread;  // what the link thread holds alone
  void Run(std::string host, int port, std::string account);
  bool Request(Thread& t, const std::string& op, const std::string& body, Json& reply);
  // Takes the page sequence of a poll reply or the reload of another, and appends the reply; after a poll reply the
  // inbox is cut to the newest kInboxMax.
  void Deliver(std::string name, Json json, bool poll);

  mutable std::mutex mu_;
  std::deque<std::pair<std::string, std::string>> requests_;
  std::deque<Reply> inbox_;
};

}  // namespace net
