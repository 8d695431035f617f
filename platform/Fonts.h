#pragma once
// The system fonts that stand in for the Windows faces the interface asks for.
#include <cstddef>
#include <string>

namespace plat {

// Folder of the system fonts, ending in "/" (the DejaVu faces).
extern std::string g_fontDir;

// The file standing in for a Windows system font given by its path ("C:/Windows/Fonts/segoeui.ttf"): the regular
// DejaVu face for the regular interface font, the bold one for the bold and heavy faces; empty for a font it does
// not know. The file may be absent.
std::string SystemFont(const std::string& windowsPath);

// Whether font data with TrueType outlines is whole enough for the rasteriser: the table directory, the tables it
// reads and their offsets lie inside the data, and the rasteriser's own parse succeeds. A cut or damaged file fails,
// and so does one with compact (CFF) outlines, which the rasteriser reads without bounds.
bool FontDataOk(const unsigned char* data, std::size_t size);

}  // namespace plat
