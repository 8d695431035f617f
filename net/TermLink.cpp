/*
 * One background thread, Run, owns the socket and the pairing token, while callers meet it through
 * two deques under mu_ and a few atomics. Each pass connects if needed, then does at most one
 * exchange: a waiting request first, else a poll when due, or a pairing attempt while no token is
 * held. Replies pass through Deliver, which updates sequence before queueing them for TakeInbox. A
 * reply with a truthy auth member discards the token and sends the loop back to pairing, and a new
 * pairing empties the request queue.
 */
#include "net/TermLink.h"

#include "core/Log.h"

namespace net {

namespace {

constexpr double kDue = -1e9;       // a time that makes a timer due at once
constexpr double kPollEvery = 0.5;  // seconds between polls while paired
constexpr double kPairEvery = 1.5;  // seconds between pairing attempts

}  // namespace

// Lives on the stack of Run, so its fields need no lock. logMark survives a lost token, while
// bindv starts over at each pairing.
struct TermLink::Thread {
  Thread(const std::atomic<bool>* stop, LinkOptions opt) : sock(stop, opt) {}
  Sock sock;
  bool connected = false;
  std::string token;
  std::int32_t logMark = 0;  // highest log line number received
  std::int32_t bindv = -1;   // key binding version held
};

TermLink::TermLink(LinkOptions opt) : LinkBase(opt) {}

TermLink::~TermLink() { Stop(); }

void TermLink::Start(const std::string& host, int port, const std::string& account) {
  Stop();
  sequence = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    requests_.clear();
    inbox_.clear();
  }
  Launch(&TermLink::Run, this, host, port, account);
}

void TermLink::Stop() {
  Halt();
  paired = false;
}

void TermLink::Submit(const std::string& op, const std::string& body) {
  std::lock_guard<std::mutex> lock(mu_);
  requests_.emplace_back(op, body);
}

void TermLink::SubmitLatest(const std::string& op, const std::string& body) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = requests_.begin(); it != requests_.end(); ++it)
    if (it->first == op) {
      // The new entry goes to the back, not into the old one's position: with a, b, c waiting, a
      // new b gives a, c, b.
      requests_.erase(it);
      break;
    }
  requests_.emplace_back(op, body);
}

std::vector<TermLink::Reply> TermLink::TakeInbox() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Reply> out(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
  inbox_.clear();
  return out;
}

void TermLink::Deliver(std::string name, Json json, bool poll) {
  if (poll) {
    // A poll reply without a page leaves the held number alone, so the next poll asks from the
    // same place.
    if (HasMember(json, "term")) sequence = JsonInt<std::int32_t>(json["seq"]);
  } else if (json["reload"].truthy()) {
    // Run puts this value into the next poll body.
    sequence = -1;
  }
  std::lock_guard<std::mutex> lock(mu_);
  inbox_.push_back(Reply{std::move(name), std::move(json)});
  while (poll && inbox_.size() > kInboxMax) inbox_.pop_front();
}

bool TermLink::TestDeliver(const std::string& name, const std::string& text) {
  Json json;
  if (!Json::Parse(text, json)) return false;
  Deliver(name, std::move(json), name == "poll");
  return true;
}

std::vector<std::pair<std::string, std::string>> TermLink::TestQueued() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {requests_.begin(), requests_.end()};
}

std::vector<std::pair<std::string, std::string>> TermLink::TestTakeQueued() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::pair<std::string, std::string>> out(std::make_move_iterator(requests_.begin()),
                                                       std::make_move_iterator(requests_.end()));
  requests_.clear();
  return out;
}

void TermLink::Run(std::string host, int port, std::string account) {
  Thread t(&stop, opt_);
  Pacer pace(*opt_.clock, stop);
  double lastPoll = kDue;  // last poll or pairing attempt

  while (!stop) {
    if (!Connect(t.sock, t.connected, pace, host, port)) continue;

    std::pair<std::string, std::string> req;
    bool have = false;
    // Requests wait until a token is held. The lock covers just the move out of the queue, so
    // Submit never blocks on a network exchange.
    if (!t.token.empty()) {
      std::lock_guard<std::mutex> lock(mu_);
      if (!requests_.empty()) {
        req = std::move(requests_.front());
        requests_.pop_front();
        have = true;
      }
    }
    const double now = pace.Now();

    if (have) {
      Json reply;
      // False means a failed exchange or a discarded token; either way the request is not queued
      // again, and a made-up reply takes the place of the server's.
      if (!Request(t, req.first, req.second, reply)) {
        // The window always gets an answer to what it sent.
        reply = Json();
        reply.type = 5;
        Json no;
        no.type = 1;
        reply.members.emplace_back("ok", no);
        Json msg;
        msg.type = 3;
        msg.s = "No answer.";
        reply.members.emplace_back("msg", std::move(msg));
      }
      // Makes a poll due as soon as the queue is empty, so the window soon sees the effect of its
      // request. The test must precede the move of req.first below.
      if (req.first != "deckpos") lastPoll = kDue;
      Deliver(std::move(req.first), std::move(reply), false);
    } else if (!t.token.empty() && now - lastPoll > kPollEvery) {
      const std::string body = "\"seq\":" + std::to_string(sequence.load()) + ",\"log\":" + std::to_string(t.logMark) +
                               ",\"bindv\":" + std::to_string(t.bindv);
      Json reply;
      if (Request(t, "poll", body, reply) && reply["ok"].truthy()) {
        if (HasMember(reply, "bindv")) t.bindv = JsonInt<std::int32_t>(reply["bindv"]);
        for (const Json& line : reply["lines"].items) {
          const std::int32_t n = JsonInt<std::int32_t>(line[0]);
          if (n > t.logMark) t.logMark = n;
        }
        Deliver("poll", std::move(reply), true);
      }
      // Set after a failure too, which spaces retries; if the token was just lost, pairing waits
      // kPairEvery from here.
      lastPoll = now;
    } else if (t.token.empty() && now - lastPoll > kPairEvery) {
      Json reply;
      if (Request(t, "pair", "\"acct\":" + Json::Quote(account), reply) && reply["ok"].truthy()) {
        t.token = reply["tok"].str();
        paired = true;
        {
          std::lock_guard<std::mutex> lock(mu_);
          // Whatever was queued before this pairing is dropped, not sent under the new token.
          requests_.clear();
        }
        t.bindv = -1;
        core::Log("[terminal] paired");
        lastPoll = kDue;
      } else {
        lastPoll = now;
      }
    }

    if (!stop) pace.Wait(40, 10);
  }
  running = false;
  t.sock.Close();
}

// True means that a reply arrived and the token still stands, not that the server agreed: callers
// test "ok" themselves.
bool TermLink::Request(Thread& t, const std::string& op, const std::string& body, Json& reply) {
  const std::string text = RequestText(op, op != "pair", t.token, body);
  if (!Exchange(t.sock, t.connected, text, reply, kId)) return false;
  if (!reply["auth"].truthy()) return true;
  t.token.clear();
  paired = false;
  return false;
}

}  // namespace net
