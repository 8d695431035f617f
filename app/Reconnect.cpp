// The logging in again after a loss in the world, and the escape menu with its log-out and exit questions.
#include <algorithm>

#include "app/SessionScreens.h"
#include "app/Shell.h"
#include "core/Log.h"
#include "imgui.h"

namespace app {

// Decides only: it updates r and returns what to do, and ReconnectAt carries it out. A failed
// session sets nextTry, the elapsed wait asks for a login, and the avatar list then leads to the
// selection.
ReconnectAct StepReconnect(Reconnect& r, const net::SessionSnapshot& snap, bool hasAccount, int remembered,
                           std::uint64_t now) {
  ReconnectAct act;
  if (snap.state == net::kSessInWorld) {
    r.wasInWorld = true;
    r.tries = 0;
    r.nextTry = 0;
    r.reconnecting = false;
    r.awaitingList = false;
    return act;
  }
  // nextTry == 0 keeps a running wait from being set again on each pass while the state stays
  // failed.
  if (snap.state == net::kSessFailed && hasAccount && remembered >= 0 && r.nextTry == 0) {
    if ((r.tries < 5 && r.reconnecting) || r.wasInWorld) {
      if (r.wasInWorld) r.tries = 0;
      // The waits grow by 3 s: 3, 6, 9, 12 and 15 s for tries 0 to 4. After the fifth failed login
      // tries is 5 and this branch is no longer taken.
      const int wait = 3 * (r.tries + 1);
      core::Log("RECONNECT: %s - trying again in %d s", snap.status.c_str(), wait);
      r.reconnecting = true;
      r.wasInWorld = false;
      r.awaitingList = false;
      r.nextTry = now + 1000 * static_cast<std::uint64_t>(wait);
    } else {
      r.nextTry = 0;  // given up: the sign-in form shows the error
      r.wasInWorld = false;
    }
  } else if (snap.state == net::kSessIdle) {
    // An idle session is not a loss, so no tries start from it; a wait already running goes on.
    r.wasInWorld = false;
    if (r.nextTry == 0) r.reconnecting = false;
  }
  if (r.nextTry != 0 && now >= r.nextTry) {
    ++r.tries;
    core::Log("RECONNECT: logging in again (try %d)", r.tries);
    act.login = true;
    r.awaitingList = true;
    r.nextTry = 0;
  }
  // awaitingList limits this to logins made here, so a sign-in by hand still leaves the choice
  // open, and the range test covers a list that has become shorter.
  if (r.awaitingList && snap.state == net::kSessChoosing && remembered >= 0 &&
      remembered < static_cast<int>(snap.avatars.size())) {
    core::Log("RECONNECT: back into the game");
    act.select = remembered;
    r.awaitingList = false;
  }
  return act;
}

void ReconnectAt(Shell& s, std::uint64_t now) {
  const net::SessionSnapshot snap = s.session.Get();
  const ReconnectAct act = StepReconnect(s.reconnect, snap, s.account[0] != 0, s.remembered, now);
  if (act.login) s.session.Login(s.server, 10000, s.account, s.password);
  if (act.select >= 0) s.session.Select(act.select);
}

void ReconnectPass(Shell& s) { ReconnectAt(s, SDL_GetTicks()); }

void EscapeMenu(Shell& s, std::uint64_t now) {
  // Tested before the returns below, because the login falls due when the session is no longer in
  // the world.
  if (s.reloginAt && now >= s.reloginAt) {
    core::Log("ESCMENU: back to character select");
    s.session.Login(s.server, 10000, s.account, s.password);
    s.reloginAt = 0;
  }
  if (!s.inWorld) {
    s.escMenu = false;
    s.escConfirm = 0;
    return;
  }
  if (!s.escMenu) {
    s.escConfirm = 0;
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  // A height of 1280 gives 1.33; 600 would give 0.625 and is raised to 0.75, before g_uiScale is
  // applied.
  const float m = std::max(io.DisplaySize.y / 960.0f, 0.75f) * ui::g_uiScale;
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.45f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowFocus();
  const bool drawn = ImGui::Begin("GAME MENU##escmenu", &s.escMenu,
                                  ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
#if IMGUI_VERSION_NUM >= 19200
  ImGui::PushFont(nullptr, ImGui::GetStyle().FontSizeBase * m);
#else
  ImGui::SetWindowFontScale(m);
#endif
  if (drawn) {
    const ImVec2 size(260 * m, 40 * m);
    if (s.escConfirm == 0) {
      if (ImGui::Button("Resume game", size)) s.escMenu = false;
      if (ImGui::Button("Settings", size)) {
        s.escMenu = false;
        s.settings.open = true;
        s.settings.requestedTab = 0;
      }
      if (ImGui::Button("Game keys", size)) {
        s.escMenu = false;
        s.settings.open = true;
        s.settings.requestedTab = 4;
      }
      if (ImGui::Button("Log out", size)) s.escConfirm = 1;
      if (ImGui::Button("Exit game", size)) s.escConfirm = 2;
    } else {
      ImGui::TextUnformatted(s.escConfirm == 1 ? "Log out and go back to character select?" : "Exit the game?");
      ImGui::TextUnformatted("Are you sure?");
      const ImVec2 half(0.48f * 260 * m, 40 * m);
      if (ImGui::Button("Yes", half)) {
        if (s.escConfirm == 1) {
          core::Log("ESCMENU: log out");
          s.session.Stop();
          // The login is left to a later pass, at least 1500 ms on, and is planned only when the
          // account is not empty.
          if (s.account[0]) s.reloginAt = now + 1500;
          s.loginPanel = !s.demo;  // back to the login front end, where the character list comes
        } else {
          core::Log("ESCMENU: exit");
          s.running = false;
        }
        s.escMenu = false;
      }
      ImGui::SameLine();
      if (ImGui::Button("No", half)) s.escConfirm = 0;
    }
  }
#if IMGUI_VERSION_NUM >= 19200
  // Outside the drawn test, because the push is too; the two must pair.
  ImGui::PopFont();
#endif
  ImGui::End();
  // Also covers the window's close button, so the next opening starts with the buttons rather than
  // an old question.
  if (!s.escMenu) s.escConfirm = 0;
}

void EscapeMenuPass(Shell& s) { EscapeMenu(s, SDL_GetTicks()); }

}  // namespace app
