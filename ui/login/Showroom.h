#pragma once
// The starbase showroom behind the login screens.
//
// This first form has no model: Init reports it missing and Draw draws nothing.
#include <cstdint>
#include <string>

namespace render {

class Showroom {
 public:
  bool Init(const std::string& dataDir);
  void Input(float dx, float dy, float wheel);
  void Draw(int w, int h, double t);

  bool modelLoaded = false;
  std::uint32_t triangles = 0;
};

}  // namespace render
