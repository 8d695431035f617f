// The world view's stored bodies, sheets and classic person drawing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "render/base/Texture.h"
#include "render/people/ClassicPeople.h"
#include "render/world/WorldView.h"
#include "rhi/Device.h"

namespace render {

namespace {

// Copies the whole file into out. When the open fails, out keeps its earlier content, so the
// caller has to test the result before parsing. An empty file counts as success and gives an empty
// string.
bool ReadAll(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

// The local helper of DrawPerson: one body with its sheets, frames a and b blended by t (identity matrices for the
// first-person view model).
void DrawBody(std::uint32_t prog, const classic::Part& p, bool identity, std::vector<float>& skin) {
  rhi::Device& d = *rhi::g;
  const StoredBody& b = *p.body;
  const std::size_t n = std::size_t{b.boneCount} * 16;
  // The vector belongs to the caller and is resized for each body, so its storage is reused from
  // one part to the next.
  skin.resize(n);
  if (identity) {
    // Within each group of 16 floats, the positions 0, 5, 10 and 15 are the diagonal of a 4x4
    // matrix, so each bone gets an identity matrix.
    for (std::size_t i = 0; i < n; ++i) skin[i] = (i % 16) % 5 == 0 ? 1.0f : 0.0f;
  } else {
    // Matrices are stored frame after frame, n floats each. With 20 bones n is 320, so frame 3
    // starts at float 960. No range check is made here: the frame numbers must already have gone
    // through classic::Clamp for this same body.
    const float* A = b.bones.data() + n * static_cast<std::size_t>(p.frames.a);
    const float* B = b.bones.data() + n * static_cast<std::size_t>(p.frames.b);
    // The blend runs element by element over the matrices, so t = 0 gives frame a exactly.
    for (std::size_t i = 0; i < n; ++i) skin[i] = A[i] + (B[i] - A[i]) * p.frames.t;
  }
  d.SetVec3(U(prog, "uPal"), &p.pal[0][0], 7);
  if (b.boneCount > 0) d.SetMat4(U(prog, "uBones"), skin.data(), static_cast<int>(b.boneCount));
  d.SetFloat(U(prog, "uPuff"), p.puff);
  d.SetInt(U(prog, "uZoneMask"), p.zoneMask);
  // The shader arrays filled below have eight entries. SortLayers already limits the main body,
  // and this limit holds for a part with any number of layers.
  const std::size_t layers = std::min<std::size_t>(p.layers.size(), 8);
  d.SetInt(U(prog, "uLayN"), static_cast<int>(layers));
  float colours[8][3] = {};
  static const char* const kSlots[8] = {"uLay[0]", "uLay[1]", "uLay[2]", "uLay[3]",
                                        "uLay[4]", "uLay[5]", "uLay[6]", "uLay[7]"};
  for (std::size_t i = 0; i < 8; ++i) {
    const int unit = 8 + static_cast<int>(i);
    // The loop runs over the eight slots even when fewer are used. Binding 0 to the rest keeps a
    // sheet of the previously drawn body from staying on units 8 to 15.
    d.BindTexture(unit, i < layers ? p.layers[i].tex : 0);
    d.SetInt(U(prog, kSlots[i]), unit);
    if (i < layers) {
      colours[i][0] = p.layers[i].r;
      colours[i][1] = p.layers[i].g;
      colours[i][2] = p.layers[i].b;
    }
  }
  d.SetVec3(U(prog, "uLayC"), &colours[0][0], 8);
  d.BindGeometry(b.geo);
  d.DrawIndexed(rhi::Topology::Triangles, static_cast<int>(b.indexCount), 0);
}

}  // namespace

// Loads a body once and serves later calls from the bodies table. The pointer refers to the
// table's own entry, and a plan keeps it in its parts until they are drawn, so entries must not be
// removed in between.
const WorldView::SkBody* WorldView::Body(const std::string& name) {
  const auto found = bodies.find(name);
  // An entry whose geo is still zero marks an earlier failure, which is answered with null and
  // without touching the disk again.
  if (found != bodies.end()) return found->second.geo ? &found->second : nullptr;
  SkBody& body = bodies[name];  // entered first: a failure is remembered
  std::string bytes;
  SkbData data;
  const SkbResult r = ReadAll(dataRoot + "people/" + name + ".skb", &bytes)
                          ? ReadSkb(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), data)
                          : SkbResult::Refused;
  // Just the Refused result is logged; any other result that is not Ok ends in null silently on
  // the next line.
  if (r == SkbResult::Refused) core::Log("People: no body %s", name.c_str());
  if (r != SkbResult::Ok || !rhi::g) return nullptr;
  rhi::Device& d = *rhi::g;
  body.vbo = d.CreateBuffer(data.vertices.size() * sizeof(float), data.vertices.data(), rhi::Usage::Static);
  body.ibo = d.CreateBuffer(data.indices.size() * sizeof(std::uint32_t), data.indices.data(), rhi::Usage::Static);
  // The vertex is tightly packed floats, 3 + 3 + 1 + 4 + 4 + 2 = 17 of them. The byte offsets
  // follow as running sums: 0, 12, 24, 28, 44, 60, with the last field ending at byte 68. A change
  // to the layout must be made in the data that ReadSkb gives as well.
  const rhi::Attrib attribs[6] = {{0, 3, 0, 0},  {1, 3, 0, 12}, {2, 1, 0, 24},
                                  {3, 4, 0, 28}, {4, 4, 0, 44}, {5, 2, 0, 60}};
  const rhi::Slot slot{static_cast<int>(kSkbVertex), 0};
  body.geo = d.CreateGeometry(attribs, 6, &slot, 1);
  d.GeometryBuffer(body.geo, 0, body.vbo, 0);
  d.GeometryIndex(body.geo, body.ibo);
  body.indexCount = data.indexCount;
  body.boneCount = data.boneCount;
  body.frameCount = data.frameCount;
  body.bones = std::move(data.bones);
  core::Log("People: %s, %u triangles", name.c_str(), data.indexCount / 3);
  return body.geo ? &body : nullptr;
}

// Keeps whatever the load returned, 0 included, so a missing sheet is not looked for again on each
// frame. MakePlan takes 0 as "no sheet" and leaves the layer out.
WorldView::u32 WorldView::PeopleTex(const std::string& file) {
  const auto found = wornTex.find(file);
  if (found != wornTex.end()) return found->second;
  const u32 tex = rhi::g ? LoadTexture(dataRoot + "people/" + file, false) : 0;
  wornTex[file] = tex;
  return tex;
}

// Refreshes the cached facts about the person, gathers them into a classic::Input, lets MakePlan
// choose bodies and sheets through Body and PeopleTex, and then draws the parts in plan order.
void WorldView::DrawPerson(const net::DrawObject& o, int mode, float speed, float phase, double time, const Mat4& model,
                           const Mat4& viewProj) {
  if (!rhi::g) return;
  rhi::Device& d = *rhi::g;
  if (!wornLoaded) {
    // Set before the files are read, so an absent table is tried once and not again for each
    // person.
    wornLoaded = true;
    std::string text;
    if (ReadAll(dataRoot + "people/layers.txt", &text)) classic::ReadLayers(text, peopleLayers);
    if (ReadAll(dataRoot + "people/held.txt", &text)) classic::ReadHeld(text, peopleHeld);
  }
  // The value -2 means the variable has not been read yet. Limiting the result to -1 or more keeps
  // a setting such as -2 from bringing that state back; -1 keeps the full set of sheets, and 3
  // keeps the first three.
  if (peoplePlay == -2) {
    const char* e = std::getenv("OVPLAY");
    peoplePlay = e ? std::max(std::atoi(e), -1) : -1;
  }
  if (peopleDebug < 0) peopleDebug = std::getenv("OVPDBG") ? 1 : 0;

  Worn& entry = worn[o.id];
  // Asks again after more than a second, or when the clock has gone backwards. With a last query
  // at 10.0, a draw at 10.5 reuses the answer and one at 11.2 asks anew. The initial -9 makes a
  // first draw at time 0 ask at once.
  if (time < entry.lastQuery || time > entry.lastQuery + 1) {
    entry.lastQuery = time;
    entry.slots.clear();
    // The slots are cleared first because the callback may be unset or may fail. Race and variant
    // can then still hold old values, which MakePlan ignores while valid is false.
    entry.valid = personFn && personFn(o.id, &entry.race, &entry.variant, &entry.slots);
  }

  classic::Input in;
  in.id = o.id;
  in.bodyType = o.model;
  in.own = o.own;
  in.mode = mode;
  in.speed = speed;
  in.phase = phase;
  in.time = time;
  in.onDeck = deckMode;
  in.person = &entry;
  in.lookValid = lookFn && lookFn(o.id, in.colour, in.type);
  if (const auto a = actions.find(o.id); a != actions.end()) {
    in.action = a->second.kind;
    // A finished action may still be in the table; FrameOf compares the elapsed time with the
    // length of its kind and falls back to the ordinary pose.
    in.actionElapsed = time - a->second.start;
  }
  in.zoneDebug = std::getenv("OVZDBG") != nullptr;
  in.play = peoplePlay;
  const classic::Tables tables{&peopleLayers, &peopleHeld};
  const classic::Loaders load{[this](const std::string& n) { return Body(n); },
                              [this](const std::string& f) { return PeopleTex(f); }};
  // The plan is a member used for one person after another. MakePlan resets it first, so no parts
  // carry over.
  classic::Plan& plan = personPlan;
  if (!classic::MakePlan(in, tables, load, plan)) return;

  if (peopleDebug == 1 && !peopleSaid[o.id]) {
    peopleSaid[o.id] = true;
    core::Log("PDBG id %u type %u race %s body %s skin %d layers %zu mask %d face %d", o.id, o.model, plan.race.c_str(),
              plan.bodyFile.c_str(), plan.baseSheet, plan.sheets, plan.zoneMask, entry.valid ? entry.variant : 0);
    std::string wornText;
    if (entry.valid)
      for (const net::InvSlot& s : entry.slots) {
        // The longest text is 1 + 11 + 1 + 10 + 1 + 8 = 32 characters plus the terminator, which
        // fits.
        char b[48];
        std::snprintf(b, sizeof b, " %d:%u/%08x", static_cast<int>(s.slot), s.item, s.w8);
        wornText += b;
      }
    core::Log("PDBG   look %d col %08x %08x %08x %08x %08x ty %u %u %u %u %u worn%s", in.lookValid ? 1 : 0,
              in.colour[0], in.colour[1], in.colour[2], in.colour[3], in.colour[4], in.type[0], in.type[1], in.type[2],
              in.type[3], in.type[4], wornText.c_str());
  }

  const std::uint32_t prog = progRegularPeople;
  const Mat4 mvp = viewProj * model;
  // The matrices are the same for the whole person, so they are set once before the parts;
  // DrawBody sets what differs from part to part.
  d.SetMat4(U(prog, "uMVP"), mvp.m, 1);
  d.SetMat4(U(prog, "uModel"), model.m, 1);
  for (const classic::Part& p : plan.parts) DrawBody(prog, p, mode == 99, peopleSkin);
}

}  // namespace render
