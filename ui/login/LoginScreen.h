#pragma once
// The login front end: sign-in form, busy view and character list over the animated backdrop and title, with the
// fonts and painters the login screens and the wizard share. A pure view: the shell fills a LoginView every frame
// and carries out the returned LoginAction.
#include <cstdint>
#include <string>
#include <vector>

struct ImGuiIO;
struct ImFont;
struct ImDrawList;
struct ImVec2;

namespace ui {

struct LoginView {
  struct Char {
    std::uint32_t id = 0;
    std::string first, last, third;
    bool hasMeta = false;
    int race = -1, sex = -1;
    std::string faction, rank, homeworld;
    std::uint32_t lastPlayed = 0;
  };
  int mode = 0;  // 0 sign-in, 1 busy, 2 character list
  std::string status;
  bool error = false;
  std::vector<Char> chars;
  bool probeRunning = false;
  std::string probeText;
  std::string version;
  std::string gpu;
  float fps = 0;
  std::string busyCaption;  // "Cancel" or "Leave game"
  bool entering = false;
};

struct LoginAction {
  bool login = false, test = false, cancel = false, logOut = false, create = false, quit = false, settings = false;
  int deleteId = 0;  // character to delete (0 none)
  int enter = -1;    // index of the character to enter (-1 none)
};

class LoginScreen {
 public:
  // Loads the login pictures below dataDir (ending in "/"); false when no background was loaded.
  bool Init(const std::string& dataDir);
  // Adds the login and HUD fonts after the interface font, before the atlas is built.
  static void AddFonts(ImGuiIO& io, const std::string& dataDir, float scale);
  // The HUD font, or null when it is missing.
  static ImFont* HudFont();
  // The wizard's fonts; may be null.
  static ImFont* KitFont(bool bold);
  // The wizard's text painter (ui::Txt).
  static void KitTxt(ImDrawList* dl, bool bold, float size, float x, float y, unsigned col, const std::string& text,
                     int align, float spacing);
  // The wizard's full-screen background.
  static void KitBack(ImDrawList* dl, float W, float H);
  // Reads the story crawl's text below dataDir; the crawl's clock starts at the first classic frame.
  static void BeginStory(const std::string& dataDir);
  // True once the crawl has started (for the rest of the run), with its age and skip time (negative: not skipped).
  static bool Story(double* since, double* skip);
  LoginAction Draw(const LoginView& view, char* server, int serverSize, char* account, int accountSize, char* password,
                   int passwordSize, bool* remember, float scale, double t);
  // The classic layout's frame (Draw hands every frame to it when `classic` is set) and its character select.
  LoginAction DrawClassic(const LoginView& view, char* server, int serverSize, char* account, int accountSize,
                          char* password, int passwordSize, bool* remember, float scale, double t);
  LoginAction DrawSelect(const LoginView& view, double time);

  bool classic = false;
  std::string dir;  // the data folder's "login/"
  std::uint32_t selectTex = 0;
  int selectW = 0, selectH = 0;
  float heroSpin = 0;
  std::uint32_t bgTex = 0;
  int bgW = 0, bgH = 0;
  std::uint32_t loadingTex = 0;
  int loadingW = 0, loadingH = 0;
  int selected = 0;
  bool focusPending = true;
  float fade = 0;
  float panelH = 0;
  int lastMode = 0;
};

// The login screen that the classic character select registered (null until then); KitBack draws its pictures.
extern LoginScreen* gLogin;

// Text with alignment (0 left, 1 centred, 2 right) and letter spacing between code points; the wizard's fonts,
// else the current font, at 1.25 x size pixels.
void Txt(ImDrawList* dl, bool bold, float size, float x, float y, unsigned col, const std::string& text, int align,
         float spacing);
// A picture cover-fit over (0, 0) to (W, H), on black.
void Cover(ImDrawList* dl, unsigned tex, int texW, int texH, float W, float H);
// The classic bevelled button with its lamp; u is the layout unit. True when clicked and enabled.
bool MetalButton(const char* label, ImVec2 p0, ImVec2 p1, unsigned textCol, float u, bool enabled);
// Colour of a faction by its name, 0xRRGGBB.
unsigned FacColour(std::string name);
// The plain starfield: a nebula band and 900 drifting, shimmering stars.
void DrawStarfield(ImDrawList* dl, float W, float H, double t);

}  // namespace ui
