#pragma once
// The key maps of the event pump: volume, Escape and ladder keys, then the classic map, the Alt map, the regular
// map and the keys that work anywhere.
#include <SDL3/SDL.h>

#include <string>

namespace app {

struct Shell;

// What the key maps reach beyond the pump's ports: the side-window program, the world view's landmarks, Dear
// ImGui's popups, the pointer, the keyboard layout, the window and the classic HUD's chat line. The program
// passes the real objects (ShellKeyPorts); tests pass a recording fake.
struct KeyPorts {
  virtual ~KeyPorts() = default;
  // The side-window program: false when it does not run.
  virtual bool SideCommand(const std::string& text) = 0;
  virtual bool SideRunning() = 0;
  // The kind of the landmark near (x, z) (hundredths of a tile), 0 none.
  virtual int NearLandmark(float x, float z) = 0;
  virtual bool PopupOpen() = 0;
  // A modal popup is open: it takes Escape itself (the server message, an ask or arguments form).
  virtual bool ModalOpen() = 0;
  // The pointer in window points.
  virtual void Pointer(float* x, float* y) = 0;
  virtual SDL_Keycode KeyFromScancode(SDL_Scancode sc, SDL_Keymod mods) = 0;
  virtual bool Fullscreen() = 0;
  virtual void SetFullscreen(bool on) = 0;
  // Types a character into the classic HUD's chat line on a channel.
  virtual void Type(char c, int channel) = 0;
};

struct ShellKeyPorts final : KeyPorts {
  explicit ShellKeyPorts(Shell& shell) : s(shell) {}
  bool SideCommand(const std::string& text) override;
  bool SideRunning() override;
  int NearLandmark(float x, float z) override;
  bool PopupOpen() override;
  bool ModalOpen() override;
  void Pointer(float* x, float* y) override;
  SDL_Keycode KeyFromScancode(SDL_Scancode sc, SDL_Keymod mods) override;
  bool Fullscreen() override;
  void SetFullscreen(bool on) override;
  void Type(char c, int channel) override;

  Shell& s;
};

// The shell's key ports: the installed ones, else the program's own (made on first use).
KeyPorts& KeyPortsOf(Shell& s);

// A key event through the key maps; true when a map ended the event.
bool KeyMaps(Shell& s, const SDL_Event& e);

// First person is in effect: the flag is set and the view shows a deck or a ground map.
bool FirstPersonOn(const Shell& s);
// Keypad 0: first person off when in effect, on otherwise.
void SwitchFirstPerson(Shell& s);
// Follows the person under the pointer (the own avatar too in peace), or nobody when that one is followed already.
void FollowPointer(Shell& s);

}  // namespace app
