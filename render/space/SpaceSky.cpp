/*
 * Draws the background of the space scene: a full-screen sky, the planet the own ship orbits, and
 * the other planets of its system with their labels. The passes read the Frame that Begin fills,
 * so tracks, light and camera must be set up first. Draw runs the sky before the planets and with
 * depth off, so it never hides them. The orbited planet is placed at a staged distance, while the
 * others are pulled in on a logarithmic scale along their true directions. Both planet passes
 * share one program and expect opaque drawing with depth writes on.
 */
#include "render/space/SpaceSky.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/Astro.h"
#include "net/WorldTypes.h"
#include "render/base/Shader.h"
#include "render/space/PlanetLook.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace render {

namespace space {

std::string PlanetLabel(const std::string& name, double au) {
  constexpr std::size_t kCap = 96;
  char tail[64];
  std::snprintf(tail, sizeof tail, "  %.2f AU", au);
  std::string text = name + tail;
  if (text.size() < kCap) return text;
  // Byte 95 is the first to go. If it continues a UTF-8 sequence, the cut moves back to the lead
  // byte: a three-byte character starting at 94 leaves 94 bytes.
  std::size_t cut = kCap - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

}  // namespace space

using namespace space;

namespace {

void SetMat(std::uint32_t program, const char* name, const Mat4& m) { rhi::g->SetMat4(U(program, name), m.m, 1); }

void SetVec(std::uint32_t program, const char* name, Vec3 v) {
  const float a[3] = {v.x, v.y, v.z};
  rhi::g->SetVec3(U(program, name), a, 1);
}

Vec3 PlanetPos(const net::AstroPlanet& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

}  // namespace

void SpaceView::SkyPass(const Frame& f) {
  if (!skyProgram) return;
  rhi::Device& d = *rhi::g;
  const std::uint32_t p = skyProgram;
  UseLit(p, f);
  d.SetFloat(U(p, "uStarDim"), 0);
  d.SetFloat(U(p, "uSpace"), f.atmosphere ? 0.0f : 1.0f);  // a float in the shared sky source

  const Mesh& m = ShipMesh(f.own ? f.own->shipClass : 0);
  const float base = m.levelHeight > 0 ? m.deck0 : -0.12f * f.ownLen;
  float drop = 0;
  // The ground sinks as the ship climbs: altitude 3300 at 1 tile per unit gives (3300 - 2300) *
  // 0.01 = 10 units. The 0.05 floor bounds the division for a tiny scale.
  if (f.own && f.own->location != 10000) {
    // In floating point: a server altitude near the integer limits must not overflow.
    const double above = (static_cast<double>(f.own->altitude) - 2300.0) * 0.01;
    drop = static_cast<float>(std::max(above, 0.0) / std::max(m.tilesPerUnit, 0.05f));
  }
  d.SetFloat(U(p, "uGround"), f.atmosphere ? 1.0f : 0.0f);
  d.SetFloat(U(p, "uGroundY"), base - 0.3f - drop);
  d.SetFloat(U(p, "uPadR"), 0.75f * f.ownLen);

  const float a = f.own ? tracks[f.own->id].smoothHeading : 0.0f;
  d.SetFloat(U(p, "uWarp"), f.own && f.own->warp != 0 ? 1.0f : 0.0f);
  SetVec(p, "uWarpDir", {std::sin(a), 0, std::cos(a)});

  d.SetInt(U(p, "uOrvane"), 4);
  int galaxy = 0;
  if (!f.atmosphere) {
    if (const std::uint32_t tex = Map("ORVANE")) {
      d.BindTexture(4, tex);
      galaxy = 1;
    }
  }
  d.SetInt(U(p, "uOrvaneOn"), galaxy);

  SetVec(p, "uCamF", f.fwd);
  SetVec(p, "uCamR", f.right);
  SetVec(p, "uCamU", f.camUp);
  const float tanHalf = std::tan(f.halfFov);
  d.SetVec2(U(p, "uTanHalf"), tanHalf * f.aspect, tanHalf);
  // Height of one pixel at distance 1: a half angle of 0.45 over 1080 rows gives 2 * 0.483 / 1080,
  // about 0.0009.
  d.SetFloat(U(p, "uPix"), 2 * tanHalf / static_cast<float>(f.h));
  d.BindGeometry(skyGeo);
  d.Draw(rhi::Topology::Triangles, 0, 3);
}

void SpaceView::OrbitPlanetPass(Frame& f) {
  if (!f.own || f.own->planet == 0 || !planetProgram || f.atmosphere) return;
  rhi::Device& d = *rhi::g;
  const std::uint32_t planet = f.own->planet;
  if (orbitPlanet != planet || planetMesh.geo == 0) {
    orbitPlanet = planet;
    BuildPlanetInto(planet, 6, planetRadius, planetMesh);
  }
  const int kind = PlanetLook(dataDir, planet).kind;
  const float scale = planet::KindScale(kind);
  const float rp = planetRadius * scale;
  // With scale 1 and radius 420, kind 0 puts the centre 785 units away. The second term keeps the
  // surface at least 70 units plus a ship length from the origin.
  float dist = std::max(rp * (kind == 0 ? 1.87f : 1.4f), 70 + rp + f.ownLen);

  Vec3 dir{0, -0.943f, -0.333f};  // below and behind
  for (const net::AstroPlanet& rec : net::PlanetsOf(f.own->system)) {
    if (rec.id != planet) continue;
    const Vec3 delta = Sub(PlanetPos(rec), f.ownPos);
    const float dd = Length(delta);
    // The real direction counts only within 0.05 contact units; otherwise the default above stays.
    if (dd > 1e-5f && dd < 0.05f) dir = Scale(delta, 1 / dd);
  }
  if (backdrop) {
    dist = std::max(3.2f * rp, dist);
    dir = {0.4730295f, -0.8409414f, -0.262794f};
  } else {
    if (orbitDirValid && orbitDirPlanet == planet) {
      orbitDir = Add(orbitDir, Scale(Sub(dir, orbitDir), f.a25));
      // Blending two opposite directions can cancel to zero length, which cannot be normalized.
      if (Length(orbitDir) > 0) orbitDir = Normalize(orbitDir);
    } else {
      orbitDirValid = 1;
      orbitDirPlanet = planet;
      orbitDir = dir;
    }
    dir = orbitDir;
  }
  const Vec3 centre = Scale(dir, dist);
  // EffectsPass runs later and needs this sphere to hide the sun flare.
  f.spheres.push_back({centre, rp});

  // The mesh already has the planet radius: the look only scales it, so the planet is rp across its centre.
  const Mat4 turn = Translate(centre) * RotateY(0.004f * f.t);
  const Mat4 model = turn * ScaleM(scale, scale, scale);
  UseLit(planetProgram, f);
  PlanetMap(planet);
  SetMat(planetProgram, "uMVP", f.viewProj * model);
  SetMat(planetProgram, "uModel", model);
  d.BindGeometry(planetMesh.geo);
  d.DrawIndexed(rhi::Topology::Triangles, planetMesh.indexCount, 0);

  if (!atmoProgram) return;
  const float shell = scale * 1.025f;
  const Mat4 outer = turn * ScaleM(shell, shell, shell);
  d.BlendEnable(true);
  d.SetBlendFunc(rhi::BlendFactor::One, rhi::BlendFactor::One);
  d.DepthWrite(false);
  UseLit(atmoProgram, f);
  SetMat(atmoProgram, "uMVP", f.viewProj * outer);
  SetMat(atmoProgram, "uModel", outer);
  // Draws the planet's own mesh again, still bound from above and 2.5% larger, as an additive
  // shell. Blending and depth writes are then restored for the opaque passes that follow.
  d.DrawIndexed(rhi::Topology::Triangles, planetMesh.indexCount, 0);
  d.BlendEnable(false);
  d.DepthWrite(true);
}

void SpaceView::PlanetsPass(const Frame& f, std::vector<ScreenLabel>* labels) {
  if (!f.own || f.own->warp != 0 || !planetProgram || f.atmosphere) return;
  rhi::Device& d = *rhi::g;
  UseLit(planetProgram, f);
  const float base = 1.2f * f.ownLen + 60;
  for (const net::AstroPlanet& rec : net::PlanetsOf(f.own->system)) {
    if (rec.id == f.own->planet) continue;
    const Vec3 delta = Sub(PlanetPos(rec), f.ownPos);
    const double dd = Length(delta);
    if (dd < 1e-9) continue;
    Mesh& mesh = planetMeshes[rec.id];
    // Built with radius 1, so the scale s below is the drawn radius.
    if (mesh.geo == 0) BuildPlanetInto(rec.id, 3, 1.0f, mesh);
    const float s = 6 * PlanetScale(dataDir, rec.id);
    // Keeps the direction and compresses the distance: with a 30-unit ship, 1 AU lands at about
    // 740 units and 30 AU at about 1124. Dividing by dd also normalizes delta, hence the skip of
    // near-zero distances above.
    const Vec3 pos = Scale(delta, static_cast<float>((260 * std::log10(300 * dd + 1) + base) / dd));
    const Mat4 model = Translate(pos) * RotateY(0.01f * f.t) * ScaleM(s, s, s);
    PlanetMap(rec.id);
    SetMat(planetProgram, "uMVP", f.viewProj * model);
    SetMat(planetProgram, "uModel", model);
    d.BindGeometry(mesh.geo);
    d.DrawIndexed(rhi::Topology::Triangles, mesh.indexCount, 0);

    if (!labels) continue;
    float clip[4];
    Apply(f.viewProj, Add(pos, {0, s + 2, 0}), 1, clip);
    // Points behind the eye or almost at it would project to a wrong place.
    if (clip[3] <= 0.1f) continue;
    ScreenLabel l;
    l.x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(f.w);
    l.y = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * static_cast<float>(f.h);
    // The text gives the true distance, not the compressed one used for drawing.
    l.text = PlanetLabel(rec.name, dd);
    l.own = false;
    l.distance = Length(Sub(pos, f.eye));
    labels->push_back(std::move(l));
  }
}

}  // namespace render
