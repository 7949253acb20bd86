// Three-phase source with sequence impedances: the harmonic construction,
// the set-up's conductances, and the source on the solver.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <vector>

#include "../network/net_fixture.hpp"
#include "components/seq_source.hpp"
#include "run/run_loop.hpp"

namespace korva::test {
namespace {

constexpr f64 kPi = 3.141592653589793;

std::complex<f64> z_branch(f64 Rs, f64 Rp, f64 L, f64 w) {
  const std::complex<f64> zl(0.0, w * L);
  return Rs + Rp * zl / (Rp + zl);
}

TEST(SeqSource, HarmonicConstructionExample) {
  f64 Rs, Rp, L;
  const f64 w0 = 2 * kPi * 60;
  ESYS65_FORM4(1.0, 80.0, 2.0, w0, Rs, Rp, L);
  EXPECT_NEAR(Rs, 0.11616, 5e-6);
  EXPECT_NEAR(Rp, 16.928, 5e-4);
  EXPECT_NEAR(L * 1e3, 2.6212, 5e-5);
  // Independent check: |Z| = 1 at 80 degrees at f0, 80 degrees at 2 f0.
  const auto z1 = z_branch(Rs, Rp, L, w0), z2 = z_branch(Rs, Rp, L, 2 * w0);
  EXPECT_NEAR(std::abs(z1), 1.0, 1e-9);
  EXPECT_NEAR(std::arg(z1) * 180 / kPi, 80.0, 1e-7);
  EXPECT_NEAR(std::arg(z2) * 180 / kPi, 80.0, 1e-7);
  // At an angle of 0 the construction degenerates to a resistance.
  ESYS65_FORM4(2.0, 0.0, 3.0, w0, Rs, Rp, L);
  EXPECT_DOUBLE_EQ(Rs, 2.0);
  EXPECT_DOUBLE_EQ(L, 0.0);
}

struct Src {
  int32 ba, bb, bc, bab, bbc, bca;
  void build() {
    net_allocate(6, 1, 10);
    g_nodes.STOR.allocate_cleared(200);
    g_stor.RTCL.allocate_cleared(10);
    ba = add_branch(1, 0, 1, true);
    bb = add_branch(1, 0, 2, true);
    bc = add_branch(1, 0, 3, true);
    bab = add_branch(1, 1, 2, true);
    bbc = add_branch(1, 2, 3, true);
    bca = add_branch(1, 3, 1, true);
  }
  void setup(int32 form, int32 entry, int32 zreq, f64 Rs, f64 Rp, f64 L, f64 R0, f64 L0) {
    g_ptrs = StoragePointers{};
    ESYS65_B(1, form, entry, zreq, 0, 1, ba, bb, bc, bab, bbc, bca, 50, 50, 0, 110, 0, 0, 100, 110, 110, 1, 80, 2,
             Rs, Rp, L, 1, 80, R0, L0);
  }
};

TEST(SeqSource, SetUpConductancesSeeSequenceImpedances) {
  Src s;
  s.build();
  s.setup(4, 0, 1, 0.5, 100.0, 0.05, 30.0, 0.1);
  const f64 h = g_run.DELT;
  const f64 G1 = (2 * 0.05 + 100 * h) / ((100 + 0.5) * 2 * 0.05 + h * 100 * 0.5);
  const f64 G0 = 1.0 / 30.0 + h / (2 * 0.1);
  EXPECT_NEAR(g_stor.RTCF(1), G1, 1e-15);
  EXPECT_NEAR(g_stor.RTCF(3), G0, 1e-15);
  EXPECT_NEAR(g_stor.RTCF(4), -(G1 - G0) / 3, 1e-12);
  // Balanced set: each terminal sees G1; three equal voltages see G0.
  EXPECT_NEAR(g_branch.GEQ(s.ba, 1) + 3 * g_branch.GEQ(s.bab, 1), G1, 1e-12);
  EXPECT_NEAR(g_branch.GEQ(s.ba, 1), G0, 1e-12);
  EXPECT_TRUE(is_true(g_stor.RTCL(1)));
  EXPECT_EQ(g_ptrs.NRTCF, 16);
  EXPECT_EQ(HarmonicTables[g_netctl.HarmCount - 1].HarmKind, 3);
  // A zero sequence requested with a phase missing is dropped.
  Src t;
  t.build();
  g_ptrs = StoragePointers{};
  ESYS65_B(1, 4, 0, 1, 0, 1, t.ba, t.bb, 0, t.bab, t.bbc, t.bca, 50, 50, 0, 110, 0, 0, 100, 110, 110, 1, 80, 2, 0.5,
           100.0, 0.05, 1, 80, 30.0, 0.1);
  EXPECT_FALSE(is_true(g_stor.RTCL(1)));
  EXPECT_EQ(g_stor.RTCF(3), 0.0);
  EXPECT_EQ(HarmonicTables[g_netctl.HarmCount - 1].HarmKind, 4);
}

TEST(SeqSource, SetUpDataErrors) {
  struct Case {
    int32 form, entry, zreq;
    f64 Zp1, th1, Rs, Rp, L, th0;
    const char* text;
  } cases[] = {
      {4, 1, 0, 1e-12, 80, 0, 0, 0, 80, "Impedance[+] is < .000001% of Base Impedance"},
      {3, 1, 0, 1, 95, 0, 0, 0, 80, "Invalid +ve Sequence Impedance Phase"},
      {3, 1, 1, 1, 80, 0, 0, 0, 95, "Invalid Zero Sequence Impedance Phase"},
      {2, 0, 0, 1, 80, 0, 0, 0, 80, "Impedance[+] is < .000001% of Base Impedance"},
      {7, 0, 0, 1, 80, 1, 1, 1, 80, "Invalid impedance form"},
  };
  for (const Case& c : cases) {
    Src s;
    s.build();
    ConsoleCapture cap;
    g_ptrs = StoragePointers{};
    EXPECT_THROW(ESYS65_B(1, c.form, c.entry, c.zreq, 0, 1, s.ba, s.bb, s.bc, s.bab, s.bbc, s.bca, 50, 50, 0, 110, 0,
                          0, 100, 110, 110, c.Zp1, c.th1, 2, c.Rs, c.Rp, c.L, 1, c.th0, 1, 1),
                 RunAbort);
    EXPECT_NE(cap.text.find(c.text), std::string::npos) << c.text << "\n" << cap.text;
  }
}

// The source in mode 0 with Tm = 0 on a balanced resistive load: after the
// first step the terminal voltages settle to the internal voltage divided
// by the impedance, and the footprint is 65 slots in every mode.
TEST(SeqSource, DrivesBalancedLoadThroughItsImpedance) {
  for (int32 mode : {0, 7}) {
    Src s;
    s.build();
    const f64 Rl = 50.0;
    for (int32 k = 0; k < 3; ++k) {
      add_branch(1, k + 1, 0);
      GmView gm;
      SSV_GM(1, gm);
      gm(k + 1, k + 1) += 1.0 / Rl;
    }
    const f64 Rs = 2.0;
    f64 P = 0, Q = 0, Em = 0, ph = 0;
    const f64 h = g_run.DELT, w = 2 * kPi * 50;
    f64 maxerr = 0;
    for (int32 k = 0; k < 1200; ++k) {
      g_run.StepCount = k;
      g_run.TIME = k * h;
      g_run.ReadDataPass = g_run.FirstStep = k == 0;
      if (k == 0) s.setup(1, 0, 0, Rs, 0, 0, 0, 0);
      g_ptrs = StoragePointers{};
      ESYS65_STEP(1, s.ba, s.bb, s.bc, 0, 0, 0, 1, 1, 2, 3, mode, 50, 110, 0, 1, 1, 1, 0.3, 1, 0.01, 0.1, 1, 0.001,
                  0.1, P, Q, Em, ph);
      EXPECT_EQ(g_ptrs.NEXC, 65);
      if (k == 0) start_solution(false);
      FINISHUP();
      if (k > 2) {
        // Internal voltage of phase a at this instant, peak phase value.
        const f64 ea = 110 * std::sqrt(2.0 / 3.0) * std::sin(w * g_run.TIME + 0.3);
        maxerr = std::max(maxerr, std::fabs(g_nodes.NodeVoltage(1, 1) - ea * Rl / (Rl + Rs)));
      }
    }
    EXPECT_LT(maxerr, 1e-9) << mode;
    // Power out of the source into the load, per unit of 100 MVA.
    const f64 Vll = 110 * Rl / (Rl + Rs);
    EXPECT_NEAR(P, Vll * Vll / Rl / 100, 1e-6) << mode;
    EXPECT_NEAR(Q, 0.0, 1e-6) << mode;
    EXPECT_NEAR(ph, 0.3 * 57.29577951308232, 1e-12);
  }
}

// Three sources in turn in one step, each in a subsystem of its own on a
// balanced resistive load: the first and the third at 50 Hz and 0.3 rad
// (the same angles in every step), the second at 60 Hz and -0.5 rad between
// them. Each terminal voltage follows its own source's internal voltage, so
// a source that took another one's phase voltages would be off by their
// difference.
TEST(SeqSource, SourcesOfOtherAnglesBetweenSourcesOfOneAngle) {
  struct One {
    f64 f, phase;
    int32 b[3];
  };
  One src[3] = {{50.0, 0.3, {}}, {60.0, -0.5, {}}, {50.0, 0.3, {}}};
  const f64 Rl = 50.0, Rs = 2.0;
  net_allocate(3, 3, 10);
  g_nodes.STOR.allocate_cleared(400);
  g_stor.RTCL.allocate_cleared(10);
  for (int32 ss = 1; ss <= 3; ++ss)
    for (int32 k = 0; k < 3; ++k) src[ss - 1].b[k] = add_branch(ss, 0, k + 1, true);
  for (int32 ss = 1; ss <= 3; ++ss)
    for (int32 k = 0; k < 3; ++k) {
      add_branch(ss, k + 1, 0);
      GmView gm;
      SSV_GM(ss, gm);
      gm(k + 1, k + 1) += 1.0 / Rl;
    }
  const f64 h = g_run.DELT;
  f64 maxerr = 0;
  for (int32 k = 0; k < 1200; ++k) {
    g_run.StepCount = k;
    g_run.TIME = k * h;
    g_run.ReadDataPass = g_run.FirstStep = k == 0;
    if (k == 0) {
      g_ptrs = StoragePointers{};
      for (int32 ss = 1; ss <= 3; ++ss) {
        const One& o = src[ss - 1];
        ESYS65_B(1, 1, 0, 0, 0, ss, o.b[0], o.b[1], o.b[2], 0, 0, 0, 50, o.f, 0, 110, 0, 0, 100, 110, 110, 1, 80, 2,
                 Rs, 0, 0, 1, 80, 0, 0);
      }
    }
    g_ptrs = StoragePointers{};
    for (int32 ss = 1; ss <= 3; ++ss) {
      const One& o = src[ss - 1];
      f64 P = 0, Q = 0, Em = 0, ph = 0;
      ESYS65_STEP(ss, o.b[0], o.b[1], o.b[2], 0, 0, 0, ss, 1, 2, 3, 0, o.f, 110, 0, 1, 1, 1, o.phase, 1, 0.01, 0.1, 1,
                  0.001, 0.1, P, Q, Em, ph);
    }
    if (k == 0) start_solution(false);
    FINISHUP();
    if (k > 2) {
      for (int32 ss = 1; ss <= 3; ++ss) {
        const One& o = src[ss - 1];
        for (int32 p = 0; p < 3; ++p) {
          const f64 e = 110 * std::sqrt(2.0 / 3.0) * std::sin(2 * kPi * o.f * g_run.TIME + o.phase - p * 2 * kPi / 3);
          maxerr = std::max(maxerr, std::fabs(g_nodes.NodeVoltage(p + 1, ss) - e * Rl / (Rl + Rs)));
        }
      }
    }
  }
  EXPECT_LT(maxerr, 1e-9);
}

// A source with only phase a connected, then a three-phase source at the
// same frequency and angle: the second takes the sines of its phases b and c
// although the first took only that of phase a at the same angle. Each
// terminal of the second sees its source voltage divided over Rs and Rl; the
// first's one terminal as well.
TEST(SeqSource, ASourceOfOnePhaseBeforeOneOfThreeAtTheSameAngle) {
  const f64 Rl = 50.0, Rs = 2.0, f = 50.0, phase = 0.3;
  const int32 phases[2] = {1, 3};
  int32 b[2][3] = {};
  net_allocate(3, 2, 10);
  g_nodes.STOR.allocate_cleared(300);
  g_stor.RTCL.allocate_cleared(10);
  for (int32 ss = 1; ss <= 2; ++ss)
    for (int32 k = 0; k < phases[ss - 1]; ++k) b[ss - 1][k] = add_branch(ss, 0, k + 1, true);
  for (int32 ss = 1; ss <= 2; ++ss)
    for (int32 k = 0; k < phases[ss - 1]; ++k) {
      add_branch(ss, k + 1, 0);
      GmView gm;
      SSV_GM(ss, gm);
      gm(k + 1, k + 1) += 1.0 / Rl;
    }
  f64 maxerr = 0;
  for (int32 k = 0; k < 400; ++k) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = g_run.FirstStep = k == 0;
    if (k == 0) {
      g_ptrs = StoragePointers{};
      for (int32 ss = 1; ss <= 2; ++ss)
        ESYS65_B(1, 1, 0, 0, 0, ss, b[ss - 1][0], b[ss - 1][1], b[ss - 1][2], 0, 0, 0, 50, f, 0, 110, 0, 0, 100, 110,
                 110, 1, 80, 2, Rs, 0, 0, 1, 80, 0, 0);
    }
    g_ptrs = StoragePointers{};
    for (int32 ss = 1; ss <= 2; ++ss) {
      f64 P = 0, Q = 0, Em = 0, ph = 0;
      ESYS65_STEP(ss, b[ss - 1][0], b[ss - 1][1], b[ss - 1][2], 0, 0, 0, ss, 1, 2, 3, 0, f, 110, 0, 1, 1, 1, phase, 1,
                  0.01, 0.1, 1, 0.001, 0.1, P, Q, Em, ph);
    }
    if (k == 0) start_solution(false);
    FINISHUP();
    if (k > 2)
      for (int32 ss = 1; ss <= 2; ++ss)
        for (int32 p = 0; p < phases[ss - 1]; ++p) {
          const f64 e = 110 * std::sqrt(2.0 / 3.0) * std::sin(2 * kPi * f * g_run.TIME + phase - p * 2 * kPi / 3);
          maxerr = std::max(maxerr, std::fabs(g_nodes.NodeVoltage(p + 1, ss) - e * Rl / (Rl + Rs)));
        }
  }
  EXPECT_LT(maxerr, 1e-9);
}

// The controllers on the same resistive load. Voltage control (mode 2) moves
// the internal magnitude until the measured terminal voltage is Vref: E =
// Vref (Rl + Rs) / Rl per unit. Power control (mode 3) cannot change the
// power of a resistive load by the angle: with Pref (0.5 per unit) below the
// load's power its angle runs into the limit of -180 degrees.
TEST(SeqSource, ControllersHoldTheTerminalVoltageAndLimitTheAngle) {
  const f64 Rl = 50.0, Rs = 2.0, Vref = 0.95;
  for (int32 mode : {2, 3}) {
    Src s;
    s.build();
    for (int32 k = 0; k < 3; ++k) {
      add_branch(1, k + 1, 0);
      GmView gm;
      SSV_GM(1, gm);
      gm(k + 1, k + 1) += 1.0 / Rl;
    }
    f64 P = 0, Q = 0, Em = 0, ph = 0;
    const f64 h = g_run.DELT;
    for (int32 k = 0; k < 20000; ++k) {
      g_run.StepCount = k;
      g_run.TIME = k * h;
      g_run.ReadDataPass = g_run.FirstStep = k == 0;
      if (k == 0) s.setup(1, 0, 0, Rs, 0, 0, 0, 0);
      g_ptrs = StoragePointers{};
      ESYS65_STEP(1, s.ba, s.bb, s.bc, 0, 0, 0, 1, 1, 2, 3, mode, 50, 110, 0, 1, 1, 1, 0.3, Vref, 0.01, 0.1, 0.5,
                  0.001, 0.1, P, Q, Em, ph);
      if (k == 0) start_solution(false);
      FINISHUP();
    }
    if (mode == 2) {
      EXPECT_NEAR(Em, Vref * (Rl + Rs) / Rl, 0.01);
      EXPECT_NEAR(ph, 0.3 * 57.29577951308232, 1e-12);
    } else {
      EXPECT_NEAR(Em, 1.0, 1e-12);
      EXPECT_NEAR(ph, -180.0, 1e-9);
    }
  }
}

}  // namespace
}  // namespace korva::test

namespace korva::test {
namespace {

// The single-call forms on the balanced resistive load of the per-step test:
// the branch form ESYS65_BR (set-up constants in STOR) and the node form
// ESYS65 (conductances straight into GM, terminal currents returned) must
// give the per-step form's terminal voltages at every step.
struct LoadRun {
  std::vector<f64> va, vb, vc;
};

constexpr f64 kRl = 50.0, kRs = 2.0;

void add_loads() {
  for (int32 k = 0; k < 3; ++k) {
    add_branch(1, k + 1, 0);
    GmView gm;
    SSV_GM(1, gm);
    gm(k + 1, k + 1) += 1.0 / kRl;
  }
}

template <class Call>
LoadRun run_load(int32 steps, Call call) {
  LoadRun r;
  for (int32 k = 0; k < steps; ++k) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = g_run.FirstStep = k == 0;
    // The run loop clears the Norton injections before the dynamics code.
    clear_norton_rows();
    call(k);
    if (k == 0) start_solution(false);
    FINISHUP();
    r.va.push_back(g_nodes.NodeVoltage(1, 1));
    r.vb.push_back(g_nodes.NodeVoltage(2, 1));
    r.vc.push_back(g_nodes.NodeVoltage(3, 1));
  }
  return r;
}

LoadRun per_step_run(int32 steps) {
  Src s;
  s.build();
  add_loads();
  f64 P = 0, Q = 0, E = 0, ph = 0;
  return run_load(steps, [&](int32 k) {
    if (k == 0) s.setup(1, 0, 0, kRs, 0, 0, 0, 0);
    g_ptrs = StoragePointers{};
    ESYS65_STEP(1, s.ba, s.bb, s.bc, 0, 0, 0, 1, 1, 2, 3, 0, 50, 110, 0, 1, 1, 1, 0.3, 1, 0.01, 0.1, 1, 0.001, 0.1,
                P, Q, E, ph);
  });
}

void expect_same(const LoadRun& a, const LoadRun& b, f64 tol, std::size_t from = 0) {
  ASSERT_EQ(a.va.size(), b.va.size());
  for (std::size_t k = from; k < a.va.size(); ++k) {
    EXPECT_NEAR(a.va[k], b.va[k], tol) << k;
    EXPECT_NEAR(a.vb[k], b.vb[k], tol) << k;
    EXPECT_NEAR(a.vc[k], b.vc[k], tol) << k;
  }
}

TEST(SeqSource, SingleCallBranchFormGivesThePerStepFormsVoltages) {
  const LoadRun ref = per_step_run(600);
  Src s;
  s.build();
  add_loads();
  f64 P = 0, Q = 0, E = 0, ph = 0;
  const LoadRun br = run_load(600, [&](int32) {
    g_ptrs = StoragePointers{};
    // Resistance data: Rp = -z1 = 0, Rs = 2, L = 0, no zero sequence.
    ESYS65_BR(1, s.ba, s.bb, s.bc, s.bab, s.bbc, s.bca, 1, 1, 2, 3, 0.0, kRs, 0.0, 0.0, 0.0, 50, 50, 0, 110, 0, 1, 1,
              1, 0.3, 110, 100, 1, 110, 0.01, 0.1, 1, 0.001, 0.1, 0, P, Q, E, ph);
    EXPECT_EQ(g_ptrs.NEXC, 65);
  });
  expect_same(ref, br, 1e-9);
  EXPECT_GT(std::fabs(ref.va.back()) + std::fabs(ref.vb.back()), 1.0);
}

TEST(SeqSource, SingleCallNodeFormGivesThePerStepFormsVoltages) {
  const LoadRun ref = per_step_run(600);
  net_allocate(6, 1, 10);
  g_nodes.STOR.allocate_cleared(200);
  g_stor.RTCL.allocate_cleared(10);
  add_loads();
  f64 P = 0, Q = 0, E = 0, ph = 0, Ia = 0, Ib = 0, Ic = 0;
  f64 maxi = 0.0, peak = 0.0;
  const LoadRun nd = run_load(600, [&](int32) {
    g_ptrs = StoragePointers{};
    ESYS65(1, 1, 2, 3, 0, 1, 1, 2, 3, 0.0, kRs, 0.0, 0.0, 0.0, 50, 50, 0, 110, 0, 1, 1, 1, 0.3, 110, 100, 1, 110,
           0.01, 0.1, 1, 0.001, 0.1, 0, P, Q, E, ph, Ia, Ib, Ic);
    // The currents delivered into the terminals sum to zero on a balanced star.
    maxi = std::max(maxi, std::fabs(Ia + Ib + Ic));
    peak = std::max(peak, std::fabs(Ia));
  });
  // In its first step the node form marks its terminals as Norton buses with
  // an injection of 1e-7 A, which moves the first solution by 1e-7 A times
  // the node's resistance to ground; from the next step on the forms agree.
  expect_same(ref, nd, 1e-6, 0);
  expect_same(ref, nd, 1e-9, 1);
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(maxi, 1e-6 * peak);
}

}  // namespace
}  // namespace korva::test
