#pragma once
// Where the windows find the character-sheet fields in net::CharSheet and the words of an inventory slot. A field
// whose place in the record is not known reads as unknown, never as a guess: a window shows "--" for an unknown
// number and an empty bar for an unknown bar. Free of Dear ImGui.
#include <array>
#include <cstdint>

#include "net/WorldTypes.h"

namespace ui {

inline constexpr int kSheetSkills = 38;
inline constexpr int kSheetConditions = 6;

// The character-sheet fields the windows show. Skill i (0 to 37) is kSheetSkill0 + i; the six conditions follow
// in the order hunger, thirst, sleep, temperature, hygiene, bathroom.
enum SheetField : int {
  kSheetSkill0 = 0,
  kSheetExperience = kSheetSkills,
  kSheetPhysicalPool,
  kSheetMentalPool,
  kSheetPrestige,
  kSheetPrestigeLimit,
  kSheetHunger,
  kSheetThirst,
  kSheetSleep,
  kSheetTemperature,
  kSheetHygiene,
  kSheetBathroom,
  kSheetFields
};

// One word as read; known is false while its place is unknown (word is then 0).
struct SheetWord {
  bool known = false;
  std::uint32_t word = 0;
  std::int32_t Signed() const { return static_cast<std::int32_t>(word); }
};

struct Sheet {
  bool valid = false;                              // the character block has arrived
  std::array<SheetWord, kSheetSkills> skills{};    // hundredths of a point
  SheetWord experience, physicalPool, mentalPool;  // total experience and the two pools
  SheetWord prestige, prestigeLimit;
  std::array<SheetWord, kSheetConditions> conditions{};  // signed; temperature in degrees Celsius
};

// The words of an inventory slot the windows show.
struct SlotWords {
  std::uint32_t count = 0;   // slot +32
  std::uint32_t colour = 0;  // slot +8, RGBA icon tint
  SheetWord charge;          // held weapon: capacity x 1000 + charge
  SheetWord settings;        // held weapon: number of settings x 10 + current setting
};

// Places of the fields: the byte offset of each field's word in the character block (8 x k for value k, or
// 1212, 1216, 1240, 1244, 1260, 1264, 1268, 1272, 1276, 1280 for the trailing words); 0 or any other offset is
// unknown. All unknown in the program; tests set them.
extern std::array<int, kSheetFields> g_sheetPlaces;
// Places of the held weapon's words: a byte offset in the slot (8, 12, 32 or 36); 0 unknown.
extern int g_chargePlace;
extern int g_settingsPlace;

// The sheet's fields read at their places; every field is unknown while the sheet is not valid.
Sheet SheetOf(const net::CharSheet& sheet);
// The word at a byte offset of the character block, unknown when the sheet holds no word there.
SheetWord SheetWordAt(const net::CharSheet& sheet, int offset);
// A slot's words read at their places.
SlotWords SlotOf(const net::InvSlot& slot);

}  // namespace ui
