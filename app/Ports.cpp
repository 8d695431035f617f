/*
 * Passes each port call on to the shell's views, mixer, side windows and terminal, or to SDL and
 * its Dear ImGui backend. Callers fetch the object with PortsOf, which makes a ShellPorts only
 * while the shell holds none, so a port object installed earlier receives the calls instead. The
 * methods keep no state of their own.
 */
#include "app/Ports.h"

#include <memory>

#include "app/Shell.h"
#include "imgui_impl_sdl3.h"

namespace app {

void ShellPorts::Input(float dx, float dy, float wheel) { s.world.Input(dx, dy, wheel); }
void ShellPorts::Move(float forward, float right, float step) { s.world.Move(forward, right, step); }
bool ShellPorts::ScreenOf(const net::DrawObject& o, float lift, float w, float h, float* x, float* y) {
  return s.world.ScreenOf(o, lift, w, h, x, y);
}
bool ShellPorts::Pick(float mx, float my, int w, int h, int* x, int* y, int* z) {
  return s.world.Pick(mx, my, w, h, x, y, z);
}
bool ShellPorts::ClipWalk(float fromX, float fromZ, float toX, float toZ, float* x, float* z) {
  return s.world.ClipWalk(fromX, fromZ, toX, toZ, x, z);
}
float ShellPorts::HeightAt(float x, float z) { return s.world.HeightAt(x, z); }
void ShellPorts::SetObjects(const std::vector<net::DrawObject>& list, float x, float y, float z) {
  s.world.SetObjects(list, x, y, z);
}
void ShellPorts::Shot(std::uint32_t shooter, std::uint32_t target, int kind, std::uint32_t weapon,
                      const std::uint32_t* extra) {
  // Signed and unsigned forms of the same integer type may alias, so the caller's array is passed
  // on in place; nothing is copied here.
  s.world.Shot(shooter, target, kind, weapon, reinterpret_cast<const int*>(extra));
}
void ShellPorts::PlayAction(std::uint32_t id, int action, double start) { s.world.PlayAction(id, action, start); }
// The view's fixture search; type 0 when nothing is near.
render::WorldView::DeckFixture ShellPorts::NearFixture(float x, float z, float r, bool usable) {
  const render::WorldView::DeckFixture* f = s.world.NearFixture(x, z, r, usable);
  // The view's pointer is turned into a copy, so callers hold no pointer to the view's fixture;
  // null becomes a value-initialised one.
  return f ? *f : render::WorldView::DeckFixture{};
}
bool ShellPorts::RealDeck() { return s.world.RealDeck() != nullptr; }
int ShellPorts::DeckType(int level, int x, int z) { return s.world.DeckType(level, x, z); }
int ShellPorts::DeckCell(int level, int x, int z) { return s.world.DeckCell(level, x, z); }
bool ShellPorts::StarClick(float x, float y, int w, int h) { return s.starMap.Click(x, y, w, h); }
void ShellPorts::StarInput(float dx, float dy, float wheel) { s.starMap.Input(dx, dy, wheel); }
void ShellPorts::SpaceInput(float dx, float dy, float wheel) { s.space.Input(dx, dy, wheel); }
void ShellPorts::ShowroomInput(float dx, float dy, float wheel) { s.showroom.Input(dx, dy, wheel); }
bool ShellPorts::SideEvent(const SDL_Event& e) { return s.sideWindows.Event(e); }
void ShellPorts::ImGuiEvent(const SDL_Event& e) { ImGui_ImplSDL3_ProcessEvent(&e); }
bool ShellPorts::Hotkey(const std::string& chord) { return s.termWindow.Hotkey(s.termLink, chord); }
// The number is cast without a range test, so callers must pass a value that audio::Sfx defines.
void ShellPorts::Play(int effect, float volume) { s.mixer.Play(static_cast<audio::Sfx>(effect), volume, 0); }
bool ShellPorts::PlayWav(int id, float volume) { return s.mixer.PlayWav(id, volume, 0); }
void ShellPorts::Loop(int id, float level) { s.mixer.Loop(id, level); }
SDL_Keymod ShellPorts::Mods() { return SDL_GetModState(); }
// The array belongs to SDL and must not be freed; n receives its length.
const bool* ShellPorts::Keys(int* n) { return SDL_GetKeyboardState(n); }
std::uint64_t ShellPorts::Ticks() { return SDL_GetTicks(); }

Ports& PortsOf(Shell& s) {
  // The new object keeps a reference to s, so the shell must outlive it and stay at its address.
  if (!s.ports) s.ports = std::make_unique<ShellPorts>(s);
  return *s.ports;
}

}  // namespace app
