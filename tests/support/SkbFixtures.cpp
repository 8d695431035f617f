/*
 * Writes body files as byte strings and makes two ready bodies to put in them, a quad and a
 * standing figure. Numbers go through one little-endian word writer into a payload, which then
 * gets its header in front. The header writer checks nothing, so a test can pair any counts with
 * any payload.
 */
#include "tests/support/SkbFixtures.h"

#include <cstring>

namespace test {

namespace {

void Put(std::string& s, const void* p, std::size_t n) { s.append(static_cast<const char*>(p), n); }

void PutWord(std::string& s, std::uint32_t w) {
  const unsigned char b[4] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                              static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
  Put(s, b, 4);
}

void PutFloat(std::string& s, float f) {
  std::uint32_t w = 0;
  std::memcpy(&w, &f, 4);
  PutWord(s, w);
}

}  // namespace

// The translation sits in elements 12 to 14. An even blend of frames 7 and 8 shows 7.5 in y.
std::vector<float> MarkedMatrix(std::uint32_t frame, std::uint32_t bone) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, static_cast<float>(frame), static_cast<float>(bone), 1};
}

std::string SkbRaw(const char magic[4], std::uint32_t v, std::uint32_t i, std::uint32_t b, std::uint32_t f,
                   const std::string& payload) {
  std::string s(magic, 4);
  PutWord(s, v);
  PutWord(s, i);
  PutWord(s, b);
  PutWord(s, f);
  return s + payload;
}

// Written field by field, so the file does not depend on the struct's layout: 17 floats, 68 bytes
// per vertex.
std::string SkbBytes(const SkbBody& body) {
  std::string p;
  for (const SkbVertex& v : body.vertices) {
    for (float x : v.pos) PutFloat(p, x);
    for (float x : v.nrm) PutFloat(p, x);
    PutFloat(p, v.zone);
    for (float x : v.bone) PutFloat(p, x);
    for (float x : v.weight) PutFloat(p, x);
    for (float x : v.uv) PutFloat(p, x);
  }
  for (std::uint32_t i : body.indices) PutWord(p, i);
  // Matrices given by the body are written as they are; their number must be frames x bones x 16
  // to agree with the header.
  if (!body.matrices.empty()) {
    for (float x : body.matrices) PutFloat(p, x);
  } else {
    // Frames outside, bones inside: all bones of frame 0 come first.
    for (std::uint32_t f = 0; f < body.frames; ++f)
      for (std::uint32_t b = 0; b < body.bones; ++b)
        for (float x : MarkedMatrix(f, b)) PutFloat(p, x);
  }
  return SkbRaw("SKB2", static_cast<std::uint32_t>(body.vertices.size()),
                static_cast<std::uint32_t>(body.indices.size()), body.bones, body.frames, p);
}

SkbBody QuadBody(int zone, std::uint32_t bones, std::uint32_t frames, bool flipV) {
  SkbBody b;
  b.bones = bones;
  b.frames = frames;
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& c : corners) {
    SkbVertex v;
    v.pos[0] = c[0] - 0.5f;
    v.pos[1] = c[1] - 0.5f;
    v.zone = static_cast<float>(zone);
    v.uv[0] = c[0];
    // Flipped, the lower edge gets -1 and the upper edge 0.
    v.uv[1] = flipV ? c[1] - 1 : c[1];
    b.vertices.push_back(v);
  }
  b.indices = {0, 1, 2, 0, 2, 3};
  return b;
}

SkbBody FigureBody(std::uint32_t frames) {
  SkbBody b;
  b.bones = 2;
  b.frames = frames;
  struct Block {
    float x, y0, y1, z;
    int zone;
  };
  // Half width, lower and upper height, half depth, zone. The hair cap starts below the head's top
  // at 1.76 and is 0.005 larger on each side, so it encloses the top of the head.
  const Block blocks[] = {{0.12f, 0, 0.08f, 0.16f, 4},
                          {0.11f, 0.08f, 0.9f, 0.11f, 3},
                          {0.2f, 0.9f, 1.5f, 0.12f, 2},
                          {0.1f, 1.5f, 1.76f, 0.11f, 0},
                          {0.105f, 1.72f, 1.8f, 0.115f, 1}};
  for (const Block& k : blocks) {
    // Six faces: normal axis, sign; corners from the two other axes.
    for (int axis = 0; axis < 3; ++axis)
      for (int sign = -1; sign <= 1; sign += 2) {
        const std::uint32_t first = static_cast<std::uint32_t>(b.vertices.size());
        const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& q : c) {
          float p[3] = {0, 0, 0};
          const int u = (axis + 1) % 3, w = (axis + 2) % 3;
          p[axis] = static_cast<float>(sign);
          // Mirroring one axis on the negative side keeps the corners counter-clockwise seen from
          // outside on both faces of an axis.
          p[u] = q[0] * static_cast<float>(sign);
          p[w] = q[1];
          SkbVertex v;
          v.pos[0] = p[0] * k.x;
          // p is a corner of a cube from -1 to 1; its y only chooses between the two heights.
          v.pos[1] = p[1] > 0 ? k.y1 : k.y0;
          v.pos[2] = p[2] * k.z;
          v.nrm[0] = v.nrm[1] = v.nrm[2] = 0;
          v.nrm[axis] = static_cast<float>(sign);
          v.zone = static_cast<float>(k.zone);
          v.uv[0] = 0.5f + 0.5f * p[0];
          v.uv[1] = -v.pos[1] / 1.8f;
          b.vertices.push_back(v);
        }
        b.indices.insert(b.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
      }
  }
  // The identities are spelled out because an empty list would make SkbBytes write marked
  // matrices, whose translations would shift the figure.
  for (std::uint32_t f = 0; f < frames * b.bones; ++f)
    b.matrices.insert(b.matrices.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  return b;
}

}  // namespace test
