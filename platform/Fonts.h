#pragma once
// The system fonts that stand in for the Windows faces the interface asks for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// The largest font file read (faces with every script reach some 20 MB).
constexpr std::uint64_t kFontFileMax = 32u << 20;
// How reading a font file went: it did not open, it is no usable font, or *out holds it.
enum class FontFile { Missing, Bad, Ok };
// Reads a font file for the rasteriser. Only a regular file of at most kFontFileMax bytes is read, so a FIFO, a
// device or a huge file there never stalls the caller, and only data that passes FontDataOk is kept in *out
// (empty otherwise).
FontFile ReadFontFile(const std::string& path, std::vector<unsigned char>* out);

}  // namespace plat
