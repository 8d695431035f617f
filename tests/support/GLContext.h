#pragma once
// A hidden SDL window with a current OpenGL 3.3 core context for GL tests
// (run them under Xvfb). One per process, kept until the process ends.

#include <cstdint>
#include <string>

namespace test {

// Opens the window and context on first use; false (see Error) when that fails.
bool Open(int width = 64, int height = 64);
const std::string& Error();

// Open, then create the render device (rhi::g) unless one exists.
bool OpenDevice();

// An 8-bit RGBA texture of w x h with a depth buffer as a render target of the device; true when it is complete.
bool CreateTarget(int w, int h, std::uint32_t* tex, std::uint32_t* target);
// Binds the window again and destroys what CreateTarget made (nothing without a device or a target).
void DestroyTarget(std::uint32_t* tex, std::uint32_t* target);

// CreateTarget for the life of the object.
struct ScopedTarget {
  std::uint32_t tex = 0, id = 0;
  ScopedTarget(int w, int h) { CreateTarget(w, h, &tex, &id); }
  ~ScopedTarget() { DestroyTarget(&tex, &id); }
  ScopedTarget(const ScopedTarget&) = delete;
  ScopedTarget& operator=(const ScopedTarget&) = delete;
};

}  // namespace test
