/*
 * Pins down the equipment tables, the packed key of a Loadout and the colours of an Outfit by
 * calling the render functions directly, without a fixture. Lookups are given indices beyond their
 * tables and must land on the nearest row, often checked by address. The key tests build on one
 * another: first the bit position of a field, then in-range keys against a plain shift-and-or,
 * then out-of-range values against an in-range twin. The outfit tests work out the expected
 * colours from the style table, so they follow a change to its colours.
 */
#include "render/people/Gear.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "core/Hash.h"

namespace {

using render::Loadout;

// Compares got with want scaled by k, for clothes that are a darker shade of a table colour.
// EXPECT_FLOAT_EQ allows a few units in the last place, so k has to be the very factor the outfit
// uses.
void ExpectColour(const float* got, const float* want, float k = 1) {
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], want[i] * k) << "component " << i;
}

TEST(Gear, LookupsClampIntoTheirTables) {
  // The arguments are class and tier. Class -3 becomes 0 and tier 9 becomes 4, which is row 0 * 5
  // + 4 = 4, the same row that DesignStats is checked against below.
  const render::WeaponDesign& knife = render::Weapon(-3, 9);
  EXPECT_STREQ(knife.name, "Combat Knife");
  EXPECT_EQ(knife.cls, 0);
  EXPECT_EQ(knife.ammo, render::Ammo::None);
  EXPECT_STREQ(render::Weapon(5, -1).name, "Pulse Rifle");
  EXPECT_EQ(&render::DesignStats(-3, 9), &render::kDS[4]);
  // The fifteen rows are three classes of five tiers, in class order. A row put in elsewhere would
  // shift the designs after it.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(render::kW[i].cls, i / 5);
  EXPECT_EQ(&render::Style(42), &render::kSt[10]);
  EXPECT_EQ(&render::Style(-1), &render::kSt[0]);
  EXPECT_STREQ(render::Style(42).service, "Independent Captains");
  EXPECT_STREQ(render::RankTitle(false, 99), "Leader");
  EXPECT_STREQ(render::RankTitle(true, -1), "Hand (standard issue)");
  EXPECT_STREQ(render::RankTitle(true, 10), "Chief Engineer");
  EXPECT_STREQ(render::RankTitle(true, 15), "Captain");
  EXPECT_STREQ(render::RankTitle(false, 0), "Recruit");
}

TEST(Gear, ShotsPerCellDividesACellByTheChargePerShot) {
  // The results are whole numbers: 100 / 3 is cut to 33. The 16 at setting 5 fits a charge of 6,
  // as 100 / 6 is 16.67; a charge of 5 would give 20. Settings outside the list take the value at
  // its nearer end.
  const int kWant[] = {100, 100, 50, 33, 25, 16, 16};
  for (int s = 0; s <= 6; ++s) EXPECT_EQ(render::ShotsPerCell(s), kWant[s]) << s;
  EXPECT_EQ(render::ShotsPerCell(-4), 100);
  EXPECT_EQ(render::ShotsPerCell(INT_MAX), 16);
}

TEST(Gear, NamesOfWeaponsAndAmmunition) {
  EXPECT_EQ(render::WeaponName(8, 2, 0), "Quorr Armory Pulse Rifle");
  // The arguments are maker, class and tier, and each is clamped by itself: -5, 7 and 9 become
  // maker 0, class 2 and tier 4.
  EXPECT_EQ(render::WeaponName(-5, 7, 9), "Sol Arms Breacher Shotgun");
  EXPECT_EQ(render::WeaponName(0, 2, 0), "Sol Arms Pulse Rifle");
  EXPECT_EQ(render::WeaponName(6, 0, 0), "Kip & Sons Sidearm Laser");
  EXPECT_STREQ(render::AmmoName(7, render::Ammo::Cell), "power cell");
  EXPECT_STREQ(render::AmmoName(0, render::Ammo::Magazine), "magazine");
  EXPECT_STREQ(render::AmmoName(0, render::Ammo::None), "-");
  EXPECT_STREQ(render::AmmoName(0, static_cast<render::Ammo>(9)), "-");
}

TEST(Gear, ServerItemStatsAreCopiedOnceAndLookedUpByType) {
  const std::vector<render::ItemStats>& rows = render::ServerItemStats();
  ASSERT_EQ(rows.size(), 49u);
  // Both calls must return the same vector, since StatsForItem hands out pointers into it, as the
  // check against rows[34] shows.
  EXPECT_EQ(&render::ServerItemStats(), &rows);
  EXPECT_EQ(rows.front().type, 14001u);
  EXPECT_EQ(rows.back().type, 17003u);
  EXPECT_EQ(render::StatsForItem(14008), nullptr);
  const render::ItemStats* shield = render::StatsForItem(14035);
  ASSERT_NE(shield, nullptr);
  EXPECT_STREQ(shield->kind, "shield");
  EXPECT_EQ(shield->absorbs, 4);
  EXPECT_EQ(shield, &rows[34]);
  // Each type may occur once only; with a duplicate, a lookup by type could reach just one of the
  // two rows.
  std::set<std::uint32_t> types;
  for (const render::ItemStats& r : rows) types.insert(r.type);
  EXPECT_EQ(types.size(), rows.size());
  // A design that mirrors a server item has that item's damage.
  for (const render::WeaponStats& d : render::kDS) {
    // An item of 0 marks a design without a server item, so there is nothing to compare.
    if (!d.item) continue;
    const render::ItemStats* s = render::StatsForItem(static_cast<std::uint32_t>(d.item));
    ASSERT_NE(s, nullptr) << d.item;
    EXPECT_EQ(s->damage, d.damage) << d.item;
  }
}

TEST(Gear, ServerWeaponItemsMapToDesigns) {
  int found = 0;
  for (std::uint32_t id = 14000; id < 14100; ++id) {
    // 7 lies outside the classes 0 to 2 and the tiers 0 to 4, so a field that was never written
    // can be told from a real result.
    render::ItemWeapon w{7, 7, 7};
    const bool known = render::WeaponForItem(id, &w);
    if (!known) {
      EXPECT_EQ(w.cls, 7);  // left untouched
      continue;
    }
    ++found;
    EXPECT_TRUE(w.cls >= 0 && w.cls <= 2 && w.tier >= 0 && w.tier <= 4 && w.maker >= 0 && w.maker <= 10) << id;
    EXPECT_NE(render::StatsForItem(id), nullptr) << id;
  }
  EXPECT_EQ(found, 25);
  // The output pointer may be null when just the yes or no is wanted, for unknown items here and
  // for a known one below.
  for (std::uint32_t id = 14008; id <= 14026; ++id) EXPECT_FALSE(render::WeaponForItem(id, nullptr)) << id;
  EXPECT_TRUE(render::WeaponForItem(14047, nullptr));
  render::ItemWeapon w;
  ASSERT_TRUE(render::WeaponForItem(14047, &w));
  EXPECT_EQ(w.cls, 1);
  EXPECT_EQ(w.tier, 2);
  EXPECT_EQ(w.maker, 6);
  EXPECT_FALSE(render::WeaponForItem(14035, &w));  // the shield is no weapon
  EXPECT_TRUE(render::IsShieldItem(14035));
  EXPECT_FALSE(render::IsShieldItem(14034));
  EXPECT_TRUE(render::IsMagazineItem(17035));
  EXPECT_TRUE(render::IsMagazineItem(17160));
  EXPECT_FALSE(render::IsMagazineItem(17005));
}

TEST(Gear, StyleOfIsTheIndependentRowOrTheRace) {
  Loadout l;
  EXPECT_EQ(render::StyleOf(4, l), 4);
  // Races are clamped to rows 0 to 9. Row 10 is the independent style and is reached through the
  // flag, never through a race number.
  EXPECT_EQ(render::StyleOf(12, l), 9);
  EXPECT_EQ(render::StyleOf(-2, l), 0);
  l.independent = true;
  EXPECT_EQ(render::StyleOf(4, l), 10);
}

TEST(LoadoutKey, FieldsSitAtTheirBits) {
  EXPECT_EQ(Loadout{}.Key(), 1u);
  Loadout l;
  l.rank = 5;
  l.large = 0;
  // Garb 1 gives 1, rank 5 gives 5 << 3 = 0x28, and large 0 is stored as 0 + 1 at bit 8, giving
  // 0x100; together 0x129. Tiers and makers are stored one higher so that -1, for none, becomes 0.
  EXPECT_EQ(l.Key(), 0x129u);

  const struct {
    void (*set)(Loadout&);
    std::uint64_t key;
  } kCases[] = {
      {[](Loadout& x) { x.garb = 0; }, 0},
      {[](Loadout& x) { x.garb = 2; }, 2},
      {[](Loadout& x) { x.independent = true; }, 1 | 1u << 2},
      {[](Loadout& x) { x.rank = 15; }, 1 | 15u << 3},
      {[](Loadout& x) { x.large = 4; }, 1 | 5u << 8},
      {[](Loadout& x) { x.medium = 4; }, 1 | 5u << 11},
      {[](Loadout& x) { x.small = 4; }, 1 | 5u << 14},
      {[](Loadout& x) { x.belt = true; }, 1 | 1u << 17},
      {[](Loadout& x) { x.backpack = true; }, 1 | 1u << 18},
      {[](Loadout& x) { x.shield = true; }, 1 | 1u << 19},
      {[](Loadout& x) { x.shieldOn = true; }, 1 | 1u << 20},
      {[](Loadout& x) { x.civ = 2; }, 1 | 2u << 21},
      {[](Loadout& x) { x.makerLarge = 10; }, 1 | 11u << 24},
      {[](Loadout& x) { x.makerMedium = 10; }, 1 | 11u << 28},
      {[](Loadout& x) { x.makerSmall = 10; }, 1 | std::uint64_t(11) << 32},
      {[](Loadout& x) { x.fromInventory = true; }, 1},  // not part of the look
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    Loadout x;
    kCases[i].set(x);
    EXPECT_EQ(x.Key(), kCases[i].key) << "case " << i;
  }
}

// In range the key is the plain shift-and-or of the fields, and no two looks share one.
TEST(LoadoutKey, InRangeKeysArePlainAndDistinct) {
  std::set<std::uint64_t> seen;
  int n = 0;
  for (int garb : {0, 1, 2})
    for (int rank : {0, 7, 15})
      for (int tier : {-1, 0, 4})
        for (int civ : {0, 1, 2})
          for (int maker : {-1, 3, 10})
            for (int flags = 0; flags < 32; flags += 5) {
              // Five fields with three values each and seven flag patterns make 243 * 7 = 1701
              // looks. The step of 5 through the flags still sets and clears each of the five
              // bits.
              Loadout l;
              l.garb = static_cast<std::uint8_t>(garb);
              l.rank = rank;
              l.large = tier;
              // Derived from tier so that the three sizes differ without more loops: tiers -1, 0
              // and 4 give medium 0, 1 and -1, and small 4, 3 and -1. The makers below are spread
              // in the same way and stay within -1 to 10.
              l.medium = (tier + 2) % 6 - 1;
              l.small = 4 - (tier + 1);
              l.civ = civ;
              l.makerLarge = maker;
              l.makerMedium = (maker + 5) % 12 - 1;
              l.makerSmall = 9 - maker;
              l.independent = flags & 1;
              l.belt = flags & 2;
              l.backpack = flags & 4;
              l.shield = flags & 8;
              l.shieldOn = flags & 16;
              const std::uint64_t plain =
                  std::uint64_t(garb) | std::uint64_t(l.independent) << 2 | std::uint64_t(rank) << 3 |
                  std::uint64_t(l.large + 1) << 8 | std::uint64_t(l.medium + 1) << 11 |
                  std::uint64_t(l.small + 1) << 14 | std::uint64_t(l.belt) << 17 | std::uint64_t(l.backpack) << 18 |
                  std::uint64_t(l.shield) << 19 | std::uint64_t(l.shieldOn) << 20 | std::uint64_t(civ) << 21 |
                  std::uint64_t(l.makerLarge + 1) << 24 | std::uint64_t(l.makerMedium + 1) << 28 |
                  std::uint64_t(static_cast<std::uint32_t>(l.makerSmall + 1)) << 32;
              // ASSERT ends the test at the first wrong key, where EXPECT could report the same
              // fault up to 1701 times.
              ASSERT_EQ(l.Key(), plain);
              seen.insert(plain);
              ++n;
            }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(n));
}

// Out-of-range fields are brought into range first instead of spilling into their neighbours.
TEST(LoadoutKey, OutOfRangeFieldsStayInTheirBits) {
  Loadout rank32;
  // 32 << 3 is 0x100, the very bit that large 0 sets when stored as 1 << 8.
  rank32.rank = 32;
  Loadout large0;
  large0.large = 0;
  EXPECT_NE(rank32.Key(), large0.Key());  // both were 0x101 when shifted unmasked

  // wild sets a value out of range and same the value it must count as. Ranks, tiers and makers
  // are clamped, civ wraps modulo 3 so that -1 becomes 2, and an unknown garb becomes 1.
  const struct {
    void (*wild)(Loadout&);
    void (*same)(Loadout&);
  } kCases[] = {
      {[](Loadout& x) { x.rank = 32; }, [](Loadout& x) { x.rank = 15; }},
      {[](Loadout& x) { x.rank = -1; }, [](Loadout& x) { x.rank = 0; }},
      {[](Loadout& x) { x.rank = INT_MIN; }, [](Loadout& x) { x.rank = 0; }},
      {[](Loadout& x) { x.large = 9; }, [](Loadout& x) { x.large = 4; }},
      {[](Loadout& x) { x.medium = -7; }, [](Loadout& x) { x.medium = -1; }},
      {[](Loadout& x) { x.small = INT_MAX; }, [](Loadout& x) { x.small = 4; }},
      {[](Loadout& x) { x.makerLarge = 99; }, [](Loadout& x) { x.makerLarge = 10; }},
      {[](Loadout& x) { x.makerMedium = -3; }, [](Loadout& x) { x.makerMedium = -1; }},
      {[](Loadout& x) { x.makerSmall = -5; }, [](Loadout& x) { x.makerSmall = -1; }},
      {[](Loadout& x) { x.makerSmall = INT_MAX; }, [](Loadout& x) { x.makerSmall = 10; }},
      {[](Loadout& x) { x.civ = -1; }, [](Loadout& x) { x.civ = 2; }},
      {[](Loadout& x) { x.civ = 5; }, [](Loadout& x) { x.civ = 2; }},
      {[](Loadout& x) { x.civ = INT_MIN; }, [](Loadout& x) { x.civ = 1; }},  // INT_MIN = -715827882 * 3 - 2
      {[](Loadout& x) { x.garb = 7; }, [](Loadout& x) { x.garb = 1; }},
      {[](Loadout& x) { x.garb = 255; }, [](Loadout& x) { x.garb = 1; }},
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    Loadout a, b;
    kCases[i].wild(a);
    kCases[i].same(b);
    EXPECT_EQ(a.Key(), b.Key()) << "case " << i;
    // The highest field is the small maker with four bits from bit 32, so bits 36 and up must stay
    // clear.
    EXPECT_LT(a.Key(), std::uint64_t(1) << 36) << "case " << i;
  }
}

TEST(Outfit, CiviliansDressByTheirRaceAndVariant) {
  Loadout l;
  l.garb = 0;
  for (std::uint32_t seed : {0u, 1u, 77u, 0xdeadbeefu}) {
    // The seed chooses a starting colour among three, and civ moves on from there.
    const int base = static_cast<int>(core::Mix32(seed) % 3);
    for (int civ = -4; civ <= 5; ++civ) {
      l.civ = civ;
      l.independent = false;
      const render::Outfit a = render::OutfitFor(3, l, seed);
      l.independent = true;  // the ship's style does not reach civilian clothes
      const render::Outfit b = render::OutfitFor(3, l, seed);
      // C++ keeps the sign in %, so 3 is added before the second remainder: -4 % 3 is -1, which
      // becomes 2. v, w and u are then three different numbers from 0 to 2, so tunic, trousers and
      // boots come from different colours of the row.
      const int v = (base + ((civ % 3) + 3) % 3) % 3, w = (v + 1) % 3, u = (v + 2) % 3;
      const render::ServiceStyle& r = render::kSt[3];
      SCOPED_TRACE(testing::Message() << "seed " << seed << " civ " << civ);
      for (const render::Outfit* o : {&a, &b}) {
        ExpectColour(o->tunic, r.color[5 + v]);
        ExpectColour(o->trousers, r.color[5 + w], 0.6f);
        ExpectColour(o->boots, r.color[5 + u], 0.35f);
        ExpectColour(o->trim, r.color[5 + u]);
      }
    }
  }
  l.independent = false;
  l.civ = INT_MIN;
  const render::Outfit huge = render::OutfitFor(12, l, 5);  // race clamped to row 9
  // INT_MIN wraps to 1, just as in the key, so both outfits must match.
  l.civ = 1;
  const render::Outfit one = render::OutfitFor(9, l, 5);
  ExpectColour(huge.tunic, one.tunic);
}

TEST(Outfit, UniformsAndSuits) {
  Loadout l;  // uniform
  render::Outfit o = render::OutfitFor(5, l, 9);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(o.tunic[k], render::kSt[5].color[0][k]);
    EXPECT_FLOAT_EQ(o.trousers[k], render::kSt[5].color[1][k]);
    EXPECT_FLOAT_EQ(o.boots[k], render::kSt[5].color[2][k]);
    EXPECT_FLOAT_EQ(o.trim[k], render::kSt[5].color[3][k]);
  }
  l.garb = 9;  // an unknown garb is worn as the uniform
  render::Outfit odd = render::OutfitFor(5, l, 9);
  ExpectColour(odd.tunic, o.tunic);

  l.garb = 1;
  l.independent = true;
  // Rank 3 is the last to wear the plain coverall on an independent ship, and rank 4 below the
  // first in the row's own colours. The coverall replaces tunic and trousers; boots and trim still
  // come from row 10.
  l.rank = 3;
  const float coverall[3] = {0.36f, 0.38f, 0.30f};
  o = render::OutfitFor(3, l, 0);
  ExpectColour(o.tunic, coverall);
  ExpectColour(o.trousers, coverall);
  ExpectColour(o.boots, render::kSt[10].color[2]);
  ExpectColour(o.trim, render::kSt[10].color[3]);
  l.rank = 4;
  o = render::OutfitFor(3, l, 0);
  ExpectColour(o.tunic, render::kSt[10].color[0]);
  ExpectColour(o.trousers, render::kSt[10].color[1]);

  l.garb = 2;  // EVA suit of the independent row
  o = render::OutfitFor(3, l, 0);
  ExpectColour(o.tunic, render::kSt[10].color[8]);
  ExpectColour(o.trousers, render::kSt[10].color[8]);
  // The suit uses one colour throughout, with the boots darkened to 0.55 of it and a trim colour
  // of its own.
  ExpectColour(o.boots, render::kSt[10].color[8], 0.55f);
  ExpectColour(o.trim, render::kSt[10].color[9]);
  // Without the flag the suit comes from the row of race 3 again.
  l.independent = false;
  o = render::OutfitFor(3, l, 0);
  ExpectColour(o.boots, render::kSt[3].color[8], 0.55f);
}

}  // namespace
