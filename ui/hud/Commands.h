#pragma once
// The command list of "commands.json" and the pieces of the actions list that work on it, from memory. Kept free
// of the interface library so that the fuzz target can build them.
#include <string>
#include <string_view>
#include <vector>

#include "ui/hud/ActionsPanel.h"

namespace ui {

// At most this many argument names per command.
inline constexpr std::size_t kMaxArgs = 8;

// Parses "commands.json": false when the text is not JSON (the lists are then untouched); otherwise both lists are
// replaced by the document's "areas" and "commands", each command with its argument names.
bool ReadCommands(std::string_view text, std::vector<ActionsPanel::Cmd>& commands, std::vector<std::string>& areas);
// The argument names of a usage text: the words after the first, without "<", ">", "[" and "]"; empty ones and "|"
// are skipped; at most kMaxArgs.
std::vector<std::string> UsageArgs(std::string_view usage);
// Whether cmd + " " + usage + " " + note, lowered, contains key (lowered already; empty matches).
bool CommandMatches(const ActionsPanel::Cmd& command, std::string_view key);
// Command columns in a region this wide: one per 158 pixels at this scale, at least one.
int CommandColumns(float width, float scale);
// "/" + word with every byte below 0x20 made a blank.
std::string SlashLine(std::string_view word);

}  // namespace ui
