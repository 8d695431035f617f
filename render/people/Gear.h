#pragma once
// The vocabulary of people's gear: weapon designs and their statistics, the server's item statistics, the service
// styles with their makers and colours, rank titles, the server weapon items, and the clothing colours of a person.
// Every lookup clamps its indices into its table.
#include <cstdint>
#include <string>
#include <vector>

#include "render/people/Loadout.h"

namespace render {

enum class Ammo : std::uint8_t { Cell = 0, Magazine = 1, None = 2 };

// One weapon design; kW holds 3 classes x 5 tiers, row class * 5 + tier.
struct WeaponDesign {
  const char* name;
  std::int32_t cls;  // 0 small, 1 medium, 2 large
  Ammo ammo;
  float length;  // world units for a wearer 1.78 tall
  const char* description;
};

// The statistics of a design, same indexing as kW.
struct WeaponStats {
  std::int32_t damage;
  std::int32_t range;  // centimetres; 0 melee
  const char* ammo;
  float kg;
  bool energy;
  bool stunOnly;
  std::int32_t item;  // server item whose values the row mirrors; 0 none yet
  const char* note;
};

// The statistics of one server item type.
struct ItemStats {
  std::uint32_t type;
  const char* kind;
  std::int32_t damage;
  std::int32_t range;  // centimetres; 0 melee or not a weapon
  const char* uses;
  float kg;
  std::int32_t armour;
  std::int32_t absorbs;  // shield absorption per hit
  const char* name;
};

// One service style: rows 0..9 belong to the races, row 10 to independent ships.
struct ServiceStyle {
  const char* service;
  const char* maker;  // weapon maker
  // 0 tunic, 1 trousers, 2 boots, 3 trim, 4 accent, 5-7 civilian, 8 EVA shell, 9 EVA trim, 10 visor, 11 metal.
  float color[12][3];
  // 0 uniform cut, 1 civilian cut, 2 belt pouches, 3 backpack style, 4 and 5 unused.
  std::int32_t code[6];
};

// The design that a server weapon item is drawn as.
struct ItemWeapon {
  std::int32_t cls = 0;
  std::int32_t tier = 0;
  std::int32_t maker = 0;  // style row
};

// Clothing colours of one person, palette zones 8 to 11.
struct Outfit {
  float tunic[3] = {};
  float trousers[3] = {};
  float boots[3] = {};
  float trim[3] = {};
};

extern const WeaponDesign kW[15];
extern const WeaponStats kDS[15];
extern const ServiceStyle kSt[11];
extern const char* const kServiceRanks[16];
extern const char* const kIndependentRanks[16];

const WeaponDesign& Weapon(int cls, int tier);
const WeaponStats& DesignStats(int cls, int tier);
// Shots a power cell of 100 charge gives at weapon setting 0..5 (clamped).
int ShotsPerCell(int setting);
// The 49 server item rows in table order (copied once on first use).
const std::vector<ItemStats>& ServerItemStats();
// First row of that item type, or null.
const ItemStats* StatsForItem(std::uint32_t type);
const ServiceStyle& Style(int row);
// 10 for an independent wearer, else the race clamped to 0..9.
int StyleOf(int race, const Loadout& loadout);
// "<maker> <design>".
std::string WeaponName(int maker, int cls, int tier);
const char* AmmoName(int, Ammo ammo);
const char* RankTitle(bool independent, int rank);
Outfit OutfitFor(int race, const Loadout& loadout, std::uint32_t seed);
// True for the 25 server weapon items; fills out (when not null) only then.
bool WeaponForItem(std::uint32_t item, ItemWeapon* out);
bool IsShieldItem(std::uint32_t item);
bool IsMagazineItem(std::uint32_t item);

}  // namespace render
