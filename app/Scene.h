#pragma once
// The choice of the frame's one 3D scene and the values the frame loop
// derives from the world state for it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace app {

enum class Scene { None, StarMap, Outside, World, Showroom };

// The scene drawn this pass. The outside view counts only in the world and
// aboard (the caller clears the flag first with KeepOutside).
Scene ChooseScene(bool inWorld, bool starMapOpen, bool outsideView, bool gameInterface);

// The outside-view flag after the start of the scene step.
bool KeepOutside(bool outsideView, bool inWorld, bool onDeck);

// The deck light level the view moves halfway towards: from the ratings of the
// fitted power sources (slots 1 to 5 of the own record's ship-system table).
float DeckLightTarget(const std::vector<std::uint8_t>& ownRecord);

// The space backdrop's state word: 2, plus 1 when it is drawn, 4 with a
// planet, 8 with other contacts in the system.
int BackdropState(std::uint32_t planet, bool others, bool warp, bool* draw);

// Backdrop target size for a drawable size (never below 16).
int BackdropSide(int side);

}  // namespace app
