#include "app/Events.h"

#include "app/Shell.h"
#include "imgui.h"
#include "imgui_impl_sdl3.h"

namespace app {

void PumpEvents(Shell& s) {
  const ImGuiIO& io = ImGui::GetIO();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_EVENT_KEY_UP && e.key.key == SDLK_PRINTSCREEN) s.shotRequest = true;
    ImGui_ImplSDL3_ProcessEvent(&e);
    if (e.type == SDL_EVENT_QUIT) s.running = false;
    if (e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED && e.window.windowID == SDL_GetWindowID(s.window)) s.running = false;
    if (e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_H && !io.WantTextInput) s.loginPanel = !s.loginPanel;
    if (!io.WantCaptureMouse && !s.inWorld) {
      if (e.type == SDL_EVENT_MOUSE_MOTION && (e.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK)))
        s.showroom.Input(e.motion.xrel, e.motion.yrel, 0);
      if (e.type == SDL_EVENT_MOUSE_WHEEL) s.showroom.Input(0, 0, e.wheel.y);
    }
  }
}

}  // namespace app
