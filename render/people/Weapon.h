#pragma once
// Weapons built from boxes and stretched spheres, and the weapons a person holds in its hands. Worn gear uses the
// same primitive.
#include <cstdint>
#include <vector>

#include "core/Math.h"
#include "render/people/Body.h"

namespace render {

// One gear primitive on a joint. The unit box spans -0.5..0.5 in x and z and 0..1 in y; the unit sphere has
// diameter 1 and its centre at (0, 0.5, 0). matrix places the primitive relative to the joint's rest position;
// drawing applies the joint's posed frame and the person's model matrix after it.
struct GearPart {
  std::int32_t bone = 0;  // joint 0..19
  Mat4 matrix;
  float colour[3] = {};
  float glow = 0;          // emissive strength; 0 unlit
  std::int32_t shape = 0;  // 0 box; any other value sphere
};

// Appends the parts of one weapon. maker is a style row (0..10), cls and tier pick the design (clamped), height is
// the wearer's; inside the weapon z points to the muzzle or blade tip, y up, and the grip is the origin. Every
// part's matrix is at times the part's own placement.
void BuildWeapon(int maker, float height, int cls, int tier, int bone, const Mat4& at, std::vector<GearPart>& out);

// Clears out, then adds the weapon of leftItem in the left hand (joint 7) and of rightItem in the right hand
// (joint 10). Items that are not weapons add nothing.
void BuildHeld(const Skeleton& skel, std::uint32_t leftItem, std::uint32_t rightItem, std::vector<GearPart>& out);

}  // namespace render
