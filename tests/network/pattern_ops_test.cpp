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
  for (int32 len : {0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 200, 127 * 16, 127 * 16 + 5, 4100}) {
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

// A lone entry anywhere: new where the copy had none; cleared in the copy
// where the source has none (no entry new), among cleared entries too.
TEST(PatternOps, OneNewEntryAnywhereIsSeen) {
  for (int32 len : {5, 16, 40, 64, 100, 130}) {
    for (int32 at = 0; at < len; ++at) {
      std::vector<blogical> s(static_cast<std::size_t>(len), kByteTrue), d(s.size(), kByteTrue);
      d[static_cast<std::size_t>(at)] = 0;
      EXPECT_TRUE(pattern_ops::copy_detect_new(s.data(), d.data(), len)) << len << " at " << at;
      EXPECT_FALSE(pattern_ops::copy_detect_new(s.data(), d.data(), len));
      std::vector<blogical> none(s.size(), 0), one(s.size(), 0);
      one[static_cast<std::size_t>(at)] = kByteTrue;
      EXPECT_TRUE(pattern_ops::copy_detect_new(one.data(), none.data(), len)) << len << " at " << at;
      EXPECT_EQ(none, one) << len << " at " << at;
      std::vector<blogical> cleared(s.size(), 0);
      EXPECT_FALSE(pattern_ops::copy_detect_new(cleared.data(), one.data(), len)) << len << " at " << at;
      EXPECT_EQ(one, cleared) << len << " at " << at;
    }
  }
}

// The first set entry from every start, over columns with a lone entry at
// each place of the 128-, 64-, 32- and 8-entry blocks and their tails, and over random
// columns, unaligned; a start at or past the end gives the end.
TEST(PatternOps, NextSetFindsTheFirstEntryFromEveryStart) {
  auto reference = [](const blogical* p, int32 from, int32 len) {
    for (int32 k = from; k < len; ++k)
      if (p[k] != 0) return k;
    return len;
  };
  auto check_all_starts = [&](const std::vector<blogical>& col, int32 len, const char* what) {
    const blogical* p = col.data() + 1;  // one byte off alignment
    for (int32 from = 0; from <= len + 1; ++from)
      ASSERT_EQ(pattern_ops::next_set(p, from, len), reference(p, from, len)) << what << " len " << len << " from " << from;
  };
  const blogical kinds[] = {kByteTrue, 1, static_cast<blogical>(-128), 127};
  for (int32 len : {0, 1, 7, 8, 9, 31, 32, 33, 40, 64, 71, 100, 127, 128, 129, 160, 200, 257}) {
    std::vector<blogical> none(static_cast<std::size_t>(len) + 2, 0);
    check_all_starts(none, len, "none set");
    for (int32 at = 0; at < len; ++at) {
      std::vector<blogical> col(static_cast<std::size_t>(len) + 2, 0);
      col[static_cast<std::size_t>(at) + 1] = kinds[at % 4];
      // An entry just past the end is not seen.
      col[static_cast<std::size_t>(len) + 1] = kByteTrue;
      check_all_starts(col, len, "one set");
    }
  }
  unsigned seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fffu;
  };
  for (int trial = 0; trial < 50; ++trial) {
    const int32 len = static_cast<int32>(next() % 300);
    std::vector<blogical> col(static_cast<std::size_t>(len) + 2, 0);
    for (int32 k = 0; k < len; ++k)
      if (next() % 40 == 0) col[static_cast<std::size_t>(k) + 1] = kinds[next() % 4];
    check_all_starts(col, len, "random");
  }
}

}  // namespace
}  // namespace korva::test
