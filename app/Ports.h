#pragma once
// What the event pump and the view feed reach outside the shell's own state: the views' queries, the mixer, the
// side windows, the terminal's hotkeys and the input devices. The program passes the real objects (ShellPorts);
// tests pass a recording fake.
#include <SDL3/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/WorldTypes.h"
#include "render/world/WorldView.h"

namespace app {

struct Shell;

struct Ports {
  virtual ~Ports() = default;

  // The world view.
  virtual void Input(float dx, float dy, float wheel) = 0;
  virtual void Move(float forward, float right, float step) = 0;
  virtual bool ScreenOf(const net::DrawObject& o, float lift, float w, float h, float* x, float* y) = 0;
  virtual bool Pick(float mx, float my, int w, int h, int* x, int* y, int* z) = 0;
  virtual bool ClipWalk(float fromX, float fromZ, float toX, float toZ, float* x, float* z) = 0;
  virtual float HeightAt(float x, float z) = 0;
  virtual void SetObjects(const std::vector<net::DrawObject>& list, float x, float y, float z) = 0;
  virtual void Shot(std::uint32_t shooter, std::uint32_t target, int kind, std::uint32_t weapon,
                    const std::uint32_t* extra) = 0;
  virtual void PlayAction(std::uint32_t id, int action, double start) = 0;
  // The nearest fixture of the built deck within r tiles (type 0: none), its tile centre in x, z.
  virtual render::WorldView::DeckFixture NearFixture(float x, float z, float r, bool usable) = 0;
  virtual bool RealDeck() = 0;
  virtual int DeckType(int level, int x, int z) = 0;
  // The walkable state of a deck tile: 0 outside or not walkable, 1 walkable, 2 a door.
  virtual int DeckCell(int level, int x, int z) = 0;

  // The star map, the space view and the showroom.
  virtual bool StarClick(float x, float y, int w, int h) = 0;
  virtual void StarInput(float dx, float dy, float wheel) = 0;
  virtual void SpaceInput(float dx, float dy, float wheel) = 0;
  virtual void ShowroomInput(float dx, float dy, float wheel) = 0;

  // The side-window program, Dear ImGui and the terminal window; true: the event or chord was taken.
  virtual bool SideEvent(const SDL_Event& e) = 0;
  virtual void ImGuiEvent(const SDL_Event& e) = 0;
  virtual bool Hotkey(const std::string& chord) = 0;

  // The mixer.
  virtual void Play(int effect, float volume) = 0;
  virtual bool PlayWav(int id, float volume) = 0;
  virtual void Loop(int id, float level) = 0;

  // Input devices and the clock: the modifier state, the key state by scancode (n entries) and milliseconds.
  virtual SDL_Keymod Mods() = 0;
  virtual const bool* Keys(int* n) = 0;
  virtual std::uint64_t Ticks() = 0;
};

// The ports of the running program, bound to its shell.
struct ShellPorts final : Ports {
  explicit ShellPorts(Shell& shell) : s(shell) {}
  void Input(float dx, float dy, float wheel) override;
  void Move(float forward, float right, float step) override;
  bool ScreenOf(const net::DrawObject& o, float lift, float w, float h, float* x, float* y) override;
  bool Pick(float mx, float my, int w, int h, int* x, int* y, int* z) override;
  bool ClipWalk(float fromX, float fromZ, float toX, float toZ, float* x, float* z) override;
  float HeightAt(float x, float z) override;
  void SetObjects(const std::vector<net::DrawObject>& list, float x, float y, float z) override;
  void Shot(std::uint32_t shooter, std::uint32_t target, int kind, std::uint32_t weapon,
            const std::uint32_t* extra) override;
  void PlayAction(std::uint32_t id, int action, double start) override;
  render::WorldView::DeckFixture NearFixture(float x, float z, float r, bool usable) override;
  bool RealDeck() override;
  int DeckType(int level, int x, int z) override;
  int DeckCell(int level, int x, int z) override;
  bool StarClick(float x, float y, int w, int h) override;
  void StarInput(float dx, float dy, float wheel) override;
  void SpaceInput(float dx, float dy, float wheel) override;
  void ShowroomInput(float dx, float dy, float wheel) override;
  bool SideEvent(const SDL_Event& e) override;
  void ImGuiEvent(const SDL_Event& e) override;
  bool Hotkey(const std::string& chord) override;
  void Play(int effect, float volume) override;
  bool PlayWav(int id, float volume) override;
  void Loop(int id, float level) override;
  SDL_Keymod Mods() override;
  const bool* Keys(int* n) override;
  std::uint64_t Ticks() override;

  Shell& s;
};

// The shell's ports: the installed ones, else the program's own (made on first use).
Ports& PortsOf(Shell& s);

}  // namespace app
