// The data-file induction machine: data records, set-up (bases, damping
// record, GM entries, table rows, Norton buses), saturation curves, the
// step's checks and outputs, and its steady state on a stiff source against
// the equivalent circuit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine_fixture.hpp"
#include "machines/induction_numerics.hpp"
#include "machines/inducmc.hpp"
#include "storage/ss_matrices.hpp"

namespace korva::test {
namespace {

constexpr f64 kWb = 314.1592653589793;
// One curve record is always 20 numbers: x, y pairs up to a negative x, then filler. These points
// lie on one straight line, so the factor stays 1.
const std::string kFlatCurve = " 0 0 10 10 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// Six records: R1..R5; Xm, X1..X5, X23..X45; Sr Vr wb; J D a; two curves.
std::string records(const std::string& r = " 0.02 0.05 0.1 0 0\n",
                    const std::string& x = " 3.0 0.1 0.1 0.15 0 0 0.04 0 0 0 0 0\n",
                    const std::string& base = " 1.0 1.0 314.1592653589793\n", const std::string& mech = " 0.5 0.0 1.0\n",
                    const std::string& c1 = kFlatCurve, const std::string& c2 = kFlatCurve) {
  // The line starting with C and the one starting with ! are remarks, which the reader has to skip
  // without counting them as records.
  return "C the machine\n" + r + x + "! bases\n" + base + mech + c1 + c2;
}

// Common ground for the tests: one network, one call in the read-data pass, and access to the two
// records that the call leaves behind.
struct Inducmc : ::testing::Test {
  MachineNet net;
  // Closes the data file also when a test stops early, so the next test can open its own.
  void TearDown() override { MachineNet::close_data(); }
  // A network of 7 nodes without a source; one INDUCMC call in the read-data pass.
  void setup_call(const std::string& data, int32 a, int32 b, int32 c, int32 nn, int32 ra, int32 rb, int32 rc,
                  f64 speed = 0.0, int32 mode = 0, int32 N = 0) {
    net.build(7, 4, 0.0, 0.0);
    net.open_data(data);
    g_run.ReadDataPass = true;
    // Starts other than 0 and 1 show that the machine addresses its records relative to the
    // pointers.
    g_ptrs.NEXC = 3;
    g_ptrs.NSTORF = 5;
    INDUCMC(1, a, b, c, nn, ra, rb, rc, speed, mode, 0.0, N);
  }
  // Slot k of the STOR record counts from 1, while the STORF record below counts from 0. The base
  // is the pointer before the call, not the advanced one.
  static f64 S(int32 k) { return g_nodes.STOR(3 + k); }
  static f64 F(int32 k) { return g_stor.STORF(5 + k); }
};

TEST_F(Inducmc, SetUpBasesDampingAndPointers) {
  setup_call(records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0.15 0 0 0.04 0 0 0 0 0\n", " 100 13.8 314.1592653589793\n",
                     " 0.5 0.0 2.0\n"),
             1, 2, 3, 0, 0, 0, 0, 0.98, 1, 1);
  // 3 + 140 and 5 + 11: the whole records are claimed although this machine has no rotor nodes.
  EXPECT_EQ(g_ptrs.NEXC, 143);
  EXPECT_EQ(g_ptrs.NSTORF, 16);
  // Phase voltage and impedance base: 3 * 7.967 * 7.967 / 100 equals 13.8 * 13.8 / 100 = 1.9044.
  const f64 Vb = 13.8 * 0.577350269189626, Zb = 3 * Vb * Vb / 100.0;
  EXPECT_NEAR(Vb, 7.967, 5e-4);
  EXPECT_NEAR(Zb, 1.9044, 1e-9);
  EXPECT_NEAR(F(0), 0.025005, 1e-6);
  // The checked value is 1 / (21 * 1.9044) = 0.025005; the next entry is 2/21 of it.
  EXPECT_DOUBLE_EQ(F(0), 1.0 / (21.0 * Zb));
  EXPECT_DOUBLE_EQ(F(1), 2.0 * F(0) / 21.0);
  EXPECT_DOUBLE_EQ(F(2), 19.0 / 21.0);
  // The turns ratio 2 divides the rotor base by 4, and the same damping formulas then hold with Zr
  // in place of Zb.
  const f64 Zr = Zb / 4.0;
  EXPECT_DOUBLE_EQ(F(6), 1.0 / (21.0 * Zr));
  EXPECT_DOUBLE_EQ(F(7), 2.0 * F(6) / 21.0);
  // X'' = X1 + 1 / (1/Xm + 1/(X2 + X23) + 1/(X3 + X23)).
  const f64 Xss = 0.1 + 1.0 / (1.0 / 3.0 + 1.0 / 0.14 + 1.0 / 0.19);
  EXPECT_NEAR(S(85), 50e-6 * kWb / (2 * Zb * Xss), 1e-15);
  // The rotor conductance uses X2 alone, without the magnetizing path that enters X'' on the
  // stator side.
  EXPECT_NEAR(S(134), 50e-6 * kWb / (2 * Zr * 0.1), 1e-15);
  EXPECT_DOUBLE_EQ(S(135), 1.0 / Zb);
  // Data in their slots; the initial speed of mode 1.
  EXPECT_DOUBLE_EQ(S(2), 0.05);
  // R1 to R5 fill slots 1 to 5 and the twelve reactances 6 to 17, so slot 12 is the seventh
  // reactance, X23 = 0.04.
  EXPECT_DOUBLE_EQ(S(12), 0.04);
  EXPECT_DOUBLE_EQ(S(82), 0.5);
  EXPECT_DOUBLE_EQ(S(131), 2.0);
  // Mode 1 starts at the speed argument at once; mode 0 starts from 0, as the next test shows.
  EXPECT_DOUBLE_EQ(S(43), 0.98);
  // Gamma in slots 56.. is the inverse of the (saturation factor 1) inductances.
  ImcReactances X;
  // Takes the reactances from the stored record and not from the text, so a slot error in the data
  // also breaks the product below.
  for (int32 k = 1; k <= 12; ++k) X(k) = S(5 + k);
  ImcMatrix L;
  IMC_LMATRIX(X, kWb, L, 3);
  for (int32 i = 1; i <= 3; ++i)
    for (int32 j = 1; j <= 3; ++j) {
      f64 s = 0.0;
      // The inverse lies row by row in 3 x 3 form from slot 56: element (2,1) is slot 55 + 3 + 1 =
      // 59. Multiplied by the inductance matrix it must give the identity.
      for (int32 k = 1; k <= 3; ++k) s += L(i, k) * S(55 + (k - 1) * 3 + j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
    }
  // The curves start at slots 86 and 110 and take 20 numbers each, so 106 and 130 are the slots
  // right behind them.
  EXPECT_DOUBLE_EQ(S(106), 1.0);
  EXPECT_DOUBLE_EQ(S(130), 1.0);
}

TEST_F(Inducmc, ModeZeroStartsAtStandstillAndStaysThereWithoutVoltage) {
  setup_call(records(), 1, 2, 3, 0, 0, 0, 0, 0.98, 0, 0);
  // The speed argument 0.98 has no effect in mode 0.
  EXPECT_DOUBLE_EQ(S(43), 0.0);
  for (int32 k : {21, 26, 31, 32, 37, 42, 44, 81}) EXPECT_DOUBLE_EQ(S(k), 0.0) << k;
  // With no voltage and no stored current there is nothing to inject, so a machine at rest leaves
  // the network at rest.
  for (int32 x = 1; x <= 3; ++x) EXPECT_DOUBLE_EQ(g_nodes.NortonI(x, 1), 0.0);
}

TEST_F(Inducmc, GmEntriesRowsAndNortonBuses) {
  // Star point at ground: three diagonal entries.
  setup_call(records(), 1, 2, 3, 0, 5, 6, 7);
  GmView gm;
  SSV_GM(1, gm);
  const f64 F0 = F(0), F6 = F(6);
  for (int32 x = 1; x <= 3; ++x) EXPECT_DOUBLE_EQ(gm(x, x), F0);
  for (int32 x = 5; x <= 7; ++x) EXPECT_DOUBLE_EQ(gm(x, x), F6);
  // With the star point at ground the damping is a plain diagonal entry and makes no coupling to
  // node 4, which stays free of the machine.
  EXPECT_DOUBLE_EQ(gm(1, 4), 0.0);
  for (int32 x : {1, 2, 3, 5, 6, 7}) EXPECT_TRUE(is_true(g_nodes.NortonFlag(x, 1))) << x;
  EXPECT_FALSE(is_true(g_nodes.NortonFlag(4, 1)));
  // Three stator and three rotor rows; a grounded star point adds none.
  EXPECT_EQ(g_netctl.HarmCount, 6);

  // Every node connected: seven rows a, b, c, ra, rb, rc, nn; six off-diagonal entries.
  setup_call(records(), 1, 2, 3, 4, 5, 6, 7);
  // The second call built a new network, so the view has to be taken again.
  SSV_GM(1, gm);
  SpView sp;
  SSV_SPARS(1, sp);
  for (int32 x = 1; x <= 3; ++x) {
    // With a star node the damping goes into the off-diagonal pairs between each terminal and the
    // star point, and the diagonal stays 0.
    EXPECT_DOUBLE_EQ(gm(x, x), 0.0);
    EXPECT_DOUBLE_EQ(gm(x, 4), F(0));
    EXPECT_DOUBLE_EQ(gm(4, x), F(0));
    // The sparsity marks must be set on both sides of the diagonal along with the entries
    // themselves.
    EXPECT_EQ(sp(x, 4), kByteTrue);
    EXPECT_EQ(sp(4, x), kByteTrue);
  }
  EXPECT_DOUBLE_EQ(gm(4, 4), 0.0);
  EXPECT_TRUE(is_true(g_nodes.NortonFlag(4, 1)));
  ASSERT_EQ(g_netctl.HarmCount, 7);
  const f64 Zb = 1.0;  // Sr = 1 MVA, Vr = 1 kV
  const f64 Xss = 0.1 + 1.0 / (1.0 / 3.0 + 1.0 / 0.1);
  // Expected row order: stator, rotor, and the star point last, although its node number 4 lies
  // between the others.
  const int32 nodes[7] = {1, 2, 3, 5, 6, 7, 4};
  for (int32 k = 0; k < 7; ++k) {
    const HarmonicRow& r = HarmonicTables[static_cast<std::size_t>(k)];
    EXPECT_EQ(r.HarmIndex[0], nodes[k]) << k;
    EXPECT_EQ(r.HarmIndex[1], 0);
    EXPECT_EQ(r.HarmSubsystem, 1);
    // The star row has its own kind, 0, because its value is a resistance and not an inductance.
    EXPECT_EQ(r.HarmKind, k == 6 ? 0 : 1);
    // The stator rows hold Zb X'' / wb, with X'' = 0.1 + 1 / 10.333 = 0.1968 and so about 6.26e-4.
    // The rotor rows hold X2 Zb / wb, since the turns ratio is 1, and the star row holds Zb
    // itself.
    const f64 want = k < 3 ? Zb * Xss / kWb : k < 6 ? 0.1 * Zb / kWb : Zb;
    EXPECT_NEAR(r.HarmValue[0], want, 1e-12 * want) << k;
  }

  // No rotor nodes: no rotor entries or rows, Gr still stored.
  setup_call(records(), 1, 0, 3, 0, 0, 0, 0);
  EXPECT_EQ(g_netctl.HarmCount, 2);
  EXPECT_GT(S(134), 0.0);
  EXPECT_FALSE(is_true(g_nodes.NortonFlag(2, 1)));
}

TEST_F(Inducmc, BadRecordsEndTheRunNamingTheRecord) {
  // The first data set stops after two records at the DATADSO: line, and the second ends within
  // its last curve. Words, nan and inf all count as values that are not numbers.
  struct Row {
    std::string data, text;
  } rows[] = {
      {" 0.02 0.05 0.1 0 0\n 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\nDATADSO:\n", "data record 3 (Sr, Vr, wb) is missing"},
      {records().substr(0, records().size() - kFlatCurve.size()) + " 0 0 10\n",
       "data record 6 (stator leakage saturation curve) is short"},
      {" 0.02 0.05 zero 0 0\n", "data record 1 (R1 to R5) holds a value that is not a number"},
      {" 0.02 nan 0.1 0 0\n", "data record 1 (R1 to R5) holds a value that is not a number"},
      {" 0.02 0.05 0.1 0 0\n 3.0 0.1 inf 0 0 0 0 0 0 0 0 0\n", "data record 2"},
  };
  for (const Row& r : rows) {
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts([&] { setup_call(r.data, 1, 2, 3, 0, 0, 0, 0); })) << r.text;
    EXPECT_TRUE(cap.has(r.text)) << cap.text();
    EXPECT_TRUE(cap.has("INDUCMC")) << cap.text();
    EXPECT_TRUE(cap.has("m.dta")) << cap.text();  // context mode 1 names the data file
    // The refused call left the data file open; it must be closed before the next row opens its
    // own.
    MachineNet::close_data();
  }
}

TEST_F(Inducmc, ZeroDataAndBadCountsAreRefused) {
  // Two refusals depend on the call: X2 = 0 ends the run when a rotor node is given (ra = 5), and
  // J = 0 when the mode is 0. The defaults leave both conditions off, so rows for other values
  // need not set them.
  struct Row {
    std::string data, text;
    int32 N = 0, ra = 0, mode = 1;
  } rows[] = {
      {records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n", " 0 1 314\n"), "Sr must not be zero"},
      {records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n", " 1 0 314\n"), "Vr must not be zero"},
      {records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n", " 1 1 0\n"), "wb must not be zero"},
      {records(" 0.02 0.05 0.1 0 0\n", " 0 0.1 0.1 0 0 0 0 0 0 0 0 0\n"), "Xm must not be zero"},
      {records(" 0.02 0.05 0.1 0 0\n", " 3.0 0 0.1 0 0 0 0 0 0 0 0 0\n"), "X1 must not be zero"},
      {records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0 0 0 0 0 0 0 0 0 0\n"), "X2 of a machine with rotor terminals",
       0, 5},
      {records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n", " 1 1 314\n", " 0 0 1\n"),
       "J of a machine in torque mode", 0, 0, 0},
      {records(), "must be 0 to 3, not 4", 4},
      {records(), "must be 0 to 3, not -1", -1},
  };
  for (const Row& r : rows) {
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts([&] { setup_call(r.data, 1, 2, 3, 0, r.ra, 0, 0, 1.0, r.mode, r.N); }))
        << r.text;
    EXPECT_TRUE(cap.has(r.text)) << cap.text();
    MachineNet::close_data();
  }
  // A record that does not fit STOR.
  korva::testing::ConsoleCapture cap;
  net.build(7, 4, 0.0, 0.0);
  net.open_data(records());
  g_run.ReadDataPass = true;
  // 1900 + 140 = 2040 lies past the end of STOR, though the start itself is still inside.
  g_ptrs.NEXC = 1900;
  EXPECT_TRUE(korva::testing::aborts([&] { INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, 0.0, 0, 0.0, 0); }));
  EXPECT_TRUE(cap.has("lie outside STOR")) << cap.text();
}

TEST_F(Inducmc, SaturationCurveChecks) {
  // The first point may miss the origin by rounding, as 1e-21 does, but not by 0.001. The other
  // bad curves hold no point, repeat x = 1 or repeat y = 1.
  struct Row {
    std::string curve;
    bool ok;
  } rows[] = {
      {" 0 0 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", true},
      {" 0 0 1 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", true},
      {" 1e-21 -1e-21 1 1 2 1.5 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n", true},
      {" -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", false},
      {" 0 0.001 1 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", false},
      {" 0 0 1 1 1 2 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n", false},
      {" 0 0 1 1 2 1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n", false},
  };
  // Each curve goes in once as record 5 and once as record 6, with the flat one in the other
  // place, so both are known to be checked.
  for (int32 which = 0; which < 2; ++which)
    for (const Row& r : rows) {
      korva::testing::ConsoleCapture cap;
      const std::string data = which == 0 ? records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n",
                                                    " 1.0 1.0 314\n", " 0.5 0 1\n", r.curve)
                                          : records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n",
                                                    " 1.0 1.0 314\n", " 0.5 0 1\n", kFlatCurve, r.curve);
      EXPECT_EQ(korva::testing::aborts([&] { setup_call(data, 1, 2, 3, 0, 0, 0, 0); }), !r.ok) << r.curve;
      if (!r.ok) {
        // The message is the same for each kind of bad curve, so all four lines are expected
        // whatever the fault of the row.
        for (const char* line : {" ERROR in saturation data\n", " First point need to be 0,0 and Second point\n",
                                 " should be in the unsaturated region\n",
                                 " Points should be entered in ascending order.\n"})
          EXPECT_TRUE(cap.has(line)) << cap.text();
        EXPECT_TRUE(cap.has("INDUCMC"));
      }
      MachineNet::close_data();
    }
}

TEST_F(Inducmc, SaturationFactor) {
  net.build(2, 2, 0.0, 0.0);
  // No machine is set up here: the curves are written by hand into the record that this pointer
  // selects.
  g_ptrs.NEXC = 7;
  // Curve 2: (0,0) (1,2) (2,3) (4,4): slopes 2, 1, 0.5.
  const f64 pts[] = {0, 0, 1, 2, 2, 3, 4, 4, -1};
  // The second curve starts at slot 110 and the first at 86, again as x, y pairs.
  for (int32 k = 0; k < 9; ++k) g_nodes.STOR(7 + 110 + k) = pts[k];
  // Curve 1: a two-point curve never saturates.
  const f64 two[] = {0, 0, 1, 2, -1};
  for (int32 k = 0; k < 5; ++k) g_nodes.STOR(7 + 86 + k) = two[k];
  g_run.ReadDataPass = false;
  struct Row {
    f64 I, f;
  } rows[] = {{0.5, 1.0}, {1.0, 1.0}, {-3.0, 1.0}, {1.5, 2.5 / 3.0}, {2.0, 3.0 / 4.0}, {3.0, 3.5 / 6.0},
              {4.0, 4.0 / 8.0}, {6.0, 5.0 / 12.0}};
  for (const Row& r : rows) {
    f64 f = -1.0;
    IMC_SATCURVE(r.I, f, 2);
    EXPECT_NEAR(f, r.f, 1e-15) << r.I;
    IMC_SATCURVE(r.I, f, 1);
    EXPECT_DOUBLE_EQ(f, 1.0) << r.I;
  }
  // Points after the end mark are ignored even when positive.
  g_nodes.STOR(7 + 110 + 9) = 100.0;
  f64 f = 0.0;
  IMC_SATCURVE(6.0, f, 2);
  EXPECT_NEAR(f, 5.0 / 12.0, 1e-15);
}

// One call in a later step with a state the test writes.
struct InducmcStep : Inducmc {
  // Repeats the call as step 10 on the record that setup_call left behind. The pointers go back to
  // 3 and 5, because the set-up call advanced them; without that the machine would work on an
  // empty record.
  void later_step(int32 mode, f64 speed, f64 Tm) {
    g_run.ReadDataPass = false;
    g_run.FirstStep = false;
    g_run.StepCount = 10;
    g_run.TIME = 10 * g_run.DELT;
    g_ptrs.NEXC = 3;
    g_ptrs.NSTORF = 5;
    clear_norton_rows();
    INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, speed, mode, Tm, 0);
  }
};

TEST_F(InducmcStep, IntegrationCheckOnlyForPositiveRotorDAxis) {
  // R2 = 1 makes the voltage equal to the current in size, so the values written below lead
  // straight to 2e10.
  setup_call(records(" 0.02 1.0 0.1 0 0\n"), 1, 2, 3, 0, 0, 0, 0, 1.0, 1, 0);
  g_nodes.STOR(3 + 33) = -2e10;  // i_d(2): e_d(2) = -R2 i_d(2) = 2e10
  {
    korva::testing::ConsoleCapture cap;
    EXPECT_TRUE(korva::testing::aborts([&] { later_step(1, 1.0, 0.0); }));
    EXPECT_TRUE(cap.has(" Integration Error:\n The values of winding parameters are:   R - too large, L - too small.\n"))
        << cap.text();
    EXPECT_TRUE(cap.has("INDUCMC"));
  }
  MachineNet::close_data();
  // Slot 33 is the d and slot 38 the q current of winding 2. A large negative d voltage and a
  // large positive q voltage must both pass, which ties the check to one axis and one sign.
  for (int32 slot : {33, 38}) {
    setup_call(records(" 0.02 1.0 0.1 0 0\n"), 1, 2, 3, 0, 0, 0, 0, 1.0, 1, 0);
    g_nodes.STOR(3 + slot) = slot == 33 ? 2e10 : -2e10;  // e_d(2) = -2e10, e_q(2) = 2e10
    EXPECT_FALSE(korva::testing::aborts([&] { later_step(1, 1.0, 0.0); })) << slot;
    MachineNet::close_data();
  }
}

TEST_F(InducmcStep, SpeedModesAngleAndShaftOutput) {
  setup_call(records(" 0.02 0.05 0.1 0 0\n", " 3.0 0.1 0.1 0 0 0 0 0 0 0 0 0\n", " 1 1 314.1592653589793\n",
                     " 0.5 0.25 1\n"),
             1, 2, 3, 0, 0, 0, 0, 1.0, 1, 0);
  const f64 th = S(44);
  // The set-up call already advanced the angle by one step at speed 1: 50e-6 * wb = 0.0157.
  EXPECT_NEAR(th, 50e-6 * kWb, 1e-15);
  later_step(1, 1.0, 0.7);
  EXPECT_NEAR(S(44), th + 50e-6 * kWb, 1e-14);
  // The shaft output is the electrical torque less D times speed, here 0.25 * 1. The torque
  // argument 0.7 plays no part in mode 1.
  EXPECT_DOUBLE_EQ(S(136), S(81) - 0.25);
  EXPECT_DOUBLE_EQ(S(137), 1.0);
  // Mode 2: the speed as in mode 1, the torque argument reported.
  later_step(2, 0.5, 0.7);
  EXPECT_DOUBLE_EQ(S(43), 0.5);
  EXPECT_DOUBLE_EQ(S(136), 0.7);
  // Mode 0: acceleration from the last torque, trapezoidal speed.
  g_nodes.STOR(3 + 81) = 1.0;
  g_nodes.STOR(3 + 84) = 0.2;
  const f64 w0 = S(43);
  later_step(0, 9.0, 0.5);
  // With w0 = 0.5 this is (0.5 - 0.125) / 0.5 = 0.75. The speed then grows by half a step times
  // 0.2 + 0.75, to 0.50002375; the argument 9.0 is ignored.
  const f64 A = ((1.0 - 0.5) - w0 * 0.25) / 0.5;
  EXPECT_DOUBLE_EQ(S(84), A);
  EXPECT_DOUBLE_EQ(S(43), w0 + 25e-6 * (0.2 + A));
  EXPECT_DOUBLE_EQ(S(136), 0.5);
  // The angle wraps once at 2 pi.
  g_nodes.STOR(3 + 44) = 6.283185307179586 - 25e-6 * kWb * (S(43) + 1.0);
  later_step(1, 1.0, 0.0);
  EXPECT_NEAR(S(44), 0.0, 1e-12);
}

TEST_F(InducmcStep, FirstStepRampIsZeroAndNoCurrentInjected) {
  setup_call(records(), 1, 2, 3, 0, 0, 0, 0, 1.0, 1, 0);
  // TIME 0: r = 0; voltages 0, histories 0: no injection but Gs at each terminal.
  for (int32 x = 1; x <= 3; ++x) {
    EXPECT_DOUBLE_EQ(g_nodes.NortonI(x, 1), 0.0);
    // The companion conductance is present from the first step even though no current is injected.
    EXPECT_DOUBLE_EQ(g_nodes.NortonG(x, 1), S(85));
  }
}

// Steady state of the machine on a stiff rated source through FINISHUP.
struct SteadyState {
  f64 Te = 0, Irms = 0, slip = 0;
};

SteadyState run_machine(MachineNet& net, const std::string& data, int32 N, int32 mode, f64 speed, f64 Tm,
                        int32 steps) {
  // The source peak sqrt(2/3) is the phase peak of 1 kV rms line to line, the rated voltage in the
  // records.
  net.build(3, 3, std::sqrt(2.0 / 3.0), kWb, "inducmc_steady");
  net.open_data(data);
  // Step 0 always runs in mode 1, so a torque-mode run starts at the given speed and not from
  // standstill; after that the speed argument no longer counts.
  net.dynamics = [&] { INDUCMC(1, 1, 2, 3, 0, 0, 0, 0, speed, g_run.StepCount == 0 ? 1 : mode, Tm, N); };
  SteadyState out;
  const int32 avg = 400;  // one period
  for (int32 k = 0; k < steps; ++k) {
    net.step(k);
    if (k >= steps - avg) {
      // The record starts at NEXC = 1 here: slots 32 and 37 are the stator d and q currents, 81
      // the torque and 43 the speed.
      const f64 id = g_nodes.STOR(1 + 32), iq = g_nodes.STOR(1 + 37);
      out.Te += g_nodes.STOR(1 + 81) / avg;
      // The length of the d-q vector is a peak value, and 0.7071 makes it rms like the current of
      // the equivalent circuit.
      out.Irms += std::sqrt(id * id + iq * iq) * 0.707106781186548 / avg;
      out.slip += (1.0 - g_nodes.STOR(1 + 43)) / avg;
    }
  }
  MachineNet::close_data();
  return out;
}

TEST_F(Inducmc, SpeedModeMatchesEquivalentCircuit) {
  g_run.DELT = 50e-6;
  const EquivalentCircuit two{0.02, 0.1, 3.0, 0.05, 0.1};
  EquivalentCircuit three{0.02, 0.1, 3.0, 0.05, 0.1, 0.1, 0.15, 0.04};
  three.n = 3;
  // N counts windings beyond two, so 0 compares with the single rotor circuit and 1 with the one
  // that adds R3, X3 and X23. Both runs use the same records.
  for (int32 N : {0, 1}) {
    const EquivalentCircuit& ec = N == 0 ? two : three;
    const f64 s = 0.04;
    // At slip 0.04 the speed is held at 0.96 for 24000 steps, or 1.2 s, so the switch-on transient
    // has faded when averaging starts.
    const SteadyState r = run_machine(net, records(), N, 1, 1.0 - s, 0.0, 24000);
    f64 I1 = 0.0;
    const f64 Te = ec.torque(s, &I1);
    EXPECT_NEAR(r.Te, Te, 0.005 * Te) << N;
    EXPECT_NEAR(r.Irms, I1, 0.005 * I1) << N;
  }
}

TEST_F(Inducmc, TorqueModeSettlesAtTheLoadSlip) {
  const EquivalentCircuit ec{0.02, 0.1, 3.0, 0.05, 0.1};
  const f64 Tm = 0.6;
  // The circuit is solved backwards for the slip that gives torque 0.6, and the run starts there.
  // With D = 0 the machine torque must equal the load once the speed settles.
  const f64 s = ec.slip_for(Tm, 0.1);
  const SteadyState r = run_machine(net, records(), 0, 0, 1.0 - s, Tm, 30000);
  EXPECT_NEAR(r.slip, s, 0.01 * s);
  EXPECT_NEAR(r.Te, Tm, 0.01 * Tm);
}

}  // namespace
}  // namespace korva::test
