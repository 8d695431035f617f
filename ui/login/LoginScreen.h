#pragma once
// The login front end: sign-in form, busy view and character list.
//
// This first form draws a plain panel: it shows the session's status text,
// edits the server address, account and password, starts a login and lists
// the characters. The pictures, fonts and story crawl come later: Init
// reports that no background was loaded and no crawl runs.
#include <cstdint>
#include <string>
#include <vector>

struct ImGuiIO;
struct ImFont;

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
  // Loads the login backgrounds and pictures; false when no background was loaded.
  bool Init(const std::string& dataDir);
  // Adds the login and HUD fonts after the interface font.
  static void AddFonts(ImGuiIO& io, const std::string& dataDir, float scale);
  // The HUD font, or null when it is missing.
  static ImFont* HudFont();
  // Starts the story crawl when its text exists under dataDir.
  void BeginStory(const std::string& dataDir);
  // True while the crawl runs, with its age and skip time (negative: not skipped).
  bool Story(double* since, double* skip) const;
  LoginAction Draw(const LoginView& view, char* server, int serverSize, char* account, int accountSize, char* password,
                   int passwordSize, bool* remember, float scale, double t);
};

}  // namespace ui
