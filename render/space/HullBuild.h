#pragma once
// The hull generators behind render::SpaceView::ShipMesh: the mesh builder and its upload, the procedural hull
// drawn from the class number, the hull lofted around a deck plan, and the "hulls.txt" reader. Shared by the hull
// files, their tests, fuzz targets and benchmarks; main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/space/SpaceView.h"

namespace render::hull {

inline constexpr float kPi = 3.14159f;      // the single-precision value of that decimal
inline constexpr float kTurn = 6.2831855f;  // a full turn

using Ring = std::vector<Vec3>;

// The hull under construction: 11 floats a vertex (position, normal, colour, material, window flag) and u32
// triangles counted from the first vertex.
struct B {
  std::vector<float> verts;
  std::vector<std::uint32_t> indices;

  std::size_t VertexCount() const { return verts.size() / 11; }
  void Vertex(Vec3 p, Vec3 n, Vec3 colour, float material, float window);
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // A surface through rings of equal point counts, with flat caps on the asked ends.
  void Loft(const std::vector<Ring>& rings, Vec3 colour, float material, bool capFirst, bool capLast,
            float capMaterial);
};

// Static buffers and a geometry of the hull layout (locations 0-3: 3, 3, 3, 2 floats, stride 44).
void Upload(const B& b, std::uint32_t* geo, std::uint32_t* vbo, std::uint32_t* ibo, int* indexCount);

std::uint32_t Mix32(std::uint32_t x);
float ClassRand(std::uint32_t shipClass, std::uint32_t n);  // 0..1
int Style(std::uint32_t shipClass);                         // 0, 1 or 2
float FixedLen(std::uint32_t shipClass);                    // 0 for a class without a fixed length
float ShipLength(std::uint32_t shipClass);                  // the procedural hull's length

// The procedural hull of a class; always succeeds.
void GenShip(B& b, std::uint32_t shipClass, float* length, std::vector<HullMount>* mounts);
// The same hull at a given length (the turrets and nacelles depend on it).
void GenShipAt(B& b, std::uint32_t shipClass, float length, std::vector<HullMount>* mounts);

// What a deck-plan hull writes besides the mesh and mounts.
struct DeckHullOut {
  float length = 0, levelHeight = 0, deck0 = 0, tilesPerUnit = 0;
};
// The hull around the class's deck plan (a "DCK1" file); false, with nothing written, when the plan is missing,
// bad, without decks or too small for a hull.
bool GenDeckHull(B& b, const std::string& path, std::uint32_t shipClass, DeckHullOut* out,
                 std::vector<HullMount>* mounts);
// The same for a plan already in memory.
bool GenDeckHullBytes(B& b, const std::uint8_t* data, std::size_t size, std::uint32_t shipClass, DeckHullOut* out,
                      std::vector<HullMount>* mounts);

// The map number of a class's deck plan, 0 for none.
std::uint32_t DeckPlanOf(std::uint32_t shipClass);

// "hulls.txt": pairs of unsigned numbers (class, model) separated by white space, read up to the first token that
// is not a number; a later pair replaces an earlier one.
void ReadHullTable(const char* text, std::size_t size, std::map<std::uint32_t, std::uint32_t>* table);

}  // namespace render::hull
