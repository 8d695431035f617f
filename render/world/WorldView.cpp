/*
 * Turns pointer, wheel and movement input into camera state and projects world points to pixels.
 * Input and Move change the orbit or first-person fields, while ScreenOf reads the matrix kept in
 * lastVP, so its answer matches that frame and not input applied since. EaseShake drains the two
 * shake levels that ShakeOffset turns into an eye offset on decks.
 */
#include "render/world/WorldView.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace render {

bool ScreenLabel::Place(const Mat4& vp, const Vec3& p, const Vec3& eye, float width, float height) {
  const float* m = vp.m;
  const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Written as a negation so that NaN is rejected too; the return comes before any field is
  // written.
  if (!(cw > 0.1f)) return false;
  x = width * (cx / cw * 0.5f + 0.5f);
  y = height * (1 - (cy / cw * 0.5f + 0.5f));
  const float dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
  distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  return true;
}

WorldView::WorldView() = default;
WorldView::~WorldView() = default;

Loadout WorldView::DefaultGear() {
  Loadout g;
  g.garb = 1;
  g.independent = false;
  g.rank = 0;
  g.large = g.medium = g.small = -1;
  g.belt = true;
  g.backpack = false;
  g.shield = false;
  g.shieldOn = false;
  g.civ = 0;
  g.makerLarge = g.makerMedium = g.makerSmall = -1;
  g.fromInventory = true;
  return g;
}

void WorldView::Input(float dx, float dy, float wheel) {
  // First person counts only with a deck or ground map loaded; otherwise the orbit controls stay
  // active.
  const bool fp = firstPerson && (deckMode || !heights.empty());
  const float s = fp ? fpSpeed : camSpeed;
  dx *= invertTurn ? -s : s;
  dy *= invertTilt ? -s : s;
  if (fp) {
    yaw += dx * -0.005f;
    fpPitch = std::clamp(fpPitch + dy * -0.004f, -1.2f, 1.2f);
    return;
  }
  yaw += dx * -0.006f;
  tilt = std::clamp(tilt + dy * 0.004f, 0.08f, 1.5f);
  if (wheel != 0) {
    // At zoomSpeed 1 one wheel step gives k = 0.1, so distance 10 becomes 9 or 11; larger wheel
    // values count as 3.
    const float k = std::min(std::fabs(wheel), 3.0f) * zoomSpeed * 0.1f;
    distance = std::clamp(distance * (wheel > 0 ? 1 - k : 1 + k), 2.0f, 120.0f);
  }
}

void WorldView::Move(float forward, float right, float step) {
  if (forward == 0 && right == 0) return;
  followOwn = false;
  // Scaling by distance makes panning faster when zoomed out: step 0.1 at distance 10 moves 0.9
  // tiles.
  const float k = step * distance * 0.9f;
  const float s = std::sin(yaw), c = std::cos(yaw);
  focus.x += -forward * k * s + right * k * c;
  focus.z += -forward * k * c - right * k * s;
}

bool WorldView::ScreenOf(const net::DrawObject& obj, float lift, float width, float height, float* outX, float* outY) {
  const float x = obj.x / 100, z = obj.z / 100;
  // With a ground map loaded, the drawn surface replaces the object's own height.
  const float ground = heights.empty() ? obj.height / 100 : MeshHeight(x, z);
  const float y = ground + lift;
  const float* m = lastVP.m;
  const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(cw >= 0.1f)) return false;
  *outX = width * (cx / cw * 0.5f + 0.5f);
  *outY = height * (0.5f - cy / cw * 0.5f);
  return true;
}

void WorldView::EaseShake(double dt) {
  // The cap limits one call to a drop of 0.09, so a long frame cannot wipe out a shake at once.
  const float step = 0.9f * static_cast<float>(std::clamp(dt, 0.0, 0.1));
  hitShake = std::max(0.0f, hitShake - step);
  shake = std::max(0.0f, shake - step);
}

Vec3 WorldView::ShakeOffset(double t) const {
  const float k = std::max(hitShake, shake);
  if (!deckMode || !(k > 0)) return {};
  // Squaring fades weak shakes faster: k = 1 gives 0.35, k = 0.5 only 0.0875.
  const float a = k * k * 0.35f, s = static_cast<float>(t);
  return {a * std::sin(61 * s), 0.7f * a * std::sin(73 * s + 1), a * std::sin(53 * s + 2)};
}

}  // namespace render
