// Tables and rules of the character wizard screen that do not draw.
#include "ui/login/WizardLook.h"

#include <algorithm>
#include <cmath>

#include "ui/login/CharWizard.h"

namespace ui {
namespace wiz {

std::function<void(const std::string&)> g_textSeen;

namespace {

// h is the hue in degrees, c the chroma and m the amount added to each channel, not the lightness.
// Hsl(0, 0.672, 0.184) gives red 0.856 and 0.184 for the others, so 0xDA2F2F.
std::uint32_t Hsl(double h, double c, double m) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  const double x = c * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h / 60)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    // Also takes a tiny negative hue that rounds to exactly 360 after the wrap above.
    default: r = c, b = x; break;
  }
  auto ch = [m](double v) {
    const double t = std::trunc((v + m) * 255 + 0.5);
    return static_cast<std::uint32_t>(std::clamp(t, 0.0, 255.0));
  };
  return ch(r) << 16 | ch(g) << 8 | ch(b);
}

// Takes the lightness l instead, which lies midway between the strongest and weakest channel,
// hence the offset l - c / 2.
std::uint32_t HslL(double h, double c, double l) { return Hsl(h, c, l - c / 2); }

}  // namespace

// The lists are built once and live as long as the program, so callers may keep the reference.
// Wizard choices are positions in them, so reordering entries changes what a stored choice means.
const std::vector<std::string>& Options(int row) {
  static const std::vector<std::string> lists[5] = {
      [] {
        std::vector<std::string> faces;
        for (int i = 1; i <= 20; ++i) faces.push_back("Face " + std::to_string(i));
        return faces;
      }(),
      {"Bald", "Short", "Medium", "Ponytail", "Long", "Pageboy", "Ryl'Atti crest", "Zizir crest", "Klinshaya tail",
       "Mohawk"},
      {"T-shirt", "Dress shirt", "Jumpsuit (one-piece)"},
      {"Jeans", "Skirt", "Long skirt"},
      {"Barefoot", "Sneakers", "Boots", "Spike-heeled boots", "Thigh boots"},
  };
  static const std::vector<std::string> none;
  return row >= 0 && row < 5 ? lists[row] : none;
}

float Scale(float W, float H) { return std::max(0.4f, std::min(W / 1420.0f, H / 1200.0f)); }

int BodyIndex(int raceRow) { return (kRaces[raceRow >= 0 && raceRow < 10 ? raceRow : 0].model - 11001) / 2; }

// Colours come in rows of 12, the width of the palette grid: 36 for hair, 60 for clothes, and 60
// or 36 for skin. CharWizard::Draw picks default skins by position, so the order matters.
std::vector<std::uint32_t> Palette(int part, int body) {
  std::vector<std::uint32_t> out;
  if (part == 1) {
    out = {0x0B0A0A, 0x1E1714, 0x2E211A, 0x3F2A1E, 0x553522, 0x6B4428, 0x86562F, 0xA0703E,
           0xB98B52, 0xD2AE73, 0xE6CC98, 0xF2E4C0, 0x4A1E12, 0x6E2A14, 0x92381A, 0xB24A20,
           0xC9652E, 0x8C7C70, 0xA49A92, 0xBEB8B2, 0xD8D4D0, 0xEEECEA, 0x40464E, 0x23262B};
    for (double h : {0, 20, 45, 60, 100, 140, 175, 200, 220, 255, 285, 320}) out.push_back(Hsl(h, 0.672, 0.184));
  } else if (part >= 2 && part <= 4) {
    for (int i = 0; i < 4; ++i) {
      // Lightness goes 0.66, 0.51, 0.36 and, for the muted fourth row, 0.31.
      const double l = 0.66 - 0.15 * i + (i == 3 ? 0.1 : 0);
      const double c = (1 - std::fabs(2 * l - 1)) * 0.62 * (i == 3 ? 0.30 : 1);
      for (int j = 0; j < 12; ++j) out.push_back(HslL(30.0 * j, c, l));
    }
    for (int k = 0; k < 12; ++k) {
      // Integer steps from 16 to 244; k = 1 gives 16 + 20 = 36.
      const std::uint32_t g = 16 + 228 * k / 11;
      out.push_back(g << 16 | g << 8 | g);
    }
  } else if (part == 0) {
    // s is the saturation, l0 and d the lightest and darkest lightness, a and b the first and last
    // hue of a row.
    struct Skin {
      int body;
      double s, l0, d, a, b;
    };
    static constexpr Skin kSkins[8] = {{1, 0.45, 0.72, 0.22, 84, 144},  {2, 0.55, 0.78, 0.25, 190, 222},
                                       {3, 0.40, 0.75, 0.25, 218, 246}, {4, 0.45, 0.72, 0.22, 84, 144},
                                       {6, 0.60, 0.78, 0.28, 24, 50},   {7, 0.40, 0.82, 0.35, 250, 292},
                                       {9, 0.18, 0.70, 0.22, 18, 40},   {10, 0.50, 0.75, 0.25, 160, 192}};
    const Skin* skin = nullptr;
    for (const Skin& k : kSkins)
      if (k.body == body) skin = &k;
    // Bodies without an entry, such as 0, 5 and 8, get the three rows of brown tones in the else
    // branch.
    if (skin) {
      const double ks[4] = {0, 0.5, 1, 0.5};
      for (int i = 0; i < 4; ++i) {
        // For body 1 the rows have lightness 0.72, 0.47, 0.22 and 0.47 again, the last with its
        // chroma cut to 0.45.
        const double l = skin->l0 - ks[i] * (skin->l0 - skin->d);
        const double c = (i == 3 ? 0.45 : 1) * skin->s * (1 - std::fabs(2 * l - 1));
        // Dividing by 11 makes the twelfth colour land exactly on hue b.
        for (int j = 0; j < 12; ++j) out.push_back(HslL(skin->a + j * (skin->b - skin->a) / 11, c, l));
      }
      for (int j = 0; j < 12; ++j) {
        const double l = 0.86 - 0.66 * j / 11;
        out.push_back(HslL(18 + 2 * j, 0.45 * (1 - std::fabs(2 * l - 1)), l));
      }
    } else {
      const double hues[3] = {12, 22, 32}, q[3] = {0.40, 0.36, 0.32};
      for (int r = 0; r < 3; ++r)
        for (int e = 0; e < 12; ++e) {
          const double l = 0.86 - 0.68 * e / 11;
          out.push_back(HslL(hues[r], (1 - std::fabs(2 * l - 1)) * (0.1 * e / 11 + q[r]), l));
        }
    }
  }
  return out;
}

// The order of the checks is the order of the player's steps: name, attribute rolls, then career
// or skill dice.
std::string StatusLine(const CharWizard& w) {
  if (!w.first[0]) return "Enter your character's first name.";
  const int next = w.NextRoll();
  if (next >= 0) return std::string("Roll for the character's ") + kAttrNames[next] + ".";
  if (w.careerOver) return w.skillDice > 0 ? "Your career is over. Spend your skill dice." : "Ready.";
  return "Spend your bonus dice, then live through school and work, or create the character now.";
}

// A body outside the table falls back to entry 0; a sex other than 1 gives the "_m" file.
std::string PreviewPath(const std::string& base, int body, int sex) {
  return base + "data/login/viewer/" + mdl[body >= 0 && body < 11 ? body : 0] + (sex == 1 ? "_f.ovm" : "_m.ovm");
}

}  // namespace wiz
}  // namespace ui
