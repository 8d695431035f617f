// The astrogation console: the star chart around the own ship from above or from the side with names placed so
// that they do not overlap, the nine nearest systems of a search, the course block with the destination,
// hyperdrive, autopilot and 3D map keys, the short range sensors and the operator skills. Labels, rows and texts
// live in kept buffers: a steady frame allocates only the space picture's copy and the target list.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"

namespace ui {

namespace {

using skin::At;
using skin::Fit;
using skin::Rgba;

// One chart label candidate.
struct Nm {
  int priority = 0;       // 0 forced, 1 proper name, 2 catalogue designation
  ImVec2 point;           // the star's point, screen pixels
  std::string_view name;  // cut to 18 characters
};

// The console's state for the whole run.
struct AstroState {
  float range = 25;         // light years
  std::int64_t selId = -1;  // selected star id; negative: none (wide enough for every u32 id)
  bool sideView = false;
  char find[64] = "";
};
AstroState g_astro;

// A placed label's rectangle.
struct Box {
  ImVec2 a, b;
};

constexpr ImU32 kHint = 0xFFAA886F, kLabel = 0xFFC8A68A, kValue = 0xFFFFE3CF, kPicked = 0xFFFFC87F;
constexpr float kR = 190, kCx = 240, kCy = 225;
constexpr float kRanges[5] = {5, 10, 25, 50, 100};
constexpr float kRangeX[5] = {8, 52, 96, 140, 184};
constexpr std::size_t kListRows = 9;
constexpr double kMillionths = 1000000.0;

// ASCII letters only, whatever the locale.
char Lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<char>(u + ('a' - 'A')) : c;
}

// Whether name, lowered, holds the lowered query q.
bool Holds(const std::string& name, std::string_view q) {
  if (q.size() > name.size()) return false;
  for (std::size_t i = 0; i + q.size() <= name.size(); ++i) {
    std::size_t j = 0;
    while (j < q.size() && Lower(name[i + j]) == q[j]) ++j;
    if (j == q.size()) return true;
  }
  return false;
}

// A catalogue designation: more than two ASCII digits, or "NN ", "Gl " or "GJ " in front.
bool Designation(const std::string& name) {
  int digits = 0;
  for (const char ch : name) digits += ch >= '0' && ch <= '9';
  if (digits > 2) return true;
  const std::string_view n(name);
  return n.size() >= 3 && (n.starts_with("NN ") || n.starts_with("Gl ") || n.starts_with("GJ "));
}

// What the call keeps fixed: the chart's centre and radius in pixels, the own position and the range.
struct Chart {
  ImVec2 c;
  float R = 0;
  double ox = 0, oy = 0, oz = 0;
  double range = 25;
  bool side = false;

  double Squared(const GamePanels::StarSys& s) const {
    const double dx = s.x - ox, dy = s.y - oy, dz = s.z - oz;
    return dx * dx + dy * dy + dz * dz;
  }
  double Distance(const GamePanels::StarSys& s) const { return std::sqrt(Squared(s)); }
  // Beyond the range; the square root is taken only near its edge.
  bool Beyond(double squared) const { return squared > range * range * (1 + 1e-9) || std::sqrt(squared) > range; }
  // From above (x, z), or from the side (x, -y) so that a larger y is up.
  ImVec2 Point(const GamePanels::StarSys& s) const {
    const double u = s.x - ox, v = side ? -(s.y - oy) : s.z - oz;
    return ImVec2(c.x + static_cast<float>(u / range) * R, c.y + static_cast<float>(v / range) * R);
  }
  // A point beyond the disc moved along its direction onto the rim.
  ImVec2 OnDisc(ImVec2 p) const {
    const float dx = p.x - c.x, dy = p.y - c.y, d = std::hypot(dx, dy);
    if (!(d > R)) return p;
    return ImVec2(c.x + dx / d * R, c.y + dy / d * R);
  }
};

// Each star's squared distance from the own ship, by star list index, as the chart found it for the list.
std::vector<double>& Distances() {
  static std::vector<double> d;
  return d;
}

void DrawChart(const GamePanels& panels, const skin::Layout& l, const Chart& ch, const GamePanels::StarSys* S,
               const GamePanels::StarSys* D) {
  AstroState& st = g_astro;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float s = l.scale;
  skin::Panel(l, "Astrogation Chart", 0, 0, 480, 430);
  const ImVec2 c = ch.c;
  const float R = ch.R;
  const ImU32 grid = Rgba(0.08f, 0.28f, 0.28f);
  dl->AddCircleFilled(c, R, Rgba(0.0f, 0.02f, 0.05f), 0);
  for (int k = 1; k <= 4; ++k) dl->AddCircle(c, R * static_cast<float>(k) / 4, grid, 64, 1);
  dl->AddLine(ImVec2(c.x - R, c.y), ImVec2(c.x + R, c.y), grid, 1);
  dl->AddLine(ImVec2(c.x, c.y - R), ImVec2(c.x, c.y + R), grid, 1);

  static std::vector<Nm> labels;
  static std::vector<Box> placed;
  labels.clear();
  placed.clear();
  const bool hovered = PlotArea("chart", ImVec2(c.x - R, c.y - R), ImVec2(c.x + R, c.y + R), true);
  const bool picking = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const ImU32 destCol = Rgba(1.0f, 0.6f, 0.15f), selCol = Rgba(1.0f, 0.9f, 0.2f), otherCol = Rgba(0.5f, 0.9f, 0.9f);
  std::vector<double>& distances = Distances();
  distances.resize(panels.systems.size());
  for (std::size_t i = 0; i < panels.systems.size(); ++i) {
    const GamePanels::StarSys& star = panels.systems[i];
    distances[i] = ch.Squared(star);
    if (ch.Beyond(distances[i])) continue;
    const ImVec2 p = ch.Point(star);
    if (std::hypot(p.x - c.x, p.y - c.y) > R) continue;
    const bool isS = &star == S, isD = &star == D;
    dl->AddCircleFilled(p, (isS || isD ? 4.0f : 2.0f) * s, isD ? destCol : isS ? selCol : otherCol);
    const float near = std::hypot(mouse.x - p.x, mouse.y - p.y);
    const bool forced = isS || isD || (hovered && near < 6 * s);
    int priority = -1;
    if (forced)
      priority = 0;
    else if (Designation(star.name))
      priority = ch.range <= 10 ? 2 : -1;
    else
      priority = ch.range <= 50 ? 1 : -1;
    if (priority >= 0)
      labels.push_back(
          Nm{priority, p, std::string_view(star.name.data(), static_cast<std::size_t>(Fit(star.name, 18)))});
    if (picking && near < 7 * s) st.selId = star.id;
  }

  // Forced labels first, then proper names, then designations, each in star list order (a stable sort by
  // priority); a later label that would overlap a placed one is dropped, forced ones are always drawn.
  const ImU32 forcedCol = Rgba(1.0f, 1.0f, 0.7f), nameCol = Rgba(0.35f, 0.75f, 0.75f);
  for (int priority = 0; priority <= 2; ++priority)
    for (const Nm& n : labels) {
      if (n.priority != priority) continue;
      const char* b = n.name.data();
      const char* e = b + n.name.size();
      const ImVec2 t(n.point.x + 5, n.point.y - 6);
      const ImVec2 size = ImGui::CalcTextSize(b, e);
      const Box box{t, ImVec2(t.x + size.x, t.y + size.y)};
      if (priority != 0) {
        bool overlaps = false;
        for (const Box& o : placed)
          if (box.a.x < o.b.x && box.b.x > o.a.x && box.a.y < o.b.y && box.b.y > o.a.y) {
            overlaps = true;
            break;
          }
        if (overlaps) continue;
      }
      placed.push_back(box);
      DrawText(dl, t, priority == 0 ? forcedCol : nameCol, b, e);
    }

  if (S) dl->AddLine(c, ch.OnDisc(ch.Point(*S)), Rgba(1.0f, 0.9f, 0.2f, 0.7f), 1.5f);
  if (D) dl->AddLine(c, ch.OnDisc(ch.Point(*D)), Rgba(1.0f, 0.6f, 0.15f, 0.9f), 2.0f);
  dl->AddTriangleFilled(At(l, kCx, kCy - 6), At(l, kCx - 4, kCy + 4), At(l, kCx + 4, kCy + 4), Rgba(0.4f, 1.0f, 0.5f));

  char key[16];
  for (int i = 0; i < 5; ++i) {
    std::snprintf(key, sizeof key, "%.0f", kRanges[i]);
    if (skin::Lcd(l, "rg", key, kRangeX[i], 24, 40, 20, 1, st.range == kRanges[i])) st.range = kRanges[i];
  }
  if (skin::Lcd(l, "pl", st.sideView ? "SIDE" : "TOP", 236, 24, 50, 20, 5, false)) st.sideView = !st.sideView;
  skin::Text(l, 294, 27, kHint, "ly  (orange: destination)");
}

void SystemsList(const GamePanels& panels, const skin::Layout& l, const GamePanels::StarSys* S) {
  AstroState& st = g_astro;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  skin::Panel(l, "Systems", 485, 0, 290, 245);
  ImGui::SetCursorScreenPos(At(l, 492, 22));
  ImGui::SetNextItemWidth(274 * l.scale);
  ImGui::InputTextWithHint("##af", "search a star system...", st.find, sizeof st.find);

  char q[sizeof st.find];
  std::size_t qn = 0;
  for (; qn + 1 < sizeof q && st.find[qn] != 0; ++qn) q[qn] = Lower(st.find[qn]);
  const std::string_view query(q, qn);
  // The nine nearest matches by squared distance, kept sorted as the list is walked (a partial sort without a copy
  // of the list).
  std::array<std::pair<double, const GamePanels::StarSys*>, kListRows> found;
  std::size_t n = 0;
  const std::vector<double>& distances = Distances();
  for (std::size_t k = 0; k < panels.systems.size(); ++k) {
    const GamePanels::StarSys& star = panels.systems[k];
    const double d = distances[k];
    if (n == kListRows && !(d < found[n - 1].first)) continue;
    if (!query.empty() && !Holds(star.name, query)) continue;
    std::size_t at = n < kListRows ? n++ : n - 1;
    for (; at > 0 && d < found[at - 1].first; --at) found[at] = found[at - 1];
    found[at] = {d, &star};
  }
  for (std::size_t i = 0; i < n; ++i) {
    const GamePanels::StarSys* star = found[i].second;
    const double distance = std::sqrt(found[i].first);
    const float y = 50 + 21 * static_cast<float>(i);
    ImGui::SetCursorScreenPos(At(l, 490, y));
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::InvisibleButton("s", ImVec2(280 * l.scale, 20 * l.scale))) st.selId = star->id;
    ImGui::PopID();
    if (star == S) dl->AddRectFilled(At(l, 490, y), At(l, 770, y + 20), Rgba(0.1f, 0.2f, 0.5f, 0.6f));
    skin::Text(l, 494, y + 2, kValue, "%.*s", Fit(star->name, 17), star->name.c_str());
    skin::Text(l, 640, y + 2, kHint, "%.*s", Fit(star->spectral, 5), star->spectral.c_str());
    if (distance < 0.01)
      skin::Text(l, 690, y + 2, kValue, "here");
    else
      skin::Text(l, 690, y + 2, kValue, "%.1f ly", distance);
  }
}

void Course(GamePanels& panels, net::Session& session, const skin::Layout& l, const Chart& ch,
            const net::SpaceContact& own, const GamePanels::StarSys* S, const GamePanels::StarSys* D, bool* wantMap) {
  skin::Panel(l, "Course", 485, 250, 290, 180);
  if (!S) {
    skin::Text(l, 492, 276, kHint, "Pick a star on the chart or in the list.");
  } else {
    skin::Text(l, 492, 272, kPicked, "%.*s", Fit(S->name, 28), S->name.c_str());
    skin::Text(l, 492, 292, kLabel, "Class");
    skin::Text(l, 560, 292, kValue, "%s", S->spectral.c_str());
    skin::Text(l, 492, 312, kLabel, "Distance");
    skin::Text(l, 560, 312, kValue, "%.2f ly", ch.Distance(*S));
    skin::Text(l, 492, 332, kLabel, "Galactic");
    skin::Text(l, 560, 332, kValue, "%.1f %.1f %.1f", S->x, S->y, S->z);
    if (skin::Lcd(l, "d", "SET DESTINATION", 492, 354, 160, 26, 2, false)) {
      session.Raw(183, {S->id, 0});
      panels.helmStatus = "Destination sent: " + S->name;
    }
  }
  skin::Text(l, 492, 388, kLabel, "Dest:");
  if (D)
    skin::Text(l, 540, 388, kValue, "%.*s", Fit(D->name, 24), D->name.c_str());
  else
    skin::Text(l, 540, 388, kValue, "none");
  const bool warp = own.warp != 0;
  if (skin::Lcd(l, "h", warp ? "HYPERDRIVE OFF" : "HYPERDRIVE ON", 492, 404, 126, 22, 0, warp))
    session.Raw(181, {warp ? 0u : 1u});
  if (skin::Lcd(l, "ap", "AUTOPILOT", 622, 404, 74, 22, 1, false)) session.Raw(192, {0});
  if (skin::Lcd(l, "m", "3D MAP", 700, 404, 70, 22, 5, false) && wantMap) *wantMap = true;
}

}  // namespace

void ResetAstro() { g_astro = AstroState{}; }

void GamePanels::Astro(net::Session& session, float scale, bool* open, bool* wantMap) {
  if (open && !*open) return;
  EnsureSystems();
  ConsoleFrame frame;
  if (!frame.Begin("Astrogation", 805, 805, scale, open)) return;
  const net::SpaceInfo& space = session.view.Space();
  const net::SpaceContact* own = OwnContact(space);
  if (!own) {
    ImGui::TextWrapped("Not aboard a ship.");
    frame.Close();
    return;
  }
  const AstroState& st = g_astro;
  const StarSys* D = own->destSystem != 0 ? SystemById(own->destSystem) : nullptr;
  const StarSys* S = st.selId >= 0 ? SystemById(static_cast<std::uint32_t>(st.selId)) : nullptr;
  const skin::Layout& l = frame.layout;
  Chart ch;
  ch.c = At(l, kCx, kCy);
  ch.R = kR * scale;
  ch.ox = own->galX / kMillionths;
  ch.oy = own->galY / kMillionths;
  ch.oz = own->galZ / kMillionths;
  ch.range = st.range;
  ch.side = st.sideView;
  DrawChart(*this, l, ch, S, D);
  SystemsList(*this, l, S);
  Course(*this, session, l, ch, *own, S, D, wantMap);
  const std::vector<Tgt> tgts = BuildTgts(space, own);
  Srs(session, l, scale, 435, own, tgts, nullptr);
  const float strip = SkillStrip(session, l, 646, 780, kAstroSkills);
  frame.End(780, 646 + strip);
}

}  // namespace ui
