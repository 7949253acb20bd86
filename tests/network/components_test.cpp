// Companion values, switched branches, source records, chatter detection and
// the dense matrix utilities, against hand-checked values.
#include <gtest/gtest.h>

#include <cmath>

#include "components/branch_setup.hpp"
#include "components/source_records.hpp"
#include "network/dense_matrix.hpp"
#include "net_fixture.hpp"

namespace korva::test {
namespace {

// Expected conductances follow from the trapezoidal rule with a 50 us step: 2C/dt for a capacitor
// and dt/(2L) for an inductor. Each branch is set by BR_RLC_SET, which must also keep the
// subsystem's GM in step.
TEST(BranchSetup, CompanionValuesAndGm) {
  net_allocate(3, 1, 6);
  const int32 bc = add_branch(1, 1, 0);
  BR_RLC_SET(bc, 1, false, false, true, 0, 0, 1.0);  // 1 uF at 50 us: RC = 25 ohm
  EXPECT_DOUBLE_EQ(g_branch.GEQ(bc, 1), 0.04);
  EXPECT_DOUBLE_EQ(g_branch.G2C(bc, 1), 0.04);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_C(bc, 1), 1e-6);
  const int32 bl = add_branch(1, 1, 2);
  BR_RLC_SET(bl, 1, false, true, false, 0, 0.01, 0);
  // 50e-6 / (2 x 0.01) = 2.5e-3 S.
  EXPECT_DOUBLE_EQ(g_branch.GEQ(bl, 1), 50e-6 / 0.02);
  EXPECT_DOUBLE_EQ(g_branch.RLG(bl, 1), 1.0);
  EXPECT_EQ(g_branch.RCL(bl, 1), 0.0);
  GmView gm;
  SSV_GM(1, gm);
  // The diagonal holds just the conductance to ground here: the 2.5e-3 S of the branch to node 2
  // appears off the diagonal, with a positive sign, and is not added to the 0.04.
  EXPECT_DOUBLE_EQ(gm(1, 1), 0.04);
  EXPECT_DOUBLE_EQ(gm(1, 2), g_branch.GEQ(bl, 1));
  // Same data again: GM unchanged; new R: GM changes by the difference.
  BR_RLC_SET(bl, 1, false, true, false, 0, 0.01, 0);
  EXPECT_DOUBLE_EQ(gm(1, 2), g_branch.GEQ(bl, 1));
  BR_RLC_SET(bl, 1, true, false, false, 4.0, 0, 0);
  // The old 2.5e-3 S must be taken out as 1 / 4 = 0.25 S goes in; plain adding would give 0.2525.
  // Reading (2, 1) after (1, 2) also checks that both halves are updated.
  EXPECT_DOUBLE_EQ(gm(2, 1), 0.25);
  // A switched branch gets its values but stays out of GM.
  const int32 bs = add_branch(1, 2, 3, true);
  BR_RLC_SET(bs, 1, true, false, false, 2.0, 0, 0);
  EXPECT_DOUBLE_EQ(g_branch.SwGOn(bs, 1), 0.5);
  EXPECT_EQ(gm(2, 3), 0.0);
}

TEST(BranchSetup, SmallResistanceBecomesIdeal) {
  net_allocate(2, 1, 4);
  // The setting is a conductance, so the resistance limit is its reciprocal.
  g_switch.SsShortCircuit(1) = 1e6;  // limit 1e-6 ohm
  const int32 b = add_branch(1, 1, 2);
  {
    ConsoleCapture cap;
    BR_RLC_SET(b, 1, true, false, false, 1e-7, 0, 0);
    EXPECT_NE(cap.text.find("has been converted to an ideal branch because"), std::string::npos);
    EXPECT_EQ(cap.text.find("Resistive portion"), std::string::npos);
  }
  EXPECT_TRUE(is_true(g_branch.IDEALBR(b, 1)));
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  // An ideal branch carries no finite conductance, so GEQ stays zero instead of 1e7.
  EXPECT_EQ(g_branch.GEQ(b, 1), 0.0);
  const int32 b2 = add_branch(1, 1, 0);
  ConsoleCapture cap;
  // With an inductor in series just the resistance is dropped: the branch stays an ordinary one,
  // and the message differs.
  BR_RLC_SET(b2, 1, true, true, false, 1e-6, 0.01, 0);  // exactly the limit: converted
  EXPECT_NE(cap.text.find("Resistive portion"), std::string::npos);
  EXPECT_FALSE(is_true(g_branch.RESISTOR(b2, 1)));
  EXPECT_FALSE(is_true(g_branch.IDEALBR(b2, 1)));
}

TEST(BranchSetup, ThreePhaseLoads) {
  net_allocate(3, 1, 6);
  for (int i = 0; i < 3; ++i) add_branch(1, i + 1, 0);
  LOAD_C3PH(1, 1, 2, 3, false, 5, 33, 50);
  // Star: C = Q / (2 pi f V^2) = 5 / (314.159 x 33^2) = 14.6148e-6 F, with Q in Mvar and V in kV.
  // Delta needs a third of it, 4.8716 uF.
  EXPECT_NEAR(g_branch.BRANCH_C(2, 1) * 1e6, 14.6148, 5e-5);
  LOAD_C3PH(1, 1, 2, 3, true, 5, 33, 50);
  EXPECT_NEAR(g_branch.BRANCH_C(3, 1) * 1e6, 4.8716, 5e-5);
  ConsoleCapture cap;
  LOAD_R3PH(1, 1, 2, 3, false, -10, 33);
  EXPECT_NE(cap.text.find("Resistive load disabled due to unrealistic data"), std::string::npos);
  EXPECT_EQ(g_branch.GEQ(1, 1), 0.0);
}

TEST(SwitchedBranch, SetUpStatesAndLowering) {
  net_allocate(9, 1, 4);
  const int32 b = add_branch(1, 9, 4, true);
  // The branch number is passed negative, while the state is read back under the positive one. The
  // zero ON resistance makes the closed switch ideal, hence SwGOn of 0 rather than a division by
  // zero.
  SWBR_INIT(1, -b, 0.0, 1e6, 5.0, 0.0, "BRK");
  EXPECT_TRUE(is_true(g_branch.OPENBR(b, 1)));
  EXPECT_EQ(g_branch.SwGOn(b, 1), 0.0);
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));
  EXPECT_FALSE(is_true(g_branch.SOURCE(b, 1)));
  EXPECT_EQ(g_solve.IORV(b, 1), 6);
  // The 5.0 given at set-up acts from closing on: SOURCE turns true, and the present and previous
  // voltages both become -5.0.
  SWBR_CLOSE(1, b, -13, 0.1);
  EXPECT_TRUE(is_true(g_branch.IDEALBR(b, 1)));
  EXPECT_EQ(g_branch.EBR(b, 1), -5.0);
  EXPECT_EQ(g_branch.EBRD(b, 1), -5.0);
  EXPECT_TRUE(is_true(g_branch.SOURCE(b, 1)));
  struct Case {
    int32 mx, na, nb, want;
  };
  // MXINV is the first row to factorise again, so it may go down but not up: a ground end (0) is
  // passed over if the other end is a node, the smaller of 9 and 4 wins, and a present 2 stays
  // below both. With both ends at ground it becomes 0.
  for (const Case c : {Case{12, 0, 7, 7}, Case{12, 9, 4, 4}, Case{2, 9, 4, 2}, Case{12, 0, 0, 0}}) {
    g_nodes.MXINV(1) = c.mx;
    MXINV_LOWER(1, c.na, c.nb);
    EXPECT_EQ(g_nodes.MXINV(1), c.want);
  }
}

TEST(SwitchedBranch, BadResistancesEndTheRun) {
  net_allocate(2, 1, 2);
  const int32 b = add_branch(1, 1, 2, true);
  {
    ConsoleCapture cap;
    // Equal ON and OFF resistances are already refused.
    EXPECT_THROW(SWBR_INIT(1, b, 10.0, 10.0, 0, 0, "BRK"), RunAbort);
    EXPECT_NE(cap.text.find("OFF resistance of switch in branch 1 of subsystem "), std::string::npos);
    EXPECT_NE(cap.text.find("1 must be larger than the ON resistance."), std::string::npos);
  }
  // The abort releases every solver array: set the case up again.
  net_allocate(2, 1, 2);
  // The first branch after an allocation is number 1 again, so b still names it.
  add_branch(1, 1, 2, true);
  EXPECT_NO_THROW(SWBR_INIT(1, b, 0.0, 1e-8, 0, 0, "BRK"));  // exactly the threshold
  ConsoleCapture cap;
  EXPECT_THROW(SWBR_INIT(1, b, 0.0, 0.9e-8, 0, 0, "BRK"), RunAbort);
  EXPECT_NE(cap.text.find("must be larger than the ideal branch threshold"), std::string::npos);
}

TEST(SourceRecords, DcRampAndRepeatedAcEvaluation) {
  net_allocate(2, 1, 2);
  // DC record at STORI(1..6), real block at STORF(1..8).
  g_stor.STORI(1) = kSourceRecordDC;
  g_stor.STORI(2) = 1;
  g_stor.STORI(3) = 1;
  g_stor.STORI(5) = 1;
  g_stor.STORI(6) = 2;
  g_stor.STORL(1) = kFalse;
  g_stor.STORF(2) = 1e-3;  // ramp time
  // The reciprocal of the ramp time, stored beside it; the two must agree.
  g_stor.STORF(3) = 1e3;
  g_stor.STORF(4) = 8.0;
  g_netctl.CurCompRec = 1;
  g_run.TIME = 0.25e-3;
  SRC_EBR();
  // A quarter of the 1 ms ramp has passed: 8 x 0.25 = 2.
  EXPECT_DOUBLE_EQ(g_branch.EBR(2, 1), 8.0 * 0.25e-3 * 1e3);
  // AC: the same instant twice gives the same value and angle.
  g_stor.STORL(1) = kTrue;
  g_stor.STORF(5) = 314.0;
  // Far beyond the ramp, so the full amplitude of 8 applies.
  g_run.TIME = 1.0;
  g_run.ReadDataPass = false;
  g_run.InterpTime = 0.01;
  SRC_EBR();
  const f64 e1 = g_branch.EBR(2, 1), a1 = g_stor.STORF(8);
  SRC_EBR();
  EXPECT_EQ(g_branch.EBR(2, 1), e1);
  EXPECT_EQ(g_stor.STORF(8), a1);
  // The angle comes from InterpTime plus one 50 us step, not from TIME: 314 x 0.01005 = 3.1557
  // rad, just past pi, so the value is about -0.113.
  EXPECT_NEAR(e1, 8.0 * std::sin(std::fmod(314.0 * (0.01 + 50e-6), 2 * M_PI)), 1e-12);
  f64 rp, xp, r, x;
  // The parallel resistance (R^2 + X^2) / R has no finite value at R = 0, so 1e6 stands in for it;
  // X becomes 4 / 2 = 2.
  SER2PAR(0, 2, rp, xp);
  EXPECT_EQ(rp, 1e6);
  EXPECT_DOUBLE_EQ(xp, 2.0);
  // A zero parallel resistance shorts the reactance, so both series values are zero.
  PAR2SER(0, 5, r, x);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(x, 0.0);
}

TEST(Chatter, AlternationCountsAndDetection) {
  struct Case {
    f64 level;
    bool detected;
  };
  // The voltage swings by 1 each step in both cases. At level 0.1 the swings count as alternation;
  // at 0.5 they do not, and the count stays at 1 or -1.
  for (const Case c : {Case{0.1, true}, Case{0.5, false}}) {
    net_allocate(1, 1, 1);
    g_nodes.BusCount(1) = 1;
    g_solve.SsChatterLevel(1) = c.level;
    run_start();
    g_taps.ChatterPending(1) = kFalse;
    const int32 want[] = {1, -2, 3, -4, 5};
    f64 old = 0.0;
    for (int k = 1; k <= 6; ++k) {
      const f64 nw = k % 2;
      g_nodes.NodeVoltage(1, 1) = old;
      g_solvec.SolVoltage(1) = nw;
      CHATTER_DET(1, 1);
      // The sixth step is checked after the loop: where chatter is detected, it sets the pending
      // mark and clears the count instead of leaving -6.
      if (k <= 5) {
        EXPECT_EQ(g_chatter.NodeChatterCount(1, 1), c.detected ? want[k - 1] : (k % 2 ? 1 : -1));
      }
      old = nw;
    }
    EXPECT_EQ(is_true(g_taps.ChatterPending(1)), c.detected);
    if (c.detected) {
      EXPECT_EQ(g_chatter.NodeChatterCount(1, 1), 0);
    }
  }
}

TEST(DenseMatrix, InversionAndProduct) {
  // The zero in the first pivot place forces an exchange, which gives the determinant its minus
  // sign; the matrix is its own inverse.
  f64 A[4] = {0, 1, 1, 0}, x = 0, D = 0;
  int32 LR[2], LC[2];
  MATINV_FP(A, x, 2, D, LR, LC);
  EXPECT_EQ(D, -1.0);
  EXPECT_EQ(A[0], 0.0);
  EXPECT_EQ(A[1], 1.0);
  EXPECT_EQ(A[2], 1.0);
  EXPECT_EQ(A[3], 0.0);
  // Storage is by columns, so the rows are (1, 2) and (0, 0); a singular matrix is reported by a
  // zero determinant.
  f64 Z[4] = {1, 0, 2, 0};  // second row zero
  MATINV_FP(Z, x, 2, D, LR, LC);
  EXPECT_EQ(D, 0.0);
  const f64 M[9] = {4, 2, 1, 3, 5, 2, 1, 1, 6};
  f64 B[9], W[9], C[9];
  int32 L3[3], K3[3];
  MINV_COPY(M, B, 3, x, W, L3, K3);
  EXPECT_EQ(M[0], 4.0);
  // The last argument scales the product, so M times its inverse gives 2 on the diagonal. This
  // needs M intact after MINV_COPY.
  MATMUL(M, B, 3, 3, 3, C, 2.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(C[i + 3 * j], i == j ? 2.0 : 0.0, 1e-14);
  f64 one[1] = {4.0};
  MATINV_FP(one, x, 1, D, LR, LC);
  EXPECT_EQ(one[0], 0.25);
  EXPECT_EQ(D, 4.0);
}

}  // namespace
}  // namespace korva::test
