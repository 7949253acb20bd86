#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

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
  for (const Size s : {Size{1, false}, Size{kHugePage / 4 - 1, false}, Size{kHugePage / 4, true},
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

}  // namespace
}  // namespace korva
