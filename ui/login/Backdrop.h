#pragma once
// The modern login backdrop (drifting galaxy picture or starfield, sparkles, shooting star, shade bands) and the
// title logo. Everything follows from the time and fixed seeds, so every client draws the same sky.
#include <cstdint>

#include "imgui.h"

namespace ui {

struct Star {
  float x, y, b, phase;
};
struct Sparkle {
  float x, y, phase, rate, size;
};
inline constexpr int kStarCount = 900;
inline constexpr int kSparkleCount = 110;

// The seeded tables, built on first use.
const Star* Stars();
const Sparkle* Sparkles();

// Texture coordinates of the drifting galaxy picture (bw x bh) on a W x H screen at time t.
struct UvRect {
  float u0, v0, u1, v1;
};
UvRect GalaxyView(float W, float H, int bw, int bh, double t);

// The shooting star at time t: false outside the first 1.1 s of its 11-second period; else its head and brightness.
bool ShootingStar(float W, float H, double t, ImVec2* head, float* bright);

// The modern background on dl: the picture (tex through the render device) or the gradient and starfield, then the
// sparkles, the shooting star and the shade bands.
void Backdrop(ImDrawList* dl, std::uint32_t tex, int texW, int texH, float W, float H, double t, float s);

// The title's font size before the size factor k.
float TitleSize(float W, float H, float s);
// Draws the title logo when draw is set, else only measures it; the y of the block's bottom edge either way.
float Title(ImDrawList* dl, float W, float H, double t, float s, float k, bool draw);

}  // namespace ui
