// Objects in the scene pass: things, items, lift cars, creatures and people, with their filters,
// placement, contact shadows, model scales, item icons, plain primitives and name labels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/base/Texture.h"
#include "render/people/Gear.h"
#include "render/people/Palette.h"
#include "render/people/Pose.h"
#include "render/people/Race.h"
#include "render/people/Weapon.h"
#include "render/people/Worn.h"
#include "render/world/TextScan.h"
#include "render/world/WorldFiles.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldRules.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

using wmath::Scale;
using wmath::Translate;

constexpr float kPi = 3.14159265358979f;

Mat4 RotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat4{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
}

bool IsLiftCar(std::uint32_t model) { return model >= 9001 && model <= 9007; }

bool IsStation(int type) { return type == 458 || type == 459 || (type >= 483 && type <= 489) || type == 497; }

// A body's bounding sphere about (x, ground + 1.2, z): the tallest body, raised arms, held items and seats.
constexpr float kBodyLift = 1.2f, kBodyReach = 4;

}  // namespace

// Brings the longest side between 0.3 and 8: 16 is scaled by 0.5 and 0.1 by 3. Empty bounds give
// 1, which avoids a division by zero.
float ThingScale(float dx, float dy, float dz) {
  const float l = std::max({dx, dy, dz});
  if (l > 8) return 8 / l;
  if (l > 0 && l < 0.3f) return 0.3f / l;
  return 1;
}

float CreatureScale(float dx, float dy, float dz, bool* flat) {
  (void)dx;
  *flat = dy < 1 && dz > 2 * dy;
  // A flat model is long in z and low in y; DrawObjects stands it up on its z axis, so z is what
  // becomes 1.8 high. Other creatures are brought down to a height of 9, with a scale of at most
  // 0.6: a height of 30 gives 0.3, and one of 10 gives 0.6.
  if (*flat) return dz > 0 ? 1.8f / dz : 1.8f;
  return std::min(9 / std::max(dy, 0.01f), 0.6f);
}

// Kind 5 covers people and creatures. Models 11100 to 11285 are creatures apart from the three
// named, and the own avatar counts as a person whatever its model.
bool Humanoid(const net::DrawObject& o) {
  if (o.kind != 5) return false;
  if (o.own) return true;
  return o.model < 11100 || o.model > 11285 || o.model == 11113 || o.model == 11117 || o.model == 11125;
}

// The atlas has 16 columns and 19 rows, so cell 35 is column 3 of row 2. The small inset keeps
// texture filtering from picking up the neighbouring picture.
IconRect IconCell(int cell) {
  const int c = cell % 16, r = cell / 16;
  return {(static_cast<float>(c) + 0.004f) / 16, (static_cast<float>(c) + 1 - 0.004f) / 16,
          (static_cast<float>(r) + 0.004f) / 19, (static_cast<float>(r) + 1 - 0.004f) / 19};
}

// Reads triples of numbers; the third is read to keep in step but not used. Reading stops at the
// first triple that is incomplete or not numeric, and the entries before it stay.
void ReadIconTable(const std::string& text, std::map<std::uint32_t, int>& out) {
  TextScan s(text);
  for (;;) {
    std::uint32_t item = 0;
    int cell = 0, third = 0;
    if (!s.UInt(item) || !s.Int(cell) || !s.Int(third)) break;
    // A cell outside the 16 x 19 atlas has no picture: the item keeps no icon (the last line wins).
    if (cell >= 0 && cell < 16 * 19)
      out[item] = cell;
    else
      out.erase(item);
  }
}

// Spreads neighbouring ids over the whole range. The same id always gives the same seed, so a
// person's derived looks do not change from frame to frame. The multiplication is meant to wrap.
std::uint32_t PersonSeed(std::uint32_t id) {
  std::uint32_t h = id * 0x9E3779B1u;
  return h ^ (h >> 13);
}

// Invents an outfit for people whose gear is not known, from bits of PersonSeed alone. Rank takes
// the bits from 12 up, civ those from 9 up, and DrawPerson3D uses bit 3 for the sex. -1 leaves a
// weapon slot empty.
Loadout OthersGear(std::uint32_t h, bool onDeck) {
  Loadout g;
  g.garb = onDeck ? 1 : 0;
  g.independent = false;
  g.rank = static_cast<std::int32_t>((h >> 12) % 7);
  g.large = g.medium = g.small = -1;
  g.belt = true;
  g.backpack = g.shield = g.shieldOn = false;
  g.civ = static_cast<std::int32_t>((h >> 9) % 3);
  g.makerLarge = g.makerMedium = g.makerSmall = -1;
  g.fromInventory = true;
  return g;
}

// Race and sex share one number: race 3 with sex 1 gives 7. This stays unique while sex is 0 or 1.
std::pair<std::uint64_t, int> GearKey(const Loadout& gear, int race, int sex) { return {gear.Key(), race * 2 + sex}; }

// Overwrites parts of a finished palette, so it must run after MakePalette. Outfits with a garb
// other than 2 keep their colours.
void SuitColours(float pal[13][3], int race, const Loadout& gear) {
  if (gear.garb != 2) return;
  const ServiceStyle& y = Style(StyleOf(race, gear));
  for (int i = 0; i < 3; ++i) {
    pal[0][i] = pal[2][i] = pal[7][i] = y.color[8][i];
    pal[1][i] = 0.85f * y.color[8][i];
    pal[6][i] = y.color[9][i];
  }
}

Placed AtStation(const std::vector<WorldView::DeckFixture>& fixtures, bool realDeck, Placed in) {
  // On a real deck the fixture positions lie half a tile off those of the people and are shifted
  // before comparing.
  const float o = realDeck ? 0.5f : 0.0f;
  const WorldView::DeckFixture* best = nullptr;
  // A squared distance: only stations within half a tile count, and the nearest of them wins.
  float bestD = 0.25f;
  for (const WorldView::DeckFixture& f : fixtures) {
    if (!IsStation(f.type)) continue;
    const float dx = in.x - (f.x - o), dz = in.z - (f.z - o), d = dx * dx + dz * dz;
    if (d < bestD) {
      bestD = d;
      best = &f;
    }
  }
  if (!best) return in;
  const WorldView::DeckFixture& f = *best;
  // Type 486 is sat upon: the body moves to its centre and looks the way the fixture points. At
  // the other types the person stands and faces the fixture.
  if (f.type == 486) {
    in.kind = 1;
    in.x = f.x - o;
    in.z = f.z - o;
    in.facing = std::atan2(f.dx, f.dz);
  } else {
    in.kind = 2;
    if (realDeck) {
      in.x = f.x - 0.5f;
      in.z = f.z - 0.5f;
    } else {
      // With a direction of (0, 1) the person stands 0.62 in front of the fixture along +z and
      // looks back along -z.
      in.x = f.x + f.dx * 0.62f;
      in.z = f.z + f.dz * 0.62f;
    }
    in.facing = std::atan2(-f.dx, -f.dz);
  }
  return in;
}

// Runs after AtStation and turns its standing pose back into none before looking for a seat. The
// first fixture in the list that fits is taken, not the nearest, and without one the place stays
// as it was.
Placed OnSeat(const std::vector<WorldView::MapModels::F>& fixtures, int level,
              const std::function<const WorldView::Seat*(int)>& seatOf, Placed in) {
  if (in.kind == 2) in.kind = 0;
  for (const WorldView::MapModels::F& f : fixtures) {
    if (f.level != level) continue;
    const float fx = static_cast<float>(f.x), fz = static_cast<float>(f.z);
    // A cheap box test first, so that seatOf is asked only about fixtures close by.
    if (std::fabs(fx - in.x) > 1.6f || std::fabs(fz - in.z) > 1.6f) continue;
    const WorldView::Seat* s = seatOf(f.model);
    if (!s) continue;
    const float a = -static_cast<float>(f.rot) * kPi / 180;
    // Seat measures are in model units and fixtures are drawn at half size, hence the division by
    // 2. A depth of 1.12 puts the body 0.5 behind the centre.
    const float back = (s->depth - 0.12f) / 2;
    // Turns the offset into the seat's own axes, along its width and its depth, with the same
    // angle the fixture is drawn with.
    const float along = std::cos(a) * (in.x - fx) - std::sin(a) * (in.z - fz);
    const float across = std::sin(a) * (in.x - fx) + std::cos(a) * (in.z - fz);
    const float limit = s->kind == 2 ? 0.75f : 0.45f;
    // Someone reported at the fixture's centre or already at the sitting spot is accepted.
    if (!(std::fabs(along) <= limit && (std::fabs(across) <= 0.45f || std::fabs(across - back) <= 0.45f))) continue;
    // A seat of kind 2 is wide, so the body keeps its place along it up to 0.45 from the middle;
    // on the others it is centred.
    const float w = s->kind == 2 ? std::clamp(along, -0.45f, 0.45f) : 0.0f;
    in.x = fx + w * std::cos(a) + back * std::sin(a);
    in.z = fz - w * std::sin(a) + back * std::cos(a);
    // On kind 1 the person keeps the direction they came with.
    if (s->kind != 1) in.facing = a;
    // Raises the body by half the difference to a seat height of 0.79: a height of 0.99 lifts it
    // by 0.1. The limits keep odd seats from sinking or floating it.
    in.lift = std::clamp((s->height - 0.79f) / 2, -0.08f, 0.2f);
    in.kind = 1;
    return in;
  }
  return in;
}

// An action shows until its time has run out, then the result is 0 for none. Kind 4 lasts 30 s,
// kind 3 lasts 1.6 s and the rest 0.7 s.
int ActionShown(int kind, double elapsed) {
  const double length = kind == 4 ? 30 : kind == 3 ? 1.6 : 0.7;
  return elapsed < length ? kind : 0;
}

// Falls evenly from 0.05 to 0 in 0.35 s after any action starts: after 0.07 s it is 0.04. Unknown
// ids and start times in the future give 0.
float Recoil(const std::map<std::uint32_t, WorldView::ActFx>& actions, std::uint32_t id, double now) {
  const auto it = actions.find(id);
  if (it == actions.end()) return 0;
  const double e = now - it->second.start;
  if (e < 0 || e > 0.35) return 0;
  return static_cast<float>(0.05 * (1 - e / 0.35));
}

// Draws one body, then what is fixed to its joints, worn or held. The device and the pass light
// must exist, which DrawObjects checks. h is the ground height, while yaw, amount and phase come
// from the faces that SetObjects keeps. A colour pass ends with progObject current again, because
// the caller's next primitive sets its uniforms without binding.
void WorldView::DrawPerson3D(const Pass& p, const net::DrawObject& o, float h, float yaw, float amount, float phase,
                             double now) {
  rhi::Device& d = *rhi::g;
  const FrameLight& fl = *p.light;
  const bool shadow = p.shadow;
  const Mat4& vp = p.vp;
  const std::uint32_t seed = PersonSeed(o.id);

  Placed at{o.x / 100, o.z / 100, yaw, 0, 0};
  // Yaw comes from movement alone, so a person at rest takes the direction from the object
  // instead.
  if (o.moving && !o.own && amount < 0.15f) {
    at.facing = -o.walkTime;
    at.kind = o.walkWord != 0 ? 2 : 0;
  }
  // Only people at rest are drawn to a station; a walker passing close by would otherwise snap to
  // it.
  if (deckMode && amount < 0.15f) at = AtStation(deckFixtures, RealDeck() != nullptr, at);
  if (gfx.classic && progRegularPeople) {
    // The classic look's stored body, in the colour pass only; on a deck it may take a seat of the map's fixtures.
    if (shadow) return;
    if (deckMode && amount < 0.15f)
      at = OnSeat(
          Models(static_cast<int>(mapId)).fixtures, deckLevel, [this](int m) { return SeatOf(m); }, at);
    // Culling covers the body alone. The label below is placed separately, as the head's name may
    // still be on screen.
    if (!p.Hides({at.x, h + kBodyLift, at.z}, kBodyReach)) {
      ApplyLight(progRegularPeople, fl);
      DrawPerson(o, static_cast<int>(at.kind), amount, phase, now, Translate(at.x, h + at.lift, at.z) * RotY(at.facing),
                 vp);
      ApplyLight(progObject, fl);
    }
    if (p.labels && !o.name.empty()) {
      ScreenLabel l;
      if (l.Place(p.labelVP, {at.x, h + 1.75f, at.z}, fl.eye, static_cast<float>(p.width),
                  static_cast<float>(p.height))) {
        l.text = o.name;
        l.own = o.own;
        p.labels->push_back(std::move(l));
      }
    }
    return;
  }

  const int r = RaceFromBodyType(o.model);
  // A body type without a race has no sex to read either, so the seed decides it and race 0 stands
  // in.
  const int sex = r >= 0 ? GenderFromBodyType(o.model) : static_cast<int>((seed >> 3) & 1);
  const int race = std::max(r, 0);
  const Loadout choices = o.own ? gear : OthersGear(seed, deckMode);
  const Outfit outfit = OutfitFor(race, choices, o.id);
  if (!attachmentsLoaded) {
    // Set before loading, so a failed load is not tried again for each person.
    attachmentsLoaded = true;
    humans.LoadAttachments(dataRoot + "people/attachments.txt", dataRoot + "people", dataRoot + "people");
  }
  PoseIn pose;
  pose.kind = at.kind;
  pose.phase = phase;
  pose.amount = amount;
  pose.time = static_cast<float>(p.time);
  pose.seed = o.id;
  if (const auto a = actions.find(o.id); a != actions.end()) {
    const double elapsed = now - a->second.start;
    pose.actionTime = static_cast<float>(elapsed);
    // The elapsed time goes on growing after the action is over; it is the kind turning 0 that
    // ends it.
    pose.action = ActionShown(a->second.kind, elapsed);
  }
  // The name label over the head; placed also for a body the colour pass leaves out.
  auto label = [&](const Skeleton& skel) {
    if (shadow || !p.labels || o.name.empty()) return;
    ScreenLabel l;
    // A seated person's head is taken at 74 percent of the standing height.
    const Vec3 q{at.x, h + skel.height * (at.kind == 1 ? 0.74f : 1.0f), at.z};
    if (l.Place(p.labelVP, q, fl.eye, static_cast<float>(p.width), static_cast<float>(p.height))) {
      l.text = o.name;
      l.own = o.own;
      p.labels->push_back(std::move(l));
    }
  };
  const std::vector<const HumanoidGL::Attach*> parts = humans.PartsFor(race, sex);
  if (p.view) {
    // Attachments reach out from a joint by their offset and their scaled model.
    float reach = kBodyReach;
    for (const HumanoidGL::Attach* a : parts)
      if (a->model)
        reach = std::max(reach, kBodyReach + std::sqrt(a->x * a->x + a->y * a->y + a->z * a->z) +
                                    std::fabs(a->scale) * ModelReach(*a->model));
    if (p.Hides({at.x, h + kBodyLift, at.z}, reach)) {
      // The skeleton is fetched just for the height of the label.
      label(humans.Skel(race, sex));
      return;
    }
  }
  const Mat4 W = Translate(at.x, h, at.z) * RotY(at.facing);
  // Filled by humans.Draw, and the attachments and gear below are placed with it, so the body has
  // to be drawn first.
  Mat4 bones[kJoints];
  if (shadow) {
    humans.Draw(race, sex, pose, Palette{}, vp, W, true, bones, 1);
    // Drawing the body can leave its own program current, and the attachments and gear that follow
    // need the plain shadow program.
    d.UseProgram(progShadow);
  } else {
    ApplyLight(progPeople, fl);
    Palette pal = MakePalette(Race(race), o.id, outfit);
    SuitColours(pal.c, race, choices);
    const float ex = fl.eye.x - at.x, ey = fl.eye.y - h, ez = fl.eye.z - at.z;
    // Full detail within 14 tiles of the eye, compared as squares to save the root.
    const int detail = ex * ex + ey * ey + ez * ez < 14 * 14 ? 1 : 0;
    humans.Draw(race, sex, pose, pal, vp, W, false, bones, detail);
  }
  const Skeleton& skel = humans.Skel(race, sex);
  const int shadowMVP = U(progShadow, "uMVP");

  // Attachments fixed to joints.
  if (!parts.empty() && !shadow) ApplyLight(progWorldTex, fl);
  for (const HumanoidGL::Attach* a : parts) {
    if (!a->model) continue;
    const Mat4 A = AttachMatrix(*a, skel, bones, W);
    const Mat4 mvp = vp * A;
    for (const SubMesh& part : a->model->parts) {
      if (part.noTexture) continue;
      if (shadow) {
        d.SetMat4(shadowMVP, mvp.m, 1);
      } else {
        d.SetMat4(U(progWorldTex, "uMVP"), mvp.m, 1);
        d.SetMat4(U(progWorldTex, "uModel"), A.m, 1);
        d.SetFloat(U(progWorldTex, "uGlow"), 0);
        d.SetInt(U(progWorldTex, "uTex"), 0);
        d.BindTexture(0, part.tex);
        d.SetInt(U(progWorldTex, "uHasTex"), part.tex ? 1 : 0);
        d.SetVec4(U(progWorldTex, "uDiffuse"), part.rgba, 1);
      }
      d.BindGeometry(part.geo);
      d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(part.count), 0);
    }
  }

  // Worn gear (shared by every person of the same key) and held items.
  const std::pair<std::uint64_t, int> key = GearKey(choices, race, sex);
  // Gear is built once for a key and then shared. The entry goes in before it is filled, so people
  // with nothing to wear are remembered as well and not rebuilt in each pass.
  auto worn = gearCache.find(key);
  if (worn == gearCache.end()) {
    worn = gearCache.emplace(key, std::vector<GearPart>()).first;
    BuildGear(race, sex, skel, choices, o.id, worn->second);
  }
  // A shared scratch list that must be emptied for each person, or the last one's items would be
  // drawn again in these hands.
  heldParts.clear();
  std::uint32_t first = 0, second = 0;
  if (heldFn && heldFn(o.id, o.own, &first, &second) && (first || second)) BuildHeld(skel, first, second, heldParts);
  bool objectLit = false;  // the object program is current with the frame's light
  if (!worn->second.empty() || !heldParts.empty()) {
    if (!shadow) {
      ApplyLight(progObject, fl);
      objectLit = true;
    }
    const int uMVP = shadow ? shadowMVP : U(progObject, "uMVP");
    for (const std::vector<GearPart>* list : {&worn->second, &heldParts})
      for (const GearPart& g : *list) {
        // Read from right to left: the part's place on its bone, the bone in the posed body, then
        // the body in the world.
        const Mat4 M = W * BoneWorld(skel, bones, g.bone) * g.matrix;
        const Mat4 mvp = vp * M;
        d.SetMat4(uMVP, mvp.m, 1);
        if (!shadow) {
          d.SetMat4(U(progObject, "uModel"), M.m, 1);
          d.SetVec3(U(progObject, "uColor"), g.colour, 1);
          d.SetFloat(U(progObject, "uGlow"), g.glow);
        }
        const bool box = g.shape == 0;
        d.BindGeometry(box ? boxGeo : sphereGeo);
        d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(box ? boxCount : sphereCount), 0);
      }
  }
  if (shadow) return;
  // A body with no gear or held items has not switched back to the object program yet.
  if (!objectLit) ApplyLight(progObject, fl);
  label(skel);
}

// Draws the frame's objects for one pass. An object falls through a series of choices: the older
// look's model, the first-person hand, the person, the creature or thing model, the icon and last
// the plain shape. The object program, or progShadow in a shadow pass, must be current on entry,
// and a branch that binds another restores it before the next object.
void WorldView::DrawObjects(const Pass& p) {
  if (!rhi::g || !p.light) return;
  rhi::Device& d = *rhi::g;
  const FrameLight& fl = *p.light;
  const bool shadow = p.shadow;
  const Mat4& vp = p.vp;
  const Vec3 eye = fl.eye;
  // DrawModel reads the pass through this pointer, so it must be set before the first call.
  modelPass = &p;
  const int shadowMVP = U(progShadow, "uMVP");
  const int oMVP = shadow ? shadowMVP : U(progObject, "uMVP");
  const int oModel = shadow ? -1 : U(progObject, "uModel");
  const int oColor = shadow ? -1 : U(progObject, "uColor");
  const int oGlow = shadow ? -1 : U(progObject, "uGlow");
  // Restores the program that primitive relies on.
  auto bindObject = [&] {
    if (shadow)
      d.UseProgram(progShadow);
    else
      ApplyLight(progObject, fl);
  };
  auto bindWorldTex = [&] {
    if (shadow) {
      d.UseProgram(progShadow);
    } else {
      ApplyLight(progWorldTex, fl);
      d.SetInt(U(progWorldTex, "uTex"), 0);
    }
  };
  auto primitive = [&](u32 geo, u32 count, const Mat4& m, float r, float g, float b, float glow) {
    const Mat4 mvp = vp * m;
    d.SetMat4(oMVP, mvp.m, 1);
    if (!shadow) {
      d.SetMat4(oModel, m.m, 1);
      const float c[3] = {r, g, b};
      d.SetVec3(oColor, c, 1);
      d.SetFloat(oGlow, glow);
    }
    d.BindGeometry(geo);
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(count), 0);
  };
  auto label = [&](const net::DrawObject& o, const Vec3& q) {
    if (shadow || !p.labels || o.name.empty()) return;
    ScreenLabel l;
    if (!l.Place(p.labelVP, q, eye, static_cast<float>(p.width), static_cast<float>(p.height))) return;
    l.text = o.name;
    l.own = o.own;
    p.labels->push_back(std::move(l));
  };

  const bool fpOn = firstPerson && (deckMode || !heights.empty());
  const double now = Steady();
  for (const net::DrawObject& o : objects) {
    const bool own = o.own;
    const float px = o.x / 100, pz = o.z / 100;
    if (freshPlanet && !deckMode && !own) continue;

    // Older-look things and lift cars by their models.
    const bool lift = IsLiftCar(o.model);
    if (gfx.classic && !own && (o.kind == 1 || o.kind == 2 || (o.kind == 5 && lift))) {
      // A lift car's level comes from its height, since it travels between decks: 250 gives level
      // 3. Other things use their reported deck.
      const int lvl = lift ? static_cast<int>(o.height / 100 + 0.5f) : static_cast<int>(o.deck);
      const Model* m = nullptr;
      // Outside these limits m stays null and the object goes on to the ordinary paths below.
      if (o.map == mapId && (!deckMode || lvl == deckLevel) && std::fabs(px - ownPos.x) < 60 &&
          std::fabs(pz - ownPos.z) < 60 && progWorldTex)
        m = ModelFor(o.model);
      if (m) {
        const float g = deckMode ? 0.0f : MeshHeight(px, pz);
        // Lifts a model that reaches below its origin until it stands on the ground: a lowest
        // point of -0.4 at half size raises it by 0.2. A model that starts above its origin keeps
        // that gap.
        const float y = g + std::max(-0.5f * m->min[1], 0.0f);
        // Tested before another program is bound, so leaving here needs no restoring.
        if (p.Hides({px, y, pz}, 0.5f * ModelReach(*m) + 0.1f)) continue;
        bindWorldTex();
        const float a = lift ? 0.0f : -o.walkTime * kPi / 180;
        DrawModel(m, Translate(px, y, pz) * RotY(a) * Scale(0.5f, 0.5f, 0.5f), false, 0);
        bindObject();
        continue;
      }
    }

    // Comes after the lift cars because their level is worked out from the height, not from
    // o.deck.
    if (deckMode && !own && !(o.map == mapId && static_cast<int>(o.deck) == deckLevel)) continue;
    if (fpOn) {
      // The own view model is the stored body's held item before the camera; without the classic look's program
      // nothing is drawn for the own avatar.
      if (own) {
        if (!shadow && gfx.classic && progRegularPeople) {
          // yaw is still the class member here; the local one for the body is declared further
          // down. With yaw and pitch at 0 the view looks along -z with +x to the right.
          const float cp = std::cos(fpPitch), sp = std::sin(fpPitch), cy = std::cos(yaw), sy = std::sin(yaw);
          const Vec3 f{-sy * cp, sp, -cy * cp}, r{cy, 0, -sy}, u{sp * sy, cp, sp * cy};
          const auto fe = faces.find(o.id);
          const float bob =
              0.006f * static_cast<float>(std::sin(7 * now)) * (fe != faces.end() ? fe->second.amount : 0);
          const float k = Recoil(actions, o.id, now);
          // The hand sits to the right, below and ahead of the eye. Recoil pulls it back by k and
          // up by half as much, and the bob swings it sideways while walking.
          const float ar = 0.15f + bob, au = -0.15f + 0.5f * k + 0.7f * std::fabs(bob), af = 0.36f - k;
          const Vec3 at{eye.x + r.x * ar + u.x * au + f.x * af, eye.y + r.y * ar + u.y * au + f.y * af,
                        eye.z + r.z * ar + u.z * au + f.z * af};
          // The columns are the view axes at half length, negated and in changed order, so the
          // item's own -x points ahead.
          const Mat4 M{{-0.5f * f.x, -0.5f * f.y, -0.5f * f.z, 0, -0.5f * r.x, -0.5f * r.y, -0.5f * r.z, 0, -0.5f * u.x,
                        -0.5f * u.y, -0.5f * u.z, 0, at.x, at.y, at.z, 1}};
          ApplyLight(progRegularPeople, fl);
          DrawPerson(o, 99, 0, 0, now, M, vp);
          ApplyLight(progObject, fl);
        }
        continue;
      }
      // People standing almost inside the camera would fill the view.
      if (o.kind == 5 && o.model >= 11001 && o.model <= 11022 && std::hypot(px - ownPos.x, pz - ownPos.z) < 0.45f)
        continue;
    }
    if (deckMode && !own && o.name == "Turbolift") continue;
    if (o.kind == 6 && !planet && !deckMode) continue;

    // With terrain loaded the object stands on the ground; the reported height is used only
    // without it.
    const float h = heights.empty() ? o.height / 100 : MeshHeight(px, pz);
    float yaw = 0, amount = 0, phase = 0, bob = 0;
    const auto fe = faces.find(o.id);
    const bool hasFace = fe != faces.end();
    if (hasFace) {
      yaw = fe->second.yaw;
      amount = fe->second.amount;
      phase = fe->second.phase;
      bob = std::fabs(std::sin(phase)) * 0.07f * amount;
    }
    // A flattened black sphere serves as contact shadow where real shadows are off. It comes
    // before the beam test, so it shows even while the body is still held back.
    if (o.kind == 5 && !shadow && !fl.shadowsOn && !gfx.classic && !p.Hides({px, h, pz}, 1))
      primitive(sphereGeo, sphereCount, Translate(px, h + 0.05f, pz) * Scale(0.95f, 0.04f, 0.95f), 0, 0, 0, 0);
    const bool humanoid = Humanoid(o);
    // SetObjects stamps people who beam in; their body stays away for the first 1.1 s.
    if (const auto bt = beamTimes.find(o.id); bt != beamTimes.end() && now - bt->second < 1.1) continue;

    if (humanoid && gfx.newPeople && progObject && humans.colorProg) {
      // A shadow cascade skips bodies (with what they wear and hold) that cannot reach into its box.
      if (p.Drops({px, h + 1.2f, pz}, 4)) continue;
      DrawPerson3D(p, o, h, yaw, amount, phase, now);
      continue;
    }

    // Model path.
    const Model* m = (o.kind == 1 || o.kind == 2 || o.kind == 5) && progWorldTex ? ModelFor(o.model) : nullptr;
    if (m) {
      const float dx = m->max[0] - m->min[0], dy = m->max[1] - m->min[1], dz = m->max[2] - m->min[2];
      bool flat = false;
      float s = 1;
      if (o.kind == 5)
        s = CreatureScale(dx, dy, dz, &flat);
      else
        s = ThingScale(dx, dy, dz);
      const bool creature = o.kind == 5 && !humanoid;
      const std::int32_t word = static_cast<std::int32_t>(o.firstWord);
      // These ranges of the first word mean a creature that lies down. Flat models are left out,
      // as they have their own way of being placed.
      const bool lying = creature && !flat && ((word >= 15 && word <= 24) || (word >= 29 && word <= 38));
      if (creature && word != 0) {
        PostureSaid& said = postureSaid[o.id];
        if (said.word != word) {
          // Noted even when nothing is logged, so a creature that changes often writes at most one
          // line in 10 s.
          said.word = word;
          if (now - said.time >= 10) {
            said.time = now;
            core::Log("Creature %u type %u posture 0x%x%s", o.id, o.model, static_cast<unsigned>(word),
                      lying ? " (lying)" : "");
          }
        }
      }
      Mat4 base;
      float hoff = 0;
      if (lying) {
        // Tips the model on its side: its x axis points up. The lowest point is therefore min[0],
        // and that is what gets lifted to the ground.
        base = Mat4{{0, s, 0, 0, -s, 0, 0, 0, 0, 0, s, 0, 0, 0, 0, 1}};
        hoff = h - s * m->min[0];
      } else if (flat) {
        // Stands the model up with its z axis vertical, so min[2] is the lowest point: -2 at a
        // scale of 0.5 raises it by 1.
        base = Mat4{{s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0, 0, 0, 0, 1}};
        hoff = h + bob - s * m->min[2];
      } else {
        base = Scale(s, s, s);
        hoff = h - s * m->min[1];
      }
      const float a = hasFace ? yaw + faceOffset : 0.0f;
      const Mat4 M = Translate(px, hoff, pz) * RotY(a) * base;
      const Mat4 mvp = vp * M;
      // Every model point lies within s x the farthest bounds corner of the placed origin.
      const float reach = s * ModelReach(*m) + 0.1f;
      if (shadow) {
        if (p.Drops({px, hoff, pz}, reach)) continue;
        for (const SubMesh& part : m->parts) {
          if (part.noTexture) continue;
          d.SetMat4(shadowMVP, mvp.m, 1);
          d.BindGeometry(part.geo);
          d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(part.count), 0);
        }
      } else if (!p.Hides({px, hoff, pz}, reach)) {
        ApplyLight(progWorldTex, fl);
        d.SetMat4(U(progWorldTex, "uMVP"), mvp.m, 1);
        d.SetMat4(U(progWorldTex, "uModel"), M.m, 1);
        d.SetFloat(U(progWorldTex, "uGlow"), own ? 0.06f : 0.0f);
        d.SetInt(U(progWorldTex, "uTex"), 0);
        const int hasTex = U(progWorldTex, "uHasTex"), diffuse = U(progWorldTex, "uDiffuse");
        for (const SubMesh& part : m->parts) {
          if (part.noTexture) continue;
          d.BindTexture(0, part.tex);
          d.SetInt(hasTex, part.tex ? 1 : 0);
          float c[4] = {part.rgba[0], part.rgba[1], part.rgba[2], part.rgba[3]};
          // Bare skin on creatures is darkened, blue most and red least, for a brown tone.
          if (part.skin && creature) {
            c[0] *= 0.66f;
            c[1] *= 0.42f;
            c[2] *= 0.23f;
          }
          d.SetVec4(diffuse, c, 1);
          d.BindGeometry(part.geo);
          d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(part.count), 0);
        }
        ApplyLight(progObject, fl);
      }
      // Outside the culling test, so the name stays when the body is hidden. It floats 0.25 above
      // the top, and never below 2.05.
      if (o.kind == 5) label(o, {px, h + (flat ? 1.8f : std::max(dy * s, 1.8f)) + 0.25f, pz});
      continue;
    }

    // Item icons of the older look.
    if (gfx.classic && o.kind != 5 && !own && progTerrain) {
      if (!iconTried) {
        // Tried once, whether or not the files are there. An item without an icon falls through to
        // the plain shape.
        iconTried = true;
        std::string text;
        if (ReadTextFile(dataRoot + "icons/icons.txt", &text)) ReadIconTable(text, iconCell);
        if (!iconCell.empty()) iconTex = LoadTexture(dataRoot + "icons/icons.png", false);
      }
      const auto ic = iconCell.find(o.model);
      if (ic != iconCell.end() && iconTex) {
        if (shadow) continue;
        const IconRect r = IconCell(ic->second);
        const float cy = std::cos(yaw), sy = std::sin(yaw);
        const float y0 = deckMode ? 0.02f : h + 0.02f;
        if (p.Hides({px, y0 + 0.22f, pz}, 0.5f)) continue;
        // Using the light's direction as the normal lights the board the same however it is
        // turned.
        const Vec3 n = fl.lightDir;
        const float x0 = px - 0.22f * cy, z0 = pz + 0.22f * sy, x1 = px + 0.22f * cy, z1 = pz - 0.22f * sy;
        // Eleven numbers to a corner: position, normal, white colour and picture coordinates. The
        // board is 0.44 wide and high and turned by yaw.
        iconVerts.assign({x0, y0,         z0, n.x, n.y, n.z, 1, 1, 1, r.uL, r.vB,
                          x1, y0,         z1, n.x, n.y, n.z, 1, 1, 1, r.uR, r.vB,
                          x0, y0 + 0.44f, z0, n.x, n.y, n.z, 1, 1, 1, r.uL, r.vT,
                          x1, y0 + 0.44f, z1, n.x, n.y, n.z, 1, 1, 1, r.uR, r.vT});
        iconIdx.assign({0, 1, 2, 2, 1, 3});
        // One set of buffers serves all icons, so it is filled anew just before each one is drawn.
        UploadTerrainMesh(iconGeo, iconVbo, iconIbo, iconCount, iconVerts, iconIdx);
        ApplyLight(progTerrain, fl);
        d.SetMat4(U(progTerrain, "uMVP"), vp.m, 1);
        d.SetInt(U(progTerrain, "uAtlas"), 0);
        d.SetInt(U(progTerrain, "uClassic"), 1);
        d.BindTexture(0, iconTex);
        d.BindGeometry(iconGeo);
        d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(iconCount), 0);
        ApplyLight(progObject, fl);
        continue;
      }
    }

    // Plain primitive.
    const bool person = o.kind == 5;
    float w = person ? 0.7f : 1.0f, t = person ? 1.8f : 1.2f;
    // Items on the ground are drawn at 28 percent, which makes a box about 0.28 wide and 0.34
    // high.
    if (!person && !own) {
      w *= 0.28f;
      t *= 0.28f;
    }
    float r = 0.85f, g = 0.55f, b = 0.25f, glow = 0;
    if (own) {
      r = 1.0f;
      g = 0.8f;
      b = 0.2f;
      glow = 0.35f;
    } else if (person) {
      if (o.model == 11001) {
        r = 0.35f, g = 0.55f, b = 0.9f;
      } else if (o.model == 11002) {
        r = 0.85f, g = 0.45f, b = 0.65f;
      } else {
        r = 0.45f, g = 0.85f, b = 0.45f;
      }
    }
    const Mat4 M = Translate(px, h, pz) * Scale(w, t, w);
    if (p.Drops({px, h, pz}, 2.5f)) continue;
    // Hiding skips the shape alone; a person's label below is still placed.
    if (!p.Hides({px, h, pz}, 2.5f)) {
      if (person)
        primitive(sphereGeo, sphereCount, M, r, g, b, glow);
      else
        primitive(boxGeo, boxCount, M, r, g, b, glow);
    }
    if (person) label(o, {px, h + 1.8f + 0.25f, pz});
  }
}

}  // namespace render
