// Stands in for the side-window program's interpreter in the tests. In its folder it writes its arguments to
// "argv.txt" (one a line) and appends every line of its standard input to "input.txt". It shows one 64 x 32
// window in slot 0 of the client's control block at (120, 90): a solid orange picture under an 8-pixel darker
// title strip, its heartbeat renewed every 50 ms. It exits on the line "exit" or at the end of its input.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kW = 64, kH = 32, kTitle = 8;
constexpr std::size_t kBlock = 16448, kSlot0 = 64;

std::uint32_t Tick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

void Put(unsigned char* block, std::size_t at, std::uint32_t v) {
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(block + at), v, __ATOMIC_RELEASE);
}

}  // namespace

int main(int argc, char** argv) {
  std::string pid;
  if (FILE* f = std::fopen("argv.txt", "w")) {
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
  }
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--pid") == 0) pid = argv[i + 1];

  unsigned char* block = nullptr;
  const std::string name = "/OVW_UI_" + pid;
  const int fd = shm_open(name.c_str(), O_RDWR, 0);
  if (fd >= 0) {
    void* at = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at != MAP_FAILED) block = static_cast<unsigned char*>(at);
  }
  if (block) {
    const std::string pic = name + "_0_1";
    const int p = shm_open(pic.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (p >= 0) {
      static unsigned char px[kW * kH * 4];
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          unsigned char* q = px + (y * kW + x) * 4;
          const bool title = y < kTitle;
          q[0] = title ? 20 : 40;    // blue
          q[1] = title ? 80 : 160;   // green
          q[2] = title ? 110 : 220;  // red
          q[3] = 0;
        }
      if (ftruncate(p, sizeof px) == 0 && write(p, px, sizeof px) == static_cast<ssize_t>(sizeof px)) {
        Put(block, kSlot0 + 8, 1);  // picture sequence
        Put(block, kSlot0 + 12, kW);
        Put(block, kSlot0 + 16, kH);
        Put(block, kSlot0 + 20, 1);  // frame
        Put(block, kSlot0 + 24, 120);
        Put(block, kSlot0 + 28, 90);
        Put(block, kSlot0 + 32, kTitle);
        Put(block, kSlot0 + 40, Tick());
        Put(block, kSlot0 + 4, 1);  // visible
        Put(block, kSlot0 + 0, 1);  // open
      }
      close(p);
    }
  }

  std::string line;
  for (;;) {
    if (block) Put(block, kSlot0 + 40, Tick());
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 50) <= 0) continue;
    char buf[256];
    const ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) return 0;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        line += buf[i];
        continue;
      }
      if (FILE* f = std::fopen("input.txt", "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
      if (line == "exit") return 0;
      line.clear();
    }
  }
}
