// The game-message table, the toast list, the per-frame scan of the world's records and the server popup.
#include "ui/hud/WorldPanels.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "imgui.h"
#include "net/Session.h"
#include "ui/hud/E1Names.h"

namespace ui {

namespace {

// Turns what the world has recorded since the last call into short on-screen notices and shows the
// newest server popup. Pump compares each record's serial with the one saved in WorldPanels, so a
// record is announced only when its serial has moved: texts go to Toast, while a popup just raises
// popupPending, which Popup acts on when it draws. Toasts live in two parallel vectors, text and
// time, that grow and shrink together. LoadNames has to run before Pump if messages are to appear
// by their text; until then E1Name falls back to the number.
constexpr std::size_t kToastMax = 6;
constexpr double kToastLife = 6.0;
constexpr double kNewsLife = 12.0;
constexpr ImVec4 kTitleColour(0.95f, 0.75f, 0.25f, 1.0f);

// Both lists lose their front entry in one step, so an index keeps meaning the same toast in each.
void DropOldest(std::vector<std::string>& toasts, std::vector<double>& times) {
  if (!toasts.empty()) toasts.erase(toasts.begin());
  if (!times.empty()) times.erase(times.begin());
}

// Server text, wrapped at the window's edge and never read as a format.
void Wrapped(const std::string& text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

}  // namespace

void WorldPanels::LoadNames(const std::string& dataDir) {
  // The file name is joined on as it is, so dataDir must bring its own separator: "data" would
  // look for "datae1_messages.json".
  std::ifstream in(dataDir + "e1_messages.json", std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReadE1Names(text, names);
}

std::string WorldPanels::E1Name(std::uint32_t code) const {
  const auto it = names.find(code);
  if (it != names.end()) return it->second;
  char text[48];
  std::snprintf(text, sizeof text, "Game message #%u", code);
  return text;
}

void WorldPanels::Toast(std::string text) {
  toasts.push_back(std::move(text));
  toastTimes.push_back(ImGui::GetTime());
  while (toasts.size() > kToastMax) DropOldest(toasts, toastTimes);
}

void WorldPanels::TickToasts(double time) {
  while (!toastTimes.empty() && time - toastTimes.front() > kToastLife) DropOldest(toasts, toastTimes);
}

bool WorldPanels::Pump(net::Session& session) {
  net::World& world = session.world;
  bool news = false;
  for (const net::World::EventCode& e : world.E1Tail(e1Seq)) {
    // Moved on before the skip below, so a skipped code is not asked for again.
    e1Seq = e.sequence;
    if (e.code >= 47 && e.code <= 49) continue;  // the world turns these into system chat lines
    Toast(E1Name(e.code));
    news = true;
  }
  const net::World::SignText sign = world.SignTextView();
  if (sign.serial != signSeq) {
    signSeq = sign.serial;
    Toast("It says: \"" + sign.text + "\"");
    news = true;
  }
  const net::World::Popup popup = world.LastPopup();
  if (popup.serial != popupSeq) {
    // Popup reads the record again when it draws, so a newer popup takes the place of one still
    // waiting.
    popupSeq = popup.serial;
    popupPending = true;
    news = true;
  }
  const net::World::Recruit recruit = world.RecruitState();
  if (recruit.serial != recruitSeq) {
    // Saved even without an invitation; such a change counts as seen but is no news.
    recruitSeq = recruit.serial;
    if (recruit.invited) {
      Toast("Recruitment invitation from " + recruit.inviter + " (" + recruit.ship + ")");
      news = true;
    }
  }
  return news;
}

void WorldPanels::Popup(net::Session& session, float scale) {
  static std::string shownText;  // the news ticker's text and when it first showed
  static double t0 = 0;
  if (!popupPending) return;
  const net::World::Popup popup = session.world.LastPopup();
  if (popup.title == "Galactic News") {
    const double now = ImGui::GetTime();
    // The same text on a later frame keeps the running clock; other text restarts it, giving each
    // headline its own 12 seconds.
    if (popup.text == shownText) {
      if (now - t0 > kNewsLife) {
        popupPending = false;
        shownText.clear();
        return;
      }
    } else {
      shownText = popup.text;
      t0 = now;
    }
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x * 0.5f, 60 * scale), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(460 * scale, 0), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##news", nullptr, flags)) {
      ImGui::TextColored(kTitleColour, "%s", popup.title.c_str());
      Wrapped(popup.text);
    }
    ImGui::End();
    return;
  }
  // A ticker cut short by another popup is over: the same news arriving later shows in full.
  shownText.clear();
  // Repeated on each frame while the popup is pending; ImGui leaves an already open popup of that
  // name as it is. It must share the ID scope of BeginPopupModal.
  ImGui::OpenPopup("Server message");
  ImGui::SetNextWindowSize(ImVec2(460 * scale, 0), ImGuiCond_Always);
  if (ImGui::BeginPopupModal("Server message", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextColored(kTitleColour, "%s", popup.title.c_str());
    ImGui::Separator();
    Wrapped(popup.text);
    const bool ok = ImGui::Button("OK", ImVec2(120 * scale, 0));
    // Key repeat is off, so a key held down from one message does not dismiss the next.
    if (ok || ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
      popupPending = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}

}  // namespace ui
