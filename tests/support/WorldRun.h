#pragma once
// The real program in the world of a fake server reached on a loopback address of its own: Ada Vance stands at
// (6400, 300, 6400) on map 100, a 128 x 128 ground map written into the program's folder.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Demux.h"
#include "tests/support/FakeServer.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/Forward.h"

namespace test {

// Little-endian words of message payloads.
void PutWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v);
std::uint32_t WordAt(const std::vector<std::uint8_t>& p, std::size_t at);

// An object record message (115) on map 100 at (x, z), height 300; people (kind 5) carry a first and a last name.
std::vector<std::uint8_t> ObjectMsg(std::uint32_t kind, std::uint32_t id, std::uint32_t model, int x, int z,
                                    const std::string& first = "", const std::string& last = "");

class WorldRun : public testing::Test {
 protected:
  void SetUp() override;
  // Asks the program to quit and wants a clean end.
  void TearDown() override;

  // Starts the program in a fresh folder: map 100 with these heights (empty: flat at 300), the files given by
  // their path in the folder, logged in and entering the first character, at 800 x 500, then `extra`.
  void Start(const std::string& name, const std::vector<std::uint16_t>& heights,
             const std::vector<std::pair<std::string, std::string>>& files, const std::vector<std::string>& extra);
  // Waits up to 60 s (stretched for sanitizer builds).
  static bool Wait(const std::function<bool()>& done);
  // Waits until the log holds the texts in order; a failure names the first missing one.
  bool LogHas(const std::vector<std::string>& texts, double seconds = 180);
  // The pictures named prefix + "..." + ".png" written after `after` (file times), oldest first.
  std::vector<std::string> ShotsAfter(const std::string& prefix, std::filesystem::file_time_type after) const;
  // The file time of now (a probe written into the folder).
  std::filesystem::file_time_type Now() const;
  // The game-link messages of this id the server received with at least minBytes of payload.
  std::vector<FakeServer::Got> Received(std::uint32_t id, std::size_t minBytes = 0) const;
  // The texts of the chat and command lines (133) the server received, in order.
  std::vector<std::string> Said() const;

  FakeServer server;
  // Where Ada enters the world: a fixture's constructor may move it (the server's thread reads it once started).
  Spot enterAt{6400, 300, 6400, 1, 100, 0};
  // Set in a fixture's constructor too: the loopback addresses to take one from (the Forward rule, for example
  // "127.0.116."; empty: 127.0.0.60 on), whether the program starts with "--hidden", and whether a Demux routes the
  // side links to `side` (give it its scripts before Start).
  std::string addressPrefix;
  bool hidden = true;
  bool sideRouter = false;
  FakeSideService side;
  Demux demux;
  Forward fwd;
  std::string ip, dir;
  pid_t pid = -1;
};

}  // namespace test
