// One key press has one effect: a key that a popup or a text field takes does not also reach the world's keys, a
// terminal key bind or a console key, and a held Escape acts once. Headless: the interface harness draws the real
// windows, the event pump runs on a shell with recording ports.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/Mouse.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "net/TermLink.h"
#include "tests/app/FakePorts.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/WindowRig.h"
#include "tests/support/WorldFixtures.h"
#include "tests/support/WorldPayload.h"
#include "ui/hud/ChatPanel.h"
#include "ui/hud/ClassicHud.h"
#include "ui/hud/WorldPanels.h"
#include "ui/panels/Consoles.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Helm.h"
#include "ui/windows/Terminal.h"

namespace {

using Draw = test::ImGuiHarness::Draw;

const std::vector<net::ChatLine> kNoLines;
const ui::ChatSend kNoSend = [](const std::string&, int) {};

std::string Printf(const char* f, int a, int b = 0, int c = 0) {
  char t[128];
  std::snprintf(t, sizeof t, f, a, b, c);
  return t;
}

// A key held down for `seconds` of frames, then let go for a frame.
void Hold(test::ImGuiHarness& h, ImGuiKey key, float seconds, const Draw& draw,
          const std::function<void()>& onPress = {}) {
  h.Key(key, true);
  if (onPress) onPress();
  h.Frames(static_cast<int>(seconds * 60 + 0.5f), draw);
  h.Key(key, false);
  h.Frame(draw);
}

// The event pump's offers of one press of K to the terminal, with "K" bound: the hotkeys it sent.
struct BindOnK {
  test::WorldShell t;
  net::TermLink link;
  ui::TermWindow term;
  BindOnK() {
    t.p->hotkeyTaken = true;
    term.binds = {{"K", "/warp Sol"}};
  }
  std::size_t Press() {
    app::BeginEvents(*t.s);
    app::HandleEvent(*t.s, test::Key(SDLK_K));
    for (const std::string& chord : t.p->chords) term.Hotkey(link, chord);  // as the shell's ports forward them
    t.p->chords.clear();
    return link.TestQueued().size();
  }
};

// The older look's chat: Enter that closes a server message neither uses the fixture ahead nor opens the line.
// A server message shown over a chat drawn before it in each frame.
struct MessageOverChat {
  test::WindowRig rig;
  ui::WorldPanels panels;
  Draw draw;
  explicit MessageOverChat(const std::function<void()>& chat) {
    draw = [this, chat] {
      chat();
      panels.Popup(rig.session, 1.0f);
    };
  }
  bool Show() {
    rig.Record(342, wt::PopupMsg("Notice", "Docking fees rise."));
    rig.ui.Frame([&] { panels.Pump(rig.session); });
    rig.ui.Frames(3, draw);
    return ImGui::GetTopMostPopupModal() != nullptr;
  }
};

std::string PopupTakesEnter() {
  ui::ClassicHud hud;
  int uses = 0;
  hud.useFixture = [&] {
    ++uses;
    return true;
  };
  MessageOverChat m([&] { hud.Chat(kNoLines, kNoSend); });
  if (!m.Show()) return "no popup";
  m.rig.ui.Press(ImGuiKey_Enter, m.draw);
  m.rig.ui.Frames(2, m.draw);
  const std::string first = Printf("uses %d popup %d line %d", uses, m.panels.popupPending, hud.typing);
  m.rig.ui.Press(ImGuiKey_Enter, m.draw);
  m.rig.ui.Frame(m.draw);
  return first + Printf(", then uses %d", uses);
}

// The same Enter in the regular look's chat panel: it does not focus the chat line.
std::string PopupTakesEnterRegularLook() {
  ui::ChatPanel chat;
  MessageOverChat m([&] { chat.Draw(kNoLines, 1.0f, 1280, 800, kNoSend); });
  if (!m.Show()) return "no popup";
  m.rig.ui.Press(ImGuiKey_Enter, m.draw);
  m.rig.ui.Frames(3, m.draw);
  return Printf("popup %d line %d", m.panels.popupPending, chat.inputActive);
}

// Escape on a server message while the gear window is open: the message takes it, the shell's list waits.
std::string ModalTakesEscape() {
  test::WindowRig rig;
  test::WorldShell t;
  ui::WorldPanels panels;
  const Draw draw = [&] { panels.Popup(rig.session, 1.0f); };
  rig.Record(342, wt::PopupMsg("Notice", "Docking fees rise."));
  rig.ui.Frame([&] { panels.Pump(rig.session); });
  rig.ui.Frames(3, draw);
  t.s->open.gear = true;
  const auto escape = [&] {
    rig.ui.Key(ImGuiKey_Escape, true);
    app::BeginEvents(*t.s);
    app::HandleEvent(*t.s, test::Key(SDLK_ESCAPE));
    rig.ui.Frame(draw);
    rig.ui.Key(ImGuiKey_Escape, false);
    rig.ui.Frames(2, draw);
  };
  escape();
  const std::string first = Printf("message %d gear %d", panels.popupPending, t.s->open.gear);
  escape();
  return first + Printf(", then gear %d", t.s->open.gear);
}

// A bind on a plain letter: nothing while the chat line takes the typing, sent once the line is closed.
std::string NoBindWhileChatting() {
  test::ImGuiHarness h(800, 500);
  BindOnK k;
  const Draw draw = [&] { k.t.s->hud.Chat(kNoLines, kNoSend); };
  h.Frames(2, draw);
  k.t.s->hud.Type('h', 0);  // a typed letter opened the line: its field takes the focus in the next frames
  const std::size_t opening = k.Press();
  h.Frames(3, draw);
  const std::size_t typing = k.Press();
  h.Press(ImGuiKey_Escape, draw);
  h.Frames(3, draw);
  return Printf("opening %d typing %d closed %d", static_cast<int>(opening), static_cast<int>(typing),
                static_cast<int>(k.Press()));
}

// A field clicked in the last frame takes the next key although Dear ImGui's flag for it follows a frame later.
std::string NoBindRightAfterTheClick() {
  test::ImGuiHarness h;
  BindOnK k;
  k.t.s->classic = false;
  char buf[16] = "";
  const Draw draw = [&] {
    ImGui::Begin("Field");
    ImGui::InputText("##f", buf, sizeof buf);
    ImGui::End();
  };
  h.Frames(2, draw);
  const auto f = h.Find("##f");
  if (f.size() != 1) return "no field";
  h.Mouse(f[0].Centre().x, f[0].Centre().y);
  h.Frame(draw);
  h.Button(true);
  h.Frame(draw);  // the field takes the focus in this frame
  const std::size_t clicked = k.Press();
  h.Button(false);
  h.Frame(draw);
  return Printf("clicked %d", static_cast<int>(clicked));
}

// Tab in the helm's star search field moves the focus and leaves the sensors' pick; outside it, Tab is NEXT.
std::string HelmFieldTakesTab() {
  test::WindowRig rig;
  ui::GamePanels panels;
  panels.dataDir = test::FreshFolder("keys-helm");
  bool open = true;
  ui::g_sel.clear();
  ui::ResetHelm();
  rig.Record(111, wt::OwnShipRecord(100, "Own", 592, 0));
  wt::Bytes other = wt::OtherShip(7, 592, "Kestrel");
  wt::PutF(other, 8 + 128, 1.0f);
  rig.Record(171, other);
  const Draw draw = [&] { panels.Helm(rig.session, 1.0f, &open); };
  rig.ui.Frames(2, draw);
  std::string out;
  if (!rig.ui.Click("MODE", draw)) return "no MODE";
  rig.ui.Frame(draw);
  if (!rig.ui.Click("##hf", draw)) return "no field";
  rig.ui.Frame(draw);
  rig.ui.Press(ImGuiKey_Tab, draw);
  rig.ui.Frame(draw);
  out = "in the field [" + ui::g_sel + "]";
  const ImGuiWindow* w = ImGui::FindWindowByName("Helm Console");
  const ImRect bar = w->TitleBarRect();
  rig.ui.Click(bar.GetCenter().x, bar.GetCenter().y, draw);
  rig.ui.Frame(draw);
  rig.ui.Press(ImGuiKey_Tab, draw);
  rig.ui.Frame(draw);
  out += ", outside [" + ui::g_sel + "]";
  ui::g_sel.clear();
  ui::ResetHelm();
  return out;
}

constexpr const char* kAskPage = R"({"ok":1,"term":{"title":"Cargo Office","key":"cargo","pages":[
  {"name":"Desk","buttons":[{"id":"b3","label":"Ship crates","ask":[{"k":"n","p":"How many?"}]}]}]}})";
constexpr const char* kBindPage = R"({"ok":1,"term":{"title":"All commands","key":"commands","bind":1,"pages":[
  {"name":"Travel","buttons":[{"id":"c1","label":"deck map","cmd":"/deckmap"}]}]}})";

// Escape held for a second in the terminal's ask form or key capture: the form or capture ends, the window stays.
std::string TerminalEscapeHeld(const char* page, const char* button) {
  test::ImGuiHarness h(1280, 960);
  net::TermLink link;
  ui::TermWindow w;
  const Draw draw = [&] { w.Draw(link, 1.0f); };
  if (!link.TestDeliver("poll", page)) return "bad page";
  h.Frames(3, draw);
  if (!h.Click(button, draw)) return "no button";
  h.Frames(2, draw);
  const bool modal = ImGui::GetTopMostPopupModal() != nullptr;
  // The shell offers the press (not its repeats) to the terminal first.
  Hold(h, ImGuiKey_Escape, 1.0f, draw, [&] { w.Hotkey(link, "Escape"); });
  h.Frames(2, draw);
  std::string sent;
  for (const auto& q : link.TestQueued()) sent += " " + q.first;
  return Printf("modal %d, then modal %d open %d, sent:", modal, ImGui::GetTopMostPopupModal() != nullptr, w.open) +
         (sent.empty() ? " none" : sent);
}

// Escape while the terminal holds the focus and the gear window is open: the terminal closes itself, and the
// shell's list (gear first) waits for the next press.
std::string FocusedTerminalTakesEscape() {
  test::ImGuiHarness h(1280, 960);
  test::WorldShell t;
  ui::TermWindow& term = t.s->termWindow;
  const Draw draw = [&] { term.Draw(t.s->termLink, 1.0f); };
  if (!t.s->termLink.TestDeliver("poll", kAskPage)) return "bad page";
  h.Frames(3, draw);
  if (!term.open) return "no terminal";
  t.s->open.gear = true;
  const auto escape = [&] {
    h.Key(ImGuiKey_Escape, true);
    app::BeginEvents(*t.s);
    app::HandleEvent(*t.s, test::Key(SDLK_ESCAPE));
    h.Frame(draw);
    h.Key(ImGuiKey_Escape, false);
    h.Frames(2, draw);
  };
  escape();
  const std::string first = Printf("terminal %d gear %d", term.open, t.s->open.gear);
  escape();
  return first + Printf(", then gear %d", t.s->open.gear);
}

TEST(KeyOnce, APressTakenByAPopupOrAFieldReachesNothingElse) {
  const struct {
    const char* what;
    std::function<std::string()> run;
    std::string want;
  } cases[] = {
      {"popup and Enter", PopupTakesEnter, "uses 0 popup 0 line 0, then uses 1"},
      {"popup and Enter, regular look", PopupTakesEnterRegularLook, "popup 0 line 0"},
      {"popup and Escape", ModalTakesEscape, "message 0 gear 1, then gear 0"},
      {"bind on K and the chat line", NoBindWhileChatting, "opening 0 typing 0 closed 1"},
      {"bind on K and a field clicked last frame", NoBindRightAfterTheClick, "clicked 0"},
      {"Tab in the helm's search field", HelmFieldTakesTab, "in the field [], outside [Kestrel]"},
      {"Escape held in the ask form", [] { return TerminalEscapeHeld(kAskPage, "Ship crates ..."); },
       "modal 1, then modal 0 open 1, sent: none"},
      {"Escape on the focused terminal", FocusedTerminalTakesEscape, "terminal 0 gear 1, then gear 0"},
      {"Escape held in the key capture", [] { return TerminalEscapeHeld(kBindPage, "Bind"); },
       "modal 1, then modal 0 open 1, sent: none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.want) << c.what;
}

}  // namespace
