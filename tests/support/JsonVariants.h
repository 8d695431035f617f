#pragma once
// Hostile variations of a JSON reply for the windows fed by side links: every member and item, at every depth, is
// replaced in turn by each value a careless or hostile service might send, while the rest stays as it was. The
// values that JSON text cannot carry (NaN, infinity) are made on the parsed value, so the window sees them as the
// link's parser never would but a later one might. No Dear ImGui.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"

namespace test {

// null, true, "%s%n", -1, 1e300, NaN, infinity, [] and {}, each with a name.
inline std::vector<std::pair<std::string, net::Json>> HostileValues() {
  std::vector<std::pair<std::string, net::Json>> out;
  auto add = [&](const char* name, int type) -> net::Json& {
    out.emplace_back(name, net::Json());
    out.back().second.type = type;
    return out.back().second;
  };
  add("null", 0);
  add("true", 1).b = true;
  add("\"%s%n\"", 3).s = "%s%n";
  add("-1", 2).num = -1;
  add("1e300", 2).num = 1e300;
  add("nan", 2).num = std::numeric_limits<double>::quiet_NaN();
  add("inf", 2).num = std::numeric_limits<double>::infinity();
  add("[]", 4);
  add("{}", 5);
  return out;
}

namespace detail {

inline void Vary(net::Json& root, net::Json& node, const std::string& where,
                 const std::vector<std::pair<std::string, net::Json>>& values,
                 const std::function<void(const std::string&, const net::Json&)>& visit) {
  auto each = [&](net::Json& slot, const std::string& at) {
    net::Json kept = std::move(slot);
    for (const auto& [name, v] : values) {
      slot = v;
      visit(at + " = " + name, root);
    }
    slot = std::move(kept);
    Vary(root, slot, at, values, visit);
  };
  for (auto& [key, value] : node.members) each(value, where + "." + key);
  for (std::size_t i = 0; i < node.items.size(); ++i) each(node.items[i], where + "[" + std::to_string(i) + "]");
}

}  // namespace detail

// Calls visit(where, variant) for each variation of root: where names the replaced place and value, such as
// ".station.readouts.alert = nan"; the variant is only valid during the call.
inline void ForEachVariant(const net::Json& root,
                           const std::function<void(const std::string& where, const net::Json& variant)>& visit) {
  const auto values = HostileValues();
  net::Json work = root;
  for (const auto& [name, v] : values) visit("root = " + name, v);
  detail::Vary(work, work, "", values, visit);
}

// JSON text of a value (NaN and infinity as "nan" and "inf", which the side links' parser reads).
inline void DumpJson(const net::Json& j, std::string& out) {
  switch (j.type) {
    case 1: out += j.b ? "true" : "false"; break;
    case 2: {
      char num[40];
      std::snprintf(num, sizeof num, "%.17g", j.num);
      out += num;
      break;
    }
    case 3: out += net::Json::Quote(j.s); break;
    case 4:
      out += '[';
      for (std::size_t i = 0; i < j.items.size(); ++i) {
        if (i) out += ',';
        DumpJson(j.items[i], out);
      }
      out += ']';
      break;
    case 5:
      out += '{';
      for (std::size_t i = 0; i < j.members.size(); ++i) {
        if (i) out += ',';
        out += net::Json::Quote(j.members[i].first) + ":";
        DumpJson(j.members[i].second, out);
      }
      out += '}';
      break;
    default: out += "null";
  }
}

}  // namespace test
