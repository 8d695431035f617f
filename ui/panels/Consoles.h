#pragma once
// What the bridge consoles share: the target list of the own star system and the selected-target name, two text
// helpers, the operator skill strip, the console frame and the short range sensors panel. The star list
// (GamePanels::EnsureSystems, GamePanels::SystemById, ReadStarList) and the ship pictures (ShipPic) live in headers
// without Dear ImGui, included here. Positions are design units of the console's skin::Layout. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/ShipPic.h"
#include "ui/panels/Skin.h"
#include "ui/panels/StarList.h"

namespace net {
class Session;
}

namespace ui {

// One planet or contact of the own star system.
struct Tgt {
  double distance = 0;            // from the own ship, astronomical units
  std::string name;               // the planet's or contact's name; "contact" for a nameless contact
  double dx = 0, dy = 0, dz = 0;  // target minus own position inside the system, astronomical units
  bool planet = false;
  std::uint32_t id = 0;       // contact id; 0 for planets
  std::int32_t standing = 0;  // below -1000 hostile, above 1000 friendly; 0 for planets
};

// The planets of net::PlanetsOf(own system), then the space picture's other contacts of the own system, sorted
// nearest first (not stable). Empty without an own contact or while it is in hyperspace; a target whose distance
// is not finite is left out.
std::vector<Tgt> BuildTgts(const net::SpaceInfo& space, const net::SpaceContact* own);

// The name of the target picked on the sensors panel (empty: none), shared by every console for the whole run.
extern std::string g_sel;
// The index of the first target named exactly g_sel, or -1.
int SelIndex(const std::vector<Tgt>& tgts);

// The text's first n bytes, ending at the last whole UTF-8 character within them; the whole text when it has at
// most n bytes.
std::string Cut(const std::string& text, std::size_t n);
// A distance given in astronomical units: "%.0f km" below 1,000,000 km, else "%.2f AU" below 100 AU, else
// "%.0f AU".
std::string Dist(double au);

// The skills of each console's strip, in order (the strip's top y and width in brackets).
inline constexpr std::array<int, 4> kHelmSkills = {29, 36, 37, 33};               // (467, 790)
inline constexpr std::array<int, 3> kTacticalSkills = {37, 36, 30};               // (426, 990)
inline constexpr std::array<int, 6> kEngineeringSkills = {8, 32, 30, 34, 33, 7};  // (470, 710)
inline constexpr std::array<int, 4> kIntelSkills = {31, 11, 7, 5};                // (646, 780)
inline constexpr std::array<int, 3> kAstroSkills = {29, 33, 5};                   // (646, 780)
inline constexpr std::array<int, 2> kTeleporterSkills = {14, 7};                  // (842, 600)

// The panel "Operator skills (rise by using this console)" at (0, y), width wide and 28 + 15 n high, with a row per
// skill: its name (ui::SkillName, the index clamped to 0..37), its value ("%.1f" points, "--" while the sheet or
// the value is unknown) and its effect text (ui::SkillEffect at the value, 0 while unknown). Returns the height.
float SkillStrip(net::Session& session, const skin::Layout& l, float y, float width, std::span<const int> skills);

// The window of a skinned console: Begin, the panels at `layout`, then End (or Close).
struct ConsoleFrame {
  skin::Layout layout;  // origin at the content area's top-left, scale the interface scale

  // Pushes the console look, sizes the window to w x h design units on first use and begins it with the close
  // button on *open, without a scroll bar or wheel scrolling. False when it is collapsed or hidden: the window is
  // then ended and the look popped already.
  bool Begin(const char* title, float w, float h, float scale, bool* open);
  // Reserves an empty item of w x h design units at the origin, ends the window and pops the look.
  void End(float w, float h);
  // Ends the window and pops the look without reserving anything.
  void Close();
};

// An invisible item over a plot from screen point a to b, so that a press and drag there is the plot's and never
// moves the window; whether the mouse is over it. With overlap, items submitted later over the area take the mouse
// before it.
bool PlotArea(const char* id, ImVec2 a, ImVec2 b, bool overlap = false);

// The own ship of a space picture: the contact whose id is ownShip; null when there is none.
const net::SpaceContact* OwnContact(const net::SpaceInfo& space);

// The picture of a ship class centred at design point (x, y), size units across, turned by angle radians (clockwise
// on screen) and tinted with a packed colour (IM_COL32): ShipPic's texture for the view (0 top, 1 side, any other
// end-on) as one quad, else a flat silhouette of the view in the colour.
void ShipAt(const std::string& dataDir, const skin::Layout& l, std::uint32_t shipClass, int view, float x, float y,
            float size, float angle, std::uint32_t colour);

// The plot magnification of the sensors panel: 1 at start, 0.03 to 64, shared by every console.
extern float g_mag;

// The short range sensors panel "Short Range Sensors", 322 x 196 at (0, y): the nearest eight targets as rows
// (a click picks one), every target as a dot in a wire box around the own ship (a click within 7 x scale pixels
// picks it), and the keys NEXT (also Tab while the console has focus), HOSTILE, NEAREST, PUR, ACT (177 {id}), MAG+,
// MAG- and "+" (179 {yaw, pitch, 999}, then 180 {50} for a contact while the own speed is below 1.0; the status
// text, when given, becomes "Heading for " and the name). own and status may be null; a pick shows from the next
// frame.
void Srs(net::Session& session, const skin::Layout& l, float scale, float y, const net::SpaceContact* own,
         const std::vector<Tgt>& tgts, std::string* status);

// Test seams: the intelligence console's range and selection, and the astrogation console's range, selection, view
// and search text, back to their start values.
void ResetIntel();
void ResetAstro();

}  // namespace ui
