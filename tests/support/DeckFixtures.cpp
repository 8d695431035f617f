/*
 * Builds deck plans in memory and turns them into file bytes for the tests. Make sizes the atlas,
 * At maps a deck tile to its cell, and Fill and Room write through At, so a later call overwrites
 * an earlier one. DeckRaw then writes the header and cells in little-endian order, whatever the
 * host.
 */
#include "tests/support/DeckFixtures.h"

namespace test {

namespace {

void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

}  // namespace

DeckPlan DeckPlan::Make(int decks, int n, int perRow) {
  DeckPlan p;
  p.decks = static_cast<std::uint16_t>(decks);
  p.n = static_cast<std::uint16_t>(n);
  p.w = static_cast<std::uint16_t>(n * perRow);
  // Rounds the rows of decks up: 5 decks at 3 per row give (5 + 2) / 3 = 2 rows.
  p.h = static_cast<std::uint16_t>(n * ((decks + perRow - 1) / perRow));
  p.cells.assign(static_cast<std::size_t>(p.w) * p.h, 0);
  return p;
}

std::uint32_t& DeckPlan::At(int level, int x, int z) {
  const int perRow = w / n;
  // With n 24 and 3 decks per row, level 4 starts at cell (24, 24). Coordinates are not checked
  // against n.
  const std::size_t ax = x + n * (level % perRow), az = z + n * (level / perRow);
  return cells[az * w + ax];
}

void DeckPlan::Fill(int level, int x0, int z0, int x1, int z1, std::uint32_t word) {
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) At(level, x, z) = word;
}

void DeckPlan::Room(int level, int x0, int z0, int x1, int z1, std::uint32_t word) {
  Fill(level, x0, z0, x1, z1, kWall);
  Fill(level, x0 + 1, z0 + 1, x1 - 1, z1 - 1, word);
}

// Nothing is checked against w * h, so tests can also write files that contradict their header.
std::string DeckRaw(const char magic[4], std::uint16_t decks, std::uint16_t n, std::uint16_t w, std::uint16_t h,
                    const std::vector<std::uint32_t>& cells) {
  std::string s(magic, 4);
  Put16(s, decks);
  Put16(s, n);
  Put16(s, w);
  Put16(s, h);
  for (std::uint32_t c : cells) Put32(s, c);
  return s;
}

std::string DeckBytes(const DeckPlan& p) { return DeckRaw("DCK1", p.decks, p.n, p.w, p.h, p.cells); }

DeckPlan ShipPlan1011() {
  DeckPlan p = DeckPlan::Make(3, 24, 3);
  // The hull is filled solid with wall first and the rooms are cut out of it.
  p.Fill(0, 1, 1, 22, 22, kWall);
  p.Fill(0, 2, 2, 8, 10, 460);
  p.Fill(0, 9, 6, 13, 6, 480);
  // Must follow the corridor's Fill, which would wipe the flag.
  p.At(0, 9, 6) = 480 | kDoor;
  p.Fill(0, 14, 2, 21, 10, 462);
  p.Fill(0, 10, 2, 12, 4, 466);
  p.Fill(0, 4, 11, 5, 16, 480);
  p.Fill(0, 2, 17, 12, 21, 464);
  for (int level : {1, 2}) p.Room(level, 1, 1, 22, 22, 460);
  return p;
}

std::string KitBytes(const std::vector<VlmPart>& parts) { return VlmBytes('2', {-1, 0, -1}, {1, 1, 1}, parts); }

}  // namespace test
