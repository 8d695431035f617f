/*
 * Brings the program from its command line to a state where the main loop can run, and takes it
 * down again. StartUp calls the local steps in a fixed order, and each fills part of the Shell
 * that later steps read: folders come before files, the window and its OpenGL context before the
 * interface, and built-in defaults before the saved settings that may replace them. A false result
 * means the program should end with s.exitCode. StartWorldViews loads the heavier world, space and
 * star map views separately and once. Shutdown stops sound and session first and then releases the
 * graphics, unless the display is lost.
 */
#include "app/Lifecycle.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Callbacks.h"
#include "app/DisplayLoss.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/UpdaterScreen.h"
#include "core/Log.h"
#include "core/Rename.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "nav/Maps.h"
#include "net/Astro.h"
#include "platform/Fonts.h"
#include "rhi/Device.h"

namespace app {

namespace {

// The error_code overload does not throw on a file system error; such a path simply counts as
// absent.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Cuts the text to size - 1 characters and always ends it with a zero: with size 8, "abcdefghij"
// becomes "abcdefg". The text is passed as an argument, so a percent sign in it is not read as a
// format.
void CopyText(char* dst, std::size_t size, const std::string& src) { std::snprintf(dst, size, "%s", src.c_str()); }

// The base folder, made the working directory, and the data folder.
void ChooseFolders(Shell& s) {
  // SDL may return null here, and a std::string must not be built from null.
  const char* sdlBase = SDL_GetBasePath();
  s.base = ChooseBase(sdlBase ? sdlBase : "");
  if (!s.base.empty()) {
    std::error_code ec;
    std::filesystem::current_path(s.base, ec);
  }
  // File names are appended directly, so the base has to end with a separator. With an empty base
  // the paths are relative to the current working directory.
  s.dataDir = s.base + "data/";
}

// Early settings and the log.
void StartLog(Shell& s) {
  ui::SettingsWindow::Early(s.base);
  core::LogInit(s.base + "ovrn.log", core::Updater::TakeRestartMark());  // after an update: its lines stay
  core::RenameLoad(s.dataDir);
  ui::SetDataDir(s.dataDir);
  core::Log("The Orvane Wars client %s starting", kVersion);
  if (s.opt.autoLogin)
    core::Log(
        "Warning: a password given with --autologin is visible to other local users; "
        "an autologin.txt readable only by you is safer");
}

// Window, context and device; false (after the error box) when there is nothing to play in.
bool StartWindow(Shell& s) {
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    core::Log("SDL_Init failed: %s", SDL_GetError());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, SDL_GetError(), nullptr);
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The scale comes before the window because the window's width and height depend on it; fonts
  // and style use it later.
  s.scale = DisplayScale(SDL_GetDisplayContentScale(SDL_GetPrimaryDisplay()), s.opt.height);
  SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (s.opt.hidden) flags |= SDL_WINDOW_HIDDEN;
  s.window = SDL_CreateWindow(kTitle, WindowWidth(s.opt.width, s.scale), WindowHeight(s.opt.height, s.scale), flags);
  if (!s.window) {
    core::Log("Window failed: %s", SDL_GetError());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, SDL_GetError(), nullptr);
    return false;
  }
  s.gl = SDL_GL_CreateContext(s.window);
  if (!s.gl) {
    core::Log("OpenGL 3.3 context failed: %s", SDL_GetError());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle,
                             "Your graphics driver does not support OpenGL 3.3. Please update your GPU driver.",
                             s.window);
    return false;
  }
  SDL_GL_MakeCurrent(s.window, s.gl);
  SDL_GL_SetSwapInterval(1);
  // Loading the OpenGL functions needs a current context, so this follows SDL_GL_MakeCurrent.
  if (!rhi::InitGL()) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle,
                             "Your graphics driver is missing OpenGL 3.3 features. Please update your GPU driver.",
                             s.window);
    return false;
  }
  // A driver string may be null or empty, and null must not reach a %s, so both are logged as "?".
  auto orQ = [](const char* t) { return t && *t ? t : "?"; };
  s.renderer = rhi::g->Renderer();
  core::Log("GPU: %s | %s | OpenGL %s", orQ(rhi::g->Vendor()), orQ(rhi::g->Renderer()), orQ(rhi::g->Version()));
  core::Log("Display scale %.2f", s.scale);
  return true;
}

// Dear ImGui with the program's fonts and style.
void StartInterface(Shell& s) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without a file name Dear ImGui neither reads nor writes its own layout file.
  io.IniFilename = nullptr;
  s.dataFont = s.dataDir + "fonts/Rajdhani-SemiBold.ttf";
  const std::string fonts[] = {s.dataFont, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
  ImFont* font = nullptr;
  // The first usable font wins. The last argument is true only for the program's own font, so only
  // that one is reported when it is damaged; the system fonts are just skipped.
  for (const std::string& f : fonts)
    if ((font = AddCheckedFont(io, f, 18 * s.scale, &f == &fonts[0]))) break;
  // With none of the files usable, Dear ImGui's built-in font is used, at 16 instead of 18 units.
  if (!font) {
    ImFontConfig cfg;
    cfg.SizePixels = 16 * s.scale;
    io.Fonts->AddFontDefault(&cfg);
  }
  // The login fonts are added after the main one because Dear ImGui uses the first font in the
  // atlas as its default.
  ui::LoginScreen::AddFonts(io, s.dataDir, s.scale);
  ImGuiStyle& style = ImGui::GetStyle();
  ImGui::StyleColorsDark(&style);
  style.FramePadding = ImVec2(8, 3);
  style.ItemSpacing = ImVec2(7, 5);
  style.Colors[ImGuiCol_CheckMark] = ImVec4(0.2f, 0.8f, 0.3f, 1.0f);
  style.Colors[ImGuiCol_PlotHistogram] = ImVec4(0.2f, 0.8f, 0.3f, 1.0f);
  style.Colors[ImGuiCol_SliderGrab] = ImVec4(0.35f, 0.85f, 0.95f, 1.0f);
  style.Colors[ImGuiCol_SliderGrabActive] = ImVec4(1.0f, 0.62f, 0.15f, 1.0f);
  ui::RegularStyle(style);
  // This multiplies the sizes set so far, so it comes after them and must run only once: at scale
  // 2 the frame padding of 8 by 3 becomes 16 by 6.
  style.ScaleAllSizes(s.scale);
  ImGui_ImplSDL3_InitForOpenGL(s.window, s.gl);
  ImGui_ImplOpenGL3_Init("#version 330");
}

// The server address and the automatic login, from the command line or "autologin.txt".
void ReadLoginFiles(Shell& s) {
  CopyText(s.server, sizeof s.server, ReadServerIp(s.base + "server_ip.txt"));
  s.autoSelect = s.opt.autoSelect;
  // The command line takes precedence over the file, which is then not read at all. An empty text
  // after the option means no automatic login. Only the file can set quitAfter.
  if (s.opt.autoLogin) {
    s.autoText = s.opt.autoText;
    s.autoLogin = !s.autoText.empty();
  } else {
    AutoLogin a = ReadAutoLogin(s.base + "autologin.txt");
    s.autoText = a.text;
    if (a.found) {
      s.autoLogin = true;
      s.autoSelect = a.index;
      s.quitAfter = a.quitAfter;
    }
  }
}

// Start values of the windows and links.
void StartWindows(Shell& s) {
  s.hud.Init(s.dataDir);
  s.engineering.demo = s.opt.engineeringDemo;
  if (s.opt.commandDemo) s.fleetLink.Demo();
  if (s.opt.chatDemo) s.demoChat = ui::DemoChat();
}

// The saved account, and the automatic login or the test scene.
void StartSession(Shell& s) {
  // The saved account is filled in first, and an automatic login then replaces it.
  CopyText(s.account, sizeof s.account, ReadLastAccount(s.base + "last_account.txt"));
  if (s.autoLogin) {
    std::string acc, pw;
    SplitAutoText(s.autoText, acc, pw);
    CopyText(s.account, sizeof s.account, acc);
    // Without a colon the text holds only an account, and the password field is left as it was.
    if (s.autoText.find(':') != std::string::npos) CopyText(s.password, sizeof s.password, pw);
    s.session.Login(s.server, 10000, s.account, s.password);
  }
  if (s.opt.scene) s.session.TestScene(s.opt.sceneMap, s.opt.sceneLevel, s.opt.sceneX, s.opt.sceneZ);
}

// Post-processing and the showroom: what the login screen draws.
void StartViews(Shell& s) {
  // These are starting values only. The command line changes some of them below, and StartLook and
  // StartSettings pass the same object to their file readers afterwards.
  render::PostFX& fx = s.fx;
  fx.msaa = 4;
  fx.bloom = true;
  fx.glow = 0.9f;
  fx.threshold = 1.0f;
  fx.exposure = 1.3f;
  fx.ssao = true;
  fx.aoStrength = 1.0f;
  fx.shafts = true;
  fx.shaftStrength = 0.55f;
  fx.brightness = 1.0f;
  fx.classic = false;
  s.fxOk = fx.Init();
  // A negative value means the option was not given, so 0 can still be chosen explicitly.
  if (s.opt.msaa >= 0) fx.msaa = s.opt.msaa;
  if (s.opt.noBloom) fx.bloom = false;
  // A missing model is only logged; the start goes on without it.
  if (!s.showroom.Init(s.dataDir)) core::Log("Showroom: starbase model could not be loaded (check the data folder)");
  if (ui::GamePanels::LoadGear(s.base + "gear.cfg", s.world.gear))
    core::Log("Gear: loaded gear.cfg (garb %d, rank %d)", s.world.gear.garb, s.world.gear.rank);
}

// Walk grids, graphics switches, the camera of "--cam" and the look.
void StartLook(Shell& s) {
  nav::Maps::SetFolder(s.dataDir);
  ReadGraphics(s.dataDir + "graphics.txt", s.fx, s.world.gfx);
  if (s.opt.cam) {
    s.world.yaw = s.opt.camYaw;
    s.world.tilt = s.opt.camPitch;
    s.world.distance = s.opt.camDist;
  }
  // Only the presence of the file counts, not its content, and it turns the classic look off. The
  // result is copied to the effects, the world graphics and the panels, which must all agree with
  // s.classic.
  s.classic = !Exists(s.dataDir + "no_classic.txt");
  s.fx.classic = s.classic;
  s.world.gfx.classic = s.classic;
  s.panels.classic = s.classic;
  s.world.gfx.sharedClock = Exists(s.dataDir + "shared_clock.txt");
}

// Name tables and audio.
void StartTables(Shell& s) {
  s.panels.LoadNames(s.dataDir);
  s.actions.Load(s.dataDir);
  s.worldPanels.LoadNames(s.dataDir);
  net::AstroInit(s.dataDir);
  // Sounds are loaded only when the audio starts; a failure here does not stop the program.
  if (s.mixer.Init()) s.mixer.LoadGame(s.dataDir + "sounds/");
}

// The settings file and what follows from it.
void StartSettings(Shell& s) {
  // Load fills s.cs first, and the lines below copy its values to the objects that use them. Code
  // that changes s.cs later has to repeat the matching copy.
  s.settings.Load(s.base, s.world.gfx, s.fx, s.mixer, s.cs);
  render::WorldView& world = s.world;
  world.firstPerson = s.cs.firstPerson;
  world.camSpeed = s.cs.camSpeed;
  world.fpSpeed = s.cs.fpSpeed;
  world.zoomSpeed = s.cs.zoomSpeed;
  world.invertTilt = s.cs.invertTilt;
  world.invertTurn = s.cs.invertTurn;
  s.battle.enabled = s.cs.battleFx;
  ImGui::GetStyle().FontScaleMain = s.cs.textScale;
  // A width from the command line or a hidden run takes precedence over the saved display mode.
  if (!s.opt.hidden && s.opt.width == 0) ui::SettingsWindow::ApplyDisplay(s.window, s.cs);
  // Replaces the interval of 1 that StartWindow set before the settings were known.
  SDL_GL_SetSwapInterval(s.cs.vsync ? 1 : 0);
  s.frameCap = ui::SettingsWindow::CapFps(s.window, s.cs);
  s.pacer.Start();
}

// The planet look of the space view.
void StartPlanetLook(Shell& s) {
  s.space.dataDir = s.dataDir;
  PlanetLook look;
  // When the file gives no look, the space view keeps its own seed and sea level.
  if (ReadPlanetGen(s.dataDir + "planetgen.txt", look)) {
    s.space.planetSeed = look.seed;
    s.space.seaLevel = look.sea;
  }
}

// Final values: test runs, scripted input and what the script acts on.
void StartLoop(Shell& s) {
  s.demo = s.opt.chatDemo || s.opt.commandDemo || s.opt.engineeringDemo;
  s.shots = ShotSchedule(s.opt.screenshot, s.opt.frames, s.opt.shotEvery);
  s.keys = s.opt.keys;
  s.hold = ParseHold(s.opt.hold);
  // The script targets point into the Shell, and the log-out function holds a reference to it, so
  // the Shell must stay at its address while a script can run.
  ScriptTargets& t = s.targets;
  t.window = s.window;
  t.session = &s.session;
  t.settings = &s.settings;
  t.world = &s.world;
  t.regular = &s.regular;
  t.side = &s.sideWindows;
  t.pcdOpen = &s.pcdWindow.open;
  t.outsideView = &s.outsideView;
  t.logOut = [&s] {
    s.session.Stop();
    // The new login is set for 1500 ms after the log-out, and only when there is an account name
    // to use.
    if (s.account[0]) s.reloginAt = SDL_GetTicks() + 1500;
    s.loginPanel = !s.demo;
  };
  s.loginPanel = !s.demo;
  s.hud.useFixture = UseFaced(s);
}

}  // namespace

ImFont* AddCheckedFont(ImGuiIO& io, const std::string& path, float size, bool sayBad) {
  // Dear ImGui's font reader trusts the file: only bytes that passed the check of their tables reach it, and the
  // very bytes that were checked.
  std::vector<unsigned char> data;
  const plat::FontFile read = plat::ReadFontFile(path, &data);
  // A missing file is not reported even with sayBad set, since callers try several places in turn.
  if (read == plat::FontFile::Missing) return nullptr;
  if (read != plat::FontFile::Ok) {
    if (sayBad) core::Log("Font: %s is not a usable TrueType font - default font", path.c_str());
    return nullptr;
  }
  // The atlas frees this block with Dear ImGui's allocator, so it must come from IM_ALLOC. Passing
  // data.data() instead would have the vector and the atlas both free the same bytes.
  void* copy = IM_ALLOC(data.size());  // the atlas owns and frees it
  std::memcpy(copy, data.data(), data.size());
  return io.Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(data.size()), size);
}

// Runs the steps in the order they depend on. It returns false in two cases, each with an exit
// code: the updater's self test, which needs no window and gives 0 or 1, and a failed window
// start, which gives 1.
bool StartUp(Shell& s, int argc, char** argv) {
  s.opt = ParseOptions(argc, argv);
  ChooseFolders(s);
  StartLog(s);
  if (s.opt.updSelfTest) {
    bool ok = s.upd.SelfTest();
    core::Log("UPDATE selftest: %s", ok ? "OK" : "FAILED");
    s.exitCode = ok ? 0 : 1;
    return false;
  }
  if (!StartWindow(s)) {
    s.exitCode = 1;
    return false;
  }
  StartInterface(s);
  if (!s.login.Init(s.dataDir))
    core::Log("Login screen: data/textures/login_galaxy.jpg missing - plain starfield backdrop");
  // The updater screen comes after the interface and login screen are set up, and before any login
  // starts. Hidden runs and the no-update option skip the check.
  if (!s.opt.hidden && !s.opt.noUpdate && s.upd.Start(s.base)) UpdaterScreen(s);
  ReadLoginFiles(s);
  StartWindows(s);
  StartSession(s);
  StartViews(s);
  StartLook(s);
  StartTables(s);
  StartSettings(s);
  StartPlanetLook(s);
  StartLoop(s);
  return true;
}

void StartWorldViews(Shell& s) {
  if (s.worldStarted) return;
  // Marked before the work starts, so a failed Init is not tried again on a later call.
  s.worldStarted = true;
  s.worldOk = s.world.Init();
  if (s.worldOk) {
    s.world.LoadMap(s.dataDir + "maps/map100.hmap");
    s.world.LoadModelMap(s.dataDir);
    s.world.LoadPlanetGen(s.dataDir);
  }
  // Both views depend on the world view. When that failed, their Init is not called and both flags
  // stay false.
  s.spaceOk = s.worldOk && s.space.Init();
  s.starOk = s.worldOk && s.starMap.Init(s.dataDir);
}

int Shutdown(Shell& s) {
  core::Log("Shutting down");
  s.mixer.Shutdown();
  s.session.Stop();
  s.sideWindows.Stop();  // its pictures are GL textures: before the context goes
  // After a lost display every step below would call into X again: the process ends without them.
  const bool lost = DisplayLost();
  if (!lost) {
    // The backends go before the ImGui context they belong to, and the OpenGL context before its
    // window.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DestroyContext(s.gl);
    SDL_DestroyWindow(s.window);
    SDL_Quit();
  }
  // A lost display has its own exit code, which replaces the one stored in s.exitCode.
  return lost ? kDisplayLostExit : s.exitCode;
}

}  // namespace app
