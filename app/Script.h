#pragma once
// Scripted input of unattended test runs: the "--keys" script of timed
// commands and the "--hold" script of keys held during time windows.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// First entry of a keys script ("time:command", entries separated by ",").
struct KeyEntry {
  double time = 0;
  std::string command;  // at most 31 characters
};
// False when the first entry does not yield both a time and a command.
bool FirstEntry(const std::string& script, KeyEntry& out);
// Removes the first entry up to and including its ","; empties the script
// when there is no ",".
void DropFirst(std::string& script);

// Modifier bits of the scripted keys and clicks.
enum Mods : unsigned { kCtrl = 1, kShift = 2, kAlt = 4 };

// "=mouse B x y n mods": button 1 left, 2 middle, 3 right.
struct MouseCmd {
  char letter = 'L';
  int button = 1;
  float x = 0, y = 0;
  int count = 1;
  unsigned mods = 0;
  std::string modText;
};
MouseCmd ParseMouse(const std::string& command);

// A key chord: any number of "C-", "S-", "A-" prefixes and a key name.
struct Chord {
  unsigned mods = 0;
  std::string key;
};
Chord ParseChord(const std::string& command);

// "~" + digit + text: chat on that channel (-1 for the digit 0). False for any
// other command, including "~" + digit without text.
bool ParseChannelChat(const std::string& command, int& channel, std::string& text);

// The kinds of scripted command, in the order they are checked.
enum class Cmd {
  Mouse,
  Cab,
  BattleFx,
  Drop,
  Logout,
  Esc,
  Cam,
  Settings,
  Click,
  Ops,
  Comms,
  Sci,
  Helm,
  Tac,
  Eng,
  Out,
  FirstPerson,
  Pocket,
  Notes,
  Fight,
  Talk,
  Backpack,
  Crew,
  Equip,
  Faction,
  Chat,
  Skills,
  Bug,
  Defend,
  Dock,
  Tow,
  Vol,
  UseFixture,
  MoveCmd,
  Pcd,
  Ladder,
  Walk,
  Shields,
  Slash,
  ChannelChat,
  KeyChord,
};
Cmd Classify(const std::string& command);

// One entry of a hold script: the scancode name is held from start to end (seconds).
struct HoldEntry {
  double start = 0, end = 0;
  std::string key;  // SDL scancode name, at most 15 characters
};
// The entries up to the first malformed one.
std::vector<HoldEntry> ParseHold(const std::string& script);
// Whether an entry for the key holds it at now (start <= now < end).
bool Held(const std::vector<HoldEntry>& entries, const std::string& key, double now);

}  // namespace app
