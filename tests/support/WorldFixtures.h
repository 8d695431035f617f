#pragma once
// Files of the world view written by tests: ground maps ("HMP1") with their object lists and
// colour pictures, pictures, text tables and a tiny model file.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A ground map file: magic "HMP1", width, height, sea code, then the heights and tile codes
// (w * h each; missing entries are written as 0, so shorter vectors make a full file).
std::string HmapBytes(std::uint32_t w, std::uint32_t h, std::uint32_t sea, const std::vector<std::uint16_t>& heights,
                      const std::vector<std::uint16_t>& tiles = {});
// The same file with its own magic and header words; the arrays are written as given.
std::string HmapRaw(const char magic[4], std::uint32_t w, std::uint32_t h, std::uint32_t sea,
                    const std::vector<std::uint16_t>& heights, const std::vector<std::uint16_t>& tiles);

// One 8-byte record of a map's "_obj.bin".
struct MapObjRec {
  std::uint16_t x = 0, z = 0, type = 0;
  std::uint8_t unused = 0, rot = 0;
};
std::string MapObjBytes(const std::vector<MapObjRec>& records);

// One planet of a "planets.bin" table.
struct PlanetRow {
  std::uint32_t system = 0, id = 0;
  std::int32_t x = 0, y = 0, z = 0;
  std::string name;  // cut to 24 bytes
};
// "planets.bin": "PLN1", the count, then 44-byte records (system, id, x, y, z, the name NUL-padded to 24 bytes).
// magic and count replace the head's for files that lie about themselves (count < 0: the number of rows).
std::string PlanetsBin(const std::vector<PlanetRow>& rows, const char magic[4] = "PLN1", long long count = -1);

// Writes bytes to path, creating its folders.
void WriteBytes(const std::string& path, const std::string& bytes);
// RGB pictures of w x h (pixels: w * h * 3 bytes; empty: a grey ramp).
bool WriteJpg(const std::string& path, int w, int h, std::vector<std::uint8_t> rgb = {});
bool WritePng(const std::string& path, int w, int h, std::vector<std::uint8_t> rgb = {});
// A model file ("VLM1") of one untextured triangle with the given bounds' top y.
std::string TinyVlm(float maxY = 1.0f);

// A fresh empty folder below the test's temporary folder, ending in "/".
std::string FreshFolder(const std::string& name);

}  // namespace test
