#include "app/ViewFeed.h"

#include "app/Shell.h"
#include "core/Log.h"

namespace app {

void FeedViews(Shell& s) {
  s.now = Seconds();
  if (s.quitAfter > 0 && s.now > s.quitAfter) {
    core::Log("autologin time is up, leaving");
    s.running = false;
  }
  s.w = s.h = 0;
  SDL_GetWindowSizeInPixels(s.window, &s.w, &s.h);
  s.labels.clear();
  if (!s.hold.empty()) {
    int n = 0;
    const bool* sdlKeys = SDL_GetKeyboardState(&n);
    for (int i = 0; i < 512; ++i) s.ksTest[i] = i < n && sdlKeys[i] ? 1 : 0;
    for (const HoldEntry& he : s.hold) {
      SDL_Scancode sc = SDL_GetScancodeFromName(he.key.c_str());
      if (sc > SDL_SCANCODE_UNKNOWN && sc < 512 && Held(s.hold, he.key, s.now)) s.ksTest[sc] = 1;
    }
  }
}

}  // namespace app
