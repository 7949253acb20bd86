// Run-time branch changes and the interpolated exclusive-or.
#include <gtest/gtest.h>

#include "net_fixture.hpp"
#include "network/logic_interp.hpp"
#include "network/var_branch.hpp"
#include "run/run_loop.hpp"

namespace korva::test {
namespace {

// Puts the storage pointers back to their initial state, so a routine called once per simulated
// step finds the values it stored in the step before at the same positions. With setup true the
// call acts as the data-reading pass. MXINV gives the lowest node from which the matrix must be
// rebuilt; 3 means nothing is pending in a two-node network, so a lower value afterwards is a
// request made by the routine under test.
void begin_step(bool setup) {
  g_run.ReadDataPass = setup;
  g_ptrs = StoragePointers{};
  g_nodes.MXINV(1) = 3;
}

}  // namespace

// Kind 0 is a resistance. Against the 10 ohm of the set-up, 10.0005 is a relative change of 5e-5
// and is ignored, while 10.002 is a change of 2e-4 and gives a new conductance.
TEST(VarBranch, ResistanceRecomputesOnlyAboveTheRelativeTolerance) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  begin_step(true);
  VAR_RLC_BR(0, 1, b, 0, 10.0, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 0.1);
  // The call takes three storage positions. Calls that follow in the same step depend on this
  // count to find their own values.
  EXPECT_EQ(g_ptrs.NSTORF, 3);
  begin_step(false);
  VAR_RLC_BR(0, 1, b, 0, 10.0005, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 0.1);
  EXPECT_EQ(g_nodes.MXINV(1), 3);
  begin_step(false);
  VAR_RLC_BR(0, 1, b, 0, 10.002, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 1.0 / 10.002);
  // A recomputed conductance asks for a rebuild from node 1, the lower end of this branch; the
  // ignored change above left the mark at 3.
  EXPECT_EQ(g_nodes.MXINV(1), 1);
}

TEST(VarBranch, ZeroCapacitanceWarnsAndBecomesSmallResistor) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 0);
  ConsoleCapture cap;
  begin_step(true);
  VAR_RLC_BR(2, 1, b, 0, 0.0, 0.0);
  EXPECT_NE(cap.text.find("Capacitance value is too small. "), std::string::npos);
  EXPECT_NE(cap.text.find("Considering the branch as a small resistive branch."), std::string::npos);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 1e20);
  EXPECT_TRUE(is_true(g_branch.RESISTOR(b, 1)));
}

// The flux L x i must not jump when L changes. At 2 mH and 100 A it is 0.2 Wb; at 1 mH the same
// flux needs 200 A, so the second branch has to supply the missing 100 A.
TEST(VarBranch, InductanceChangeKeepsTheFlux) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 0);
  const int32 b2 = add_branch(1, 1, 0);
  begin_step(true);
  VAR_RLC_BR(3, 1, b, b2, 2e-3, 0.0);
  g_branch.CBR(b, 1) = 100.0;
  begin_step(false);
  VAR_RLC_BR(3, 1, b, b2, 1e-3, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(b2, 1), 100.0);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), g_run.DELT / 2.0 / 1e-3);
  // Wiping the correction shows that a call with unchanged L writes it again from storage, not
  // that the old value merely survived.
  g_branch.CCBR(b2, 1) = 0.0;
  begin_step(false);
  VAR_RLC_BR(3, 1, b, b2, 1e-3, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(b2, 1), 100.0) << "stays in force in later steps";
}

// Kind 4 takes microfarads. Going from 10 to 20 at 1000 V needs 10e-6 x 1000 = 0.01 C more charge,
// which over one step of 5e-5 s is 200 A. Unlike the inductance correction it is due once, so the
// next unchanged step must return it to zero.
TEST(VarBranch, CapacitanceChangeInjectsOneStep) {
  net_allocate(2, 1, 3);
  g_run.DELT = 5e-5;
  const int32 b = add_branch(1, 1, 0);
  const int32 b2 = add_branch(1, 1, 0);
  begin_step(true);
  VAR_RLC_BR(4, 1, b, b2, 10.0, 0.0);
  g_nodes.NodeVoltage(1, 1) = 1000.0;
  begin_step(false);
  VAR_RLC_BR(4, 1, b, b2, 20.0, 0.0);
  EXPECT_NEAR(g_branch.CCBR(b2, 1), 200.0, 1e-9);
  begin_step(false);
  VAR_RLC_BR(4, 1, b, b2, 20.0, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.CCBR(b2, 1), 0.0);
}

TEST(VarBranch, SeriesBranchBecomesIdealAndBack) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  begin_step(true);
  // The three flags after the subsystem select R, L and C, and the three values follow in the same
  // order. Here 1e-9 ohm lies below the ideal limit of 1e-8 ohm.
  VAR_RLC_BR2(b, 1, 1, 0, 0, 1e-9, 0.0, 0.0);
  EXPECT_TRUE(is_true(g_branch.IDEALBR(b, 1)));
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  // An ideal branch has no finite conductance to enter in the matrix, so GEQ is zero and the
  // IDEALBR mark carries the connection.
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 0.0);
  EXPECT_EQ(g_ptrs.NSTORF, 7);
  begin_step(false);
  VAR_RLC_BR2(b, 1, 1, 0, 0, 5.0, 0.0, 0.0);
  EXPECT_FALSE(is_true(g_branch.IDEALBR(b, 1)));
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 0.2);
  begin_step(false);
  VAR_RLC_BR2(b, 1, 1, 0, 0, -5.0, 0.0, 0.0);
  EXPECT_FALSE(is_true(g_branch.RESISTOR(b, 1))) << "a negative R is an absent part";
}

TEST(VarBranch, LatchHoldsTheFirstEnabledInput) {
  net_allocate(2, 1, 3);
  f64 out = 0;
  const f64 in[3] = {1.0, 2.0, 3.0};
  // The enable input is 1 throughout the loop, so the 1.0 of the first step must come out again
  // although 2.0 and 3.0 are offered later.
  for (int32 k = 0; k < 3; ++k) {
    begin_step(k == 0);
    LATCH_VALUE(in[k], 1, 1, out);
    EXPECT_DOUBLE_EQ(out, 1.0);
  }
  begin_step(false);
  // With enable at 0 the input passes straight through.
  LATCH_VALUE(4.0, 1, 0, out);
  EXPECT_DOUBLE_EQ(out, 4.0);
  EXPECT_EQ(g_ptrs.NEXC, 2);
}

TEST(VarBranch, TooSmallInductanceKeepsTheEarlierCorrection) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 0);
  const int32 b2 = add_branch(1, 1, 0);
  begin_step(true);
  VAR_RLC_BR(3, 1, b, b2, 2e-3, 0.0);
  g_branch.CBR(b, 1) = 100.0;
  begin_step(false);
  VAR_RLC_BR(3, 1, b, b2, 1e-3, 0.0);
  ASSERT_DOUBLE_EQ(g_branch.CCBR(b2, 1), 100.0);
  ConsoleCapture cap;
  begin_step(false);
  VAR_RLC_BR(3, 1, b, b2, 0.0, 0.0);
  EXPECT_NE(cap.text.find("Inductance value is too small. "), std::string::npos) << cap.text;
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 1e20);
  EXPECT_FALSE(is_true(g_branch.INDUCTOR(b, 1)));
  EXPECT_DOUBLE_EQ(g_branch.CCBR(b2, 1), 100.0) << "only a recomputed inductance changes the correction";
  // The stored copy has to survive as well, since later steps restore the correction from it.
  EXPECT_DOUBLE_EQ(g_stor.STORF(2), 100.0);
}

TEST(VarBranch, IdealThresholdIsStrict) {
  // 1/SHORT_CIRCUIT = 1e-8 ohm: a resistance of exactly that stays a branch.
  struct Case {
    f64 r;
    bool ideal;
  };
  for (const Case c : {Case{1e-8, false}, Case{0.5e-8, true}}) {
    net_allocate(2, 1, 3);
    const int32 b = add_branch(1, 1, 2);
    begin_step(true);
    VAR_RLC_BR(0, 1, b, 0, c.r, 0.0);
    EXPECT_EQ(is_true(g_branch.IDEALBR(b, 1)), c.ideal) << c.r;
    EXPECT_EQ(is_true(g_nodes.IdealSubsystem(1)), c.ideal) << c.r;
    EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), c.ideal ? 0.0 : 1e8) << c.r;
    net_allocate(2, 1, 3);
    // The number b from the first network is used again below, which relies on the first branch of
    // a fresh network getting the same number.
    add_branch(1, 1, 2);
    begin_step(true);
    VAR_RLC_BR2(b, 1, 1, 0, 0, c.r, 0.0, 0.0);
    EXPECT_EQ(is_true(g_branch.IDEALBR(b, 1)), c.ideal) << c.r;
  }
}

TEST(VarBranch, SeriesBranchSetUpLeavesAbsentPartsAlone) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  // These two values serve as markers: a set-up with the R and C flags at 0 must not write to
  // either of them.
  g_branch.BRANCH_R(b, 1) = 7.0;
  g_branch.G2C(b, 1) = 0.3;
  begin_step(true);
  VAR_RLC_BR2(b, 1, 0, 1, 0, 0.0, 2e-3, 0.0);
  EXPECT_TRUE(is_true(g_branch.INDUCTOR(b, 1)));
  EXPECT_FALSE(is_true(g_branch.RESISTOR(b, 1)));
  EXPECT_FALSE(is_true(g_branch.CAPACITR(b, 1)));
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), g_run.DELT / (2 * 2e-3));
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(b, 1), 7.0);
  EXPECT_DOUBLE_EQ(g_branch.G2C(b, 1), 0.3);
}

// Kind 1 is an inductance here and kind 0 a resistance, unlike the numbering of VAR_RLC_BR. The
// correction goes into the Norton currents of the end nodes instead of a second branch.
TEST(VarBranch, InjectedCorrectionAtTheEndNodes) {
  net_allocate(3, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  g_branch.RESISTOR(b, 1) = kTrue;
  g_branch.CAPACITR(b, 1) = kTrue;
  f64 out = 0;
  begin_step(true);
  VAR_RLC_INJ(b, 1, 1, out, 2e-3, 0.5);
  EXPECT_TRUE(is_true(g_nodes.NortonFlag(1, 1)));
  EXPECT_TRUE(is_true(g_nodes.NortonFlag(2, 1)));
  EXPECT_TRUE(is_true(g_branch.SOURCE(b, 1)));
  EXPECT_TRUE(is_true(g_branch.INDUCTOR(b, 1)));
  EXPECT_FALSE(is_true(g_branch.RESISTOR(b, 1)));
  EXPECT_FALSE(is_true(g_branch.CAPACITR(b, 1)));
  EXPECT_EQ(g_branch.EBR(b, 1), 0.5);
  EXPECT_EQ(g_ptrs.NEXC, 10);
  g_branch.CBR(b, 1) = 100.0;
  clear_norton_rows();  // at every step start, as in the run loop
  begin_step(false);
  VAR_RLC_INJ(b, 1, 1, out, 1e-3, 0.5);
  // Halving L at 100 A calls for another 100 A from node 1 to node 2: it leaves node 1 and enters
  // node 2. The reported current is the sum, 100 + 100 = 200.
  EXPECT_DOUBLE_EQ(g_nodes.NortonI(1, 1), -100.0);
  EXPECT_DOUBLE_EQ(g_nodes.NortonI(2, 1), 100.0);
  EXPECT_DOUBLE_EQ(out, 200.0);
  // Unchanged in the next step: the correction stays in force.
  clear_norton_rows();
  begin_step(false);
  VAR_RLC_INJ(b, 1, 1, out, 1e-3, 0.5);
  EXPECT_DOUBLE_EQ(g_nodes.NortonI(1, 1), -100.0);
  EXPECT_DOUBLE_EQ(out, 200.0);
  // A resistance injects nothing and reports the branch current.
  net_allocate(3, 1, 3);
  add_branch(1, 1, 2);
  g_branch.CBR(b, 1) = 3.0;
  begin_step(true);
  VAR_RLC_INJ(b, 1, 0, out, 10.0, 0.0);
  EXPECT_FALSE(is_true(g_nodes.NortonFlag(1, 1)));
  EXPECT_DOUBLE_EQ(out, 3.0);
  EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 0.1);
}

TEST(VarBranch, UnknownKindEndsTheRun) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 2);
  begin_step(true);
  {
    ConsoleCapture cap;
    EXPECT_THROW(VAR_RLC_BR(5, 1, b, 0, 1.0, 0.0), RunAbort);
    EXPECT_NE(cap.text.find("Invalid element kind 5 of variable branch "), std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find("VAR_RLC_BR"), std::string::npos);
  }
  // The first abort ended that run, so the second routine starts from a new network. Kind 3, valid
  // for VAR_RLC_BR, is unknown to VAR_RLC_INJ.
  net_allocate(2, 1, 3);
  add_branch(1, 1, 2);
  begin_step(true);
  f64 out = 0;
  ConsoleCapture cap;
  EXPECT_THROW(VAR_RLC_INJ(b, 1, 3, out, 1.0, 0.0), RunAbort);
  EXPECT_NE(cap.text.find("VAR_RLC_INJ"), std::string::npos);
}

TEST(VarBranch, SourceBranchAndDeferredPartner) {
  net_allocate(2, 1, 3);
  const int32 b = add_branch(1, 1, 0);
  const int32 b2 = add_branch(1, 1, 0);
  for (int32 br : {b, b2}) {
    g_branch.RESISTOR(br, 1) = g_branch.INDUCTOR(br, 1) = g_branch.CAPACITR(br, 1) = kTrue;
    // Nonzero start values make the later checks for 0.0 prove that the deferred branch was
    // cleared.
    g_branch.GEQ(br, 1) = g_branch.GEQD(br, 1) = g_branch.RLG(br, 1) = g_branch.RSL(br, 1) = 0.7;
  }
  // Kind 2 turns b into a source and leaves the partner as an ordinary branch with no harmonic
  // row; kind 3 below also defers the partner and records it in one row.
  SET_SRCBR(2, 1, b, b2);
  EXPECT_TRUE(is_true(g_branch.SOURCE(b, 1)));
  EXPECT_FALSE(is_true(g_branch.RESISTOR(b, 1)) || is_true(g_branch.INDUCTOR(b, 1)) ||
               is_true(g_branch.CAPACITR(b, 1)));
  EXPECT_FALSE(is_true(g_branch.DEFRDBR(b2, 1)));
  EXPECT_EQ(g_netctl.HarmCount, 0);
  SET_SRCBR(3, 1, b, b2);
  EXPECT_TRUE(is_true(g_branch.DEFRDBR(b2, 1)));
  EXPECT_EQ(g_branch.GEQ(b2, 1), 0.0);
  EXPECT_EQ(g_branch.GEQD(b2, 1), 0.0);
  EXPECT_EQ(g_branch.RLG(b2, 1), 0.0);
  EXPECT_EQ(g_branch.RSL(b2, 1), 0.0);
  ASSERT_EQ(g_netctl.HarmCount, 1);
  const HarmonicRow& row = HarmonicTables[0];
  EXPECT_EQ(row.HarmKind, 9);
  EXPECT_EQ(row.HarmIndex[0], b2);
  EXPECT_EQ(row.HarmIndex[1], 0);
  EXPECT_EQ(row.HarmSubsystem, 1);
}

TEST(VarBranch, ResistanceTurnedIdealDuringTheRunOnBothSolutionPaths) {
  // 1 A into node 1 (1 S to ground), the variable branch from node 1 to
  // node 2 (2 S to ground). R = 1 ohm: V1 = 0.6, V2 = 0.2. From step 5 on
  // R = 1e-9 (below 1/SHORT_CIRCUIT): the nodes are joined, V = 1/3, and the
  // ideal branch carries 2/3 A.
  for (const bool sparse : {false, true}) {
    net_allocate(2, 1, 3);
    // Variable branches carry the switch attribute: the matrix takes their
    // conductance from GEQ.
    const int32 b = add_branch(1, 1, 2, true);
    g_solve.SsInterpolate(1) = kTrue;
    g_nodes.NortonI(1, 1) = 1.0;
    g_ssmat.GM(1, 1, 1) = 1.0;
    g_ssmat.GM(2, 2, 1) = 2.0;
    if (sparse) {
      g_params.USE_SPARSE = true;
      // The sparse path needs more nodes than this limit, so 0 lets a two-node subsystem qualify.
      g_params.SPARSE_LIMIT = 0;
      net_use_stores();
    }
    run_start();
    SET_USEKLU();
    for (int32 k = 0; k < 10; ++k) {
      // MXINV is not preset here as begin_step does, so run_step works from the rebuild state that
      // the solver and the branch call leave behind.
      g_run.ReadDataPass = k == 0;
      g_ptrs = StoragePointers{};
      VAR_RLC_BR(0, 1, b, 0, k < 5 ? 1.0 : 1e-9, 0.0);
      // Done once, after the first branch call has set the conductance and before the first step
      // is solved.
      if (k == 0) convert_gm_diagonal();
      run_step(k);
      if (k == 4) {
        EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), 0.6, 1e-12) << sparse;
        EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), 0.2, 1e-12) << sparse;
        EXPECT_NEAR(g_branch.CBR(b, 1), 0.4, 1e-12) << sparse;
      }
    }
    // Without this check both rounds could run on the dense path and still pass.
    EXPECT_EQ(is_true(g_solve.UseKlu(1)), sparse);
    EXPECT_TRUE(is_true(g_branch.IDEALBR(b, 1)));
    EXPECT_NEAR(g_nodes.NodeVoltage(1, 1), 1.0 / 3.0, 1e-12) << sparse;
    EXPECT_NEAR(g_nodes.NodeVoltage(2, 1), 1.0 / 3.0, 1e-12) << sparse;
    EXPECT_NEAR(g_branch.CBR(b, 1), 2.0 / 3.0, 1e-12) << sparse;
  }
}

// The output is +1 when input a opened the exclusive-or and -1 when b did. From (1, 1) to (1, 0)
// it was b that changed, giving -1; from (0, 0) to (1, 0) it was a, giving +1. The sign has to be
// kept from step to step, so the rows depend on their order.
TEST(XorInterp, SignedByTheInputThatOpenedIt) {
  net_allocate(2, 1, 3);
  struct Row {
    f64 a, b, out;
  };
  // Fresh storage: sign 0 until the exclusive-or first rises.
  const Row rows[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, -1}, {0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}};  // a fell: a opened it
  for (int32 k = 0; k < 7; ++k) {
    begin_step(k == 0);
    // 9 is no valid result, so a call that leaves the output unwritten fails, even in the rows
    // that expect 0.
    f64 out = 9;
    XOR_INTERP(rows[k].a, rows[k].b, out);
    EXPECT_DOUBLE_EQ(out, rows[k].out) << "step " << k;
    EXPECT_EQ(g_ptrs.NEXC, 3);
  }
}

}  // namespace korva::test
