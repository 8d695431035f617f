#pragma once
// Process-wide cache of walk grids, shared by the main thread and the session thread.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nav/Grid.h"

namespace nav {

class Maps {
 public:
  // {building model id, centre cell x, centre cell z, rotation in degrees}
  using Building = std::array<int, 4>;

  // The registry, created on first use.
  static Maps& Get();

  // Grid of a map, loaded on first use; null when the map has no usable walk grid.
  static std::shared_ptr<const Grid> Of(uint32_t map);
  // Stamps the interiors of the buildings into the map's surface grid and publishes the result.
  static void SetBuildings(uint32_t map, std::vector<Building> list);
  // Reads interior stamp "maps/map<number>.kxo" of the data folder.
  static bool Interior(int number, std::vector<uint8_t>& bytes, int& side);
  // The data folder, with a trailing "/".
  static void SetFolder(std::string folder);
  static std::string Folder();

  // Guards every field below.
  std::mutex mutex;
  std::string folder = "data/";
  std::map<uint32_t, std::shared_ptr<const Grid>> grids;
  std::map<uint32_t, std::vector<Building>> buildings;

 private:
  Maps() = default;
};

}  // namespace nav
