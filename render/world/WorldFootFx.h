#pragma once
// Helpers of the foot combat effects that need no device.
#include <cstdint>

namespace render {

// Spark seed of a shot recorded at steady second start: start x 997 wrapped to 32 bits.
std::uint32_t BoltSeed(double start);
// Seconds a bolt over len tiles flies (fast: the thin quick bolt).
float FlightTime(float len, bool fast);

}  // namespace render
