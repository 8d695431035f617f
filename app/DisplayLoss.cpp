#include "app/DisplayLoss.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <cstring>

#include "core/Log.h"

namespace app {

namespace {

struct XDisplay;  // Xlib's Display, only passed on
struct XErrorEvent;
using ErrorHandler = int (*)(XDisplay*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using IoHandler = int (*)(XDisplay*);
using ExitHandler = void (*)(XDisplay*, void*);
using SetIoHandler = IoHandler (*)(IoHandler);
using SetExitHandler = void (*)(XDisplay*, ExitHandler, void*);

std::atomic<bool> g_lost{false};
ErrorHandler g_error = nullptr;  // the handler before this one's (Xlib's own prints and exits)

// The calls in flight when the connection broke may still report errors of their own (the GL driver's swap
// does): none counts then. Before that, errors go where they went.
int OnError(XDisplay* display, XErrorEvent* error) {
  if (g_lost.load() || !g_error) return 0;
  return g_error(display, error);
}

// Xlib's default prints a line and exits; the exit handler below comes next.
int OnIoError(XDisplay*) { return 0; }

// Called instead of exit() when the connection broke; Xlib returns to its caller after it.
void OnIoExit(XDisplay*, void*) {
  if (!g_lost.exchange(true)) core::Log("Display: the connection to the X server was lost");
}

}  // namespace

bool CatchDisplayLoss(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0) return false;
  void* display = SDL_GetPointerProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
  if (!display) return false;
  // The library SDL loaded: opening it again gives the same one, kept loaded while its handlers point here.
  SDL_SharedObject* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return false;
  auto setIo = reinterpret_cast<SetIoHandler>(SDL_LoadFunction(x11, "XSetIOErrorHandler"));
  auto setExit = reinterpret_cast<SetExitHandler>(SDL_LoadFunction(x11, "XSetIOErrorExitHandler"));
  auto setError = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(x11, "XSetErrorHandler"));
  if (!setIo || !setExit || !setError) {
    core::Log("Display: libX11 before 1.7 - a lost X connection ends the program at once");
    SDL_UnloadObject(x11);
    return false;
  }
  g_error = setError(OnError);
  setIo(OnIoError);
  setExit(static_cast<XDisplay*>(display), OnIoExit, nullptr);
  return true;
}

bool DisplayLost() { return g_lost.load(); }

}  // namespace app
