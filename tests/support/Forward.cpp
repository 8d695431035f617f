/*
 * Relays TCP between port 10000 of a chosen address and a port on 127.0.0.1. One thread accepts
 * clients and gives each its own thread, which copies bytes both ways until either side ends. Idle
 * threads look at stop_ about every 50 ms, so the destructor can join them before it closes the
 * listening socket.
 */
#include "tests/support/Forward.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace test {

Forward::~Forward() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

// The port is fixed, so an address that cannot be bound is passed over for the next: first = 2
// tries 2 to 41. The result is empty when none works.
std::string Forward::Start(const std::string& prefix, int first, int to) {
  for (int i = first; i < first + 40; ++i) {
    const std::string ip = prefix + std::to_string(i);
    if (Start(ip.c_str(), to)) return ip;
  }
  return {};
}

bool Forward::Start(const char* ip, int to) {
  if (thread_.joinable()) return false;
  // Left open by an earlier attempt whose bind or listen failed.
  if (fd_ >= 0) close(fd_);
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(10000);
  inet_pton(AF_INET, ip, &a.sin_addr);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0) return false;
  thread_ = std::thread([this, to] { Serve(to); });
  return true;
}

void Forward::Serve(int to) {
  std::vector<std::thread> pipes;
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) continue;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(to));
    a.sin_addr.s_addr = htonl(0x7F000001);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(c);
      close(s);
      continue;
    }
    pipes.emplace_back([this, c, s] { Pump(c, s); });
  }
  for (std::thread& t : pipes) t.join();
}

void Forward::Pump(int a, int b) {
  char buf[4096];
  while (!stop_) {
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) continue;
    bool done = false;
    for (int i = 0; i < 2 && !done; ++i) {
      // Hang-ups and errors are read too: recv still returns bytes that are queued, and then 0 or
      // an error ends the relay.
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
      if (n <= 0 || send(p[1 - i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) done = true;
    }
    if (done) break;
  }
  close(a);
  close(b);
}

}  // namespace test
