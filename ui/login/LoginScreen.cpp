/*
 * Draws the sign-in, connecting and character panels and reports what the user asked for, leaving
 * the work itself to the caller. Init loads the pictures and thereby picks the look: with the
 * classic set present, Draw hands the whole frame to DrawClassic, otherwise it paints backdrop,
 * title, glass panel and footer itself. The panel's content follows the mode in the view, and
 * requests come back as flags in a LoginAction. Between frames the screen keeps the selection, the
 * fade and the panel height, which is measured at the end of one frame and used to place the panel
 * in the next. LoadPicture also serves the classic select screen.
 */
#include "ui/login/LoginScreen.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "imgui.h"
#include "rhi/Device.h"
#include "ui/base/DrawText.h"
#include "ui/login/Backdrop.h"
#include "ui/login/Classic.h"
#include "ui/login/Painters.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace ui {

// Decodes a picture to RGBA8 and uploads it: not sRGB, linear, no mipmaps, clamped, rows aligned to 1.
bool LoadPicture(const std::string& path, std::uint32_t& tex, int& w, int& h) {
  if (!rhi::g) return false;
  int pw = 0, ph = 0, channels = 0;
  // The 4 makes the decoder deliver four channels whatever the file holds, which the RGBA8 format
  // below relies on; channels receives the file's own count and is not used.
  stbi_uc* px = stbi_load(path.c_str(), &pw, &ph, &channels, 4);
  if (!px) return false;
  rhi::TexDesc d;
  d.width = pw;
  d.height = ph;
  d.format = rhi::kFmtRGBA8;
  d.minLinear = 1;
  d.magLinear = 1;
  d.mip = 0;
  d.wrap = 1;
  d.pixels = px;
  d.align = 1;
  const std::uint32_t t = rhi::g->CreateTexture(d);
  // Freed before the result is tested, so that a failed upload releases the pixels too.
  stbi_image_free(px);
  if (t == 0) return false;
  // The outputs are written on success alone, so a caller keeps its old values after a failure and
  // can try another file.
  tex = t;
  w = pw;
  h = ph;
  return true;
}

namespace {

// Without the heading font the current one is used. Push and pop hang on the same test and must
// stay paired.
void Heading(const char* text) {
  if (gHead) PushFontAt(gHead);
  ImGui::TextColored(kText, "%s", text);
  if (gHead) ImGui::PopFont();
}

// The text goes through "%s" because a status message may contain percent signs.
void Wrapped(const ImVec4& col, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, col);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

// Leaves three colours on the stack; the caller must pop exactly three after its buttons.
void PushSecondary() {
  ImGui::PushStyleColor(ImGuiCol_Button, kSec);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kSecHi);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, kSecAct);
}

bool NoItemActive() { return !ImGui::IsAnyItemActive(); }

}  // namespace

// Looks for the classic pictures first and falls back to the galaxy backdrop. The result says
// whether a background was loaded.
bool LoginScreen::Init(const std::string& root) {
  dir = root + "login/";
  char name[32];
  // The remainder 0 to 7 plus 1 selects one of eight backgrounds by the clock: a remainder of 3
  // gives login_bg_04.jpg.
  std::snprintf(name, sizeof name, "login_bg_%02d.jpg", static_cast<int>(std::time(nullptr) % 8) + 1);
  if (LoadPicture(dir + name, bgTex, bgW, bgH)) {
    classic = true;
    // The result is not checked, since DrawSelect uses the login background when this texture is
    // missing.
    LoadPicture(dir + "select.jpg", selectTex, selectW, selectH);
    LoadPicture(dir + "loading.png", loadingTex, loadingW, loadingH);
    return true;
  }
  return LoadPicture(root + "textures/login_galaxy.jpg", bgTex, bgW, bgH);
}

// Draws one frame. The text fields edit the caller's buffers in place, s scales all sizes and t
// drives the animations. The returned action holds the requests of this frame.
LoginAction LoginScreen::Draw(const LoginView& view, char* server, int serverSize, char* account, int accountSize,
                              char* password, int passwordSize, bool* remember, float s, double t) {
  if (classic)
    return DrawClassic(view, server, serverSize, account, accountSize, password, passwordSize, remember, s, t);
  LoginAction a;
  const ImGuiIO& io = ImGui::GetIO();
  const float W = io.DisplaySize.x, H = io.DisplaySize.y;

  // Backdrop and title; the title shrinks (to 40% at least) when the last frame's panel left it too little room.
  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  Backdrop(bg, bgTex, bgW, bgH, W, H, t, s);
  float k = 1;
  // panelH is still 0 on the first frame, so the title starts at full size.
  if (panelH > 0) {
    // The panel, the gap of 18 under the title and the margin of 52 at the bottom.
    const float room = panelH + 18 * s + 52 * s;
    const float th = Title(bg, W, H, t, s, 1, false);
    // With H = 720, s = 1 and a panel of 450, room is 520; a title reaching to 250 gives k = 200 /
    // 250 = 0.8. The test on th also prevents a division by zero.
    if (room + th > H && th > 0) k = std::max(std::min((H - room) / th, 1.0f), 0.4f);
  }
  const float titleY = Title(bg, W, H, t, s, k, true);

  // A new mode restarts the fade. Coming to sign-in also asks for keyboard focus, which the fields
  // below take once.
  if (view.mode != lastMode) {
    fade = 0;
    lastMode = view.mode;
    if (view.mode == 0) focusPending = true;
  }
  // Four per second, so the fade lasts a quarter of a second at any frame rate.
  fade = std::min(fade + 4 * io.DeltaTime, 1.0f);

  // The glass panel.
  const float w = std::min(W - 32 * s, 410 * s);
  // The panel wants to start at 40% of the height, or 28 under the title if that is lower, and
  // moves up to keep the bottom margin. The gap of 18 to the title wins over both. With H = 720, s
  // = 1, titleY = 200 and a panel of 450, 288 is pulled up to 218.
  float top = std::max(titleY + 18 * s, std::min(H - panelH - 52 * s, std::max(0.4f * H, titleY + 28 * s)));
  // Slides the panel up the last 14 units while it fades in.
  top += (1 - fade) * 14 * s;
  ImGui::SetNextWindowPos(ImVec2(W / 2, top), ImGuiCond_Always, ImVec2(0.5f, 0));
  // Fixes the width and leaves the height to the automatic resize.
  ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, FLT_MAX));
  // Eight style variables and ten colours are pushed from here on and popped by count after End;
  // adding one means raising that count.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 0.25f + 0.75f * fade);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * s);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(28 * s, 24 * s));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6 * s);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12 * s, 9 * s));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * s, 9 * s));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, kGlass);
  ImGui::PushStyleColor(ImGuiCol_Border, kBorder);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, kField);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, kFieldHi);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, kFieldAct);
  ImGui::PushStyleColor(ImGuiCol_Text, kText);
  ImGui::PushStyleColor(ImGuiCol_CheckMark, kPrimHi);
  ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0.20f, 0.40f, 0.90f, 0.30f));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0.25f, 0.45f, 0.95f, 0.20f));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImVec4(0.25f, 0.45f, 0.95f, 0.40f));
  if (gBody) PushFontAt(gBody);
  ImGui::Begin("##ovwlogin", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings);
  {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
    const float mid = p.x + ws.x / 2;
    // GetColorU32 applies the current style alpha, so this highlight fades in with the panel.
    const ImU32 clear = ImGui::GetColorU32(0x00FF8246u), lit = ImGui::GetColorU32(0xE6FFAF78u);
    // Two strips meet in the middle and form a line along the top edge that fades towards both
    // ends.
    dl->AddRectFilledMultiColor(ImVec2(p.x + 12 * s, p.y + 1), ImVec2(mid, p.y + 3 * s), clear, lit, lit, clear);
    dl->AddRectFilledMultiColor(ImVec2(mid, p.y + 1), ImVec2(p.x + ws.x - 12 * s, p.y + 3 * s), lit, clear, clear, lit);
  }
  const float avail = ImGui::GetContentRegionAvail().x;

  if (view.mode == 0) {
    Heading("SIGN IN");
    ImGui::TextColored(kMuted, "Welcome back, Commander.");
    ImGui::Dummy(ImVec2(0, 4 * s));

    Label("SERVER", s);
    // Measured with the longer caption, so the field beside the button keeps its width while a
    // test runs.
    const float bw = ImGui::CalcTextSize("Testing...").x + 26 * s;
    ImGui::SetNextItemWidth(avail - bw - 8 * s);
    // enter gathers the Enter key from the three text fields and is judged after the button.
    bool enter = ImGui::InputText("##server", server, static_cast<std::size_t>(serverSize),
                                  ImGuiInputTextFlags_CharsNoBlank | ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine(0, 8 * s);
    PushSecondary();
    ImGui::BeginDisabled(view.probeRunning);
    if (ImGui::Button(view.probeRunning ? "Testing..." : "Test", ImVec2(bw, 0)) && !view.probeRunning) a.test = true;
    ImGui::EndDisabled();
    ImGui::PopStyleColor(3);
    if (!view.probeText.empty()) {
      // The tone of the result is read from its words, case sensitive: "OK" or "redirect" gives
      // the good colour, other text the muted one.
      const bool ok =
          view.probeText.find("OK") != std::string::npos || view.probeText.find("redirect") != std::string::npos;
      Wrapped(ok ? kOk : kMuted, view.probeText);
    }

    Label("ACCOUNT", s);
    bool focusUser = false, focusPass = false;
    // With an account name already filled in, the focus goes to the password, otherwise to the
    // account. Clearing the flag keeps later frames from pulling the focus back.
    if (focusPending) {
      (account[0] ? focusPass : focusUser) = true;
      focusPending = false;
    }
    // This applies to the next widget, so it has to stand directly before its field.
    if (focusUser) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(avail);
    // |= still calls InputText when enter is already true. With a short-circuiting || the field
    // would be missing for that frame.
    enter |= ImGui::InputText("##user", account, static_cast<std::size_t>(accountSize),
                              ImGuiInputTextFlags_EnterReturnsTrue);
    Label("PASSWORD", s);
    if (focusPass) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(avail);
    enter |= ImGui::InputText("##pass", password, static_cast<std::size_t>(passwordSize),
                              ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
    // A null pointer leaves the checkbox out.
    if (remember) {
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3 * s, 3 * s));
      ImGui::Checkbox("Remember account name", remember);
      ImGui::PopStyleVar();
    }
    if (view.error && !view.status.empty()) Wrapped(kError, view.status);
    ImGui::Dummy(ImVec2(0, 2 * s));
    // Logging in needs an account name, by button or by Enter; an empty password is not held back
    // here.
    const bool named = account[0] != 0;
    if (BigButton("LOG IN", avail, 46 * s, true, named)) a.login = true;
    if (enter && named) a.login = true;
  } else if (view.mode == 1) {
    Heading("CONNECTING");
    ImGui::Dummy(ImVec2(0, 4 * s));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 cur = ImGui::GetCursorScreenPos();
    const ImVec2 c(cur.x + avail / 2, cur.y + 22 * s);
    dl->AddCircle(c, 18 * s, ImGui::GetColorU32(ImVec4(0.36f, 0.56f, 1.0f, 0.228f)), 48, 3 * s);
    // The arc turns by 4 radians a second, about 1.6 seconds a round. The remainder is taken in
    // double before the cast, so the motion stays smooth after a long time.
    const float a0 = static_cast<float>(std::fmod(4 * t, 6.283185307179586));
    dl->PathArcTo(c, 18 * s, a0, a0 + 1.9f, 32);
    dl->PathStroke(ImGui::GetColorU32(kPrimHi), 0, 3 * s);
    ImGui::Dummy(ImVec2(avail, 48 * s));
    const std::string text = view.status.empty() ? "Please wait..." : view.status;
    const float tw = ImGui::CalcTextSize(text.c_str()).x;
    // Centred if it fits on one line; longer text starts at the left and wraps.
    if (tw < avail) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - tw) / 2);
    Wrapped(kMuted, text);
    ImGui::Dummy(ImVec2(0, 4 * s));
    PushSecondary();
    // The part after ### fixes the widget id, so the button stays the same one when its caption
    // changes.
    if (ImGui::Button((view.busyCaption + "###busy").c_str(), ImVec2(avail, 38 * s))) a.cancel = true;
    ImGui::PopStyleColor(3);
    if (NoItemActive() && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) a.cancel = true;
  } else {
    Heading("CHOOSE YOUR CHARACTER");
    if (view.chars.empty()) ImGui::TextColored(kMuted, "No characters on this account yet.");
    ImGui::Dummy(ImVec2(0, 4 * s));
    const int n = static_cast<int>(view.chars.size());
    if (n > 0) {
      // The list may have become shorter since the last frame.
      selected = std::clamp(selected, 0, n - 1);
      // The arrows work while the panel or its list has the focus and no widget is held.
      if (NoItemActive() && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        if (ImGui::IsKeyPressed(ImGuiKey_DownArrow, true)) selected = std::min(selected + 1, n - 1);
        // Stops at the first row: 3 becomes 2, and 0 becomes 0.
        if (ImGui::IsKeyPressed(ImGuiKey_UpArrow, true)) selected = std::max(selected, 1) - 1;
      }
      const float rowH = 54 * s;
      // The height of n rows and their gaps, limited to five and a half rows so that a cut row
      // shows there is more. At s = 1, five rows need 286 and fit under 297; six need 344 and
      // scroll, which is why the scrollbar is hidden below six.
      const float listH = std::min(rowH * static_cast<float>(n) + 4 * s * static_cast<float>(n - 1), 5.5f * rowH);
      // Must equal the gap of 4 used in listH, or the rows would not fit the height.
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 4 * s));
      ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
      ImGui::BeginChild("##chars", ImVec2(avail, listH), 0, n < 6 ? ImGuiWindowFlags_NoScrollbar : 0);
      ImDrawList* dl = ImGui::GetWindowDrawList();
      ImFont* head = gHead ? gHead : ImGui::GetFont();
      const float headPx = gHead ? FontPx(gHead) : ImGui::GetFontSize();
      ImFont* small = gSmall ? gSmall : ImGui::GetFont();
      const float smallPx = gSmall ? FontPx(gSmall) : ImGui::GetFontSize();
      const ImU32 text = ImGui::GetColorU32(kText), muted = ImGui::GetColorU32(kMuted);
      const ImU32 lit = ImGui::GetColorU32(kPrimHi), dim = ImGui::GetColorU32(kBorder);
      for (int i = 0; i < n; ++i) {
        const LoginView::Char& c = view.chars[static_cast<std::size_t>(i)];
        ImGui::PushID(i);
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // The selectable has no visible label and handles the clicks; disc, initials and names are
        // painted over it. The second click of a double click also enters the world.
        if (ImGui::Selectable("##row", selected == i, ImGuiSelectableFlags_AllowDoubleClick, ImVec2(0, rowH))) {
          selected = i;
          if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) a.enter = i;
        }
        const bool on = selected == i;
        if (on) dl->AddRectFilled(ImVec2(p.x, p.y + 6 * s), ImVec2(p.x + 3 * s, p.y + 48 * s), lit, 2 * s);
        const ImVec2 disc(p.x + 31 * s, p.y + 27 * s);
        dl->AddCircleFilled(disc, 17 * s, ImGui::GetColorU32(0xFF482212u), 32);
        dl->AddCircle(disc, 17 * s, on ? lit : dim, 32, 1.5f * s);
        const std::string ini = Initials(c.first, c.last);
        const float ip = 0.8f * headPx;
        // The measured size centres the initials in the disc.
        const ImVec2 is = head->CalcTextSizeA(ip, FLT_MAX, 0.0f, ini.c_str());
        ui::DrawText(dl, head, ip, ImVec2(disc.x - is.x / 2, disc.y - is.y / 2), text, ini.c_str());
        const std::string name = c.last.empty() ? c.first : c.first + " " + c.last;
        ui::DrawText(dl, head, headPx, ImVec2(p.x + 60 * s, p.y + 7 * s), text, name.c_str());
        if (!c.third.empty())
          ui::DrawText(dl, small, smallPx, ImVec2(p.x + 60 * s, p.y + rowH - smallPx - 8 * s), muted, c.third.c_str());
        ImGui::PopID();
      }
      ImGui::EndChild();
      ImGui::PopStyleColor();
      ImGui::PopStyleVar();
      // Runs after a possible double click, and selected is already within range here.
      if (NoItemActive() &&
          (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false)))
        a.enter = selected;
    }
    if (!view.status.empty()) Wrapped(view.error ? kError : kMuted, view.status);
    ImGui::Dummy(ImVec2(0, 2 * s));
    // The last argument is false with no characters, as there is nothing to enter.
    if (BigButton("ENTER WORLD", avail, 46 * s, true, n > 0)) a.enter = selected;
    const float half = (avail - 8 * s) / 2;
    PushSecondary();
    if (ImGui::Button("Create character", ImVec2(half, 36 * s))) a.create = true;
    ImGui::SameLine(0, 8 * s);
    if (ImGui::Button("Log out", ImVec2(half, 36 * s))) a.logOut = true;
    ImGui::PopStyleColor(3);
  }

  // Has to be read before End, while the cursor still belongs to this window. The 24 is the lower
  // padding, so the next frame knows the full height.
  panelH = ImGui::GetCursorPosY() + 24 * s;
  ImGui::End();
  if (gBody) ImGui::PopFont();
  // These counts match the pushes before Begin.
  ImGui::PopStyleColor(10);
  ImGui::PopStyleVar(8);

  // Footer: version, frame rate and renderer, and the settings and quit buttons.
  {
    ImFont* font = gSmall ? gSmall : ImGui::GetFont();
    const float f = gSmall ? FontPx(gSmall) : ImGui::GetFontSize();
    char line[256];
    // snprintf cuts a very long version text at the buffer's size.
    std::snprintf(line, sizeof line, "v%s   |   %.0f fps   |   F11 fullscreen", view.version.c_str(), view.fps);
    // This line sits 2.1 text heights above the margin, leaving room for the renderer's name below
    // it.
    ui::DrawText(bg, font, f, ImVec2(16 * s, H - 16 * s - 2.1f * f), 0xC8D2AA96, line);
    if (!view.gpu.empty()) ui::DrawText(bg, font, f, ImVec2(16 * s, H - 16 * s - f), 0xAAAA826E, view.gpu.c_str());
  }
  // The pivot (1, 1) pins the lower right corner, so the footer grows to the left and upwards with
  // its captions.
  ImGui::SetNextWindowPos(ImVec2(W - 16 * s, H - 16 * s), ImGuiCond_Always, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6 * s);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14 * s, 7 * s));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.06f, 0.09f, 0.17f, 0.70f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kSecHi);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, kSecAct);
  ImGui::PushStyleColor(ImGuiCol_Text, kText);
  if (gBody) PushFontAt(gBody);
  // NoFocusOnAppearing keeps the footer from taking the focus that the character list needs for
  // its arrow keys.
  ImGui::Begin("##ovwfooter", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing);
  if (ImGui::Button("Settings  (F2)")) a.settings = true;
  ImGui::SameLine();
  if (ImGui::Button("Quit")) a.quit = true;
  ImGui::End();
  if (gBody) ImGui::PopFont();
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar(3);
  return a;
}

}  // namespace ui
