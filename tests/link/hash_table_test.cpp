// The hash table of the channel pools and the record output writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/hash_table.hpp"

namespace korva::test {
namespace {

// Values computed apart from the program (64-bit wrapping arithmetic).
TEST(HashTable, HashValues) {
  struct Case {
    std::uint64_t x, h;
  };
  // The last key has only its top bit set. Hash takes it as unsigned, although as a signed key it
  // would be negative and Insert would refuse it.
  const Case cases[] = {{1, 0x130f353e031ba7ULL},
                        {2, 0x261e6a78eb9298ULL},
                        {12345, 0x9717d05420006073ULL},
                        {1ULL << 63, 0x3f891445abcc8000ULL}};
  for (const Case& c : cases) EXPECT_EQ(HashTable::Hash(c.x), c.h) << c.x;
}

TEST(HashTable, SixteenthKeyDoublesTheCapacity) {
  HashTable t;
  // The table hands back the stored pointers, so the vector gets its full size first and its
  // elements never move.
  std::vector<int> v(40);
  EXPECT_EQ(t.capacity(), 16);
  // The starting 32 slots do not follow the load factor, which would give 16 / 0.75 = 21. After
  // growth the rule holds: 32 / 0.75 = 42.
  EXPECT_EQ(t.slot_count(), 32);
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(t.Insert(&v[i], 1000 + 7 * i));
  EXPECT_EQ(t.capacity(), 16);
  EXPECT_EQ(t.slot_count(), 32);
  ASSERT_TRUE(t.Insert(&v[15], 1000 + 7 * 15));
  EXPECT_EQ(t.capacity(), 32);
  EXPECT_EQ(t.slot_count(), 42);
  EXPECT_EQ(t.count(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(t.ValueAt(i), &v[i]) << i;
    EXPECT_EQ(t.Find(1000 + 7 * i), &v[i]) << i;
  }
  EXPECT_EQ(t.ValueAt(16), nullptr);
  EXPECT_EQ(t.ValueAt(-1), nullptr);
  EXPECT_EQ(t.Find(999), nullptr);
}

TEST(HashTable, RefusedInsertsChangeNothing) {
  HashTable t;
  int a = 0, b = 0;
  ASSERT_TRUE(t.Insert(&a, 5));
  // Keys must be positive, a duplicate keeps the first value, and a null value is refused because
  // null is how Find reports a missing key.
  EXPECT_FALSE(t.Insert(&b, 0));
  EXPECT_FALSE(t.Insert(&b, -3));
  EXPECT_FALSE(t.Insert(&b, 5));
  EXPECT_FALSE(t.Insert(nullptr, 6));
  EXPECT_EQ(t.count(), 1);
  EXPECT_EQ(t.Find(5), &a);
  EXPECT_EQ(t.Find(0), nullptr);
  EXPECT_EQ(t.Find(6), nullptr);
}

TEST(HashTable, ManyKeysAndReserve) {
  HashTable t;
  t.Reserve(100);
  EXPECT_EQ(t.capacity(), 128);
  EXPECT_EQ(t.slot_count(), 170);  // 128 / 0.75 truncated
  std::vector<int> v(3000);
  // Keys at the ends of the range and a dense run of small ones.
  const std::int64_t big = INT64_MAX;
  ASSERT_TRUE(t.Insert(&v[0], big));
  for (int i = 1; i < 3000; ++i) ASSERT_TRUE(t.Insert(&v[i], i)) << i;
  EXPECT_EQ(t.count(), 3000);
  // Capacity doubles from 128 until it exceeds the count: 2048 is too small for 3000 keys, 4096 is
  // enough.
  EXPECT_EQ(t.capacity(), 4096);
  EXPECT_EQ(t.Find(big), &v[0]);
  for (int i = 1; i < 3000; ++i) ASSERT_EQ(t.Find(i), &v[i]) << i;
  // ValueAt follows the order of insertion, not of keys, so the largest key stays at index 0
  // through every growth.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(t.ValueAt(i), &v[i]) << i;
  EXPECT_EQ(t.Find(3000), nullptr);
  EXPECT_EQ(t.Find(big - 1), nullptr);
}

TEST(HashTable, OtherLoadFactor) {
  HashTable t(0.5);
  t.Reserve(16);
  // Reserving 16 gives 32, in line with the sixteenth key doubling the table; the slots are 32 /
  // 0.5 = 64.
  EXPECT_EQ(t.capacity(), 32);
  EXPECT_EQ(t.slot_count(), 64);
  // A factor above 1 would give fewer slots than keys, so the default replaces it.
  HashTable bad(1.5);
  EXPECT_EQ(bad.max_load_factor(), 0.75);
}

}  // namespace
}  // namespace korva::test
