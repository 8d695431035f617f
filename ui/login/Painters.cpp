// Fonts and small painters of the login screens and the wizard.
#include "ui/login/Painters.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Fonts.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/login/LoginScreen.h"

namespace ui {

// AddFonts assigns these handles, while the fonts themselves belong to ImGui's atlas, so nothing
// here frees them. Painters in this file fall back to ImGui's current font when the handle they
// want is null.
ImFont* gSegoe = nullptr;
ImFont* gSegoeB = nullptr;
ImFont* gCrawl = nullptr;
ImFont* gTitle = nullptr;
ImFont* gHead = nullptr;
ImFont* gBody = nullptr;
ImFont* gSmall = nullptr;
// Not owned here. KitBack dereferences it every time it is set, so it must be null or point to a
// live screen.
LoginScreen* gLogin = nullptr;

// Inclusive first and last pairs closed by a 0. ImGui keeps the pointer instead of copying the
// range, so the array has to outlive the atlas. Lower-case letters start at 0x61, outside the
// range, so title text must be upper case.
const ImWchar titleRange[3] = {0x20, 0x5A, 0};

namespace {

// Adds a font file to the atlas when it opens and parses; null otherwise (the atlas stays buildable).
ImFont* AddChecked(ImGuiIO& io, const std::string& path, float size, const ImFontConfig* cfg, const ImWchar* ranges) {
  std::vector<unsigned char> data;
  if (path.empty() || plat::ReadFontFile(path, &data) != plat::FontFile::Ok) return nullptr;
  // A font is atlas-owned by default and is released with ImGui's own allocator, so the block must
  // come from IM_ALLOC. The vector's storage would not do, because it is gone when this function
  // returns.
  void* copy = IM_ALLOC(data.size());  // the atlas owns and frees it
  std::memcpy(copy, data.data(), data.size());
  return io.Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(data.size()), size, cfg, ranges);
}

ImFont* SystemFont(ImGuiIO& io, const char* windowsPath, float size) {
  return AddChecked(io, plat::SystemFont(windowsPath), size, nullptr, nullptr);
}

// The path is joined without a separator, so root must end in "/". The local config may go out of
// scope after the call, as ImGui copies it.
ImFont* DataFont(ImGuiIO& io, const std::string& root, const char* name, float size, const ImWchar* ranges) {
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  cfg.OversampleV = 1;
  return AddChecked(io, root + "fonts/" + name, size, &cfg, ranges);
}

}  // namespace

// Checks only the shape of the sequence, not whether the code point is valid. For a non-empty rest
// the result is at least 1, which is what lets the loops in Txt and Label reach their end on
// malformed text.
std::size_t CodePointLen(const char* s, std::size_t left) {
  if (left == 0) return 0;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  // The high bits of the lead byte give the length: 0xC3 gives 2 and 0xE2 gives 3. A continuation
  // byte such as 0xA9 in first place matches no pattern and gives 1.
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  if (n > left) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  return n;
}

std::string FirstLetter(const std::string& text) {
  std::string out = text.substr(0, CodePointLen(text.data(), text.size()));
  // The size test keeps multi-byte letters as they are, since changing one byte of a sequence
  // would corrupt it.
  if (out.size() == 1 && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// "ann" and "bo" give "AB", an empty first name with "bo" gives "?B", and an empty last name adds
// nothing.
std::string Initials(const std::string& first, const std::string& last) {
  return (first.empty() ? std::string("?") : FirstLetter(first)) + FirstLetter(last);
}

// ---------------------------------------------------------------------------------------------------------------
// Fonts

void LoginScreen::AddFonts(ImGuiIO& io, const std::string& root, float scale) {
  gSegoe = SystemFont(io, "C:/Windows/Fonts/segoeui.ttf", 22 * scale);
  gSegoeB = SystemFont(io, "C:/Windows/Fonts/seguisb.ttf", 30 * scale);
  // The crawl font has a fixed pixel size, independent of scale, with a second face tried when the
  // first does not load.
  gCrawl = SystemFont(io, "C:/Windows/Fonts/FRADM.TTF", 72);
  if (!gCrawl) gCrawl = SystemFont(io, "C:/Windows/Fonts/ariblk.ttf", 64);
  // The cap bounds the atlas space the large title glyphs take: scale 1.5 gives 180 pixels, while
  // scale 2 would give 240 and is held at 220.
  const float title = 120 * scale < 220 ? 120 * scale : 220;
  gTitle = DataFont(io, root, "Antonio-Bold.ttf", title, titleRange);
  gHead = DataFont(io, root, "Rajdhani-Bold.ttf", 24 * scale, nullptr);
  gBody = DataFont(io, root, "Rajdhani-SemiBold.ttf", 19 * scale, nullptr);
  gSmall = DataFont(io, root, "Rajdhani-SemiBold.ttf", 14 * scale, nullptr);
}

ImFont* LoginScreen::HudFont() { return gHead; }

ImFont* LoginScreen::KitFont(bool bold) { return bold ? gSegoeB : gSegoe; }

void LoginScreen::KitTxt(ImDrawList* dl, bool bold, float size, float x, float y, unsigned col, const std::string& text,
                         int align, float spacing) {
  Txt(dl, bold, size, x, y, col, text, align, spacing);
}

void LoginScreen::KitBack(ImDrawList* dl, float W, float H) {
  // The character select picture wins over the login background. With a screen registered but
  // neither picture loaded, Cover still paints black, so the flat fill below is for the case
  // without a screen.
  if (gLogin) {
    if (gLogin->selectTex)
      Cover(dl, gLogin->selectTex, gLogin->selectW, gLogin->selectH, W, H);
    else
      Cover(dl, gLogin->bgTex, gLogin->bgW, gLogin->bgH, W, H);
    return;
  }
  // ImGui packs colours as alpha, blue, green, red, so this is a very dark blue: red 4, green 7,
  // blue 14.
  dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), 0xFF0E0704);
}

// ---------------------------------------------------------------------------------------------------------------
// Painters

void Txt(ImDrawList* dl, bool bold, float size, float x, float y, unsigned col, const std::string& text, int align,
         float spacing) {
  ImFont* f = bold ? gSegoeB : gSegoe;
  if (!f) f = ImGui::GetFont();
  const float px = size * 1.25f;
  const char* p = text.data();
  const char* end = p + text.size();
  float w = 0;
  // The width is needed before drawing because alignment moves the start. It is summed per code
  // point with the same steps as the drawing loop below, so both agree. Zero or negative spacing
  // takes the plain path.
  if (spacing > 0) {
    for (const char* c = p; c < end;) {
      const std::size_t n = CodePointLen(c, static_cast<std::size_t>(end - c));
      w += f->CalcTextSizeA(px, FLT_MAX, 0.0f, c, c + n).x + spacing;
      c += n;
    }
    // Spacing goes between letters, not after the last one: three letters at spacing 2 add 4, not
    // 6. Without this, centred and right-aligned text would sit too far left.
    if (!text.empty()) w -= spacing;
  } else {
    w = f->CalcTextSizeA(px, FLT_MAX, 0.0f, p, end).x;
  }
  if (align == 2)
    x -= w;
  else if (align == 1)
    x -= w * 0.5f;
  // Lifts the text by 12% of its pixel height: size 16 becomes 20 pixels and moves up by 2.4.
  y -= 0.12f * px;
  if (spacing > 0) {
    for (const char* c = p; c < end;) {
      const std::size_t n = CodePointLen(c, static_cast<std::size_t>(end - c));
      ui::DrawText(dl, f, px, ImVec2(x, y), col, c, c + n);
      x += f->CalcTextSizeA(px, FLT_MAX, 0.0f, c, c + n).x + spacing;
      c += n;
    }
  } else {
    ui::DrawText(dl, f, px, ImVec2(x, y), col, p, end);
  }
}

void Cover(ImDrawList* dl, unsigned tex, int texW, int texH, float W, float H) {
  dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), 0xFF000000);
  // The black fill is already down, so a missing picture or device leaves a black screen. The size
  // checks also keep the divisions below from dividing by zero.
  if (tex == 0 || texW < 1 || texH < 1 || W <= 0 || H <= 0 || !rhi::g) return;
  const float a = W / H, b = static_cast<float>(texW) / static_cast<float>(texH);
  // Half extents of the visible texture part around its centre; the longer side is cropped. A
  // square picture in a 1600 x 900 window has b = 1 and a = 1.78, so hv = 0.28 and v runs from
  // about 0.22 to 0.78 at full width.
  float hu = 0.5f, hv = 0.5f;
  if (b < a)
    hv = 0.5f * b / a;
  else
    hu = 0.5f * a / b;
  const ImTextureID id = static_cast<ImTextureID>(rhi::g->NativeTexture(tex));
  dl->AddImage(id, ImVec2(0, 0), ImVec2(W, H), ImVec2(0.5f - hu, 0.5f - hv), ImVec2(0.5f + hu, 0.5f + hv));
}

bool MetalButton(const char* label, ImVec2 p0, ImVec2 p1, unsigned textCol, float u, bool enabled) {
  const float h = p1.y - p0.y, m = 1.5f * u;
  ImGui::SetCursorScreenPos(p0);
  if (!enabled) ImGui::BeginDisabled();
  // ImGui handles the click while everything visible is painted by hand afterwards. The label
  // doubles as the item's ID, so it must be unique in the window, and ImGui asserts on a zero
  // width or height.
  const bool clicked = ImGui::InvisibleButton(label, ImVec2(p1.x - p0.x, h));
  // Both queries refer to the last submitted item, so they must follow the button directly. A
  // disabled item does not report hover, which keeps its lamp dim.
  const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
  if (!enabled) ImGui::EndDisabled();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Paint order matters from here on, since each shape covers the earlier ones: body, bevel edges,
  // lamp, dark label window, green side clips, text.
  dl->AddRectFilledMultiColor(p0, p1, 0xFF969696, 0xFF787878, 0xFF3C3C3C, 0xFF505050);
  dl->AddRectFilled(p0, ImVec2(p1.x, p0.y + m), 0xFFF5F5F5);
  dl->AddRectFilled(p0, ImVec2(p0.x + m, p1.y), 0xFFF5F5F5);
  dl->AddRectFilled(ImVec2(p0.x, p1.y - m), p1, 0xFFBEBEBE);
  dl->AddRectFilled(ImVec2(p1.x - m, p0.y), p1, 0xFFBEBEBE);
  const ImVec2 lamp(p0.x + 0.4f * h, p0.y + 0.5f * h);
  dl->AddCircleFilled(lamp, 0.23f * h, 0xFF3E403C, 20);
  dl->AddCircleFilled(lamp, 0.15f * h, hovered ? 0xFF50FF3C : 0xFF50963C, 20);
  dl->AddCircleFilled(ImVec2(lamp.x, lamp.y + 0.03f * h), 0.06f * h, 0xFFC8FFBE, 12);
  const ImVec2 w0(p0.x + 0.78f * h, p0.y + 0.17f * h), w1(p1.x - 0.17f * h, p1.y - 0.22f * h);
  dl->AddRectFilled(w0, w1, held ? 0xFF221E1A : 0xFF000000);
  dl->AddRectFilled(w0, ImVec2(w1.x, w0.y + u), 0xFF282828);
  dl->AddRectFilled(w0, ImVec2(w0.x + u, w1.y), 0xFF282828);
  dl->AddRectFilled(ImVec2(w0.x, w1.y - u), w1, 0xFF969696);
  dl->AddRectFilled(ImVec2(w1.x - u, w0.y), w1, 0xFF969696);
  const float y0 = p0.y + 0.36f * h, y1 = p0.y + 0.62f * h;
  dl->AddRectFilled(ImVec2(w0.x - 2 * u, y0), ImVec2(w0.x + 2 * u, y1), 0xFF50BE32);
  dl->AddRectFilled(ImVec2(w1.x - 2 * u, y0), ImVec2(w1.x + 2 * u, y1), 0xFF50BE32);
  ImFont* f = gHead ? gHead : ImGui::GetFont();
  const float px = 0.46f * h;
  // Text from "##" on is part of the ID but is not shown: "Enter##3" draws "Enter", so several
  // buttons can carry the same caption.
  const char* end = std::strstr(label, "##");
  if (!end) end = label + std::strlen(label);
  const ImVec2 ts = f->CalcTextSizeA(px, FLT_MAX, 0.0f, label, end);
  const ImVec2 at((w0.x + w1.x - ts.x) * 0.5f, (w0.y + w1.y - ts.y) * 0.5f);
  ui::DrawText(dl, f, px, at, enabled ? textCol : 0xFF464646, label, end);
  return clicked && enabled;
}

// Matches by substring on a lower-cased copy, so "Rogue Traders" finds "rogue"; the first match
// wins, and an unknown or empty name gets the blue at the end. The result is red-first without
// alpha, so it has to be repacked before it goes to a draw list.
unsigned FacColour(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  if (has("klinsha")) return 0xE0534A;
  if (has("therat")) return 0xB58CFF;
  if (has("tikopai")) return 0x2FD3C2;
  if (has("independ") || has("rogue")) return 0xE9B75A;
  return 0x5AA2FF;
}

void Label(const char* text, float s) {
  ImFont* font = gSmall ? gSmall : ImGui::GetFont();
  const float f = gSmall ? FontPx(gSmall) : ImGui::GetFontSize();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 col = ImGui::GetColorU32(kMuted);
  const char* end = text + std::strlen(text);
  for (const char* c = text; c < end;) {
    const std::size_t n = CodePointLen(c, static_cast<std::size_t>(end - c));
    ui::DrawText(dl, font, f, at, col, c, c + n);
    at.x += font->CalcTextSizeA(f, FLT_MAX, 0.0f, c, c + n).x + 1.6f * s;
    c += n;
  }
  // The letters go straight to the draw list, which does not move the layout cursor. This item
  // reserves the line's height plus s; its width of 1 keeps a long label from widening the layout.
  ImGui::Dummy(ImVec2(1, s + f));
}

bool BigButton(const char* label, float w, float h, bool primary, bool enabled) {
  ImGui::PushStyleColor(ImGuiCol_Button, primary ? kPrim : kSec);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, primary ? kPrimHi : kSecHi);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, primary ? kPrimAct : kSecAct);
  // Kept in one variable so that the font push and pop below stay paired. Without the heading
  // font, or for a secondary button, the current font is used.
  const bool head = primary && gHead;
  if (head) PushFontAt(gHead);
  ImGui::BeginDisabled(!enabled);
  const bool clicked = ImGui::Button(label, ImVec2(w, h));
  ImGui::EndDisabled();
  if (head) ImGui::PopFont();
  ImGui::PopStyleColor(3);
  return clicked && enabled;
}

}  // namespace ui
