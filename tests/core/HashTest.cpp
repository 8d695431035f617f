/*
 * Compares core::Mix32 bit for bit with known results, from 0, which maps to itself, up to the
 * largest 32-bit value, and makes the compiler evaluate one of them too.
 */
#include "core/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Mix32, GivesTheLowbias32Values) {
  // Worked out independently of the code (arbitrary-precision arithmetic, reduced modulo 2^32).
  const struct {
    std::uint32_t in, out;
  } kCases[] = {{0, 0},
                {1, 0x688990c0},
                {2, 0xd1132181},
                {31, 0x42023635},
                {977, 0x3253f6c1},
                {0xdeadbeef, 0xe628c683},
                {0xffffffff, 0x6768824a}};
  for (const auto& c : kCases) EXPECT_EQ(core::Mix32(c.in), c.out) << c.in;
  static_assert(core::Mix32(1) == 0x688990c0u, "usable in constant expressions");
}

}  // namespace
