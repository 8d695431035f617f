#pragma once
// The terminal window: the pages the terminal service sends over the terminal link, their buttons, the ask form,
// the command list with its key binds, the terminal's log and the deck map of the ship with its plans, path finder
// and route guidance. Free of Dear ImGui, like the rest of Windows.h.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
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
  static constexpr int kDeckWidthMax = 5000;  // tiles per plan row
  static constexpr int kDeckRowsMax = 5000;
  static constexpr std::int64_t kDeckTilesMax = 4'000'000;   // one plan
  static constexpr std::int64_t kPageTilesMax = 16'000'000;  // all plans of one map page

  // Tile positions (x, z) of a walking path, start first.
  using Steps = std::vector<std::pair<int, int>>;

  // One deck plan of the deck map: rows of tile characters, row 0 at z0, column 0 at x0.
  struct Deck {
    int level = 0;
    int x0 = 0, z0 = 0;
    int width = 0, height = 0;
    std::vector<std::string> rows;  // each `width` characters
    net::Json object;               // the whole plan object as it came
    float bow[2] = {0, 1};          // x, z
    float port[2] = {1, 0};
    std::uint64_t serial = 0;  // a new number for each plan AddDeck stores; 0 for one made otherwise

    // Whether a tile character is walkable.
    static bool Walkable(char c);
    // The tile at map position (x, z); a space outside the plan.
    char At(int x, int z) const;
    // Whether the tile at (x, z) is one of ".", "p", "d", "L", "f", "S".
    bool Walk(int x, int z) const;
    // The shortest walk from (x1, z1) to (x2, z2), both first moved onto a walkable tile within 5; empty for none.
    Steps Path(int x1, int z1, int x2, int z2) const;
    // Moves (x, z) onto the nearest walkable tile of the square rings up to 5 around it; false (unchanged) for none.
    bool SnapToWalkable(int& x, int& z) const;
  };

  // A plan placed on the canvas, bow up and port left: k pixels per tile.
  struct Projection {
    double minU = 0, minV = 0, k = 1, ox = 0, oy = 0;
    double bowX = 0, bowZ = 1, portX = 1, portZ = 0;
    struct Xy {
      float x = 0, y = 0;
    };
    // The screen point of a map point.
    Xy Screen(double x, double z) const;
    // The map point (x in .x, z in .y) under a screen point; (0, 0) when bow and port are parallel.
    Xy Plan(float sx, float sy) const;
  };
  // The projection of a plan on a canvas at (left, top), w x h pixels.
  static Projection Project(const Deck& deck, float left, float top, float w, float h, float zoom, float panX,
                            float panY);

  TermWindow();
  ~TermWindow();
  TermWindow(const TermWindow&) = default;
  TermWindow& operator=(const TermWindow&) = default;
  TermWindow(TermWindow&&) = default;
  TermWindow& operator=(TermWindow&&) = default;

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
  // The deck map of a tab with a "map" object (scale s).
  void Map(net::TermLink& link, float s);

  // The deck map's data, without Dear ImGui. A deck plan object: stored under its level, replacing one there;
  // ignored when not an object, "w" is not 1 to 5000 or it has too many rows or tiles.
  void AddDeck(const net::Json& deck);
  // The deck number shown for a level ("decks" of the map object), else the level.
  int DeckNo(int level) const;
  // The guidance line for the target, and the path to draw on the viewed deck (valid until the next call). The
  // path is searched again only when the plan, the own tile or the target tile changed.
  const Steps& Route(std::string* text) const;
  // A "deckmap" or "deckpos" reply, at interface time now.
  void MapReply(const std::string& name, const net::Json& reply, double now);
  // The position poll (more than a second after the last, once that was answered or 30 s passed) and the plans the
  // view lacks.
  void MapRequests(net::TermLink& link, double now);
  // Asks for the plan of a level, at most once per map page.
  void RequestDeck(net::TermLink& link, int level);
  // Builds the category table of the map object's "cats".
  void Categories();
  // The "cats" entry of a category key; null when the table has none.
  const net::Json& Category(const std::string& key) const;
  // The colour (0xRRGGBB) of a category from the table, else `fallback`.
  std::uint32_t CategoryColour(const std::string& key, std::uint32_t fallback) const;
  // A category button: the nearest place of that category becomes the target, else "No <title> aboard.".
  void PickCategory(const std::string& key, const std::string& title, double now);
  void SetTarget(const std::string& name, int level, float x, float z);
  // A one-off message under the map, shown for 5 seconds from now.
  void MapMessage(const std::string& text, double now);
  // 0xRRGGBB mixed toward the canvas background by percent, each channel truncated.
  static std::uint32_t Mixed(std::uint32_t rgb, int percent);
  // The zoom after a wheel turn, within 1 to 12.
  static float Zoomed(float zoom, float wheel);
  // A position member: a number (NaN and infinities 0, clamped into float), 1 or 0 for a bool, else 0.
  static float Coord(const net::Json& v);
  // The tile of a position: floored and clamped into int.
  static int TileOf(float v);

  bool open = false;
  bool focused = false;  // held the keyboard focus in the last frame: Escape is then its own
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

  // The deck map.
  bool deckMap = false;           // the page carries a map
  bool follow = false;            // the view follows the own level
  net::Json mapObject;            // the page's "map"
  std::map<int, Deck> decks;      // plans by level
  std::map<int, bool> requested;  // levels asked for with "deckmap"
  int viewLevel = 0;              // the deck shown
  int mapNo = 0;                  // the ship's map number; 0 while unknown
  bool ownKnown = false;          // the player's position
  int ownLevel = 0;
  float ownX = 0, ownZ = 0;
  double lastPosRequest = 0;  // interface time of the last "deckpos"
  bool targetSet = false;
  std::string targetName;
  std::string mapStatus;  // one-off message under the map
  int targetLevel = 0;
  float targetX = 0, targetZ = 0;
  float zoom = 1, panX = 0, panY = 0;
  double mapStatusTime = 0;
  char search[48] = {};  // the place search

 private:
  void Take(net::TermLink& link);
  void Poll(const net::Json& reply);
  void Bye(net::TermLink& link);
  // The deck map's reset for a tab whose "map" is an object.
  void MapPage(const net::Json& map);
  // "name###index" in the reused label buffer, the name shown whole (see ui::Label).
  const char* Label(const std::string& name, const char* fallback, int index);
  // The body of "press" for the current page.
  std::string PressBody(const std::string& bid, const std::string& vals) const;

  std::vector<int> arrivals_;                // levels of the plans held, oldest first
  std::map<std::string, std::size_t> cats_;  // category key -> index in the map object's "cats"
  bool shown_ = false;                       // open as the last Draw left it
  bool asking_ = false;                      // the ask form was open in the last frame
  std::string label_;                        // widget labels, reused so that steady frames allocate nothing
  std::string caption_;                      // button captions, the same
  std::string guide_;                        // the guidance line, the same
  std::string title_;                        // the deck map's title, the same
  // The last path searched: on the plan with this serial, between these tiles.
  struct RouteCache {
    std::uint64_t serial = 0;
    int x1 = 0, z1 = 0, x2 = 0, z2 = 0;
    Steps steps;
  };
  mutable RouteCache route_;
  // A screen rectangle of the plan's tiles (corners and packed colour), built each frame into a kept list.
  struct Span {
    float x1, y1, x2, y2;
    std::uint32_t col;
  };
  std::vector<Span> spans_;
};

}  // namespace ui
