/*
 * Replaces old names in a text with new ones, using one process-wide table of pairs. The table
 * starts with built-in pairs, and RenameLoad puts pairs from a file in front of them. An index by
 * first byte lets Rename compare just the few candidates at each word start, where the first match
 * in table order wins. The table has no lock, so loading must not overlap with calls to Rename on
 * other threads.
 */
#include "core/Rename.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace core {
namespace {

inline bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsAlpha(unsigned char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }
inline bool IsAlnum(unsigned char c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }
inline unsigned char Lower(unsigned char c) { return IsUpper(c) ? static_cast<unsigned char>(c + 32) : c; }
inline unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RenameTable {
  // Order is priority. A match does not check where the word ends, so a longer name must stand
  // before its own prefix: with "Taan" ahead of "Taanic", the latter would become "Vaelic" only by
  // luck of its ending.
  Pairs t;
  // For each lower-cased first byte, the pairs whose old name starts with it,
  // in table order, with the old name lower-cased for the comparison.
  struct Entry {
    std::string lower;
    // A position in t rather than a pointer, so it goes stale as soon as pairs are inserted and
    // Index has to run again.
    unsigned index;
  };
  std::array<std::vector<Entry>, 256> byFirst;

  void Index() {
    for (auto& v : byFirst) v.clear();
    for (unsigned i = 0; i < t.size(); ++i) {
      std::string l = t[i].first;
      for (char& ch : l) ch = static_cast<char>(Lower(static_cast<unsigned char>(ch)));
      // Reads l[0], so an old name must not be empty; RenameLoad skips lines that begin with a tab
      // for this reason.
      byFirst[static_cast<unsigned char>(l[0])].push_back({std::move(l), i});
    }
  }
};

RenameTable& Table() {
  static RenameTable table = [] {
    RenameTable r;
    r.t = {
        {"Ryl'Atti", "Rhylani"},
        {"Therataan", "Tharessi"},
        {"Therataa", "Tharessi"},
        {"Therat", "Tharess"},
        {"Klinshayan", "Kreshan"},
        {"Klinshaya", "Kresh"},
        {"Klinshay", "Kresh"},
        {"Tikopaika", "Tokavika"},
        {"Tikopai", "Tokavi"},
        {"Taanaline", "Vaeline"},
        {"Taanic", "Vaelic"},
        {"Taan", "Vael"},
        {"Alliance", "Concord"},
        {"Confederate", "Compact"},
        {"Rylat", "Rhylan"},
        {"KoKiera", "Kokara"},
        {"Rodommok", "Rodmar"},
        {"Rodom", "Rodmar"},
        {"Taodin", "Toren"},
        {"Tunurr", "Tunnar"},
        {"Kennav", "Kenrav"},
        {"Sinijusu", "Sinjara"},
        {"Zudavozir", "Duskwing"},
        {"Dezudedadez", "Tirondel"},
        {"Voravevi", "Starline"},
        {"Vididovo", "MarketHub"},
        {"DazOroruv", "Healix Center"},
        {"Rududuzoz", "Courier"},
        {"Quillmere", "the studio"},
        {"Veltrane Online", "The War for the Orvane"},
        {"Veltrane", "The War for the Orvane"},
    };
    r.Index();
    return r;
  }();
  return table;
}

// text from p starts with the lower-cased name, ignoring ASCII case.
inline bool MatchAt(const std::string& text, std::size_t p, const std::string& lower) {
  // The caller keeps p below text.size(), so the subtraction cannot wrap.
  if (text.size() - p < lower.size()) return false;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(text.data()) + p;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(lower.data());
  for (std::size_t i = 1; i < lower.size(); ++i)  // the first byte is known to match
    if (Lower(a[i]) != b[i]) return false;
  return true;
}

}  // namespace

void RenameLoad(const std::string& dir) {
  // The path is joined as it stands, so dir must end with a separator. If the file cannot be
  // opened, the table stays as it was.
  std::ifstream f(dir + "rename.txt", std::ios::binary);
  if (!f) return;
  RenameTable& table = Table();
  Pairs loaded;
  std::string line;
  while (std::getline(f, line)) {  // whole lines, however long
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    // Splits at the first tab; later tabs belong to the new name, which may be empty and then
    // deletes the old one.
    loaded.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  // Each line goes to the very front: the last line of the file is tried first.
  table.t.insert(table.t.begin(), std::make_move_iterator(loaded.rbegin()), std::make_move_iterator(loaded.rend()));
  // The insertion shifted the older pairs, so their stored indexes are wrong until this runs.
  table.Index();
}

std::string Rename(std::string text) {
  // Shorter texts are never renamed, even if a loaded old name would fit.
  if (text.size() < 4) return text;
  const RenameTable& table = Table();
  const std::size_t n = text.size();
  std::string out;
  std::size_t copied = 0;  // text before this position is already in out
  std::size_t p = 0;
  while (p < n) {
    const unsigned char c = static_cast<unsigned char>(text[p]);
    // A name counts only at a word start. Bytes above 0x7F are not alphanumeric here, so a name
    // directly after a UTF-8 letter is matched too.
    if (p == 0 || !IsAlnum(static_cast<unsigned char>(text[p - 1]))) {
      const std::pair<std::string, std::string>* hit = nullptr;
      for (const auto& e : table.byFirst[Lower(c)]) {
        if (MatchAt(text, p, e.lower)) {
          hit = &table.t[e.index];
          break;
        }
      }
      if (hit) {
        const std::string& old = hit->first;
        // The new name follows the case of the matched text: "TAAN" gives "VAEL", "taan" gives
        // "vael" and "Taan" gives "Vael".
        bool allUpper = true;
        for (std::size_t i = 0; i < old.size(); ++i) {
          unsigned char m = static_cast<unsigned char>(text[p + i]);
          if (IsAlpha(m) && !IsUpper(m)) {
            allUpper = false;
            break;
          }
        }
        if (out.empty()) out.reserve(n + 32);
        out.append(text, copied, p - copied);
        const std::size_t at = out.size();
        out += hit->second;
        if (allUpper && old.size() > 1) {
          for (std::size_t i = at; i < out.size(); ++i)
            out[i] = static_cast<char>(Upper(static_cast<unsigned char>(out[i])));
        } else if (!IsUpper(c) && at < out.size()) {
          out[at] = static_cast<char>(Lower(static_cast<unsigned char>(out[at])));
        }
        // Continues behind the old name, so the replacement is not searched again, and "TaanTaan"
        // becomes "VaelTaan" because the second half starts no word.
        p += old.size();
        copied = p;
        continue;
      }
    }
    // On to the next possible word start.
    ++p;
    while (p < n && IsAlnum(static_cast<unsigned char>(text[p - 1]))) ++p;
  }
  // Old names are not empty, so any replacement has moved copied above zero, even one that left
  // out empty.
  if (copied == 0) return text;  // nothing renamed
  out.append(text, copied, n - copied);
  return out;
}

}  // namespace core
