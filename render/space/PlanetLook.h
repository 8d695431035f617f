#pragma once
// Planet looks ("planet_look.bin": a picture name and a size kind per planet id) and the generated planet
// meshes: an icosphere coloured and raised by the procedural planet generator, seeded from the planet id so that
// every client builds the same planet. Main thread only.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"

namespace render {

// The look of one planet: a picture name (empty for none) and a size kind 0..4.
struct PlanetLookRecord {
  std::string picture;
  int kind = 1;
};

// The look of a planet id; the first call reads dataDir + "planet_look.bin", later calls only look up. Ids
// without a record give the default look (no picture, kind 1).
const PlanetLookRecord& PlanetLook(const std::string& dataDir, std::uint32_t id);
// The size scale of the planet's look kind.
float PlanetScale(const std::string& dataDir, std::uint32_t id);

namespace planet {

inline constexpr std::uint32_t kGroundPlanet = 40018742;  // seeded like the ground view's planet

// 1.0, 1.5, 2.0, 2.6, 3.2 for kinds 0..4 (a kind outside is clamped).
float KindScale(int kind);

// A picture name that stays inside the pictures folder: no "/", "\", ":" or "..".
bool SafePictureName(const std::string& name);

// Reads a "PLK1" stream into looks (a later record of an id replaces the earlier one). A wrong magic, a name
// count of 255 or more, or a cut in the names gives no looks; a cut in the records keeps the whole ones before it.
void ReadLooks(std::istream& in, std::map<std::uint32_t, PlanetLookRecord>* looks);
void ReadLooksBytes(const std::uint8_t* data, std::size_t size, std::map<std::uint32_t, PlanetLookRecord>* looks);

// The generator seed and sea level of a planet; the ground planet's id takes the view's own values.
void SeedOf(std::uint32_t id, std::uint32_t viewSeed, float viewSea, std::uint32_t* seed, float* sea);

// The unit icosphere after `subdivisions` midpoint passes: 10 x 4^n + 2 vertices, 20 x 4^n triangles.
void Icosphere(int subdivisions, std::vector<Vec3>* verts, std::vector<std::uint32_t>* tris);

// The radius factor of a vertex of the given height: 1 below the sea level (water), else raised by 2 % of the
// height above it (a vertex exactly at sea level is land raised by nothing).
float Raise(float height, float sea, bool* water);

// The planet mesh: 11 floats a vertex (position, normal, colour, sea flag, 0) and u32 triangles.
void BuildMesh(std::uint32_t seed, float sea, int subdivisions, float radius, std::vector<float>* verts,
               std::vector<std::uint32_t>* indices);

}  // namespace planet

}  // namespace render
