// The model and map tables of the data folder: textures, day length, switches, the object
// model map, model files, seats and the deck model lists of maps.
#include <cstdio>
#include <string>

#include "core/Log.h"
#include "render/base/Model.h"
#include "render/base/Texture.h"
#include "render/world/TextScan.h"
#include "render/world/WorldFiles.h"
#include "render/world/WorldView.h"

namespace render {

namespace {

// The order sets the slot: entry i becomes buildingTex[i] in LoadModelMap, which puts each name
// between "ov_" and ".png". Its loop counts to 10 as well, so both change together.
const char* const kBuildingTex[10] = {"stone",  "concrete", "metal", "windows", "glass",
                                      "awning", "neon",     "roof",  "gold",    "tech"};

const char* Ok(std::uint32_t tex) { return tex ? "ok" : "missing"; }

}  // namespace

// Reads pairs until a value fails to parse, so a type without a file number at the end is dropped.
// A type listed twice keeps its last file. Entries already in the map stay, which is why
// LoadModelMap clears it first.
void ReadMeshMap(const std::string& text, std::map<std::uint32_t, std::uint32_t>& out) {
  TextScan s(text);
  std::uint32_t type = 0, file = 0;
  while (s.UInt(type) && s.UInt(file)) out[type] = file;
}

void ReadSeats(const std::string& text, std::map<int, WorldView::Seat>& out) {
  TextScan s(text);
  for (;;) {
    int model = 0;
    WorldView::Seat seat;
    if (!s.Int(model) || !s.Float(seat.height) || !s.Float(seat.depth) || !s.Int(seat.kind)) break;
    out[model] = seat;
  }
}

// The word "L" starts a deck record and any other word a fixture record, each followed by five
// values. "L 0 12 3.5 0 8" gives level 0, model 12, x 3.5, height 0, z 8. A record cut short ends
// the reading, and the complete ones before it are kept.
void ReadModelList(const std::string& text, WorldView::MapModels& out) {
  TextScan s(text);
  std::string token;
  while (s.Word(token)) {
    if (token == "L") {
      WorldView::MapModels::L l;
      if (!s.Int(l.level) || !s.Int(l.model) || !s.Float(l.x) || !s.Float(l.height) || !s.Float(l.z)) break;
      out.decks.push_back(l);
    } else {
      WorldView::MapModels::F f;
      if (!s.Int(f.level) || !s.Int(f.x) || !s.Int(f.z) || !s.Int(f.model) || !s.Int(f.rot)) break;
      out.fixtures.push_back(f);
    }
  }
}

// The root is joined to file names as it stands, so it must end in a separator. The lazy loaders
// below use the copy in dataRoot. A settings file that can't be read leaves its value as it was.
void WorldView::LoadModelMap(const std::string& root) {
  dataRoot = root;
  groundAtlas = LoadTexture(root + "textures/ground_atlas.png", true);
  std::string text;
  if (ReadTextFile(root + "tile_offset.txt", &text)) {
    TextScan s(text);
    int v = 0;
    if (s.Int(v)) tileOffset = v;
  }

  for (int i = 0; i < 10; ++i) buildingTex[i] = LoadTexture(root + "textures/ov_" + kBuildingTex[i] + ".png", true);
  detailTex = LoadTexture(root + "textures/ov_ground_detail.png", true);
  rockTex = LoadTexture(root + "textures/ov_rock.png", true);
  core::Log("OVRN textures: ground %s, rock %s, building %s", Ok(detailTex), Ok(rockTex), Ok(buildingTex[0]));

  if (ReadTextFile(root + "daynight.txt", &text)) {
    TextScan s(text);
    float v = 0;
    if (s.Float(v)) {
      dayLength = v;
      if (s.Float(v)) dayStartHour = v;
    }
  }
  // Only whether the file can be read counts here; its text is ignored.
  noProps = ReadTextFile(root + "no_props.txt", &text);
  core::Log("Day-night: period %.0f s, start hour %.1f; props %s", dayLength, dayStartHour, noProps ? "off" : "on");
  core::Log("Ground atlas %s, tile offset %d", groundAtlas ? "loaded" : "missing (colours only)", tileOffset);

  if (ReadTextFile(root + "face_offset.txt", &text)) {
    TextScan s(text);
    float deg = 0;
    // A file without a readable number sets the offset to 0, while a missing file leaves it alone.
    // 90 degrees become about 1.571 radians.
    if (!s.Float(deg)) deg = 0;
    faceOffset = deg * 3.14159265f / 180.0f;
    core::Log("face offset %.0f deg", deg);
  }

  meshMap.clear();
  if (ReadTextFile(root + "mesh_map.txt", &text)) {
    ReadMeshMap(text, meshMap);
    core::Log("Type->model map: %zu entries", meshMap.size());
  } else {
    core::Log("No mesh_map.txt in %s", root.c_str());
  }
}

const Model* WorldView::ModelFor(u32 type) {
  const auto it = meshMap.find(type);
  if (it != meshMap.end()) return ModelById(it->second);
  // The counter limits the message to one per type, however often the type is asked for.
  if (said[type]++ == 0) core::Log("No model for type %u", type);
  return nullptr;
}

const Model* WorldView::ModelById(u32 id) {
  auto it = modelCache.find(id);
  if (it == modelCache.end()) {
    char path[512];
    std::snprintf(path, sizeof path, "%smodels/%u.vlm", dataRoot.c_str(), id);
    Model m;
    // A failed load is cached as an empty entry, so the file is tried once per id and later calls
    // return null straight away.
    std::optional<Model> entry;
    if (LoadModel(path, dataRoot + "textures", m)) entry = std::move(m);
    it = modelCache.emplace(id, std::move(entry)).first;
  }
  return it->second ? &*it->second : nullptr;
}

const WorldView::Seat* WorldView::SeatOf(int model) {
  if (!seatsLoaded) {
    // Set before reading, so a missing seats file isn't looked for again on each call.
    seatsLoaded = true;
    std::string text;
    if (ReadTextFile(dataRoot + "seats.txt", &text)) ReadSeats(text, seats);
    core::Log("Seats: %zu models", seats.size());
  }
  const auto it = seats.find(model);
  return it == seats.end() ? nullptr : &it->second;
}

WorldView::MapModels& WorldView::Models(int map) {
  auto it = mapModels.find(map);
  if (it != mapModels.end()) return it->second;
  // The entry is made before the file is read. A map without a list therefore keeps an empty one,
  // and later calls return it without touching the disk.
  MapModels& entry = mapModels[map];
  char path[512];
  std::snprintf(path, sizeof path, "%smaps/map%d.mdl", dataRoot.c_str(), map);
  std::string text;
  if (ReadTextFile(path, &text)) {
    ReadModelList(text, entry);
    core::Log("Map %d: %zu deck meshes, %zu fixtures", map, entry.decks.size(), entry.fixtures.size());
  }
  return entry;
}

}  // namespace render
