/*
 * Keeps the game's settings in a text file of name and number pairs and applies those that concern
 * the window and the frame rate. One table ties each name to its range and to a getter and setter,
 * so loading and saving share the same list. Early runs first and reads just the three values
 * needed at start, Load then fills the live blocks and remembers the paths, and Save depends on
 * those paths. The values in force since the start are kept aside, so that the window can tell
 * which changes still wait for a restart.
 */
#include "app/SettingsWindow.h"

#include <SDL3/SDL.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "audio/Audio.h"
#include "core/Log.h"
#include "render/base/PostFX.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace ui {

namespace {

// The restart-only values this run began with. Later edits don't touch it, which is what makes the
// comparison in the window work.
SettingsWindow::Start g_start;

// Borrowed pointers to the four settings blocks, so that one getter or setter type can reach a
// field in whichever block holds it.
struct Blocks {
  render::WorldGfx* g;
  render::PostFXSettings* fx;
  audio::Audio* a;
  ClientSettings* c;
};

// Sets how a value is printed: whole number, flag, two decimals or none. kBool also skips the
// clamping in SetKey.
enum Fmt { kInt, kBool, kF2, kF0 };

// Clamps to [lo, hi]; NaN becomes lo.
double Clamp(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// One overload for each field type, so the FIELD macro works for all of them. The int version cuts
// off decimals: 2.9 becomes 2.
void Put(int& f, double v) { f = static_cast<int>(v); }
void Put(bool& f, double v) { f = v != 0; }
void Put(float& f, double v) { f = static_cast<float>(v); }
// The mixer's levels are atomics: its audio thread reads them.
void Put(std::atomic<float>& f, double v) { f = static_cast<float>(v); }
void Put(std::atomic<bool>& f, double v) { f = v != 0; }

struct Key {
  const char* name;
  Fmt fmt;
  double lo, hi;  // the range the settings window offers
  double (*get)(const Blocks&);
  void (*set)(Blocks&, double);
};

// Makes the getter and setter of one field. The lambdas capture nothing, which lets them convert
// to the plain function pointers in Key.
#define FIELD(block, member) \
  [](const Blocks& b) -> double { return b.block->member; }, [](Blocks& b, double v) { Put(b.block->member, v); }

// The file's keys, in the order they are written.
const Key kFileKeys[] = {
    {"display", kInt, 0, 2, FIELD(c, display)},
    {"view_w", kInt, 0, 3440, FIELD(c, viewW)},
    {"view_h", kInt, 0, 1440, FIELD(c, viewH)},
    {"fps_cap", kInt, 0, 120, FIELD(c, fpsCap)},
    {"vsync", kBool, 0, 1, FIELD(c, vsync)},
    {"brightness", kF2, 0.5, 1.6, [](const Blocks& b) -> double { return b.c->brightness; },
     [](Blocks& b, double v) {
       // Brightness lives in two blocks, so loading must fill both; the getter reads just the
       // client's copy.
       Put(b.c->brightness, v);
       Put(b.fx->brightness, v);
     }},
    {"aniso", kInt, 0, 16, FIELD(c, aniso)},
    {"mips", kBool, 0, 1, FIELD(c, mips)},
    {"cpu", kInt, 0, 1, FIELD(c, cpu)},
    {"first_person", kBool, 0, 1, FIELD(c, firstPerson)},
    {"backdrop", kBool, 0, 1, FIELD(c, backdrop)},
    {"cam_speed", kF2, 0.5, 2.4, FIELD(c, camSpeed)},
    {"fp_speed", kF2, 0.5, 2.4, FIELD(c, fpSpeed)},
    {"zoom_speed", kF2, 0.5, 2.4, FIELD(c, zoomSpeed)},
    {"invert_tilt", kBool, 0, 1, FIELD(c, invertTilt)},
    {"invert_turn", kBool, 0, 1, FIELD(c, invertTurn)},
    {"ui_scale", kF2, 0.85, 2.0, FIELD(c, uiScale)},
    {"text_scale", kF2, 1.0, 1.3, FIELD(c, textScale)},
    {"chat_lines", kInt, 7, 20, FIELD(c, chatLines)},
    {"show_fps", kBool, 0, 1, FIELD(c, showFps)},
    {"mute_bg", kBool, 0, 1, FIELD(c, muteBg)},
    {"battle_fx", kBool, 0, 1, FIELD(c, battleFx)},
    {"msaa", kInt, 0, 8, FIELD(fx, msaa)},
    {"bloom", kBool, 0, 1, FIELD(fx, bloom)},
    {"glow", kF2, 0, 2, FIELD(fx, glow)},
    {"exposure", kF2, 0.4, 2.5, FIELD(fx, exposure)},
    {"ssao", kBool, 0, 1, FIELD(fx, ssao)},
    {"shafts", kBool, 0, 1, FIELD(fx, shafts)},
    {"shadows", kBool, 0, 1, FIELD(g, shadows)},
    {"shadow_size", kInt, 1024, 4096, FIELD(g, shadowSize)},
    {"grass", kBool, 0, 1, FIELD(g, grass)},
    {"sea", kBool, 0, 1, FIELD(g, sea)},
    {"tree_dist", kF0, 50, 200, FIELD(g, treeDist)},
    {"shared_clock", kBool, 0, 1, FIELD(g, sharedClock)},
    {"deck_cutaway", kBool, 0, 1, FIELD(g, deckCutaway)},
    {"new_people", kBool, 0, 1, FIELD(g, newPeople)},
    {"volume", kF2, 0, 1, FIELD(a, volume)},
    {"mute", kBool, 0, 1, FIELD(a, mute)},
    {"effects", kF2, 0, 1, FIELD(a, effects)},
    {"ambience", kF2, 0, 1, FIELD(a, ambience)},
};

#undef FIELD

// Returns null for an unknown name, which lets Load skip keys it does not know.
const Key* Find(const char* name) {
  for (const Key& k : kFileKeys)
    if (std::strcmp(k.name, name) == 0) return &k;
  return nullptr;
}

// Numbers are clamped to the key's range, so a cam_speed of 9 becomes 2.4. Flags are not: anything
// but 0 counts as on.
void SetKey(const Key& k, Blocks& b, double v) { k.set(b, k.fmt == kBool ? v : Clamp(v, k.lo, k.hi)); }

// Calls fn for each "%63s %f" pair of the file until a pair fails to parse.
void ReadKV(const std::string& path, const std::function<void(const char*, double)>& fn) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  // No file means no calls, and the defaults already in the blocks stay.
  if (!f) return;
  // Room for the 63 characters the scan allows plus the closing zero.
  char key[64];
  float v = 0;
  while (std::fscanf(f, "%63s %f", key, &v) == 2) fn(key, v);
  std::fclose(f);
}

bool Opens(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// Reads into throwaway blocks, so only the two renderer globals and the start values come out of
// it.
void SettingsWindow::Early(const std::string& base) {
  ClientSettings cs;
  render::PostFXSettings fx;
  render::WorldGfx gfx;
  audio::Audio mixer;
  Blocks b{&gfx, &fx, &mixer, &cs};
  ReadKV(base + "ovrn_settings.txt", [&](const char* key, double v) {
    // The three names are all in the table, so the result of Find can be used without a null
    // check.
    if (std::strcmp(key, "cpu") == 0 || std::strcmp(key, "mips") == 0 || std::strcmp(key, "aniso") == 0)
      SetKey(*Find(key), b, v);
  });
  rhi::g_aniso = cs.aniso;
  rhi::g_noMips = !cs.mips;
  // cpu 0 asks the system not to throttle the process; Linux has no such
  // request, so the value is only kept.
  g_start.done = true;
  g_start.aniso = cs.aniso;
  g_start.mips = cs.mips;
  g_start.cpu = cs.cpu;
}

void SettingsWindow::Load(const std::string& base, render::WorldGfx& gfx, render::PostFXSettings& fx,
                          audio::Audio& mixer, ClientSettings& cs) {
  path = base + "ovrn_settings.txt";
  dataDir = base + "data/";
  // The marker's mere presence turns the classic look off; its content is not read.
  cs.classic = !Opens(dataDir + "no_classic.txt");
  // Set outside the done test below, because Early does not look at the marker.
  g_start.classic = cs.classic;
  Blocks b{&gfx, &fx, &mixer, &cs};
  ReadKV(path, [&](const char* key, double v) {
    if (const Key* k = Find(key)) SetKey(*k, b, v);
  });
  // Used only when Early did not run; otherwise its values are the ones in force and must stay.
  if (!g_start.done) {
    g_start.done = true;
    g_start.aniso = cs.aniso;
    g_start.mips = cs.mips;
    g_start.cpu = cs.cpu;
  }
  g_uiScale = cs.uiScale;
  g_chatLines = cs.chatLines;
}

bool SettingsWindow::Save(const render::WorldGfx& gfx, const render::PostFXSettings& fx, const audio::Audio& mixer,
                          const ClientSettings& cs) {
  // Without a path Load has not run yet, and there is nowhere to write.
  if (path.empty()) return false;
  // Reading only: the getters never write through these pointers.
  Blocks b{const_cast<render::WorldGfx*>(&gfx), const_cast<render::PostFXSettings*>(&fx),
           const_cast<audio::Audio*>(&mixer), const_cast<ClientSettings*>(&cs)};
  // Writing to a side file and renaming it at the end keeps the old settings whole if a write
  // fails halfway.
  std::string tmp = path + ".tmp";
  bool ok = false;
  int err = 0;
  if (std::FILE* f = std::fopen(tmp.c_str(), "w")) {
    for (const Key& k : kFileKeys) {
      double v = k.get(b);
      switch (k.fmt) {
        case kInt:
        case kBool: std::fprintf(f, "%s %d\n", k.name, static_cast<int>(v)); break;
        case kF2: std::fprintf(f, "%s %.2f\n", k.name, v); break;
        case kF0: std::fprintf(f, "%s %.0f\n", k.name, v); break;
      }
    }
    // Flushing brings out write errors, such as a full disk, while the side file can still be
    // discarded.
    ok = std::fflush(f) == 0 && !std::ferror(f);
    if (!ok) err = errno;
    // Closing can fail too, but an earlier error is kept, as it names the first cause.
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
      ok = false;
      err = errno;
    }
    if (!ok) std::remove(tmp.c_str());
  } else {
    err = errno;
  }
  if (!ok) {
    status = std::string("Settings could not be saved: ") + std::strerror(err);
    core::Log("Settings: could not write %s (%s)", path.c_str(), std::strerror(err));
  }

  // The marker is handled even when the settings file failed, and it does not affect the return
  // value.
  std::string marker = dataDir + "no_classic.txt";
  if (cs.classic) {
    std::remove(marker.c_str());
  } else if (!Opens(marker)) {
    if (std::FILE* m = std::fopen(marker.c_str(), "w")) std::fclose(m);
  }
  return ok;
}

void SettingsWindow::ApplyDisplay(SDL_Window* window, const ClientSettings& cs) {
  if (!window) return;
  if (cs.display == 1) {
    SDL_SetWindowFullscreenMode(window, nullptr);  // desktop mode, not exclusive
    SDL_SetWindowFullscreen(window, true);
    return;
  }
  // Full screen is left first, and the sync waits for that to happen, so that the size or maximize
  // request meets a normal window.
  SDL_SetWindowFullscreen(window, false);
  SDL_SyncWindow(window);
  if (cs.display == 0 || cs.viewW < 1) {
    SDL_MaximizeWindow(window);
  } else {
    // A maximized window has to be restored before a fixed size can take hold.
    SDL_RestoreWindow(window);
    SDL_SetWindowSize(window, cs.viewW, cs.viewH);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

// Picks the frame limit, with 0 when vsync alone already holds the rate. With automatic and vsync
// on, 60 Hz gives 0, while 144 Hz gives 120 because the limit is below the refresh rate. A chosen
// 30 stays 30.
int SettingsWindow::CapFpsFor(float refreshHz, const ClientSettings& cs) {
  int r = refreshHz > 1 ? static_cast<int>(std::lround(refreshHz)) : 60;
  int cap = cs.fpsCap >= 1 ? cs.fpsCap : (r < 120 ? r : 120);
  if (cs.vsync && cap >= r) return 0;
  return cap;
}

int SettingsWindow::CapFps(SDL_Window* window, const ClientSettings& cs) {
  // Stays 0 when there is no window or mode, which CapFpsFor treats as 60 Hz.
  float hz = 0;
  if (window) {
    SDL_DisplayID id = SDL_GetDisplayForWindow(window);
    if (const SDL_DisplayMode* m = id ? SDL_GetCurrentDisplayMode(id) : nullptr) hz = m->refresh_rate;
  }
  return CapFpsFor(hz, cs);
}

SettingsWindow::Start SettingsWindow::InEffect() { return g_start; }

}  // namespace ui
