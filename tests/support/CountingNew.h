#pragma once
// Replaces the program's global operator new and delete with ones that count allocations while
// test::g_countNew is set (their number and bytes). Include it in exactly one source file of a test program. Every
// plain, array and nothrow form is replaced, so memory a library gets from one form and frees with another (Mesa's
// llvmpipe does) still pairs up under AddressSanitizer.
#include <atomic>
#include <cstdlib>
#include <new>

namespace test {
inline std::atomic<bool> g_countNew{false};
inline std::atomic<long> g_newCount{0};
inline std::atomic<long> g_newBytes{0};  // the bytes of the counted allocations
}  // namespace test

namespace test {
inline void* CountedAlloc(std::size_t n) noexcept {
  if (g_countNew.load(std::memory_order_relaxed)) {
    g_newCount.fetch_add(1, std::memory_order_relaxed);
    g_newBytes.fetch_add(static_cast<long>(n), std::memory_order_relaxed);
  }
  return std::malloc(n ? n : 1);
}
}  // namespace test

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (void* p = test::CountedAlloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return test::CountedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return test::CountedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
