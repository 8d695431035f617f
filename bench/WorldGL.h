#pragma once
// A hidden GL 3.3 window and a 640 x 400 target for the world-view benchmarks (run under Xvfb), and the timing of
// one world frame drawn into it.
#include <SDL3/SDL.h>

#include <chrono>
#include <cstdint>

#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "rhi/GLLoader.h"

namespace bench {

constexpr int kW = 640, kH = 400;

struct WorldGL {
  bool ok = false;
  std::uint32_t target = 0;
  WorldGL() {
    if (!SDL_Init(SDL_INIT_VIDEO)) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("bench", 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w || !SDL_GL_CreateContext(w)) return;
    gl::SetResolver(nullptr);
    if (!rhi::InitGL()) return;
    rhi::TexDesc td;
    td.width = kW;
    td.height = kH;
    rhi::TargetDesc t;
    t.colorTex = rhi::g->CreateTexture(td);
    t.depthRb = 1;
    t.width = kW;
    t.height = kH;
    target = rhi::g->CreateTarget(t);
    ok = rhi::g->TargetComplete(target);
  }
};

inline WorldGL& Context() {
  static WorldGL g;
  return g;
}

// Seconds of one frame of the view at time t, finished on the device.
inline double Frame(render::WorldView& v, double t) {
  const auto a = std::chrono::steady_clock::now();
  rhi::g->BindTarget(Context().target);
  rhi::g->Viewport(0, 0, kW, kH);
  v.Draw(kW, kH, t, nullptr);
  rhi::g->Finish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// Mean seconds of n steady frames after three warm-up frames.
inline double MeanFrame(render::WorldView& v, int n) {
  for (int i = 0; i < 3; ++i) Frame(v, 100 + i * 0.016);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += Frame(v, 101 + i * 0.016);
  return sum / n;
}

}  // namespace bench
