#pragma once
// The interface's shared copies of the world's objects and space picture. UI thread only: a call copies a table
// again only when its serial moved, so a steady frame copies neither. A returned reference stays the same object;
// its contents change at a call that finds a change, so no one keeps iterators or element pointers across calls.
#include <vector>

#include "net/World.h"
#include "net/WorldTypes.h"

namespace net {

class WorldCache {
 public:
  explicit WorldCache(const World& world) : world_(world) {}
  WorldCache(const WorldCache&) = delete;
  WorldCache& operator=(const WorldCache&) = delete;

  const std::vector<DrawObject>& Objects() {
    world_.Objects(objects_, objectsSeen_);
    return objects_;
  }
  const SpaceInfo& Space() {
    world_.Space(space_, spaceSeen_);
    return space_;
  }

 private:
  const World& world_;
  std::vector<DrawObject> objects_;
  u64 objectsSeen_ = 0;
  SpaceInfo space_;
  u64 spaceSeen_ = 0;
};

}  // namespace net
