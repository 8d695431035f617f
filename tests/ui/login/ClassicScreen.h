#pragma once
// A classic login screen in the headless harness, with the shell's buffers; actions of all frames are merged.
#include <cstring>
#include <string>

#include "imgui_internal.h"
#include "tests/support/ImGuiHarness.h"
#include "ui/login/Classic.h"
#include "ui/login/LoginScreen.h"

namespace classic {

inline ImGuiWindow* WindowNamed(const char* part) {
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::strstr(w->Name, part)) return w;
  return nullptr;
}

// True when a window of that name was drawn in the last frame.
inline bool Shown(const char* part) {
  ImGuiWindow* w = WindowNamed(part);
  return w && w->Active;
}

// Resets the crawl; with paragraphs it is loaded and starts at the next classic frame.
inline void ResetStory(bool loaded) {
  ui::gStoryText = lc::Text();
  if (loaded) ui::gStoryText = lc::Text{"A Title", {"Long ago the stars were quiet.", "Then the war began."}};
  ui::gStory = loaded;
  ui::gStoryT0 = -1;
  ui::gStorySkip = -1;
  ui::gStoryStarted = false;
}

struct Screen {
  explicit Screen(float w = 1280, float h = 800, float step = 1.0f / 60) : h(w, h, step) {
    this->h.Io().Fonts->AddFontDefault();
    ui::LoginScreen::AddFonts(this->h.Io(), "/nonexistent/", 1);
    std::strcpy(server, "127.0.0.1");
    std::strcpy(account, "pilot");
    screen.classic = true;
    screen.dir = "/nonexistent/login/";
  }
  void Draw() {
    ui::LoginAction a = screen.Draw(view, server, sizeof server, account, sizeof account, password, sizeof password,
                                    &remember, scale, t);
    t += 1.0 / 60;
    got.login |= a.login;
    got.cancel |= a.cancel;
    got.logOut |= a.logOut;
    got.create |= a.create;
    got.quit |= a.quit;
    got.settings |= a.settings;
    got.test |= a.test;
    if (a.deleteId) got.deleteId = a.deleteId;
    if (a.enter >= 0) got.enter = a.enter;
  }
  test::ImGuiHarness::Draw Fn() {
    return [this] { Draw(); };
  }
  void Frames(int n) { h.Frames(n, Fn()); }
  void Frame1() { h.Frame(Fn()); }
  bool Click(const std::string& label, int clicks = 1) { return h.Click(label, Fn(), clicks); }
  void Press(ImGuiKey k) { h.Press(k, Fn()); }
  bool Has(const std::string& label) const { return !h.Find(label).empty(); }

  test::ImGuiHarness h;
  ui::LoginScreen screen;
  ui::LoginView view;
  ui::LoginAction got;
  char server[128] = {}, account[64] = {}, password[64] = {};
  bool remember = true;
  float scale = 1;
  double t = 100;
};

}  // namespace classic
