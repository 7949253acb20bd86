#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "storage/rt_array.hpp"
#include "storage/written_pages.hpp"

namespace korva {
namespace {

constexpr std::size_t kPage = WrittenPages::kPage;
// Blocks from 32 MB on always come as fresh pages of the system; a smaller
// block may reuse memory that an earlier test gave back.
constexpr std::size_t kFresh = std::size_t{32} << 20;

// Index of the first element of a[] on the page that holds address
// (page start of a) + p pages.
template <typename T>
std::size_t first_on_page(const T* a, std::size_t p) {
  const auto at = reinterpret_cast<std::uintptr_t>(a);
  const std::uintptr_t page = at - at % kPage + p * kPage;
  return page <= at ? 0 : (page - at + sizeof(T) - 1) / sizeof(T);
}

template <typename T>
std::vector<std::pair<std::size_t, std::size_t>> runs_of(const WrittenPages& w, const T* a, std::size_t n) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  w.for_each_run(a, n, [&](std::size_t k0, std::size_t k1) { runs.emplace_back(k0, k1); });
  return runs;
}

// Every run lies within [0, n), in increasing order, without overlap; every
// element written (indices in `written`) lies in a run. Returns the number of
// elements in the runs.
std::size_t check_runs(const std::vector<std::pair<std::size_t, std::size_t>>& runs, std::size_t n,
                       const std::vector<std::size_t>& written) {
  std::size_t covered = 0, last = 0;
  for (const auto& [k0, k1] : runs) {
    EXPECT_LE(last, k0);
    EXPECT_LT(k0, k1);
    EXPECT_LE(k1, n);
    last = k1;
    covered += k1 - k0;
  }
  for (std::size_t k : written) {
    bool in = false;
    for (const auto& [k0, k1] : runs) in = in || (k0 <= k && k < k1);
    EXPECT_TRUE(in) << "element " << k << " outside every run";
  }
  return covered;
}

// Written elements, as page numbers from the array's first page and an
// offset within the page (0 = the first element on it, -1 = the last element
// of the page before).
struct Case {
  const char* name;
  std::vector<std::pair<std::size_t, int>> at;
};

class WrittenPagesTable : public ::testing::TestWithParam<Case> {};

TEST_P(WrittenPagesTable, RunsHoldEveryWrittenElementAndSkipPagesNeverWritten) {
  constexpr std::size_t n = 2 * kFresh / sizeof(f64);
  RtArray<f64> a;
  a.allocate_cleared(static_cast<int32>(n));
  f64* d = a.data();
  std::size_t pages_written = 0;
  std::vector<std::size_t> written;
  f64 want = 0.0;  // small integers: the sum is exact in any order
  for (const auto& [page, off] : GetParam().at) {
    const std::size_t first = first_on_page(d, page);
    const std::size_t idx = off < 0 ? first - 1 : first + static_cast<std::size_t>(off);
    d[idx] = 1.0 + static_cast<f64>(idx % 1000);
    want += d[idx];
    written.push_back(idx);
    ++pages_written;
  }
  const WrittenPages w(d, n * sizeof(f64));
  const auto runs = runs_of(w, d, n);
  const std::size_t covered = check_runs(runs, n, written);
  f64 over_runs = 0.0;
  for (const auto& [k0, k1] : runs)
    for (std::size_t k = k0; k < k1; ++k) over_runs += d[k];
  EXPECT_EQ(over_runs, want);
  if (w.all()) GTEST_SKIP() << "the page map of the process cannot be read here";
  // The pages written count as written, and at most one more (the
  // allocator's own header lies on the first page).
  EXPECT_LE(w.written_count(), pages_written + 1);
  EXPECT_LE(covered, (pages_written + 1) * (kPage / sizeof(f64)));
}

INSTANTIATE_TEST_SUITE_P(Pages, WrittenPagesTable,
                         ::testing::Values(Case{"nothing", {}}, Case{"first_of_a_page", {{100, 0}}},
                                           Case{"last_of_a_page", {{101, -1}}},
                                           Case{"both_sides_of_a_boundary", {{200, 0}, {200, -1}}},
                                           Case{"last_page", {{2 * kFresh / kPage - 1, 0}}},
                                           Case{"scattered", {{3, 5}, {50, 0}, {51, 0}, {52, 0}, {3000, 7}}}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A part of the block (one column of a matrix) gets its runs relative to its
// own first element.
TEST(WrittenPages, RunsOfAColumnWithinTheBlock) {
  constexpr int32 rows = 3000, cols = 600;  // 14.4 MB
  RtArray<f64> m;
  m.allocate_cleared(rows, cols);
  m(1, 7) = 2.0;
  m(rows, 7) = 3.0;
  m(1500, 8) = 5.0;
  const WrittenPages w(m.data(), m.size() * sizeof(f64));
  for (int32 j : {6, 7, 8, 9}) {
    const f64* col = &m(1, j);
    const auto runs = runs_of(w, col, rows);
    std::vector<std::size_t> written;
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows); ++k)
      if (col[k] != 0.0) written.push_back(k);
    check_runs(runs, rows, written);
    f64 sum = 0.0;
    for (const auto& [k0, k1] : runs)
      for (std::size_t k = k0; k < k1; ++k) sum += col[k];
    const f64 want = j == 7 ? 2.0 + 3.0 : j == 8 ? 5.0 : 0.0;
    EXPECT_EQ(sum, want) << j;
  }
}

// Byte patterns: elements of one byte.
TEST(WrittenPages, BytePatternsSkipPagesNeverWritten) {
  constexpr std::size_t n = kFresh + 12345;
  RtArray<blogical> p;
  p.allocate_cleared(static_cast<int32>(n));
  const std::size_t k = first_on_page(p.data(), 700) + 4095;
  p.data()[k] = kByteTrue;
  const WrittenPages w(p.data(), n);
  check_runs(runs_of(w, p.data(), n), n, {k});
  if (w.all()) GTEST_SKIP() << "the page map of the process cannot be read here";
  EXPECT_LE(w.written_count(), 2u);
}

// A small block and an empty one count as written whole, without a look-up.
TEST(WrittenPages, SmallBlocksAreOneRun) {
  RtArray<f64> a;
  a.allocate_cleared(1000);
  const WrittenPages w(a.data(), a.size() * sizeof(f64));
  EXPECT_TRUE(w.all());
  EXPECT_EQ(runs_of(w, a.data(), 1000), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1000}}));
  const WrittenPages none(a.data(), 0);
  EXPECT_TRUE(none.all());
  EXPECT_EQ(runs_of(none, a.data(), 10), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 10}}));
  EXPECT_TRUE(runs_of(none, a.data(), 0).empty());
}

// Large cleared arrays read as zero and bring in none of their pages until
// they are used.
TEST(WrittenPages, LargeClearedArraysAreZeroWithoutTouchingTheirPages) {
  RtArray<f64> a;
  a.allocate(4000, 4000, 1, 1, true);  // 128 MB
  RtArray<int32> b;
  ASSERT_EQ(b.try_allocate(1 << 24), kAllocOk);  // 64 MB
  const WrittenPages wa(a.data(), a.size() * sizeof(f64));
  const WrittenPages wb(b.data(), b.size() * sizeof(int32));
  if (wa.all()) GTEST_SKIP() << "the page map of the process cannot be read here";
  EXPECT_LE(wa.written_count(), 1u);
  EXPECT_LE(wb.written_count(), 1u);
  EXPECT_EQ(a(4000, 4000), 0.0);
  EXPECT_EQ(a(1234, 17), 0.0);
  EXPECT_EQ(b(1 << 24), 0);
}

// add_nonzeros against the sum of every element in order, bit for bit: a
// lone value at every place of the blocks it passes over and their tails
// (with -0s around it), and runs of values of every size among zeros of
// both signs (the order of the additions shows in the bits), from every
// start up to a block's length.
TEST(AddNonzeros, SumOfEveryElementInOrderBitForBit) {
  auto expect_bits = [](f64 got, f64 want, const std::string& what) {
    EXPECT_TRUE(std::memcmp(&got, &want, sizeof got) == 0) << what << ": " << got << " against " << want;
  };
  for (std::size_t n : {1, 7, 8, 9, 63, 64, 65, 127, 128, 200}) {
    for (std::size_t at = 0; at < n; ++at) {
      std::vector<f64> a(n, 0.0);
      for (std::size_t k = 0; k < n; k += 3) a[k] = -0.0;
      a[at] = 1.5 + static_cast<f64>(at);
      f64 sum = 0.0;
      add_nonzeros(sum, a.data(), 0, n);
      expect_bits(sum, a[at], "lone value, n " + std::to_string(n) + " at " + std::to_string(at));
    }
  }
  unsigned seed = 4242;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fffu;
  };
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = next() % 700;
    std::vector<f64> a(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned r = next() % 16;
      if (r == 0) a[k] = (next() % 2 ? 1e16 : -1e-3) * (1.0 + next() / 32768.0);
      else if (r == 1) a[k] = -0.0;
    }
    for (std::size_t k0 = 0; k0 <= n && k0 < 70; k0 += 1 + k0 / 8) {
      f64 sum = 0.25;
      add_nonzeros(sum, a.data(), k0, n);
      f64 want = 0.25;
      for (std::size_t k = k0; k < n; ++k) want += a[k];
      expect_bits(sum, want, "trial " + std::to_string(trial) + " from " + std::to_string(k0));
    }
  }
}

}  // namespace
}  // namespace korva
