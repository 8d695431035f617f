/*
 * Draws the in-world interface of a frame in two halves and keeps the side links in step with it.
 * InterfaceFirst handles chat, consoles and the transporter; InterfaceLast handles the overlays,
 * the links and the other windows. The open flags in s.open mostly decide what is drawn, and each
 * window gets a pointer to its flag so that it can close itself. The steps also share state: the
 * transporter fields and beam time in the panels, and the frame number that the console step
 * leaves for RemainingWindows. Their order matters, because a flag set by an earlier step takes
 * effect in the same frame.
 */
#include "app/Layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "app/Callbacks.h"
#include "app/KeyMaps.h"
#include "app/Overlays.h"
#include "app/Ports.h"
#include "app/Shell.h"
#include "app/ShellWindows.h"
#include "app/SoundCues.h"
#include "app/StarMapWindow.h"
#include "imgui.h"
#include "render/people/Race.h"
#include "ui/base/DrawText.h"

namespace app {

namespace {

constexpr int kPort = 10000;

// The larger windows' scale.
float WindowScale() { return std::max(ImGui::GetIO().DisplaySize.y / 960.0f, 0.75f) * ui::g_uiScale; }

bool OnDeck(const Shell& s) { return s.inWorld && s.world.deckMode; }

// The first-person crosshair: four short lines around the display centre.
void Crosshair(const Shell& s) {
  const render::WorldView& v = s.world;
  // Besides first person this needs something to aim at, either ground geometry (a nonzero handle)
  // or a deck, and the outside view must be off.
  if (!(v.firstPerson && (v.terrainGeo != 0 || v.deckMode) && !s.outsideView)) return;
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  // The lines run from a to b, so the exact centre stays open. At scale 2 they span 10 to 24
  // pixels from the centre and are 3 thick.
  const float cx = d.x * 0.5f, cy = d.y * 0.5f, a = 5 * s.scale, b = 12 * s.scale, t = 1.5f * s.scale;
  ImDrawList* l = ImGui::GetBackgroundDrawList();
  // Dear ImGui packs colours as alpha, blue, green, red from the high byte down, so this is a
  // light blue with alpha c8.
  const ImU32 c = 0xc8ffe678;
  l->AddLine(ImVec2(cx + a, cy), ImVec2(cx + b, cy), c, t);
  l->AddLine(ImVec2(cx - a, cy), ImVec2(cx - b, cy), c, t);
  l->AddLine(ImVec2(cx, cy + a), ImVec2(cx, cy + b), c, t);
  l->AddLine(ImVec2(cx, cy - a), ImVec2(cx, cy - b), c, t);
}

// "Volume NN%" or "Sound off" while the volume keys' notice lasts.
void VolumeNotice(const Shell& s) {
  // The notice is over as soon as the clock reaches volumeUntil, the equal moment included.
  if (!(s.ctl.volumeUntil > s.now)) return;
  char text[32];
  // Mute wins over the stored volume. Otherwise the fraction is rounded to the nearest percent, so
  // 0.35 shows as "Volume 35%".
  if (s.mixer.mute)
    std::snprintf(text, sizeof text, "Sound off");
  else
    std::snprintf(text, sizeof text, "Volume %d%%", static_cast<int>(std::lround(s.mixer.volume * 100.0f)));
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  ui::DrawText(ImGui::GetForegroundDrawList(), ImGui::GetFont(), 26 * s.scale,
               ImVec2(d.x * 0.5f - 60 * s.scale, d.y * 0.12f), 0xff78dcff, text);
}

// Hands Countdown the address of beamTime, because that call also clears an expired time. An empty
// text means there is nothing to draw.
void CountdownStep(Shell& s) {
  const std::string text = Countdown(&s.panels.beamTime, ImGui::GetTime());
  if (text.empty()) return;
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize() * 2;
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  // The width is measured at the doubled size so that the line can be centred: a text 300 wide on
  // a display 1000 wide starts at x = 350.
  const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  const ImVec2 at((d.x - ts.x) * 0.5f, d.y * 0.18f);
  ImDrawList* l = ImGui::GetForegroundDrawList();
  // The dark copy goes first, two pixels right and down, so that the coloured text covers it and
  // only a shadow remains.
  ui::DrawText(l, font, size, ImVec2(at.x + 2, at.y + 2), 0xc8000000, text.c_str());
  ui::DrawText(l, font, size, at, 0xffffe678, text.c_str());
}

void FpsOverlay(const Shell& s) {
  if (!s.cs.showFps) return;
  char text[32];
  std::snprintf(text, sizeof text, "%.0f fps", ImGui::GetIO().Framerate);
  // The text is measured to keep its right edge 10 pixels from the border whatever the number of
  // digits: 50 wide on a 1280 display, it starts at x = 1220.
  const float w = ImGui::GetIO().DisplaySize.x, tw = ImGui::CalcTextSize(text).x;
  ImDrawList* l = ImGui::GetForegroundDrawList();
  ui::DrawText(l, ImVec2(w - tw - 9, 7), 0xdc000000, text);
  ui::DrawText(l, ImVec2(w - tw - 10, 6), 0xff6edc50, text);
}

// Looks up the race of the player's own object for the gear window. It stays 0 when no own object
// is in view, and a negative result from RaceFromBodyType is raised to 0 as well.
void GearStep(Shell& s) {
  if (!s.inWorld) return;
  int race = 0;
  if (s.open.gear)  // the race matters only to an open window
    for (const net::DrawObject& o : s.session.view.Objects())
      if (o.own) race = std::max(render::RaceFromBodyType(o.model), 0);
  s.panels.GearWindow(s.session, s.scale, &s.open.gear, s.world.gear, race, s.base + "gear.cfg");
}

// A console state for the side-window program, remembered once the program took it.
void SendState(KeyPorts& kp, bool open, bool& sent, const char* on, const char* off) {
  // The command goes out only when the state differs from the last accepted one. If the program
  // refuses it, sent keeps its old value, so the next pass tries again.
  if (open != sent && kp.SideCommand(open ? on : off)) sent = open;
}

}  // namespace

// Picks one of three chat displays: the demo's own lines, the classic HUD with its notes and
// regular windows, or the plain chat window. The demo returns early, so it works outside the world
// and skips everything that belongs to the classic look.
void ChatStep(Shell& s) {
  if (!(s.inWorld || s.opt.chatDemo)) return;
  if (s.opt.chatDemo) {
    s.chat.Draw(s.demoChat, s.scale, s.w, s.h, DemoSender(s.demoChat));
    return;
  }
  if (s.classic) {
    s.hud.Chat(s.session.world.ChatTail(120), SaySender(s.session));
    Crosshair(s);
    if (!s.lay.notesChecked) {  // the notes open by themselves only after a change, and never in a hidden run
      s.lay.notesChecked = true;
      if (s.opt.hidden) s.regular.notesNoAuto = true;
    }
    const float m = WindowScale();
    s.regular.Notes(s.base, m);
    VolumeNotice(s);
    s.regular.Draw(s.session, s.panels, m, SaySender(s.session));
  } else {
    s.chat.Draw(s.session.world.ChatTail(300), s.scale, s.w, s.h, ChatSender(s.session));
  }
}

void ConsolesStep(Shell& s) {
  if (!OnDeck(s)) return;
  OpenFlags& o = s.open;
  if (o.helm) s.panels.Helm(s.session, s.scale, &o.helm);
  if (o.tactical) s.panels.Tactical(s.session, s.scale, &o.tactical);
  if (o.engineering) {
    const ui::GamePanels::DeckProbe probe = DeckProbeOf(s.session, s.world);
    // Two windows share the one engineering flag, and classicView chooses between them. Closing
    // the classic one also resets classicView, so the next opening starts with the other window.
    if (!s.engineering.classicView) {
      s.engineering.Draw(s.session, s.scale, &o.engineering);
      // RemainingWindows compares this number with the current frame and skips the demo's draw
      // when they match; without it the same window would be drawn twice in a frame.
      s.lay.engineeringFrame = ImGui::GetFrameCount();
      // With the demo shown too this was its one window: its close box closes both.
      if (!o.engineering) s.lay.engineeringDemo = false;
    } else {
      s.panels.Engineering(s.session, s.scale, &o.engineering, probe);
      if (!o.engineering) s.engineering.classicView = false;
    }
  }
}

void TransporterStep(Shell& s) {
  ui::GamePanels& p = s.panels;
  // Away from a deck every transporter field is reset, so the panels do not go on showing the room
  // or pads of a deck the player has left.
  if (!OnDeck(s)) {
    p.beamRoom = p.beamAtConsole = p.beamPads = false;
    p.beamDeckShown = p.beamDeck = 0;
    p.beamPadX = p.beamPadZ = 0;
    return;
  }
  render::WorldView& v = s.world;
  // Positions come as whole hundredths. The cast before the division keeps the fraction: 1250
  // becomes 12.5.
  const float ox = static_cast<float>(s.snap.info.x) / 100, oz = static_cast<float>(s.snap.info.z) / 100;
  int deck = 0;
  p.beamRoom = v.TransporterRoom(&deck, nullptr, nullptr);
  p.beamDeck = deck;
  // The displayed number counts from the other end: with 12 decks, deck 3 is shown as 9.
  p.beamDeckShown = v.deckCount - deck;
  const bool here = deck == v.deckLevel;
  p.beamAtConsole = here && p.beamRoom && v.NearTransporterOp(ox, oz, 1.6f);
  p.beamPads = here && !v.transporterDiscs.empty();
  // The pad position is that of the first disc. When there are no pads here the old coordinates
  // stay, so beamPads must be checked before they are used.
  if (p.beamPads) {
    p.beamPadX = v.transporterDiscs.front().x;
    p.beamPadZ = v.transporterDiscs.front().z;
  }
  // The request is used up before it is carried out, so one request causes one beam and not one
  // per frame.
  if (p.beamRequest) {
    p.beamRequest = false;
    v.BeamAt(ox, oz);
  }
}

// Zero stands for "not set". With a beam time of 100, a call at 97.5 gives "TRANSPORT IN 2.5 s",
// calls from 100 to 102 give "ENERGIZING", and the first call after 102 resets the time and
// returns an empty text.
std::string Countdown(double* beamTime, double now) {
  if (*beamTime == 0) return std::string();
  const double remaining = *beamTime - now;
  if (remaining < -2) {
    *beamTime = 0;
    return std::string();
  }
  if (!(remaining > 0)) return "ENERGIZING";
  char text[64];
  std::snprintf(text, sizeof text, "TRANSPORT IN %.1f s - step onto the platform", remaining);
  return text;
}

// bgMuted separates the shell's own mute from the player's. If the sound was already off when
// focus was lost, the flag stays false and regaining focus leaves it off. The shell's mute also
// ends when the setting is switched off while the window is still in the background.
void BackgroundMute(Shell& s, bool focused) {
  audio::Audio& a = s.mixer;
  if (s.cs.muteBg && !focused && !a.mute) {
    a.mute = true;
    s.lay.bgMuted = true;
  } else if (s.lay.bgMuted && (focused || !s.cs.muteBg)) {
    a.mute = false;
    s.lay.bgMuted = false;
  }
}

// Starts each link that is not running while the player is in the world, and stops it once the
// player has left. It runs every pass, so the running flags prevent repeated starts. The command
// demo starts no network links and keeps its fleet link.
void SideLinks(Shell& s, int port) {
  LayoutState& lay = s.lay;
  const bool linked = s.inWorld && !s.opt.commandDemo;
  const std::string server = s.server, account = s.account;
  // 1. The fleet-command link.
  if (linked && !s.fleetLink.running) {
    lay.fleetAccount = account;
    s.fleetLink.Start(server, port, lay.fleetAccount);
  }
  if (!s.inWorld && !s.opt.commandDemo && s.fleetLink.running) s.fleetLink.Stop();
  // 2 to 4. The terminal link and the side-window program.
  if (!linked && !s.inWorld) {
    s.sideWindows.Stop();
  } else {
    if (linked) {
      if (!s.termLink.running) {
        s.termLink.Start(server, port, account);
        s.termWindow.walkTo = WalkToFn(s);
      }
      // Unlike the links, this start has no running test here and is called on every linked pass.
      s.sideWindows.Start(s.base + "data", server, port, account);
    }
    if (s.inWorld) s.sideWindows.Draw(s.window);
  }
  // 5. Console states for the side-window program.
  KeyPorts& kp = KeyPortsOf(s);
  SendState(kp, s.open.helm, lay.helmSent, "helm1", "helm0");
  SendState(kp, s.open.science, lay.sciSent, "sci1", "sci0");
  // When the program is gone, both states fall back to closed. A program started later is then
  // told again about consoles that are open, and closed ones need no message.
  if (!kp.SideRunning()) lay.helmSent = lay.sciSent = false;
  const float m = WindowScale();
  // 6. The terminal window.
  if (s.inWorld) {
    s.termWindow.Draw(s.termLink, m);
  } else if (s.termLink.running) {
    s.termLink.Stop();
    s.termWindow.Reset();
  }
  // 7 and 8. The device and repair links and windows.
  struct Pair {
    net::PcdLink& link;
    bool& open;
    void (*draw)(Shell&, float);
  };
  // Each row ties a link to its window's flag and draw call, so both follow the same rules. The
  // lambdas capture nothing, which lets them convert to plain function pointers.
  const Pair pairs[] = {
      {s.pcdLink, s.pcdWindow.open, [](Shell& sh, float mm) { sh.pcdWindow.Draw(sh.pcdLink, mm); }},
      {s.repairLink, s.repairWindow.open, [](Shell& sh, float mm) { sh.repairWindow.Draw(sh.repairLink, mm); }},
  };
  for (const Pair& p : pairs) {
    // The link starts on entering the world, whether or not its window is open.
    if (linked && !p.link.running) p.link.Start(server, port, account);
    if (s.inWorld) {
      p.draw(s, m);
    } else if (p.link.running) {
      p.link.Stop();
      p.open = false;
    }
  }
  // 9. The fleet-command station.
  const bool seated = s.fleetLink.running && s.fleetLink.seated;
  // Only the change to seated opens the station, so a player who closes the window while seated is
  // not shown it again. A change that happens off deck is used up too, because lay.seated is
  // updated regardless.
  if (seated && !lay.seated && OnDeck(s)) {
    s.open.station = true;
    PortsOf(s).Play(1, 0.7f);
  } else if (!seated && lay.seated) {
    s.open.station = false;
  }
  lay.seated = seated;
  if (s.opt.commandDemo || (s.open.station && OnDeck(s))) {
    s.station.Draw(s.session, s.fleetLink, s.scale, &s.open.station);
    // A one-time request from the station. RemainingWindows runs after this step, so the
    // astrogation window can appear in the same frame.
    if (s.station.openAstro) {
      s.station.openAstro = false;
      s.open.astrogation = true;
    }
  }
}

void RemainingWindows(Shell& s) {
  OpenFlags& o = s.open;
  net::Session& ses = s.session;
  const float sc = s.scale;
  const bool world = s.inWorld, deck = OnDeck(s);
  ui::GamePanels& p = s.panels;
  // The demo's own draw, unless the console step drew the same window in this frame.
  if (s.opt.engineeringDemo && s.lay.engineeringDemo && s.lay.engineeringFrame != ImGui::GetFrameCount())
    s.engineering.Draw(ses, sc, &s.lay.engineeringDemo);
  if (o.astrogation && deck) {
    bool starMap = false;
    p.Astro(ses, sc, &o.astrogation, &starMap);
    // The star map opens only if its view was initialised; otherwise the request is dropped.
    if (starMap && s.starOk) s.starMapOpen = true;
  }
  if (o.teleporter && deck) p.Teleporter(ses, sc, &o.teleporter);
  // Everything below needs the world; the engineering demo above can be drawn without it.
  if (!world) return;
  if (o.bugReport) p.BugReport(ses, sc, &o.bugReport);
  if (o.skills) p.Skills(ses, sc, &o.skills);
  if (o.needs) p.Needs(ses, sc, &o.needs);
  if (o.who) p.Who(ses, sc, &o.who);
  if (o.crafting) p.Craft(ses, sc, &o.crafting);
  if (o.systems) p.Systems(ses, sc, &o.systems);
  // An open trade in the session opens the window by itself. The test repeats every pass, so
  // closing the window does not last while the trade remains open.
  if (!o.tradeDrop && ses.world.Trade().open) o.tradeDrop = true;
  p.TradeDrop(ses, sc, &o.tradeDrop);
  if (o.trade) p.Trade(ses, sc, &o.trade);
  if (s.worldPanels.Pump(ses)) PortsOf(s).Play(10, 0.4f);
  s.worldPanels.TickToasts(ImGui::GetTime());
  if (o.actionList) s.actions.Draw(ses, sc, &o.actionList, s.world.deckMode);
  s.shipSide.Pump(ses, o.computer, o.economy);
  if (o.computer) s.shipSide.Computer(ses, sc, &o.computer);
  if (o.comms) ui::DrawComms(ses, sc, &o.comms);
  if (o.science) ui::DrawScience(ses, sc, &o.science, s.base + "data/", DeckProbeOf(ses, s.world));
  if (o.shipOps) ui::DrawShipOps(ses, sc, &o.shipOps, ItemNameFn(s));
  if (o.routes) s.shipSide.Routes(ses, sc, &o.routes);
  if (o.economy) s.shipSide.Economy(ses, sc, &o.economy);
  if (o.machines) s.shipSide.Machines(ses, sc, &o.machines);
  if (o.field) s.shipSide.Field(ses, sc, &o.field);
  if (o.emotes) s.worldPanels.Emotes(ses, sc, &o.emotes);
  if (o.house) s.worldPanels.House(ses, sc, &o.house);
  if (o.contacts) s.worldPanels.Contacts(ses, sc, &o.contacts);
  if (o.mail) s.worldPanels.Mail(ses, sc, &o.mail);
  if (!o.crew && ses.world.RecruitState().invited) o.crew = true;
  if (o.crew) s.worldPanels.Crew(ses, sc, &o.crew);
  if (o.messages) s.worldPanels.Messages(ses, sc, &o.messages);
  // These four have no open flag here and are called on every pass in the world.
  s.worldPanels.DataPad(ses, sc);
  s.worldPanels.Keypad(ses, sc);
  s.worldPanels.Teach(ses, sc);
  s.worldPanels.Popup(ses, sc);
}

void InterfaceFirst(Shell& s) {
  ChatStep(s);
  // The chat demo suppresses the personal panels so that only its own window shows.
  if (s.inWorld && !s.opt.chatDemo) s.panels.Draw(s.session, s.scale);
  ConsolesStep(s);
  TransporterStep(s);
  CountdownStep(s);
}

void InterfaceLast(Shell& s) {
  const ImVec2 d = ImGui::GetIO().DisplaySize;
  s.battle.Overlay(ImGui::GetBackgroundDrawList(), d.x, d.y, s.now);
  FpsOverlay(s);
  // A missing window counts as unfocused, and so does one without input focus.
  BackgroundMute(s, s.window && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_INPUT_FOCUS) != 0);
  GearStep(s);
  if (OnDeck(s)) s.panels.Intel(s.session, s.scale, &s.open.intelligence);
  SideLinks(s, kPort);
  RemainingWindows(s);
  Overlays(s);      // toasts, hints, the classic HUD, deck map, deck flash and health strip
  ShellWindows(s);  // the ride, turbolift, medical, combat and bridge windows
  MapAndHints(s);   // the star map window, place hints and screen labels
  SoundCues(s);     // ambience, clicks, beams, doors, the deck-change check and the space pass
}

}  // namespace app
