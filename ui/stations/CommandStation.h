#pragma once
// The fleet-command station, the engineering console and the officer consoles.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/SideLink.h"
#include "ui/panels/GamePanels.h"
#include "ui/stations/SensorReply.h"

namespace net {
class Session;
}  // namespace net

namespace ui {

struct StationFrame;

// The captain's station, drawn from the fleet-command link's replies; its state lives for the whole run.
class CommandStation {
 public:
  // One frame: takes in the newest replies, drives the link's station mode and scope, and draws the station (and
  // the armrest while it is open). The shell calls it while the station is open; *open is not changed.
  void Draw(net::Session& session, net::SideLink& link, float scale, bool* open);
  // The long-range radius: clamped to [5, 150] light years and handed to the link's own sensor poll.
  void SetZoom(net::SideLink& link, float ly);
  // Picks or unpicks a star for a fleet mission (at most 5, in pick order).
  void RouteToggle(int sys);
  // Orders the helm to a star by its cached name, or asks for the name first.
  void CourseTo(net::SideLink& link, int sys);
  // Asks for a star system's details: infoSys becomes sys, which joins infoAsked.
  void AskInfo(net::SideLink& link, std::int32_t sys);

  void Station(net::Session& session, net::SideLink& link, float u, const net::Json& state);
  void Armrest(net::Session& session, net::SideLink& link, float u, const net::Json& state);

  // The selected contact of the station object: the one whose id is selId, else (while selId is 0) the first the
  // server marks "sel"; the shared null when none.
  const net::Json& Selected(const net::Json& st) const;
  bool IsSelected(const net::Json& contact) const;
  // Selects a contact: it travels with every request for 30 seconds, and the state is asked for at once.
  void Select(net::SideLink& link, std::uint32_t id);
  // Orders may be given from the chair.
  static bool Can(const net::Json& state);

  bool openAstro = false;  // the open-astrogation request, taken by the shell
  std::int32_t selId = 0;  // contact id by bit pattern (0 none)
  double selTime = 0;
  double removeUntil = 0;
  std::int32_t pickedShip = 0;  // ship id by bit pattern (0 none)
  float srZoom = 1.0f;
  std::int32_t lrRangeRounded = 40;
  std::int32_t selSys = 0;
  std::uint64_t replySeq = 0;
  std::string replyText;
  std::string lastCmd;
  double lastCmdTime = 0;
  float lrRange = 40.0f;
  bool lrPending = false;
  double lrChangeTime = 0;
  bool armrestOpen = false;
  bool srAuto = true;
  float srRotation = 0;
  float lrRotation = 0;
  std::vector<std::int32_t> picks;
  std::int32_t courseTarget = 0;
  std::map<std::int32_t, std::string> sysNames;
  std::int32_t infoSys = 0;
  std::uint64_t infoSeq = 0;
  // The systems of the "sysinfo" requests not answered yet, oldest first: a reply names no system and answers the
  // oldest.
  std::deque<std::int32_t> infoAsked;
  // The details box's reply and the system it is about (0: a reply nobody asked for).
  net::Json details;
  std::int32_t detailsSys = 0;
  std::int32_t coursePick = 0;
  std::string notice;
  double noticeTime = 0;

  // The station's copies of the newest replies, each copied only when a new one came.
  net::SideLink::Reply stateReply, opReply, sensorsReply, sysinfoReply;
  std::uint64_t stateSeen = 0, sensorsSeen = 0, sysinfoSeen = 0;

 private:
  // The panels, in the order the window draws them.
  void ShortRange(const StationFrame& f);
  void ContactsAndTarget(const StationFrame& f);
  void ShipStatus(const StationFrame& f);
  void Officers(const StationFrame& f);
  void LongRange(const StationFrame& f);
  void CourseAndMissions(const StationFrame& f);

  static constexpr const char* kStationTitle = "Command Station###cstation2";
  static constexpr const char* kArmrestTitle = "Fleet Command";

  bool raise_ = false;  // the station was clicked this frame while the armrest shows
  std::string head_;    // the header line, kept to spare an allocation a frame
  // Buffers the panels reuse every frame: the scope's distances and the texts they put together.
  std::vector<double> srDist_;
  std::string detail_, status_, officer_;
  // The long-range map's stars with their points, the COURSE TO list and the right column's and the armrest's
  // texts, reused every frame.
  lr::StarTable lrStars_;
  std::vector<lr::E> course_;
  std::string lrText_, route_, row_, armText_;
};

// The chief engineer's console: power, allocation, fuel, system status and damage control of the own ship, from
// its record in the space picture or, in demo mode, from a made-up record; one object for the run.
class EngineeringConsole {
 public:
  explicit EngineeringConsole(std::string text) : status(std::move(text)) {}
  // One frame of the "Engineering" window; its close button clears *open.
  void Draw(net::Session& session, float scale, bool* open);
  // What demo mode does instead of sending damage-control action `action`: changes demoRecord, sets status.
  void DemoAction(int action);

  std::string status;  // demo mode's newest engineering report line
  bool demo = false;
  bool classicView = false;  // asks the shell for the older-look console; the shell clears it
  int selected = 31;         // the slot damage control acts on
  int dragSlot = -1;         // the slider held: a generator slot 1 to 5, an allocation group id + 10; -1 none
  float dragValue = 0;       // its value under the pointer (0 to 100)
  std::vector<std::uint8_t> demoRecord;  // made on the first demo frame

 private:
  std::string demoLine_;  // the demo's report line, kept to spare an allocation a frame
};

// The officer consoles, each while *open is set.
void DrawShipOps(net::Session& session, float scale, bool* open, const std::function<std::string(unsigned)>& itemName);
void DrawComms(net::Session& session, float scale, bool* open);
void DrawScience(net::Session& session, float scale, bool* open, const std::string& dataDir,
                 const GamePanels::DeckProbe& probe);

}  // namespace ui
