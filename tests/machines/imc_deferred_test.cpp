// The argument-driven induction machine: constant block, saturation factor,
// the step's network set-up and injections, and its steady state on a stiff
// source against the equivalent circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine_fixture.hpp"
#include "machines/imc_deferred.hpp"
#include "machines/induction_numerics.hpp"

namespace korva::test {
namespace {

constexpr f64 kWb = 314.1592653589793;

// Default arguments of one machine, which each test edits before setup(). With S = V = 1 the
// line-to-line impedance base V * V / S is 1, so resistances and reactances can be compared
// without scaling.
struct Data {
  f64 R[5] = {0.02, 0.05, 0.1, 0.0, 0.0};
  // The messages and formulas count from 1, so X(2) is X[1] here. X(7) = 0.04 is the reactance
  // shared by windings 2 and 3 and matters from three windings on.
  f64 X[12] = {3.0, 0.1, 0.1, 0.15, 0, 0, 0.04, 0, 0, 0, 0, 0};
  // The x and y values of a curve come in separate arrays, and a negative x ends the curve. These
  // are the points (0,0) and (10,10), a straight line that never saturates.
  f64 lx[10] = {0, 10, -1, 0, 0, 0, 0, 0, 0, 0}, ly[10] = {0, 10, 0, 0, 0, 0, 0, 0, 0, 0};
  f64 mx[10] = {0, 10, -1, 0, 0, 0, 0, 0, 0, 0}, my[10] = {0, 10, 0, 0, 0, 0, 0, 0, 0, 0};
  f64 S = 1.0, V = 1.0, wb = kWb, J = 0.5, D = 0.0, a = 1.0, Rsn = 20.0, k = 10.0;
  // m counts the windings beyond two: 0 gives 2 and 1 gives 3. That sum is what set-up stores in
  // RTCI.
  int32 m = 0, option = 1;
  bool ph = false;
  void setup() const {
    if (ph)
      IMC_SETUP_PH(m, option, S, V, wb, J, D, a, Rsn, k, R, X, lx, ly, mx, my);
    else
      IMC_SETUP_LL(m, S, V, wb, J, D, a, Rsn, k, R, X, lx, ly, mx, my);
  }
};

struct Imc : ::testing::Test {
  MachineNet net;
  // Nodes 1-3 stator, 4-6 rotor; branches 1-3 the source (when Epk > 0),
  // 4-6 stator, 7-9 stator R-C, 10-12 rotor, 13-15 rotor R-C, all switched.
  void build(f64 Epk) {
    // Without a source the loop below fills branch numbers 1 to 3, so the stator branches start at
    // 4 in either case.
    net.build(6, 15, Epk, kWb, "imc");
    while (g_solve.BranchCount(1) < 3) add_branch(1, 0, g_solve.BranchCount(1) + 1);
    for (int32 x = 1; x <= 3; ++x) add_branch(1, x, 0, true);
    for (int32 x = 1; x <= 3; ++x) add_branch(1, x, 0, true);
    for (int32 x = 4; x <= 6; ++x) add_branch(1, x, 0, true);
    for (int32 x = 4; x <= 6; ++x) add_branch(1, x, 0, true);
  }
  // Both set-up and step advance these pointers. Call this before set-up and again before each
  // step, or the step looks for its constants behind the block that holds them.
  static void pointers() {
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = g_ptrs.NRTCI = g_ptrs.NRTCL = 1;
  }
};

TEST_F(Imc, ConstantBlockOfBothForms) {
  build(0.0);
  Data d;
  d.m = 1;
  // V = 2 and S = 4 keep the impedance base at 2 * 2 / 4 = 1, while a = 2 makes the rotor base a
  // quarter of it.
  d.V = 2.0;
  d.S = 4.0;
  d.a = 2.0;
  g_ptrs.NRTCF = 5;
  g_ptrs.NRTCI = 2;
  g_ptrs.NRTCL = 3;
  d.setup();
  EXPECT_EQ(g_ptrs.NRTCF, 5 + 67);
  EXPECT_EQ(g_ptrs.NRTCI, 3);
  EXPECT_EQ(g_ptrs.NRTCL, 3);  // the line-to-line form has no flag
  EXPECT_EQ(g_stor.RTCI(2), 3);
  // Reads the constant block by its offset from the start at 5. Offsets 0 to 4 hold R, 5 to 16
  // hold X, 23 to 42 and 43 to 62 the two curves, and 66 is the last of the 67 slots.
  auto C = [](int32 p) { return g_stor.RTCF(5 + p); };
  EXPECT_DOUBLE_EQ(C(1), 0.05);
  // Offset 5 + 6 holds X[6], the coupling reactance 0.04.
  EXPECT_DOUBLE_EQ(C(11), 0.04);
  EXPECT_DOUBLE_EQ(C(17), 4.0);
  EXPECT_DOUBLE_EQ(C(18), 1.732050807568877 / 2.0);
  const f64 Zb = 2.0 * 2.0 / 4.0;
  // n = 3: T(2) = X(3) + X(7), T(3) = X(4) + X(7).
  const f64 Xss = 0.1 + 1.0 / (1.0 / 3.0 + 1.0 / 0.14 + 1.0 / 0.19);
  // The conductance is step * wb / (2 Zb X''). Here X'' = 0.1 + 1 / 12.739 = 0.1785, which gives
  // about 0.0440.
  EXPECT_NEAR(C(22), 50e-6 * kWb / (2 * Zb * Xss), 1e-15);
  EXPECT_DOUBLE_EQ(C(23), 0.0);
  // In the block the points are interleaved as x, y pairs, unlike the separate arrays passed in:
  // offsets 25 and 26 are the second point and 27 is the end mark.
  EXPECT_DOUBLE_EQ(C(25), 10.0);
  EXPECT_DOUBLE_EQ(C(26), 10.0);
  EXPECT_DOUBLE_EQ(C(27), -1.0);
  EXPECT_DOUBLE_EQ(C(45), 10.0);
  EXPECT_DOUBLE_EQ(C(63), 2.0);
  // The rotor conductance uses X(3) alone on the rotor base: 0.015708 / (2 * 0.25 * 0.1) = 0.314.
  EXPECT_NEAR(C(64), 50e-6 * kWb / (2 * (Zb / 4.0) * 0.1), 1e-15);
  EXPECT_DOUBLE_EQ(C(65), 20.0);
  EXPECT_DOUBLE_EQ(C(66), 10.0);

  // Line to neutral; option 2 sets the flag, 1 and 3 do not.
  for (int32 opt : {1, 2, 3}) {
    Data p;
    p.ph = true;
    p.option = opt;
    p.V = 1.0;
    p.S = 3.0;
    pointers();
    p.setup();
    // The line-to-neutral form claims its RTCL slot for each option, also when the flag stays off.
    EXPECT_EQ(g_ptrs.NRTCL, 2);
    EXPECT_EQ(is_true(g_stor.RTCL(1)), opt == 2);
    EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 18), 1.0);
    // With a phase voltage the base is 3 V V / S, so S = 3 and V = 1 give 1 again. The data has
    // two windings here, so the reactance below has no branch for a third.
    const f64 Zp = 3.0 * 1.0 / 3.0;
    EXPECT_NEAR(g_stor.RTCF(1 + 22), 50e-6 * kWb / (2 * Zp * (0.1 + 1.0 / (1.0 / 3.0 + 1.0 / 0.1))), 1e-15);
  }
}

TEST_F(Imc, FiveWindingsEffectiveLeakages) {
  build(0.0);
  Data d;
  d.m = 3;
  // All twelve reactances differ, so a formula that picks the wrong index gives a different sum.
  for (int32 k = 0; k < 12; ++k) d.X[k] = 0.1 * (k + 1);
  pointers();
  d.setup();
  const f64 X[13] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2};
  // Each rotor winding adds its own leakage and the reactances it shares with the other three
  // rotor windings. T2 = 0.3 + 0.7 + 0.8 + 0.9 = 2.7, and T3 = 0.4 + 0.7 + 1.0 + 1.1 = 3.2. X(7),
  // for one, appears in both T2 and T3 because it couples them.
  const f64 T1 = X[1], T2 = X[3] + X[7] + X[8] + X[9], T3 = X[4] + X[7] + X[10] + X[11],
            T4 = X[5] + X[8] + X[10] + X[12], T5 = X[6] + X[9] + X[11] + X[12];
  const f64 Xss = X[2] + 1.0 / (1 / T1 + 1 / T2 + 1 / T3 + 1 / T4 + 1 / T5);
  EXPECT_NEAR(g_stor.RTCF(1 + 22), 50e-6 * kWb / (2 * Xss), 1e-14);
}

TEST_F(Imc, SetUpRefusals) {
  // Each edit spoils one value of valid data, so the expected text belongs to that value alone. m
  // = 4 asks for 6 windings and m = -1 for 1, one step outside either end of the range.
  struct Row {
    const char* text;
    void (*edit)(Data&);
  } rows[] = {
      {"Unrealistic rated voltage", [](Data& d) { d.V = 0.000999; }},
      {"must be 2 to 5", [](Data& d) { d.m = 4; }},
      {"must be 2 to 5", [](Data& d) { d.m = -1; }},
      {"rated power S must not be zero", [](Data& d) { d.S = 0; }},
      {"X(2) must not be zero", [](Data& d) { d.X[1] = 0; }},
      {"X(3) must not be zero", [](Data& d) { d.X[2] = 0; }},
      {"Rsn must not be zero", [](Data& d) { d.Rsn = 0; }},
      {"T(1) must not be zero", [](Data& d) { d.X[0] = 0; }},
  };
  for (const Row& r : rows) {
    build(0.0);  // the run's end releases the arrays
    Data d;
    r.edit(d);
    pointers();
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts([&] { d.setup(); })) << r.text;
    EXPECT_TRUE(cap.has(r.text)) << cap.text();
    // The message names INDUCMC although the call goes to the IMC_ set-up.
    EXPECT_TRUE(cap.has("INDUCMC"));
  }
  build(0.0);
  Data d;
  // The voltage limit itself is accepted; the row with 0.000999 above lies just below it.
  d.V = 0.001;
  pointers();
  EXPECT_FALSE(korva::testing::aborts([&] { d.setup(); }));
}

TEST_F(Imc, SaturationFactorAndChecks) {
  build(0.0);
  g_ptrs.NRTCF = 3;
  // (0,0) (1,2) (2,3) (4,4), end; slopes 2, 1, 0.5.
  const f64 pts[] = {0, 0, 1, 2, 2, 3, 4, 4, -1, 0, 7, 7};
  for (int32 k = 0; k < 12; ++k) g_stor.RTCF(3 + 43 + k) = pts[k];
  g_run.ReadDataPass = false;
  // The factor is the curve's y divided by the first slope times x. At x = 1.5 the curve reads 2.5
  // and the first slope gives 3; at 6 the last slope carries on to 4 + 0.5 * 2 = 5 against 12. Up
  // to the second point, and for negative x, the factor is 1.
  struct Row {
    f64 x, f;
  } rows[] = {{0.5, 1.0}, {1.0, 1.0}, {-2.0, 1.0}, {1.5, 2.5 / 3.0}, {2.0, 3.0 / 4.0}, {3.0, 3.5 / 6.0},
              {4.0, 4.0 / 8.0}, {6.0, 5.0 / 12.0}};
  for (const Row& r : rows) {
    f64 f = 0.0;
    IMC_SATFACT(r.x, f, 43);
    EXPECT_NEAR(f, r.f, 1e-15) << r.x;
  }
  // A curve must start at (0,0), and both x and y must rise from point to point. The bad ones
  // start at (1,1), hold no point, start at y = 0.001, repeat x = 1 and repeat y = 1. The origin
  // alone is accepted.
  struct Curve {
    std::vector<f64> p;
    bool ok;
  } curves[] = {{{0, 0, -1}, true},       {{0, 0, 1, 1, -1}, true},     {{1, 1, -1}, false},
                {{-1}, false},            {{0, 0.001, 1, 1, -1}, false}, {{0, 0, 1, 1, 1, 2, -1}, false},
                {{0, 0, 1, 1, 2, 1, -1}, false}};
  g_run.ReadDataPass = true;
  for (const Curve& c : curves) {
    // Writes all 20 slots, with zeros behind the curve, so no value of the previous curve is left
    // over.
    for (int32 k = 0; k < 20; ++k) g_stor.RTCF(3 + 23 + k) = k < static_cast<int32>(c.p.size()) ? c.p[k] : 0.0;
    korva::testing::ConsoleCapture cap;
    f64 f = 0.0;
    EXPECT_EQ(korva::testing::aborts([&] { IMC_SATFACT(0.5, f, 23); }), !c.ok) << c.p.size();
    if (!c.ok) {
      EXPECT_TRUE(cap.has("ERROR in saturation data")) << cap.text();
      // The refused curve ended the run, so the network, the pointer and the flag must be restored
      // before the next one.
      build(0.0);
      g_ptrs.NRTCF = 3;
      g_run.ReadDataPass = true;
    }
  }
}

// Both variants, all branches given: table rows, branch values, R-C set-up.
TEST_F(Imc, FirstStepNetworkSetUp) {
  for (bool ph : {false, true}) {
    build(0.0);
    Data d;
    d.ph = ph;
    // A phase voltage of 1 / sqrt(3) gives the base 3 * (1/3) / 1 = 1, so both forms share the
    // expected values below.
    d.V = ph ? 1.0 / std::sqrt(3.0) : 1.0;
    d.a = 2.0;
    pointers();
    d.setup();
    pointers();
    // The calls below pass 0 as the second rotor branch, which means that it is absent.
    g_run.ReadDataPass = true;
    if (ph)
      IMC_STEP_PH(1, 4, 5, 6, 7, 8, 9, 10, 0, 12, 13, 14, 15, 0.97, 1, 0.0, 0);
    else
      IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 10, 0, 12, 13, 14, 15, 0.97, 1, 0.0);
    EXPECT_EQ(g_ptrs.NEXC, ph ? 78 : 77);
    EXPECT_EQ(g_ptrs.NRTCF, 68);
    EXPECT_EQ(g_ptrs.NRTCI, 2);
    EXPECT_EQ(g_ptrs.NRTCL, ph ? 2 : 1);
    EXPECT_DOUBLE_EQ(g_nodes.STOR(23), 0.97);
    const f64 Zb = 1.0, G = g_stor.RTCF(1 + 22), Gr = g_stor.RTCF(1 + 64);
    // 6 stator rows, 2 rows per connected rotor branch, 6 R-C rows.
    ASSERT_EQ(g_netctl.HarmCount, 6 + 4 + 6);
    for (int32 k = 0; k < 3; ++k) {
      // Each stator branch owns two neighbouring rows, kind 9 and then kind 12, so branch 4 + k
      // has rows 2k and 2k + 1.
      const HarmonicRow& r9 = HarmonicTables[static_cast<std::size_t>(2 * k)];
      const HarmonicRow& r12 = HarmonicTables[static_cast<std::size_t>(2 * k + 1)];
      EXPECT_EQ(r9.HarmKind, 9);
      EXPECT_EQ(r9.HarmIndex[0], 4 + k);
      EXPECT_EQ(r12.HarmKind, 12);
      EXPECT_EQ(r12.HarmIndex[0], 1 + k);
      EXPECT_EQ(r12.HarmIndex[1], 0);
      EXPECT_DOUBLE_EQ(r12.HarmValue[0], 0.02 * Zb);
      // Step / (2 G) turns the conductance back into its inductance: G = step * wb / (2 Zb X''),
      // so the value equals Zb X'' / wb.
      EXPECT_DOUBLE_EQ(r12.HarmValue[1], 50e-6 / (2 * G));
      EXPECT_DOUBLE_EQ(r12.HarmValue[2], -1.0);
      EXPECT_TRUE(is_true(g_branch.DEFRDBR(4 + k, 1)));
      EXPECT_DOUBLE_EQ(g_branch.GEQ(4 + k, 1), G);
    }
    EXPECT_EQ(HarmonicTables[6].HarmIndex[0], 10);
    EXPECT_DOUBLE_EQ(HarmonicTables[7].HarmValue[0], 0.05 * Zb);
    EXPECT_DOUBLE_EQ(HarmonicTables[7].HarmValue[1], 0.1 * Zb / kWb);
    // The rows of branch 12 follow those of branch 10 directly; the absent branch leaves no gap.
    EXPECT_EQ(HarmonicTables[8].HarmIndex[0], 12);
    EXPECT_DOUBLE_EQ(g_branch.GEQ(10, 1), Gr);
    EXPECT_DOUBLE_EQ(g_branch.GEQ(12, 1), Gr);
    // Branch 11 exists in the network but was not passed to the step, so it must stay untouched.
    EXPECT_FALSE(is_true(g_branch.DEFRDBR(11, 1)));
    // Stator R-C: Rc = Rsn Zb, Rc Cc = k steps.
    const f64 Rc = 20.0 * Zb, Cc = 1e6 * 50e-6 * 10.0 / Rc;
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(7, 1), Rc);
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_C(7, 1), Cc * 1e-6);
    // Rotor R-C: a and c with their branches, b deferred (rotor branch b absent).
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(13, 1), Rc / 4.0);
    EXPECT_TRUE(is_true(g_branch.DEFRDBR(14, 1)));
    EXPECT_DOUBLE_EQ(g_branch.GEQ(14, 1), 0.0);
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(15, 1), Rc / 4.0);
  }
}

TEST_F(Imc, RotorRcBranchCOnlyWithB) {
  build(0.0);
  Data d;
  pointers();
  d.setup();
  pointers();
  g_run.ReadDataPass = true;
  // The b branch of the rotor R-C is 0 here, so branch 15 given for c is left out: its resistance
  // stays 0, and one rotor R-C row joins the three of the stator.
  IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 15, 1.0, 1, 0.0);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(13, 1), 20.0);
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(15, 1), 0.0);
  EXPECT_EQ(g_netctl.HarmCount, 6 + 6 + 4);
}

TEST_F(Imc, BadBranchesAndCountsAreRefused) {
  // The run's end releases the arrays: each case starts afresh.
  auto fresh = [&] {
    build(0.0);
    Data d;
    pointers();
    d.setup();
    pointers();
  };
  // The numbers go into the call as the first stator, stator R-C and rotor branch. Zero is refused
  // for the first two but means absent for a rotor branch; 16 is one past the 15 branches built.
  struct Row {
    int32 sa, ca, ra;
    const char* text;
  } rows[] = {{0, 7, 0, "stator branch number 0"}, {4, 0, 0, "stator R-C branch number 0"},
              {4, 7, 16, "rotor branch number 16"}};
  for (const Row& r : rows) {
    fresh();
    g_run.ReadDataPass = true;
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts(
        [&] { IMC_STEP_LL(1, r.sa, 5, 6, r.ca, 8, 9, r.ra, 0, 0, 0, 0, 0, 1.0, 1, 0.0); }));
    EXPECT_TRUE(cap.has(r.text)) << cap.text();
  }
  // A winding count outside 2..5 in RTCI.
  fresh();
  // Overwrites the stored count after a good set-up, which shows that the step checks it again for
  // itself.
  g_stor.RTCI(1) = 6;
  {
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts([&] { IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 1.0, 1, 0.0); }));
    EXPECT_TRUE(cap.has("must be 2 to 5, not 6")) << cap.text();
  }
  // J = 0 in torque mode; in speed mode it is not used.
  fresh();
  // Offset 20 of the constant block holds J. The same zero passes in mode 1 and ends the run in
  // mode 0, where the speed follows from the torque.
  g_stor.RTCF(1 + 20) = 0.0;
  g_run.ReadDataPass = false;
  EXPECT_FALSE(korva::testing::aborts([&] { IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 1.0, 1, 0.0); }));
  // The call that succeeded moved the pointers, so they must go back before the next one.
  pointers();
  korva::testing::ConsoleCapture cap;
  EXPECT_TRUE(korva::testing::aborts([&] { IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 1.0, 0, 0.0); }));
  EXPECT_TRUE(cap.has("time constant J")) << cap.text();
}

TEST_F(Imc, StepOutputsAndRotorInjection) {
  // Variant 0 is the line-to-line form, 1 the line-to-neutral form with rotor option 0, and 2 the
  // same form with rotor option 1.
  for (int32 variant = 0; variant < 3; ++variant) {
    build(0.0);
    Data d;
    d.ph = variant > 0;
    d.V = d.ph ? 1.0 / std::sqrt(3.0) : 1.0;
    pointers();
    d.setup();
    // Time zero: ramp 0, CCBR = -G v; every factor 1.
    pointers();
    g_run.ReadDataPass = true;
    g_nodes.NodeVoltage(1, 1) = 0.3;
    g_nodes.NodeVoltage(4, 1) = 0.2;
    const int32 opt = variant == 2 ? 1 : 0;
    auto call = [&](int32 mode, f64 speed, f64 Tl) {
      pointers();
      if (d.ph)
        IMC_STEP_PH(1, 4, 5, 6, 7, 8, 9, 10, 0, 0, 13, 0, 0, speed, mode, Tl, opt);
      else
        IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 10, 0, 0, 13, 0, 0, speed, mode, Tl);
    };
    call(1, 1.0, 0.4);
    const f64 G = g_stor.RTCF(1 + 22), Gr = g_stor.RTCF(1 + 64);
    // With the ramp at 0 the machine's own current adds nothing, and what is left is the term that
    // cancels G times the terminal voltage.
    EXPECT_DOUBLE_EQ(g_branch.CCBR(4, 1), -G * 0.3);
    EXPECT_DOUBLE_EQ(g_nodes.STOR(63), 1.0);
    EXPECT_DOUBLE_EQ(g_nodes.STOR(67), 1.0);
    // One rotor branch: CCBR = m - e with m = e / 3, or m = 0 with the rotor option 1.
    const f64 Ib = 1.0 / std::sqrt(3.0);
    const f64 ex = Gr * 0.2 - Ib * 1.0 * g_nodes.STOR(13);
    // The two absent rotor phases count as 0 in the mean, so m = e / 3 and m - e = -2/3 e. With
    // option 1 no mean is taken out and the full -e remains.
    EXPECT_NEAR(g_branch.CCBR(10, 1), opt == 1 ? -ex : -2.0 / 3.0 * ex, 1e-15) << variant;
    // Slot 70 is the torque in slot 61 less damping times speed; D is 0 in this data.
    EXPECT_DOUBLE_EQ(g_nodes.STOR(70), g_nodes.STOR(61) - 0.0 * 1.0);
    EXPECT_DOUBLE_EQ(g_nodes.STOR(71), 1.0);
    // Mode 2: the imposed speed, the load torque reported.
    g_run.ReadDataPass = false;
    g_run.TIME = 1.0;
    call(2, 0.9, 0.4);
    EXPECT_DOUBLE_EQ(g_nodes.STOR(23), 0.9);
    EXPECT_DOUBLE_EQ(g_nodes.STOR(70), 0.4);
    // theta exactly 2 pi becomes 0.
    g_nodes.STOR(23) = 1.0;
    // The angle grows by half a step times wb times the sum of the old and new speed. Both are 1,
    // so this start lands on 2 pi.
    g_nodes.STOR(24) = 6.283185307179586 - 25e-6 * kWb * 2.0;
    call(1, 1.0, 0.0);
    EXPECT_NEAR(g_nodes.STOR(24), 0.0, 1e-12);
    EXPECT_NE(g_nodes.STOR(24), 6.283185307179586);
  }
}

TEST_F(Imc, IntegrationTest) {
  // f_d(2) = -R2 i_d(2) against +1e10 only: (i_d(2), i_q(2)) and whether it ends the run.
  struct Row {
    f64 id2, iq2;
    bool ends;
  } rows[] = {{-2e10, 0.0, true}, {2e10, -2e10, false}};
  for (const Row& r : rows) {
    build(0.0);
    Data d;
    // With R2 = 1 the voltage f equals the current in size, so 2e10 lies past the limit without
    // further scaling.
    d.R[1] = 1.0;
    pointers();
    d.setup();
    pointers();
    g_run.ReadDataPass = true;
    IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 1.0, 1, 0.0);
    g_run.ReadDataPass = false;
    // With NEXC = 0 the slots are read directly: 13 is i_d(2) and 18 is i_q(2). In the second row
    // f_d is negative and f_q is +2e10, and neither ends the run.
    g_nodes.STOR(13) = r.id2;
    g_nodes.STOR(18) = r.iq2;
    pointers();
    korva::testing::ConsoleCapture cap;
    EXPECT_EQ(korva::testing::aborts([&] { IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 1.0, 1, 0.0); }),
              r.ends);
    if (r.ends) {
      EXPECT_TRUE(cap.has("***ERROR** Integration Error")) << cap.text();
      EXPECT_TRUE(cap.has("INDUCMC"));
    }
  }
}

struct Steady {
  f64 Te = 0, Irms = 0, slip = 0;
};

Steady run_imc(Imc& t, bool ph, int32 m, int32 mode, f64 speed, f64 Tl, int32 steps) {
  // The peak phase voltage of a source with 1 kV rms line to line: sqrt(2) / sqrt(3) = 0.816.
  t.build(std::sqrt(2.0 / 3.0));
  // The rotor nodes are not used: 1 S to ground keeps them in the solution.
  for (int32 br = 10; br <= 15; ++br)
    g_branch.GEQ(br, 1) = g_branch.GEQD(br, 1) = g_branch.SwGOn(br, 1) = g_branch.SwGOff(br, 1) = 1.0;
  Data d;
  d.ph = ph;
  d.m = m;
  d.V = ph ? 1.0 / std::sqrt(3.0) : 1.0;
  // Declared before the lambda, which holds it by reference and so sees the loop's current step.
  int32 k = 0;
  t.net.dynamics = [&] {
    if (k == 0) {
      // Set-up runs inside the first dynamics call. The pointers are then rewound, so the step
      // that follows finds the block set-up has just written.
      const int32 e = g_ptrs.NEXC;
      g_ptrs.NRTCF = g_ptrs.NRTCI = g_ptrs.NRTCL = 1;
      d.setup();
      g_ptrs.NEXC = e;
      g_ptrs.NRTCF = g_ptrs.NRTCI = g_ptrs.NRTCL = 1;
    }
    // The first step imposes the speed also for a torque-mode run, which therefore starts from the
    // given speed and not from standstill.
    const int32 md = k == 0 ? 1 : mode;
    if (ph)
      IMC_STEP_PH(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, speed, md, Tl, 0);
    else
      IMC_STEP_LL(1, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, speed, md, Tl);
  };
  Steady out;
  // 400 steps of 50 microseconds are 20 ms, one period at this wb, so ripple at that frequency
  // averages out.
  const int32 avg = 400;
  for (k = 0; k < steps; ++k) {
    t.net.step(k);
    if (k >= steps - avg) {
      // The offset 1 is the NEXC of this run: slots 12 and 17 are the stator d and q currents, 61
      // the torque and 23 the speed.
      const f64 id = g_nodes.STOR(1 + 12), iq = g_nodes.STOR(1 + 17);
      out.Te += g_nodes.STOR(1 + 61) / avg;
      // The length of the d-q vector is a peak value; 0.7071 turns it into rms.
      out.Irms += std::sqrt(id * id + iq * iq) * 0.707106781186548 / avg;
      out.slip += (1.0 - g_nodes.STOR(1 + 23)) / avg;
    }
  }
  return out;
}

TEST_F(Imc, SteadyStateMatchesEquivalentCircuit) {
  // The same values as in Data: R1, X1, Xm, then R and X of the first rotor winding. The
  // three-winding circuit adds 0.1 and 0.15 for the second and the shared 0.04.
  const EquivalentCircuit two{0.02, 0.1, 3.0, 0.05, 0.1};
  EquivalentCircuit three{0.02, 0.1, 3.0, 0.05, 0.1, 0.1, 0.15, 0.04};
  three.n = 3;
  for (bool ph : {false, true})
    for (int32 m : {0, 1}) {
      const EquivalentCircuit& ec = m == 0 ? two : three;
      const f64 s = 0.04;
      // 24000 steps are 1.2 s, which lets the starting transient die away before the last 400
      // steps are averaged.
      const Steady r = run_imc(*this, ph, m, 1, 1.0 - s, 0.0, 24000);
      f64 I1 = 0.0;
      const f64 Te = ec.torque(s, &I1);
      EXPECT_NEAR(r.Te, Te, 0.005 * Te) << ph << m;
      EXPECT_NEAR(r.Irms, I1, 0.005 * I1) << ph << m;
    }
  for (bool ph : {false, true}) {
    const f64 Tl = 0.6, s = two.slip_for(Tl, 0.1);
    // The run starts at the slip expected for this load, so 1.5 s of torque mode has to hold that
    // point, not accelerate to it.
    const Steady r = run_imc(*this, ph, 0, 0, 1.0 - s, Tl, 30000);
    EXPECT_NEAR(r.slip, s, 0.01 * s) << ph;
    EXPECT_NEAR(r.Te, Tl, 0.01 * Tl) << ph;
  }
}

}  // namespace
}  // namespace korva::test
