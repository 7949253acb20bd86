// The compensator's circuit routines one by one: the thyristor valve rule,
// the capacitor stage switching with its charge redistribution, the
// synchroniser and firing pulses, the flux estimate and the derivatives.
#include <gtest/gtest.h>

#include <cmath>

#include "svc_fixture.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.141592653589793;
constexpr f64 kTwoPi = 2 * kPi;

TEST(SvcValve, TwoValuedResistance) {
  const f64 Ron = 0.01, Roff = 1e6;
  struct Case {
    f64 i, p, R, wantR;
    int32 wantChg;
  } cases[] = {
      {1.0, 0.0, Ron, Ron, 0},     // conducting, forward current: stays on
      {0.0, 0.0, Ron, Ron, 0},     // zero current keeps it on
      {-1e-9, 1.0, Ron, Roff, -1}, // reverse current turns it off, pulse or not
      {1.0, 1.0, Roff, Ron, 1},    // pulse and forward current: on
      {0.0, 1.0, Roff, Roff, 0},   // pulse without current: stays off
      {1.0, 0.5, Roff, Roff, 0},   // pulse must exceed 0.5
      {-1.0, 1.0, Roff, Roff, 0},
      {1.0, 1.0, 5.0, 5.0, 77},    // neither value: unchanged, chg not written
  };
  for (const Case& c : cases) {
    f64 R = c.R;
    int32 chg = 77;
    SVC_VALVE(c.i, c.p, R, Ron, Roff, chg);
    EXPECT_EQ(R, c.wantR) << c.i << " " << c.p << " " << c.R;
    EXPECT_EQ(chg, c.wantChg) << c.i << " " << c.p << " " << c.R;
  }
}

// Working variables for the stage routine: NCAP stages, capacitances from
// the stages in service, branch voltages X7..X10.
void stage_state(int32 ncap, const int32 (&n)[6], f64 cst, f64 c0, f64 X7, f64 X8, f64 X9, f64 X10) {
  g_svc = SvcWork{};
  g_svc.NCAP = ncap;
  for (int k = 0; k < 6; ++k) {
    g_svc.s.n[static_cast<std::size_t>(k)] = n[k];
    g_svc.s.Ccap[static_cast<std::size_t>(k)] = n[k] == 0 ? c0 : n[k] * cst;
  }
  g_svc.s.x[kSvcX] = X7;
  g_svc.s.x[kSvcX + 1] = X8;
  g_svc.s.x[kSvcX + 2] = X9;
  g_svc.s.x[kSvcX + 3] = X10;
}

f64 vbr(int k) {
  const f64* x = g_svc.s.x.data() + kSvcX;
  const f64 v[6] = {x[0], x[1], -(x[0] + x[1]), x[2], x[3], -(x[2] + x[3])};
  return v[k];
}

TEST(SvcCapstage, AddingWaitsForTheSwitchVoltageToChangeSign) {
  const f64 cst = 10e-6, c0 = 1e-6;
  stage_state(4, {2, 2, 2, 2, 2, 2}, cst, c0, 3.0, -1.0, 2.0, -5.0);
  // Trapped voltage of stage 3 of branch 1: 1.0; switch voltage 3 - 1 = 2 > 0.
  g_svc.s.E[0][2] = 1.0;
  g_svc.s.dvp[0] = 0.5;  // the same sign: wait
  int32 chg = 9;
  SVC_CAPSTAGE(1, 3, cst, c0, 1, chg);
  EXPECT_EQ(chg, 0);
  EXPECT_EQ(g_svc.s.n[0], 2);
  EXPECT_DOUBLE_EQ(g_svc.s.dvp[0], 2.0);
  // The switch voltage has changed sign since: the stage goes in with its
  // trapped charge, and one common charge moves around the loop.
  g_svc.s.dvp[0] = -0.5;
  const f64 q[3] = {2 * cst * 3.0 + cst * 1.0, 2 * cst * -1.0, 2 * cst * -2.0};
  SVC_CAPSTAGE(1, 3, cst, c0, 1, chg);
  EXPECT_EQ(chg, 1);
  EXPECT_EQ(g_svc.s.n[0], 3);
  EXPECT_DOUBLE_EQ(g_svc.s.Ccap[0], 3 * cst);
  // Conservation: C v' - q is the same for the three branches, and the new
  // voltages sum to zero.
  const f64 C[3] = {3 * cst, 2 * cst, 2 * cst};
  const f64 moved = C[0] * vbr(0) - q[0];
  for (int k = 1; k < 3; ++k) EXPECT_NEAR(C[k] * vbr(k) - q[k], moved, 1e-18) << k;
  // Closed form: the loop charge that makes the voltages sum to zero.
  const f64 invsum = 1 / C[0] + 1 / C[1] + 1 / C[2];
  const f64 m = -(q[0] / C[0] + q[1] / C[1] + q[2] / C[2]) / invsum;
  EXPECT_NEAR(vbr(0), (q[0] + m) / C[0], 1e-12);
  EXPECT_NEAR(vbr(1), (q[1] + m) / C[1], 1e-12);
  // The other group is untouched.
  EXPECT_NEAR(vbr(3), 2.0, 1e-12);
  EXPECT_NEAR(vbr(4), -5.0, 1e-12);
}

TEST(SvcCapstage, AddingWithAllStagesInNeverSwitches) {
  const f64 cst = 10e-6, c0 = 1e-6;
  stage_state(4, {4, 4, 4, 4, 4, 4}, cst, c0, 3.0, -1.0, 2.0, -5.0);
  for (f64 d : {-1.0, 1.0, 0.0}) {
    g_svc.s.dvp[0] = d;
    int32 chg = 9;
    SVC_CAPSTAGE(1, 5, cst, c0, 1, chg);
    EXPECT_EQ(chg, 0);
    EXPECT_EQ(g_svc.s.n[0], 4);
  }
}

TEST(SvcCapstage, RemovingWaitsForTheCurrentToChangeSignAndLeavesC0) {
  const f64 cst = 10e-6, c0 = 1e-6;
  stage_state(4, {1, 1, 1, 1, 1, 1}, cst, c0, 3.0, -1.0, 2.0, -5.0);
  g_svc.s.ic[3] = 2.0;
  g_svc.icp[3] = 1.0;  // the same sign as at the previous step: wait
  int32 chg = 9;
  SVC_CAPSTAGE(4, 0, cst, c0, -1, chg);
  EXPECT_EQ(chg, 0);
  EXPECT_EQ(g_svc.s.n[3], 1);
  g_svc.icp[3] = -1.0;
  const f64 v4 = vbr(3);
  const f64 q[3] = {cst * 2.0 - (cst - c0) * 2.0, cst * -5.0, cst * 3.0};
  SVC_CAPSTAGE(4, 0, cst, c0, -1, chg);
  EXPECT_EQ(chg, 1);
  EXPECT_EQ(g_svc.s.n[3], 0);
  EXPECT_DOUBLE_EQ(g_svc.s.Ccap[3], c0);
  EXPECT_DOUBLE_EQ(g_svc.s.E[3][0], v4);  // the stage leaves with the branch voltage
  const f64 C[3] = {c0, cst, cst};
  const f64 moved = C[0] * vbr(3) - q[0];
  for (int k = 1; k < 3; ++k) EXPECT_NEAR(C[k] * vbr(3 + k) - q[k], moved, 1e-18) << k;
  EXPECT_NEAR(vbr(3) + vbr(4) + vbr(5), 0.0, 1e-12);
}

// Stages of less than a microfarad (a high secondary voltage and a small
// QC): a branch with stages in service has their capacitance, not C0.
TEST(SvcCapstage, SmallStagesKeepTheirCapacitance) {
  const f64 cst = 0.1e-6, c0 = 0.02e-6;
  stage_state(10, {0, 5, 5, 5, 5, 5}, cst, c0, 3.0, -1.0, 2.0, -5.0);
  g_svc.s.dvp[0] = -1.0;
  int32 chg = 9;
  SVC_CAPSTAGE(1, 1, cst, c0, 1, chg);
  EXPECT_EQ(chg, 1);
  EXPECT_EQ(g_svc.s.n[0], 1);
  EXPECT_DOUBLE_EQ(g_svc.s.Ccap[0], cst);
  g_svc.icp[1] = -1.0;
  g_svc.s.ic[1] = 1.0;
  SVC_CAPSTAGE(2, 4, cst, c0, -1, chg);
  EXPECT_EQ(chg, 1);
  EXPECT_DOUBLE_EQ(g_svc.s.Ccap[1], 4 * cst);
}

TEST(SvcCapstage, WithoutChangeInProgressOnlyRemembersTheSwitchVoltage) {
  const f64 cst = 10e-6, c0 = 1e-6;
  stage_state(4, {2, 2, 2, 2, 2, 2}, cst, c0, 3.0, -1.0, 2.0, -5.0);
  g_svc.s.E[1][2] = 0.25;
  int32 chg = 9;
  SVC_CAPSTAGE(2, 2, cst, c0, 0, chg);
  EXPECT_EQ(chg, 0);
  EXPECT_DOUBLE_EQ(g_svc.s.dvp[1], -1.25);
}

// Synchroniser: STOR slots at NEXC.
TEST(SvcFiring, LocksOntoABalancedSixtyHertzSet) {
  svc_network();
  g_run.DELT = 50e-6;
  const f64 w = kTwoPi * 60.0, V = 100.0, phase = 0.7;
  f64 err = 1.0;
  for (int n = 0; n < 20000; ++n) {
    g_ptrs.NEXC = 0;
    const f64 x = w * n * g_run.DELT + phase;
    const f64 theta = g_nodes.STOR(29);
    SVC_FIRING(0.5, 100.0, 2000.0, 1, V * std::cos(x), V * std::cos(x - kTwoPi / 3), V * std::cos(x + kTwoPi / 3));
    err = std::remainder(theta - (x + kPi / 2), kTwoPi);
    EXPECT_GE(g_nodes.STOR(29), 0.0);
    EXPECT_LT(g_nodes.STOR(29), kTwoPi);
  }
  EXPECT_NEAR(err, 0.0, 1e-3);
}

TEST(SvcFiring, PulsesFollowTheAngles) {
  svc_network();
  struct Case {
    f64 theta, alpha;
    int32 deblock;
    f64 want[12];
  } cases[] = {
      // theta 1.0: phi = 1.0, 1.0 - 2pi/3 + 2pi = 4.19, 3.09; minus pi: 5.14, 1.05, 6.23 - ...
      {1.0 - 60 * kTwoPi * 50e-6, 0.5, 1, {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0}},
      {1.0 - 60 * kTwoPi * 50e-6, kPi, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1.0 - 60 * kTwoPi * 50e-6, 4.0, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1.0 - 60 * kTwoPi * 50e-6, 0.5, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  const int32 slots[12] = {1, 2, 3, 4, 5, 6, 31, 32, 33, 34, 35, 36};
  for (const Case& c : cases) {
    for (int m = 1; m <= 40; ++m) g_nodes.STOR(m) = 0.5;
    g_ptrs.NEXC = 0;
    g_nodes.STOR(29) = c.theta;
    g_nodes.STOR(30) = 0.0;
    // No voltage: the angle turns at 60 Hz.
    SVC_FIRING(c.alpha, 1.0, 1.0, c.deblock, 0.0, 0.0, 0.0);
    EXPECT_NEAR(g_nodes.STOR(29), 1.0, 1e-12);
    // Expected pulses from the angles: theta, theta -+ 2pi/3 and minus pi;
    // group 2 from theta - 5pi/6 (here negative, not wrapped).
    f64 phi[12];
    const f64 t = 1.0, td = 1.0 - 5 * kPi / 6;
    auto mn = [](f64 a, f64 d) { return a - d < 0 ? a - d + kTwoPi : a - d; };
    auto pl = [](f64 a, f64 d) { return a + d > kTwoPi ? a + d - kTwoPi : a + d; };
    phi[0] = t, phi[1] = mn(t, kTwoPi / 3), phi[2] = pl(t, kTwoPi / 3);
    phi[6] = td, phi[7] = mn(td, kTwoPi / 3), phi[8] = pl(td, kTwoPi / 3);
    for (int m = 0; m < 3; ++m) phi[3 + m] = mn(phi[m], kPi), phi[9 + m] = mn(phi[6 + m], kPi);
    for (int m = 0; m < 12; ++m) {
      const f64 want = c.deblock >= 1 && c.alpha < phi[m] && phi[m] < kPi ? 1.0 : 0.0;
      EXPECT_EQ(g_nodes.STOR(slots[m]), want) << "slot " << slots[m] << " alpha " << c.alpha;
      EXPECT_EQ(g_nodes.STOR(slots[m]), c.want[m]) << "slot " << slots[m] << " alpha " << c.alpha;
    }
    EXPECT_EQ(g_nodes.STOR(7), 0.5);  // slots between are not touched
  }
}

TEST(SvcSatur, SteadyFluxIsTheLeakyIntegratorsAmplitude) {
  svc_network();
  g_run.DELT = 50e-6;
  const f64 f = 60.0, w = kTwoPi * f, V = 230.0, tau = 0.05;
  const f64 peak = V * std::sqrt(2.0 / 3.0);
  f64 maxpsi = 0.0;
  const int steps = 24000;
  for (int n = 0; n < steps; ++n) {
    g_ptrs.NEXC = 10;
    f64 psi = 0.0;
    const f64 i = SVC_SATUR(peak * std::cos(w * n * g_run.DELT), 0.3, 2.0, V, 1.0, f, tau, psi);
    EXPECT_EQ(g_ptrs.NEXC, 12);
    EXPECT_EQ(i, 0.0);  // below the knee
    EXPECT_EQ(g_nodes.STOR(12), psi);
    if (n > steps - 2000) maxpsi = std::max(maxpsi, std::fabs(psi));
  }
  // psi' + psi / tau = 2 pi f 1.225 v / V.
  const f64 want = w * 1.225 * (peak / V) / std::sqrt(w * w + 1.0 / (tau * tau));
  EXPECT_NEAR(maxpsi, want, 1e-3);
  EXPECT_NEAR(want, 1.0, 2e-3);
}

TEST(SvcSatur, CurrentBeyondTheKnee) {
  svc_network();
  g_run.DELT = 50e-6;
  struct Case {
    f64 psi_old, want;
  } cases[] = {{1.5, -(1.5 - 1.2)}, {-1.5, -(1.2 - 1.5)}, {1.0, 0.0}, {-1.0, 0.0}};
  for (const Case& c : cases) {
    g_ptrs.NEXC = 0;
    g_nodes.STOR(1) = 0.0;
    g_nodes.STOR(2) = c.psi_old;
    f64 psi = 0.0;
    // d = -psi / tau: with a huge tau the flux stays.
    const f64 i = SVC_SATUR(0.0, 0.5, 1.2, 230.0, 3.0, 60.0, 1e30, psi);
    EXPECT_DOUBLE_EQ(psi, c.psi_old);
    EXPECT_NEAR(i, c.want * (1 / 0.5 - 1e-3) * 3.0, 1e-12);
  }
}

// The derivative routine on the reference compensator's record.
void reference_working_variables(SvcArgs& a) {
  svc_setup_pass();
  a.call();
  g_svc = SvcWork{};
  const int r = 1;
  g_svc.LT = g_stor.RTCF(r);
  g_svc.invLT = 1 / g_svc.LT;
  g_svc.Rs = g_stor.RTCF(r + 1);
  g_svc.Cs = g_stor.RTCF(r + 2);
  g_svc.Rd = g_stor.RTCF(r + 7);
  for (int m = 0; m < 24; ++m) g_svc.P[static_cast<std::size_t>(m)] = g_stor.RTCF(r + 8 + m);
  for (int m = 0; m < 32; ++m) g_svc.Q[static_cast<std::size_t>(m)] = g_stor.RTCF(r + 78 + m);
}

void set_pair(int k, f64 Rk) {
  const f64 g = 1 / (g_svc.Rs / Rk + 1);
  const auto K = static_cast<std::size_t>(k);
  g_svc.s.snub_i[K] = g / g_svc.Cs;
  g_svc.s.snub_v[K] = -g / (g_svc.Cs * Rk);
  g_svc.s.reac_i[K] = -g * g_svc.Rs / g_svc.LT;
  g_svc.s.reac_v[K] = -g / g_svc.LT;
}

TEST(SvcDeriv, BlockingAndNoVoltagesGiveNoChange) {
  SvcArgs a;
  reference_working_variables(a);
  for (int k = 0; k < 6; ++k) set_pair(k, a.Roff);
  g_svc.s.Ccap.fill(4 * a.Cst(4) * 1e-6);
  // Capacitor sets from the step routine's first step are not set here:
  // all states 0, all voltages 0.
  f64 x[kSvcStates] = {}, d[kSvcStates];
  for (f64& v : d) v = 99.0;
  SVC_DERIV(x, x + 3, x + 8, x + 14, x + 20, d, d + 3, d + 8, d + 14, d + 20);
  for (int m = 0; m < kSvcStates; ++m) EXPECT_EQ(d[m], 0.0) << m;
}

TEST(SvcDeriv, CapacitorsOfAGroupShareOneLoopCurrent) {
  // dX from the capacitor sets against the loop law: the three branches of a
  // delta carry C dv/dt + v / Rd + j = J, one common value, and their
  // voltages sum to zero.
  svc_setup_pass();
  g_run.DELT = 50e-6;
  SvcArgs a;
  a.Rd = 500.0;
  a.NC0 = 2;
  a.call();
  // One step of SVC_STEP leaves the capacitor sets in STOR (slots 148-165,
  // 228-233) for the capacitances 2 Cst.
  svc_pointers();
  f64 alpha = 0.5;
  int32 req = 0, deb = 0, dir = 0, ord = 0, mode = 1;
  SVC_STEP(a.ss, a.br_a, a.br_b, a.br_c, alpha, req, deb, dir, ord, mode);
  const f64 C = 2 * a.Cst(4) * 1e-6, Rd = a.Rd;
  // Arbitrary states.
  f64 x[kSvcStates], d[kSvcStates];
  for (int m = 0; m < kSvcStates; ++m) x[m] = std::sin(1.0 + 0.37 * m);
  SVC_DERIV(x, x + 3, x + 8, x + 14, x + 20, d, d + 3, d + 8, d + 14, d + 20);
  const f64* X = x + 20;
  const f64* dX = d + 20;
  // Group 1: j_k = i_{k+3} + iL_k.
  {
    const f64 v[3] = {X[0], X[1], -(X[0] + X[1])}, dv[3] = {dX[0], dX[1], -(dX[0] + dX[1])};
    f64 J[3];
    for (int k = 0; k < 3; ++k) J[k] = C * dv[k] + v[k] / Rd + (x[3 + k] + x[14 + k]);
    EXPECT_NEAR(J[1], J[0], 1e-9 * std::fabs(J[0]) + 1e-12);
    EXPECT_NEAR(J[2], J[0], 1e-9 * std::fabs(J[0]) + 1e-12);
  }
  // Group 2: star terminals a, b, c carry i7, i8, i9 = -(i7 + i8); branch 4
  // from b to a, 5 from c to b, 6 from a to c. Kirchhoff at a and b.
  {
    const f64 i7 = x[6], i8 = x[7];
    const f64 v[3] = {X[2], X[3], -(X[2] + X[3])}, dv[3] = {dX[2], dX[3], -(dX[2] + dX[3])};
    f64 ib[3];
    for (int k = 0; k < 3; ++k) ib[k] = C * dv[k] + v[k] / Rd + x[14 + 3 + k];
    // Node a: i7 - ib4 + ib6 = 0; node b: i8 - ib5 + ib4 = 0.
    EXPECT_NEAR(i7 - ib[0] + ib[2], 0.0, 1e-9);
    EXPECT_NEAR(i8 - ib[1] + ib[0], 0.0, 1e-9);
  }
}

}  // namespace
}  // namespace korva::test
