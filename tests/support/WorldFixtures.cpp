/*
 * Produces the binary and picture files that world tests load, mostly as byte strings built in
 * memory that WriteBytes can then put on disk. Numbers go through the Put helpers, which fix
 * little-endian order whatever the host uses. FreshFolder supplies the place to write, separate
 * for each process and test.
 */
#include "tests/support/WorldFixtures.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace test {

namespace {

void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, std::uint32_t v) {
  // The shift binds tighter than the mask, so this takes byte i of v, lowest first: 0x01020304 is
  // written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void PutF(std::string& s, float f) {
  std::uint32_t v;
  // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000, written as 00
  // 00 80 3f.
  std::memcpy(&v, &f, 4);
  Put32(s, v);
}

// Given pixels pass through unchecked, so they must already hold w * h * 3 bytes. Otherwise byte i
// is i * 7 modulo 256: byte 36 is 252 and byte 37 wraps to 3.
std::vector<std::uint8_t> Ramp(int w, int h, std::vector<std::uint8_t> rgb) {
  if (!rgb.empty()) return rgb;
  rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
  return rgb;
}

}  // namespace

std::string HmapRaw(const char magic[4], std::uint32_t w, std::uint32_t h, std::uint32_t sea,
                    const std::vector<std::uint16_t>& heights, const std::vector<std::uint16_t>& tiles) {
  std::string s(magic, 4);
  Put32(s, w);
  Put32(s, h);
  Put32(s, sea);
  for (std::uint16_t v : heights) Put16(s, v);
  for (std::uint16_t v : tiles) Put16(s, v);
  return s;
}

std::string HmapBytes(std::uint32_t w, std::uint32_t h, std::uint32_t sea, const std::vector<std::uint16_t>& heights,
                      const std::vector<std::uint16_t>& tiles) {
  // Widened before multiplying, so that large sizes don't wrap at 32 bits.
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<std::uint16_t> hs = heights, ts = tiles;
  // Also cuts vectors that are too long. A 2 x 2 map with heights {5} stores 5, 0, 0, 0, and the
  // file is 16 + 8 + 8 = 32 bytes.
  hs.resize(n, 0);
  ts.resize(n, 0);
  return HmapRaw("HMP1", w, h, sea, hs, ts);
}

std::string PlanetsBin(const std::vector<PlanetRow>& rows, const char magic[4], long long count) {
  std::string s(magic, 4);
  Put32(s, static_cast<std::uint32_t>(count < 0 ? static_cast<long long>(rows.size()) : count));
  for (const PlanetRow& r : rows) {
    Put32(s, r.system);
    Put32(s, r.id);
    Put32(s, static_cast<std::uint32_t>(r.x));
    Put32(s, static_cast<std::uint32_t>(r.y));
    Put32(s, static_cast<std::uint32_t>(r.z));
    // A name of 24 bytes or more fills the field and leaves no NUL behind it.
    std::string name = r.name.substr(0, 24);
    name.resize(24, '\0');
    s += name;
  }
  return s;
}

std::string MapObjBytes(const std::vector<MapObjRec>& records) {
  std::string s;
  // Written field by field, so the layout doesn't depend on how the compiler lays out the struct.
  for (const MapObjRec& r : records) {
    Put16(s, r.x);
    Put16(s, r.z);
    Put16(s, r.type);
    s.push_back(static_cast<char>(r.unused));
    s.push_back(static_cast<char>(r.rot));
  }
  return s;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  const std::filesystem::path p(path);
  // A bare file name has no parent, and create_directories would throw on an empty path.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

bool WriteJpg(const std::string& path, int w, int h, std::vector<std::uint8_t> rgb) {
  rgb = Ramp(w, h, std::move(rgb));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), 100) != 0;
}

bool WritePng(const std::string& path, int w, int h, std::vector<std::uint8_t> rgb) {
  rgb = Ramp(w, h, std::move(rgb));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

std::string TinyVlm(float maxY) {
  std::string s = "VLM1";
  Put32(s, 1);
  // maxY changes just these stored bounds; the triangle below stays flat at y 0, so a test can set
  // a height without other geometry.
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f, maxY, 1.0f}) PutF(s, f);
  std::string name = "hull";
  name.resize(64, '\0');
  s += name;
  for (float f : {0.5f, 0.5f, 0.5f, 1.0f}) PutF(s, f);
  Put32(s, 3);
  Put32(s, 3);
  const float v[3][8] = {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0, 1}};
  for (const auto& vert : v)
    for (float f : vert) PutF(s, f);
  for (std::uint32_t i : {0u, 1u, 2u}) Put32(s, i);
  return s;
}

// Call it once per name within a test: a second call with the same name gives the same path and
// empties it. Outside a running test the last part is "none".
std::string FreshFolder(const std::string& name) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = info ? std::string(info->test_suite_name()) + "_" + info->name() : "none";
  std::filesystem::path p =
      std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(getpid()) + "_" + test);
  std::filesystem::remove_all(p);
  // Parameterized tests have "/" in their names, which makes nested folders here, so all the
  // levels must be created.
  std::filesystem::create_directories(p);
  return p.string() + "/";
}

}  // namespace test
