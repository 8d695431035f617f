#pragma once
// The screens chosen by the session state: the login screen and its actions, the story crawl, the character
// wizard and the test hooks of creation, the developer window, the settings window's pass, the reconnect after a
// loss in the world and the escape menu.
#include <cstdint>
#include <string>
#include <vector>

#include "net/Session.h"
#include "ui/login/LoginScreen.h"

namespace app {

struct Shell;

// The logging in again after the connection was lost in the world.
struct Reconnect {
  bool wasInWorld = false;
  bool reconnecting = false;
  bool awaitingList = false;
  int tries = 0;
  std::uint64_t nextTry = 0;  // milliseconds; 0 = none scheduled
};

// What one reconnect step asks of the session.
struct ReconnectAct {
  bool login = false;  // log in again with the held address, account and password
  int select = -1;     // the character to select (-1 none)
};

// One pass of the reconnect over a fresh snapshot at now (milliseconds); logs its lines.
ReconnectAct StepReconnect(Reconnect& r, const net::SessionSnapshot& snap, bool hasAccount, int remembered,
                           std::uint64_t now);

// The once-per-run flags of the session screens.
struct ScreenOnce {
  bool storyBegun = false;
  bool storyRan = false;  // the crawl ran on the last pass
  bool created = false;   // OVCREATE done
  bool deleted = false;   // OVDELETE done
  bool ccRead = false;
  bool cc = false;  // OVCC set
};

// The levels of the crawl's two music loops (90001, 90002).
struct CrawlLevels {
  float first = 0, second = 0;
};
CrawlLevels CrawlVolumes(bool runs, double since, double skip);

// The characters the deletion test removes: those whose first name is exactly "Testa".
std::vector<std::uint32_t> TestaIds(const std::vector<net::AvatarInfo>& avatars);

// The item the developer window shows for a sample count (Off, 2x, 4x, 8x) and a shadow map size (1024, 2048,
// 4096).
int DevAaItem(int samples);
int DevShadowItem(int size);

// ---- stages of the frame loop ----
// The login screen (outside the game interface), the automatic selection, the character wizard and the developer
// window.
void SessionScreens(Shell& s);
// The settings window on every pass, and what the shell applies after a saving frame.
void SettingsPass(Shell& s);
// The reconnect and the escape menu at SDL's clock.
void ReconnectPass(Shell& s);
void EscapeMenuPass(Shell& s);

// ---- the pieces, for tests ----
ui::LoginView LoginViewOf(const Shell& s);
// Fills a view kept from the last frame in place (no allocation once its strings have their size).
void FillLoginView(const Shell& s, ui::LoginView& view);
void ApplyLoginAction(Shell& s, const ui::LoginAction& act);
void AutoSelect(Shell& s);
void StoryCrawl(Shell& s);
void Creation(Shell& s);
void DevWindow(Shell& s);
void ReconnectAt(Shell& s, std::uint64_t now);
void EscapeMenu(Shell& s, std::uint64_t now);

}  // namespace app
