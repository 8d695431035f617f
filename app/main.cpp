// The Orvane Wars client: start-up, the frame loop and shutdown.
#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FrameEnd.h"
#include "app/Options.h"
#include "app/Scene.h"
#include "app/Script.h"
#include "app/ScriptRun.h"
#include "app/SettingsWindow.h"
#include "app/Startup.h"
#include "app/TestHooks.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "core/Rename.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl3.h"
#include "nav/Maps.h"
#include "net/Astro.h"
#include "net/Conn.h"
#include "net/PcdLink.h"
#include "net/Session.h"
#include "net/SideLink.h"
#include "net/TermLink.h"
#include "render/base/PostFX.h"
#include "render/space/SpaceView.h"
#include "render/space/StarMap.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"
#include "ui/hud/Hud.h"
#include "ui/hud/SideWindows.h"
#include "ui/login/CharWizard.h"
#include "ui/login/LoginScreen.h"
#include "ui/login/Showroom.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/StationPanels.h"
#include "ui/stations/CommandStation.h"
#include "ui/windows/Windows.h"
#include "update/Updater.h"

namespace {

constexpr const char* kTitle = "The Orvane Wars";
constexpr const char* kVersion = "1.0.0";

core::Updater& Upd() {
  static core::Updater upd;
  return upd;
}

bool Readable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

double Seconds() { return static_cast<double>(SDL_GetTicks()) / 1000.0; }

void CopyText(char* dst, std::size_t size, const std::string& src) { std::snprintf(dst, size, "%s", src.c_str()); }

// The updater screen: runs while the updater checks or downloads. Returns only
// when start-up goes on; the other ends leave the process at once.
void UpdaterScreen(SDL_Window* window, float scale) {
  core::Updater& upd = Upd();
  Uint64 t0 = SDL_GetTicks();
  for (;;) {
    int st = upd.state.load();
    if (!(st == 1 || st == 2 || (st == 4 && SDL_GetTicks() - t0 < 1500))) break;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL3_ProcessEvent(&e);
      if (e.type == SDL_EVENT_QUIT) {
        core::Log("UPDATE: window closed during the update");
        std::_Exit(0);
      }
    }
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    rhi::g->BindTarget(0);
    rhi::g->Viewport(0, 0, pw, ph);
    static const float kBack[4] = {0.02f, 0.03f, 0.06f, 1.0f};
    rhi::g->Clear(kBack, true);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    float w = std::min(560 * scale, io.DisplaySize.x - 40);
    ImGui::SetNextWindowSize(ImVec2(w, 150 * scale));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::Begin("##upd64", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImFont* hud = ui::LoginScreen::HudFont();
    if (hud) ImGui::PushFont(hud, 0.0f);
    ImGui::TextColored(ImVec4(1.0f, 0.54f, 0.24f, 1.0f), "THE ORVANE WARS");
    ImGui::Spacing();
    std::string status;
    {
      std::lock_guard<std::mutex> lock(upd.mutex);
      status = upd.status;
    }
    ImGui::TextWrapped("%s", status.empty() ? "Checking for updates..." : status.c_str());
    ImGui::Spacing();
    if (upd.state.load() == 2) {
      double total = upd.bytesTotal;
      float frac = total > 0 ? static_cast<float>(upd.bytesDone / total) : 0.0f;
      char label[32];
      std::snprintf(label, sizeof label, "%.0f%%", frac * 100);
      ImGui::ProgressBar(frac, ImVec2(-1, 0), label);
    }
    if (hud) ImGui::PopFont();
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
    SDL_Delay(16);
  }
  upd.Join();
  if (upd.state.load() == 4) {
    if (upd.Relaunch()) {
      core::Log("UPDATE: restarted");
    } else {
      core::Log("UPDATE: restart failed - please start the game again");
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kTitle, "The game was updated. Please start it again.",
                               window);
    }
    std::_Exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // 1. Command line.
  const app::Options opt = app::ParseOptions(argc, argv);

  // 2. Base folder, made the working directory.
  const char* sdlBase = SDL_GetBasePath();
  const std::string base = app::ChooseBase(sdlBase ? sdlBase : "");
  if (!base.empty()) {
    std::error_code ec;
    std::filesystem::current_path(base, ec);
  }
  const std::string dataDir = base + "data/";

  // 3. Early settings and the log.
  ui::SettingsWindow::Early(base);
  core::LogInit(base + "ovrn.log");
  core::RenameLoad(dataDir);
  ui::SetDataDir(dataDir);
  core::Log("The Orvane Wars client %s starting", kVersion);
  if (opt.autoLogin)
    core::Log(
        "Warning: a password given with --autologin is visible to other local users; "
        "an autologin.txt readable only by you is safer");

  // 4. Updater self-test.
  if (opt.updSelfTest) {
    bool ok = Upd().SelfTest();
    core::Log("UPDATE selftest: %s", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
  }

  // 5. Window, context and device.
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    core::Log("SDL_Init failed: %s", SDL_GetError());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, SDL_GetError(), nullptr);
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const float scale = app::DisplayScale(SDL_GetDisplayContentScale(SDL_GetPrimaryDisplay()), opt.height);
  SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* window =
      SDL_CreateWindow(kTitle, app::WindowWidth(opt.width, scale), app::WindowHeight(opt.height, scale), flags);
  if (!window) {
    core::Log("Window failed: %s", SDL_GetError());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, SDL_GetError(), nullptr);
    return 1;
  }
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    core::Log("OpenGL 3.3 context failed: %s", SDL_GetError());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle,
                             "Your graphics driver does not support OpenGL 3.3. Please update your GPU driver.",
                             window);
    return 1;
  }
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(1);
  if (!rhi::InitGL()) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle,
                             "Your graphics driver is missing OpenGL 3.3 features. Please update your GPU driver.",
                             window);
    return 1;
  }
  auto orQ = [](const char* s) { return s && *s ? s : "?"; };
  const std::string renderer = rhi::g->Renderer();
  core::Log("GPU: %s | %s | OpenGL %s", orQ(rhi::g->Vendor()), orQ(rhi::g->Renderer()), orQ(rhi::g->Version()));
  core::Log("Display scale %.2f", scale);

  // 6. Dear ImGui with the program's fonts and style.
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  {
    static const std::string dataFont = dataDir + "fonts/Rajdhani-SemiBold.ttf";
    const std::string fonts[] = {dataFont, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
    ImFont* font = nullptr;
    for (const std::string& f : fonts)
      if (Readable(f) && (font = io.Fonts->AddFontFromFileTTF(f.c_str(), 18 * scale))) break;
    if (!font) {
      ImFontConfig cfg;
      cfg.SizePixels = 16 * scale;
      io.Fonts->AddFontDefault(&cfg);
    }
  }
  ui::LoginScreen::AddFonts(io, dataDir, scale);
  {
    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    style.FramePadding = ImVec2(8, 3);
    style.ItemSpacing = ImVec2(7, 5);
    style.Colors[ImGuiCol_CheckMark] = ImVec4(0.2f, 0.8f, 0.3f, 1.0f);
    style.Colors[ImGuiCol_PlotHistogram] = ImVec4(0.2f, 0.8f, 0.3f, 1.0f);
    style.Colors[ImGuiCol_SliderGrab] = ImVec4(0.35f, 0.85f, 0.95f, 1.0f);
    style.Colors[ImGuiCol_SliderGrabActive] = ImVec4(1.0f, 0.62f, 0.15f, 1.0f);
    ui::RegularStyle(style);
    style.ScaleAllSizes(scale);
  }
  ImGui_ImplSDL3_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL3_Init("#version 330");

  // 7. Login screen.
  ui::LoginScreen login;
  if (!login.Init(dataDir))
    core::Log("Login screen: data/textures/login_galaxy.jpg missing - plain starfield backdrop");

  // 8. Updater screen.
  if (!opt.hidden && !opt.noUpdate && Upd().Start(base)) UpdaterScreen(window, scale);

  // 9. Server address.
  char server[128];
  CopyText(server, sizeof server, app::ReadServerIp(base + "server_ip.txt"));

  // 10. Automatic login.
  static std::string autoText;
  bool autoLogin = false;
  int autoSelect = opt.autoSelect;
  double quitAfter = 0;
  if (opt.autoLogin) {
    autoText = opt.autoText;
    autoLogin = !autoText.empty();
  } else {
    app::AutoLogin a = app::ReadAutoLogin(base + "autologin.txt");
    autoText = a.text;
    if (a.found) {
      autoLogin = true;
      autoSelect = a.index;
      quitAfter = a.quitAfter;
    }
  }

  // 11. The long-lived objects, in order.
  [[maybe_unused]] ui::ChatPanel chat;
  ui::GamePanels panels;
  ui::RegularWindows regular;
  ui::ClassicHud hud;
  hud.Init(dataDir);
  ui::EngineeringConsole engineering(
      "ENGINEERING: Damage control teams to work - 3 systems queued: forward tractor beam, forward shields, "
      "hyperdrive. Estimated refit time 74s.");
  engineering.demo = opt.engineeringDemo;
  ui::CommandStation station;
  net::SideLink fleetLink;
  if (opt.commandDemo) fleetLink.Demo();
  ui::PcdWindow pcdWindow;
  net::PcdLink pcdLink(net::PcdLink::kDeviceId);
  ui::RepairWindow repairWindow;
  net::PcdLink repairLink(net::PcdLink::kRepairId);
  ui::TermWindow termWindow;
  net::TermLink termLink;
  ui::SideWindows sideWindows;
  std::vector<net::ChatLine> demoChat = opt.chatDemo ? ui::DemoChat() : std::vector<net::ChatLine>();
  net::LoginProbe probe;
  net::Session session;
  ui::CharWizard wizard;

  // 12. Account and automatic login.
  char account[64];
  char password[64] = {};
  CopyText(account, sizeof account, app::ReadLastAccount(base + "last_account.txt"));
  if (autoLogin) {
    std::string acc, pw;
    app::SplitAutoText(autoText, acc, pw);
    CopyText(account, sizeof account, acc);
    if (autoText.find(':') != std::string::npos) CopyText(password, sizeof password, pw);
    session.Login(server, 10000, account, password);
  }
  if (opt.scene) session.TestScene(opt.sceneMap, opt.sceneLevel, opt.sceneX, opt.sceneZ);

  // 13. Post-processing and views.
  render::PostFX fx;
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
  const bool fxOk = fx.Init();
  if (opt.msaa >= 0) fx.msaa = opt.msaa;
  if (opt.noBloom) fx.bloom = false;
  render::Showroom showroom;
  if (!showroom.Init(dataDir)) core::Log("Showroom: starbase model could not be loaded (check the data folder)");
  render::WorldView world;
  const bool worldOk = world.Init();
  if (ui::GamePanels::LoadGear(base + "gear.cfg", world.loadout))
    core::Log("Gear: loaded gear.cfg (garb %d, rank %d)", world.loadout.garb, world.loadout.rank);
  if (worldOk) {
    world.LoadMap(dataDir + "maps/map100.hmap");
    world.LoadModelMap(dataDir);
    world.LoadPlanetGen(dataDir);
  }

  // 14. Walk grids and graphics switches.
  nav::Maps::SetFolder(dataDir);
  app::ReadGraphics(dataDir + "graphics.txt", fx, world.gfx);
  if (opt.cam) {
    world.yaw = opt.camYaw;
    world.tilt = opt.camPitch;
    world.dist = opt.camDist;
  }
  const bool classic = !Exists(dataDir + "no_classic.txt");
  fx.classic = classic;
  world.gfx.classic = classic;
  panels.classic = classic;
  world.gfx.sharedClock = Exists(dataDir + "shared_clock.txt");

  // 15. Name tables and the remaining views.
  panels.LoadNames(dataDir);
  ui::ActionsPanel actions;
  actions.Load(dataDir);
  ui::WorldPanels worldPanels;
  worldPanels.LoadNames(dataDir);
  [[maybe_unused]] ui::ShipSide shipSide;
  net::AstroInit(dataDir);
  render::SpaceView space;
  const bool spaceOk = worldOk && space.Init();

  // 16. Audio.
  audio::Audio mixer;
  if (mixer.Init()) mixer.LoadGame(dataDir + "sounds/");
  ui::BattleFx battle;

  // 17. Settings.
  ui::SettingsWindow settings;
  ui::ClientSettings cs;
  settings.Load(base, world.gfx, fx, mixer, cs);
  world.firstPerson = cs.firstPerson;
  world.camSpeed = cs.camSpeed;
  world.fpSpeed = cs.fpSpeed;
  world.zoomSpeed = cs.zoomSpeed;
  world.invertTilt = cs.invertTilt;
  world.invertTurn = cs.invertTurn;
  battle.enabled = cs.battleFx;
  ImGui::GetStyle().FontScaleMain = cs.textScale;
  if (!opt.hidden && opt.width == 0) ui::SettingsWindow::ApplyDisplay(window, cs);
  SDL_GL_SetSwapInterval(cs.vsync ? 1 : 0);
  int frameCap = ui::SettingsWindow::CapFps(window, cs);
  app::FramePacer pacer;
  pacer.Start();

  // 18. Star map.
  render::StarMap starMap;
  const bool starOk = worldOk && starMap.Init(dataDir);
  space.dataDir = dataDir;

  // 19. Planet look.
  if (std::FILE* f = std::fopen((dataDir + "planetgen.txt").c_str(), "r")) {
    unsigned seed = 1;
    float sea = 0.52f;
    if (std::fscanf(f, "%u %f", &seed, &sea) >= 1) {
      space.planetSeed = seed;
      space.seaLevel = sea;
    }
    std::fclose(f);
  }

  // 20. Final values.
  std::vector<render::ScreenLabel> labels;
  const bool demo = opt.chatDemo || opt.commandDemo || opt.engineeringDemo;
  app::ShotSchedule shots(opt.screenshot, opt.frames, opt.shotEvery);
  std::string keys = opt.keys;
  const std::vector<app::HoldEntry> hold = app::ParseHold(opt.hold);
  std::array<std::uint8_t, 512> keyState{};

  app::ScriptTargets targets;
  targets.window = window;
  targets.session = &session;
  targets.settings = &settings;
  targets.world = &world;
  targets.regular = &regular;
  targets.side = &sideWindows;
  targets.pcdOpen = &pcdWindow.open;
  bool outsideView = false;
  targets.outsideView = &outsideView;
  Uint64 reloginAt = 0;
  targets.logOut = [&] {
    session.Stop();
    if (account[0]) reloginAt = SDL_GetTicks() + 1500;
  };

  // Frame-loop state.
  bool running = true;
  bool loginPanel = !demo;
  bool prevInWorld = false;
  bool starMapOpen = false;
  bool starMapSeen = false;
  bool bridgeOpen = false;
  bool shotRequest = false;
  bool remember = true;
  bool autoSelectDone = false;
  bool wizardOpen = false;
  int exitCode = 0;
  std::vector<std::uint8_t> shipRec;
  double recT = -10;
  std::uint32_t viewTex = 0, viewTarget = 0;
  std::uint32_t bdTex = 0, bdTarget = 0;
  int bdW = 0, bdH = 0;
  int lastLog = 0;

  while (running) {
    // 1. Session state.
    const net::SessionSnapshot snap = session.Get();
    const bool inWorld = snap.state == net::kSessInWorld && worldOk;

    // 2. Scripted input.
    if (!keys.empty()) app::RunScript(keys, Seconds(), targets);

    // 3. Flags of the pass.
    if (inWorld && !prevInWorld) loginPanel = false;
    const bool gameUi = inWorld || !loginPanel || demo;
    running = true;

    // 4. Window events.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_EVENT_KEY_UP && e.key.key == SDLK_PRINTSCREEN) shotRequest = true;
      ImGui_ImplSDL3_ProcessEvent(&e);
      if (e.type == SDL_EVENT_QUIT) running = false;
      if (e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED && e.window.windowID == SDL_GetWindowID(window)) running = false;
      if (e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_H && !io.WantTextInput) loginPanel = !loginPanel;
      if (!io.WantCaptureMouse && !inWorld) {
        if (e.type == SDL_EVENT_MOUSE_MOTION && (e.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK)))
          showroom.Input(e.motion.xrel, e.motion.yrel, 0);
        if (e.type == SDL_EVENT_MOUSE_WHEEL) showroom.Input(0, 0, e.wheel.y);
      }
    }

    // 5. Minimised: nothing is drawn.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) {
      SDL_Delay(50);
      prevInWorld = inWorld;
      continue;
    }

    // 6. Timers, size, labels and held keys.
    const double now = Seconds();
    if (quitAfter > 0 && now > quitAfter) {
      core::Log("autologin time is up, leaving");
      running = false;
    }
    if (reloginAt && SDL_GetTicks() >= reloginAt) {
      core::Log("ESCMENU: back to character select");
      session.Login(server, 10000, account, password);
      reloginAt = 0;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    labels.clear();
    if (!hold.empty()) {
      int n = 0;
      const bool* sdlKeys = SDL_GetKeyboardState(&n);
      for (int i = 0; i < 512; ++i) keyState[i] = i < n && sdlKeys[i] ? 1 : 0;
      for (const app::HoldEntry& he : hold) {
        SDL_Scancode sc = SDL_GetScancodeFromName(he.key.c_str());
        if (sc > SDL_SCANCODE_UNKNOWN && sc < 512 && app::Held(hold, he.key, now)) keyState[sc] = 1;
      }
    }

    // 7. The one 3D scene.
    if (!starOk) starMapOpen = false;
    outsideView = app::KeepOutside(outsideView, inWorld, world.deck);
    const bool effects = fxOk && fx.Begin(w, h);
    if (!effects) rhi::g->Viewport(0, 0, w, h);
    switch (app::ChooseScene(inWorld, starMapOpen, outsideView, gameUi)) {
      case app::Scene::StarMap: {
        net::SpaceInfo sp = session.world.Space();
        const net::SpaceContact* own = nullptr;
        for (const net::SpaceContact& c : sp.contacts)
          if (c.id == sp.ownShip) own = &c;
        double gx = 0, gy = 0, gz = 0;
        if (own) {
          gx = own->galX / 1e6;
          gy = own->galY / 1e6;
          gz = own->galZ / 1e6;
          if (!starMapSeen) {
            starMap.focus[0] = gx;
            starMap.focus[1] = gy;
            starMap.focus[2] = gz;
          }
        } else if (!starMapSeen) {
          int sol = starMap.Find("Sol");
          if (sol >= 0 && sol < static_cast<int>(starMap.systems.size())) {
            starMap.selected = sol;
            starMap.focus[0] = starMap.systems[sol].x;
            starMap.focus[1] = starMap.systems[sol].y;
            starMap.focus[2] = starMap.systems[sol].z;
          }
        }
        starMapSeen = true;
        starMap.Draw(w, h, now, own != nullptr, gx, gy, gz, own ? own->system : 0, labels);
        break;
      }
      case app::Scene::Outside:
        space.highlight = panels.tacticalTarget;
        space.Draw(w, h, now, session.world.Space(), &labels);
        break;
      case app::Scene::World:
        if (now - recT > 1.0) {
          recT = now;
          session.world.OwnRecord(shipRec);
          world.deckLight += (app::DeckLightTarget(shipRec) - world.deckLight) * 0.5f;
        }
        world.gfx.samples = effects ? fx.samplesUsed : 0;
        world.Draw(w, h, now, labels);
        break;
      case app::Scene::Showroom: showroom.Draw(w, h, now); break;
      case app::Scene::None: break;
    }
    if (effects) fx.End();

    // 8. Bridge viewscreen and space backdrop.
    if (bridgeOpen && inWorld && spaceOk && world.deck) {
      if (!viewTarget) {
        rhi::TexDesc td;
        td.width = 960;
        td.height = 432;
        td.wrap = 1;
        viewTex = rhi::g->CreateTexture(td);
        rhi::TargetDesc tg;
        tg.colorTex = viewTex;
        tg.depthRb = 1;
        tg.width = 960;
        tg.height = 432;
        viewTarget = rhi::g->CreateTarget(tg);
      }
      rhi::g->BindTarget(viewTarget);
      rhi::g->Viewport(0, 0, 960, 432);
      static const float kBlack[4] = {0, 0, 0, 1};
      rhi::g->Clear(kBlack, true);
      space.viewscreen = true;
      space.highlight = panels.tacticalTarget;
      space.Draw(960, 432, now, session.world.Space(), nullptr);
      space.viewscreen = false;
      rhi::g->BindTarget(0);
      rhi::g->Viewport(0, 0, w, h);
    }
    {
      bool want = inWorld && spaceOk && !outsideView && !starMapOpen && world.gfx.classic &&
                  !SDL_getenv("OVNOBACKDROP") && cs.backdrop;
      const net::SpaceContact* own = nullptr;
      net::SpaceInfo sp;
      if (want && world.deck) {
        sp = session.world.Space();
        for (const net::SpaceContact& c : sp.contacts)
          if (c.id == sp.ownShip) own = &c;
      }
      if (own) {
        bool others = false;
        for (const net::SpaceContact& c : sp.contacts)
          if (c.id != own->id && c.system == own->system) others = true;
        bool draw = false;
        int state = app::BackdropState(own->planet, others, own->warp != 0, &draw);
        if (state != lastLog) {
          lastLog = state;
          core::Log("[backdrop] state %d planet %u contacts %zu", state, own->planet, sp.contacts.size());
        }
        if (draw) {
          int bw = app::BackdropSide(w), bh = app::BackdropSide(h);
          if (bw != bdW || bh != bdH) {
            rhi::g->DestroyTarget(bdTarget);
            rhi::g->DestroyTexture(bdTex);
            rhi::TexDesc td;
            td.width = bw;
            td.height = bh;
            td.wrap = 1;
            bdTex = rhi::g->CreateTexture(td);
            rhi::TargetDesc tg;
            tg.colorTex = bdTex;
            tg.depthRb = 1;
            tg.width = static_cast<std::uint32_t>(bw);
            tg.height = static_cast<std::uint32_t>(bh);
            bdTarget = rhi::g->CreateTarget(tg);
            bdW = bw;
            bdH = bh;
          }
          rhi::g->BindTarget(bdTarget);
          rhi::g->Viewport(0, 0, bw, bh);
          space.backdrop = true;
          space.Draw(bw, bh, now, sp, nullptr);
          space.backdrop = false;
          rhi::g->BindTarget(0);
          rhi::g->Viewport(0, 0, w, h);
          world.backdropTex = bdTex;
        } else {
          world.backdropTex = 0;
        }
      } else {
        world.backdropTex = 0;
        if (lastLog != 0) {
          lastLog = 0;
          core::Log("[backdrop] state %d planet %u contacts %zu", 0, 0u, sp.contacts.size());
        }
      }
    }

    // 9. Interface frame.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ui::TestFrame();
    ImGui::NewFrame();

    // 10. The screen chosen by the session state.
    if (!gameUi) {
      ui::LoginView view;
      const int st = snap.state;
      view.mode = (st == net::kSessIdle || st == net::kSessFailed) ? 0 : st == net::kSessChoosing ? 2 : 1;
      view.status = snap.status;
      view.error = st == net::kSessFailed;
      for (const net::AvatarInfo& a : snap.avatars) {
        ui::LoginView::Char c;
        c.id = a.id;
        c.first = a.first;
        c.last = a.last;
        c.third = a.third;
        c.hasMeta = a.hasMeta;
        c.race = a.race;
        c.sex = a.sex;
        c.faction = a.faction;
        c.rank = a.rank;
        c.homeworld = a.homeworld;
        c.lastPlayed = a.lastPlayed;
        view.chars.push_back(c);
      }
      view.probeRunning = probe.running.load();
      if (probe.done.load()) view.probeText = probe.text;
      view.version = kVersion;
      view.gpu = renderer;
      view.fps = io.Framerate;
      view.busyCaption = st == net::kSessInWorld ? "Leave game" : "Cancel";
      view.entering = st == net::kSessEntering || st == net::kSessInWorld;
      ui::LoginAction act = login.Draw(view, server, sizeof server, account, sizeof account, password, sizeof password,
                                       &remember, scale, now);
      if (act.login && account[0]) {
        app::SaveServerIp(base, server);
        if (std::FILE* f = std::fopen((base + "last_account.txt").c_str(), "w")) {
          if (remember) std::fprintf(f, "%s\n", account);
          std::fclose(f);
        }
        core::Log("Login screen: logging in to %s as %s", server, account);
        session.Login(server, 10000, account, password);
      }
      if (act.test) {
        app::SaveServerIp(base, server);
        probe.Start(server, 10000);
      }
      if (act.cancel || act.logOut) session.Stop();
      if (act.enter >= 0) session.Select(act.enter);
      if (act.create) wizardOpen = true;
      if (act.deleteId) session.deleteId = act.deleteId;
      if (act.quit) running = false;
    }
    if (autoSelect >= 0 && !autoSelectDone) {
      net::SessionSnapshot fresh = session.Get();
      if (static_cast<int>(fresh.avatars.size()) > autoSelect) {
        session.Select(autoSelect);
        autoSelectDone = true;
      }
    }
    if (snap.state == net::kSessChoosing && wizardOpen) {
      std::vector<std::uint8_t> record;
      if (wizard.Draw(scale, base, static_cast<int>(snap.avatars.size()), &wizardOpen, record)) {
        std::lock_guard<std::mutex> lock(session.createMutex);
        session.createRecord = std::move(record);
        session.createReady.exchange(true);
      }
    }

    // 11. Frame end.
    if (classic) ui::DrawFrames();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const std::string due = shots.Pass(now);
    if (shotRequest && !(shots.OneShot() && !due.empty())) {
      std::error_code ec;
      std::filesystem::create_directories(base + "Screenshots", ec);
      char stamp[64] = {};
      std::time_t tt = std::time(nullptr);
      std::tm lt{};
      localtime_r(&tt, &lt);
      std::strftime(stamp, sizeof stamp, "Screenshots/ovw_%Y%m%d_%H%M%S.png", &lt);
      const std::string name = app::ShotName(base, stamp);
      const bool ok = app::WriteShot(base + name, w, h, true);
      core::Log("Screenshot %s: %s", ok ? "saved" : "failed", (base + name).c_str());
      if (inWorld) session.world.PostSystem("", ok ? "Screenshot saved: " + name : "Screenshot could not be saved");
      shotRequest = false;
    }
    if (!due.empty()) {
      if (app::WriteShot(due, w, h, false)) {
        core::Log("Screenshot saved: %s", due.c_str());
      } else {
        core::Log("Screenshot failed: %s", due.c_str());
        if (shots.OneShot()) exitCode = 1;
      }
      if (shots.OneShot()) running = false;
    }
    SDL_GL_SwapWindow(window);
    pacer.Wait(frameCap);

    // 12.
    prevInWorld = inWorld;
  }

  // Shutdown.
  core::Log("Shutting down");
  mixer.Shutdown();
  session.Stop();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DestroyContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  sideWindows.Stop();
  return exitCode;
}
