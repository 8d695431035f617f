/*
 * Turns tubes, ellipsoids and hair into skinned, indexed triangles. Tube, Ellipsoid and HairCap
 * each lay out rows of GV points with one centre per row and pass them to Grid, which alone
 * appends to the shared vertex and index lists, settles the winding and derives the normals.
 * HeadTube fills a TubeSpec for Tube, whose spine comes from CatmullRom. HairCap samples the
 * formula surface of HeadShape and pushes each point out along its normal. Calls can follow one
 * another in any order, since each grid refers only to its own vertices.
 */
#include "render/people/Mesher.h"

#include <algorithm>

namespace render {

using namespace pv;

namespace {

constexpr float kPi = 3.14159265358979f;

float G(float a) { return std::exp(-a * a); }
float G2(float a, float b) { return std::exp(-(a * a + b * b)); }

// Double precision for the winding test in Grid, which adds many tiny products over a whole grid
// and uses only the sign of the total.
struct DV {
  double x, y, z;
};
DV D(Vec3 v) { return {v.x, v.y, v.z}; }
DV DSub(DV a, DV b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DV DCross(DV a, DV b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double DDot(DV a, DV b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

int Mesher::Count(int nominal, int min) const {
  // Halves round away from zero: 6 at detail 1.75 is 10.5 and gives 11.
  return std::max(min, static_cast<int>(std::lround(static_cast<float>(nominal) * detail)));
}

// Works in a fixed order: append vertices, collect triangles while measuring which way they face,
// flip them if needed, then sum normals from the final winding.
void Mesher::Grid(int rows, int cols, bool, const std::vector<GV>& g, const std::vector<Vec3>& centres,
                  const std::function<bool(int, int)>& keep) {
  if (rows < 1 || cols < 1 || g.size() < static_cast<std::size_t>(rows) * cols) return;
  // Indices are absolute positions in the shared list, so each grid is offset by what was there
  // before.
  const std::size_t base = verts.size();
  const std::size_t count = static_cast<std::size_t>(rows) * cols;
  for (std::size_t i = 0; i < count; ++i) {
    const GV& v = g[i];
    HVert h;
    h.pos = v.pos;
    h.region = static_cast<float>(v.region);
    h.ao = v.ao;
    h.bone0 = static_cast<float>(v.bone0);
    h.bone1 = static_cast<float>(v.bone1);
    h.weight = v.weight;
    h.tint = v.tint;
    verts.push_back(h);
  }
  // A centre list that is too short repeats its last entry; an empty one means the origin.
  const auto centre = [&](std::size_t r) {
    if (centres.empty()) return Vec3{};
    return centres[std::min(r, centres.size() - 1)];
  };

  std::vector<std::uint32_t> tri;
  tri.reserve(static_cast<std::size_t>(rows > 1 ? rows - 1 : 0) * cols * 6);
  double facing = 0;
  const auto face = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, DV mid) {
    tri.push_back(a);
    tri.push_back(b);
    tri.push_back(c);
    const DV p0 = D(verts[a].pos), p1 = D(verts[b].pos), p2 = D(verts[c].pos);
    const DV n = DCross(DSub(p1, p0), DSub(p2, p0));
    const DV cen{(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3};
    // Positive when the triangle faces away from the midpoint of its two row centres. The
    // unnormalised normal makes large triangles count for more.
    facing += DDot(n, DSub(cen, mid));
  };
  // Rows do not wrap, so a single row adds vertices but no triangles.
  for (int r = 0; r + 1 < rows; ++r) {
    const Vec3 c0 = centre(r), c1 = centre(r + 1);
    const DV mid{(double(c0.x) + c1.x) / 2, (double(c0.y) + c1.y) / 2, (double(c0.z) + c1.z) / 2};
    for (int c = 0; c < cols; ++c) {
      // Only the quad is dropped. Its vertices stay, so the numbering remains rows x cols.
      if (keep && !keep(r, c)) continue;
      // Wraps the last column to the first: with 2 rows of 4 and base 0, the quad at column 3 uses
      // 3, 7, 0 and 4.
      const int cn = (c + 1) % cols;
      const auto a = static_cast<std::uint32_t>(base + static_cast<std::size_t>(r) * cols + c);
      const auto b = static_cast<std::uint32_t>(base + static_cast<std::size_t>(r + 1) * cols + c);
      const auto d = static_cast<std::uint32_t>(base + static_cast<std::size_t>(r) * cols + cn);
      const auto e = static_cast<std::uint32_t>(base + static_cast<std::size_t>(r + 1) * cols + cn);
      face(a, b, d, mid);
      face(d, b, e, mid);
    }
  }
  // One decision for the whole grid keeps neighbouring triangles consistent. It must precede the
  // normal sums, which take their direction from the index order.
  if (facing < 0)
    for (std::size_t i = 0; i < tri.size(); i += 3) std::swap(tri[i + 1], tri[i + 2]);

  std::vector<Vec3> sum(count);
  for (std::size_t i = 0; i < tri.size(); i += 3) {
    const Vec3 p0 = verts[tri[i]].pos, p1 = verts[tri[i + 1]].pos, p2 = verts[tri[i + 2]].pos;
    // Left unnormalised so that each face weighs in by its area. Vertices at the same place in
    // different rows are not merged.
    const Vec3 n = Cross(p1 - p0, p2 - p0);
    for (int k = 0; k < 3; ++k) {
      Vec3& s = sum[tri[i + k] - base];
      s = s + n;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    HVert& v = verts[base + i];
    const Vec3 s = sum[i];
    // Vertices without faces, or with almost no face area, have no usable sum and point away from
    // their row centre instead.
    if (Length(s) >= 1e-12f)
      v.nrm = Normalise(s);
    else
      v.nrm = Normalise(v.pos - centre(i / cols));
  }
  indices.insert(indices.end(), tri.begin(), tri.end());
}

// Sweeps an elliptical ring along the spine, adds the domes, doubles rings at zone changes and
// hands the rows to Grid.
void Mesher::Tube(const TubeSpec& spec) {
  if (spec.points.empty()) return;
  const int n = Count(spec.along, 2);
  const int m = Count(spec.around, 6);
  const auto& pts = spec.points;

  std::vector<RD> rings;
  rings.reserve(n + 7);
  // Each ring starts from the previous ring's up vector, which stops the cross-section from
  // twisting suddenly along a bend.
  Vec3 prevUp = spec.up;
  for (int i = 0; i <= n; ++i) {
    RD r;
    r.t = static_cast<float>(i) / static_cast<float>(n);
    r.centre = CatmullRom(pts, r.t);
    // Sampled 0.01 to either side; at the two ends the clamp makes this a one-sided difference.
    const Vec3 tan =
        Normalise(CatmullRom(pts, std::min(r.t + 0.01f, 1.0f)) - CatmullRom(pts, std::max(r.t - 0.01f, 0.0f)));
    Vec3 u = prevUp - tan * Dot(prevUp, tan);
    // An up vector parallel to the spine leaves nothing after the projection, so the x axis takes
    // its place. Only the first ring needs this start value.
    if (i == 0 && Length(u) < 0.0001f) {
      const Vec3 x{1, 0, 0};
      u = x - tan * Dot(x, tan);
    }
    r.up = Normalise(u);
    prevUp = r.up;
    r.side = Normalise(Cross(tan, r.up));
    r.rx = r.ry = 0.01f;
    if (spec.radius) spec.radius(r.t, r.rx, r.ry);
    rings.push_back(r);
  }

  // Domes: rings at 30, 60 and 90 degrees past each capped end.
  const float kAngles[3] = {kPi / 6, kPi / 3, kPi / 2};
  // At 30 degrees the ring moves out by half the mean radius and shrinks to 0.87 of its size; at
  // 90 degrees it closes to a point. t is kept, so domes take the zone, joints and shade of the
  // end they cover.
  const auto cap = [&](const RD& end, Vec3 dir, float a) {
    RD r = end;
    const float mean = (end.rx + end.ry) / 2;
    r.centre = end.centre + dir * (mean * std::sin(a));
    r.rx = end.rx * std::cos(a);
    r.ry = end.ry * std::cos(a);
    return r;
  };
  if (spec.capStart) {
    const RD first = rings.front();
    const Vec3 dir = Normalise(first.centre - CatmullRom(pts, 0.02f));
    std::vector<RD> pre;
    // Outermost ring first, so that the rows run from the tip of the dome into the tube.
    for (int k = 2; k >= 0; --k) pre.push_back(cap(first, dir, kAngles[k]));
    rings.insert(rings.begin(), pre.begin(), pre.end());
  }
  if (spec.capEnd) {
    const RD last = rings.back();
    const Vec3 dir = Normalise(last.centre - CatmullRom(pts, 0.98f));
    for (int k = 0; k < 3; ++k) rings.push_back(cap(last, dir, kAngles[k]));
  }

  // A ring where the zone changes is laid twice, once per zone, so that the colour edge is hard.
  struct Row {
    // Points into rings, which therefore must not change once rows are being collected.
    const RD* ring;
    int region;
  };
  std::vector<Row> rows;
  rows.reserve(rings.size() + 8);
  int prevRegion = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const int reg = spec.region ? spec.region(rings[k].t, 0.0f) : 0;
    // Rings with zones 1, 1, 3 become rows 1, 1, 1, 3: the third ring closes zone 1 and opens zone
    // 3. Zones are asked at angle 0 only, so they change along the tube, not around it.
    if (k > 0 && reg != prevRegion) rows.push_back({&rings[k], prevRegion});
    rows.push_back({&rings[k], reg});
    prevRegion = reg;
  }

  std::vector<float> cs(m), sn(m), ang(m);
  // Power 2 gives exponent 1, a plain ellipse. Power 4 gives 0.5, which lifts the 45 degree factor
  // from 0.71 to 0.84 and squares the corners. The power is applied to the absolute value because
  // a negative base would give NaN.
  const float e = 2 / spec.power;
  for (int j = 0; j < m; ++j) {
    const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(m);
    const float ca = std::cos(a), sa = std::sin(a);
    ang[j] = a;
    cs[j] = std::copysign(std::pow(std::fabs(ca), e), ca);
    sn[j] = std::copysign(std::pow(std::fabs(sa), e), sa);
  }

  std::vector<GV> g;
  g.reserve(rows.size() * m);
  std::vector<Vec3> centres;
  centres.reserve(rows.size());
  for (const Row& row : rows) {
    const RD& r = *row.ring;
    int b0 = 0, b1 = 0;
    float w = 0;
    if (spec.bones) spec.bones(r.t, b0, b1, w);
    for (int j = 0; j < m; ++j) {
      GV v;
      v.pos = r.centre + r.side * (cs[j] * r.rx) + r.up * (sn[j] * r.ry);
      v.region = row.region;
      v.ao = spec.shade ? spec.shade(r.t, ang[j]) : 1.0f;
      v.bone0 = b0;
      v.bone1 = b1;
      v.weight = w;
      v.tint = 0;
      g.push_back(v);
    }
    centres.push_back(r.centre);
  }
  Grid(static_cast<int>(rows.size()), m, true, g, centres);
}

// The axes carry the radii as their lengths. Rows run from the -axisY pole to the +axisY pole, so
// the number of bands needs one more row of vertices.
void Mesher::Ellipsoid(Vec3 centre, Vec3 axisX, Vec3 axisY, Vec3 axisZ, int region, int bone, int rings, int segs,
                       float ao) {
  const int rows = Count(rings, 4);
  const int cols = Count(segs, 6);
  std::vector<GV> g;
  g.reserve(static_cast<std::size_t>(rows + 1) * cols);
  for (int i = 0; i <= rows; ++i) {
    const float phi = static_cast<float>(i) * kPi / static_cast<float>(rows) - kPi / 2;
    const float cp = std::cos(phi), sp = std::sin(phi);
    for (int j = 0; j < cols; ++j) {
      const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(cols);
      GV v;
      v.pos = centre + axisX * (std::sin(a) * cp) + axisY * sp + axisZ * (std::cos(a) * cp);
      v.region = region;
      v.ao = ao;
      v.bone0 = v.bone1 = bone;
      g.push_back(v);
    }
  }
  Grid(rows + 1, cols, true, g, std::vector<Vec3>(rows + 1, centre));
}

Vec3 CatmullRom(const std::vector<Vec3>& p, float t) {
  const int n = static_cast<int>(p.size());
  if (n == 0) return {};
  if (n == 1) return p[0];
  t = std::clamp(t, 0.0f, 1.0f);
  const float ft = static_cast<float>(n - 1) * t;
  // The cap keeps t = 1 on the last segment: with 4 points, ft = 3 gives s = 2 and u = 1, which
  // lands on the last point. t = 0.5 gives s = 1 and u = 0.5.
  const int s = std::min(static_cast<int>(std::floor(ft)), n - 2);
  const float u = ft - static_cast<float>(s);
  const Vec3 p1 = p[s], p2 = p[s + 1];
  const Vec3 p0 = s > 0 ? p[s - 1] : 2.0f * p1 - p2;
  const Vec3 p3 = s + 2 < n ? p[s + 2] : 2.0f * p2 - p1;
  const float u2 = u * u, u3 = u2 * u;
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

// Starts from an ellipsoid, reshapes jaw and skull, then adds raised parts and subtracts creases.
// These details move the surface along z only, in units of rz.
Vec3 HeadShape::Eval(float theta, float phi, float* aoOut, float* tintOut) const {
  // Z leaves out cos(phi), so the front masks depend on theta alone; the factor enters when p.z is
  // formed.
  const float X = std::sin(theta) * std::cos(phi), Y = std::sin(phi), Z = std::cos(theta);
  const float F = std::max(Z, 0.0f), U = std::max(Y, 0.0f), L = std::max(-Y, 0.0f);
  // Half the mouth width in units of X. mouth must not be 0, because X is divided by m.
  const float m = 0.3f * mouth, w = m + 0.07f;
  // Fade features out toward the sides: M1 rises from Z 0.25 to 0.75, M2 from 0.35 to 0.8.
  const float M1 = Smooth(2 * (Z - 0.25f)), M2 = Smooth((Z - 0.35f) / 0.45f);
  const float es = eyeSpacing, nw = noseWidth;
  const float ax = std::fabs(X / m);

  Vec3 p;
  // Narrows the lower face. At the very bottom in front, jaw 1 leaves 0.58 of the width and jaw
  // 1.5 leaves 0.69.
  p.x = centre.x + rx * X * (1 + 0.06f * (1 - F) * U) * (1 - (0.5f * F + 0.5f) * (0.42f - 0.22f * (jaw - 1)) * L * L);
  p.y = centre.y + ry * Y;
  if (Z <= 0) p.y += ry * (skull - 1) * (-0.3f) * U * Z;

  // Flattens the front by up to a tenth and stretches the back by skull. The switch at Z = 0 makes
  // no step because B is multiplied by Z.
  const float B = Z > 0 ? 1 - 0.1f * Z * Z * Z : skull;
  float sum = 0;
  sum += 0.07f * G((Y + 0.86f) / 0.13f) * (F * F * F * F);                                  // chin
  sum += 0.05f * G((Y + 0.5f) / 0.16f) * (F * F * F * F * F * F);                           // lower face
  sum += 0.06f * brow * G((Y - 0.19f) / 0.07f) * std::exp(-std::pow(X / 0.6f, 4.0f)) * M1;  // brow ridge
  {
    const float ay = Y + 0.15f, bx = std::fabs(X) - 0.55f;
    sum += 0.035f * cheeks * std::exp(-(ay * ay / 0.0144f + bx * bx / 0.032f)) * M1;  // cheekbones
  }
  const float S =
      0.085f * eyeSize * (G2((X + es) / 0.17f, (Y - 0.02f) / 0.11f) + G2((X - es) / 0.17f, (Y - 0.02f) / 0.11f));
  sum -= S * M1;  // eye sockets

  // Raised parts of the face.
  float R = 0;
  if (nose > 0) {
    // Runs from 0 at Y 0.12 to 1 at Y -0.22, so the bridge grows higher and wider downward. The
    // negative divisors here make Smooth rise as Y falls.
    const float Q = Smooth((Y - 0.12f) / -0.34f);
    R += nose * (0.05f + 0.21f * Q * Q) * G(X / ((0.055f + 0.065f * Q) * nw)) * (1 - Smooth((Y + 0.245f) / -0.085f)) *
         Smooth((Y - 0.22f) / -0.12f);                                         // bridge
    R += 0.065f * nose * G2(X / (0.085f * nw), (Y + 0.245f) / 0.05f);          // tip
    R += 0.075f * nose * G2((X + 0.105f * nw) / 0.05f, (Y + 0.27f) / 0.042f);  // wings
    R += 0.075f * nose * G2((X - 0.105f * nw) / 0.05f, (Y + 0.27f) / 0.042f);
  }
  const float bow = -0.006f * (0.5f + 0.5f * std::cos(1.6f * kPi * X / m)) * Smooth(1 - ax / 0.6f);
  // Stays near 1 across the mouth (0.97 at half its width) and drops to 0.37 at the corner.
  const float lipMask = std::exp(-std::pow(ax, 5.0f));
  const float upper = G((Y + 0.535f + bow) / (0.028f * lips));
  const float lower = G((Y + 0.605f) / (0.034f * lips));
  R += lips * lipMask * (0.052f * upper + 0.068f * lower);  // lips
  {
    const float cx = 0.06f + (0.17f + w) / 2, dy = Y + 0.44f;
    R += 0.018f * std::exp(-((X - cx) * (X - cx) + dy * dy) / 0.012f);  // mouth corners
    R += 0.018f * std::exp(-((X + cx) * (X + cx) + dy * dy) / 0.012f);
  }
  R += 0.014f * G2((X + es) / 0.15f, (Y + 0.11f) / 0.04f);  // under-eye pads
  R += 0.014f * G2((X - es) / 0.15f, (Y + 0.11f) / 0.04f);
  R += 0.1f * snout * G(X / 0.45f) * G((Y + 0.45f) / 0.22f);  // muzzle

  // Creases.
  float K = 0;
  if (nose > 0) {
    K += 0.018f * G2((X + 0.16f * nw) / 0.025f, (Y + 0.25f) / 0.06f);  // nostrils
    K += 0.018f * G2((X - 0.16f * nw) / 0.025f, (Y + 0.25f) / 0.06f);
  }
  K += 0.012f * G(X / 0.035f) * Smooth((Y + 0.32f) / -0.04f) * Smooth((Y + 0.54f) / 0.04f);  // philtrum
  for (int side = -1; side <= 1; side += 2) {                                                // nasolabial folds
    const float sx = 0.17f * static_cast<float>(side), sy = -0.28f;
    const float dx = -(0.17f - w) * static_cast<float>(side), dy = -0.32f;
    const float px = X - sx, py = Y - sy;
    // Nearest place on a line from beside the nose to beyond the mouth corner, 0 at the nose. The
    // fold follows the distance to it and loses 60 percent of its depth by the lower end.
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float qx = px - t * dx, qy = py - t * dy;
    K += 0.007f * (1 - 0.6f * t) * G(std::sqrt(qx * qx + qy * qy) / 0.03f);
  }
  K += 0.016f * G((Y + 0.568f) / 0.01f) * std::exp(-std::pow(ax / 1.05f, 6.0f));  // chin crease
  K += 0.01f * G((Y + 0.7f) / 0.035f) * G(X / 0.3f);                              // under-chin line

  sum += M2 * (R - K);
  p.z = centre.z + rz * (std::cos(phi) * Z * B + sum);

  // The losses under the chin, in the eye sockets and in creases are at most 0.25, 0.45 and 0.3,
  // so the result does not fall below 0.
  if (aoOut)
    *aoOut = 1 - 0.25f * (1 - 0.5f * F) * Smooth(-4 * (Y + 0.75f)) - std::clamp(4 * S * M1, 0.0f, 0.45f) -
             std::clamp(10 * K * M2, 0.0f, 0.3f);
  // Lip strength below about 0.11 gives no tint and above about 0.57 gives full tint, before the
  // front mask.
  if (tintOut) *tintOut = std::clamp(lipMask * std::max(upper, lower) * 2.2f - 0.25f, 0.0f, 1.0f) * M2;
  return p;
}

// Costs five Eval calls. The sign test against the head centre makes the result independent of the
// order of the cross product.
Vec3 HeadShape::N(float theta, float phi) const {
  const Vec3 dt = Eval(theta + 0.01f, phi) - Eval(theta - 0.01f, phi);
  const Vec3 dp = Eval(theta, phi + 0.01f) - Eval(theta, phi - 0.01f);
  Vec3 n = Normalise(Cross(dt, dp));
  if (Dot(n, Eval(theta, phi) - centre) < 0) n = -n;
  return n;
}

// Sums a point density over 1024 cells, then finds where the running total reaches each k / n
// share. With boost 0 the steps are even. n below 1 returns lo alone.
std::vector<float> GradedSteps(int n, float lo, float hi, float bandLo, float bandHi, float boost) {
  constexpr int kCells = 1024;
  if (n < 1) return {lo};
  const double width = (static_cast<double>(hi) - lo) / kCells;
  const auto smooth = [](double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v * v * (3 - 2 * v);
  };
  std::vector<double> run(kCells + 1, 0.0);
  for (int c = 0; c < kCells; ++c) {
    const double x = lo + (c + 0.5) * width;
    // Density is 1 + boost inside the band and fades back to 1 over 0.15 on either side.
    const double density = 1 + boost * (1 - smooth((x - bandHi) / 0.15)) * smooth((x - bandLo + 0.15) / 0.15);
    run[c + 1] = run[c] + density * width;
  }
  std::vector<float> out(n + 1);
  int c = 0;
  for (int k = 0; k <= n; ++k) {
    const double target = run[kCells] * k / n;
    while (c < kCells - 1 && run[c + 1] < target) ++c;
    // When lo equals hi the cells have no width; the floor prevents 0 / 0 and every value comes
    // out as lo.
    const double cell = std::max(run[c + 1] - run[c], 1e-6);
    const double f = std::clamp((target - run[c]) / cell, 0.0, 1.0);
    out[k] = static_cast<float>(lo + (c + f) * width);
  }
  return out;
}

void HeadTube(Mesher& m, const std::vector<Vec3>& points, Vec3 up, float rx0, float ry0, float rx1, float ry1,
              int region, int around, int along) {
  TubeSpec s;
  s.points = points;
  s.around = around;
  s.along = along;
  s.up = up;
  s.radius = [=](float t, float& rx, float& ry) {
    rx = Lerp(rx0, rx1, t);
    ry = Lerp(ry0, ry1, t);
  };
  // Joint 4 is the head; weight 0 binds the tube rigidly to it.
  s.bones = [](float, int& b0, int& b1, float& w) {
    b0 = b1 = 4;
    w = 0;
  };
  s.region = [region](float, float) { return region; };
  s.power = 2;
  s.capStart = s.capEnd = true;
  m.Tube(s);
}

void HairCap(Mesher& m, const HeadShape& head, float scale, float front, float side, float back, float thickness) {
  // Truncates instead of using Count: detail 1 gives 25 rows of 56, detail 1.75 gives 43 of 98. At
  // least 2 rows are needed, since s divides by rows - 1.
  const int rows = static_cast<int>(24 * m.detail) + 1;
  const int cols = static_cast<int>(56 * m.detail);
  std::vector<GV> g;
  g.reserve(static_cast<std::size_t>(rows) * cols);
  for (int i = 0; i < rows; ++i) {
    const float s = static_cast<float>(i) / static_cast<float>(rows - 1);
    for (int j = 0; j < cols; ++j) {
      const float theta = 2 * kPi * static_cast<float>(j) / static_cast<float>(cols);
      const float c = std::cos(theta);
      // Blends the hairline from front through side to back as theta turns. The branches keep the
      // base of each fractional power from going negative.
      float v = c > 0 ? side + (front - side) * std::pow(c, 1.5f) : side + (back - side) * std::pow(-c, 1.2f);
      v = std::clamp(v, -0.99f, 0.99f);
      const float phi0 = std::asin(v);
      // Climbs from the hairline to the crown with ever smaller steps: halfway through the rows,
      // three quarters of the angle is covered.
      const float phi = phi0 + (kPi / 2 - phi0) * (1 - (1 - s) * (1 - s));
      // The shell starts at a quarter of its thickness and is full after 12 percent of the rows,
      // which keeps the hairline edge thin.
      const float ramp = 0.25f + 0.75f * Smooth(s / 0.12f);
      // Hashing the grid position gives the same unevenness on every build, a thickness factor
      // between 0.875 and 1.125.
      const float hash = static_cast<float>(Hash24(static_cast<std::uint32_t>(i * 977 + j * 131))) / 16777215.0f;
      const float jitter = 1 + 0.25f * (hash - 0.5f);
      GV gv;
      gv.pos = head.Eval(theta, phi) + head.N(theta, phi) * (thickness * scale * ramp * jitter);
      gv.region = 2;
      gv.ao = 0.72f + 0.28f * Smooth((std::sin(phi) + 0.5f) / 1.4f);
      gv.bone0 = gv.bone1 = 4;
      gv.weight = 0;
      gv.tint = 0;
      g.push_back(gv);
    }
  }
  m.Grid(rows, cols, true, g, std::vector<Vec3>(rows, head.centre));
}

}  // namespace render
