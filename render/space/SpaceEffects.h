#pragma once
// The glowing effects of the space frame and of ships in the world scene: the effect vertex list (10 floats a
// vertex: position, texture u v, colour rgb, strength, kind; six vertices a quad) and the small rules the passes
// share with their tests.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace render::space {

// Effect kinds, as the "space fx" program shades them.
enum FxKind : int { kFxBeam = 0, kFxGlow = 1, kFxRing = 2, kFxRipple = 3, kFxFireball = 4 };

constexpr int kFxFloats = 10;  // floats of one effect vertex

// Two triangles: p00 (0, 0), p10 (1, 0), p01 (0, 1), p01, p10, p11 (1, 1).
void EmitQuad(std::vector<float>& out, Vec3 p00, Vec3 p01, Vec3 p10, Vec3 p11, Vec3 colour, float strength, float kind);
// A quad facing the camera at c with half-size s (right and up: the camera's unit axes).
void EmitFacing(std::vector<float>& out, Vec3 c, float s, Vec3 right, Vec3 up, Vec3 colour, float strength, float kind);
// A ribbon from a to b of half width w, turned toward the eye.
void EmitBeam(std::vector<float>& out, Vec3 a, Vec3 b, float w, Vec3 eye, Vec3 colour, float strength);

// A weapon mount that may fire a beam: how well it faces the beam's end, and where it is.
struct FacingMount {
  float score = 0;
  Vec3 pos;
};
// Better-facing mounts first.
bool ByFacing(const FacingMount& a, const FacingMount& b);

// The event time in milliseconds as the 32-bit seed of its sparks and debris: through 64 bits, low 32 kept
// (the steady clock passes 2^31 ms after 24.8 days).
std::uint32_t EventSeed(double time);
// Which of the best-facing mounts a beam without a weapon slot leaves from: (time x 7) mod min(n, 3).
int MountTurn(double time, int candidates);
// Fires on a damaged hull, one more than (1 - hull / 100) x 6 with the hull taken within 0..100.
int FireCount(float hull);

}  // namespace render::space
