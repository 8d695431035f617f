#pragma once
// The last windows of a pass in the world: the "Star map (M)" window that goes with the star map scene, the
// landmark hint, the view-key hint, and the screen labels the 3D views placed.
#include <string>

#include "imgui.h"
#include "render/world/WorldView.h"

namespace app {

struct Shell;

// The landmark hint's line for a landmark kind and name (kind 0: no hint, empty).
std::string NearText(int kind, const std::string& name);
// Whether a label is drawn. wide: the outside view or the star map is shown; pointerOnly: the classic look with
// the star map closed (the own label never, the others only near the pointer); s the display scale.
bool LabelShown(const render::ScreenLabel& l, bool wide, bool pointerOnly, ImVec2 mouse, float s);

// "Star map (M)" while its open flag is set in the world.
void StarMapWindow(Shell& s);
// "##near" at a landmark and "##viewhint" in the regular look aboard or in the outside view.
void PlaceHints(Shell& s);
// The frame's screen labels on the background draw list.
void ScreenLabels(Shell& s);
// The three above in their order.
void MapAndHints(Shell& s);

}  // namespace app
