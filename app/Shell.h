#pragma once
// Everything the shell owns, in the order of construction (destroyed in reverse), and the values one pass of
// the frame loop hands from stage to stage. The stages take the whole structure.
#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/FrameEnd.h"
#include "app/KeyMaps.h"
#include "app/Layout.h"
#include "app/Options.h"
#include "app/Overlays.h"
#include "app/Ports.h"
#include "app/Script.h"
#include "app/ScriptRun.h"
#include "app/SessionScreens.h"
#include "app/SettingsWindow.h"
#include "app/SoundCues.h"
#include "audio/Audio.h"
#include "net/Conn.h"
#include "net/PcdLink.h"
#include "net/Session.h"
#include "net/SideLink.h"
#include "net/TermLink.h"
#include "render/base/PostFX.h"
#include "render/space/SpaceView.h"
#include "render/space/StarMap.h"
#include "render/world/WorldView.h"
#include "ui/hud/Hud.h"
#include "ui/hud/SideWindows.h"
#include "ui/login/CharWizard.h"
#include "ui/login/LoginScreen.h"
#include "ui/login/Showroom.h"
#include "ui/panels/GamePanels.h"
#include "ui/stations/CommandStation.h"
#include "ui/stations/StationsWindow.h"
#include "ui/windows/Windows.h"
#include "update/Updater.h"

namespace app {

constexpr const char* kTitle = "The Orvane Wars";
constexpr const char* kVersion = "1.0.0";

struct Shell {
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // The self-updater, first so that it goes last.
  core::Updater upd;

  // Start options and folders.
  Options opt;
  std::string base;     // every path is relative to it
  std::string dataDir;  // base + "data/"
  std::string dataFont;

  // Window, context and interface.
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  float scale = 1.0f;
  std::string renderer;

  // Login text buffers and the automatic login.
  char server[128] = {};
  char account[64] = {};
  char password[64] = {};
  std::string autoText;
  bool autoLogin = false;
  int autoSelect = -1;
  double quitAfter = 0;

  // The long-lived objects.
  ui::LoginScreen login;
  ui::LoginView loginView;  // what the login screen shows, refilled each pass
  ui::ChatPanel chat;
  ui::GamePanels panels;
  ui::RegularWindows regular;
  ui::ClassicHud hud;
  ui::EngineeringConsole engineering{
      "ENGINEERING: Damage control teams to work - 3 systems queued: forward tractor beam, forward shields, "
      "hyperdrive. Estimated refit time 74s."};
  ui::CommandStation station;
  net::SideLink fleetLink;
  ui::PcdWindow pcdWindow;
  net::PcdLink pcdLink{net::PcdLink::kDeviceId};
  ui::RepairWindow repairWindow;
  net::PcdLink repairLink{net::PcdLink::kRepairId};
  ui::TermWindow termWindow;
  net::TermLink termLink;
  ui::SideWindows sideWindows;
  std::vector<net::ChatLine> demoChat;
  net::LoginProbe probe;
  net::Session session;
  ui::CharWizard wizard;
  render::PostFX fx;
  bool fxOk = false;
  render::Showroom showroom;
  render::WorldView world;
  bool worldStarted = false;  // StartWorldViews ran
  bool worldOk = false;
  bool classic = true;  // the classic look ("data/no_classic.txt" absent)
  ui::ActionsPanel actions;
  ui::WorldPanels worldPanels;
  ui::ShipSide shipSide;
  render::SpaceView space;
  bool spaceOk = false;
  audio::Audio mixer;
  ui::BattleFx battle;
  ui::SettingsWindow settings;
  ui::ClientSettings cs;
  int frameCap = 0;
  FramePacer pacer;
  render::StarMap starMap;
  bool starOk = false;
  std::vector<render::ScreenLabel> labels;

  // Final values of start-up: test runs and scripted input.
  bool demo = false;
  ShotSchedule shots{"", 90, 0};
  std::string keys;
  std::vector<HoldEntry> hold;
  std::array<std::uint8_t, 512> ksTest{};  // the key state while a hold script runs
  ScriptTargets targets;
  bool outsideView = false;
  Uint64 reloginAt = 0;

  // State of the frame loop, kept across passes.
  bool running = true;
  bool loginPanel = true;
  bool prevInWorld = false;
  bool starMapOpen = false;
  bool starMapSeen = false;
  char mapFind[64] = {};  // the star map window's search text
  bool bridgeOpen = false;
  bool shotRequest = false;
  bool remember = true;
  bool autoSelectDone = false;
  bool wizardOpen = false;
  int remembered = -1;     // the character chosen last in this run (-1 none)
  bool devWindow = false;  // the developer window asked for from the login screen
  bool showLog = false;
  Reconnect reconnect;
  bool escMenu = false;  // the escape menu, opened by Escape in the world
  int escConfirm = 0;    // its question: 0 none, 1 log out, 2 exit
  ScreenOnce once;
  int exitCode = 0;
  std::vector<std::uint8_t> shipRec;  // the own record, refreshed once a second at recT
  double recT = -10;
  std::uint32_t viewTex = 0, viewTarget = 0;  // the bridge viewscreen
  std::uint32_t bdTex = 0, bdFbo = 0;         // the space backdrop
  int bdW = 0, bdH = 0;
  int lastLog = 0;  // the last logged backdrop state

  // The mouse actions, held keys and view feed: their state, the in-world windows' open flags and what they reach
  // (the program's own ports when empty).
  Controls ctl;
  OpenFlags open;
  std::unique_ptr<Ports> ports;
  std::unique_ptr<KeyPorts> keyPorts;  // what the key maps reach (the program's own when empty)
  LayoutState lay;                     // the in-world layout's state across passes
  OverlayState over;                   // the overlays' state across passes
  CueState cues;                       // the sound cues' state, kept for the whole run

  // Values of the current pass.
  net::SessionSnapshot snap;
  bool inWorld = false;
  bool gameUi = false;
  double now = 0;
  int w = 0, h = 0;
  bool effects = false;
};

// Seconds since SDL started.
double Seconds();

}  // namespace app
