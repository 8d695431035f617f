#pragma once
// Pieces of the sky and planet passes shared with their tests.
#include <string>

namespace render::space {

// A planet label "%s  %.2f AU" of at most 95 bytes, cut before a UTF-8 sequence that would not fit whole.
std::string PlanetLabel(const std::string& name, double au);

}  // namespace render::space
