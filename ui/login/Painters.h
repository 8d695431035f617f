#pragma once
// Fonts, colours and small painters shared by the login screens and the wizard (inside ui/login).
#include <cstddef>
#include <string>

#include "imgui.h"

namespace ui {

// Font handles filled by LoginScreen::AddFonts; null when the font could not be loaded.
extern ImFont* gSegoe;   // wizard text
extern ImFont* gSegoeB;  // wizard bold text
extern ImFont* gCrawl;   // story crawl
extern ImFont* gTitle;   // title logo, glyphs 0x20 to 0x5A
extern ImFont* gHead;    // headings, names, big primary buttons; the HUD font
extern ImFont* gBody;    // panel body text
extern ImFont* gSmall;   // labels, footer

// Glyphs of the title font: space to "Z".
extern const ImWchar titleRange[3];

// Colours of the modern panel.
inline constexpr ImVec4 kGlass(0.03f, 0.055f, 0.115f, 0.82f);
inline constexpr ImVec4 kBorder(0.36f, 0.56f, 1.0f, 0.38f);
inline constexpr ImVec4 kField(0.055f, 0.09f, 0.17f, 0.95f);
inline constexpr ImVec4 kFieldHi(0.08f, 0.13f, 0.24f, 1.0f);
inline constexpr ImVec4 kFieldAct(0.10f, 0.16f, 0.30f, 1.0f);
inline constexpr ImVec4 kText(0.90f, 0.94f, 1.0f, 1.0f);
inline constexpr ImVec4 kMuted(0.56f, 0.66f, 0.84f, 1.0f);
inline constexpr ImVec4 kOk(0.50f, 0.95f, 0.70f, 1.0f);
inline constexpr ImVec4 kError(1.0f, 0.56f, 0.40f, 1.0f);
inline constexpr ImVec4 kPrim(0.20f, 0.42f, 0.92f, 1.0f);
inline constexpr ImVec4 kPrimHi(0.29f, 0.53f, 1.0f, 1.0f);
inline constexpr ImVec4 kPrimAct(0.15f, 0.33f, 0.78f, 1.0f);
inline constexpr ImVec4 kSec(0.10f, 0.15f, 0.27f, 1.0f);
inline constexpr ImVec4 kSecHi(0.15f, 0.23f, 0.40f, 1.0f);
inline constexpr ImVec4 kSecAct(0.12f, 0.18f, 0.33f, 1.0f);

// The size a font was added at.
inline float FontPx(const ImFont* f) {
#if IMGUI_VERSION_NUM >= 19200
  return f->LegacySize;
#else
  return f->FontSize;
#endif
}

// Pushes a font at the size it was added at.
inline void PushFontAt(ImFont* f) {
#if IMGUI_VERSION_NUM >= 19200
  ImGui::PushFont(f, f->LegacySize);
#else
  ImGui::PushFont(f);
#endif
}

// Bytes of the UTF-8 code point starting at s (at most left; a stray byte counts alone).
std::size_t CodePointLen(const char* s, std::size_t left);
// The first code point of text, ASCII letters upper-cased; empty for an empty text.
std::string FirstLetter(const std::string& text);
// The initials of a character row: first letters of the two names, "?" for an empty first name.
std::string Initials(const std::string& first, const std::string& last);

// The panel's field label: letter-spaced small text, then a spacer.
void Label(const char* text, float s);
// A w x h button in the primary or secondary colours; true when clicked and enabled.
bool BigButton(const char* label, float w, float h, bool primary, bool enabled);

}  // namespace ui
