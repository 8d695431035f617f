// The classic sign-in screen: background picture, story crawl, then the bevelled box in the lower right corner.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "imgui.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/login/Classic.h"
#include "ui/login/Painters.h"

namespace ui {

namespace {

// Draws four discs from the dark rim to the bright core. The inner two sit progressively lower, so
// the glow gathers at the bottom, yet both stay inside the 0.78 r disc.
void Lamp(ImDrawList* dl, ImVec2 c, float r) {
  dl->AddCircleFilled(c, r, 0xFF5A5C58, 28);
  dl->AddCircleFilled(c, 0.78f * r, 0xFF0A5406, 28);
  dl->AddCircleFilled(ImVec2(c.x, c.y + 0.12f * r), 0.6f * r, 0xFF12A00E, 28);
  dl->AddCircleFilled(ImVec2(c.x, c.y + 0.26f * r), 0.38f * r, 0xFF28FA28, 24);
}

// A bevel of width w around (a, b): top and left in `hi`, bottom and right in `lo`.
void Bevel(ImDrawList* dl, ImVec2 a, ImVec2 b, float w, ImU32 topLeft, ImU32 bottomRight) {
  dl->AddRectFilled(a, ImVec2(b.x, a.y + w), topLeft);
  dl->AddRectFilled(a, ImVec2(a.x + w, b.y), topLeft);
  // Drawn last, so the bottom and right edges own the two corners they share with the top and left
  // ones.
  dl->AddRectFilled(ImVec2(a.x, b.y - w), b, bottomRight);
  dl->AddRectFilled(ImVec2(b.x - w, a.y), b, bottomRight);
}

void Say(ImDrawList* dl, ImVec2 at, float px, ImU32 col, const std::string& text, float wrap = 0) {
  ImFont* f = gHead ? gHead : ImGui::GetFont();
  ui::DrawText(dl, f, px, at, col, text.c_str(), text.c_str() + text.size(), wrap);
}

}  // namespace

// Mode 2 hands the frame to DrawSelect, mode 0 shows the sign-in form, and other modes show the
// connecting box or, while entering, the loading picture. The action starts fresh each frame, so a
// flag set here reports input from this frame only.
LoginAction LoginScreen::DrawClassic(const LoginView& view, char* server, int serverSize, char* account,
                                     int accountSize, char* password, int passwordSize, bool* remember, float s,
                                     double t) {
  LoginAction a;
  const ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;
  // The scale never drops below H / 1200: at a height of 1080 with s = 0.5 it is 0.9, with s = 1
  // it is 1.
  const float k = std::max(H / 1200, s);
  if (view.mode == 2) return DrawSelect(view, t);

  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  // Without a loading picture or a device, entering falls through to the connecting box below.
  if (view.mode == 1 && view.entering && loadingTex && rhi::g) {
    const ImTextureID id = static_cast<ImTextureID>(rhi::g->NativeTexture(loadingTex));
    bg->AddImage(id, ImVec2(0, 0), ImVec2(W, H), ImVec2(0, 0), ImVec2(1, 1));
    const ImVec2 c(0.5f * W, 0.47f * H);
    bg->AddCircle(c, 14 * k, ImGui::GetColorU32(ImVec4(0.36f, 0.56f, 1.0f, 0.228f)), 48, 3 * k);
    // Turns at 4 radians a second. The wrap is done in double before narrowing, so the arc stays
    // smooth however large t grows.
    const float a0 = static_cast<float>(std::fmod(4 * t, 6.283185307179586));
    bg->PathArcTo(c, 14 * k, a0, a0 + 1.9f, 32);
    bg->PathStroke(ImGui::GetColorU32(ImVec4(0.29f, 0.53f, 1.0f, 1)), 0, 3 * k);
    a.cancel = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    return a;
  }

  Cover(bg, bgTex, bgW, bgH, W, H);
  // Returning here leaves lastMode and focusPending untouched, so a pending focus request waits
  // until the box is really drawn.
  if (gStory && DrawStory(bg, W, H, view.mode == 0) < 0.5f) return a;

  if (view.mode != lastMode) {
    lastMode = view.mode;
    if (view.mode == 0) focusPending = true;
  }

  // Both margins are 3% of the width, which keeps the gap equal on the right and at the bottom. At
  // 1920 x 1200 with k = 1 the corner is (1382.4, 852.4).
  const ImVec2 p0(W - 480 * k - 0.03f * W, H - 290 * k - 0.03f * W);
  const ImVec2 p1(p0.x + 480 * k, p0.y + 290 * k);
  ImGui::SetNextWindowPos(p0, ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(480 * k, 290 * k), ImGuiCond_Always);
  // The five style variables and five colours pushed from here are popped by count at the end, so
  // a push added here needs its pop there. No return may come in between.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6 * k, 4 * k));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  // Hovered and active frames get the same black as idle ones, so the fields do not change colour
  // under the pointer.
  ImGui::PushStyleColor(ImGuiCol_FrameBg, 0xFF000000u);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0xFF000000u);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0xFF000000u);
  ImGui::PushStyleColor(ImGuiCol_Text, 0xFFFF823Cu);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0x00000000u);
  if (gBody) PushFontAt(gBody);
  ImGui::Begin("##ovwlogin", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoSavedSettings);
  // The panel goes into the window's own list ahead of the widgets, so they are drawn over it.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilledMultiColor(p0, p1, 0xFF646668, 0xFF464748, 0xFF646668, 0xFF6E7174);
  Bevel(dl, p0, p1, 2 * k, 0xFF3C3C3C, 0xFF7E8082);
  dl->AddRectFilled(ImVec2(p0.x + 9 * k, p0.y + 5 * k), ImVec2(p0.x + 336 * k, p1.y - 5 * k), 0xFF000000, 12 * k);
  const ImVec2 c0(p0.x + 344 * k, p0.y + 8 * k), c1(p1.x - 8 * k, p1.y - 8 * k);
  dl->AddRectFilledMultiColor(c0, c1, 0xFF505050, 0xFF505050, 0xFF6A6C6E, 0xFF6A6C6E);
  Bevel(dl, c0, c1, 3 * k, 0xFF303030, 0xFF7C7E80);

  const float l = p0.x + 58 * k, fieldW = 260 * k, lampX = p0.x + 34 * k;
  const float bx0 = p0.x + 349 * k, bx1 = p1.x - 13 * k;
  if (view.mode != 0) {
    Say(dl, ImVec2(l, p0.y + 34 * k), 19 * k, 0xFFEBEBEB, "Connecting");
    const double frac = t - std::floor(t);
    // The lamp pulses once a second: full size for the first half, 85% for the second. At t = 3.7
    // the fraction is 0.7, so it is small.
    Lamp(dl, ImVec2(lampX, p0.y + 45 * k), frac < 0.5 ? 11 * k : 0.85f * 11 * k);
    Say(dl, ImVec2(l, p0.y + 74 * k), 16 * k, 0xFF3CDC3C, view.status.empty() ? "Please wait..." : view.status, fieldW);
    if (MetalButton("CANCEL", ImVec2(bx0, p1.y - 48 * k), ImVec2(bx1, p1.y - 14 * k), 0xFF3232DC, k, true))
      a.cancel = true;
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) a.cancel = true;
  } else {
    static const char* const kRows[3] = {"Server", "Username :", "Password :"};
    // Read after the font and frame padding are pushed, so it matches the real height of the
    // fields that the lamps and bevels are placed around.
    const float fh = ImGui::GetFrameHeight();
    bool focusUser = false, focusPass = false;
    // A filled-in account name sends the cursor to the password, an empty one to the name. The
    // request is used up at once, so later frames leave the user's own focus alone.
    if (focusPending) {
      (account[0] ? focusPass : focusUser) = true;
      focusPending = false;
    }
    bool enter = false;
    for (int i = 0; i < 3; ++i) {
      const float y = p0.y + static_cast<float>(14 + 70 * i) * k;
      Say(dl, ImVec2(l, y), 19 * k, 0xFFEBEBEB, kRows[i]);
      Lamp(dl, ImVec2(lampX, y + 24 * k + fh / 2), 11 * k);
      // The outer edge lies 2 k outside the field on all four sides, exactly the bevel's width, so
      // the field covers none of it.
      Bevel(dl, ImVec2(l - 2 * k, y + 22 * k), ImVec2(l + 262 * k, y + 26 * k + fh), 2 * k, 0xFF969696, 0xFFF5F5F5);
      ImGui::SetCursorScreenPos(ImVec2(l, y + 24 * k));
      ImGui::SetNextItemWidth(fieldW);
      if (i == 0) {
        // The |= evaluates its right side even when enter is already true; a short-circuiting ||
        // would leave the later fields undrawn in that frame.
        enter |= ImGui::InputText("##server", server, static_cast<std::size_t>(serverSize),
                                  ImGuiInputTextFlags_CharsNoBlank | ImGuiInputTextFlags_EnterReturnsTrue);
      } else if (i == 1) {
        if (focusUser) ImGui::SetKeyboardFocusHere();
        enter |= ImGui::InputText("##user", account, static_cast<std::size_t>(accountSize),
                                  ImGuiInputTextFlags_EnterReturnsTrue);
      } else {
        if (focusPass) ImGui::SetKeyboardFocusHere();
        enter |= ImGui::InputText("##pass", password, static_cast<std::size_t>(passwordSize),
                                  ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
      }
    }
    // A null pointer leaves the checkbox out. Its two variables and three colours are popped
    // inside this block, apart from the five and five of the window.
    if (remember) {
      ImGui::SetCursorScreenPos(ImVec2(l, p0.y + 226 * k));
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2 * k, 2 * k));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
      ImGui::PushStyleColor(ImGuiCol_Border, 0xFFC8C8C8u);
      ImGui::PushStyleColor(ImGuiCol_Text, 0xFFBEBEBEu);
      ImGui::PushStyleColor(ImGuiCol_CheckMark, 0xFF28F028u);
      ImGui::Checkbox("Remember me", remember);
      ImGui::PopStyleColor(3);
      ImGui::PopStyleVar(2);
    }
    // The status text wins only when it is an error with words in it; otherwise the probe text
    // shows, though still in the error colour if error is set.
    const std::string& msg = view.error && !view.status.empty() ? view.status : view.probeText;
    if (!msg.empty())
      Say(dl, ImVec2(p0.x + 24 * k, p0.y + 256 * k), 14 * k, view.error ? 0xFF465AFF : 0xFF96C896, msg, 302 * k);
    const bool named = account[0] != 0;
    if (MetalButton("OK", ImVec2(bx0, p1.y - 128 * k), ImVec2(bx1, p1.y - 94 * k), 0xFF46BE46, k, named))
      a.login = true;
    if (MetalButton("OPTIONS", ImVec2(bx0, p1.y - 88 * k), ImVec2(bx1, p1.y - 54 * k), 0xFFDC8278, k, true))
      a.settings = true;
    // On the form this button asks to quit, while the same label in the connecting box only sets
    // cancel.
    if (MetalButton("CANCEL", ImVec2(bx0, p1.y - 48 * k), ImVec2(bx1, p1.y - 14 * k), 0xFF3232DC, k, true))
      a.quit = true;
    // Enter in any of the three fields signs in like OK, but needs a user name too. An empty
    // password is let through.
    if (enter && named) a.login = true;
  }
  ImGui::End();
  // Must test the same gBody condition as the push above, or the font stack goes out of balance.
  if (gBody) ImGui::PopFont();
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(5);
  return a;
}

}  // namespace ui
