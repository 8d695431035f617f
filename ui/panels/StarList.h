#pragma once
// The star catalogue "systems.txt" as the consoles and the stations window read it: lines of an id, three
// coordinates in millionths of a light year, a spectral token and the name, "#" lines skipped. Free of Dear ImGui.
#include <cstdio>
#include <string>
#include <vector>

#include "ui/panels/GamePanels.h"

namespace ui {

// Appends the stars of the catalogue text read from f, in file order (duplicate ids kept). A line is read up to
// its first 511 characters (the rest of a longer line is dropped); a line starting with '#', one with fewer than
// the five fields, and one whose id or coordinates lie outside their types (a negative id included, and a third
// coordinate of -2^63, which has no negation) is skipped. The name is the rest of the line after the token, its
// trailing CR and LF removed, through core::Rename.
void ReadStarList(std::FILE* f, std::vector<GamePanels::StarSys>& out);
// Appends the catalogue at path; false when it cannot be opened.
bool LoadStarList(const std::string& path, std::vector<GamePanels::StarSys>& out);

}  // namespace ui
