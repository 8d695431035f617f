// The Orvane Wars client: start-up, the frame loop and shutdown.
#include "app/DisplayLoss.h"
#include "app/Events.h"
#include "app/FrameEnd.h"
#include "app/FrameLoop.h"
#include "app/Layout.h"
#include "app/Lifecycle.h"
#include "app/SceneDraw.h"
#include "app/ScriptRun.h"
#include "app/SessionScreens.h"
#include "app/Shell.h"
#include "app/ViewFeed.h"
#include "core/Log.h"

namespace {

int Run(int argc, char** argv) {
  app::Shell s;
  if (!app::StartUp(s, argc, argv)) return s.exitCode;

  app::CatchDisplayLoss(s.window);  // a lost display then ends the loop, and the program as a quit does

  while (s.running && !app::DisplayLost()) {
    app::CopySession(s);    // the session state and the in-world flag
    app::ScriptedInput(s);  // the due entries of "--keys"
    app::PassFlags(s);      // the login panel and the game interface
    app::PumpEvents(s);     // window, key and mouse events
    if (app::DisplayLost()) break;
    if (app::Minimised(s)) continue;
    app::FeedViews(s);          // timers, size, labels and held keys
    app::DrawScene(s);          // the one 3D scene
    app::DrawSpacePictures(s);  // the bridge viewscreen and the space backdrop
    app::BeginInterface(s);
    app::SessionScreens(s);  // the screen chosen by the session state, the wizard and the developer window
    app::InterfaceFirst(s);  // chat, personal device, bridge consoles and the transporter
    app::SettingsPass(s);    // the settings window and what its saving frames change
    app::ReconnectPass(s);   // logging in again after a loss in the world
    app::EscapeMenuPass(s);  // the game menu and the log-out re-login
    app::InterfaceLast(s);   // overlays, side links and windows, the remaining windows
    app::EndFrame(s);        // interface render, screenshots, present and frame cap
    s.prevInWorld = s.inWorld;
  }

  return app::Shutdown(s);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  core::LogClose();  // after the shell's links and helpers ended, their last lines still in the file
  return code;
}
