// "planet_look.bin": the PLK1 reader on byte fixtures, the look lookup of the data folder and the size scales.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/space/PlanetLook.h"

namespace {

using Looks = std::map<std::uint32_t, std::pair<std::string, int>>;

// A PLK1 file under construction.
struct Plk {
  // After the magic come a 32-bit name count, the names in 24-byte fields, a 32-bit record count
  // and the records of 8 bytes. The builder checks nothing, so calls must follow that order to
  // make a valid file, and a test can leave a part out to make a broken one.
  std::string bytes = "PLK1";

  Plk& U32(std::uint32_t v) {
    // Low byte first, whatever the host's byte order: 254 becomes FE 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return *this;
  }
  // Shorter names are padded with zeros and longer ones cut. A name of exactly 24 bytes has no
  // terminator, so a reader must stop at the field's end.
  Plk& Name(const std::string& s) {
    std::string field = s.substr(0, 24);
    field.resize(24, '\0');
    bytes += field;
    return *this;
  }
  Plk& Rec(std::uint32_t id, std::uint8_t index, std::uint8_t kind) {
    U32(id);
    bytes.push_back(static_cast<char>(index));
    bytes.push_back(static_cast<char>(kind));
    bytes += "\xAA\xBB";  // not read
    return *this;
  }
  // n must not exceed the current size, or the unsigned subtraction wraps round to a huge length.
  Plk& Cut(std::size_t n) {
    bytes.resize(bytes.size() - n);
    return *this;
  }
};

// Turns the records into pairs, which compare with ==. A refused file shows as an empty map.
Looks Read(const std::string& bytes) {
  std::map<std::uint32_t, render::PlanetLookRecord> looks;
  render::planet::ReadLooksBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &looks);
  Looks out;
  for (const auto& [id, l] : looks) out[id] = {l.picture, l.kind};
  return out;
}

// Ends after the names; the caller adds the record count.
Plk Names(int n) {
  Plk p;
  p.U32(static_cast<std::uint32_t>(n));
  for (int i = 0; i < n; ++i) p.Name("p" + std::to_string(i));
  return p;
}

TEST(PlanetLookFile, ByteFixtures) {
  const std::string full24 = "ABCDEFGHIJKLMNOPQRSTUVWX";
  struct Case {
    const char* what;
    std::string bytes;
    Looks want;
  };
  // A fault in the header or the names discards the whole file, while a fault in the records costs
  // only what can't be read. Cutting 3 bytes from three records leaves 21 of 24: two whole records
  // and 5 bytes of the third, which lack its kind. An index past the names drops the picture but
  // keeps the record's kind.
  const Case cases[] = {
      {"254 names are read", Names(254).U32(1).Rec(7, 253, 2).bytes, {{7, {"p253", 2}}}},
      {"255 names are refused", Names(255).U32(1).Rec(7, 3, 2).bytes, {}},
      {"a 24-byte name is taken whole", Plk().U32(1).Name(full24).U32(1).Rec(9, 0, 0).bytes, {{9, {full24, 0}}}},
      {"index n gives no picture", Names(2).U32(2).Rec(5, 2, 3).Rec(6, 255, 0).bytes, {{5, {"", 3}}, {6, {"", 0}}}},
      {"kind 200 reads as 4", Names(1).U32(1).Rec(5, 0, 200).bytes, {{5, {"p0", 4}}}},
      {"a cut in the names gives no looks", Names(3).Cut(10).bytes, {}},
      {"names without a record count", Names(3).bytes, {}},
      {"a cut in the records keeps those before",
       Names(2).U32(3).Rec(1, 0, 1).Rec(2, 1, 2).Rec(3, 0, 3).Cut(3).bytes,
       {{1, {"p0", 1}}, {2, {"p1", 2}}}},
      {"a later record wins", Names(2).U32(2).Rec(4, 0, 0).Rec(4, 1, 3).bytes, {{4, {"p1", 3}}}},
      {"a huge record count reads what is there", Names(1).U32(0xFFFFFFFFu).Rec(8, 0, 2).bytes, {{8, {"p0", 2}}}},
      {"no names at all", Plk().U32(0).U32(1).Rec(3, 0, 2).bytes, {{3, {"", 2}}}},
      {"a wrong magic", "PLK2" + Names(1).U32(1).Rec(5, 0, 2).bytes.substr(4), {}},
      {"too short for the count", "PLK1\x01", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.want) << c.what;
}

TEST(PlanetLookFile, PictureNamesLeavingTheFolderGiveNoPicture) {
  // Two dots in a row are refused even inside a name, while a single dot, as in "MAP.big", is
  // allowed.
  const std::pair<const char*, bool> names[] = {{"Earth", true}, {"MAP.big", true}, {"a/b", false},  {"a\\b", false},
                                                {"c:x", false},  {"..", false},     {"x..y", false}, {"../up", false}};
  for (const auto& [name, kept] : names) {
    const Looks got = Read(Plk().U32(1).Name(name).U32(1).Rec(11, 0, 3).bytes);
    ASSERT_EQ(got.size(), 1u) << name;
    EXPECT_EQ(got.at(11).first, kept ? name : "") << name;
    EXPECT_EQ(got.at(11).second, 3) << name;  // the size kind still holds
  }
}

TEST(PlanetLookFile, ScaleByKind) {
  const std::pair<int, float> table[] = {{0, 1.0f}, {1, 1.5f}, {2, 2.0f}, {3, 2.6f}, {4, 3.2f}};
  for (const auto& [kind, scale] : table) EXPECT_FLOAT_EQ(render::planet::KindScale(kind), scale) << kind;
}

// The one test of this program that reads a data folder: the table is read once a run.
TEST(PlanetLookFile, ReadOnceFromTheFirstDataFolder) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("plk_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string base = dir.string() + "/";
  const auto write = [&](const std::string& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before the next lookup.
    std::ofstream(base + "planet_look.bin", std::ios::binary) << bytes;
  };
  // Planet 42 has index 2 with only two names, so it keeps its kind but gets no picture.
  write(Plk().U32(2).Name("Terra").Name("MAPx").U32(3).Rec(40, 0, 0).Rec(41, 1, 4).Rec(42, 2, 2).bytes);

  // This first lookup loads the table for the rest of the run, so the file must be complete by
  // now.
  EXPECT_EQ(render::PlanetLook(base, 40).picture, "Terra");
  EXPECT_EQ(render::PlanetLook(base, 40).kind, 0);
  EXPECT_EQ(render::PlanetLook(base, 41).picture, "MAPx");
  EXPECT_EQ(render::PlanetLook(base, 42).picture, "");
  EXPECT_FLOAT_EQ(render::PlanetScale(base, 41), 3.2f);
  EXPECT_FLOAT_EQ(render::PlanetScale(base, 42), 2.0f);
  // No record: no picture, kind 1.
  EXPECT_EQ(render::PlanetLook(base, 43).picture, "");
  EXPECT_EQ(render::PlanetLook(base, 43).kind, 1);
  EXPECT_FLOAT_EQ(render::PlanetScale(base, 43), 1.5f);

  // A changed file or another folder is not read again.
  write(Plk().U32(0).U32(1).Rec(43, 0, 4).bytes);
  // The rewritten file gives planet 43 kind 4, so the 1 for a missing record shows that the old
  // table still answers.
  EXPECT_EQ(render::PlanetLook(base, 43).kind, 1);
  EXPECT_EQ(render::PlanetLook("/nonexistent/", 40).picture, "Terra");
  std::filesystem::remove_all(dir);
}

}  // namespace
