#pragma once
// Shared state of one body build, for the head, face and race-feature parts (the body builder's own files only).
#include "render/people/Body.h"

namespace render {

// The head surface of a race and sex; h the body height, headBase where the head starts.
HeadShape HeadFor(const RaceDef& race, bool female, float h, float headBase);

struct BodyBuild {
  const RaceDef& race;
  bool female;
  float h;
  Mesher& m;
  HeadShape head;
  float Rh;  // head half-height
  Vec3 C;    // head centre
  float neckY, headBase, shoulderY;
  float Rn;  // neck radius

  // The head point at (theta, phi).
  Vec3 At(float theta, float phi) const { return head.Eval(theta, phi); }
  // The (theta, phi) of the head point at unit position (x, y).
  void Angles(float x, float y, float& theta, float& phi) const;
  Vec3 AtUnit(float x, float y) const;
  // The head point at unit position (x, y), pushed out by k Rh along the surface normal.
  Vec3 PushedUnit(float x, float y, float k) const;
  // An offset in units of Rh with x turned to the side.
  Vec3 Off(float side, float x, float y, float z) const { return {x * side * Rh, y * Rh, z * Rh}; }
  void Ellipsoid(Vec3 c, Vec3 ax, Vec3 ay, Vec3 az, int zone, int rings, int segs, float ao) const {
    m.Ellipsoid(c, ax, ay, az, zone, 4, rings, segs, ao);
  }
};

void BuildGills(BodyBuild& b);
// Head grid, eyes, brows, nose parts and ears.
void BuildHead(BodyBuild& b);
// Hair, horns and mandibles.
void BuildFeatures(BodyBuild& b);

}  // namespace render
