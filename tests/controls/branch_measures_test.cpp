// Branch power and voltage measurements against hand computations and
// closed forms of balanced sets.
#include <cmath>

#include "block_fixture.hpp"
#include "components/branch_power.hpp"
#include "controls/branch_measures.hpp"
#include "controls/rms_meters.hpp"
#include "meas_net.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

class BranchMeasures : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    g_run.DELT = 50e-6;
    meas_net();
  }
};

constexpr f64 kW = 2 * 3.141592653589793 * 50.0;

// Balanced voltages on nodes 1..3 and currents at angle phi behind them in
// branches 1..3 (from those nodes to ground): p = 1.5 V I cos phi and q =
// 1.5 V I sin phi in every step, for a lag with T below 1e-20.
TEST_F(BranchMeasures, BalancedSetGivesTheClosedFormPowerAtEveryStep) {
  const f64 V = 230.0, I = 12.0;
  for (f64 phi : {0.0, 0.5235987755982988, 1.5707963267948966, -0.9}) {
    for (int32 k = 0; k < 50; ++k) {
      at_step(k);
      const f64 a = kW * g_run.TIME + 0.2;
      balanced_v(1, V, a);
      balanced_i(1, I, a - phi);
      const f64 p = P3PH3(kSS, 1, 2, 3, 1e-21, 0);
      const f64 q = Q3PH3(kSS, 1, 2, 3, 1e-21, 0);
      EXPECT_NEAR(p, 1.5 * V * I * std::cos(phi), 1e-12 * V * I) << phi << " " << k;
      EXPECT_NEAR(q, 1.5 * V * I * std::sin(phi), 1e-12 * V * I) << phi << " " << k;
      EXPECT_NEAR(g_nodes.STOR(3), p, 1e-12 * V * I);  // the unsmoothed value in STOR+3
      EXPECT_EQ(g_ptrs.NEXC, 6);
    }
  }
}

// Measuring end and sign: the sign of branch a alone negates the power and
// swaps the end; b and c's signs are ignored.
TEST_F(BranchMeasures, EndAndSignRules) {
  // Branches 1..3 from nodes 1..3 to nodes 4..6.
  for (int32 b = 1; b <= 3; ++b) g_branch.IET(b, kSS) = b + 3;
  const f64 v[6] = {10.0, -4.0, -6.0, 3.0, 1.0, -2.0};
  const f64 i[3] = {0.5, 0.2, -0.7};
  for (int32 n = 1; n <= 6; ++n) set_v(n, v[n - 1]);
  for (int32 b = 1; b <= 3; ++b) set_i(b, i[b - 1]);
  auto pw = [&](int off) { return v[off] * i[0] + v[off + 1] * i[1] + v[off + 2] * i[2]; };
  auto qw = [&](int off) {
    const f64 a = v[off], b = v[off + 1], c = v[off + 2];
    return ((b - c) * i[0] + (c - a) * i[1] + (a - b) * i[2]) * 0.577350269189626;
  };
  struct Case {
    int32 a, b, c, flag;
    int off;  // 0 from-nodes, 3 to-nodes
    f64 sign;
  };
  const Case cases[] = {{1, 2, 3, 0, 0, 1.0},    {1, 2, 3, 1, 3, 1.0},   {-1, 2, 3, 0, 3, -1.0},
                        {-1, 2, 3, 1, 0, -1.0},  {1, -2, -3, 0, 0, 1.0}, {-1, -2, -3, 7, 0, -1.0}};
  for (const Case& c : cases) {
    at_step(0);
    EXPECT_NEAR(P3PH3(kSS, c.a, c.b, c.c, 0.0, c.flag), c.sign * pw(c.off), 1e-12) << c.a << " " << c.flag;
    EXPECT_NEAR(Q3PH3(kSS, c.a, c.b, c.c, 0.0, c.flag), c.sign * qw(c.off), 1e-12) << c.a << " " << c.flag;
  }
  // A ground node counts 0 V in all three differences: c's node grounded.
  g_branch.IEF(3, kSS) = 0;
  at_step(0);
  const f64 want = ((v[1] - 0.0) * i[0] + (0.0 - v[0]) * i[1] + (v[0] - v[1]) * i[2]) * 0.577350269189626;
  EXPECT_NEAR(Q3PH3(kSS, 1, 2, 3, 0.0, 0), want, 1e-12);
}

// PQ3PH3 gives, step after step, the bits of P3PH3 followed by Q3PH3 on the
// same branches and end, and leaves their six STOR slots as they do, with
// the lag in each of its three regimes (trapezoidal, also for a negative
// T; the exact step of a held input; none).
TEST_F(BranchMeasures, JointPowerCallEqualsTheTwoSingleCalls) {
  for (int32 b = 1; b <= 3; ++b) g_branch.IET(b, kSS) = b + 3;
  struct Case {
    int32 a, b, c, flag;
    bool grounded;  // branch 3's from-node is ground
    f64 T;
  };
  const Case cases[] = {{1, 2, 3, 0, false, 0.02},   {1, 2, 3, 1, false, 0.02},  {-1, 2, 3, 0, false, 0.02},
                        {-1, -2, 3, 1, false, 0.02}, {1, 2, 3, 0, true, 0.02},   {1, 2, 3, 0, false, -0.02},
                        {-1, 2, 3, 1, false, 1e-4},  {1, 2, 3, 0, false, -1e-4}, {1, 2, 3, 0, true, 0.0}};
  for (const Case& c : cases) {
    g_branch.IEF(3, kSS) = c.grounded ? 0 : 3;
    f64 P[2][30], Q[2][30], slots[2][6];
    for (int32 joint = 0; joint < 2; ++joint) {
      g_nodes.STOR.fill(0.0);
      for (int32 k = 0; k < 30; ++k) {
        at_step(k);
        for (int32 n = 1; n <= 6; ++n) set_v(n, 100.0 * std::cos(0.7 * k + n));
        for (int32 b = 1; b <= 3; ++b) set_i(b, 5.0 * std::sin(0.4 * k - b));
        if (joint == 1) {
          PQ3PH3(kSS, c.a, c.b, c.c, c.T, c.flag, P[1][k], Q[1][k]);
        } else {
          P[0][k] = P3PH3(kSS, c.a, c.b, c.c, c.T, c.flag);
          Q[0][k] = Q3PH3(kSS, c.a, c.b, c.c, c.T, c.flag);
        }
        ASSERT_EQ(g_ptrs.NEXC, 6);
      }
      for (int32 j = 0; j < 6; ++j) slots[joint][j] = g_nodes.STOR(j + 1);
    }
    for (int32 k = 0; k < 30; ++k) {
      EXPECT_EQ(P[1][k], P[0][k]) << c.a << " " << c.flag << " T " << c.T << " step " << k;
      EXPECT_EQ(Q[1][k], Q[0][k]) << c.a << " " << c.flag << " T " << c.T << " step " << k;
    }
    for (int32 j = 0; j < 6; ++j)
      EXPECT_EQ(slots[1][j], slots[0][j]) << c.a << " " << c.flag << " T " << c.T << " slot " << j;
  }
}

// The power is smoothed by the shared first-order lag (STOR+1, +2) from
// its steady state in the read-data step.
TEST_F(BranchMeasures, PowerIsSmoothedByTheFirstOrderLag) {
  const f64 T = 0.02, DELT = g_run.DELT;
  set_v(1, 100.0);
  set_i(1, 1.0);
  at_step(0);
  EXPECT_NEAR(P3PH3(kSS, 1, 2, 3, T, 0), 100.0, 1e-12);
  set_i(1, 2.0);
  // Trapezoidal rule: y = ((u_prev - y_prev + u) a + y_prev) / (1 + a).
  const f64 a = DELT / (2 * T);
  f64 y = 100.0, u_prev = 100.0;
  for (int32 k = 1; k < 20; ++k) {
    at_step(k);
    const f64 u = 200.0;
    y = ((u_prev - y + u) * a + y) / (1 + a);
    u_prev = u;
    EXPECT_NEAR(P3PH3(kSS, 1, 2, 3, T, 0), y, 1e-10) << k;
    EXPECT_EQ(g_nodes.STOR(3), 200.0);
  }
}

TEST_F(BranchMeasures, PowerMeterFrontEndTakesTwelveStorAndOneStori) {
  balanced_v(1, 100.0, 0.3);
  balanced_i(1, 2.0, 0.3);
  at_step(0);
  int32 done = 0;
  f64 P = 0, Q = 0;
  PQ3PH_BR(kSS, 1, 2, 3, 0, 0, 0, done, 0.02, P, Q);
  EXPECT_NEAR(P, 300.0, 1e-10);
  EXPECT_NEAR(Q, 0.0, 1e-10);
  EXPECT_EQ(g_ptrs.NEXC, 12);
  EXPECT_EQ(g_ptrs.NSTORI, 2);
}

TEST_F(BranchMeasures, BranchVoltageCountsGroundAsZero) {
  g_branch.IEF(1, kSS) = 2;
  g_branch.IET(1, kSS) = 5;
  g_branch.IEF(2, kSS) = 0;
  g_branch.IET(2, kSS) = 3;
  set_v(2, 7.5);
  set_v(5, -1.25);
  set_v(3, 4.0);
  set_i(2, 0.75);
  EXPECT_EQ(BR_VOLTAGE(kSS, 1), 8.75);
  EXPECT_EQ(BR_VOLTAGE(kSS, 2), -4.0);
  EXPECT_EQ(BR_CBR(kSS, 2), 0.75);
  EXPECT_EQ(BR_VOLTAGE(kSS, 3), 4.0);  // branch 3 from node 3 to ground
  EXPECT_EQ(g_ptrs.NEXC, 0);
}

TEST_F(BranchMeasures, VoltageSpreadUsesTheFourDigitGainAndGroundAsZero) {
  set_v(1, 5.0);
  set_v(2, -3.0);
  at_step(0);
  EXPECT_EQ(VRECT3PH(kSS, 1, 2, 0, 1e-21), 0.7407 * 8.0);
  set_v(2, 1.0);
  at_step(1);
  EXPECT_EQ(VRECT3PH(kSS, 1, 2, 0, 0.0), 0.7407 * 5.0);  // max 5, min 0 (ground)
}

TEST_F(BranchMeasures, NodePairPowerUsesPairCurrentsOrNegatedGroundCurrents) {
  // Branches 1..3 from nodes 1..3 to ground, 4..6 from nodes 4..6 to nodes 1..3.
  for (int32 b = 4; b <= 6; ++b) {
    g_branch.IEF(b, kSS) = b;
    g_branch.IET(b, kSS) = b - 3;
  }
  const f64 v[3] = {10.0, -4.0, -6.0};
  for (int32 n = 1; n <= 3; ++n) set_v(n, v[n - 1]);
  const f64 ig[3] = {0.5, 0.2, -0.7}, ip[3] = {1.0, -2.0, 0.25};
  for (int32 b = 1; b <= 3; ++b) set_i(b, ig[b - 1]), set_i(b + 3, ip[b - 1]);
  // CDC(n, m) is signed from m to n: branch 4..6 flows from m = 4..6 to n = 1..3.
  at_step(0);
  EXPECT_NEAR(P3PH2(kSS, 1, 2, 3, 4, 5, 6, 0.0), v[0] * ip[0] + v[1] * ip[1] + v[2] * ip[2], 1e-12);
  // A far node of 0: CDC(n, n) of the branch from n to ground, negated.
  at_step(0);
  EXPECT_NEAR(P3PH2(kSS, 1, 2, 3, 4, 5, 0, 0.0), -(v[0] * ig[0] + v[1] * ig[1] + v[2] * ig[2]), 1e-12);
  at_step(0);
  const f64 q = -(ig[0] * (v[1] - v[2]) + ig[1] * (v[2] - v[0]) + ig[2] * (v[0] - v[1])) * 0.57735;
  EXPECT_NEAR(Q3PH2(kSS, 1, 2, 3, 0, 0, 0, 0.0), q, 1e-12);
}

TEST_F(BranchMeasures, NodePairPowerAtGroundEndsTheRunWithItsMessage) {
  ConsoleCapture cap;
  at_step(0);
  bool aborted = false;
  try {
    (void)P3PH2(kSS, 1, 0, 3, 4, 5, 6, 0.0);
  } catch (const RunAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_NE(cap.text.find("ERROR IN FUNCTION P3PH2!"), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("YOU CANNOT MONITOR THE REAL POWER AT GROUND"), std::string::npos) << cap.text;
}

// v = V sin wt, i = I sin(wt - 30 deg): P settles at V I cos 30 / 2 and Q
// at V I sin 30 / 2; a negative branch reverses P.
TEST_F(BranchMeasures, SinglePhasePowerMeterSettlesAtThirtyDegrees) {
  const f64 V = 100.0, I = 5.0, lag = 0.5235987755982988, T = 0.05;
  for (int32 sign : {1, -1}) {
    allocate_pools();
    f64 P = 0, Q = 0;
    for (int32 k = 0; k <= 8000; ++k) {  // 0.4 s, eight time constants
      at_step(k);
      const f64 wt = kW * g_run.TIME;
      set_v(1, V * std::sin(wt));
      set_i(1, sign * I * std::sin(wt - lag));
      PQVI1PH(kSS, 1, sign, T);
      P = g_stor.STORF(1);
      Q = g_stor.STORF(2);
      EXPECT_EQ(g_ptrs.NEXC, 13);
      EXPECT_EQ(g_ptrs.NSTORF, 3);
    }
    // Ripple of the lags at 100 Hz and the recursive RMS: within 2 %.
    EXPECT_NEAR(P, V * I * std::cos(lag) / 2, 0.02 * V * I / 2) << sign;
    EXPECT_NEAR(Q, V * I * std::sin(lag) / 2, 0.02 * V * I / 2) << sign;
  }
}

}  // namespace
}  // namespace korva::test
