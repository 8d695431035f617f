#include "tests/support/GLContext.h"

#include <SDL3/SDL.h>

#include "rhi/Device.h"
#include "rhi/GLLoader.h"

namespace test {
namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
std::string g_error;

}  // namespace

bool Open(int width, int height) {
  if (g_context) return SDL_GL_MakeCurrent(g_window, g_context);
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    g_error = std::string("SDL_Init: ") + SDL_GetError() + " (is DISPLAY set? run under xvfb-run)";
    return false;
  }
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
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    return false;
  }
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

}  // namespace test
