// The deck map tab: the deck buttons, the place search, the title, the canvas with the viewed plan turned bow up
// (floors, rooms, structure, markers, the route, the target and the own position), the guidance line and the
// category buttons; and their input: clicks choose a deck or a target, a double-click walks there, the wheel zooms
// and a right or middle drag pans.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "net/TermLink.h"
#include "ui/base/DrawText.h"
#include "ui/windows/Terminal.h"

namespace ui {

namespace {

constexpr ImU32 kBackground = 0xFF1D1006;
constexpr ImU32 kFloor = 0xFF36220F;
constexpr ImU32 kOutline = 0xFFFFD349;
constexpr ImU32 kRoomName = 0xFFFFD49F;
constexpr ImU32 kPale = 0xFFFFE3CF;
constexpr ImU32 kRoute = 0xFF4DD3FF;
constexpr ImU32 kOwn = 0xFF4D4DFF;
constexpr ImU32 kWhite = 0xFFFFFFFF;
constexpr ImU32 kBlack = 0xFF000000;
constexpr ImU32 kLine = 0xFFFFC87F;
constexpr ImU32 kPortText = 0xFF8F9BFF;
constexpr ImU32 kBorder = 0xFF7F5024;
constexpr ImU32 kViewed = 0xFFB06F2A;
constexpr ImU32 kOwnDeck = 0xFF30307A;
constexpr ImU32 kOtherDeck = 0xFF3A2313;
constexpr ImVec4 kDeckLabel(0.5f, 0.78f, 1.0f, 1.0f);
constexpr std::uint32_t kRoomDefault = 0x2C6AA8;
constexpr std::uint32_t kMarkerDefault = 0x607D8B;
constexpr const char* kYouAreHere = "YOU ARE HERE";
constexpr int kPolyPoints = 4096;  // route points per polyline, so that 16-bit indices always reach
// Rectangles of floor and structure one frame draws at most: past it the tiles are sampled more coarsely.
constexpr std::size_t kSpansMax = 20000;

struct Structure {
  char c;
  ImU32 col;
};
constexpr Structure kStructure[] = {{'#', 0xFFB8862A}, {'L', 0xFFFFE3CF}, {'d', 0xFF2BB0F3}, {'S', 0xFF603A1D}};

const std::string kLadder = "ladder", kLift = "lift", kMapCat = "map", kQuarters = "quarters", kCargo = "cargo";

// 0xRRGGBB as Dear ImGui's packed colour, opaque.
ImU32 Opaque(std::uint32_t rgb) { return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

int Int(const net::Json& v) { return net::JsonInt<int>(v); }

float Dist(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The last whole UTF-8 character of text (empty for none).
std::string_view LastChar(const std::string& text) {
  std::size_t n = text.size();
  if (n == 0) return {};
  std::size_t at = n - 1;
  for (int back = 0; back < 3 && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++back) --at;
  return std::string_view(text).substr(at);
}

void Lower(std::string& s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// What one frame of the canvas shares: where it is, the projection and the marker under the pointer.
struct Canvas {
  ImDrawList* dl = nullptr;
  ImFont* font = nullptr;
  ImVec2 min, max;
  TermWindow::Projection pr;
  bool hovered = false;
  ImVec2 mouse;
  std::string pick;  // name of the marker under the pointer
  bool picked = false;
  float pickX = 0, pickZ = 0;

  ImVec2 At(double x, double z) const {
    const TermWindow::Projection::Xy p = pr.Screen(x, z);
    return ImVec2(p.x, p.y);
  }
  // The screen rectangle spanned by two map corners; false when it lies outside the canvas.
  bool Box(double x1, double z1, double x2, double z2, ImVec2& lo, ImVec2& hi) const {
    const ImVec2 a = At(x1, z1), b = At(x2, z2);
    lo = ImVec2(std::min(a.x, b.x), std::min(a.y, b.y));
    hi = ImVec2(std::max(a.x, b.x), std::max(a.y, b.y));
    return !(hi.x < min.x || lo.x > max.x || hi.y < min.y || lo.y > max.y);
  }
  void Rect(double x1, double z1, double x2, double z2, ImU32 col) const {
    ImVec2 lo, hi;
    if (Box(x1, z1, x2, z2, lo, hi)) dl->AddRectFilled(lo, hi, col);
  }
};

// The rows [r0, r1) and columns [c0, c1) of a plan that can show on the canvas (all of them for a plan turned
// other than by right angles), and the tiles a sample stands for so that a sample covers about a pixel.
struct Window {
  std::int64_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  std::int64_t step = 1;
};

Window Visible(const Canvas& cv, const TermWindow::Deck& d, std::int64_t rows) {
  const TermWindow::Projection& p = cv.pr;
  Window w;
  w.r1 = rows;
  w.c1 = d.width;
  // A tile's side on the screen, along x and along z.
  const double side = p.k * std::min(std::hypot(p.portX, p.bowX), std::hypot(p.portZ, p.bowZ));
  const double big = static_cast<double>(std::max<std::int64_t>({rows, d.width, 1}));
  w.step = side >= 1        ? 1
           : side > 1 / big ? static_cast<std::int64_t>(std::ceil(1 / side))
                            : static_cast<std::int64_t>(big);
  // Only where rows and columns lie along the screen's axes does a run's rectangle stay within the view's tiles.
  const bool square = (p.portZ == 0 && p.bowX == 0) || (p.portX == 0 && p.bowZ == 0);
  const double det = p.bowZ * p.portX - p.portZ * p.bowX;
  if (!square || det == 0 || !std::isfinite(det)) return w;
  // The plan points under the canvas corners (in double: a float is off by many tiles far from the origin).
  double lo[2] = {DBL_MAX, DBL_MAX}, hi[2] = {-DBL_MAX, -DBL_MAX};
  for (const float sx : {cv.min.x, cv.max.x})
    for (const float sy : {cv.min.y, cv.max.y}) {
      const double u = (sx - p.ox) / p.k + p.minU, v = (sy - p.oy) / p.k + p.minV;
      const double xz[2] = {(v * p.portZ - u * p.bowZ) / det, (u * p.bowX - v * p.portX) / det};
      for (int i = 0; i < 2; ++i) {
        lo[i] = std::min(lo[i], xz[i]);
        hi[i] = std::max(hi[i], xz[i]);
      }
    }
  if (!std::isfinite(lo[0] + hi[0] + lo[1] + hi[1])) return w;
  const auto clampTo = [](double v, std::int64_t n) {
    return static_cast<std::int64_t>(std::clamp(v, 0.0, static_cast<double>(n)));
  };
  w.c0 = clampTo(std::floor(lo[0]) - d.x0 - 1, d.width);
  w.c1 = clampTo(std::ceil(hi[0]) - d.x0 + 1, d.width);
  w.r0 = clampTo(std::floor(lo[1]) - d.z0 - 1, rows);
  w.r1 = clampTo(std::ceil(hi[1]) - d.z0 + 1, rows);
  return w;
}

// The colour of a floor tile, 0 for none.
ImU32 FloorOf(char c) { return TermWindow::Deck::Walkable(c) ? kFloor : 0; }
// The colour of a structure tile, 0 for none.
ImU32 StructureOf(char c) {
  for (const Structure& x : kStructure)
    if (x.c == c) return x.col;
  return 0;
}

// One round marker: its pick name is pre + name + post, its label the given one or the category's short label.
void DrawMarker(Canvas& cv, const TermWindow& w, float x, float z, const std::string& cat, float radius,
                std::string_view pre, std::string_view name, std::string_view post, std::string_view label) {
  const ImVec2 p = cv.At(x, z);
  cv.dl->AddCircleFilled(p, radius, Opaque(w.CategoryColour(cat, kMarkerDefault)));
  cv.dl->AddCircle(p, radius, kPale, 0, 1.5f);
  if (label.empty()) label = w.Category(cat)[3].str();
  if (!label.empty()) {
    const float size = 1.3f * radius;
    const ImVec2 ext = cv.font->CalcTextSizeA(size, FLT_MAX, 0, label.data(), label.data() + label.size());
    DrawText(cv.dl, cv.font, size, ImVec2(p.x - ext.x / 2, p.y - ext.y / 2), kWhite, label.data(),
             label.data() + label.size());
  }
  if (cv.hovered && Dist(cv.mouse, p) < radius + 2) {
    cv.pick.assign(pre).append(name).append(post);
    cv.picked = true;
    cv.pickX = x;
    cv.pickZ = z;
  }
}

}  // namespace

void TermWindow::Map(net::TermLink& link, float s) {
  const double now = ImGui::GetTime();
  MapRequests(link, now);
  const ImGuiStyle& style = ImGui::GetStyle();

  // Row 1: the deck buttons.
  float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, kDeckLabel);
  ImGui::TextUnformatted("DECK");
  ImGui::PopStyleColor();
  const std::vector<net::Json>& list = mapObject["decks"].items;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int lv = Int(list[i]["lv"]);
    if (right - (ImGui::GetItemRectMax().x + 3) >= 34 * s) ImGui::SameLine(0, 3);
    const ImU32 col = lv == viewLevel ? kViewed : ownKnown && lv == ownLevel ? kOwnDeck : kOtherDeck;
    ImGui::PushID(lv);
    ImGui::PushID(static_cast<int>(i));
    ImGui::PushStyleColor(ImGuiCol_Button, col);
    const bool hit = ImGui::Button(std::to_string(Int(list[i]["deck"])).c_str(), ImVec2(30 * s, 0));
    ImGui::PopStyleColor();
    ImGui::PopID();
    ImGui::PopID();
    if (hit) {
      viewLevel = lv;
      follow = ownKnown && lv == ownLevel;
      zoom = 1;
      panX = panY = 0;
    }
  }

  // Row 2: the place search, "ME" and "CLEAR".
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 160 * s);
  if (ImGui::BeginCombo("##place", "Find a place...", ImGuiComboFlags_HeightLarge)) {
    ImGui::InputTextWithHint("##search", "type to search", search, sizeof search);
    std::string key(search, strnlen(search, sizeof search));
    Lower(key);
    const std::vector<net::Json>& places = mapObject["find"].items;
    std::string label, lowered;
    int n = 0;
    for (const net::Json& f : places) {
      const auto cat = cats_.find(f[0].str());
      label = cat == cats_.end() ? "Room" : mapObject["cats"][cat->second][1].str();
      label.append(": ").append(f[1].str()).append(" (Deck ").append(std::to_string(DeckNo(Int(f[2])))).append(")");
      if (!key.empty()) {
        lowered = label;
        Lower(lowered);
        if (lowered.find(key) == std::string::npos) continue;
      }
      label.append("##").append(std::to_string(n++));
      if (ImGui::Selectable(label.c_str())) SetTarget(f[1].str(), Int(f[2]), Coord(f[3]), Coord(f[4]));
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ImGui::Button("ME", ImVec2(50 * s, 0)) && ownKnown) {
    follow = true;
    viewLevel = ownLevel;
    zoom = 1;
    panX = panY = 0;
  }
  ImGui::SameLine();
  if (ImGui::Button("CLEAR", ImVec2(80 * s, 0))) targetSet = false;

  // Row 3: the title.
  const auto held = decks.find(viewLevel);
  std::string& title = title_;
  title.assign("DECK ").append(std::to_string(DeckNo(viewLevel)));
  if (held != decks.end() && !held->second.object["name"].str().empty())
    title.append(" - ").append(held->second.object["name"].str());
  if (ownKnown && ownLevel != viewLevel)
    title.append("     (you are on Deck ").append(std::to_string(DeckNo(ownLevel))).append(")");
  ImGui::TextUnformatted(title.c_str(), title.c_str() + title.size());

  // The canvas.
  Canvas cv;
  cv.dl = ImGui::GetWindowDrawList();
  cv.font = ImGui::GetFont();
  cv.min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float cw = avail.x > 60 ? avail.x : 60;
  const float ch0 = avail.y - 3.6f * ImGui::GetFrameHeightWithSpacing();
  const float ch = ch0 > 80 ? ch0 : 80;
  cv.max = ImVec2(cv.min.x + cw, cv.min.y + ch);
  ImGui::InvisibleButton(
      "deck", ImVec2(cw, ch),
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
  cv.hovered = ImGui::IsItemHovered();
  cv.mouse = ImGui::GetIO().MousePos;
  ImDrawList* dl = cv.dl;
  dl->AddRectFilled(cv.min, cv.max, kBackground);
  dl->PushClipRect(cv.min, cv.max, true);
  std::string& guide = guide_;
  const Steps& path = Route(&guide);
  if (held == decks.end()) {
    DrawText(dl, ImVec2(cv.min.x + 20, cv.min.y + 20), kPale, "Loading the deck ...");
    dl->PopClipRect();
  } else {
    const Deck& d = held->second;
    cv.pr = Project(d, cv.min.x, cv.min.y, cw, ch, zoom, panX, panY);
    const float k = static_cast<float>(cv.pr.k);
    const std::size_t rowsShown = std::min(d.rows.size(), static_cast<std::size_t>(std::max(d.height, 0)));
    const double x0 = d.x0, z0 = d.z0;

    // Floor and structure: a rectangle per run of tiles of one colour in the rows and columns in view, sampled so
    // that a sample covers about a pixel, and more coarsely while that gives too many rectangles.
    const Window view = Visible(cv, d, static_cast<std::int64_t>(rowsShown));
    std::size_t floors = 0;
    const auto runs = [&](ImU32 (*colour)(char), std::int64_t step) {
      // Samples on multiples of the step, so that they stay on the same tiles while the view pans.
      for (std::int64_t r = view.r0 - view.r0 % step; r < view.r1; r += step) {
        const std::string& row = d.rows[static_cast<std::size_t>(r)];
        const std::int64_t end = std::min<std::int64_t>(view.c1, static_cast<std::int64_t>(row.size()));
        const double za = z0 + double(r), zb = z0 + double(std::min<std::int64_t>(r + step, view.r1));
        for (std::int64_t c = view.c0 - view.c0 % step; c < end;) {
          const ImU32 col = colour(row[static_cast<std::size_t>(c)]);
          std::int64_t e = c + step;
          while (e < end && colour(row[static_cast<std::size_t>(e)]) == col) e += step;
          e = std::min(e, end);
          ImVec2 lo, hi;
          if (col && cv.Box(x0 + double(c), za, x0 + double(e), zb, lo, hi)) {
            if (spans_.size() >= kSpansMax) return false;
            spans_.push_back(Span{lo.x, lo.y, hi.x, hi.y, col});
          }
          c = e;
        }
      }
      return true;
    };
    for (std::int64_t step = view.step;; step *= 2) {
      spans_.clear();
      if (!runs(FloorOf, step)) continue;
      floors = spans_.size();
      if (runs(StructureOf, step)) break;
    }
    for (std::size_t i = 0; i < floors; ++i)
      dl->AddRectFilled(ImVec2(spans_[i].x1, spans_[i].y1), ImVec2(spans_[i].x2, spans_[i].y2), spans_[i].col);
    // Room fills.
    const std::vector<net::Json>& rooms = d.object["rooms"].items;
    for (const net::Json& room : rooms) {
      const std::string& cat = room[1].str();
      const ImU32 col = cat.empty() ? kFloor : Opaque(Mixed(CategoryColour(cat, kRoomDefault), 78));
      cv.Rect(Coord(room[2]), Coord(room[3]), double(Coord(room[4])) + 1, double(Coord(room[5])) + 1, col);
    }
    for (std::size_t i = floors; i < spans_.size(); ++i)
      dl->AddRectFilled(ImVec2(spans_[i].x1, spans_[i].y1), ImVec2(spans_[i].x2, spans_[i].y2), spans_[i].col);
    // Room outlines and names.
    const float f = std::max(std::min(16 * s, 1.1f * k), 10.0f);
    for (const net::Json& room : rooms) {
      const ImVec2 a = cv.At(Coord(room[2]), Coord(room[3]));
      const ImVec2 b = cv.At(double(Coord(room[4])) + 1, double(Coord(room[5])) + 1);
      dl->AddRect(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)), ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)),
                  kOutline, 0, 0, 1);
      const std::string& name = room[0].str();
      if (name.empty()) continue;
      const float w = std::fabs(b.x - a.x);
      const float wrap = std::max(60.0f, w);
      const ImVec2 ext = cv.font->CalcTextSizeA(f, FLT_MAX, wrap, name.c_str(), name.c_str() + name.size());
      if (w < 40 && ext.x > w) continue;
      const std::string& cat = room[1].str();
      if ((cat == kCargo || cat == kQuarters) && k < 9 && name.back() >= '0' && name.back() <= '9') continue;
      const ImVec2 at = cv.At(Coord(room[6]), Coord(room[7]));
      DrawText(dl, cv.font, f, ImVec2(at.x - ext.x / 2, at.y - 1.1f * ext.y), kRoomName, name.c_str(),
               name.c_str() + name.size(), wrap);
    }
    // Markers.
    const float m = std::clamp(0.8f * k, 6.0f, 14.0f);
    const net::Json& plan = d.object;
    for (const net::Json& l : plan["ladders"].items)
      DrawMarker(cv, *this, Coord(l[0]), Coord(l[1]), kLadder, 0.8f * m, "Ladder (", l[2].str(), ")", "");
    for (const net::Json& l : plan["lifts"].items) {
      const std::string& name = l[0].str();
      DrawMarker(cv, *this, Coord(l[1]), Coord(l[2]), kLift, m, "", name, "", name.empty() ? "L" : LastChar(name));
    }
    for (const net::Json& l : plan["maps"].items)
      DrawMarker(cv, *this, Coord(l[0]), Coord(l[1]), kMapCat, 0.6f * m, "Deck map by ", l[2].str(), "", "");
    for (const net::Json& l : plan["pois"].items)
      if (l[0].str() != kQuarters)
        DrawMarker(cv, *this, Coord(l[2]), Coord(l[3]), l[0].str(), m, "", l[1].str(), "", "");
    // The route, in pieces that share their end points.
    if (path.size() >= 2) {
      for (std::size_t i = 0; i + 1 < path.size(); i += kPolyPoints - 1) {
        for (std::size_t j = i; j < path.size() && j < i + kPolyPoints; ++j)
          dl->PathLineTo(cv.At(double(path[j].first) + 0.5, double(path[j].second) + 0.5));
        dl->PathStroke(kRoute, ImDrawFlags_None, std::max(0.35f * k, 3.0f));
      }
    }
    // The target.
    if (targetSet && targetLevel == viewLevel)
      dl->AddCircle(cv.At(targetX, targetZ), std::max(1.2f * k, 9.0f), kRoute, 0, 3);
    // The own position, pulsing.
    if (ownKnown && ownLevel == viewLevel) {
      const ImVec2 p = cv.At(ownX, ownZ);
      const float r = std::max(0.8f * k, 6.0f) * (1.1f + 0.15f * std::sin(4 * static_cast<float>(now)));
      dl->AddCircle(p, 1.8f * r, kOwn, 0, 2);
      dl->AddCircleFilled(p, r, kOwn);
      dl->AddCircle(p, r, kWhite, 0, 2);
      const float size = 15 * s;
      const ImVec2 ext = cv.font->CalcTextSizeA(size, FLT_MAX, 0, kYouAreHere);
      DrawText(dl, cv.font, size, ImVec2(p.x - ext.x / 2 + 1, p.y - 1.8f * r - ext.y + 1), kBlack, kYouAreHere);
      DrawText(dl, cv.font, size, ImVec2(p.x - ext.x / 2, p.y - 1.8f * r - ext.y), kRoute, kYouAreHere);
    }
    // The compass.
    DrawText(dl, ImVec2(cv.min.x + cw - 60 * s, cv.min.y + 8), kLine, "^ BOW");
    DrawText(dl, ImVec2(cv.min.x + 10, cv.min.y + 8), kPortText, "< PORT");

    // Input on the plan.
    if (cv.hovered) {
      const ImGuiIO& io = ImGui::GetIO();
      const Projection::Xy q = cv.pr.Plan(cv.mouse.x, cv.mouse.y);
      const net::Json* under = nullptr;
      for (const net::Json& room : rooms)
        if (Coord(room[2]) <= q.x && q.x < double(Coord(room[4])) + 1 && Coord(room[3]) <= q.y &&
            q.y < double(Coord(room[5])) + 1)
          under = &room;
      const std::string& tip = !cv.pick.empty() ? cv.pick : under ? (*under)[0].str() : cv.pick;
      if (!tip.empty()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(tip.c_str(), tip.c_str() + tip.size());
        ImGui::EndTooltip();
      }
      if (ImGui::IsMouseClicked(ImGuiMouseButton_Left, false)) {
        if (cv.picked)
          SetTarget(cv.pick, viewLevel, cv.pickX, cv.pickZ);
        else if (under)
          SetTarget((*under)[0].str(), viewLevel, q.x, q.y);
        else if (d.Walk(TileOf(q.x), TileOf(q.y)))
          SetTarget("That spot", viewLevel, q.x, q.y);
      }
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && targetSet) {
        if (ownKnown && viewLevel == ownLevel && walkTo)
          MapMessage(walkTo(targetX, targetZ) ? "Walking to " + targetName + "." : "Cannot get there from here.", now);
        else
          MapMessage("That is on another deck: ride a turbolift there first.", now);
      }
      zoom = Zoomed(zoom, io.MouseWheel);
      if (ImGui::IsMouseDragging(ImGuiMouseButton_Right, 2) || ImGui::IsMouseDragging(ImGuiMouseButton_Middle, 2)) {
        panX += io.MouseDelta.x;
        panY += io.MouseDelta.y;
      }
    }
    dl->PopClipRect();
    dl->AddRect(cv.min, cv.max, kBorder, 0, 0, 1);
  }

  // The guidance, or a message for 5 seconds.
  const std::string& text = !mapStatus.empty() && now - mapStatusTime < 5.0 ? mapStatus : guide;
  ImGui::PushStyleColor(ImGuiCol_Text, kLine);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();

  // The category buttons.
  right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  const std::vector<net::Json>& cats = mapObject["cats"].items;
  bool first = true;
  for (std::size_t i = 0; i < cats.size(); ++i) {
    const std::string& key = cats[i][0].str();
    if (key == kQuarters) continue;
    const std::string& name = cats[i][1].str();
    if (!first && right - (ImGui::GetItemRectMax().x + style.ItemSpacing.x) >=
                      ImGui::CalcTextSize(name.c_str(), name.c_str() + name.size()).x + 14 * s)
      ImGui::SameLine();
    first = false;
    ImGui::PushID(key.c_str(), key.c_str() + key.size());
    ImGui::PushID(static_cast<int>(i));
    ImGui::PushStyleColor(ImGuiCol_Button, Opaque(Mixed(CategoryColour(key, kMarkerDefault), 30)));
    const bool hit = ImGui::SmallButton(name.c_str());
    ImGui::PopStyleColor();
    ImGui::PopID();
    ImGui::PopID();
    if (hit) PickCategory(key, name, now);
  }
}

}  // namespace ui
