#pragma once
// Picture files (PNG, JPEG) into mipmapped device textures; pure magenta is transparent.
#include <cstdint>
#include <string>

namespace render {

// The texture, or 0 when the file is missing or cannot be decoded (warned once per path;
// a failed path is read again on the next call).
std::uint32_t LoadTexture(const std::string& path, bool srgb);

}  // namespace render
