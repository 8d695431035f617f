// Arbitrary sequences of received messages, then every copy-out view.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/Bytes.h"
#include "net/World.h"

namespace {

// Ids the decoders know, so that most messages reach a decoder.
constexpr std::uint32_t kIds[] = {18,  109, 111, 115, 116, 119, 120, 125, 133, 146, 150, 151, 152, 157, 171,
                                  172, 175, 176, 199, 225, 245, 278, 296, 317, 337, 135, 140, 149, 342, 357};
// Ids of the social, account, ship, crew and economy stages not listed above;
// a raw id with its top bit set picks one of them.
constexpr std::uint32_t kMoreIds[] = {101, 165, 168, 223, 229, 263, 264, 269, 270, 271, 272, 279,
                                      304, 305, 352, 353, 356, 170, 210, 219, 222, 231, 238, 250,
                                      255, 277, 292, 301, 310, 318, 322, 327, 338, 340, 354};
// Sizes the messages are padded to, so that inputs reach the larger minimums.
constexpr std::size_t kPads[] = {0, 200, 1144 + 2196, 2576, 3056, 3552, 5016, 7684};

// The fuzz input read front to back with the payload reader of the decoders.
struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  std::size_t at = 0;
  std::size_t Left() const { return n - at; }
  bool Byte(std::uint8_t& out) {
    if (!net::Fits(n, at, 1)) return false;
    out = p[at++];
    return true;
  }
  bool Half(std::uint16_t& out) {
    if (!net::Fits(n, at, 2)) return false;
    out = std::uint16_t(p[at] | p[at + 1] << 8);
    at += 2;
    return true;
  }
  bool Word(std::uint32_t& out) {
    if (!net::Fits(n, at, 4)) return false;
    out = net::GetWord(p, n, at);
    at += 4;
    return true;
  }
  // The next len bytes (len <= Left()).
  std::vector<std::uint8_t> Take(std::size_t len) {
    std::vector<std::uint8_t> out(p + at, p + at + len);
    at += len;
    return out;
  }
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  net::World w;
  Reader r{data, size};
  std::uint8_t head = 0;
  while (r.Byte(head)) {
    // Low five bits: a known id, a control step (30) or a raw id (31); top three: the padding.
    std::uint32_t id = 0;
    unsigned low = head & 31;
    if (low < 30) {
      id = kIds[low];
    } else if (low == 30 && head >> 5 == 0) {
      std::uint32_t own = 0;
      if (!r.Word(own)) break;
      w.SetOwnId(own % 8);
      continue;
    } else if (low == 30) {
      w.StepLifts(0.25f);
      w.SetOwnRide(3);
      w.CloseShop();
      w.PostSystem("Fuzz", "line");
      continue;
    } else if (!r.Word(id)) {
      break;
    } else if (id >> 31) {
      id = kMoreIds[id % (sizeof kMoreIds / sizeof kMoreIds[0])];
    }
    std::uint16_t len = 0;
    if (!r.Half(len)) break;
    len = std::uint16_t(len % 4096);
    if (len > r.Left()) len = std::uint16_t(r.Left());
    std::vector<std::uint8_t> payload = r.Take(len);
    std::size_t pad = kPads[head >> 5];
    if (payload.size() < pad) payload.resize(pad, 0);
    w.Record(id, payload);
  }

  std::vector<net::DrawObject> objs = w.Objects();
  for (const net::DrawObject& o : objs) {
    std::uint32_t a[5], b[5];
    w.Look(o.id, a, b);
    int variant = 0, face = 0;
    std::vector<net::InvSlot> worn;
    w.Person(o.id, &variant, &face, &worn);
    w.InventoryOf(o.id);
    Check(face >= 0 && face < 20);
  }
  w.Lifts();
  w.OwnRide();
  std::vector<std::uint8_t> own;
  w.OwnRecord(own);
  Check(w.ObjectCount() >= objs.size());
  w.Stats();
  w.Inventory();
  w.Shop();
  w.Rounds(0);
  w.NetActions(0);
  w.RecruitState();
  net::SpaceInfo space = w.Space();
  Check(space.events.size() <= 200);
  for (const net::SpaceContact& c : space.contacts) {
    Check(c.hull >= 0 && c.hull <= 100);
    for (float h : c.slotHealth) Check(h >= 0 && h <= 100);
  }
  Check(w.ChatTail(100000).size() <= net::World::kChatMax);
  int counter = 0;
  w.JobBoard(&counter);
  for (const auto& kv : w.Inspector()) Check(kv.second.body.size() <= net::World::kInspectorBody);
  w.Trade();
  w.Hardpoints();
  for (int s = 0; s < 4; ++s) w.Faction(s);
  w.TrainingNote(&counter);
  w.Balance(&counter);
  w.Dossier();
  w.HandSchematic(34);
  w.HandSchematic(35);
  w.StatusFlags();
  w.Online();
  w.FactionMembers();
  Check(w.E1Tail(0).size() <= 64);
  // Records of the social, account, ship, crew and economy stages.
  Check(w.Rounds(0).size() <= 128);
  Check(w.NetActions(0).size() <= 128);
  Check(w.CommLines(0).size() <= 128);
  w.LastPopup();
  w.Contacts();
  w.LastContactId();
  Check(w.Mail().headers.size() <= 9);
  w.MailRead();
  Check(w.CrewRoster().rows.size() <= 128);
  Check(w.Missions().missions.size() <= 12);
  w.SignTextView();
  w.Keypad();
  w.House();
  w.Teaching();
  w.DataPad();
  w.AccessLevel();
  w.Kept();
  w.Comms();
  Check(w.FleetDbView().rows.size() <= 15);
  w.Database();
  Check(w.AssignmentView().objectives.size() <= 20);
  Check(w.ShipLogView().lines.size() <= 12);
  w.ColonyView();
  Check(w.MarketView().rows.size() <= 24);
  Check(w.RelationsView().rows.size() <= 12);
  w.GamblingView();
  w.ScienceTextView();
  w.HandScanView();
  w.ShipyardView();
  w.LabView();
  w.RoutesView();
  w.CloseKeypad();
  w.CloseDataPad();
  w.ClearInvite();
  return 0;
}
