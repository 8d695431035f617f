/*
 * Turns patch notes held in memory into pieces ready to draw. NoteLines cuts the text first, and
 * its lines feed both NotesHash, which makes a number of the kind SeenNumber reads back, and
 * LayOutNotes, which gathers loose lines in one Paragraph until a line of another sort flushes it.
 * Nothing is kept between calls.
 */
#include "ui/hud/PatchNotes.h"

namespace ui {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

struct Paragraph {
  std::string text;
  std::uint32_t colour = kNoteText;

  // Adds no piece for empty text, so callers flush freely; clear() follows the move because a
  // moved-from string has no specified content.
  void Flush(std::vector<NotePiece>& out) {
    if (!text.empty()) out.push_back({NotePiece::kText, colour, std::move(text)});
    text.clear();
    colour = kNoteText;
  }
};

}  // namespace

std::vector<std::string> NoteLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::uint32_t NotesHash(const std::vector<std::string>& lines) {
  std::uint32_t h = 2166136261u;
  for (const std::string& line : lines)
    for (unsigned char c : line) {
      h ^= c;
      h *= 16777619u;
    }
  return h;
}

std::uint32_t SeenNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (Blank(text[i]) || text[i] == '\r' || text[i] == '\n')) ++i;
  std::uint64_t v = 0;
  const std::size_t first = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
    // Tested after each digit, so v stays below 2^32 before the next multiplication: 4294967295
    // passes, 4294967296 gives 0.
    if (v > 0xFFFFFFFFu) return 0;
  }
  return i == first ? 0 : static_cast<std::uint32_t>(v);
}

std::vector<NotePiece> LayOutNotes(const std::vector<std::string>& lines) {
  std::vector<NotePiece> out;
  Paragraph p;
  for (const std::string& line : lines) {
    if (line.empty()) {
      p.Flush(out);
      out.push_back({NotePiece::kGap, 0, {}});
    } else if (line.rfind("==", 0) == 0) {
      p.Flush(out);
      // "== News ==" shrinks to "News"; "====" leaves a equal to b and adds no heading.
      std::size_t a = 0, b = line.size();
      while (a < b && (line[a] == '=' || Blank(line[a]))) ++a;
      while (b > a && (line[b - 1] == '=' || Blank(line[b - 1]))) --b;
      if (a < b) out.push_back({NotePiece::kHeading, kNoteHeading, line.substr(a, b - a)});
    } else if (line.rfind("- ", 0) == 0) {
      p.Flush(out);
      // Left open, so plain lines below join it: "- a" then "  b" gives "- a b".
      p.text = line;
    } else if (line == "Improvements" || line == "Fixes" || line == "New") {
      p.Flush(out);
      out.push_back({NotePiece::kText, kNoteSection, line});
    } else {
      std::size_t a = 0;
      while (a < line.size() && Blank(line[a])) ++a;
      if (a == line.size()) a = 0;  // blanks only: kept whole
      if (!p.text.empty()) p.text += ' ';
      p.text.append(line, a, std::string::npos);
    }
  }
  p.Flush(out);
  return out;
}

}  // namespace ui
