#pragma once
// The patch notes of "data/PATCH_NOTES.txt" and their seen-hash file "notes_seen.txt", read from text in memory and
// laid out into a list of pieces to draw. Kept free of the interface library so that the fuzz target can build it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One piece of laid-out notes: a text in a colour (0xRRGGBB), wrapped or not, or a vertical gap.
struct NotePiece {
  enum Kind { kText, kHeading, kGap };
  Kind kind = kText;
  std::uint32_t colour = 0;
  std::string text;  // empty for a gap
};

constexpr std::uint32_t kNoteText = 0xCFE3FF;     // paragraphs and list items
constexpr std::uint32_t kNoteHeading = 0xFF8A3D;  // "==" headings
constexpr std::uint32_t kNoteSection = 0xF3B02B;  // "Improvements", "Fixes", "New"

// The lines of the text, split at line feeds (a last line without one counts; nothing follows a final one), each
// without one trailing carriage return.
std::vector<std::string> NoteLines(std::string_view text);
// FNV-1a (32 bits) over the bytes of every line in order, without separators.
std::uint32_t NotesHash(const std::vector<std::string>& lines);
// The number of a "notes_seen.txt": leading blanks, then decimal digits; 0 when there are none or the number does
// not fit 32 bits.
std::uint32_t SeenNumber(std::string_view text);
// The pieces the notes window draws, in order: paragraphs joined from their lines, list items, headings, section
// words and the gaps of empty lines.
std::vector<NotePiece> LayOutNotes(const std::vector<std::string>& lines);

}  // namespace ui
