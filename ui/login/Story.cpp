// The story crawl: clock, skip, layout and the receding text over the stars.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "imgui.h"
#include "ui/base/DrawText.h"
#include "ui/login/Classic.h"
#include "ui/login/Painters.h"

namespace ui {

lc::Text gStoryText;
// True when the story file gave at least one paragraph; a title alone leaves it false.
bool gStory = false;
// ImGui clock value at which crawl time is 0, set by the first DrawStory call.
double gStoryT0 = -1;
// Crawl time of the skip, negative while there has been none.
double gStorySkip = -1;
bool gStoryStarted = false;

// A file that cannot be opened leaves the text empty, and Story then reports false.
void LoginScreen::BeginStory(const std::string& root) {
  gStoryText = lc::Text();
  std::ifstream in(root + "login/crawl.txt", std::ios::binary);
  if (in) {
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gStoryText = lc::ParseText(data);
  }
  gStory = !gStoryText.paragraphs.empty();
}

// False, with both outputs untouched, until the first DrawStory call has set the start and as long
// as there are no paragraphs. Either pointer may be null.
bool LoginScreen::Story(double* since, double* skip) {
  if (!gStoryStarted || !gStory) return false;
  if (since) *since = ImGui::GetTime() - gStoryT0;
  if (skip) *skip = gStorySkip;
  return true;
}

namespace {

double Smooth(double x) {
  x = x < 0 ? 0 : (x > 1 ? 1 : x);
  return x * x * (3 - 2 * x);
}

}  // namespace

// Layout and stars are made on first use and kept, so BeginStory has to run before the first call.
// The result is the fade-out, from 0 to 1.
float DrawStory(ImDrawList* dl, float W, float H, bool signIn) {
  static std::vector<lc::Line> lines;
  static float th = 0;
  static std::vector<lc::Star> st;

  const double now = ImGui::GetTime();
  // The start is kept apart from the clock value: with a start offset the clock value is below 0 early in a run.
  if (!gStoryStarted) {
    gStoryStarted = true;
    gStoryT0 = now;
    // An offset of 60 puts the start a minute back, so the crawl opens at t = 60.
    if (const char* off = std::getenv("OVCRAWL")) gStoryT0 = now - std::atof(off);
  }
  const double t = now - gStoryT0;
  ImFont* font = gCrawl ? gCrawl : ImGui::GetFont();

  // At most one skip is taken, since the first makes gStorySkip positive. Without signIn the crawl
  // skips itself as soon as t passes 0.3.
  if (gStorySkip < 0 && t > 0.3 && t < lc::kEnd) {
    if (!signIn || ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsKeyPressed(ImGuiKey_Escape, false) ||
        ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_Space, false))
      gStorySkip = t;
  }

  if (lines.empty()) {
    th = lc::Layout(
        gStoryText,
        [font](const std::string& w) {
          return font->CalcTextSizeA(lc::kFontSize, FLT_MAX, 0.0f, w.c_str(), w.c_str() + w.size()).x;
        },
        lines);
  }
  if (st.empty()) st = lc::Stars();

  const lc::Moment m = lc::Eval(t, th, lc::kPageWidth, gStorySkip);
  if (m.fadeOut < 1) {
    const int shade = static_cast<int>((1 - m.fadeOut) * 255);
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), static_cast<ImU32>(shade) << 24);
    const float drift = static_cast<float>(std::fmod(1.5 * t, static_cast<double>(W)));
    for (const lc::Star& s : st) {
      const float half = (0.9f * s.weight + 0.5f) * H / 1080;
      // Adding W keeps the fmod argument positive, so a star that drifts out on the left comes
      // back on the right.
      const float x = std::fmod(s.x * W + W - drift, W), y = s.y * H;
      const int alpha = static_cast<int>((0.8f * s.weight + 0.2f) * m.fadeIn * static_cast<float>(shade));
      dl->AddRectFilled(ImVec2(x - half, y - half), ImVec2(x + half, y + half),
                        static_cast<ImU32>(alpha) << 24 | 0xFFE8E1u);
    }

    if (m.introAlpha > 0.001f && !gStoryText.title.empty()) {
      const char* tb = gStoryText.title.c_str();
      const char* te = tb + gStoryText.title.size();
      const ImVec2 ts = font->CalcTextSizeA(100, FLT_MAX, 0.0f, tb, te);
      if (ts.x > 0 && ts.y > 0) {
        // M scales the size-100 measurement to 78% of the width, or to 30% of the height where
        // that is tighter.
        float M = 0.78f * W / ts.x;
        if (M * ts.y > 0.3f * H) M = 0.3f * H / ts.y;
        M *= m.introScale;
        const float x = (W - ts.x * M) / 2, y = H * (0.45f - 0.12f * (1 - m.introScale)) - 0.5f * ts.y * M;
        ui::DrawText(dl, font, 100 * M, ImVec2(x, y), static_cast<ImU32>(m.introAlpha * 255) << 24 | 0x50D2FFu, tb, te);
      }
    }

    if (m.visible) {
      dl->PushClipRect(ImVec2(0, 0.06f * H), ImVec2(W, H));
      const ImVec4 wide(-100000, -100000, 100000, 100000);
      for (const lc::Line& line : lines) {
        const double d = m.scroll - line.y;
        // Nearer lines would land far below the screen (N under 0.45); farther ones are past N =
        // 3.6, where alpha is 0.
        if (d < -506.88 || d > 2764.8) continue;
        for (const lc::Word& w : line.words) {
          const int first = dl->VtxBuffer.Size;
          // Not AddText: that would cull the glyphs against the crawl's clip before they are moved.
          font->RenderText(dl, lc::kFontSize, ImVec2(0, 0), 0xFF50D2FFu, wide, w.text.c_str(),
                           w.text.c_str() + w.text.size());
          // Only the vertices this word has just added are moved, from the flat page into the
          // perspective.
          for (int i = first; i < dl->VtxBuffer.Size; ++i) {
            ImDrawVert& v = dl->VtxBuffer[i];
            // N is the depth divisor: 1 lands on the bottom edge, 2 at 0.53 H. The clamp holds it
            // at 0.4 or more, so the divisions below never meet 0.
            const double N = std::max(d - v.pos.y, -552.96) / 921.6 + 1;
            v.pos.x = static_cast<float>((v.pos.x + w.x - 512) * (0.8 * W / 1024) / N + W / 2);
            v.pos.y = static_cast<float>(0.94 * H / N + 0.06 * H);
            double alpha = 255;
            // The text dissolves between N = 2.4 and 3.6; at N = 3, Smooth(0.5) leaves half the
            // alpha.
            if (N >= 3.6)
              alpha = 0;
            else if (N > 2.4)
              alpha = 255 * (1 - Smooth((N - 2.4) / 1.2));
            v.col = static_cast<ImU32>(static_cast<int>(alpha * m.crawlAlpha)) << 24 | 0x50D2FFu;
          }
        }
      }
      dl->PopClipRect();
    }

    if (signIn && t > 2 && t < 12 && gStorySkip < 0) {
      const char* hint = "Click or press Space to skip";
      const float px = 16 * H / 1080;
      const ImVec2 hs = font->CalcTextSizeA(px, FLT_MAX, 0.0f, hint);
      ui::DrawText(dl, font, px, ImVec2(W - 24 - hs.x, H - 18 - hs.y), 0xA0969696u, hint);
    }
  }
  if (m.flash > 0) dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), static_cast<ImU32>(m.flash * 255) << 24 | 0xFFFFFFu);
  return m.fadeOut;
}

}  // namespace ui
