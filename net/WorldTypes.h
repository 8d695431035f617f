#pragma once
// Plain copy-out records of the world state: what the views, windows and the
// session read out of net::World. Positions are hundredths of a map tile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// One object the server announced. Kind 5 is a person (lift cars are persons
// with model 9001 to 9007); the record is kept byte for byte as received.
struct WorldObject {
  u32 kind = 0;
  u32 id = 0;
  std::vector<u8> record;
  u32 updates = 0;  // patches applied since the object was last replaced
};

// Render copy of one object.
struct DrawObject {
  u32 id = 0;
  u32 kind = 0;
  u32 model = 0;
  u32 map = 0;
  u32 deck = 0;
  float x = 0, height = 0, z = 0;
  std::string name;  // people with a full record only
  bool own = false;
  bool moving = false;
  float walkTime = 0;  // seconds; kinds 1, 2 and 6: heading in degrees
  u32 walkWord = 0;    // first word while walking, else 0
  u32 firstWord = 0;
  u32 planet = 0;
  bool hasWalk = false;
  u32 walkSerial = 0;
  i32 destX = 0, destZ = 0, destHeight = 0;
  u32 maxHealth = 0, damage = 0, stun = 0;
};

// One chat or system line.
struct ChatLine {
  u64 number = 0;
  i64 time = 0;  // Unix seconds
  i32 kind = 0;  // 0 speech, 1 channel chat, 2 system, 3 tell
  bool own = false;
  std::string channel;
  std::string speaker;
  std::string text;
};

// One inventory slot (44 bytes in a person record). Slot numbers run 1 to 105;
// 1-18 worn, 24 holster, 25 sheath, 34/35 left/right hand, 38-69 backpack.
struct InvSlot {
  u32 slot = 0;
  u32 word = 0;  // slot +0
  u32 item = 0;  // slot +4; 19001 is credits
  u32 w8 = 0, w12 = 0, w32 = 0, w36 = 0;
};

constexpr u32 kCredits = 19001;

struct ShopRow {
  u32 slot = 0;  // 38 to 105
  u32 item = 0;
  u32 w32 = 0, w36 = 0;
};

struct ShopState {
  bool open = false;
  u32 npc = 0, word4 = 0;  // the two words of the shop-open message
  bool rowsArrived = false;
  std::vector<ShopRow> rows;
};

// The character sheet: values[k - 1] is value k (k = 1 to 151), the first word
// of the k-th 8-byte pair of the character block; the w<n> fields are the
// block's words at byte n.
struct CharSheet {
  bool valid = false;
  std::array<u32, 151> values{};
  u32 w1212 = 0, w1216 = 0;
  u32 w1240 = 0, w1244 = 0;
  u32 w1260 = 0, w1264 = 0, w1268 = 0, w1272 = 0;
  u32 w1276 = 0, w1280 = 0;
};

constexpr int kShipSlots = 49;

// One ship or object near the own ship. w<n> fields are record words at byte n.
struct SpaceContact {
  u32 id = 0;
  u32 system = 0;
  u32 warp = 0;  // non-zero in hyperspace
  u32 shipClass = 0;
  u32 planet = 0;                    // orbited planet, 0 when none
  i32 standing = 0;                  // below -1000 hostile, above 1000 friendly
  i32 galX = 0, galY = 0, galZ = 0;  // millionths of a light year
  float x = 0, y = 0, z = 0;
  float speed = 0;  // percent of full speed
  std::string name;
  i32 updates = 0;   // +1 at every parse
  u32 location = 0;  // 10000-10008: inside an atmosphere
  u32 w96 = 0, w100 = 0;
  i32 altitude = 0;
  u32 w108 = 0;
  std::array<float, 6> rot{};  // 0 yaw, 1 pitch (radians), then four more
  std::array<float, kShipSlots> slotHealth{};
  std::array<u32, kShipSlots> slotType{};
  std::array<u32, kShipSlots> slotState{};
  std::array<u32, kShipSlots> slotWord56{};
  u32 w208 = 0, w1080 = 0;
  bool hasHull = false;
  float hull = 100;
  std::array<float, 6> shields{};  // slots 23 to 28
  bool shieldsUp = false;
  u32 alert = 0;  // 0 green, 1 yellow, 2 red
  u32 destSystem = 0;
  // Not read from the record yet (their place in it is not known): stay 0.
  u32 towedBy = 0;      // id of the ship towing this one, 0 for none
  u32 transponder = 0;  // bit 0 friend-or-foe transponder on, bit 1 countermeasures on
};

// One combat event: kind 1 beam, 2 travelling projectile, 20 impact, 23 explosion.
struct CombatEvent {
  u64 number = 0;
  double time = 0;  // steady-clock seconds when received
  u32 kind = 0, source = 0, target = 0;
  std::array<u32, 3> extra{};  // row words 8, 10 and 6
};

// The space picture around the own ship.
struct SpaceInfo {
  i32 appeared = 0, gone = 0, patched = 0;
  u32 ownShip = 0;
  std::vector<SpaceContact> contacts;  // ascending id
  std::vector<CombatEvent> events;     // oldest first
  std::vector<u8> ownExt;
};

// Summary of the own character for the session snapshot.
struct WorldInfo {
  std::string name;
  int x = 0, height = 0, z = 0;
  u32 word8 = 0, planet = 0;
  u32 objects = 0;
  u32 frames = 0;
  u32 lastId = 0;
};

}  // namespace net
