// "planet_look.bin" contents of any size: every look comes from a whole 8-byte record, its kind is 0..4 and its
// picture name is at most 24 bytes and stays inside the pictures folder; the counts in the file reserve nothing.
#include <cstddef>
#include <cstdint>
#include <map>

#include "render/space/PlanetLook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::uint32_t, render::PlanetLookRecord> looks;
  render::planet::ReadLooksBytes(data, size, &looks);
  if (!looks.empty() && looks.size() > (size - 12) / 8) __builtin_trap();
  for (const auto& [id, look] : looks) {
    if (look.kind < 0 || look.kind > 4) __builtin_trap();
    if (look.picture.size() > 24 || !render::planet::SafePictureName(look.picture)) __builtin_trap();
    if (look.picture.find('\0') != std::string::npos) __builtin_trap();
  }
  return 0;
}
