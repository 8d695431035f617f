// The frame's objects: the own map and deck level, own smoothing, buildings for the walk grids,
// other walkers along planned routes, gliding, facing and walk cycles, camera follow and beams.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/Log.h"
#include "nav/Maps.h"
#include "nav/Route.h"
#include "nav/Smooth.h"
#include "render/world/WorldView.h"

namespace render {

namespace {

constexpr float kPi = 3.14159265358979f;

bool IsLiftCar(std::uint32_t model) { return model >= 9001 && model <= 9007; }

bool CanOpen(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// Seconds on a clock that does not jump with the time of day. The smoothing, beam and action times
// compare with each other only because they all come from here.
double WorldView::Steady() const {
  if (steadyClock) return steadyClock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Several map ids share one set of files. Ids 200 to 259 repeat every 21, so 221 becomes 200 and
// 259 becomes 217, while 275 becomes 265.
WorldView::u32 WorldView::FoldMap(u32 id) {
  if (id >= 200 && id <= 259) return 200 + (id - 200) % 21;
  if (id >= 260 && id <= 269) return id;
  if (id >= 270 && id <= 279) return id - 10;
  if (id >= 280 && id <= 299) return 301;
  if (id == 304) return 264;
  return id;
}

// Called for the own object in each frame, so it must be cheap when nothing changed: id 0, the
// current map and the last map that failed all return before any file is touched. A .deck file is
// preferred to an .hmap, and if neither loads the current scene stays.
void WorldView::EnsureMap(u32 id) {
  const u32 n = FoldMap(id);
  if (n == 0 || n == mapId || n == missingMap || dataRoot.empty()) return;
  char path[512];
  std::snprintf(path, sizeof path, "%smaps/map%u.deck", dataRoot.c_str(), n);
  if (CanOpen(path) && LoadDeck(path, n)) return;
  std::snprintf(path, sizeof path, "%smaps/map%u.hmap", dataRoot.c_str(), n);
  if (CanOpen(path) && LoadMap(path)) return;
  if (n != missingMap) core::Log("Map %u: no data/maps/map%u.deck or .hmap - keeping the current scene", n, n);
  missingMap = n;
}

// Fills the shared scratch list frameIds and sorts it, because EraseAbsent searches it by halves.
// Call it with the right withOwn just before erasing.
void WorldView::FrameIds(bool withOwn) {
  frameIds.clear();
  for (const net::DrawObject& o : objects)
    if (withOwn || !o.own) frameIds.push_back(o.id);
  std::sort(frameIds.begin(), frameIds.end());
}

// Drops the entries whose id is not in frameIds, which must be filled and sorted first; going on
// from the iterator that erase returns keeps the loop valid.
template <typename M>
void WorldView::EraseAbsent(M& m) const {
  for (auto it = m.begin(); it != m.end();) {
    if (std::binary_search(frameIds.begin(), frameIds.end(), it->first))
      ++it;
    else
      it = m.erase(it);
  }
}

// Takes one frame's objects with positions in hundredths of a tile. The order matters: the own map
// and level are settled first, then shown positions replace the reported ones in objects, then
// facing is derived from those shown positions, and camera and beams use the result.
void WorldView::SetObjects(const std::vector<net::DrawObject>& list, float x, float y, float z) {
  objects = list;  // assigned over the last frame's copy: its storage is reused
  ownTile[0] = x / 100;
  ownTile[1] = z / 100;
  ownRise = 0;
  if (deckMode) {
    // f is the signed distance to the nearest whole level: a height of 210 gives 0.1 and a rise of
    // 0.25, and 290 gives -0.1 and -0.25. Differences under 0.004 count as standing on the level.
    const float t = y / 100, f = t - std::floor(t + 0.5f);
    if (std::fabs(f) > 0.004f) ownRise = 2.5f * f;
  }

  const double nowS = Steady();
  const std::int64_t now = std::llround(nowS * 1000);
  // Exponent for the own smoothing. The first call has no previous time and uses a 16 ms frame, 11
  // * 0.016 = 0.176; the 0.1 s cap limits the step after a stall.
  const float k = smT ? -11 * std::min(static_cast<float>(now - smT) / 1000, 0.1f) : -0.176f;
  smT = now;

  float ownX = x, ownZ = z;
  for (net::DrawObject& o : objects) {
    if (!o.own) continue;
    // Rounds the height to the nearest level: 149 gives 1 and 150 gives 2.
    const int L = static_cast<int>(std::floor((y + 50) / 100));
    if (o.map != 0) EnsureMap(o.map);
    deckLevel = static_cast<int>(o.deck);
    // The own height overrules the reported deck when they disagree. The result is written back
    // into o.deck because the smoothing test below compares it, and deckSaid keeps the message
    // from repeating in each frame.
    if (deckMode && deckCount > 0 && L >= 0 && L < deckCount && L != static_cast<int>(o.deck)) {
      if (L != deckSaid)
        core::Log("Deck level follows own position: %d -> %d (y=%.0f)", static_cast<int>(o.deck), L, y);
      deckSaid = L;
      deckLevel = L;
      o.deck = static_cast<u32>(L);
    }
    // Smooth only within one map and level and over at most 5 tiles; a longer way is a jump and is
    // shown at once, or the own person would slide across the map.
    if (smInit && static_cast<int>(o.map) == smMap && std::fabs(x - smX) + std::fabs(z - smZ) <= 500 &&
        static_cast<int>(o.deck) == smLvl) {
      // Frame-rate independent approach: a 16 ms frame covers about 16 percent of the remaining
      // way.
      const float a = 1 - std::exp(k);
      smX += (x - smX) * a;
      smZ += (z - smZ) * a;
      if (std::fabs(x - smX) + std::fabs(z - smZ) < 1) {
        smX = x;
        smZ = z;
      }
    } else {
      smX = x;
      smZ = z;
      smInit = true;
    }
    smMap = static_cast<int>(o.map);
    smLvl = static_cast<int>(o.deck);
    o.x = smX;
    o.z = smZ;
    o.height = y;
    ownX = smX;
    ownZ = smZ;
  }

  const float dt = lastTick ? std::min(static_cast<float>(now - lastTick) / 1000, 0.25f) : 0.016f;
  lastTick = now;
  // At 2.6 per second a door needs about 0.4 s to open, and a single frame moves it by 0.26 at
  // most.
  animStep = 2.6f * std::min(dt, 0.1f);
  // Counts up before any use, because seen == 0 marks a walker just created.
  ++pwFrame;

  if (!deckMode && mapId > 0) {
    // Handed over before the routes are planned below, so that new orders in this frame already
    // meet the current buildings. floor rather than a cast keeps negative positions in the right
    // tile.
    std::vector<nav::Maps::Building> list;
    for (const net::DrawObject& o : objects)
      if (o.kind == 6 && o.model >= 414 && o.map == mapId)
        list.push_back({static_cast<int>(o.model), static_cast<int>(std::floor(o.x / 100)),
                        static_cast<int>(std::floor(o.z / 100)), static_cast<int>(o.walkTime)});
    nav::Maps::SetBuildings(mapId, std::move(list));
  }

  // Frees walkers unseen for over 600 frames. Nothing else depends on it, since a walker who
  // misses even one frame starts afresh below.
  for (auto it = pw.begin(); it != pw.end();) {
    if (it->second.seen + 600 < pwFrame)
      it = pw.erase(it);
    else
      ++it;
  }

  if (!pwLogSet) {
    pwLogSet = true;
    pwLog = now;
  }
  // The counters are running totals and are not reset between messages.
  if (pwN[0] != 0 && now - pwLog > 30000) {
    pwLog = now;
    core::Log(
        "OTHERS: %u walk orders, %u walked round the walls, %u put there (no way), %u put on their spot (over 50 "
        "tiles off)",
        pwN[0], pwN[1], pwN[2], pwN[3]);
  }

  // Shown positions are updated in place; entries of objects that left are dropped afterwards.
  std::size_t others = 0;
  for (net::DrawObject& o : objects) {
    if (o.own) continue;
    ++others;
    // Walkers with orders follow a route planned here instead of gliding to their reported
    // position.
    if (o.kind == 5 && o.hasWalk && !IsLiftCar(o.model)) {
      PWalk& w = pw[o.id];
      // A new, returning or map-changing walker starts at the reported spot. Its current order is
      // noted as already handled, so only a later serial sets it walking.
      if (w.seen == 0 || w.seen + 1 < pwFrame || w.map != o.map) {
        w.route.clear();
        w.next = 0;
        w.x = o.x;
        w.z = o.z;
        w.level = static_cast<int>(o.deck);
        w.order = o.walkSerial;
        w.map = o.map;
      } else if (o.walkSerial != w.order) {
        w.order = o.walkSerial;
        w.route.clear();
        w.next = 0;
        ++pwN[0];
        const nav::Spot target{static_cast<float>(o.destX), static_cast<float>(o.destZ)};
        const std::shared_ptr<const nav::Grid> grid = nav::Maps::Of(o.map);
        // Without a walk grid the walker goes straight to the target.
        if (!grid) {
          w.route.push_back(target);
        } else {
          int from = 0, to = 0;
          if (grid->deck) {
            from = w.level;
            // Destination height to nearest level: 340 gives 3 and 350 gives 4. A height outside 0
            // to 10000 keeps the present level.
            to = o.destHeight >= 0 && o.destHeight <= 10000 ? (o.destHeight + 50) / 100 : from;
          }
          nav::Pt reached;
          const nav::Spot start{w.x, w.z};
          const std::vector<nav::Pt> path = nav::RouteTo(*grid, from, start, target, 4000, &reached, false);
          if (path.empty()) {
            w.x = target.x;
            w.z = target.z;
            w.level = to;
            ++pwN[2];
          } else {
            ++pwN[1];
            nav::Spot end = target;
            // The search may end in another cell than the target's; the walk then ends at that
            // cell, where cell 12 is position 1200.
            if (!(reached == nav::CellOf(target)))
              end = {static_cast<float>(reached.x) * 100, static_cast<float>(reached.z) * 100};
            w.route = nav::Smooth(*grid, from, start, path, end);
          }
        }
      }
      if (std::hypot(w.x - o.x, w.z - o.z) > 5000) {
        w.x = o.x;
        w.z = o.z;
        w.level = static_cast<int>(o.deck);
        w.route.clear();
        w.next = 0;
        ++pwN[3];
      }
      // Hundredths of a tile per second, so the usual pace is 1.8 tiles.
      const float speed = o.model == 11111 ? 360.0f : o.model == 11114 ? 270.0f : 180.0f;
      float budget = speed * std::min(dt, 0.1f);
      // Spends the frame's distance along the route, passing several points if it reaches that
      // far. A point at distance 0 takes the first branch, so the division below never meets zero.
      while (budget > 0 && w.next < w.route.size()) {
        const nav::Spot p = w.route[w.next];
        const float d = std::hypot(p.x - w.x, p.z - w.z);
        if (budget >= d) {
          w.x = p.x;
          w.z = p.z;
          budget -= d;
          ++w.next;
        } else {
          w.x += (p.x - w.x) / d * budget;
          w.z += (p.z - w.z) / d * budget;
          break;
        }
      }
      if (w.next >= w.route.size()) {
        w.route.clear();
        w.next = 0;
      }
      w.seen = pwFrame;
      shownMap[o.id] = o.map;
      o.x = w.x;
      o.z = w.z;
      o.deck = static_cast<u32>(w.level);
      // Kept up to date for walkers too, so one that loses its order glides on from where it was
      // seen.
      shownPos[o.id] = {w.x, w.z};
      continue;
    }
    Flat n{o.x, o.z};
    const auto [s, fresh] = shownPos.try_emplace(o.id, n);
    const auto m = shownMap.find(o.id);
    // Glide only for an object already shown on the same map and within 40 tiles; anything else
    // appears at its reported place.
    if (!fresh && m != shownMap.end() && m->second == o.map &&
        std::fabs(s->second.x - o.x) + std::fabs(s->second.z - o.z) <= 4000) {
      const float a = 1 - std::exp(-9 * dt);
      const float nx = s->second.x + (o.x - s->second.x) * a, nz = s->second.z + (o.z - s->second.z) * a;
      n.x = std::fabs(o.x - nx) < 1 ? o.x : nx;
      n.z = std::fabs(o.z - nz) < 1 ? o.z : nz;
    }
    s->second = n;
    shownMap[o.id] = o.map;
    o.x = n.x;
    o.z = n.z;
  }
  // The maps hold every id of this frame; when they hold more, some objects left: forget them (the map of a
  // shown position goes with it).
  if (shownPos.size() != others || shownMap.size() != others) {
    FrameIds(false);
    EraseAbsent(shownPos);
    EraseAbsent(shownMap);
  }

  // Facing and walk cycle.
  for (const net::DrawObject& o : objects) {
    const auto [it, fresh] = faces.try_emplace(o.id);
    Face f = it->second;
    if (fresh || !f.valid) {
      f.refX = o.x;
      f.refZ = o.z;
    }
    const float dx = o.x - f.refX, dz = o.z - f.refZ;
    // The reference point moves only after a tenth of a tile. Jitter therefore turns nobody, while
    // slow movement still adds up until it counts.
    if (dx * dx + dz * dz > 100) {
      // Yaw 0 looks along +z. The difference is brought within half a turn so that the body takes
      // the short way: from 3.0 to -3.0 it turns by 0.28, not by -6.
      float diff = std::atan2(dx, dz) - f.yaw;
      while (diff > kPi) diff -= 2 * kPi;
      while (diff < -kPi) diff += 2 * kPi;
      f.yaw += diff * (1 - std::exp(-14 * dt));
      f.amount = 1;
      f.refX = o.x;
      f.refZ = o.z;
    } else {
      // The walk fades out within a third of a second after the last step.
      f.amount = std::max(0.0f, f.amount - 3 * dt);
    }
    f.phase += 9 * dt * f.amount;
    f.valid = true;
    it->second = f;
  }
  if (faces.size() != objects.size()) {
    FrameIds(true);
    EraseAbsent(faces);
  }

  ownPos = {ownX / 100, y / 100, ownZ / 100};
  ownBob = 0;
  for (const net::DrawObject& o : objects)
    if (o.own)
      if (const auto it = faces.find(o.id); it != faces.end())
        ownBob = 0.045f * it->second.amount * std::fabs(std::sin(it->second.phase));

  if (followOwn) {
    focus = ownPos;
    // While an object is followed the camera keeps the own height; once that object leaves, the
    // view returns to the own person for good.
    if (followId != 0) {
      const auto it =
          std::find_if(objects.begin(), objects.end(), [&](const net::DrawObject& o) { return o.id == followId; });
      if (it != objects.end())
        focus = {it->x / 100, y / 100, it->z / 100};
      else
        followId = 0;
    }
  }

  // Transporter beams.
  const double t = nowS;
  const int keyMap = static_cast<int>(mapId), keyLevel = deckMode ? deckLevel : 0;
  if (keyMap != beamMap || keyLevel != beamLevel) {
    // A change of map beams the own person in. The first scene does not, nor does a mere change of
    // level on a deck.
    if (beamMap != -1 && !(keyMap == beamMap && deckMode)) {
      beams.push_back({ownPos.x, ownPos.z, t, true});
      for (const net::DrawObject& o : objects)
        if (o.own) beamTimes[o.id] = t;
      ++beamCount;
    }
    beamMap = keyMap;
    beamLevel = keyLevel;
    // Forgetting everyone and staying quiet for 1.5 s lets the people of the new place appear
    // without a beam apiece.
    present.clear();
    beamQuiet = t + 1.5;
  }
  // People who come or go next to a fixture of type 493 get no beam.
  auto byLift = [&](float px, float pz) {
    if (!deckMode) return false;
    for (const DeckFixture& f : deckFixtures)
      if (f.type == 493 && std::fabs(f.x - px) + std::fabs(f.z - pz) < 2.2f) return true;
    return false;
  };
  std::size_t people = 0;
  for (const net::DrawObject& o : objects) {
    if (o.kind != 5 || o.own) continue;
    if (deckMode && (o.map != mapId || static_cast<int>(o.deck) != deckLevel)) continue;
    ++people;
    const Flat p{o.x / 100, o.z / 100};
    const auto [it, fresh] = present.try_emplace(o.id, p);
    // The last position is kept because a departure beam must stand where the person was, after
    // the object itself has gone.
    it->second = p;
    if (fresh && t > beamQuiet && !byLift(p.x, p.z)) {
      beams.push_back({p.x, p.z, t, true});
      // DrawObjects holds back the body for the first 1.1 s after this time.
      beamTimes[o.id] = t;
      ++beamCount;
    }
  }
  if (present.size() != people) {
    frameIds.clear();
    // This filter must match that of the loop above, or people still here would be taken for
    // departed.
    for (const net::DrawObject& o : objects)
      if (o.kind == 5 && !o.own && (!deckMode || (o.map == mapId && static_cast<int>(o.deck) == deckLevel)))
        frameIds.push_back(o.id);
    std::sort(frameIds.begin(), frameIds.end());
    for (auto it = present.begin(); it != present.end();) {
      if (std::binary_search(frameIds.begin(), frameIds.end(), it->first)) {
        ++it;
        continue;
      }
      if (t > beamQuiet && !byLift(it->second.x, it->second.z)) {
        beams.push_back({it->second.x, it->second.z, t, false});
        ++beamCount;
      }
      it = present.erase(it);
    }
  }
  // beams drop out after 2.5 s; beamTimes lasts longer than the time the body is held back.
  beams.erase(std::remove_if(beams.begin(), beams.end(), [&](const Beam& b) { return b.start < t - 2.5; }),
              beams.end());
  for (auto it = beamTimes.begin(); it != beamTimes.end();) {
    if (it->second < t - 3.0)
      it = beamTimes.erase(it);
    else
      ++it;
  }
  beamCount = std::min(beamCount, 3);
}

}  // namespace render
