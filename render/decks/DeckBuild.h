#pragma once
// The deck part's builders behind render::WorldView: the cell rules of a deck plan, the mesh
// builder with its kit models, and the tile questions and recurring pieces of the deck mesher.
// Shared by the deck files and their tests; main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/world/WorldView.h"

namespace render::deck {

inline constexpr std::uint32_t kDoorFlag = 0x10000;
inline constexpr int kWallType = 384;
inline constexpr int kMaxSide = 1024;                        // largest deck side a plan may ask for
inline constexpr std::uint64_t kUsable = 0x2023F800000FULL;  // usable fixtures, bit (type - 456)
inline constexpr float kWallHeight = 2.6f;

// The tile type of a cell word.
inline int TypeOf(std::uint32_t word) { return static_cast<int>(word & 0x7fffu); }
// People can stand on the tile: not outside, not 465/467, 384, 500 or 503.
inline bool Walkable(std::uint32_t word) {
  const int t = TypeOf(word);
  return t != 0 && (word & 0x7ffdu) != 465 && t != kWallType && t != 500 && t != 503;
}
// The shell offers to use a fixture of this type.
inline bool Usable(int type) { return type >= 456 && type < 456 + 64 && (kUsable >> (type - 456) & 1u); }

// The cell word of deck tile (level, x, z); 0 outside the plan or out of deck mode.
std::uint32_t Word(const WorldView& v, int level, int x, int z);
// 0 not walkable, 1 walkable, 2 walkable with the door flag.
inline int State(std::uint32_t word) { return Walkable(word) ? ((word & kDoorFlag) ? 2 : 1) : 0; }

// Reads a "DCK1" plan's header; false for a short header, wrong magic or a side the plan cannot have.
struct PlanHeader {
  int decks = 0, side = 0, width = 0, height = 0;
  std::uint64_t bytes = 0;  // the whole file: header and cells
};
bool ReadPlanHeader(const std::uint8_t* data, std::size_t size, PlanHeader* out);
// A plan file read whole; false when it does not open, its header is bad or it is shorter than its header asks.
// Nothing is allocated before the file is known to hold every cell.
bool ReadPlanFile(const std::string& path, std::vector<std::uint8_t>* bytes);
// The W * H cells of a plan in memory (row by row); false for a bad header or a short cell block.
bool ReadPlanCells(const std::uint8_t* data, std::size_t size, PlanHeader* head, std::vector<std::uint32_t>* cells);

// One build's mesh: 11 floats a vertex (position, normal, colour, material, param), u32 triangles.
struct KitMesh;
struct DeckMesh {
  std::vector<float> verts;
  std::vector<std::uint32_t> indices;

  std::size_t VertexCount() const { return verts.size() / 11; }
  void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, const float* colour, float material, float param);
  // A box without a bottom around (cx, cz) in the frame F = (fx, fz), S = (fz, -fx); screenFace 0 makes the top
  // a screen (material 9), 1 the front, anything else none.
  void obox(float cx, float cz, float fx, float fz, float s0, float s1, float y0, float y1, float t0, float t1,
            const float* colour, float material, float param, int screenFace);
  // One panel sloping from yAtT0 at t0 to yAtT1 at t1, facing up.
  void slant(float cx, float cz, float fx, float fz, float s0, float s1, float t0, float yAtT0, float t1, float yAtT1,
             const float* colour, float material, float param);
  // A kit model placed at (cx, cz) facing (fx, fz); kit params below 0 become defaultParam.
  void kit(const KitMesh& kitMesh, float cx, float cz, float fx, float fz, float defaultParam);
  // quad with its corners ordered so that the front face looks along normal.
  void Faced(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, const float* colour, float material, float param);
};

// A kit model in its own frame: z forward, y up, the origin at its foot.
struct KitMesh {
  std::vector<float> verts;
  std::vector<std::uint32_t> indices;
};
// Material and param of a kit part from its name ("m9p23", "m4pS", else 4 and 0).
void KitMaterial(const char* name, float* material, float* param);
// Reads a "VLM2" kit from memory; false when it is short, not a kit, truncated or indexes past a part.
bool ReadKit(const std::uint8_t* data, std::size_t size, KitMesh* out);
// The cached kit of a file path, null when it is missing (failures are cached and logged once).
const KitMesh* LoadKit(const std::string& path);

// The tile questions and recurring pieces of one deck build, over the view's plan.
struct Tiles {
  const WorldView& v;
  int level = -1;              // the level being built; -1 none
  DeckMesh* mesh = nullptr;    // where pieces go
  int x = 0, z = 0;            // the current tile
  float daisX = 0, daisZ = 0;  // command dais centre
  float sideColour[3] = {0.3f, 0.31f, 0.35f};
  // The curved bridge's ellipse in its own frame (side w, forward u) and its facing.
  float cw = 0, cu = 0, ra = 0, ru = 0, fx = 0, fz = 1;

  bool WalkableAt(int lv, int tx, int tz) const { return Walkable(Word(v, lv, tx, tz)); }
  int StateAt(int lv, int tx, int tz) const { return State(Word(v, lv, tx, tz)); }
  bool DoorAt(int lv, int tx, int tz, bool* alongZ) const;
  void FacingAt(int lv, int tx, int tz, float* dx, float* dz) const;
  bool LampAt(int lv, int tx, int tz) const;
  int OpenSpan(int dx, int dz) const;
  int ClearSpan(int tx, int tz, int dx, int dz) const;
  bool SolidAt(int lv, int tx, int tz) const;
  void WallTrim(int dx, int dz, bool solidBeyond);
  void PadStep(float r, float y0, float y1, const float* topColour, float topMaterial);
  void CurvedWall(float inset, float y0, float y1, const float* colour, float material);
  void CurvedRing(float insetA, float insetB, float y, const float* colour, float ny);

 private:
  Vec3 Ellipse(float angle, float inset) const;
};

}  // namespace render::deck
