#pragma once
// The story crawl's text file, its page layout and its timeline. No Dear ImGui here: the fuzz build compiles
// StoryText.cpp alone.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lc {

struct Text {
  std::string title;
  std::vector<std::string> paragraphs;
};

struct Word {
  std::string text;
  float x = 0;  // page units
};

struct Line {
  std::vector<Word> words;
  float y = 0;  // page units from the top of the text
};

// The crawl at one instant.
struct Moment {
  float fadeIn = 0;
  float introAlpha = 0;
  float introScale = 1;
  bool visible = false;
  float crawlAlpha = 0;
  double scroll = 0;  // page units
  float fadeOut = 0;
  float flash = 0;
};

struct Star {
  float x = 0, y = 0, weight = 0;
};

// The page the text is laid out on.
inline constexpr float kPageWidth = 1024;
inline constexpr float kMargin = 22;
inline constexpr float kTextWidth = 980;
inline constexpr float kFontSize = 46;
inline constexpr float kPitch = 60.72f;
inline constexpr float kParaGap = 39.1f;
inline constexpr double kEnd = 86.01;  // the crawl's natural end
inline constexpr int kStars = 700;

// The story file: optional byte-order mark, trimmed lines, the first non-empty line the title, paragraphs of
// non-empty lines joined by one space and ended by empty lines.
Text ParseText(const std::string& data);
// The timeline at crawl time t for a text textHeight units tall; skip is the crawl time of the skip (negative: none).
Moment Eval(double t, double textHeight, double pageWidth, double skip);
// Lays the paragraphs out on the page with `width` giving a text's width at the crawl size; returns the height.
float Layout(const Text& text, const std::function<float(const std::string&)>& width, std::vector<Line>& lines);
// The crawl's stars, the same on every run.
std::vector<Star> Stars();

}  // namespace lc
