/*
 * Draws the older look's heads-up display straight onto the background list and reports what was
 * clicked. Draw first gathers scale, font and mouse in a Frame, then paints the parts from the
 * title strip to the compass, testing clicks as it goes. There are no widgets, so what is painted
 * later lies on top and mouse input is ignored while a window wants it. Pictures come through Tex,
 * whose cache is shared by all ClassicHud objects. Game state is only read; of the object's own
 * state, Draw changes the menu toggle and, on first need, the font.
 */
#include "ui/hud/ClassicHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "imgui.h"
#include "render/base/Texture.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/base/Published.h"
#include "ui/login/LoginScreen.h"
#include "ui/panels/Sheet.h"

namespace ui {

namespace {

// Both lie outside the slots 0 to 15 that the menu row walks, so the hands get their own cells
// there.
constexpr std::uint32_t kLeftHand = 34, kRightHand = 35;

// Picture name to device texture, 0 kept for a picture that could not be loaded.
std::map<std::string, std::uint32_t, std::less<>>& Pictures() {
  // Created on first use. The transparent comparison lets Tex look up a plain C string without
  // building a std::string each frame.
  static std::map<std::string, std::uint32_t, std::less<>> m;
  return m;
}

// What Draw works with in a frame: the unit, the pointer and the font.
struct Frame {
  ImDrawList* list = nullptr;
  ImFont* font = nullptr;
  float k = 1;
  ImVec2 mouse;
  bool free = false;     // no window wants the mouse
  bool pressed = false;  // left button pressed this frame

  // The right and lower edges are excluded, so touching areas never both react to one point.
  bool Over(float x0, float y0, float x1, float y1) const {
    return free && mouse.x >= x0 && mouse.y >= y0 && mouse.x < x1 && mouse.y < y1;
  }
  // Reacts to the press, not the release.
  bool Click(float x0, float y0, float x1, float y1) const { return pressed && Over(x0, y0, x1, y1); }

  // Text in four black copies around the position, then in its colour.
  void Outlined(ImVec2 p, float size, ImU32 col, const char* text) const {
    const float e = std::max(k, 1.0f);
    const ImU32 shade = IM_COL32(0, 0, 0, 220);
    for (const ImVec2 d : {ImVec2(-e, -e), ImVec2(e, -e), ImVec2(-e, e), ImVec2(e, e)})
      DrawText(list, font, size, ImVec2(p.x + d.x, p.y + d.y), shade, text);
    DrawText(list, font, size, p, col, text);
  }
};

ImU32 Rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

// A figure as a number, or "--" while its place is unknown.
void Figure(const SheetWord& w, char (&out)[16]) {
  if (w.known)
    std::snprintf(out, sizeof out, "%u", w.word);
  else
    std::snprintf(out, sizeof out, "--");
}

}  // namespace

ClassicHud::~ClassicHud() = default;

void ClassicHud::Init(const std::string& dir) {
  dataDir = dir;
  // May be empty at this point; Font() then fills it in at the first use.
  font = LoginScreen::HudFont();
}

// Later Tex calls load from disk again. The map is keyed by name without the folder, so entries
// from an earlier dataDir would otherwise stay in use. Only the numbers are dropped here, the
// textures are not released.
void ClassicHud::ForgetPictures() { Pictures().clear(); }

std::uint32_t ClassicHud::Tex(const char* name) const {
  auto& m = Pictures();
  const auto it = m.find(name);
  if (it != m.end()) return it->second;
  const std::uint32_t t = render::LoadTexture(dataDir + "hud/" + name + ".png", false);
  // A failed load is stored as 0 too, so a missing file is not tried again in every frame.
  m.emplace(name, t);
  return t;
}

ImFont* ClassicHud::Font() {
  // The fallback is kept, so later calls return the same font.
  if (!font) font = ImGui::GetFont();
  return font;
}

// Returns what was pressed this frame: 0 nothing, 1 a menu cell, 2 the right tab, 4 the combat
// switch, 3, 5 or 6 a side button, 7 the compass, and 10 plus the number for a weapon setting. If
// areas overlap, the one tested last wins. The menu toggle is handled here and not reported.
int ClassicHud::Draw(const HudState& state) {
  const ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;
  Frame fr;
  fr.list = ImGui::GetBackgroundDrawList();
  fr.font = Font();
  fr.k = std::max(H / 960.0f, 0.75f) * g_uiScale;
  fr.mouse = io.MousePos;
  fr.free = !io.WantCaptureMouse;
  // Includes the free test, so a press on an open window does not reach the picture beneath.
  fr.pressed = fr.free && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  const float k = fr.k;
  ImDrawList* l = fr.list;
  int hit = 0;

  // A picture over a rectangle (nothing when it is missing), the uv box's right edge at u.
  const auto pic = [&](const char* name, ImVec2 a, ImVec2 b, ImU32 tint = IM_COL32_WHITE, float u = 1.0f) {
    const std::uint32_t t = Tex(name);
    // Without a picture the part is not painted, but its click area still works.
    if (t == 0 || !rhi::g) return;
    l->AddImage(static_cast<ImTextureID>(rhi::g->NativeTexture(t)), a, b, ImVec2(0, 0), ImVec2(u, 1), tint);
  };
  const auto square = [&](const char* name, float x, float y, float side, ImU32 tint = IM_COL32_WHITE) {
    pic(name, ImVec2(x, y), ImVec2(x + side, y + side), tint);
  };
  const auto icon = [&](float x, float y, float side, std::uint32_t item) {
    // The icon is centred with a margin of 16 percent on each side of its cell.
    if (itemIcon) itemIcon(l, x + 0.16f * side, y + 0.16f * side, 0.68f * side, item);
  };

  // Title strip.
  l->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 20 * k), Rgb(196, 214, 234), Rgb(196, 214, 234),
                             Rgb(154, 182, 212), Rgb(154, 182, 212));
  DrawText(l, ImGui::GetFont(), 14 * k, ImVec2(5 * k, 3 * k), Rgb(16, 20, 26), "Avatar");
  l->AddRect(ImVec2(0, 0), ImVec2(W, 20 * k), Rgb(120, 200, 215));

  // Menu toggle.
  square(menuOpen ? "5b50b62a" : "a3312da6", 2 * k, 24 * k, 34 * k);
  // Takes effect at once: the menu row below already follows the new value.
  if (fr.Click(0, 20 * k, 16 * k, 62 * k)) menuOpen = !menuOpen;

  // Menu row: the pack, the first four occupied worn slots and the hands.
  if (menuOpen) {
    const float side = 39 * k;
    const ImU32 hover = Rgb(215, 240, 255);
    const auto cell = [&](const char* name, float x, float y) {
      const bool over = fr.Over(x, y, x + side, y + side);
      square(name, x, y, side, over ? hover : IM_COL32_WHITE);
      if (fr.Click(x, y, x + side, y + side)) hit = 1;
    };
    int shown = 0;
    std::uint32_t worn[5] = {};
    // The outer loop goes by slot, so the order does not depend on the inventory's. With items in
    // slots 2 and 5, worn[1] and worn[2] are filled and shown is 2; worn[0] stays unused because
    // cell 0 is the pack.
    for (std::uint32_t slot = 0; slot < 16 && shown < 4; ++slot)
      for (const net::InvSlot& s : state.inventory)
        if (s.slot == slot && s.item != 0) {
          worn[++shown] = s.item;
          break;
        }
    for (int e = 0; e < 5; ++e) {
      // Cells are 40 units apart, from 17 to 177; the hand cells at 217 and 257 continue the same
      // step.
      const float x = (17 + 40 * static_cast<float>(e)) * k, y = 22 * k;
      cell(e == 0 ? "9d4fdbea" : "9d30e273", x, y);
      if (e >= 1 && e <= shown) icon(x, y, side, worn[e]);
    }
    for (const net::InvSlot& s : state.inventory)
      if (s.slot == kRightHand && s.item != 0) {
        cell("9d30e273", 217 * k, 22 * k);
        icon(217 * k, 22 * k, side, s.item);
      }
    for (const net::InvSlot& s : state.inventory)
      if (s.slot == kLeftHand && s.item != 0) {
        cell("9d30e273", 257 * k, 22 * k);
        icon(257 * k, 22 * k, side, s.item);
      }
  }

  // Status panel.
  const ImVec2 f(W - 372 * k, 55 * k);
  // Screen size of one unit of the panel picture, which is laid out as 512 by 64.
  const float g = 0.645f * k;
  fr.Outlined(ImVec2(W - 361 * k, 34 * k), 22 * k, Rgb(235, 235, 235), "Language : Standard");
  float health = 1;
  // Without a usable maximum the bar stays full, which also avoids a division by zero.
  if (state.maxHealth >= 1) {
    // Added in 64 bits so that two large values cannot overflow. A maximum of 200 with damage 40
    // and stun 20 gives a health of 0.7.
    const std::int64_t lost = static_cast<std::int64_t>(state.damage) + state.stun;
    health = static_cast<float>(
        std::clamp(1.0 - static_cast<double>(lost) / static_cast<double>(state.maxHealth), 0.0, 1.0));
  }
  l->AddRectFilled(ImVec2(f.x + 13 * g, f.y + 9.5f * g), ImVec2(f.x + 404 * g, f.y + 28.5f * g), Rgb(6, 9, 12));
  // Width and right texture edge shrink together, so the picture is cut off and not squeezed. At
  // 0.3 and below another picture is used, and at 0.6 and below it is tinted.
  pic(health > 0.3f ? "01d9685f" : "b942b488", ImVec2(f.x + 13 * g, f.y + 9.5f * g),
      ImVec2(f.x + 13 * g + 391 * g * health, f.y + 28.5f * g), health > 0.6f ? IM_COL32_WHITE : Rgb(255, 220, 120),
      health);
  // Painted after the bar so that the frame lies over its edges.
  pic("3b340243", f, ImVec2(f.x + 512 * g, f.y + 64 * g));

  // Combat switch, with the badge in combat mode 2.
  const ImVec2 m(W - 88 * k, 48 * k);
  pic(state.battle ? "c314bac2" : "574471e7", m, ImVec2(m.x + 128 * g, m.y + 64 * g));
  if (state.battle && !state.mode3) {
    const ImVec2 a(m.x + 5 * g, m.y + 11 * g), b(m.x + 127 * g, m.y + 53 * g);
    l->AddRectFilledMultiColor(a, b, Rgb(120, 96, 10), Rgb(120, 96, 10), Rgb(52, 40, 4), Rgb(52, 40, 4));
    l->AddRect(a, b, Rgb(250, 210, 50), 4 * g, 0, 2 * g);
    ImFont* cur = ImGui::GetFont();
    // Measured with the same font and size as the drawing below, or the word would not be centred.
    const ImVec2 ts = cur->CalcTextSizeA(25 * g, 1e9f, 0, "DEFEND");
    DrawText(l, cur, 25 * g, ImVec2((a.x + b.x - ts.x) * 0.5f, (a.y + b.y - ts.y) * 0.5f), Rgb(255, 230, 120),
             "DEFEND");
  }
  if (fr.Click(m.x, m.y, m.x + 84 * k, m.y + 40 * k)) hit = 4;

  // Figures.
  const Sheet sheet = SheetOf(state.sheet);
  // Sixteen bytes hold any 32-bit figure, which has at most ten digits.
  char xp[16], pp[16], mp[16], pr[16], pl[16], text[96];
  Figure(sheet.experience, xp);
  Figure(sheet.physicalPool, pp);
  Figure(sheet.mentalPool, mp);
  Figure(sheet.prestige, pr);
  Figure(sheet.prestigeLimit, pl);
  std::snprintf(text, sizeof text, "XP : %s P: %s M: %s", xp, pp, mp);
  fr.Outlined(ImVec2(f.x + 11 * k, f.y + 32 * k), 22 * k, Rgb(250, 240, 30), text);
  std::snprintf(text, sizeof text, "PP : %s / %s", pr, pl);
  fr.Outlined(ImVec2(f.x + 11 * k, f.y + 49 * k), 22 * k, Rgb(245, 130, 60), text);

  // Right tab.
  square("a3312da6", W - 14 * k, 96 * k, 34 * k);
  if (fr.Click(W - 16 * k, 94 * k, W, 134 * k)) hit = 2;

  // The held weapon's setting buttons and charge meter.
  for (const net::InvSlot& s : state.inventory) {
    // Only an item in the right hand brings up buttons and a meter.
    if (s.slot != kRightHand || s.item == 0) continue;
    const SlotWords w = SlotOf(s);
    std::uint32_t n = 0;
    // The tens hold the number of settings and the last digit the current one. 42 means four
    // buttons with 2 selected: the top one is 4, those numbered 4 and 3 get one picture, 2 and 1
    // the other, and a click on the top returns 14.
    if (w.settings.known && w.settings.word >= 10) {
      // Capped at 5, so the label index below stays within 0 to 4.
      n = std::min<std::uint32_t>(w.settings.word / 10, 5);
      const std::uint32_t c = w.settings.word % 10;
      for (std::uint32_t r = 0; r < n; ++r) {
        const std::uint32_t number = n - r;
        const float x = W - 67 * k, y = 148 * k + 40 * k * static_cast<float>(r), side = 35 * k;
        const bool over = fr.Over(x, y, x + side, y + side);
        square(number > c ? "9ccb1212" : "b52b11fb", x, y, side, over ? IM_COL32_WHITE : Rgb(225, 225, 225));
        fr.Outlined(ImVec2(W - 97 * k, y + 11 * k), 22 * k, Rgb(240, 240, 240), kLab[number - 1]);
        if (fr.Click(x, y, x + side, y + side)) hit = 10 + static_cast<int>(number);
      }
    }
    // Thousands hold the maximum and the rest the current charge. The test for 1000 also keeps the
    // divisor from being zero.
    if (w.charge.known && w.charge.word >= 1000) {
      const std::uint32_t q = w.charge.word;
      const float fill = std::min(1.0f, static_cast<float>(q % 1000) / static_cast<float>(q / 1000));
      // As tall as the column of buttons, but at least three of them: four buttons give 155 units,
      // which ends level with the last one.
      const float b = static_cast<float>(std::max<std::uint32_t>(n, 3)) * 40 * k - 5 * k;
      const ImVec2 a(W - 24 * k, 148 * k), z(W - 7 * k, 148 * k + b);
      l->AddRectFilled(a, z, Rgb(70, 72, 74), 2 * k);
      l->AddRect(a, z, Rgb(150, 152, 155), 2 * k, 0, 1.5f * k);
      const float h = (b - 6 * k) / 28, y1 = z.y;
      // Bars are stacked upwards from the lower edge. Each lights once the charge reaches its
      // middle: 20005 gives 5 of 20, a fill of 0.25, and 7 of the 28 bars.
      for (int j = 0; j < 28; ++j) {
        const bool lit = fill >= (static_cast<float>(j) + 0.5f) / 28;
        l->AddRectFilled(ImVec2(W - 20 * k, y1 - 3 * k - static_cast<float>(j + 1) * h + k),
                         ImVec2(W - 11 * k, y1 - 3 * k - static_cast<float>(j) * h),
                         lit ? Rgb(215, 190, 20) : Rgb(40, 42, 44));
      }
    }
  }

  // Left tab.
  square("a3312da6", k, 556.0f / 960.0f * H, 34 * k);

  // Side buttons.
  const int ids[3] = {3, 5, 6};
  for (int i = 0; i < 3; ++i) {
    const float y = 0.625f * H + 20 * k * static_cast<float>(i);
    const bool over = fr.Over(0, y, 18 * k, y + 18 * k);
    square("5bf1519e", 2 * k, y, 34 * k, over ? Rgb(160, 220, 255) : IM_COL32_WHITE);
    if (fr.Click(0, y, 18 * k, y + 18 * k)) hit = ids[i];
  }

  // Compass.
  const ImVec2 c(W - 80 * k, H - 78 * k);
  // The picture is larger than the dial's radius R and its centre is not in the middle: the point
  // at 0.383 of its side is placed on c.
  const float R = 60 * k, dial = R / 0.365f;
  square("a430ef30", c.x - 0.383f * dial, c.y - 0.383f * dial, dial);
  // Screen y grows downwards, so a yaw of 0 points up and a quarter turn in radians points left.
  // The needle is 0.45 of R long.
  const ImVec2 tip(c.x - 0.45f * R * std::sin(state.yaw), c.y - 0.45f * R * std::cos(state.yaw));
  // A wide dark line under a narrower bright one gives the needle its edge.
  l->AddLine(c, tip, Rgb(20, 30, 130), 7 * k);
  l->AddLine(c, tip, Rgb(50, 80, 240), 4.5f * k);
  square("39cf0e54", W - 40 * k, H - 28 * k, 40 * k);
  square("86fe9504", W - 40 * k, H - 28 * k, 40 * k, Rgb(20, 240, 40));
  // The click area is the square around the dial, corners included.
  if (fr.Click(c.x - R, c.y - R, c.x + R, c.y + R)) hit = 7;
  return hit;
}

}  // namespace ui
