#pragma once
// The space scene around the own ship: the orbit camera of the outside view, the bridge viewscreen's camera and
// the fixed camera of the deck backdrop; the contacts of the own system with their hulls and turrets.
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
struct SpaceContact;
}  // namespace net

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

  // Smoothing state of one contact.
  struct Track {
    double x = 0, y = 0, z = 0;
    float lastX = 0, lastZ = 0;
    float heading = 0;
    float smoothHeading = 0;
    float bank = 0;
    bool started = false;
  };

  // What post-processing needs of the last Draw's camera.
  struct PostInputs {
    bool valid = false;
    float zNear = 0.25f;
    float zFar = 1500.0f;
    float tanHalfFov = 0.45f;
    float aspect = 1.0f;
    float sunUv[2] = {0.5f, 0.5f};
    float sunShaft = 0;
  };

  // A planet as seen by this frame: centre and radius in scene units.
  struct Sphere {
    Vec3 centre;
    float radius = 0;
  };

  // The set-up one Draw shares between its passes.
  struct Frame {
    int w = 0, h = 0;
    const net::SpaceContact* own = nullptr;
    float t = 0;  // shader time
    double now = 0;
    float dt = 0, a5 = 0, a25 = 0, a3 = 0;
    Vec3 ownPos;  // smoothed, in contact units
    Vec3 light, lightCol, ambSky, ambGround;
    bool atmosphere = false;
    float ownLen = 30;
    Vec3 eye, target, up, fwd, right, camUp;
    float halfFov = 0.45f, zNear = 0.5f, zFar = 40000, aspect = 1;
    Mat4 view, proj, viewProj;
    std::vector<Sphere> spheres;  // planets drawn this frame; they hide the sun flare
  };

  // The light of the world scene a ship is drawn into.
  struct WorldLight {
    Vec3 dir, col, sky, ground;
  };

  bool Init();
  void Input(float dx, float dy, float wheel);
  // Draws the space scene for the current target (labels may be null).
  void Draw(int w, int h, double t, const net::SpaceInfo& space, std::vector<ScreenLabel>* labels);

  // Frame set-up of Draw (tracks, light, camera, post inputs); false, with nothing changed, for an empty target.
  bool Begin(int w, int h, double t, const net::SpaceInfo& space, Frame* f);
  // Puts a program in use with the frame's light.
  void UseLit(std::uint32_t program, const Frame& f);
  // The ships of the own system with their turrets and labels.
  void ShipPass(const Frame& f, const net::SpaceInfo& space, std::vector<ScreenLabel>* labels);
  // Combat effects, hull fires, the sun flare and the target ring in one additive draw.
  void EffectsPass(const Frame& f, const net::SpaceInfo& space);
  // One ship inside the world scene just drawn; ground at or below -1e8: no dust ring.
  void DrawShipWorld(const Mat4& viewProj, const Vec3& eye, const WorldLight& light, std::uint32_t shipClass,
                     const Vec3& pos, float heading, float engine, double time, float ground);

  // The hull of a ship class: from its deck plan, else procedural; never fails.
  Mesh& ShipMesh(std::uint32_t shipClass);
  // The stored hull model "hulls.txt" gives the class, null when there is none or it does not load.
  const Model* HullModel(std::uint32_t shipClass);
  // Draws a mesh's stored model with the "hull" program, which the caller has in use.
  void DrawHull(const Mesh& mesh, const Mat4& viewProj, const Mat4& modelMatrix, float damage);

  // The sky behind everything (not with the fixed camera).
  void SkyPass(const Frame& f);
  // The planet the own ship orbits with its atmosphere shell; adds its sphere to the frame.
  void OrbitPlanetPass(Frame& f);
  // The other planets of the own system with their labels.
  void PlanetsPass(const Frame& f, std::vector<ScreenLabel>* labels);
  // The picture data folder + "space/" + name + ".jpg" (else ".png"), loaded once; 0 when there is none.
  std::uint32_t Map(const std::string& name);
  // Binds the planet's picture to unit 4 and sets uMap and uHasMap of the "planet" program, which is in use.
  void PlanetMap(std::uint32_t planet);
  // Builds the orbited planet's mesh (6 subdivisions, the planet radius).
  void BuildPlanet(std::uint32_t planet);
  // Builds a planet mesh into mesh, replacing its device objects.
  void BuildPlanetInto(std::uint32_t planet, int subdivisions, float radius, Mesh& mesh);

  std::map<std::uint32_t, std::uint32_t> classTable;  // ship class -> stored model number
  bool classTableRead = false;
  std::map<std::uint32_t, std::unique_ptr<Model>> modelCache;  // null: the model did not load
  std::uint32_t hullProgram = 0;
  std::map<std::string, std::uint32_t> pictureCache;
  std::map<std::uint32_t, Mesh> planetMeshes;
  double lastTime = 0;  // time of the previous Draw, 0 before the first
  std::map<std::uint32_t, Mesh> hullCache;
  int orbitDirValid = 0;
  std::uint32_t orbitDirPlanet = 0;
  Vec3 orbitDir;
  float flareVis = 0;
  Mesh planetMesh;
  std::uint32_t orbitPlanet = 0;
  float planetRadius = 420;
  std::uint32_t shipProgram = 0, planetProgram = 0, atmoProgram = 0, skyProgram = 0;
  std::uint32_t skyGeo = 0;  // the device's default vertex array
  std::uint32_t planetSeed = 1;
  float seaLevel = 0.52f;
  bool viewscreen = false;  // bridge camera
  bool backdrop = false;    // fixed camera
  float camFwd[3] = {0, 0, 1};
  float camUp[3] = {0, 1, 0};
  float fovY = 0.785398f;
  std::string dataDir;
  float yaw = 2.4f;
  float pitch = 0.25f;
  float distance = 0;  // 0 or less: chosen from the own ship's length
  std::map<std::uint32_t, Track> tracks;
  PostInputs post;
  std::uint32_t fxProgram = 0, fxGeo = 0, fxBuffer = 0;
  std::uint32_t highlight = 0;  // the own ship's target
  std::map<std::uint32_t, Vec3> shipPositions;
  std::map<std::uint32_t, float> shipLengths;
  std::map<std::uint32_t, Mat4> shipMatrices;
  std::map<std::uint32_t, std::uint32_t> shipClasses;
  std::map<int, int> weaponFit;                                         // own weapon slot -> 0 empty, 1 laser, 2 other
  std::map<std::uint32_t, std::pair<std::uint32_t, double>> lastShots;  // attacker -> (target, steady seconds)
  Mesh turretMeshes[3];
  bool turretsBuilt = false;

 private:
  void BuildTurrets();
  void DrawTurrets(const Frame& f, const net::SpaceContact& c, const Mesh& m, const Mat4& model);
};

}  // namespace render
