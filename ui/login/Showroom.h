#pragma once
// The starbase showroom behind the login screens: five thousand stars and the starbase model
// turning slowly in space, lit by a distant sun.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/base/Model.h"

namespace render {

// The star field's generator: one xorshift step (13 left, 17 right, 5 left); returns the new state.
std::uint32_t StarStep(std::uint32_t& state);
// count stars of four floats each (unit direction x, y, z and brightness 0.2..1), seeded 0x5EED1234;
// the even stars lie near a tilted band.
std::vector<float> StarField(int count);

// Half the vertical field of view: 0.375 from aspect 1.2 up; narrower windows keep the horizontal view
// of aspect 1.2.
float ShowroomHalfFov(float aspect);

// The camera of one frame.
struct ShowroomView {
  Vec3 centre;
  float radius = 1.0f;
  float angle = 0.0f;  // turning angle around the model
  Vec3 eye, target;
  float halfFov = 0.375f;
  float aspect = 1.0f;
  float zNear = 0.02f, zFar = 40.0f;
  Mat4 viewProj;  // projection x look-at
  Mat4 starRot;   // projection (near 1, far 1000) x the look-at rotation alone
};

class Showroom {
 public:
  static constexpr int kStars = 5000;

  // root: the data folder ending in "/". Builds the programs and the stars, then loads the starbase;
  // false when a program failed (the model is then not loaded) or the model did not load.
  bool Init(const std::string& root);
  // Mouse drag (pixels) and wheel steps.
  void Input(float dx, float dy, float wheel);
  // Draws into the bound target; a size below 1 pixel only clears.
  void Draw(int w, int h, double t);
  // The camera Draw uses for a target of w x h at time t (w and h at least 1).
  ShowroomView ViewAt(int w, int h, double t) const;

  std::uint32_t progMesh = 0;
  std::uint32_t progStars = 0;
  std::uint32_t starGeo = 0;
  std::uint32_t starVbo = 0;
  std::uint32_t starCount = 0;
  Model model;
  float baseYaw = 0.6f;
  float pitch = 0.3f;
  float zoom = 3.6f;
  float yaw = 0.0f;
  bool modelLoaded = false;
  std::uint32_t triangles = 0;
};

}  // namespace render
