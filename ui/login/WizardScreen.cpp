// The character creation screen: one hand-painted full-screen window a frame over the wizard object.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imgui.h"
#include "render/base/Texture.h"
#include "rhi/Device.h"
#include "ui/login/CharWizard.h"
#include "ui/login/LoginScreen.h"
#include "ui/login/Painters.h"
#include "ui/login/PreviewBody.h"
#include "ui/login/PreviewFigure.h"
#include "ui/login/WizardLook.h"

#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace ui {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// 0xRRGGBB to an opaque interface colour.
ImU32 Rgb(std::uint32_t rgb, std::uint32_t alpha = 0xFF) {
  // Swaps red and blue, because ImGui's default packing has red in the lowest byte: 0x7FC8FF
  // becomes 0xFFFFC87F.
  return alpha << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// Text through the login screen's painter.
void T(ImDrawList* dl, bool bold, float size, float x, float y, ImU32 col, const std::string& text, int align = 0,
       float spacing = 0) {
  // The hook sees the text exactly as passed here, so the spaced title words arrive one letter at
  // a time.
  if (wiz::g_textSeen) wiz::g_textSeen(text);
  LoginScreen::KitTxt(dl, bold, size, x, y, col, text, align, spacing);
}

ImFont* FontOf(bool bold) {
  ImFont* f = LoginScreen::KitFont(bold);
  return f ? f : ImGui::GetFont();
}

float TextW(bool bold, float size, const std::string& text) {
  // The factor 1.25 turns a nominal size into the pixel size measured, as in the title, where 18
  // becomes 22.5. Letter spacing is not included; callers add it.
  return FontOf(bold)->CalcTextSizeA(size * 1.25f, FLT_MAX, 0.0f, text.c_str()).x;
}

// The invisible button of a painter; true when clicked.
bool Hit(const char* id, ImVec2 p0, ImVec2 size, bool* hovered = nullptr) {
  // ImGui does not accept a zero-sized invisible button, so each side is at least 1 pixel. The
  // button stays the last item on return, which lets a caller query it, as the preview does with
  // IsItemActive.
  ImGui::SetCursorScreenPos(p0);
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  if (hovered) *hovered = ImGui::IsItemHovered();
  return clicked;
}

// The wizard's button, primary or secondary; true when clicked and enabled.
bool Button(const char* id, ImVec2 p0, ImVec2 size, const std::string& caption, bool primary, bool enabled, float s) {
  // The hit test comes before the painting, so the hover colour belongs to the current frame. The
  // enabled flag is applied to the result as well as through BeginDisabled, so a disabled button
  // can neither click nor light up.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (!enabled) ImGui::BeginDisabled();
  bool hov = false;
  const bool clicked = Hit(id, p0, size, &hov) && enabled;
  hov = hov && enabled;
  if (!enabled) ImGui::EndDisabled();
  const ImVec2 p1(p0.x + size.x, p0.y + size.y);
  const float cx = p0.x + size.x / 2, cy = p0.y + size.y / 2;
  if (primary) {
    const ImU32 a = enabled ? 0xFF000000u : 0x66000000u;
    const ImU32 top = (hov ? 0x70C9F5u : 0x5AB7E9u) | a, bottom = 0x2A8AC9u | a;
    dl->AddRectFilledMultiColor(p0, p1, top, top, bottom, bottom);
    dl->AddRect(p0, p1, 0x84CDF3u | a);
    T(dl, true, 15 * s, cx, cy - 10 * s, enabled ? 0xFF06121A : 0xFF102A3A, caption, 1, 2.2f * s);
  } else {
    const ImU32 a = enabled ? 0xD8000000u : 0x66000000u;
    dl->AddRectFilled(p0, p1, (hov ? 0x54311Eu : 0x3A2014u) | a);
    dl->AddRect(p0, p1, enabled ? 0x72F0AF8C : 0x26F0AF8C);
    // The colours tab passes an empty caption and paints its own swatch and label on top.
    if (!caption.empty()) T(dl, true, 13 * s, cx, cy - 9 * s, enabled ? 0xFFFFE0CF : 0x59FFE0CF, caption, 1, 2.2f * s);
  }
  return clicked;
}

// The drop-down box with its popup list; the chosen index, or -1.
int DropDown(const char* id, ImVec2 p0, ImVec2 size, const char* label, bool above,
             const std::vector<std::string>& options, int current, bool enabled, const char* override, float s) {
  // Paints the box, then runs its popup. The popup code runs each frame, not just after a click,
  // because an open ImGui popup has to be submitted continually. The caller stores the returned
  // index; nothing is written here.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (!enabled) ImGui::BeginDisabled();
  bool hov = false;
  const bool clicked = Hit(id, p0, size, &hov) && enabled;
  hov = hov && enabled;
  if (!enabled) ImGui::EndDisabled();
  const ImVec2 p1(p0.x + size.x, p0.y + size.y);
  dl->AddRectFilled(p0, p1, !enabled ? 0x59140A06 : hov ? 0xBF30180E : 0xBF140A06);
  dl->AddRect(p0, p1, enabled ? 0x59E6A078 : 0x1EE6A078);
  const ImU32 labelCol = enabled ? 0xFFB8937F : 0x7FB8937F;
  float textX = p0.x + 14 * s;
  if (above) {
    T(dl, true, 11 * s, p0.x, p0.y - 22 * s, labelCol, label, 0, 1.5f * s);
  } else {
    T(dl, true, 9.5f * s, textX, p0.y + size.y / 2 - 7 * s, labelCol, label, 0, 1.2f * s);
    // The value starts after the label: its measured width, plus the spacing once per character,
    // plus a gap of 12 units.
    textX += TextW(true, 9.5f * s, label) + 1.2f * s * static_cast<float>(std::strlen(label)) + 12 * s;
  }
  // The override wins over the selection; an index outside the list shows the prompt instead of
  // reading past the end.
  const std::string value = override                                                     ? override
                            : current >= 0 && current < static_cast<int>(options.size()) ? options[current]
                                                                                         : "Choose...";
  // Keeps a long value out of the 30 units reserved for the arrow.
  dl->PushClipRect(p0, ImVec2(p1.x - 30 * s, p1.y), true);
  T(dl, false, 14 * s, textX, p0.y + size.y / 2 - 10 * s, enabled ? 0xFFFFFFFF : 0x80FFFFFF, value);
  dl->PopClipRect();
  const float tx = p1.x - 16 * s, ty = p0.y + size.y / 2;
  dl->AddTriangleFilled(ImVec2(tx - 5 * s, ty - 3 * s), ImVec2(tx + 5 * s, ty - 3 * s), ImVec2(tx, ty + 3 * s),
                        enabled ? 0xFFFFB68F : 0x4CFFB68F);

  const std::string pop = std::string(id) + "pop";
  if (clicked) ImGui::OpenPopup(pop.c_str());
  int chosen = -1;
  // Under the box; above it when the list would run off the bottom of the screen.
  const ImGuiStyle& style = ImGui::GetStyle();
  ImFont* listFont = LoginScreen::KitFont(false);
  // Row height comes from the font the list will really use, which is pushed only inside the
  // popup.
  const float rowH = (listFont ? FontPx(listFont) : ImGui::GetFontSize()) + style.ItemSpacing.y;
  const float listH = std::min(420 * s, static_cast<float>(options.size()) * rowH + 16 * s);
  // A list of 250 pixels under a box from 860 to 900 would end at 1150 on a 1080 screen, so it
  // opens upwards. If there is no room above either, it stays below.
  const bool below = p1.y + listH <= ImGui::GetIO().DisplaySize.y || p0.y < listH;
  // With a vertical pivot of 1 the position names the popup's bottom edge, so the list grows up
  // from the top of the box.
  ImGui::SetNextWindowPos(ImVec2(p0.x, below ? p1.y : p0.y), ImGuiCond_Always, ImVec2(0, below ? 0.0f : 1.0f));
  // Equal minimum and maximum widths pin the popup to the box width; beyond 420 units of height it
  // scrolls.
  ImGui::SetNextWindowSizeConstraints(ImVec2(size.x, 0), ImVec2(size.x, 420 * s));
  ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::ColorConvertU32ToFloat4(0xF920100A));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8 * s, 8 * s));
  if (ImGui::BeginPopup(pop.c_str())) {
    if (listFont) PushFontAt(listFont);
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
      // The index keeps rows with the same text apart, since ImGui derives ids from labels.
      ImGui::PushID(i);
      if (ImGui::Selectable(options[i].c_str(), i == current)) chosen = i;
      ImGui::PopID();
    }
    if (listFont) ImGui::PopFont();
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  return chosen;
}

// A width and height of 0 mean the size is unknown, and CoverInto then draws nothing.
struct Portrait {
  std::uint32_t tex = 0;
  int w = 0, h = 0;
};

// The portrait of a body and sex, loaded once; tex 0 when it failed.
const Portrait& PortraitOf(const std::string& base, int body, int sex) {
  // Failed loads are stored too, so a missing file is not tried again each frame. References into
  // a std::map stay valid when more entries are added.
  static std::map<int, Portrait> cache;
  // Unique as long as sex is 0 or 1: body 3 gives 6 and 7.
  const int key = 2 * body + sex;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Portrait p;
  const std::string path = base + "data/login/portraits/" + std::to_string(body) + (sex == 1 ? "_f.jpg" : "_m.jpg");
  p.tex = render::LoadTexture(path, false);
  int channels = 0;
  // The size is read from the file header separately, because LoadTexture hands back just the
  // texture.
  if (p.tex && !stbi_info(path.c_str(), &p.w, &p.h, &channels)) p.w = p.h = 0;
  return cache.emplace(key, p).first->second;
}

// The preview body of a file, read once; empty when it failed.
const PreviewBody& BodyOf(const std::string& path) {
  // Like the portraits, a body that failed to load is kept as it is and not read again. The
  // returned reference survives later insertions.
  static std::map<std::string, PreviewBody> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  PreviewBody b;
  LoadPreviewBody(path, b);
  return cache.emplace(path, std::move(b)).first->second;
}

// A picture cover-fitted into a rectangle (its middle kept).
void CoverInto(ImDrawList* dl, const Portrait& p, ImVec2 p0, ImVec2 p1, ImU32 tint) {
  if (!p.tex || p.w < 1 || p.h < 1 || !rhi::g) return;
  const float W = p1.x - p0.x, H = p1.y - p0.y;
  if (W <= 0 || H <= 0) return;
  // Compares the aspect of the rectangle (a) with that of the picture (b) and crops the longer
  // side. With a = 0.8 and b = 1, hu is 0.4, so u runs from 0.1 to 0.9 and v covers the full
  // height.
  const float a = W / H, b = static_cast<float>(p.w) / static_cast<float>(p.h);
  float hu = 0.5f, hv = 0.5f;
  if (b < a)
    hv = 0.5f * b / a;
  else
    hu = 0.5f * a / b;
  const ImTextureID id = static_cast<ImTextureID>(rhi::g->NativeTexture(p.tex));
  dl->AddImage(id, p0, p1, ImVec2(0.5f - hu, 0.5f - hv), ImVec2(0.5f + hu, 0.5f + hv), tint);
}

void Panel(ImDrawList* dl, ImVec2 p0, ImVec2 p1) {
  dl->AddRectFilled(p0, p1, 0xD620100A);
  dl->AddRect(p0, p1, 0x38E6A078);
}

// Returns a pointer into the wizard, so writing through it recolours the character at once. A part
// outside 0 to 3 means the shoes.
std::uint32_t* PartColour(CharWizard& w, int part) {
  switch (part) {
    case 0: return &w.skinRgb;
    case 1: return &w.hairRgb;
    case 2: return &w.shirtRgb;
    case 3: return &w.pantsRgb;
    default: return &w.shoesRgb;
  }
}

// Rows are numbered as in wiz::Options, so the value pointed to is an index into the list of the
// same row.
int* Choice(CharWizard& w, int row) {
  switch (row) {
    case 0: return &w.face;
    case 1: return &w.hair;
    case 2: return &w.shirt;
    case 3: return &w.pants;
    default: return &w.shoes;
  }
}

// Indices into kPaths for which the second drop-down appears. Other paths are checked with choice
// 0, whatever major holds.
bool HasChoices(int path) { return path == 0 || path == 1 || path == 3 || path == 6; }

}  // namespace

// Each section both paints and applies its input, from top to bottom, so a change made in one
// section is already seen by those after it. The result is true only in the frame in which the
// create button is clicked, and out has then been filled by Build.
bool CharWizard::Draw(float, const std::string& base, int characters, bool* open, std::vector<std::uint8_t>& out) {
  // Kept between frames so that the figure's working storage can be reused.
  static FigureScratch scratch;
  const ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;
  const float s = wiz::Scale(W, H);
  // Worked out once, before the race strip handles clicks, so a new race reaches the preview and
  // the palette in the next frame.
  const int body = wiz::BodyIndex(race);
  bool created = false, closing = false;

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(W, H));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
  ImGui::Begin("##ovwcreate", nullptr, flags);
  // Begin has already read these styles for this window; popping them now keeps them away from the
  // popups and child window opened later.
  ImGui::PopStyleVar(3);
  ImDrawList* dl = ImGui::GetWindowDrawList();

  // 1. Background and the bottom fade.
  LoginScreen::KitBack(dl, W, H);
  dl->AddRectFilledMultiColor(ImVec2(0, H - 190 * s), ImVec2(W, H), 0x000E0704, 0x000E0704, 0xEA0E0704, 0xEA0E0704);

  // 2. Title.
  {
    float x = 48 * s;
    const struct {
      const char* word;
      bool bold;
      ImU32 col;
    } words[3] = {{"THE", false, 0xFFEED9CF}, {"ORVANE", true, 0xFFFFFFFF}, {"WARS", false, 0xFFEED9CF}};
    for (const auto& wd : words) {
      // Letters are drawn singly so that 7.5 units can be put between them, with 18 more after
      // each word.
      for (const char* c = wd.word; *c; ++c) {
        const std::string letter(1, *c);
        T(dl, wd.bold, 18 * s, x, 32 * s, wd.col, letter);
        x += FontOf(wd.bold)->CalcTextSizeA(22.5f * s, FLT_MAX, 0.0f, letter.c_str()).x + 7.5f * s;
      }
      x += 18 * s;
    }
    T(dl, true, 12 * s, W - 48 * s, 34 * s, 0xFFC8A38F, "CREATE CHARACTER", 2, 2.4f * s);
  }

  // 3. Status line.
  T(dl, true, 15 * s, W / 2, 62 * s, 0xFF5AB7E9, wiz::StatusLine(*this), 1);

  // 4. Race strip.
  {
    const ImVec2 p0(48 * s, 96 * s), p1(W - 48 * s, 266 * s);
    Panel(dl, p0, p1);
    const float inner = (p1.x - p0.x) - 28 * s;
    // Ten tiles share what nine gaps of 10 leave. At a width of 1420 and scale 1, inner is 1296
    // and each tile (1296 - 90) / 10 = 120.6 wide.
    const float tw = (inner - 90 * s) / 10, th = (p1.y - p0.y) - 28 * s;
    // Once a school or work year has been recorded, the race can no longer be changed.
    const bool locked = !years.empty();
    for (int i = 0; i < 10; ++i) {
      const ImVec2 t0(p0.x + 14 * s + i * (tw + 10 * s), p0.y + 14 * s), t1(t0.x + tw, t0.y + th);
      char id[8];
      std::snprintf(id, sizeof id, "race%d", i);
      if (locked) ImGui::BeginDisabled();
      bool hov = false;
      const bool clicked = Hit(id, t0, ImVec2(tw, th), &hov) && !locked;
      hov = hov && !locked;
      if (locked) ImGui::EndDisabled();
      // The defaults are applied only when SetRace accepts the new race, so clicking the current
      // tile keeps the chosen skin and hair.
      if (clicked && i != race && SetRace(i)) {
        const int b = wiz::BodyIndex(i);
        const std::vector<std::uint32_t> skins = wiz::Palette(0, b);
        const bool human = b == 0 || b == 5 || b == 8;
        // Positions in the skin palette: 15 is the fourth colour of the second row of the 36
        // shared tones, 18 the seventh of the second row in a body's own table. Changing the rows
        // in wiz::Palette moves both.
        const std::size_t entry = human ? 15 : 18;
        if (entry < skins.size()) skinRgb = skins[entry];
        // Indices into the hair list: the two crests and the tail for bodies 1, 2 and 4, "Short"
        // for the rest.
        hair = b == 1 ? 6 : b == 2 ? 7 : b == 4 ? 8 : 1;
      }
      dl->AddRectFilled(t0, t1, 0xE528160E);
      CoverInto(dl, PortraitOf(base, wiz::BodyIndex(i), sex), t0, t1, locked && i != race ? 0x6EFFFFFF : 0xEBFFFFFF);
      dl->AddRectFilledMultiColor(ImVec2(t0.x, t1.y - 40 * s), t1, 0x000E0704, 0x000E0704, 0xE00E0704, 0xE00E0704);
      T(dl, true, 11 * s, (t0.x + t1.x) / 2, t1.y - 24 * s, 0xFFFFFFFF, kRaces[i].name, 1);
      const ImU32 frame = i == race ? 0xFFFFA25A : hov ? 0x99FFA25A : 0x2DE6A078;
      dl->AddRect(t0, t1, frame, 0, 0, i == race ? 2 * s : 1);
    }
  }

  // 5. Middle row: race box, preview, appearance box.
  const float rowY = 290 * s;
  // The 726 units are the 290 above the row, the 416 from the tab panel's top down to the screen's
  // bottom edge, and a gap of 20. The row shrinks only when the scale sits at its minimum of 0.4,
  // that is below a height of about 418 pixels, and never goes negative.
  const float h = std::max(0.0f, std::min(320 * s, H - 726 * s));
  {
    const ImVec2 p0(48 * s, rowY), p1(418 * s, rowY + h);
    Panel(dl, p0, p1);
    const RaceRow& r = Race();
    const float x = p0.x + 24 * s, innerW = (p1.x - p0.x) - 48 * s;
    T(dl, true, 20 * s, x, p0.y + 16 * s, 0xFFFFFFFF, r.name);
    std::string mods;
    for (int i = 0; i < 7; ++i) {
      if (!r.mod[i]) continue;
      char buf[24];
      // Yields text such as "STR +5   INT -3": a separator before each entry but the first, and a
      // plus added by hand because %d writes only the minus.
      std::snprintf(buf, sizeof buf, "%s%s %s%d", mods.empty() ? "" : "   ", wiz::ab[i], r.mod[i] > 0 ? "+" : "",
                    r.mod[i]);
      mods += buf;
    }
    T(dl, false, 12 * s, x, p0.y + 50 * s, 0xFFEED9CF, mods.empty() ? "No attribute bonuses" : mods);

    const float fieldW = innerW / 2 - 5 * s, fieldY = p0.y + 104 * s;
    T(dl, true, 11 * s, x, fieldY - 22 * s, 0xFFB8937F, "FIRST NAME", 0, 1.5f * s);
    T(dl, true, 11 * s, x + fieldW + 10 * s, fieldY - 22 * s, 0xFFB8937F, "LAST NAME", 0, 1.5f * s);
    ImFont* regular = LoginScreen::KitFont(false);
    // Pushed before the size is read, since the padding below depends on the font the fields use.
    if (regular) PushFontAt(regular);
    const float fontPx = ImGui::GetFontSize();
    // Pads the text to a field 40 units high, the height the layout below counts on, with at least
    // 2 pixels on each side.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10 * s, std::max(2.0f, (40 * s - fontPx) / 2)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(0xCC140A06));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(0x59E6A078));
    ImGui::SetCursorScreenPos(ImVec2(x, fieldY));
    ImGui::SetNextItemWidth(fieldW);
    // Focus goes to the next item, the first name, and only in the frame the window appears;
    // asking each frame would trap the keyboard there.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##first", first, sizeof first);
    ImGui::SetCursorScreenPos(ImVec2(x + fieldW + 10 * s, fieldY));
    ImGui::SetNextItemWidth(fieldW);
    ImGui::InputText("##last", last, sizeof last);
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    if (regular) ImGui::PopFont();

    const float gy = fieldY + 78 * s;
    T(dl, true, 11 * s, x, gy - 22 * s, 0xFFB8937F, "GENDER", 0, 1.5f * s);
    const char* ids[2] = {"male", "fem"};
    const char* caps[2] = {"MALE", "FEMALE"};
    for (int i = 0; i < 2; ++i) {
      const ImVec2 t0(x + i * (fieldW + 10 * s), gy), t1(t0.x + fieldW, gy + 38 * s);
      bool hov = false;
      // The preview further down already uses the new sex in this frame; the race portraits above
      // follow in the next.
      if (Hit(ids[i], t0, ImVec2(fieldW, 38 * s), &hov)) sex = i;
      dl->AddRectFilled(t0, t1, hov ? 0xBF30180E : 0xBF140A06);
      dl->AddRect(t0, t1, 0x4CE6A078);
      if (sex == i) dl->AddRectFilled(ImVec2(t0.x, t1.y - 2 * s), t1, 0xFFFFA25A);
      T(dl, true, 12 * s, (t0.x + t1.x) / 2, gy + 10 * s, sex == i ? 0xFFFFFFFF : 0xFFEED9CF, caps[i], 1, 1.5f * s);
    }
    std::string occ;
    OccupationCode(&occ);
    char line[96];
    // snprintf cuts an overlong occupation to fit the buffer.
    std::snprintf(line, sizeof line, "Age %d   %s", age, occ.c_str());
    T(dl, false, 12.5f * s, x, gy + 54 * s, 0xFFEED9CF, line);
  }

  // 6. Preview: glow, platform, the drag area and the figure.
  {
    // The preview fills the space between the two side boxes, with 10 units to each. In a narrow
    // window pw becomes 0 and nothing is drawn, but the turning below goes on.
    const float x0 = 428 * s, x1 = W - 388 * s;
    const float pw = std::max(0.0f, x1 - x0);
    bool held = false;
    if (pw > 0 && h > 0) {
      const ImVec2 p0(x0, rowY), p1(x0 + pw, rowY + h);
      const float baseY = p1.y - 34 * s, cx = (p0.x + p1.x) / 2;
      const ImU32 tint = Rgb(wiz::kTint[body], 0x19), faint = Rgb(wiz::kTint[body], 0x05);
      dl->AddRectFilledMultiColor(p0, ImVec2(p1.x, baseY), faint, faint, tint, tint);
      dl->AddRectFilledMultiColor(ImVec2(p0.x, baseY), p1, tint, tint, faint, faint);
      const float R = std::min(230 * s, 0.34f * pw);
      const ImU32 rings[3] = {0xE5FFA25A, 0x98FFA25A, 0x4CFFA25A};
      const float radius[3] = {R, 0.78f * R, 0.56f * R}, thick[3] = {2 * s, 1.5f * s, 1 * s};
      // Ellipses a fifth as high as they are wide make the rings look like a flat platform seen
      // from slightly above.
      for (int i = 0; i < 3; ++i)
        dl->AddEllipse(ImVec2(cx, baseY), ImVec2(radius[i], 0.2f * radius[i]), rings[i], 0, 96, thick[i]);
      Hit("hero", p0, ImVec2(pw, h));
      // Refers to the button just submitted by Hit, so no other item may come between. It stays
      // active while the mouse is down, even when the drag leaves the area.
      held = ImGui::IsItemActive();
      // One hundred pixels of drag turn the figure by one radian.
      if (held) yaw += io.MouseDelta.x * 0.01f;
      const PreviewBody& b = BodyOf(wiz::PreviewPath(base, body, sex));
      std::uint32_t colours[7];
      // The colours are taken from the wizard's present state, then the body is projected into
      // scratch, and AppendFigure draws from there; the three calls depend on this order.
      FigureColours(*this, colours);
      ProjectFigure(b, colours, yaw, cx, baseY, baseY - p0.y, scratch);
      AppendFigure(dl, scratch);
    }
    // Left alone, the figure turns once in about 14 seconds; holding it stops the motion.
    if (!held) yaw += io.DeltaTime * 0.45f;
    // A NaN or infinite angle would survive fmod and every later addition, so it is reset first.
    if (!std::isfinite(yaw)) yaw = 0;
    // Wrapping into one turn keeps the float precise however long the screen stays open.
    yaw = std::fmod(yaw, kTwoPi);
    if (yaw < 0) yaw += kTwoPi;
  }

  // 7. Appearance box.
  {
    const ImVec2 p0(W - 378 * s, rowY), p1(W - 48 * s, rowY + h);
    Panel(dl, p0, p1);
    for (int row = 0; row < 5; ++row) {
      const float y = p0.y + 16 * s + row * 50 * s;
      const ImVec2 d0(p0.x + 14 * s, y), dsz(p1.x - p0.x - 28 * s - 66 * s - 8 * s, 38 * s);
      // Shirt 2 is the one-piece jumpsuit, so the trousers row is disabled and shows a note. The
      // stored trousers choice is kept and returns with another shirt.
      const bool suit = row == 3 && shirt == 2;
      char id[8];
      std::snprintf(id, sizeof id, "dd%d", row);
      int* choice = Choice(*this, row);
      const int picked = DropDown(id, d0, dsz, wiz::lb[row], false, wiz::Options(row), *choice, !suit,
                                  suit ? "Part of the suit" : nullptr, s);
      // DropDown returns -1 in frames without a pick, which must not overwrite the choice.
      if (picked >= 0) *choice = picked;
      std::snprintf(id, sizeof id, "sw%d", row);
      const ImVec2 w0(p1.x - 14 * s - 66 * s, y), w1(w0.x + 66 * s, y + 38 * s);
      bool hov = false;
      // A second click on the same swatch closes the palette; a click on another one switches it
      // to that part.
      if (Hit(id, w0, ImVec2(66 * s, 38 * s), &hov)) colourPart = colourPart == row ? -1 : row;
      dl->AddRectFilled(w0, w1, 0xBF140A06);
      dl->AddRect(w0, w1, hov || colourPart == row ? 0x99FFA25A : 0x59E6A078);
      dl->AddRectFilled(ImVec2(w0.x + 6 * s, w0.y + 6 * s), ImVec2(w1.x - 22 * s, w1.y - 6 * s),
                        Rgb(*PartColour(*this, row)));
      const float tx = w1.x - 12 * s, ty = (w0.y + w1.y) / 2;
      dl->AddTriangleFilled(ImVec2(tx - 4 * s, ty - 2 * s), ImVec2(tx + 4 * s, ty - 2 * s), ImVec2(tx, ty + 3 * s),
                            0xFFFFB68F);
    }
  }

  // 8. Tab panel.
  const ImVec2 tab0(48 * s, H - 416 * s), tab1(W - 48 * s, H - 120 * s);
  {
    Panel(dl, tab0, tab1);
    float x = tab0.x;
    for (int i = 0; i < 4; ++i) {
      const float tw = wiz::kTabWidth[i] * s;
      char id[8];
      std::snprintf(id, sizeof id, "tb%d", i);
      bool hov = false;
      // Set before the contents are drawn, so the new tab shows in the same frame.
      if (Hit(id, ImVec2(x, tab0.y), ImVec2(tw, 46 * s), &hov)) tab = i;
      T(dl, true, 12 * s, x + tw / 2, tab0.y + 16 * s,
        tab == i ? 0xFFFFFFFF
        : hov    ? 0xFFEED9CF
                 : 0xFFB8937F,
        wiz::tn[i], 1, 1.8f * s);
      if (tab == i)
        dl->AddRectFilled(ImVec2(x + 10 * s, tab0.y + 44 * s), ImVec2(x + tw - 10 * s, tab0.y + 46 * s), 0xFF5AB7E9);
      x += tw;
    }
    dl->AddLine(ImVec2(tab0.x, tab0.y + 46 * s), ImVec2(tab1.x, tab0.y + 46 * s), 0x33E6A078);

    const float cx0 = 74 * s, cx1 = tab1.x - 26 * s, cy0 = tab0.y + 64 * s, cy1 = tab1.y - 18 * s;
    const float cw = cx1 - cx0, ch = cy1 - cy0;
    // A negative NextRoll means that no attribute is left to roll; the later steps in all tabs
    // hang on this.
    const bool allRolled = NextRoll() < 0;
    char buf[160];
    if (tab == 0) {
      const float colW = (0.58f * cw - 30 * s) / 2, th = 32 * s, pitch = 38 * s;
      // Attributes can be picked for a bonus die only between the last roll and the start of the
      // career.
      const bool pick = allRolled && !careerStarted;
      for (int i = 0; i < 7; ++i) {
        // Four attributes go in the left column and three in the right: i = 5 lands in the second
        // column, second row.
        const ImVec2 t0(cx0 + (i < 4 ? 0 : colW + 30 * s), cy0 + (i % 4) * pitch), t1(t0.x + colW, t0.y + th);
        std::snprintf(buf, sizeof buf, "at%d", i);
        if (!pick) ImGui::BeginDisabled();
        if (Hit(buf, t0, ImVec2(colW, th)) && pick) attrSel = i;
        if (!pick) ImGui::EndDisabled();
        if (attrSel == i) {
          dl->AddRectFilled(t0, t1, 0x145AB7E9);
          dl->AddRectFilled(t0, ImVec2(t0.x + 3 * s, t1.y), 0xFF5AB7E9);
        }
        dl->AddLine(ImVec2(t0.x, t1.y + 3 * s), ImVec2(t1.x, t1.y + 3 * s), 0x19E6A078);
        const float my = (t0.y + t1.y) / 2;
        T(dl, true, 12 * s, t0.x + 12 * s, my - 8 * s, 0xFFEED9CF, wiz::ab[i], 0, 1.5f * s);
        const float b0 = t0.x + 130 * s, b1 = t1.x - 96 * s;
        // Until the career starts the rolled values count; after that attr holds the ones that
        // change.
        const double value = careerStarted ? attr[i] : rolled[i];
        if (b1 > b0) {
          dl->AddRectFilled(ImVec2(b0, my - 4 * s), ImVec2(b1, my + 4 * s), 0x26E6A078);
          if (hasRoll[i]) {
            // The bar covers 0 to 100; the clamp keeps a value outside that range from overrunning
            // it, while the number beside it shows the real value.
            const float f = static_cast<float>(std::clamp(value, 0.0, 100.0) / 100);
            dl->AddRectFilledMultiColor(ImVec2(b0, my - 4 * s), ImVec2(b0 + (b1 - b0) * f, my + 4 * s), 0xFFE07D3D,
                                        0xFFF5B070, 0xFFF5B070, 0xFFE07D3D);
          }
        }
        std::snprintf(buf, sizeof buf, "%+d", Race().mod[i]);
        T(dl, false, 11 * s, t1.x - 84 * s, my - 7 * s, 0xFFB8937F, buf);
        if (hasRoll[i]) {
          std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(value)));
          T(dl, true, 14 * s, t1.x - 8 * s, my - 10 * s, 0xFFFFFFFF, buf, 2);
        }
      }
      const float edge = cx0 + 0.58f * cw + 40 * s, dy = cy0 + 34 * s;
      // Draws two dice side by side; the count is written on the left one, whose centre is at edge
      // + 30.
      for (float dx : {92 * s, 30 * s}) {
        const ImVec2 c(edge + dx, dy);
        const ImVec2 q[4] = {{c.x, c.y - 30 * s}, {c.x + 30 * s, c.y}, {c.x, c.y + 30 * s}, {c.x - 30 * s, c.y}};
        dl->AddQuadFilled(q[0], q[1], q[2], q[3], 0xFF3A2014);
        dl->AddQuad(q[0], q[1], q[2], q[3], 0xFF5AB7E9, 1.5f * s);
        dl->AddLine(q[3], q[0], 0xFFF5C970, 2 * s);
      }
      int toRoll = 0;
      for (bool r : hasRoll) toRoll += !r;
      std::snprintf(buf, sizeof buf, "%d", allRolled ? bonusDice : toRoll);
      T(dl, true, 18 * s, edge + 30 * s, dy - 14 * s, 0xFFFFFFFF, buf, 1);
      T(dl, true, 11 * s, edge, dy + 40 * s, 0xFFB8937F, allRolled ? "BONUS DICE LEFT" : "ROLLS LEFT", 0, 1.5f * s);
      // One button serves two phases. During the attribute rolls it needs only a first name;
      // afterwards it needs a bonus die, a selected attribute and a career not yet begun.
      const bool canRoll = allRolled ? !careerStarted && bonusDice > 0 && attrSel >= 0 && attrSel < 7 : first[0] != 0;
      if (Button("roll", ImVec2(edge, cy0 + 100 * s), ImVec2(200 * s, 48 * s), "ROLL", true, canRoll, s)) {
        if (allRolled)
          BonusDie();
        else
          RollNext();
      }
      if (!message.empty()) T(dl, false, 12 * s, edge, cy0 + 158 * s, 0xFFEED9CF, message);
      const char* hint = !first[0]    ? "Enter a name first."
                         : !allRolled ? "Roll once for each attribute."
                                      : "Click an attribute to pick it for the next roll.";
      T(dl, false, 12 * s, cx0, cy1 - 16 * s, 0xFFB8937F, hint);
    } else if (tab == 1) {
      // Keeps attr in step with the rolled values, which bonus dice may still change. Once the
      // career has started the copy must stop, or it would wipe out what the years did to attr.
      if (!careerStarted)
        for (int i = 0; i < 7; ++i) attr[i] = rolled[i];
      const float colW = (cw - 280 * s) / 2, y0 = cy0 + 22 * s, y1 = y0 + 84 * s;
      // Both boxes merely show the body's homeworld through the override text; the list is empty
      // and the result unused.
      const std::vector<std::string> homeList;
      DropDown("home", ImVec2(cx0, y0), ImVec2(colW, 40 * s), "HOMEWORLD", true, homeList, -1, true, wiz::home[body],
               s);
      DropDown("resid", ImVec2(cx0 + colW + 30 * s, y0), ImVec2(colW, 40 * s), "RESIDING ON", true, homeList, -1, true,
               wiz::home[body], s);
      std::vector<std::string> offered;
      std::vector<int> rows;
      for (int p = 0; p < 19; ++p) {
        // A path is offered if at least one of its choices is available; the loop stops at the
        // first that is.
        bool ok = PathAvailable(p, 0, nullptr);
        for (int c = 1; !ok && c < kPaths[p].choices; ++c) ok = PathAvailable(p, c, nullptr);
        if (ok) {
          offered.push_back(kPaths[p].name);
          // Maps a position in the shortened list back to the path number: with paths 0, 3 and 7
          // offered, position 1 means path 3.
          rows.push_back(p);
        }
      }
      const bool occOn = allRolled && !careerOver && age < 30;
      // If the current path is no longer offered, find returns the end and cur equals the list
      // size, which the call below turns into -1 and the box into "Choose...".
      const int cur = static_cast<int>(std::find(rows.begin(), rows.end(), path) - rows.begin());
      const int picked = DropDown("occ", ImVec2(cx0, y1), ImVec2(colW, 40 * s), "OCCUPATION", true, offered,
                                  cur < static_cast<int>(rows.size()) ? cur : -1, occOn, nullptr, s);
      if (picked >= 0) {
        path = rows[picked];
        // The old choice number belongs to the previous path's list and may not exist in the new
        // one.
        major = 0;
      }
      if (path >= 0 && path < 19 && HasChoices(path)) {
        std::vector<std::string> choices(kPaths[path].choice, kPaths[path].choice + kPaths[path].choices);
        const int m = DropDown("maj", ImVec2(cx0 + colW + 30 * s, y1), ImVec2(colW, 40 * s), "MAJORING IN", true,
                               choices, major, occOn, nullptr, s);
        if (m >= 0) major = m;
      }
      // Computed after both drop-downs, so the check and the button below already use this frame's
      // picks.
      const int m = path >= 0 && path < 19 && HasChoices(path) ? major : 0;
      std::string reason;
      const bool possible = PathAvailable(path, m, &reason);
      if (Button("year", ImVec2(cx1 - 200 * s, y0), ImVec2(200 * s, 48 * s), "NEXT YEAR", true, occOn && possible, s)) {
        DoYear();
        // The limit is tested right after the year, so the career closes in the same frame that
        // age reaches 30.
        if (age >= 30) careerOver = true;
      }
      if (Button("fin", ImVec2(cx1 - 200 * s, y0 + 60 * s), ImVec2(200 * s, 40 * s), "FINISH", false,
                 allRolled && !careerOver, s)) {
        Finish();
        // Leads on to the skills tab; the rest of this one is still drawn in this frame.
        tab = 2;
      }
      T(dl, false, 12 * s, cx1 - 200 * s, y0 + 112 * s, 0xFFB8937F, "Max 4 years each, until 30.");
      std::snprintf(buf, sizeof buf, "Age %d", age);
      T(dl, true, 13 * s, cx1 - 200 * s, y0 + 134 * s, 0xFFFFFFFF, buf);
      std::string status;
      // The most urgent message wins: missing rolls, then why the chosen year is impossible, then
      // the report of the last year.
      if (!allRolled)
        status = "Roll your attributes first.";
      else if (!possible)
        status = "Not possible: " + reason;
      else if (!years.empty())
        status = "Last year: " + years.back().text;
      if (!status.empty()) {
        // Reasons and year reports vary in length, so they are cut at the panel's edge.
        dl->PushClipRect(ImVec2(cx0, cy0), ImVec2(cx1, cy1), true);
        T(dl, false, 13 * s, cx0, y1 + 62 * s, 0xFFEED9CF, status);
        dl->PopClipRect();
      }
    } else if (tab == 2) {
      // Runs in each frame this tab is shown, so InitSkills has to tolerate repeated calls.
      if (allRolled) InitSkills();
      // Asked for only once the career is over, and only while schoolBonusGiven is still false.
      if (careerOver && !schoolBonusGiven) SchoolBonus();
      // Three columns of 13 rows take 80% of the width, 39 places for 38 skills; i = 27 lands in
      // the third column, second row. The rest is left for the dice.
      const float colW = 0.8f * cw / 3, rowH = ch / 13;
      for (int i = 0; i < 38; ++i) {
        const ImVec2 t0(cx0 + (i / 13) * colW, cy0 + (i % 13) * rowH), t1(t0.x + colW - 8 * s, t0.y + rowH - 1);
        std::snprintf(buf, sizeof buf, "sk%d", i);
        if (!careerOver) ImGui::BeginDisabled();
        if (Hit(buf, t0, ImVec2(colW - 8 * s, rowH - 1)) && careerOver) skillSel = i;
        if (!careerOver) ImGui::EndDisabled();
        if (careerOver && skillSel == i) {
          dl->AddRectFilled(t0, t1, 0x195AB7E9);
          dl->AddRectFilled(t0, ImVec2(t0.x + 3 * s, t1.y), 0xFF5AB7E9);
        }
        const float ty = t0.y + rowH / 2 - 7.5f * s;
        // Long names stop 44 units before the right edge, where the value is written.
        dl->PushClipRect(t0, ImVec2(t1.x - 44 * s, t1.y), true);
        T(dl, false, 10.5f * s, t0.x + 8 * s, ty, 0xFFEED9CF, kSkillNames[i]);
        dl->PopClipRect();
        if (skillsReady) {
          std::snprintf(buf, sizeof buf, "%.1f", skill[i]);
          T(dl, true, 10.5f * s, t1.x - 4 * s, ty, 0xFFFFFFFF, buf, 2);
        }
      }
      const float ex = cx0 + 0.8f * cw + 30 * s;
      const ImVec2 c(ex + 40 * s, cy0 + 34 * s);
      dl->AddRectFilled(ImVec2(c.x - 30 * s, c.y - 30 * s), ImVec2(c.x + 30 * s, c.y + 30 * s), 0xFF3A2014, 6 * s);
      dl->AddRect(ImVec2(c.x - 30 * s, c.y - 30 * s), ImVec2(c.x + 30 * s, c.y + 30 * s), 0xFF5AB7E9, 6 * s, 0,
                  1.5f * s);
      std::snprintf(buf, sizeof buf, "%d", skillDice);
      T(dl, true, 30 * s, c.x, c.y - 22 * s, 0xFFFFFFFF, buf, 1);
      T(dl, true, 10.5f * s, ex, c.y + 40 * s, 0xFFB8937F, "SKILL BONUS DICE", 0, 1.5f * s);
      // The range of skillSel is tested before it is used as an index, so the order of the
      // conditions matters. From a value of 80 up, a skill takes no more dice.
      const bool canRoll = careerOver && skillDice > 0 && skillSel >= 0 && skillSel < 38 && skill[skillSel] < 80;
      // The button narrows when less than 200 units are left beside the list.
      if (Button("sroll", ImVec2(ex, cy0 + 92 * s), ImVec2(std::min(200 * s, cx1 - ex), 44 * s), "ROLL", true, canRoll,
                 s))
        SkillDie();
      if (careerOver) {
        T(dl, false, 12 * s, ex, cy0 + 150 * s, 0xFF5AB7E9,
          skillDice > 0 ? "Click a skill, then Roll." : "All skill dice spent.");
      } else {
        T(dl, false, 12 * s, ex, cy0 + 150 * s, 0xFF5AB7E9, "Finish your career first");
        T(dl, false, 12 * s, ex, cy0 + 168 * s, 0xFF5AB7E9, "(Origin & Career tab).");
      }
    } else if (tab == 3) {
      T(dl, false, 13 * s, cx0, cy0, 0xFFEED9CF, "Pick a colour for each part. The character updates as you go.");
      for (int i = 0; i < 5; ++i) {
        const ImVec2 b0(cx0 + i * 166 * s, cy0 + 40 * s);
        std::snprintf(buf, sizeof buf, "co%d", i);
        // The loop index is the part number used by PartColour, wiz::cn and the palette. Unlike
        // the swatches in the appearance box, this click does not toggle.
        if (Button(buf, b0, ImVec2(150 * s, 50 * s), "", false, true, s)) colourPart = i;
        dl->AddRectFilled(ImVec2(b0.x + 10 * s, b0.y + 10 * s), ImVec2(b0.x + 40 * s, b0.y + 40 * s),
                          Rgb(*PartColour(*this, i)));
        dl->AddRect(ImVec2(b0.x + 10 * s, b0.y + 10 * s), ImVec2(b0.x + 40 * s, b0.y + 40 * s), 0x7F000000);
        T(dl, true, 13 * s, b0.x + 52 * s, b0.y + 15 * s, 0xFFFFE0CF, wiz::cn[i], 0, 1.5f * s);
      }
    }
  }

  // 9. Bottom buttons.
  {
    // Centres the pair of buttons: 130 + 16 + 320 = 466 units, half of which is 233.
    const float gx = W / 2 - 233 * s, cy = H - 60 * s;
    if (Button("cancel", ImVec2(gx, cy - 25 * s), ImVec2(130 * s, 50 * s), "CANCEL", false, true, s)) closing = true;
    // A finished career is not required: a first name, all attributes rolled and fewer than 20
    // existing characters are enough.
    const bool can = first[0] && NextRoll() < 0 && characters < 20;
    if (Button("create", ImVec2(gx + 146 * s, cy - 28 * s), ImVec2(320 * s, 56 * s), "CREATE CHARACTER", true, can,
               s)) {
      // The skills tab may never have been opened, so the skills are set up here before Build uses
      // the character.
      InitSkills();
      Build(base, out);
      created = closing = true;
    }
  }

  // 10. Palette.
  if (colourPart >= 0 && colourPart < 5) {
    const ImVec2 size(400 * s, 284 * s);
    // Centres the palette over the tab panel. As a child window it lies above the parent's
    // painting and takes the mouse from the buttons beneath it.
    ImGui::SetCursorScreenPos(ImVec2((tab0.x + tab1.x - size.x) / 2, tab0.y + (tab1.y - tab0.y - size.y) / 2));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(0xF920100A));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::BeginChild("pal", size, ImGuiChildFlags_None, ImGuiWindowFlags_NoScrollbar)) {
      ImDrawList* pl = ImGui::GetWindowDrawList();
      const ImVec2 o = ImGui::GetWindowPos();
      pl->AddRect(o, ImVec2(o.x + size.x, o.y + size.y), 0x72F0AF8C);
      T(pl, true, 13 * s, o.x + 20 * s, o.y + 16 * s, 0xFFFFE0CF, std::string(wiz::cn[colourPart]) + " COLOUR", 0,
        1.5f * s);
      const std::vector<std::uint32_t> colours = wiz::Palette(colourPart, body);
      std::uint32_t* target = PartColour(*this, colourPart);
      for (int i = 0; i < static_cast<int>(colours.size()); ++i) {
        // Twelve colours to a row, 30 units apart. The largest palette, 60 colours, ends at 46 + 5
        // * 30 = 196, above the DONE button at 236.
        const ImVec2 q0(o.x + 20 * s + (i % 12) * 30 * s, o.y + 46 * s + (i / 12) * 30 * s);
        const ImVec2 q1(q0.x + 26 * s, q0.y + 26 * s);
        // All swatches share the id "c", so the index has to tell them apart.
        ImGui::PushID(i);
        bool hov = false;
        // Written before the frames are drawn, so the white border moves to the new colour at
        // once. A colour that occurs twice in the palette is marked in both places.
        if (Hit("c", q0, ImVec2(26 * s, 26 * s), &hov)) *target = colours[i];
        ImGui::PopID();
        pl->AddRectFilled(q0, q1, Rgb(colours[i]));
        if (colours[i] == *target)
          pl->AddRect(q0, q1, 0xFFFFFFFF, 0, 0, 2 * s);
        else if (hov)
          pl->AddRect(q0, q1, 0xFFFFFFFF, 0, 0, 1 * s);
        else
          pl->AddRect(q0, q1, 0x7F000000);
      }
      const ImVec2 d0(o.x + size.x - 120 * s, o.y + size.y - 48 * s), d1(d0.x + 100 * s, d0.y + 34 * s);
      // Cleared only after its last use as an index in this frame; the palette is gone from the
      // next frame on.
      if (Hit("close", d0, ImVec2(100 * s, 34 * s))) colourPart = -1;
      pl->AddRectFilled(d0, d1, 0xFF3A2014);
      pl->AddRect(d0, d1, 0x72F0AF8C);
      T(pl, true, 12 * s, (d0.x + d1.x) / 2, d0.y + 8 * s, 0xFFFFE0CF, "DONE", 1, 2 * s);
    }
    // ImGui requires EndChild whatever BeginChild returned, so it stands outside the condition.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
  }

  // 11. End of the frame.
  ImGui::End();
  // Cancelling and creating both end here. Reset waits until the window is finished and Build has
  // filled out, because the sections above still read the wizard's state.
  if (closing) {
    if (open) *open = false;
    Reset();
  }
  return created;
}

}  // namespace ui
