// The classic character select: title, list with portraits, the turning hologram on its platform, details,
// buttons and the delete confirmation.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

#include "imgui.h"
#include "rhi/Device.h"
#include "ui/login/Classic.h"
#include "ui/login/Painters.h"

namespace ui {

namespace {

// One table row per race: the stem of the body file name, which BodyPath completes, and the tint
// of the hologram.
struct RaceRow {
  const char* model;
  unsigned colour;  // 0xRRGGBB
};

// Indexed by race number, in the same order as the names in RaceName. Races without a body of
// their own share the terran model and differ by colour; row 5, which has no name, repeats row 0.
constexpr RaceRow kR[11] = {{"terran", 0x7FC8FF}, {"terran", 0x9FD8FF}, {"terran", 0xA8F0E0}, {"terran", 0xB0A8FF},
                            {"terran", 0xFF9A7A}, {"terran", 0x7FC8FF}, {"tokavi", 0xFFD58A}, {"vael", 0xD8C8FF},
                            {"terran", 0xFFC890}, {"zhorun", 0xC8B8A8}, {"tikopai", 0x5FF0E0}};

// A race outside 0 to 10 gets row 0, so callers can use the reference without checking.
const RaceRow& Row(int race) { return kR[race >= 0 && race <= 10 ? race : 0]; }

// The captions and the unscaled widths share one index, and DrawSelect picks the action of a click
// by that same index, so reordering one means reordering all three. The captions also serve as
// widget ids and must differ.
constexpr const char* bt[4] = {"BACK", "DELETE", "ENTER WORLD", "NEW CHARACTER"};
constexpr float bw[4] = {110, 120, 300, 210};

// Id of the character waiting for confirmation, 0 when there is none. While it is non-zero the
// keyboard shortcuts of the list are off.
std::uint32_t askDel = 0;
// Portrait textures by PortraitKey. A stored 0 means that loading failed.
std::map<int, std::uint32_t> por;
// Scratch buffers refilled each frame and kept here so that their memory is reused. pv runs
// parallel to the body's vertices; vis holds a sort key and the position of a triangle's first
// index in the body's tris.
std::vector<sel::HoloVert> pv;
std::vector<std::pair<float, int>> vis;

// 0xRRGGBB with alpha, packed for the interface library.
ImU32 Rgb(unsigned c, unsigned alpha) { return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, alpha); }

// Measures one code point at a time, because the letter spacing goes between characters and not
// between the bytes of a UTF-8 sequence.
float TxtWidth(bool bold, float size, const std::string& text, float spacing) {
  ImFont* f = bold ? gSegoeB : gSegoe;
  if (!f) f = ImGui::GetFont();
  const float px = size * 1.25f;
  float w = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  for (const char* c = p; c < end;) {
    const std::size_t n = CodePointLen(c, static_cast<std::size_t>(end - c));
    w += f->CalcTextSizeA(px, FLT_MAX, 0.0f, c, c + n).x + spacing;
    c += n;
  }
  // The loop added spacing after the last character too, where nothing follows. Three characters
  // with a spacing of 2 get 6 in the loop and keep 4.
  if (!text.empty()) w -= spacing;
  return w;
}

// Without a last name there is no trailing space.
std::string Name(const LoginView::Char& c) { return c.last.empty() ? c.first : c.first + " " + c.last; }

// Tries the picture of the race, then the one of race 0 with the same sex, and keeps the result
// under the key of the race asked for.
std::uint32_t Portrait(const std::string& dir, int race, int sex) {
  const int key = sel::PortraitKey(race, sex);
  auto it = por.find(key);
  if (it != por.end()) return it->second;
  std::uint32_t tex = 0;
  int w = 0, h = 0;
  if (!LoadPicture(sel::PortraitPath(dir, race, sex), tex, w, h) &&
      !LoadPicture(sel::PortraitPath(dir, 0, sex), tex, w, h))
    tex = 0;
  // A failure is stored as well, so a missing file is not looked for again on every frame.
  por[key] = tex;
  return tex;
}

}  // namespace

// Loads each body once and keeps it until the program ends. The reference stays valid when more
// bodies are added, since a std::map does not move its elements.
const PreviewBody& Holo(const std::string& path) {
  static std::map<std::string, PreviewBody> all;
  auto it = all.find(path);
  if (it != all.end()) return it->second;
  // The entry exists before loading, so a body that fails to load is remembered too; DrawSelect
  // tests Empty() before it draws.
  PreviewBody& b = all[path];
  LoadPreviewBody(path, b);
  return b;
}

// Race 5 and numbers outside the table give an empty string, which the callers below take as
// nothing to show.
std::string RaceName(int race) {
  static const char* const n[11] = {"Terran", "Ryl'Atti", "Zizir",      "Therataan", "Klinshayan", "",
                                    "Tokavi", "Vael",     "Quorradian", "Zhorun",    "Tikopai"};
  return race >= 0 && race <= 10 ? n[race] : "";
}

namespace sel {

// The layout is designed for 1420 by 1200, and the smaller ratio wins so that both directions fit:
// 1920 by 1080 gives min(1.35, 0.9) = 0.9. Under 0.45 it stops shrinking to keep the text legible.
float Scale(float W, float H) { return std::max(0.45f, std::min(W / 1420, H / 1200)); }

// Chooses which rows of the list are visible. A row takes 108 units, 96 of card and 12 of gap.
// With H = 1200 and s = 1, 890 / 108 gives 8 rows; with 12 characters and number 9 selected, first
// becomes 3 and rows 3 to 10 show.
ListWindow Window(float H, float s, int n, int selected) {
  ListWindow w;
  w.rows = std::max(1, static_cast<int>(std::floor((H - 310 * s) / (108 * s))));
  // Puts the row after the selected one at the bottom, so the user sees that the list goes on.
  int f = selected + 2 - w.rows;
  // The list has n + 1 rows, as the last one creates a character; this stops the window from
  // running past it.
  f = std::min(f, n + 1 - w.rows);
  // Must come last: when everything fits, the limit above is negative.
  f = std::max(f, 0);
  w.first = f;
  return w;
}

// Takes elapsed seconds. Each unit starts at two, so the plural is right: 119 is "Just now", 120
// is "2 minutes ago", 7199 is "119 minutes ago" and 7200 is "2 hours ago". A negative value, from
// a clock that runs behind, also reads "Just now".
std::string LastPlayed(long long d) {
  if (d <= 119) return "Just now";
  if (d <= 7199) return std::to_string(d / 60) + " minutes ago";
  if (d <= 172799) return std::to_string(d / 3600) + " hours ago";
  return std::to_string(d / 86400) + " days ago";
}

// Changes ASCII letters alone. The bytes of multi-byte UTF-8 characters lie outside a to z and
// pass through intact.
std::string Capitals(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The separator appears when both rank and race are there, as in "Captain  -  Vael female". A
// negative sex adds no word.
std::string InfoLine(const LoginView::Char& c) {
  std::string s = c.rank;
  const std::string race = RaceName(c.race);
  if (!race.empty()) {
    if (!c.rank.empty()) s += "  -  ";
    s += race;
  }
  if (c.sex >= 1)
    s += " female";
  else if (c.sex == 0)
    s += " male";
  return s;
}

// Falls back step by step, from race and faction to either one, then to the third text, so a card
// has a second line whatever is missing.
std::string SubLine(const LoginView::Char& c) {
  const std::string race = RaceName(c.race);
  if (!race.empty() && !c.faction.empty()) return race + "  -  " + c.faction;
  if (!race.empty()) return race;
  if (!c.faction.empty()) return c.faction;
  if (!c.third.empty()) return c.third;
  return "Character";
}

std::string BodyPath(const std::string& dir, int race, int sex) {
  return dir + "models/" + Row(race).model + (sex == 1 ? "_f.ovm" : "_m.ovm");
}

// Clamps in the same way as PortraitKey, so that one key stands for one file. This differs from
// Row: race 12 takes picture 10 here but row 0 there.
std::string PortraitPath(const std::string& dir, int race, int sex) {
  const int r = std::clamp(race, 0, 10);
  return dir + "portraits/" + std::to_string(r) + (sex == 1 ? "_f.jpg" : "_m.jpg");
}

// Packs race and sex into 0 to 21; race 7 with sex 1 gives 15.
int PortraitKey(int race, int sex) { return 2 * std::clamp(race, 0, 10) + (sex == 1 ? 1 : 0); }

unsigned HoloColour(int race) { return Row(race).colour; }

// Turns the body about its vertical axis and projects it to the screen. A vertex is six floats,
// position and then normal. baseY is where the lowest point lands, k is pixels per model unit, and
// b.height must not be zero.
void Project(const PreviewBody& b, float spin, float cx, float baseY, float k, std::vector<HoloVert>& out) {
  const std::size_t nv = b.verts.size() / 6;
  out.resize(nv);
  float minY = 1e9f;
  // The lowest vertex becomes the floor, so the feet stand on the platform wherever the model has
  // its origin.
  for (std::size_t i = 0; i < nv; ++i) minY = std::min(minY, b.verts[6 * i + 1]);
  const float c = std::cos(spin), sn = std::sin(spin);
  for (std::size_t i = 0; i < nv; ++i) {
    const float* v = &b.verts[6 * i];
    const float d = v[2] * c - v[0] * sn;
    // A mild perspective in which a larger d is farther away: at d equal to the body's height the
    // scale is 1 / 1.12, about 0.89, and at minus that height about 1.14.
    const float p = 1 / (d * 0.12f / b.height + 1);
    out[i].d = d;
    // The depth part of the turned normal, negative when the surface faces the viewer. Visible
    // culls with it and DrawSelect shades with it.
    out[i].f = v[5] * c - v[3] * sn;
    out[i].x = cx + (v[0] * c + v[2] * sn) * k * p;
    // Screen y grows downwards, so height is subtracted.
    out[i].y = baseY - (v[1] - minY) * k * p;
  }
}

// Drops triangles that face away and sorts the rest from far to near, since the draw list has no
// depth test and later triangles cover earlier ones. pv must come from Project for the same body.
void Visible(const PreviewBody& b, const std::vector<HoloVert>& pv, std::vector<std::pair<float, int>>& out) {
  out.clear();
  // The bound leaves out an incomplete triple at the end.
  for (std::size_t i = 0; i + 2 < b.tris.size(); i += 3) {
    const HoloVert &a = pv[b.tris[i]], &c = pv[b.tris[i + 1]], &e = pv[b.tris[i + 2]];
    if (a.f + c.f + e.f > 0) continue;
    // Depth is negated so that an ascending sort puts the farthest first: depth sums 3 and -1
    // become -3 and 1. Equal depths fall back to the index, which keeps their order steady between
    // frames.
    out.emplace_back(-(a.d + c.d + e.d), static_cast<int>(i));
  }
  std::sort(out.begin(), out.end());
}

// Brings the angle into 0 up to, but not including, a full turn; -0.5 becomes about 5.78. A value
// that is not finite restarts at 0, because adding to it could not bring it back.
float WrapSpin(float a) {
  constexpr float kTwoPi = 6.2831853f;
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  // Adding a full turn to a tiny negative angle can round to exactly kTwoPi, which belongs at 0.
  return a >= kTwoPi ? 0 : a;
}

}  // namespace sel

// Draws the whole screen into one window, back to front, as the order of the calls decides what
// covers what. Clicks and keys change the selection here; the rest is handed to the caller in the
// returned action.
LoginAction LoginScreen::DrawSelect(const LoginView& view, double time) {
  LoginAction a;
  gLogin = this;
  if (view.mode != lastMode) {
    lastMode = view.mode;
    selected = 0;
  }
  const int n = static_cast<int>(view.chars.size());
  // The list may have shrunk since the last frame. An empty one must skip this, as std::clamp
  // needs an upper bound not below the lower.
  if (n > 0) selected = std::clamp(selected, 0, n - 1);

  const ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;
  const float s = sel::Scale(W, H);
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(W, H), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##ovwselect", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Without a picture for this screen, the login background takes its place.
  if (selectTex)
    Cover(dl, selectTex, selectW, selectH, W, H);
  else
    Cover(dl, bgTex, bgW, bgH, W, H);
  // Colour literals here are packed as alpha, blue, green, red, whereas Rgb takes 0xRRGGBB. The
  // corners run clockwise from the top left, so this darkens towards the bottom.
  dl->AddRectFilledMultiColor(ImVec2(0, H - 190 * s), ImVec2(W, H), 0x000E0704, 0x000E0704, 0xEA0E0704, 0xEA0E0704);
  {
    float x = 48 * s;
    const char* words[3] = {"THE", "ORVANE", "WARS"};
    for (int i = 0; i < 3; ++i) {
      const bool bold = i == 1;
      Txt(dl, bold, 18 * s, x, 32 * s, bold ? 0xFFFFFFFF : 0xFFEED9CF, words[i], 0, 7.5f * s);
      x += TxtWidth(bold, 18 * s, words[i], 7.5f * s) + 26 * s;
    }
  }
  Txt(dl, true, 12 * s, W - 48 * s, 34 * s, 0xFFC8A38F, "CHARACTER SELECT", 2, 2.4f * s);

  // Null when there are no characters; the platform then takes the colour of race 0 and the
  // details show a hint.
  const LoginView::Char* cur = n > 0 ? &view.chars[static_cast<std::size_t>(selected)] : nullptr;
  const unsigned C = sel::HoloColour(cur ? cur->race : 0);
  // The platform radius is 300 units at most, else 42% of the width left between the side panels,
  // 448 units each: about 220 at 1420 by 1200. It goes negative in a very narrow window, hence the
  // test before the ellipses.
  const float cy = H - 160 * s, R = std::min(300 * s, 0.42f * (W - 896 * s));
  const float top = 90 * s;
  // Two mirrored halves make a light beam that is strongest at the centre of the platform and
  // fades upwards and to the sides.
  dl->AddRectFilledMultiColor(ImVec2(W / 2 - 0.9f * R, top), ImVec2(W / 2, cy), Rgb(C, 0), Rgb(C, 5), Rgb(C, 25),
                              Rgb(C, 0));
  dl->AddRectFilledMultiColor(ImVec2(W / 2, top), ImVec2(W / 2 + 0.9f * R, cy), Rgb(C, 5), Rgb(C, 0), Rgb(C, 0),
                              Rgb(C, 25));
  if (R > 0) {
    dl->AddEllipse(ImVec2(W / 2, cy), ImVec2(R, 0.2f * R), 0xE5FFA25A, 0, 96, 2.5f * s);
    dl->AddEllipse(ImVec2(W / 2, cy), ImVec2(0.86f * R, 0.172f * R), 0x98FFA25A, 0, 96, 1.8f * s);
    dl->AddEllipse(ImVec2(W / 2, cy), ImVec2(0.72f * R, 0.144f * R), 0x4CFFA25A, 0, 96, 1.1f * s);
  }

  if (cur) {
    const PreviewBody& body = Holo(sel::BodyPath(dir, cur->race, cur->sex));
    if (!body.Empty()) {
      const ImVec2 f0(448 * s, 90 * s), f1(W - 448 * s, H - 120 * s);
      bool held = false;
      // ImGui does not accept an invisible button of zero size, and the space between the panels
      // can vanish in a small window.
      if (f1.x > f0.x && f1.y > f0.y) {
        ImGui::SetCursorScreenPos(f0);
        ImGui::InvisibleButton("##hero", ImVec2(f1.x - f0.x, f1.y - f0.y));
        held = ImGui::IsItemActive();
      }
      // Dragging turns the body 0.01 radians per pixel, and holding still stops it. Left alone it
      // turns 0.45 radians a second, about 14 seconds a round.
      heroSpin = sel::WrapSpin(heroSpin + (held ? io.MouseDelta.x * 0.01f : io.DeltaTime * 0.45f));
      // The body fills 93% of the height between the top margin and the platform.
      const float k = (cy - top) * 0.93f / body.height;
      sel::Project(body, heroSpin, W / 2, cy, k, pv);
      sel::Visible(body, pv, vis);
      // Sampling the white pixel of the font texture leaves the vertex colour unchanged.
      const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
      const float cr = static_cast<float>((C >> 16) & 0xFF), cg = static_cast<float>((C >> 8) & 0xFF),
                  cb = static_cast<float>(C & 0xFF);
      // Batches of 1000 triangles keep each reservation at 3000 vertices, far below what 16-bit
      // indices can address.
      for (std::size_t b0 = 0; b0 < vis.size(); b0 += 1000) {
        const std::size_t cnt = std::min<std::size_t>(1000, vis.size() - b0);
        dl->PrimReserve(static_cast<int>(3 * cnt), static_cast<int>(3 * cnt));
        for (std::size_t j = b0; j < b0 + cnt; ++j) {
          for (int q = 0; q < 3; ++q) {
            const sel::HoloVert& v = pv[body.tris[static_cast<std::size_t>(vis[j].second + q)]];
            // r is 1 where the surface is seen edge on and 0 where it faces the viewer, so
            // outlines glow and the middle stays dim.
            const float r = 1 - std::fabs(v.f);
            // Scan lines vary the brightness between 0.6 and 1 and drift upwards by 26 units a
            // second; the rim term runs from 0.3 to 1. Dividing by s keeps the line spacing in
            // step with the layout.
            float sh = static_cast<float>((std::sin((v.y / s + 26 * time) * 0.9) * 0.2 + 0.8) * (0.7 * r * r + 0.3));
            sh = std::clamp(sh, 0.0f, 1.0f);
            // Blends from a near black blue to the race colour by sh.
            const ImU32 col = IM_COL32(static_cast<int>(8 + sh * (cr - 8)), static_cast<int>(12 + sh * (cg - 12)),
                                       static_cast<int>(22 + sh * (cb - 22)), 235);
            // The index must be written first, because PrimWriteVtx advances _VtxCurrentIdx.
            // Corners are not shared, so three of each per triangle match the reservation.
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(dl->_VtxCurrentIdx));
            dl->PrimWriteVtx(ImVec2(v.x, v.y), uv, col);
          }
        }
      }
    }
  }

  // The list.
  dl->AddRectFilled(ImVec2(48 * s, 120 * s), ImVec2(428 * s, H - 132 * s), 0xD620100A);
  dl->AddRect(ImVec2(48 * s, 120 * s), ImVec2(428 * s, H - 132 * s), 0x38E6A078);
  Txt(dl, true, 12 * s, 70 * s, 140 * s, 0xFFB8937F, "YOUR CHARACTERS  " + std::to_string(n), 0, 2.4f * s);
  const sel::ListWindow lw = sel::Window(H, s, n, selected);
  for (int i = 0; i < lw.rows; ++i) {
    const int idx = lw.first + i;
    // Index n is the row that creates a character; nothing comes after it.
    if (idx > n) break;
    const ImVec2 r0(70 * s, 170 * s + 108 * s * static_cast<float>(i)), r1(406 * s, r0.y + 96 * s);
    ImGui::PushID(idx);
    ImGui::SetCursorScreenPos(r0);
    const bool clicked = ImGui::InvisibleButton("##c", ImVec2(r1.x - r0.x, r1.y - r0.y));
    const bool hovered = ImGui::IsItemHovered();
    if (idx == n) {
      dl->AddRectFilled(r0, r1, 0x7F20100A);
      dl->AddRect(r0, r1, hovered ? 0xCCE6A078 : 0x59E6A078);
      Txt(dl, true, 13 * s, (r0.x + r1.x) / 2, (r0.y + r1.y) / 2 - 9 * s, 0xFFB8937F, "+  CREATE NEW CHARACTER", 1,
          2 * s);
      if (clicked) a.create = true;
    } else {
      const LoginView::Char& c = view.chars[static_cast<std::size_t>(idx)];
      // cur was taken before the list, so hologram and details follow on the next frame.
      if (clicked) selected = idx;
      if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) a.enter = idx;
      dl->AddRectFilled(r0, r1, 0x9920100A);
      if (idx == selected) {
        const unsigned F = FacColour(c.faction);
        dl->AddRectFilledMultiColor(r0, r1, Rgb(F, 0x38), Rgb(F, 0), Rgb(F, 0), Rgb(F, 0x38));
        dl->AddRect(r0, r1, Rgb(F, 0xE5));
        dl->AddRectFilled(r0, ImVec2(r0.x + 3 * s, r1.y), Rgb(F, 0xFF));
      } else {
        dl->AddRect(r0, r1, hovered ? 0x7FE6A078 : 0x28E6A078);
      }
      const ImVec2 q0(r0.x + 12 * s, r0.y + 12 * s), q1(r0.x + 76 * s, r1.y - 12 * s);
      const std::uint32_t tex = Portrait(dir, c.race, c.sex);
      if (tex && rhi::g) dl->AddImage(static_cast<ImTextureID>(rhi::g->NativeTexture(tex)), q0, q1);
      dl->AddRect(q0, q1, 0x1EFFFFFF);
      // Long names are cut at the card's edge.
      dl->PushClipRect(r0, r1, true);
      Txt(dl, true, 17 * s, r0.x + 90 * s, r0.y + 24 * s, 0xFFFFFFFF, Name(c), 0, 0);
      Txt(dl, false, 12.5f * s, r0.x + 90 * s, r0.y + 52 * s, 0xFFC8A38F, sel::SubLine(c), 0, 0);
      dl->PopClipRect();
    }
    ImGui::PopID();
  }

  // Details.
  {
    const ImVec2 d0(W - 428 * s, 120 * s), d1(W - 48 * s, 540 * s);
    dl->AddRectFilled(d0, d1, 0xD620100A);
    dl->AddRect(d0, d1, 0x38E6A078);
    dl->PushClipRect(d0, d1, true);
    const float x0 = W - 402 * s, x1 = W - 74 * s;
    float y = 146 * s;
    if (!cur) {
      Txt(dl, true, 26 * s, x0, y, 0xFFFFFFFF, "No characters yet", 0, 0);
      Txt(dl, false, 14 * s, x0, y + 46 * s, 0xFFB8937F, "Create your first character to begin.", 0, 0);
    } else {
      if (!cur->faction.empty()) {
        const ImU32 F = Rgb(FacColour(cur->faction), 0xFF);
        const std::string badge = sel::Capitals(cur->faction);
        Txt(dl, true, 10.5f * s, x0 + 8 * s, y + 3 * s, F, badge, 0, 1.6f * s);
        // The frame is measured with the same size and spacing as the text above, plus 8 units on
        // each side; change them together.
        dl->AddRect(ImVec2(x0, y), ImVec2(x0 + TxtWidth(true, 10.5f * s, badge, 1.6f * s) + 16 * s, y + 20 * s), F);
        y += 30 * s;
      }
      Txt(dl, true, 32 * s, x0, y, 0xFFFFFFFF, Name(*cur), 0, 0);
      Txt(dl, true, 11 * s, x0, y + 50 * s, 0xFFB8937F, sel::Capitals(sel::InfoLine(*cur)), 0, 2 * s);
      dl->AddLine(ImVec2(x0, y + 80 * s), ImVec2(x1, y + 80 * s), 0x1EE6A078);
      // A lastPlayed of 0 leaves the text empty, and the row is then skipped.
      const std::string played =
          cur->lastPlayed ? sel::LastPlayed(static_cast<long long>(std::time(nullptr)) - cur->lastPlayed) : "";
      const std::pair<const char*, std::string> rows[5] = {{"Race", RaceName(cur->race)},
                                                           {"Faction", cur->faction},
                                                           {"Rank", cur->rank},
                                                           {"Homeworld", cur->homeworld},
                                                           {"Last played", played}};
      float ry = y + 80 * s;
      for (const auto& r : rows) {
        // ry moves on after a drawn row, so empty values leave no gap.
        if (r.second.empty()) continue;
        Txt(dl, false, 14 * s, x0, ry + 11 * s, 0xFFB8937F, r.first, 0, 0);
        Txt(dl, false, 14 * s, x1, ry + 11 * s, 0xFFF5E7DF, r.second, 2, 0);
        ry += 40 * s;
        dl->AddLine(ImVec2(x0, ry), ImVec2(x1, ry), 0x1EE6A078);
      }
    }
    dl->PopClipRect();
    if (view.error && !view.status.empty()) Txt(dl, false, 14 * s, x0, 554 * s, 0xFF8A9AFF, view.status, 0, 0);
  }

  // Buttons.
  {
    // 788 is the sum of the widths in bw, 740, and three gaps of 16.
    float x = (W - 788 * s) / 2;
    for (int i = 0; i < 4; ++i) {
      const bool enter = i == 2;
      const float bh = (enter ? 56 : 50) * s, w = bw[i] * s;
      const ImVec2 b0(x, H - 59 * s - bh / 2), b1(x + w, H - 59 * s + bh / 2);
      ImGui::SetCursorScreenPos(b0);
      const bool clicked = ImGui::InvisibleButton(bt[i], ImVec2(w, bh));
      const bool hovered = ImGui::IsItemHovered();
      if (enter) {
        dl->AddRectFilledMultiColor(b0, b1, 0xFF5AB7E9, 0xFF5AB7E9, 0xFF2A8AC9, 0xFF2A8AC9);
        dl->AddRect(b0, b1, hovered ? 0xFFFFFFFF : 0xFF84CDF3);
        Txt(dl, true, 15 * s, x + w / 2, H - 69 * s, 0xFF06121A, bt[i], 1, 2.2f * s);
      } else {
        dl->AddRectFilled(b0, b1, hovered ? 0xCC4F3020 : 0xCC3A2014);
        dl->AddRect(b0, b1, hovered ? 0xE5F0AF8C : 0x66F0AF8C);
        Txt(dl, true, 13 * s, x + w / 2, H - 68 * s, i == 1 && n == 0 ? 0x59FFE0CF : 0xFFFFE0CF, bt[i], 1, 2.2f * s);
      }
      if (clicked) {
        if (i == 0) a.logOut = true;
        if (i == 1 && n > 0) {
          // Keeps the id and not the index, which could point to someone else if the list changes
          // while the question is open.
          askDel = view.chars[static_cast<std::size_t>(std::clamp(selected, 0, n - 1))].id;
          // Must run at the same id level as BeginPopupModal below, or the two names would not
          // match.
          ImGui::OpenPopup("##del");
        }
        if (i == 2 && n > 0) a.enter = selected;
        if (i == 3) a.create = true;
      }
      x += w + 16 * s;
    }
  }

  // Delete confirmation.
  ImGui::SetNextWindowPos(ImVec2(W / 2, H / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // Pushed whether or not the popup is open, and popped after it in the same way.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(30 * s, 24 * s));
  if (gSegoe) PushFontAt(gSegoe);
  if (ImGui::BeginPopupModal("##del", nullptr,
                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize)) {
    std::string name;
    for (const LoginView::Char& c : view.chars)
      if (c.id == askDel) name = c.first + " " + c.last;
    ImGui::Text("%s will be deleted!", name.c_str());
    ImGui::Text("Are you sure?");
    ImGui::Spacing();
    if (ImGui::Button("Yes, delete", ImVec2(180 * s, 44 * s))) {
      a.deleteId = static_cast<int>(askDel);
      askDel = 0;
      // The indices shift once the character is gone, so the selection returns to the first.
      selected = 0;
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("No", ImVec2(140 * s, 44 * s)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
      askDel = 0;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  if (gSegoe) ImGui::PopFont();
  ImGui::PopStyleVar();

  // Arrow keys and Enter must not reach the list behind the open question or while a widget is
  // held.
  if (n > 0 && askDel == 0 && !ImGui::IsAnyItemActive()) {
    if (ImGui::IsKeyPressed(ImGuiKey_DownArrow, true)) selected = std::min(selected + 1, n - 1);
    if (ImGui::IsKeyPressed(ImGuiKey_UpArrow, true)) selected = std::max(selected - 1, 0);
    if (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false))
      a.enter = selected;
  }
  ImGui::End();
  ImGui::PopStyleVar();
  return a;
}

}  // namespace ui
