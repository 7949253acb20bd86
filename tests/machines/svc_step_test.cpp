// The compensator step: its storage footprint on every path, the stage
// requests, and the compensator on a stiff 60 Hz source through the network
// solution (FINISHUP): blocked, capacitors only, reactors only against a
// phasor solution of its linear circuit, and a stage change.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <vector>

#include "svc_fixture.hpp"

namespace korva::test {
namespace {

using cplx = std::complex<f64>;
constexpr f64 kPi = 3.141592653589793;
constexpr f64 kTwoPi = 2 * kPi;

struct StepArgs {
  f64 alpha = 0.5;
  int32 request = 0, deblock = 1, direction = 0, ordered = 0, mode = 0;
};

void call_step(SvcArgs& a, StepArgs& s) {
  SVC_STEP(a.ss, a.br_a, a.br_b, a.br_c, s.alpha, s.request, s.deblock, s.direction, s.ordered, s.mode);
}

// A compensator of nsub sub-steps set up on the fixture network in the
// set-up pass.
SvcArgs set_up(int32 nsub) {
  svc_setup_pass();
  SvcArgs a;
  a.NSUB = nsub;
  a.call();
  return a;
}

// The first step of a run (the set-up pass): the later calls are ordinary
// steps.
void first_step(SvcArgs& a, StepArgs& s) {
  svc_pointers();
  call_step(a, s);
  g_run.ReadDataPass = false;
}

// --------------------------------------------------------- footprint -----

TEST(SvcStep, PointersAdvanceByTheFootprintOnEveryPath) {
  struct Case {
    const char* what;
    int32 nsub, deblock;
    bool first;
  } cases[] = {{"first step", 4, 1, true}, {"blocked", 4, 0, false}, {"NSUB 0", 0, 1, false},
               {"ordinary", 2, 1, false}};
  for (const Case& c : cases) {
    SvcArgs a = set_up(c.nsub);
    StepArgs s;
    s.deblock = c.deblock;
    for (int n = 0; n < 3; ++n) {
      g_run.ReadDataPass = c.first && n == 0;
      svc_pointers();
      g_ptrs.NEXC = 5;
      g_ptrs.NRTCF = 1;
      g_ptrs.NRTCI = 1;
      if (n == 0) g_nodes.STOR.fill(0.0);
      call_step(a, s);
      EXPECT_EQ(g_ptrs.NEXC, 5 + 241) << c.what;
      EXPECT_EQ(g_ptrs.NRTCF, 132) << c.what;
      EXPECT_EQ(g_ptrs.NRTCI, 5) << c.what;
    }
  }
}

TEST(SvcStep, TwoCompensatorsFindTheirOwnSlotsAndRecords) {
  svc_setup_pass();
  SvcArgs a, b;
  b.NC0 = 1;
  a.call();
  b.call();
  StepArgs sa, sb;
  svc_pointers();
  call_step(a, sa);
  EXPECT_EQ(g_ptrs.NEXC, 241);
  call_step(b, sb);
  EXPECT_EQ(g_ptrs.NEXC, 482);
  EXPECT_EQ(g_ptrs.NRTCF, 263);
  EXPECT_EQ(g_ptrs.NRTCI, 9);
  // The stages in service: slot 140 of each (after the 2 predictor slots).
  EXPECT_EQ(g_nodes.STOR(2 + 140), 4.0);
  EXPECT_EQ(g_nodes.STOR(241 + 2 + 140), 1.0);
  EXPECT_EQ(sa.ordered, 4);
  EXPECT_EQ(sb.ordered, 1);
}

TEST(SvcStep, RequestsBeyondTheLimitsOrDuringAChangeAreDropped) {
  SvcArgs a = set_up(1);
  StepArgs s;
  s.mode = 1;
  first_step(a, s);
  // Requests in turn, each a step; a stage count of 0 is not checked.
  // Caller copies of the direction and the ordered number (where given)
  // do not count.
  struct Request {
    const char* what;
    int32 request;
    std::optional<int32> direction, ordered;
    int32 want_request, want_direction, want_ordered;
    f64 want_stages;
  } steps[] = {
      {"all four stages in: +1 is cleared and nothing changes", 1, {}, {}, 0, 0, 4, 0.0},
      {"-1 on a dead circuit: no capacitor current to wait for, every branch drops a stage at once", -1, {}, {}, -1,
       0, 3, 3.0},
      {"+1: adding waits for a switch voltage that never changes sign", 1, {}, {}, 1, 1, 4, 0.0},
      {"-1 while the change is in progress is cleared", -1, 0, 99, 0, 1, 4, 3.0},
  };
  for (const Request& r : steps) {
    s.request = r.request;
    if (r.direction) s.direction = *r.direction;
    if (r.ordered) s.ordered = *r.ordered;
    svc_pointers();
    call_step(a, s);
    EXPECT_EQ(s.request, r.want_request) << r.what;
    EXPECT_EQ(s.direction, r.want_direction) << r.what;
    EXPECT_EQ(s.ordered, r.want_ordered) << r.what;
    if (r.want_stages != 0.0) {
      for (int k = 0; k < 6; ++k) EXPECT_EQ(g_nodes.STOR(2 + 140 + k), r.want_stages) << r.what;
    }
  }
}

TEST(SvcStep, WithoutSubStepsOnlyTheFluxAndTheTerminalCurrentsMove) {
  SvcArgs a = set_up(0);
  StepArgs s;
  s.deblock = 1;
  s.mode = 1;
  // Terminal voltages of the last solution and some circuit state.
  for (int32 p = 1; p <= 3; ++p) g_nodes.NodeVoltage(p, 1) = 100.0 * std::cos(p * 2.0);
  g_nodes.STOR(2 + 14) = 0.25;  // i1
  g_nodes.STOR(2 + 26) = 3.0;   // X7
  first_step(a, s);
  svc_pointers();
  s.request = -1;
  call_step(a, s);
  EXPECT_EQ(g_nodes.STOR(2 + 14), 0.25);
  EXPECT_EQ(g_nodes.STOR(2 + 26), 3.0);
  EXPECT_EQ(s.ordered, 4);  // no pass, no stage control
  // The flux estimates moved, and the terminal branches carry the primary
  // current: CCBR = (isat - i1 + v' Gi) k.
  EXPECT_NE(g_nodes.STOR(2 + 235), 0.0);
  const f64 vpa = (1.0 - std::pow(a.w() * g_run.DELT, 2)) * g_nodes.NodeVoltage(1, 1) +
                  a.w() * g_run.DELT / std::sqrt(3.0) * (g_nodes.NodeVoltage(3, 1) - g_nodes.NodeVoltage(2, 1));
  EXPECT_NEAR(g_branch.CCBR(1, 1), (-0.25 + vpa * a.Gi(g_run.DELT)) * a.k, 1e-9);
}

TEST(SvcStep, BlockedStillHandlesStageRequestsAndClearsHeldPulses) {
  SvcArgs a = set_up(1);
  StepArgs s;
  s.mode = 1;
  s.deblock = 1;
  first_step(a, s);
  // Deblocked in firing mode 1: pulses set by the case stay from step to step.
  for (int32 m : {1, 2, 3, 4, 5, 6, 31, 32, 33, 34, 35, 36}) g_nodes.STOR(2 + m) = 1.0;
  for (int n = 0; n < 3; ++n) {
    svc_pointers();
    call_step(a, s);
  }
  for (int32 m : {1, 2, 3, 4, 5, 6, 31, 32, 33, 34, 35, 36}) EXPECT_EQ(g_nodes.STOR(2 + m), 1.0) << m;
  // Blocked: the pulses go to 0, and a request is still taken (on the dead
  // circuit every branch drops its stage at once).
  s.deblock = 0;
  s.request = -1;
  svc_pointers();
  call_step(a, s);
  for (int32 m : {1, 2, 3, 4, 5, 6, 31, 32, 33, 34, 35, 36}) EXPECT_EQ(g_nodes.STOR(2 + m), 0.0) << m;
  EXPECT_EQ(s.ordered, 3);
  EXPECT_EQ(g_nodes.STOR(2 + 140), 3.0);
}

// ----------------------------------------------------- stiff source rig ---

// The compensator's terminals on a stiff 60 Hz source (a Norton equivalent
// of 1000 S at each terminal node) solved by the network each step.
struct Rig {
  SvcArgs a;
  StepArgs s;
  f64 Gs = 1000.0;
  f64 peak = 230.0 * std::sqrt(2.0 / 3.0);
  f64 w = kTwoPi * 60.0;
  int per_cycle = 2000;
  std::vector<std::array<f64, 3>> v, i;  // node voltages and drawn terminal currents per step
  bool hold_pulses = false;
  f64 pulse_value = 0.0;

  void start() {
    svc_network();
    g_run.DELT = 1.0 / (60.0 * per_cycle);
    for (int32 p = 1; p <= 3; ++p) {
      g_ssmat.GM(p, p, 1) = Gs;
      g_nodes.NortonFlag(p, 1) = kTrue;
    }
    run_start();
    SET_USEKLU();
  }

  void step(int32 k) {
    g_run.StepCount = k;
    g_run.TIME = k * g_run.DELT;
    g_run.ReadDataPass = k == 0;
    g_run.FirstStep = k == 0;
    if (k == 0) {
      svc_pointers();
      a.call();
      convert_gm_diagonal();
    }
    svc_pointers();
    if (hold_pulses)
      for (int32 m : {1, 2, 3, 4, 5, 6, 31, 32, 33, 34, 35, 36}) g_nodes.STOR(2 + m) = pulse_value;
    call_step(a, s);
    for (int32 p = 1; p <= 3; ++p) g_nodes.NortonI(p, 1) = Gs * peak * std::cos(w * g_run.TIME - (p - 1) * kTwoPi / 3);
    run_step(k);
    std::array<f64, 3> vv{}, ii{};
    for (int32 p = 1; p <= 3; ++p) {
      vv[static_cast<std::size_t>(p - 1)] = g_nodes.NodeVoltage(p, 1);
      // Branch from ground to the node: current into the node CCBR - GEQ v.
      ii[static_cast<std::size_t>(p - 1)] = -(g_branch.CCBR(p, 1) - g_branch.GEQ(p, 1) * g_nodes.NodeVoltage(p, 1));
    }
    v.push_back(vv);
    i.push_back(ii);
  }

  void run(int32 from, int32 to) {
    for (int32 k = from; k < to; ++k) step(k);
  }

  // Fundamental phasor (peak) of phase p over the last cycle.
  cplx fundamental(const std::vector<std::array<f64, 3>>& x, int p) const {
    cplx sum = 0.0;
    const std::size_t n = x.size();
    for (int m = 0; m < per_cycle; ++m) {
      const std::size_t idx = n - static_cast<std::size_t>(per_cycle) + static_cast<std::size_t>(m);
      const f64 t = static_cast<f64>(idx) * g_run.DELT;
      sum += x[idx][static_cast<std::size_t>(p)] * std::exp(cplx(0.0, -w * t));
    }
    return sum * (2.0 / per_cycle);
  }

  // Reactive power drawn, MVAr (kV x kA), from the fundamentals.
  f64 reactive() const {
    f64 q = 0.0;
    for (int p = 0; p < 3; ++p) q += 0.5 * std::imag(fundamental(v, p) * std::conj(fundamental(i, p)));
    return q;
  }
};

// Phasor solution of the compensator's linear circuit, from its physical
// description: the nine coupled windings (primary at the terminal voltages,
// delta-side windings across the three branches of group 1, star-side
// windings to the terminals of group 2 with a floating star point), each
// branch a capacitor C with Rd across it beside the reactor LT in series
// with the valve resistance Rv and its snubber Rs + Cs. Returns the currents
// drawn at the terminals: k times the primary currents plus G0 k v.
std::array<cplx, 3> phasor_solution(const SvcArgs& a, const std::array<cplx, 3>& V, f64 C, f64 Rv) {
  const f64 w = a.w();
  const cplx jw(0.0, w);
  f64 L[9][9];
  winding_matrix(a, L);
  const cplx Zsn = a.Rs + 1.0 / (jw * (a.Cs * 1e-6));
  const cplx Zpair = Rv * Zsn / (Rv + Zsn);
  const cplx Y = jw * C + 1.0 / a.Rd + 1.0 / (jw * a.LT() + Zpair);
  // Unknowns: I1..I9 (0-8), V4..V6 (9-11), loop current J (12), star
  // terminal potentials Va, Vb, Vc (13-15); the star point at 0.
  constexpr int n = 16;
  cplx M[n][n + 1] = {};
  for (int r = 0; r < 9; ++r) {
    for (int c = 0; c < 9; ++c) M[r][c] = -jw * L[r][c];
    if (r < 3)
      M[r][n] = -V[static_cast<std::size_t>(r)];
    else if (r < 6)
      M[r][9 + (r - 3)] = 1.0;
    else
      M[r][13 + (r - 6)] = 1.0;
  }
  M[9][9] = M[9][10] = M[9][11] = 1.0;  // the delta closes
  for (int k = 0; k < 3; ++k) {         // winding + branch = loop current
    M[10 + k][3 + k] = 1.0;
    M[10 + k][9 + k] = Y;
    M[10 + k][12] = -1.0;
  }
  // Group 2 branch voltages: 4 = Vb - Va, 5 = Vc - Vb, 6 = Va - Vc.
  auto add_branch_current = [&](int row, int br, cplx sign) {
    const int plus[3] = {14, 15, 13}, minus[3] = {13, 14, 15};
    M[row][plus[br]] += sign * Y;
    M[row][minus[br]] -= sign * Y;
  };
  // Node a: I7 - ib4 + ib6 = 0; node b: I8 - ib5 + ib4 = 0; node c: I9 - ib6 + ib5 = 0.
  M[13][6] = 1.0;
  add_branch_current(13, 0, -1.0);
  add_branch_current(13, 2, 1.0);
  M[14][7] = 1.0;
  add_branch_current(14, 1, -1.0);
  add_branch_current(14, 0, 1.0);
  M[15][8] = 1.0;
  add_branch_current(15, 2, -1.0);
  add_branch_current(15, 1, 1.0);
  // Gaussian elimination with partial pivoting.
  for (int c = 0; c < n; ++c) {
    int best = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(M[r][c]) > std::abs(M[best][c])) best = r;
    for (int m = 0; m <= n; ++m) std::swap(M[c][m], M[best][m]);
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const cplx f = M[r][c] / M[c][c];
      for (int m = c; m <= n; ++m) M[r][m] -= f * M[c][m];
    }
  }
  std::array<cplx, 3> I{};
  for (int p = 0; p < 3; ++p)
    I[static_cast<std::size_t>(p)] = a.k * (M[p][n] / M[p][p]) + a.G0 * a.k * V[static_cast<std::size_t>(p)];
  return I;
}

// Each group of branches reaches the network through its own leakage
// reactance (X12 or X13), where the sizing counts X12 for all of them, and
// the magnetising current draws its own share: with small leakage and
// magnetising values the reactive power comes close to the design values.
void configure(Rig& r) {
  r.a.X12 = r.a.X13 = 0.03;
  r.a.X23 = 0.06;
  r.a.Im1 = r.a.Im2 = r.a.Im3 = 0.5;
  // Rd damps the resonance of the capacitors with the leakage reactance
  // (time constant 2 Rd C, about 0.4 s) without moving the reactive power.
  r.a.Rd = 2000.0;
  r.a.tau = 0.02;
  r.a.knee = 1.2;
  r.a.NSUB = 1;
  r.a.NPASS = 4;
}

TEST(SvcStiffSource, BlockedDrawsOnlyTheShuntCurrent) {
  Rig r;
  configure(r);
  r.per_cycle = 400;
  r.s.deblock = 0;
  r.s.mode = 0;
  r.start();
  r.run(0, 4000);
  const f64 tol = 1e-3 * r.a.G0 * r.a.k * r.peak;
  for (std::size_t n = 800; n < r.v.size(); ++n)
    for (std::size_t p = 0; p < 3; ++p)
      ASSERT_NEAR(r.i[n][p], r.a.G0 * r.a.k * r.v[n][p], tol) << n << " " << p;
}

TEST(SvcStiffSource, CapacitorsAloneMatchThePhasorSolution) {
  Rig r;
  configure(r);
  r.s.mode = 1;  // pulse slots stay 0: the reactors stay blocked
  r.start();
  r.run(0, 2000 * 150);
  std::array<cplx, 3> V, I;
  for (int p = 0; p < 3; ++p) V[static_cast<std::size_t>(p)] = r.fundamental(r.v, p);
  for (int p = 0; p < 3; ++p) I[static_cast<std::size_t>(p)] = r.fundamental(r.i, p);
  const std::array<cplx, 3> want = phasor_solution(r.a, V, 4 * r.a.Cst(4) * 1e-6, r.a.Roff);
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_NEAR(std::abs(I[p] - want[p]) / std::abs(want[p]), 0.0, 2e-3)
        << p << " sim " << I[p] << " phasor " << want[p];
  }
  // Capacitive: the drawn reactive power is negative, near QC.
  const f64 q = r.reactive();
  EXPECT_NEAR(-q, r.a.QC, 0.03 * r.a.QC) << q;
}

TEST(SvcStiffSource, ConductingReactorsMatchThePhasorSolution) {
  Rig r;
  configure(r);
  r.a.NC0 = 0;
  r.s.mode = 1;
  r.hold_pulses = true;
  r.pulse_value = 1.0;
  r.start();
  r.run(0, 2000 * 150);
  std::array<cplx, 3> V, I;
  for (int p = 0; p < 3; ++p) V[static_cast<std::size_t>(p)] = r.fundamental(r.v, p);
  for (int p = 0; p < 3; ++p) I[static_cast<std::size_t>(p)] = r.fundamental(r.i, p);
  const f64 C0 = std::max(r.a.C0raw(4), 0.05 * r.a.Cst(4)) * 1e-6;
  const std::array<cplx, 3> want = phasor_solution(r.a, V, C0, r.a.Ron);
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_NEAR(std::abs(I[p] - want[p]) / std::abs(want[p]), 0.0, 5e-3)
        << p << " sim " << I[p] << " phasor " << want[p];
  }
  // Inductive: QL less what C0 supplies (C0 against the full 4 Cst that
  // makes QC).
  const f64 q = r.reactive();
  const f64 qc0 = r.a.QC * C0 / (4 * r.a.Cst(4) * 1e-6);
  EXPECT_NEAR(q, r.a.QL - qc0, 0.03 * r.a.QL) << q;
}

TEST(SvcStiffSource, StageRequestSwitchesEachBranchAtItsOwnZeroCrossing) {
  Rig r;
  configure(r);
    r.a.NC0 = 2;
  r.s.mode = 1;
  r.start();
  const int32 kAt = 2000 * 150;
  const int32 base = 2;  // after the predictor's slots
  auto n_of = [&](int k) { return static_cast<int>(g_nodes.STOR(base + 140 + k)); };
  auto vbr = [&](int k) {
    // Branch voltages from the stored states: X7, X8 (slots 26, 27), X9, X10 (53, 54).
    const f64 X7 = g_nodes.STOR(base + 26), X8 = g_nodes.STOR(base + 27), X9 = g_nodes.STOR(base + 53),
              X10 = g_nodes.STOR(base + 54);
    const f64 v[6] = {X7, X8, -(X7 + X8), X9, X10, -(X9 + X10)};
    return v[k];
  };
  std::vector<std::array<f64, 6>> hist;
  std::array<f64, 6> now{};
  r.run(0, kAt - 1);
  for (int k = 0; k < 6; ++k) now[static_cast<std::size_t>(k)] = vbr(k);
  hist.push_back(now);
  r.step(kAt - 1);
  for (int k = 0; k < 6; ++k) now[static_cast<std::size_t>(k)] = vbr(k);
  hist.push_back(now);
  r.s.request = 1;
  std::array<int, 6> switched_at{};
  switched_at.fill(-1);
  int last = -1;
  for (int32 n = kAt; n < kAt + 2000; ++n) {
    const std::array<int, 6> before = {n_of(0), n_of(1), n_of(2), n_of(3), n_of(4), n_of(5)};
    r.step(n);
    if (n > kAt) {
      EXPECT_EQ(r.s.request, 0);
    }
    for (int k = 0; k < 6; ++k) {
      const auto K = static_cast<std::size_t>(k);
      if (n_of(k) != before[K]) {
        EXPECT_EQ(n_of(k), 3);
        EXPECT_EQ(switched_at[K], -1);
        switched_at[K] = n;
        // The switch voltage (branch voltage, the stage's trapped voltage
        // being 0) changed sign between the two steps before.
        const std::size_t h = hist.size();
        EXPECT_LT(hist[h - 1][K] * hist[h - 2][K], 0.0) << "branch " << k + 1;
      }
    }
    bool all = true;
    for (int k = 0; k < 6; ++k) all = all && switched_at[static_cast<std::size_t>(k)] >= 0;
    if (all && last < 0) last = n;
    EXPECT_EQ(r.s.direction, all ? 0 : 1) << n;
    EXPECT_EQ(r.s.ordered, 3);
    // The branch voltages of each group sum to zero (stored X(1..6)).
    const f64 g1 = g_nodes.STOR(base + 116) + g_nodes.STOR(base + 117) + g_nodes.STOR(base + 118);
    const f64 X4 = g_nodes.STOR(base + 119), X5 = g_nodes.STOR(base + 120), X6 = g_nodes.STOR(base + 121);
    EXPECT_NEAR(g1, 0.0, 1e-9);
    EXPECT_NEAR((X5 - X4) + (X6 - X5) + (X4 - X6), 0.0, 1e-9);
    for (int k = 0; k < 6; ++k) now[static_cast<std::size_t>(k)] = vbr(k);
    hist.push_back(now);
  }
  ASSERT_GE(last, 0);
  // Not all at once: the branches cross zero at different instants.
  int distinct = 0;
  for (int k = 0; k < 6; ++k) {
    bool seen = false;
    for (int m = 0; m < k; ++m) seen = seen || switched_at[static_cast<std::size_t>(m)] == switched_at[static_cast<std::size_t>(k)];
    if (!seen) ++distinct;
  }
  EXPECT_GE(distinct, 3);
  // The stage change shows in the reactive power: about 3/4 QC after 2/4.
  r.run(kAt + 2000, kAt + 2000 * 150);
  EXPECT_NEAR(-r.reactive(), 0.75 * r.a.QC, 0.04 * r.a.QC);
}

}  // namespace
}  // namespace korva::test
