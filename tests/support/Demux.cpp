/*
 * Listens on one loopback address and passes each connection on to one of two local ports, chosen
 * by the message id in the first frame. An accept thread starts one thread per connection, which
 * reads the frame head, connects to the chosen port, replays the head and then copies bytes both
 * ways. The threads wait at most 50 ms at a time in poll, so they notice stop_ soon after the
 * destructor sets it.
 */
#include "tests/support/Demux.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace test {

namespace {

constexpr std::size_t kHead = 32;  // the frame head; the message id is its last word

}  // namespace

Demux::~Demux() {
  stop_ = true;
  // The accept thread is joined first because it adds to pipes_, which must not grow during the
  // loop below.
  if (thread_.joinable()) thread_.join();
  for (std::thread& t : pipes_) t.join();
  if (fd_ >= 0) close(fd_);
}

std::string Demux::Start(const std::string& prefix, int first, int contact, int side) {
  // The port is fixed, so an address where it is taken is passed over for the next, up to 40 of
  // them; an empty string means none worked.
  for (int i = first; i < first + 40; ++i) {
    const std::string ip = prefix + std::to_string(i);
    if (Start(ip, contact, side)) return ip;
  }
  return {};
}

bool Demux::Start(const std::string& ip, int contact, int side) {
  if (thread_.joinable()) return false;
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(10000);
  if (inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(fd_, 8) != 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  thread_ = std::thread([this, contact, side] { Accept(contact, side); });
  return true;
}

void Demux::Accept(int contact, int side) {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int c = accept(fd_, nullptr, nullptr);
    if (c >= 0) pipes_.emplace_back([this, c, contact, side] { Serve(c, contact, side); });
  }
}

void Demux::Serve(int c, int contact, int side) {
  unsigned char head[kHead];
  std::size_t got = 0;
  // TCP may deliver the head in pieces, so it is gathered until all 32 bytes are there.
  while (got < kHead && !stop_) {
    pollfd p{c, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = recv(c, head + got, kHead - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < kHead) {
    close(c);
    return;
  }
  // Little-endian: the bytes C1 07 00 00 give 0x7C1 = 1985, the lowest id that goes to the side
  // service.
  const unsigned id = head[28] | head[29] << 8 | head[30] << 16 | static_cast<unsigned>(head[31]) << 24;
  const bool toSide = id >= 1985 && id <= 1999;
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(toSide ? side : contact));
  a.sin_addr.s_addr = htonl(0x7F000001);
  // The head is already taken from the client's socket, so it has to be sent on before any
  // copying.
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      send(s, head, kHead, MSG_NOSIGNAL) != static_cast<ssize_t>(kHead)) {
    close(c);
    close(s);
    return;
  }
  // sideOpen_ falls again when the link ends, while sideSeen_ keeps the total.
  if (toSide) {
    ++sideOpen_;
    ++sideSeen_;
  }
  char buf[4096];
  for (bool done = false; !done && !stop_;) {
    pollfd p[2] = {{c, POLLIN, 0}, {s, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) continue;
    for (int i = 0; i < 2 && !done; ++i) {
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
      // The end of either side, or a send that falls short, ends the link in both directions.
      if (n <= 0 || send(p[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) done = true;
    }
  }
  if (toSide) --sideOpen_;
  close(c);
  close(s);
}

}  // namespace test
