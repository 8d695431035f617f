/*
 * Runs the screens around a session: the story crawl and its music, the login screen, character
 * creation and the settings. For the login, the session snapshot is copied into a view, the screen
 * draws it and returns an action, and ApplyLoginAction turns that into calls on the session. Steps
 * that must happen once are remembered in s.once. Records for a new character go to the session
 * thread through a mutex and a flag.
 */
#include "app/SessionScreens.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "app/Shell.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "imgui.h"

namespace app {

namespace {

// Hands a creation record to the session thread: the record under its mutex, then the flag. An empty record
// (nothing was built) is not sent.
void HandRecord(Shell& s, std::vector<std::uint8_t>& record) {
  if (record.empty()) return;
  {
    // The inner scope releases the mutex before the flag is raised. The flag has to come last, so
    // that a thread seeing it finds the record complete.
    std::lock_guard<std::mutex> lock(s.session.createMutex);
    s.session.createRecord = std::move(record);
  }
  s.session.createReady.exchange(true);
}

void LoginPass(Shell& s) {
  FillLoginView(s, s.loginView);
  const ui::LoginAction act = s.login.Draw(s.loginView, s.server, sizeof s.server, s.account, sizeof s.account,
                                           s.password, sizeof s.password, &s.remember, s.scale, s.now);
  ApplyLoginAction(s, act);
}

}  // namespace

// At most one track is audible. A run at 30 seconds gives 0.6 and 0; at 90 seconds, or once skip
// is 0 or more, it gives 0 and 0.45. When the crawl is not running both are 0.
CrawlLevels CrawlVolumes(bool runs, double since, double skip) {
  CrawlLevels l;
  l.first = runs && skip < 0 && since < 89.5 ? 0.6f : 0.0f;
  l.second = runs && l.first == 0 ? 0.45f : 0.0f;
  return l;
}

std::vector<std::uint32_t> TestaIds(const std::vector<net::AvatarInfo>& avatars) {
  std::vector<std::uint32_t> ids;
  for (const net::AvatarInfo& a : avatars)
    if (a.first == "Testa") ids.push_back(a.id);
  return ids;
}

void FillLoginView(const Shell& s, ui::LoginView& view) {
  // Every field is assigned in place: a view kept from the last frame reuses its strings' storage, so an idle
  // screen allocates nothing per frame.
  const int st = s.snap.state;
  // Mode 0 covers idle and failed, 2 is choosing a character, and 1 is every other state.
  view.mode = (st == net::kSessIdle || st == net::kSessFailed) ? 0 : st == net::kSessChoosing ? 2 : 1;
  view.status = s.snap.status;
  view.error = st == net::kSessFailed;
  view.chars.resize(s.snap.avatars.size());
  for (std::size_t i = 0; i < s.snap.avatars.size(); ++i) {
    const net::AvatarInfo& a = s.snap.avatars[i];
    ui::LoginView::Char& c = view.chars[i];
    c.id = a.id;
    c.first = a.first;
    c.last = a.last;
    c.third = a.third;
    c.hasMeta = a.hasMeta;
    c.race = a.race;
    c.sex = a.sex;
    c.faction = a.faction;
    c.rank = a.rank;
    c.homeworld = a.homeworld;
    c.lastPlayed = a.lastPlayed;
  }
  view.probeRunning = s.probe.running.load();
  // The text is read only once done is set; until then the view shows none.
  if (s.probe.done.load())
    view.probeText = s.probe.text;
  else
    view.probeText.clear();
  view.version = kVersion;
  view.gpu = s.renderer;
  // Asking for the frame rate needs an ImGui context, so without one the view reports 0.
  view.fps = ImGui::GetCurrentContext() ? ImGui::GetIO().Framerate : 0;
  view.busyCaption = st == net::kSessInWorld ? "Leave game" : "Cancel";
  view.entering = st == net::kSessEntering || st == net::kSessInWorld;
}

ui::LoginView LoginViewOf(const Shell& s) {
  ui::LoginView view;
  FillLoginView(s, view);
  return view;
}

// The checks are independent, so one action can trigger several of them. The account is tested
// here because an empty name must start no login.
void ApplyLoginAction(Shell& s, const ui::LoginAction& act) {
  if (act.login && s.account[0]) {
    SaveServerIp(s.base, s.server);
    SaveLastAccount(s.base, s.account, s.remember);
    core::Log("Login screen: logging in to %s as %s", s.server, s.account);
    s.session.Login(s.server, 10000, s.account, s.password);
  }
  if (act.test) {
    SaveServerIp(s.base, s.server);
    s.probe.Start(s.server, 10000);
  }
  if (act.cancel || act.logOut) s.session.Stop();
  // Index 0 is a valid character, so a negative value means no choice.
  if (act.enter >= 0) {
    s.session.Select(act.enter);
    s.remembered = act.enter;
  }
  // Called on every login pass, whatever the action, because the character list may arrive at any
  // time.
  AutoSelect(s);
  if (act.create) s.wizardOpen = true;
  if (act.deleteId) s.session.deleteId = act.deleteId;
  if (act.settings) s.devWindow = !s.devWindow;
  if (act.quit) s.running = false;
}

void AutoSelect(Shell& s) {
  if (s.autoSelect < 0 || s.autoSelectDone) return;
  const net::SessionSnapshot fresh = s.session.Get();
  // Index 2 needs at least three characters in the list.
  if (static_cast<int>(fresh.avatars.size()) <= s.autoSelect) return;  // tried again next pass
  s.session.Select(s.autoSelect);
  s.remembered = s.autoSelect;
  s.autoSelectDone = true;
}

void StoryCrawl(Shell& s) {
  ScreenOnce& o = s.once;
  if (s.gameUi) {
    if (o.storyRan) {  // the game interface takes over: the music stops once
      s.mixer.Loop(90001, 0);
      s.mixer.Loop(90002, 0);
      o.storyRan = false;
    }
    return;
  }
  double since = 0, skip = -1;
  const bool runs = s.login.Story(&since, &skip);
  // The pass after the crawl ends still enters here, so that both tracks are set to 0 once; later
  // passes leave the mixer alone.
  if (runs || o.storyRan) {
    const CrawlLevels l = CrawlVolumes(runs, since, skip);
    s.mixer.Loop(90001, l.first);
    s.mixer.Loop(90002, l.second);
  }
  o.storyRan = runs;
  if (!o.storyBegun) {
    // Marked even when the crawl is held back, so the decision is made once. Automatic login or a
    // hidden window suppresses it unless OVCRAWL is set.
    o.storyBegun = true;
    if (!((s.opt.autoLogin || s.opt.hidden) && !std::getenv("OVCRAWL"))) s.login.BeginStory(s.base + "data/");
  }
}

void Creation(Shell& s) {
  ScreenOnce& o = s.once;
  const bool choosing = s.snap.state == net::kSessChoosing;
  if (choosing && !o.created) {
    if (const char* race = std::getenv("OVCREATE")) {
      // Set before the record is built, so the creation is tried only once even if the record
      // comes out empty.
      o.created = true;
      std::vector<std::uint8_t> record;
      s.wizard.Auto(s.base, std::atoi(race), record);
      core::Log("TEST: creating a character");
      HandRecord(s, record);
    }
  }
  if (choosing && !o.deleted && std::getenv("OVDELETE")) {
    o.deleted = true;
    for (const net::AvatarInfo& a : s.snap.avatars) {
      if (a.first != "Testa") continue;
      core::Log("TEST: deleting %s %u", a.first.c_str(), a.id);
      s.session.deleteId = static_cast<int>(a.id);
    }
  }
  // The environment is read once; if OVCC is set, the wizard is drawn in any session state.
  if (!o.ccRead) {
    o.ccRead = true;
    o.cc = std::getenv("OVCC") != nullptr;
  }
  if ((choosing && s.wizardOpen) || o.cc) {
    std::vector<std::uint8_t> record;
    if (s.wizard.Draw(s.scale, s.base, static_cast<int>(s.snap.avatars.size()), &s.wizardOpen, record))
      HandRecord(s, record);
  }
}

void SessionScreens(Shell& s) {
  StoryCrawl(s);
  if (!s.gameUi) LoginPass(s);
  // Follows the login pass, so a wizard opened by its action can be drawn in the same pass.
  Creation(s);
  DevWindow(s);
}

void SettingsPass(Shell& s) {
  const ImGuiIO& io = ImGui::GetIO();
  // A display 1080 high gives 1.125 and one 480 high is raised from 0.5 to 0.75, each then
  // multiplied by the interface scale.
  const float m = std::max(io.DisplaySize.y / 960.0f, 0.75f) * ui::g_uiScale;
  // Nothing below is applied unless the window's Draw returns true.
  if (!s.settings.Draw(s.window, s.world.gfx, s.fx, s.mixer, s.cs, m, io.Framerate)) return;
  const ui::ClientSettings& cs = s.cs;
  render::WorldView& world = s.world;
  world.firstPerson = cs.firstPerson;
  // The swap interval is an OpenGL setting, so it is touched only with that renderer.
  if (s.gl) SDL_GL_SetSwapInterval(cs.vsync ? 1 : 0);
  s.frameCap = ui::SettingsWindow::CapFps(s.window, cs);
  world.camSpeed = cs.camSpeed;
  world.fpSpeed = cs.fpSpeed;
  world.zoomSpeed = cs.zoomSpeed;
  world.invertTilt = cs.invertTilt;
  world.invertTurn = cs.invertTurn;
  // The battle effects' switch is a LIVE row too.
  s.battle.enabled = cs.battleFx;
  ImGui::GetStyle().FontScaleMain = cs.textScale;
}

}  // namespace app
