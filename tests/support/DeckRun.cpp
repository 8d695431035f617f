/*
 * Plays one whole session of the real program against a fake server and hands back its last
 * picture, log and exit code. The program reaches the server through a forwarder, or a Demux when
 * a side service is given, at an address written to its folder. From then on the log file is the
 * only sign of progress: it tells when the deck was built and which pictures were saved. Server
 * and forwarder are locals, so they outlive the program.
 */
#include "tests/support/DeckRun.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/Demux.h"
#include "tests/support/FakeServer.h"
#include "tests/support/FakeSideService.h"
#include "tests/support/Forward.h"
#include "tests/support/Program.h"
#include "tests/support/WorldFixtures.h"

namespace test {

DeckRun RunOnDeck(const std::string& name, const std::string& addressPrefix, std::uint32_t map, int x, int z,
                  const std::string& planBytes, const std::string& cam, const DeckOptions& more) {
  DeckRun r;
  FakeServer server;
  server.chars = {Char("Ada", "Vance", 4242)};
  server.spot = {x, 0, z, 0, map, 0};
  // Each early return leaves code at -2 and shot empty.
  if (!server.Start()) return r;
  Forward fwd;
  Demux demux;
  const int contact = server.Port(FakeServer::kContact);
  const std::string ip =
      more.side ? demux.Start(addressPrefix, 1, contact, more.side->Port()) : fwd.Start(addressPrefix, 1, contact);
  if (ip.empty()) return r;
  r.dir = ProgramFolder(name);
  WriteFile(r.dir + "server_ip.txt", ip + "\n");
  WriteBytes(r.dir + "data/maps/map" + std::to_string(map) + ".deck", planBytes);
  for (const auto& [path, bytes] : more.files) WriteBytes(r.dir + path, bytes);
  std::vector<std::string> args = {"--noupdate",   "--hidden", "--autologin",  "pilot:secret",
                                   "--autoselect", "0",        "--cam",        cam,
                                   "--screenshot", "d",        "--shot-every", "0.5"};
  // The default size goes in only when the caller gave none, so the option never appears twice
  // through this function.
  if (std::find(more.args.begin(), more.args.end(), "--size") == more.args.end())
    args.insert(args.begin() + 2, {"--size", "800x500"});
  args.insert(args.end(), more.args.begin(), more.args.end());
  const pid_t pid = StartProgram(r.dir, args);
  if (pid <= 0) return r;
  // The colon ends the number, so map 10 does not match a line about map 1011.
  const std::string built = "Deck 0 of map " + std::to_string(map) + ":";
  const auto deadline = std::chrono::milliseconds(static_cast<int>(180000 * kStretch));
  const auto shotAfterBuild = [&] {
    const std::string text = ReadFile(r.dir + "ovrn.log");
    const std::size_t at = text.find(built);
    if (at == std::string::npos) return std::string();
    std::vector<std::string> shots;
    const std::string mark = "Screenshot saved: ";
    // Starts at the build line, so pictures saved before the deck was there do not count.
    for (std::size_t p = text.find(mark, at); p != std::string::npos; p = text.find(mark, p + 1))
      shots.push_back(text.substr(p + mark.size(), text.find('\n', p) - p - mark.size()));
    return shots.size() >= 5 ? shots.back() : std::string();
  };
  // The hook is skipped when the deck is not built in time; the wait for pictures below has a full
  // deadline of its own.
  if (more.afterEntry &&
      WaitUntil([&] { return ReadFile(r.dir + "ovrn.log").find(built) != std::string::npos; }, deadline))
    more.afterEntry(server, r.dir);
  WaitUntil([&] { return !(r.shot = shotAfterBuild()).empty(); }, deadline);
  kill(pid, SIGTERM);
  r.code = WaitProgram(pid, static_cast<int>(60 * kStretch));
  // Read again after the exit, so the lines written while shutting down are included.
  r.log = ReadFile(r.dir + "ovrn.log");
  return r;
}

}  // namespace test
