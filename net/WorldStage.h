#pragma once
// Helpers shared by the decoder stages of World (World*.cpp only).
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "net/WorldTypes.h"

namespace net::stage {

using Lock = std::lock_guard<std::mutex>;

// Smallest payload a record id is decoded from.
struct MinSize {
  u32 id;
  std::size_t min;
};

// Minimum payload of `id` in `table`, or -1 when the id is not in it.
template <std::size_t N>
long MinOf(const MinSize (&table)[N], u32 id) {
  for (const MinSize& m : table)
    if (m.id == id) return long(m.min);
  return -1;
}

constexpr std::size_t kListMax = 128;  // a list this long ...
constexpr std::size_t kListDrop = 64;  // ... drops this many oldest entries

// Appends `item`, dropping the oldest entries once the list grows past kListMax.
template <class T>
void PushCapped(std::vector<T>& list, T item) {
  list.push_back(std::move(item));
  if (list.size() > kListMax) list.erase(list.begin(), list.begin() + kListDrop);
}

// Copies of the entries of a numbered event list whose running number is above `after`.
template <class List, class T = typename List::value_type, class N>
std::vector<T> After(const List& list, u64 after, N T::*number) {
  std::vector<T> out;
  for (const T& e : list)
    if (e.*number > after) out.push_back(e);
  return out;
}

}  // namespace net::stage
