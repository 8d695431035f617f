#pragma once
// Inside of the vegetation library: the random stream, the CPU mesh builder, the plant and rock
// generators and the leaf atlas painter. Everything is single precision with a fixed draw order,
// so every client builds the same shapes and the same atlas.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace render::veg {

using u32 = std::uint32_t;

// xorshift 13/17/5; a zero seed becomes 1.
struct Rng {
  u32 x = 1;
  explicit Rng(u32 seed) : x(seed ? seed : 1) {}
  u32 Step();
  float Uniform();   // (x & 0xFFFFFF) / 2^24 after one step
  float Signed();    // 2 u - 1
  Vec3 InBall();     // three signed draws until inside the unit ball
  Vec3 Direction();  // three signed draws until 0.01 < |v|^2 <= 1, normalised
};

inline constexpr Vec3 kUp{0, 1, 0};

// 12 floats per vertex: position, normal, colour, texture u v, attribute.
struct Builder {
  std::vector<float> vertices;
  std::vector<u32> indices;

  u32 Next() const { return static_cast<u32>(vertices.size() / 12); }
  void Vertex(Vec3 p, Vec3 n, Vec3 col, float u, float v, float attr);
  // Triangles (k, k + 1, k + 2) and (k + 1, k + 3, k + 2).
  void Quad(u32 k);
  // A quad of one atlas cell: base edge centred on c across v, extent w along u.
  void Card(Vec3 c, Vec3 u, Vec3 v, float w, float h, int cell, Vec3 n, Vec3 col, float a0, float a1);
  // An open tapered tube from a to b; nothing for fewer than one side.
  void Tube(Vec3 a, Vec3 b, float r0, float r1, int sides, Vec3 col, float vBottom, float vTop);
};

// Sway weight of wood at height h: 0.0022 max(0, h)^2.
float Sway(float h);

u32 PairSeed(int kind, int variant);

// Parameters drawn once per (kind, variant); the streams stay where the draws left them.
struct PairParams {
  float turn = 0;                // grass tuft
  float b1 = 0, b2 = 0, b3 = 0;  // rock shape factors
  float bushSize = 0;            // bush
  float palmHeight = 0, palmBend = 0;
  float coniferHeight = 0;
  u32 n1 = 0, n2 = 0, n3 = 0, n4 = 0;  // rock noise seeds
  Rng grass{1}, bush{1}, palm{1}, conifer{1};
};
PairParams DrawPair(u32 seed);

void GenBroadleaf(Builder& b, u32 seed, int lod, bool pale);
void GenConifer(Builder& b, float f, int lod, Rng rng);
void GenPalm(Builder& b, float e, float bend, int lod, Rng rng);
void GenBush(Builder& b, float d, int lod, Rng rng);
void GenRock(Builder& b, const PairParams& p, u32 seed, int lod);
void GenGrass(Builder& b, float turn, int lod, Rng rng);
// The rock's lattice value noise, in [0, 1].
float Noise(float x, float y, float z, u32 seed);

// One mesh of the library: kind 0..6 with the pair's parameters.
void Generate(Builder& b, int kind, u32 seed, int lod, const PairParams& p);
// Convenience for tests: kind, variant, level from scratch.
Builder BuildMesh(int kind, int variant, int lod);

// Square float RGBA picture of four 512 x 512 cells, straight colour.
struct Canvas {
  int size = 1024;
  std::vector<float> px = std::vector<float>(1024u * 1024u * 4u, 0.0f);
  float* At(int x, int y) { return &px[(static_cast<std::size_t>(y) * size + x) * 4]; }
  const float* At(int x, int y) const { return &px[(static_cast<std::size_t>(y) * size + x) * 4]; }
};

void Stroke(Canvas& cv, int cell, float x0, float y0, float x1, float y1, float w0, float w1, Vec3 col0, Vec3 col1);
void Leaf(Canvas& cv, int cell, float x, float y, float angle, float length, float width, Vec3 col);
void PaintCell(Canvas& cv, int cell);
// Texels of the cell with alpha below 0.01 take the cell's alpha-weighted mean colour.
void FillTransparent(Canvas& cv, int cell);
// All four cells, then the transparent fill.
void PaintAtlas(Canvas& cv);

// Fraction of a cell's texels with alpha > 0.5.
float Coverage(const Canvas& cv, int cell);
// The 11 byte levels (1024 down to 1) with coverage kept per cell; targets from level 0.
std::vector<std::vector<std::uint8_t>> AtlasLevels(const Canvas& painted, std::array<float, 4>* targets);

}  // namespace render::veg
