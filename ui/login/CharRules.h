#pragma once
// Constant tables of character creation: attributes, races, skills, career paths and their
// training, occupation codes and the clothing items a new character can wear.

#include "ui/base/SkillTable.h"

namespace ui {

// Attribute names in attribute order (records, loops and tables all use it).
inline constexpr const char* kAttrNames[7] = {"Strength",     "Intellect", "Agility", "Willpower",
                                              "Constitution", "Charisma",  "Psionics"};

struct RaceRow {
  const char* name;
  int model;     // male body; the female body is model + 1
  int language;  // native language skill
  int mod[7];    // attribute modifiers in attribute order
};

inline constexpr RaceRow kRaces[10] = {
    {"Terran", 11001, 15, {0, 0, 0, 0, 0, 0, 0}},         {"Ryl'Atti", 11003, 17, {-5, 5, 0, 0, 0, 0, 15}},
    {"Zizir", 11005, 16, {0, 0, 5, 0, 0, 0, 10}},         {"Therataan", 11007, 18, {8, 0, 0, 3, 0, 0, -10}},
    {"Klinshayan", 11009, 19, {10, 0, 0, 0, 8, -5, -10}}, {"Tokavi", 11013, 15, {0, 0, 8, 0, 0, 0, 4}},
    {"Vael", 11015, 15, {0, 8, 0, 0, -4, 0, 10}},         {"Quorradian", 11017, 15, {0, 8, 0, 0, 6, 0, 0}},
    {"Zhorun", 11019, 15, {10, 0, 0, 6, 4, 0, -5}},       {"Tikopai", 11021, 15, {0, 4, 4, 0, 0, 4, 0}},
};

// General skills, seeded higher by the starting-skill roll.
inline constexpr int general[10] = {0, 1, 2, 3, 20, 21, 22, 23, 24, 25};

// Majors of College and Graduate school, with the three skills a year of each trains.
inline constexpr const char* kMajors[7] = {
    "Science",    "Engineering",        "Computers and Electronics", "Communications and Diplomacy",
    "Navigation", "Business and Trade", "Outdoor and Resources"};
inline constexpr int major[7][3] = {{11, 5, 12}, {8, 7, 9},  {5, 7, 4},   {6, 4, 24},
                                    {29, 31, 5}, {6, 5, 24}, {22, 21, 23}};

// Divisions of the Star Fleet Academy and service, with their three skills.
inline constexpr const char* kDivisions[6] = {"Command", "Tactical", "Operations", "Science", "Medical", "Engineering"};
inline constexpr int div[6][3] = {{6, 29, 36}, {36, 37, 3}, {4, 5, 34}, {11, 12, 31}, {12, 13, 34}, {8, 32, 33}};

struct PathRow {
  const char* name;
  bool school;                // the year counts as schooling
  int choices;                // number of majors or divisions (0: none)
  const char* const* choice;  // their names
};

inline constexpr PathRow kPaths[19] = {
    {"College", true, 7, kMajors},
    {"Graduate school", true, 7, kMajors},
    {"Medical school", true, 0, nullptr},
    {"Star Fleet Academy", true, 6, kDivisions},
    {"Marine Academy", true, 0, nullptr},
    {"Merchant Marine Academy", true, 0, nullptr},
    {"Star Fleet service (officer)", false, 6, kDivisions},
    {"Marine service", false, 0, nullptr},
    {"Merchant Marine service", false, 0, nullptr},
    {"Laborer", false, 0, nullptr},
    {"Colonist", false, 0, nullptr},
    {"Miner", false, 0, nullptr},
    {"Cargo runner", false, 0, nullptr},
    {"Businessman", false, 0, nullptr},
    {"Bounty hunter", false, 0, nullptr},
    {"Security officer", false, 0, nullptr},
    {"Teacher", false, 0, nullptr},
    {"Doctor", false, 0, nullptr},
    {"Technician", false, 0, nullptr},
};

// Skills a year of a path trains, in the order they are raised. For the paths with choices these
// follow the major's or division's three.
struct PathSkills {
  int count;
  int skill[4];
};
inline constexpr PathSkills kPathSkills[19] = {
    {0, {}},             // College: the major's three
    {1, {24}},           // Graduate school: the major's three, then Teaching
    {3, {12, 13, 11}},   // Medical school
    {1, {3}},            // Star Fleet Academy: the division's three, then Marksmanship
    {4, {3, 2, 1, 22}},  // Marine Academy
    {3, {29, 8, 6}},     // Merchant Marine Academy
    {1, {3}},            // Star Fleet service (officer): as the Academy
    {4, {3, 2, 1, 22}},  // Marine service
    {3, {29, 8, 6}},     // Merchant Marine service
    {3, {21, 8, 1}},     // Laborer
    {3, {22, 0, 21}},    // Colonist
    {3, {21, 9, 8}},     // Miner
    {3, {29, 6, 8}},     // Cargo runner
    {3, {6, 5, 24}},     // Businessman
    {3, {3, 25, 1}},     // Bounty hunter
    {3, {3, 1, 25}},     // Security officer
    {3, {24, 6, 5}},     // Teacher
    {3, {12, 13, 34}},   // Doctor
    {3, {7, 8, 34}},     // Technician
};

// Attribute weights of a year by path (Strength to Charisma; Psionics never changes).
inline constexpr double kPathWeights[19][6] = {
    {0, 1.0, 0, 0.4, 0, 0},   {0, 1.0, 0, 0.4, 0, 0}, {0, 1.0, 0, 0.4, 0, 0},   {0, 0.5, 0, 0.8, 0, 0.3},
    {0.8, 0, 0.4, 0, 0.6, 0}, {0, 0.4, 0, 0, 0, 0.5}, {0, 0.5, 0, 0.8, 0, 0.3}, {0.8, 0, 0.4, 0, 0.6, 0},
    {0, 0.4, 0, 0, 0, 0.5},   {0.8, 0, 0, 0, 0.8, 0}, {0, 0, 0, 0.4, 0.6, 0},   {0.8, 0, 0, 0, 0.8, 0},
    {0, 0, 0.4, 0, 0, 0.4},   {0, 0.4, 0, 0, 0, 0.8}, {0.4, 0, 0.7, 0.3, 0, 0}, {0.5, 0, 0.3, 0, 0.5, 0},
    {0, 1.0, 0, 0.4, 0, 0},   {0, 0.4, 0, 0.4, 0, 0}, {0, 0.4, 0.3, 0, 0, 0},
};

// Occupation codes. The cadet and school tables are indexed by years - 1; the rank tables by
// years / 2. An Academy graduate (four years) has the first code of the service's ranks.
inline constexpr int kCollegeCode[4] = {3, 8, 12, 16};
inline constexpr int kGradCode[4] = {20, 21, 22, 23};
inline constexpr int kMedCode[4] = {24, 25, 26, 27};
inline constexpr int kFleetCadet[4] = {4, 9, 13, 17};
inline constexpr int kMarineCadet[3] = {5, 10, 14};
inline constexpr int kMerchCadet[3] = {6, 11, 15};
inline constexpr int kFleetRank[7] = {37, 40, 43, 46, 49, 52, 55};
inline constexpr int kMarineRank[7] = {38, 41, 44, 47, 50, 53, 56};
inline constexpr int kMerchRank[6] = {39, 42, 45, 48, 51, 54};

// Item numbers of the clothing choices (0: no item).
struct StyleValue {
  static constexpr int hair[10] = {0, 12001, 12002, 12003, 12004, 12011, 12006, 12007, 12010, 12012};
  static constexpr int shirt[3] = {12402, 12403, 12401};
  static constexpr int pants[3] = {12501, 12502, 12503};
  static constexpr int shoes[5] = {0, 12601, 12606, 12607, 12608};
};

}  // namespace ui
