/*
 * Keeps a worker thread talking to a server by requests and replies, and holds the newest state
 * and answer for the owner to collect. Act queues work, Run sends it, and the owner reads through
 * State and TakeMsg; mu_ guards what passes between them. A "watch" reply supplies the token,
 * without which Run sends neither actions nor state requests.
 */
#include "net/PcdLink.h"

#include <chrono>

namespace net {

namespace {

constexpr double kDue = -1e9;  // a time that makes a timer due at once

std::int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Lives on Run's stack and needs no lock. Each Start begins with an empty token.
struct PcdLink::Thread {
  Thread(const std::atomic<bool>* stop, LinkOptions opt) : sock(stop, opt) {}
  Sock sock;
  bool connected = false;
  std::string token;
  std::uint32_t n = 0;  // actions sent by this thread
};

PcdLink::PcdLink(std::uint32_t id, LinkOptions opt) : LinkBase(opt), id(id) {}

PcdLink::~PcdLink() { Stop(); }

void PcdLink::Start(const std::string& host, int port, const std::string& account) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(mu_);
    state_ = Json();
    // Raised, not zeroed, so a reader comparing counters notices that the state was emptied.
    ++counter_;
    actions_.clear();
    answer_.clear();
  }
  Launch(&PcdLink::Run, this, host, port, account);
}

void PcdLink::Stop() {
  Halt();
  open = false;
}

// `body` is the inside of a JSON object without braces, and not empty: Run puts the "rid" member
// and a comma in front of it.
void PcdLink::Act(const std::string& body) {
  std::lock_guard<std::mutex> lock(mu_);
  actions_.push_back(body);
}

// Copy and counter are taken under one lock, so the number belongs to exactly this state.
std::uint64_t PcdLink::State(Json& json) const {
  std::lock_guard<std::mutex> lock(mu_);
  json = state_;
  return counter_;
}

std::uint64_t PcdLink::Counter() const {
  std::lock_guard<std::mutex> lock(mu_);
  return counter_;
}

// Hands out an answer once. There is no queue: a newer answer replaces one not yet taken.
bool PcdLink::TakeMsg(std::string& text, bool& ok) {
  std::lock_guard<std::mutex> lock(mu_);
  if (answer_.empty()) return false;
  text = std::move(answer_);
  answer_.clear();
  ok = answerOk_;
  return true;
}

bool PcdLink::TestState(const std::string& text) {
  Json json;
  if (!Json::Parse(text, json)) return false;
  std::lock_guard<std::mutex> lock(mu_);
  state_ = std::move(json);
  ++counter_;
  return true;
}

void PcdLink::TestAnswer(const std::string& text, bool ok) {
  std::lock_guard<std::mutex> lock(mu_);
  answer_ = text;
  answerOk_ = ok;
}

std::vector<std::string> PcdLink::TestQueued() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {actions_.begin(), actions_.end()};
}

// Each pass sends at most one request: a queued action first, then a due watch, then a due state
// request.
void PcdLink::Run(std::string host, int port, std::string account) {
  Thread t(&stop, opt_);
  Pacer pace(*opt_.clock, stop);
  double lastWatch = kDue;
  double lastState = kDue;

  while (!stop) {
    if (!Connect(t.sock, t.connected, pace, host, port)) continue;
    const double now = pace.Now();

    std::string action;
    bool have = false;
    if (!t.token.empty()) {
      std::lock_guard<std::mutex> lock(mu_);
      if (!actions_.empty()) {
        action = std::move(actions_.front());
        // Removed before sending, so this loop does not repeat a failed action; it ends as "No
        // answer".
        actions_.pop_front();
        have = true;
      }
    }

    if (have) {
      ++t.n;
      // The count tells apart two actions sent in the same millisecond: time 1000 and second
      // action give "1000x2".
      std::string body = "\"rid\":\"" + std::to_string(WallMs()) + "x" + std::to_string(t.n) + "\"," + action;
      Json reply;
      const bool ok = Request(t, "act", body, reply);
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (ok) {
          answerOk_ = reply["ok"].truthy();
          const Json& msg = reply["msg"];
          if (msg.type == 3 && !msg.s.empty())
            answer_ = msg.s;
          else
            answer_ = answerOk_ ? "Done." : "That didn't work.";
          // A non-empty "lines" array replaces the message chosen above, joined with line breaks.
          const Json& lines = reply["lines"];
          if (lines.type == 4 && !lines.items.empty()) {
            answer_.clear();
            for (std::size_t i = 0; i < lines.items.size(); ++i) {
              if (i) answer_ += '\n';
              answer_ += lines.items[i].str();
            }
          }
        } else {
          answerOk_ = false;
          answer_ = "No answer from the PCD network.";
        }
      }
      if (id != kDeviceId) lastState = kDue;  // the repair window wants the result at once
      if (ok && reply["state"].type == 5) {
        std::lock_guard<std::mutex> lock(mu_);
        state_ = reply["state"];
        ++counter_;
        // Overrides the due-at-once mark set above: the reply already brought the state, so no
        // extra request follows.
        lastState = now;
      }
    } else if (now - lastWatch >= (t.token.empty() ? 1.5 : 3.0)) {
      // The wait is 1.5 without a token, to get one sooner, and 3.0 with one.
      Json reply;
      if (Request(t, "watch", "\"acct\":" + Json::Quote(account), reply)) {
        if (reply["tok"].type == 3) t.token = reply["tok"].s;
        if (reply["open"].truthy()) open = true;
        if (reply["off"].truthy()) {
          std::lock_guard<std::mutex> lock(mu_);
          state_ = std::move(reply);
          ++counter_;
        }
      }
      // Set after a failure too, so the next try waits its interval.
      lastWatch = now;
    } else if (active && !t.token.empty() && now - lastState >= 3.0) {
      Json reply;
      if (Request(t, "state", "", reply)) {
        std::lock_guard<std::mutex> lock(mu_);
        state_ = std::move(reply);
        ++counter_;
      }
      lastState = now;
    }

    pace.Wait(60, 10);
    // While inactive the timer stays due, so the state is requested without delay once `active` is
    // set.
    if (!active) lastState = kDue;
  }
  running = false;
  t.sock.Close();
}

// False means no reply or a reply asking for "auth". The latter drops the token, which holds back
// further actions and state requests until a watch brings a new one.
bool PcdLink::Request(Thread& t, const std::string& op, const std::string& body, Json& reply) {
  const std::string text = RequestText(op, op != "watch", t.token, body);
  if (!Exchange(t.sock, t.connected, text, reply, id)) return false;
  if (!reply["auth"].truthy()) return true;
  t.token.clear();
  return false;
}

}  // namespace net
