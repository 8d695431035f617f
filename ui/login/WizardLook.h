#pragma once
// Tables and rules of the character wizard screen that do not draw: the screen scale, the option lists, the colour
// palettes, the status line and the preview file of a body.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class CharWizard;

namespace wiz {

inline constexpr const char* tn[4] = {"ATTRIBUTES", "ORIGIN & CAREER", "SKILLS", "COLOURS"};
inline constexpr float kTabWidth[4] = {170, 210, 120, 140};
inline constexpr const char* ab[7] = {"STR", "INT", "AGI", "WIL", "CON", "CHA", "PSI"};
inline constexpr const char* lb[5] = {"FACE", "HAIR", "SHIRT", "PANTS", "SHOES"};
inline constexpr const char* cn[5] = {"SKIN", "HAIR", "SHIRT", "PANTS", "SHOES"};
// Preview model, homeworld and platform tint (0xRRGGBB) by body index.
inline constexpr const char* mdl[11] = {"terran", "terran", "terran", "terran", "terran", "terran",
                                        "tokavi", "vael",   "terran", "zhorun", "tikopai"};
inline constexpr const char* home[11] = {"Terra", "Rylat", "Zizir", "Therat Prime", "Klinshay", "Terra",
                                         "Terra", "Terra", "Terra", "Terra",        "Terra"};
inline constexpr std::uint32_t kTint[11] = {0x7FC8FF, 0x9FD8FF, 0xA8F0E0, 0xB0A8FF, 0xFF9A7A, 0x7FC8FF,
                                            0xFFD58A, 0xD8C8FF, 0xFFC890, 0xC8B8A8, 0x5FF0E0};

// The option lists of the five appearance rows (face, hair, shirt, trousers, shoes).
const std::vector<std::string>& Options(int row);

// The screen scale for a W x H display: max(0.4, min(W / 1420, H / 1200)).
float Scale(float W, float H);
// Body index of a race row: (model - 11001) / 2; row 0's for a row outside the table.
int BodyIndex(int raceRow);
// The colours (0xRRGGBB) offered for a part (0 skin, 1 hair, 2 to 4 clothes) of a body; empty for another part.
std::vector<std::uint32_t> Palette(int part, int body);
// The status line under the title.
std::string StatusLine(const CharWizard& w);
// The preview body file of a body and sex, below base.
std::string PreviewPath(const std::string& base, int body, int sex);

// Sees every text the wizard screen draws (tests); empty in the program.
extern std::function<void(const std::string&)> g_textSeen;

}  // namespace wiz
}  // namespace ui
