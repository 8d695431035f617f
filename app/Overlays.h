#pragma once
// The shell's small overlays in the world, drawn between the everyday windows and the shell's own windows: the
// game-message toasts, the stations window with its colours, the use hint of the faced fixture, the classic target
// marker and HUD with its actions, the deck map, the deck-change flash and the health strip. The pass also
// publishes the deck tile type under the avatar to the session and the faced fixture to the use action.
#include <cstdint>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "ui/hud/Hud.h"

namespace app {

struct Shell;

// What the overlays keep across passes.
struct OverlayState {
  int lastDeck = 9999;           // the last deck level seen aboard; 9999: none yet
  std::uint64_t flashStart = 0;  // milliseconds at the start of the deck-change flash; 0: none runs
  int stationsTab = 0;           // the stations window's tab request
};

// The use hint's verb for a fixture type ("energize" for the transporter pad and every type not listed).
const char* UseVerb(int type);
// The health strip's text: "HEALTH " health "/" maximum, the stun when not 0, then the medical key.
std::string HealthText(int maxHealth, int damage, int stun);
// The classic HUD's record for this frame, from the frame's object copy (the own avatar is the last object with
// the own flag; health, damage and stun stay 0 without one).
ui::HudState HudStateOf(Shell& s, const std::vector<net::DrawObject>& objects);
// Acts on a result of ui::ClassicHud::Draw (0 and unknown values do nothing).
void ClassicAction(Shell& s, int r);

// The overlays of one pass; outside the world only the faced fixture and the session's deck type are cleared.
void Overlays(Shell& s);
// The deck-change check, run later in the pass after the shell's windows: a change of the own deck level aboard
// starts the flash and, unless riding a lift, plays the deck-change sound; the first deck seen does neither.
void DeckChangeCheck(Shell& s);

}  // namespace app
