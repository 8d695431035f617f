#pragma once
// How the long-range map and the course panels read the "sensors" and "sysinfo" replies, without Dear ImGui: the
// stars with their id table, the system ids of the "labels" names, catalogue-like names, the COURSE TO list and the
// rows of the system details.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Json.h"

namespace ui::lr {

// A position member in light years: a finite number, else 0.
double Coord(const net::Json& v);
// A system id member: the integer part of a number in int range, else 0.
std::int32_t SysId(const net::Json& v);
// A "labels" member name as a system id: a whole decimal number in int range ('-' and digits only); false for any
// other text.
bool LabelId(const std::string& name, std::int32_t& id);
// Three or more decimal digits anywhere, or "NN ", "Gl " or "GJ " at the start.
bool CatalogueLike(const std::string& name);

// One star of the reply: its id, its position east and north of the own ship in light years, and its point on the
// screen in the frame being drawn.
struct StarPoint {
  std::int32_t id = 0;
  double x = 0, z = 0;
  float px = 0, py = 0;
};

// The stars of a reply in reply order, found by id through one table (the first star of each id). Rebuilt every
// frame into the same storage.
class StarTable {
 public:
  // From the reply's "stars" array of [x, z, id, ...] items; anything else gives no stars.
  void Build(const net::Json& stars);
  // Index of the first star with this id, or -1.
  int Find(std::int32_t id) const;
  const StarPoint* Get(std::int32_t id) const {
    const int i = Find(id);
    return i < 0 ? nullptr : &stars[static_cast<std::size_t>(i)];
  }

  std::vector<StarPoint> stars;

 private:
  std::vector<std::int32_t> slots_;  // open addressing over the ids: a star index, or -1
};

// One entry of the COURSE TO list: a named system in range. The name is the cache's own string, which stays put
// because the cache only grows.
struct E {
  std::int32_t id = 0;
  const std::string* name = nullptr;
  double dist = 0;  // light years
};

// The stars with a non-empty cached name, but the current system, nearest first (one entry per id).
void CourseList(const StarTable& table, std::int32_t here, const std::map<std::int32_t, std::string>& names,
                std::vector<E>& out);

// The keys of the details rows, in their order.
inline constexpr const char* kDetailKeys[8] = {"planets", "stations", "colonies", "fleet",
                                               "hostile", "navy",     "players",  "note"};

// One details row into out: the key, ": " and the value's text (a string as it is; an array's items joined with
// ", ", an object item by its "name", a number by its integer part, anything else as 0; any other value as the
// integer part of a number). Building stops once out is longer than cap bytes, which is all a cut to cap needs.
void DetailRow(const char* key, const net::Json& v, std::size_t cap, std::string& out);

}  // namespace ui::lr
