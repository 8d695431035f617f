// The session thread moves the own character: turbolift calls and rides, ladder climbs, walk
// orders planned on the walk grid, and one walking step per pass.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/Log.h"
#include "nav/Maps.h"
#include "nav/Route.h"
#include "nav/Smooth.h"
#include "net/Session.h"

namespace net {

namespace {

using namespace std::chrono_literals;

constexpr u32 kDeckMaps = 400;  // ladders work here, and walks plan on the target's deck
constexpr u32 kFlatMaps = 500;  // maps from here up take the target height at once
constexpr double kSpeed = 180;  // walking speed, hundredths of a tile per second
constexpr int kRouteNodes = 20000;
constexpr long long kLeaveCar = 41;    // a walk this far from the ridden car leaves it
constexpr long long kCallWithin = 60;  // a waiting car this close is called
constexpr long long kRearm = 71;       // ... after having been this far from every car
constexpr long long kCarReach = 601;   // a lift target with no waiting car this close is dropped
constexpr int kCarLevel = 49;          // height difference of a car on the own deck

// Truncates toward zero, kept inside int.
int Trunc(double v) {
  if (!(v > INT_MIN)) return INT_MIN;
  if (v >= INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}
int Round(double v) { return Trunc(std::round(v)); }

long long Manhattan(long long ax, long long az, long long bx, long long bz) {
  return std::llabs(ax - bx) + std::llabs(az - bz);
}

}  // namespace

void Session::Loop::Settle() {
  x = Trunc(fx);
  z = Trunc(fz);
}

void Session::Order(int x, int height, int z, int mode, bool toCar) {
  walkMode = mode;
  walkX = x;
  walkY = height;
  walkZ = z;
  walkPathFind = true;
  walkToCar = toCar;  // before the flag, so no other order inherits it
  walkPending = true;
}

void Session::Lifts(Conn& conn, Loop& loop, Clock::Time t, double dt) {
  world.StepLifts(static_cast<float>(dt));
  std::vector<World::LiftCar> cars = world.Lifts();
  u32 ride = world.OwnRide();
  const World::LiftCar* car = nullptr;
  if (ride != 0)
    for (const World::LiftCar& c : cars)
      if (c.id == ride) car = &c;

  if (ride != loop.prevRide) {
    if (ride != 0) {
      core::Log("Turbolift: %s %u", "in car", ride);
    } else {
      core::Log("Turbolift: %s %u", "out of car", loop.prevRide);
      loop.carExit = t;
    }
    loop.lastReport = t - 9s;
    loop.prevRide = ride;
  }

  loop.riding = car != nullptr;
  if (car) {
    loop.x = car->x;
    loop.z = car->z;
    loop.height = Round(car->shown);
    if (!car->moving && carMoving) {
      loop.lastReport = t - 9s;  // report where the car stopped
      carMoving = false;
    } else {
      carMoving = car->moving;
      if (t - loop.lastReport > 500ms && (car->moving || t - loop.carExit > 500ms)) loop.lastReport = t - 9s;
    }
    if (car->moving) {
      walkPending = false;  // no walking off a moving car; a lift target waits for the stop
    } else {
      if (walkPending) {
        if (Manhattan(walkX, walkZ, car->x, car->z) >= kLeaveCar) {
          conn.Send(BuildFrame(132, {ride, 0, 0}));
          world.SetOwnRide(0);  // the walk stays pending and is planned in this pass
          loop.riding = false;
        } else {
          walkPending = false;
        }
      }
      int target = liftTarget.exchange(-1);
      if (target >= 0)
        conn.Send(BuildFrame(139, {113, ride, static_cast<u32>(liftX.load()), static_cast<u32>(liftZ.load()),
                                   static_cast<u32>(target), 0, 0, 0}));
    }
    ShowPosition(loop);
    loop.walking = false;
  } else {
    carMoving = false;
    const World::LiftCar* near = nullptr;
    long long d = 0;
    for (const World::LiftCar& c : cars) {
      long long up = static_cast<long long>(c.target) - loop.height;
      if (c.moving || up < -kCarLevel || up > kCarLevel) continue;
      long long dist = Manhattan(c.x, c.z, loop.x, loop.z);
      if (!near || dist < d) {
        near = &c;
        d = dist;
      }
    }
    if (liftTarget != -1 && (!near || d >= kCarReach)) liftTarget = -1;
    bool called = false;
    if (near && d <= kCallWithin && !loop.walking && t - loop.carExit > 2500ms) {
      if (t - loop.lastCall > 1500ms && (loop.armed || liftTarget != -1)) {
        conn.Send(BuildFrame(132, {near->id, 1, 0}));
        loop.lastCall = t;
        loop.armed = false;
        called = true;
      }
    } else if (near && d > kCallWithin && liftTarget != -1 && !loop.walking && !walkPending) {
      Order(near->x, loop.height, near->z, 0, true);
    }
    if (!called && (!near || d >= kRearm)) loop.armed = true;
  }
  ownCar = ride;
}

void Session::Ladder(Conn& conn, Loop& loop, Clock::Time t) {
  int step = ladder.exchange(0);
  if (step == 0 || loop.Map() < kDeckMaps || ownCar != 0) return;
  long long deck = (static_cast<long long>(loop.height) + 50) / 100 + step;
  if (deck < 0 || deck > INT_MAX / 100) return;
  if (loop.walking) {
    loop.Settle();
    loop.legs.clear();
    loop.nextLeg = 0;
  }
  loop.height = static_cast<int>(deck * 100);
  conn.Send(BuildFrame(113, {static_cast<u32>(loop.x), static_cast<u32>(loop.z), static_cast<u32>(loop.height), 6,
                             loop.Planet(), ++loop.seq}));
  ShowPosition(loop);
  core::Log("Ladder: climbing %s to deck %d at %d,%d", step > 0 ? "up" : "down", static_cast<int>(deck), loop.x,
            loop.z);
  loop.lastReport = t - 1s;
  loop.walking = false;
}

void Session::TakeWalk(Conn& conn, Loop& loop, Clock::Time t) {
  // While riding, the lift step decides about walk orders; one that came after it waits.
  if (loop.riding || !walkPending.exchange(false)) return;
  int tx = walkX, th = walkY, tz = walkZ;
  nav::Spot start =
      loop.walking ? nav::Spot{loop.fx, loop.fz} : nav::Spot{static_cast<float>(loop.x), static_cast<float>(loop.z)};
  nav::Spot target{static_cast<float>(tx), static_cast<float>(tz)};
  int goalX = tx, goalZ = tz;
  const u32 map = loop.Map();
  std::vector<nav::Spot> legs;
  std::shared_ptr<const nav::Grid> grid = nav::Maps::Of(map);
  if (!grid) {
    legs.push_back(target);  // no walk grid: straight to the target
  } else {
    int level = 0;
    if (grid->deck) level = static_cast<int>(std::max((static_cast<long long>(th) + 50) / 100, 0LL));
    if (walkPathFind) {
      u8 code = grid->At(level, nav::CellOf(start.x), nav::CellOf(start.z));
      bool allow = code == 4 || code == 6 || walkToCar;
      nav::Pt reached;
      std::vector<nav::Pt> cells = nav::RouteTo(*grid, level, start, target, kRouteNodes, &reached, allow);
      if (cells.empty()) {
        core::Log("Walk: no way from %.0f,%.0f to %d,%d (deck %d of map %u)", start.x, start.z, tx, tz, level, map);
        return;
      }
      if (!(reached == nav::CellOf(target))) {
        goalX = reached.x * 100;
        goalZ = reached.z * 100;
      }
      legs = nav::Smooth(*grid, level, start, cells, nav::Spot{static_cast<float>(goalX), static_cast<float>(goalZ)});
      core::Log("Walk: %d,%d to %d,%d on deck %d of map %u: %zu tiles, %zu legs", Trunc(start.x), Trunc(start.z), goalX,
                goalZ, level, map, cells.size(), legs.size());
    } else {
      nav::Spot p = nav::ClipLine(*grid, level, start, target);
      if (std::fabs(p.x - start.x) + std::fabs(p.z - start.z) < 5) return;
      legs.push_back(p);
      goalX = Round(p.x);
      goalZ = Round(p.z);
    }
  }
  if (!loop.walking) {
    loop.fx = static_cast<float>(loop.x);
    loop.fz = static_cast<float>(loop.z);
    loop.fh = static_cast<float>(loop.height);
  }
  if (map >= kFlatMaps) loop.fh = static_cast<float>(th);
  u32 mode = static_cast<u32>(walkMode.load());
  conn.Send(BuildFrame(
      113, {static_cast<u32>(goalX), static_cast<u32>(goalZ), static_cast<u32>(th), mode, loop.Planet(), ++loop.seq}));
  core::Log("WALK to %u,%u mode %u", static_cast<unsigned>(goalX), static_cast<unsigned>(goalZ),
            static_cast<unsigned>(mode));
  loop.lastReport = t - 1s;
  loop.walking = true;
  loop.legs = std::move(legs);
  loop.nextLeg = 0;
  loop.targetX = goalX;
  loop.targetZ = goalZ;
  loop.targetH = th;
}

void Session::WalkStep(Loop& loop, Clock::Time t, double dt) {
  const double step = dt * kSpeed;
  double remaining = 0;
  double px = loop.fx, pz = loop.fz;
  for (std::size_t i = loop.nextLeg; i < loop.legs.size(); ++i) {
    remaining += std::hypot(loop.legs[i].x - px, loop.legs[i].z - pz);
    px = loop.legs[i].x;
    pz = loop.legs[i].z;
  }
  double left = step;
  while (left > 0 && loop.nextLeg < loop.legs.size()) {
    const nav::Spot& leg = loop.legs[loop.nextLeg];
    double d = std::hypot(leg.x - loop.fx, leg.z - loop.fz);
    if (left < d) {
      loop.fx = static_cast<float>(loop.fx + (leg.x - loop.fx) * (left / d));
      loop.fz = static_cast<float>(loop.fz + (leg.z - loop.fz) * (left / d));
      break;
    }
    left -= d;
    loop.fx = leg.x;
    loop.fz = leg.z;
    ++loop.nextLeg;
  }
  if (loop.nextLeg < loop.legs.size()) {
    if (remaining > 0)
      loop.fh = static_cast<float>(loop.fh + (loop.targetH - loop.fh) * (std::min(remaining, step) / remaining));
  } else {
    loop.fx = static_cast<float>(loop.targetX);
    loop.fz = static_cast<float>(loop.targetZ);
    loop.fh = static_cast<float>(loop.targetH);
    loop.lastReport = t - 1s;
    loop.walking = false;
  }
  loop.Settle();
  loop.height = Trunc(loop.fh);
  ShowPosition(loop);
}

}  // namespace net
