#pragma once
// The procedural body: one race row, a sex and a detail level give a skinned mesh and its rest skeleton. A pure
// function of its inputs, so every client builds the same person.
#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "render/people/Mesher.h"
#include "render/people/Race.h"

namespace render {

// Joints: 0 pelvis, 1 spine, 2 chest, 3 neck, 4 head, 5 uarm_l, 6 larm_l, 7 hand_l, 8 uarm_r, 9 larm_r, 10 hand_r,
// 11 thigh_l, 12 shin_l, 13 foot_l, 14 thigh_r, 15 shin_r, 16 foot_r, 17 tail0, 18 tail1, 19 tail2.
constexpr int kJoints = 20;
extern const char* const kJointNames[kJoints];
extern const int kJointParents[kJoints];

struct Skeleton {
  Vec3 joint[kJoints];  // rest pivots
  std::int32_t parent[kJoints] = {};
  float height = 0;
  float hipHeight = 0;
  float kneeHeight = 0;
  float ankleHeight = 0;
  float shoulderHeight = 0;
  float crownHeight = 0;  // always the height
  Vec3 boundsMin;
  Vec3 boundsMax;
};

struct BodyMesh {
  std::vector<HVert> verts;
  std::vector<std::uint32_t> indices;
  Skeleton skeleton;
};

// sex 1 female, anything else male; detail above 0 builds the high-detail body (segment factor 1.75).
BodyMesh BuildBody(const RaceDef& race, int sex, int detail);

}  // namespace render
