/*
 * Runs a polling client on its own thread and shares its results with other threads under one
 * mutex. Submit fills an outbox; each connected pass of Run takes all of it, sends the entries, or
 * polls when none went out. Every reply goes through Store, which updates the seat, token and mode
 * and files the reply where Latest finds it. Until a "watch" reply has brought a token, no other
 * kind of request is sent.
 */
#include "net/SideLink.h"

#include "core/Log.h"

namespace net {

namespace {

constexpr double kSensorEvery = 10;  // seconds between sensor requests at the station
constexpr double kLongAgo = -1e9;    // a time that makes every timer due

// The demo texts pass through Store like real replies, so they must stay valid JSON: one that does
// not parse is logged and not stored.
const char kDemoWatch[] = R"({"ok":true,"seat":true,"mode":"armrest","tok":"demo"})";

// Must keep "seat" true and carry no true "auth" member, or Store would drop the seat and token
// that the watch text has just set.
const char kDemoStation[] = R"({"ok":true,"v":"demo","seat":true,"mode":"armrest",
"avatar":"Kestrel Amani","ship":"Pegasus","faction":"United Systems Alliance","system":"Sol",
"can":true,"why":"","active":1,
"tf":{"n":1,"roe":"defend","label":"Defend me","no":1,"all":2},
"friends":[{"sid":72000040,"name":"Lantern","who":"Jory Tamsin"}],
"target":{"id":500,"name":"RES Marauder"},
"sel":{"id":500,"name":"RES Marauder","kind":"hostile","can":false,
 "why":"RES Marauder is not one of your fleet's ships."},
"lines":["13:02 Vindicator: Aye, Captain - taking station on you."],
"ships":[
 {"id":74000001,"name":"Vindicator","where":"Sol","doing":"Defend me","hull":100,"mine":true,"fleet":1,"here":true,"ready":true},
 {"id":74000002,"name":"Resolute","where":"Sol","doing":"awaiting orders","hull":82,"mine":false,"fleet":0,"here":true,"ready":true},
 {"id":74000003,"name":"Dauntless","where":"Alpha Centauri","doing":"patrolling","hull":100,"mine":true,"fleet":2,"here":false,"ready":true},
 {"id":74000004,"name":"Sentinel","where":"Sol","doing":"fleet of Cmdr Pell","hull":64,"mine":false,"fleet":0,"here":true,"ready":true,"other":true}],
"fleets":[
 {"no":1,"n":1,"max":6,"roe":"defend","label":"Defend me"},
 {"no":2,"n":1,"max":6,"roe":"","label":""},
 {"no":3,"n":0,"max":6,"locked":true},
 {"no":4,"n":0,"max":6,"locked":true},
 {"no":5,"n":0,"max":6,"locked":true}],
"station":{"ship":"Pegasus",
 "contacts":[
  {"id":500,"name":"RES Marauder","kind":"hostile","dx":0.12,"dy":0,"dz":0.18,"range_km":32300000,"sel":true,"target":true,"hull":62},
  {"id":74000001,"name":"Vindicator","kind":"fleet","dx":-0.05,"dy":0,"dz":0.03,"range_km":8700000,"sel":false,"target":false,"hull":100,"fleet":1},
  {"id":72000040,"name":"Lantern","kind":"friend","dx":0.2,"dy":0,"dz":-0.1,"range_km":33400000,"who":"Jory Tamsin"},
  {"id":90000001,"name":"Terra Starbase","kind":"station","dx":-0.03,"dy":0,"dz":0.02,"range_km":5400000},
  {"id":77000003,"name":"Terran patrol","kind":"navy","dx":0.3,"dy":0,"dz":0.3,"range_km":63000000}],
 "target":{"id":500,"name":"RES Marauder","kind":"hostile","cls":"Raptor class","range_km":32300000,
  "bearing":34,"hull":62,"locked":true,"weapons":3,
  "shields":[{"f":"FWD","pct":80},{"f":"STBD","pct":45},{"f":"AFT","pct":100},{"f":"PORT","pct":20}]},
 "readouts":{"where":"in Sol","system":"Sol","alert":1,"hull":96,"sensors":"ACTIVE","sensors_on":true,
  "power":88,"speed":0,"hyper":false,
  "shields":[{"f":"FWD","pct":92,"on":true},{"f":"STBD","pct":100,"on":true},{"f":"AFT","pct":94,"on":true},
   {"f":"PORT","pct":94,"on":true},{"f":"DRSL","pct":100,"on":true},{"f":"VENT","pct":30,"on":false}],
  "weapons":[{"hp":7,"kind":"beam","on":true,"pct":100},{"hp":8,"kind":"missile","on":true,"pct":100}]},
 "menus":{
  "helm":[["Report","report"],["ETA","eta"],["All stop","all stop"],["Full impulse","full impulse"]],
  "tactical":[["Report","report"],["Shields up","shields up"],["Shields down","shields down"],
   ["Target nearest hostile","target nearest"],["Fire at will","fire at will"],["Cease fire","cease fire"]],
  "science":[["Report","report"],["Contacts","contacts"],["Sensor sweep","run a sensor sweep"]],
  "engineering":[["Report","report"],["Damage report","damage report"],
   ["Divert power to shields","divert power to shields"]],
  "ops":[["Report","report"],["Balance power","balance power"]],
  "comms":[["Report","report"],["Any messages?","any messages"],["Open hailing frequencies","hail all ships"]]},
 "officers":{"helm":{"name":"Anya Forde","on":true},"tactical":{"name":"Teo Marsh","on":true},
  "science":{"name":"Liss Varro","on":true},"engineering":{"name":"Pim Adler","on":false},
  "ops":{"name":"Rhea Toma","on":true},"comms":null}}})";

const char kDemoSensors[] = R"({"ok":true,"op":"sensors","range":40,"here":1,"here_name":"Sol",
"stars":[[0,0,1],[-30,12,101],[-24,-33,102],[18,10,103],[33,-20,104],[-9,27,105],[12,-14,106],
 [-37,-5,107],[27,31,108],[5,36,109],[-18,-20,110],[36,4,111],[-3,-37,112]],
"labels":{"101":"Alpha Centauri","102":"Sirius","103":"Procyon","104":"Vindex","105":"Wolf 359"},
"hostile":[{"sys":103,"n":3}],
"fleet":[{"id":74000003,"name":"Dauntless","sys":101,"x":-30,"z":12,"dest":102}],
"navy":[{"sys":104,"own":true},{"sys":105}],
"players":[{"sys":101}]})";

// Tells polls from orders for Store, which files the reply to an order a second time under "op".
bool IsPoll(const std::string& op) {
  return op == "station" || op == "state" || op == "sensors" || op == "sysinfo" || op == "watch";
}

}  // namespace

SideLink::SideLink(LinkOptions opt) : LinkBase(opt) {}

// The thread must be joined before the members it uses go away, and destroying a joinable
// std::thread would end the program.
SideLink::~SideLink() { Stop(); }

void SideLink::Start(const std::string& host, int port, const std::string& account) {
  // Joins the old thread before the state is cleared, so it cannot store a late reply for the
  // previous account afterwards.
  Stop();
  {
    // Nothing of a previous account may reach the service under the next one.
    std::lock_guard<std::mutex> lock(mu_);
    token_.clear();
    mode_.clear();
    outbox_.clear();
    // sequence_ keeps counting across accounts, so a `seen` number from before cannot match a new
    // reply.
    latest_.clear();
  }
  Launch(&SideLink::Run, this, host, port, account);
}

void SideLink::Stop() {
  Halt();
  // Cleared after the join, because a reply stored by the running thread could set it again.
  seated = false;
}

// Accepts requests in any state of the link. Run discards those it takes while there is no token,
// except "watch".
void SideLink::Submit(const std::string& op, const std::string& body) {
  std::lock_guard<std::mutex> lock(mu_);
  outbox_.emplace_back(op, body);
}

bool SideLink::Latest(const std::string& name, Reply& reply) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = latest_.find(name);
  if (it == latest_.end()) return false;
  reply = it->second;
  return true;
}

// Sequence numbers begin at 1, which leaves 0 free for "none held". With `seen` 5 and a stored 7
// the reply is copied and `seen` becomes 7; the next call returns false. After a Start the first
// call empties both and returns true, the one after it false.
bool SideLink::Latest(const std::string& name, Reply& reply, std::uint64_t& seen) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = latest_.find(name);
  if (it == latest_.end()) {
    if (seen == 0) return false;
    reply = Reply{};
    seen = 0;
    return true;
  }
  if (it->second.sequence == seen) return false;
  reply = it->second;
  seen = reply.sequence;
  return true;
}

std::vector<std::pair<std::string, std::string>> SideLink::TestTakeQueued() {
  std::vector<std::pair<std::string, std::string>> taken;
  std::lock_guard<std::mutex> lock(mu_);
  taken.swap(outbox_);
  return taken;
}

std::string SideLink::Mode() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mode_;
}

// Starts no thread. The watch text comes first, as on a live link, and sets the seat and token.
void SideLink::Demo() {
  Store("watch", kDemoWatch);
  Store("station", kDemoStation);
  Store("sensors", kDemoSensors);
  SetStatus("demo");
}

void SideLink::Run(std::string host, int port, std::string account) {
  core::Log("[sidelink] fleet command link to %s:%d (account %s)", host.c_str(), port, account.c_str());
  // The socket gets the stop flag so that Stop does not have to sit out a pending connect or
  // receive.
  Sock sock(&stop, opt_);
  Pacer pace(*opt_.clock, stop);
  bool connected = false;
  double lastPoll = kLongAgo;
  double lastSensors = kLongAgo;

  while (!stop) {
    // Connect has already waited after a failed attempt, so the pass can start over without a
    // pause.
    if (!Connect(sock, connected, pace, host, port)) continue;

    std::string tok;
    std::vector<std::pair<std::string, std::string>> taken;
    {
      // Token and outbox are taken together and the lock is released before any network traffic,
      // so Submit and Latest are not held up. A token that arrives during this pass is used from
      // the next one.
      std::lock_guard<std::mutex> lock(mu_);
      tok = token_;
      taken.swap(outbox_);
    }
    bool sent = false;
    for (const auto& [op, body] : taken) {
      if (tok.empty() && op != "watch") continue;  // orders need a token
      // A failed request ends the batch; the entries after it are not put back in the outbox.
      if (!Request(sock, connected, tok, op, body)) break;
      sent = true;
    }

    if (!sent) {
      const double now = pace.Now();
      if (now - lastPoll >= pollInterval) {
        // Without a seat the account is watched. At the station, sensors take the place of about
        // every seventh poll: seven intervals of 1.5 seconds make 10.5, the first total past ten.
        if (tok.empty() || !seated) {
          Request(sock, connected, tok, "watch", "\"acct\":" + Json::Quote(account));
        } else if (station && now - lastSensors >= kSensorEvery) {
          std::string body = "\"range\":" + std::to_string(range.load());
          if (names) body += ",\"names\":1";
          // Set before the request, so a failed one also waits the full ten seconds.
          lastSensors = now;
          Request(sock, connected, tok, "sensors", body);
        } else {
          Request(sock, connected, tok, station ? "station" : "state", "");
        }
        lastPoll = now;
      }
    }
    pace.Wait(100, 10);
  }
  running = false;
  sock.Close();
}

// Every op except "watch" carries the scope pair ahead of its body, for example
// "scope":0,"scope_p":0,"range":40. Returns true once a reply has arrived, even if Store cannot
// parse it.
bool SideLink::Request(Sock& sock, bool& connected, const std::string& tok, const std::string& op,
                       const std::string& body) {
  std::string members;
  if (op != "watch") {
    members = "\"scope\":" + std::to_string(scope.load());
    members += ",\"scope_p\":" + std::to_string(scope_p.load());
    if (!body.empty()) members += ",";
  }
  members += body;

  std::string reply;
  if (!Exchange(sock, connected, RequestText(op, !tok.empty(), tok, members), reply, kId)) return false;
  Store(op, reply);
  return true;
}

void SideLink::Store(const std::string& op, const std::string& text) {
  Json j;
  if (!Json::Parse(text, j)) {
    core::Log("[sidelink] bad json for %s", op.c_str());
    return;
  }
  std::lock_guard<std::mutex> lock(mu_);
  Reply r{op, std::move(j), ++sequence_};
  const Json& v = r.json;

  // Worked out first and published once, so the windows never see a passing value.
  bool seat = seated;
  if (op == "watch") {
    seat = v["seat"].truthy();
    // A watch reply without a mode clears it, whereas other replies without one leave it as it
    // was.
    mode_ = v["mode"].type == 3 ? v["mode"].s : std::string();
    if (v["tok"].type == 3) token_ = v["tok"].s;
    if (!seat) token_.clear();
  }
  // A refusal, or a good reply that names the seat and denies it, sends Run back to watching. A
  // reply with no "seat" member leaves the seat alone.
  if (v["auth"].truthy() || (v["ok"].truthy() && HasMember(v, "seat") && !v["seat"].truthy())) {
    seat = false;
    token_.clear();
  }
  seated = seat;
  if (v["mode"].type == 3) mode_ = v["mode"].s;

  if (!IsPoll(op)) latest_["op"] = r;
  // Station replies share the "state" slot, though their name still says "station". The move comes
  // last because v refers into r.
  latest_[op == "station" ? std::string("state") : op] = std::move(r);
}

}  // namespace net
