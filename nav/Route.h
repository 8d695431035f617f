#pragma once
// Route search over the four-neighbour cells of one level of a walk grid.
#include <vector>

#include "nav/Grid.h"

namespace nav {

// Weighted A* from cell from to cell goal with at most maxNodes expansions. Returns the cells from
// start to goal (both included) or nothing. exhausted (when given) is set to true when no path
// exists and to false when the search stopped at maxNodes. allow4 opens cells of code 4.
std::vector<Pt> Route(const Grid& grid, int level, Pt from, Pt goal, int maxNodes, bool* exhausted = nullptr,
                      bool allow4 = false);

// Route between world positions. When the target cell cannot be entered or reached, walks to the
// nearest reachable walkable cell of the 5 x 5 square around it; reached receives the cell the
// path ends on. Returns nothing when no way was found.
std::vector<Pt> RouteTo(const Grid& grid, int level, Spot from, Spot to, int maxNodes, Pt* reached = nullptr,
                        bool allow4 = false);

}  // namespace nav
