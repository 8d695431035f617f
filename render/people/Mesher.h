#pragma once
// Surface primitives of procedural bodies: the body vertex, the grid stitcher, swept tubes along splines,
// ellipsoids, the analytic head surface and the hair shell over it. Pure CPU; the results are plain vectors.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Hash.h"
#include "core/Math.h"

namespace render {

// The body vertex as uploaded: aPos (3), aNrm (3), aInfo (region, ao, bone0, bone1), aW (weight of bone1),
// aTint (blend toward the lip colour). Body space: y up, feet at 0, face toward +z, the left side at -x.
struct HVert {
  Vec3 pos;
  Vec3 nrm;
  float region = 0;  // palette zone 0..12
  float ao = 1;      // baked ambient occlusion, 1 open
  float bone0 = 0;
  float bone1 = 0;
  float weight = 0;  // of bone1; bone0 gets 1 - weight
  float tint = 0;
};
static_assert(sizeof(HVert) == 48, "the body vertex is 48 bytes");

// The mesher's working vertex.
struct GV {
  Vec3 pos;
  int region = 0;
  float ao = 1;
  int bone0 = 0;
  int bone1 = 0;
  float weight = 0;
  float tint = 0;
};

// One swept tube along a spline spine.
struct TubeSpec {
  std::vector<Vec3> points;                                        // spine control points, at least one
  int around = 8;                                                  // nominal segments around
  int along = 8;                                                   // nominal segments along
  Vec3 up{0, 0, 1};                                                // fixes the cross-section frame at the start
  std::function<void(float t, float& rx, float& ry)> radius;       // empty: 0.01 each
  std::function<void(float t, int& b0, int& b1, float& w)> bones;  // required
  std::function<int(float t, float a)> region;                     // empty: zone 0
  std::function<float(float t, float a)> shade;                    // empty: 1.0
  float power = 2;                                                 // cross-section exponent: 2 ellipse, larger squarer
  bool capStart = false;
  bool capEnd = false;
};

// One ring of a tube.
struct RD {
  Vec3 centre;
  Vec3 side;
  Vec3 up;
  float rx = 0, ry = 0;
  float t = 0;
};

// Appends primitives to one body's vertex and index lists.
struct Mesher {
  std::vector<HVert>& verts;
  std::vector<std::uint32_t>& indices;
  float detail = 1.0f;  // 1.0 low detail, 1.75 high detail

  // round(nominal x detail), at least min.
  int Count(int nominal, int min) const;
  // rows x cols vertices, row-major; columns always wrap (closed is ignored). Triangles face away from the row
  // centres (the whole grid is flipped when they would not); keep (row, col) may veto a quad.
  void Grid(int rows, int cols, bool closed, const std::vector<GV>& g, const std::vector<Vec3>& centres,
            const std::function<bool(int, int)>& keep = {});
  void Tube(const TubeSpec& spec);
  // An ellipsoid rigidly bound to one joint.
  void Ellipsoid(Vec3 centre, Vec3 axisX, Vec3 axisY, Vec3 axisZ, int region, int bone, int rings, int segs, float ao);
};

// Uniform Catmull-Rom spline through the points, t in 0..1, mirrored neighbours at the ends.
Vec3 CatmullRom(const std::vector<Vec3>& points, float t);

// The analytic head surface; theta 0 faces +z, negative theta lies on the left, phi rises toward the crown.
struct HeadShape {
  Vec3 centre;
  float rx = 0, ry = 0, rz = 0;
  float jaw = 1, skull = 1, eyeSpacing = 0.4f, eyeSize = 1, brow = 0, cheeks = 1, mouth = 1;
  float nose = 1, noseWidth = 1, lips = 1, snout = 0;

  // The surface point, with its ambient occlusion and lip tint when asked.
  Vec3 Eval(float theta, float phi, float* ao = nullptr, float* tint = nullptr) const;
  // Outward unit normal from central differences of Eval.
  Vec3 N(float theta, float phi) const;
};

// n + 1 values from lo to hi, packed densely between bandLo and bandHi by boost.
std::vector<float> GradedSteps(int n, float lo, float hi, float bandLo, float bandHi, float boost);

// A capped tube with linearly interpolated elliptical radii and a constant zone, bound to the head joint.
void HeadTube(Mesher& m, const std::vector<Vec3>& points, Vec3 up, float rx0, float ry0, float rx1, float ry1,
              int region, int around, int along);
// The hair shell over the head: hairline heights front, side and back (unit sine of the latitude), thickness in
// units of scale.
void HairCap(Mesher& m, const HeadShape& head, float scale, float front, float side, float back, float thickness);

// The 24-bit value of the people's integer hash.
inline std::uint32_t Hash24(std::uint32_t x) { return core::Mix32(x) & 0xffffffu; }

// v^2 (3 - 2 v) of v clamped to 0..1.
inline float Smooth(float v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return v * v * (3 - 2 * v);
}

inline float Lerp(float a, float b, float s) { return a + (b - a) * s; }

// Vector arithmetic of the body code.
namespace pv {
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 operator*(float k, Vec3 a) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// Unit vector; a zero vector stays zero.
inline Vec3 Normalise(Vec3 a) {
  const float l = Length(a);
  return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l} : a;
}
inline Vec3 Mid(Vec3 a, Vec3 b) { return (a + b) * 0.5f; }
}  // namespace pv

}  // namespace render
