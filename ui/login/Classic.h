#pragma once
// The classic login layout: the story crawl, the bevelled sign-in box and the character select page, with the
// small pure helpers their tests read.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/login/LoginScreen.h"
#include "ui/login/PreviewBody.h"
#include "ui/login/StoryText.h"

namespace ui {

// The story crawl's text and clock (crawl seconds; -1 until started and while not skipped).
extern lc::Text gStoryText;
extern bool gStory;
extern double gStoryT0;
extern double gStorySkip;
extern bool gStoryStarted;  // the clock has started (gStoryT0 may be below 0 with a start offset)

// One crawl frame on dl (the background list) for a W x H display; signIn is false once the view left sign-in.
// Returns the frame's fade-out (the sign-in box stays hidden below 0.5).
float DrawStory(ImDrawList* dl, float W, float H, bool signIn);

// Decodes a picture to RGBA8 and uploads it as the login pictures are; false when it does not load.
bool LoadPicture(const std::string& path, std::uint32_t& tex, int& w, int& h);

// The cached classic preview body for a path, read once.
const PreviewBody& Holo(const std::string& path);
// The display name of a race index, empty outside 0..10.
std::string RaceName(int race);

namespace sel {

// The page scale of the character select.
float Scale(float W, float H);
// Rows shown and the first shown entry of the list of n characters plus the create entry.
struct ListWindow {
  int rows = 1, first = 0;
};
ListWindow Window(float H, float s, int n, int selected);
// "Just now", "N minutes ago", ... for d seconds since the last play.
std::string LastPlayed(long long d);
// ASCII letters upper-cased, everything else (UTF-8 included) kept.
std::string Capitals(const std::string& text);
// The details' info line before capitals: rank, race name, sex word.
std::string InfoLine(const LoginView::Char& c);
// The list row's second line.
std::string SubLine(const LoginView::Char& c);
// The files of a character below the login folder, and the portrait cache key.
std::string BodyPath(const std::string& dir, int race, int sex);
std::string PortraitPath(const std::string& dir, int race, int sex);
int PortraitKey(int race, int sex);
// The hologram colour 0xRRGGBB of a race (row 0 outside 0..10).
unsigned HoloColour(int race);

// A projected hologram vertex: screen position, depth and facing.
struct HoloVert {
  float x = 0, y = 0, d = 0, f = 0;
};
// Projects the body turned by spin, standing on (cx, baseY), k pixels per model unit.
void Project(const PreviewBody& b, float spin, float cx, float baseY, float k, std::vector<HoloVert>& pv);
// The triangles facing away from the pointer's side culled, farthest first: (key, first index position).
void Visible(const PreviewBody& b, const std::vector<HoloVert>& pv, std::vector<std::pair<float, int>>& vis);
// Keeps a turning angle within 0..2 pi (0 when not finite).
float WrapSpin(float a);

}  // namespace sel

}  // namespace ui
