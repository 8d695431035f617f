#pragma once
// A recording stand-in for the shell's ports: the view's queries answer from a simple screen mapping, every call
// is kept as a line of text, sounds and walks can be read back.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/KeyMaps.h"
#include "app/Ports.h"
#include "app/Shell.h"
#include "tests/net/WorldPayload.h"

namespace test {

struct FakePorts final : app::Ports {
  // Screen mapping of ScreenOf: x = object x / 10, the ground point at y = object z / 10, lift tiles 50 points each.
  std::set<std::uint32_t> behind;  // ids whose projection fails
  float liftPoints = 50;           // points per lift tile
  bool pickHit = false;
  int pickX = 0, pickY = 0, pickZ = 0;
  bool clipOk = true;
  float height = 0;  // HeightAt's answer
  render::WorldView::DeckFixture fixture;
  bool realDeck = false;
  int deckType = 0;
  // DeckType's answer when set (else deckType).
  std::function<int(int, int, int)> deckTypeAt;
  std::function<int(int, int, int)> deckCell;  // DeckCell's answer (0 when empty)
  bool wavOk = true;                           // PlayWav finds the sound
  bool hotkeyTaken = false;
  bool sideTaken = false;
  SDL_Keymod mods = SDL_KMOD_NONE;
  std::array<bool, 512> keys{};
  std::uint64_t ticks = 0;

  std::vector<std::string> calls;             // view, star map, space view and showroom calls
  std::vector<std::pair<int, float>> sounds;  // effect and volume
  std::vector<std::pair<int, float>> wavs;
  std::vector<std::pair<int, float>> loops;
  std::vector<std::string> chords;
  std::size_t objectsFed = 0;

  void Log(const char* f, double a = 0, double b = 0, double c = 0) {
    char t[160];
    std::snprintf(t, sizeof t, f, a, b, c);
    calls.push_back(t);
  }
  void Input(float dx, float dy, float wheel) override { Log("Input %.3f %.3f %.3f", dx, dy, wheel); }
  void Move(float f, float r, float step) override { Log("Move %.3f %.3f %.3f", f, r, step); }
  bool ScreenOf(const net::DrawObject& o, float lift, float, float, float* x, float* y) override {
    if (behind.count(o.id)) return false;
    *x = o.x / 10;
    *y = o.z / 10 - lift * liftPoints;
    return true;
  }
  bool Pick(float mx, float my, int w, int h, int* x, int* y, int* z) override {
    char t[96];
    std::snprintf(t, sizeof t, "Pick %.1f %.1f %d %d", mx, my, w, h);
    calls.push_back(t);
    if (!pickHit) return false;
    *x = pickX;
    *y = pickY;
    *z = pickZ;
    return true;
  }
  bool ClipWalk(float fx, float fz, float tx, float tz, float* x, float* z) override {
    char t[128];
    std::snprintf(t, sizeof t, "ClipWalk %.0f %.0f %.0f %.0f", fx, fz, tx, tz);
    calls.push_back(t);
    *x = tx;
    *z = tz;
    return clipOk;
  }
  float HeightAt(float, float) override { return height; }
  void SetObjects(const std::vector<net::DrawObject>& list, float, float, float) override { objectsFed = list.size(); }
  void Shot(std::uint32_t a, std::uint32_t b, int kind, std::uint32_t weapon, const std::uint32_t* extra) override {
    char t[128];
    std::snprintf(t, sizeof t, "Shot %u %u %d %u %s", a, b, kind, weapon, extra ? "extra" : "none");
    calls.push_back(t);
  }
  void PlayAction(std::uint32_t id, int action, double start) override {
    Log("PlayAction %.0f %.0f %.0f", id, action, start);
  }
  render::WorldView::DeckFixture NearFixture(float, float, float, bool) override { return fixture; }
  bool RealDeck() override { return realDeck; }
  int DeckType(int level, int x, int z) override { return deckTypeAt ? deckTypeAt(level, x, z) : deckType; }
  int DeckCell(int level, int x, int z) override { return deckCell ? deckCell(level, x, z) : 0; }
  bool StarClick(float x, float y, int w, int h) override {
    char t[96];
    std::snprintf(t, sizeof t, "StarClick %.1f %.1f %d %d", x, y, w, h);
    calls.push_back(t);
    return false;
  }
  void StarInput(float dx, float dy, float wheel) override { Log("StarInput %.3f %.3f %.3f", dx, dy, wheel); }
  void SpaceInput(float dx, float dy, float wheel) override { Log("SpaceInput %.3f %.3f %.3f", dx, dy, wheel); }
  void ShowroomInput(float dx, float dy, float wheel) override { Log("ShowroomInput %.3f %.3f %.3f", dx, dy, wheel); }
  bool SideEvent(const SDL_Event&) override { return sideTaken; }
  void ImGuiEvent(const SDL_Event&) override {}
  bool Hotkey(const std::string& chord) override {
    chords.push_back(chord);
    return hotkeyTaken;
  }
  void Play(int effect, float volume) override { sounds.emplace_back(effect, volume); }
  bool PlayWav(int id, float volume) override {
    wavs.emplace_back(id, volume);
    return wavOk;
  }
  void Loop(int id, float level) override { loops.emplace_back(id, level); }
  SDL_Keymod Mods() override { return mods; }
  const bool* Keys(int* n) override {
    *n = 512;
    return keys.data();
  }
  std::uint64_t Ticks() override { return ticks; }

  // Calls that begin with the word.
  std::vector<std::string> Named(const std::string& word) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(word + " ", 0) == 0) out.push_back(c);
    return out;
  }
};

// The side-window program as the key maps and the older HUD see it: it runs and takes commands while `runs` is set.
struct FakeSide final : app::KeyPorts {
  bool runs = false;
  std::vector<std::string> side;
  bool SideCommand(const std::string& text) override {
    side.push_back(text);
    return runs;
  }
  bool SideRunning() override { return runs; }
  int NearLandmark(float, float) override { return 0; }
  bool PopupOpen() override { return false; }
  bool ModalOpen() override { return false; }
  void Pointer(float* x, float* y) override { *x = *y = 0; }
  SDL_Keycode KeyFromScancode(SDL_Scancode, SDL_Keymod) override { return SDLK_UNKNOWN; }
  bool Fullscreen() override { return false; }
  void SetFullscreen(bool) override {}
  void Type(char, int) override {}
};

// A shell in the world with the fake installed; the session never starts.
struct WorldShell {
  std::unique_ptr<app::Shell> s = std::make_unique<app::Shell>();
  FakePorts* p = nullptr;

  WorldShell() {
    auto fake = std::make_unique<FakePorts>();
    p = fake.get();
    s->ports = std::move(fake);
    s->inWorld = true;
    s->prevInWorld = true;
    s->ctl.dispW = 1000;
    s->ctl.dispH = 800;
    s->w = 2000;
    s->h = 1600;
    s->ctl.dragMask = SDL_BUTTON_MMASK;
    s->session.world.SetOwnId(1);
  }
  // An object record at (x, z), hundredths; people get a full record with the name.
  void Add(std::uint32_t kind, std::uint32_t id, int x, int z, std::uint32_t model, const std::string& first = "",
           const std::string& last = "") {
    wt::Bytes r = kind == 5 ? wt::PersonRecord(first, last, model) : wt::Zeros(140);
    wt::Put(r, 24, static_cast<std::uint32_t>(x));
    wt::Put(r, 32, static_cast<std::uint32_t>(z));
    wt::Put(r, 132, model);
    s->session.world.Record(115, wt::Obj(kind, id, r));
  }
  // Raw commands queued so far, as "id w0 w1 ...".
  std::vector<std::string> Queued() const {
    std::vector<std::string> out;
    for (const net::Session::RawCmd& c : s->session.rawQueue) {
      std::string t = std::to_string(c.id);
      for (std::uint32_t w : c.words) t += " " + std::to_string(w);
      out.push_back(t);
    }
    return out;
  }
};

inline SDL_Event Button(bool down, int button, float x, float y, int clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  e.button.button = static_cast<Uint8>(button);
  e.button.down = down;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = x;
  e.button.y = y;
  return e;
}

inline SDL_Event Wheel(float y) {
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_WHEEL;
  e.wheel.y = y;
  return e;
}

inline SDL_Event Motion(Uint32 state, float dx, float dy) {
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_MOTION;
  e.motion.state = state;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

inline SDL_Event Key(SDL_Keycode k, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = k;
  e.key.mod = mod;
  e.key.down = true;
  e.key.repeat = repeat;
  return e;
}

}  // namespace test
