/*
 * Turns SDL events into clicks, camera moves, hotkeys and walk orders. BeginEvents has to run
 * before a frame's first event: it stores the capture flags, the window sizes and the drag mask in
 * s.ctl, and the handlers read them from there. HandleEvent then takes one event at a time and
 * stops as soon as a side window, a hotkey or a key map has used it. Picking works in window
 * points by projecting objects onto the screen, while the star map and the ground pick get pixels.
 */
#include "app/Mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/KeyMaps.h"
#include "app/Ports.h"
#include "app/Shell.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace app {

namespace {

constexpr float kClick = 6;  // a press and release nearer than this (sum of both axes) is a click

bool Has(SDL_Keymod m, SDL_Keymod bits) { return (m & bits) != 0; }

// Window points to pixels, each axis by pixel size over point size (1 when the point size is not positive).
void ToPixels(const Shell& s, float x, float y, float* px, float* py) {
  *px = s.ctl.dispW > 0 ? x * static_cast<float>(s.w) / s.ctl.dispW : x;
  *py = s.ctl.dispH > 0 ? y * static_cast<float>(s.h) / s.ctl.dispH : y;
}

// A copy of the world object with this id.
bool FindObject(Shell& s, std::uint32_t id, net::DrawObject* out) {
  for (const net::DrawObject& o : s.session.view.Objects())
    if (o.id == id) {
      *out = o;
      return true;
    }
  return false;
}

// A left press only remembers its place; the click itself is decided on release. The first release
// of a double-click therefore still names the object, and the second one acts on it. With Ctrl
// held, only the double-click on press has an effect.
void WorldButton(Shell& s, Ports& p, const SDL_Event& e) {
  const bool down = e.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
  const int button = e.button.button;
  const float x = e.button.x, y = e.button.y;
  const bool ctrl = Has(p.Mods(), SDL_KMOD_CTRL);
  if (down && button == SDL_BUTTON_LEFT) {
    s.ctl.wDownX = x;
    s.ctl.wDownY = y;
  }
  // Ctrl + double-click: drop what the hand holds, or pick up the thing under the pointer.
  if (down && ctrl && e.button.clicks >= 2) {
    const std::uint32_t hand = button == SDL_BUTTON_LEFT ? 34 : 35;
    // An item in the hand comes first; the pointer matters only when that hand is empty.
    std::uint32_t id = HandItem(s.session.world.Inventory(), hand);
    if (!id) id = ThingUnderPointer(s, x, y);
    if (id) s.session.Raw(124, {id, hand, 0});
    p.Play(0, 0.6f);
  }
  if (down || button != SDL_BUTTON_LEFT || ctrl) return;
  // From (100, 100), a release at (103, 102) adds up to 5 and is a click; at (104, 102) it is 6
  // and counts as a drag.
  if (std::fabs(x - s.ctl.wDownX) + std::fabs(y - s.ctl.wDownY) >= kClick) return;
  const std::uint32_t person = PersonPick(s, x, y);
  if (e.button.clicks >= 2) {
    if (person) {
      // From mode 2 on, the double-click also makes the person the target.
      if (s.ctl.cMode >= 2) s.ctl.cTarget = person;
      s.session.Raw(117, {person, 0, 0});
      if (s.ctl.cMode >= 2)
        p.Play(1, 0.6f);
      else
        p.Play(0, 0.5f);
    } else if (const std::uint32_t thing = ThingUnderPointer(s, x, y)) {
      s.session.Raw(118, {thing});
      p.Play(0, 0.6f);
    }
    return;
  }
  const std::uint32_t id = person ? person : ThingUnderPointer(s, x, y);
  net::DrawObject o;
  if (!id || !FindObject(s, id, &o)) return;
  std::string name = o.name;
  if (name.empty()) {
    auto it = s.panels.itemNames.find(o.model);
    name = it != s.panels.itemNames.end() ? it->second : "item";
  }
  // The fallback name "item", and any name that starts that way, is not announced.
  if (!name.empty() && name.rfind("item", 0) != 0) s.session.world.PostSystem("", "That is " + name + ".");
}

// Drags go to one view: the star map first, then the outside view, then the world or the showroom.
// The caller has already held back events while the interface wants the mouse.
void CameraInput(Shell& s, Ports& p, const SDL_Event& e) {
  const bool motion = e.type == SDL_EVENT_MOUSE_MOTION;
  const bool wheel = e.type == SDL_EVENT_MOUSE_WHEEL;
  const bool leftHeld = motion && (e.motion.state & SDL_BUTTON_LMASK);
  if (s.starMapOpen) {
    if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN && e.button.button == SDL_BUTTON_LEFT) {
      s.ctl.starDownX = e.button.x;
      s.ctl.starDownY = e.button.y;
    }
    if (e.type == SDL_EVENT_MOUSE_BUTTON_UP && e.button.button == SDL_BUTTON_LEFT &&
        std::fabs(e.button.x - s.ctl.starDownX) + std::fabs(e.button.y - s.ctl.starDownY) < kClick) {
      float px = 0, py = 0;
      ToPixels(s, e.button.x, e.button.y, &px, &py);
      p.StarClick(px, py, s.w, s.h);
    }
    if (leftHeld) p.StarInput(e.motion.xrel, e.motion.yrel, 0);
    if (wheel) p.StarInput(0, 0, e.wheel.y);
  } else if (s.outsideView) {
    if (leftHeld) p.SpaceInput(e.motion.xrel, e.motion.yrel, 0);
    if (wheel) p.SpaceInput(0, 0, e.wheel.y);
  } else if (motion && (e.motion.state & s.ctl.dragMask)) {
    if (s.inWorld) {
      p.Input(e.motion.xrel, e.motion.yrel, 0);
      // Turning the camera by hand ends the automatic spin.
      s.ctl.spin = false;
    } else {
      p.ShowroomInput(e.motion.xrel, e.motion.yrel, 0);
    }
  }
  // Every wheel step reaches the world camera (or the showroom), also behind the star map and the space view.
  if (wheel) {
    const float y = e.wheel.y;
    if (!s.inWorld) {
      p.ShowroomInput(0, 0, y);
    } else {
      const SDL_Keymod m = p.Mods();
      const bool ctrl = Has(m, SDL_KMOD_CTRL), shift = Has(m, SDL_KMOD_SHIFT);
      if (ctrl && shift) {
        // The two factors are near inverses, so a step down roughly undoes a step up; the clamp
        // holds the lens between 0.35 and 1.6.
        s.world.lens = std::clamp(s.world.lens * (y > 0 ? 0.92f : 1.087f), 0.35f, 1.6f);
      } else if (shift && s.ctl.spin) {
        s.ctl.spinSpeed = std::clamp(s.ctl.spinSpeed * (y > 0 ? 1.25f : 0.8f), 0.05f, 2.0f);
      } else if (shift) {
        // Without a spin, Shift turns the wheel into a sideways drag of 40 for each step.
        p.Input(y * 40, 0, 0);
      } else {
        // Ctrl alone makes the zoom finer, at 0.35 of a step.
        p.Input(0, 0, ctrl ? y * 0.35f : y);
      }
    }
  }
  if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN && e.button.button == SDL_BUTTON_MIDDLE && s.inWorld) {
    s.ctl.spin = false;
    if (e.button.clicks >= 2) {
      // A middle double-click brings the camera back to the own avatar at a fixed tilt and
      // distance.
      s.world.followId = 0;
      s.world.followOwn = true;
      s.world.tilt = 0.785f;
      s.world.distance = 7.2f;
    }
  }
}

void RightClickWalk(Shell& s, Ports& p, const SDL_Event& e) {
  float px = 0, py = 0;
  ToPixels(s, e.button.x, e.button.y, &px, &py);
  int x = 0, y = 0, z = 0;
  // When the pick hits nothing, neither the walk nor the camera changes.
  if (!p.Pick(px, py, s.w, s.h, &x, &y, &z)) return;
  const SDL_Keymod m = p.Mods();
  // On a deck the height follows from the level, so level 3 gives 300; elsewhere it is asked from
  // the ground, with the picked position divided by 100.
  const int height = s.world.deckMode
                         ? s.world.deckLevel * 100
                         : static_cast<int>(p.HeightAt(static_cast<float>(x) / 100, static_cast<float>(z) / 100));
  // Alt wins when Shift is held as well.
  const int gait = Has(m, SDL_KMOD_ALT) ? 7 : Has(m, SDL_KMOD_SHIFT) ? 2 : 0;
  s.session.WalkTo(x, height, z, true, gait);
  s.world.followOwn = true;
}

}  // namespace

std::uint32_t HandItem(const std::vector<net::InvSlot>& inventory, std::uint32_t hand) {
  std::uint32_t item = 0;
  for (const net::InvSlot& r : inventory)
    if (r.slot == hand && r.word != 0) item = r.item;
  return item;
}

// The modifiers are added in a fixed order, so Shift and Ctrl with F give "Ctrl+Shift+F" whichever
// was pressed first. A key without a name gives an empty string, which HandleEvent does not offer
// as a hotkey.
std::string ChordName(SDL_Keycode key, SDL_Keymod mods) {
  const char* name = SDL_GetKeyName(key);
  if (!name || !*name) return {};
  std::string chord;
  if (mods & SDL_KMOD_CTRL) chord += "Ctrl+";
  if (mods & SDL_KMOD_ALT) chord += "Alt+";
  if (mods & SDL_KMOD_SHIFT) chord += "Shift+";
  return chord + name;
}

// Projects each person's foot and a point 1.9 above it, and tests the pointer against a box around
// the two. Where boxes overlap, the one whose foot is nearest sideways wins, and the earlier
// object wins a tie.
std::uint32_t PersonPick(Shell& s, float x, float y, bool withOwn) {
  Ports& p = PortsOf(s);
  std::uint32_t best = 0;
  float bestDx = 0;
  for (const net::DrawObject& o : s.session.view.Objects()) {
    if (o.kind != 5 || (o.own && !withOwn) || o.name == "Turbolift") continue;
    float fx = 0, fy = 0, hx = 0, hy = 0;
    if (!p.ScreenOf(o, 0, s.ctl.dispW, s.ctl.dispH, &fx, &fy)) continue;
    if (!p.ScreenOf(o, 1.9f, s.ctl.dispW, s.ctl.dispH, &hx, &hy)) continue;
    // Screen y grows downwards. With the foot at 300 and the head at 200, h is 100: x may be up to
    // 35 off the middle and y must lie between 190 and 310. The minimum of 16 keeps distant
    // figures clickable.
    const float h = std::max(fy - hy, 16.0f);
    if (std::fabs(x - (fx + hx) / 2) >= 0.35f * h) continue;
    if (!(y > hy - 0.1f * h && y < fy + 0.1f * h)) continue;
    const float dx = std::fabs(fx - x);
    if (!best || dx < bestDx) {
      best = o.id;
      bestDx = dx;
    }
  }
  return best;
}

std::uint32_t ThingUnderPointer(Shell& s, float x, float y) {
  Ports& p = PortsOf(s);
  const float ownX = static_cast<float>(s.snap.info.x), ownZ = static_cast<float>(s.snap.info.z);
  std::uint32_t best = 0;
  // Starts as the search radius: a thing must project closer than 40 points, and each hit narrows
  // it.
  float bestD = 40;
  for (const net::DrawObject& o : s.session.view.Objects()) {
    if (o.own || o.kind == 5) continue;
    float sx = 0, sy = 0;
    if (!p.ScreenOf(o, 0.5f, s.ctl.dispW, s.ctl.dispH, &sx, &sy)) continue;
    if (std::hypot(o.x - ownX, o.z - ownZ) > 400) continue;
    const float d = std::hypot(sx - x, sy - y);
    if (d < bestD) {
      best = o.id;
      bestD = d;
    }
  }
  return best;
}

void BeginEvents(Shell& s) {
  const ImGuiIO& io = ImGui::GetIO();
  // Kept for the whole batch, so a press and the events after it in one frame are judged by the
  // same flag.
  s.ctl.wantMouse = io.WantCaptureMouse;
  // A field active at the end of the last frame takes the keys now: the next frame hands them to it.
  const ImGuiContext* g = ImGui::GetCurrentContext();
  s.ctl.wantText = io.WantTextInput || (g && g->WantTextInputNextFrame == 1);
  s.ctl.dispW = io.DisplaySize.x;
  s.ctl.dispH = io.DisplaySize.y;
  if (s.window) SDL_GetWindowSizeInPixels(s.window, &s.w, &s.h);
  s.ctl.classicInWorld = s.inWorld && s.classic;
  // In the world the left button belongs to clicks, so only the middle one drags; the showroom
  // accepts both.
  s.ctl.dragMask = s.inWorld ? SDL_BUTTON_MMASK : (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK);
}

void HandleEvent(Shell& s, const SDL_Event& e) {
  Ports& p = PortsOf(s);
  if (e.type == SDL_EVENT_KEY_UP && e.key.key == SDLK_PRINTSCREEN) s.shotRequest = true;
  // An event taken by a side window reaches neither Dear ImGui nor the game.
  if (s.inWorld && p.SideEvent(e)) return;
  p.ImGuiEvent(e);
  if (e.type == SDL_EVENT_QUIT) s.running = false;
  // Only the main window's close button ends the program; other windows have other ids.
  if (e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED && e.window.windowID == (s.window ? SDL_GetWindowID(s.window) : 0))
    s.running = false;
  const bool button = e.type == SDL_EVENT_MOUSE_BUTTON_DOWN || e.type == SDL_EVENT_MOUSE_BUTTON_UP;
  if (button && !s.ctl.wantMouse && s.inWorld && !s.starMapOpen && !s.outsideView &&
      (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT))
    WorldButton(s, p, e);
  if (!s.ctl.wantMouse) CameraInput(s, p, e);
  if (e.type == SDL_EVENT_KEY_DOWN) {
    const SDL_Keycode k = e.key.key;
    // No bind fires while the keys are typing: into a field, or into the older look's chat line, which opens at
    // a typed letter and takes the focus a frame later.
    const bool typing = s.ctl.wantText || (s.ctl.classicInWorld && s.hud.typing);
    // Modifier keys pressed alone and key repeats make no chord. KeyMaps still gets the event when
    // no hotkey took it, also while typing.
    if (s.inWorld && !typing && !e.key.repeat && !(k >= SDLK_LCTRL && k <= SDLK_RGUI)) {
      const std::string chord = ChordName(k, e.key.mod);
      if (!chord.empty() && p.Hotkey(chord)) return;
    }
    if (KeyMaps(s, e)) return;
  }
  // Ctrl is left out because Ctrl with the right button serves the right hand in WorldButton.
  if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN && e.button.button == SDL_BUTTON_RIGHT && s.inWorld && !s.ctl.wantMouse &&
      !Has(p.Mods(), SDL_KMOD_CTRL) && !s.starMapOpen && !s.outsideView)
    RightClickWalk(s, p, e);
}

}  // namespace app
