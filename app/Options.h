#pragma once
// The start options read from the command line.
#include <cstdint>
#include <string>

namespace app {

struct Options {
  std::string screenshot;     // "--screenshot": path, "" when absent
  int frames = 90;            // "--frames": pass of the one-shot screenshot (at least 1)
  int width = 0, height = 0;  // "--size" WxH (0 = automatic)
  int msaa = -1;              // "--msaa" (negative = no override)
  bool noBloom = false;       // "--nobloom"
  std::string keys;           // "--keys" script
  std::string hold;           // "--hold" script
  bool scene = false;         // "--scene" map:level:x:z given
  std::uint32_t sceneMap = 0;
  int sceneLevel = 0, sceneX = 0, sceneZ = 0;
  bool cam = false;  // "--cam" yaw:pitch:distance given
  float camYaw = 0.5f, camPitch = 0.785f, camDist = 11.5f;
  bool hidden = false;   // "--hidden"
  double shotEvery = 0;  // "--shot-every" seconds
  double uiStepCap = 0;  // "--ui-step-cap" seconds the interface's clock moves at most a frame (0 = no cap)
  bool chatDemo = false, commandDemo = false, engineeringDemo = false;
  bool autoLogin = false;  // "--autologin" account:password given
  std::string autoText;
  int autoSelect = -1;       // "--autoselect" (-1 = none)
  bool updSelfTest = false;  // "--updselftest"
  bool noUpdate = false;     // "--noupdate"
};

// One pass over the arguments after the program name. An option that takes a
// value and has none behind it is ignored, as is every word that is no option.
Options ParseOptions(int argc, const char* const* argv);

// Whether any argument after the program name equals word.
bool HasArg(int argc, const char* const* argv, const char* word);

}  // namespace app
