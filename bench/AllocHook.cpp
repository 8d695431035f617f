// Preloaded into a program by the start-up benchmark: counts the heap allocations (malloc and everything built on
// it, operator new included) made from presented frame OVRN_ALLOC_FROM to frame OVRN_ALLOC_TO, by call stack, and
// writes them to the file OVRN_ALLOC_OUT when frame OVRN_ALLOC_TO is presented. A frame is presented when the
// program calls SDL_GL_SwapWindow.
//
// Output: "frames <n>", "total <count> <bytes>", then the most frequent stacks, one a line:
// "site <count> <bytes>" and per frame " <module>+0x<offset>" (innermost first, the hook's own frames left out;
// the module "exe" is the program itself).
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/auxv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

constexpr int kDepth = 12;
constexpr int kSites = 8192;
constexpr int kShown = kSites;

struct Site {
  std::uint64_t key = 0;  // 0: free slot
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  int depth = 0;
  void* frames[kDepth] = {};
};

Site g_sites[kSites];
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
std::atomic<bool> g_on{false};
std::atomic<long> g_frame{0};
std::uint64_t g_total = 0, g_bytes = 0, g_lost = 0;
long g_from = -1, g_to = -1;
std::uintptr_t g_exeBase = 0;
__thread bool t_inside __attribute__((tls_model("initial-exec"))) = false;

void Note(std::size_t size) {
  if (!g_on.load(std::memory_order_relaxed) || t_inside) return;
  t_inside = true;
  void* f[kDepth + 2];
  const int n = backtrace(f, kDepth + 2);
  // Frames 0 and 1 are Note and the replaced function.
  const int from = std::min(n, 2), depth = std::min(n - from, kDepth);
  std::uint64_t key = 1469598103934665603ull;
  for (int i = 0; i < depth; ++i) key = (key ^ reinterpret_cast<std::uintptr_t>(f[from + i])) * 1099511628211ull;
  key |= 1;
  while (g_lock.test_and_set(std::memory_order_acquire)) {}
  ++g_total;
  g_bytes += size;
  std::size_t at = key % kSites;
  for (int probe = 0; probe < kSites; ++probe, at = (at + 1) % kSites) {
    Site& s = g_sites[at];
    if (s.key == 0) {
      s.key = key;
      s.depth = depth;
      std::memcpy(s.frames, f + from, sizeof(void*) * static_cast<std::size_t>(depth));
    }
    if (s.key == key) {
      ++s.count;
      s.bytes += size;
      break;
    }
    if (probe == kSites - 1) ++g_lost;
  }
  g_lock.clear(std::memory_order_release);
  t_inside = false;
}

void Write() {
  const char* path = std::getenv("OVRN_ALLOC_OUT");
  if (!path) return;
  std::FILE* out = std::fopen(path, "w");
  if (!out) return;
  while (g_lock.test_and_set(std::memory_order_acquire)) {}
  std::fprintf(out, "frames %ld\ntotal %llu %llu\nlost %llu\n", g_to - g_from, static_cast<unsigned long long>(g_total),
               static_cast<unsigned long long>(g_bytes), static_cast<unsigned long long>(g_lost));
  static Site* order[kSites];
  int used = 0;
  for (Site& s : g_sites)
    if (s.key) order[used++] = &s;
  std::sort(order, order + used, [](const Site* a, const Site* b) { return a->count > b->count; });
  for (int i = 0; i < used && i < kShown; ++i) {
    const Site& s = *order[i];
    std::fprintf(out, "site %llu %llu", static_cast<unsigned long long>(s.count),
                 static_cast<unsigned long long>(s.bytes));
    for (int k = 0; k < s.depth; ++k) {
      Dl_info info{};
      if (dladdr(s.frames[k], &info) && info.dli_fname) {
        const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        const auto off = reinterpret_cast<std::uintptr_t>(s.frames[k]) - base;
        std::fprintf(out, " %s+0x%llx", base == g_exeBase ? "exe" : info.dli_fname,
                     static_cast<unsigned long long>(off));
      } else {
        std::fprintf(out, " ?+0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(s.frames[k])));
      }
    }
    std::fprintf(out, "\n");
  }
  g_lock.clear(std::memory_order_release);
  std::fclose(out);
  t_inside = false;
}

__attribute__((constructor)) void Init() {
  const char* from = std::getenv("OVRN_ALLOC_FROM");
  const char* to = std::getenv("OVRN_ALLOC_TO");
  g_from = from ? std::atol(from) : -1;
  g_to = to ? std::atol(to) : -1;
  // The program's entry point lies in the program.
  Dl_info exe{};
  if (dladdr(reinterpret_cast<void*>(getauxval(AT_ENTRY)), &exe))
    g_exeBase = reinterpret_cast<std::uintptr_t>(exe.dli_fbase);
  // The unwinder loads what it needs on its first use: not while counting.
  void* f[4];
  backtrace(f, 4);
}

}  // namespace

extern "C" {

void* malloc(std::size_t n) {
  Note(n);
  return __libc_malloc(n);
}
void* calloc(std::size_t k, std::size_t n) {
  Note(k * n);
  return __libc_calloc(k, n);
}
void* realloc(void* p, std::size_t n) {
  Note(n);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t a, std::size_t n) {
  Note(n);
  return __libc_memalign(a, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
  Note(n);
  return __libc_memalign(a, n);
}
int posix_memalign(void** p, std::size_t a, std::size_t n) {
  Note(n);
  *p = __libc_memalign(a, n);
  return *p ? 0 : ENOMEM;
}

// Counts the presented frames; the window is passed through untouched.
bool SDL_GL_SwapWindow(void* window) {
  using Swap = bool (*)(void*);
  static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  const bool ok = real ? real(window) : false;
  const long f = ++g_frame;
  if (f == g_from) g_on = true;
  if (f == g_to) {
    g_on = false;
    Write();
  }
  return ok;
}

}  // extern "C"
