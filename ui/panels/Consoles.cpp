/*
 * Turns the space picture into a list of targets around the own ship and draws the parts that
 * consoles share: frame, skill strip and sensors panel. BuildTgts makes the list, sorted by
 * distance, and Srs draws its rows and dots and runs its keys from it. The pick is kept as a name
 * in g_sel and looked up again by SelIndex, because a target's index changes when the list is
 * rebuilt. g_sel and g_mag are globals, so a change made in one panel shows in another. A
 * ConsoleFrame::Begin that returned true needs one End or Close; after false the frame is closed
 * already.
 */
#include "ui/panels/Consoles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "imgui.h"
#include "net/Astro.h"
#include "net/Session.h"
#include "ui/base/DrawText.h"
#include "ui/panels/ConsoleLook.h"
#include "ui/panels/Sheet.h"
#include "ui/panels/SkillNames.h"

namespace ui {

std::string g_sel;
float g_mag = 1.0f;

namespace {

using skin::At;
using skin::Hex;
using skin::Rgba;

constexpr double kKmPerAu = 149600000.0;
constexpr float kMagMin = 0.03f, kMagMax = 64.0f;
constexpr std::size_t kRows = 8;
constexpr std::size_t kRowCut = 17, kDotCut = 14;

void Add(std::vector<Tgt>& out, Tgt t, float tx, float ty, float tz, const net::SpaceContact& own) {
  t.dx = static_cast<double>(tx - own.x);
  t.dy = static_cast<double>(ty - own.y);
  t.dz = static_cast<double>(tz - own.z);
  t.distance = std::sqrt(t.dx * t.dx + t.dy * t.dy + t.dz * t.dz);
  // A float difference of two far positions overflows, and inf or NaN would spoil the plot and the sort.
  if (std::isfinite(t.distance)) out.push_back(std::move(t));
}

}  // namespace

std::vector<Tgt> BuildTgts(const net::SpaceInfo& space, const net::SpaceContact* own) {
  std::vector<Tgt> out;
  if (!own || own->warp != 0) return out;
  // Planets keep id 0, which Srs later uses to tell them from contacts.
  for (const net::AstroPlanet& p : net::PlanetsOf(own->system)) {
    Tgt t;
    t.name = p.name;
    t.planet = true;
    Add(out, std::move(t), static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), *own);
  }
  for (const net::SpaceContact& c : space.contacts) {
    if (c.id == own->id || c.system != own->system) continue;
    Tgt t;
    t.name = c.name.empty() ? std::string("contact") : c.name;
    t.id = c.id;
    t.standing = c.standing;
    Add(out, std::move(t), c.x, c.y, c.z, *own);
  }
  // The order matters to Srs: its rows show the first eight, and NEAREST and HOSTILE stop at the
  // first match.
  std::sort(out.begin(), out.end(), [](const Tgt& a, const Tgt& b) { return a.distance < b.distance; });
  return out;
}

// With equal names the first match wins, which is the nearest in a list from BuildTgts. A pick
// that has left the list gives -1 but stays in g_sel, so it is selected again when it returns.
int SelIndex(const std::vector<Tgt>& tgts) {
  for (std::size_t i = 0; i < tgts.size(); ++i)
    if (tgts[i].name == g_sel) return static_cast<int>(i);
  return -1;
}

std::string Cut(const std::string& text, std::size_t n) {
  if (text.size() <= n) return text;
  // Back off a character whose continuation bytes lie past the cut.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string Dist(double au) {
  char buf[48];
  const double km = kKmPerAu * au;
  // The limit is about 0.0067 AU: 0.005 AU gives "748000 km" and 0.01 AU gives "0.01 AU".
  if (km < 1000000.0)
    std::snprintf(buf, sizeof buf, "%.0f km", km);
  else if (au < 100)
    std::snprintf(buf, sizeof buf, "%.2f AU", au);
  else
    std::snprintf(buf, sizeof buf, "%.0f AU", au);
  return buf;
}

float SkillStrip(net::Session& session, const skin::Layout& l, float y, float width, std::span<const int> skills) {
  const Sheet sheet = SheetOf(session.world.Stats());
  const float h = 28 + 15 * static_cast<float>(skills.size());
  skin::Panel(l, "Operator skills (rise by using this console)", 0, y, width, h);
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const int skill = skills[i];
    const float row = y + 20 + 15 * static_cast<float>(i);
    // Guards the index into the sheet. A number out of range still gets a row, with the name of
    // the clamped index and "--" as its value.
    const bool inRange = skill >= 0 && skill < kSheetSkills;
    const SheetWord word = inRange ? sheet.skills[static_cast<std::size_t>(skill)] : SheetWord{};
    const bool known = sheet.valid && word.known;
    // The sheet holds hundredths of a point: 4250 shows as 42.5.
    const double v = known ? word.word / 100.0 : 0.0;
    skin::Text(l, 8, row, Hex(0x8AA6C8), "%s", SkillName(std::clamp(skill, 0, kSheetSkills - 1)));
    if (known)
      skin::Text(l, 250, row, Hex(0xCFE3FF), "%.1f", v);
    else
      skin::Text(l, 250, row, Hex(0xCFE3FF), "--");
    const std::string effect = SkillEffect(skill, v);
    if (!effect.empty()) skin::Text(l, 310, row, Hex(0x6F88AA), "%s", effect.c_str());
  }
  return h;
}

bool ConsoleFrame::Begin(const char* title, float w, float h, float scale, bool* open) {
  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(w * scale, h * scale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin(title, open, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
    // End is due even after a false Begin, so the caller must not call End or Close again on this
    // path.
    Close();
    return false;
  }
  // Read after Begin, when the cursor belongs to this window.
  layout.origin = ImGui::GetCursorScreenPos();
  layout.scale = scale;
  return true;
}

void ConsoleFrame::End(float w, float h) {
  ImGui::SetCursorScreenPos(layout.origin);
  ImGui::Dummy(ImVec2(w * layout.scale, h * layout.scale));
  Close();
}

void ConsoleFrame::Close() {
  ImGui::End();
  PopConsoleLook();
}

bool PlotArea(const char* id, ImVec2 a, ImVec2 b, bool overlap) {
  ImGui::SetCursorScreenPos(a);
  // Applies to the next item submitted, so it has to come before the button.
  if (overlap) ImGui::SetNextItemAllowOverlap();
  // Dear ImGui asserts on an item of zero size, hence at least one pixel each way.
  ImGui::InvisibleButton(id, ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)));
  return ImGui::IsItemHovered();
}

// The result points into space.contacts and is valid as long as that vector is unchanged.
const net::SpaceContact* OwnContact(const net::SpaceInfo& space) {
  if (space.ownShip == 0) return nullptr;
  for (const net::SpaceContact& c : space.contacts)
    if (c.id == space.ownShip) return &c;
  return nullptr;
}

void Srs(net::Session& session, const skin::Layout& l, float scale, float y, const net::SpaceContact* own,
         const std::vector<Tgt>& tgts, std::string* status) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  skin::Panel(l, "Short Range Sensors", 0, y, 322, 196);
  // Looked up once, before the rows and keys can change g_sel, so ACT and "+" below act on the
  // target selected when the frame began.
  const int s = SelIndex(tgts);
  const Tgt* sel = s >= 0 ? &tgts[static_cast<std::size_t>(s)] : nullptr;
  skin::Text(l, 6, y + 20, Hex(0xCFE3FF), "Mag : %.0f", g_mag * 512);

  for (std::size_t i = 0; i < kRows && i < tgts.size(); ++i) {
    const float r = y + 36 + 15 * static_cast<float>(i);
    ImGui::SetCursorScreenPos(At(l, 6, r));
    // Row numbers start at 2000 plus the panel's y, so panels at different heights in one window
    // get separate ids as long as they lie at least eight units apart.
    ImGui::PushID(2000 + static_cast<int>(y) + static_cast<int>(i));
    if (ImGui::InvisibleButton("row", ImVec2(150 * scale, 15 * scale))) g_sel = tgts[i].name;
    ImGui::PopID();
    const ImU32 col = static_cast<int>(i) == s ? Rgba(0.4f, 0.5f, 1.0f)
                      : tgts[i].planet         ? Hex(0xCFE3FF)
                                               : Rgba(0.95f, 0.95f, 0.95f);
    skin::Text(l, 6, r, col, "%s", Cut(tgts[i].name, kRowCut).c_str());
  }
  if (tgts.size() > kRows) skin::Text(l, 6, y + 156, Hex(0xCFE3FF), "More ...");
  if (tgts.empty()) skin::Text(l, 6, y + 36, Hex(0x6F88AA), own && own->warp != 0 ? "hyperspace" : "no contacts");

  // The wire box: front face A..B, back face C..C + (B - A).
  const ImU32 wire = Rgba(0.15f, 0.25f, 0.95f);
  const ImVec2 A = At(l, 165, y + 62), B = At(l, 253, y + 152), C = At(l, 189, y + 44);
  dl->AddRect(A, B, wire, 0, 0, 1);
  dl->AddRect(C, At(l, 277, y + 134), wire, 0, 0, 1);
  dl->AddLine(At(l, 165, y + 62), At(l, 189, y + 44), wire, 1);
  dl->AddLine(At(l, 253, y + 62), At(l, 277, y + 44), wire, 1);
  dl->AddLine(At(l, 253, y + 152), At(l, 277, y + 134), wire, 1);
  dl->AddLine(At(l, 165, y + 152), At(l, 189, y + 134), wire, 1);

  // A small floor keeps range above zero when the list is empty or the sole target is at distance
  // 0.
  double far = 1e-6;
  for (const Tgt& t : tgts) far = std::max(far, t.distance);
  // At magnification 1 the farthest target lies at 1 / 1.1, about 0.91 of the half width. Doubling
  // the magnification halves the range, and targets beyond it are clamped to the faces of the box.
  const double range = 1.1 * far / g_mag;
  char plot[24];
  std::snprintf(plot, sizeof plot, "srp%d", static_cast<int>(y));
  const bool picking =
      PlotArea(plot, At(l, 158, y + 37), At(l, 284, y + 159)) && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const ImU32 gold = Rgba(1.0f, 0.9f, 0.2f);
  for (std::size_t k = 0; k < tgts.size(); ++k) {
    const Tgt& t = tgts[k];
    auto unit = [&](double d) { return static_cast<float>(std::clamp(d / range, -1.0, 1.0) * 0.5 + 0.5); };
    // Maps -range..range to 0..1 with the own ship at 0.5. dy is negated because screen y grows
    // downwards.
    const float u = unit(t.dx), v = unit(-t.dy), f = unit(t.dz);
    // u and v move across the front face and f shifts towards the back one. All three at 0.5 give
    // design point (221, y + 98), where the red own-ship dot is drawn.
    const ImVec2 P(A.x + (B.x - A.x) * u + (C.x - A.x) * f, A.y + (B.y - A.y) * v + (C.y - A.y) * f);
    const bool isSel = static_cast<int>(k) == s;
    dl->AddCircleFilled(P, (isSel ? 3.5f : 2.0f) * scale, isSel ? gold : IM_COL32_WHITE);
    // When several dots are within reach of the click, the last one in the list wins, which is the
    // farthest from the own ship.
    if (picking && std::hypot(mouse.x - P.x, mouse.y - P.y) < 7 * scale) g_sel = t.name;
    if (isSel) {
      dl->AddLine(ImVec2(P.x - 8 * scale, P.y), ImVec2(P.x + 8 * scale, P.y), gold, 1);
      const std::string name = Cut(t.name, kDotCut);
      DrawText(dl, ImVec2(P.x + 8 * scale, P.y - 8 * scale), IM_COL32_WHITE, name.c_str(), name.c_str() + name.size());
    }
  }
  dl->AddCircleFilled(At(l, 221, y + 98), 2.5f * scale, Rgba(1.0f, 0.2f, 0.2f));

  char q[24], k[24];
  std::snprintf(q, sizeof q, "srq%d", static_cast<int>(y));
  std::snprintf(k, sizeof k, "srs%d", static_cast<int>(y));
  // Tab in a text field moves the focus: it is not the console's.
  const bool tab = !ImGui::GetIO().WantTextInput && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
                   ImGui::IsKeyPressed(ImGuiKey_Tab, false);
  // Without a selection s is -1, so NEXT starts at index 0, and from the last target it wraps to
  // 0. The test for an empty list also prevents a modulo by zero.
  if ((skin::Lcd(l, q, "NEXT", 6, y + 170, 48, 22, 1, false) || tab) && !tgts.empty())
    g_sel = tgts[static_cast<std::size_t>(s + 1) % tgts.size()].name;
  // Takes the nearest hostile contact; without one the selection stays as it was.
  if (skin::Lcd(l, q, "HOSTILE", 58, y + 170, 64, 22, 4, false)) {
    for (const Tgt& t : tgts)
      if (!t.planet && t.standing < -1000) {
        g_sel = t.name;
        break;
      }
  }
  if (skin::Lcd(l, q, "NEAREST", 126, y + 170, 64, 22, 1, false)) {
    for (const Tgt& t : tgts)
      if (!t.planet) {
        g_sel = t.name;
        break;
      }
  }
  if (skin::Lcd(l, k, "PUR", 288, y + 22, 30, 24, 0, false)) g_sel.clear();
  const bool contact = sel && sel->id != 0;
  if (skin::Lcd(l, k, "ACT", 288, y + 52, 30, 24, 0, contact) && contact) session.Raw(177, {sel->id});
  // The limits are not both powers of two: halving from 1 reaches 0.03125 and then stops at 0.03,
  // from where doubling passes 0.96 and 1.92 instead of 1.
  if (skin::Lcd(l, k, "MAG+", 288, y + 82, 30, 24, 1, false)) g_mag = std::min(2 * g_mag, kMagMax);
  if (skin::Lcd(l, k, "MAG-", 288, y + 112, 30, 24, 1, false)) g_mag = std::max(g_mag / 2, kMagMin);
  if (skin::Lcd(l, k, "+", 288, y + 142, 30, 24, 2, false) && sel) {
    int yaw = 0, pitch = 0;
    net::HeadingTo(sel->dx, sel->dy, sel->dz, &yaw, &pitch);
    // The casts carry a negative angle as its 32-bit two's complement pattern.
    session.Raw(179, {static_cast<std::uint32_t>(yaw), static_cast<std::uint32_t>(pitch), 999});
    if (status) *status = "Heading for " + sel->name;
    if (own && sel->id != 0 && own->speed < 1.0f) session.Raw(180, {50});
  }
}

}  // namespace ui
