#pragma once
// The 3D pictures of a pass: the one scene through the post-processing chain, then the two off-screen space
// pictures the interface shows.

namespace app {

struct Shell;

// Draws the scene the pass chose (star map, outside view, world, showroom or none).
void DrawScene(Shell& s);

// Renders the bridge viewscreen and the space backdrop behind the decks into their own targets.
void DrawSpacePictures(Shell& s);

}  // namespace app
