#pragma once
// The terminal window: the pages the terminal service sends over the terminal link, their buttons, the ask form,
// the command list with its key binds and the terminal's log. Free of Dear ImGui, like the rest of Windows.h.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Json.h"

namespace net {
class TermLink;
}  // namespace net

namespace ui {

class TermWindow {
 public:
  static constexpr std::size_t kLogMax = 80;  // log lines kept
  static constexpr int kAsks = 8;             // questions of one ask form

  // Takes the link's replies, updates the window and draws it (window scale s); once per frame in the world.
  void Draw(net::TermLink& link, float s);
  // Offers the shell's name of a key press ("Ctrl+Alt+Shift+K"); true when the window used it.
  bool Hotkey(net::TermLink& link, const std::string& key);
  // Makes a page current.
  void Fill(const net::Json& page);
  // What leaving the world does: closed without a "bye", no page, no binds, no key capture; the log stays.
  void Reset();

  // The bodies drawn inside the tab bar (scale s).
  void Page(net::TermLink& link, const net::Json& tab);
  void Button(net::TermLink& link, const net::Json& button, float width);
  void Press(net::TermLink& link, const net::Json& button, bool forBind);
  void Commands(net::TermLink& link, float s);
  void Keys(net::TermLink& link, float s);
  void Popups(net::TermLink& link, float s);
  // The deck map of a tab with a "map" object; drawn by the deck map.
  void Map(net::TermLink& link, float s);

  bool open = false;
  // Walks the avatar to a point of the deck map (tiles); false when no walk was sent.
  std::function<bool(float x, float z)> walkTo;
  net::Json page;                            // the page shown; null for none
  std::deque<std::string> log;               // oldest first, at most kLogMax
  std::map<std::string, std::string> binds;  // key name -> command
  std::string status;                        // "here" / "why" / "question" line
  std::string message;                       // answer to the last refused or bind request
  bool here = false;                         // colour of the status line
  bool messageOk = false;                    // colour of the message
  bool focusRequest = false;
  bool scrollRequest = false;
  bool lastMapMode = false;
  char line[256] = {};
  char find[48] = {};
  int group = 0;
  net::Json askButton;         // the button whose ask form is open
  bool askForBind = false;     // the form leads to a key capture
  bool askOpen = false;        // open the ask form in this frame
  bool captureActive = false;  // key presses are the key to bind
  bool captureOpen = false;    // open the key capture in this frame
  char answers[kAsks][96] = {};
  int choices[kAsks] = {};
  std::string capturedKey;
  std::string captureLabel;
  std::string captureId;
  std::string captureAnswers;

  std::vector<net::Json> decks;  // the deck plans of the deck map
  bool deckMap = false;          // the deck-map mode

 private:
  void Take(net::TermLink& link);
  void Poll(const net::Json& reply);
  void Bye(net::TermLink& link);
  // The deck map's reset for a tab whose "map" is an object.
  void MapPage(const net::Json& map);
  // "name##index" in the reused label buffer.
  const char* Label(const std::string& name, const char* fallback, int index);
  // The body of "press" for the current page.
  std::string PressBody(const std::string& bid, const std::string& vals) const;

  bool shown_ = false;   // open as the last Draw left it
  bool asking_ = false;  // the ask form was open in the last frame
  std::string label_;    // widget labels, reused so that steady frames allocate nothing
  std::string caption_;  // button captions, the same
};

}  // namespace ui
