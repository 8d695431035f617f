#pragma once
// The planet table "planets.bin": the planets of each star system, read from
// disk one system at a time and kept for the program run. Main thread only.
#include <string>
#include <vector>

#include "net/WorldTypes.h"

namespace net {

struct AstroPlanet {
  u32 id = 0;  // planet id
  u32 system = 0;
  i32 x = 0, y = 0, z = 0;
  std::string name;  // renamed
};

// Sets the folder of "planets.bin" (a path ending in "/").
void AstroInit(const std::string& dir);

// The planets of one system in file order. The first call for a system reads
// the file; every later call answers from the cache, failures included. The
// reference stays valid for the program run.
const std::vector<AstroPlanet>& PlanetsOf(u32 system);

// Name of a planet of the system, or "planet" when the system has none by
// that id.
std::string PlanetName(u32 planet, u32 system);

// Heading and elevation of the direction (x, y, z), in milliradians 0 to 6282.
void HeadingTo(double x, double y, double z, int* heading, int* mark);

}  // namespace net
