#pragma once
// The star catalogue "systems.txt": lines of an id, three coordinates in millionths of a light year, a spectral
// token and the name; "#" lines are comments.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace core {

struct CatalogueStar {
  std::uint32_t id = 0;
  double x = 0, y = 0, z = 0;  // light years: x is the negated third coordinate, y the second, z the first
  std::string spectral;        // at most 31 characters
  std::string name;
};

// Hands each star of the catalogue text read from f to `each`, in file order (duplicate ids kept). A line is read
// up to its first 511 characters (the rest of a longer line is dropped); a line starting with '#', one with fewer
// than the five fields, and one whose id or coordinates lie outside their types (a negative id included, and a
// third coordinate of -2^63, which has no negation) is skipped. The name is the rest of the line after the token,
// its trailing CR and LF removed, through core::Rename.
void ReadCatalogue(std::FILE* f, const std::function<void(CatalogueStar&)>& each);

}  // namespace core
