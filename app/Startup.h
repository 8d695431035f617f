#pragma once
// Start-up rules of the program that need no window: the base folder, the
// display scale, the window size and the small text files beside the program.
#include <string>

namespace render {
struct PostFXSettings;
struct WorldGfx;
}  // namespace render

namespace app {

// The folder every path is relative to: base itself when base + "data/maps"
// exists, else base + "../newclient/" when that one holds "data/maps".
std::string ChooseBase(const std::string& base);

// The interface scale: the display's content scale (1 when not above 0),
// limited by a "--size" height of 1 or more to max(height / 800, 0.75).
float DisplayScale(float contentScale, int sizeHeight);

// Window size in pixels: the "--size" value when not 0, else 1280 x 800 times the scale.
int WindowWidth(int sizeWidth, float scale);
int WindowHeight(int sizeHeight, float scale);

// First line of "server_ip.txt" without trailing blanks and carriage
// returns, at most 127 characters; "127.0.0.1" when missing or empty.
std::string ReadServerIp(const std::string& path);

// Writes the address and one "\n" to path; false when the file did not open.
bool SaveServerIp(const std::string& base, const std::string& address);

// First line of "last_account.txt" (at most 63 characters), "" when missing.
std::string ReadLastAccount(const std::string& path);

// The automatic-login file: account:password, character index, quit time.
struct AutoLogin {
  bool found = false;     // the file held a non-empty first line
  bool refused = false;   // the file is readable by other users and was not read
  std::string text;       // first line: account, ":" and password
  int index = 0;          // second line (0 when empty or missing)
  double quitAfter = 60;  // third line in seconds (60 when empty or missing; 0 = never)
};
AutoLogin ReadAutoLogin(const std::string& path);

// Splits an automatic-login text into account and password, each cut to 63
// bytes; without ":" the account is the first 60 characters and no password.
void SplitAutoText(const std::string& text, std::string& account, std::string& password);

// "data/graphics.txt": "%63s %f" pairs until one fails; values are clamped
// to the ranges the settings offer. False when the file did not open.
bool ReadGraphics(const std::string& path, render::PostFXSettings& fx, render::WorldGfx& gfx);

// "data/planetgen.txt": "%u %f", the planet seed and the sea level. True when at least the seed was read.
struct PlanetLook {
  unsigned seed = 1;
  float sea = 0.52f;
};
bool ReadPlanetGen(const std::string& path, PlanetLook& look);

// Rewrites base + "last_account.txt": the account and one "\n" when remember is set, else empty.
void SaveLastAccount(const std::string& base, const char* account, bool remember);

}  // namespace app
