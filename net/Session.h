#pragma once
// The game session as the rest of the program sees it: the session thread, its command queues,
// the request atomics and the state snapshot the shell copies every frame.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "nav/Grid.h"
#include "net/Clock.h"
#include "net/Conn.h"
#include "net/Frame.h"
#include "net/World.h"
#include "net/WorldCache.h"
#include "net/WorldTypes.h"

namespace net {

enum SessState : int {
  kSessIdle = 0,
  kSessConnecting = 1,
  kSessLoggingIn = 2,
  kSessChoosing = 3,
  kSessEntering = 4,
  kSessInWorld = 5,
  kSessFailed = 6,  // the status text holds the reason
};

// One character of the account.
struct AvatarInfo {
  std::string first, last, third;  // the third is shown when the first two are empty
  std::string faction, rank, homeworld;
  bool hasMeta = false;  // an extension block was applied
  int race = -1, sex = -1;
  u32 lastPlayed = 0;  // Unix seconds
  u32 id = 0;          // used in messages 18 and 20
};

struct SessionSnapshot {
  SessState state = kSessIdle;
  std::string status;
  std::vector<AvatarInfo> avatars;
  WorldInfo info;
};

// Payload size of the world-entry 18: one word, then the 5,012-byte own record.
constexpr std::size_t kEntrySize = 5016;

// Floor heights of deck maps by (map id, deck).
using Floors = std::map<std::pair<u32, int>, int>;
// Reads a floors file: lines of map id, deck and floor height. Reading stops at the first line
// that does not hold three numbers; a later line for the same map and deck wins. A missing file
// gives an empty table.
Floors ReadFloors(const std::string& path);
// The height word a position report carries on a deck map: the floor of the deck the height
// lies on, raised toward the next deck's floor by the height above the deck; the plain height
// when the deck has no floor.
int ReportHeight(const Floors& floors, u32 map, int height);

// Characters of a character-list payload (at most 20), with their extension blocks applied.
std::vector<AvatarInfo> ReadCharList(const std::vector<u8>& payload);
// Applies the extension blocks of a character-list payload to the characters read from it.
void Meta(const std::vector<u8>& payload, std::vector<AvatarInfo>& avatars);
// The 244-byte payload of the client's 105: account (at most 47 bytes) and password (191).
std::vector<u8> LoginRecord(const std::string& account, const std::string& password);

class Session {
 public:
  struct RawCmd {
    u32 id = 0;
    std::vector<u32> words;
  };
  struct BytesCmd {
    u32 id = 0;
    std::vector<u8> bytes;
  };
  struct ChatCmd {
    int code = 0;  // 0 speech, 1..3 chat channels, 1000 + n function key n
    std::string text;
  };

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // ---- lifecycle and snapshot ----
  // Stops a running session, resets the snapshot and starts the thread for a new login.
  // Clears a pending delete, a pending creation and a drop request.
  void Login(const std::string& host, int port, const std::string& account, const std::string& password);
  // Ends the thread and joins it; state 0 unless the session failed.
  void Stop();
  SessionSnapshot Get() const;
  // Thread side: stores state and text, and logs the text.
  void Set(SessState state, const std::string& text);
  // Offline scene for test runs: state 5 at the given spot; no thread runs.
  void TestScene(u32 map, int level, int x, int z);

  // ---- requests through atomics ----
  void Select(int index) { selected = index; }
  void WalkTo(int x, int height, int z, bool pathFind, int mode);

  // ---- command queues (any thread) ----
  void Raw(u32 id, std::vector<u32> words);
  void RawBytes(u32 id, std::vector<u8> bytes);
  void Say(const std::string& text, int code);
  void FKey(int n) { Say(std::string(), n + 1000); }

  // ---- one-line senders ----
  void CombatMode(u32 mode) { Raw(134, {mode, 0, 0}); }
  void SetTarget(u32 id) { Raw(117, {id, 0, 0}); }
  void Dock(u32 d) { Raw(184, {0, d, 0, 0}); }
  void Tractor(u32 a, u32 b) { Raw(193, {a, b}); }
  void Move(u32 a, u32 b, u32 c, u32 d) { Raw(122, {a, b, c, d, 0, 0, 0, 0}); }
  void Consume(u32 item) { Raw(162, {item}); }
  void FacMembersPage(u32 faction, u32 page) { Raw(278, {4, faction, 0, page}); }
  void Gamble(u32 id, std::vector<u32> words) { Raw(id, std::move(words)); }
  void Transmit(const std::string& text, u32 a, u32 b);
  void MailSend(u32 from, u32 to, const std::string& name, const std::string& subject, const std::string& body);
  void ColonyOp(u32 op, u32 value, const std::string& text);

  // The session thread's body.
  void Run(std::string host, int port, std::string account, std::string password);

  // The clock of every wait and timer of the thread (tests speed it up or step it).
  Clock clock;

  // Members in the order other parts of the program rely on.
  std::atomic<int> deleteId{0};
  std::atomic<int> deckType{0};
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> drop{false};
  std::atomic<int> walkMode{0};
  std::atomic<int> selected{-1};
  std::mutex createMutex;
  std::vector<u8> createRecord;
  std::atomic<bool> createReady{false};
  std::atomic<int> liftTarget{-1};
  std::atomic<int> liftX{0}, liftZ{0};
  std::atomic<u32> ownCar{0};
  std::atomic<bool> carMoving{false};
  std::atomic<bool> walkPending{false};
  std::atomic<bool> walkPathFind{true};
  std::atomic<bool> walkToCar{false};
  std::atomic<int> ladder{0};
  std::atomic<int> walkX{0}, walkY{0}, walkZ{0};
  World world;
  WorldCache view{world};  // the interface's copies of the objects and space picture (UI thread only)
  std::mutex cmdMutex;
  std::vector<RawCmd> rawQueue;
  std::vector<BytesCmd> rawBytesQueue;
  std::mutex chatMutex;
  std::vector<ChatCmd> chatQueue;
  mutable std::mutex snapMutex;
  SessState state = kSessIdle;
  std::string status;
  std::vector<AvatarInfo> avatars;
  WorldInfo info;

  // State of the game-server loop, local to one run of the thread.
  struct Loop {
    bool inWorld = false;
    u32 charId = 0;
    std::vector<u8> record;        // own character record kept at world entry
    int x = 0, height = 0, z = 0;  // the position the client reports
    // Walking.
    bool walking = false;
    float fx = 0, fz = 0, fh = 0;  // floating position and height
    std::vector<nav::Spot> legs;
    std::size_t nextLeg = 0;
    int targetX = 0, targetZ = 0, targetH = 0;
    u32 seq = 0;  // last sequence number of 113
    // Turbolifts.
    u32 prevRide = 0;
    bool armed = false;
    bool riding = false;  // still in a car after this pass's lift step
    // Clocks.
    Clock::Time last18{}, lastSave{}, lastPass{}, lastReport{};
    Clock::Time mapUpAt{}, carExit{}, lastCall{};
    bool mapUpPending = false;

    // Starts every clock at `now`; the last car call lies 9 s before it.
    void Start(Clock::Time now);
    u32 Planet() const;
    u32 Map() const;
    // x and z become the floating position, truncated.
    void Settle();
  };

 private:
  // Game-server loop: waits for the entry record, then runs in-world passes until the thread ends.
  void GameLoop(Conn& conn, Loop& loop);
  // World entry on the first full character record.
  void Enter(Conn& conn, Loop& loop, const Frame& f);
  // One received message in the world.
  void WorldFrame(Conn& conn, Loop& loop, const Frame& f);
  // The timed and queued work of one in-world pass.
  void WorldPass(Conn& conn, Loop& loop, Clock::Time t);
  // Sends the three command queues, each taken whole.
  void SendQueues(Conn& conn);
  // Answers to received messages.
  void ServerWalk(const Loop& loop, const Frame& f);
  void Place(Loop& loop, const Frame& f);
  void LocationCheck(Conn& conn, Loop& loop);
  // Position report 110 when one is due.
  void Report(Conn& conn, Loop& loop, Clock::Time t);
  // Lifts, ladders and walking (one step each pass).
  void Lifts(Conn& conn, Loop& loop, Clock::Time t, double dt);
  void Ladder(Conn& conn, Loop& loop, Clock::Time t);
  void TakeWalk(Conn& conn, Loop& loop, Clock::Time t);
  void WalkStep(Loop& loop, Clock::Time t, double dt);
  // Publishes a walk order, the flag last.
  void Order(int x, int height, int z, int mode, bool toCar);
  // The snapshot's position becomes the loop's.
  void ShowPosition(const Loop& loop);

  // Shared by every run of the thread (only the thread touches them).
  bool cleared_ = false;  // a 317 asks the next location check to announce a change
  int tileSent_ = 0;      // deck cell type of the last report
};

// Text of a refusal message id (106, 234, 303, 344, 514), or null for any other id.
const char* RefusalText(u32 id);

}  // namespace net
