#pragma once
// The 3D view of planet surfaces and ship interiors: one plain object with public members
// that the shell reads and writes directly. Positions inside are in tiles (one map tile is
// 1.0 render unit on the x/z ground plane, y up); angles are radians. Main thread only.
//
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "nav/Grid.h"
#include "net/WorldTypes.h"
#include "render/base/Model.h"
#include "render/people/ClassicPeople.h"
#include "render/people/HumanoidGL.h"
#include "render/people/Loadout.h"
#include "render/people/Weapon.h"
#include "render/world/Nature.h"

namespace gen {
struct Planet;
struct Sample;
}  // namespace gen

namespace render {

// Sea level of the loaded ground map in hundredths of a tile (250 before any map).
extern float g_seaH;

// The world view's graphics switches, kept in the settings file.
struct WorldGfx {
  bool shadows = true;
  int shadowSize = 2048;  // shadow map side: 1024, 2048 or 4096
  bool grass = true;
  bool sea = true;       // water surface drawn
  float treeDist = 130;  // tiles up to which plants are drawn
  float hour = -1;       // fixed hour of day; below 0 the day-night clock runs
  bool sharedClock = false;
  int samples = 4;  // multisample count in effect this frame
  bool classic = true;
  bool deckCutaway = true;  // walls between camera and character cut away on decks
  bool newPeople = true;    // procedural bodies instead of stored bodies
};

// A text label placed by a 3D view over the scene.
struct ScreenLabel {
  float x = 0;  // pixels from the left: horizontal centre of the text
  float y = 0;  // pixels from the top: bottom of the text
  std::string text;
  bool own = false;
  float distance = 0;  // from the camera eye, render units

  // Places the label at point p seen through vp (eye: the camera position) in a width x height
  // picture; false (label untouched) when the point's clip w is not above 0.1.
  bool Place(const Mat4& vp, const Vec3& p, const Vec3& eye, float width, float height);
};

// A shadow cascade's orthographic box along the light: light-view axes s, u and f (the light's travel), the box
// centre (cx, cy) across the light and depth zc, its half-width e and half-depth.
struct LightBox {
  Vec3 s, u, f;
  float cx = 0, cy = 0, zc = 0, e = 0, depth = 0;
  // Whether a sphere at c with radius r reaches into the box.
  bool Sees(const Vec3& c, float r) const;
  // Whether everything a sphere at c with radius r can shade lies where the scene reads this box's map (inside
  // its inner 92 %, with the sampling kernel's reach).
  bool Covers(const Vec3& c, float r) const;
  // The x/z bounds (x0, z0, x1, z1) of the box between heights y0 and y1; false when it has none there.
  bool Ground(float y0, float y1, float out[4]) const;
  // Where the colour pass can read the map at the terrain's heights, seen along the light: a convex polygon
  // (counter-clockwise) in (s . p, u . p), grown by reachGrow; without corners (reachCount 0) anywhere.
  float reach[32][2] = {};
  int reachCount = 0;
  float reachGrow = 0;
  // Whether the light column through the segment a..b, widened by r, meets that polygon (true without one).
  bool Reaches(const Vec3& a, const Vec3& b, float r) const;
};

// The colour pass's view volume: the six planes (a, b, c, d) of a projection-times-view matrix, each with a unit
// normal pointing inside (a x + b y + c z + d >= 0 inside).
struct ViewVolume {
  float planes[6][4] = {};
  static ViewVolume Of(const Mat4& vp);
  // Whether a sphere at c with radius r reaches into the volume (true for anything not finite).
  bool Sees(const Vec3& c, float r) const;
};
// Distance from a model's origin to the farthest corner of its bounds: every point of the model lies within it.
float ModelReach(const Model& m);

// The light of one frame, put into every world program by WorldView::ApplyLight.
struct FrameLight {
  Vec3 sunDir;    // true sun direction, below the horizon at night
  Vec3 moonDir;   // moon direction
  Vec3 lightDir;  // key light: the sun by day, the moon by night
  Vec3 lightCol;
  Vec3 ambSky;      // ambient from above; also the fog's sky colour
  Vec3 ambGround;   // ambient from below
  float night = 0;  // 0 by day, 1 by night
  float fogDensity = 0;
  float time = 0;            // frame time modulo 3600 s
  Vec3 tint{1, 1, 1};        // classic look: daylight colour of the terrain
  Vec3 indoorTint{1, 1, 1};  // classic look: the same for every other program
  Vec3 lampCol;
  float alertPulse = 0;
  float occluders[24][4] = {};  // deck occluders: x, z, radius, height
  int occluderCount = 0;
  float lamps[8][4] = {};  // x, y, z, glow radius (0: the shader's default)
  int lampCount = 0;
  Mat4 lightVP[2] = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  std::uint8_t shadowsOn = 0;
  Vec3 eye;
};

// The camera of the last drawn world frame, for picking.
struct PickCam {
  std::uint8_t valid = 0;
  Vec3 eye;
  Vec3 target;
  float fov = 0.9f;  // vertical field of view, radians
};
extern PickCam g_pickCam;

// Uploads a mesh of 11-float vertices (position, normal, colour, uv; uv (-1, -1): colour only)
// and u32 triangle indices: creates the buffers and geometry when geo is 0, else replaces the
// buffers' contents; count becomes the number of indices.
void UploadTerrainMesh(std::uint32_t& geo, std::uint32_t& vbo, std::uint32_t& ibo, std::uint32_t& count,
                       const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
// Colour of a tile from its code and stored height (hundredths) by the fixed tile table.
Vec3 TileTableColour(std::uint16_t code, std::uint16_t height);
// The per-tile shade -0.5..0.5 of the tile hash.
float TileShade(int x, int z);

// CPU arrays of the shared meshes: box and sphere 6 floats a vertex (position, normal),
// the water grid 3 (position).
struct MeshArrays {
  std::vector<float> vertices;
  std::vector<std::uint32_t> indices;
};
MeshArrays UnitBox();
// Height added to a prebuilt deck model (the deck part's floor table); 0 for models not listed.
float DeckMeshRaise(const std::string& root, int model);
MeshArrays UnitSphere();
MeshArrays WaterGrid();

struct WorldView {
  using u8 = std::uint8_t;
  using u16 = std::uint16_t;
  using u32 = std::uint32_t;

  // A tile position the ground layers were last built around; -9999 forces a rebuild.
  struct Centre {
    int x = -9999;
    int z = -9999;
  };
  // A point on the ground plane, tiles.
  struct Flat {
    float x = 0, z = 0;
  };
  // One record of a map's object file.
  struct MapObj {
    u16 x = 0, z = 0;  // tile
    u16 type = 0;      // 30000 and above: building of type (type - 28588); 200-399 props
    u8 unused = 0;
    u8 rot = 0;  // steps of 2 degrees
  };
  // A scattered tree, bush, rock or lamp post.
  struct Prop {
    int kind = 0;  // 0 conifer, 1 broadleaf, 2 rock, 3 lamp post, 4 bush, 5 palm, 6 second broadleaf
    float x = 0, z = 0;
    float y = 0;  // ground height, tiles
    float scale = 1;
    float rotation = 0;
    float radius = 0;
    float random = 0;
    int variant = 0;
  };
  // One coloured box of a landmark building (centre relative to the anchor).
  struct Box {
    float x = 0, y = 0, z = 0;
    float sx = 0, sy = 0, sz = 0;
    float r = 0, g = 0, b = 0;
    float glow = 0;
  };
  struct Landmark {
    std::string name;
    int kind = 0;
    float x = 0, z = 0;  // anchor
    float angle = 0;
    float radius = 0;
    std::vector<Box> boxes;
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;  // footprint, world tiles
    float height = 0;
    float doorX = 0, doorZ = 0;
  };
  // The exterior of a building type, boxes in the building's own frame.
  struct BldShape {
    std::vector<Box> walls, roofs, windows;
    int size = 0;      // side of the deck plan, tiles (0: no plan)
    float height = 0;  // tiles
  };
  // Facing and walk cycle of one object.
  struct Face {
    float refX = 0, refZ = 0;  // hundredths: where movement was last measured from
    float yaw = 0;             // radians from +z toward +x
    bool valid = false;
    float amount = 0;  // walk strength 0..1
    float phase = 0;   // walk cycle, radians
  };
  struct Beam {
    float x = 0, z = 0;
    double start = 0;
    bool arriving = false;
  };
  // One shot between two objects (shadows, foot effects block).
  struct ShotFx {
    Vec3 from, to;
    double start = 0;  // steady clock, seconds
    int kind = 0;      // 0 nothing drawn, 1 bolt, other: impact only
    Vec3 colour;
    u8 miss = 0, fast = 0, own = 0;
  };
  struct ActFx {
    int kind = 0;
    double start = 0;  // steady clock, seconds
  };
  using SkBody = StoredBody;  // a stored body (classic people block)
  using Worn = PersonWorn;    // what the person callback said of one person
  // A run of plant instances of one vegetation mesh.
  struct Bucket {
    int kind = 0, variant = 0, lod = 0, first = 0, count = 0;
  };
  struct Seat {
    float height = 0;
    float depth = 0;
    int kind = 0;
  };
  // The prebuilt deck models (L) and fixtures (F) a map places on its decks.
  struct MapModels {
    struct L {
      int level = 0;
      int model = 0;
      float x = 0, height = 0, z = 0;
    };
    struct F {
      int level = 0, x = 0, z = 0, model = 0, rot = 0;  // rotation in degrees
    };
    std::vector<L> decks;
    std::vector<F> fixtures;
  };
  // A fixture of the built deck.
  struct DeckFixture {
    int type = 0;
    float x = 0, z = 0;    // tile centre
    float dx = 0, dz = 0;  // facing
  };
  struct DeckLight {
    float x = 0, z = 0;
  };
  // A door of the built deck; open and isOpen are the door animation's.
  struct DeckDoor {
    float x = 0, z = 0;  // tile centre
    u8 alongZ = 0;       // 1: people pass along z (the leaves lie along x)
    int tileType = 0;
    float open = 0;
    u8 isOpen = 0;
  };
  // One line of the deck minimap, tiles; kind 0 wall edge, 1 doorway.
  struct HoloSeg {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    int kind = 0;
  };
  // Post-processing inputs of the last frame, copied by the shell into the chain.
  struct PostInputs {
    u8 valid = 0;
    float near = 0.25f;
    float far = 1500;
    float tanHalf = 0.45f;
    float aspect = 1;
    float sun[2] = {0.5f, 0.5f};
    float shafts = 0;
  };
  // Key light of the last frame.
  struct LastLight {
    Vec3 dir{0, 1, 0};
    Vec3 col{1, 1, 1};
    Vec3 sky{0.2f, 0.2f, 0.2f};
    Vec3 ground{0.1f, 0.1f, 0.1f};
  };

  WorldView();
  ~WorldView();

  // --- Lifecycle and the frame
  // Builds the world programs and shared meshes; false: the view cannot draw.
  bool Init();
  // Loads a ground map (".hmap") with its object list, colours and ground set; leaves deck mode.
  bool LoadMap(const std::string& path);
  // Fixes the data root (ending in "/") and reads the model and map tables.
  void LoadModelMap(const std::string& root);
  void LoadPlanetGen(const std::string& root);
  // Draws one frame into the bound target and appends its labels.
  void Draw(int w, int h, double t, std::vector<ScreenLabel>* labels);

  // --- Terrain
  void BuildTerrain(int cx, int cz);
  void BuildFarTerrain(int cx, int cz);
  void UploadHeights();
  // Tile colour of (x, z) (clamped): table, shade, colour picture, planet, sea floor. shaded
  // false leaves out the per-tile variation.
  Vec3 TileColour(int x, int z, bool shaded, bool farMesh);

  // --- Scene pass
  struct Pass {
    bool shadow = false;
    Mat4 vp;
    double time = 0;
    const FrameLight* light = nullptr;
    std::vector<ScreenLabel>* labels = nullptr;
    Mat4 labelVP;
    int width = 0, height = 0;
    int a2c = 0;
    int cascade = 0;
    // Shadow passes: the cascade's light box (things wholly outside it are not drawn) and its plant runs.
    const LightBox* box = nullptr;
    const std::vector<Bucket>* plants = nullptr;
    u32 plantBuffer = 0;
    // The far cascade: the near cascade's box when every receiver where it is read uses the near map, so that
    // what it covers may be left out.
    const LightBox* covered = nullptr;
    // Whether a sphere at c with radius r casts nothing this shadow pass needs.
    bool Drops(const Vec3& c, float r) const;
    // The colour pass: the camera's view volume (things wholly outside it are not drawn; labels are still placed).
    const ViewVolume* view = nullptr;
    // Whether a sphere at c with radius r lies wholly outside the colour pass's view.
    bool Hides(const Vec3& c, float r) const { return view && !view->Sees(c, r); }
  };
  bool viewCull = true;  // false: the colour pass draws everything, as a reference to compare with
  void ScenePass(const Pass& p);
  // The near terrain, in a shadow pass only the quads that may reach into box (all of it without one).
  void DrawTerrainIn(const LightBox* box);
  // Uniform locations DrawBox uses, looked up once per pass.
  struct BoxUniforms {
    bool shadow = false;
    Mat4 vp;
    int mvp = -1, model = -1, color = -1, glow = -1;
  };
  BoxUniforms boxU;
  // Draws geo with T(x, y, z) S(sx, sy, sz) and the object program's colour and glow.
  void DrawBox(u32 geo, u32 count, float x, float y, float z, float sx, float sy, float sz, float r, float g, float b,
               float glow);
  // Steps filled by later parts (objects, props, grass, sprites, models, buildings, effects).
  void BuildProps(int cx, int cz);
  void BuildGrass(int cx, int cz);
  void DrawPlants(const Mat4& vp);
  void DrawObjects(const Pass& p);
  // Draws a model with matrix model in the pass of modelPass; open 0..1 slides its door parts.
  void DrawModel(const Model* m, const Mat4& model, bool deck, float open);
  const Pass* modelPass = nullptr;  // the scene pass being drawn
  void DrawMapModels(const Pass& p);
  void DrawBuilding(int type, int x, int z, int rot);
  int PickTex(const std::string& name, const Box& box);
  // --- Shadow cascades and foot combat effects (shadows block)
  // Whether the key light's cascades are drawn this frame.
  bool ShadowsWanted(const FrameLight& fl) const;
  // Both shadow maps at the clamped size setting; an incomplete target switches shadows off.
  void EnsureShadowMaps();
  // Draws both cascades (forward: the camera's forward), sets fl.lightVP and fl.shadowsOn, then
  // binds target and viewport view again.
  void DrawShadows(FrameLight& fl, const Vec3& forward, u32 target, const int* view);
  bool shadowIncomplete = false;  // the maps' targets were found incomplete: rebuilt before use
  // Fills shadowBuckets and plantShadowBuf from the frame's plant runs for the two cascade boxes.
  void GatherShadowPlants(const LightBox* boxes, const LightBox* covered);
  bool shadowCull = true;  // false: every caster into both cascades, as a reference to compare with
  // Each cascade's plant instances (those its light box can see), uploaded once per frame.
  u32 plantShadowBuf = 0;
  std::vector<float> plantShadowData;
  std::vector<Bucket> shadowBuckets[2];
  // The near terrain's quads (x0, z0, x1, z1 inclusive, row by row) and its height range.
  int terrainRect[4] = {0, 0, -1, -1};
  float terrainLowY = 0, terrainHighY = 0;
  float farLowY = 0;  // the far terrain's lowest vertex
  // Records one shot; extra: null or the record's x offset, an unread word, z offset.
  void Shot(u32 shooter, u32 target, int kind, u32 weapon, const int* extra);
  // The object plays action from steady time t (t <= 0: now).
  void PlayAction(u32 id, int action, double t);
  // The action playing at steady time t, or 0.
  int ActionOf(u32 id, double t) const;
  u32 footProg = 0, footGeo = 0, footVbo = 0;
  std::uint64_t footVboBytes = 0;
  double footFailT = -1e9;       // steady time of the last failed "foot combat" build
  std::vector<float> footVerts;  // the frame's effect vertices, 10 floats each
  void DrawFootFx(const Mat4& vp, const Vec3& eye);

  // --- Camera
  // Pointer or key movement in pixels (dx right, dy down) and wheel steps (away from the user).
  void Input(float dx, float dy, float wheel);
  // Flies the orbit focus over the ground and stops following.
  void Move(float forward, float right, float step);
  // Pixel position (from the top left) of the point lift above obj through the last frame's camera.
  bool ScreenOf(const net::DrawObject& obj, float lift, float width, float height, float* outX, float* outY);
  // Lowers both camera-shake inputs by 0.9 per second of frame time (dt capped at 0.1 s).
  void EaseShake(double dt);
  // Offset of the deck camera's eye for the shake at time t (the target moves 0.6 of it).
  Vec3 ShakeOffset(double t) const;

  // --- World objects
  // The frame's objects (copied over the last frame's) and the own position in hundredths (y the height).
  void SetObjects(const std::vector<net::DrawObject>& list, float x, float y, float z);

  // --- Picking and walk clipping
  // The floor point under pointer (mx, my) of a w x h view: x, z in hundredths of a tile, y the raw tile height.
  bool Pick(float mx, float my, int w, int h, int* x, int* y, int* z) const;
  // Where a straight walk from (fromX, fromZ) toward (toX, toZ) ends (hundredths); true past 0.2 tiles.
  bool ClipWalk(float fromX, float fromZ, float toX, float toZ, float* x, float* z) const;
  // Floor height (tiles) as drawn at a point in tiles.
  float GroundScene(float x, float z) const;

  // --- World objects: map following, walkers, facing, beams, doors and the people drawing (objects block)
  // Loads the map of server number id (folded) when a file for it exists.
  void EnsureMap(u32 id);
  // The map number the server's number id is shown as (0: none).
  static u32 FoldMap(u32 id);
  // One other walker being animated along its route.
  struct PWalk {
    float x = 0, z = 0;  // hundredths, as shown
    int level = 0;
    u32 order = 0;
    u32 map = 0;
    std::vector<nav::Spot> route;
    std::uint64_t next = 0;
    std::uint64_t seen = 0;  // pwFrame when last seen; 0 never
  };
  std::unordered_map<u32, PWalk> pw;
  std::uint64_t pwFrame = 0;
  std::int64_t pwLog = 0;  // ms of the last summary line
  bool pwLogSet = false;
  u32 pwN[4] = {};  // walk orders, routed, placed (no way), put back (drift)
  float smX = 0, smZ = 0;
  bool smInit = false;
  int smMap = -1, smLvl = -1;
  // Milliseconds of the steady clock at the previous smoothing step and call; 0 none yet.
  std::int64_t smT = 0, lastTick = 0;
  int deckSaid = -1;  // deck level last announced
  // People of the previous frame (tiles), and the sorted ids of this frame for forgetting the rest.
  std::unordered_map<u32, Flat> present;
  std::vector<u32> frameIds;
  void FrameIds(bool withOwn);
  template <typename M>
  void EraseAbsent(M& m) const;
  std::unordered_map<u32, double> beamTimes;
  std::map<std::uint64_t, float> doorOpen;  // (level << 40) | (z << 20) | x of door-capable map models
  // Creature posture words logged: word and steady time of the line.
  struct PostureSaid {
    std::int32_t word = 0;
    double time = -1e9;
  };
  std::map<u32, PostureSaid> postureSaid;
  bool attachmentsLoaded = false;
  // One person through the character renderer at ground height h with the facing and walk state given.
  void DrawPerson3D(const Pass& p, const net::DrawObject& o, float h, float yaw, float amount, float phase, double now);
  // Worn gear per (loadout key, race x 2 + sex), built for the first person of a key; never emptied.
  std::map<std::pair<std::uint64_t, int>, std::vector<GearPart>> gearCache;
  std::vector<GearPart> heldParts;  // held items of the person being drawn
  // OVNOFX as a number; -1 not read yet.
  int noFx = -1;
  std::map<int, u32> deckSignTex;
  bool deckTexGot = false;
  u32 deckTex[3] = {};  // grey_steel, htflr1, white_steel
  // Item icons: cell per item number, the picture and the quad.
  std::map<u32, int> iconCell;
  bool iconTried = false;
  u32 iconTex = 0;
  u32 iconGeo = 0, iconVbo = 0, iconIbo = 0, iconCount = 0;
  std::vector<float> iconVerts;
  std::vector<u32> iconIdx;
  // The steady clock in seconds (steadyClock when set).
  double Steady() const;

  // --- Ground map and heights
  void ApplyPads();
  float HeightAt(float x, float z) const;  // stored height of the tile at (x, z), hundredths
  float CornerH(int x, int z) const;       // height of grid corner (x, z), tiles
  float MeshHeight(float x, float z);      // height of the drawn surface, tiles
  float DeckFloorY(float x, float z);      // transporter-pad step on a deck

  // --- Model and map tables
  const Model* ModelFor(u32 type);
  const Model* ModelById(u32 id);
  const Seat* SeatOf(int model);
  MapModels& Models(int map);

  // --- Hour and light set
  // The hour of day at frame time t; sets hourNow (and gfx.hour from the hour switch).
  float FrameHour(double t);
  // Sun, moon, key light, ambients, fog and tints of the frame at time t.
  void LightSet(double t, FrameLight& fl);
  // The nearest lamps and (on decks) console occluders around the focus.
  void LampsAndOccluders(FrameLight& fl);
  // UseProgram, then the light uniforms of fl.
  void ApplyLight(u32 program, const FrameLight& fl);

  // --- Deck part
  // Loads a "DCK1" deck plan and enters deck mode; false (nothing changed) for a missing or bad file.
  bool LoadDeck(const std::string& path, u32 map);
  // The same from the file's bytes.
  bool LoadDeckBytes(const std::uint8_t* data, std::size_t size, u32 map);
  // 0 outside or not walkable, 1 walkable, 2 walkable with the door flag.
  int DeckCell(int level, int x, int z) const;
  // The tile type (word & 0x7fff), 0 outside.
  int DeckType(int level, int x, int z) const;
  // Display name of a fixture type, "Equipment" outside 456..501.
  static const char* FixtureName(int type);
  const MapModels::L* RealDeck();
  // --- Bridge and fixtures (decks block)
  // The fixture of the built deck nearest to (x, z), strictly closer than r; null when none.
  const DeckFixture* NearFixture(float x, float z, float r, bool usableOnly) const;
  // Whether (x, z) of the shown deck lies in the curved bridge's room but outside its ellipse shrunk by margin.
  bool BridgeOutside(float x, float z, float margin) const;
  void BuildDeck(int level);
  void BuildDoors(double t);
  void RefreshShipState();
  void BeamAt(float x, float z);
  // --- Transporter room (shell block): the first transporter console tile of the plan (decks, then rows, then
  // columns): its deck and tile centre, each written where given; false (nothing written) when there is none.
  bool TransporterRoom(int* deck, float* x, float* z) const;
  // Whether a transporter console of the built deck lies strictly closer than r tiles to (x, z).
  bool NearTransporterOp(float x, float z, float r) const;
  // Transporter discs and consoles of the built deck (tiles), filled by the deck build.
  std::vector<Flat> transporterDiscs;
  std::vector<Flat> transporterConsoles;
  // --- Hardpoints, doors and the ship-state refresh (deck life block)
  // A platform disc with its radius: the ceiling puts a beam emitter over it.
  struct BeamSpot {
    float x = 0, z = 0, r = 0;
  };
  // A ship-system hardpoint tile of the built deck.
  struct SystemFixture {
    std::int32_t x = 0, z = 0, type = 0;
  };
  std::vector<BeamSpot> beamSpots;
  std::vector<SystemFixture> systemFixtures;
  std::vector<std::int32_t> systemStatus;  // 0..3 per hardpoint, as built
  std::int32_t shipStateHash = 0;          // h * 31 + status + 2 over the hardpoints, as built
  double doorClock = 0;                    // time of the previous BuildDoors; 0 before the first
  u32 doorGeometry = 0, doorVertexBuffer = 0, doorIndexBuffer = 0;  // door leaves and sparks, dynamic
  int doorIndexCount = 0;

  // --- Planet ground, landmarks, building exteriors and props (planet block)
  // The planet sample of tile (x, z) (clamped), computed on first request and cached.
  gen::Sample SampleTile(int x, int z);
  std::vector<float> sampleCache;  // height, moisture, temperature per tile
  std::vector<u8> sampleHave;      // 1 where sampleCache holds the tile
  // Replaces landmarks with the five of a fresh planet and flattens the ground under them.
  void BuildLandmarks();
  // Appends one landmark turned by degrees; boxes in the building's own frame.
  void AddLandmark(const char* name, int kind, float x, float z, float degrees, float radius,
                   const std::vector<Box>& boxes);
  // The kind of the nearest landmark in reach of (x, z) in hundredths (0 none), and its name.
  int NearLandmark(float x, float z, std::string* name) const;
  // The exterior of building type type, read from its deck plan on the first request.
  BldShape& Shape(int type);
  // True when a prop with a radius has a inside its grown circle and b outside it.
  bool PropHit(float ax, float az, float bx, float bz, float r) const;
  std::vector<float> plantVerts;  // sprite quads, kept between frames
  std::vector<u32> plantIdx;
  std::vector<float> grassData[3];  // grass instances per variant, kept between rebuilds
  std::vector<float> grassAll;

  // Control settings (the shell copies them from its client settings).
  float camSpeed = 1.0f;
  float fpSpeed = 1.0f;
  float zoomSpeed = 1.0f;
  bool invertTilt = false;
  bool invertTurn = false;
  float lens = 1.0f;  // field-of-view factor

  // Callbacks into the world state; the shell installs fresh ones before every Draw.
  std::function<bool(u32 id, u32* first, u32* second)> lookFn;
  // The people part's caches.
  std::map<u32, Worn> worn;
  std::map<std::string, u32> wornTex;
  bool wornLoaded = false;
  std::function<bool(u32 id, int* body, int* face, std::vector<net::InvSlot>* worn)> personFn;
  std::function<int(u32 fixtureType)> consoleStatusFn;
  std::function<bool(u32 id, bool own, u32* first, u32* second)> heldFn;

  // Shell inputs for the deck look and the own character.
  float deckPower = 1.0f;  // deck lamp brightness 0.75..1.0
  Loadout gear = DefaultGear();

  WorldGfx gfx;

  // Ship state for the deck view.
  bool redAlert = false;
  bool atWarp = false;
  float shipYaw = 0;
  float shipPitch = 0;
  float hitShake = 0;  // 0..1, raised by the shell's combat events
  float shake = 0;     // 0..1, raised by the battle effects
  float alertGlow = 0;
  float warpAmount = 0;
  float shipYawSmooth = 0;
  float shipPitchSmooth = 0;
  double lastDrawTime = 0;

  // Space backdrop seen through deck windows.
  u32 backdropTex = 0;
  u32 backdropProg = 0;
  double backdropFailT = -1e9;  // steady time of the last failed backdrop build
  Vec3 backdropFwd{0, 0, 1};
  Vec3 backdropUp{0, 1, 0};
  float backdropFov = 0.7853982f;
  bool backdropValid = false;

  // Ground map content and its derived data.
  std::vector<Prop> props;
  Centre propsCentre;
  bool noProps = false;
  bool insideFlag = false;
  float dayLength = 1200;  // seconds of one game day
  float dayStartHour = 10;
  float hourNow = 10;
  bool padsApplied = false;
  std::vector<Landmark> landmarks;
  u32 buildingTex[10] = {};
  u32 detailTex = 0, rockTex = 0;
  u32 progBuilding = 0;
  std::shared_ptr<gen::Planet> planet;
  bool freshPlanet = false;
  u32 progTerrain = 0, progObject = 0, progPeople = 0, progPeopleShadow = 0;
  std::map<std::string, SkBody> bodies;
  u32 progRegularPeople = 0;
  HumanoidGL humans;
  u32 terrainGeo = 0, terrainVbo = 0, terrainIbo = 0, terrainCount = 0;
  Centre terrainCentre;
  u32 boxGeo = 0, boxIbo = 0, sphereGeo = 0, sphereIbo = 0, boxCount = 0, sphereCount = 0;
  int mapW = 0, mapH = 0;
  u32 mapId = 0;
  std::vector<u16> heights;  // hundredths; not empty exactly when a ground map is loaded
  std::vector<u16> tiles;
  std::vector<net::DrawObject> objects;
  std::unordered_map<u32, Flat> shownPos;
  std::unordered_map<u32, u32> shownMap;
  std::unordered_map<u32, Face> faces;
  std::vector<u8> mapColours;  // w * h * 3 RGB, or empty
  std::vector<MapObj> mapObjects;
  std::map<int, BldShape> shapes;
  std::map<int, Seat> seats;
  bool seatsLoaded = false;
  std::map<int, MapModels> mapModels;
  u32 groundTex = 0;
  u32 groundTexP[11] = {};  // the ground set's five sprite sheets, then six rock sheets
  bool rocksLoaded = false;
  std::string groundSet;
  u32 plantGeo = 0, plantVbo = 0, plantIbo = 0, plantCount = 0;
  u32 groundAtlas = 0;
  int tileOffset = 0;
  float faceOffset = 0;  // radians added to object facings

  // Camera.
  float ownBob = 0;
  Vec3 focus;
  float yaw = 0.5f;
  float tilt = 0.785f;    // orbit elevation, 0.08..1.5
  float distance = 7.2f;  // orbit distance, 2..120
  bool followOwn = true;
  u32 followId = 0;
  Vec3 ownPos;

  // Tables, programs, shadow maps, water, plants and grass.
  std::string dataRoot;
  std::map<u32, u32> meshMap;                      // object model number -> model file number
  std::map<u32, std::optional<Model>> modelCache;  // none for a failed load
  std::unordered_map<u32, int> said;               // misses of ModelFor per number
  u32 progWorldTex = 0;
  bool natureReady = false;
  u32 progSky = 0, progWater = 0, progNature = 0, progNatureShadow = 0, progShadow = 0;
  u32 shadowTarget[2] = {}, shadowTex[2] = {};
  int shadowMapSize = 0;
  u32 fullscreenGeo = 0;
  u32 waterGeo = 0, waterVbo = 0, waterIbo = 0, waterCount = 0;
  u32 heightTex = 0;
  bool heightsDirty = true;
  bool terrainSea = true;
  u32 farGeo = 0, farVbo = 0, farIbo = 0, farCount = 0;
  Centre farCentre;
  u32 plantBuf = 0;
  Nature nature;
  std::vector<float> plantData;
  std::vector<Bucket> buckets;
  u32 grassBuf = 0;
  int grassFirst[3] = {}, grassCount[3] = {};
  Centre grassCentre;

  PostInputs postInputs;

  // Deck state: the plan's header and cells, the built level and what its build made.
  bool deckMode = false;
  int deckCount = 0, deckSide = 0, atlasWidth = 0, atlasHeight = 0;
  int builtLevel = -1;
  int deckLevel = 0;
  u32 progDeck = 0;
  u32 deckGeo = 0, deckVbo = 0, deckIbo = 0, deckIndexCount = 0;  // deck mesh
  u32 ceilGeo = 0, ceilVbo = 0, ceilIbo = 0, ceilIndexCount = 0;  // ceiling mesh
  // R8 floor mask of the built level (N x N) and the N it was made for.
  u32 deckMaskTex = 0;
  int deckMaskSide = 0;
  std::vector<u32> deckCells;
  std::vector<DeckLight> deckLights;
  std::vector<DeckFixture> deckFixtures;
  std::vector<DeckDoor> deckDoors;
  std::vector<HoloSeg> holoSegs;
  float holoBounds[4] = {1e9f, 1e9f, -1e9f, -1e9f};  // min x, min z, max x, max z
  bool bridgeCurveOn = false;
  bool padOn = false;
  float padX = 0, padZ = 0;
  int padLevel = 0;
  // The curved bridge of the built deck (valid while bridgeCurveOn): its level, the ellipse centre and
  // semi-axes in the bridge frame (side = p . S, forward = p . F), the facing F and the room mask (N x N).
  int bridgeCurveLevel = 0;
  float bridgeCentreSide = 0, bridgeCentreForward = 0;
  float bridgeRadiusSide = 0, bridgeRadiusForward = 0;
  float bridgeFacing[2] = {0, 1};
  std::vector<u8> bridgeRoomMask;
  int realDeckSwitch = -1;        // "no_realdecks.txt": -1 not looked for yet, 1 present, 0 absent
  std::vector<float> doorSounds;  // distance of each door event from the own avatar
  float ownRise = 0;
  float animStep = 0;
  u32 missingMap = 0;

  // Last frame, for other users.
  Mat4 lastVP{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  Vec3 lastEye;
  LastLight lastLight;

  // Effects and per-object state.
  std::vector<ShotFx> shots;
  std::map<u32, ActFx> actions;
  std::vector<Beam> beams;
  int beamMap = -1, beamLevel = -1;
  double beamQuiet = 0;
  int beamCount = 0;  // beam sounds still to play; the shell takes them
  float ownTile[2] = {};

  // First person.
  bool firstPerson = false;
  float fpPitch = 0;  // -1.2..1.2

  // Where the hour comes from; empty: the system clock and the environment.
  std::function<double()> wallClock;        // seconds since 1970
  std::function<const char*()> hourSwitch;  // the text of OVHOUR, null when unset
  std::function<double()> steadyClock;      // seconds; empty: the steady clock
  int lsOff = -1;                           // lamp shadows off: -1 not yet looked up

  static Loadout DefaultGear();

  // --- Classic people: stored bodies, clothing sheets and the person drawing (classic people block)
  // The body "people/" + name + ".skb", or null; the file is read once per name (failures are kept too).
  const SkBody* Body(const std::string& name);
  // The sheet "people/" + file, loaded without sRGB decoding; 0 when it does not load (kept too).
  u32 PeopleTex(const std::string& file);
  // Draws a person in the classic look with the "regular people" program current. mode: 0 standing or walking,
  // 1 seated, 2 at a console, 99 the held item only (first-person view model); time in seconds.
  void DrawPerson(const net::DrawObject& o, int mode, float speed, float phase, double time, const Mat4& model,
                  const Mat4& viewProj);
  // "people/layers.txt" and "people/held.txt", read on the first DrawPerson (wornLoaded).
  std::map<u32, classic::LayerRow> peopleLayers;
  std::map<u32, classic::HeldRow> peopleHeld;
  int peoplePlay = -2;             // OVPLAY as a number: -2 not read yet, -1 unset or negative
  int peopleDebug = -1;            // OVPDBG set: -1 not read yet
  std::map<u32, bool> peopleSaid;  // ids whose debug lines were written
  std::vector<float> peopleSkin;   // skin matrices of the body being drawn
  classic::Plan personPlan;        // the plan of the person being drawn
};

}  // namespace render
