/*
 * Cuts a typed line at its first blank, lower-cases the command word and tries exact names before
 * near ones. An exact name settles at once whether a missing slash is added. Otherwise edit
 * distance decides, with more tolerance when a slash was typed. Accepted words go through one
 * builder, which also repairs some arguments; a line that matches nothing is returned unchanged.
 */
#include "core/FixCommand.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace core {
namespace {

const char* const kSubs[] = {"send", "status", "recall", "log"};

// Keeps the length, so an offset in the result also fits the original text.
std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string_view SkipBlanks(std::string_view s) {
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view FirstWord(std::string_view s) { return s.substr(0, s.find(' ')); }

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string r;
  r.reserve(n);
  for (auto p : parts) r.append(p);
  return r;
}

// The sub-command of "away" that s stands for, or null.
const char* SubCommand(std::string_view s) {
  for (const char* c : kSubs) {
    int d = Lev(s, c);
    // Up to three bytes must match exactly. Longer words may be one edit off ("recal") or have
    // their letters reordered: "sned" is two edits from "send" but passes SubNear.
    if ((s.size() > 3 ? d <= 1 : d == 0) || SubNear(s, c)) return c;
  }
  return nullptr;
}

}  // namespace

int Lev(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1, which the single row has already overwritten.
    int diag = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      int up = row[j];
      row[j] = std::min({up + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

bool SubNear(std::string_view a, std::string_view b) {
  if (a.empty()) return false;
  if (a == b) return true;
  if (a.size() <= 3) return false;
  std::string x(a), y(b);
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

std::string FixCommand(const std::string& line) {
  static const char* const cmds[] = {"home", "board",    "sickbay", "medical", "mine", "ovjobs",
                                     "lift", "energize", "shop",    "giver",   "gm",   "away"};

  const std::size_t sp = line.find(' ');
  std::string_view word = std::string_view(line).substr(0, sp);
  // Keeps its leading blank, so build can append it directly after the command.
  const std::string rest = sp == std::string::npos ? std::string() : line.substr(sp);
  const bool slash = !word.empty() && word[0] == '/';
  if (slash) word.remove_prefix(1);
  const std::string w = LowerAscii(word);
  if (w.size() < 3) return line;

  auto build = [](const std::string& rest, std::string_view c) -> std::string {
    const std::string_view a = SkipBlanks(rest);
    const std::string la = LowerAscii(a);
    if ((c == "sickbay" || c == "medical") && !la.empty()) {
      // Compares the whole argument: "trea" becomes "treat", while "treat me" is three edits away
      // and stays as typed.
      if (Lev(la, "treat") < 2) return Cat({"/", c, " treat"});
      if (Lev(la, "stop") < 2) return Cat({"/", c, " stop"});
    }
    if (c == "away" && !la.empty()) {
      if (const char* t = SubCommand(FirstWord(la))) {
        // The tail is cut from the unlowered text, so "/away SNED Bob" gives "/away send Bob".
        const std::size_t b = a.find(' ');
        const std::string_view tail = b == std::string_view::npos ? std::string_view() : a.substr(b);
        return Cat({"/away ", t, tail});
      }
    }
    return Cat({"/", c, rest});
  };

  if (w == "home" || w == "mine" || w == "lift" || w == "shop" || w == "board" || w == "giver")
    return slash ? build(rest, w) : line;
  if (w == "away") {
    if (slash) return build(rest, w);
    // "away for lunch" stays chat; "away send 3" gains its slash.
    const std::string s = LowerAscii(FirstWord(SkipBlanks(rest)));
    return SubCommand(s) ? build(rest, w) : line;
  }
  if (w == "ovjobs" || w == "sickbay" || w == "medical" || w == "energize") return build(rest, w);

  if (slash) {
    const char* best = nullptr;
    int bestDist = 3;
    for (const char* c : cmds) {
      int d = Lev(w, c);
      if (d < bestDist) {
        bestDist = d;
        best = c;
      }
    }
    // Short words get one edit: "/hom" becomes "/home", but "/hmoe" is two edits away and stays.
    if (best && bestDist <= (w.size() <= 4 ? 1 : 2)) return build(rest, best);
    return line;
  }

  // Without a slash a misspelt word needs five letters and something after it: "energise 5"
  // becomes "/energize 5".
  if (!rest.empty() && w.size() >= 5) {
    for (const char* c : {"sickbay", "medical", "ovjobs", "energize"})
      if (Lev(w, c) < 2) return build(rest, c);
  }
  return line;
}

}  // namespace core
