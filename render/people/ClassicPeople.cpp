// The classic person plan: bodies by race, sex and variant, frames, zone colours, clothing sheets and extra parts.
#include "render/people/ClassicPeople.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/world/TextScan.h"

namespace render::classic {

namespace {

constexpr float kEyeWhite[3] = {0.92f, 0.92f, 0.9f};
constexpr float kIris[3] = {0.2f, 0.3f, 0.45f};
constexpr float kDebug[7][3] = {{1, 1, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}};
constexpr float kClothes[3] = {0.85f, 0.85f, 0.88f};

void Copy(float* to, const float* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// These names have numbered variant files; MakePlan goes straight to the plain file of the sex for
// any other name.
bool RaceName(const std::string& n) { return n == "tokavi" || n == "vael" || n == "zhorun" || n == "tikopai"; }

// The end is exclusive: kind 4 lasts 30 seconds, kind 3 lasts 1.6 and other nonzero kinds 0.7. A
// negative elapsed time, from a start that lies ahead of the clock, counts as not running.
bool Running(int kind, double elapsed) {
  const double length = kind == 4 ? 30 : kind == 3 ? 1.6 : 0.7;
  return kind != 0 && elapsed >= 0 && elapsed < length;
}

// Number 24001 with "_f" gives "s24001_f.png".
std::string SheetFile(int number, const char* suffix) { return "s" + std::to_string(number) + suffix + ".png"; }

}  // namespace

const float kDef[5][3] = {
    {0.8f, 0.58f, 0.46f}, {0.2f, 0.13f, 0.08f}, {0.1f, 0.16f, 0.36f}, {0.08f, 0.08f, 0.1f}, {0.05f, 0.05f, 0.05f}};
const float kSkin[6][3] = {{0.86f, 0.66f, 0.54f}, {0.78f, 0.57f, 0.44f}, {0.66f, 0.46f, 0.33f},
                           {0.5f, 0.33f, 0.23f},  {0.36f, 0.23f, 0.16f}, {0.9f, 0.72f, 0.62f}};
const float kHair[5][3] = {
    {0.1f, 0.07f, 0.05f}, {0.28f, 0.17f, 0.09f}, {0.55f, 0.4f, 0.2f}, {0.05f, 0.05f, 0.05f}, {0.45f, 0.43f, 0.41f}};
const float kDuty[4][3] = {{0.12f, 0.22f, 0.5f}, {0.55f, 0.4f, 0.1f}, {0.5f, 0.1f, 0.1f}, {0.1f, 0.38f, 0.36f}};
const int kUni[6] = {24003, 24005, 24008, 24013, 24009, 24004};

// Adds to out without clearing it. The check comes before the store, so a row cut short at the end
// of the text leaves no half-filled entry.
void ReadLayers(const std::string& text, std::map<std::uint32_t, LayerRow>& out) {
  TextScan s(text);
  for (;;) {
    std::uint32_t item = 0;
    LayerRow r;
    if (!s.UInt(item) || !s.Int(r.sheet) || !s.Int(r.order)) break;
    out[item] = r;
  }
}

void ReadHeld(const std::string& text, std::map<std::uint32_t, HeldRow>& out) {
  TextScan s(text);
  for (;;) {
    std::uint32_t item = 0;
    HeldRow r;
    if (!s.UInt(item) || !s.Int(r.body) || !s.Word(r.sheet, 63)) break;
    out[item] = std::move(r);
  }
}

void SortLayers(std::vector<Layer>& layers) {
  // Stability matters for layers of equal order, which keep the sequence in which MakePlan added
  // them. The cut comes after the sort, so with ten layers the two of highest order are dropped,
  // not the two added last.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
  if (layers.size() > 8) layers.resize(8);
}

// Ids come in pairs that share an index: 11001 and 11002 give 0, and 11022 gives 21 / 2 = 10.
// MakePlan reads the sex from the lowest bit, where even means female.
int BodyIndex(std::uint32_t bodyType) {
  return bodyType >= 11001 && bodyType <= 11022 ? static_cast<int>((bodyType - 11001) / 2) : -1;
}

const char* BodyName(std::uint32_t bodyType) {
  static const char* const kNames[11] = {"terran", "terran", "terran", "terran", "klinshaya", "rodomok",
                                         "tokavi", "vael",   "terran", "zhorun", "tikopai"};
  const int i = BodyIndex(bodyType);
  return i >= 0 ? kNames[i] : "terran";
}

int BaseSheet(const std::string& name) {
  if (name == "tokavi") return 24911;
  if (name == "vael") return 24912;
  if (name == "zhorun") return 24913;
  if (name == "tikopai") return 24914;
  return 24001;
}

// The product wraps at 32 bits, and the shift folds its high bits into the low ones that callers
// take remainders of. The same id gives the same look each time.
std::uint32_t CrewHash(std::uint32_t id) {
  const std::uint32_t h = id * 0x9E3779B1u;
  return h ^ (h >> 13);
}

// The low byte is ignored: 0x80402000 gives about 0.50, 0.25 and 0.13. A word of 255 or less has
// no bits in the three colour bytes, so pure black reads as "no colour given".
bool ColourWord(std::uint32_t word, float out[3]) {
  if (word <= 255) return false;
  out[0] = static_cast<float>(word >> 24) / 255;
  out[1] = static_cast<float>((word >> 16) & 255) / 255;
  out[2] = static_cast<float>((word >> 8) & 255) / 255;
  return true;
}

// Kind 2 is at frame 273 after half a second. Kind 4 reaches 173 after one second and holds it
// until Running ends it at 30. Kind 3 has no frame here, so FrameOf goes on to the pose below.
float ActionFrame(int kind, double elapsed) {
  if (kind == 1) return 177;
  if (kind == 2) return static_cast<float>(std::min(258 + 30 * elapsed, 287.0));
  if (kind == 4) return static_cast<float>(std::min(153 + 20 * elapsed, 173.0));
  return -1;
}

// The order of the tests is the priority: a running action, then the seated frame, then walking,
// then the idle sway.
float FrameOf(int action, double elapsed, int mode, std::uint32_t frameCount, float speed, float phase, double time,
              std::uint32_t id) {
  if (Running(action, elapsed)) {
    const float w = ActionFrame(action, elapsed);
    if (w >= 0) return w;
  }
  // The count must exceed 526 for that frame number to exist; a shorter body falls through to
  // walking or idle.
  if (mode == 1 && frameCount > 526) return 526;
  // The phase is in radians, and one full turn covers the 20 frames from 5 up to 25. Half a turn
  // gives frame 15, and a whole turn is back at 5.
  if (speed > 0.15f) return static_cast<float>(5 + 20 * std::fmod(static_cast<double>(phase) / 6.2831853, 1.0));
  // Sways between frames 1 and 4 with a period of about 7 seconds. Adding the id shifts the
  // cosine, so people standing together do not move in step.
  return static_cast<float>(1 + 1.5 * (1 - std::cos(0.9 * time + id)));
}

// With 100 frames, w = 12.25 gives a = 12, b = 13 and t = 0.25, while w = 150 gives 99 for both.
// The limit is tested as a float before the cast, because converting a huge value to int would be
// undefined. NaN and infinity give frame 0.
Frames Clamp(float w, std::uint32_t frameCount) {
  Frames f;
  const int last = frameCount > 0 ? static_cast<int>(frameCount - 1) : 0;
  const float tw = std::isfinite(w) ? std::trunc(w) : 0.0f;
  f.a = tw <= 0 ? 0 : tw >= static_cast<float>(last) ? last : static_cast<int>(tw);
  f.b = std::min(f.a + 1, last);
  // Outside the stored frames (a negative walk phase) the blend stays between the two frames shown.
  f.t = std::isfinite(w) ? std::clamp(w - static_cast<float>(f.a), 0.0f, 1.0f) : 0.0f;
  return f;
}

bool MakePlan(const Input& in, const Tables& tables, const Loaders& load, Plan& out) {
  // Reset before anything can fail, so a false result leaves an empty plan.
  out = Plan{};
  const bool valid = in.person && in.person->valid;
  const int race = valid ? in.person->race : 0;
  std::string name = BodyName(in.bodyType);
  // A known race code from 6 to 10 overrides the name taken from the body type; code 6 is index 0.
  // Other codes keep the body type's name.
  if (valid && race >= 6 && race <= 10) {
    static const char* const kRaceNames[5] = {"tokavi", "vael", "terran", "zhorun", "tikopai"};
    name = kRaceNames[race - 6];
  }
  const bool raceBody = valid && race >= 6 && race <= 10;
  const bool female = (in.bodyType & 1) == 0;
  const char* suffix = female ? "_f" : "_m";
  const int variant = valid ? in.person->variant : 0;

  // Body: the variant file, the sex's file, then the fallback.
  const StoredBody* body = nullptr;
  std::string file;
  // Brings a variant of either sign into 0..5: -1 becomes 5 and 7 becomes 1. Variant 0 is the
  // plain file without a number.
  const int v = ((variant % 6) + 6) % 6;
  if (RaceName(name) && v != 0) body = load.body(file = name + suffix + "_" + std::to_string(v));
  if (!body) body = load.body(file = name + suffix);
  // The fallback changes file but not name or suffix, so the sheets are still chosen by the
  // person's own race and sex.
  if (!body) body = load.body(file = "terran_m");
  if (!body) return false;
  out.race = name;
  out.bodyFile = file;

  // One frame position is worked out from the main body and shared by the parts, each of which
  // clamps it to its own frame count.
  const float w = FrameOf(in.action, in.actionElapsed, in.mode, body->frameCount, in.speed, in.phase, in.time, in.id);
  out.frame = w;

  // Zone colours.
  float pal[7][3];
  for (int z = 0; z < 5; ++z) Copy(pal[z], kDef[z]);
  Copy(pal[5], kEyeWhite);
  Copy(pal[6], kIris);
  if (in.lookValid) {
    // Skin comes first because zones of type 0 copy it below. A word that is not a colour leaves
    // the default in place.
    ColourWord(in.colour[0], pal[0]);
    for (int z = 1; z < 5; ++z)
      if (in.type[z] == 0)
        Copy(pal[z], pal[0]);
      else if (!ColourWord(in.colour[z], pal[z]))
        Copy(pal[z], kDef[z]);
  }
  const std::uint32_t h = CrewHash(in.id);
  // The generated crew look is for others on deck within this id range. Skin and hair are replaced
  // even when a look was given, but just for body index 0 without a race body. The clothing zones
  // give way to a look whose type is not 0.
  if (in.onDeck && !in.own && in.id >= 0x4a000000u && in.id <= 0x4affffffu) {
    if (!raceBody && BodyIndex(in.bodyType) == 0) {
      Copy(pal[0], kSkin[h % 6]);
      Copy(pal[1], kHair[(h >> 4) % 5]);
    }
    const float trousers[3] = {0.07f, 0.08f, 0.09f}, shoes[3] = {0.04f, 0.04f, 0.04f};
    const float* crew[3] = {kDuty[(h >> 8) & 3], trousers, shoes};
    for (int z = 2; z < 5; ++z)
      if (!(in.lookValid && in.type[z] != 0)) Copy(pal[z], crew[z - 2]);
  }
  // Done after the other colours so that it wins, and before the sheets, because the base sheet
  // takes its tint from zone 0.
  if (in.zoneDebug)
    for (int z = 0; z < 7; ++z) Copy(pal[z], kDebug[z]);

  // Sheets.
  std::vector<Layer> layers;
  out.baseSheet = BaseSheet(name);
  if (const std::uint32_t t = load.sheet(SheetFile(out.baseSheet, suffix)))
    layers.push_back({t, pal[0][0], pal[0][1], pal[0][2], -1});
  int mask = 0;
  bool holster = false, eva = false, eva2 = false, helmet = false, helmet2 = false, clothed = false, covered = false;
  std::uint32_t held = 0;
  static const std::vector<net::InvSlot> kNoSlots;
  for (const net::InvSlot& s : valid ? in.person->slots : kNoSlots) {
    if (s.item == 0) continue;
    // Tested before the slot checks, so this item counts in slots 34 and 35 too. The suit and
    // helmet items below are skipped there, but they count in other slots, even outside the 8 to
    // 16 that give clothing sheets.
    if (s.item == 17003) holster = true;
    if (s.slot == 34) continue;
    if (s.slot == 35) {
      held = s.item;
      continue;
    }
    if (s.item == 13102 || s.item == 13107 || s.item == 13108) eva = true;
    if (s.item == 19400) eva2 = true;
    if (s.item == 12801 || s.item == 12811) helmet = true;
    if (s.item == 19401) helmet2 = true;
    if (s.slot < 8 || s.slot > 16) continue;
    if (s.slot == 12 || s.slot == 13 || s.slot == 16) clothed = true;
    if (s.slot == 13) covered = true;
    const LayerRow* row = nullptr;
    if (tables.layers)
      if (const auto it = tables.layers->find(s.item); it != tables.layers->end()) row = &it->second;
    // An item with a row adds its sheet, tinted by the item's colour word or left white. The mask
    // bits are for items without a row; a row whose sheet does not load sets none.
    if (row) {
      if (const std::uint32_t t = load.sheet(SheetFile(row->sheet, suffix))) {
        Layer l{t, 1, 1, 1, row->order};
        float c[3];
        if (ColourWord(s.w8, c)) l.r = c[0], l.g = c[1], l.b = c[2];
        layers.push_back(l);
      }
      // Orders 6 to 10 count as covering the body, even if the sheet itself did not load, and so
      // keep sheet 24010 out below.
      if (row->order >= 6 && row->order <= 10) covered = true;
    } else if (s.slot == 12) {
      mask |= 4;
    } else if (s.slot == 13) {
      mask |= 8;
    } else if (s.slot == 14) {
      mask |= 16;
    }
  }
  auto add = [&](int number, float r, float g, float b, int order) {
    if (const std::uint32_t t = load.sheet(SheetFile(number, suffix))) layers.push_back({t, r, g, b, order});
  };
  const float* c = kClothes;
  if (clothed) {
    if (!covered) add(24010, c[0], c[1], c[2], 0);
  } else if (in.onDeck && !in.own) {
    // Takes the same hash bits as the duty colour but with another remainder: when h >> 8 is 7,
    // the duty index is 3 and the uniform index is 1.
    add(kUni[(h >> 8) % 6], 1, 1, 1, 6);
  } else if (!covered) {
    add(24010, c[0], c[1], c[2], 0);
    if (female) add(24007, c[0], c[1], c[2], 0);
  }
  SortLayers(layers);
  // The debug limit cuts from the end of the sorted list, so 1 leaves just the lowest sheet.
  if (in.play >= 0 && static_cast<std::size_t>(in.play) < layers.size())
    layers.resize(static_cast<std::size_t>(in.play));
  out.zoneMask = mask;
  // Counted here because the list is moved into the main part below.
  out.sheets = layers.size();

  // The returned reference points into out.parts and may dangle once another part is added, so
  // finish one part before starting the next. The 21 floats are 7 zones of 3; each part has its
  // own copy and can recolour it freely.
  auto part = [&](const StoredBody* b, const std::string& n) -> Part& {
    Part& p = out.parts.emplace_back();
    p.body = b;
    p.name = n;
    std::copy(&pal[0][0], &pal[0][0] + 21, &p.pal[0][0]);
    p.frames = Clamp(w, b->frameCount);
    return p;
  };
  auto extra = [&](const std::string& n, const std::string& sheet) {
    const StoredBody* b = load.body(n);
    if (!b) return;
    Part& p = part(b, n);
    if (const std::uint32_t t = load.sheet(sheet)) p.layers.push_back({t, 1, 1, 1, 0});
  };
  if (in.mode != 99) {
    Part& p = part(body, file);
    p.layers = std::move(layers);
    p.zoneMask = mask;
    // Looks at the part's own list, since the local one has been moved from by now.
    p.puff = mask != 0 || p.layers.empty() ? 1.0f : 0.0f;
    if (eva || eva2) extra(eva2 ? "eva2" : "eva", SheetFile(eva2 ? 24903 : 24901, suffix));
    // Both sexes use the "_m" helmet sheet, unlike the suits above. When both helmet kinds are
    // worn, the second kind wins.
    if (helmet || helmet2) extra(helmet2 ? "r23404" : "r23402", helmet2 ? "s24904_m.png" : "s24902_m.png");
  }
  if (held && tables.held) {
    const auto it = tables.held->find(held);
    if (it != tables.held->end()) {
      const std::string n = "r" + std::to_string(it->second.body);
      if (const StoredBody* b = load.body(n)) {
        Part& p = part(b, n);
        p.zoneMask = 64;
        const std::uint32_t t = it->second.sheet == "-" ? 0 : load.sheet(it->second.sheet);
        // Without a sheet, either by the "-" entry or by a failed load, zone 2 is painted a plain
        // grey instead.
        if (t)
          p.layers.push_back({t, 1, 1, 1, 0});
        else
          p.pal[2][0] = p.pal[2][1] = p.pal[2][2] = 0.42f;
      }
    }
  }
  if (holster && in.mode != 99)
    if (const StoredBody* b = load.body("r6006")) {
      Part& p = part(b, "r6006");
      p.zoneMask = 64;
      p.pal[2][0] = 0.3f;
      p.pal[2][1] = 0.26f;
      p.pal[2][2] = 0.2f;
    }
  return true;
}

}  // namespace render::classic
