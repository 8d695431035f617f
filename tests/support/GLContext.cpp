/*
 * Creates one hidden SDL window with an OpenGL 3.3 core context per process and builds the render
 * device on top of it. The window, the context and the last error text are file-level state: Open
 * fills them once and later calls just make the context current again. OpenDevice goes through
 * Open first, and CreateTarget needs the device this leaves in rhi::g.
 */
#include "tests/support/GLContext.h"

#include <SDL3/SDL.h>

#include <cstdlib>

#include "rhi/Device.h"
#include "rhi/GLLoader.h"

namespace test {
namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
std::string g_error;

// At exit, before the leak checker stops the world: the device, the context (whose end joins the driver's
// rasteriser threads) and the window.
void CloseAtExit() {
  if (!g_context) return;
  // Deleting GL objects needs their context current, so the device goes first; the context is then
  // released before it is destroyed.
  SDL_GL_MakeCurrent(g_window, g_context);
  rhi::Shutdown();
  SDL_GL_MakeCurrent(g_window, nullptr);
  SDL_GL_DestroyContext(g_context);
  g_context = nullptr;
  SDL_DestroyWindow(g_window);
  g_window = nullptr;
  // No SDL_Quit: it unloads the GL driver, whose own leaks the leak checker could then not name.
}

}  // namespace

bool Open(int width, int height) {
  // The size counts only for the call that creates the window; later calls ignore it.
  if (g_context) return SDL_GL_MakeCurrent(g_window, g_context);
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    g_error = std::string("SDL_Init: ") + SDL_GetError() + " (is DISPLAY set? run under xvfb-run)";
    return false;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  g_window = SDL_CreateWindow("ovrn test", width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!g_window) {
    g_error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    return false;
  }
  g_context = SDL_GL_CreateContext(g_window);
  if (!g_context) {
    g_error = std::string("SDL_GL_CreateContext (3.3 core): ") + SDL_GetError();
    // Back to the state before the call, so a later Open starts over.
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    return false;
  }
  std::atexit(CloseAtExit);
  return SDL_GL_MakeCurrent(g_window, g_context);
}

const std::string& Error() { return g_error; }

bool OpenDevice() {
  if (!Open()) return false;
  if (rhi::g) return true;
  gl::SetResolver(nullptr);
  if (!rhi::InitGL()) {
    g_error = "rhi::InitGL failed (see the log)";
    return false;
  }
  return true;
}

bool CreateTarget(int w, int h, std::uint32_t* tex, std::uint32_t* target) {
  rhi::TexDesc td;
  td.width = w;
  td.height = h;
  *tex = rhi::g->CreateTexture(td);
  rhi::TargetDesc t;
  t.colorTex = *tex;
  t.depthRb = 1;
  t.width = static_cast<std::uint32_t>(w);
  t.height = static_cast<std::uint32_t>(h);
  *target = rhi::g->CreateTarget(t);
  return rhi::g->TargetComplete(*target);
}

void DestroyTarget(std::uint32_t* tex, std::uint32_t* target) {
  // A target id of 0 means nothing to destroy, which makes a second call harmless.
  if (!rhi::g || !*target) return;
  rhi::g->BindTarget(0);
  rhi::g->DestroyTarget(*target);
  rhi::g->DestroyTexture(*tex);
  *target = 0;
  *tex = 0;
}

}  // namespace test
