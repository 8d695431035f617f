// The login front end driven through the headless interface harness.
#include "ui/login/LoginScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "imgui_internal.h"
#include "platform/Fonts.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FontFixtures.h"
#include "tests/support/ImGuiHarness.h"
#include "tests/support/Program.h"
#include "tests/ui/login/LoginFiles.h"
#include "ui/login/Backdrop.h"
#include "ui/login/Painters.h"

namespace {

using test::ImGuiHarness;

ImGuiWindow* WindowNamed(const char* part) {
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::strstr(w->Name, part)) return w;
  return nullptr;
}

// One login screen in a harness, with the shell's buffers; actions of all frames are merged.
struct Screen {
  explicit Screen(float w = 1280, float h = 800, const std::string& root = "/nonexistent/") : h(w, h) {
    this->h.Io().Fonts->AddFontDefault();  // the shell's interface font comes first
    ui::LoginScreen::AddFonts(this->h.Io(), root, 1);
    std::strcpy(server, "127.0.0.1");
    std::strcpy(account, "pilot");
    view.version = "1.0.0";
    view.busyCaption = "Cancel";
  }
  void Draw() {
    ui::LoginAction a = screen.Draw(view, server, sizeof server, account, sizeof account, password, sizeof password,
                                    &remember, 1.0f, t);
    t += 1.0 / 60;
    got.login |= a.login;
    got.test |= a.test;
    got.cancel |= a.cancel;
    got.logOut |= a.logOut;
    got.create |= a.create;
    got.quit |= a.quit;
    got.settings |= a.settings;
    if (a.enter >= 0) got.enter = a.enter;
  }
  ImGuiHarness::Draw Fn() {
    return [this] { Draw(); };
  }
  void Frames(int n) { h.Frames(n, Fn()); }
  void Frame1() { h.Frame(Fn()); }
  std::vector<ImGuiHarness::Item> Find(const std::string& label) const { return h.Find(label); }
  bool Click(const std::string& label, int clicks = 1) { return h.Click(label, Fn(), clicks); }
  void Press(ImGuiKey k) { h.Press(k, Fn()); }
  ImVec2 Panel() const { return WindowNamed("##ovwlogin")->Pos; }

  ImGuiHarness h;
  ui::LoginScreen screen;
  ui::LoginView view;
  ui::LoginAction got;
  char server[128] = {}, account[64] = {}, password[64] = {};
  bool remember = true;
  double t = 100;
};

void AddChars(ui::LoginView& v, int n) {
  v.mode = 2;
  v.chars.clear();
  for (int i = 0; i < n; ++i) {
    ui::LoginView::Char c;
    c.id = static_cast<std::uint32_t>(100 + i);
    c.first = "Pilot" + std::to_string(i);
    c.last = "Vance";
    c.third = i == 1 ? "Third name" : "";
    v.chars.push_back(c);
  }
}

// ---------------------------------------------------------------------------------------------------------------

struct ActionCase {
  const char* name;
  int mode;
  const char* click;  // a label to click, or null
  ImGuiKey key;       // else a key to press
  std::function<bool(const ui::LoginAction&)> expect;
};

TEST(LoginScreen, ClicksAndKeysGiveTheirActions) {
  const ActionCase cases[] = {
      {"log in", 0, "LOG IN", ImGuiKey_None, [](const ui::LoginAction& a) { return a.login; }},
      {"test", 0, "Test", ImGuiKey_None, [](const ui::LoginAction& a) { return a.test && !a.login; }},
      {"settings", 0, "Settings  (F2)", ImGuiKey_None, [](const ui::LoginAction& a) { return a.settings; }},
      {"quit", 0, "Quit", ImGuiKey_None, [](const ui::LoginAction& a) { return a.quit; }},
      {"cancel button", 1, "Cancel", ImGuiKey_None, [](const ui::LoginAction& a) { return a.cancel; }},
      {"escape", 1, nullptr, ImGuiKey_Escape, [](const ui::LoginAction& a) { return a.cancel; }},
      {"create", 2, "Create character", ImGuiKey_None, [](const ui::LoginAction& a) { return a.create; }},
      {"log out", 2, "Log out", ImGuiKey_None, [](const ui::LoginAction& a) { return a.logOut && !a.cancel; }},
      {"enter world", 2, "ENTER WORLD", ImGuiKey_None, [](const ui::LoginAction& a) { return a.enter == 0; }},
      {"return", 2, nullptr, ImGuiKey_Enter, [](const ui::LoginAction& a) { return a.enter == 0; }},
      {"keypad enter", 2, nullptr, ImGuiKey_KeypadEnter, [](const ui::LoginAction& a) { return a.enter == 0; }},
      {"mode 2 quit", 2, "Quit", ImGuiKey_None, [](const ui::LoginAction& a) { return a.quit && a.enter < 0; }},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    if (c.mode == 2) AddChars(s.view, 3);
    s.view.mode = c.mode;
    s.Frames(2);
    if (c.mode != 0) s.h.Click(1200, 40, s.Fn());  // focus nothing in particular
    s.got = {};
    if (c.click)
      ASSERT_TRUE(s.Click(c.click));
    else
      s.Press(c.key);
    EXPECT_TRUE(c.expect(s.got));
  }
}

TEST(LoginScreen, EnterInAFieldLogsInOnlyWithAnAccount) {
  Screen s;
  s.Frames(2);
  ASSERT_TRUE(s.Click("##pass"));
  s.Press(ImGuiKey_Enter);
  EXPECT_TRUE(s.got.login);

  Screen e;
  e.account[0] = 0;
  e.Frames(2);
  ASSERT_TRUE(e.Click("LOG IN"));
  e.Press(ImGuiKey_Enter);  // in the account field, which has the focus
  ASSERT_TRUE(e.Click("##server"));
  e.Press(ImGuiKey_Enter);
  EXPECT_FALSE(e.got.login);
}

TEST(LoginScreen, ProbingDisablesTheTestButton) {
  Screen s;
  s.view.probeRunning = true;
  s.Frames(2);
  EXPECT_TRUE(s.Find("Test").empty()) << "the button reads Testing...";
  ASSERT_TRUE(s.Click("Testing..."));
  EXPECT_FALSE(s.got.test);
}

TEST(LoginScreen, SignInFocusesAccountOrPassword) {
  Screen s;
  s.account[0] = 0;
  s.Frames(2);
  s.h.Chars("ada");
  s.Frames(2);
  EXPECT_STREQ(s.account, "ada");
  EXPECT_STREQ(s.password, "");

  // Back from the list with an account name: the password field takes the keys.
  AddChars(s.view, 2);
  s.Frames(3);
  s.view.mode = 0;
  s.Frames(2);
  s.h.Chars("pw");
  s.Frames(2);
  EXPECT_STREQ(s.account, "ada");
  EXPECT_STREQ(s.password, "pw");
}

TEST(LoginScreen, ModeChangeFadesAndSlidesThePanelIn) {
  Screen s;
  s.h.Step(0.05f);
  s.Frames(10);
  EXPECT_FLOAT_EQ(s.screen.fade, 1.0f);
  AddChars(s.view, 0);
  s.Frame1();
  EXPECT_NEAR(s.screen.fade, 0.2f, 1e-5);
  EXPECT_EQ(s.screen.lastMode, 2);
  // From the second frame on only the fade moves the panel: down by (1 - fade) x 14 s (positions are whole pixels).
  s.Frame1();
  const float y2 = s.Panel().y;
  s.Frame1();
  const float y3 = s.Panel().y;
  EXPECT_NEAR(s.screen.fade, 0.6f, 1e-5);
  EXPECT_NEAR(y2 - y3, 14 * 0.2f, 1.01f);
  s.Frames(5);
  EXPECT_FLOAT_EQ(s.screen.fade, 1.0f);
  EXPECT_NEAR(y3 - s.Panel().y, 14 * 0.4f, 1.01f);
  EXPECT_FALSE(s.screen.focusPending);
  s.view.mode = 0;
  s.Frame1();
  EXPECT_NEAR(s.screen.fade, 0.2f, 1e-5);
  EXPECT_FALSE(s.screen.focusPending) << "requested on the mode change, used by the same frame";
}

TEST(LoginScreen, ListHeightAndScrollBarFollowTheRowCount) {
  for (int n : {5, 6, 9}) {
    SCOPED_TRACE(n);
    Screen s;
    AddChars(s.view, n);
    s.Frames(3);
    ImGuiWindow* list = WindowNamed("##chars");
    ASSERT_NE(list, nullptr);
    const float want = n < 6 ? 54.0f * n + 4.0f * (n - 1) : 297.0f;
    EXPECT_FLOAT_EQ(list->Size.y, want);
    EXPECT_EQ(list->ScrollbarY, n >= 6);
  }
}

TEST(LoginScreen, UpAndDownStayInsideTheList) {
  Screen s;
  AddChars(s.view, 3);
  s.Frames(2);
  for (int i = 0; i < 5; ++i) s.Press(ImGuiKey_DownArrow);
  EXPECT_EQ(s.screen.selected, 2);
  for (int i = 0; i < 5; ++i) s.Press(ImGuiKey_UpArrow);
  EXPECT_EQ(s.screen.selected, 0);
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Enter);
  EXPECT_EQ(s.got.enter, 1);

  // A row click selects, a double click enters; the selection survives a shorter list.
  std::vector<ImGuiHarness::Item> rows = s.h.Find("##row");
  ASSERT_EQ(rows.size(), 3u);
  s.h.Click(rows[2].Centre().x, rows[2].Centre().y, s.Fn());
  EXPECT_EQ(s.screen.selected, 2);
  s.got = {};
  s.h.Click(rows[0].Centre().x, rows[0].Centre().y, s.Fn(), 2);
  EXPECT_EQ(s.got.enter, 0);
  s.screen.selected = 7;
  s.Frames(1);
  EXPECT_EQ(s.screen.selected, 2);
}

TEST(LoginScreen, EmptyListHasNothingToEnter) {
  Screen s;
  AddChars(s.view, 0);
  s.Frames(2);
  s.Press(ImGuiKey_Enter);
  ASSERT_TRUE(s.Click("ENTER WORLD"));
  EXPECT_EQ(s.got.enter, -1);
}

bool HasColour(const ImGuiHarness& h, const ImVec4& c) {
  const ImU32 want = ImGui::ColorConvertFloat4ToU32(c);
  for (const ImDrawList* l : h.Data()->CmdLists)
    for (const ImDrawVert& v : l->VtxBuffer)
      if (v.col == want) return true;
  return false;
}

TEST(LoginScreen, ProbeTextColours) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"Server OK: login redirect to 10.1.2.3:10001", true},
      {"Connected, but no reply from the server", false},
      {"server ok", false},
      {"login redirect", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Screen s;
    s.view.probeText = c.text;
    s.Frames(30);
    EXPECT_EQ(HasColour(s.h, ui::kOk), c.ok);
    EXPECT_TRUE(HasColour(s.h, ui::kMuted));
  }
}

TEST(LoginScreen, TitleShrinksToNoLessThanFortyPercent) {
  // A low window: the panel keeps 70 s of room plus its height, the title gives way down to 0.4.
  Screen s(1280, 300);
  s.Frames(30);
  ASSERT_GT(s.screen.panelH, 0);
  float titleY = 0;
  s.h.Frame([&] { titleY = ui::Title(ImGui::GetBackgroundDrawList(), 1280, 300, 0, 1, 0.4f, false); });
  EXPECT_NEAR(s.Panel().y, titleY + 18, 1.0f);

  // A tall window keeps the full title.
  Screen t(1280, 1000);
  t.Frames(30);
  float full = 0;
  t.h.Frame([&] { full = ui::Title(ImGui::GetBackgroundDrawList(), 1280, 1000, 0, 1, 1, false); });
  const float ph = t.screen.panelH;
  EXPECT_NEAR(t.Panel().y, std::max(full + 18, std::min(1000 - ph - 52, std::max(0.4f * 1000, full + 28))), 1.0f);
}

TEST(LoginScreen, TitleMeasuresWithoutDrawing) {
  Screen s;
  s.Frames(1);
  float off = 0, on = 0;
  int before = 0, after = 0, drawn = 0;
  s.h.Frame([&] {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    before = dl->VtxBuffer.Size;
    off = ui::Title(dl, 1280, 800, 3.5, 1, 1, false);
    after = dl->VtxBuffer.Size;
    on = ui::Title(dl, 1280, 800, 3.5, 1, 1, true);
    drawn = dl->VtxBuffer.Size;
  });
  EXPECT_EQ(before, after);
  EXPECT_GT(drawn, after);
  EXPECT_FLOAT_EQ(off, on);
  EXPECT_FLOAT_EQ(ui::TitleSize(1280, 400, 1), 54);
  EXPECT_FLOAT_EQ(ui::TitleSize(400, 400, 1), 44);
  EXPECT_FLOAT_EQ(ui::TitleSize(3000, 2000, 1), 150);
}

TEST(LoginScreen, TitleBlockEndsBelowTheRingPlusTheSmallFont) {
  std::string root = loginfiles::Folder("data");
  loginfiles::DataFonts(root);
  ImGuiHarness h;
  ui::LoginScreen::AddFonts(h.Io(), root, 1);
  ASSERT_NE(ui::gSmall, nullptr);
  float with = 0, without = 0;
  h.Frame([&] {
    with = ui::Title(ImGui::GetBackgroundDrawList(), 1280, 800, 0, 1, 1, false);
    ImFont* keep = ui::gSmall;
    ui::gSmall = nullptr;
    without = ui::Title(ImGui::GetBackgroundDrawList(), 1280, 800, 0, 1, 1, false);
    ui::gSmall = keep;
  });
  EXPECT_NEAR(with - without, 1.05f * 14, 1e-3);
}

// ---------------------------------------------------------------------------------------------------------------
// Fonts

TEST(LoginFonts, DataFontsAtTheirSizes) {
  std::string root = loginfiles::Folder("data");
  loginfiles::DataFonts(root);
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    ImGuiHarness h;
    h.Io().Fonts->AddFontDefault();
    ui::LoginScreen::AddFonts(h.Io(), root, scale);
    ASSERT_NE(ui::gTitle, nullptr);
    ASSERT_NE(ui::gHead, nullptr);
    ASSERT_NE(ui::gBody, nullptr);
    ASSERT_NE(ui::gSmall, nullptr);
    EXPECT_NE(ui::gBody, ui::gSmall) << "a second instance of the same file";
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gTitle), scale == 1 ? 120 : 220);
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gHead), 24 * scale);
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gBody), 19 * scale);
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gSmall), 14 * scale);
    EXPECT_EQ(ui::LoginScreen::HudFont(), ui::gHead);
    ASSERT_NE(ui::gSegoe, nullptr);
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gSegoe), 22 * scale);
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gSegoeB), 30 * scale);
    EXPECT_FLOAT_EQ(ui::FontPx(ui::gCrawl), 72) << "the crawl font is not scaled";
    EXPECT_EQ(ui::LoginScreen::KitFont(true), ui::gSegoeB);
    EXPECT_EQ(ui::LoginScreen::KitFont(false), ui::gSegoe);
    // Atlas order: the default font, then the system fonts, then the data fonts.
    ImFontAtlas* atlas = h.Io().Fonts;
    ASSERT_EQ(atlas->Fonts.Size, 8);
    EXPECT_EQ(atlas->Fonts[1], ui::gSegoe);
    EXPECT_EQ(atlas->Fonts[3], ui::gCrawl);
    EXPECT_EQ(atlas->Fonts[4], ui::gTitle);
    EXPECT_EQ(atlas->Fonts[7], ui::gSmall);
  }
}

TEST(LoginFonts, MissingAndBrokenFontsLeaveNullHandles) {
  std::string root = loginfiles::Folder("data");
  loginfiles::DataFonts(root);
  // A cut copy opens but cannot be parsed; a text file is no font at all.
  loginfiles::Copy(loginfiles::kBold, root + "fonts/Rajdhani-Bold.ttf", 20000);
  test::WriteFile(root + "fonts/Antonio-Bold.ttf", "not a font\n");
  std::string empty = loginfiles::Folder("sys");
  loginfiles::Copy(loginfiles::kRegular, empty + "DejaVuSans.ttf", 400);
  const std::string keep = plat::g_fontDir;
  plat::g_fontDir = empty;
  {
    ImGuiHarness h;
    h.Io().Fonts->AddFontDefault();
    ui::LoginScreen::AddFonts(h.Io(), root, 1);
    EXPECT_EQ(ui::gSegoe, nullptr) << "cut system font";
    EXPECT_EQ(ui::gSegoeB, nullptr) << "absent system font";
    EXPECT_EQ(ui::gCrawl, nullptr);
    EXPECT_EQ(ui::gTitle, nullptr);
    EXPECT_EQ(ui::gHead, nullptr);
    EXPECT_EQ(ui::LoginScreen::HudFont(), nullptr);
    EXPECT_NE(ui::gBody, nullptr) << "the good font still loads";
    EXPECT_NE(ui::gSmall, nullptr);
    // The atlas builds and the panel and the wizard painters draw with what is there.
    ui::LoginScreen screen;
    ui::LoginView view;
    char a[64] = "pilot", b[128] = "x", c[64] = "";
    h.Frames(3, [&] {
      screen.Draw(view, b, sizeof b, a, sizeof a, c, sizeof c, nullptr, 1, 1);
      ui::LoginScreen::KitTxt(ImGui::GetForegroundDrawList(), true, 12, 10, 10, 0xFFFFFFFF, "kit", 0, 0);
    });
    EXPECT_GT(h.Vertices(), 1000);
  }
  {
    // Nothing at all: the default font only.
    ImGuiHarness h;
    ui::LoginScreen::AddFonts(h.Io(), "/nonexistent/", 1);
    EXPECT_EQ(ui::gSmall, nullptr);
    EXPECT_EQ(ui::gBody, nullptr);
    EXPECT_EQ(ui::gSegoe, nullptr);
    EXPECT_EQ(ui::LoginScreen::KitFont(true), nullptr);
    ui::LoginScreen screen;
    ui::LoginView view;
    AddChars(view, 2);
    char a[64] = "pilot", b[128] = "x", c[64] = "";
    h.Frames(3, [&] { screen.Draw(view, b, sizeof b, a, sizeof a, c, sizeof c, nullptr, 1, 1); });
    EXPECT_GT(h.Vertices(), 1000);
  }
  plat::g_fontDir = keep;
}

TEST(LoginFonts, AFifoOrATooBigFileInAFontsPlaceIsLeftOutAtOnce) {
  std::string root = loginfiles::Folder("data");
  loginfiles::DataFonts(root);
  const std::string fifo = root + "fonts/Rajdhani-SemiBold.ttf";
  ASSERT_TRUE(test::MakeFifo(fifo));
  ASSERT_TRUE(test::MakeOversizedFont(loginfiles::kBold, root + "fonts/Rajdhani-Bold.ttf"));
  ImGuiHarness h;
  h.Io().Fonts->AddFontDefault();
  EXPECT_TRUE(test::ReturnsWithoutWaiting([&] { ui::LoginScreen::AddFonts(h.Io(), root, 1); }, {fifo}));
  EXPECT_EQ(ui::gBody, nullptr);
  EXPECT_EQ(ui::gSmall, nullptr);
  EXPECT_EQ(ui::gHead, nullptr) << "too big";
  EXPECT_NE(ui::gTitle, nullptr) << "the sound font beside them loads";
  h.Frames(2, [] { ImGui::TextUnformatted("atlas"); });
  EXPECT_GT(h.Vertices(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

TEST(LoginScreen, InitPicksThePictures) {
  test::FakeDevice dev;
  test::Install use(&dev);
  {
    ui::LoginScreen s;
    EXPECT_FALSE(s.Init(loginfiles::Folder("none")));
    EXPECT_FALSE(s.classic);
    EXPECT_EQ(s.bgTex, 0u);
    EXPECT_EQ(dev.Count("CreateTexture"), 0);
  }
  {
    std::string root = loginfiles::Folder("galaxy");
    ASSERT_TRUE(loginfiles::WriteJpg(root + "textures/login_galaxy.jpg", 40, 20, 200, 40, 40));
    ui::LoginScreen s;
    EXPECT_TRUE(s.Init(root));
    EXPECT_FALSE(s.classic);
    EXPECT_EQ(s.dir, root + "login/");
    ASSERT_NE(s.bgTex, 0u);
    EXPECT_EQ(s.bgW, 40);
    EXPECT_EQ(s.bgH, 20);
    const test::FakeDevice::Texture* t = dev.TextureOf(s.bgTex);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->desc.format, rhi::kFmtRGBA8);
    EXPECT_EQ(t->desc.minLinear, 1);
    EXPECT_EQ(t->desc.magLinear, 1);
    EXPECT_EQ(t->desc.mip, 0);
    EXPECT_EQ(t->desc.wrap, 1);
    EXPECT_EQ(t->desc.align, 1);
    EXPECT_EQ(t->mipsGenerated, 0);
    ASSERT_EQ(t->levels.at(0).size(), 40u * 20 * 4);
    EXPECT_GT(t->levels.at(0)[0], 150);  // red
    EXPECT_LT(t->levels.at(0)[2], 90);
  }
  {
    std::string root = loginfiles::Folder("classic");
    for (int n = 1; n <= 8; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "login/login_bg_%02d.jpg", n);
      ASSERT_TRUE(loginfiles::WriteJpg(root + name, 16, 12, 10, 10, 200));
    }
    ASSERT_TRUE(loginfiles::WriteJpg(root + "login/select.jpg", 24, 12, 10, 200, 10));
    ASSERT_TRUE(loginfiles::WriteJpg(root + "textures/login_galaxy.jpg", 40, 20, 200, 40, 40));
    const int before = dev.Count("CreateTexture");
    ui::LoginScreen s;
    EXPECT_TRUE(s.Init(root));
    EXPECT_TRUE(s.classic);
    EXPECT_EQ(s.bgW, 16) << "a classic background, not the galaxy";
    EXPECT_NE(s.selectTex, 0u);
    EXPECT_EQ(s.selectW, 24);
    EXPECT_EQ(s.loadingTex, 0u) << "no loading.png";
    EXPECT_EQ(dev.Count("CreateTexture") - before, 2);

    // With no story loaded the classic box is drawn at once, over the classic picture.
    ImGuiHarness h;
    ui::LoginScreen::AddFonts(h.Io(), root, 1);
    ui::LoginView view;
    char a[64] = "pilot", b[128] = "x", c[64] = "";
    ui::LoginAction act;
    h.Frames(2, [&] { act = s.Draw(view, b, sizeof b, a, sizeof a, c, sizeof c, nullptr, 1, 1); });
    EXPECT_NE(WindowNamed("##ovwlogin"), nullptr);
    EXPECT_NE(dev.Last("NativeTexture"), nullptr);
    EXPECT_EQ(dev.Last("NativeTexture")->args[0], s.bgTex);
  }
}

TEST(LoginScreen, KitBackUsesTheRegisteredScreen) {
  test::FakeDevice dev;
  test::Install use(&dev);
  ImGuiHarness h;
  ui::LoginScreen::AddFonts(h.Io(), "/nonexistent/", 1);
  ui::LoginScreen s;
  s.bgTex = 5;
  s.bgW = s.bgH = 10;
  auto colours = [&] {
    h.Frame([] { ui::LoginScreen::KitBack(ImGui::GetBackgroundDrawList(), 640, 400); });
    return h.Data()->CmdLists[0]->VtxBuffer[0].col;
  };
  ui::gLogin = nullptr;
  EXPECT_EQ(colours(), 0xFF0E0704u);
  EXPECT_EQ(dev.Count("NativeTexture"), 0);
  ui::gLogin = &s;
  colours();
  ASSERT_NE(dev.Last("NativeTexture"), nullptr);
  EXPECT_EQ(dev.Last("NativeTexture")->args[0], 5);
  s.selectTex = 9;
  s.selectW = s.selectH = 10;
  colours();
  EXPECT_EQ(dev.Last("NativeTexture")->args[0], 9);
  ui::gLogin = nullptr;
}

}  // namespace
