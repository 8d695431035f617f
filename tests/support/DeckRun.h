#pragma once
// The real program with a character standing on a ship map: the fake server enters Ada Vance at a spot of the
// map, whose deck plan lies in the program folder's "data/maps/", and the run ends after the fifth picture saved
// once deck 0 was built (the camera has settled on the character by then) and the after-entry hook returned.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

class FakeServer;
class FakeSideService;

struct DeckRun {
  std::string dir;   // the program folder
  std::string shot;  // the picture's file name in it (empty when none came in time)
  std::string log;   // the log once the program ended
  int code = -2;     // the exit code
};

struct DeckOptions {
  // More program files by their path in the folder (marker files such as "data/no_classic.txt", tables such as
  // "data/planets.bin") and their bytes.
  std::vector<std::pair<std::string, std::string>> files;
  // More arguments after the usual ones ("--keys" with a test::Steps script ...); a "--size" here replaces 800x500.
  std::vector<std::string> args;
  // When set, a Demux hands the side links (first frames 1985 to 1999) to this service.
  FakeSideService* side = nullptr;
  // Runs on the test's thread once deck 0 was built, with the fake server and the program folder: sends records,
  // waits for what the server receives or the log shows. The program is ended after it returned.
  std::function<void(FakeServer& server, const std::string& dir)> afterEntry;
};

// addressPrefix: the loopback addresses to take one from (for example "127.0.34."); cam: the --cam argument.
DeckRun RunOnDeck(const std::string& name, const std::string& addressPrefix, std::uint32_t map, int x, int z,
                  const std::string& planBytes, const std::string& cam, const DeckOptions& more = {});

}  // namespace test
