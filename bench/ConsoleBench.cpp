// The star consoles' frames over 5,000 generated stars (1,500 within 50 ly of the ship, a third of them catalogue
// designations) and 200 contacts, in the headless interface: the intelligence plot and the astrogation chart at 10,
// 50 and 100 ly, and the helm with its NavComp list of every star. Each case has its baseline in the same run: the
// console's frame without stars or contacts plus a bare window pushing the same dots and every name the range
// allows (the helm: its page of nine names, and computing and sorting the 5,000 distances). Printed as medians of
// the thread's processor time per frame and their ratios (goal, an estimate for the processor side only: each case
// at most 2x its baseline).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/Paired.h"
#include "imgui.h"
#include "net/Session.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WorldPayload.h"
#include "ui/base/DrawText.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Helm.h"

namespace {

constexpr int kStars = 5000, kNear = 1500, kContacts = 200;
constexpr std::uint32_t kOwn = 900, kHome = 1;
constexpr float kCx = 240, kCy = 225, kR = 190;

// A point evenly spread in the shell from r0 to r1 light years round the origin.
struct Rng {
  std::uint32_t seed = 20261228;
  double Unit() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  }
  void Shell(double r0, double r1, double& x, double& y, double& z) {
    double dx = 0, dy = 0, dz = 0, d = 0;
    do {
      dx = 2 * Unit() - 1;
      dy = 2 * Unit() - 1;
      dz = 2 * Unit() - 1;
      d = std::sqrt(dx * dx + dy * dy + dz * dz);
    } while (d > 1 || d < 1e-6);
    const double r = std::cbrt(r0 * r0 * r0 + Unit() * (r1 * r1 * r1 - r0 * r0 * r0));
    x = dx / d * r;
    y = dy / d * r;
    z = dz / d * r;
  }
};

// Every third star a designation ("Gl 123", "GJ 1002", "HD 40307"), the others proper names without digits.
std::vector<ui::GamePanels::StarSys> Stars() {
  Rng rng;
  std::vector<ui::GamePanels::StarSys> out;
  char b[64];
  for (int i = 0; i < kStars; ++i) {
    ui::GamePanels::StarSys s;
    s.id = 100 + static_cast<std::uint32_t>(i);
    if (i < kNear)
      rng.Shell(0, 49.9, s.x, s.y, s.z);
    else
      rng.Shell(50.1, 150, s.x, s.y, s.z);
    const char* const kFront[3] = {"Gl ", "GJ ", "HD "};
    if (i % 3 == 0)
      std::snprintf(b, sizeof b, "%s%d", kFront[i / 3 % 3], 10 + i * 7);
    else
      std::snprintf(b, sizeof b, "%s %c%c%c", i % 2 ? "Nova" : "Kepler Reach", 'a' + i % 26, 'a' + i / 26 % 26,
                    'a' + i / 676 % 26);
    s.name = b;
    s.spectral = i % 2 ? "G2V" : "M4.5Ve";
    out.push_back(s);
  }
  return out;
}

// The own ship at the galactic origin; with `contacts`, 200 ships in other systems within 100 ly, all standings.
void Fill(net::Session& session, bool contacts) {
  session.world.Record(111, wt::OwnShipRecord(kOwn, "Bench", kHome));
  if (!contacts) return;
  Rng rng;
  rng.seed = 77;
  for (int i = 0; i < kContacts; ++i) {
    double x = 0, y = 0, z = 0;
    rng.Shell(0.5, 100, x, y, z);
    wt::Bytes p = wt::OtherShip(1000 + static_cast<std::uint32_t>(i), 2000 + static_cast<std::uint32_t>(i),
                                "Contact ship " + std::to_string(i), (i % 3 - 1) * 2000);
    wt::Put(p, 8 + 76, static_cast<std::uint32_t>(static_cast<std::int32_t>(x * 1e6)));
    wt::Put(p, 8 + 80, static_cast<std::uint32_t>(static_cast<std::int32_t>(y * 1e6)));
    wt::Put(p, 8 + 84, static_cast<std::uint32_t>(static_cast<std::int32_t>(z * 1e6)));
    session.world.Record(171, p);
  }
}

// What the bare window of a baseline pushes: dots (design offsets from the chart's centre), squares and names.
struct Marks {
  struct Dot {
    float x, y, radius;
  };
  struct Name {
    float x, y;
    const std::string* text;
    int bytes;
  };
  std::vector<Dot> dots;
  std::vector<Dot> squares;
  std::vector<Name> names;
};

int Fit(const std::string& text, std::size_t n) {
  if (text.size() <= n) return static_cast<int>(text.size());
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return static_cast<int>(n);
}

bool Designation(const std::string& n) {
  const int digits = static_cast<int>(std::count_if(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }));
  return digits > 2 || (n.size() >= 3 && (n.starts_with("NN ") || n.starts_with("Gl ") || n.starts_with("GJ ")));
}

// The intelligence plot: stars within the range as dots, names cut to 14 at 50 ly or less; ships as squares.
Marks IntelMarks(const std::vector<ui::GamePanels::StarSys>& stars, const net::SpaceInfo& space, float range) {
  Marks m;
  for (const auto& s : stars) {
    if (std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) > range) continue;
    const float x = static_cast<float>(s.x / range) * kR, y = static_cast<float>(s.z / range) * kR;
    m.dots.push_back({x, y, 1.6f});
    if (range <= 50) m.names.push_back({x + 3, y - 6, &s.name, Fit(s.name, 14)});
  }
  for (const net::SpaceContact& c : space.contacts) {
    if (c.id == space.ownShip) continue;
    const double dx = c.galX / 1e6, dy = c.galY / 1e6, dz = c.galZ / 1e6;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > range) continue;
    m.squares.push_back({static_cast<float>(dx / range) * kR, static_cast<float>(dz / range) * kR, 3.5f});
  }
  return m;
}

// The astrogation chart from above: stars within the range as dots, every name the range allows cut to 18.
Marks AstroMarks(const std::vector<ui::GamePanels::StarSys>& stars, const net::SpaceInfo&, float range) {
  Marks m;
  for (const auto& s : stars) {
    if (std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) > range) continue;
    const float x = static_cast<float>(s.x / range) * kR, y = static_cast<float>(s.z / range) * kR;
    if (std::hypot(x, y) > kR) continue;
    m.dots.push_back({x, y, 2});
    if (Designation(s.name) ? range <= 10 : range <= 50) m.names.push_back({x + 5, y - 6, &s.name, Fit(s.name, 18)});
  }
  return m;
}

void Bare(const Marks& m) {
  ImGui::SetNextWindowSize(ImVec2(805, 805), ImGuiCond_FirstUseEver);
  ImGui::Begin("Bare", nullptr, ImGuiWindowFlags_NoScrollbar);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const ImVec2 c(o.x + kCx, o.y + kCy);
  const ImU32 col = IM_COL32(128, 200, 230, 255);
  for (const Marks::Dot& d : m.dots) dl->AddCircleFilled(ImVec2(c.x + d.x, c.y + d.y), d.radius, col);
  for (const Marks::Dot& d : m.squares)
    dl->AddRectFilled(ImVec2(c.x + d.x - d.radius, c.y + d.y - d.radius),
                      ImVec2(c.x + d.x + d.radius, c.y + d.y + d.radius), col);
  for (const Marks::Name& n : m.names)
    ui::DrawText(dl, ImVec2(c.x + n.x, c.y + n.y), col, n.text->c_str(), n.text->c_str() + n.bytes);
  ImGui::End();
}

// The helm's NavComp page: the names of the nine nearest stars, cut to 11, one row each.
Marks HelmMarks(const std::vector<ui::GamePanels::StarSys>& stars, const net::SpaceInfo&, float) {
  std::vector<const ui::GamePanels::StarSys*> by;
  for (const auto& s : stars) by.push_back(&s);
  const auto d = [](const ui::GamePanels::StarSys* s) { return s->x * s->x + s->y * s->y + s->z * s->z; };
  std::partial_sort(by.begin(), by.begin() + std::min<std::ptrdiff_t>(9, static_cast<std::ptrdiff_t>(by.size())),
                    by.end(), [&](const auto* a, const auto* b) { return d(a) < d(b); });
  Marks m;
  for (std::size_t i = 0; i < by.size() && i < 9; ++i)
    m.names.push_back({-200, -150 + 20.0f * static_cast<float>(i), &by[i]->name, Fit(by[i]->name, 11)});
  return m;
}

// The helm baseline's own work: the 5,000 distances computed and sorted, as its list does every frame.
void HelmSort(const std::vector<ui::GamePanels::StarSys>& stars) {
  static std::vector<double> d;
  d.clear();
  for (const auto& s : stars) d.push_back(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z));
  std::sort(d.begin(), d.end());
  benchmark::DoNotOptimize(d.data());
}

// One console: drawn for the full data and for the empty one; the marks of its baseline's bare window, and more
// work of the baseline (null: none) given the stars.
struct Case {
  const char* name;
  void (*draw)(ui::GamePanels& panels, net::Session& session);
  Marks (*marks)(const std::vector<ui::GamePanels::StarSys>& stars, const net::SpaceInfo& space, float range);
  void (*extra)(const std::vector<ui::GamePanels::StarSys>& stars);
};

void IntelFrame(ui::GamePanels& panels, net::Session& session) {
  bool open = true;
  panels.Intel(session, 1.0f, &open);
}
void AstroFrame(ui::GamePanels& panels, net::Session& session) {
  bool open = true;
  panels.Astro(session, 1.0f, &open, nullptr);
}

void HelmFrame(ui::GamePanels& panels, net::Session& session) {
  bool open = true;
  panels.Helm(session, 1.0f, &open);
}

constexpr Case kCases[] = {{"intel", IntelFrame, IntelMarks, nullptr},
                           {"astro", AstroFrame, AstroMarks, nullptr},
                           {"helm", HelmFrame, HelmMarks, HelmSort}};
constexpr int kHelm = 2;  // the case without range keys (its range argument is 0)

void BM_Console(benchmark::State& state) {
  const Case& k = kCases[state.range(0)];
  const auto range = static_cast<float>(state.range(1));
  test::ImGuiHarness ui(1280, 1000);
  ui.Io().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // lists beyond 64k vertices
  ui::ResetIntel();
  ui::ResetAstro();
  ui::ResetHelm();
  net::Session full, empty;
  Fill(full, true);
  Fill(empty, false);
  ui::GamePanels fullPanels, emptyPanels;
  fullPanels.systems = Stars();
  fullPanels.systemsLoaded = emptyPanels.systemsLoaded = true;
  const Marks marks = k.marks(fullPanels.systems, full.world.Space(), range);

  const test::ImGuiHarness::Draw console = [&] { k.draw(fullPanels, full); };
  const test::ImGuiHarness::Draw baseline = [&] {
    k.draw(emptyPanels, empty);
    Bare(marks);
    if (k.extra) k.extra(fullPanels.systems);
  };
  ui.Frames(2, console);
  char key[8];
  std::snprintf(key, sizeof key, "%.0f", range);
  if (state.range(0) != kHelm && !ui.Click(key, console)) state.SkipWithError("no range key");
  ui.Record(false);  // recording allocates
  ui.Frames(3, console);
  ui.Frames(3, baseline);

  std::vector<double> consoleSec, baselineSec;
  for (auto _ : state) {
    const double t0 = bench::ThreadCpu();
    ui.Frame(console);
    const double t1 = bench::ThreadCpu();
    ui.Frame(baseline);
    const double t2 = bench::ThreadCpu();
    consoleSec.push_back(t1 - t0);
    baselineSec.push_back(t2 - t1);
  }
  benchmark::DoNotOptimize(ui.Vertices());
  const std::string n = std::string(k.name) + std::to_string(state.range(1));
  const double c = bench::Median(consoleSec), b = bench::Median(baselineSec);
  state.counters[n + "_ms"] = 1000 * c;
  state.counters[n + "_base_ms"] = 1000 * b;
  state.counters[n + "_ratio"] = b > 0 ? c / b : 0;
  state.counters[n + "_names"] = static_cast<double>(marks.names.size());
}
BENCHMARK(BM_Console)
    ->ArgsProduct({{0, 1}, {10, 50, 100}})  // the index into kCases, the range
    ->ArgNames({"console", "ly"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Console)->Args({kHelm, 0})->ArgNames({"console", "ly"})->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, double> figures;
  if (!bench::RunFigures(argc, argv, figures)) return 1;
  std::printf("Consoles over %d stars (%d within 50 ly) and %d contacts, medians of processor time per frame:\n",
              kStars, kNear, kContacts);
  for (const Case& k : kCases)
    for (const int ly : {0, 10, 50, 100}) {
      const std::string n = std::string(k.name) + std::to_string(ly);
      if (!figures.count(n + "_ratio")) continue;
      char at[16] = "";
      if (ly) std::snprintf(at, sizeof at, " at %3d ly", ly);
      std::printf("  %s%s: %.3f ms, baseline %.3f ms (%.0f names), %.2fx (goal: at most 2x)\n", k.name, at,
                  figures[n + "_ms"], figures[n + "_base_ms"], figures[n + "_names"], figures[n + "_ratio"]);
    }
  benchmark::Shutdown();
  return 0;
}
