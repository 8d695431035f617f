#pragma once
// Straight legs from cell paths, corridor tests and line clipping on a walk grid.
#include <vector>

#include "nav/Grid.h"

namespace nav {

// Waypoints of the straight legs along path (from RouteTo, start cell first), not including from;
// the last one is exactly to. Empty only when path is empty.
std::vector<Spot> Smooth(const Grid& grid, int level, Spot from, const std::vector<Pt>& path, Spot to);

// True when the corridor of half-width radius from a to b lies on cells of code 1, 6 or 8.
bool Clear(const Grid& grid, int level, Spot a, Spot b, float radius);

// The farthest point from a towards b up to which the way is walkable (a when not even the first
// step is).
Spot ClipLine(const Grid& grid, int level, Spot a, Spot b);

}  // namespace nav
