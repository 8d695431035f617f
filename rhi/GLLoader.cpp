/*
 * Defines the header's pointers as null, then Load fills them by name through the set resolver or
 * SDL's lookup. Until Load has run, a call through one of them is a call through null.
 */
#include "rhi/GLLoader.h"

#include <SDL3/SDL_video.h>

#include "core/Log.h"

namespace gl {

#define OVRN_GL_DEFINE(type, name) type name = nullptr;
OVRN_GL_FUNCTIONS(OVRN_GL_DEFINE)
#undef OVRN_GL_DEFINE

namespace {
Resolver g_resolver = nullptr;
}  // namespace

void SetResolver(Resolver resolver) { g_resolver = resolver; }

bool Load() {
  Resolver resolve = g_resolver ? g_resolver : &SDL_GL_GetProcAddress;
  bool ok = true;
// A miss does not end the lookup, so one run logs each absent name.
#define OVRN_GL_LOOKUP(type, fn)                   \
  fn = reinterpret_cast<type>(resolve(#fn));       \
  if (!fn) {                                       \
    core::Log("OpenGL function missing: %s", #fn); \
    ok = false;                                    \
  }
  OVRN_GL_FUNCTIONS(OVRN_GL_LOOKUP)
#undef OVRN_GL_LOOKUP
  return ok;
}

}  // namespace gl
