#pragma once
// The real program with a character standing on a ship map: the fake server enters Ada Vance at a spot of the
// map, whose deck plan lies in the program folder's "data/maps/", and the run ends after the fifth picture saved
// once deck 0 was built (the camera has settled on the character by then).
#include <cstdint>
#include <string>

namespace test {

struct DeckRun {
  std::string dir;   // the program folder
  std::string shot;  // the picture's file name in it (empty when none came in time)
  std::string log;   // the log once the program ended
  int code = -2;     // the exit code
};

// addressPrefix: the loopback addresses to take one from (for example "127.0.34."); cam: the --cam argument.
DeckRun RunOnDeck(const std::string& name, const std::string& addressPrefix, std::uint32_t map, int x, int z,
                  const std::string& planBytes, const std::string& cam);

}  // namespace test
