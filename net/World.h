#pragma once
// Everything the game server told the client since it entered the world,
// behind one mutex. The session thread is the only writer (through Record);
// every view takes the mutex and returns a copy.
#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/Bound.h"
#include "net/Capture.h"
#include "net/WorldRecords.h"
#include "net/WorldTypes.h"

namespace net {

class World {
 public:
  // One turbolift car (a person object with model 9001 to 9007).
  struct LiftCar {
    u32 id = 0;
    i32 x = 0, z = 0;
    i32 target = 0;   // height the car travels to
    float shown = 0;  // height it is drawn at
    bool moving = false;
  };

  struct TradeState {
    bool open = false;
    u32 partner = 0;
    i32 serial = 0;
    u32 result = 0;  // 0 none, 1 completed, 2 cancelled
  };

  // One line of the developer message inspector.
  struct MsgRec {
    u32 count = 0;
    u32 longest = 0;
    u64 sequence = 0;
    std::vector<u8> body;  // last payload of at most kInspectorBody bytes
    bool decoded = false;
  };

  // One faction record (slots 0 to 3). w<n> fields are payload words at byte n.
  struct FacRec {
    bool valid = false;
    u32 slot = 0;
    u32 w8 = 0, w296 = 0, w2544 = 0, w2552 = 5;
    std::string name;
    std::string text2;
    std::array<u32, 5> words{};        // at 420 to 436
    std::array<std::string, 5> texts;  // at 440, 560, 680, 800, 920
    std::array<std::string, 16> shorts;
  };

  struct FacMember {
    u32 id = 0;
    u32 w4 = 0, w8 = 0;
    std::string name;
    std::string fullName;
  };

  struct FacMembers {
    u32 header = 0;
    i32 serial = 0;
    std::vector<FacMember> rows;  // at most 20
  };

  struct FacDossier {
    u32 slot = 0;
    i32 serial = 0;
    std::array<std::string, 8> texts;
  };

  struct OnlineRow {
    u32 id = 0;
    std::string name;
    std::string shortText;
    u32 number = 0;
  };

  struct OnlinePage {
    u32 first = 0;
    u32 w3544 = 0, w3548 = 0;
    i32 serial = 0;
    std::vector<OnlineRow> rows;  // at most 30
  };

  struct SchRow {
    u32 row = 0;  // 2 to 31
    u32 w4 = 0, w24 = 0, w32 = 0, w36 = 0;
  };

  // The schematic item held in one hand (slot 34 or 35).
  struct Schematic {
    bool present = false;
    u32 hand = 0;
    u32 w132 = 0, item = 0, w180 = 0;
    i32 serial = 0;
    std::vector<SchRow> rows;  // at most 30
  };

  struct EventCode {
    u64 sequence = 0;
    u32 code = 0;
  };

  // ---- records filled by the social and account stage (WorldSocial.cpp) ----
  struct Round {
    u64 number = 0;
    double time = 0;
    std::array<u32, 8> words{};  // payload words at 0, 4, 8, 12, 32, 20, 24, 28
  };

  struct NetAction {
    u64 number = 0;
    double time = 0;
    std::array<u32, 4> words{};  // payload words at 0, 4, 8, 12
  };

  struct Recruit {
    u64 serial = 0;
    bool same = false;
    bool invited = false;
    std::string inviter;
    std::string ship;
  };

  using Mission = rec::Mission;
  using MissionList = rec::MissionList;
  using CrewRow = rec::CrewRow;
  using Roster = rec::Roster;
  using Contact = rec::Contact;
  using MailHdr = rec::MailHdr;
  using MailBox = rec::MailBox;
  using MailMsg = rec::MailMsg;
  using Popup = rec::Popup;
  using SignText = rec::SignText;
  using DoorKeypad = rec::DoorKeypad;
  using HouseInfo = rec::HouseInfo;
  using TeachState = rec::TeachState;
  using DataPadText = rec::DataPadText;
  using KeptValues = rec::KeptValues;
  // ---- end of the social and account records ----

  // ---- records filled by the ship, crew and economy stage (WorldShip.cpp) ----
  using CommLine = rec::CommLine;
  using CommSlot = rec::CommSlot;
  using CommView = rec::CommView;
  using FleetRow = rec::FleetRow;
  using FleetDb = rec::FleetDb;
  using DbEntry = rec::DbEntry;
  using Objective = rec::Objective;
  using Assignment = rec::Assignment;
  using ShipLog = rec::ShipLog;
  using Colony = rec::Colony;
  using MarketRow = rec::MarketRow;
  using Market = rec::Market;
  using Relation = rec::Relation;
  using Relations = rec::Relations;
  using Gambling = rec::Gambling;
  using ScienceText = rec::ScienceText;
  using HandScan = rec::HandScan;
  using Shipyard = rec::Shipyard;
  using GeneticsLab = rec::GeneticsLab;
  using RouteData = rec::RouteData;
  // ---- end of the ship, crew and economy records ----

  static constexpr std::size_t kInspectorBody = 16384;
  static constexpr std::size_t kChatMax = 500;                     // more lines than this ...
  static constexpr std::size_t kChatDrop = 100;                    // ... drop this many oldest
  static constexpr std::size_t kChatBytes = std::size_t(8) << 20;  // chat text kept, the oldest lines dropped beyond
  // Caps of the tables filled under server ids, far above what a game server sends: ids beyond kMsgIds are
  // decoded but neither counted nor kept; the other tables drop their oldest entries.
  static constexpr std::size_t kMsgIds = 1024;
  static constexpr Cap kObjectCap{8192, std::size_t(48) << 20, "world objects"};
  static constexpr Cap kContactCap{2048, std::size_t(32) << 20, "space contacts"};
  static constexpr Cap kSocialCap{1024, std::size_t(1) << 20, "social contacts"};
  static constexpr Cap kPanelCap{64, std::size_t(1) << 20, "text panels"};
  // The session folder: the capture stops at kCaptureMax, the saved files stay within kSaveMax.
  static constexpr std::size_t kCaptureMax = std::size_t(128) << 20;
  static constexpr std::size_t kSaveMax = std::size_t(64) << 20;

  World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- capture and the one entry of received data ----
  // Starts a new capture in `folder` and empties the per-world state.
  void Open(const std::string& folder);
  // Captures, counts and decodes one received game message.
  void Record(u32 id, const std::vector<u8>& payload);
  // Writes the summary files of the capture folder (nothing before the first Open).
  void Save();
  // Closes the capture file; the data stays.
  void Clear();

  // ---- views ----
  std::vector<DrawObject> Objects() const;
  // The same, copied only when the objects' serial moved from `seen` (which then takes it); true when copied.
  bool Objects(std::vector<DrawObject>& list, u64& seen) const;
  std::vector<LiftCar> Lifts() const;
  void StepLifts(float seconds);
  u32 OwnRide() const;
  void SetOwnRide(u32 car);
  bool OwnRecord(std::vector<u8>& out) const;
  u32 ObjectCount() const;
  // Display name of a person; the caller holds the mutex.
  std::string NameOf(u32 id) const;
  CharSheet Stats() const;
  // Five look pairs of a person; true when all five were present.
  bool Look(u32 id, u32* second, u32* first) const;
  bool Person(u32 id, int* variant, int* face, std::vector<InvSlot>* worn) const;
  std::vector<InvSlot> Inventory() const { return InventoryOf(0); }
  std::vector<InvSlot> InventoryOf(u32 id) const;
  ShopState Shop() const;
  std::vector<Round> Rounds(u64 after) const;
  std::vector<NetAction> NetActions(u64 after) const;
  Recruit RecruitState() const;
  SpaceInfo Space() const;
  // The same, copied only when the space picture's serial moved from `seen` (which then takes it).
  bool Space(SpaceInfo& info, u64& seen) const;
  // Offline scene of a few people; call before any session thread runs.
  void TestScene(u32 map, int deckOrHeight, int x, int z);

  // ---- accessors ----
  u32 OwnId() const;
  void SetOwnId(u32 id);
  std::vector<ChatLine> ChatTail(std::size_t n) const;
  void CloseShop();
  std::vector<std::string> JobBoard(int* counter) const;
  std::map<u32, MsgRec> Inspector() const;
  // The inspector's rows without their bodies, copied only when its serial moved from `seen` (which then takes
  // it); true when `rows` was copied.
  bool InspectorRows(std::map<u32, MsgRec>& rows, u64& seen) const;
  // The last body kept of `id`; empty when none.
  std::vector<u8> InspectorBody(u32 id) const;
  TradeState Trade() const;
  std::map<int, int> Hardpoints() const;
  FacRec Faction(int slot) const;
  std::string TrainingNote(int* counter) const;
  u32 Balance(int* counter) const;
  FacDossier Dossier() const;
  Schematic HandSchematic(u32 hand) const;
  u32 StatusFlags() const;
  OnlinePage Online() const;
  FacMembers FactionMembers() const;
  std::vector<EventCode> E1Tail(u64 after) const;

  // ---- views of the social and account stage (WorldSocial.cpp) ----
  Popup LastPopup() const;
  std::vector<Contact> Contacts() const;  // ascending id
  // The same, copied only when the contacts' serial moved from `seen` (which then takes it); true when copied.
  bool Contacts(std::vector<Contact>& list, u64& seen) const;
  u32 LastContactId() const;
  MailBox Mail() const;
  MailMsg MailRead() const;
  Roster CrewRoster() const;
  MissionList Missions() const;
  SignText SignTextView() const;
  DoorKeypad Keypad() const;
  void CloseKeypad();
  HouseInfo House() const;
  TeachState Teaching() const;
  DataPadText DataPad() const;
  void CloseDataPad();
  void ClearInvite();
  u32 AccessLevel() const;
  KeptValues Kept() const;
  // ---- end of the social and account views ----

  // ---- views of the ship, crew and economy stage (WorldShip.cpp) ----
  std::vector<CommLine> CommLines(u64 after) const;
  CommView Comms() const;
  FleetDb FleetDbView() const;
  DbEntry Database() const;
  Assignment AssignmentView() const;
  ShipLog ShipLogView() const;
  Colony ColonyView() const;
  Market MarketView() const;
  Relations RelationsView() const;
  Gambling GamblingView() const;
  ScienceText ScienceTextView() const;
  HandScan HandScanView() const;
  Shipyard ShipyardView() const;
  GeneticsLab LabView() const;
  RouteData RoutesView() const;
  // ---- end of the ship, crew and economy views ----

  // Local notice among the chat (kind 2); takes the mutex.
  void PostSystem(const std::string& speaker, const std::string& text);

  // Steady-clock seconds used for event times and the hardpoint listing; tests
  // may replace it before any message arrives.
  using ClockFn = double (*)();
  void SetClock(ClockFn clock) { clock_ = clock; }

  // ---- decoders: run inside Record with the mutex held; take no lock ----
  void Apply(u32 id, const std::vector<u8>& payload);
  void AddServerLine(ChatLine& line, std::string text);
  bool TakeJobLine(const std::string& text);
  void ApplyPanel(const std::vector<u8>& payload);
  void ParseContact(u32 id);
  void ParseHardpointLine(const std::string& line);
  // Further decoder stages: ApplyExtra hands the ids it does not know to
  // ApplyShip, which returns false for an id or payload it did not decode.
  void ApplyExtra(u32 id, const std::vector<u8>& payload);
  bool ApplyShip(u32 id, const std::vector<u8>& payload);

 private:
  // Helpers shared by every decoder stage (mutex held).
  static u32 Word(const std::vector<u8>& p, std::size_t off);
  // Bytes from `off` up to a zero byte, `max` bytes or the payload's end.
  static std::string RawText(const std::vector<u8>& p, std::size_t off, std::size_t max);
  // RawText passed through core::Rename.
  static std::string Text(const std::vector<u8>& p, std::size_t off, std::size_t max);
  double Now() const;
  void MarkDecoded(u32 id);
  // Appends a chat line and keeps the list within kChatMax.
  void AddChat(ChatLine line);
  // Appends a system line (kind 2) numbered and stamped now.
  void AddSystemLine(const std::string& speaker, const std::string& text);
  void AddCombatRows(const std::vector<u8>& payload);
  void AddEventCode(u32 code);
  void ApplyFaction(const std::vector<u8>& payload);
  void ApplyOnline(const std::vector<u8>& payload);
  void ApplyOwnShip(const std::vector<u8>& payload);
  void PatchObject(const std::vector<u8>& payload);
  // Bookkeeping of the bounded tables: a new or changed entry, then the oldest dropped while over the cap.
  void KeptObject(u32 id, bool newest = true);
  void EraseObject(u32 id);
  void KeptContact(u32 id, bool newest = true);
  void KeepChatText(std::string line);
  bool IsLiftCar(const WorldObject& o) const;
  // The copies of the two views (mutex held).
  std::vector<DrawObject> DrawCopy() const;
  SpaceInfo SpaceCopy() const;
  // Record builders of the social and ship stages (mutex held).
  void ApplyMissions(const std::vector<u8>& payload);
  void ApplyRoster(const std::vector<u8>& payload);
  void ApplyContact(const std::vector<u8>& payload);
  void ApplyMail(const std::vector<u8>& payload);
  void ApplyComms(const std::vector<u8>& payload);
  void ApplyFleetDb(const std::vector<u8>& payload);
  void ApplyAssignment(const std::vector<u8>& payload);
  void ApplyColony(const std::vector<u8>& payload);
  void ApplyShipLog(const std::vector<u8>& payload);
  void ApplyRelations(const std::vector<u8>& payload);
  void ApplyMarket(const std::vector<u8>& payload);

  std::vector<DrawObject> test_;
  mutable std::mutex mu_;

  std::string folder_;
  Capture capture_;
  i64 captureStart_ = 0;  // steady-clock milliseconds

  u32 ownId_ = 0;
  std::map<u32, WorldObject> objects_;
  Ledger objectAges_{kObjectCap};
  u64 objectsSerial_ = 0;             // moves with every change of what Objects shows
  u64 spaceSerial_ = 0;               // the same for Space
  std::map<u32, float> liftHeights_;  // lift cars of objects_ only
  std::map<u32, u32> counts_;
  std::map<u32, u32> longest_;
  std::vector<std::string> chatText_;  // "speaker: text" for the capture
  std::size_t chatTextBytes_ = 0;
  std::vector<ChatLine> chat_;
  std::size_t chatBytes_ = 0;  // text bytes of chat_
  std::map<u32, std::map<std::string, int>> panelCounts_;
  Ledger panelAges_{kPanelCap};  // of panelCounts_ and panelsSeen_
  std::set<u32> panelsSeen_;
  std::set<std::string> panelPosted_;
  u64 nextChat_ = 1;
  std::vector<std::string> locations_;
  std::vector<u8> charBlock_;
  ShopState shop_;

  std::map<u32, SpaceContact> contacts_;
  std::map<u32, std::vector<u8>> contactRecs_;
  std::map<u32, std::vector<u8>> contactExt_;
  Ledger contactAges_{kContactCap};  // of contacts_, contactRecs_ and contactExt_
  std::vector<CombatEvent> combat_;
  u64 combatCount_ = 0;
  u32 ownShip_ = 0;

  std::string training_;
  int trainingCount_ = 0;
  std::vector<std::string> jobPending_;
  std::vector<std::string> jobBoard_;
  int jobCount_ = 0;
  std::map<int, int> hardpoints_;
  double lastHardpoint_ = -1e9;
  u32 balance_ = 0;
  int balanceCount_ = 0;

  OnlinePage online_;
  std::array<FacRec, 4> factions_;
  FacMembers facMembers_;
  FacDossier dossier_;
  std::array<Schematic, 2> schematics_;  // hands 34 and 35
  TradeState trade_;
  u32 status_ = 0;
  i32 appeared_ = 0, gone_ = 0, patched_ = 0;
  std::map<u32, MsgRec> inspector_;
  u64 inspectorSerial_ = 0;
  bool msgIdsLogged_ = false;

  // ---- state of the social and account stage (WorldSocial.cpp) ----
  std::vector<Round> rounds_;
  u64 roundCount_ = 0;
  std::vector<NetAction> actions_;
  u64 actionCount_ = 0;
  Recruit recruit_;
  rec::SocialState social_;
  Ledger socialAges_{kSocialCap};  // of social_.contacts
  rec::KeptValues kept_;
  // ---- end of the social and account state ----

  // ---- state of the ship, crew and economy stage (WorldShip.cpp) ----
  rec::ShipState ship_;
  // ---- end of the ship, crew and economy state ----

  std::vector<EventCode> codes_;
  u64 codeCount_ = 0;
  u64 sequence_ = 0;

  ClockFn clock_ = nullptr;
};

}  // namespace net
