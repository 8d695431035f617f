/*
 * Works out the start-up folder and window size, and reads and writes the small text files kept
 * beside the program. The readers put up with a missing file: they return a default, an empty
 * result or false, and leave the caller's structures untouched. Lines are cut to a fixed length
 * and stripped of line ends before use. Paths are joined by plain concatenation, so a base that is
 * not empty must end with a separator.
 */
#include "app/Startup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "render/base/PostFX.h"
#include "render/world/WorldView.h"

namespace app {

namespace {

// Uses the error code form, so a path that cannot be examined counts as absent instead of
// throwing.
bool Exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

// The next line of a stream; false (and "") when there is none.
bool NextLine(std::istream& in, std::string& line) {
  line.clear();
  return static_cast<bool>(std::getline(in, line));
}

// When nothing but the given characters is left, find_last_not_of returns npos and the whole
// string is erased.
void TrimEnd(std::string& s, const char* chars) {
  std::size_t end = s.find_last_not_of(chars);
  s.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

// Falls back to the given base when neither folder has maps, so the caller gets a usable prefix
// but no promise that the data exists.
std::string ChooseBase(const std::string& base) {
  if (Exists(base + "data/maps")) return base;
  if (Exists(base + "../newclient/data/maps")) return base + "../newclient/";
  return base;
}

// The height limits the scale, but not below 0.75: a content scale of 2 at height 1080 gives 1.35,
// and at height 500 gives 0.75. A height below 1 sets no limit.
float DisplayScale(float contentScale, int sizeHeight) {
  float s = contentScale > 0 ? contentScale : 1.0f;
  if (sizeHeight >= 1) s = std::min(s, std::max(static_cast<float>(sizeHeight) / 800.0f, 0.75f));
  return s;
}

// A size of 0 means not chosen: at scale 1.5 the window becomes 1920 by 1200.
int WindowWidth(int sizeWidth, float scale) { return sizeWidth != 0 ? sizeWidth : static_cast<int>(1280 * scale); }

int WindowHeight(int sizeHeight, float scale) { return sizeHeight != 0 ? sizeHeight : static_cast<int>(800 * scale); }

std::string ReadServerIp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (in) NextLine(in, line);
  TrimEnd(line, " \t\r\n");
  // 127 characters and the terminating null fill the shell's server buffer of 128.
  if (line.size() > 127) line.resize(127);
  return line.empty() ? "127.0.0.1" : line;
}

bool SaveServerIp(const std::string& base, const std::string& address) {
  std::FILE* f = std::fopen((base + "server_ip.txt").c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "%s\n", address.c_str());
  // Buffered text may reach the disk only on closing, so a failed close counts as a failed save.
  return std::fclose(f) == 0;
}

std::string ReadLastAccount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in) return line;
  NextLine(in, line);
  // Leaves room for the null in the shell's account buffer of 64.
  if (line.size() > 63) line.resize(63);
  TrimEnd(line, "\r\n");
  return line;
}

// Reads the login text, the character index and the seconds until quitting from the first three
// lines. Both found and refused stay false when the file is absent or its first line is empty.
AutoLogin ReadAutoLogin(const std::string& path) {
  AutoLogin a;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return a;
  // The file holds a password: like a private key, only its owner may read it.
  if (st.st_mode & (S_IRGRP | S_IROTH)) {
    // Set apart from found, so the caller can tell a refused file from a missing one. Mode 0640 is
    // refused, 0600 is read.
    a.refused = true;
    core::Log("Autologin: %s is readable by other users - not used (chmod 600 it)", path.c_str());
    return a;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return a;
  std::string l1, l2, l3;
  NextLine(in, l1);
  NextLine(in, l2);
  NextLine(in, l3);
  if (l1.size() > 199) l1.resize(199);
  if (l2.size() > 31) l2.resize(31);
  if (l3.size() > 31) l3.resize(31);
  TrimEnd(l1, "\r\n");
  TrimEnd(l2, "\r\n");
  TrimEnd(l3, "\r\n");
  a.text = l1;
  if (l1.empty()) return a;
  a.found = true;
  // An absent or empty line gives index 0 and, below, 60 seconds. Text that is not a number reads
  // as 0 in both.
  a.index = l2.empty() ? 0 : std::atoi(l2.c_str());
  a.quitAfter = l3.empty() ? 60 : std::atof(l3.c_str());
  return a;
}

// Splits at the first colon, so the password may contain more of them: "pilot:a:b" gives "pilot"
// and "a:b". Without a colon the whole text, up to 60 characters, is the account.
void SplitAutoText(const std::string& text, std::string& account, std::string& password) {
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    account = text.substr(0, 60);
    password.clear();
  } else {
    account = text.substr(0, std::min<std::size_t>(colon, 63));
    password = text.substr(colon + 1, 63);
  }
}

bool ReadGraphics(const std::string& path, render::PostFXSettings& fx, render::WorldGfx& gfx) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char key[64];
  float v = 0;
  // NaN fails both comparisons and takes the low end.
  auto clamp = [](float x, float lo, float hi) { return x >= lo ? (x <= hi ? x : hi) : lo; };
  // Stops at the first pair that does not parse and keeps the values set so far. Unknown keys are
  // skipped, and settings the file does not name keep their old values. A negative hour becomes
  // -1, while 30 is cut to 24.
  while (std::fscanf(f, "%63s %f", key, &v) == 2) {
    std::string k = key;
    if (k == "ssao")
      fx.ssao = v != 0;
    else if (k == "shafts")
      fx.shafts = v != 0;
    else if (k == "shadows")
      gfx.shadows = v != 0;
    else if (k == "grass")
      gfx.grass = v != 0;
    else if (k == "water")
      gfx.sea = v != 0;
    else if (k == "shadowsize")
      gfx.shadowSize = static_cast<int>(clamp(v, 1024, 4096));
    else if (k == "treedist")
      gfx.treeDist = clamp(v, 50, 200);
    else if (k == "hour")
      gfx.hour = v < 0 ? -1 : clamp(v, 0, 24);
  }
  std::fclose(f);
  core::Log("graphics.txt: shadows %d, grass %d, water %d, ssao %d, shafts %d, shadow size %d, tree distance %.0f",
            gfx.shadows, gfx.grass, gfx.sea, fx.ssao, fx.shafts, gfx.shadowSize, gfx.treeDist);
  return true;
}

bool ReadPlanetGen(const std::string& path, PlanetLook& look) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  unsigned seed = 1;
  float sea = 0.52f;
  // The seed alone is enough; the sea level then stays at 0.52. If the seed cannot be read, look
  // is not changed.
  const bool ok = std::fscanf(f, "%u %f", &seed, &sea) >= 1;
  if (ok) {
    look.seed = seed;
    look.sea = sea;
  }
  std::fclose(f);
  return ok;
}

void SaveLastAccount(const std::string& base, const char* account, bool remember) {
  // Opening for writing empties the file, so with remember false the old account name is removed.
  if (std::FILE* f = std::fopen((base + "last_account.txt").c_str(), "w")) {
    if (remember) std::fprintf(f, "%s\n", account);
    std::fclose(f);
  }
}

}  // namespace app
