// The long-range map's readers on any "sensors" or "sysinfo" reply text: no crash; the star table finds the first
// star of every id and nothing else; label ids read back as their own decimal text; the COURSE TO list holds named
// stars once each, nearest first; a details row never grows more than one byte past its cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "ui/stations/SensorReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  net::Json j;
  if (!net::Json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), j)) return 0;

  ui::lr::StarTable table;
  table.Build(j["stars"]);
  for (std::size_t i = 0; i < table.stars.size(); ++i) {
    const int first = table.Find(table.stars[i].id);
    if (first < 0 || static_cast<std::size_t>(first) > i ||
        table.stars[static_cast<std::size_t>(first)].id != table.stars[i].id)
      __builtin_trap();
    if (!(table.stars[i].x == table.stars[i].x) || !(table.stars[i].z == table.stars[i].z)) __builtin_trap();  // NaN
  }

  std::map<std::int32_t, std::string> names;
  for (const auto& [key, v] : j["labels"].members) {
    std::int32_t id = 0;
    if (!ui::lr::LabelId(key, id)) continue;
    // Only an optional minus and digits, and the number they spell.
    const std::size_t from = key[0] == '-' ? 1 : 0;
    if (key.size() == from || key.find_first_not_of("0123456789", from) != std::string::npos) __builtin_trap();
    if (std::strtoll(key.c_str(), nullptr, 10) != id) __builtin_trap();
    names[id] = v.str();
    (void)ui::lr::CatalogueLike(v.str());
  }
  std::vector<ui::lr::E> course;
  ui::lr::CourseList(table, ui::lr::SysId(j["here"]), names, course);
  for (std::size_t i = 0; i < course.size(); ++i) {
    if (!course[i].name || course[i].name->empty() || table.Find(course[i].id) < 0) __builtin_trap();
    if (i > 0 && course[i].dist < course[i - 1].dist) __builtin_trap();
    for (std::size_t k = 0; k < i; ++k)
      if (course[k].id == course[i].id) __builtin_trap();
  }

  std::string row;
  for (const char* key : ui::lr::kDetailKeys) {
    ui::lr::DetailRow(key, j[key], 58, row);
    if (row.size() > 59) __builtin_trap();
  }
  return 0;
}
