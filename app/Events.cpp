/*
 * Calls BeginEvents once, then hands the queued SDL events to HandleEvent one by one until the
 * queue is empty.
 */
#include "app/Events.h"

#include "app/Mouse.h"
#include "app/Shell.h"

namespace app {

void PumpEvents(Shell& s) {
  BeginEvents(s);
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(s, e);
}

}  // namespace app
