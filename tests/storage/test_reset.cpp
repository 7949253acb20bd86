/*
 * Checks which data RESET_RUN clears, which it sets to defaults and which it leaves alone. The
 * ResetRun fixture allocates the arrays and fills them with the byte 0x5a, so that after the reset
 * a cleared array shows only zero bytes and a kept one still shows the pattern. Parameters and
 * counters get non-default values for the same purpose. Fresh arrays would not do, as a zero in
 * them would not prove that the reset wrote it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "test_fixture.hpp"

namespace korva {
namespace {

using Reset = StorageTest;

// Fills every element of every array of a block with non-zero bytes.
template <typename Block>
void scribble(Block& b) {
  // Works on raw bytes, so one pattern serves all element types: an int32 becomes 0x5a5a5a5a, that
  // is 1515870810. Arrays without elements are passed over.
  b.for_each_array([](const char*, auto& a) {
    if (a.allocated() && a.size() > 0) std::memset(static_cast<void*>(a.data()), 0x5a, a.size() * sizeof(*a.data()));
  });
}

// Compares bytes, not values, so a negative floating-point zero would count as not cleared. An
// array of size 0 passes, which is why the fixture sets dimensions first.
template <typename T>
bool all_zero(const RtArray<T>& a) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a.data());
  for (std::size_t k = 0; k < a.size() * sizeof(T); ++k)
    if (p[k] != 0) return false;
  return true;
}

// One changed byte is enough to fail, so a partial clear is noticed too. Like all_zero, it is true
// for an array without elements.
template <typename T>
bool untouched(const RtArray<T>& a) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a.data());
  for (std::size_t k = 0; k < a.size() * sizeof(T); ++k)
    if (p[k] != 0x5a) return false;
  return true;
}

// The order in SetUp matters: the base class resets g_dims, so the dimensions are set after it,
// and scribble skips arrays that are not yet allocated, so it runs after ALLOC_DIMS.
class ResetRun : public Reset {
 protected:
  void SetUp() override {
    Reset::SetUp();
    set_small_dimensions();
    int32 st = 0;
    ALLOC_DIMS(st);
    scribble(g_nodes);
    scribble(g_solve);
    scribble(g_switch);
    scribble(g_branch);
    scribble(g_mna);
    scribble(g_xfmr);
    scribble(g_case);
    scribble(g_stor);
    scribble(g_taps);
    scribble(g_lines);
    scribble(g_chatter);
    scribble(g_solvec);
    g_params.PRINT_DIMENSIONS = g_params.ECHO_DATA = g_params.USE_MANA = g_params.USE_SPARSE = true;
    g_params.PRINT_PARAMETERS = true;
    g_params.SPARSE_LIMIT = 12;
    g_params.USE_SUBSYSDIM = false;
    g_run.NumMpgbs = 4;
    g_mna.NumManaRecords = 3;
    // Starts from fresh counters, so that nothing an earlier test left in this global plays a
    // part.
    g_linecount = LineCableCounters{};
    g_linecount.ModeFill = 9;
    g_linecount.PhYcHistCount = 2;
    g_linecount.MfdtdCondFill = 5;
    g_linecount.XplServerCount = 2;
  }
};

// SPARSE_LIMIT goes back to the largest int32, which no matrix order can exceed. XplServerCount is
// the one counter here that must survive, with the 2 given in SetUp. The values per subsystem
// overwrite the fill pattern, so each is proved to have been written.
TEST_F(ResetRun, ParameterDefaultsAndCounters) {
  RESET_RUN();
  EXPECT_FALSE(g_params.PRINT_DIMENSIONS);
  EXPECT_FALSE(g_params.PRINT_PARAMETERS);
  EXPECT_FALSE(g_params.ECHO_DATA);
  EXPECT_FALSE(g_params.USE_MANA);
  EXPECT_FALSE(g_params.USE_SPARSE);
  EXPECT_EQ(g_params.SPARSE_LIMIT, 2147483647);
  EXPECT_EQ(g_run.NumMpgbs, 0);
  EXPECT_EQ(g_mna.NumManaRecords, 0);
  EXPECT_EQ(g_linecount.ModeFill, 0);
  EXPECT_EQ(g_linecount.PhYcHistCount, 0);
  EXPECT_EQ(g_linecount.MfdtdCondFill, 0);
  EXPECT_EQ(g_linecount.XplServerCount, 2);
  for (int32 s = 1; s <= g_dims.ND2(); ++s) {
    EXPECT_EQ(g_solve.UseKlu(s), kFalse);
    EXPECT_EQ(g_solve.SsChatterLevel(s), 0.001);
    EXPECT_EQ(g_solve.SsSolution(s), 0);
    EXPECT_EQ(g_switch.SsShortCircuit(s), 1.0e8);
    EXPECT_EQ(g_solve.SsInterpolate(s), kTrue);
    EXPECT_EQ(g_solve.SsExtrapolate(s), kTrue);
    EXPECT_EQ(g_solve.SsRemoveChatter(s), kTrue);
    EXPECT_EQ(g_solve.SsDetectChatter(s), kTrue);
    EXPECT_EQ(g_nodes.BusCount(s), 0);
    EXPECT_EQ(g_branch.SwitchCount(s), 0);
    EXPECT_EQ(g_nodes.IdealSubsystem(s), kFalse);
  }
}

TEST_F(ResetRun, ChannelNamesAndIndexList) {
  RESET_RUN();
  ASSERT_EQ(g_nodes.PGBNAME.extent(1), 20);
  for (int32 i = 1; i <= 20; ++i) {
    const ChannelRecord& r = g_nodes.PGBNAME(i);
    // Compares 200 bytes of the record, 3 letters and 197 blanks, so a leftover of the fill
    // pattern behind the name would show.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r), 200), "PGB" + std::string(197, ' '));
    EXPECT_EQ(g_nodes.IPGBS(i), i);
    EXPECT_EQ(g_nodes.PGB(i), 0.0);
  }
  // The list itself stays as it was, although its counter NumMpgbs goes back to 0.
  EXPECT_TRUE(untouched(g_nodes.MPGBS));
}

// Clearing is decided array by array, not block by block: in g_stor TX is cleared and TXRX kept,
// in g_branch CBR is cleared and GEQ kept. A new array therefore needs its own entry in one of the
// two groups.
TEST_F(ResetRun, ClearedAndKeptArrays) {
  RESET_RUN();
  // Cleared.
  for (const RtArray<f64>* a : {&g_nodes.NodeVoltage, &g_nodes.STOR, &g_nodes.TrfHistCur, &g_branch.CBR,
                                &g_solve.NortonIPrev, &g_switch.GmDiagonal, &g_case.STOF, &g_stor.RTCF, &g_stor.TX,
                                &g_xfmr.UmecBranchFlux, &g_lines.LineTermG, &g_lines.PhYcCondEq, &g_lines.Zeta1,
                                &g_lines.MfStepVec11})
    EXPECT_TRUE(all_zero(*a));
  EXPECT_TRUE(all_zero(g_case.STOC));
  EXPECT_TRUE(all_zero(g_stor.STORC));
  EXPECT_TRUE(all_zero(g_case.MAP));
  EXPECT_TRUE(all_zero(g_mna.MnaOrder));
  EXPECT_TRUE(all_zero(g_lines.LineTable));
  EXPECT_TRUE(all_zero(g_lines.MfHistPsi));
  EXPECT_TRUE(all_zero(g_lines.PhPropExp));
  EXPECT_TRUE(all_zero(g_branch.BrChanged));
  EXPECT_TRUE(all_zero(g_xfmr.UmecRebuild));
  // Kept.
  EXPECT_TRUE(untouched(g_nodes.CON));
  EXPECT_TRUE(untouched(g_nodes.MXINV));
  EXPECT_TRUE(untouched(g_nodes.TrfWindingCount));
  EXPECT_TRUE(untouched(g_nodes.TrfHistVMat));
  EXPECT_TRUE(untouched(g_stor.TXRX));
  EXPECT_TRUE(untouched(g_solve.SwFraction));
  EXPECT_TRUE(untouched(g_branch.GEQ));
  EXPECT_TRUE(untouched(g_mna.ManaRecords));
  EXPECT_TRUE(untouched(g_taps.SwEnable));
  EXPECT_TRUE(untouched(g_case.TXFRTable));
  EXPECT_TRUE(untouched(g_lines.LineName));
  EXPECT_TRUE(untouched(g_lines.TlSendWaveBuf));
  EXPECT_TRUE(untouched(g_lines.PhPropCoefA));
  EXPECT_TRUE(untouched(g_lines.PhPropCoefB));
  EXPECT_TRUE(untouched(g_lines.MfdtdInputText));
  EXPECT_TRUE(untouched(g_lines.MfRdCMat));
  EXPECT_TRUE(untouched(g_lines.XplHost));
  EXPECT_TRUE(untouched(g_chatter.NodeChatterCount));
  EXPECT_TRUE(untouched(g_solvec.SolVoltage));
}

// VAR and CON carry values from one run to the next. In run 1 VAR is cleared and CON keeps the
// fill pattern; in run 2 the 2.5 and 1.5 written in between must both remain, while the node
// voltage and the channel name are reset as before.
TEST_F(ResetRun, VarClearedOnlyInTheFirstRunConNever) {
  g_run.RunIndex = 1;
  RESET_RUN();
  EXPECT_TRUE(all_zero(g_nodes.VAR));
  EXPECT_TRUE(untouched(g_nodes.CON));
  g_nodes.VAR(3) = 2.5;
  g_nodes.CON(1) = 1.5;
  g_nodes.NodeVoltage(1, 1) = 9.0;
  g_nodes.PGBNAME(2).name.set("Ia");
  // RunIndex has to change before the call, since RESET_RUN reads it to decide about VAR.
  g_run.RunIndex = 2;
  RESET_RUN();
  EXPECT_EQ(g_nodes.VAR(3), 2.5);
  EXPECT_EQ(g_nodes.CON(1), 1.5);
  EXPECT_EQ(g_nodes.NodeVoltage(1, 1), 0.0);
  EXPECT_EQ(g_nodes.PGBNAME(2).name.trimmed(), "PGB");
}

// Uses the plain fixture, so no array is allocated and g_dims holds its defaults. RESET_RUN has to
// get through without reaching for an element.
TEST_F(Reset, WithoutAllocationNothingIsTouched) {
  RESET_RUN();  // arrays of zero size hold no element
  EXPECT_EQ(g_params.SPARSE_LIMIT, 2147483647);
}

}  // namespace
}  // namespace korva
