#pragma once
// The HUD in its two looks, the chat window, battle effects and the everyday
// windows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/ActionsPanel.h"
#include "ui/hud/BattleFx.h"
#include "ui/hud/ChatPanel.h"
#include "ui/hud/ClassicHud.h"
#include "ui/hud/Frames.h"
#include "ui/hud/PatchNotes.h"
#include "ui/hud/WorldPanels.h"

struct ImGuiStyle;
struct ImDrawList;

namespace net {
class Session;
}

namespace ui {

class GamePanels;

class RegularWindows {
 public:
  bool notesNoAuto = false;  // never open the notes window by itself
  bool notes = false;        // the notes window is shown
  bool notesLoaded = false;  // the notes file was read
  std::vector<std::string> notesLines;
  // The container windows 0 to 4 (see PocketOpen).
  bool backpack = false, shirt = false, pants = false, shoes = false, slung = false;
  bool comms = false, commsFocus = false;  // the comms window; its input takes the keyboard on the next frame
  bool sortByName = false;                 // backpack: sort the shown items by name
  std::int32_t filterTab = 0;              // backpack: category tab 0 to 5
  char findText[32] = "";                  // backpack: search text
  int commsChannel = 0;                    // comms tab 0 to 6
  char commsInput[256] = "";
  std::uint64_t commsShown = 0;     // lines the log showed on the previous frame
  std::uint64_t commsSeen[7] = {};  // per tab, the running number of the newest line counted as read

  // The open flag of container window `index` (0 backpack, 1 shirt pocket, 2 pants pocket, 3 shoes, 4 slung bag).
  bool& PocketOpen(int index);
  // The open container windows 0 to 4, then the comms window while it is open (window scale m).
  void Draw(net::Session& session, GamePanels& panels, float m, const ChatSend& send);
  // Container window `index` (0 to 4); called while its flag is set.
  void Pocket(net::Session& session, GamePanels& panels, float m, int index);
  // The comms window over the world's newest chat lines; a typed line goes to send with its channel.
  void Comms(net::Session& session, float m, const ChatSend& send);
  // Reads the notes of base + "data/PATCH_NOTES.txt" on the first call (opening them when they changed since
  // base + "notes_seen.txt"), then draws the "WHAT'S NEW" window while its flag is set.
  void Notes(const std::string& base, float m);

 private:
  std::vector<NotePiece> notesLaid_;  // notesLines laid out
  std::string line_;                  // the comms log's line being written
};

}  // namespace ui
