#pragma once
// The OpenGL 3.3 core device behind rhi::Device (created by rhi::InitGL).

#include "rhi/Device.h"

namespace rhi {

// Replaces the capabilities the OpenGL device read at creation, so tests can
// model a smaller device. No effect when the OpenGL device does not exist.
void OverrideCaps(const Caps& caps);

}  // namespace rhi
