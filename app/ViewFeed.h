#pragma once
// What the shell does between the event pump and the 3D scene: the log lines of test runs, the timers, the held
// keys (camera, spin, free-fly, keyboard walking) and what the views get before they draw (objects, combat rounds
// and actions with their sounds).
#include <cstdint>

namespace app {

struct Shell;

// The whole stage, in order.
void FeedViews(Shell& s);

// Its steps, for the tests: the "UI:" lines of the windows and of first person; in the world the faced fixture,
// the chat echo and the status block every 30 s.
void WindowLines(Shell& s);
void WorldLines(Shell& s);
// The held keys of an in-world frame of dt seconds.
void HeldKeys(Shell& s, double dt);
// The objects, the new combat rounds and the new actions to the world view.
void FeedWorld(Shell& s);

// Uses the console or fixture the avatar faces: its sound, a short walk onto its tile, its window.
void UseFixture(Shell& s);
// Targets a person: message 117 and the chime.
void SetCombatTarget(Shell& s, std::uint32_t id);

}  // namespace app
