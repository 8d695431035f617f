#include "app/FrameLoop.h"

#include "app/Lifecycle.h"
#include "app/Shell.h"
#include "app/TestHooks.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"

namespace app {

double Seconds() { return static_cast<double>(SDL_GetTicks()) / 1000.0; }

void CopySession(Shell& s) {
  s.snap = s.session.Get();
  if (s.snap.state == net::kSessInWorld) StartWorldViews(s);
  s.inWorld = s.snap.state == net::kSessInWorld && s.worldOk;
}

void PassFlags(Shell& s) {
  if (s.inWorld && !s.prevInWorld) s.loginPanel = false;
  s.gameUi = s.inWorld || !s.loginPanel || s.demo;
  s.running = true;
}

bool Minimised(Shell& s) {
  if (!(SDL_GetWindowFlags(s.window) & SDL_WINDOW_MINIMIZED)) return false;
  SDL_Delay(50);
  s.prevInWorld = s.inWorld;
  return true;
}

void BeginInterface(Shell& s) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL3_NewFrame();
  // A test run's cap on the interface's clock, which times its windows and double clicks: a busy machine's slow
  // frames then cannot run a window out between two frames.
  ImGuiIO& io = ImGui::GetIO();
  if (s.opt.uiStepCap > 0 && io.DeltaTime > s.opt.uiStepCap) io.DeltaTime = static_cast<float>(s.opt.uiStepCap);
  ui::TestFrame();
  ImGui::NewFrame();
}

}  // namespace app
