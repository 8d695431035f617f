// The interface's copies of the world's objects and space picture: taken again only when a table's serial moved,
// a change seen at the next call.
#include "net/WorldCache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "net/World.h"
#include "tests/net/WorldPayload.h"
#include "tests/support/CountingNew.h"

namespace {

using net::u32;

// Allocations made while `f` runs.
long Allocations(const std::function<void()>& f) {
  test::g_newCount = 0;
  test::g_countNew = true;
  f();
  test::g_countNew = false;
  return test::g_newCount.load();
}

struct Table {
  const char* what;
  std::function<std::size_t(net::WorldCache&)> rows;
  std::function<const void*(net::WorldCache&)> at;  // where the cache keeps the table
  std::function<void(net::World&, u32)> add;        // a new row of this id
};

const Table kTables[] = {
    {"objects", [](net::WorldCache& c) { return c.Objects().size(); },
     [](net::WorldCache& c) -> const void* { return &c.Objects(); },
     [](net::World& w, u32 id) { w.Record(115, wt::Obj(6, id, wt::Zeros(140))); }},
    {"space", [](net::WorldCache& c) { return c.Space().contacts.size(); },
     [](net::WorldCache& c) -> const void* { return &c.Space(); },
     [](net::World& w, u32 id) { w.Record(171, wt::OtherShip(id, 1)); }},
};

TEST(WorldCache, ATableIsCopiedAgainOnlyWhenItsSerialMovedAndAChangeIsSeenAtOnce) {
  for (std::size_t i = 0; i < 2; ++i) {
    const Table& t = kTables[i];
    const Table& other = kTables[1 - i];
    net::World world;
    net::WorldCache cache(world);
    EXPECT_EQ(t.rows(cache), 0u) << t.what;
    for (u32 id = 100; id < 300; ++id) t.add(world, id);
    EXPECT_EQ(t.rows(cache), 200u) << t.what << ": the rows are seen at the next call";
    const void* at = t.at(cache);
    EXPECT_EQ(Allocations([&] {
                for (int n = 0; n < 10; ++n) t.rows(cache);
              }),
              0)
        << t.what << ": nothing changed, nothing copied";
    world.Record(225, wt::One(1234));
    other.add(world, 900);
    EXPECT_EQ(Allocations([&] { t.rows(cache); }), 0) << t.what << ": a message that leaves the table alone";
    t.add(world, 300);
    EXPECT_GT(Allocations([&] { EXPECT_EQ(t.rows(cache), 201u) << t.what; }), 0) << t.what << ": copied again";
    EXPECT_EQ(t.at(cache), at) << t.what << ": one table, refreshed in place";
  }
}

}  // namespace
