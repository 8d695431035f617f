// The world store's views: draw copies, lift cars, people and inventories.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/World.h"
#include "tests/net/WorldPayload.h"

using namespace wt;
using net::DrawObject;
using net::World;

namespace {

// Expects exactly one draw object and returns it. A wrong count is recorded without stopping the
// test, so an empty list yields a default object rather than a read past the end.
DrawObject Only(const World& w) {
  std::vector<DrawObject> objs = w.Objects();
  EXPECT_EQ(objs.size(), 1u);
  return objs.empty() ? DrawObject{} : objs[0];
}

// Marks a full person record with the body-variant tag v.
void Tag(Bytes& r, std::uint8_t v, bool good = true) {
  // The tag is five bytes from 4867: 0, 0xA5, 'R', the variant and its bitwise complement, so v =
  // 8 is followed by 0xF7. With good false the last byte repeats v, which can never equal its own
  // complement, and the tag must be rejected. The record needs at least 4872 bytes.
  r[4867] = 0;
  r[4868] = 0xA5;
  r[4869] = 'R';
  r[4870] = v;
  r[4871] = std::uint8_t(good ? ~v : v);
}

}  // namespace

TEST(World, ShortPersonRecordGivesPositionAndWalkOnly) {
  World w;
  Bytes r(60, 0);
  Put(r, 0, 0xBEEF);
  Put(r, 12, 4);
  Put(r, 16, 565);
  Put(r, 24, net::u32(-1500));
  Put(r, 28, 250);
  Put(r, 32, 9000);
  Put(r, 36, 1);
  // The walk time is stored in thousandths: -2500 reads back as -2.5.
  Put(r, 40, net::u32(-2500));
  w.Record(115, Obj(5, 8, r));
  DrawObject d = Only(w);
  EXPECT_EQ(d.id, 8u);
  EXPECT_EQ(d.map, 565u);
  EXPECT_EQ(d.planet, 4u);
  EXPECT_FLOAT_EQ(d.x, -1500.0f);
  EXPECT_FLOAT_EQ(d.height, 250.0f);
  EXPECT_FLOAT_EQ(d.z, 9000.0f);
  EXPECT_EQ(d.firstWord, 0xBEEFu);
  EXPECT_TRUE(d.moving);
  EXPECT_FLOAT_EQ(d.walkTime, -2.5f);
  EXPECT_EQ(d.walkWord, 0xBEEFu);
  // 60 bytes hold the position but not the whole walk block; the 100-byte record in
  // PersonHealthWalkDataAndOwnFlag has it.
  EXPECT_FALSE(d.hasWalk);
  EXPECT_EQ(d.model, 0u);
  EXPECT_TRUE(d.name.empty());
  EXPECT_EQ(d.maxHealth, 0u);

  // A 35-byte record under the same id takes the object out of the draw list, so the old position
  // does not stay on screen.
  w.Record(115, Obj(5, 8, Zeros(35)));
  EXPECT_TRUE(w.Objects().empty());
}

// The deck is the height word divided by 100 and cut down: 4000 gives 40 and 350 gives 3. 4500
// would be 45 and gives 0 instead, as does 0xFFFFFF00, which is -256 when read as signed.
TEST(World, DeckFromDeckHeightWord) {
  struct {
    std::size_t size;
    net::u32 word;
    net::u32 deck;
  } cases[] = {{52, 4000, 40}, {52, 4500, 0}, {52, 350, 3}, {52, 0xFFFFFF00u, 0}};
  for (const auto& c : cases) {
    World w;
    Bytes r(c.size, 0);
    if (c.size >= 52) Put(r, 48, c.word);
    w.Record(115, Obj(3, 1, r));
    EXPECT_EQ(Only(w).deck, c.deck) << c.word;
  }
}

// Kind 6 holds whole degrees brought into 0 to 359: -30 becomes 330, 390 becomes 30 and -720
// becomes 0. Kinds 1 and 2 hold hundredths and are not wrapped, so -4500 stays -45. Kind 3 gives
// no heading.
TEST(World, HeadingsOfOtherKinds) {
  struct {
    net::u32 kind;
    net::i32 word;
    std::size_t size;
    float want;
  } cases[] = {
      {6, -30, 140, 330},   {6, 390, 140, 30}, {6, -720, 140, 0}, {1, 9000, 140, 90},
      {2, -4500, 140, -45}, {3, 9000, 140, 0}, {6, -30, 136, 0},
  };
  for (const auto& c : cases) {
    World w;
    Bytes r(c.size, 0);
    Put(r, 40, net::u32(c.word));
    Put(r, 132, 18560);
    w.Record(115, Obj(c.kind, 1, r));
    DrawObject d = Only(w);
    EXPECT_FLOAT_EQ(d.walkTime, c.want) << c.kind << " " << c.word;
    // The model word ends at byte 136, yet a 136-byte record is expected to give neither model nor
    // heading.
    EXPECT_EQ(d.model, c.size >= 137 ? 18560u : 0u);
    EXPECT_FALSE(d.moving);
  }
}

// A valid tag adds twice the variant to models 11001 and 11002: 11002 with 8 gives 11018, 11001
// with 10 gives 11021. Model 11005, variants 5 and 11, a wrong check byte and a missing tag all
// leave the model as sent.
TEST(World, PersonModelAndBodyVariant) {
  struct {
    net::u32 model;
    int v;  // -1: no tag
    bool good;
    net::u32 want;
  } cases[] = {
      {11002, 8, true, 11018},  {11001, 6, true, 11013}, {11001, 10, true, 11021}, {11005, 8, true, 11005},
      {11002, 11, true, 11002}, {11002, 5, true, 11002}, {11002, 8, false, 11002}, {11002, -1, true, 11002},
  };
  for (const auto& c : cases) {
    World w;
    Bytes r = PersonRecord("Kim", "", c.model);
    if (c.v >= 0) Tag(r, std::uint8_t(c.v), c.good);
    w.Record(115, Obj(5, 2, r));
    EXPECT_EQ(Only(w).model, c.want) << c.model << " v" << c.v;
  }
}

TEST(World, PersonNames) {
  const std::string full40(40, 'A');
  struct {
    std::string first, last;
    bool tagged;
    std::string draw, nameOf;
  } cases[] = {
      {"Ana", "Smith", false, "Ana Smith", "Ana Smith"},
      {"Ana", "", false, "Ana", "Ana"},
      {"", "Smith", false, "Smith", " Smith"},
      {full40, "", false, full40, full40},
      {"Ana", "", true, "Ana", "Ana"},
      {"Taan", "Ro", false, "Vael Ro", "Taan Ro"},  // renamed for drawing only
  };
  for (const auto& c : cases) {
    World w;
    Bytes r = PersonRecord(c.first, c.last);
    // The tag starts 35 bytes into the first name, which begins at 4832. Its leading 0 ends a
    // short name, so "Ana" must read the same with or without it.
    if (c.tagged) Tag(r, 7);
    w.Record(115, Obj(5, 2, r));
    EXPECT_EQ(Only(w).name, c.draw);
    // NameOf joins the names as received, so an empty first name leaves a leading space. The draw
    // copy drops that space and applies the renaming.
    EXPECT_EQ(w.NameOf(2), c.nameOf);
  }
  World w;
  Bytes shortRec(4911, 0);
  PutS(shortRec, 4832, "Ana");
  w.Record(115, Obj(5, 2, shortRec));
  EXPECT_EQ(w.NameOf(2), "");
  EXPECT_EQ(Only(w).name, "");  // below a full record no name is built
  w.Record(115, Obj(4, 3, PersonRecord("Box", "")));
  EXPECT_EQ(w.NameOf(3), "");  // not a person
  EXPECT_EQ(w.NameOf(99), "");
}

// The 100 bytes end exactly with the stun word at 96.
TEST(World, PersonHealthWalkDataAndOwnFlag) {
  World w;
  w.SetOwnId(2);
  Bytes r(100, 0);
  Put(r, 20, 17);
  Put(r, 56, 1);
  Put(r, 60, 2);
  Put(r, 64, 3);
  Put(r, 80, 35);
  Put(r, 92, 5);
  Put(r, 96, 2);
  w.Record(115, Obj(5, 2, r));
  DrawObject d = Only(w);
  EXPECT_TRUE(d.own);
  EXPECT_TRUE(d.hasWalk);
  EXPECT_EQ(d.walkSerial, 17u);
  EXPECT_EQ(d.destX, 1);
  EXPECT_EQ(d.destZ, 2);
  EXPECT_EQ(d.destHeight, 3);
  EXPECT_EQ(d.maxHealth, 35u);
  EXPECT_EQ(d.damage, 5u);
  EXPECT_EQ(d.stun, 2u);
  // One byte less cuts only the stun word, but the maximum health at 80 must also read 0: the
  // health fields are taken together or not at all.
  r.resize(99);
  w.Record(115, Obj(5, 2, r));
  EXPECT_EQ(Only(w).maxHealth, 0u);
}

// The rows fit a speed of 2.5 times the remaining distance per second, held between 70 and 600. In
// 0.1 s a distance of 200 moves 50, 10 moves 7 through the lower bound and 1000 moves 60 through
// the upper one. A step never passes the target: with 5 left the car moves 5, not 7.
TEST(World, LiftCarEasing) {
  struct {
    int shown, target;
    float dt;
    int want;
  } cases[] = {
      {0, 200, 0.1f, 50},    {0, 10, 0.1f, 7}, {0, 1000, 0.1f, 60},   {0, 5, 0.1f, 5},
      {500, 300, 0.1f, 450}, {0, 0, 0.1f, 0},  {100, 101, 0.0f, 100},
  };
  for (const auto& c : cases) {
    World w;
    Bytes car(140, 0);
    Put(car, 28, net::u32(c.shown));
    Put(car, 56, 700);
    Put(car, 60, 800);
    Put(car, 64, net::u32(c.target));
    Put(car, 132, 9004);
    w.Record(115, Obj(5, 30, car));
    w.StepLifts(c.dt);
    std::vector<World::LiftCar> cars = w.Lifts();
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_NEAR(cars[0].shown, float(c.want), 1e-3) << c.shown << "->" << c.target;
    EXPECT_EQ(cars[0].x, 700);  // the destination became the position
    EXPECT_EQ(cars[0].z, 800);
    EXPECT_EQ(cars[0].target, c.target);
    // A car within 1 of its target counts as standing, which is what the row 100 to 101 with no
    // time passed checks.
    EXPECT_EQ(cars[0].moving, std::abs(c.want - c.target) > 1);
    EXPECT_FLOAT_EQ(Only(w).height, float(c.want));  // written back rounded
  }
}

// A lift car arrives as a person record (kind 5) and is told apart by its model: 9001, 9002 and
// 9004 count in these tests, 9008 does not. The model word ends at byte 136, so the 135-byte
// record cannot be a car.
TEST(World, LiftCarsExcludeOwnAndOtherModels) {
  World w;
  w.SetOwnId(1);
  Bytes car(136, 0);
  Put(car, 132, 9001);
  Put(car, 28, 40);
  w.Record(115, Obj(5, 1, car));  // own character: not a car
  w.Record(115, Obj(5, 2, car));
  w.Record(115, Obj(6, 3, car));  // not a person
  Put(car, 132, 9008);
  w.Record(115, Obj(5, 4, car));
  Bytes small(135, 0);
  w.Record(115, Obj(5, 5, small));
  std::vector<World::LiftCar> cars = w.Lifts();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0].id, 2u);
  EXPECT_FLOAT_EQ(cars[0].shown, 40.0f);
  EXPECT_TRUE(cars[0].moving);  // target 0, shown 40
  w.StepLifts(0.1f);            // 40 below: 100 per second
  EXPECT_FLOAT_EQ(w.Lifts()[0].shown, 30.0f);
}

// OwnRide is checked again on each call against the current objects: the own record needs 124
// bytes and the ridden object must be a lift car. Otherwise the answer is 0, even though the ride
// was set.
TEST(World, OwnRide) {
  World w;
  w.SetOwnId(1);
  EXPECT_EQ(w.OwnRide(), 0u);
  w.Record(115, Obj(5, 1, Zeros(124)));
  Bytes car(136, 0);
  Put(car, 132, 9002);
  w.Record(115, Obj(5, 2, car));
  w.SetOwnRide(2);
  EXPECT_EQ(w.OwnRide(), 2u);
  w.SetOwnRide(3);  // no such object
  EXPECT_EQ(w.OwnRide(), 0u);
  w.Record(115, Obj(5, 3, Zeros(136)));  // not a car model
  EXPECT_EQ(w.OwnRide(), 0u);
  w.Record(115, Obj(5, 1, Zeros(123)));  // too short to ride
  w.SetOwnRide(2);
  EXPECT_EQ(w.OwnRide(), 0u);
  std::vector<net::u8> own;
  // The own record is still handed out in full when it is too short for riding.
  ASSERT_TRUE(w.OwnRecord(own));
  EXPECT_EQ(own, Zeros(123));
}

// The last four pairs are the item and the word after it of slots 1, 12, 13 and 14, with slot s
// starting at 172 + 44 * (s - 1). Look succeeds only when slot 14 is whole: 172 + 44 * 14 = 788,
// so 787 bytes fail.
TEST(World, LookPairs) {
  struct {
    std::size_t size;
    bool all;
  } cases[] = {{720, false}, {787, false}, {788, true}, {171, false}};
  for (const auto& c : cases) {
    World w;
    Bytes r(c.size, 0);
    const std::size_t at[5] = {132, 176, 660, 704, 748};
    for (int k = 0; k < 5; ++k) {
      if (at[k] + 8 <= c.size) {
        Put(r, at[k], net::u32(10 + k));
        Put(r, at[k] + 4, net::u32(20 + k));
      }
    }
    w.Record(115, Obj(5, 1, r));
    net::u32 first[5] = {}, second[5] = {};
    // The argument order matters: the array passed last receives the word at each offset, the one
    // before it the word four bytes further on.
    EXPECT_EQ(w.Look(1, second, first), c.all) << c.size;
    if (c.size == 720) {
      EXPECT_EQ(first[2], 12u);
      EXPECT_EQ(second[2], 22u);
      // At 720 bytes the pair at 704 is present, but its slot 13 runs to 744, so the pair is not
      // taken. Slots that do fit are filled even though Look returns false.
      EXPECT_EQ(first[3], 0u);
    }
    if (c.all) { EXPECT_EQ(second[4], 24u); }
  }
  World w;
  net::u32 a[5], b[5];
  EXPECT_FALSE(w.Look(9, a, b));
}

TEST(World, WornGearFaceAndVariant) {
  World w;
  Bytes r = PersonRecord("A", "B");
  Put(r, 148, 7);
  Tag(r, 42);  // no range check here
  // Slots count from 1 and take 44 bytes each: the item of slot 18 lies at 172 + 748 + 4 = 924.
  // The 99 at +12 is there to show that Person does not copy that word.
  auto slot = [&](net::u32 s, net::u32 item) {
    Put(r, 172 + 44 * (s - 1) + 4, item);
    Put(r, 172 + 44 * (s - 1) + 8, item + 1);
    Put(r, 172 + 44 * (s - 1) + 12, 99);
  };
  slot(1, 100);
  slot(18, 118);
  slot(19, 119);  // not worn
  slot(34, 134);
  slot(35, 135);
  w.Record(115, Obj(5, 4, r));
  int variant = -1, face = -1;
  std::vector<net::InvSlot> worn;
  ASSERT_TRUE(w.Person(4, &variant, &face, &worn));
  EXPECT_EQ(variant, 42);
  EXPECT_EQ(face, 7);
  ASSERT_EQ(worn.size(), 4u);
  EXPECT_EQ(worn[1].slot, 18u);
  EXPECT_EQ(worn[1].item, 118u);
  EXPECT_EQ(worn[1].w8, 119u);
  EXPECT_EQ(worn[1].w12, 0u);  // only slot, item and +8
  EXPECT_EQ(worn[3].slot, 35u);

  // A face of 20 is out of range and becomes 0, while 7 above passes through.
  Put(r, 148, 20);
  w.Record(115, Obj(5, 4, r));
  ASSERT_TRUE(w.Person(4, &variant, &face, &worn));
  EXPECT_EQ(face, 0);

  // Slot 18 ends at 172 + 44 * 18 = 964, so 963 bytes are one too few. For an object that exists
  // but is too short, Person resets the variant and the list before returning false.
  w.Record(115, Obj(5, 5, Zeros(963)));
  variant = face = 3;
  EXPECT_FALSE(w.Person(5, &variant, &face, &worn));
  EXPECT_EQ(variant, 0);
  EXPECT_TRUE(worn.empty());
  variant = 3;
  EXPECT_FALSE(w.Person(6, &variant, &face, &worn));
  EXPECT_EQ(variant, 3);  // missing object: untouched
}

// Slot 2 ends at byte 260 and slot 3 would end at 304, so 300 bytes hold two slots.
TEST(World, InventoryStopsAtFirstSlotBeyondRecord) {
  World w;
  w.SetOwnId(1);
  Bytes r(300, 0);
  Put(r, 172 + 4, 19001);
  Put(r, 172 + 44 + 4, 5);
  Put(r, 172 + 44 + 36, 12);
  w.Record(115, Obj(5, 1, r));
  std::vector<net::InvSlot> inv = w.Inventory();
  ASSERT_EQ(inv.size(), 2u);
  EXPECT_EQ(inv[0].item, net::kCredits);
  EXPECT_EQ(inv[1].slot, 2u);
  EXPECT_EQ(inv[1].w36, 12u);
  r.resize(259);  // slot 2 no longer fits
  w.Record(115, Obj(5, 1, r));
  EXPECT_EQ(w.InventoryOf(1).size(), 1u);
  EXPECT_TRUE(w.InventoryOf(2).empty());

  Bytes full = PersonRecord("A", "B");
  // Empty slots are left out but the numbering is kept: a single item in slot 105 gives one entry
  // with slot 105.
  Put(full, 172 + 44 * 104 + 4, 777);  // slot 105
  w.Record(115, Obj(5, 3, full));
  inv = w.InventoryOf(3);
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0].slot, 105u);
}

// Objects, stats and shop go with the old world; own id, balance, faction and the inspector's
// counts stay.
TEST(World, OpenEmptiesPerWorldStateOnly) {
  World w;
  w.SetOwnId(1);
  w.Record(115, Obj(5, 1, Zeros(40)));
  w.Record(120, Zeros(12));
  w.Record(157, Zeros(8));
  w.Record(146, One(5));
  Bytes f(2576, 0);
  Put(f, 0, 2);
  w.Record(278, f);
  w.Open(testing::TempDir() + "/world_open_state");
  EXPECT_EQ(w.ObjectCount(), 0u);
  EXPECT_FALSE(w.Stats().valid);
  EXPECT_FALSE(w.Shop().open);
  EXPECT_EQ(w.OwnId(), 1u);
  int n = 0;
  EXPECT_EQ(w.Balance(&n), 5u);
  EXPECT_TRUE(w.Faction(0).valid);
  EXPECT_EQ(w.Inspector()[115].count, 1u);  // the inspector survives
  w.Clear();
}

TEST(World, TestSceneAnswersWithoutServer) {
  // OVWORN is a comma-separated list of slot:item pairs. The malformed entry and the trailing
  // comma add nothing, so two worn items remain.
  setenv("OVWORN", "1:500,bad,34:77,", 1);
  World w;
  w.TestScene(565, 2, 1000, 2000);
  std::vector<DrawObject> objs = w.Objects();
  ASSERT_EQ(objs.size(), 8u);
  EXPECT_TRUE(objs[0].own);
  EXPECT_EQ(objs[0].model, 11013u);
  // The second argument is a deck when small: 2 gives deck 2 at height 200. The 300 used further
  // down is taken as a height, with deck 0.
  EXPECT_EQ(objs[0].deck, 2u);
  EXPECT_FLOAT_EQ(objs[0].height, 200.0f);
  EXPECT_FLOAT_EQ(objs[2].x, 1200.0f);
  EXPECT_FLOAT_EQ(objs[2].z, 1800.0f);
  EXPECT_EQ(objs[0].name, "Test Person");
  EXPECT_EQ(objs[6].model, 9002u);
  EXPECT_EQ(objs[7].kind, 1u);
  EXPECT_FLOAT_EQ(objs[7].walkTime, 89.98f);
  auto chat = w.ChatTail(5);
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].kind, 2);
  int variant = -1, face = -1;
  std::vector<net::InvSlot> worn;
  ASSERT_TRUE(w.Person(100, &variant, &face, &worn));
  ASSERT_EQ(worn.size(), 2u);
  EXPECT_EQ(worn[1].slot, 34u);
  EXPECT_EQ(worn[1].item, 77u);

  World h;
  h.TestScene(100, 300, 0, 0);  // a height, not a deck
  objs = h.Objects();
  ASSERT_EQ(objs.size(), 6u);
  EXPECT_EQ(objs[0].deck, 0u);
  EXPECT_FLOAT_EQ(objs[0].height, 300.0f);
}
