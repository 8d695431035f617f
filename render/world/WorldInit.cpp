// The world programs, the shared box, sphere and water meshes, and the vegetation library.
#include <cmath>
#include <string>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/people/HumanShaders.h"
#include "render/people/StoredShaders.h"
#include "render/world/WorldShaders.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

// Prepares what the world view draws with: it builds the unit box, sphere and water grid in
// memory, uploads them as indexed geometry, and compiles the world programs with the shared
// atmosphere code joined in. The mesh builders touch no device, while Upload and Init need one.
// Init runs before drawing and reports success on the terrain and object programs alone.
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged instead of dividing by zero.
Vec3 Normalized(const Vec3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}

// Static vertex and index buffers and a geometry reading attributes from slot 0.
std::uint32_t Upload(const MeshArrays& m, const rhi::Attrib* attribs, int attribCount, int stride, std::uint32_t* vbo,
                     std::uint32_t* ibo) {
  // Dereferenced without a test, so callers must have a device; Init checks this first.
  rhi::Device& d = *rhi::g;
  *vbo = d.CreateBuffer(m.vertices.size() * sizeof(float), m.vertices.data(), rhi::Usage::Static);
  *ibo = d.CreateBuffer(m.indices.size() * sizeof(std::uint32_t), m.indices.data(), rhi::Usage::Static);
  const rhi::Slot slot{stride, 0};
  const std::uint32_t geo = d.CreateGeometry(attribs, attribCount, &slot, 1);
  d.GeometryBuffer(geo, 0, *vbo, 0);
  d.GeometryIndex(geo, *ibo);
  return geo;
}

const char* OkText(bool ok) { return ok ? "ok" : "FAILED"; }

}  // namespace

// The box spans -0.5 to 0.5 in x and z but 0 to 1 in y, so scaling its height keeps the base in
// place. Each face has its own four corners, 24 in all, to give flat normals.
MeshArrays UnitBox() {
  MeshArrays m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // The helper axis must not be parallel to the normal, or the cross product would be zero.
    const Vec3 a = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 u = Normalized(Cross(a, n));
    const Vec3 v = Cross(n, u);
    const std::uint32_t k = static_cast<std::uint32_t>(m.vertices.size() / 6);
    const float su[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, sv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
      m.vertices.insert(m.vertices.end(),
                        {0.5f * n.x + su[i] * u.x + sv[i] * v.x, 0.5f * n.y + su[i] * u.y + sv[i] * v.y + 0.5f,
                         0.5f * n.z + su[i] * u.z + sv[i] * v.z, n.x, n.y, n.z});
    }
    // Since u x v equals n, both triangles run counter-clockwise seen from outside.
    m.indices.insert(m.indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
  }
  return m;
}

// A sphere of diameter 1 resting on y = 0, from the bottom pole at i = 0 to the top at i = 12.
MeshArrays UnitSphere() {
  MeshArrays m;
  const double pi = 3.14159265358979323846;
  // Both loops include their end: the 15th point of a ring repeats the first one's place and
  // closes the seam.
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 14; ++j) {
      const double t = pi * i / 12, p = 2 * pi * j / 14;
      const float st = static_cast<float>(std::sin(t)), ct = static_cast<float>(std::cos(t));
      const float cp = static_cast<float>(std::cos(p)), sp = static_cast<float>(std::sin(p));
      m.vertices.insert(m.vertices.end(), {0.5f * st * cp, 0.5f - 0.5f * ct, 0.5f * st * sp, st * cp, -ct, st * sp});
    }
  for (std::uint32_t i = 0; i < 12; ++i)
    for (std::uint32_t j = 0; j < 14; ++j) {
      // 15 points per ring, so c + 15 is the point above; i = 1 and j = 2 give 17, 32, 18 and 18,
      // 32, 33.
      const std::uint32_t c = 15 * i + j;
      m.indices.insert(m.indices.end(), {c, c + 15, c + 1, c + 1, c + 15, c + 16});
    }
  return m;
}

// 17 x 17 points spaced 70 apart, from -560 to 560 around the origin; Draw moves the grid with the
// eye and sets its height.
MeshArrays WaterGrid() {
  MeshArrays m;
  for (int j = 0; j <= 16; ++j)
    for (int k = 0; k <= 16; ++k) m.vertices.insert(m.vertices.end(), {70.0f * k - 560, 0, 70.0f * j - 560});
  for (std::uint32_t j = 0; j < 16; ++j)
    for (std::uint32_t k = 0; k < 16; ++k) {
      // The row length is 17 points, one more than the 16 cells.
      const std::uint32_t n = 17 * j + k;
      m.indices.insert(m.indices.end(), {n, n + 17, n + 1, n + 1, n + 17, n + 18});
    }
  return m;
}

// Returns false without a device. Other programs may fail without failing Init; Draw, for one,
// leaves out the sky or water when its program is 0.
bool WorldView::Init() {
  if (!rhi::g) return false;
  const std::string terrain = WithAtmos(kTerrainBody), worldTex = WithAtmos(kWorldTexBody),
                    object = WithAtmos(kObjectBody), stored = WithAtmos(kStoredBodyFS), human = WithAtmos(kHumanFS),
                    building = WithAtmos(kBuildingBody), sky = WithAtmos(kSkyFS), water = WithAtmos(kWaterBody),
                    plant = WithAtmos(kPlantBody), deck = WithAtmos(kDeckBody);
  progTerrain = MakeProgram(kGroundVS, terrain.c_str(), "terrain");
  progWorldTex = MakeProgram(kWorldTexVS, worldTex.c_str(), "worldtex");
  progObject = MakeProgram(kObjectVS, object.c_str(), "object");
  progRegularPeople = MakeProgram(kStoredBodyVS, stored.c_str(), "regular people");
  progPeople = MakeProgram(kHumanVS, human.c_str(), "people");
  progPeopleShadow = MakeProgram(kHumanDepthVS, kHumanDepthFS, "people shadow");
  // Has to follow both MakeProgram calls, since it passes on their results.
  humans.SetPrograms(progPeople, progPeopleShadow);
  progBuilding = MakeProgram(kObjectVS, building.c_str(), "building");
  progSky = MakeProgram(kFullscreenVS, sky.c_str(), "sky");
  progWater = MakeProgram(kWaterVS, water.c_str(), "water");
  progNature = MakeProgram(kPlantVS, plant.c_str(), "nature");
  progNatureShadow = MakeProgram(kPlantVS, kLeafDepthFS, "nature shadow");
  progShadow = MakeProgram(kPositionVS, kEmptyFS, "shadow");
  progDeck = MakeProgram(kGroundVS, deck.c_str(), "deck");

  // Position at byte 0 and normal at byte 12 match the six floats, 24 bytes, that the box and
  // sphere builders write per vertex; the water grid has positions only, 12 bytes.
  const rhi::Attrib posNrm[2] = {{0, 3, 0, 0}, {1, 3, 0, 12}};
  const rhi::Attrib pos[1] = {{0, 3, 0, 0}};
  u32 vbo = 0;
  const MeshArrays box = UnitBox();
  boxGeo = Upload(box, posNrm, 2, 24, &vbo, &boxIbo);
  boxCount = static_cast<u32>(box.indices.size());
  const MeshArrays sphere = UnitSphere();
  sphereGeo = Upload(sphere, posNrm, 2, 24, &vbo, &sphereIbo);
  sphereCount = static_cast<u32>(sphere.indices.size());
  const MeshArrays grid = WaterGrid();
  waterGeo = Upload(grid, pos, 1, 12, &waterVbo, &waterIbo);
  waterCount = static_cast<u32>(grid.indices.size());

  // The plant library is loaded only when both of its programs exist; otherwise Draw builds no
  // plant lists.
  natureReady = progNature && progNatureShadow ? nature.Init() : false;
  core::Log("Graphics 0.25: sky %s, water %s, trees/grass %s, shadows %s", OkText(progSky), OkText(progWater),
            OkText(natureReady), OkText(progShadow));
  return progTerrain && progObject;
}

}  // namespace render
