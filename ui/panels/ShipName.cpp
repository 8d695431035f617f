/*
 * Reads the first 64 bytes of a file and trims them to a one-line name, with the text step kept
 * apart from the file step so it works on bytes from anywhere.
 */
#include "ui/panels/ShipName.h"

#include <cstdio>

namespace ui {

namespace {

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool Lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0xC0; }

}  // namespace

std::string ShipNameOf(std::string_view head) {
  std::size_t n = head.size() < kShipNameMax ? head.size() : kShipNameMax;
  const std::size_t lf = head.substr(0, n).find('\n');
  if (lf != std::string_view::npos) {
    // The line feed stays counted here and comes off with the trailing carriage returns below, so
    // "Ab\r\n" gives "Ab".
    n = lf + 1;
  } else if (n < head.size() && Continuation(head[n])) {
    // The cap falls inside a character: leave the whole character out.
    std::size_t j = n;
    while (j > 0 && n - j < 3 && Continuation(head[j - 1])) --j;
    if (j > 0 && Lead(head[j - 1])) n = j - 1;
  }
  while (n > 0 && (head[n - 1] == '\r' || head[n - 1] == '\n')) --n;
  std::string name(head.substr(0, n));
  const std::size_t nul = name.find('\0');
  if (nul != std::string::npos) name.resize(nul);
  return name;
}

std::string ReadShipName(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  // One byte over the cap, which shows whether the cap splits a character.
  char buf[kShipNameMax + 1];
  const std::size_t got = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  return ShipNameOf(std::string_view(buf, got));
}

}  // namespace ui
