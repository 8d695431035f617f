/*
 * Fills an Options value from the command line by looking each argument up in a table of names and
 * small functions. Fields whose option is absent keep their defaults, and a repeated option
 * overwrites what the earlier one set.
 */
#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

enum Kind { kFlag, kValue };

// One table row. A kFlag row is called with a null v, so its function must not read it; a kValue
// row gets the argument that follows.
struct Opt {
  const char* name;
  Kind kind;
  void (*apply)(Options& o, const char* v);
};

const Opt kOpts[] = {
    {"--screenshot", kValue, [](Options& o, const char* v) { o.screenshot = v; }},
    {"--frames", kValue,
     [](Options& o, const char* v) {
       // A count below 1 would never reach the shot.
       int n = std::atoi(v);
       o.frames = n < 1 ? 1 : n;
     }},
    {"--size", kValue, [](Options& o, const char* v) { std::sscanf(v, "%dx%d", &o.width, &o.height); }},
    {"--msaa", kValue, [](Options& o, const char* v) { o.msaa = std::atoi(v); }},
    {"--nobloom", kFlag, [](Options& o, const char*) { o.noBloom = true; }},
    {"--keys", kValue, [](Options& o, const char* v) { o.keys = v; }},
    {"--hold", kValue, [](Options& o, const char* v) { o.hold = v; }},
    {"--scene", kValue,
     [](Options& o, const char* v) {
       o.scene = true;
       o.sceneMap = 0;
       o.sceneLevel = o.sceneX = o.sceneZ = 0;
       // A short value fills the fields from the left: "3:1" sets map 3 and level 1, and x and z
       // keep the 0 set above.
       std::sscanf(v, "%u:%d:%d:%d", &o.sceneMap, &o.sceneLevel, &o.sceneX, &o.sceneZ);
     }},
    {"--cam", kValue,
     [](Options& o, const char* v) {
       o.cam = true;
       o.camYaw = 0.5f;
       o.camPitch = 0.785f;
       o.camDist = 11.5f;
       std::sscanf(v, "%f:%f:%f", &o.camYaw, &o.camPitch, &o.camDist);
     }},
    {"--hidden", kFlag, [](Options& o, const char*) { o.hidden = true; }},
    {"--shot-every", kValue, [](Options& o, const char* v) { o.shotEvery = std::atof(v); }},
    {"--ui-step-cap", kValue,
     [](Options& o, const char* v) {
       // The interface needs a frame step above 0: below a millisecond (or no number) there is no cap.
       const double c = std::atof(v);
       o.uiStepCap = c >= 0.001 ? c : 0;
     }},
    {"--chat-demo", kFlag, [](Options& o, const char*) { o.chatDemo = true; }},
    {"--command-demo", kFlag, [](Options& o, const char*) { o.commandDemo = true; }},
    {"--engineering-demo", kFlag, [](Options& o, const char*) { o.engineeringDemo = true; }},
    {"--autologin", kValue,
     [](Options& o, const char* v) {
       o.autoLogin = true;
       o.autoText = v;
     }},
    {"--autoselect", kValue, [](Options& o, const char* v) { o.autoSelect = std::atoi(v); }},
};

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    for (const Opt& opt : kOpts) {
      if (std::strcmp(argv[i], opt.name) != 0) continue;
      if (opt.kind == kFlag) {
        opt.apply(o, nullptr);
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like, and the increment keeps it from being
        // read as an option: "--keys --hidden" makes "--hidden" the script.
        opt.apply(o, argv[++i]);
      }
      break;
    }
  }
  // These two have no table row, so the loop passes over them and HasArg looks for them
  // separately.
  o.updSelfTest = HasArg(argc, argv, "--updselftest");
  o.noUpdate = HasArg(argc, argv, "--noupdate");
  return o;
}

bool HasArg(int argc, const char* const* argv, const char* word) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], word) == 0) return true;
  return false;
}

}  // namespace app
