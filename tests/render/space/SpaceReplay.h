/*
 * Walks the device's call log in order, tracking the bound program and geometry and one value
 * table per program. A draw copies the current program's table, so later sets leave earlier
 * records unchanged. Values set by calls that are not in the log are absent from the records.
 */
#pragma once
// Replays a recording device's calls into one record per draw: the program, the geometry and every uniform value
// of that program as it stood at the draw.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FakeDevice.h"

namespace spacetest {

struct DrawSnap {
  std::uint32_t program = 0, geometry = 0;
  int count = 0;
  std::map<std::string, std::vector<float>> u;
};

inline std::vector<DrawSnap> Replay(const test::FakeDevice& dev) {
  std::map<std::uint32_t, std::map<int, std::string>> names;
  for (const auto& [id, p] : dev.programs)
    for (const auto& [name, loc] : p.locations) names[id][loc] = name;
  // Keyed by program, so values survive a switch to another program and back.
  std::map<std::uint32_t, std::map<std::string, std::vector<float>>> values;
  std::uint32_t program = 0, geometry = 0;
  std::vector<DrawSnap> out;
  for (const test::Call& c : dev.calls) {
    if (c.op == "UseProgram") program = static_cast<std::uint32_t>(c.args[0]);
    if (c.op == "BindGeometry") geometry = static_cast<std::uint32_t>(c.args[0]);
    // SetDepthFunc and SetBlendFunc share the prefix but set no uniform; their first argument must
    // not be read as a location.
    if (c.op.rfind("Set", 0) == 0 && c.op != "SetDepthFunc" && c.op != "SetBlendFunc" && !c.args.empty()) {
      const int loc = static_cast<int>(c.args[0]);
      if (loc < 0) continue;
      std::vector<float> v;
      if (c.op == "SetInt" || c.op == "SetFloat")
        v = {static_cast<float>(c.args[1])};
      else if (c.op == "SetVec2")
        v = {static_cast<float>(c.args[1]), static_cast<float>(c.args[2])};
      else
        v = c.floats;
      values[program][names[program][loc]] = v;
    }
    if (c.op == "DrawIndexed" || c.op == "Draw") {
      DrawSnap s;
      s.program = program;
      s.geometry = geometry;
      // The count is argument 1 of DrawIndexed but argument 2 of Draw.
      s.count = static_cast<int>(c.op == "DrawIndexed" ? c.args[1] : c.args[2]);
      s.u = values[program];
      out.push_back(s);
    }
  }
  return out;
}

}  // namespace spacetest
