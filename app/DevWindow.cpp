// The developer window: a plain panel that logs in, tests the server and tunes the graphics without the login
// screen.
#include "app/SessionScreens.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "imgui.h"
#include "rhi/Device.h"

namespace app {

namespace {

// The text goes through "%s" because it may be a session status, where a percent sign would
// otherwise be read as a format.
void Dim(const char* text) { ImGui::TextDisabled("%s", text); }

// ImGui edits a plain float, so the atomic is copied out and written back only when the slider
// moves. An untouched slider therefore never overwrites a value set elsewhere.
void SliderLevel(const char* label, std::atomic<float>& level) {
  float v = level;
  if (ImGui::SliderFloat(label, &v, 0, 1, "%.3f")) level = v;
}

void CheckFlag(const char* label, std::atomic<bool>& flag) {
  bool v = flag;
  if (ImGui::Checkbox(label, &v)) flag = v;
}

// The section of the session state.
void SessionSection(Shell& s) {
  // One snapshot serves the whole section, so the state, the character list and the status text
  // belong together even if the session moves on meanwhile.
  const net::SessionSnapshot snap = s.session.Get();
  switch (snap.state) {
    case net::kSessIdle:
    case net::kSessFailed:
      ImGui::InputText("Account", s.account, sizeof s.account);
      ImGui::InputText("Password", s.password, sizeof s.password, ImGuiInputTextFlags_Password);
      // An empty account name makes the button do nothing; an empty password is passed on.
      if (ImGui::Button("Log in") && s.account[0]) {
        // Saved before the attempt, so the address is kept even when the login fails.
        SaveServerIp(s.base, s.server);
        s.session.Login(s.server, 10000, s.account, s.password);
      }
      if (snap.state == net::kSessFailed) ImGui::TextColored(ImVec4(1, 0.45f, 0.35f, 1), "%s", snap.status.c_str());
      break;
    case net::kSessChoosing:
      if (snap.avatars.empty())
        Dim("No characters on this account yet. Press Create new character.");
      else
        ImGui::TextUnformatted("Choose your character:");
      for (int i = 0; i < static_cast<int>(snap.avatars.size()); ++i) {
        const net::AvatarInfo& a = snap.avatars[static_cast<std::size_t>(i)];
        ImGui::PushID(i);
        // Select takes the position in the snapshot's list, so the rows must keep that order. The
        // pushed id separates the equally named Play buttons.
        if (ImGui::Button("Play")) s.session.Select(i);
        ImGui::SameLine();
        ImGui::Text("%s %s  %s", a.first.c_str(), a.last.c_str(), a.third.c_str());
        ImGui::PopID();
      }
      if (!snap.status.empty()) Dim(snap.status.c_str());
      if (ImGui::Button("Create new character")) s.wizardOpen = true;
      if (ImGui::Button("Log out")) s.session.Stop();
      break;
    case net::kSessInWorld: {
      const net::WorldInfo& in = snap.info;
      ImGui::TextColored(ImVec4(0.5f, 1, 0.6f, 1), "In the world: %s", in.name.c_str());
      ImGui::Text("Position  x %d   y %d   z %d", in.x, in.height, in.z);
      ImGui::Text("System %u   Planet %u", in.word8, in.planet);
      ImGui::Text("Objects received: %u   Messages: %u   Last: 0x%x", in.objects, in.frames, in.lastId);
      Dim("Saving everything the server sends to the world_data folder (drawing comes later).");
      if (ImGui::Button("Leave game")) s.session.Stop();
      break;
    }
    // Any other state shows its status text and can be cancelled through the same Stop that logs
    // out and leaves the game.
    default:
      ImGui::TextWrapped("%s", snap.status.c_str());
      if (ImGui::Button("Cancel")) s.session.Stop();
      break;
  }
}

// The controls write straight into the live effect, world and mixer settings, so a change needs no
// apply step.
void GraphicsSection(Shell& s) {
  render::PostFX& fx = s.fx;
  render::WorldGfx& gfx = s.world.gfx;
  audio::Audio& mixer = s.mixer;
  static const char* const kAa[] = {"Off", "2x", "4x", "8x"};
  static const int kAaSamples[] = {0, 2, 4, 8};
  int aa = DevAaItem(fx.msaa);
  // The setting is written only on a choice. A sample count of 16 is shown as 4x but stays 16
  // until the user picks an entry.
  if (ImGui::Combo("Anti-aliasing", &aa, kAa, 4)) fx.msaa = kAaSamples[aa];
  ImGui::Checkbox("Bloom (glow)", &fx.bloom);
  ImGui::SliderFloat("Glow strength", &fx.glow, 0, 2, "%.2f");
  ImGui::SliderFloat("Brightness", &fx.exposure, 0.4f, 2.5f, "%.2f");
  ImGui::Checkbox("Shadows", &gfx.shadows);
  ImGui::Checkbox("Ambient occlusion", &fx.ssao);
  ImGui::Checkbox("Light shafts", &fx.shafts);
  ImGui::Checkbox("Grass", &gfx.grass);
  ImGui::Checkbox("Sea", &gfx.sea);
  ImGui::SeparatorText("Sound");
  CheckFlag("Mute", mixer.mute);
  SliderLevel("Master", mixer.volume);
  SliderLevel("Effects", mixer.effects);
  SliderLevel("Ambience", mixer.ambience);
  ImGui::SeparatorText("People & decks");
  ImGui::Checkbox("New people models", &gfx.newPeople);
  ImGui::Checkbox("Deck cutaway", &gfx.deckCutaway);
  static const char* const kShadow[] = {"1024", "2048", "4096"};
  static const int kShadowSizes[] = {1024, 2048, 4096};
  int sh = DevShadowItem(gfx.shadowSize);
  if (ImGui::Combo("Shadow detail", &sh, kShadow, 3)) gfx.shadowSize = kShadowSizes[sh];
  ImGui::SliderFloat("Tree distance", &gfx.treeDist, 50, 200, "%.0f tiles");
  // An hour of 0 or more means the time is frozen; -1 lets it run. Freezing starts from the
  // world's present hour, so the light does not jump.
  bool frozen = gfx.hour >= 0;
  if (ImGui::Checkbox("Freeze time", &frozen)) gfx.hour = frozen ? s.world.hourNow : -1;
  if (frozen) ImGui::SliderFloat("Hour", &gfx.hour, 0, 24, "%.1f");
}

}  // namespace

// Zero and below are Off, 2 and 8 match exactly, and all other counts, 4 among them, show as 4x.
int DevAaItem(int samples) {
  if (samples <= 0) return 0;
  if (samples == 2) return 1;
  if (samples == 8) return 3;
  return 2;
}

// Sizes between the entries show as the middle one: 1024 gives 0, 3000 gives 1, 4096 and above
// give 2.
int DevShadowItem(int size) { return size <= 1024 ? 0 : size < 4096 ? 1 : 2; }

void DevWindow(Shell& s) {
  if (!s.loginPanel || !(s.gameUi || s.inWorld || s.devWindow)) return;
  const float sc = s.scale;
  const ImGuiIO& io = ImGui::GetIO();
  // The pivot (0, 1) pins the lower left corner. The height of 0 set next fits the content, so the
  // panel grows upwards as sections open.
  ImGui::SetNextWindowPos(ImVec2(16 * sc, io.DisplaySize.y - 16 * sc), ImGuiCond_Always, ImVec2(0, 1));
  ImGui::SetNextWindowSize(ImVec2(440 * sc, 0), ImGuiCond_Always);
  // The part after ### is the window's identity, so the title can change without losing its state.
  // In the world the null flag removes the close button.
  const bool drawn = ImGui::Begin("Settings & developer###Server", s.inWorld ? nullptr : &s.devWindow,
                                  ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
  if (drawn) {
    ImGui::PushTextWrapPos(0);
    ImGui::TextWrapped(
        "The Orvane Wars %s. In the world: drag turns the view, wheel zooms, right-click walks, H hides this panel.",
        kVersion);
    if (s.showroom.modelLoaded)
      ImGui::TextDisabled("Model: %u triangles", s.showroom.triangles);
    else
      ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "Starbase model missing - keep the data folder beside ovrn.exe");

    ImGui::SetNextItemWidth(220 * sc);
    ImGui::InputText("Server IP", s.server, sizeof s.server);
    // Read once, so the label and the disabled state agree within the frame even if the probe ends
    // meanwhile.
    const bool testing = s.probe.running.load();
    ImGui::BeginDisabled(testing);
    if (ImGui::Button(testing ? "Testing...###probe" : "Test connection###probe") && !testing) {
      SaveServerIp(s.base, s.server);
      s.probe.Start(s.server, 10000);
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button(s.showLog ? "Hide log###showlog" : "Show log###showlog")) s.showLog = !s.showLog;
    ImGui::SameLine();
    if (ImGui::Button("Quit")) s.running = false;
    // The probe's text is read only after done is set, as the test runs alongside the frames.
    if (s.probe.done.load()) ImGui::TextWrapped("%s", s.probe.text.c_str());

    ImGui::Separator();
    SessionSection(s);
    ImGui::Separator();

    // Null without a device, and the line below then prints an empty version.
    const char* version = rhi::g ? rhi::g->Version() : nullptr;
    ImGui::TextDisabled("GPU: %s", s.renderer.c_str());
    ImGui::TextDisabled("OpenGL %s   |   %.0f fps   |   F11 fullscreen", version ? version : "", io.Framerate);
    if (s.fxOk && ImGui::CollapsingHeader("Graphics")) GraphicsSection(s);
    if (s.showLog) {
      if (ImGui::BeginChild("log", ImVec2(0, 160 * sc), ImGuiChildFlags_Borders)) {
        for (const std::string& line : core::LogTail(60)) ImGui::TextUnformatted(line.c_str());
        // Runs in each frame the log is drawn, which keeps the newest lines in view.
        ImGui::SetScrollHereY(1.0f);
      }
      ImGui::EndChild();
    }
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
}

}  // namespace app
