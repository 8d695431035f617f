// The deck plan file ("DCK1") and the queries on its cells.
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "render/decks/DeckBuild.h"

namespace render {

namespace deck {

namespace {

// Reads deck plans and answers what lies on a tile. A plan passes from file to bytes to cells,
// with the header checked at each reading, and LoadDeckBytes puts the result into the view only
// once everything has parsed. From then on the tile queries go through Word, which finds a level's
// square inside the one shared atlas of cells and gives 0 for whatever lies outside it.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Indexed by type - 456, so the order is fixed: type 486 is entry 30, the captain's chair. The 46
// entries end at type 501, the same limit FixtureName tests.
constexpr const char* kFixtureNames[46] = {"Transporter console",
                                           "Transporter console",
                                           "Ship computer",
                                           "Ship Operations console",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Equipment",
                                           "Engineering console",
                                           "Command Intelligence console",
                                           "Communications console",
                                           "Captain's chair",
                                           "Helm console",
                                           "Tactical console",
                                           "Astrogation console",
                                           "Equipment",
                                           "Bunk",
                                           "Washroom",
                                           "Turbolift",
                                           "Table",
                                           "Couch",
                                           "Vanity",
                                           "Desk",
                                           "Table",
                                           "Equipment",
                                           "Equipment",
                                           "Transporter pad"};

}  // namespace

// Levels fill the atlas left to right, then row by row. With side 64 and width 256 there are 4 to
// a row, so level 5 sits in column 1 of row 1, and its tile (3, 2) is atlas cell (67, 66), index
// 66 * 256 + 67 = 16963.
std::uint32_t Word(const WorldView& v, int level, int x, int z) {
  const int n = v.deckSide;
  // The tile is tested against the deck's side, not just the atlas, since a step past the edge
  // would otherwise read the neighbouring deck. This also keeps n above 0 for the division below.
  if (!v.deckMode || n <= 0 || x < 0 || z < 0 || x >= n || z >= n || level < 0 || level >= v.deckCount) return 0;
  const int perRow = v.atlasWidth / n;
  if (perRow <= 0) return 0;
  const long long ax = x + static_cast<long long>(n) * (level % perRow);
  const long long az = z + static_cast<long long>(n) * (level / perRow);
  // The header's deck count is not compared with the atlas size when read, so a level the atlas
  // has no room for ends here and reads as 0.
  if (ax >= v.atlasWidth || az >= v.atlasHeight) return 0;
  const std::size_t i =
      static_cast<std::size_t>(az) * static_cast<std::size_t>(v.atlasWidth) + static_cast<std::size_t>(ax);
  return i < v.deckCells.size() ? v.deckCells[i] : 0;
}

bool ReadPlanHeader(const std::uint8_t* data, std::size_t size, PlanHeader* out) {
  // The size test comes first, so the magic and the four 16-bit fields behind it all lie within
  // the data.
  if (size < 12 || std::memcmp(data, "DCK1", 4) != 0) return false;
  // A side of 0 needs no test of its own: n - 1 wraps to 65535 in 16 bits, which is at least any
  // width, so the comparison below rejects it together with sides wider than the atlas.
  const std::uint16_t decks = U16(data + 4), n = U16(data + 6), w = U16(data + 8), h = U16(data + 10);
  // 1 <= N <= W, and no deck larger than the mesher's grids may hold.
  if (static_cast<std::uint16_t>(n - 1) >= w || n > kMaxSide) return false;
  out->decks = decks;
  out->side = n;
  out->width = w;
  out->height = h;
  // The 4ull makes the product 64-bit; two 16-bit sides at their largest would overflow an int.
  out->bytes = 12 + 4ull * w * h;
  return true;
}

// On a short cell block head is already filled although the answer is false, while cells is
// untouched. Bytes beyond the last cell are ignored.
bool ReadPlanCells(const std::uint8_t* data, std::size_t size, PlanHeader* head, std::vector<std::uint32_t>* cells) {
  if (!data || !ReadPlanHeader(data, size, head) || size < head->bytes) return false;
  const std::size_t count = static_cast<std::size_t>(head->width) * static_cast<std::size_t>(head->height);
  cells->resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + 12 + 4 * i;
    (*cells)[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                  static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  return true;
}

bool ReadPlanFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t head[12];
  PlanHeader plan;
  bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && ReadPlanHeader(head, sizeof head, &plan);
  if (ok && std::fseek(f, 0, SEEK_END) == 0) {
    const long end = std::ftell(f);
    // A failed ftell gives -1, which must be caught before the cast makes it a huge size. The file
    // is then rewound because the result has to include the header, which ReadPlanCells parses
    // again.
    ok = end >= 0 && static_cast<std::uint64_t>(end) >= plan.bytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
      // Only the length the header asks for is read, so trailing data is left out. If this read
      // falls short, bytes keeps its new size although the answer is false.
      bytes->resize(static_cast<std::size_t>(plan.bytes));
      ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    }
  } else {
    ok = false;
  }
  std::fclose(f);
  return ok;
}

}  // namespace deck

// Parses into locals first, so a bad plan returns false with the current map still in place. The
// plan's dimensions and cells are then replaced together, as Word relies on them agreeing.
bool WorldView::LoadDeckBytes(const std::uint8_t* data, std::size_t size, u32 map) {
  deck::PlanHeader head;
  std::vector<u32> cells;
  if (!deck::ReadPlanCells(data, size, &head, &cells)) return false;
  deckCount = head.decks;
  deckSide = head.side;
  atlasWidth = head.width;
  atlasHeight = head.height;
  deckCells = std::move(cells);
  deckMode = true;
  // Levels count from 0, so -1 matches no deck of the new plan.
  builtLevel = -1;
  mapId = map;
  // The same resets as a ground map load: the old map's objects go, the ground passes rebuild.
  mapColours.clear();
  mapObjects.clear();
  props.clear();
  buckets.clear();
  for (int& n : grassCount) n = 0;
  terrainCentre = Centre();
  farCentre = Centre();
  propsCentre = Centre();
  grassCentre = Centre();
  core::Log("Deck map %u: %d decks of %dx%d tiles", map, deckCount, deckSide, deckSide);
  return true;
}

// The bytes are parsed only if the whole file was read, and the view stays as it was when either
// step fails.
bool WorldView::LoadDeck(const std::string& path, u32 map) {
  std::vector<std::uint8_t> bytes;
  return deck::ReadPlanFile(path, &bytes) && LoadDeckBytes(bytes.data(), bytes.size(), map);
}

// Tiles outside the plan, or asked for out of deck mode, read as word 0 and so answer 0, not
// walkable.
int WorldView::DeckCell(int level, int x, int z) const { return deck::State(deck::Word(*this, level, x, z)); }

int WorldView::DeckType(int level, int x, int z) const { return deck::TypeOf(deck::Word(*this, level, x, z)); }

// The range test guards the table index. Other types share the name "Equipment", so the result is
// never null, and as a literal it needs no freeing.
const char* WorldView::FixtureName(int type) {
  return type >= 456 && type <= 501 ? deck::kFixtureNames[type - 456] : "Equipment";
}

}  // namespace render
