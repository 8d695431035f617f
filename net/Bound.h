#pragma once
// Bounds of the tables the client fills under ids the server chooses: a Ledger keeps the
// age and size of every key of one table (the table itself stays a plain map) and names the
// oldest key to drop once the table holds more entries or bytes than its cap.
#include <cstddef>
#include <map>

#include "net/WorldTypes.h"

namespace net {

struct Cap {
  std::size_t entries = 0;
  std::size_t bytes = 0;
  const char* what = "";  // table name of the log line
};

class Ledger {
 public:
  explicit Ledger(Cap cap) : cap_(cap) {}

  // Makes `key` the newest entry, `bytes` long (a new or a replaced entry).
  void Put(u32 key, std::size_t bytes);
  // Sets the size of `key` and keeps its age; a key not held becomes the newest.
  void Resize(u32 key, std::size_t bytes);
  void Drop(u32 key);
  // Forgets every key; the next drop is logged again.
  void Clear();
  // Only the latter: a new session logs its first drop.
  void Rearm() { logged_ = false; }
  // While the table is over its cap: true with the oldest key other than `keep` in `victim`; the first drop of a
  // session is logged.
  bool Over(u32 keep, u32& victim);
  // Hands the oldest keys but `keep` to `erase` (which takes them out of the caller's tables) and drops them, while
  // the table is over its cap.
  template <class Erase>
  void Trim(u32 keep, Erase erase) {
    u32 victim = 0;
    while (Over(keep, victim)) {
      erase(victim);
      Drop(victim);
    }
  }

  // Records `key` at `bytes` (as the newest entry, or keeping its age when not `newest`), then trims as above.
  template <class Erase>
  void Keep(u32 key, std::size_t bytes, bool newest, u32 keep, Erase erase) {
    if (newest)
      Put(key, bytes);
    else
      Resize(key, bytes);
    Trim(keep, erase);
  }

  bool Has(u32 key) const { return keys_.count(key) != 0; }
  std::size_t Entries() const { return keys_.size(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  struct Entry {
    u64 age = 0;
    std::size_t bytes = 0;
  };
  Cap cap_;
  std::map<u32, Entry> keys_;
  std::map<u64, u32> order_;  // age -> key, oldest first
  u64 next_ = 0;
  std::size_t bytes_ = 0;
  bool logged_ = false;
};

}  // namespace net
