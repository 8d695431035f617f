#pragma once
// State of the mouse actions, the held keys and the view feed, kept by the shell for the whole run, and the open
// flags of the in-world windows.
#include <SDL3/SDL.h>

#include <array>
#include <cstdint>

namespace app {

// The open flag of every in-world window the shell keeps itself (in the order Escape closes them). The escape menu,
// bridge, star map and outside view are Shell members; the settings, device, repair and terminal windows keep
// their own flag.
struct OpenFlags {
  bool gear = false, station = false, helm = false, tactical = false, engineering = false, skills = false;
  bool trade = false, lift = false, medical = false, stations = false, intelligence = false;
  bool astrogation = false, teleporter = false, bugReport = false, combat = false, needs = false, who = false;
  bool crafting = false, tradeDrop = false, systems = false, computer = false, comms = false, science = false;
  bool shipOps = false, routes = false, economy = false, machines = false, field = false, actionList = false;
  bool emotes = false, house = false, contacts = false, mail = false, crew = false, messages = false;
  // The container windows and the Comms chat window are ui::RegularWindows' own flags.
};

struct Controls {
  // Mouse.
  float wDownX = 0, wDownY = 0;        // the last left press in the world (points)
  float starDownX = 0, starDownY = 0;  // the last left press on the star map
  int cMode = 1;                       // 1 peace, 2 defend, 3 fight
  std::uint32_t cTarget = 0;           // the person last targeted in a battle mode
  float cRange = 30;                   // the combat window's range in tiles
  std::array<int, 2> cSet{3, 3};       // energy-weapon setting 1..5 of the right and the left hand
  int hireN = 1;                       // the bridge window's applicant number, never below 1
  int hirePos = 0;                     // the bridge window's crew position (index into kPos)

  // The turbolift ride seen last frame: the car (0 none) and its moving flag.
  std::uint32_t rideWas = 0;
  bool mvWas = false;

  // The cinematic spin.
  bool spin = false;
  float spinSpeed = 0.35f;  // radians per second
  float spinTime = 0;

  bool freeFly = false;
  int facedType = 0;  // the usable fixture the avatar faces, 0 none

  // Last logged states of the helm, tactical, engineering, skills, trade, bridge, turbolift, medical and stations
  // windows and of first person in effect; the last logged faced fixture.
  bool pH = false, pT = false, pE = false, pS = false, pTr = false, pB = false, pL = false, pM = false, pSt = false,
       pF = false;
  int pNear = 0;
  std::uint64_t lastSeq = 0;  // the newest chat line written to the log
  double nextStat = 0;        // seconds since start of the next status block

  // Held keys and walking.
  float za = 0;                 // seconds a zoom key has been held since the last zoom step
  std::uint64_t lastWalk = 0;   // milliseconds of the last keyboard walk order
  bool keyWalk = false;         // a keyboard walk order is under way
  std::uint64_t lastTicks = 0;  // milliseconds at the previous frame's feed
  bool ticked = false;
  std::uint64_t walkClock = 0;  // this frame's milliseconds

  // The newest combat round and action handed to the view.
  std::uint64_t lastRound = 0, lastAction = 0;

  // Frame values of the pump.
  bool wantMouse = false, wantText = false;
  float dispW = 0, dispH = 0;  // display size in points
  Uint32 dragMask = 0;
  bool classicInWorld = false;

  // Key maps: the four saved camera spots and when the volume notice ends (seconds since start).
  struct CamSpot {
    bool saved = false;
    float yaw = 0, tilt = 0, distance = 0, lens = 1;
  };
  std::array<CamSpot, 4> spots{};
  double volumeUntil = 0;
};

}  // namespace app
