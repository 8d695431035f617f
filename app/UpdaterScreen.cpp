/*
 * Keeps the window responsive during start-up with a frame loop of its own. Each pass handles
 * window events, reads the updater's state and draws one centred box with the status text and, in
 * state 2, a progress bar. After the loop the updater is joined; state 4 then relaunches the
 * program and ends this process, while other states return to start-up.
 */
#include "app/UpdaterScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "app/Shell.h"
#include "core/Log.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "rhi/Device.h"

namespace app {

void UpdaterScreen(Shell& s) {
  core::Updater& upd = s.upd;
  Uint64 t0 = SDL_GetTicks();
  for (;;) {
    int st = upd.state.load();
    // States 1 and 2 hold the screen; state 4 holds it only until 1.5 s after entry, so a quick
    // update stays readable. Reached after 0.4 s it shows for another 1.1 s, while after a longer
    // download the loop ends at once.
    if (!(st == 1 || st == 2 || (st == 4 && SDL_GetTicks() - t0 < 1500))) break;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL3_ProcessEvent(&e);
      if (e.type == SDL_EVENT_QUIT) {
        core::Log("UPDATE: window closed during the update");
        // Ends the process without destructors and without upd.Join(), so closing the window does
        // not wait for the updater.
        std::_Exit(0);
      }
    }
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(s.window, &pw, &ph);
    rhi::g->BindTarget(0);
    rhi::g->Viewport(0, 0, pw, ph);
    static const float kBack[4] = {0.02f, 0.03f, 0.06f, 1.0f};
    rhi::g->Clear(kBack, true);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    float w = std::min(560 * s.scale, io.DisplaySize.x - 40);
    ImGui::SetNextWindowSize(ImVec2(w, 150 * s.scale));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::Begin("##upd64", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImFont* hud = ui::LoginScreen::HudFont();
    if (hud) ImGui::PushFont(hud, 0.0f);
    ImGui::TextColored(ImVec4(1.0f, 0.54f, 0.24f, 1.0f), "THE ORVANE WARS");
    ImGui::Spacing();
    std::string status;
    {
      std::lock_guard<std::mutex> lock(upd.mutex);
      status = upd.status;
    }
    ImGui::TextWrapped("%s", status.empty() ? "Checking for updates..." : status.c_str());
    ImGui::Spacing();
    if (upd.state.load() == 2) {
      double total = upd.bytesTotal.load();
      // A total of 0 gives 0 % instead of a division by zero.
      float frac = total > 0 ? static_cast<float>(upd.bytesDone.load() / total) : 0.0f;
      char label[32];
      std::snprintf(label, sizeof label, "%.0f%%", frac * 100);
      ImGui::ProgressBar(frac, ImVec2(-1, 0), label);
    }
    if (hud) ImGui::PopFont();
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(s.window);
    SDL_Delay(16);
  }
  // The state is read again only after the join, so the choice below rests on the updater's final
  // result.
  upd.Join();
  if (upd.state.load() == 4) {
    if (upd.Relaunch()) {
      core::Log("UPDATE: restarted");
    } else {
      core::Log("UPDATE: restart failed - please start the game again");
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kTitle, "The game was updated. Please start it again.",
                               s.window);
    }
    std::_Exit(0);
  }
}

}  // namespace app
