// The saturable transformer model: the curve against its stated numbers,
// the state and configuration blocks and the pointer advances on every
// path, the rotation and zero-sequence rules, the flux hold, the two-call
// form's rescaling, and the refusals.
#include <cmath>
#include <string>

#include "network/net_state.hpp"
#include "run/run_loop.hpp"
#include "transformers/saturable.hpp"
#include "transformers/saturable_detail.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

// Two subsystems (six and three nodes), four branches in subsystem 1:
// 1-2 (branch 1), 3-4 (branch 2), 5 to ground (branch 3), 6 to ground.
std::string sat_map() {
  std::string m = map_text();
  m.replace(m.find("STOR = 100"), 10, "STOR = 400");
  m.replace(m.find("RTCF = 40"), 9, "RTCF = 200");
  return m;
}
const char* kBranches = "BRANCHES:\n 1 2 R 1000.0\n 3 4 R 1000.0\n 5 0 R 1000.0\n 6 0 R 1000.0\n";

class Saturable : public XfmrCase {
 protected:
  void SetUp() override {
    XfmrCase::SetUp();
    load(kBranches, sat_map());
    g_netctl.HarmCount = 0;
  }
  void reload() {
    TearDown();
    SetUp();
  }
  static void begin_step(bool first) {
    g_run.ReadDataPass = first;
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = 1;
    g_ptrs.NRTCI = 1;
  }
  static f64 slot(int32 k) { return g_nodes.STOR(k); }
  static void volts(f64 v1, f64 v2, f64 v3, f64 v4, f64 v5, f64 v6) {
    const f64 v[6] = {v1, v2, v3, v4, v5, v6};
    for (int32 n = 1; n <= 6; ++n) g_nodes.NodeVoltage(n, 1) = v[n - 1];
  }
  static void clear_norton() { clear_norton_rows(); }
};

constexpr f64 kW = 2 * 3.141592653589793 * 50.0;

// The curve of the stated example: 1.4 MVA, 33 kV, XAIR 0.2, knee 1.25,
// 50 Hz, 0.4 % magnetising current.
TEST_F(Saturable, CurveOfTheExampleRating) {
  begin_step(true);
  TSAT21(1, 0, 2, 0, 3, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0);
  const f64 L = 0.2 * 33 * 33 / (1.4 * kW), Ipk = std::sqrt(2.0) * 1.4 * 0.004 / 33, lr = std::sqrt(2.0) * 33 / kW;
  EXPECT_NEAR(L, 0.4952, 1e-4);
  EXPECT_NEAR(Ipk, 2.40e-4, 1e-6);
  EXPECT_NEAR(lr, 0.14855, 1e-5);
  EXPECT_NEAR(slot(5), 1.25 * lr, 1e-15);
  EXPECT_NEAR(slot(5), 0.18569, 1e-5);
  EXPECT_NEAR(slot(3), 0.5 / L, 1e-12);
  EXPECT_NEAR(slot(9), 1.2 * Ipk, 1e-18);
  EXPECT_NEAR(slot(6), 1.4 * Ipk / (33.0 * 33.0), 1e-20);
  EXPECT_EQ(slot(10), 33.0);
  const auto i = [](f64 lam) { return satcurve::current(lam, slot(2), slot(3), slot(4), slot(5)); };
  EXPECT_NEAR(i(lr) / Ipk, 0.9992, 1e-4);
  EXPECT_NEAR(i(1.25 * lr) / Ipk, 19.6, 0.05);
  EXPECT_NEAR(i(2 * lr) / Ipk, 938, 0.5);
  // Zero at zero flux linkage (c4 cancels the offset) and odd.
  EXPECT_NEAR(i(0.0), 0.0, 1e-18);
  for (f64 x : {0.3, 1.0, 1.7}) EXPECT_EQ(i(-x * lr), -i(x * lr));
  // Far above the knee the slope is 1 / L.
  EXPECT_NEAR((i(20 * lr + 1e-3) - i(20 * lr)) / 1e-3, 1.0 / L, 1e-5 / L);
}

// The first step fills the fixed slots and the Norton flags; every path
// advances NEXC by 21 and leaves slot 1 alone.
TEST_F(Saturable, FirstStepSlotsAndPointer) {
  g_nodes.STOR(1) = 7.0;
  g_nodes.STOR(22) = 9.0;
  begin_step(true);
  TSAT21(1, 2, 3, 4, 5, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.02, 0.004, 0.0, 1);
  EXPECT_EQ(g_ptrs.NEXC, 21);
  EXPECT_EQ(slot(1), 7.0);
  EXPECT_EQ(slot(22), 9.0);
  EXPECT_EQ(slot(7), 0.5 * g_run.DELT);
  EXPECT_EQ(slot(8), 25.0);
  const f64 x = kW * g_run.DELT;
  EXPECT_EQ(slot(20), 1 - x * x);
  EXPECT_EQ(slot(21), 0.577350269189626 * x);
  for (int32 n = 1; n <= 5; ++n) EXPECT_TRUE(is_true(g_nodes.NortonFlag(n, 1))) << n;
  EXPECT_FALSE(is_true(g_nodes.NortonFlag(6, 1)));
  // The same slots again from the next block on.
  TSAT21(1, 2, 3, 4, 5, 0, 1, 1.4, 33.0, 0.2, -1.0, 50.0, 0.02, 0.004, 0.0, 0);
  EXPECT_EQ(g_ptrs.NEXC, 42);
  EXPECT_EQ(slot(21 + 5), slot(5));
  EXPECT_EQ(slot(22), 9.0);
}

TEST_F(Saturable, DecayCoefficientOfT) {
  const struct {
    f64 T, D;
  } rows[] = {{0.005, 0.0}, {-0.02, 25.0}, {10.0, 0.1}, {5.0, 0.1}, {0.5, 1.0}, {-1e-9, 0.0}, {0.01, 50.0}};
  for (const auto& r : rows) {
    begin_step(true);
    TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, r.T, 0.004, 0.0, 0);
    EXPECT_DOUBLE_EQ(slot(8), r.D) << r.T;
  }
}

// One step of three grounded windings: the flux linkage is the trapezoidal
// integral of the winding voltage, the current the curve of it, injected
// out of the winding's first node.
TEST_F(Saturable, StepIntegratesAndInjects) {
  begin_step(true);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
  volts(40.0, 0, 0, 0, 0, 0);
  clear_norton();
  const f64 f0 = slot(11), p0 = slot(12);
  begin_step(false);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
  const f64 lam = (40.0 + p0) * 0.5 * g_run.DELT + f0;
  EXPECT_DOUBLE_EQ(slot(11), lam);
  EXPECT_EQ(slot(12), 40.0);
  const f64 i = satcurve::current(lam, slot(2), slot(3), slot(4), slot(5));
  EXPECT_EQ(slot(17), i);
  EXPECT_EQ(slot(18), 0.0);
  EXPECT_EQ(g_nodes.NortonI(1, 1), -i);
  EXPECT_EQ(g_nodes.NortonI(2, 1), 0.0);
  EXPECT_EQ(g_ptrs.NEXC, 21);
}

// EN = 0: the flux linkages advance, the currents are 0, nothing is
// injected. |KNEE| < 1e-6: nothing moves at all, the old currents stay.
TEST_F(Saturable, DisabledAndSwitchedOff) {
  begin_step(true);
  TSAT21(1, 2, 3, 4, 5, 6, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0);
  volts(100.0, 0, 0, 50.0, 0, 0);
  clear_norton();
  for (int s = 0; s < 50; ++s) {
    begin_step(false);
    TSAT21(1, 2, 3, 4, 5, 6, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0);
    ASSERT_EQ(g_ptrs.NEXC, 21);
  }
  EXPECT_GT(slot(11), 0.0);
  EXPECT_LT(slot(13), 0.0);
  EXPECT_EQ(slot(17), 0.0);
  EXPECT_EQ(slot(18), 0.0);
  for (int32 n = 1; n <= 6; ++n) EXPECT_EQ(g_nodes.NortonI(n, 1), 0.0);
  begin_step(false);
  TSAT21(1, 2, 3, 4, 5, 6, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
  const f64 ia = slot(17), fa = slot(11);
  ASSERT_NE(ia, 0.0);
  begin_step(false);
  TSAT21(1, 2, 3, 4, 5, 6, 1, 1.4, 33.0, 0.2, 5e-7, 50.0, 0.0, 0.004, 0.0, 1);
  EXPECT_EQ(g_ptrs.NEXC, 21);
  EXPECT_EQ(slot(17), ia);
  EXPECT_EQ(slot(11), fa);
  clear_norton();
  begin_step(false);
  TSAT21(1, 2, 3, 4, 5, 6, 1, 1.4, 33.0, 0.2, -5e-7, 50.0, 0.0, 0.004, 0.0, 1);
  for (int32 n = 1; n <= 6; ++n) EXPECT_EQ(g_nodes.NortonI(n, 1), 0.0);
}

// Absent phases: a pair beyond the subsystem's nodes, both 0, or negative
// takes no part; with two phases the rotation is the identity and no
// zero-sequence removal happens; an absent phase's current is 0 and its
// flux slots stay.
TEST_F(Saturable, AbsentPhases) {
  g_nodes.STOR(15) = 3.0;
  g_nodes.STOR(16) = 4.0;
  g_nodes.STOR(19) = 5.0;
  begin_step(true);
  TSAT21(1, 0, 2, 0, 7, 0, 1, 1.4, 33.0, -0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
  EXPECT_EQ(slot(20), 1.0);
  EXPECT_EQ(slot(21), 0.0);
  EXPECT_EQ(slot(15), 3.0);
  EXPECT_EQ(slot(16), 4.0);
  EXPECT_EQ(slot(19), 0.0);
  volts(100.0, 100.0, 0, 0, 0, 0);
  begin_step(false);
  TSAT21(1, 0, 2, 0, 7, 0, 1, 1.4, 33.0, -0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
  // No zero-sequence removal: both phases integrate the full voltage.
  EXPECT_EQ(slot(11), slot(13));
  EXPECT_GT(slot(11), 0.0);
  for (int32 bad : {-1, 0}) {
    begin_step(true);
    TSAT21(bad, 0, 2, 0, 3, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
    EXPECT_EQ(slot(20), 1.0) << bad;
  }
}

// All three phases and XAIR <= 1e-6 (here -0.2, which also sets L from
// 0.2): the zero-sequence parts of the voltages and of the currents go.
TEST_F(Saturable, ZeroSequenceRemoval) {
  for (f64 xair : {-0.2, 0.2}) {
    begin_step(true);
    TSAT21(1, 0, 2, 0, 3, 0, 1, 1.4, 33.0, xair, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
    volts(1e4, 1e4, 1e4, 0, 0, 0);  // a pure zero-sequence voltage, large enough to saturate
    for (int s = 0; s < 40; ++s) {
      begin_step(false);
      TSAT21(1, 0, 2, 0, 3, 0, 1, 1.4, 33.0, xair, 1.25, 50.0, 0.0, 0.004, 0.0, 1);
    }
    if (xair < 0) {
      EXPECT_NEAR(slot(11), 0.0, 1e-12);
      EXPECT_NEAR(slot(17) + slot(18) + slot(19), 0.0, 1e-15);
    } else {
      EXPECT_GT(slot(11), 1.0);
      EXPECT_GT(slot(17) + slot(18) + slot(19), 1.0);
    }
  }
  EXPECT_NEAR(slot(3), 0.5 / (0.2 * 33 * 33 / (1.4 * kW)), 1e-12);
}

// A negative knee holds the flux linkage once the current reaches Ih; the
// current of the new flux linkage is still stored and injected.
TEST_F(Saturable, NegativeKneeHoldsTheFlux) {
  begin_step(true);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, -1.25, 50.0, 0.0, 0.004, 0.0, 1);
  volts(200.0, 0, 0, 0, 0, 0);
  f64 held = -1.0;
  for (int s = 0; s < 400; ++s) {
    const f64 before = slot(11);
    begin_step(false);
    TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, -1.25, 50.0, 0.0, 0.004, 0.0, 1);
    if (slot(17) >= slot(9)) {
      EXPECT_EQ(slot(11), before);
      held = before;
    } else {
      EXPECT_GT(slot(11), before);
    }
  }
  ASSERT_GT(held, 0.0);
  EXPECT_GE(slot(17), slot(9));
  EXPECT_EQ(slot(11), held);
}

// V is watched: a change by 1e-6 or more recomputes the curve, a smaller
// one keeps it; other arguments only act together with V.
TEST_F(Saturable, CurveFollowsV) {
  begin_step(true);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0);
  const f64 K = slot(5);
  begin_step(false);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 2.8, 33.0 + 5e-7, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0);
  EXPECT_EQ(slot(5), K);
  EXPECT_EQ(slot(10), 33.0);
  begin_step(false);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 36.3, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0);
  EXPECT_NEAR(slot(5), K * 1.1, 1e-15);
  EXPECT_EQ(slot(10), 36.3);
}

TEST_F(Saturable, NoLoadLossWarningLines) {
  ConsoleCapture cap;
  begin_step(true);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.01, 0);
  const char* lines[] = {"Warning - The No Load Losses specified in the", "TSAT21 argument list are non-zero!",
                         "This feature has been disabled in TSAT21 because",
                         "the losses should be placed across each winding,",
                         "not to ground.  Update your HALDO component to", "make the NLL argument 0.0 and then put",
                         "resistors across each winding."};
  std::string expect;
  for (const char* l : lines) expect += std::string(" ") + l + "\n";
  EXPECT_EQ(cap.text(), expect);
  // Not again after the first step, nor below 1e-10.
  begin_step(false);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.01, 0);
  begin_step(true);
  TSAT21(1, 0, 0, 0, 0, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 1e-11, 0);
  EXPECT_EQ(cap.text(), expect);
}

TEST_F(Saturable, NoPhaseEndsTheRunWithMessage403) {
  ConsoleCapture cap;
  begin_step(true);
  EXPECT_TRUE(aborts([] { TSAT21(0, 0, -1, 2, 9, 0, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 0.0, 0); }));
  EXPECT_TRUE(cap.has("DISCREPANCY FOUND BETWEEN ARRAY DIMENSIONING")) << cap.text();
  EXPECT_TRUE(cap.has("SUBROUTINE TSAT21")) << cap.text();
  EXPECT_TRUE(cap.has(" **** EXECUTION TERMINATING  ****")) << cap.text();
}

// Ratings that divide by zero are refused in the first step, with every
// failing check reported; a curve without a real root too.
TEST_F(Saturable, RatingsNotAboveZeroAreRefused) {
  const struct {
    f64 S, V, F, X, Im;
    std::vector<std::string> lines;
  } rows[] = {
      {0.0, 33.0, 50.0, 0.2, 0.004, {"Unrealistic Transformer MVA Rating."}},
      {1.4, -33.0, 50.0, 0.2, 0.004, {"Unrealistic Transformer Voltage Rating."}},
      {1.4, 33.0, 0.0, 0.2, 0.004, {"Unrealistic Transformer Frequency."}},
      {0.0, 0.0, 0.0, 0.2, 0.004,
       {"Unrealistic Transformer MVA Rating.", "Unrealistic Transformer Voltage Rating.",
        "Unrealistic Transformer Frequency."}},
      {1.4, 33.0, 50.0, 50.0, 0.99, {"Saturation curve cannot be formed from XAIR and IM."}},
  };
  // The abort releases the arrays: each row reads the case again.
  for (const auto& r : rows) {
    if (&r != &rows[0]) load(kBranches, sat_map());
    ConsoleCapture cap;
    begin_step(true);
    EXPECT_TRUE(aborts([&] { TSAT21(1, 0, 0, 0, 0, 0, 1, r.S, r.V, r.X, 1.25, r.F, 0.0, r.Im, 0.0, 1); }));
    for (const std::string& l : r.lines) EXPECT_TRUE(cap.has("***ERROR** " + l)) << cap.text();
    EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by TSAT21")) << cap.text();
  }
  load(kBranches, sat_map());
  ConsoleCapture cap;
  begin_step(true);
  EXPECT_TRUE(aborts([] { TSAT21_INIT(1, 2, 3, 1, 1.4, 0.0, 0.2, 1.25, 50.0, 0.0, 0.4, 0.0); }));
  EXPECT_TRUE(cap.has("TSAT21_INIT")) << cap.text();
}

// The two-call form: the configuration block, the deferred branches, then
// the step's rescaled curve and its assignment to CCBR.
TEST_F(Saturable, TwoCallFormBlocks) {
  begin_step(true);
  g_ptrs.NRTCF = 11;
  TSAT21_INIT(1, 2, 3, 1, 1.4, 33.0, -0.001, 1.005, 50.0, -0.02, 150.0, 0.1);
  EXPECT_EQ(g_ptrs.NRTCF, 26);
  const RtArray<f64>& R = g_stor.RTCF;
  const f64 x = kW * g_run.DELT;
  EXPECT_EQ(R(11), 25.0);
  EXPECT_EQ(R(12), 1 - x * x);
  EXPECT_EQ(R(13), 0.577350269189626 * x);
  EXPECT_EQ(R(14), 0.002);
  EXPECT_EQ(R(15), 0.99);
  EXPECT_EQ(R(16), 1.25);
  EXPECT_EQ(R(17), 0.1);
  EXPECT_EQ(R(18), kW);
  EXPECT_EQ(R(19), 1.4);
  const satcurve::Curve c = satcurve::form("T", 1.4, 33.0, 0.002, 1.25, 50.0, 0.99);
  EXPECT_EQ(R(20), c.c2);
  EXPECT_EQ(R(21), c.c3);
  EXPECT_EQ(R(22), c.K);
  EXPECT_EQ(R(23), c.spv);
  EXPECT_EQ(R(24), c.c4);
  EXPECT_EQ(R(25), c.Ih);
  for (int32 b = 1; b <= 3; ++b) {
    EXPECT_EQ(g_branch.GEQ(b, 1), 0.0);
    EXPECT_TRUE(is_true(g_branch.DEFRDBR(b, 1)));
  }
  EXPECT_FALSE(is_true(g_branch.DEFRDBR(4, 1)));
  ASSERT_EQ(g_netctl.HarmCount, 3);
  for (int32 k = 0; k < 3; ++k) {
    EXPECT_EQ(HarmonicTables[k].HarmKind, 9);
    EXPECT_EQ(HarmonicTables[k].HarmIndex[0], k + 1);
    EXPECT_EQ(HarmonicTables[k].HarmIndex[1], 0);
    EXPECT_EQ(HarmonicTables[k].HarmSubsystem, 1);
  }
  // The step at VF = 1.1: K by 1.1, Ih by 1 / 1.1, c2 by 1.21, c3 by 1 / 1.21.
  g_ptrs.NRTCF = 11;
  TSAT21_FLUX(1, 2, 3, 1, 1.1, 1);
  EXPECT_EQ(g_ptrs.NRTCF, 26);
  EXPECT_EQ(g_ptrs.NEXC, 21);
  EXPECT_NEAR(slot(5), c.K * 1.1, 1e-15);
  EXPECT_NEAR(slot(9), c.Ih / 1.1, 1e-18);
  EXPECT_NEAR(slot(2), c.c2 * 1.21, 1e-15 * c.c2);
  EXPECT_NEAR(slot(3), c.c3 / 1.21, 1e-15 * c.c3);
  EXPECT_NEAR(slot(6), c.spv / (1.1 * 1.1 * 1.1), 1e-20);
  EXPECT_NEAR(satcurve::current(0.0, slot(2), slot(3), slot(4), slot(5)), 0.0, 1e-18);
  EXPECT_EQ(slot(10), 1.1);
  // Recomputed only when VF moves by 0.001 or more.
  const f64 K = slot(5);
  begin_step(false);
  g_ptrs.NRTCF = 11;
  TSAT21_FLUX(1, 2, 3, 1, 1.1009, 1);
  EXPECT_EQ(slot(5), K);
  begin_step(false);
  g_ptrs.NRTCF = 11;
  TSAT21_FLUX(1, 2, 3, 1, 1.1011, 1);
  EXPECT_NEAR(slot(5), c.K * 1.1011, 1e-15);
  // A step of voltage: the currents are assigned, not added.
  volts(300.0, 0, 0, 0, 0, 0);
  for (int s = 0; s < 3; ++s) {
    g_branch.CCBR(1, 1) = 5.0;
    begin_step(false);
    g_ptrs.NRTCF = 11;
    TSAT21_FLUX(1, 2, 3, 1, 1.1011, 1);
    EXPECT_EQ(g_branch.CCBR(1, 1), slot(17));
  }
  EXPECT_GT(slot(17), 0.0);
  g_branch.CCBR(1, 1) = 5.0;
  begin_step(false);
  g_ptrs.NRTCF = 11;
  TSAT21_FLUX(1, 2, 3, 1, 1.1011, 0);
  EXPECT_EQ(g_branch.CCBR(1, 1), 5.0);
  EXPECT_EQ(slot(17), 0.0);
}

// Before TSAT the flux linkage is held once the current reaches Ih; after
// it, it goes on. No zero-sequence removal in the two-call form.
TEST_F(Saturable, TwoCallHoldUntilTsat) {
  begin_step(true);
  TSAT21_INIT(1, 2, 3, 1, 1.4, 33.0, 0.0, 1.25, 50.0, 0.0, 0.4, 0.05);
  g_ptrs.NRTCF = 1;
  TSAT21_FLUX(1, 2, 3, 1, 1.0, 1);
  volts(300.0, 0, 300.0, 0, 300.0, 0);
  bool held = false;
  for (int s = 1; s < 1500; ++s) {
    g_run.TIME = s * g_run.DELT;
    const f64 before = slot(11);
    begin_step(false);
    TSAT21_FLUX(1, 2, 3, 1, 1.0, 1);
    if (g_run.TIME <= 0.05 && slot(17) >= slot(9)) {
      ASSERT_EQ(slot(11), before) << s;
      held = true;
    } else {
      ASSERT_NE(slot(11), before) << s;
    }
  }
  EXPECT_TRUE(held);
  EXPECT_EQ(slot(11), slot(13));
  EXPECT_EQ(slot(13), slot(15));
}

// The branch form: phases from the branches' end nodes (BR2 = 0 drops b
// and c), each given branch an R-C branch with R = 50 V^2 / S and a
// capacitor of companion resistance R / 10.
TEST_F(Saturable, BranchFormRcBranches) {
  begin_step(true);
  TSAT21_BR(1, 2, 3, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 1);
  EXPECT_EQ(g_ptrs.NEXC, 21);
  const f64 R = 50 * 33.0 * 33.0 / 1.4;
  for (int32 b = 1; b <= 3; ++b) EXPECT_NEAR(g_branch.GEQ(b, 1), 1.0 / (R + R / 10), 1e-12 / R) << b;
  EXPECT_EQ(g_netctl.HarmCount, 3);
  for (int32 n = 1; n <= 5; ++n) EXPECT_TRUE(is_true(g_nodes.NortonFlag(n, 1))) << n;
  const f64 x = kW * g_run.DELT;
  EXPECT_EQ(slot(20), 1 - x * x);
  volts(80.0, 20.0, 0, 0, 0, 0);
  clear_norton();
  begin_step(false);
  TSAT21_BR(1, 2, 3, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 1);
  EXPECT_EQ(g_nodes.NortonI(1, 1), -slot(17));
  EXPECT_EQ(g_nodes.NortonI(2, 1), slot(17));
  EXPECT_NE(slot(17), 0.0);
  EXPECT_EQ(g_nodes.NortonI(5, 1), -slot(19));
  // BR2 = 0: only phase a; BR3 still becomes an R-C branch.
  reload();
  begin_step(true);
  TSAT21_BR(1, 0, 3, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 1);
  EXPECT_EQ(slot(20), 1.0);
  EXPECT_FALSE(is_true(g_nodes.NortonFlag(5, 1)));
  EXPECT_EQ(g_netctl.HarmCount, 2);
  // No phase at all: message 403 under the branch form's name.
  reload();
  ConsoleCapture cap;
  begin_step(true);
  EXPECT_TRUE(aborts([] { TSAT21_BR(0, 0, 3, 1, 1.4, 33.0, 0.2, 1.25, 50.0, 0.0, 0.004, 1); }));
  // The message names the first six characters of the routine's name.
  EXPECT_TRUE(cap.has("SUBROUTINE TSAT21!")) << cap.text();
}

}  // namespace
}  // namespace korva::xfmrtest
