/*
 * Turns the crawl's file into a title and paragraphs, places their words on a page of fixed width,
 * and works out what is to be seen at a given crawl time. The pieces chain: ParseText's result is
 * what Layout takes, and the height Layout returns is what Eval needs to set the scroll speed.
 * Nothing is kept between calls, so the same input gives the same result.
 */
#include "ui/login/StoryText.h"

#include <algorithm>

namespace lc {

namespace {

double Smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

}  // namespace

Text ParseText(const std::string& data) {
  Text out;
  std::size_t pos = 0;
  if (data.size() > 2 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
      static_cast<unsigned char>(data[2]) == 0xBF)
    pos = 3;
  bool haveTitle = false;
  std::string para;
  // The <= lets the end of the data close a last line that has no newline; pos then becomes size +
  // 1 and the loop stops.
  while (pos <= data.size()) {
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::size_t a = pos, b = end;
    while (b > a && (data[b - 1] == ' ' || data[b - 1] == '\t' || data[b - 1] == '\r')) --b;
    while (a < b && (data[a] == ' ' || data[a] == '\t')) ++a;
    const std::string line = data.substr(a, b - a);
    if (line.empty()) {
      if (!para.empty()) out.paragraphs.push_back(std::move(para));
      // A moved-from string has no guaranteed content, so it is emptied explicitly.
      para.clear();
    } else if (!haveTitle) {
      out.title = line;
      haveTitle = true;
    } else {
      if (!para.empty()) para += ' ';
      para += line;
    }
    pos = end + 1;
  }
  if (!para.empty()) out.paragraphs.push_back(std::move(para));
  return out;
}

Moment Eval(double t, double textHeight, double pageWidth, double skip) {
  Moment m;
  m.fadeIn = static_cast<float>(Smooth(t / 0.8));
  const double a = Smooth(t - 0.3), o = Smooth((t - 5) / 1.31);
  m.introScale = static_cast<float>(1 - 0.85 * o);
  m.visible = t >= 5.21 && t < kEnd;
  // With a 1024 page the scroll runs from 0 at 5.71 s to textHeight + 1290.24 at 79.13 s, when
  // crawlAlpha starts to fall. A longer text therefore moves faster.
  m.scroll = (t - 5.71) * (pageWidth * 0.9 * 1.4 + textHeight) / 73.42;
  // A skip at or after kEnd is ignored, and the natural end with its flash plays.
  const bool skipped = skip >= 0 && skip < kEnd;
  const double start = skipped ? skip : kEnd, length = skipped ? 0.8 : 1.0;
  const double fade = Smooth((t - start) / length);
  m.fadeOut = static_cast<float>(fade);
  if (!skipped) {
    const double v = 2 * (t - kEnd);
    if (v >= 0 && v < 1) m.flash = static_cast<float>(0.55 * (1 - v) * (1 - v));
  }
  if (fade >= 0.99999997) {
    m.visible = false;
    m.introAlpha = 0;
  } else {
    m.introAlpha = static_cast<float>((1 - o) * a * (1 - fade));
  }
  m.crawlAlpha = static_cast<float>((1 - fade) * (1 - Smooth((t - 79.13) / 4)));
  return m;
}

float Layout(const Text& text, const std::function<float(const std::string&)>& width, std::vector<Line>& lines) {
  lines.clear();
  const float sw = width(" ");
  float h = 0;
  for (std::size_t p = 0; p < text.paragraphs.size(); ++p) {
    const std::string& para = text.paragraphs[p];
    // Words and their widths, greedily filled into lines.
    std::vector<std::vector<std::pair<std::string, float>>> rows;
    float run = 0;
    for (std::size_t i = 0; i < para.size();) {
      if (para[i] == ' ') {
        ++i;
        continue;
      }
      std::size_t j = para.find(' ', i);
      if (j == std::string::npos) j = para.size();
      std::string word = para.substr(i, j - i);
      const float w = width(word);
      // A row is opened only together with its first word, so a word wider than the page gets a
      // row of its own.
      if (rows.empty() || (!rows.back().empty() && run + sw + w > kTextWidth)) {
        rows.emplace_back();
        run = w;
      } else {
        run += sw + w;
      }
      rows.back().emplace_back(std::move(word), w);
      i = j;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& row = rows[r];
      float sum = 0;
      for (const auto& w : row) sum += w.second;
      const float n = static_cast<float>(row.size());
      Line line;
      line.y = h;
      float x = kMargin, gap = sw;
      if (rows.size() == 1) {
        // A paragraph of one row is centred: three words totalling 400 with spaces of 10 start at
        // (980 - 420) / 2 + 22 = 302.
        x = (kTextWidth - ((n - 1) * sw + sum)) / 2 + kMargin;
      } else if (row.size() > 1 && r + 1 < rows.size()) {
        // Rows before the last are justified: four words totalling 860 get gaps of (980 - 860) / 3
        // = 40.
        gap = (kTextWidth - sum) / (n - 1);
      }
      for (const auto& w : row) {
        line.words.push_back(Word{w.first, x});
        x += w.second + gap;
      }
      lines.push_back(std::move(line));
      h += kPitch;
    }
    if (p + 1 < text.paragraphs.size()) h += kParaGap;
  }
  return h;
}

std::vector<Star> Stars() {
  std::vector<Star> st(kStars);
  std::uint32_t state = 12345;
  auto step = [&state] {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(static_cast<double>(state >> 8) / 16777216.0);
  };
  for (Star& s : st) {
    s.x = step();
    s.y = step();
    const float w = step();
    // Cubing makes bright stars rare: 0.5 becomes 0.125.
    s.weight = w * w * w;
  }
  return st;
}

}  // namespace lc
