#pragma once
// The small windows the game server drives while the player is in the world: toasts of game messages, sign texts
// and crew invitations, the server's popup or news ticker, the data pad, emotes, household terminal, door keypad
// and teaching windows, and the contacts, mail, crew and message monitor windows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/World.h"

namespace net {
class Session;
}

namespace ui {

class WorldPanels {
 public:
  std::map<std::uint32_t, std::string> names;  // game-message code -> text, from "e1_messages.json"
  std::uint64_t e1Seq = 0;                     // newest game-message entry handled
  std::uint64_t signSeq = 0;                   // sign-text record already toasted
  std::uint64_t popupSeq = 0;                  // popup record already seen
  std::uint64_t recruitSeq = 0;                // recruiting record already seen
  std::vector<std::string> toasts;             // oldest first
  std::vector<double> toastTimes;              // interface time each toast was added
  char padText[7168] = {};                     // data-pad edit buffer
  std::uint64_t padSeq = 0;                    // data-pad record copied into padText
  char keyCode[16] = {};                       // door-keypad code field
  char mailTo[64] = {};                        // mail form: recipient
  char mailSubject[64] = {};                   // mail form: subject
  char mailBody[1024] = {};                    // mail form: body
  std::uint32_t mailSel = 0;                   // selected mail id, 0 none
  char contactName[64] = {};                   // Contacts window: name field
  char shipIdText[16] = {};                    // Crew window: ship id field
  std::int32_t rosterRow = -1;                 // selected roster row, -1 none
  std::int32_t assignPos = 0;                  // index into the ASSIGN AS position list
  std::uint32_t msgSel = 0;                    // message id selected in the monitor, 0 none
  bool onlyUndecoded = false;                  // the monitor's "only undecoded" box
  // The windows' copies of the world's tables, taken again only when a table's serial moved.
  std::vector<net::World::Contact> contactList;
  std::uint64_t contactSerial = 0;
  std::map<std::uint32_t, net::World::MsgRec> msgRows;  // bodies left empty
  std::uint64_t msgSerial = 0;
  std::vector<std::uint8_t> msgBody;  // of msgBodyOf
  std::uint32_t msgBodyOf = 0;
  bool popupPending = false;  // a server popup waits to be shown

  // Adds the game-message texts of dir + "e1_messages.json" (a missing or broken file adds nothing).
  void LoadNames(const std::string& dataDir);
  // The text of a game message, or "Game message #<code>" when the table has none.
  std::string E1Name(std::uint32_t code) const;
  // Adds a toast at the interface clock's time; a seventh pushes out the oldest.
  void Toast(std::string text);
  // Drops toasts older than 6 seconds.
  void TickToasts(double time);
  // Turns new world events into toasts or a pending popup; true when something new arrived.
  bool Pump(net::Session& session);

  void Emotes(net::Session& session, float scale, bool* open);
  void House(net::Session& session, float scale, bool* open);
  void Contacts(net::Session& session, float scale, bool* open);
  void Mail(net::Session& session, float scale, bool* open);
  void Crew(net::Session& session, float scale, bool* open);
  void Messages(net::Session& session, float scale, bool* open);
  // These show themselves while the world's record asks for them.
  void DataPad(net::Session& session, float scale);
  void Keypad(net::Session& session, float scale);
  void Teach(net::Session& session, float scale);
  // The pending popup: the news ticker for "Galactic News", else the modal "Server message".
  void Popup(net::Session& session, float scale);
};

}  // namespace ui
