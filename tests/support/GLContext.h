#pragma once
// A hidden SDL window with a current OpenGL 3.3 core context for GL tests
// (run them under Xvfb). One per process, kept until the process ends.

#include <string>

namespace test {

// Opens the window and context on first use; false (see Error) when that fails.
bool Open(int width = 64, int height = 64);
const std::string& Error();

// Open, then create the render device (rhi::g) unless one exists.
bool OpenDevice();

}  // namespace test
