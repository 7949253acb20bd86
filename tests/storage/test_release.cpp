/*
 * Checks what FREE_ALL and the smaller release routines give back, in what order and how often. An
 * Owners map ties each allocated array's address to the release step expected for it. The release
 * counter g_rtmem.Releases, read before and after a call, gives the number of releases, and the
 * stamp in released_at() gives their order. The blocks are globals shared by the tests, so the
 * fixture empties them around each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_fixture.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using Release = StorageTest;

// The arrays FREE_ALL must give back, each with the step of FREE_ALL that
// owns it (keyed by the array itself).
using Owners = std::map<const void*, int>;

// Arrays that are not allocated stay out of the map, since no release is expected of them. The key
// is the address of the array object, not of its data, so the same array is found again after its
// release.
template <typename Block>
void remember(Owners& owner, Block& b, int step) {
  b.for_each_array([&](const char*, auto& a) {
    if (a.allocated()) owner[&a] = step;
  });
}

// For a block whose arrays belong to different steps. The array is entered even when the
// allocation check fails, and the map then outgrows the count of allocated arrays.
template <typename T>
void remember_one(Owners& owner, RtArray<T>& a, int step) {
  EXPECT_TRUE(a.allocated());
  owner[&a] = step;
}

// Calls f with every block FREE_ALL releases.
template <typename F>
void for_each_freed_block(F f) {
  // The order of this list is free: the expected release order comes from the step numbers in the
  // Owners map.
  f(g_nodes);
  f(g_lines);
  f(g_spars);
  f(g_solve);
  f(g_chatter);
  f(g_switch);
  f(g_solvec);
  f(g_xfmr);
  f(g_branch);
  f(g_case);
  f(g_stor);
  f(g_taps);
  f(g_mna);
}

int allocated_in_freed_blocks() {
  int n = 0;
  for_each_freed_block([&](auto& b) { n += count_allocated(b); });
  return n;
}

// The counter shows how many releases took place, the stamps show which arrays they reached and in
// what order.
TEST_F(Release, FreeAllReleasesInItsOrderAndOnceOnly) {
  set_small_dimensions();
  int32 st = 0;
  ALLOC_DIMS(st);
  ALLOC_SPARS();
  // Allocated by hand, so that the release has to cover these arrays as well.
  g_mna.MnaRhs.try_allocate(3);
  g_mna.MnaSol.try_allocate(3);
  g_case.SetupReals.try_allocate(2);

  // Step of FREE_ALL that must give each array back.
  Owners owner;
  remember(owner, g_nodes, 1);
  remember(owner, g_lines, 2);
  remember(owner, g_spars, 3);
  remember(owner, g_solve, 4);
  remember(owner, g_chatter, 5);
  remember(owner, g_switch, 6);
  remember(owner, g_solvec, 7);
  remember(owner, g_xfmr, 8);
  remember(owner, g_branch, 9);
  remember(owner, g_case, 10);
  // g_stor is not released in one go: its arrays go in steps 11, 13 and 14, with g_taps as step 12
  // in between. Hence they are named one by one, and an array of g_stor allocated but not named
  // here makes the size comparison below fail.
  StorGroup& s = g_stor;
  remember_one(owner, s.STORL, 11);
  remember_one(owner, s.STXFRL, 11);
  remember_one(owner, s.STORI, 11);
  remember_one(owner, s.STXFRI, 11);
  remember_one(owner, s.STORF, 11);
  remember_one(owner, s.STXFRF, 11);
  remember_one(owner, s.STORC, 11);
  remember_one(owner, s.STXFRC, 11);
  remember(owner, g_taps, 12);
  remember_one(owner, s.TX, 13);
  remember_one(owner, s.TXRX, 13);
  remember_one(owner, s.RTCL, 14);
  remember_one(owner, s.RTCI, 14);
  remember_one(owner, s.RTCF, 14);
  remember_one(owner, s.RTCC, 14);
  remember_one(owner, s.TrfDataTable, 14);
  remember_one(owner, s.UmecWindingData, 14);
  remember(owner, g_mna, 15);
  // Nothing allocated in these blocks is left out of the list.
  EXPECT_EQ(static_cast<int>(owner.size()), allocated_in_freed_blocks());

  // Taken after the allocations, so that stamps above it can only come from the FREE_ALL calls
  // below.
  const std::uint32_t before = g_rtmem.Releases;
  FREE_ALL();
  const std::uint32_t first = g_rtmem.Releases - before;
  FREE_ALL();

  // Every array of the list released once, and nothing else.
  EXPECT_EQ(first, owner.size());
  EXPECT_EQ(g_rtmem.Releases - before, first);  // the second call releases nothing
  std::vector<std::pair<std::uint32_t, int>> order;  // release stamp, step
  for_each_freed_block([&](auto& b) {
    b.for_each_array([&](const char* name, auto& a) {
      const auto it = owner.find(&a);
      if (it == owner.end()) return;
      EXPECT_GT(a.released_at(), before) << name << " was not released";
      order.emplace_back(a.released_at(), it->second);
    });
  });
  ASSERT_EQ(order.size(), owner.size());
  // Sorted by stamp, the steps must never fall, while the order within a step is free. If TX (step
  // 13) went before an array of g_taps (step 12), the loop would meet 12 with last at 13 and fail.
  std::sort(order.begin(), order.end());
  int last = 0;
  for (const auto& [stamp, step] : order) {
    EXPECT_GE(step, last) << "released at " << stamp - before;
    last = step;
  }
  EXPECT_EQ(last, 15);
  EXPECT_EQ(count_allocated(g_nodes) + count_allocated(g_lines) + count_allocated(g_case) + count_allocated(g_stor) +
                count_allocated(g_mna) + count_allocated(g_spars),
            0);
}

// The sum of 202 covers the arrays of the two allocators called here. An array added to either of
// them changes the expected number.
TEST_F(Release, PartialAllocationReleasesExactlyWhatWasAllocated) {
  // As after an abort during the first run's allocation.
  g_dims.NDUSED[1] = 2;
  ND_MINIMA();
  ALLOC_NODES();
  ALLOC_TLINES();
  const std::uint32_t before = g_rtmem.Releases;
  FREE_ALL();
  EXPECT_EQ(g_rtmem.Releases - before, 35u + 167u);
}

// g_gui is not among the blocks walked by for_each_freed_block; it has its own release, which must
// also bear being called before any allocation and a second time after one.
TEST_F(Release, InteractionArraysOfARunWithoutLink) {
  FREE_GUIARR();  // never allocated: nothing happens
  ALLOC_GUIARR(2, 1, 1, 1, 1);
  EXPECT_EQ(count_allocated(g_gui), 8);
  FREE_GUIARR();
  EXPECT_EQ(count_allocated(g_gui), 0);
  FREE_GUIARR();
}

TEST_F(Release, ReallocatedPgbIsReleasedOnce) {
  int32 st = 0;
  ALLOC_DIMS(st);
  REALLOC_PGB(30);
  ASSERT_TRUE(g_nodes.PGB.allocated());
  // Counted after REALLOC_PGB, so that a release made during the reallocation does not enter the
  // comparison.
  const auto allocated = static_cast<std::uint32_t>(allocated_in_freed_blocks());
  const std::uint32_t before = g_rtmem.Releases;
  FREE_ALL();
  // Released by this call, and every allocated array exactly once.
  EXPECT_GT(g_nodes.PGB.released_at(), before);
  EXPECT_FALSE(g_nodes.PGB.allocated());
  EXPECT_EQ(g_rtmem.Releases - before, allocated);
  EXPECT_EQ(allocated_in_freed_blocks(), 0);
}

// ndalloc must come back to its caller: the checks after it run only if it neither throws nor ends
// the process.
TEST_F(Release, NdallocReportsReleasesAndReturns) {
  int32 st = 0;
  ALLOC_DIMS(st);
  std::string out;
  textio::set_console_capture(&out);
  ndalloc("SOLVE");
  // The capture points at the local string, so it is switched off before that string goes out of
  // scope.
  textio::set_console_capture(nullptr);
  EXPECT_EQ(out,
            " ERROR(ndalloc): Ran out of memory while allocating common block /SOLVE/\n"
            " Quit some applications or increase swap space\n"
            " *********************************************\n");
  EXPECT_EQ(count_allocated(g_nodes) + count_allocated(g_solve) + count_allocated(g_mna), 0);
}

TEST_F(Release, ChkNexcOnlyWarns) {
  std::string out;
  textio::set_console_capture(&out);
  CHK_NEXC();
  textio::set_console_capture(nullptr);
  EXPECT_EQ(out, " WARNING: CHK_NEXC is not implemented\n");
}

// These arrays lie in g_spare, outside the blocks counted for FREE_ALL, and each group has a
// release of its own.
TEST_F(Release, UncalledAllocatorsAndTheirReleases) {
  g_dims.NDUSED[2] = 3;
  g_dims.NDUSED[3] = 2;
  ND_MINIMA();
  ALLOC_INTW(4);
  ALLOC_IVEC();
  ALLOC_LMAT();
  ALLOC_CWDG();
  EXPECT_EQ(g_spare.IntWork1.extent(1), 6);
  EXPECT_EQ(g_spare.IntWork3.extent(1), 4);
  EXPECT_EQ(g_spare.IntVec.extent(1), 1);
  EXPECT_EQ(g_spare.ByteMat.size(), 0u);
  EXPECT_EQ(g_spare.CplxWdg5.extent(2), 2);
  FREE_INTW();
  FREE_IVEC();
  FREE_LMAT();
  FREE_CWDG();
  EXPECT_FALSE(g_spare.IntWork1.allocated());
  EXPECT_FALSE(g_spare.ByteMat.allocated());
  EXPECT_FALSE(g_spare.CplxVec.allocated());
}

}  // namespace
}  // namespace korva
