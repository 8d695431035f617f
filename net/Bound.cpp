/*
 * Tracks the age and size of keys in two maps that must change together: keys_ finds a key's
 * entry, order_ the oldest key, and bytes_ is the sum of the sizes held.
 */
#include "net/Bound.h"

#include "core/Log.h"

namespace net {

void Ledger::Put(u32 key, std::size_t bytes) {
  // Without this a replaced key would stay in order_ under its old age too.
  Drop(key);
  keys_[key] = Entry{++next_, bytes};
  order_[next_] = key;
  bytes_ += bytes;
}

void Ledger::Resize(u32 key, std::size_t bytes) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return Put(key, bytes);
  bytes_ = bytes_ - it->second.bytes + bytes;
  it->second.bytes = bytes;
}

void Ledger::Drop(u32 key) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return;
  bytes_ -= it->second.bytes;
  order_.erase(it->second.age);
  keys_.erase(it);
}

void Ledger::Clear() {
  keys_.clear();
  order_.clear();
  bytes_ = 0;
  logged_ = false;
}

bool Ledger::Over(u32 keep, u32& victim) {
  if (keys_.size() <= cap_.entries && bytes_ <= cap_.bytes) return false;
  for (const auto& [age, key] : order_) {
    // If keep is the only key left, the result is false and Trim ends, even over the cap.
    if (key == keep) continue;
    victim = key;
    if (!logged_)
      core::Log("[world] %s: more than %zu entries or %zu bytes; the oldest are dropped (logged once)", cap_.what,
                cap_.entries, cap_.bytes);
    logged_ = true;
    return true;
  }
  return false;
}

}  // namespace net
