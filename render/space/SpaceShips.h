#pragma once
// Pieces of the ship pass shared with its tests.
#include <cstdint>
#include <string>

#include "core/Math.h"

namespace render::space {

// A ship label: "%s" (or "our ship") for the own ship, "%s  %.0f km" (or "contact") for others; at most 127 bytes,
// cut before a UTF-8 sequence that would not fit whole.
std::string ShipLabel(const std::string& name, bool own, double km);

// The accent colour of a standing: hostile below -1000, friendly above 1000, else neutral.
Vec3 StandingAccent(std::int32_t standing);
float EngineLevel(float speed);
float HullDamage(bool hullKnown, float hull);

// The style a mount's turret is drawn in, -1 when its weapon slot is reported empty.
int TurretStyle(int kind, int fitState, bool fitted);

// The turret's yaw and pitch toward a point given in the ship's model frame.
void TurretAim(Vec3 local, float facing, float* yaw, float* pitch);

}  // namespace render::space
