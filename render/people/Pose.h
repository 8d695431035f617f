#pragma once
// Posing a procedural body: twenty skin matrices from what the person is doing, and the frame of one joint for
// the parts that follow it (gear, held weapons, attachments).
#include <cstdint>

#include "core/Math.h"
#include "render/people/Body.h"
#include "render/people/Race.h"

namespace render {

struct PoseIn {
  std::uint32_t kind = 0;   // 0 walking or standing, 1 seated, 2 at a console, 3 seated at a console; others as 0
  float phase = 0;          // walk-cycle phase, radians
  float amount = 0;         // walk strength, clamped to 0..1
  float time = 0;           // clock, seconds
  std::uint32_t seed = 0;   // per person (the object id)
  std::int32_t action = 0;  // 0 none, 1 flinch, 2 strike, 3 wave, 4 collapse; other values ignored
  float actionTime = 0;     // seconds since the action started
};

// The 20 skin matrices in joint order: each maps a rest point bound to its joint to the posed point in body space.
void ComputeSkin(const Skeleton& skel, const RaceDef& race, const PoseIn& pose, Mat4 out[kJoints]);

// The steps of ComputeSkin. PoseOffset: the per-person phase offset 0..2 pi of the seed. ComposeSkin: world frames
// down the joint tree from the local rotations (translation columns ignored) and the vertical root offset y0,
// then S = W x T(-rest).
float PoseOffset(std::uint32_t seed);
void ComposeSkin(const Skeleton& skel, const Mat4 local[kJoints], float y0, Mat4 out[kJoints]);

// The posed frame of one joint (clamped to 0..19): skins[joint] times the translation to its rest position.
Mat4 BoneWorld(const Skeleton& skel, const Mat4* skins, int joint);

}  // namespace render
