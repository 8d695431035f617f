// The scene pass: floor, objects, beams, lamp posts, landmarks, buildings and plants, drawn
// into a shadow cascade (depth only) or the colour target.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "render/base/Shader.h"
#include "render/world/WorldMath.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

using wmath::Scale;
using wmath::Translate;

// Surface of a building texture slot: tiling, specular, gloss, reflection.
struct Material {
  float tile, spec, gloss, refl;
};
// PickTex gives the index, so the rows must stay in the same order as buildingTex. The building
// shader multiplies world positions by tile: 0.25 repeats a texture every 4 units.
constexpr Material kMaterials[10] = {{0.33f, 0.06f, 16, 0.02f}, {0.4f, 0.05f, 12, 0.02f},  {0.4f, 0.6f, 64, 0.25f},
                                     {0.25f, 0.9f, 140, 0.55f}, {0.3f, 1.0f, 160, 0.6f},   {0.5f, 0.05f, 10, 0},
                                     {0.4f, 0.3f, 40, 0.05f},   {0.45f, 0.15f, 24, 0.05f}, {0.5f, 0.9f, 80, 0.35f},
                                     {0.3f, 0.5f, 60, 0.2f}};
// Used for a box whose slot lies outside 0..9; uHasTex is 0 then, so the tile of 0 has no effect.
constexpr Material kNoSlot = {0, 0.2f, 32, 0.08f};

// Stands in for steadyClock when none is set. Beam starts must come from the same clock, or the
// ages worked out from them mean nothing.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ViewVolume ViewVolume::Of(const Mat4& vp) {
  // Clip space keeps -w <= x, y, z <= w: each plane is row 3 plus or minus row 0, 1 or 2 (column-major storage).
  ViewVolume v;
  const float* m = vp.m;
  for (int i = 0; i < 6; ++i) {
    // Two planes per axis: i = 3 gives row 1 with a minus, which is w - y >= 0.
    const int row = i / 2;
    const float sign = i % 2 ? -1.0f : 1.0f;
    float* q = v.planes[i];
    for (int c = 0; c < 4; ++c) q[c] = m[c * 4 + 3] + sign * m[c * 4 + row];
    // Dividing by the length of the normal turns the plane value into a distance in world units,
    // which Sees can compare with a radius.
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    // A plane without a direction (a degenerate matrix) leaves everything in.
    for (int c = 0; c < 4; ++c) q[c] = l > 0 ? q[c] / l : 0.0f;
  }
  return v;
}

// Rejects a sphere only when it lies wholly behind one plane, so one near a corner of the volume
// may be kept although it is outside. A zeroed plane gives 0 < -r, which is false for any radius
// from 0 up.
bool ViewVolume::Sees(const Vec3& c, float r) const {
  for (const float* q : planes)
    if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
  return true;
}

// Radius of the sphere about the model's origin, not its box centre, that holds the whole box, so
// it stays valid however the model is turned. Min (-1, 0, -2) and max (3, 2, 1) give sides 3, 2, 2
// and a reach of about 4.12. The model's drawing scale is not included.
float ModelReach(const Model& m) {
  const float cx = std::max(std::fabs(m.min[0]), std::fabs(m.max[0]));
  const float cy = std::max(std::fabs(m.min[1]), std::fabs(m.max[1]));
  const float cz = std::max(std::fabs(m.min[2]), std::fabs(m.max[2]));
  return std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Needs boxProgram to have run for the program now bound, since boxU holds that program's uniform
// locations and matrix. Scaling comes before the move, so the mesh's origin lands on x, y, z;
// callers treat y as the foot of the box. A shadow pass sets the matrix alone.
void WorldView::DrawBox(u32 geo, u32 count, float x, float y, float z, float sx, float sy, float sz, float r, float g,
                        float b, float glow) {
  rhi::Device& d = *rhi::g;
  const Mat4 m = Translate(x, y, z) * Scale(sx, sy, sz);
  const Mat4 mvp = boxU.vp * m;
  d.SetMat4(boxU.mvp, mvp.m, 1);
  if (!boxU.shadow) {
    d.SetMat4(boxU.model, m.m, 1);
    const float c[3] = {r, g, b};
    d.SetVec3(boxU.color, c, 1);
    d.SetFloat(boxU.glow, glow);
  }
  d.BindGeometry(geo);
  d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(count), 0);
}

void WorldView::DrawTerrainIn(const LightBox* box) {
  rhi::Device& d = *rhi::g;
  d.BindGeometry(terrainGeo);
  const int x0 = terrainRect[0], z0 = terrainRect[1], x1 = terrainRect[2], z1 = terrainRect[3];
  const int w = x1 - x0 + 1;
  float g[4];
  // Drawing a part relies on six indices for every quad of the rectangle. Without a light box,
  // with an empty rectangle or with another index count, everything is drawn instead.
  if (!box || x1 < x0 || z1 < z0 || static_cast<std::uint64_t>(w) * (z1 - z0 + 1) * 6 != terrainCount) {
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(terrainCount), 0);
    return;
  }
  if (!box->Ground(terrainLowY, terrainHighY, g)) return;
  // Quad (x, z) spans x..x + 1 and z..z + 1; a tile's margin covers rounding at the box's edges.
  const int xa = std::max(x0, static_cast<int>(std::floor(g[0])) - 2);
  // With g[0] = 10.4 and g[2] = 20.7 the columns run from 8 to 21, then are clipped to the
  // terrain.
  const int xb = std::min(x1, static_cast<int>(std::floor(g[2])) + 1);
  const int za = std::max(z0, static_cast<int>(std::floor(g[1])) - 2);
  const int zb = std::min(z1, static_cast<int>(std::floor(g[3])) + 1);
  if (xa > xb || za > zb) return;
  // Six indices per quad, rows of w quads: whole rows in one draw, else one draw per row.
  const auto at = [&](int x, int z) { return (static_cast<std::uint64_t>(z - z0) * w + (x - x0)) * 6 * 4; };
  // Offsets from at are in bytes, four per index: with w = 10, the quad in column 2 of row 1
  // starts at (10 + 2) x 24 = 288.
  if (box->reachCount >= 3) {
    // Each row from its first to its last quad whose light column meets where the map is read.
    for (int z = za; z <= zb; ++z) {
      // Tests the upright line through the quad's middle over the full height range of the
      // terrain. The 0.75 is a little more than the 0.707 from a tile's middle to its corner.
      const auto meets = [&](int x) {
        const float cx = static_cast<float>(x) + 0.5f, cz = static_cast<float>(z) + 0.5f;
        return box->Reaches({cx, terrainLowY, cz}, {cx, terrainHighY, cz}, 0.75f);
      };
      // Trims the row from both ends and leaves the quads between untested, which keeps it to one
      // draw. If no quad meets the light, a passes b and the row is skipped.
      int a = xa, b = xb;
      while (a <= b && !meets(a)) ++a;
      while (b > a && !meets(b)) --b;
      if (a <= b) d.DrawIndexed(rhi::Topology::Triangles, (b - a + 1) * 6, at(a, z));
    }
    return;
  }
  // At full width the rows follow each other without a gap in the index buffer, so one range
  // covers them.
  if (xa == x0 && xb == x1) {
    d.DrawIndexed(rhi::Topology::Triangles, w * (zb - za + 1) * 6, at(x0, za));
    return;
  }
  for (int z = za; z <= zb; ++z) d.DrawIndexed(rhi::Topology::Triangles, (xb - xa + 1) * 6, at(xa, z));
}

// Draws the world once for the given pass and does nothing without a device or a light. Steps that
// share a program set it up again, because the steps between bind others. In a shadow pass
// colours, labels and glowing parts are left out.
void WorldView::ScenePass(const Pass& p) {
  if (!rhi::g || !p.light) return;
  rhi::Device& d = *rhi::g;
  const FrameLight& fl = *p.light;
  modelPass = &p;
  const bool shadow = p.shadow;
  const Mat4& vp = p.vp;
  const int shadowMVP = U(progShadow, "uMVP");
  const Vec3 eye = fl.eye;

  // Binds the program of a step: the shadow program in a shadow pass, else prog with the light.
  auto bind = [&](u32 prog) {
    if (shadow)
      d.UseProgram(progShadow);
    else
      ApplyLight(prog, fl);
  };
  // Has to run before DrawBox whenever another program may have been bound. In a shadow pass the
  // colour locations are -1, as DrawBox sets only the matrix there.
  auto boxProgram = [&](u32 prog) {
    bind(prog);
    boxU.shadow = shadow;
    boxU.vp = vp;
    boxU.mvp = shadow ? shadowMVP : U(prog, "uMVP");
    boxU.model = shadow ? -1 : U(prog, "uModel");
    boxU.color = shadow ? -1 : U(prog, "uColor");
    boxU.glow = shadow ? -1 : U(prog, "uGlow");
  };

  // Floor.
  const MapModels::L* real = progWorldTex ? RealDeck() : nullptr;
  // The floor comes from the first source that applies: a real deck model, then the deck mesh,
  // then the terrain.
  if (real) {
    bind(progWorldTex);
    if (!shadow) d.SetInt(U(progWorldTex, "uTex"), 0);
    const float raise = DeckMeshRaise(dataRoot, real->model);
    const float y = (real->level == 0 ? real->height - 20 : 0) + raise - ownRise;
    const Model* m = ModelById(static_cast<u32>(real->model));
    DrawModel(m, Translate(real->x, y, real->z) * Scale(0.5f, 0.5f, 0.5f), true, 0);
    DrawMapModels(p);
    if (!shadow && firstPerson && ceilIndexCount && progDeck) {
      ApplyLight(progDeck, fl);
      d.SetInt(U(progDeck, "uWallB"), 0);
      float yOff = 0;
      if (m) {
        // The 0.5 matches the scale the deck model is drawn with. A top of 3 leaves the ceiling
        // where it is, 2.2 lowers it by 0.4, and anything under 2 lowers it by 0.6.
        const float top = m->max[1] * 0.5f + raise;
        yOff = top < 2 ? -0.6f : std::min(top, 2.6f) - 2.6f;
      }
      const Mat4 mvp = vp * Translate(-0.5f, yOff, -0.5f);
      d.SetMat4(U(progDeck, "uMVP"), mvp.m, 1);
      const float cut[4] = {0, 0, 0, 0};
      d.SetVec4(U(progDeck, "uCut"), cut, 1);
      d.BindGeometry(ceilGeo);
      d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(ceilIndexCount), 0);
    }
  } else if (deckMode) {
    if (shadow) {
      d.UseProgram(progShadow);
      d.SetMat4(shadowMVP, vp.m, 1);
      if (deckIndexCount) {
        d.BindGeometry(deckGeo);
        d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(deckIndexCount), 0);
      }
    } else if (progDeck && deckIndexCount) {
      const bool fp = firstPerson;
      ApplyLight(progDeck, fl);
      d.BindTexture(7, deckMaskTex);
      d.SetInt(U(progDeck, "uWallTex"), 7);
      d.SetInt(U(progDeck, "uWallB"), deckMaskTex ? deckSide : 0);
      d.SetMat4(U(progDeck, "uMVP"), vp.m, 1);
      // The fourth value switches the cutaway, which stays off in first person.
      const float cut[4] = {focus.x, focus.y, focus.z, gfx.deckCutaway && !fp ? 1.0f : 0.0f};
      d.SetVec4(U(progDeck, "uCut"), cut, 1);
      d.BindGeometry(deckGeo);
      d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(deckIndexCount), 0);
      if (fp && ceilIndexCount) {
        d.BindGeometry(ceilGeo);
        d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(ceilIndexCount), 0);
      }
      if (doorIndexCount) {
        d.BindGeometry(doorGeometry);
        d.DrawIndexed(rhi::Topology::Triangles, doorIndexCount, 0);
      }
    }
  } else if (!heights.empty()) {
    if (shadow) {
      d.UseProgram(progShadow);
      d.SetMat4(shadowMVP, vp.m, 1);
      if (terrainCount) DrawTerrainIn(p.box);
    } else if (progTerrain) {
      const bool classicTex = gfx.classic && groundTex != 0;
      ApplyLight(progTerrain, fl);
      d.SetMat4(U(progTerrain, "uMVP"), vp.m, 1);
      // Heights are stored in hundredths: 250 gives 2.45. Without a sea, -1000 puts the level so
      // far down that the shader's under-water and wet shore tints vanish.
      d.SetFloat(U(progTerrain, "uSeaY"), g_seaH > 0 ? g_seaH * 0.01f - 0.05f : -1000.0f);
      d.SetFloat(U(progTerrain, "uDetailK"), mapColours.empty() ? 2.0f : 0.55f);
      d.SetInt(U(progTerrain, "uAtlas"), 0);
      d.SetInt(U(progTerrain, "uDetail"), 1);
      d.SetInt(U(progTerrain, "uRock"), 2);
      d.SetInt(U(progTerrain, "uHasDetail"), (planet || !mapColours.empty()) && detailTex && rockTex ? 1 : 0);
      d.BindTexture(1, detailTex);
      d.BindTexture(2, rockTex);
      d.BindTexture(0, classicTex ? groundTex : groundAtlas);
      d.SetInt(U(progTerrain, "uClassic"), classicTex ? 1 : 0);
      if (terrainCount) {
        d.BindGeometry(terrainGeo);
        d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(terrainCount), 0);
      }
      if (farCount) {
        d.BindGeometry(farGeo);
        d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(farCount), 0);
      }
      if (classicTex) DrawPlants(vp);
    }
  }

  // Objects, people, creatures, item icons and labels.
  boxProgram(progObject);
  DrawObjects(p);

  // Transporter beams.
  if (!shadow && !beams.empty() && progObject) {
    boxProgram(progObject);
    const double now = steadyClock ? steadyClock() : SteadySeconds();
    for (const Beam& b : beams) {
      const float t = static_cast<float>(now - b.start);
      // Brightness swells from 0 to 6 at 1.2 seconds and is back near 0 at 2.4; the clamp holds it
      // there afterwards.
      const float k = 6 * std::sin(std::clamp(t / 2.4f, 0.0f, 1.0f) * 3.14159f);
      const float g = !heights.empty() && !deckMode ? MeshHeight(b.x, b.z) : 0.0f;
      const float v = b.arriving ? -0.6f : 0.6f;
      for (int m = 0; m < 44; ++m) {
        // The golden angle spreads the sparks round the column without visible spokes, and m % 3
        // gives them three turning speeds.
        const float a = 2.39996f * m + t * (3 + m % 3);
        const float r = 0.28f + 0.06f * std::sin(5 * t + 1.7f * m);
        // Sparks sink for an arrival and rise for a departure, wrapping within 1.95. The 10 keeps
        // the argument positive while v is negative, since fmod keeps the sign: m = 0 at t = 1
        // arriving gives fmod(9.4, 1) = 0.4, a height of 0.78.
        const float h = 1.95f * std::fmod(v * t + 0.618f * m + 10, 1.0f);
        const float s = 0.03f + 0.02f * std::sin(m + 20 * t);
        DrawBox(boxGeo, boxCount, b.x + r * std::cos(a), g + h, b.z + r * std::sin(a), s, s, s, 0.55f, 0.8f, 1.0f,
                (0.5f + 0.5f * std::sin(2.1f * m + 30 * t)) * k);
      }
      // An arrival's glow peaks at 0.9 seconds and is gone before 0.2 and after 1.6; a departure's
      // fades from full to nothing in 1.2.
      const float e = std::clamp(b.arriving ? 1 - std::fabs(t - 0.9f) / 0.7f : 1 - t / 1.2f, 0.0f, 1.0f);
      if (e > 0.02f) DrawBox(sphereGeo, sphereCount, b.x, g, b.z, 0.42f, 1.75f, 0.42f, 0.35f, 0.6f, 1.0f, 0.55f * e);
    }
  }

  // Lamp posts.
  if (!props.empty()) {
    boxProgram(progObject);
    for (const Prop& q : props) {
      if (q.kind != 3) continue;
      const float dx = q.x - eye.x, dz = q.z - eye.z;
      // Keeps posts within 90 units on the ground; written as a negated test, it also skips a
      // position that is not a number.
      if (!(dx * dx + dz * dz <= 8100)) continue;
      if (p.Drops({q.x, q.y + 1.6f, q.z}, 2.5f) || p.Hides({q.x, q.y + 1.6f, q.z}, 2.5f)) continue;
      DrawBox(boxGeo, boxCount, q.x, q.y, q.z, 0.1f, 3.2f, 0.1f, 0.1f, 0.11f, 0.13f, 0);
      DrawBox(boxGeo, boxCount, q.x, q.y + 3.15f, q.z, 0.42f, 0.1f, 0.42f, 0.1f, 0.11f, 0.13f, 0);
      // The lamp itself stays out of the shadow map. Its glow goes from 0.12 at night 0 to 1.02 at
      // night 1.
      if (!shadow)
        DrawBox(boxGeo, boxCount, q.x, q.y + 2.9f, q.z, 0.26f, 0.25f, 0.26f, 1.0f, 0.82f, 0.45f,
                0.12f + 0.9f * fl.night);
    }
  }

  // Landmarks.
  if (freshPlanet && !landmarks.empty() && !deckMode) {
    boxProgram(progBuilding);
    int tile = -1, hasTex = -1, baseY = -1, spec = -1, gloss = -1, refl = -1;
    if (!shadow) {
      d.SetInt(U(progBuilding, "uTex"), 0);
      tile = U(progBuilding, "uTile");
      hasTex = U(progBuilding, "uHasTex");
      baseY = U(progBuilding, "uBaseY");
      spec = U(progBuilding, "uSpec");
      gloss = U(progBuilding, "uGloss");
      refl = U(progBuilding, "uRefl");
    }
    for (const Landmark& l : landmarks) {
      float b = 0;
      if (!heights.empty() && !deckMode) {
        // A landmark beyond the map's edge stands on the height of the nearest edge tile.
        const int tx = std::clamp(static_cast<int>(std::floor(l.x)), 0, mapW - 1);
        const int tz = std::clamp(static_cast<int>(std::floor(l.z)), 0, mapH - 1);
        b = heights[static_cast<std::size_t>(tz) * mapW + tx] * 0.01f;
      }
      if (!shadow) d.SetFloat(baseY, b);
      float top = 0;
      for (const Box& x : l.boxes) {
        top = std::max(top, x.y + x.sy);
        if (!shadow) {
          const int i = PickTex(l.name, x);
          Material mat = kNoSlot;
          if (i < 0 || i > 9) {
            d.SetInt(hasTex, 0);
          } else {
            // A slot without a loaded texture is drawn in plain colour but keeps its material.
            d.SetInt(hasTex, buildingTex[i] ? 1 : 0);
            d.BindTexture(0, buildingTex[i]);
            mat = kMaterials[i];
          }
          d.SetFloat(tile, mat.tile);
          d.SetFloat(spec, mat.spec);
          d.SetFloat(gloss, mat.gloss);
          d.SetFloat(refl, mat.refl);
        }
        DrawBox(boxGeo, boxCount, l.x + x.x, b + x.y, l.z + x.z, x.sx, x.sy, x.sz, x.r, x.g, x.b, x.glow);
      }
      if (!shadow && p.labels) {
        ScreenLabel lab;
        if (lab.Place(p.labelVP, {l.x, b + std::max(0.0f, top) + 0.6f, l.z}, eye, static_cast<float>(p.width),
                      static_cast<float>(p.height))) {
          lab.text = l.name;
          lab.own = false;
          p.labels->push_back(lab);
        }
      }
    }
  }

  // Buildings.
  if (!planet && !deckMode && !heights.empty() && progBuilding) {
    bind(progBuilding);
    if (!shadow) {
      d.SetInt(U(progBuilding, "uTex"), 0);
      // The landmarks use the same program and leave the glow of their last box in it, so it is
      // cleared here.
      d.SetFloat(U(progBuilding, "uGlow"), 0);
    }
    for (const MapObj& o : mapObjects)
      if (o.type >= 30000) DrawBuilding(o.type - 28588, o.x, o.z, 2 * o.rot);
    // Positions are in hundredths of a tile, so 1234 falls in tile 12. For these objects walkTime
    // carries the turn, the argument that map objects fill with 2 * rot.
    for (const net::DrawObject& o : objects)
      if (o.kind == 6 && o.model >= 414)
        DrawBuilding(static_cast<int>(o.model), static_cast<int>(o.x / 100), static_cast<int>(o.z / 100),
                     static_cast<int>(o.walkTime));
  }

  // Vegetation.
  const std::vector<Bucket>& runs = p.plants ? *p.plants : buckets;
  // The list and the buffer must come from the same source, because first and count of each bucket
  // index into that buffer.
  const u32 runBuf = p.plants ? p.plantBuffer : plantBuf;
  if (natureReady && (!runs.empty() || (gfx.grass && grassBuf))) {
    const u32 prog = shadow ? progNatureShadow : progNature;
    if (shadow) {
      d.UseProgram(prog);
      // Time and eye drive the sway and the distance fade in the vertex shader, so shadows need
      // them too in order to move and shrink with their plants.
      d.SetFloat(U(prog, "uTime"), fl.time);
      const float e[3] = {eye.x, eye.y, eye.z};
      d.SetVec3(U(prog, "uEye"), e, 1);
    } else {
      ApplyLight(prog, fl);
      const float f[3] = {focus.x, focus.y + 1, focus.z};
      d.SetVec3(U(prog, "uFocus"), f, 1);
    }
    d.SetMat4(U(prog, "uVP"), vp.m, 1);
    d.SetFloat(U(prog, "uWind"), 1.0f);
    // Plants shrink over the last 22 units: a treeDist of 100 fades them from 78 to 100.
    d.SetVec2(U(prog, "uFade"), gfx.treeDist - 22, gfx.treeDist);
    d.SetInt(U(prog, "uLeaf"), 0);
    d.SetInt(U(prog, "uA2C"), p.a2c);
    d.BindTexture(0, nature.atlas);
    if (!shadow && p.a2c == 1) d.AlphaToCoverage(true);
    for (const Bucket& b : runs)
      nature.Draw(b.kind, b.variant, shadow && p.cascade == 1 ? 1 : b.lod, runBuf, b.first, b.count);
    if (!shadow && gfx.grass && grassBuf) {
      // Replaces the tree fade, so grass has to come after the buckets. It is drawn in the colour
      // pass only and casts no shadow.
      d.SetVec2(U(prog, "uFade"), 27, 37);
      for (int v = 0; v < 3; ++v) nature.Draw(6, v, 0, grassBuf, grassFirst[v], grassCount[v]);
    }
    // Switched off in every case, so that later draws do not inherit it.
    d.AlphaToCoverage(false);
  }
}

}  // namespace render
