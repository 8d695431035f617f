#pragma once
// Records of the social, account, ship, crew and economy messages. net::World
// keeps one SocialState and one ShipState and names every record as its own
// member type (net::World::Contact, net::World::Market ...). A serial grows by
// 1 with every accepted message of the record; w<n> fields are payload words
// at byte n (row words at +n inside a row).
#include <array>
#include <map>
#include <string>
#include <vector>

#include "net/WorldTypes.h"

namespace net::rec {

// ---- social and account records ----

struct Mission {
  u32 code = 0;
  bool done = false;
  std::string text;
};

struct MissionList {
  bool valid = false;
  i32 serial = 0;
  u32 w1880 = 0;
  std::vector<Mission> missions;  // at most 12
};

struct CrewRow {
  u32 id = 0;
  u32 number = 0;  // row word at +4
  i32 v48 = 0, v52 = 0;
  std::string first;
  std::string second;
};

struct Roster {
  u64 serial = 0;
  u32 header = 0;             // word at 4
  std::vector<CrewRow> rows;  // at most 128
};

struct Contact {
  u32 id = 0;
  u32 w8 = 0;
  i32 w216 = 0, w220 = 0, w224 = 0;
  std::array<std::string, 5> texts;  // at 16, 56, 96, 136, 176
  std::array<u8, 384> raw{};         // payload bytes 4 to 387
};

struct MailHdr {
  u32 first = 0;
  u32 id = 0;
  u32 third = 0;
  bool flag = false;
  std::string sender;
  std::string subject;
};

struct MailBox {
  u64 serial = 0;
  std::vector<MailHdr> headers;  // one page, at most 9
};

struct MailMsg {
  u64 serial = 0;
  u32 w4 = 0, w8 = 0, w12 = 0;
  bool valid = false;
  std::string sender;
  std::string subject;
  std::string body;
};

struct Popup {
  u64 serial = 0;
  u32 word = 0;
  std::string title;
  std::string text;
};

struct SignText {
  u64 serial = 0;
  u32 object = 0;
  std::string text;
};

struct DoorKeypad {
  u64 serial = 0;
  bool open = false;  // the keypad is to be shown
  u32 first = 0;
  u32 door = 0;
  bool owned = false;  // the player owns the door
  u32 w56 = 0;
};

struct HouseInfo {
  u64 serial = 0;
  bool valid = false;
  u32 w0 = 0, w4 = 0, w276 = 0, w624 = 0, w628 = 0, w632 = 0, w280 = 0, w324 = 0, w368 = 0, w412 = 0;
  std::string name;
};

struct TeachState {
  bool active = false;
  bool teaching = false;  // true: the player teaches; false: the player learns
  u32 avatar = 0;         // the other avatar
  u32 skill = 0;
  u32 done = 0, percent = 0, total = 0;
};

struct DataPadText {
  u64 serial = 0;
  u32 object = 0;
  std::string text;
  bool open = false;  // the data pad window is to be shown
};

// Words kept as they arrive for the windows that show them.
struct KeptValues {
  u32 w101 = 0;
  u32 w229 = 0;
  u64 serial229 = 0;
  std::array<u32, 2> w353{};
  u64 serial353 = 0;
  std::array<u32, 4> w318{};
  u64 serial318 = 0;
  u64 count340 = 0;
};

// ---- ship, crew and economy records ----

struct CommLine {
  u64 number = 0;
  double time = 0;  // steady-clock seconds when received
  u32 w0 = 0, w12 = 0, w52 = 0;
  std::string text;
};

struct CommSlot {
  std::array<i32, 3> values{};  // slot words at +4, +8, +56
  std::string text;
};

struct CommView {
  u64 serial = 0;  // shared by both messages
  u32 first = 0;
  std::array<CommSlot, 8> slots;
  std::array<u32, 4> words{};  // the four words of the short update
  bool valid = false;          // a full picture has arrived
};

struct FleetRow {
  u32 id = 0;  // row word at +4
  u32 w64 = 0, w116 = 0, w176 = 0, w168 = 0;
  i32 w172 = 0;
  std::array<std::string, 3> texts;  // at +16, +68, +120
};

struct FleetDb {
  u64 serial = 0;
  bool valid = false;
  u32 w0 = 0, w4 = 0, w8 = 0, w12 = 0;
  std::vector<FleetRow> rows;  // at most 15
};

struct DbEntry {
  u64 serial = 0;
  bool found = false;
  u32 w4 = 0;
  std::string title;
  std::string text;
};

struct Objective {
  i32 state = 0;
  std::string text;
};

struct Assignment {
  u64 serial = 0;
  bool valid = false;
  std::array<std::string, 4> texts;   // at 0, 128, 256, 384
  std::vector<Objective> objectives;  // at most 20
};

struct ShipLog {
  u64 serial = 0;
  u32 w0 = 0;
  std::vector<std::string> lines;  // at most 12
};

struct Colony {
  u64 serial = 0;
  bool valid = false;
  // Words at 16, 184, 188, 196, 364 (government), 368 (open immigration),
  // 568 and 572 (goods imported and exported, bit n for good n) and 592.
  std::array<u32, 9> words{};
  // At 20 (name), 100, 200 (governor) and 240.
  std::array<std::string, 4> texts;
  // 0 population, 4 treasury, 5 tax, 6 import rate, 7-12 contentment, economy,
  // health, culture, security, technology; 13-21 stock of goods 1-9; 22-30
  // their change per month; 31-39 zero for a loss; 40 always 0; 41-63 more.
  std::array<float, 64> values{};
};

struct MarketRow {
  u32 kind = 0;  // 1 to 5
  u32 w4 = 0, w8 = 0, w16 = 0, w32 = 0, w36 = 0;
  std::string name;
  std::string text;
};

struct Market {
  u64 serial = 0;
  bool valid = false;
  u32 w4 = 0;
  std::vector<MarketRow> rows;  // at most 24
};

struct Relation {
  u32 id = 0;
  std::string name;
  i32 value = 0;
};

struct Relations {
  u64 serial = 0;
  u32 w12 = 0;
  std::vector<Relation> rows;  // at most 12
};

struct Gambling {
  u64 serial = 0;
  bool open = false;
  u32 w0 = 0;
  std::vector<u8> bytes;  // the payload from byte 12 on
};

struct ScienceText {
  u64 serial = 0;
  std::string text;
};

struct HandScan {
  u64 serial = 0;
  bool valid = false;
  u32 w0 = 0;
  // Words at 16 (infection), 20 (fever), 24, 28, 32 (fatigue), 36
  // (temperature in degrees Celsius), 40 and 44.
  std::array<u32, 8> words{};
};

struct Shipyard {
  u64 serial = 0;
  bool valid = false;
  // Words at 4, 8, 12, 16, 20, 28, 32, 36, 40, 44 (0 arrives as 1000), 48,
  // 52, 56, 60, 64 and 68.
  std::array<u32, 16> words{};
};

struct GeneticsLab {
  u64 serial = 0;
  bool valid = false;
  // Words at 4, 16, 76, 120, 164, 208, 84, 128, 172, 216, 48, 92, 136, 180.
  std::array<u32, 14> words{};
};

struct RouteData {
  u64 serial = 0;
  bool valid = false;
  std::array<u8, 404> bytes{};  // the first 101 words as they arrived
};

// ---- the two stages' state inside net::World ----

struct SocialState {
  MissionList missions;
  Roster roster;
  std::map<u32, Contact> contacts;
  u32 lastContact = 0;
  u64 contactSerial = 0;
  MailBox mail;
  MailMsg mailMsg;
  Popup popup;
  SignText sign;
  DoorKeypad keypad;
  HouseInfo house;
  TeachState teach;
  DataPadText pad;
  u32 access = 0;  // access level to the ship computer, 0 none
};

struct ShipState {
  std::vector<CommLine> comm;
  u64 commCount = 0;
  CommView comms;
  FleetDb fleet;
  DbEntry db;
  Assignment assignment;
  ShipLog log;
  Colony colony;
  Market market;
  Relations relations;
  Gambling gambling;
  ScienceText science;
  HandScan scan;
  Shipyard shipyard;
  GeneticsLab lab;
  RouteData routes;
};

}  // namespace net::rec
