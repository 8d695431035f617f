// The modern login backdrop, the plain starfield and the title logo.
#include "ui/login/Backdrop.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/login/LoginScreen.h"
#include "ui/login/Painters.h"

namespace ui {

namespace {

// Paints the login screen's sky and title from the time and fixed seeds, with no state carried
// from one frame to the next. Backdrop draws from back to front: the galaxy picture cropped by
// GalaxyView, or a gradient with DrawStarfield, then the sparkles, the shooting star and two dark
// bands. The star and sparkle tables are filled once from a small random generator and read
// afterwards. Title lays out the logo first and draws it only on request, so the same call can be
// used to measure it.
constexpr float kTau = 6.2831853f;

// Advances the state in place and returns it. A state of zero would stay zero for good, so seeds
// must not be zero; 1 becomes 270369.
std::uint32_t XorShift(std::uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// Keeps 24 bits, which a float holds exactly; both 0 and 1 can come out.
float Unit(std::uint32_t& x) { return static_cast<float>(XorShift(x) & 0xFFFFFF) / 16777215.0f; }

// Alpha is the top byte of an ImU32. Clamping keeps 300 from spilling beyond it and gives 255; any
// alpha already in rgb is dropped.
ImU32 WithAlpha(int alpha, ImU32 rgb) { return static_cast<ImU32>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFF); }

// Recolours the vertices from `first` on by a vertical gradient from c0 at y0 to c1 at y1, keeping their alpha.
void Shade(ImDrawList* dl, int first, float y0, float y1, ImU32 c0, ImU32 c1) {
  const float span = y1 - y0;
  for (int i = first; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    // Vertices above y0 or below y1 take the end colours, and a zero span falls back to c0 instead
    // of dividing by zero.
    const float f = span != 0 ? std::clamp((v.pos.y - y0) / span, 0.0f, 1.0f) : 0.0f;
    ImU32 rgb = 0;
    for (int sh = 0; sh < 24; sh += 8) {
      const float a = static_cast<float>(c0 >> sh & 0xFF), b = static_cast<float>(c1 >> sh & 0xFF);
      // The added 0.5 rounds to nearest: halfway between 255 and 150 is 202.5, stored as 203.
      rgb |= static_cast<ImU32>(a + (b - a) * f + 0.5f) << sh;
    }
    v.col = (v.col & 0xFF000000) | rgb;
  }
}

// Width of a letter-spaced text (spacing after every letter but the last).
float SpacedWidth(ImFont* f, float px, const char* text, float spacing) {
  // Measures byte by byte, as Spaced draws, so the two agree and the text can be centred; both
  // therefore suit single-byte characters only. "THE" gets three widths and two gaps, an empty
  // text 0.
  float w = 0;
  int n = 0;
  for (const char* c = text; *c; ++c, ++n) w += f->CalcTextSizeA(px, FLT_MAX, 0.0f, c, c + 1).x;
  return n > 0 ? w + spacing * static_cast<float>(n - 1) : 0.0f;
}

void Spaced(ImDrawList* dl, ImFont* f, float px, float x, float y, ImU32 col, const char* text, float spacing) {
  for (const char* c = text; *c; ++c) {
    ui::DrawText(dl, f, px, ImVec2(x, y), col, c, c + 1);
    x += f->CalcTextSizeA(px, FLT_MAX, 0.0f, c, c + 1).x + spacing;
  }
}

// A point on the ring: centre c, radii r, turned by rot.
ImVec2 OnRing(ImVec2 c, ImVec2 r, float rot, float a) {
  // The point is placed on the upright ellipse first and then turned, the same way AddEllipse
  // turns its outline, so the moving light stays on the drawn ring. Screen y points down, so a
  // growing angle runs clockwise.
  const float x = r.x * std::cos(a), y = r.y * std::sin(a);
  const float cr = std::cos(rot), sr = std::sin(rot);
  return ImVec2(c.x + x * cr - y * sr, c.y + x * sr + y * cr);
}

}  // namespace

const Star* Stars() {
  static const struct Table {
    Star s[kStarCount];
    Table() {
      // The order of the draws below is part of the result: one more or one fewer shifts every
      // later value and changes the whole sky.
      std::uint32_t x = 0x5EED1234;
      for (Star& st : s) {
        st.x = Unit(x);
        st.y = Unit(x);
        st.b = 0.2f + 0.8f * Unit(x);
        st.phase = 6.28f * Unit(x);
      }
    }
  } table;
  return table.s;
}

const Sparkle* Sparkles() {
  static const struct Table {
    Sparkle s[kSparkleCount];
    Table() {
      std::uint32_t x = 0x11051105;
      for (Sparkle& sp : s) {
        sp.x = Unit(x);
        sp.y = Unit(x);
        sp.phase = 6.28f * Unit(x);
        // The rate lies between 0.6 and 2.2 radians per second, so the sparkles drift out of step.
        sp.rate = 0.6f + 1.6f * Unit(x);
        sp.size = 0.6f + 1.1f * Unit(x);
      }
    }
  } table;
  return table.s;
}

UvRect GalaxyView(float W, float H, int bw, int bh, double t) {
  const float a = W / H, b = static_cast<float>(bw) / static_cast<float>(bh);
  // The shares of the picture that are visible across and down. The longer side is cropped so that
  // nothing is stretched: a 1920 x 1080 screen with a 1600 x 1200 picture shows 0.75 of its
  // height. H and bh must not be zero.
  float fu = 1, fv = 1;
  if (a > b)
    fv = b / a;
  else
    fu = a / b;
  // Zoom swings between 1.045 and 1.095. Staying above 1 leaves a margin on all sides for the
  // drift below.
  const float z = 1.07f + 0.025f * static_cast<float>(std::sin(0.045 * t));
  fu /= z;
  fv /= z;
  // The centre moves by at most 0.4 of the hidden share, less than the 0.5 that would reach the
  // edge, so the coordinates stay within 0 and 1.
  const float cu = 0.5f + 0.4f * (1 - fu) * static_cast<float>(std::sin(0.021 * t));
  const float cv = 0.5f + 0.4f * (1 - fv) * static_cast<float>(std::cos(0.017 * t));
  return {cu - fu / 2, cv - fv / 2, cu + fu / 2, cv + fv / 2};
}

bool ShootingStar(float W, float H, double t, ImVec2* head, float* bright) {
  const double u = std::fmod(t, 11.0);
  // Written as a negation so that a NaN time also yields no star.
  if (!(u < 1.1)) return false;
  // The number of the period is the seed, so one star keeps its path while it flies and the next
  // gets another. At t = 22.5 the period is 2 and the flight is 0.5 s old.
  std::uint32_t x = static_cast<std::uint32_t>(static_cast<long long>(t / 11.0)) + 0xC0FFEEu;
  if (x == 0) x = 1;
  Unit(x);
  const float r2 = Unit(x), r3 = Unit(x);
  const float p = static_cast<float>(u / 1.1);
  if (head) *head = ImVec2((0.15f + 0.7f * r2) * W - p * 0.32f * W, (0.05f + 0.35f * r3) * H + p * 0.16f * H);
  // Rises from 0 to 200 halfway through the flight and falls back, so the star fades in and out.
  if (bright) *bright = 200.0f * std::sin(3.14159f * p);
  return true;
}

void DrawStarfield(ImDrawList* dl, float W, float H, double t) {
  if (W <= 0 || H <= 0) return;
  for (int i = 0; i < 40; ++i) {
    const float f = static_cast<float>(i) / 40.0f;
    // Forty very faint discs overlap along a slope from 0.35 H to about 0.64 H and add up to a
    // soft band.
    dl->AddCircleFilled(ImVec2(W * f, H * (0.35f + 0.3f * f)), 0.18f * H, 0x066E323C, 24);
  }
  const float tf = static_cast<float>(t);
  const Star* stars = Stars();
  for (int i = 0; i < kStarCount; ++i) {
    const Star& st = stars[i];
    // Brighter stars drift faster, up to 6 pixels a second, which gives depth; fmod brings them
    // back at the left edge.
    const float x = std::fmod(st.x * W + 6.0f * tf * st.b, W);
    const float shimmer = 0.55f + 0.45f * std::sin(st.phase + 1.5f * tf);
    const int alpha = static_cast<int>(st.b * 255.0f * shimmer);
    const int red = 200 + static_cast<int>(55.0f * st.b);
    dl->AddCircleFilled(ImVec2(x, st.y * H), 0.6f + 1.4f * st.b * st.b, IM_COL32(red, 0xD2, 0xFF, alpha), 6);
  }
}

void Backdrop(ImDrawList* dl, std::uint32_t tex, int texW, int texH, float W, float H, double t, float s) {
  // GalaxyView divides by the heights and the picture needs the render device, so a missing
  // texture, size or device falls back to the starfield.
  if (tex != 0 && texW >= 1 && texH >= 1 && W >= 1 && H >= 1 && rhi::g) {
    const UvRect r = GalaxyView(W, H, texW, texH, t);
    const ImTextureID id = static_cast<ImTextureID>(rhi::g->NativeTexture(tex));
    dl->AddImage(id, ImVec2(0, 0), ImVec2(W, H), ImVec2(r.u0, r.v0), ImVec2(r.u1, r.v1));
  } else {
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, H), 0xFF100604, 0xFF160806, 0xFF090302, 0xFF090302);
    DrawStarfield(dl, W, H, t);
  }

  const Sparkle* sparkles = Sparkles();
  for (int i = 0; i < kSparkleCount; ++i) {
    const Sparkle& sp = sparkles[i];
    const float b = 0.5f + 0.5f * static_cast<float>(std::sin(sp.rate * t + sp.phase));
    // Cubing makes the flashes short: half strength drops to 0.125, and anything under 0.05 is not
    // drawn.
    const float w = b * b * b;
    if (w < 0.05f) continue;
    const ImVec2 c(sp.x * W, sp.y * H);
    dl->AddCircleFilled(c, sp.size * s * 2.6f, WithAlpha(static_cast<int>(28 * w), 0xFFB996), 10);
    dl->AddCircleFilled(c, sp.size * s, WithAlpha(static_cast<int>(230 * w), 0xFFEBE1), 8);
  }

  ImVec2 head;
  float bright = 0;
  if (ShootingStar(W, H, t, &head, &bright)) {
    // Points back along the flight and is 0.12 of its whole length: 0.12 * 0.32 W and 0.12 * 0.16
    // H. The twelve pieces below get fainter and thinner away from the head.
    const ImVec2 trail(0.0384f * W, -0.0192f * H);
    for (int i = 0; i < 12; ++i) {
      const float a = static_cast<float>(i) / 12.0f, b = static_cast<float>(i + 1) / 12.0f;
      dl->AddLine(ImVec2(head.x + a * trail.x, head.y + a * trail.y),
                  ImVec2(head.x + b * trail.x, head.y + b * trail.y),
                  WithAlpha(static_cast<int>((1 - a) * bright), 0xFFE1D2), (1.8f - 1.2f * a) * s);
    }
  }

  dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 0.42f * H), 0x96060000, 0x96060000, 0x00060000, 0x00060000);
  dl->AddRectFilledMultiColor(ImVec2(0, 0.8f * H), ImVec2(W, H), 0x00060000, 0x00060000, 0xAA060000, 0xAA060000);
}

// The height cap comes last, so on a low window it wins even over the lower limit of 44 * s. At
// 1920 x 1080 with s = 1, 169 is clamped to 150 and then cut to 145.8.
float TitleSize(float W, float H, float s) { return std::min(std::clamp(0.088f * W, 44 * s, 150 * s), 0.135f * H); }

float Title(ImDrawList* dl, float W, float H, double t, float s, float k, bool draw) {
  static const char* const kName = "ORVANE WARS";
  ImFont* f = gTitle ? gTitle : ImGui::GetFont();
  const float sz = TitleSize(W, H, s) * k;
  const ImVec2 ts = f->CalcTextSizeA(sz, FLT_MAX, 0.0f, kName);
  const float wT = ts.x, hT = ts.y;
  const float top = std::max(14 * s, 0.075f * H * k);
  const float sz2 = 0.36f * sz, cx = W / 2;
  const ImVec2 at(cx - wT / 2, top + 0.92f * sz2);
  const ImVec2 ring(cx, at.y + hT / 2), radii(0.6f * wT, 0.92f * hT);
  const float rot = -0.035f;

  if (draw) {
    dl->AddEllipse(ring, radii, 0x1AFF783C, rot, 128, 12 * s);
    dl->AddEllipse(ring, radii, 0x3CFF8746, rot, 128, 5 * s);
    dl->AddEllipse(ring, radii, 0xD2FFA56E, rot, 128, 2 * s);

    const float h = std::fmod(0.55f * static_cast<float>(t), kTau);
    for (int i = 0; i < 14; ++i) {
      const float e = 1.0f - static_cast<float>(i) / 14.0f;
      // Each piece starts 0.045 radians behind the one before and is 0.05 long, so they overlap
      // and the tail shows no gaps.
      const float a0 = h - 0.045f * static_cast<float>(i);
      for (int j = 0; j <= 6; ++j) dl->PathLineTo(OnRing(ring, radii, rot, a0 + 0.05f * static_cast<float>(j) / 6));
      dl->PathStroke(WithAlpha(static_cast<int>(235 * e), 0xFFE1C8), 0, (2.6f * e + 1.2f) * s);
    }

    const float gap = 0.12f * sz2;
    const float x0 = cx - SpacedWidth(f, sz2, "THE", gap) / 2;
    Spaced(dl, f, sz2, x0 + 2, top + 2, 0x96000000, "THE", gap);
    // Noted before the white text is added, so that Shade recolours these letters and not the
    // shadow beneath them.
    int first = dl->VtxBuffer.Size;
    Spaced(dl, f, sz2, x0, top, 0xFFFFFFFF, "THE", gap);
    Shade(dl, first, top, top + sz2, 0xFFFFF6F0, 0xFFFFB996);

    // Copies are stacked from the back: a wide faint glow, a dark outline at least 1.5 pixels out,
    // then the letters themselves.
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * kTau / 16;
      ui::DrawText(dl, f, sz, ImVec2(at.x + 0.045f * sz * std::cos(a), at.y + 0.045f * sz * std::sin(a)), 0x14FF6E32,
                   kName);
    }
    const float d = std::max(0.012f * sz, 1.5f);
    for (int i = 0; i < 8; ++i) {
      const float a = static_cast<float>(i) * kTau / 8;
      ui::DrawText(dl, f, sz, ImVec2(at.x + d * std::cos(a), at.y + d * std::sin(a)), 0xE6280A04, kName);
    }
    first = dl->VtxBuffer.Size;
    ui::DrawText(dl, f, sz, at, 0xFFFFFFFF, kName);
    Shade(dl, first, at.y + 0.12f * hT, at.y + 0.9f * hT, 0xFFFFF8F4, 0xFFFF9468);
  }
  // Uses layout values alone, so measuring and drawing give the same result. It leaves room below
  // the ring for one line of the small font when that is loaded.
  return ring.y + radii.y + 8 * s + (gSmall ? 1.05f * FontPx(gSmall) : 0.0f);
}

}  // namespace ui
