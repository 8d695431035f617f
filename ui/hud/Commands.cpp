/*
 * Reads the command list from JSON text and prepares it for searching and display, with no drawing
 * of its own. Load fetches the file and hands it to ReadCommands, which fills the panel's two
 * lists and has UsageArgs split each usage text into argument names. CommandMatches then tests one
 * loaded entry against a search key. CommandColumns and SlashLine keep no state and need nothing
 * loaded.
 */
#include "ui/hud/Commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/Json.h"
#include "core/Log.h"

namespace ui {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool ReadAll(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread gives 0 both at the end and on an error; only ferror tells them apart.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

std::vector<std::string> UsageArgs(std::string_view usage) {
  std::vector<std::string> args;
  std::size_t i = 0;
  bool first = true;
  while (i < usage.size() && args.size() < kMaxArgs) {
    while (i < usage.size() && Space(usage[i])) ++i;
    if (i == usage.size()) break;
    std::string word;
    for (; i < usage.size() && !Space(usage[i]); ++i)
      if (usage[i] != '<' && usage[i] != '>' && usage[i] != '[' && usage[i] != ']') word += usage[i];
    // The first word is the command itself: "/give <name> [amount | all]" yields name, amount and
    // all.
    if (first) {
      first = false;
      continue;
    }
    if (!word.empty() && word != "|") args.push_back(std::move(word));
  }
  return args;
}

bool ReadCommands(std::string_view text, std::vector<ActionsPanel::Cmd>& commands, std::vector<std::string>& areas) {
  net::Json doc;
  if (!net::Json::Parse(text, doc)) return false;
  commands.clear();
  areas.clear();
  const net::Json& a = doc["areas"];
  if (a.type == 4)
    for (const net::Json& e : a.items) areas.push_back(e.type == 3 ? e.s : std::string());
  const net::Json& c = doc["commands"];
  if (c.type == 4)
    for (const net::Json& e : c.items) {
      // An entry that is no object still adds an empty command, so list positions match the
      // document's.
      ActionsPanel::Cmd cmd;
      if (e.type == 5) {
        cmd.cmd = e["cmd"].str();
        cmd.area = e["area"].str();
        cmd.usage = e["usage"].str();
        cmd.note = e["note"].str();
        cmd.gm = e["gm"].truthy();
        cmd.args = UsageArgs(cmd.usage);
      }
      commands.push_back(std::move(cmd));
    }
  return true;
}

bool ActionsPanel::Load(const std::string& dataDir) {
  std::string text;
  if (!ReadAll(dataDir + "commands.json", text)) {
    core::Log("Actions: no %scommands.json", dataDir.c_str());
    return false;
  }
  if (!ReadCommands(text, commands, areas)) {
    core::Log("Actions: commands.json does not parse");
    return false;
  }
  core::Log("Actions: %zu commands in %zu areas", commands.size(), areas.size());
  return true;
}

bool CommandMatches(const ActionsPanel::Cmd& command, std::string_view key) {
  if (key.empty()) return true;
  // The three texts joined by blanks, read in place.
  const std::string_view parts[3] = {command.cmd, command.usage, command.note};
  // The 2 counts the joining blanks: "a", "bc" and "" make "a bc ", 5 characters.
  const std::size_t total = parts[0].size() + parts[1].size() + parts[2].size() + 2;
  auto at = [&](std::size_t i) {
    for (const std::string_view& p : parts) {
      if (i < p.size()) return Lower(p[i]);
      if (i == p.size()) return ' ';
      i -= p.size() + 1;
    }
    return ' ';
  };
  if (key.size() > total) return false;
  for (std::size_t s = 0; s + key.size() <= total; ++s) {
    std::size_t k = 0;
    while (k < key.size() && at(s + k) == key[k]) ++k;
    if (k == key.size()) return true;
  }
  return false;
}

int CommandColumns(float width, float scale) {
  if (!(scale > 0)) scale = 1;
  const double n = std::floor(static_cast<double>(width) / (158.0 * scale));
  // Written negated so that a NaN width also ends up as one column.
  if (!(n >= 1)) return 1;
  // Capped before the cast, since converting a double beyond int's range is undefined. At scale 1
  // a width of 500 gives 3 columns.
  return static_cast<int>(std::min(n, 256.0));
}

std::string SlashLine(std::string_view word) {
  std::string line = "/";
  // The unsigned cast keeps bytes from 0x80 up, such as UTF-8 text, from counting as negative and
  // turning into blanks.
  for (char c : word) line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return line;
}

}  // namespace ui
