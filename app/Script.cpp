/*
 * Parses the two kinds of test script from plain text into small value types, without running
 * anything or keeping state. For a keys script a caller reads the front entry, acts on it and
 * drops it; Classify then tells which kind of command it is, and the mouse, chord and chat parsers
 * take the command's details apart. Hold scripts are parsed in one go into time windows that Held
 * searches.
 */
#include "app/Script.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace app {

// Reads up to the first comma: "1.5:=esc,2:a" gives time 1.5 and command "=esc". On failure out is
// untouched. A command over 31 characters is cut, but DropFirst still removes all of it.
bool FirstEntry(const std::string& script, KeyEntry& out) {
  char cmd[32] = {};
  double t = 0;
  if (std::sscanf(script.c_str(), "%lf:%31[^,]", &t, cmd) != 2) return false;
  out.time = t;
  out.command = cmd;
  return true;
}

void DropFirst(std::string& script) {
  std::size_t comma = script.find(',');
  if (comma == std::string::npos)
    script.clear();
  else
    script.erase(0, comma + 1);
}

// The command must begin with "=mouse", since that length is skipped unchecked. Fields that are
// not given keep their defaults: "=mouse R 100 200" yields button 3, count 1 and no modifiers.
MouseCmd ParseMouse(const std::string& command) {
  MouseCmd m;
  char b = 'L';
  char mods[8] = {};
  std::sscanf(command.c_str() + std::strlen("=mouse"), " %c %f %f %d %7s", &b, &m.x, &m.y, &m.count, mods);
  m.letter = b;
  m.button = b == 'R' ? 3 : b == 'M' ? 2 : 1;
  m.modText = mods;
  for (const char* p = mods; *p; ++p) {
    if (*p == 'c') m.mods |= kCtrl;
    if (*p == 's') m.mods |= kShift;
    if (*p == 'a') m.mods |= kAlt;
  }
  return m;
}

// Strips prefixes two characters at a time until none matches: "C-S-F5" gives kCtrl and kShift
// with the key "F5".
Chord ParseChord(const std::string& command) {
  Chord c;
  std::size_t i = 0;
  for (;;) {
    if (command.compare(i, 2, "C-") == 0)
      c.mods |= kCtrl;
    else if (command.compare(i, 2, "S-") == 0)
      c.mods |= kShift;
    else if (command.compare(i, 2, "A-") == 0)
      c.mods |= kAlt;
    else
      break;
    i += 2;
  }
  c.key = command.substr(i);
  return c;
}

// "~3hi" gives channel 3 and "hi", "~0hi" gives channel -1. A space after the digit stays in the
// text, and on false both outputs are untouched.
bool ParseChannelChat(const std::string& command, int& channel, std::string& text) {
  if (command.size() < 3 || command[0] != '~' || !std::isdigit(static_cast<unsigned char>(command[1]))) return false;
  int d = command[1] - '0';
  channel = d == 0 ? -1 : d;
  text = command.substr(2);
  return true;
}

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool Begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct Exact {
  const char* word;
  Cmd cmd;
};

// Exact words between "=settings" and "=vol", in table order.
const Exact kExact[] = {
    {"=ops", Cmd::Ops},       {"=comms", Cmd::Comms},   {"=sci", Cmd::Sci},     {"=helm", Cmd::Helm},
    {"=tac", Cmd::Tac},       {"=eng", Cmd::Eng},       {"=out", Cmd::Out},     {"=fp", Cmd::FirstPerson},
    {"=pocket", Cmd::Pocket}, {"=notes", Cmd::Notes},   {"=fight", Cmd::Fight}, {"=talk", Cmd::Talk},
    {"=bp", Cmd::Backpack},   {"=crew", Cmd::Crew},     {"=equip", Cmd::Equip}, {"=faction", Cmd::Faction},
    {"=chat", Cmd::Chat},     {"=skills", Cmd::Skills}, {"=bug", Cmd::Bug},     {"=defend", Cmd::Defend},
    {"=dock", Cmd::Dock},     {"=tow", Cmd::Tow},       {"=vol", Cmd::Vol},
};

}  // namespace

// The order decides. Whole words and long prefixes are tested before the short ones, or "=crew"
// and "=cam 1 2" would be taken by "=c", and "=pocket" by "=p". New words belong above the short
// prefix that would swallow them.
Cmd Classify(const std::string& c) {
  if (Begins(c, "=mouse")) return Cmd::Mouse;
  if (Begins(c, "=cab")) return Cmd::Cab;
  if (c.size() == 6 && Begins(c, "=btfx") && std::isdigit(static_cast<unsigned char>(c[5]))) return Cmd::BattleFx;
  if (c == "=drop") return Cmd::Drop;
  if (c == "=logout") return Cmd::Logout;
  if (c == "=esc") return Cmd::Esc;
  if (Begins(c, "=cam ")) return Cmd::Cam;
  // Exactly one character follows "=settings", which lets the caller read c[9] without a check.
  if (c.size() == 10 && Begins(c, "=settings")) return Cmd::Settings;
  if (c.size() > 1 && c[0] == '@') return Cmd::Click;
  for (const Exact& e : kExact)
    if (c == e.word) return e.cmd;
  if (Begins(c, "=c")) return Cmd::UseFixture;
  if (Begins(c, "=m")) return Cmd::MoveCmd;
  if (Begins(c, "=p")) return Cmd::Pcd;
  if (Begins(c, "=ladder")) return Cmd::Ladder;
  if (Begins(c, "=w")) return Cmd::Walk;
  if (c == "=sh") return Cmd::Shields;
  if (Begins(c, "/")) return Cmd::Slash;
  int ch = 0;
  std::string text;
  if (ParseChannelChat(c, ch, text)) return Cmd::ChannelChat;
  return Cmd::KeyChord;
}

std::vector<HoldEntry> ParseHold(const std::string& script) {
  std::vector<HoldEntry> out;
  std::size_t pos = 0;
  while (pos < script.size()) {
    HoldEntry e;
    char key[16] = {};
    // A key name over 15 characters is cut, while the search for the next comma still starts at
    // pos and finds the true end of the entry.
    if (std::sscanf(script.c_str() + pos, "%lf-%lf:%15[^,]", &e.start, &e.end, key) != 3) break;
    e.key = key;
    out.push_back(e);
    std::size_t comma = script.find(',', pos);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out;
}

bool Held(const std::vector<HoldEntry>& entries, const std::string& key, double now) {
  for (const HoldEntry& e : entries)
    if (e.key == key && e.start <= now && e.end > now) return true;
  return false;
}

}  // namespace app
