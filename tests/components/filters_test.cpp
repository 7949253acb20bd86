// Filter sizing and the high-pass filter element against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "../network/net_fixture.hpp"
#include "components/branch_setup.hpp"
#include "components/filters.hpp"
#include "run/run_abort.hpp"
#include "run/run_loop.hpp"

namespace korva::test {
namespace {

constexpr f64 kTwoPi = 6.283185307179586;

TEST(Filters, TunedAndBandPassSizing) {
  f64 R, L, C;
  TUNED_FILTER(50, 50, 250, 10, 110, R, L, C);
  EXPECT_NEAR(C, 2.6307, 5e-5);
  EXPECT_NEAR(L, 0.15406, 5e-6);
  EXPECT_NEAR(R, 4.84, 5e-3);
  // Independent check: L and C resonate at the tuned frequency.
  EXPECT_NEAR(1.0 / (kTwoPi * std::sqrt(L * C * 1e-6)), 250.0, 1e-9);
  f64 Rb, Lb, Cb;
  BPASS_FILTER(50, 50, 250, 10, 110, Rb, Lb, Cb);
  EXPECT_DOUBLE_EQ(Lb, L);
  EXPECT_DOUBLE_EQ(Cb, C);
  EXPECT_NEAR(Rb / R, 2500.0, 1e-9);
  // Negative reactive power is used by magnitude.
  f64 Rn, Ln, Cn;
  TUNED_FILTER(50, 50, 250, -10, 110, Rn, Ln, Cn);
  EXPECT_DOUBLE_EQ(Cn, C);
}

TEST(Filters, CTypeSizing) {
  f64 R, L, C2, C1;
  CTYPE_FILTER(2, 50, 3, 10, 110, R, L, C2, C1);
  EXPECT_NEAR(C2 / C1, 8.0, 1e-12);
  // L resonates with C2 at the base frequency.
  EXPECT_NEAR(kTwoPi * 50 * L, 1.0 / (kTwoPi * 50 * C2 * 1e-6), 1e-9);
}

TEST(Filters, SizingChecksEndTheRun) {
  struct Case {
    int which;
    f64 Qf, f0, ft, Q, V;
    bool ok;
    const char* text;
  } cases[] = {
      {0, 1e-5, 50, 250, 10, 110, true, ""},
      {0, 9e-6, 50, 250, 10, 110, false, "Unrealistic specifications in Tuned Filter"},
      {1, 50, 50, 250, 5e-5, 110, false, "Unrealistic specifications in Band Pass Filter"},
      {2, 2, 50, 1.0, 10, 110, false, "Unrealistic specifications in C-Type Filter"},
      {2, 2, 50, 1.01, 10, 110, true, ""},
  };
  for (const Case& c : cases) {
    ConsoleCapture cap;
    f64 R, L, C, C1;
    bool aborted = false;
    try {
      if (c.which == 0) {
        TUNED_FILTER(c.Qf, c.f0, c.ft, c.Q, c.V, R, L, C);
      } else if (c.which == 1) {
        BPASS_FILTER(c.Qf, c.f0, c.ft, c.Q, c.V, R, L, C);
      } else {
        CTYPE_FILTER(c.Qf, c.f0, c.ft, c.Q, c.V, R, L, C, C1);
      }
    } catch (const RunAbort&) {
      aborted = true;
    }
    EXPECT_EQ(aborted, !c.ok) << c.text;
    if (!c.ok) {
      EXPECT_NE(cap.text.find(c.text), std::string::npos) << cap.text;
    }
  }
}

TEST(Filters, HighPassFromTuningDataStoresElementValues) {
  net_allocate(4, 1, 4);
  g_ptrs.NRTCF = 1;
  HIGHPASSFILT(1, 2, 50, 500, 1, 10);
  EXPECT_EQ(g_ptrs.NRTCF, 10);
  const f64 R = g_stor.RTCF(7), L = g_stor.RTCF(8), Cf = g_stor.RTCF(9);
  EXPECT_NEAR(Cf * 1e6, 31.831, 5e-4);
  EXPECT_NEAR(L, 0.0031831, 5e-8);
  EXPECT_NEAR(R, 20.0, 1e-9);
  // Mode 0 with the same element gives the same nine values.
  f64 first[9];
  for (int k = 0; k < 9; ++k) first[k] = g_stor.RTCF(1 + k);
  g_ptrs.NRTCF = 1;
  HIGHPASSFILT(0, R, L, Cf * 1e6, 0, 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(g_stor.RTCF(1 + k), first[k], 1e-12 * std::fabs(first[k]) + 1e-15) << k;
  // Companion conductance: 1/(DELT/2C + R || 2L/DELT).
  const f64 RL = 2 * L / g_run.DELT, RC = g_run.DELT / (2 * Cf);
  EXPECT_NEAR(g_stor.RTCF(1), 1.0 / (RC + R * RL / (R + RL)), 1e-12);
}

TEST(Filters, HighPassBadDataReportsEveryFailureThenEndsOnce) {
  net_allocate(4, 1, 4);
  ConsoleCapture cap;
  EXPECT_THROW(HIGHPASSFILT(0, 0.0, 1e-3, 0.0, 0, 0), RunAbort);
  EXPECT_NE(cap.text.find("Resistance cannot be zero."), std::string::npos);
  EXPECT_NE(cap.text.find("Capacitance cannot be zero."), std::string::npos);
  EXPECT_EQ(cap.text.find("Inductance cannot be zero."), std::string::npos);
  EXPECT_EQ(cap.text.find("Abnormal termination"), cap.text.rfind("Abnormal termination"));
  EXPECT_THROW(HIGHPASSFILT(3, 1, 1, 1, 1, 1), RunAbort);
}

// The high-pass element on a deferred branch driven by a DC source through
// R1: the step, branch and node forms give the same currents, and the
// capacitor blocks the DC in the end (the settled phasor test below checks
// the values themselves).
TEST(Filters, HighPassBranchAndNodeFormsAgreeOnTheSolver) {
  const f64 R = 20, L = 0.0031831, C = 31.831, E = 1.0, R1 = 5.0;
  auto run = [&](int form) {
    net_allocate(4, 1, 6);
    g_nodes.STOR.allocate_cleared(100);
    const int32 bs = add_branch(1, 0, 1);
    BR_RLC_SET(bs, 1, true, false, false, R1, 0, 0);
    g_branch.EBR(bs, 1) = g_branch.EBRD(bs, 1) = E;
    g_branch.SOURCE(bs, 1) = kTrue;
    // A model-driven conductance reaches the matrix as a switched branch.
    const int32 bf = add_branch(1, 1, 0, true);
    std::vector<f64> out;
    for (int32 k = 0; k < 400; ++k) {
      g_run.StepCount = k;
      g_run.TIME = k * g_run.DELT;
      g_run.ReadDataPass = g_run.FirstStep = k == 0;
      g_ptrs = StoragePointers{};
      if (k == 0 && form == 0) {
        HIGHPASSFILT(0, R, L, C, 0, 0);
        g_ptrs.NRTCF = 1;
      }
      clear_norton_rows();
      f64 i = 0.0;
      if (form == 0) HPFILT_STEP(1, bf);
      if (form == 1) HPFILT_BR(1, bf, R, L, C);
      if (form == 2) HPFILT_NODE(1, 1, 0, -R, L, C, 0, 0, i);
      if (k == 0) start_solution(false);
      FINISHUP();
      out.push_back(g_branch.CBR(bs, 1));
    }
    return out;
  };
  const auto a = run(0), b = run(1), c = run(2);
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_NEAR(a[k], b[k], 1e-9) << k;
    EXPECT_NEAR(a[k], c[k], 1e-9) << k;
  }
  // In steady state the capacitor blocks DC: no current.
  EXPECT_NEAR(a.back(), 0.0, 1e-3 * E / R1);
  EXPECT_GT(a[1], 0.1 * E / R1);
}

// The high-pass filter (C in series with R || L) on a deferred branch, fed
// by a 50 Hz source behind R1. The trapezoidal rule's settled response to a
// sampled sine is the phasor response with the warped element impedances
// jX_L = j(2L/DELT) tan(w DELT/2) and 1/jB_C, B_C = (2C/DELT) tan(w DELT/2):
// the source current worked out here from those impedances must match the
// solver's, sample by sample over the last period.
TEST(Filters, HighPassSettlesToTheWarpedPhasorCurrent) {
  const f64 R = 20, L = 0.0031831, Cuf = 31.831, E = 100.0, R1 = 5.0, w = 2.0 * M_PI * 50.0;
  net_allocate(4, 1, 6);
  g_nodes.STOR.allocate_cleared(100);
  const int32 bs = add_branch(1, 0, 1);
  BR_RLC_SET(bs, 1, true, false, false, R1, 0, 0);
  g_branch.SOURCE(bs, 1) = kTrue;
  const int32 bf = add_branch(1, 1, 0, true);
  const f64 dt = g_run.DELT;
  const int32 steps = 1600;  // four periods; the filter's time constants are below 1 ms
  std::vector<f64> out;
  for (int32 k = 0; k < steps; ++k) {
    g_run.StepCount = k;
    g_run.TIME = k * dt;
    g_run.ReadDataPass = g_run.FirstStep = k == 0;
    g_ptrs = StoragePointers{};
    g_branch.EBR(bs, 1) = E * std::sin(w * g_run.TIME);
    if (k == 0) g_branch.EBRD(bs, 1) = g_branch.EBR(bs, 1);
    clear_norton_rows();
    HPFILT_BR(1, bf, R, L, Cuf);
    if (k == 0) start_solution(false);
    FINISHUP();
    out.push_back(g_branch.CBR(bs, 1));
  }
  using cplx = std::complex<f64>;
  const f64 t = std::tan(w * dt / 2.0);
  const cplx ZL(0.0, 2.0 * L / dt * t), ZC(0.0, -1.0 / (2.0 * Cuf * 1e-6 / dt * t));
  const cplx Zf = ZC + R * ZL / (R + ZL);
  const cplx I = E / (R1 + Zf);  // phasor of E sin(wt) taken as E e^{jwt}
  for (int32 k = steps - 400; k < steps; ++k) {
    const f64 expect = std::imag(I * std::exp(cplx(0.0, w * k * dt)));
    EXPECT_NEAR(out[static_cast<std::size_t>(k)], expect, 1e-6 * std::abs(I)) << k;
  }
}

}  // namespace
}  // namespace korva::test
