/*
 * Looks up the planets of a star system in a binary file and turns a direction into two angles.
 * PlanetsOf answers from g_cache or has Load find the system's run of records, and PlanetName
 * searches that list. AstroInit has to come before the first lookup, since a system once cached is
 * not read again.
 */
#include "net/Astro.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>

#include "core/Rename.h"
#include "net/Bytes.h"

namespace net {

namespace {

constexpr char kMagic[4] = {'P', 'L', 'N', '1'};
constexpr std::uint64_t kHead = 8;
constexpr std::uint64_t kRec = 44;
constexpr std::size_t kNameLen = 24;

std::string g_dir;
std::map<u32, std::vector<AstroPlanet>> g_cache;

bool ReadAt(std::ifstream& f, std::uint64_t off, unsigned char* out, std::size_t n) {
  // A short read leaves the stream in a failed state in which seekg does nothing, so the flags are
  // cleared before each seek.
  f.clear();
  f.seekg(std::streamoff(off));
  if (!f) return false;
  f.read(reinterpret_cast<char*>(out), std::streamsize(n));
  return std::size_t(f.gcount()) == n;
}

// System id of record k; a failed read counts as 0.
u32 SystemAt(std::ifstream& f, std::uint64_t k) {
  unsigned char b[4];
  return ReadAt(f, kHead + kRec * k, b, 4) ? GetWord(b, sizeof b, 0) : 0;
}

void Load(u32 system, std::vector<AstroPlanet>& out) {
  std::ifstream f(g_dir + "planets.bin", std::ios::binary);
  if (!f) return;
  unsigned char head[8];
  if (!ReadAt(f, 0, head, 8) || std::memcmp(head, kMagic, 4) != 0) return;
  std::uint64_t count = GetWord(head, sizeof head, 4);
  // A count beyond the records the file holds would steer the search into
  // failed reads; only whole records take part.
  f.clear();
  f.seekg(0, std::ios::end);
  std::streamoff end = f.tellg();
  if (end < std::streamoff(kHead)) return;
  // A file of 100 bytes gives at most (100 - 8) / 44 = 2 records, whatever its head says.
  count = std::min<std::uint64_t>(count, (std::uint64_t(end) - kHead) / kRec);

  // Finds the first record whose system is not below the wanted one, which needs the file sorted
  // by system; the loop after it collects neighbours until the id changes.
  std::uint64_t lo = 0, hi = count;
  while (lo < hi) {
    std::uint64_t mid = lo + (hi - lo) / 2;
    if (SystemAt(f, mid) < system)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (; lo < count; ++lo) {
    unsigned char r[kRec];
    if (!ReadAt(f, kHead + kRec * lo, r, sizeof r) || GetWord(r, sizeof r, 0) != system) break;
    AstroPlanet p;
    p.system = system;
    p.id = GetWord(r, sizeof r, 4);
    p.x = i32(GetWord(r, sizeof r, 8));
    p.y = i32(GetWord(r, sizeof r, 12));
    p.z = i32(GetWord(r, sizeof r, 16));
    const char* name = reinterpret_cast<const char*>(r + 20);
    std::size_t len = 0;
    while (len < kNameLen && name[len] != 0) ++len;
    p.name = core::Rename(std::string(name, len));
    out.push_back(std::move(p));
  }
}

// An angle in [0, 2 pi) in milliradians, rounded.
int Milli(double a) {
  const double turn = 2 * std::numbers::pi;
  // Adding a turn makes negative angles positive: -pi/2 becomes 4712. Rounding can still give
  // 6283, which HeadingTo folds to 0.
  return int(std::lround(std::fmod(a + turn, turn) * 1000));
}

}  // namespace

void AstroInit(const std::string& dir) { g_dir = dir; }

const std::vector<AstroPlanet>& PlanetsOf(u32 system) {
  auto it = g_cache.find(system);
  if (it != g_cache.end()) return it->second;
  // References into a std::map survive later insertions, so callers can keep the list while other
  // systems load.
  std::vector<AstroPlanet>& list = g_cache[system];  // cached whatever the outcome
  Load(system, list);
  return list;
}

std::string PlanetName(u32 planet, u32 system) {
  for (const AstroPlanet& p : PlanetsOf(system))
    if (p.id == planet) return p.name;
  return "planet";
}

void HeadingTo(double x, double y, double z, int* heading, int* mark) {
  int h = 0, m = 0;
  const double len = std::hypot(x, y, z);
  // The zero vector (and one that is not a number) points nowhere: 0 and 0.
  if (len > 0 && std::isfinite(len)) {
    h = Milli(std::atan2(x, z));
    // Rounding could push y / len just past 1, where asin gives NaN.
    m = Milli(std::asin(std::clamp(y / len, -1.0, 1.0)));
  }
  if (h >= 6283) h = 0;
  if (m >= 6283) m = 0;
  if (h == 999) h = 1000;
  if (m == 999) m = 1000;
  if (heading) *heading = h;
  if (mark) *mark = m;
}

}  // namespace net
