// The byte-pattern helpers of the matrix rebuild against an entry-by-entry
// reference, over lengths that cover the block loops and their tails and
// with non-zero bytes of every kind (not only the stored true value).
#include <gtest/gtest.h>

#include <vector>

#include "network/sparse_lu.hpp"

namespace korva::test {
namespace {

TEST(PatternOps, CountAndCopyAgreeWithEntryByEntry) {
  const blogical values[] = {0, kByteTrue, 1, static_cast<blogical>(-128), 0, 0, 127, 0};
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fffu;
  };
  for (int32 len : {0, 1, 7, 15, 16, 17, 31, 64, 100, 127 * 16, 127 * 16 + 5, 4100}) {
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<blogical> src(static_cast<std::size_t>(len) + 1), dst(src.size());
      for (auto& b : src) b = values[next() % 8];
      for (auto& b : dst) b = trial == 0 ? src[&b - dst.data()] : values[next() % 8];
      // An offset of one byte: the helpers work on unaligned column segments.
      const blogical* s = src.data() + 1;
      blogical* d = dst.data() + 1;
      int32 want = 0;
      bool fresh = false;
      for (int32 i = 0; i < len; ++i) {
        want += s[i] != 0 ? 1 : 0;
        if (s[i] != 0 && d[i] == 0) fresh = true;
      }
      EXPECT_EQ(pattern_ops::count_set(s, len), want) << len;
      EXPECT_EQ(pattern_ops::copy_detect_new(s, d, len), fresh) << len << " trial " << trial;
      for (int32 i = 0; i < len; ++i) ASSERT_EQ(d[i], s[i]) << len << " at " << i;
    }
  }
}

TEST(PatternOps, OneNewEntryAnywhereIsSeen) {
  for (int32 len : {5, 16, 40}) {
    for (int32 at = 0; at < len; ++at) {
      std::vector<blogical> s(static_cast<std::size_t>(len), kByteTrue), d(s.size(), kByteTrue);
      d[static_cast<std::size_t>(at)] = 0;
      EXPECT_TRUE(pattern_ops::copy_detect_new(s.data(), d.data(), len)) << len << " at " << at;
      EXPECT_FALSE(pattern_ops::copy_detect_new(s.data(), d.data(), len));
    }
  }
}

}  // namespace
}  // namespace korva::test
