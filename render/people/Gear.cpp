/*
 * Holds the fixed tables of hand weapons, server items, service styles and rank titles, together
 * with the lookups that turn loose numbers into their rows. Weapon designs and design stats share
 * one index made from class and tier, so the two tables have to stay in the same order. For
 * clothing, StyleOf picks a style row from race and loadout, and OutfitFor copies colours from it,
 * while Loadout::Key packs the loadout into one number. Class, tier, rank and style row are
 * clamped into range; an unknown item id is reported as a miss.
 */
#include "render/people/Gear.h"

#include <algorithm>

#include "core/Hash.h"

namespace render {

// Five tiers for each of three classes, found by position through Index: class 1, tier 3 is row 8,
// the Grenade Launcher. The number after the name repeats the class and must agree with the row's
// place.
const WeaponDesign kW[15] = {
    {"Sidearm Laser", 0, Ammo::Cell, 0.24f, "standard energy pistol"},
    {"Hold-out Blaster", 0, Ammo::Cell, 0.15f, "palm-sized, two shots per cell"},
    {"Needler", 0, Ammo::Magazine, 0.21f, "flechette pistol, silent"},
    {"Stunner", 0, Ammo::Cell, 0.19f, "non-lethal neural stun"},
    {"Combat Knife", 0, Ammo::None, 0.27f, "monomolecular edge"},
    {"Pulse Carbine", 1, Ammo::Cell, 0.58f, "short energy rifle"},
    {"Machine Pistol", 1, Ammo::Magazine, 0.36f, "burst-fire slug thrower"},
    {"Arc Thrower", 1, Ammo::Cell, 0.46f, "chained lightning, short range"},
    {"Grenade Launcher", 1, Ammo::Magazine, 0.52f, "six-round drum"},
    {"Vibro Blade", 1, Ammo::Cell, 0.72f, "powered sword, one cell per fight"},
    {"Pulse Rifle", 2, Ammo::Cell, 0.95f, "service rifle"},
    {"Plasma Repeater", 2, Ammo::Cell, 1.05f, "heavy support weapon, drum cell"},
    {"Rail Rifle", 2, Ammo::Magazine, 1.22f, "magnetic slug sniper rifle"},
    {"Beam Lance", 2, Ammo::Cell, 1.3f, "continuous cutting beam"},
    {"Breacher Shotgun", 2, Ammo::Magazine, 0.88f, "boarding shotgun"},
};

// Runs parallel to kW, so a row moved in one table must be moved in the other. The item id near
// the end is 0 in the rows whose note says "proposed", so test for 0 before looking such an id up.
const WeaponStats kDS[15] = {
    {7, 2000, "power cell", 1.2f, true, false, 14006, "= Alliance MK87b disruptor pistol"},
    {6, 1500, "power cell", 0.6f, true, false, 14005, "= MK87a hand disruptor / Kreshan hand plaser (5)"},
    {4, 1500, "magazine", 1, false, false, 14040, "= needler pistol; .45 (6) and 9mm (5) autos use clips"},
    {8, 2000, "power cell", 1.2f, true, true, 14046, "= MK87s stunner: stun damage only"},
    {4, 0, "-", 0.5f, false, false, 14034, "= knife"},
    {8, 2800, "power cell", 2.5f, true, false, 0, "proposed (no server item yet)"},
    {6, 2000, "magazine", 1.8f, false, false, 14027, "= .45 automatic pistol"},
    {6, 2000, "power cell", 2, true, false, 14047, "= Tokavi sonic blaster"},
    {10, 2500, "magazine", 3.5f, false, false, 0, "proposed: area hit, 6-round drum"},
    {8, 0, "power cell", 2.5f, true, false, 14004, "= laser sword; longsword 7, axes 8-9, qeunn blade 6"},
    {9, 3500, "power cell", 4, true, false, 14003, "= Kreshan plaser rifle; MK87c 8, MK27c 7"},
    {11, 3000, "power cell", 6.5f, true, false, 0, "proposed: drum cell, 2 charge per shot"},
    {12, 5000, "magazine", 5, false, false, 0, "proposed: long range sniper"},
    {10, 3000, "power cell", 5.5f, true, false, 0,
     "proposed: continuous beam; spear / staff use this form (melee 6 / 4)"},
    {12, 1200, "magazine", 4.5f, false, false, 0, "proposed: close range spread"},
};

namespace {

// The rows are not sorted by id, which is why StatsForItem searches from the start. The size is
// written out: too small a number does not compile, and too large a one leaves a blank entry at
// the end that callers of ServerItemStats would see.
const ItemStats kItems[49] = {
    {14001, "pistol", 5, 1500, "-", 1.2f, 0, 0, "Kreshan hand plaser, no ammo"},
    {14002, "pistol", 6, 2000, "power cell", 1.2f, 0, 0, "Kreshan plaser pistol"},
    {14003, "rifle", 9, 3500, "power cell", 4, 0, 0, "Kreshan plaser rifle"},
    {14005, "pistol", 6, 2000, "power cell", 1.2f, 0, 0, "Alliance MK87a hand disruptor (fixed setting 4)"},
    {14006, "pistol", 7, 2000, "power cell", 1.2f, 0, 0, "Alliance MK87b disruptor pistol"},
    {14007, "rifle", 8, 3500, "power cell", 4, 0, 0, "Alliance MK87c disruptor rifle"},
    {14042, "pistol", 7, 2000, "power cell", 1.2f, 0, 0, "Tharessi T7 disruptor pistol"},
    {14043, "pistol", 6, 2000, "power cell", 1.2f, 0, 0, "Alliance MK27b disruptor pistol"},
    {14044, "rifle", 7, 3500, "power cell", 4, 0, 0, "Alliance MK27c disruptor rifle"},
    {14046, "pistol", 8, 2000, "power cell", 1.2f, 0, 0, "MK87s stunner, stun only"},
    {14047, "pistol", 6, 2000, "power cell", 1.2f, 0, 0, "Tokavi sonic blaster"},
    {14027, "pistol", 6, 2000, ".45 clip", 1.2f, 0, 0, ".45 automatic"},
    {14037, "pistol", 5, 2000, "9mm clip", 1.2f, 0, 0, "9mm automatic"},
    {14040, "pistol", 4, 1500, "needles", 1.2f, 0, 0, "needler pistol"},
    {14030, "pistol", 6, 2000, "-", 1.2f, 0, 0, "alien handgun"},
    {14032, "bow", 5, 2500, "arrows", 1.5f, 0, 0, "bow"},
    {14034, "melee", 4, 0, "-", 0.5f, 0, 0, "knife"},
    {14028, "melee", 7, 0, "-", 2.5f, 0, 0, "longsword"},
    {14029, "melee", 3, 0, "-", 2.5f, 0, 0, "practice longsword, stun only"},
    {14004, "melee", 8, 0, "power cell", 1.2f, 0, 0, "laser sword"},
    {14045, "melee", 6, 0, "-", 2, 0, 0, "qeunn blade"},
    {14031, "melee", 8, 0, "-", 3, 0, 0, "alien axe"},
    {14038, "melee", 9, 0, "-", 3.5f, 0, 0, "sonic axe"},
    {14033, "melee", 6, 0, "-", 2.5f, 0, 0, "spear"},
    {14036, "melee", 4, 0, "-", 2, 0, 0, "Kokiera staff"},
    {17005, "power cell", 0, 0, "100 charge", 0.5f, 0, 0, "Alliance powercell"},
    {17006, "power cell", 0, 0, "100 charge", 0.5f, 0, 0, "Kreshan powercell"},
    {17007, "power cell", 0, 0, "100 charge", 0.5f, 0, 0, "Tharessi powercell"},
    {17183, "power cell", 0, 0, "100 charge", 0.5f, 0, 0, "Tokavi powercell"},
    {17035, "magazine", 0, 0, ".45 shells", 0.3f, 0, 0, ".45 auto clip"},
    {17160, "magazine", 0, 0, "9mm shells", 0.3f, 0, 0, "9mm auto clip"},
    {19007, "ammo", 0, 0, "-", 0.02f, 0, 0, ".45 auto shells (load clips)"},
    {19011, "ammo", 0, 0, "-", 0.02f, 0, 0, "9mm auto shells (load clips)"},
    {19008, "ammo", 0, 0, "-", 0.05f, 0, 0, "arrows"},
    {14035, "shield", 0, 0, "power cell", 0.5f, 0, 4, "personal shield: absorbs 4 beam damage per hit while charged"},
    {12801, "helmet", 0, 0, "-", 0.5f, 1, 0, "Alliance EV helmet"},
    {12811, "helmet", 0, 0, "-", 0.5f, 1, 0, "Tharessi EV helmet"},
    {12804, "helmet", 0, 0, "-", 0.5f, 2, 0, "Alliance Police helmet"},
    {12805, "helmet", 0, 0, "-", 0.5f, 2, 0, "Kreshan Marine helmet"},
    {12806, "helmet", 0, 0, "-", 0.5f, 2, 0, "Alliance Marine helmet"},
    {12808, "helmet", 0, 0, "-", 0.5f, 2, 0, "Confederate Marine helmet"},
    {12809, "helmet", 0, 0, "-", 1.5f, 2, 0, "Tokavi battle helm"},
    {12810, "helmet", 0, 0, "-", 0.5f, 2, 0, "combat helmet"},
    {12427, "clothing", 0, 0, "-", 0.8f, 1, 0, "combat fatigues"},
    {13101, "clothing", 0, 0, "-", 0.8f, 1, 0, "leather jacket"},
    {13102, "EVA suit", 0, 0, "-", 8, 2, 0, "Alliance EV suit"},
    {13107, "EVA suit", 0, 0, "-", 8, 2, 0, "Kreshan EV suit"},
    {13108, "EVA suit", 0, 0, "-", 8, 2, 0, "Tharessi EV suit"},
    {17003, "container", 0, 0, "-", 1, 0, 0, "backpack: carries other items"},
};

// Ties a server item id to the design that stands for it, so that several items can share one
// design.
struct ItemRow {
  std::uint32_t item;
  ItemWeapon design;
};

// The first two numbers are class and tier as Weapon takes them: 14046 has 0 and 3, which is the
// Stunner. The third stays within 0..10, the range of the style rows. The shield 14035 has no row,
// so WeaponForItem gives false for it.
const ItemRow kItemWeapons[25] = {
    {14001, {0, 1, 4}}, {14002, {0, 0, 4}},  {14003, {2, 0, 4}},  {14004, {1, 4, 10}}, {14005, {0, 1, 0}},
    {14006, {0, 0, 0}}, {14007, {2, 0, 0}},  {14027, {0, 2, 10}}, {14028, {1, 4, 10}}, {14029, {1, 4, 10}},
    {14030, {0, 0, 5}}, {14031, {1, 4, 5}},  {14032, {2, 3, 10}}, {14033, {2, 3, 10}}, {14034, {0, 4, 10}},
    {14036, {2, 3, 7}}, {14037, {0, 2, 10}}, {14038, {1, 4, 6}},  {14040, {0, 2, 10}}, {14042, {0, 0, 3}},
    {14043, {0, 0, 0}}, {14044, {2, 0, 0}},  {14045, {1, 4, 7}},  {14046, {0, 3, 0}},  {14047, {1, 2, 6}},
};

// Charge per shot at weapon setting 0..5.
const int kCharge[6] = {1, 1, 2, 3, 4, 6};

// Clamps both numbers, so the result stays within 0..14 for any input. Class 1 with tier 3 gives
// 8, and class 5 with tier -2 gives 10.
int Index(int cls, int tier) { return std::clamp(cls, 0, 2) * 5 + std::clamp(tier, 0, 4); }

// The civilian variant 0..2 of any stored value.
int CivOf(std::int32_t civ) { return static_cast<int>(((static_cast<std::int64_t>(civ) % 3) + 3) % 3); }

// The factor k scales the three channels alike and darkens when below 1: 0.86 at 0.55 becomes
// 0.473.
void Copy(float* dst, const float* src, float k = 1) {
  for (int i = 0; i < 3; ++i) dst[i] = src[i] * k;
}

}  // namespace

// Rows 0 to 9 are indexed by race and row 10 is for independents, a number that StyleOf has fixed,
// so rows cannot be reordered or inserted freely. The same row number also names a weapon maker.
// Of the twelve colours, OutfitFor takes 0 to 3 for the uniform, 5 to 7 for civilian clothes and 8
// and 9 for garb 2.
const ServiceStyle kSt[11] = {
    {"Terran Star Navy",
     "Sol Arms",
     {{0.14f, 0.2f, 0.36f},
      {0.1f, 0.11f, 0.15f},
      {0.05f, 0.05f, 0.06f},
      {0.85f, 0.72f, 0.3f},
      {0.2f, 0.55f, 0.95f},
      {0.45f, 0.36f, 0.26f},
      {0.22f, 0.3f, 0.4f},
      {0.55f, 0.55f, 0.52f},
      {0.86f, 0.87f, 0.88f},
      {0.2f, 0.45f, 0.85f},
      {0.55f, 0.4f, 0.1f},
      {0.3f, 0.32f, 0.35f}},
     {0, 0, 4, 0, 0, 0}},
    {"Ilvari Lightguard",
     "Ithren",
     {{0.8f, 0.84f, 0.9f},
      {0.55f, 0.6f, 0.7f},
      {0.3f, 0.33f, 0.4f},
      {0.45f, 0.75f, 1},
      {0.4f, 0.85f, 1},
      {0.5f, 0.55f, 0.7f},
      {0.3f, 0.3f, 0.45f},
      {0.75f, 0.78f, 0.85f},
      {0.92f, 0.94f, 0.98f},
      {0.4f, 0.8f, 1},
      {0.2f, 0.45f, 0.7f},
      {0.7f, 0.74f, 0.8f}},
     {2, 1, 3, 1, 1, 0}},
    {"Seluun Tide Wardens",
     "Ommara",
     {{0.12f, 0.38f, 0.36f},
      {0.08f, 0.22f, 0.22f},
      {0.1f, 0.16f, 0.14f},
      {0.85f, 0.8f, 0.55f},
      {0.3f, 0.95f, 0.8f},
      {0.3f, 0.5f, 0.4f},
      {0.55f, 0.5f, 0.35f},
      {0.2f, 0.3f, 0.45f},
      {0.7f, 0.85f, 0.82f},
      {0.2f, 0.8f, 0.7f},
      {0.1f, 0.5f, 0.45f},
      {0.4f, 0.5f, 0.48f}},
     {0, 2, 4, 0, 1, 0}},
    {"Tharessi Iron Legion",
     "Varkesh",
     {{0.28f, 0.3f, 0.24f},
      {0.18f, 0.19f, 0.16f},
      {0.08f, 0.08f, 0.07f},
      {0.75f, 0.3f, 0.15f},
      {0.95f, 0.45f, 0.15f},
      {0.4f, 0.38f, 0.3f},
      {0.25f, 0.28f, 0.22f},
      {0.5f, 0.42f, 0.34f},
      {0.62f, 0.64f, 0.56f},
      {0.85f, 0.4f, 0.15f},
      {0.6f, 0.3f, 0.08f},
      {0.35f, 0.34f, 0.3f}},
     {1, 0, 5, 0, 0, 0}},
    {"Kresh Fang Host",
     "Ghorrak",
     {{0.36f, 0.12f, 0.08f},
      {0.16f, 0.1f, 0.08f},
      {0.1f, 0.07f, 0.05f},
      {0.8f, 0.65f, 0.2f},
      {1, 0.35f, 0.1f},
      {0.45f, 0.28f, 0.16f},
      {0.3f, 0.3f, 0.2f},
      {0.25f, 0.15f, 0.12f},
      {0.55f, 0.48f, 0.4f},
      {0.95f, 0.45f, 0.1f},
      {0.7f, 0.25f, 0.05f},
      {0.28f, 0.25f, 0.22f}},
     {3, 3, 4, 2, 2, 0}},
    {"Vorrak Raid Clans",
     "Skarn",
     {{0.2f, 0.16f, 0.14f},
      {0.14f, 0.12f, 0.1f},
      {0.08f, 0.06f, 0.05f},
      {0.7f, 0.7f, 0.72f},
      {0.95f, 0.15f, 0.1f},
      {0.32f, 0.22f, 0.16f},
      {0.22f, 0.22f, 0.22f},
      {0.4f, 0.3f, 0.18f},
      {0.48f, 0.44f, 0.4f},
      {0.9f, 0.2f, 0.15f},
      {0.6f, 0.1f, 0.05f},
      {0.22f, 0.2f, 0.19f}},
     {3, 3, 6, 2, 2, 0}},
    {"Tokavi Trade Guard",
     "Kip & Sons",
     {{0.72f, 0.5f, 0.16f},
      {0.3f, 0.22f, 0.14f},
      {0.18f, 0.12f, 0.08f},
      {0.15f, 0.55f, 0.45f},
      {0.25f, 0.95f, 0.65f},
      {0.7f, 0.4f, 0.2f},
      {0.25f, 0.5f, 0.45f},
      {0.8f, 0.7f, 0.4f},
      {0.92f, 0.8f, 0.5f},
      {0.25f, 0.85f, 0.6f},
      {0.4f, 0.3f, 0.05f},
      {0.55f, 0.45f, 0.3f}},
     {4, 2, 6, 3, 3, 0}},
    {"Vael Choir Wardens",
     "Sirenne",
     {{0.34f, 0.18f, 0.48f},
      {0.2f, 0.12f, 0.3f},
      {0.12f, 0.08f, 0.16f},
      {0.85f, 0.75f, 0.95f},
      {0.8f, 0.45f, 1},
      {0.45f, 0.3f, 0.6f},
      {0.25f, 0.2f, 0.4f},
      {0.7f, 0.65f, 0.8f},
      {0.85f, 0.8f, 0.92f},
      {0.75f, 0.45f, 1},
      {0.4f, 0.2f, 0.6f},
      {0.55f, 0.5f, 0.62f}},
     {2, 4, 3, 1, 1, 0}},
    {"Quorradian Crimson Fleet",
     "Quorr Armory",
     {{0.1f, 0.1f, 0.11f},
      {0.07f, 0.07f, 0.08f},
      {0.04f, 0.04f, 0.04f},
      {0.78f, 0.08f, 0.08f},
      {1, 0.12f, 0.1f},
      {0.15f, 0.15f, 0.16f},
      {0.4f, 0.08f, 0.08f},
      {0.3f, 0.3f, 0.32f},
      {0.18f, 0.18f, 0.2f},
      {0.85f, 0.1f, 0.08f},
      {0.55f, 0.05f, 0.05f},
      {0.16f, 0.16f, 0.18f}},
     {1, 1, 4, 0, 0, 0}},
    {"Zhorun Hive Engineers",
     "Hive Forge",
     {{0.42f, 0.38f, 0.18f},
      {0.26f, 0.24f, 0.12f},
      {0.14f, 0.12f, 0.06f},
      {0.2f, 0.6f, 0.25f},
      {0.55f, 1, 0.25f},
      {0.45f, 0.4f, 0.25f},
      {0.3f, 0.35f, 0.2f},
      {0.55f, 0.45f, 0.2f},
      {0.7f, 0.66f, 0.4f},
      {0.45f, 0.9f, 0.25f},
      {0.3f, 0.5f, 0.1f},
      {0.36f, 0.34f, 0.22f}},
     {4, 5, 5, 2, 4, 0}},
    {"Independent Captains",
     "Freeport",
     {{0.3f, 0.3f, 0.27f},
      {0.2f, 0.21f, 0.2f},
      {0.12f, 0.1f, 0.08f},
      {0.8f, 0.55f, 0.15f},
      {0.95f, 0.7f, 0.2f},
      {0.42f, 0.32f, 0.22f},
      {0.3f, 0.34f, 0.3f},
      {0.2f, 0.22f, 0.26f},
      {0.8f, 0.62f, 0.25f},
      {0.3f, 0.3f, 0.3f},
      {0.45f, 0.3f, 0.05f},
      {0.32f, 0.3f, 0.28f}},
     {0, 0, 5, 0, 0, 0}},
};

// Indexed directly by rank 0..15, so both title tables need exactly sixteen entries.
const char* const kServiceRanks[16] = {
    "Recruit",      "Crewman",       "Petty Officer", "Chief",   "Ensign",    "Lieutenant JG",
    "Lieutenant",   "Lt. Commander", "Commander",     "Captain", "Commodore", "Rear Admiral",
    "Vice Admiral", "Admiral",       "Fleet Admiral", "Leader",
};

// Neighbouring ranks often share a title here. The first four entries, ranks 0 to 3, are the ones
// that OutfitFor puts in a coverall.
const char* const kIndependentRanks[16] = {
    "Hand (standard issue)",
    "Hand (standard issue)",
    "Able Spacer",
    "Able Spacer",
    "Specialist",
    "Specialist",
    "Senior Specialist",
    "Senior Specialist",
    "Department Chief",
    "Department Chief",
    "Chief Engineer",
    "Second Officer",
    "Second Officer",
    "First Officer",
    "First Officer",
    "Captain",
};

// Packs each choice into its own bit field, so two loadouts get the same key just when they agree
// after clamping. The clamps also keep a stray value from spilling into the next field. The
// civilian variant is reduced by CivOf, where -1 counts as 2, the same way OutfitFor reduces it.
std::uint64_t Loadout::Key() const {
  const std::uint64_t g = garb == 0 || garb == 2 ? garb : 1;  // anything else is worn as the uniform
  // Shifts -1..4 to 0..5, which fits the three bits between one tier field and the next. A value
  // below 0 stays distinct from tier 0, which is stored as 1.
  const auto tier = [](std::int32_t v) { return static_cast<std::uint64_t>(std::clamp(v, -1, 4) + 1); };
  // Shifts -1..10 to 0..11, which fits four bits.
  const auto maker = [](std::int32_t v) { return static_cast<std::uint64_t>(std::clamp(v, -1, 10) + 1); };
  // For a loadout that is not independent, garb 1, rank 5 and large tier 2 give 1 + (5 << 3) + (3
  // << 8) = 809 in the low eleven bits. A new field must go above bit 35 or into a gap, and must
  // be limited to its width like the others.
  return g | std::uint64_t(independent) << 2 | static_cast<std::uint64_t>(std::clamp(rank, 0, 15)) << 3 |
         tier(large) << 8 | tier(medium) << 11 | tier(small) << 14 | std::uint64_t(belt) << 17 |
         std::uint64_t(backpack) << 18 | std::uint64_t(shield) << 19 | std::uint64_t(shieldOn) << 20 |
         static_cast<std::uint64_t>(CivOf(civ)) << 21 | maker(makerLarge) << 24 | maker(makerMedium) << 28 |
         maker(makerSmall) << 32;
}

// Refers to the fixed table, so the result stays valid for the whole run and needs no check for a
// miss.
const WeaponDesign& Weapon(int cls, int tier) { return kW[Index(cls, tier)]; }

const WeaponStats& DesignStats(int cls, int tier) { return kDS[Index(cls, tier)]; }

// Whole-number division drops the remainder: settings 0 to 5 give 100, 100, 50, 33, 25 and 16
// shots. The 100 is the charge that the power cell rows of kItems state. Settings outside the
// range count as the nearest end.
int ShotsPerCell(int setting) { return 100 / kCharge[std::clamp(setting, 0, 5)]; }

// The vector is built from kItems on the first call and not changed afterwards, so pointers handed
// out by StatsForItem stay valid.
const std::vector<ItemStats>& ServerItemStats() {
  static const std::vector<ItemStats> rows(std::begin(kItems), std::end(kItems));
  return rows;
}

// Gives null for an id without a row, so callers must test the result. The ids in the table are
// distinct, so the first match is the sole one.
const ItemStats* StatsForItem(std::uint32_t type) {
  for (const ItemStats& r : ServerItemStats())
    if (r.type == type) return &r;
  return nullptr;
}

// Clamping means a negative number gives row 0 and not a miss: maker -1 would be named "Sol Arms".
// A caller for whom a negative maker means something else has to check first.
const ServiceStyle& Style(int row) { return kSt[std::clamp(row, 0, 10)]; }

// The race is clamped to 9, not 10, so a large race number cannot land on the independents' row.
int StyleOf(int race, const Loadout& loadout) { return loadout.independent ? 10 : std::clamp(race, 0, 9); }

// Maker 4 with class 2 and tier 0 gives "Ghorrak Pulse Rifle".
std::string WeaponName(int maker, int cls, int tier) {
  return std::string(Style(maker).maker) + " " + Weapon(cls, tier).name;
}

// The maker argument has no effect on the name. The strings are the same as those in the
// ammunition column of kDS, so change them together.
const char* AmmoName(int, Ammo ammo) {
  switch (ammo) {
    case Ammo::Cell: return "power cell";
    case Ammo::Magazine: return "magazine";
    default: return "-";
  }
}

// Out-of-range ranks take the nearest end: 20 reads as 15, which is "Leader" in a service and
// "Captain" among independents.
const char* RankTitle(bool independent, int rank) {
  const int r = std::clamp(rank, 0, 15);
  return independent ? kIndependentRanks[r] : kServiceRanks[r];
}

// Garb 2 and garb 0 have their own branches and any other value is the uniform, the same grouping
// that Loadout::Key makes. If the two differed, loadouts with equal keys could look different.
Outfit OutfitFor(int race, const Loadout& loadout, std::uint32_t seed) {
  Outfit o;
  const ServiceStyle& s = Style(StyleOf(race, loadout));
  // Tunic and trousers share colour 8 and the boots are a darker shade of it, so just the trim
  // brings in a second colour.
  if (loadout.garb == 2) {
    Copy(o.tunic, s.color[8]);
    Copy(o.trousers, s.color[8]);
    Copy(o.boots, s.color[8], 0.55f);
    Copy(o.trim, s.color[9]);
  } else if (loadout.garb == 0) {
    const ServiceStyle& r = Style(std::clamp(race, 0, 9));  // civilians dress by their race, never the ship
    // The seed picks a starting variant and civ turns it further: a remainder of 2 with civ 2
    // gives 4 % 3 = 1. Taking the remainder of the hash before adding keeps the unsigned sum from
    // wrapping, which would upset the result.
    const int v = static_cast<int>((core::Mix32(seed) % 3 + static_cast<std::uint32_t>(CivOf(loadout.civ))) % 3);
    // These are the two other variants, so the garments never share a base colour. With v = 1, the
    // tunic takes colour 6, the trousers a darker 7, and boots and trim colour 5.
    const int w = (v + 1) % 3, u = (v + 2) % 3;
    Copy(o.tunic, r.color[5 + v]);
    Copy(o.trousers, r.color[5 + w], 0.6f);
    Copy(o.boots, r.color[5 + u], 0.35f);
    Copy(o.trim, r.color[5 + u]);
  } else {
    Copy(o.tunic, s.color[0]);
    Copy(o.trousers, s.color[1]);
    Copy(o.boots, s.color[2]);
    Copy(o.trim, s.color[3]);
    // Overwrites the tunic and trousers set just above, so it has to come after them; boots and
    // trim keep the independents' colours. The rank is not clamped here, so a negative one gets
    // the coverall too.
    if (loadout.independent && loadout.rank <= 3) {
      const float coverall[3] = {0.36f, 0.38f, 0.30f};
      Copy(o.tunic, coverall);
      Copy(o.trousers, coverall);
    }
  }
  return o;
}

// Passing null for out just asks whether the item is a weapon. On a miss, out is left untouched.
bool WeaponForItem(std::uint32_t item, ItemWeapon* out) {
  for (const ItemRow& r : kItemWeapons)
    if (r.item == item) {
      if (out) *out = r.design;
      return true;
    }
  return false;
}

// This id is a shield row in kItems as well; a further shield item would need both places changed.
bool IsShieldItem(std::uint32_t item) { return item == 14035; }

// These are the two rows of kind "magazine" in kItems. Power cells and loose shells do not count,
// and a new clip has to be added here too.
bool IsMagazineItem(std::uint32_t item) { return item == 17035 || item == 17160; }

}  // namespace render
