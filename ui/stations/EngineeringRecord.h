#pragma once
// What the engineering console reads without drawing: the own ship's record by offset, the values derived from it,
// the system list, the engineering report scanned out of chat lines, and the demo record with its changes. No
// Dear ImGui here (the fuzz build takes this file alone).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ui::eng {

constexpr std::size_t kSlotBase = 340;    // the block of slot 0
constexpr std::size_t kSlotSize = 64;     // 16 words a slot
constexpr std::size_t kShownSize = 3412;  // a record shorter than this is not drawn
constexpr std::size_t kDemoSize = 3476;   // the demo record: slots 0 to 48

// The ship record, little-endian. A value whose bytes lie beyond the end reads 0, and so does a float that is
// NaN or infinite.
struct Record {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;

  bool Has(std::size_t off) const { return off <= size && size - off >= 4; }
  std::uint32_t U(std::size_t off) const;
  std::int32_t I(std::size_t off) const { return static_cast<std::int32_t>(U(off)); }
  float F(std::size_t off) const;
  // Word `word` of the block of slot `slot`.
  static std::size_t At(int slot, int word);
  std::uint32_t SlotU(int slot, int word) const { return slot < 0 ? 0 : U(At(slot, word)); }
  float SlotF(int slot, int word) const { return slot < 0 ? 0 : F(At(slot, word)); }
};

// Words of a slot block.
enum Word : int { kFitted = 0, kAmount = 2, kScale = 3, kCondition = 4, kDamage = 12 };

bool Fitted(const Record& r, int slot);
double Integrity(const Record& r, int slot);
// min(condition, integrity) in [0, 100]; the hull for slot 0.
double Value(const Record& r, int slot);
bool Damaged(const Record& r, int slot);
double Hull(const Record& r);
// 0xRRGGBB: green from 70, amber from 35, red below.
std::uint32_t ValueColour(double v);
// The allocation mode 0 automatic, 1 manual, 2 alert.
int Mode(const Record& r);
// The allocation fraction of a group id.
float Fraction(const Record& r, int id);
// The estimated refit time in seconds (0 when the record has none).
std::int32_t Refit(const Record& r);

// round-to-nearest into the int range; NaN gives 0.
int RoundInt(double v);

// The systems of the status list.
struct Sys {
  int slot;
  const char* code;
  const char* name;
};
inline constexpr int kSysCount = 17;
extern const Sys kSys[kSysCount];
// The entry of a slot, or null.
const Sys* SysOf(int slot);

// The engineering report, worked out anew every frame: feed the lines oldest first.
struct Report {
  std::string_view text;  // the newest engineering line without its tag; it points into the line fed
  int heat = -1;          // -1: none read
  double powerEnd = 0;    // Unix seconds; 0 when emergency power is off

  void Line(std::int64_t time, std::string_view line);
};
// Whole seconds from now until end (truncated, saturated); 0 when end is not after now.
int Remaining(double end, double now);

// The report box's line breaking: the piece of text from `start` ([start, *end)) and where the next piece starts
// (after the spaces that follow). Pieces hold at most 44 bytes and never end inside a UTF-8 character.
std::size_t BreakLine(std::string_view text, std::size_t start, std::size_t* end);

// Writes a word or a float into a record; nothing beyond its end.
void Put(std::vector<std::uint8_t>& record, std::size_t off, std::uint32_t v);
void PutF(std::vector<std::uint8_t>& record, std::size_t off, float f);

// The demo mode's made-up record.
std::vector<std::uint8_t> DemoRecord();
// The record change of a damage-control action in demo mode (a record too short for it stays as it is).
void DemoChange(std::vector<std::uint8_t>& record, int action, int selected);
// The status text of an action, into out (200 bytes is enough); false for an unknown action.
bool DemoText(int action, int selected, char* out, std::size_t capacity);

}  // namespace ui::eng
