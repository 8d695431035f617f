/*
 * Decodes a picture to four-channel pixels, makes the key colour transparent, then hands the
 * pixels to the render device; without a device nothing is read.
 */
#include "render/base/Texture.h"

#include <cstddef>
#include <set>

#include "core/Log.h"
#include "rhi/Device.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace render {

std::uint32_t LoadTexture(const std::string& path, bool srgb) {
  static std::set<std::string> warned;
  if (!rhi::g) return 0;
  int w = 0, h = 0, channels = 0;
  stbi_uc* px = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!px) {
    if (warned.insert(path).second) core::Log("Texture not found or unreadable: %s", path.c_str());
    return 0;
  }

  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // The key is applied before upload so the smaller mip levels are built from the cleared alpha.
  // The match is exact: 255,0,254 stays opaque.
  for (std::size_t i = 0; i < count; ++i) {
    stbi_uc* p = px + i * 4;
    if (p[0] == 255 && p[1] == 0 && p[2] == 255) p[3] = 0;
  }

  rhi::TexDesc d;
  d.width = w;
  d.height = h;
  d.format = srgb ? rhi::kFmtSRGBA8 : rhi::kFmtRGBA8;
  d.minLinear = 1;
  d.magLinear = 1;
  d.mip = 2;
  d.wrap = 0;
  d.aniso = 8.0f;
  d.pixels = px;
  d.align = 4;
  const std::uint32_t tex = rhi::g->CreateTexture(d);
  if (tex != 0) rhi::g->GenerateMips(tex);
  // The decoder's buffer is freed whether or not the device made a texture.
  stbi_image_free(px);
  core::Log("Texture %s (%dx%d)", path.c_str(), w, h);
  return tex;
}

}  // namespace render
