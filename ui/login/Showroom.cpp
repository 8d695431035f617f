/*
 * Renders a starbase model that slowly turns in front of a generated star sky. Init compiles the
 * two shader programs, uploads the stars and loads the model; Input changes yaw, pitch and zoom;
 * Draw asks ViewAt for the frame's camera and paints the stars first, then the meshes over them.
 * Stars and model are drawn independently, so a failed model load still leaves the sky. Init needs
 * the render device to exist.
 */
#include "ui/login/Showroom.h"

#include <algorithm>
#include <cmath>

#include "render/base/Shader.h"
#include "rhi/Device.h"

namespace render {
namespace {

// A fixed seed gives the same sky on every run. It must not be 0, because StarStep would then
// return 0 forever.
constexpr std::uint32_t kStarSeed = 0x5EED1234u;
constexpr float kSun[3] = {0.6749264f, 0.4672567f, 0.5710916f};

// Each star is a direction in xyz and a brightness in w. The sine varies brightness between 60%
// and 100%, with a phase taken from the position so stars do not pulse together. Point size grows
// with the square of brightness, from about 1.1 at 0.2 to 3.4 at 1, before uScale.
const char* const kStarsVS = R"(#version 330 core
layout(location = 0) in vec4 aStar;
uniform mat4 uViewRot;
uniform float uTime;
uniform float uScale;
out vec3 vCol;
void main() {
  vec4 p = uViewRot * vec4(aStar.xyz * 100.0, 1.0);
  p.z = 0.9999 * p.w;  // on the far plane
  gl_Position = p;
  float b = aStar.w * (0.8 + 0.2 * sin(1.3 * uTime + 91.0 * aStar.x));
  float t = fract(37.0 * aStar.y + 11.0 * aStar.z);
  vec3 tint = t < 0.2 ? vec3(1.0, 0.75, 0.55) : (t < 0.45 ? vec3(0.7, 0.8, 1.0) : vec3(1.0));
  vCol = tint * b;
  gl_PointSize = (1.0 + 2.4 * aStar.w * aStar.w) * uScale;
}
)";

// The glow has dropped to about 0.015 at the middle of the sprite's edges, so the square shape
// does not show under additive blending.
const char* const kStarsFS = R"(#version 330 core
in vec3 vCol;
out vec4 oColor;
void main() {
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  oColor = vec4(vCol * exp(-5.0 * dot(c, c)) * 2.2, 1.0);  // above 1 in the middle: blooms
}
)";

// Alpha below 0.5 is cut out, since the mesh pass runs without blending. Sunlight uses the usual
// GGX distribution with Schlick's Fresnel term; the small lower limits on nv and the specular
// divisor avoid division by zero at grazing angles. The background reflection is computed by
// formula, so no environment map is bound.
const char* const kMeshFS = R"(#version 330 core
in vec3 vPos;
in vec3 vNrm;
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uDiffuse;
uniform vec3 uEmissive;
uniform float uMetal;
uniform float uRough;
uniform vec3 uSun;
uniform vec3 uEye;
const float kPi = 3.14159265;
void main() {
  vec4 texel = uHasTex == 1 ? texture(uTex, vUv) : vec4(1.0);
  if (texel.a < 0.5) discard;
  vec3 albedo = texel.rgb * pow(max(uDiffuse.rgb, vec3(0.0)), vec3(2.2));

  vec3 v = normalize(uEye - vPos);
  vec3 n = normalize(vNrm);
  if (dot(n, v) < 0.0) n = -n;  // some meshes have faces pointing inward
  vec3 l = normalize(uSun);
  vec3 h = normalize(l + v);
  float nv = max(dot(n, v), 0.001);
  float nl = max(dot(n, l), 0.0);
  float nh = max(dot(n, h), 0.0);
  float vh = clamp(dot(v, h), 0.0, 1.0);

  // Microfacet sun light.
  float a = uRough * uRough;
  float a2 = a * a;
  float dd = nh * nh * (a2 - 1.0) + 1.0;
  float D = a2 / (kPi * dd * dd);
  float k = (uRough + 1.0) * (uRough + 1.0) / 8.0;
  float G = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
  vec3 F0 = mix(vec3(0.04), albedo, uMetal);
  vec3 F = F0 + (1.0 - F0) * pow(1.0 - vh, 5.0);
  vec3 spec = D * G * F / max(4.0 * nv * nl, 0.001);
  vec3 kd = (1.0 - F) * (1.0 - uMetal);
  vec3 col = (kd * albedo / kPi + spec) * vec3(1.0, 0.95, 0.88) * 3.4 * nl;

  // Fill and ambient.
  vec3 fill = normalize(vec3(-0.6, -0.2, -0.5));
  col += albedo * (1.0 - 0.6 * uMetal) * vec3(0.30, 0.36, 0.55) * max(dot(n, fill), 0.0);
  col += albedo * (1.0 - 0.5 * uMetal) * vec3(0.10, 0.11, 0.14);

  // Reflection of space: its glow, the galaxy band and the sun's glint.
  vec3 r = reflect(-v, n);
  float band = max(1.0 - abs(dot(r, normalize(vec3(0.25, 1.0, 0.12)))), 0.0);
  vec3 env = vec3(0.06, 0.065, 0.09) + vec3(0.05, 0.06, 0.10) * (0.5 * r.y + 0.5) +
             vec3(0.45, 0.38, 0.55) * pow(band, mix(10.0, 2.5, uRough)) +
             vec3(1.0, 0.92, 0.8) * pow(max(dot(r, l), 0.0), mix(900.0, 12.0, uRough)) * mix(40.0, 1.2, uRough);
  vec3 Fr = F0 + (max(vec3(1.0 - uRough), F0) - F0) * pow(max(1.0 - nv, 0.0), 5.0);
  col += env * Fr * mix(0.6, 1.6, uMetal);

  // Rim and emission.
  col += vec3(0.20, 0.28, 0.55) * pow(max(1.0 - nv, 0.0), 4.0) * 0.25;
  col += albedo * uEmissive * 4.0;
  oColor = vec4(col, 1.0);
}
)";

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged instead of turning into NaN.
Vec3 Normalize(Vec3 a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 0.0f ? Vec3{a.x / l, a.y / l, a.z / l} : a;
}

// Right-handed perspective with the half vertical field of view.
Mat4 Perspective(float halfFov, float aspect, float n, float f) {
  // Column-major, with only the non-zero terms written, so this and LookAt need a new Mat4 to be
  // all zeros. The -1 puts the view distance into w, and depth runs from -1 at n to 1 at f.
  Mat4 p;
  const float t = 1.0f / std::tan(halfFov);
  p.m[0] = t / aspect;
  p.m[5] = t;
  p.m[10] = (f + n) / (n - f);
  p.m[11] = -1.0f;
  p.m[14] = 2.0f * f * n / (n - f);
  return p;
}

// The look-at view; rotationOnly leaves out the translation.
Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up, bool rotationOnly) {
  // The view direction must not be parallel to up, or the cross product is zero and the matrix
  // collapses. The pitch limit in Input keeps the camera away from that.
  const Vec3 f = Normalize(Sub(target, eye));
  const Vec3 s = Normalize(Cross(f, up));
  const Vec3 u = Cross(s, f);
  Mat4 v;
  v.m[0] = s.x;
  v.m[4] = s.y;
  v.m[8] = s.z;
  v.m[1] = u.x;
  v.m[5] = u.y;
  v.m[9] = u.z;
  v.m[2] = -f.x;
  v.m[6] = -f.y;
  v.m[10] = -f.z;
  v.m[15] = 1.0f;
  if (!rotationOnly) {
    v.m[12] = -Dot(s, eye);
    v.m[13] = -Dot(u, eye);
    v.m[14] = Dot(f, eye);
  }
  return v;
}

// A float holds 24-bit integers exactly, so the result covers 0 to 1, both included.
float Unit24(std::uint32_t o) { return static_cast<float>(o & 0xFFFFFFu) / 16777215.0f; }

}  // namespace

std::uint32_t StarStep(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Takes four random steps a star in a fixed order, so a larger count extends the same sky instead
// of changing it. A count of 0 or less gives an empty list.
std::vector<float> StarField(int count) {
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(std::max(count, 0)) * 4);
  std::uint32_t s = kStarSeed;
  for (int i = 0; i < count; ++i) {
    Vec3 d;
    d.x = Unit24(StarStep(s)) * 2.0f - 1.0f;
    d.y = Unit24(StarStep(s)) * 2.0f - 1.0f;
    d.z = Unit24(StarStep(s)) * 2.0f - 1.0f;
    d = Normalize(d);
    // Every second star is flattened towards the tilted plane y = 0.25 x, which forms a dense band
    // across the sky. That changes its length, hence the second normalisation.
    if (i % 2 == 0) {
      d.y = 0.12f * d.y + 0.25f * d.x;
      d = Normalize(d);
    }
    const float h = Unit24(StarStep(s));
    // Cubing h makes bright stars rare: h = 0.5 gives 0.3, and the range is 0.2 to 1.
    out.insert(out.end(), {d.x, d.y, d.z, 0.8f * h * h * h + 0.2f});
  }
  return out;
}

// Below aspect 1.2 the vertical view widens so that the horizontal view stays the same and the
// model is not cut off at the sides. The two branches meet at 1.2, where atan(0.4723519 / 1.2) is
// 0.375; a square view gets about 0.441.
float ShowroomHalfFov(float aspect) { return aspect >= 1.2f ? 0.375f : std::atan(0.4723519f / aspect); }

bool Showroom::Init(const std::string& root) {
  if (!rhi::g) return false;
  progStars = MakeProgram(kStarsVS, kStarsFS, "stars");
  progMesh = MakeProgram(kWorldTexVS, kMeshFS, "mesh");

  const std::vector<float> stars = StarField(kStars);
  starVbo = rhi::g->CreateBuffer(stars.size() * sizeof(float), stars.data(), rhi::Usage::Static);
  const rhi::Attrib attrib = {0, 4, 0, 0};
  const rhi::Slot slot = {16, 0};
  starGeo = rhi::g->CreateGeometry(&attrib, 1, &slot, 1);
  rhi::g->GeometryBuffer(starGeo, 0, starVbo, 0);
  starCount = kStars;

  modelLoaded = false;
  // Checked only after the star buffer exists. A false result therefore does not mean an empty
  // screen: the stars still draw if their own program was built.
  if (!progStars || !progMesh) return false;
  modelLoaded = LoadModel(root + "models/quorradian_starbase.vlm", root + "textures", model);
  if (!modelLoaded) model = Model{};  // no half-read starbase: stars only
  triangles = model.triangles;
  return modelLoaded;
}

void Showroom::Input(float dx, float dy, float wheel) {
  yaw += dx * 0.006f;
  // The limit stays short of a quarter turn (about 1.571), where the camera would look straight
  // along the up axis.
  pitch = std::clamp(pitch + dy * 0.004f, -1.4f, 1.4f);
  // Only the wheel's direction counts, not its amount; each call moves the camera 10% nearer or
  // farther.
  if (wheel > 0) zoom *= 0.9f;
  if (wheel < 0) zoom *= 1.1f;
  zoom = std::clamp(zoom, 0.8f, 8.0f);
}

ShowroomView Showroom::ViewAt(int w, int h, double t) const {
  ShowroomView v;
  const Vec3 size = Sub({model.max[0], model.max[1], model.max[2]}, {model.min[0], model.min[1], model.min[2]});
  v.centre = {(model.min[0] + model.max[0]) * 0.5f, (model.min[1] + model.max[1]) * 0.5f,
              (model.min[2] + model.max[2]) * 0.5f};
  // Half the diagonal of the bounding box. Camera distance and clip planes scale with it, so a
  // model of any size is framed alike.
  const float r = std::sqrt(Dot(size, size)) * 0.5f;
  v.radius = r > 0.0f ? r : 1.0f;  // also for a NaN bound

  // The product is formed in double before the cast, which keeps the motion smooth for large t. A
  // full turn takes about 105 units of t.
  v.angle = static_cast<float>(0.06 * t) + baseYaw + yaw;
  const float d = v.radius * zoom;
  const Vec3 c = v.centre;
  v.eye = {c.x + d * std::cos(pitch) * std::sin(v.angle), c.y + d * std::sin(pitch),
           c.z + d * std::cos(pitch) * std::cos(v.angle)};
  v.target = {c.x, c.y - 0.05f * v.radius, c.z};
  const Vec3 up = {0.0f, 1.0f, 0.0f};

  // Needs h of at least 1, which Draw checks before calling.
  v.aspect = static_cast<float>(w) / static_cast<float>(h);
  v.halfFov = ShowroomHalfFov(v.aspect);
  v.zNear = 0.02f * v.radius;
  // At the largest zoom the far side of the model is about 9 radii away, well inside this limit.
  v.zFar = 40.0f * v.radius;
  v.viewProj = Perspective(v.halfFov, v.aspect, v.zNear, v.zFar) * LookAt(v.eye, v.target, up, false);
  // Without the translation the stars act as infinitely distant: they turn with the camera but
  // show no parallax.
  v.starRot = Perspective(v.halfFov, v.aspect, 1.0f, 1000.0f) * LookAt(v.eye, v.target, up, true);
  return v;
}

void Showroom::Draw(int w, int h, double t) {
  rhi::Device* d = rhi::g;
  if (!d) return;
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  d->Clear(kBlack, true);
  if (w < 1 || h < 1) return;
  const ShowroomView v = ViewAt(w, h, t);

  if (progStars && starGeo) {
    // With depth testing off the stars write no depth, so the meshes drawn next cover them
    // wherever they overlap.
    d->DepthTest(false);
    d->BlendEnable(true);
    d->SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::One);
    d->ProgramPointSize(true);
    d->UseProgram(progStars);
    d->SetMat4(U(progStars, "uViewRot"), v.starRot.m, 1);
    d->SetFloat(U(progStars, "uTime"), static_cast<float>(t));
    // Star size follows the window height: 900 pixels give 1.4 and 1800 give 2.4.
    d->SetFloat(U(progStars, "uScale"), static_cast<float>(h) / 900.0f + 0.4f);
    d->BindGeometry(starGeo);
    d->Draw(rhi::Topology::Points, 0, static_cast<int>(starCount));
  }

  if (progMesh && !model.parts.empty()) {
    d->BlendEnable(false);
    d->DepthTest(true);
    d->SetDepthFunc(rhi::DepthFunc::LessEqual);
    // Both sides are drawn because some faces point inward; the mesh shader turns their normals
    // towards the viewer.
    d->CullBack(false);
    d->UseProgram(progMesh);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float eye[3] = {v.eye.x, v.eye.y, v.eye.z};
    d->SetMat4(U(progMesh, "uMVP"), v.viewProj.m, 1);
    d->SetMat4(U(progMesh, "uModel"), kIdentity, 1);
    d->SetVec3(U(progMesh, "uSun"), kSun, 1);
    d->SetVec3(U(progMesh, "uEye"), eye, 1);
    d->SetInt(U(progMesh, "uTex"), 0);
    const int hasTex = U(progMesh, "uHasTex"), diffuse = U(progMesh, "uDiffuse"), emissive = U(progMesh, "uEmissive"),
              metal = U(progMesh, "uMetal"), rough = U(progMesh, "uRough");
    for (const SubMesh& p : model.parts) {
      if (p.noTexture || !p.geo || !p.count) continue;
      d->BindTexture(0, p.tex);
      // Tells the shader to use plain white instead of sampling when the part has no texture.
      d->SetInt(hasTex, p.tex != 0 ? 1 : 0);
      d->SetVec4(diffuse, p.rgba, 1);
      d->SetVec3(emissive, p.emissive, 1);
      d->SetFloat(metal, p.material[0]);
      d->SetFloat(rough, p.material[1]);
      d->BindGeometry(p.geo);
      d->DrawIndexed(rhi::Topology::Triangles, static_cast<int>(p.count), 0);
    }
  }

  // Leaves no geometry or program bound and depth testing off; other states stay as the last pass
  // set them.
  d->BindGeometry(0);
  d->UseProgram(0);
  d->DepthTest(false);
}

}  // namespace render
