#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

struct Size {
  std::size_t bytes;
  bool huge_aligned;  // a block of its own at a huge-page boundary
};

// Blocks of every size come cleared and take writes over their whole extent;
// given back and obtained again they are cleared again. The middle sizes
// start at a huge-page boundary. (A block given back the wrong way, to free
// or to the system, fails in the sanitizer build.)
TEST(RtMemory, BlocksComeClearedAndGoBackAtEverySize) {
  for (const Size s : {Size{1, false}, Size{kHugePage / 4, false}, Size{kHugePage - 1, false}, Size{kHugePage, true},
                       Size{3 * kHugePage / 2 + 5, true}, Size{8 * kHugePage, true}, Size{8 * kHugePage + 1, false}}) {
    SCOPED_TRACE(s.bytes);
    for (int round = 0; round < 2; ++round) {
      RtArray<blogical> a;
      ASSERT_EQ(a.try_allocate(static_cast<int32>(s.bytes)), kAllocOk);
      const blogical* d = a.data();
      std::size_t nonzero = 0;
      for (std::size_t k = 0; k < s.bytes; ++k) nonzero += d[k] != 0;
      EXPECT_EQ(nonzero, 0u);
      if (s.huge_aligned) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % kHugePage, 0u);
      }
      a.fill(kByteTrue);
      EXPECT_EQ(a(static_cast<int32>(s.bytes)), kByteTrue);
      a.release();
    }
    // The other way of allocating, with an element wider than a byte.
    RtArray<f64> w;
    w.allocate(static_cast<int32>(s.bytes / sizeof(f64) + 1));
    EXPECT_EQ(w(static_cast<int32>(w.size())), 0.0);
    w.fill(1.5);
  }
}

// Small blocks (up to just below a huge page: the byte patterns of a
// thousand-node matrix) share regions and are handed out again by size
// class: blocks alive together never overlap, and a block handed out again
// comes cleared over the whole of its new size, also when that is larger
// than the size it was given back with (65 and 80, 129 and 160, 3900 and
// 4096, 1,000,000 and 1,040,000 bytes share a class).
TEST(RtMemory, SmallBlocksNeverOverlapAndComeClearedAgain) {
  const int32 sizes[] = {1, 8, 64, 65, 80, 81, 100, 128, 129, 4000, 4096, 70000, static_cast<int32>(kHugePage / 4 - 1),
                         1000000, static_cast<int32>(kHugePage - 1)};
  for (int round = 0; round < 2; ++round) {
    std::vector<RtArray<blogical>> live(std::size(sizes));
    for (std::size_t k = 0; k < live.size(); ++k) {
      ASSERT_EQ(live[k].try_allocate(sizes[k]), kAllocOk);
      live[k].fill(static_cast<blogical>(k + 1));
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
      std::size_t other = 0;
      for (int32 i = 1; i <= sizes[k]; ++i) other += live[k](i) != static_cast<blogical>(k + 1);
      EXPECT_EQ(other, 0u) << sizes[k];
    }
  }
  for (const auto& [given_back, asked] :
       {std::pair{65, 80}, std::pair{129, 160}, std::pair{3900, 4096}, std::pair{1000000, 1040000}}) {
    RtArray<blogical> a;
    ASSERT_EQ(a.try_allocate(given_back), kAllocOk);
    a.fill(kByteTrue);
    a.release();
    ASSERT_EQ(a.try_allocate(asked), kAllocOk);
    std::size_t nonzero = 0;
    for (int32 i = 1; i <= asked; ++i) nonzero += a(i) != 0;
    EXPECT_EQ(nonzero, 0u) << asked;
  }
}

}  // namespace
}  // namespace korva
