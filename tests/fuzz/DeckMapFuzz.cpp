// Deck plans of the terminal's deck map from any bytes: the text as JSON through AddDeck (as the plan of the own
// deck and, with its level moved, of the target's), then the path finder and the route guidance on what it kept. No
// crash, rows exactly as wide as the plan, paths of neighbouring walkable tiles, a guidance line of at most 299
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Json.h"
#include "ui/windows/Terminal.h"

namespace {

void Check(const ui::TermWindow::Deck& d, const ui::TermWindow::Steps& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (!d.Walk(p[i].first, p[i].second)) __builtin_trap();
    if (i > 0 && std::llabs(static_cast<long long>(p[i].first) - p[i - 1].first) +
                         std::llabs(static_cast<long long>(p[i].second) - p[i - 1].second) !=
                     1)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  net::Json plan;
  if (!net::Json::Parse(text, plan)) return 0;
  ui::TermWindow w;
  w.AddDeck(plan);
  if (w.decks.empty()) return 0;
  const ui::TermWindow::Deck& d = w.decks.begin()->second;
  if (d.width < 1 || d.width > ui::TermWindow::kDeckWidthMax || d.rows.size() != static_cast<std::size_t>(d.height))
    __builtin_trap();
  for (const std::string& row : d.rows)
    if (row.size() != static_cast<std::size_t>(d.width)) __builtin_trap();

  // From the plan's first corner to its middle, and guidance on it as the own and the target deck.
  const int level = d.level;
  const ui::TermWindow::Steps p = d.Path(d.x0, d.z0, d.x0 + d.width / 2, d.z0 + d.height / 2);
  Check(d, p);
  w.ownKnown = true;
  w.ownLevel = w.viewLevel = level;
  w.ownX = static_cast<float>(d.x0) + 0.5f;
  w.ownZ = static_cast<float>(d.z0) + 0.5f;
  w.SetTarget(plan["name"].str(), level, w.ownX + static_cast<float>(d.width) - 1, w.ownZ + 2);
  std::string guide;
  Check(d, w.Route(&guide));
  if (guide.size() > 299) __builtin_trap();

  // The same plan one level up, reached by its lifts.
  if (level == INT32_MAX) return 0;
  net::Json up = plan;
  for (auto& [key, value] : up.members)
    if (key == "lv") {
      value.type = 2;
      value.num = level + 1;
    }
  w.AddDeck(up);
  w.SetTarget(plan["name"].str(), level + 1, w.ownX, w.ownZ);
  for (int view : {level, level + 1}) {
    w.viewLevel = view;
    const ui::TermWindow::Steps r = w.Route(&guide);
    if (guide.size() > 299) __builtin_trap();
    if (const auto it = w.decks.find(view); it != w.decks.end()) Check(it->second, r);
  }
  return 0;
}
