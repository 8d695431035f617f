/*
 * Turns the state of one frame into log lines, timer values and input for the world view.
 * FeedViews sets the clock first, because the status block, the quit time and the held keys depend
 * on it, and feeds objects, rounds and actions last. What was already reported is remembered in
 * s.ctl, so lists that are read again every frame log, draw and sound each entry once.
 */
#include "app/ViewFeed.h"

#include "app/Ports.h"
#include "app/Shell.h"
#include "core/Log.h"

namespace app {

namespace {

// Logs a change only: logged refers to the remembered state in Controls and is updated here, so a
// window that stays open gives one line.
void Changed(bool now, bool& logged, const char* name) {
  if (now == logged) return;
  core::Log("UI: %s %s", name, now ? "opened" : "closed");
  logged = now;
}

}  // namespace

void WindowLines(Shell& s) {
  Controls& c = s.ctl;
  const OpenFlags& o = s.open;
  const bool firstPerson = s.world.firstPerson && (s.world.deckMode || !s.world.heights.empty());
  Changed(o.helm, c.pH, "Helm");
  Changed(o.tactical, c.pT, "Tactical");
  Changed(o.engineering, c.pE, "Engineering");
  Changed(o.skills, c.pS, "Skills");
  Changed(o.trade, c.pTr, "Trade");
  Changed(s.bridgeOpen, c.pB, "Bridge");
  Changed(o.lift, c.pL, "Lift");
  Changed(o.medical, c.pM, "Medical");
  Changed(o.stations, c.pSt, "Stations");
  Changed(firstPerson, c.pF, "FirstPerson");
}

void WorldLines(Shell& s) {
  Controls& c = s.ctl;
  if (c.facedType != c.pNear) {
    core::Log("UI: facing fixture type %d (was %d)", c.facedType, c.pNear);
    c.pNear = c.facedType;
  }
  // Chat echo: own lines, and system lines, once each.
  for (const net::ChatLine& l : s.session.world.ChatTail(40)) {
    // ChatTail can return the same lines every frame. The number is stored before the speaker
    // test, so skipped lines of other people count as handled too.
    if (l.number <= c.lastSeq) continue;
    c.lastSeq = l.number;
    if (!l.speaker.empty() && !l.own) continue;
    core::Log("CHAT[%s%s]: %s", l.channel.c_str(), l.own ? " own" : " sys", l.text.c_str());
  }
  if (s.now > c.nextStat) {
    c.nextStat = s.now + 30;
    core::Log("STAT: pos %d,%d onDeck=%d outside=%d", s.snap.info.x, s.snap.info.z, s.world.deckMode ? 1 : 0,
              s.outsideView ? 1 : 0);
    int n = 0;
    for (const net::DrawObject& o : s.session.view.Objects()) {
      if (o.model < 18560 || o.model > 18571) continue;
      if (n < 4)
        core::Log("STAT: repair cabinet type %u at %d,%d", o.model, static_cast<int>(o.x), static_cast<int>(o.z));
      // Counts every match although only the first four are logged: seven cabinets give four
      // detail lines and a total of 7.
      ++n;
    }
    if (n > 0) core::Log("STAT: %d repair cabinets", n);
  }
}

void FeedWorld(Shell& s) {
  Ports& p = PortsOf(s);
  const net::WorldInfo& own = s.snap.info;
  p.SetObjects(s.session.view.Objects(), static_cast<float>(own.x), static_cast<float>(own.height),
               static_cast<float>(own.z));
  for (const net::World::Round& r : s.session.world.Rounds(s.ctl.lastRound)) {
    // The stored number is the starting point of the next frame's Rounds call, so a shot is not
    // repeated.
    s.ctl.lastRound = r.number;
    const auto& w = r.words;
    const std::uint32_t code = w[3];
    // Code 0 counts as a weapon only when w[2] is set; with w[2] at 0 the round can still reach
    // the w[4] branch below.
    const bool weapon = code == 2002 || code == 2003 || (code == 0 && w[2] != 0);
    if (weapon) {
      p.Shot(w[0], w[1], 1, w[2], &w[5]);
      p.Play(4, 0.5f);
    } else if (code >= 1000 && code <= 1009) {
      p.Shot(w[0], w[1], code >= 1005 ? 2 : 0, 0, nullptr);
    } else if (code == 2004 || code == 2005) {
      p.Shot(w[0], w[1], code == 2004 ? 2 : 0, 0, nullptr);
    } else if (w[4] != 0) {
      // For example w[4] = 30 plays action 4, 28 plays action 1 and 12 plays action 3.
      const int n = w[4] >= 29 && w[4] <= 38 ? 4 : w[4] == 28 ? 1 : 3;
      p.PlayAction(w[0], n, 0);
    }
    // Weapon rounds already played sound 4 above. Code 1007 or 2004 gives sound 5, code 1002 or
    // 2005 gives sound 0.
    if (!weapon && code >= 1000 && code <= 2005) p.Play((code >= 1005 && code <= 1009) || code == 2004 ? 5 : 0, 0.5f);
  }
  for (const net::World::NetAction& a : s.session.world.NetActions(s.ctl.lastAction)) {
    s.ctl.lastAction = a.number;
    const std::uint32_t kind = a.words[1];
    if (kind >= 2007 && kind <= 2039) {
      p.PlayAction(a.words[2], 3, 0);
      if (kind == 2013 || kind == 2015 || kind == 2018 || kind == 2031) p.Play(10, 0.5f);
    }
    if (kind == 1 || kind == 2) p.Play(3, 0.6f);
    const int wav = kind == 6 ? 16056 : kind == 2019 ? 16047 : kind == 2025 ? 16112 : kind == 2031 ? 3009 : 0;
    if (wav) p.PlayWav(wav, 0.7f);
  }
}

void FeedViews(Shell& s) {
  Ports& p = PortsOf(s);
  const std::uint64_t ticks = p.Ticks();
  s.now = static_cast<double>(ticks) / 1000.0;
  WindowLines(s);
  if (s.inWorld) WorldLines(s);
  if (s.quitAfter > 0 && s.now > s.quitAfter) {
    core::Log("autologin time is up, leaving");
    s.running = false;
  }
  if (s.window) {
    s.w = s.h = 0;
    SDL_GetWindowSizeInPixels(s.window, &s.w, &s.h);
  }
  s.labels.clear();
  // The first call has no earlier tick count, so it uses 0 rather than the whole time since the
  // clock began.
  const double dt = s.ctl.ticked ? static_cast<double>(ticks - s.ctl.lastTicks) / 1000.0 : 0.0;
  s.ctl.lastTicks = ticks;
  s.ctl.ticked = true;
  s.ctl.walkClock = ticks;
  // The tick values above are updated outside the world too, so the first in-world frame gets a
  // normal dt and not the time spent logging in.
  if (!s.inWorld) return;
  // The frame loop sets prevInWorld at the end of a frame, so this runs on the first frame in the
  // world.
  if (!s.prevInWorld) {
    s.world.followOwn = true;
    s.loginPanel = false;
  }
  HeldKeys(s, dt);
  FeedWorld(s);
}

void SetCombatTarget(Shell& s, std::uint32_t id) {
  s.ctl.cTarget = id;
  s.session.Raw(117, {id, 0, 0});
  PortsOf(s).Play(1, 0.6f);
}

}  // namespace app
