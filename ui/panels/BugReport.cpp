// The bug report window: a capture request and a short description with a category, both as "/bug" lines. Its
// state lives in statics of the method and survives closing the window.
#include <algorithm>
#include <string>

#include "imgui.h"
#include "net/Session.h"
#include "ui/panels/ConsoleLook.h"
#include "ui/panels/GamePanels.h"
#include "ui/panels/Skin.h"

namespace ui {

namespace {

// Caps the description alone. The command and category come on top, so the longest line is 190 +
// 31 = 221 bytes, with "Something does not work" as the category.
constexpr std::size_t kReportBytes = 190;
constexpr std::size_t kStatusBytes = 40;

// The length of the first at most `cap` bytes of text that ends on a whole UTF-8 character.
std::size_t Utf8Cut(const std::string& text, std::size_t cap) {
  if (text.size() <= cap) return text.size();
  // text[n] is the first byte left out. While it is a continuation byte the cut would split a
  // character, so n backs up to the lead byte: a three-byte character at bytes 188 to 190 with cap
  // 190 gives 188.
  std::size_t n = cap;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

void GamePanels::BugReport(net::Session& session, float scale, bool* open) {
  static std::string lastSent;
  // Far enough below zero that the first frame is already past the 8 second status time and shows
  // the hint, not an empty lastSent.
  static double sentAt = -100.0;
  static int cat = 0;
  static const char* const cats[5] = {"Something looks wrong", "Something does not work", "Crash or freeze",
                                      "Game rules / balance", "Idea or request"};
  static char text[600] = {};

  PushConsoleLook();
  ImGui::SetNextWindowSize(ImVec2(520 * scale, 330 * scale), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Bug Report (F9)", open)) {
    // Dear ImGui needs End even after a false Begin, and the look has to be popped on this path
    // too.
    ImGui::End();
    PopConsoleLook();
    return;
  }
  const skin::Layout l{ImGui::GetCursorScreenPos(), scale};
  auto at = [&](float x, float y) { return ImVec2(l.origin.x + scale * x, l.origin.y + scale * y); };
  skin::Panel(l, "Report a bug", 0, 0, 495, 285);
  skin::Text(l, 8, 24, 0xFFC8A68A, "Step 1: press CAPTURE where it happens");
  if (skin::Lcd(l, "b", "CAPTURE NOW", 8, 46, 140, 26, 2, false)) {
    session.Say("/bug", -1);
    lastSent = "capture requested";
    sentAt = ImGui::GetTime();
  }
  skin::Text(l, 8, 86, 0xFFC8A68A, "Step 2: describe it (optional but it helps)");

  ImGui::SetCursorScreenPos(at(8, 108));
  ImGui::SetNextItemWidth(250 * scale);
  ImGui::Combo("##bc", &cat, cats, 5);
  cat = std::clamp(cat, 0, 4);
  ImGui::SetCursorScreenPos(at(8, 138));
  ImGui::InputTextMultiline("##bt", text, sizeof text, ImVec2(478 * scale, 90 * scale));

  // The text is tested again beside the key's flag, so an empty description sends nothing whatever
  // Lcd returns.
  if (skin::Lcd(l, "b", "SEND", 8, 238, 120, 28, 0, text[0] != 0) && text[0] != 0) {
    std::string t(text);
    // Line breaks become blanks before the cut, so the report stays one line.
    std::replace(t.begin(), t.end(), '\r', ' ');
    std::replace(t.begin(), t.end(), '\n', ' ');
    t.resize(Utf8Cut(t, kReportBytes));
    session.Say("/bug [" + std::string(cats[cat]) + "] " + t, -1);
    lastSent = "sent: " + t.substr(0, Utf8Cut(t, kStatusBytes));
    sentAt = ImGui::GetTime();
    text[0] = 0;
  }
  if (skin::Lcd(l, "b", "CLEAR", 136, 238, 80, 28, 1, false)) text[0] = 0;

  if (ImGui::GetTime() - sentAt < 8.0)
    skin::Text(l, 230, 244, 0xFFFFE3CF, "%s", lastSent.c_str());
  else
    skin::Text(l, 230, 244, 0xFFAA886F, "reports go to the server's saves/bugs");

  // The panels sit at absolute positions; an item over the whole area makes the window's content
  // size cover them.
  ImGui::SetCursorScreenPos(l.origin);
  ImGui::Dummy(ImVec2(520 * scale, 330 * scale));
  ImGui::End();
  PopConsoleLook();
}

}  // namespace ui
