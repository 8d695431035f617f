#pragma once
// Builders of little-endian payloads and records for the world tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wt {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& b, std::size_t off, std::uint32_t v) {
  if (b.size() < off + 4) b.resize(off + 4, 0);
  for (int i = 0; i < 4; ++i) b[off + i] = std::uint8_t(v >> (8 * i));
}

inline void PutF(Bytes& b, std::size_t off, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put(b, off, v);
}

inline void PutS(Bytes& b, std::size_t off, const std::string& s) {
  if (b.size() < off + s.size()) b.resize(off + s.size(), 0);
  std::memcpy(b.data() + off, s.data(), s.size());
}

inline std::uint32_t Get(const Bytes& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[off + i]) << (8 * i);
  return v;
}

// A payload of one word.
inline Bytes One(std::uint32_t v) {
  Bytes b;
  Put(b, 0, v);
  return b;
}

// Head of an object patch 116 with offset and length 0.
inline Bytes Op116(std::uint32_t op, std::uint32_t id) {
  Bytes b(16, 0);
  Put(b, 0, op);
  Put(b, 4, id);
  return b;
}

inline Bytes Zeros(std::size_t n) { return Bytes(n, 0); }

// A contact extension patch (message 176) whose hull, ship system slot 0, stands at `hull` percent.
inline Bytes HullPatch(std::uint32_t id, float hull) {
  Bytes ext(2196, 0);
  Put(ext, 340, 1);
  PutF(ext, 340 + 12, 100);
  PutF(ext, 340 + 48, 100 - hull);
  Bytes p(16 + ext.size(), 0);
  Put(p, 0, id);
  Put(p, 8, static_cast<std::uint32_t>(ext.size()));
  std::copy(ext.begin(), ext.end(), p.begin() + 16);
  return p;
}

// Payload of an object message 115: kind, id, then the record.
inline Bytes Obj(std::uint32_t kind, std::uint32_t id, const Bytes& record) {
  Bytes p(8 + record.size(), 0);
  Put(p, 0, kind);
  Put(p, 4, id);
  std::copy(record.begin(), record.end(), p.begin() + 8);
  return p;
}

// A full person record (5012 bytes) with a name.
inline Bytes PersonRecord(const std::string& first, const std::string& last, std::uint32_t model = 11001) {
  Bytes r(5012, 0);
  Put(r, 132, model);
  PutS(r, 4832, first);
  PutS(r, 4872, last);
  return r;
}

// Payload of the own-character message 18: a word, then the record.
inline Bytes Entry(const Bytes& record) {
  Bytes p(4, 0);
  p.insert(p.end(), record.begin(), record.end());
  return p;
}

}  // namespace wt
