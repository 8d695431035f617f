// The creation record: the template file patched with the wizard's character.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "ui/login/CharWizard.h"

namespace ui {

namespace {

constexpr const char* kTemplate = "data/new_avatar_template.bin";

// Record offsets.
constexpr std::size_t kCreateName = 0;   // 30 bytes
constexpr std::size_t kMaxHealth = 110;  // also at 118
constexpr std::size_t kLanguage = 138;
constexpr std::size_t kModel = 162;
constexpr std::size_t kSkin = 166;
constexpr std::size_t kFace = 178;
constexpr std::size_t kOccupation = 194;
constexpr std::size_t kInventory = 202;  // entries of 44 bytes
constexpr std::size_t kEntry = 44;
constexpr std::size_t kFirstName = 4862;  // 40 bytes, its last four the race tag
constexpr std::size_t kRaceTag = 4898;
constexpr std::size_t kLastName = 4902;    // 40 bytes
constexpr std::size_t kAttributes = 4942;  // 7 pairs
constexpr std::size_t kSkills = 5050;      // 38 pairs

// Stores v low byte first whatever the host's byte order. The vector is not grown here, so r must
// already reach off + 4 bytes.
void Put(std::vector<std::uint8_t>& r, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) r[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies no terminator and leaves the bytes after the text alone, so the field must be zeroed
// beforehand.
void PutText(std::vector<std::uint8_t>& r, std::size_t off, const char* text, std::size_t max) {
  std::memcpy(r.data() + off, text, strnlen(text, max));
}

// Index into a choice table, the first choice for a value outside it.
template <std::size_t N>
int Pick(const int (&table)[N], int choice) {
  return table[choice >= 0 && static_cast<std::size_t>(choice) < N ? choice : 0];
}

// Item 0 clears the whole 44-byte entry, so nothing the template wears there remains. Any other
// item replaces only the item number and colour and keeps the template's other bytes. Entry 11
// starts at 202 + 44 * 11 = 686, with its item at 690 and its colour at 694.
void Wear(std::vector<std::uint8_t>& r, int entry, int item, std::uint32_t rgb) {
  std::size_t at = kInventory + kEntry * entry;
  if (item == 0) {
    std::memset(r.data() + at, 0, kEntry);
    return;
  }
  Put(r, at + 4, static_cast<std::uint32_t>(item));
  Put(r, at + 8, rgb << 8);
}

}  // namespace

void CharWizard::Build(const std::string& base, std::vector<std::uint8_t>& out) const {
  out.assign(kRecordSize, 0);
  std::size_t got = 0;
  if (std::FILE* f = std::fopen((base + kTemplate).c_str(), "rb")) {
    got = std::fread(out.data(), 1, kRecordSize, f);
    std::fclose(f);
  }
  // A partial read is wiped too, so the patches below never land on half a template. The record
  // keeps its full size either way.
  if (got < kRecordSize) {
    std::fill(out.begin(), out.end(), 0);
    core::Log("Character template %s missing or short - unwritten fields are zero", kTemplate);
  }

  std::memset(out.data() + kCreateName, 0, 30);
  // These 80 bytes span both 40-byte name fields and the race tag between them, so the clearing
  // has to come before the names and the tag are written.
  std::memset(out.data() + kFirstName, 0, 80);
  PutText(out, kCreateName, first, std::min<std::size_t>(29, sizeof first));
  PutText(out, kFirstName, first, std::min<std::size_t>(39, sizeof first));
  PutText(out, kLastName, last, std::min<std::size_t>(39, sizeof last));

  const RaceRow& row = Race();
  int d = row.model;
  // Races with models 11001 to 11012 store their own body. The others borrow body 11001 or 11002
  // and are told apart by the tag: model 11013 gives t = 6, with 249 as its complement in the last
  // byte.
  if (d >= 11001 && d <= 11012) {
    Put(out, kModel, static_cast<std::uint32_t>(d + sex));
  } else {
    Put(out, kModel, static_cast<std::uint32_t>(11001 + sex));
    std::uint8_t t = static_cast<std::uint8_t>((d - 11001) / 2);
    out[kRaceTag] = 0xA5;
    out[kRaceTag + 1] = 0x52;
    out[kRaceTag + 2] = t;
    out[kRaceTag + 3] = static_cast<std::uint8_t>(255 - t);
  }
  Put(out, kFace, static_cast<std::uint32_t>(face));
  Put(out, kSkin, skinRgb << 8);

  Wear(out, 0, Pick(StyleValue::hair, hair), hairRgb);
  Wear(out, 11, Pick(StyleValue::shirt, shirt), shirtRgb);
  // Shirt choice 2 empties the trousers entry, whatever pants holds.
  Wear(out, 12, shirt == 2 ? 0 : Pick(StyleValue::pants, pants), pantsRgb);
  Wear(out, 13, Pick(StyleValue::shoes, shoes), shoesRgb);

  Put(out, kOccupation, static_cast<std::uint32_t>(OccupationCode(nullptr)));
  Put(out, kLanguage, static_cast<std::uint32_t>(row.language));

  double a[7];
  // The career works on attr, which counts only once it has started; before that the rolls are the
  // values.
  for (int i = 0; i < 7; ++i) a[i] = careerStarted ? attr[i] : rolled[i];
  for (int i = 0; i < 7; ++i) {
    // Attributes are stored in thousandths, so 57 becomes 57000; the skills below use hundredths,
    // so 75 becomes 7500.
    Put(out, kAttributes + 8 * i, static_cast<std::uint32_t>(std::llround(a[i] * 1000)));
    Put(out, kAttributes + 8 * i + 4, 0);
  }
  // The mean of Strength, Willpower and Constitution, with the fraction dropped: 50, 45 and 47
  // give 47.
  std::uint32_t health = static_cast<std::uint32_t>(static_cast<std::int32_t>((a[0] + a[3] + a[4]) / 3));
  Put(out, kMaxHealth, health);
  Put(out, kMaxHealth + 8, health);
  for (std::size_t off : {114, 122, 126}) Put(out, off, 0);
  for (int i = 0; i < 38; ++i) {
    Put(out, kSkills + 8 * i, static_cast<std::uint32_t>(std::llround(skill[i] * 100)));
    Put(out, kSkills + 8 * i + 4, 0);
  }
  for (std::size_t off : {6250, 6254, 6258, 6266, 6270}) Put(out, off, 0);
}

}  // namespace ui
