#pragma once
// The fleet-command link: watches the account until the service seats the player in the
// captain's chair, then polls the station picture and the sensors, sends the queued orders
// and keeps the newest reply of each kind for the windows.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "net/Sock.h"

namespace net {

class SideLink : public LinkBase {
 public:
  static constexpr std::uint32_t kId = 1986;

  struct Reply {
    std::string name;  // op of the request that produced it
    Json json;
    std::uint64_t sequence = 0;
  };

  explicit SideLink(LinkOptions opt = {});
  ~SideLink();

  // Stops a previous thread, forgets the previous account's token, mode, queued orders and
  // replies, and starts the link thread.
  void Start(const std::string& host, int port, const std::string& account);
  void Stop();
  // Queues a request: `body` is member text without braces, or empty.
  void Submit(const std::string& op, const std::string& body);
  // The newest reply stored under `name` ("state", "sensors", "sysinfo", "watch", "op").
  bool Latest(const std::string& name, Reply& reply) const;
  // The same, copied only when its sequence number differs from `seen` (0: none held), which then takes it; a
  // reply gone since (a new Start) empties `reply` and `seen`. True when `reply` changed.
  bool Latest(const std::string& name, Reply& reply, std::uint64_t& seen) const;
  // Fills the link with built-in replies; status becomes "demo".
  void Demo();

  std::string Mode() const;

  // Test seams, without the thread: stores the reply text of a request `op` as the link thread does, and takes the
  // queued (op, body) pairs as it would.
  void TestStore(const std::string& op, const std::string& text) { Store(op, text); }
  std::vector<std::pair<std::string, std::string>> TestTakeQueued();

  // Flags the windows read and write directly (with stop and running).
  std::atomic<bool> seated{false};
  std::atomic<bool> station{true};
  std::atomic<std::uint32_t> scope{0};
  std::atomic<std::int32_t> scope_p{0};
  std::atomic<std::int32_t> range{40};
  std::atomic<bool> names{true};
  const double pollInterval = 1.5;

 private:
  void Run(std::string host, int port, std::string account);
  bool Request(Sock& sock, bool& connected, const std::string& tok, const std::string& op, const std::string& body);
  void Store(const std::string& op, const std::string& text);

  mutable std::mutex mu_;
  std::string token_;
  std::string mode_;
  std::vector<std::pair<std::string, std::string>> outbox_;
  std::map<std::string, Reply> latest_;
  std::uint64_t sequence_ = 0;
};

}  // namespace net
