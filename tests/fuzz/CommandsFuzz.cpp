// The "commands.json" reader and the usage split from any bytes: no crash, at most eight argument names, none empty
// or "|" and none holding a bracket, and the search finds a command by its own word and the sent line has no control
// byte.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/hud/Commands.h"

namespace {

void CheckArgs(const std::vector<std::string>& args) {
  if (args.size() > ui::kMaxArgs) __builtin_trap();
  for (const std::string& a : args) {
    if (a.empty() || a == "|" || a.find_first_of("<>[]") != std::string::npos) __builtin_trap();
    for (char c : a)
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckArgs(ui::UsageArgs(text));

  std::vector<ui::ActionsPanel::Cmd> commands(1);
  std::vector<std::string> areas(1, "kept");
  if (!ui::ReadCommands(text, commands, areas)) {
    if (commands.size() != 1 || areas.size() != 1 || areas[0] != "kept") __builtin_trap();
    return 0;
  }
  for (const ui::ActionsPanel::Cmd& c : commands) {
    CheckArgs(c.args);
    if (c.args != ui::UsageArgs(c.usage)) __builtin_trap();
    // The joined text holds two blanks and the command word itself.
    std::string word = c.cmd;
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!ui::CommandMatches(c, "") || !ui::CommandMatches(c, " ") || !ui::CommandMatches(c, word)) __builtin_trap();
    const std::string line = ui::SlashLine(c.cmd);
    if (line.size() != c.cmd.size() + 1) __builtin_trap();
    for (char ch : line)
      if (static_cast<unsigned char>(ch) < 0x20) __builtin_trap();
  }
  return 0;
}
