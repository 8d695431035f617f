/*
 * Holds the constant table of the ten races and the lookups that lead to its rows from a server
 * body-type id or a text key. The row lookups answer with an index, or -1 for no match, and Race
 * turns an index into a row, taking anything outside 0..9 as row 0. So Race(RaceFromBodyType(id))
 * gives a usable row for every id, but a caller that must tell an unknown id from a terran one has
 * to test for -1 first. The id lookups work by arithmetic and never read the table, so row i must
 * keep the ids 11001 + 2i and 11002 + 2i.
 */
#include "render/people/Race.h"

#include <cstring>

namespace render {

// Fields in declaration order: texts, body ids, heights; shoulders waist hips bulk legs arms neckLength headSize
// skullLength eyeSize eyeSpacing nose mouth jaw cheeks brow; eyeKind earKind hairKind hornKind noseKind tail
// tailLength mandibles gills fingers pattern patternScale patternStrength; skin mark iris hair horn glow;
// glowStrength sheen.
// clang-format off
const RaceDef kRaces[10] = {
    {"terran", "Terran",
     "Humans of Sol. Adaptable, numerous, everywhere.",
     11001, 11002, 1.78f, 1.65f,
     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.2f,
     0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0,
     {{0.93f, 0.76f, 0.62f}, {0.84f, 0.64f, 0.5f}, {0.66f, 0.47f, 0.34f}, {0.47f, 0.32f, 0.22f}, {0.3f, 0.2f, 0.14f}},
     {0.6f, 0.4f, 0.32f}, {{0.3f, 0.2f, 0.1f}, {0.25f, 0.45f, 0.65f}, {0.3f, 0.45f, 0.25f}},
     {{0.08f, 0.06f, 0.05f}, {0.3f, 0.18f, 0.08f}, {0.68f, 0.52f, 0.26f}, {0.48f, 0.47f, 0.48f}},
     {0.85f, 0.8f, 0.72f}, {0, 0, 0}, 0, 0.22f},
    {"ilvari", "Ilvari",
     "Tall, slender, pale-blue people of a dim world. Large dark eyes, swept ears, faint glowing lines.",
     11003, 11004, 1.96f, 1.86f,
     0.9f, 0.86f, 0.92f, 0.8f, 1.08f, 1.06f, 1.2f, 0.96f, 1.1f, 1.35f, 1.05f, 0.75f, 0.85f, 0.85f, 1.15f, 0.05f,
     3, 2, 2, 0, 1, 0, 0, 0, 0, 5, 6, 1.4f, 0.45f,
     {{0.7f, 0.8f, 0.9f}, {0.62f, 0.74f, 0.86f}, {0.58f, 0.66f, 0.82f}, {0.5f, 0.6f, 0.76f}, {0.44f, 0.54f, 0.7f}},
     {0.3f, 0.5f, 0.85f}, {{0.05f, 0.06f, 0.12f}, {0.1f, 0.2f, 0.45f}, {0.35f, 0.15f, 0.55f}},
     {{0.88f, 0.9f, 0.95f}, {0.72f, 0.78f, 0.92f}, {0.2f, 0.24f, 0.4f}, {0.55f, 0.65f, 0.85f}},
     {0.8f, 0.85f, 0.9f}, {0.35f, 0.75f, 1}, 0.55f, 0.3f},
    {"seluun", "Seluun",
     "Graceful amphibious folk with gill frills, speckled olive-teal skin and four-fingered hands.",
     11005, 11006, 1.72f, 1.68f,
     0.95f, 0.92f, 0.98f, 0.9f, 0.95f, 1.04f, 0.9f, 1.02f, 0.95f, 1.2f, 1.15f, 0.4f, 1.25f, 1.05f, 0.9f, 0.1f,
     0, 4, 0, 0, 2, 0, 0, 0, 1, 4, 2, 2.2f, 0.55f,
     {{0.42f, 0.62f, 0.55f}, {0.36f, 0.56f, 0.5f}, {0.46f, 0.58f, 0.42f}, {0.3f, 0.48f, 0.46f}, {0.52f, 0.66f, 0.6f}},
     {0.16f, 0.28f, 0.26f}, {{0.85f, 0.7f, 0.15f}, {0.75f, 0.45f, 0.1f}, {0.6f, 0.8f, 0.2f}},
     {{0.85f, 0.45f, 0.35f}, {0.95f, 0.65f, 0.3f}, {0.55f, 0.3f, 0.55f}, {0.3f, 0.55f, 0.65f}},
     {0.7f, 0.75f, 0.6f}, {0, 0, 0}, 0, 0.55f},
    {"tharessi", "Tharessi",
     "Long-headed grey-green people with a bony crest and heavy brows. Disciplined and proud.",
     11007, 11008, 1.88f, 1.8f,
     1.05f, 0.98f, 1, 1.05f, 1, 1.02f, 1.05f, 1, 1.22f, 0.85f, 0.95f, 1.1f, 0.95f, 1.1f, 1.1f, 0.85f,
     0, 1, 3, 1, 3, 0, 0, 0, 0, 5, 5, 1, 0.4f,
     {{0.55f, 0.6f, 0.52f}, {0.5f, 0.56f, 0.48f}, {0.46f, 0.5f, 0.44f}, {0.6f, 0.62f, 0.56f}, {0.4f, 0.45f, 0.4f}},
     {0.28f, 0.32f, 0.28f}, {{0.75f, 0.55f, 0.15f}, {0.55f, 0.2f, 0.1f}, {0.8f, 0.75f, 0.4f}},
     {{0.3f, 0.34f, 0.3f}, {0.42f, 0.3f, 0.22f}, {0.22f, 0.22f, 0.24f}, {0.55f, 0.5f, 0.4f}},
     {0.62f, 0.6f, 0.5f}, {0, 0, 0}, 0, 0.25f},
    {"kresh", "Kresh",
     "Broad reptilian warriors: scaled hide, slit eyes, swept horns and a heavy tail.",
     11009, 11010, 1.92f, 1.84f,
     1.18f, 1.05f, 1.05f, 1.3f, 0.96f, 1, 0.9f, 1.05f, 1.05f, 0.9f, 0.95f, 0.55f, 1.15f, 1.25f, 1.15f, 0.7f,
     1, 5, 0, 2, 2, 1, 0.55f, 0, 0, 4, 3, 3, 0.55f,
     {{0.45f, 0.42f, 0.25f}, {0.38f, 0.4f, 0.22f}, {0.5f, 0.36f, 0.22f}, {0.32f, 0.34f, 0.26f}, {0.55f, 0.48f, 0.3f}},
     {0.2f, 0.18f, 0.1f}, {{0.95f, 0.7f, 0.05f}, {0.9f, 0.35f, 0.05f}, {0.65f, 0.85f, 0.15f}},
     {{0.2f, 0.18f, 0.12f}, {0.2f, 0.18f, 0.12f}, {0.2f, 0.18f, 0.12f}, {0.2f, 0.18f, 0.12f}},
     {0.78f, 0.72f, 0.58f}, {0, 0, 0}, 0, 0.45f},
    {"vorrak", "Vorrak",
     "Massive horned raiders with dark rust hide and a crown of horns. Feared along the rim.",
     11011, 11012, 2.08f, 1.98f,
     1.28f, 1.15f, 1.1f, 1.45f, 0.94f, 1.05f, 0.75f, 0.98f, 0.95f, 0.75f, 0.95f, 1.3f, 1.2f, 1.35f, 1.05f, 1,
     2, 1, 4, 3, 1, 0, 0, 0, 0, 5, 4, 1.6f, 0.45f,
     {{0.4f, 0.2f, 0.14f}, {0.34f, 0.17f, 0.12f}, {0.46f, 0.25f, 0.16f}, {0.3f, 0.16f, 0.13f}, {0.5f, 0.3f, 0.2f}},
     {0.18f, 0.08f, 0.06f}, {{0.95f, 0.3f, 0.05f}, {0.85f, 0.75f, 0.1f}, {0.9f, 0.1f, 0.05f}},
     {{0.06f, 0.05f, 0.05f}, {0.22f, 0.12f, 0.08f}, {0.35f, 0.33f, 0.3f}, {0.1f, 0.08f, 0.06f}},
     {0.3f, 0.26f, 0.22f}, {0, 0, 0}, 0, 0.2f},
    {"tokavi", "Tokavi",
     "Small, quick, striped traders with tall ears and big amber eyes. Never far from a deal.",
     11013, 11014, 1.52f, 1.46f,
     0.92f, 0.95f, 0.98f, 0.85f, 0.92f, 1.05f, 0.95f, 1.12f, 0.95f, 1.4f, 1, 0.8f, 0.9f, 0.85f, 1.05f, 0.15f,
     3, 6, 1, 0, 1, 1, 0.42f, 0, 0, 5, 1, 1.8f, 0.6f,
     {{0.78f, 0.55f, 0.32f}, {0.7f, 0.5f, 0.3f}, {0.82f, 0.66f, 0.44f}, {0.6f, 0.42f, 0.26f}, {0.88f, 0.78f, 0.6f}},
     {0.24f, 0.15f, 0.08f}, {{0.9f, 0.6f, 0.1f}, {0.75f, 0.8f, 0.2f}, {0.95f, 0.45f, 0.1f}},
     {{0.4f, 0.26f, 0.14f}, {0.88f, 0.8f, 0.66f}, {0.2f, 0.14f, 0.1f}, {0.62f, 0.4f, 0.2f}},
     {0.3f, 0.24f, 0.18f}, {0, 0, 0}, 0, 0.12f},
    {"vael", "Vael",
     "Elegant violet-skinned mystics with a tall swept head-crest and softly glowing markings.",
     11015, 11016, 1.84f, 1.78f,
     0.94f, 0.88f, 0.95f, 0.85f, 1.04f, 1.02f, 1.12f, 0.98f, 1.15f, 1.1f, 1, 0.85f, 0.9f, 0.9f, 1.2f, 0.1f,
     2, 3, 3, 0, 0, 0, 0, 0, 0, 5, 6, 1.1f, 0.5f,
     {{0.55f, 0.42f, 0.68f}, {0.48f, 0.38f, 0.62f}, {0.62f, 0.48f, 0.72f}, {0.42f, 0.32f, 0.56f}, {0.68f, 0.56f, 0.78f}},
     {0.95f, 0.8f, 0.98f}, {{0.95f, 0.85f, 0.5f}, {0.6f, 0.9f, 0.95f}, {0.98f, 0.98f, 0.98f}},
     {{0.3f, 0.16f, 0.45f}, {0.85f, 0.75f, 0.95f}, {0.15f, 0.1f, 0.25f}, {0.55f, 0.3f, 0.65f}},
     {0.7f, 0.62f, 0.8f}, {0.95f, 0.7f, 1}, 0.45f, 0.3f},
    {"quorradian", "Quorradian",
     "Builders of the black-and-crimson capital ships: tall, charcoal-skinned, crimson-marked, with a crown of short "
     "spikes.",
     11017, 11018, 1.94f, 1.86f,
     1.12f, 0.95f, 1, 1.15f, 1.02f, 1.02f, 1, 0.98f, 1.05f, 0.95f, 0.98f, 0.95f, 0.95f, 1.1f, 1.25f, 0.6f,
     0, 1, 0, 4, 3, 0, 0, 0, 0, 5, 6, 1.3f, 0.7f,
     {{0.16f, 0.15f, 0.16f}, {0.2f, 0.18f, 0.19f}, {0.12f, 0.11f, 0.12f}, {0.24f, 0.21f, 0.22f}, {0.18f, 0.16f, 0.18f}},
     {0.72f, 0.06f, 0.08f}, {{0.85f, 0.1f, 0.1f}, {0.95f, 0.55f, 0.1f}, {0.8f, 0.8f, 0.85f}},
     {{0.06f, 0.05f, 0.06f}, {0.4f, 0.04f, 0.06f}, {0.1f, 0.1f, 0.12f}, {0.3f, 0.3f, 0.32f}},
     {0.14f, 0.12f, 0.13f}, {0.95f, 0.1f, 0.12f}, 0.35f, 0.35f},
    {"zhorun", "Zhorun",
     "Chitin-browed hive-born engineers with mandibles, compound-black eyes and a short tail.",
     11019, 11020, 1.74f, 1.7f,
     1.02f, 0.85f, 0.95f, 0.95f, 1, 1.08f, 1.1f, 1, 1.08f, 1.25f, 1.1f, 0.3f, 0.8f, 0.9f, 1.2f, 0.9f,
     2, 5, 5, 1, 2, 1, 0.25f, 1, 0, 4, 4, 2.4f, 0.5f,
     {{0.56f, 0.52f, 0.3f}, {0.48f, 0.46f, 0.26f}, {0.6f, 0.48f, 0.24f}, {0.42f, 0.44f, 0.32f}, {0.66f, 0.6f, 0.36f}},
     {0.22f, 0.24f, 0.12f}, {{0.04f, 0.04f, 0.04f}, {0.1f, 0.22f, 0.08f}, {0.25f, 0.05f, 0.05f}},
     {{0.36f, 0.3f, 0.16f}, {0.28f, 0.34f, 0.18f}, {0.5f, 0.38f, 0.18f}, {0.22f, 0.2f, 0.14f}},
     {0.3f, 0.26f, 0.14f}, {0.6f, 0.95f, 0.3f}, 0.2f, 0.5f},
};
// clang-format on

const RaceDef& Race(int index) { return kRaces[index >= 0 && index < 10 ? index : 0]; }

// Ids come in pairs, male then female, one pair to a row in table order, so half the distance from
// 11001 is the row: 11009 and 11010 give 8 / 2 and 9 / 2, both 4, the kresh row. Moving a row or
// giving it other ids breaks this without any error. Another race needs the upper limit raised
// here and in GenderFromBodyType, as well as the literal 10 in Race and in RaceFromKey.
int RaceFromBodyType(std::uint32_t id) {
  // The test has to come before the subtraction, because id is unsigned: 11000 - 11001 would wrap
  // to 4294967295 and halve to a huge index. At the other end 11021 would give 10, one past the
  // last row.
  if (id < 11001 || id > 11020) return -1;
  // Integer division drops the remainder, which is what joins the two ids of a pair. The ends are
  // 0 / 2 = 0 for 11001 and 19 / 2 = 9 for 11020, so the cast to int cannot overflow.
  return static_cast<int>((id - 11001) / 2);
}

// The whole && chain is the condition of the ?:, since && binds tighter. Ids outside the range
// give 0, the same answer as a male body, so 0 alone does not show that the id is known;
// RaceFromBodyType's -1 does. For 11014 the result is 1 and the row is 6, a female tokavi, while
// 11013 gives 0 with the same row.
int GenderFromBodyType(std::uint32_t id) { return id >= 11002 && id <= 11020 && id % 2 == 0 ? 1 : 0; }

// Walks the table from row 0 and returns the first match. The comparison is exact and
// case-sensitive and uses the key, not the display name: "kresh" gives 4, "Kresh" gives -1. The
// index counts rows the same way as RaceFromBodyType's. The keys must stay distinct, or the later
// of two equal rows could not be reached by key.
int RaceFromKey(const char* key) {
  // strcmp needs a real string, so null is answered here, with the same -1 as an unknown key.
  if (!key) return -1;
  // The bound repeats the size of kRaces and has to change with it: too small hides the last rows,
  // too large reads past the table.
  for (int i = 0; i < 10; ++i)
    if (std::strcmp(kRaces[i].key, key) == 0) return i;
  // Not a valid subscript for kRaces. Passed on to Race it selects row 0.
  return -1;
}

}  // namespace render
