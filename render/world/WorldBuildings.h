#pragma once
// Building exteriors read from deck plans.
#include <cstddef>
#include <cstdint>

#include "render/world/WorldView.h"

namespace render {

// Builds the exterior of building type from the start of a "DCK1" plan (header and the first
// deck's atlas rows); false (out untouched) for a malformed or short plan.
bool ExteriorFromPlan(const std::uint8_t* data, std::size_t size, int type, WorldView::BldShape& out);

}  // namespace render
