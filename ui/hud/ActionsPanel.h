#pragma once
// The actions list: every server command of the data folder's "commands.json" by area, with a search, an argument
// form, a help button per command and the recently used ones. Each command goes to the server as a slash line on
// channel -1.
#include <cstdint>
#include <string>
#include <vector>

namespace net {
class Session;
}

namespace ui {

class ActionsPanel {
 public:
  struct Cmd {
    std::string cmd;  // without the slash
    std::string area;
    std::string usage;  // the command word, then the argument names
    std::string note;
    bool gm = false;
    std::vector<std::string> args;  // from usage, at most 8
  };

  std::vector<Cmd> commands;       // file order
  std::vector<std::string> areas;  // file order
  char search[64] = {};
  bool showGm = false;
  std::int32_t areaSel = 0;
  std::int32_t argsFor = -1;  // index in commands of the open argument form, -1 none
  char argBuf[8][96] = {};
  std::vector<std::string> recent;  // newest first, at most 10, no duplicates

  // Reads dataDir + "commands.json" (dataDir ends in "/"); false when it cannot be read or does not parse, and the
  // lists are then kept.
  bool Load(const std::string& dataDir);
  // Says "/" + cmd and the non-empty values on channel -1 and puts cmd first in recent.
  void Run(net::Session& session, const Cmd& command, const std::vector<std::string>& values);
  // The window, bound to open; the deck flag is not used.
  void Draw(net::Session& session, float scale, bool* open, bool deck);
};

}  // namespace ui
