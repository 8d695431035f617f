#pragma once
// Readers of the world view's files, from memory: the ground map ("HMP1") and its object
// list, and the text tables. They touch no device; only ReadTextFile opens a file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/world/WorldView.h"

namespace render {

// Largest ground map side in tiles; a map beyond it is refused like a bad header.
inline constexpr std::uint32_t kMaxMapSide = 8192;

struct GroundMap {
  std::uint32_t w = 0, h = 0;
  std::uint32_t sea = 0;  // sea code
  std::vector<std::uint16_t> heights;
  std::vector<std::uint16_t> tiles;
};

enum class MapRead { kOk, kBadHeader, kShort };

// The 16-byte header: magic "HMP1", width, height and sea code; false for a wrong magic, a
// short header or a side of 0 or above kMaxMapSide.
bool ReadMapHeader(const std::uint8_t* data, std::size_t size, GroundMap& out);
// The whole file: header, then w x h heights and w x h tile codes. kShort leaves the arrays
// empty (w and h read).
MapRead ReadGroundMap(const std::uint8_t* data, std::size_t size, GroundMap& out);
// Bytes needed for the header and both arrays of a w x h map.
std::uint64_t GroundMapBytes(std::uint32_t w, std::uint32_t h);
// Sea level in hundredths of a sea code: 1 gives 0, below 1000 gives 250, else the code.
float SeaLevel(std::uint32_t code);
// 8-byte object records, read until fewer than 8 bytes remain.
std::vector<WorldView::MapObj> ReadMapObjects(const std::uint8_t* data, std::size_t size);
// The map number of a path whose file name begins "map" and a non-zero number.
bool MapNumber(const std::string& path, std::uint32_t* id);

// "ground/maps.txt": map number, ground set name (at most 15 characters), a number not used.
struct GroundSetLine {
  int map = 0;
  std::string set;
};
std::vector<GroundSetLine> ReadGroundSets(const std::string& text);

// "mesh_map.txt": object model number -> model file number, later lines replacing earlier ones.
void ReadMeshMap(const std::string& text, std::map<std::uint32_t, std::uint32_t>& out);
// "seats.txt": model, height, depth, kind records.
void ReadSeats(const std::string& text, std::map<int, WorldView::Seat>& out);
// A map's ".mdl" list: "L" level model x height z, or any other token and level x z model rotation.
void ReadModelList(const std::string& text, WorldView::MapModels& out);

// The whole of a file as text; false when it cannot be opened.
bool ReadTextFile(const std::string& path, std::string* out);

}  // namespace render
