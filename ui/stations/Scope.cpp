// The short-range sensor scope: a top-down plot of the own star system, scaled so that the farthest contact sits
// just inside the outer ring.
#include "ui/stations/Scope.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/Consoles.h"

namespace ui {

// Empty unless a test sets it, in which case TakeSpace passes its copy through the function at
// every call.
std::function<void(net::SpaceInfo&)> g_spaceSeam;

namespace {

using canvas::Col;

// Centre and radius of the outer ring in canvas units. The cross lines and the own ship's triangle
// in ScopePanel are drawn with literal coordinates that follow from these (109 - 92 = 17 and 109 +
// 92 = 201), so both must change together.
constexpr float kCx = 109, kCy = 128, kR = 92;

// Reused from frame to frame so that a steady frame allocates nothing.
std::vector<std::pair<double, const net::SpaceContact*>> g_plot;

}  // namespace

// Both limits are strict, so exactly -1000 and exactly 1000 are still yellow.
std::uint32_t StandingCol(std::int32_t standing) {
  if (standing < -1000) return 0xff4d4d;
  if (standing > 1000) return 0x3ddc84;
  return 0xffd34d;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t off) {
  // A word that would run even one byte past the end reads 0, so callers need no length check of
  // their own.
  if (off + 4 > b.size()) return 0;
  return std::uint32_t(b[off]) | std::uint32_t(b[off + 1]) << 8 | std::uint32_t(b[off + 2]) << 16 |
         std::uint32_t(b[off + 3]) << 24;
}

void Panel(const canvas::L& l, float x0, float y0, float x1, float y1, const char* title, float w, std::uint32_t elbow,
           std::uint32_t ink, std::uint32_t fill, std::uint32_t outline) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(l.P(x0, y0), l.P(x1, y1), Col(fill), 6 * l.scale);
  dl->AddRect(l.P(x0, y0), l.P(x1, y1), Col(outline), 6 * l.scale, 0, 1.5f * l.scale);
  if (title) canvas::Elbow(l, x0, y0, w, title, elbow, ink);
}

// When this returns true the caller owes both ImGui::End and canvas::Pop. The collapsed case
// settles both here, because ImGui wants End after every Begin, whatever Begin returned.
bool BeginConsole(const char* title, bool* open, float w, float aspect, float u, float minH) {
  canvas::Push();
  const ImVec2 disp = ImGui::GetIO().DisplaySize;
  // FirstUseEver applies size and position only while ImGui has none stored for the window, so a
  // console the user has moved or resized stays as it was left.
  ImGui::SetNextWindowSize(ImVec2(w + 16, 44 * u + w * aspect), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2((disp.x - w - 16) / 2, 56 * u), ImGuiCond_FirstUseEver, ImVec2(0, 0));
  ImGui::SetNextWindowSizeConstraints(ImVec2(560 * u, minH * u), ImVec2(FLT_MAX, FLT_MAX));
  if (ImGui::Begin(title, open, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) return true;
  ImGui::End();
  canvas::Pop();
  return false;
}

const net::SpaceInfo& TakeSpace(net::Session& session) {
  const net::SpaceInfo& space = session.view.Space();
  if (!g_spaceSeam) return space;
  // Static, so that the returned reference and the contact pointers taken from it outlive the
  // call. The next call overwrites the copy, so take the picture once per frame and pass it on.
  static net::SpaceInfo seamed;  // the seam's copy, taken again at every call
  seamed = space;
  g_spaceSeam(seamed);
  return seamed;
}

// Linear search, first match wins. The pointer leads into space.contacts and lives no longer than
// that vector's present contents.
const net::SpaceContact* ContactById(const net::SpaceInfo& space, std::uint32_t id) {
  for (const auto& c : space.contacts)
    if (c.id == id) return &c;
  return nullptr;
}

void CutInto(char* out, std::size_t capacity, const std::string& text, std::size_t n) {
  if (capacity == 0) return;
  // One byte is kept back for the terminating zero.
  n = std::min(n, capacity - 1);
  // If the first byte left out is a UTF-8 continuation byte (10xxxxxx), the cut would split a
  // character, so it moves back to that character's lead byte. For the bytes 61 C3 A9 and n = 2,
  // text[2] is A9, n drops to 1 where C3 is a lead byte, and only the 61 is copied.
  if (text.size() <= n) {
    n = text.size();
  } else {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::copy(text.data(), text.data() + n, out);
  out[n] = 0;
}

void NameOrId(char* out, std::size_t capacity, const net::SpaceInfo& space, std::uint32_t id, std::size_t n) {
  const net::SpaceContact* c = ContactById(space, id);
  if (c && !c->name.empty()) {
    CutInto(out, capacity, c->name, n);
    return;
  }
  // The longest result, "#4294967295", takes 12 bytes with its zero. It is plain ASCII, so it may
  // be cut at any byte.
  char num[16];
  std::snprintf(num, sizeof num, "#%u", static_cast<unsigned>(id));
  const std::size_t k = std::min({std::strlen(num), n, capacity - 1});
  std::copy(num, num + k, out);
  out[k] = 0;
}

void ScopePanel(const canvas::L& l, const net::SpaceInfo& space, const net::SpaceContact* own, unsigned& pick,
                float& mag) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(l.P(5, 5), l.P(256, 227), Col(0x0a1220), 6 * l.scale);
  dl->AddRect(l.P(5, 5), l.P(256, 227), Col(0x24507f), 6 * l.scale, 0, 1.5f * l.scale);
  canvas::Elbow(l, 5, 5, 243, "Short range sensors", 0x49b6ff, 0x7fc8ff);

  const ImVec2 c = l.P(kCx, kCy);
  for (float r : {23.0f, 46.0f, 69.0f}) dl->AddCircle(c, r * l.scale, Col(0x1d3a60), 64, 1);
  dl->AddCircle(c, kR * l.scale, Col(0x2c6aa8), 64, 1);
  dl->AddLine(l.P(17, 128), l.P(201, 128), Col(0x2f6fd6), 1);
  dl->AddLine(l.P(109, 36), l.P(109, 220), Col(0x2f6fd6), 1);
  canvas::Text(l, 112, 37, 0xcfe3ff, 11.6f, "000");
  canvas::Text(l, 177, 114, 0xcfe3ff, 11.6f, "090");
  canvas::Text(l, 20, 114, 0xcfe3ff, 11.6f, "270");

  // The entries point into this call's space.contacts, so the list is rebuilt before anything
  // reads it.
  g_plot.clear();
  // Starts just above zero so that the scale is never a division by zero, even with no contact or
  // one at the ship's own position.
  double d = 1e-9;
  if (own && own->warp == 0) {
    for (const auto& k : space.contacts) {
      // Leaves out the own ship, other systems and whatever lies in the own bay, whose planet
      // field holds the own ship's id.
      if (k.id == own->id || k.system != own->system || k.planet == own->id) continue;
      const double dx = static_cast<double>(k.x) - own->x, dy = static_cast<double>(k.y) - own->y,
                   dz = static_cast<double>(k.z) - own->z;
      double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (std::isfinite(dist)) {
        d = std::max(d, dist);
      } else {
        dist = HUGE_VAL;  // sorts last and keeps the order strict; never sets the scale
      }
      g_plot.emplace_back(dist, &k);
    }
  }
  // A margin of 5 percent: with the farthest contact at 100 the ring stands for 105, and at x1
  // that contact is drawn at most 0.952 of the radius out.
  d *= 1.05;
  std::sort(g_plot.begin(), g_plot.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  canvas::gLab.clear();
  const bool click = PlotArea("scope", l.P(6, 27), l.P(206, 226)) && ImGui::IsMouseClicked(0);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // A click takes the nearest contact less than 9 canvas units away; best shrinks with each closer
  // hit.
  float best = 9 * l.scale;
  dl->PushClipRect(l.P(6, 27), l.P(206, 226), true);
  // World distance from the centre to the ring: d = 105 at x4 gives 26.25.
  const double s = d / static_cast<double>(mag);
  for (const auto& [dist, k] : g_plot) {
    (void)dist;
    // Only x and z are plotted, while the scale comes from the distance in all three axes. A
    // contact straight above the ship therefore lies at the centre.
    const double u = (static_cast<double>(k->x) - own->x) / s, v = (static_cast<double>(k->z) - own->z) / s;
    if (!(u * u + v * v <= 1)) continue;  // outside the ring, or no number at all
    // Screen y grows downwards, so v is subtracted to put positive z at the top, under "000".
    const ImVec2 p(c.x + kR * l.scale * static_cast<float>(u), c.y - kR * l.scale * static_cast<float>(v));
    const ImU32 col = Col(StandingCol(k->standing));
    dl->AddCircle(p, 3.5f * l.scale, col, 12, 1.6f);
    if (k->id == pick) {
      const float h = 7 * l.scale;
      dl->AddRect(ImVec2(p.x - h, p.y - h), ImVec2(p.x + h, p.y + h), Col(0x7fc8ff), 2, 0, 1.5f);
    }
    char name[16];
    CutInto(name, sizeof name, k->name, 14);
    canvas::Lab(dl, l.scale, ImVec2(p.x + 6 * l.scale, p.y - 6 * l.scale), col, name);
    if (click) {
      const float md = std::hypot(mouse.x - p.x, mouse.y - p.y);
      if (md < best) {
        pick = k->id;
        best = md;
      }
    }
  }
  dl->AddTriangleFilled(l.P(109, 122), l.P(104, 133), l.P(114, 133), Col(0xffd34d));
  dl->PopClipRect();

  // Drops a pick whose contact has gone or is in another system. This comes before the pills, so
  // Next then starts from the nearest contact.
  if (pick != 0) {
    const net::SpaceContact* p = ContactById(space, pick);
    if (!p || !own || p->system != own->system) pick = 0;
  }

  if (canvas::Pill(l, "so", "Next", 207, 32, 45, 24, 0, 0xff8a3d, 10) && !g_plot.empty()) {
    // Steps outwards by distance, also through contacts the magnification has pushed outside the
    // ring. With three entries, index 2 wraps to (2 + 1) % 3 = 0; a pick not in the list leads to
    // the nearest.
    std::size_t i = 0;
    while (i < g_plot.size() && g_plot[i].second->id != pick) ++i;
    pick = i < g_plot.size() ? g_plot[(i + 1) % g_plot.size()].second->id : g_plot.front().second->id;
  }
  // Doubling and halving keep mag a power of two when it starts as one, within 0.5 to 4096. At 0.5
  // the ring covers twice the scaled distance.
  if (canvas::Pill(l, "so", "Mag+", 207, 60, 45, 24, 0, 0xff8a3d, 10)) mag = std::min(2 * mag, 4096.0f);
  if (canvas::Pill(l, "so", "Mag-", 207, 88, 45, 24, 0, 0xff8a3d, 10)) mag = std::max(0.5f * mag, 0.5f);
  if (canvas::Pill(l, "so", "Clear", 207, 116, 45, 24, pick != 0 ? 0 : 3, 0xff8a3d, 10)) pick = 0;
  canvas::TxtF(l, 206, 146, 0x3ddc84, 9, "x%g", static_cast<double>(mag));

  // Drawn after the pills, so the caption already shows a pick changed in this frame.
  if (pick != 0) {
    char cap[40];
    NameOrId(cap, sizeof cap, space, pick, 32);
    canvas::Text(l, 10, 210, 0x7fc8ff, 12.8f, cap);
  } else if (g_plot.empty()) {
    canvas::Text(l, 10, 210, 0x6f88aa, 12.8f, own && own->warp != 0 ? "Hyperspace" : "No contacts");
  }
}

}  // namespace ui
