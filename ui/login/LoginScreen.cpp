#include "ui/login/LoginScreen.h"

#include "imgui.h"

namespace ui {

namespace {

// The plain starfield drawn when no background picture is loaded.
void Starfield(const ImVec2& size) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  dl->AddRectFilled(ImVec2(0, 0), size, IM_COL32(5, 8, 15, 255));
  std::uint32_t h = 0x9E3779B9u;
  for (int i = 0; i < 260; ++i) {
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    float x = static_cast<float>(h % 10007) / 10007.0f * size.x;
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    float y = static_cast<float>(h % 10009) / 10009.0f * size.y;
    int b = 110 + static_cast<int>(h >> 25);
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + 1.5f, y + 1.5f), IM_COL32(b, b, b + 10 > 255 ? 255 : b + 10, 255));
  }
}

}  // namespace

bool LoginScreen::Init(const std::string&) { return false; }

void LoginScreen::AddFonts(ImGuiIO&, const std::string&, float) {}

ImFont* LoginScreen::HudFont() { return nullptr; }

void LoginScreen::BeginStory(const std::string&) {}

bool LoginScreen::Story(double* since, double* skip) const {
  if (since) *since = 0;
  if (skip) *skip = -1;
  return false;
}

LoginAction LoginScreen::Draw(const LoginView& view, char* server, int serverSize, char* account, int accountSize,
                              char* password, int passwordSize, bool* remember, float s, double) {
  LoginAction a;
  const ImGuiIO& io = ImGui::GetIO();
  Starfield(io.DisplaySize);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(420 * s, 0), ImGuiCond_Always);
  ImGui::Begin("The Orvane Wars##login", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  if (!view.status.empty()) {
    if (view.error) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.35f, 1.0f));
    ImGui::TextWrapped("%s", view.status.c_str());
    if (view.error) ImGui::PopStyleColor();
    ImGui::Separator();
  }
  if (view.mode == 0) {
    ImGui::InputText("Server", server, static_cast<size_t>(serverSize));
    ImGui::InputText("Account", account, static_cast<size_t>(accountSize));
    ImGui::InputText("Password", password, static_cast<size_t>(passwordSize), ImGuiInputTextFlags_Password);
    ImGui::Checkbox("Remember account name", remember);
    a.login = ImGui::Button("Log in");
    ImGui::SameLine();
    ImGui::BeginDisabled(view.probeRunning);
    a.test = ImGui::Button(view.probeRunning ? "Testing..." : "Test connection");
    ImGui::EndDisabled();
    ImGui::SameLine();
    a.quit = ImGui::Button("Quit");
    if (!view.probeText.empty()) ImGui::TextWrapped("%s", view.probeText.c_str());
  } else if (view.mode == 1) {
    bool leave = view.busyCaption == "Leave game";
    if (ImGui::Button(view.busyCaption.c_str())) {
      a.cancel = !leave;
      a.logOut = leave;
    }
  } else {
    for (std::size_t i = 0; i < view.chars.size(); ++i) {
      const LoginView::Char& c = view.chars[i];
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Button("Play")) a.enter = static_cast<int>(i);
      ImGui::PopID();
      ImGui::SameLine();
      if (c.first.empty() && c.last.empty())
        ImGui::TextUnformatted(c.third.c_str());
      else
        ImGui::Text("%s %s", c.first.c_str(), c.last.c_str());
    }
    if (view.chars.empty()) ImGui::TextDisabled("No characters on this account yet.");
    a.create = ImGui::Button("Create new character");
    ImGui::SameLine();
    a.logOut = ImGui::Button("Log out");
  }
  ImGui::TextDisabled("Version %s   %s", view.version.c_str(), view.gpu.c_str());
  ImGui::End();
  return a;
}

}  // namespace ui
