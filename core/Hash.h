#pragma once
// The fixed integer hash from which generated shapes and colours take their per-id values, so that every client
// builds the same ones.
#include <cstdint>

namespace core {

// lowbias32: a 32-bit integer mix with full avalanche, arithmetic modulo 2^32.
constexpr std::uint32_t Mix32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

}  // namespace core
