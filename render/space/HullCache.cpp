// The hull cache of the space view: one record per ship class, from its deck plan or procedural, with the stored
// hull model "hulls.txt" gives the class; the reader of "hulls.txt" and the drawing of a stored model.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/space/HullBuild.h"
#include "render/space/SpaceView.h"
#include "rhi/Device.h"

namespace render {

namespace hull {

// Stores a pair only after both numbers were read, so a class left without a model at the end is
// dropped: "3 12 5" maps 3 to 12 and nothing else. Entries already in the table stay unless the
// text names their class again.
void ReadHullTable(const char* text, std::size_t size, std::map<std::uint32_t, std::uint32_t>* table) {
  std::size_t i = 0;
  auto next = [&](std::uint32_t* out) {
    while (i < size && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // A minus sign is no digit, so a negative number ends the reading just as the end of the text
    // does.
    if (i >= size || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    std::uint64_t v = 0;
    for (; i < size && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
      // Tested after each digit, so v never comes near the 64-bit limit however long the number
      // is. 4294967295 is still accepted; 4294967296 ends the reading.
      if (v > 0xFFFFFFFFull) return false;  // not an unsigned 32-bit number
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
  };
  std::uint32_t cls = 0, model = 0;
  while (next(&cls) && next(&model)) (*table)[cls] = model;
}

}  // namespace hull

namespace {

// The hull as an OBJ text: "v" lines of the positions, then "f" lines numbered from 1.
void DumpObj(const std::string& path, const hull::B& b) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  for (std::size_t v = 0; v + 11 <= b.verts.size(); v += 11)
    std::fprintf(f, "v %f %f %f\n", b.verts[v], b.verts[v + 1], b.verts[v + 2]);
  // The builder counts vertices from 0 and OBJ from 1, hence the added 1 on each index.
  for (std::size_t t = 0; t + 3 <= b.indices.size(); t += 3)
    std::fprintf(f, "f %u %u %u\n", b.indices[t] + 1, b.indices[t + 1] + 1, b.indices[t + 2] + 1);
  std::fclose(f);
}

}  // namespace

// Builds a class's record on the first request and returns the stored one afterwards. A plan that
// cannot be used falls back to the procedural hull, and that outcome is cached too, so the plan is
// not tried again on the next call.
SpaceView::Mesh& SpaceView::ShipMesh(std::uint32_t shipClass) {
  auto found = hullCache.find(shipClass);
  if (found != hullCache.end()) return found->second;
  Mesh m;
  hull::B b;
  const std::uint32_t plan = hull::DeckPlanOf(shipClass);
  // Built as a string: a long data folder cannot be cut into another file's name.
  const std::string path = dataDir + "maps/map" + std::to_string(plan) + ".deck";
  hull::DeckHullOut out;
  if (plan != 0 && !dataDir.empty() && hull::GenDeckHull(b, path, shipClass, &out, &m.mounts)) {
    m.length = out.length;
    m.levelHeight = out.levelHeight;
    m.deck0 = out.deck0;
    m.tilesPerUnit = out.tilesPerUnit;
    core::Log("Ship class %u: hull built from deck plan map%u (%.1f long)", shipClass, plan, m.length);
  } else {
    // The procedural hull has to start from empty buffers, as Upload sends whatever they hold.
    b.verts.clear();
    b.indices.clear();
    m.levelHeight = 0;
    hull::GenShip(b, shipClass, &m.length, &m.mounts);
  }
  if (const char* dump = std::getenv("OVRN_HULL_DUMP"))
    DumpObj(std::string(dump) + "/hull_" + std::to_string(shipClass) + ".obj", b);
  hull::Upload(b, &m.geo, &m.vbo, &m.ibo, &m.indexCount);
  // A stored model replaces the drawing, not the record: length and mounts still come from the
  // generated hull, which has been uploaded as well.
  if (const Model* model = HullModel(shipClass)) {
    m.model = model;
    m.levelHeight = 1;
    const float dx = model->max[0] - model->min[0], dy = model->max[1] - model->min[1],
                dz = model->max[2] - model->min[2];
    const float e = std::max({dx, dy, dz, 0.01f});
    // The underside of the model once centred and scaled to the hull's length. Extents 2, 1, 4 and
    // length 100 give -0.5 * 1 * 100 / 4 = -12.5. DrawHull uses the same scale, including the 0.01
    // floor against division by zero, so the two must stay in step.
    m.deck0 = -0.5f * dy * m.length / e;
    core::Log("Ship class %u: original hull model %u", shipClass, classTable[shipClass]);
  }
  return hullCache.emplace(shipClass, std::move(m)).first->second;
}

// The returned pointer belongs to modelCache and is kept in the mesh record, so the cached model
// has to live as long as that record. Classes with the same model number share one model.
const Model* SpaceView::HullModel(std::uint32_t shipClass) {
  if (!classTableRead) {
    // Set before the file is opened, so a missing table is looked for only once.
    classTableRead = true;
    if (std::FILE* f = std::fopen((dataDir + "hulls.txt").c_str(), "rb")) {
      std::string text;
      char buf[4096];
      std::size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
      std::fclose(f);
      hull::ReadHullTable(text.data(), text.size(), &classTable);
    }
  }
  const auto entry = classTable.find(shipClass);
  if (entry == classTable.end() || hullProgram == 0) return nullptr;
  const std::uint32_t number = entry->second;
  const auto cached = modelCache.find(number);
  if (cached != modelCache.end()) return cached->second.get();
  auto model = std::make_unique<Model>();
  if (!LoadModel(dataDir + "models/" + std::to_string(number) + ".vlm", dataDir + "textures", *model) ||
      model->parts.empty())
    model.reset();
  // A failed load is stored as an empty pointer, which the lookup above returns as null without
  // touching the disk again.
  return modelCache.emplace(number, std::move(model)).first->second.get();
}

void SpaceView::DrawHull(const Mesh& mesh, const Mat4& viewProj, const Mat4& modelMatrix, float damage) {
  if (!mesh.model) return;
  const Model& model = *mesh.model;
  const float ex = model.max[0] - model.min[0], ey = model.max[1] - model.min[1], ez = model.max[2] - model.min[2];
  const float s = mesh.length / std::max({ex, ey, ez, 0.01f});
  const float c[3] = {(model.min[0] + model.max[0]) / 2, (model.min[1] + model.max[1]) / 2,
                      (model.min[2] + model.max[2]) / 2};
  // p -> (s (c.x - p.x), s (p.y - c.y), s (c.z - p.z)): centred, scaled and turned half a turn about y.
  Mat4 part;
  // Negating both x and z is a half turn rather than a mirror image, so the triangles keep their
  // winding. The centre of the model's bounds lands on the origin: for p = c each of the three
  // terms is zero.
  part.m[0] = -s;
  part.m[5] = s;
  part.m[10] = -s;
  part.m[12] = s * c[0];
  part.m[13] = -s * c[1];
  part.m[14] = s * c[2];
  part.m[15] = 1;
  const Mat4 world = modelMatrix * part;
  const Mat4 mvp = viewProj * world;
  rhi::Device& d = *rhi::g;
  d.SetMat4(U(hullProgram, "uMVP"), mvp.m, 1);
  d.SetMat4(U(hullProgram, "uModel"), world.m, 1);
  d.SetInt(U(hullProgram, "uTex"), 0);
  d.SetFloat(U(hullProgram, "uDamage"), damage);
  const int hasTex = U(hullProgram, "uHasTex"), diffuse = U(hullProgram, "uDiffuse"), emis = U(hullProgram, "uEmis");
  for (const SubMesh& p : model.parts) {
    d.BindTexture(0, p.tex);
    d.SetInt(hasTex, p.tex != 0 ? 1 : 0);
    d.SetVec4(diffuse, p.rgba, 1);
    d.SetVec3(emis, p.emissive, 1);
    d.BindGeometry(p.geo);
    d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(p.count), 0);
  }
}

}  // namespace render
