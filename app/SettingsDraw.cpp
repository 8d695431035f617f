// The drawing half of the settings window: six tabs of rows that edit the four settings blocks in place and save
// the file in every frame that changed something.
#include <SDL3/SDL.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "app/SettingsWindow.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "render/base/PostFX.h"
#include "render/world/WorldView.h"

namespace ui {

namespace {

// Colours written as 8-bit channel values over 255, since ImVec4 takes 0 to 1; only this
// background has an alpha below 1, so a little of the game shows through the window.
const ImVec4 kNavy(11 / 255.0f, 20 / 255.0f, 38 / 255.0f, 0.97f);
const ImVec4 kNavy2(19 / 255.0f, 33 / 255.0f, 59 / 255.0f, 1);
const ImVec4 kWhite(230 / 255.0f, 237 / 255.0f, 247 / 255.0f, 1);
const ImVec4 kOrange(1, 154 / 255.0f, 31 / 255.0f, 1);
const ImVec4 kGrey(111 / 255.0f, 136 / 255.0f, 170 / 255.0f, 1);
const ImVec4 kAmber(243 / 255.0f, 176 / 255.0f, 43 / 255.0f, 1);
const ImVec4 kGreen(80 / 255.0f, 220 / 255.0f, 110 / 255.0f, 1);

// Tab order is fixed by number: the switch in Draw, the switch in Defaults and requestedTab count
// in this order, so moving a name here means moving its case in both switches.
const char* const kTabs[] = {"Display", "Graphics", "Effects", "Sound", "Controls", "Interface"};

// One entry of the 3D view size list; 0 x 0 stands for a maximized window, not for a real size.
struct ViewSize {
  const char* name;
  int w, h;
};
// The 0 x 0 entry must stay first: DisplayTab lists it whatever the screen size and treats index 0
// as the maximized choice.
const ViewSize kViews[] = {
    {"Largest (fills the window)", 0, 0}, {"1024 x 768", 1024, 768},   {"1280 x 960", 1280, 960},
    {"1600 x 1200", 1600, 1200},          {"1280 x 720", 1280, 720},   {"1600 x 900", 1600, 900},
    {"1920 x 1080", 1920, 1080},          {"2560 x 1440", 2560, 1440}, {"2560 x 1080", 2560, 1080},
    {"3440 x 1440", 3440, 1440}};

// Each item list is paired by position with the value array after it. A new item needs its value
// at the same index, and index 0 is also what shows when the stored value matches none.
const char* const kFpsItems[] = {
    "Automatic (screen refresh, max 120)", "30 fps", "45 fps", "60 fps", "75 fps", "90 fps", "100 fps", "120 fps"};
// 0 stands for automatic; CapFpsFor then derives the limit from the screen's refresh rate.
const int kFpsValues[] = {0, 30, 45, 60, 75, 90, 100, 120};
const char* const kOffOn[] = {"Off", "On"};
const char* const kAaItems[] = {"Off", "2x - faster", "4x - smooth edges (recommended)", "8x - smoothest edges"};
const int kAaValues[] = {0, 2, 4, 8};
const char* const kAnisoItems[] = {"Bilinear (original)", "2x anisotropic", "4x anisotropic", "8x anisotropic",
                                   "16x anisotropic (sharpest)"};
const int kAnisoValues[] = {0, 2, 4, 8, 16};
const char* const kMipItems[] = {"Smooth (mipmaps, recommended)", "Original (may shimmer)"};
const char* const kShadowItems[] = {"Low (1024)", "Medium (2048)", "High (4096)"};
const int kShadowValues[] = {1024, 2048, 4096};
const char* const kClockItems[] = {"By where you stand (as the regular game)", "Galactic Standard Time for everyone"};
const char* const kCpuItems[] = {"Automatic - no power throttling", "Let Windows decide (original)"};
const char* const kLookItems[] = {"Classic (as the regular game)", "Enhanced (bloom, film colours)"};
const char* const kSpeedItems[] = {"Slow", "Normal", "Fast", "Very fast"};
const float kSpeedValues[] = {0.5f, 1.0f, 1.6f, 2.4f};
const char* const kScaleItems[] = {"Automatic", "125 %", "150 %", "200 %", "Small (85 %)"};
// The order is that of the list, not of size: 0.85 comes last so that 1.0, the automatic entry,
// stays at index 0, where NearOf falls back to.
const float kScaleValues[] = {1.0f, 1.25f, 1.5f, 2.0f, 0.85f};
const char* const kTextItems[] = {"Normal", "Large (+15 %)", "Larger (+30 %)"};
const float kTextValues[] = {1.0f, 1.15f, 1.3f};
const char* const kChatItems[] = {"7 (original)", "10", "12", "14", "16", "20"};
const int kChatValues[] = {7, 10, 12, 14, 16, 20};

// A bundle of graphics values that one button of the Graphics tab copies into the settings blocks;
// which preset was used is not stored.
struct Preset {
  const char* name;
  int msaa, aniso;
  bool shadows;
  int shadowSize;
  float treeDist;
  bool ssao, shafts, grassSea;
};
const Preset kPresets[] = {{"Low", 0, 2, false, 1024, 60, false, false, false},
                           {"Medium", 2, 4, true, 1024, 100, false, false, true},
                           {"High", 4, 8, true, 2048, 130, true, true, true},
                           {"Ultra", 8, 16, true, 4096, 200, true, true, true}};

// The key help of the Controls tab: key and description; a row without a description is a heading.
struct KeyHelp {
  const char* key;
  const char* what;
};
// An empty description turns a row into a heading in ControlsTab. The rows are help text only and
// bind no key.
const KeyHelp kKeys[] = {
    {"Mouse", ""},
    {"Right-click the floor", "walk there (Shift = run, Alt = crawl)"},
    {"Left-click", "what it is"},
    {"Double left-click", "target a person (attacks in battle mode) / use a thing"},
    {"Ctrl + double left / right click", "pick up or drop with the left / right hand"},
    {"Wheel", "zoom (Ctrl = small steps, Shift = turn)"},
    {"Hold the wheel button and drag", "turn the camera"},
    {"Double-click the wheel button", "camera back behind you"},
    {"Moving and the camera", ""},
    {"Arrows / keypad 2 4 6 8", "turn and tilt the camera"},
    {"Keypad 7 / 9", "turn the camera 45 degrees"},
    {"Keypad 5", "camera back behind you"},
    {"Keypad 1 / 3 / .", "close / far / from above"},
    {"Keypad 0", "first-person view"},
    {"Page Up / Page Down", "zoom"},
    {"Ctrl+Left / Right, Ctrl+PgUp / PgDn", "turn, camera higher / lower"},
    {"Ctrl+Home / Ctrl+End", "behind you / top-down"},
    {"Keypad / (Ctrl+Shift+F)", "follow the person under the pointer"},
    {"Keypad * (Ctrl+Shift+V)", "free-fly camera (W A S D, Q / E)"},
    {"Keypad Enter (Ctrl+Shift+O)", "cinematic spin"},
    {"Ctrl+Shift+1..4 / Ctrl+1..4", "save / go to camera spot"},
    {"Ctrl+Shift+wheel / Ctrl+Shift+0", "lens narrow or wide / normal"},
    {"Ctrl+Up / Ctrl+Down", "climb a ladder"},
    {"Ctrl+V", "outside view of your ship (on a deck)"},
    {"Windows", ""},
    {"F1", "your avatar (worn and held items)"},
    {"F2", "backpack"},
    {"F3 F4 F5", "pockets"},
    {"F6 / F7 / F8", "Comms: global / ship or fleet / faction"},
    {"Shift+F6", "slung-left items"},
    {"F9", "report a bug"},
    {"F10", "personal records (PCD)"},
    {"F11", "crew"},
    {"Ctrl+G", "gear"},
    {"Ctrl+F10", "command station (on a deck)"},
    {"Ctrl+Shift+G", "this Settings window"},
    {"Escape", "close the top window, else the game menu"},
    {"Ctrl+A / Ctrl+M / Ctrl+F / Ctrl+P / Ctrl+K", "attributes / missions / factions / contacts / skills"},
    {"Ctrl+S", "swap the items in your hands"},
    {"Ctrl+D / Ctrl+H", "draw or sheath / holster your weapon"},
    {"Ctrl+C", "change clip or powercell"},
    {"Ctrl+L / Ctrl+R", "use the item in your left / right hand"},
    {"Tab", "combat mode"},
    {"Home / End", "zoom in / out"},
    {"Alt+B / Alt+F / Alt+K / Alt+S", "belch / flatulate / kneel / salute"},
    {"Chat", ""},
    {"Type", "letters go into the chat line; Enter sends"},
    {"Sound", ""},
    {"Ctrl + = / -", "game volume up / down"},
    {"Ctrl+0", "sound off / on"},
    {"Other", ""},
    {"Click a console", "use it"},
    {"F12 / PrintScreen", "screenshot (Screenshots folder)"},
};
// Adding or removing a help row stops the build here until the number is changed with it.
static_assert(sizeof kKeys / sizeof kKeys[0] == 53, "the key help has 53 rows");

// Finds the list position of a stored value. A value that is not in the list, such as a frame cap
// of 50 typed into the file, shows as item 0 but stays as it is until the player picks an item.
template <std::size_t N>
int IndexOf(const int (&values)[N], int v) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == v) return static_cast<int>(i);
  return 0;
}

// The same lookup for floats. The tolerance takes up the rounding of the file's two decimals and
// of float itself, so 1.15 read back as text still finds its item; list entries lie much further
// apart than 0.01.
template <std::size_t N>
int NearOf(const float (&values)[N], float v) {
  for (std::size_t i = 0; i < N; ++i)
    if (std::fabs(values[i] - v) <= 0.01f) return static_cast<int>(i);
  return 0;
}

// A combo over items[0 .. n); true when an item was chosen. Dear ImGui reports no label for a combo to the
// test-engine hooks, so it is reported here: scripted clicks find the combo by its id.
bool Combo(const char* id, int& index, const char* const* items, int n) {
  // An index outside the list gives an empty preview instead of reading past the array.
  const bool open = ImGui::BeginCombo(id, index >= 0 && index < n ? items[index] : "");
  ImGuiContext& g = *GImGui;
  IMGUI_TEST_ENGINE_ITEM_INFO(g.LastItemData.ID, id, g.LastItemData.StatusFlags);
  // EndCombo may be called only when BeginCombo returned true, so a closed combo leaves here.
  if (!open) return false;
  bool chosen = false;
  for (int i = 0; i < n; ++i) {
    if (ImGui::Selectable(items[i], i == index)) {
      // The index changes inside the loop, so the focus test below already sees the new choice.
      index = i;
      chosen = true;
    }
    if (i == index) ImGui::SetItemDefaultFocus();
  }
  ImGui::EndCombo();
  return chosen;
}

// Four cells a row: label, control, LIVE or ON RESTART, hint. Any change sets the frame's changed flag.
struct Rows {
  bool changed = false;

  // Starts a row and stops in the control column. The width set last holds for the next item only,
  // so the control must follow directly, and Tail must then fill the other two columns.
  static void Head(const char* label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(kWhite, "%s", label);
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(15 * ImGui::GetFontSize());
  }
  // Fills the last two columns. The restart mark is only text: the caller states it, and nothing
  // here delays the change.
  static void Tail(bool restart, const char* hint) {
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    if (restart)
      ImGui::TextColored(kAmber, "ON RESTART");
    else
      ImGui::TextColored(kGreen, "LIVE");
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(kGrey, "%s", hint);
  }
  // Everything after ## is hidden by Dear ImGui but still counts for the id, so the label is drawn
  // once, by Head. Two rows of one table therefore need different labels.
  static std::string Id(const char* label) { return std::string("##") + label; }

  template <std::size_t N>
  bool combo(const char* label, int& index, const char* const (&items)[N], bool restart, const char* hint) {
    Head(label);
    bool c = Combo(Id(label).c_str(), index, items, static_cast<int>(N));
    Tail(restart, hint);
    // Or-ing keeps an earlier row's change when later rows report none.
    changed |= c;
    return c;
  }
  // Edits the setting in place. It returns true in each frame in which the value moves, so a drag
  // saves the file many times, not just on release.
  bool slider(const char* label, float& v, float lo, float hi, const char* fmt, const char* hint) {
    Head(label);
    bool c = ImGui::SliderFloat(Id(label).c_str(), &v, lo, hi, fmt);
    Tail(false, hint);
    changed |= c;
    return c;
  }
  bool check(const char* label, bool& v, const char* hint) {
    Head(label);
    bool c = ImGui::Checkbox(Id(label).c_str(), &v);
    Tail(false, hint);
    changed |= c;
    return c;
  }
  // A row with fixed text in place of a control; it never touches the changed flag.
  static void info(const char* label, const char* value, const char* hint) {
    Head(label);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(value);
    Tail(true, hint);
  }
};

// A mixer level (an atomic) as a percentage slider.
void Level(Rows& r, const char* label, std::atomic<float>& level, const char* hint) {
  float v = level * 100;
  if (r.slider(label, v, 0, 100, "%.0f", hint)) level = v / 100;
}

// The same copy and write-back for an atomic flag, since a checkbox needs a plain bool.
void Check(Rows& r, const char* label, std::atomic<bool>& flag, const char* hint) {
  bool v = flag;
  if (r.check(label, v, hint)) flag = v;
}

// The desktop's size and refresh rate; the starting values stand in when SDL can't tell them.
struct Screen {
  int w = 1920, h = 1080, hz = 60;
};

Screen DesktopOf(SDL_Window* window) {
  Screen s;
  if (!window) return s;
  SDL_DisplayID id = SDL_GetDisplayForWindow(window);
  // A display id of 0 is SDL's failure value, and the mode may be null as well; both cases keep
  // the defaults.
  const SDL_DisplayMode* m = id ? SDL_GetDesktopDisplayMode(id) : nullptr;
  if (m && m->w > 0 && m->h > 0) {
    s.w = m->w;
    s.h = m->h;
    // Rates can be fractional, so 59.94 becomes 60; a rate of 0 means unknown and also becomes 60.
    s.hz = m->refresh_rate > 0 ? static_cast<int>(std::lround(m->refresh_rate)) : 60;
  }
  return s;
}

// Edits the window mode, view size, frame limit and brightness. The window itself is changed once,
// after the table, however many rows asked for it.
void DisplayTab(Rows& r, SDL_Window* window, render::PostFXSettings& fx, ClientSettings& cs, float fps) {
  const Screen scr = DesktopOf(window);
  bool apply = false;
  if (ImGui::BeginTable("d", 4, ImGuiTableFlags_SizingFixedFit)) {
    // display has three values, 0 maximized, 1 full screen and 2 a window of fixed size, but the
    // combo has two items, so 0 and 2 both show as the first.
    int mode = cs.display == 1 ? 1 : 0;
    const char* const modes[] = {"Windowed maximized", "Borderless full screen"};
    if (r.combo("Window mode", mode, modes, false, "F11 also switches full screen")) {
      // Leaving full screen returns to the size chosen before: with viewW 1280 display becomes 2,
      // and with viewW 0 it becomes 0.
      cs.display = mode == 1 ? 1 : cs.viewW >= 1 ? 2 : 0;
      apply = true;
    }

    const char* names[sizeof kViews / sizeof kViews[0]];
    // Maps a position in the shortened list to its index in kViews. On a 1920 x 1080 screen 1600 x
    // 1200 is dropped, so position 3 is kViews[4], 1280 x 720.
    int listed[sizeof kViews / sizeof kViews[0]];
    int n = 0, current = 0;
    for (int i = 0; i < static_cast<int>(sizeof kViews / sizeof kViews[0]); ++i) {
      // Entry 0 is exempt from the size test, so the list is never empty.
      if (i > 0 && (scr.w < kViews[i].w || scr.h < kViews[i].h)) continue;
      // If the stored size is not listed, current stays 0 and the first item shows, while the
      // stored size is kept.
      if (kViews[i].w == cs.viewW && kViews[i].h == cs.viewH) current = n;
      names[n] = kViews[i].name;
      listed[n++] = i;
    }
    Rows::Head("3D view size");
    if (Combo("##3D view size", current, names, n)) {
      // This row calls Combo directly because its list has a run-time length, so it must set the
      // flag itself.
      r.changed = true;
      const ViewSize& v = kViews[listed[current]];
      cs.viewW = v.w;
      cs.viewH = v.h;
      // In full screen the size is only remembered; display stays 1 and the size is used once the
      // player goes back to a window.
      if (cs.display != 1) cs.display = listed[current] == 0 ? 0 : 2;
      apply = true;
    }
    Rows::Tail(false, cs.display == 1 ? "Window mode only" : "Sizes bigger than your screen are left out");

    int cap = IndexOf(kFpsValues, cs.fpsCap);
    if (r.combo("Frame rate limit", cap, kFpsItems, false, "Lower limits save power and heat"))
      cs.fpsCap = kFpsValues[cap];
    int vs = cs.vsync ? 1 : 0;
    if (r.combo("VSync", vs, kOffOn, false, "On stops tearing")) cs.vsync = vs == 1;
    r.slider("Brightness", cs.brightness, 0.5f, 1.6f, "%.2f", "The whole picture");
    // Brightness is held twice, in the client settings and in the picture effects; this copy keeps
    // the effects in step while the slider moves.
    fx.brightness = cs.brightness;
    ImGui::EndTable();
  }
  // Uses the values the rows above have just stored, so the window follows in the same frame.
  if (apply) SettingsWindow::ApplyDisplay(window, cs);
  // The system's own display settings are left to the system: no button for them here.
  ImGui::TextColored(kGrey, "Screen: %d x %d, %d Hz.   %.0f frames a second now.", scr.w, scr.h, scr.hz, fps);
}

// Preset buttons above, single rows below. A preset is applied before the rows are drawn, so they
// show its values in the same frame.
void GraphicsTab(Rows& r, render::WorldGfx& gfx, render::PostFXSettings& fx, ClientSettings& cs) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(kGrey, "Presets:");
  for (const Preset& p : kPresets) {
    ImGui::SameLine();
    // A button that was not clicked skips the copying, but the loop goes on so that the other
    // buttons are still drawn.
    if (!ImGui::Button(p.name)) continue;
    // Most of these values act at once, but aniso and mips are among those compared with the start
    // values, so a preset can bring up the restart message.
    fx.msaa = p.msaa;
    cs.aniso = p.aniso;
    gfx.shadows = p.shadows;
    gfx.shadowSize = p.shadowSize;
    gfx.treeDist = p.treeDist;
    fx.ssao = p.ssao;
    fx.shafts = p.shafts;
    // One preset flag drives both settings; the Effects tab can still set them apart.
    gfx.grass = p.grassSea;
    gfx.sea = p.grassSea;
    cs.mips = true;
    r.changed = true;
  }
  // EndTable belongs only to a BeginTable that returned true, hence the early return.
  if (!ImGui::BeginTable("g", 4, ImGuiTableFlags_SizingFixedFit)) return;
  Rows::info("Renderer", "OpenGL (64-bit client)", "The 64-bit client has one renderer");
  int aa = IndexOf(kAaValues, fx.msaa);
  if (r.combo("Anti-aliasing", aa, kAaItems, false, "Higher needs a faster graphics card")) fx.msaa = kAaValues[aa];
  int an = IndexOf(kAnisoValues, cs.aniso);
  if (r.combo("Texture filtering", an, kAnisoItems, true, "Sharper floors and walls at an angle"))
    cs.aniso = kAnisoValues[an];
  Rows::info("HD textures", "Always on", "Built into the 64-bit client");
  // The list puts smooth first, so the index is the reverse of the flag: mips on is item 0.
  int mip = cs.mips ? 0 : 1;
  if (r.combo("Distant textures", mip, kMipItems, true, "")) cs.mips = mip == 0;
  r.check("Shadows", gfx.shadows, "Sun and moon shadows");
  // Ranges instead of an exact lookup, so a size from the file that is not in the list shows the
  // nearest sensible item: 3000 shows as Medium. The number itself changes only when an item is
  // picked.
  int sh = gfx.shadowSize <= 1024 ? 0 : gfx.shadowSize < 4096 ? 1 : 2;
  if (r.combo("Shadow detail", sh, kShadowItems, false, "")) gfx.shadowSize = kShadowValues[sh];
  r.slider("Graphic detail (distance)", gfx.treeDist, 50, 200, "%.0f tiles", "How far plants and rocks are drawn");
  int clock = gfx.sharedClock ? 1 : 0;
  if (r.combo("Day and night", clock, kClockItems, false, "")) gfx.sharedClock = clock == 1;
  r.check("Planet past the deck edge", cs.backdrop, "The world or space seen beyond your ship");
  int cpu = cs.cpu == 1 ? 1 : 0;
  // Kept for the settings file; Linux has no power-throttling request to make.
  if (r.combo("CPU cores", cpu, kCpuItems, true, "Keeps the game on full-speed cores")) cs.cpu = cpu;
  ImGui::EndTable();
}

// Mostly live switches that edit the effect and world blocks in place; only the picture style
// waits for a restart.
void EffectsTab(Rows& r, render::WorldGfx& gfx, render::PostFXSettings& fx, ClientSettings& cs) {
  if (!ImGui::BeginTable("e", 4, ImGuiTableFlags_SizingFixedFit)) return;
  // Classic is item 0, so the index is reversed. This flag is not among the keys of the settings
  // file; Save keeps it as a marker file in the data folder.
  int look = cs.classic ? 0 : 1;
  if (r.combo("Classic game options", look, kLookItems, true, "The whole picture style")) cs.classic = look == 0;
  r.check("Bloom (glow)", fx.bloom, "");
  r.slider("Glow strength", fx.glow, 0, 2, "%.2f", "Enhanced look only");
  r.slider("Exposure", fx.exposure, 0.4f, 2.5f, "%.2f", "Enhanced look only");
  r.check("Ambient occlusion", fx.ssao, "Soft shade in corners");
  r.check("Light shafts", fx.shafts, "Sun beams");
  r.check("Grass", gfx.grass, "Enhanced look only");
  r.check("Animated sea", gfx.sea, "");
  r.check("Battle effects aboard ship", cs.battleFx,
          "Hits shake the deck, flash and sound; alert klaxon and red pulse");
  ImGui::EndTable();
}

// The levels belong to the mixer and take effect at once; only the background mute is a client
// setting.
void SoundTab(Rows& r, audio::Audio& mixer, ClientSettings& cs) {
  if (ImGui::BeginTable("s", 4, ImGuiTableFlags_SizingFixedFit)) {
    Level(r, "Game volume", mixer.volume, "");
    Check(r, "Mute the game", mixer.mute, "");
    r.check("Mute in the background", cs.muteBg, "While another window is in front");
    Level(r, "Sound effects", mixer.effects, "Weapons, doors, consoles");
    Level(r, "Ambience", mixer.ambience, "Engines, wind, crowds");
    ImGui::EndTable();
  }
  ImGui::Spacing();
  ImGui::TextColored(kGrey, "Ctrl and = / - / 0 change the game volume anywhere in the game.");
}

// Control settings on top, then the scrolling key help in the space that is left.
void ControlsTab(Rows& r, ClientSettings& cs) {
  if (ImGui::BeginTable("c", 4, ImGuiTableFlags_SizingFixedFit)) {
    // The three speed rows share one table of factors, so 1.6 shows as Fast in each of them.
    int cam = NearOf(kSpeedValues, cs.camSpeed);
    if (r.combo("Camera mouse speed", cam, kSpeedItems, false, "Turning the camera with the mouse"))
      cs.camSpeed = kSpeedValues[cam];
    int fp = NearOf(kSpeedValues, cs.fpSpeed);
    if (r.combo("First-person mouse speed", fp, kSpeedItems, false, "Looking around in first person"))
      cs.fpSpeed = kSpeedValues[fp];
    r.check("Invert mouse up/down", cs.invertTilt, "");
    r.check("Invert mouse left/right", cs.invertTurn, "");
    int zoom = NearOf(kSpeedValues, cs.zoomSpeed);
    if (r.combo("Zoom speed", zoom, kSpeedItems, false, "Mouse wheel")) cs.zoomSpeed = kSpeedValues[zoom];
    r.check("First-person view", cs.firstPerson, "Keypad 0 switches it in the game too");
    ImGui::EndTable();
  }
  ImGui::Spacing();
  ImGui::TextColored(kOrange, "Game keys");
  ImGui::SameLine();
  ImGui::TextColored(kGrey, "  /keybind in chat adds your own keys for commands.");
  // Pushed before BeginChild, because the child takes its background colour when it begins.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kNavy2);
  if (ImGui::BeginChild("keys", ImVec2(0, 0), ImGuiChildFlags_Borders)) {
    // Measured in font sizes so that the description column moves with the text size.
    const float at = 14 * ImGui::GetFontSize();
    for (const KeyHelp& k : kKeys) {
      if (!*k.what) {
        ImGui::TextColored(kAmber, "%s", k.key);
        continue;
      }
      ImGui::TextColored(kOrange, "  %-26s", k.key);
      ImGui::SameLine(at);
      ImGui::TextUnformatted(k.what);
    }
  }
  // Unlike EndTable, EndChild must be called even when BeginChild returned false.
  ImGui::EndChild();
  ImGui::PopStyleColor();
}

// The interface size and chat lines reach the rest of the game through the save step in Draw,
// which copies them to their globals.
void InterfaceTab(Rows& r, render::WorldGfx& gfx, ClientSettings& cs) {
  if (!ImGui::BeginTable("i", 4, ImGuiTableFlags_SizingFixedFit)) return;
  int sc = NearOf(kScaleValues, cs.uiScale);
  if (r.combo("Interface size", sc, kScaleItems, false, "HUD, chat and game windows")) cs.uiScale = kScaleValues[sc];
  int tx = NearOf(kTextValues, cs.textScale);
  if (r.combo("Text size", tx, kTextItems, false, "")) cs.textScale = kTextValues[tx];
  int ch = IndexOf(kChatValues, cs.chatLines);
  if (r.combo("Chat lines on the HUD", ch, kChatItems, false, "")) cs.chatLines = kChatValues[ch];
  r.check("Show frames a second", cs.showFps, "Top right corner");
  r.check("Deck cutaway", gfx.deckCutaway, "Walls in front of you drop to waist height aboard ships");
  r.check("New people models", gfx.newPeople, "Off = the original figures");
  ImGui::EndTable();
}

// Resets the values of one tab and leaves the others alone. It does not set the changed flag, so
// the caller has to save afterwards.
void Defaults(int tab, SDL_Window* window, render::WorldGfx& gfx, render::PostFXSettings& fx, audio::Audio& mixer,
              ClientSettings& cs) {
  switch (tab) {
    case 0:
      cs.display = cs.viewW = cs.viewH = cs.fpsCap = 0;
      cs.vsync = true;
      // Both copies of the brightness are reset, as only the Display tab's own pass would
      // otherwise bring them together.
      cs.brightness = fx.brightness = 1.0f;
      // The display mode is the one group here that needs an extra call to reach the window; the
      // other cases only set values.
      SettingsWindow::ApplyDisplay(window, cs);
      break;
    case 1:
      fx.msaa = 4;
      cs.aniso = 16;
      cs.mips = true;
      cs.cpu = 0;
      gfx.shadows = true;
      gfx.shadowSize = 2048;
      gfx.treeDist = 130;
      gfx.sharedClock = false;
      cs.backdrop = true;
      break;
    case 2:
      // Takes effect through the marker file when the caller saves, and then on the next start.
      cs.classic = true;
      fx.bloom = true;
      fx.glow = 0.9f;
      fx.exposure = 1.3f;
      fx.ssao = fx.shafts = true;
      gfx.grass = gfx.sea = true;
      cs.battleFx = true;
      break;
    case 3:
      mixer.volume = 0.8f;
      mixer.effects = 0.8f;
      mixer.ambience = 0.6f;
      mixer.mute = false;
      cs.muteBg = false;
      break;
    case 4:
      cs.firstPerson = false;
      cs.camSpeed = cs.fpSpeed = cs.zoomSpeed = 1.0f;
      cs.invertTilt = cs.invertTurn = false;
      break;
    default:
      cs.uiScale = cs.textScale = 1.0f;
      cs.chatLines = 7;
      cs.showFps = false;
      gfx.deckCutaway = gfx.newPeople = true;
      break;
  }
}

}  // namespace

// Returns true in a frame that ran the save step, even if the file could not be written, because
// the new values hold in memory either way. A closed window returns at once and leaves a requested
// tab waiting until it opens.
bool SettingsWindow::Draw(SDL_Window* window, render::WorldGfx& gfx, render::PostFXSettings& fx, audio::Audio& mixer,
                          ClientSettings& cs, float scale, float fps) {
  if (!open) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // Size and place are only first-time values; later the window stays where the player left it.
  // The pivot of 0.5 centres it on the given point.
  ImGui::SetNextWindowSize(ImVec2(880 * scale, 560 * scale), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.45f), ImGuiCond_FirstUseEver,
                          ImVec2(0.5f, 0.5f));
  // Fifteen colours are pushed from here on: 1 + 7 + 1 + 2 + 4. The pop at the end must match this
  // sum, or the colours leak into other windows.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kNavy);
  for (ImGuiCol c : {ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_FrameBg, ImGuiCol_PopupBg, ImGuiCol_Tab,
                     ImGuiCol_Button, ImGuiCol_Border})
    ImGui::PushStyleColor(c, kNavy2);
  ImGui::PushStyleColor(ImGuiCol_Text, kWhite);
  ImGui::PushStyleColor(ImGuiCol_TabHovered, kNavy);
  ImGui::PushStyleColor(ImGuiCol_TabSelected, kNavy);
  for (ImGuiCol c : {ImGuiCol_ButtonHovered, ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_SliderGrabActive})
    ImGui::PushStyleColor(c, kOrange);

  Rows r;
  bool saved = false;
  // The globals are set before the file is written, so a failed write does not hold them back.
  auto save = [&] {
    g_uiScale = cs.uiScale;
    g_chatLines = cs.chatLines;
    // A failed save leaves its reason in the status; the changes still hold for this run.
    Save(gfx, fx, mixer, cs);
    saved = true;
  };
  ImGui::Begin("Orvane Wars - Settings", &open, ImGuiWindowFlags_NoCollapse);
  if (ImGui::BeginTabBar("settab")) {
    for (int i = 0; i < 6; ++i) {
      // The colour is meant for the tab's label only and is popped before the page is drawn. The
      // chosen tab is the one known from the last frame.
      ImGui::PushStyleColor(ImGuiCol_Text, i == tab ? kOrange : kGrey);
      const bool shown = ImGui::BeginTabItem(kTabs[i], nullptr, requestedTab == i ? ImGuiTabItemFlags_SetSelected : 0);
      ImGui::PopStyleColor();
      if (!shown) continue;
      tab = i;
      // The negative height leaves about two rows free at the bottom for the status line and the
      // buttons.
      if (ImGui::BeginChild("rows", ImVec2(0, -2.2f * ImGui::GetFrameHeightWithSpacing()))) {
        switch (i) {
          case 0: DisplayTab(r, window, fx, cs, fps); break;
          case 1: GraphicsTab(r, gfx, fx, cs); break;
          case 2: EffectsTab(r, gfx, fx, cs); break;
          case 3: SoundTab(r, mixer, cs); break;
          case 4: ControlsTab(r, cs); break;
          default: InterfaceTab(r, gfx, cs); break;
        }
      }
      ImGui::EndChild();
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  // A request counts for one frame; kept longer, it would force the tab back each time the player
  // clicked another.
  requestedTab = -1;
  if (r.changed) {
    const Start st = InEffect();
    // Compares with the values the game started with, not with the last ones: changing aniso from
    // 16 to 8 shows the restart text, and going back to 16 shows plain Saved. The text is set
    // before saving so that a failure can replace it.
    status = cs.classic == st.classic && cs.aniso == st.aniso && cs.mips == st.mips && cs.cpu == st.cpu
                 ? "Saved."
                 : "Saved. Settings marked ON RESTART change when the game is started again.";
    save();
  }
  ImGui::TextColored(kAmber, "%s", status.c_str());
  if (ImGui::Button("Defaults (this tab)")) {
    Defaults(tab, window, gfx, fx, mixer, cs);
    status = "This tab is back to the defaults.";
    // Same order as above: text first, then the save, which overwrites the text if it fails.
    save();
  }
  ImGui::SameLine();
  // Nothing needs saving here, since each change was written in its own frame.
  if (ImGui::Button("Close")) open = false;
  ImGui::End();
  ImGui::PopStyleColor(15);
  return saved;
}

}  // namespace ui
