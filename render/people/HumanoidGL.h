#pragma once
// The GPU side of procedural people: one body per race, sex and detail, built on first use and kept only on the
// device, the two body programs and the attachment parts fixed to joints ("people/attachments.txt").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/base/Model.h"
#include "render/people/Body.h"
#include "render/people/Palette.h"
#include "render/people/Pose.h"

namespace render {

struct HumanoidGL {
  struct Entry {
    std::uint32_t geo = 0;
    std::uint32_t vbo = 0;
    std::uint32_t ibo = 0;
    std::uint32_t count = 0;   // indices
    bool built = false;        // a failed or empty build is not retried
    std::vector<HVert> verts;  // as built; emptied after the upload
    std::vector<std::uint32_t> indices;
    Skeleton skel;
  };

  // One part fixed to a joint of matching bodies.
  struct Attach {
    std::int32_t race = -1;     // -1 any
    std::int32_t sex = -1;      // -1 any, 0 male, 1 female
    std::int32_t bone = 0;      // joint 0..19
    float x = 0, y = 0, z = 0;  // offset in the joint's frame
    float rot = 0;              // radians about the joint frame's y axis
    float scale = 1;
    std::uint32_t hide = 0;  // bit i hides palette zone i of the body
    std::unique_ptr<Model> model;
  };

  Entry bodies[10 * 2 * 2];  // (race * 2 + sex) * 2 + detail

  std::uint32_t colorProg = 0;   // 0: bodies are not drawn
  std::uint32_t shadowProg = 0;  // 0: no shadow pass

  int uMVP = -1, uModel = -1, uBones = -1, uPal = -1, uPat = -1, uHide = -1, uSkin = -1;
  int sMVP = -1, sBones = -1;

  std::vector<Attach> attachments;  // file order

  void SetPrograms(std::uint32_t color, std::uint32_t shadow);
  // The entry, built first if needed: race clamped to 0..9, any non-zero sex female, non-zero detail high.
  Entry& Get(int race, int sex, int detail);
  // The low-detail body's skeleton.
  const Skeleton& Skel(int race, int sex);
  // One person: the colour pass (colour program already current) or the shadow pass (low detail, its own
  // program). outSkins, when given, receives the 20 skin matrices.
  void Draw(int race, int sex, const PoseIn& pose, const Palette& pal, const Mat4& viewProj, const Mat4& model,
            bool depthOnly, Mat4* outSkins = nullptr, int detail = 0);
  // Attachments whose race and sex match (-1 matches any), in file order.
  std::vector<const Attach*> PartsFor(int race, int sex) const;
  // Reads the attachment list; models come from modelFolder + "/" + name with pictures from textureFolder.
  // Returns the number of parts loaded.
  int LoadAttachments(const std::string& file, const std::string& modelFolder, const std::string& textureFolder);

  // Loads one attachment model (path, texture folder, model to fill); render::LoadModel in the program.
  using ModelLoader = std::function<bool(const std::string&, const std::string&, Model&)>;
  // The attachment list from text in memory; path names the file in log lines. Returns the parts appended.
  int ReadAttachments(const std::string& text, const std::string& path, const std::string& modelFolder,
                      const std::string& textureFolder, const ModelLoader& load);
};

// The placement of an attachment: model x BoneWorld(joint) x T(offset) x Ry(rot) x S(scale).
Mat4 AttachMatrix(const HumanoidGL::Attach& a, const Skeleton& skel, const Mat4* skins, const Mat4& model);

}  // namespace render
