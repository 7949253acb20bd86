#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_fixture.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using Release = StorageTest;

std::vector<const void*> g_released;
void note_release(const void* p) { g_released.push_back(p); }

template <typename Block>
void remember(std::map<const void*, int>& owner, Block& b, int step) {
  b.for_each_array([&](const char*, auto& a) {
    if (a.allocated()) owner[a.data()] = step;
  });
}

TEST_F(Release, FreeAllReleasesInItsOrderAndOnceOnly) {
  set_small_dimensions();
  int32 st = 0;
  ALLOC_DIMS(st);
  ALLOC_SPARS();
  g_mna.MnaRhs.try_allocate(3);
  g_mna.MnaSol.try_allocate(3);
  g_case.SetupReals.try_allocate(2);

  // Step of FREE_ALL that must give each block back.
  std::map<const void*, int> owner;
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
  for (auto* a : {&g_stor.STORL, &g_stor.STXFRL}) owner[a->data()] = 11;
  for (auto* a : {&g_stor.STORI, &g_stor.STXFRI, &g_stor.TXRX}) owner[a->data()] = a == &g_stor.TXRX ? 13 : 11;
  for (auto* a : {&g_stor.STORF, &g_stor.STXFRF}) owner[a->data()] = 11;
  for (auto* a : {&g_stor.STORC, &g_stor.STXFRC}) owner[a->data()] = 11;
  remember(owner, g_taps, 12);
  owner[g_stor.TX.data()] = 13;
  for (const void* p : {static_cast<const void*>(g_stor.RTCL.data()), static_cast<const void*>(g_stor.RTCI.data()),
                        static_cast<const void*>(g_stor.RTCF.data()), static_cast<const void*>(g_stor.RTCC.data()),
                        static_cast<const void*>(g_stor.TrfDataTable.data()),
                        static_cast<const void*>(g_stor.UmecWindingData.data())})
    owner[p] = 14;
  remember(owner, g_mna, 15);

  g_released.clear();
  g_rt_array_on_release = note_release;
  FREE_ALL();
  const std::size_t first = g_released.size();
  FREE_ALL();
  g_rt_array_on_release = nullptr;

  EXPECT_EQ(first, owner.size());
  EXPECT_EQ(g_released.size(), first);  // the second call releases nothing
  int last = 0;
  for (const void* p : g_released) {
    ASSERT_TRUE(owner.count(p)) << "released something FREE_ALL does not own";
    EXPECT_GE(owner[p], last);
    last = owner[p];
  }
  EXPECT_EQ(last, 15);
  EXPECT_EQ(count_allocated(g_nodes) + count_allocated(g_lines) + count_allocated(g_case) + count_allocated(g_stor) +
                count_allocated(g_mna) + count_allocated(g_spars),
            0);
}

TEST_F(Release, PartialAllocationReleasesExactlyWhatWasAllocated) {
  // As after an abort during the first run's allocation.
  g_dims.NDUSED[1] = 2;
  ND_MINIMA();
  ALLOC_NODES();
  ALLOC_TLINES();
  g_released.clear();
  g_rt_array_on_release = note_release;
  FREE_ALL();
  g_rt_array_on_release = nullptr;
  EXPECT_EQ(g_released.size(), 35u + 167u);
}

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
  const void* pgb = g_nodes.PGB.data();
  g_released.clear();
  g_rt_array_on_release = note_release;
  FREE_ALL();
  g_rt_array_on_release = nullptr;
  int seen = 0;
  for (const void* p : g_released) seen += p == pgb ? 1 : 0;
  EXPECT_EQ(seen, 1);
}

TEST_F(Release, NdallocReportsReleasesAndReturns) {
  int32 st = 0;
  ALLOC_DIMS(st);
  std::string out;
  textio::set_console_capture(&out);
  ndalloc("SOLVE");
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
