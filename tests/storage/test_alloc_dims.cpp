/*
 * Checks how the run-time arrays get their sizes and storage. Required sizes go into
 * g_dims.NDUSED, ND_MINIMA turns them into the available sizes in g_dims.ND, and ALLOC_DIMS does
 * the same and then allocates the array groups from them. The later tests cover what happens after
 * that: a second allocation, a lack of memory, the interaction arrays with their own sizes, and
 * the reallocations that must keep values already set. All of it works on global blocks, so a test
 * sets its NDUSED entries before it allocates.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/run_setup.hpp"
#include "test_fixture.hpp"

namespace korva {
namespace {

using AllocDims = StorageTest;
using V = std::vector<int32>;

TEST_F(AllocDims, OnlyNodesGivesOnesAndTheSpecialFloors) {
  g_dims.NDUSED[1] = 7;
  // A status other than 0 beforehand proves that ALLOC_DIMS writes it on success too.
  int32 st = -5;
  ALLOC_DIMS(st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(g_dims.ND1(), 7);
  EXPECT_EQ(g_dims.ND9(), 10);
  EXPECT_EQ(g_dims.ND13(), 10);
  for (int n = 2; n <= 73; ++n) {
    if (n == 9 || n == 13 || n == 50 || (n >= 65 && n <= 68)) continue;
    EXPECT_EQ(g_dims.ND[static_cast<std::size_t>(n)], 1) << "ND" << n;
  }
  // Interaction sizes are not derived: 0 without a design-environment link.
  EXPECT_EQ(g_dims.ND50(), 0);
  for (int n = 65; n <= 68; ++n) EXPECT_EQ(g_dims.ND[static_cast<std::size_t>(n)], 0) << n;
}

// Three rules are covered. Entry 13 goes to the next multiple of ten strictly above the need, so 9
// gives 10 but 10 gives 20 and 20 gives 30. Entry 9 is at least 10 and otherwise exact, so 12
// stays 12. The other entries listed are at least 1, which also absorbs zero and negative needs.
TEST_F(AllocDims, WorkingSizeRules) {
  struct Case {
    int entry;
    int32 required;
    int32 available;
  };
  const Case cases[] = {
      {13, 0, 10},  {13, 9, 10},  {13, 10, 20}, {13, 19, 20}, {13, 20, 30}, {13, -4, 10}, {13, 1, 10},
      {9, 3, 10},   {9, 12, 12},  {9, 0, 10},   {1, -3, 1},   {1, 0, 1},    {15, 40, 40}, {72, 0, 1},
      {64, 6, 6},   {69, 2, 2},   {73, -1, 1},  {39, 5, 5},
  };
  for (const Case& c : cases) {
    // Clearing NDUSED keeps the previous case's need out of this one. ND_MINIMA is called alone
    // because allocating a group a second time would end the process.
    g_dims.NDUSED = {};
    g_dims.NDUSED[static_cast<std::size_t>(c.entry)] = c.required;
    ND_MINIMA();
    EXPECT_EQ(g_dims.ND[static_cast<std::size_t>(c.entry)], c.available) << "entry " << c.entry << " required " << c.required;
  }
}

// ND entries 50 and 65 to 68 are not taken from NDUSED: the need of 99 is ignored and the 4 set
// beforehand survives. ALLOC_GUIARR is what sets entry 50.
TEST_F(AllocDims, InteractionSizesAreLeftAlone) {
  g_dims.ND[50] = 4;
  g_dims.ND[66] = 7;
  g_dims.NDUSED[50] = 99;
  int32 st = 1;
  ALLOC_DIMS(st);
  EXPECT_EQ(g_dims.ND50(), 4);
  EXPECT_EQ(g_dims.ND66(), 7);
  EXPECT_EQ(g_dims.ND65(), 0);
}

TEST_F(AllocDims, ShapesOfEveryGroup) {
  set_small_dimensions();
  int32 st = 1;
  ALLOC_DIMS(st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(g_dims.ND13(), 20);

  // Shapes are compared as ordered lists, so {3, 2} fails against {2, 3} and a missing dimension
  // fails as well. Arrays are looked up by name, so renaming one means changing its string here.
  EXPECT_EQ(shape_of(g_nodes, "NortonI"), (V{3, 2}));
  EXPECT_EQ(shape_of(g_nodes, "RhsCurrent"), (V{3}));
  EXPECT_EQ(shape_of(g_nodes, "TrfWindingCur"), (V{4, 5}));
  EXPECT_EQ(shape_of(g_nodes, "LineEndCurrent"), (V{3, 2, 4}));
  EXPECT_EQ(shape_of(g_nodes, "STOR"), (V{7}));
  EXPECT_EQ(shape_of(g_nodes, "VAR"), (V{8}));
  EXPECT_EQ(shape_of(g_nodes, "CON"), (V{9}));
  // These four channel arrays share the size ND13 and have to stay equal in length; REALLOC_PGB
  // resizes them together.
  for (const char* n : {"PGB", "MPGBS", "IPGBS", "PGBNAME"}) EXPECT_EQ(shape_of(g_nodes, n), (V{20})) << n;
  EXPECT_EQ(shape_of(g_nodes, "TrfHistIMat"), (V{4, 4, 5}));
  EXPECT_EQ(shape_of(g_nodes, "TrfRowBuffer"), (V{8}));
  EXPECT_EQ(shape_of(g_nodes, "MXINV"), (V{2}));

  EXPECT_EQ(shape_of(g_solve, "IORV"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_solve, "NortonBusList"), (V{3, 2}));
  EXPECT_EQ(shape_of(g_solve, "NodeChanged"), (V{3}));
  EXPECT_EQ(shape_of(g_solve, "SsDetectChatter"), (V{2}));
  EXPECT_EQ(shape_of(g_chatter, "NodeChatterCount"), (V{3, 2}));
  EXPECT_EQ(shape_of(g_chatter, "BranchChatterMsg"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_switch, "IdlSrcNodes"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_switch, "ScTestPairs"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_switch, "IdlLoopWork"), (V{6}));
  EXPECT_EQ(shape_of(g_solvec, "SolVoltage"), (V{3}));
  EXPECT_EQ(shape_of(g_solvec, "SolBranchCur"), (V{6}));
  EXPECT_EQ(shape_of(g_branch, "CBR"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_branch, "BrChanged"), (V{6}));
  EXPECT_EQ(shape_of(g_branch, "SwitchCount"), (V{2}));
  EXPECT_EQ(shape_of(g_branch, "BRANCH_C"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_mna, "ManaRecords"), (V{1}));
  EXPECT_EQ(shape_of(g_mna, "IdealBrTable"), (V{1}));
  EXPECT_EQ(shape_of(g_mna, "MnaOrder"), (V{2}));

  EXPECT_EQ(shape_of(g_xfmr, "UmecBranchFlux"), (V{23, 5}));
  EXPECT_EQ(shape_of(g_xfmr, "UmecSegment"), (V{23, 5}));
  EXPECT_EQ(shape_of(g_xfmr, "UmecBhB"), (V{10, 5}));
  EXPECT_EQ(shape_of(g_xfmr, "UmecTurns"), (V{4, 5}));
  EXPECT_EQ(shape_of(g_xfmr, "TrfRampFactor"), (V{5}));

  EXPECT_EQ(shape_of(g_case, "TXFRTable"), (V{5, 4}));
  EXPECT_EQ(shape_of(g_case, "MAP"), (V{9}));
  EXPECT_EQ(shape_of(g_case, "SUBS"), (V{3}));
  EXPECT_EQ(shape_of(g_case, "STOL"), (V{11}));
  EXPECT_EQ(shape_of(g_case, "STOC"), (V{14}));
  EXPECT_EQ(shape_of(g_case, "XplSendSignals"), (V{3}));
  EXPECT_EQ(shape_of(g_case, "XplRecvSignals"), (V{2}));
  EXPECT_EQ(shape_of(g_stor, "STORL"), (V{15}));
  EXPECT_EQ(shape_of(g_stor, "STORC"), (V{18}));
  EXPECT_EQ(shape_of(g_stor, "STXFRL"), (V{1}));
  EXPECT_EQ(shape_of(g_stor, "TrfDataTable"), (V{8, 4}));
  EXPECT_EQ(shape_of(g_stor, "UmecWindingData"), (V{4, 2}));
  EXPECT_EQ(shape_of(g_taps, "TrfWorkMat"), (V{4, 4}));
  EXPECT_EQ(shape_of(g_taps, "SwEnable"), (V{6}));
  EXPECT_EQ(shape_of(g_taps, "RhsWork"), (V{3}));
  EXPECT_EQ(shape_of(g_taps, "VarSpare"), (V{8}));

  EXPECT_EQ(shape_of(g_lines, "LineTable"), (V{4, 13}));
  EXPECT_EQ(shape_of(g_lines, "LineTermG"), (V{3, 3, 4}));
  EXPECT_EQ(shape_of(g_lines, "EndNodesSend"), (V{6}));  // max(MAXMODES, MAXMODES-PH)
  EXPECT_EQ(shape_of(g_lines, "XplSrvValues"), (V{6, 2}));
  EXPECT_EQ(shape_of(g_lines, "XplClientNode"), (V{6, 3}));
  EXPECT_EQ(shape_of(g_lines, "XplHost"), (V{5}));
  EXPECT_EQ(shape_of(g_lines, "BergEndFilterCoef"), (V{2, 2}));
  EXPECT_EQ(shape_of(g_lines, "BergLossFactors1"), (V{7, 2}));
  EXPECT_EQ(shape_of(g_lines, "TlSendWaveBuf"), (V{20}));
  EXPECT_EQ(shape_of(g_lines, "PhPropExp"), (V{3, 6, 2}));
  EXPECT_EQ(shape_of(g_lines, "PhDelaySteps"), (V{2, 6}));
  EXPECT_EQ(shape_of(g_lines, "Ai"), (V{3, 3, 2, 2}));
  EXPECT_EQ(shape_of(g_lines, "MfHistPsi"), (V{3, 4, 2, 2}));
}

TEST_F(AllocDims, EveryArrayOfEveryGroupIsAllocated) {
  int32 st = 0;
  ALLOC_DIMS(st);
  // The first count covers the arrays in the group, the second those that hold storage. An array
  // added to a group changes these numbers, and one left out of the allocation makes the two
  // differ.
  EXPECT_EQ(count_arrays(g_lines), 167);
  EXPECT_EQ(count_allocated(g_lines), 167);
  EXPECT_EQ(count_allocated(g_nodes), 35);
  EXPECT_EQ(count_allocated(g_solve), 20);
  EXPECT_EQ(count_allocated(g_chatter), 4);
  EXPECT_EQ(count_allocated(g_switch), 9);
  EXPECT_EQ(count_allocated(g_solvec), 2);
  EXPECT_EQ(count_allocated(g_branch), 43);
  EXPECT_EQ(count_allocated(g_xfmr), 25);
  EXPECT_EQ(count_allocated(g_taps), 16);
  EXPECT_EQ(count_allocated(g_stor), 16);
  // MnaRhs, MnaSol and the sparsity lists belong to the network set-up; DSX
  // and SetupReals to the run set-up.
  EXPECT_EQ(count_allocated(g_mna), 6);
  EXPECT_EQ(count_allocated(g_spars), 0);
  EXPECT_EQ(count_allocated(g_case), 14);
  EXPECT_FALSE(g_case.DSX.allocated());
  EXPECT_EQ(count_allocated(g_gui), 0);
  // Without lines every line array has one element per dimension value.
  EXPECT_EQ(shape_of(g_lines, "XplHost"), (V{2}));
  // The second extent stays 13 whatever the number of lines: the small dimensions give {4, 13},
  // the floor of one gives {1, 13}.
  EXPECT_EQ(shape_of(g_lines, "LineTable"), (V{1, 13}));
}

TEST_F(AllocDims, SwEnableIsFalseAfterAllocation) {
  g_dims.NDUSED[15] = 9;
  int32 st = 0;
  ALLOC_DIMS(st);
  // Stops the test if the size is wrong, since the loop below would then index past the end.
  ASSERT_EQ(g_taps.SwEnable.extent(1), 9);
  for (int32 b = 1; b <= 9; ++b) EXPECT_EQ(g_taps.SwEnable(b), kFalse);
}

TEST_F(AllocDims, DsxOnlyInASnapshotStart) {
  g_dims.NDUSED[18] = 6;
  g_setup.StartMode = "SNAP";
  int32 st = 0;
  ALLOC_DIMS(st);
  // g_setup is global, so the start mode is put back as soon as the allocation is done.
  g_setup.StartMode = "DATA";
  EXPECT_EQ(shape_of(g_case, "DSX"), (V{6}));
}

// NDUSED entry 18 is left unset here, so an allocation by ALLOC_DIMS would not give two elements.
// The unchanged address shows in addition that the block was not freed and replaced by one of
// equal size.
TEST_F(AllocDims, DsxAlreadyGivenByTheSetUpStays) {
  g_case.DSX.try_allocate(2);
  f64* before = g_case.DSX.data();
  g_setup.StartMode = "SNAP";
  int32 st = 0;
  ALLOC_DIMS(st);
  g_setup.StartMode = "DATA";
  EXPECT_EQ(g_case.DSX.data(), before);
  EXPECT_EQ(g_case.DSX.extent(1), 2);
}

using AllocDimsDeath = StorageTest;

// EXPECT_EXIT runs its statement in a child process, so the parent survives the fatal exit and the
// second check starts from the same allocated state.
TEST_F(AllocDimsDeath, AllocatingAGroupTwiceIsFatal) {
  int32 st = 0;
  ALLOC_DIMS(st);
  EXPECT_EXIT(ALLOC_NODES(), ::testing::ExitedWithCode(kStorageFatalExit), "run-time array NortonI is already allocated");
  EXPECT_EXIT(ALLOC_TLINES(), ::testing::ExitedWithCode(kStorageFatalExit), "already allocated");
}

TEST_F(AllocDimsDeath, OutOfMemoryInAGroupIsFatal) {
  g_dims.NDUSED[10] = 100000;
  // STOR needs 100000 times 8, or 800000 bytes, far above the limit of 4096. The limit is set
  // inside the statement so that it holds in the child process only. The parentheses are escaped
  // because the expected text is a regular expression.
  EXPECT_EXIT(
      {
        g_rtmem.MaxBlockBytes = 4096;  // a larger block cannot be had
        int32 st = 0;
        ALLOC_DIMS(st);
      },
      ::testing::ExitedWithCode(kStorageFatalExit), "out of memory allocating run-time array STOR \\(100000 elements of 8 bytes\\)");
}

// The product of the four extents is close to 2 to the power 124, which no 64-bit size can hold.
// It has to be refused, not wrapped round to a small block, and the array must stay unallocated.
TEST_F(AllocDims, SizeBeyondTheAddressRangeFails) {
  RtArray<f64> a;
  EXPECT_EQ(a.try_allocate(2147483647, 2147483647, 2147483647, 2147483647), kAllocNoMemory);
  EXPECT_FALSE(a.allocated());
}

TEST_F(AllocDims, InteractionArrays) {
  struct Case {
    int32 sizes[5];
    V values, inputs, m3inputs, pairsA, pairsB, m3values;
  };
  // Sizes of zero still give extents of one, while NumMeters and NDUSED entry 66 keep the raw
  // number. In the second case 4 is the length of the Meter arrays, 2 the first extent of the
  // Meter3 arrays, and 5, 3 and 1 the third extents of Meter3Inputs, Meter3PairsA and
  // Meter3PairsB.
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, {1}, {1, 3}, {1, 3, 1}, {1, 3, 1, 2}, {1, 3, 1, 2}, {1, 3}},
      {{4, 2, 5, 3, 1}, {4}, {4, 3}, {2, 3, 5}, {2, 3, 3, 2}, {2, 3, 1, 2}, {2, 3}},
  };
  for (const Case& c : cases) {
    FREE_GUIARR();
    ALLOC_GUIARR(c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3], c.sizes[4]);
    EXPECT_EQ(shape_of(g_gui, "MeterValues"), c.values);
    EXPECT_EQ(shape_of(g_gui, "MeterInputs"), c.inputs);
    EXPECT_EQ(shape_of(g_gui, "MeterDef"), (V{c.values[0], 2}));
    EXPECT_EQ(shape_of(g_gui, "Meter3Inputs"), c.m3inputs);
    EXPECT_EQ(shape_of(g_gui, "Meter3PairsA"), c.pairsA);
    EXPECT_EQ(shape_of(g_gui, "Meter3PairsB"), c.pairsB);
    EXPECT_EQ(shape_of(g_gui, "Meter3Values"), c.m3values);
    EXPECT_EQ(g_gui.NumMeters, c.sizes[0]);
    EXPECT_EQ(g_dims.NDUSED[66], c.sizes[2]);
  }
  FREE_GUIARR();
  // A negative count is stored as given, but the dimension used for the arrays is raised to 1.
  ALLOC_GUIARR(-3, 1, 1, 1, 1);
  EXPECT_EQ(g_gui.NumMeters, -3);
  EXPECT_EQ(g_dims.ND50(), 1);
}

TEST_F(AllocDims, ReallocPgbKeepsTheChannelArraysConsistent) {
  g_dims.NDUSED[13] = 15;  // ND13 = 20
  int32 st = 0;
  ALLOC_DIMS(st);
  RESET_RUN();
  g_nodes.PGBNAME(3).name.set("Vrms");
  g_nodes.MPGBS(2) = 7;
  // The new size is taken as it is: ND13 becomes 30, not the 40 that the rounding in ND_MINIMA
  // would give. Elements 1 to 20 keep their values and the added ones get defaults, so number 25
  // is named PGB and its IPGBS entry is 25.
  REALLOC_PGB(30);
  EXPECT_EQ(g_nodes.PGB.extent(1), 30);
  EXPECT_EQ(g_nodes.PGBNAME.extent(1), 30);
  EXPECT_EQ(g_nodes.IPGBS.extent(1), 30);
  EXPECT_EQ(g_nodes.MPGBS.extent(1), 30);
  EXPECT_EQ(g_dims.ND13(), 30);
  EXPECT_EQ(g_nodes.PGBNAME(3).name.trimmed(), "Vrms");
  EXPECT_EQ(g_nodes.PGBNAME(25).name.trimmed(), "PGB");
  EXPECT_EQ(g_nodes.IPGBS(25), 25);
  EXPECT_EQ(g_nodes.MPGBS(2), 7);
  // The run-start reset of the next run stays inside the new arrays.
  RESET_RUN();
  EXPECT_EQ(g_nodes.IPGBS(30), 30);

  // A negative size leaves the array allocated with no elements, which differs from freeing it.
  REALLOC_PGB(-1);
  EXPECT_TRUE(g_nodes.PGB.allocated());
  EXPECT_EQ(g_nodes.PGB.size(), 0u);
}

TEST_F(AllocDims, LaterRunLineReallocationKeepsXplSettings) {
  set_small_dimensions();
  int32 st = 0;
  ALLOC_DIMS(st);
  g_lines.XplServerPort(2) = 5011;
  g_lines.XplCliKey(3) = 42;
  g_lines.XplHost(4).set("hostb");
  // The second run reads a larger TRAVWAVES and a larger TLINES.
  g_dims.NDUSED[31] = 50;
  g_dims.NDUSED[6] = 9;
  // The wave buffers grow from 20 to 50 elements, but the 9 in NDUSED entry 6 has no effect on
  // arrays sized by the line counts. The Xpl ports, keys and hosts set above must come through
  // unchanged.
  REALLOC_TLINES();
  EXPECT_EQ(shape_of(g_lines, "TlSendWaveBuf"), (V{50}));
  EXPECT_EQ(shape_of(g_lines, "TlRecvVBuf"), (V{50}));
  EXPECT_EQ(shape_of(g_lines, "ModalCondCount"), (V{2}));  // line counts keep the first run's values
  EXPECT_EQ(g_lines.XplServerPort(2), 5011);
  EXPECT_EQ(g_lines.XplCliKey(3), 42);
  EXPECT_EQ(g_lines.XplHost(4).trimmed(), "hostb");
  EXPECT_EQ(count_allocated(g_lines), 167);
}

#if defined(KORVA_BOUNDS_CHECK)
// The index is just one past the extent of 3, and the second index is valid, so the message can
// only be about the first. EXPECT_DEATH is used because the exit code is not part of the check.
TEST_F(AllocDimsDeath, IndexOutsideItsExtentIsCaughtInCheckedBuilds) {
  g_dims.NDUSED[1] = 3;
  int32 st = 0;
  ALLOC_DIMS(st);
  EXPECT_DEATH(g_nodes.NodeVoltage(4, 1) = 1.0, "first index 4 outside 1..3");
}
#endif

}  // namespace
}  // namespace korva
