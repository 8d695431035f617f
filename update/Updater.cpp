/*
 * Brings the files of a folder in line with a signed list fetched over HTTP, and can start the
 * program again afterwards. Start prepares everything on the caller's thread and then hands over
 * to a worker in Run, which checks the signature file, the list, the local files and the downloads
 * in that order and records the outcome in a state file. Progress leaves the worker through
 * `state`, the byte counters and the status text, which Say writes under the mutex. `state` goes
 * from 1 (checking) to 2 (downloading) when files are needed, and ends at 3 (nothing replaced), 4
 * (files replaced) or 5 (refused or failed).
 */
#include "update/Updater.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "core/Json.h"
#include "core/Log.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "update/Checks.h"
#include "update/Run.h"

extern char** environ;

#ifndef OVRN_UPDATE_KEYS
#define OVRN_UPDATE_KEYS ""
#endif

namespace core {

namespace {

using Clock = std::chrono::steady_clock;

// The trusted signing keys, a build setting: up to two keys of 64 lower-case hexadecimal digits, separated
// by ",".
constexpr char kBuiltInKeys[] = OVRN_UPDATE_KEYS;
#ifdef OVRN_TEST_SETTINGS
// The tests' own key (its seed lives in the tests); only test builds trust it.
constexpr char kTestKey[] = "edb4e73cc689cb0dc71e83fde63c6cd608ea12640550a1cd2e434a9212872cf5";
constexpr auto kSigTime = std::chrono::seconds(4);
constexpr auto kListTime = std::chrono::seconds(8);
#else
constexpr auto kSigTime = std::chrono::seconds(60);
constexpr auto kListTime = std::chrono::seconds(300);
#endif
constexpr std::uint64_t kSigMax = 64 * 1024;
constexpr std::uint64_t kListMax = 16 * 1024 * 1024;
constexpr int kTries = 6;
constexpr char kStateFile[] = "update64_state.txt";
constexpr char kRestartMark[] = "OVRN_UPDATE_RESTART";

std::vector<std::string> TrustedKeys() {
  std::vector<std::string> keys = KeysFrom(kBuiltInKeys);
#ifdef OVRN_TEST_SETTINGS
  keys.push_back(kTestKey);
#endif
  return keys;
}

// The first half of a file record: 1200 bytes with a time of 5 give "1200:5". A file whose size or
// time has changed no longer matches its record and is looked at afresh.
std::string Prefix(const plat::FileInfo& fi) { return std::to_string(fi.size) + ":" + std::to_string(fi.mtimeNs); }

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// RFC 8032 section 7.1, TEST 1 (empty message) and TEST 2 (the one byte 0x72).
constexpr char kTest1Key[] = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr char kTest1Sig[] =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b";
constexpr char kTest2Key[] = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr char kTest2Sig[] =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
    "b00d291612bb0c00";

}  // namespace

// Returns false, with no worker started, when there is no usable address file or OVRN_NOUPDATE is
// set. The thread is created last because Run reads `folder` and `base`, and because CleanOld must
// not meet the worker's own temporary files.
bool Updater::Start(const std::string& dir) {
  plat::HttpStartup();  // on the main thread, before any worker fetches
  std::string address;
  {
    std::ifstream in(U8(dir + "update64.txt"), std::ios::binary);
    if (!in || !ReadBase(in, &address)) return false;
  }
  if (std::getenv("OVRN_NOUPDATE")) return false;
  // Before anything is replaced: afterwards the running image is the old, deleted file.
  exe_ = plat::SelfExe();
  args_ = plat::SelfArgs();
  CleanOld(dir);
  folder = dir;
  base = address;
  state = 1;
  Say("Checking for updates...");
  worker_ = std::thread(&Updater::Run, this);
  return true;
}

// Does nothing when no worker was started or it has been joined already.
void Updater::Join() {
  if (worker_.joinable()) worker_.join();
}

bool Updater::Relaunch() {
  if (exe_.empty()) return false;
  // The new program keeps this one's log: the mark goes into its own environment only, as writing this one's
  // would race with other threads reading it.
  const std::string mark = std::string(kRestartMark) + "=";
  // An inherited mark is left out before the new one is added, so the child sees exactly one.
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, mark.c_str(), mark.size()) != 0) env.emplace_back(*e);
  env.push_back(mark + "1");
  return plat::Spawn(exe_, args_.empty() ? std::vector<std::string>{exe_} : args_, env);
}

bool Updater::TakeRestartMark() {
  const bool marked = std::getenv(kRestartMark) != nullptr;
  // Removed once read, so that later child processes do not inherit it and a second call returns
  // false.
  unsetenv(kRestartMark);
  return marked;
}

// Clears up after earlier runs: leftover downloads are deleted, and a file set aside is either
// deleted or put back. Paths are collected first and acted on afterwards, since changing a
// directory while iterating over it may or may not show up in the iteration.
void Updater::CleanOld(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> found;
  fs::recursive_directory_iterator it(dir.empty() ? fs::path(".") : U8(dir), fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& e = *it;
    std::error_code sec;
    // symlink_status does not follow links, so a symbolic link is skipped whatever it points to.
    if (!fs::is_regular_file(e.symlink_status(sec))) continue;
    const std::string name = e.path().filename().string();
    if (name.find("upd64") == std::string::npos) continue;
    if (EndsWith(name, ".old") || EndsWith(name, ".dl")) found.push_back(e.path());
  }
  for (const fs::path& p : found) {
    const std::string s = p.string();
    if (EndsWith(s, ".upd64.old")) {
      // The only copy when its file is missing: put it back.
      const std::string target = s.substr(0, s.size() - 10);
      std::error_code lec;
      const fs::file_status t = fs::symlink_status(target, lec);
      if (t.type() == fs::file_type::not_found) {
        plat::Move(s, target);
        // Skips the removal below even if the move failed, so the only copy stays for the next
        // start.
        continue;
      }
    }
    plat::RemoveFile(s);
  }
}

void Updater::Say(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  status = text;
}

void Updater::Pause(double seconds) {
#ifdef OVRN_TEST_SETTINGS
  if (testSleep) {
    testSleep(seconds);
    return;
  }
#endif
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string Updater::FileDigest(const std::string& path) {
#ifdef OVRN_TEST_SETTINGS
  ++testHashes;
#endif
  return FileSha256(path);
}

void Updater::Run() {
  struct Need {
    std::string path, sha;
    double size = 0;
  };
  const std::string root = base + "/update64/files/";

  std::string sigText;
  plat::GetLimits sigLimits;
  sigLimits.maxBytes = kSigMax;
  sigLimits.deadline = Clock::now() + kSigTime;
  const int got = plat::Get(root + "update/OVW_SIGNED_INDEX.sig", &sigText, nullptr, nullptr, sigLimits);
  if (got != 200) {
    Log("UPDATE: no answer from %s (HTTP %d) - playing with the files you have", base.c_str(), got);
    Say("");
    state = 3;
    return;
  }
  net::Json sig;
  if (!net::Json::Parse(sigText, sig) || sig["alg"].type != 3 || sig["alg"].str() != "ed25519") {
    Log("UPDATE: bad signature file");
    Say("Update check failed (bad signature file).");
    state = 5;
    return;
  }

  StoredState stored;
  {
    std::ifstream in(U8(folder + kStateFile), std::ios::binary);
    if (in) stored = ReadState(in);
  }
  const std::string listedSha = sig["sha256"].str();
  if (listedSha == stored.index) {
    Log("UPDATE: up to date (%s)", stored.index.substr(0, 12).c_str());
    Say("");
    state = 3;
    return;
  }

  std::string list;
  plat::GetLimits listLimits;
  listLimits.maxBytes = kListMax;
  listLimits.deadline = Clock::now() + kListTime;
  const int gotList = plat::Get(root + "update/OVW_SIGNED_INDEX.json", &list, nullptr, nullptr, listLimits);
  if (gotList != 200) {
    Log("UPDATE: index download failed (HTTP %d)", gotList);
    Say("");
    state = 3;
    return;
  }

  const std::string digest = Hex(Hash("SHA256", list.data(), list.size()));
  const std::string key = sig["key"].str();
  bool known = false;
  for (const std::string& k : TrustedKeys()) known = known || key == k;
  const Digest keyBytes = Unhex(key), sigBytes = Unhex(sig["sig"].str());
  // The order matters: the two length tests come before Ed25519Verify, which reads 32 and 64 bytes
  // without checking. The size test on `digest` rules out a failed hash, which would give an empty
  // text.
  const bool trusted =
      known && digest.size() == 64 && listedSha == digest && keyBytes.size() == 32 && sigBytes.size() == 64 &&
      Ed25519Verify(keyBytes.data(), reinterpret_cast<const unsigned char*>(list.data()), list.size(), sigBytes.data());
  if (!trusted) {
    Log("UPDATE: REFUSED - the file list is not signed with a known key (sha %s)", digest.c_str());
    Say("Update refused: the file list is not signed by the game's key.");
    state = 5;
    return;
  }

  net::Json doc;
  if (!net::Json::Parse(list, doc) || doc["files"].type != 5) {
    Say("Update check failed (bad file list).");
    state = 5;
    return;
  }
  const std::string signedUtc = OneLine(doc["signed_utc"].str());
  // The times are compared as text, so the order holds for a fixed-width form with the largest
  // unit first. An equal time passes, and so does any time when none is stored yet.
  if (!stored.signedUtc.empty() && signedUtc < stored.signedUtc) {
    Log("UPDATE: REFUSED - file list signed %s is older than the one in use (%s)", signedUtc.c_str(),
        stored.signedUtc.c_str());
    Say("");
    state = 5;
    return;
  }

  Say("Checking your game files...");
  const net::Json& files = doc["files"];
  std::map<std::string, std::string> fresh;
  std::vector<Need> needs;
  double total = 0;
  for (const auto& [path, value] : files.members) {
    Need n;
    if (!SafeRel(path) || !ReadEntry(value, &n.size, &n.sha)) {
      Log("UPDATE: skipped a bad entry");
      continue;
    }
    n.path = path;
    const std::string target = folder + path;
    const plat::FileInfo fi = plat::Stat(target);
    if (fi.regular) {
      const std::string prefix = Prefix(fi);
      std::string local;
      auto it = stored.cache.find(path);
      // The blank is part of the comparison, so "12:34 " does not match a record that begins
      // "12:345 ". A match reuses the stored digest and saves reading the file.
      if (it != stored.cache.end() && it->second.compare(0, prefix.size() + 1, prefix + " ") == 0)
        local = it->second.substr(prefix.size() + 1);
      else if (static_cast<double>(fi.size) == n.size)
        local = FileDigest(target);
      if (local == n.sha) {
        // `fresh` takes in just the files whose digest matched, here or after a download. A file
        // that fails drops out of the new state file and is examined again next time.
        fresh[path] = prefix + " " + n.sha;
        continue;
      }
    }
    total += n.size;
    needs.push_back(std::move(n));
  }

  Log("UPDATE: %zu of %zu files to download (%.1f MB), list signed %s", needs.size(), files.members.size(),
      total / 1048576, signedUtc.c_str());
  bytesTotal = total;
  bytesDone = 0;

  int updated = 0, failed = 0;
  if (!needs.empty()) state = 2;
  for (const Need& n : needs) {
    Say("Downloading update: " + n.path);
    const std::string target = folder + n.path;
    const std::string dl = target + ".upd64.dl", aside = target + ".upd64.old";
    std::error_code ec;
    std::filesystem::create_directories(U8(target).parent_path(), ec);
    const double start = bytesDone.load();

    // A folder (or anything but a file) in the way is never moved aside.
    const plat::FileInfo before = plat::Stat(target);
    if (before.exists && !before.regular) {
      Log("UPDATE: could not replace %s (%lu)", n.path.c_str(), static_cast<unsigned long>(EISDIR));
      ++failed;
      bytesDone = start + n.size;
      continue;
    }

    bool fetched = false;
    for (int t = 1; t <= kTries; ++t) {
      // Each try counts again from `start`, so the bytes of a failed try are not added twice.
      bytesDone = start;
      std::FILE* f = plat::CreateNew(dl);
      if (!f) break;
      plat::GetLimits limits;
      limits.maxBytes = static_cast<std::uint64_t>(n.size) + 1;  // a byte past the listed size fails the try
      const int r = plat::Get(root + Percent(n.path), nullptr, f, &bytesDone, limits);
      const bool closed = std::fclose(f) == 0;
      // fclose can report a write that failed late, when buffered data is flushed. Size and digest
      // are taken from the file on disk, so they cover the writing as well as the transfer.
      if (r == 200 && closed && plat::Stat(dl).size == static_cast<std::uint64_t>(n.size) && FileDigest(dl) == n.sha) {
        fetched = true;
        break;
      }
      Log("UPDATE: %s try %d failed (HTTP %d)", n.path.c_str(), t, r);
      // HTTP 429 means too many requests and gets the longer wait. Six failed tries pause for 9
      // seconds in all, or 180 when each one is a 429.
      Pause(r == 429 ? 30.0 : 1.5);
    }
    if (!fetched) {
      plat::RemoveFile(dl);
      ++failed;
      // A file given up on still counts in full, so the progress can reach `bytesTotal`.
      bytesDone = start + n.size;
      continue;
    }

    // Looked up again because the target may have changed during the download.
    const plat::FileInfo now = plat::Stat(target);
    // The value logged when something other than a regular file is now in the way and no move is
    // tried.
    unsigned long err = EISDIR;
    bool moved = false;
    if (!now.exists || now.regular) {
      if (now.regular) plat::SetMode(dl, now.mode);  // a program keeps its execute bits
      moved = plat::Move(dl, target, &err);
      if (!moved) {
        // The second way, for when the target cannot be replaced directly: move it aside, then
        // move the download in. After a success the old file stays as ".upd64.old", and CleanOld
        // deletes it at the next start because its target exists.
        const bool asideDone = plat::Move(target, aside);
        moved = plat::Move(dl, target, &err);
        if (!moved && asideDone) plat::Move(aside, target);  // never leave the only copy aside
      }
    }
    if (!moved) {
      Log("UPDATE: could not replace %s (%lu)", n.path.c_str(), err);
      plat::RemoveFile(dl);
      ++failed;
      continue;
    }
    // Stat runs after the move, so the record holds the size and time of the installed file, which
    // the next run will compare.
    fresh[n.path] = Prefix(plat::Stat(target)) + " " + n.sha;
    ++updated;
  }

  // "-" cannot equal a SHA-256 text, so after a failure the next run does not stop at the "up to
  // date" test but goes through the files again.
  std::string text = "index " + (failed ? std::string("-") : digest) + "\n";
  text += "signed " + signedUtc + "\n";
  for (const auto& [path, record] : fresh) text += "f " + record + " " + path + "\n";
  const std::string statePath = folder + kStateFile, tmp = statePath + ".tmp";
  // Written beside the old state file and then moved over it, so an interrupted write leaves the
  // old one whole.
  if (!plat::WriteWhole(tmp, text) || !plat::Move(tmp, statePath)) {
    plat::RemoveFile(tmp);
    Log("UPDATE: could not write the state file");
  }

  Log("UPDATE: %d files updated, %d failed", updated, failed);
  if (failed)
    Say("Some files could not be updated - the game will try again next time.");
  else
    Say(updated ? "Update installed - restarting..." : "");
  // One replaced file is enough for 4: 3 updated and 1 failed give 4, 0 and 2 give 5, 0 and 0 give
  // 3.
  state = updated ? 4 : failed ? 5 : 3;
}

// Checks the signature code against known answers in both directions: two published signatures
// must pass, and a changed message and a changed signature must fail. Without the failing cases, a
// check that accepted everything would go unnoticed.
bool Updater::SelfTest() {
  const Digest key1 = Unhex(kTest1Key), sig1 = Unhex(kTest1Sig);
  const Digest key2 = Unhex(kTest2Key), sig2 = Unhex(kTest2Sig);
  if (key1.size() != 32 || sig1.size() != 64 || key2.size() != 32 || sig2.size() != 64) return false;

  const unsigned char msg2 = 0x72;
  const bool good =
      Ed25519Verify(key1.data(), nullptr, 0, sig1.data()) && Ed25519Verify(key2.data(), &msg2, 1, sig2.data());

  const unsigned char changed = 'x';
  const bool changedPasses = Ed25519Verify(key1.data(), &changed, 1, sig1.data());
  Digest flipped = sig1;
  // Byte 63 is the top byte of S and goes from 0x0b to 0x0a. That is still below the 0x10 on top
  // of the group order, so the range test lets it through and the curve computation itself has to
  // reject it.
  flipped[63] ^= 1;  // a bit of S
  const bool flippedPasses = Ed25519Verify(key1.data(), nullptr, 0, flipped.data());

  return good && !changedPasses && !flippedPasses;
}

}  // namespace core
