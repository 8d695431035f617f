#pragma once
// The classic look's person drawing as a plan: which stored bodies a person shows, the animation frames, the seven
// zone colours, the clothing sheets and the extra parts (EVA suit, helmet, held item, holster). The plan touches
// no device: bodies and sheets come through the loaders, so tests run it on plain records.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "render/people/StoredBody.h"

namespace render {

// What the person callback told of one person, asked at most once a second.
struct PersonWorn {
  double lastQuery = -9;
  bool valid = false;
  int race = 0;  // race code
  int variant = 0;
  std::vector<net::InvSlot> slots;
};

namespace classic {

// "people/layers.txt": item -> sheet number and order. "people/held.txt": item -> body number and sheet file.
struct LayerRow {
  int sheet = 0;
  int order = 0;
};
struct HeldRow {
  int body = 0;
  std::string sheet;  // "-": none
};
// Lines "%u %d %d" / "%u %d %63s" until the first one that does not give all three; a later line replaces an
// earlier one of the same item.
void ReadLayers(const std::string& text, std::map<std::uint32_t, LayerRow>& out);
void ReadHeld(const std::string& text, std::map<std::uint32_t, HeldRow>& out);

extern const float kDef[5][3];   // skin, hair, shirt, trousers, shoes
extern const float kSkin[6][3];  // crew skin tones
extern const float kHair[5][3];
extern const float kDuty[4][3];
extern const int kUni[6];  // deck uniform sheets

// One sheet to paint.
struct Layer {
  std::uint32_t tex = 0;
  float r = 1, g = 1, b = 1;
  int order = 0;
};
// Stable sort by order, then the first eight.
void SortLayers(std::vector<Layer>& layers);

// Body name by body-type id (11001..11022 by body index, else "terran"); -1 index outside those ids.
const char* BodyName(std::uint32_t bodyType);
int BodyIndex(std::uint32_t bodyType);
// Base skin sheet of a body name.
int BaseSheet(const std::string& name);
// The per-id hash of the crew look and the deck uniform.
std::uint32_t CrewHash(std::uint32_t id);
// 0xRRGGBBxx into out; false (out untouched) for a word of 255 or less.
bool ColourWord(std::uint32_t word, float out[3]);

// Frame w of an action kind (0 none) running for elapsed seconds, or of the mode, speed and phase; frameCount is
// the main body's. Negative: the action shows no stored frame.
float ActionFrame(int kind, double elapsed);
float FrameOf(int action, double elapsed, int mode, std::uint32_t frameCount, float speed, float phase, double time,
              std::uint32_t id);
// Frames a, b (clamped to 0..frameCount-1) and the blend between them (0..1).
struct Frames {
  int a = 0, b = 0;
  float t = 0;
};
Frames Clamp(float w, std::uint32_t frameCount);

// One body to draw.
struct Part {
  const StoredBody* body = nullptr;
  std::string name;
  std::vector<Layer> layers;
  int zoneMask = 0;
  float puff = 0;
  float pal[7][3] = {};
  Frames frames;
};

struct Input {
  std::uint32_t id = 0, bodyType = 0;
  bool own = false;
  int mode = 0;  // 0 standing or walking, 1 seated, 2 at a console, 99 held item only
  float speed = 0, phase = 0;
  double time = 0;
  bool onDeck = false;
  const PersonWorn* person = nullptr;  // null or invalid: unknown to the shell
  bool lookValid = false;
  std::uint32_t colour[5] = {}, type[5] = {};
  int action = 0;  // running action kind, 0 none
  double actionElapsed = 0;
  bool zoneDebug = false;
  int play = -1;  // keep at most this many sheets; negative: all
};

struct Loaders {
  std::function<const StoredBody*(const std::string& name)> body;
  std::function<std::uint32_t(const std::string& file)> sheet;
};

struct Tables {
  const std::map<std::uint32_t, LayerRow>* layers = nullptr;
  const std::map<std::uint32_t, HeldRow>* held = nullptr;
};

struct Plan {
  std::string race;      // body name before sex and variant
  std::string bodyFile;  // the body that loaded, empty: nothing is drawn
  int baseSheet = 0;
  int zoneMask = 0;  // the main body's
  std::size_t sheets = 0;
  float frame = 0;
  std::vector<Part> parts;  // main body (not in mode 99), EVA suit, helmet, held item, holster
};

// The plan of one person; false when no body loads (nothing is drawn).
bool MakePlan(const Input& in, const Tables& tables, const Loaders& load, Plan& out);

}  // namespace classic
}  // namespace render
