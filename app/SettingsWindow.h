#pragma once
// The client's own settings and the settings file "ovrn_settings.txt".
#include <string>

#include "ui/base/Published.h"

struct SDL_Window;

namespace render {
struct PostFXSettings;
struct WorldGfx;
}  // namespace render
namespace audio {
class Audio;
}

namespace ui {

struct ClientSettings {
  int display = 0;  // 0 maximised window, 1 borderless full screen, 2 chosen size
  int viewW = 0;    // chosen window width (0 = largest)
  int viewH = 0;
  int fpsCap = 0;  // 0 = automatic
  bool vsync = true;
  float brightness = 1.0f;
  int aniso = 16;  // 0 = bilinear
  bool mips = true;
  int cpu = 0;  // 0 = ask for no power throttling
  bool firstPerson = false;
  bool classic = true;  // kept as the marker file, not in the settings file
  bool backdrop = true;
  float camSpeed = 1.0f;
  float fpSpeed = 1.0f;
  float zoomSpeed = 1.0f;
  bool invertTilt = false;
  bool invertTurn = false;
  float uiScale = 1.0f;
  float textScale = 1.0f;
  int chatLines = 7;
  bool showFps = false;
  bool muteBg = false;
  bool battleFx = true;
};

class SettingsWindow {
 public:
  // The settings in effect for this run (those that apply at the next start).
  struct Start {
    bool done = false;
    bool classic = true;
    bool mips = true;
    int aniso = 16;
    int cpu = 0;
  };

  bool open = false;
  std::string path;     // base + "ovrn_settings.txt", empty until Load
  std::string dataDir;  // base + "data/"
  std::string status;   // shown under the tabs
  int tab = 0;
  int requestedTab = -1;

  // Reads only cpu, mips and aniso, before the log and the window exist; sets
  // the texture globals of the render device.
  static void Early(const std::string& base);
  // Reads the classic marker and the whole file into the four blocks.
  void Load(const std::string& base, render::WorldGfx& gfx, render::PostFXSettings& fx, audio::Audio& mixer,
            ClientSettings& cs);
  // Writes the file whole (through a temporary file) and sets or clears the
  // classic marker. False, with the reason in status and the log, when the
  // file could not be written; the old file then stays as it was.
  bool Save(const render::WorldGfx& gfx, const render::PostFXSettings& fx, const audio::Audio& mixer,
            const ClientSettings& cs);
  // Draws the window while open, editing the four blocks in place; true in a frame whose changes were saved (a
  // failed save shows its reason and still returns true: the changes hold for this run).
  bool Draw(SDL_Window* window, render::WorldGfx& gfx, render::PostFXSettings& fx, audio::Audio& mixer,
            ClientSettings& cs, float scale, float fps);
  static void ApplyDisplay(SDL_Window* window, const ClientSettings& cs);
  // The frame cap in frames per second for the window's display, 0 for none.
  static int CapFps(SDL_Window* window, const ClientSettings& cs);
  // The same rule for a known refresh rate in Hz (rounded; 60 when not above 1).
  static int CapFpsFor(float refreshHz, const ClientSettings& cs);
  // The values of Start in effect for this run.
  static Start InEffect();
};

}  // namespace ui
