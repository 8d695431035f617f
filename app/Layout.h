#pragma once
// The in-world interface of a pass: the windows and consoles in their fixed order with their flags, scales and
// objects, the shell's own small overlays, and the start and stop of the side links and the side-window program.
#include <string>

namespace app {

struct Shell;

// What the layout keeps across passes.
struct LayoutState {
  bool helmSent = false, sciSent = false;  // console states the side-window program accepted last
  bool seated = false;                     // the fleet link reported the player seated on the last pass
  bool bgMuted = false;                    // the shell muted the sound itself while the window had no focus
  bool notesChecked = false;               // the first older-look pass in the world set the notes' flag
  bool engineeringDemo = true;             // the "--engineering-demo" console's open flag
  int engineeringFrame = -1;               // the interface frame the console step last drew the engineering console
  std::string fleetAccount;                // the account, copied while the fleet link runs
};

// Steps 1 to 5, after the session screens: chat, personal device, bridge consoles, transporter state and
// countdown.
void InterfaceFirst(Shell& s);
// Steps 8 to 14, after the settings window, the reconnect and the escape menu: battle overlay, frame rate,
// background mute, gear, intelligence, side links and windows, and the remaining windows.
void InterfaceLast(Shell& s);

// The steps on their own, for the tests.
void ChatStep(Shell& s);
void ConsolesStep(Shell& s);
void TransporterStep(Shell& s);
// The countdown text of a beam-out at *beamTime seen at now (interface seconds); clears the time once it lies
// more than 2 s behind, and is empty while no beam-out is set.
std::string Countdown(double* beamTime, double now);
void BackgroundMute(Shell& s, bool focused);
// The side links talk to port `port` of the server address (the program's is 10000).
void SideLinks(Shell& s, int port);
void RemainingWindows(Shell& s);

}  // namespace app
