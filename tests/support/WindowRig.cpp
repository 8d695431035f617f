/*
 * Drains the session's outgoing queues and turns each entry into a text row that a test can
 * compare with its expected table. Each Take method swaps the queue with an empty local one under
 * the mutex, then formats after the lock is gone, so a second call returns just what was queued
 * since the first.
 */
#include "tests/support/WindowRig.h"

#include <cstdio>
#include <mutex>

namespace test {

std::vector<std::string> WindowRig::TakeRaw() {
  std::vector<net::Session::RawCmd> q;
  {
    std::lock_guard<std::mutex> lock(session.cmdMutex);
    q.swap(session.rawQueue);
  }
  std::vector<std::string> out;
  for (const net::Session::RawCmd& c : q) {
    std::string row = std::to_string(c.id) + " {";
    for (std::size_t i = 0; i < c.words.size(); ++i) row += (i ? ", " : "") + std::to_string(c.words[i]);
    out.push_back(row + "}");
  }
  return out;
}

std::vector<std::string> WindowRig::TakeBytes() {
  std::vector<net::Session::BytesCmd> q;
  {
    std::lock_guard<std::mutex> lock(session.cmdMutex);
    q.swap(session.rawBytesQueue);
  }
  std::vector<std::string> out;
  for (const net::Session::BytesCmd& c : q) {
    std::string row = std::to_string(c.id) + " [";
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      char hex[4];
      // Two digits and the terminating NUL fit in hex; the padding keeps 0 as "00", so each byte
      // has the same width.
      std::snprintf(hex, sizeof hex, "%02x", c.bytes[i]);
      row += (i ? " " : "") + std::string(hex);
    }
    out.push_back(row + "]");
  }
  return out;
}

std::vector<std::string> WindowRig::TakeSaid() {
  std::vector<net::Session::ChatCmd> q;
  {
    // Chat lines have a mutex of their own; cmdMutex guards the raw and byte queues.
    std::lock_guard<std::mutex> lock(session.chatMutex);
    q.swap(session.chatQueue);
  }
  std::vector<std::string> out;
  for (const net::Session::ChatCmd& c : q) out.push_back(std::to_string(c.code) + " " + c.text);
  return out;
}

}  // namespace test
