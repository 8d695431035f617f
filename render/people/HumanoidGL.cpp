// The procedural body cache: bodies built on first use and uploaded once, one draw per person and pass, and the
// attachment list.
#include "render/people/HumanoidGL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/Log.h"
#include "render/base/Shader.h"
#include "rhi/Device.h"

namespace render {

namespace {

// Must equal the first dimension of HumanoidGL::bodies, since ClampRace is what keeps the index
// computed in Get inside that array.
constexpr int kRaceCount = 10;

int ClampRace(int race) { return std::clamp(race, 0, kRaceCount - 1); }

// Sex is compared exactly, so a caller has to pass 0 or 1. Draw normalises it first; PartsFor
// passes its arguments on as they are.
bool Matches(const HumanoidGL::Attach& a, int race, int sex) {
  return (a.race == -1 || a.race == race) && (a.sex == -1 || a.sex == sex);
}

// A finite number filling the whole token.
bool Number(const std::string& token, float& out) {
  const char* s = token.c_str();
  char* end = nullptr;
  const float v = std::strtof(s, &end);
  // Rejects a token with no digits, trailing text such as "1.5x", and inf, nan or an overflowing
  // number. out is left untouched on failure.
  if (end == s || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// A plain file name: no folder parts, no drive, no way up.
bool PlainName(const std::string& name) {
  // The name is appended to the model folder, so anything that could lead out of it is refused.
  // ".." is refused anywhere, even in "a..b".
  return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

// Zone names are matched exactly and unknown ones are ignored. Naming zones 0 and 2 gives 1 | 4 =
// 5.
std::uint32_t HideBits(const std::string& list) {
  std::uint32_t bits = 0;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string name = list.substr(start, comma - start);
    for (int z = 0; z < kZones; ++z)
      if (name == kZoneNames[z]) bits |= 1u << z;
    start = comma + 1;
  }
  return bits;
}

}  // namespace

// Looks the uniform locations up once per program. Passing 0 leaves the old locations in place,
// which is harmless because Draw tests the program ids before using them.
void HumanoidGL::SetPrograms(std::uint32_t color, std::uint32_t shadow) {
  colorProg = color;
  shadowProg = shadow;
  if (color) {
    uMVP = U(color, "uMVP");
    uModel = U(color, "uModel");
    uBones = U(color, "uBones");
    uPal = U(color, "uPal");
    uPat = U(color, "uPat");
    uSkin = U(color, "uSkin");
    uHide = U(color, "uHide");
  }
  if (shadow) {
    sMVP = U(shadow, "uMVP");
    sBones = U(shadow, "uBones");
  }
}

HumanoidGL::Entry& HumanoidGL::Get(int race, int sex, int detail) {
  race = ClampRace(race);
  const int s = sex ? 1 : 0, d = detail ? 1 : 0;
  // Race 3, female, low detail lands on (3 * 2 + 1) * 2 + 0 = 14; the highest index is (9 * 2 + 1)
  // * 2 + 1 = 39.
  Entry& e = bodies[(race * 2 + s) * 2 + d];
  if (e.built) return e;
  // Set before the work, so an entry first requested while rhi::g is null keeps its skeleton but
  // is never uploaded later, and Draw skips it.
  e.built = true;
  const RaceDef& row = Race(race);
  BodyMesh body = BuildBody(row, s, d);
  e.verts = std::move(body.verts);
  e.indices = std::move(body.indices);
  e.skel = body.skeleton;
  if (rhi::g && !e.verts.empty() && !e.indices.empty()) {
    e.vbo = rhi::g->CreateBuffer(e.verts.size() * sizeof(HVert), e.verts.data(), rhi::Usage::Static);
    e.ibo = rhi::g->CreateBuffer(e.indices.size() * sizeof(std::uint32_t), e.indices.data(), rhi::Usage::Static);
    // The last number of each row is a byte offset into HVert: position, normal, the four floats
    // from region to bone1, weight, tint. Reordering HVert means changing this table too.
    const rhi::Attrib attribs[5] = {{0, 3, 0, 0}, {1, 3, 0, 12}, {2, 4, 0, 24}, {3, 1, 0, 40}, {4, 1, 0, 44}};
    const rhi::Slot slot{static_cast<int>(sizeof(HVert)), 0};
    e.geo = rhi::g->CreateGeometry(attribs, 5, &slot, 1);
    rhi::g->GeometryBuffer(e.geo, 0, e.vbo, 0);
    rhi::g->GeometryIndex(e.geo, e.ibo);
    e.count = static_cast<std::uint32_t>(e.indices.size());
  }
  core::Log("People 0.40: built %s %s %s detail (%d verts, %d tris)", row.name, s ? "female" : "male",
            d ? "high" : "low", static_cast<int>(e.verts.size()), static_cast<int>(e.indices.size() / 3));
  // Swapping with a temporary releases the memory, which clear() would keep. The log line above
  // reads the sizes, so it has to come first.
  std::vector<HVert>().swap(e.verts);
  std::vector<std::uint32_t>().swap(e.indices);
  return e;
}

// The reference stays valid as long as this object, because bodies is a fixed array. The first
// call for a body builds and uploads it.
const Skeleton& HumanoidGL::Skel(int race, int sex) { return Get(race, sex, 0).skel; }

void HumanoidGL::Draw(int race, int sex, const PoseIn& pose, const Palette& pal, const Mat4& viewProj,
                      const Mat4& model, bool depthOnly, Mat4* outSkins, int detail) {
  // A missing colour program stops the shadow pass as well, and outSkins is then left unwritten.
  if (!colorProg || !rhi::g) return;
  race = ClampRace(race);
  const int s = sex ? 1 : 0;
  const Entry& e = Get(race, s, depthOnly ? 0 : detail);
  const RaceDef& row = Race(race);
  Mat4 skins[kJoints];
  ComputeSkin(e.skel, row, pose, skins);
  // Copied before the later early returns, so the caller gets the matrices even when there is no
  // shadow program or no geometry.
  if (outSkins) std::copy(skins, skins + kJoints, outSkins);
  const Mat4 mvp = viewProj * model;
  std::uint32_t hide = 0;
  // Several parts may each hide zones; their masks are merged.
  for (const Attach& a : attachments)
    if (Matches(a, race, s)) hide |= a.hide;

  if (depthOnly) {
    if (!shadowProg) return;
    // This program stays current on return, while the colour branch binds none, so the caller must
    // make the colour program current before its colour draws.
    rhi::g->UseProgram(shadowProg);
    rhi::g->SetMat4(sMVP, mvp.m, 1);
    rhi::g->SetMat4(sBones, skins[0].m, kJoints);
  } else {
    rhi::g->SetMat4(uMVP, mvp.m, 1);
    rhi::g->SetMat4(uModel, model.m, 1);
    rhi::g->SetMat4(uBones, skins[0].m, kJoints);
    rhi::g->SetVec3(uPal, pal.c[0], kZones);
    // The pattern number travels as a float because it shares one vec4 with its scale, its
    // strength and the body height.
    const float pat[4] = {static_cast<float>(row.pattern), row.patternScale, row.patternStrength, e.skel.height};
    rhi::g->SetVec4(uPat, pat, 1);
    rhi::g->SetVec2(uSkin, row.glowStrength, row.sheen);
    rhi::g->SetInt(uHide, static_cast<int>(hide));
  }
  if (!e.geo || !e.count) return;
  rhi::g->BindGeometry(e.geo);
  rhi::g->DrawIndexed(rhi::Topology::Triangles, static_cast<int>(e.count), 0);
}

// The pointers refer into attachments, so appending more parts can invalidate them.
std::vector<const HumanoidGL::Attach*> HumanoidGL::PartsFor(int race, int sex) const {
  std::vector<const Attach*> out;
  for (const Attach& a : attachments)
    if (Matches(a, race, sex)) out.push_back(&a);
  return out;
}

int HumanoidGL::LoadAttachments(const std::string& file, const std::string& modelFolder,
                                const std::string& textureFolder) {
  // Binary mode may leave '\r' at line ends; the parser treats it as white space. A file that
  // cannot be opened returns 0 without a log line.
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadAttachments(text, file, modelFolder, textureFolder, LoadModel);
}

// Appends to the list without clearing it, so reading the same text twice doubles the parts. A bad
// line is logged and skipped, and the rest still loads.
int HumanoidGL::ReadAttachments(const std::string& text, const std::string& path, const std::string& modelFolder,
                                const std::string& textureFolder, const ModelLoader& load) {
  int count = 0, lineNo = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    const std::size_t first = line.find_first_not_of(" \t\r\v\f");
    if (first == std::string::npos || line[first] == '#') continue;

    std::istringstream fields(line);
    std::string key, sexText, bone, name, num[5], hideList;
    fields >> key >> sexText >> bone >> name >> num[0] >> num[1] >> num[2] >> num[3] >> num[4];
    float v[5] = {};
    // A failed extraction leaves the later strings empty, so a filled fifth number proves that all
    // nine required fields were present.
    bool ok = !num[4].empty();
    for (int i = 0; ok && i < 5; ++i) ok = Number(num[i], v[i]);
    if (!ok) {
      core::Log("People: attachments.txt line %d unreadable", lineNo);
      continue;
    }
    // Optional, and read up to the next white space, so the zone list must not contain spaces.
    fields >> hideList;

    Attach a;
    if (key == "*") {
      a.race = -1;
    } else {
      a.race = RaceFromKey(key.c_str());
      if (a.race < 0) {
        core::Log("People: attachments.txt line %d: unknown race %s", lineNo, key.c_str());
        continue;
      }
    }
    // Anything other than "m" or "f" means both sexes.
    a.sex = sexText == "m" ? 0 : (sexText == "f" ? 1 : -1);
    a.bone = -1;
    for (int j = 0; j < kJoints; ++j)
      if (bone == kJointNames[j]) a.bone = j;
    if (a.bone < 0) {
      core::Log("People: attachments.txt line %d: unknown bone %s", lineNo, bone.c_str());
      continue;
    }
    a.x = v[0];
    a.y = v[1];
    a.z = v[2];
    // The file gives degrees: 90 becomes about 1.5708.
    a.rot = v[3] * 3.1415927f / 180.0f;
    a.scale = v[4];
    a.hide = HideBits(hideList);
    a.model = std::make_unique<Model>();
    // The name is checked before the loader sees a path. On any failure the half-filled part, with
    // its model, is dropped with the local variable.
    if (!PlainName(name) || !load || !load(modelFolder + "/" + name, textureFolder, *a.model)) {
      core::Log("People: attachment %s failed to load", name.c_str());
      continue;
    }
    attachments.push_back(std::move(a));
    ++count;
  }
  core::Log("People 0.40: %d attachment part(s) from %s", count, path.c_str());
  return count;
}

Mat4 AttachMatrix(const HumanoidGL::Attach& a, const Skeleton& skel, const Mat4* skins, const Mat4& model) {
  const float c = std::cos(a.rot), s = std::sin(a.rot), k = a.scale;
  // T(x, y, z) x Ry(rot) x S(scale) in one matrix.
  const Mat4 local{{c * k, 0, -s * k, 0, 0, k, 0, 0, s * k, 0, c * k, 0, a.x, a.y, a.z, 1}};
  // Applied right to left: the part is scaled, turned and offset in the joint's frame, then
  // carried by the posed joint and the person's placement. skins must come from the same skeleton,
  // as Draw's outSkins does.
  return model * BoneWorld(skel, skins, a.bone) * local;
}

}  // namespace render
