#pragma once
// The gear file and the server's job board as plain text, without Dear ImGui: the gear window and the trade
// window draw what these give, and the fuzz build reads the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/WorldTypes.h"
#include "render/people/Loadout.h"

namespace ui {

inline constexpr const char* kGearComment =
    "# garb(0 civilian 1 uniform 2 EVA) independent rank large medium small belt backpack shield civ "
    "from_inventory";

// The first eleven integers of a gear file into the loadout, clamped into their ranges; false (loadout unchanged)
// when fewer than ten were read.
bool ReadGear(std::string_view text, render::Loadout& loadout);
// The file's two lines for this loadout.
std::string GearText(const render::Loadout& loadout);
// Writes the file through a temporary file beside it renamed over it; false when it could not.
bool WriteGear(const std::string& path, const render::Loadout& loadout);
// The weapon tiers with their makers, the shield and the backpack as the inventory holds them.
void GearFromInventory(const std::vector<net::InvSlot>& inventory, render::Loadout& loadout);

// One job-board record split at every "|" (empty fields kept; field 0 is the record kind).
using JobFields = std::vector<std::string>;
std::vector<std::string> SplitFields(const std::string& body);

// A committed board laid out for the window.
struct JobBoardView {
  std::vector<JobFields> rows;       // "A": contracts on the board
  std::vector<JobFields> contracts;  // "B": the player's open contracts
  std::string notice;                // field 1 of the last "E"
  std::string header;                // field 1 of the last "H", with " (detail)"
  JobFields record;                  // the last "Z"
};
JobBoardView ParseBoard(const std::vector<std::string>& bodies);

// Label and colour (r, g, b, a) of a contract's type letter.
struct JobType {
  const char* label;
  float color[4];
};
const JobType& TypeOf(const std::string& letter);

// The item-icon family word of a commodity or cargo name.
std::string GoodFamily(const std::string& name);
// "1m 05s", "2h 03m", "LATE 0m 30s" for a negative number of seconds.
std::string Dur(std::int64_t seconds);

// Numbers of job fields: a leading decimal number, 0 when there is none; integers clamp to the 64-bit range,
// a value that is not finite reads as 0.
std::int64_t FieldInt(const std::string& field);
double FieldNumber(const std::string& field);
// a - b, held at the ends of the 64-bit range.
std::int64_t SubClamped(std::int64_t a, std::int64_t b);
// Server text spliced into a typed command: every byte below 0x20 becomes a blank.
std::string CommandSafe(const std::string& text);

}  // namespace ui
