#pragma once
// The space scene around the own ship.
//
// This first form cannot draw: Init reports the view unavailable, so the
// shell draws no outside view, viewscreen, backdrop or parked ships.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/base/Model.h"
#include "render/world/WorldView.h"

namespace net {
struct SpaceInfo;
}

namespace render {

// One hardpoint of a generated hull, where a turret sits or a weapon fires from.
struct HullMount {
  Vec3 pos;          // hull coordinates, on top of the fitting
  float facing = 1;  // +1 upper side, -1 underside
  float size = 0;    // the fitting's size unit
  int kind = 0;      // 0, 1 turrets, 2 launcher, 3 shield emitter
  int slot = 0;      // ship-system slot: 7..22 weapons, 23..28 shields
};

class SpaceView {
 public:
  // The hull record of one ship class, built on first use and kept for the life of the view.
  struct Mesh {
    std::uint32_t geo = 0;
    std::uint32_t vbo = 0;
    std::uint32_t ibo = 0;
    int indexCount = 0;
    float length = 10;
    float levelHeight = 0;  // render units from one deck level to the next; 0 for a procedural hull
    float deck0 = 0;        // floor height of the lowest deck
    float tilesPerUnit = 1;
    std::vector<HullMount> mounts;
    const Model* model = nullptr;  // the stored hull model, owned by the model cache
  };

  bool Init();
  void Input(float dx, float dy, float wheel);
  // Draws the space scene for the current target (labels may be null).
  void Draw(int w, int h, double t, const net::SpaceInfo& space, std::vector<ScreenLabel>* labels);

  // The hull of a ship class: from its deck plan, else procedural; never fails.
  Mesh& ShipMesh(std::uint32_t shipClass);
  // The stored hull model "hulls.txt" gives the class, null when there is none or it does not load.
  const Model* HullModel(std::uint32_t shipClass);
  // Draws a mesh's stored model with the "hull" program, which the caller has in use.
  void DrawHull(const Mesh& mesh, const Mat4& viewProj, const Mat4& modelMatrix, float damage);

  std::map<std::uint32_t, std::uint32_t> classTable;  // ship class -> stored model number
  bool classTableRead = false;
  std::map<std::uint32_t, std::unique_ptr<Model>> modelCache;  // null: the model did not load
  std::uint32_t hullProgram = 0;
  std::map<std::uint32_t, Mesh> hullCache;

  std::string dataDir;
  std::uint32_t planetSeed = 1;
  float seaLevel = 0.52f;
  bool viewscreen = false;
  bool backdrop = false;
  std::uint32_t highlight = 0;
  float camFwd[3] = {0, 0, 1};
  float camUp[3] = {0, 1, 0};
  float fovY = 0.785398f;
};

}  // namespace render
