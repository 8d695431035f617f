/*
 * Places each contact around the own ship, draws its hull and turrets, and collects screen labels.
 * ShipPass stores each drawn ship's position, length, matrix and class under its id; DrawTurrets
 * looks up its target there, and the effects pass reads the same maps later. Distances are
 * squeezed logarithmically, so what is drawn shows true directions but not true ranges, and the
 * label carries the real kilometres. The small free functions hold the rules for colour, damage,
 * turret choice and aim.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/WorldTypes.h"
#include "render/base/Shader.h"
#include "render/space/HullBuild.h"
#include "render/space/SpaceMath.h"
#include "render/space/SpaceShips.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace render {

namespace space {

std::string ShipLabel(const std::string& name, bool own, double km) {
  constexpr std::size_t kCap = 128;
  std::string text;
  if (own) {
    text = name.empty() ? "our ship" : name;
  } else {
    char tail[64];
    std::snprintf(tail, sizeof tail, "  %.0f km", km);
    text = (name.empty() ? std::string("contact") : name) + tail;
  }
  if (text.size() < kCap) return text;
  // Keeps at most 127 bytes. The cut moves back over UTF-8 continuation bytes, so a character that
  // would be split is dropped whole.
  std::size_t cut = kCap - 1;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

Vec3 StandingAccent(std::int32_t standing) {
  if (standing < -1000) return {1.0f, 0.18f, 0.12f};
  if (standing > 1000) return {0.25f, 0.75f, 1.0f};
  return {1.0f, 0.7f, 0.25f};
}

// Idle engines still glow at 0.15. Speed 50 gives 0.575, and 100 or more, in either direction,
// gives 1.
float EngineLevel(float speed) { return std::min(std::fabs(speed) / 100.0f, 1.0f) * 0.85f + 0.15f; }

float HullDamage(bool hullKnown, float hull) { return hullKnown ? std::clamp(1 - hull / 100.0f, 0.0f, 1.0f) : 0.0f; }

// Returns an index into the turret meshes, or -1 for a mount that DrawTurrets leaves bare.
int TurretStyle(int kind, int fitState, bool fitted) {
  if (!fitted) return kind;
  if (fitState == 0) return -1;
  if (fitState == 1) return kind == 1 ? 1 : 0;
  return 2;
}

// Yaw turns from +z toward +x, as RotateY does. For local (10, 10, 0) an upward mount gets yaw
// 1.57 and pitch 0.785; with facing -1 the pitch would be -0.785 and is held at -0.05, so barrels
// do not dip into the hull.
void TurretAim(Vec3 local, float facing, float* yaw, float* pitch) {
  *yaw = std::atan2(local.x, local.z);
  *pitch = std::clamp(std::atan2(local.y * facing, std::sqrt(local.x * local.x + local.z * local.z)), -0.05f, 1.3f);
}

namespace {

float H(std::uint32_t n) { return static_cast<float>(hull::Mix32(n) & 0xFFFFu) / 65535.0f; }

hull::Ring Circle(float x0, float radius, float z, int points) {
  hull::Ring r;
  for (int j = 0; j < points; ++j) {
    const float a = hull::kTurn * static_cast<float>(j) / static_cast<float>(points);
    r.push_back({x0 + radius * std::cos(a), radius * std::sin(a), z});
  }
  return r;
}

}  // namespace

}  // namespace space

using namespace space;

void SpaceView::BuildTurrets() {
  for (int style = 0; style < 3; ++style) {
    hull::B b;
    if (style == 0) {
      for (float x0 : {-0.22f, 0.22f}) {
        std::vector<hull::Ring> rings;
        // Barrels run along +z, the direction TurretAim measures yaw and pitch from.
        for (int i = 0; i < 4; ++i) rings.push_back(Circle(x0, 0.11f, 0.1f + 0.6f * i, 8));
        b.Loft(rings, {0.2f, 0.21f, 0.24f}, 4, false, true, 3);
      }
    } else if (style == 1) {
      std::vector<hull::Ring> rings;
      for (int i = 0; i < 6; ++i) rings.push_back(Circle(0, i == 2 || i == 4 ? 0.272f : 0.16f, 0.1f + 0.42f * i, 10));
      b.Loft(rings, {0.22f, 0.23f, 0.27f}, 4, false, true, 3);
    } else {
      std::vector<hull::Ring> rings;
      for (int i = 0; i < 4; ++i) rings.push_back(Circle(0, i == 3 ? 0.208f : 0.26f, 0.1f + 0.5f * i, 10));
      b.Loft(rings, {0.18f, 0.19f, 0.22f}, 4, false, true, 3);
    }
    Mesh& m = turretMeshes[style];
    hull::Upload(b, &m.geo, &m.vbo, &m.ibo, &m.indexCount);
  }
  turretsBuilt = true;
}

void SpaceView::DrawTurrets(const Frame& f, const net::SpaceContact& c, const Mesh& m, const Mat4& model) {
  if (!turretsBuilt) BuildTurrets();
  const bool own = f.own && c.id == f.own->id;
  std::uint32_t target = 0;
  // The own ship aims at the highlighted contact, others at whatever they last fired on within six
  // seconds. With no known target position the turrets rest at yaw 0 and a slight elevation.
  if (own) {
    target = highlight;
  } else {
    auto shot = lastShots.find(c.id);
    if (shot != lastShots.end() && f.now - shot->second.second < 6.0) target = shot->second.first;
  }
  const Vec3* aimAt = nullptr;
  if (target != 0 && target != c.id) {
    auto it = shipPositions.find(target);
    if (it != shipPositions.end()) aimAt = &it->second;
  }
  const bool fit = own && !weaponFit.empty();
  rhi::Device& d = *rhi::g;
  const int uMvp = U(shipProgram, "uMVP"), uModel = U(shipProgram, "uModel");
  const Vec3 col0{model.m[0], model.m[1], model.m[2]}, col1{model.m[4], model.m[5], model.m[6]},
      col2{model.m[8], model.m[9], model.m[10]};
  for (const HullMount& mount : m.mounts) {
    if (mount.kind >= 3) continue;
    int style = mount.kind;
    if (fit && mount.slot >= 7 && mount.slot <= 22) {
      auto slot = weaponFit.find(mount.slot);
      // A slot absent from weaponFit keeps the style of its mount kind.
      if (slot != weaponFit.end()) style = TurretStyle(mount.kind, slot->second, true);
    }
    if (style < 0 || style > 2) continue;
    float yaw = 0, pitch = 0.1f;
    if (aimAt) {
      const Vec3 w = Sub(*aimAt, Point(model, mount.pos));
      // Dot products with the matrix columns undo the ship's rotation, which works because the
      // model matrix has no scale.
      TurretAim({Dot(col0, w), Dot(col1, w), Dot(col2, w)}, mount.facing, &yaw, &pitch);
    }
    // An underside turret is the mirror image of a dorsal one: its elevation rises toward the ship's down.
    const float flip = mount.facing < 0 ? -1.0f : 1.0f;
    // Read from the right: size the turret, raise it, turn it, mirror it if it hangs below, move
    // it to its mount, then follow the ship. The pitch is negated because a positive RotateX would
    // lower the +z barrel.
    const Mat4 mt = model * Translate(mount.pos) * ScaleM(1, flip, 1) * RotateY(yaw) * RotateX(-pitch) *
                    ScaleM(mount.size, mount.size, mount.size);
    const Mat4 mvp = f.viewProj * mt;
    d.SetMat4(uMvp, mvp.m, 1);
    d.SetMat4(uModel, mt.m, 1);
    const Mesh& tm = turretMeshes[style];
    d.BindGeometry(tm.geo);
    d.DrawIndexed(rhi::Topology::Triangles, tm.indexCount, 0);
  }
}

void SpaceView::ShipPass(const Frame& f, const net::SpaceInfo& space, std::vector<ScreenLabel>* labels) {
  rhi::Device& d = *rhi::g;
  UseLit(shipProgram, f);
  const float base = 1.2f * f.ownLen + 26;
  const int uMvp = U(shipProgram, "uMVP"), uModel = U(shipProgram, "uModel"), uAccent = U(shipProgram, "uAccent"),
            uEngine = U(shipProgram, "uEngine"), uLen = U(shipProgram, "uLen"), uDamage = U(shipProgram, "uDamage"),
            uDeckLv = U(shipProgram, "uDeckLv");
  for (const net::SpaceContact& c : space.contacts) {
    const bool own = f.own && c.id == f.own->id;
    if (f.own && !own && c.system != f.own->system) continue;
    if (own && (viewscreen || backdrop)) continue;
    if (f.atmosphere && !own) continue;
    const Mesh& m = ShipMesh(c.shipClass);
    const Track& tr = tracks[c.id];

    Vec3 p;
    double km = 0;
    // The own ship keeps the default p and the others are placed relative to it. Subtracting in
    // double preserves small separations between large coordinates.
    if (f.own && !own) {
      const double dx = tr.x - f.ownPos.x, dy = tr.y - f.ownPos.y, dz = tr.z - f.ownPos.z;
      const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Kilometres in one astronomical unit.
      km = dist * 1.496e8;
      Vec3 dir;
      if (dist > 1e-9) {
        dir = {static_cast<float>(dx / dist), static_cast<float>(dy / dist), static_cast<float>(dz / dist)};
      } else {
        // Ships at the same spot have no direction, so the id supplies a horizontal one that stays
        // the same each frame.
        dir = Normalize({H(31u * c.id + 1013u) - 0.5f, 0, H(31u * c.id + 2026u) - 0.5f});
      }
      // The offset base keeps contacts clear of the own hull. Distance 0.001 adds about 90 units
      // and distance 1 about 522, so far ships stay in view.
      p = Scale(dir, static_cast<float>(150.0 * std::log10(3000.0 * dist + 1.0)) + base);
      // Spreads contacts by up to 7 units up or down, so those in line overlap less.
      p.y += (H(31u * c.id + 3039u) - 0.5f) * 14;
    }
    const Mat4 model = Translate(p) * RotateY(tr.smoothHeading) * RotateZ(tr.bank);
    shipPositions[c.id] = p;
    shipLengths[c.id] = m.length;
    shipMatrices[c.id] = model;
    shipClasses[c.id] = c.shipClass;

    const Mat4 mvp = f.viewProj * model;
    const Vec3 accent = StandingAccent(c.standing);
    const float accentV[3] = {accent.x, accent.y, accent.z};
    const float damage = HullDamage(c.hasHull, c.hull);
    d.SetMat4(uMvp, mvp.m, 1);
    d.SetMat4(uModel, model.m, 1);
    d.SetVec3(uAccent, accentV, 1);
    d.SetFloat(uEngine, EngineLevel(c.speed));
    d.SetFloat(uLen, m.length);
    d.SetFloat(uDamage, damage);
    d.SetVec2(uDeckLv, m.levelHeight, m.deck0);
    if (m.model) {
      UseLit(hullProgram, f);
      DrawHull(m, f.viewProj, model, damage);
      // The ship program has to be current again before the next contact sets its uniforms.
      UseLit(shipProgram, f);
    } else {
      d.BindGeometry(m.geo);
      d.DrawIndexed(rhi::Topology::Triangles, m.indexCount, 0);
    }
    if (!m.mounts.empty() && !m.model) {
      DrawTurrets(f, c, m, model);
      d.SetMat4(uMvp, mvp.m, 1);
      d.SetMat4(uModel, model.m, 1);
    }

    if (labels) {
      const Vec3 anchor = Add(p, {0, 0.25f * m.length + 1, 0});
      float clip[4];
      Apply(f.viewProj, anchor, 1, clip);
      // Clip w is the distance ahead of the camera; points behind it would otherwise be mirrored
      // onto the screen by the division.
      if (clip[3] > 0.1f) {
        ScreenLabel l;
        l.x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(f.w);
        // Pixel rows count downward while clip y points up, hence the flip.
        l.y = (1 - (clip[1] / clip[3] * 0.5f + 0.5f)) * static_cast<float>(f.h);
        l.text = ShipLabel(c.name, own || !f.own, km);
        l.own = own;
        l.distance = Length(Sub(p, f.eye));
        labels->push_back(std::move(l));
      }
    }
  }
}

}  // namespace render
