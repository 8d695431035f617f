#pragma once
// The 3D view of planet surfaces and ship interiors.
//
// This first form keeps the view's settings and camera state but cannot draw
// yet: Init reports that the view is unavailable, so the shell never enters
// the world scene and shows the session's state on the login screens instead.
#include <cstdint>
#include <string>
#include <vector>

#include "render/people/Loadout.h"

namespace render {

// The world view's graphics settings, kept in the settings file.
struct WorldGfx {
  bool shadows = true;
  int shadowSize = 2048;  // shadow map size
  bool grass = true;
  bool sea = true;       // animated sea
  float treeDist = 130;  // tiles
  float hour = -1;       // fixed hour of day, -1 for none
  bool sharedClock = false;
  int samples = 4;        // samples in effect
  bool classic = true;    // classic look
  bool cutaway = true;    // deck cut-away
  bool newPeople = true;  // new people models
};

// A text label placed by a 3D view.
struct ScreenLabel {
  float x = 0, y = 0;  // pixels from the top left
  std::string text;
  bool own = false;
  float dist = 0;  // distance from the camera
};

class WorldView {
 public:
  WorldView() = default;

  // Builds the view's programs and meshes; false: the view cannot draw.
  bool Init();
  // Loads a ground map (".hmap") with its companions and logs the outcome.
  void LoadMap(const std::string& path);
  void LoadModelMap(const std::string& dataDir);
  void LoadPlanetGen(const std::string& dataDir);
  // Draws the scene into the current target and appends its labels.
  void Draw(int w, int h, double t, std::vector<ScreenLabel>& labels);

  WorldGfx gfx;
  Loadout loadout;

  // Camera.
  float yaw = 0;
  float tilt = 0.785f;  // orbit tilt (radians)
  float dist = 7.2f;    // orbit distance (tiles)
  bool followOwn = true;
  std::uint32_t follow = 0;  // followed person id (0 none)
  float fovFactor = 1.0f;
  bool firstPerson = false;
  float camSpeed = 1.0f, fpSpeed = 1.0f, zoomSpeed = 1.0f;
  bool invertTilt = false, invertTurn = false;

  // Ship decks.
  bool deck = false;       // on a deck plan
  float deckLight = 1.0f;  // deck light level
  std::uint32_t backdropTex = 0;

 private:
  bool ready_ = false;
};

}  // namespace render
