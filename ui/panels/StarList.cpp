/*
 * Copies catalogue stars into the panels' own star records, and finds one by id in the list that
 * EnsureSystems loads on demand.
 */
#include "ui/panels/StarList.h"

#include <utility>

#include "core/Catalogue.h"

namespace ui {

void ReadStarList(std::FILE* f, std::vector<GamePanels::StarSys>& out) {
  core::ReadCatalogue(f, [&](core::CatalogueStar& c) {
    GamePanels::StarSys star;
    star.id = c.id;
    star.x = c.x;
    star.y = c.y;
    star.z = c.z;
    star.name = std::move(c.name);
    star.spectral = std::move(c.spectral);
    out.push_back(std::move(star));
  });
}

bool LoadStarList(const std::string& path, std::vector<GamePanels::StarSys>& out) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  ReadStarList(f, out);
  std::fclose(f);
  return true;
}

void GamePanels::EnsureSystems() {
  if (systemsLoaded) return;
  // Set before loading, so a file that cannot be opened is not tried again on each call.
  systemsLoaded = true;
  LoadStarList(dataDir + "systems.txt", systems);
}

// Scans in list order, so the first of several equal ids wins; an unknown id gives null.
const GamePanels::StarSys* GamePanels::SystemById(std::uint32_t id) const {
  for (const StarSys& s : systems)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace ui
