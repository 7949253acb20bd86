// The permanent-magnet machine: parameter checks and constants, the
// read-data pass of the three variants, step edge cases, and steady states
// against the closed-form d-q solution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "machine_fixture.hpp"
#include "machines/pm_machine.hpp"
#include "storage/ss_matrices.hpp"

namespace korva::test {
namespace {

// Base angular frequency in rad/s at 50 Hz, 2 pi 50.
constexpr f64 kWb = 314.1592653589793;

// Default machine, mostly in per unit. The magnetising reactances follow as Xd - Xl = 0.9 and Xq -
// Xl = 0.5, the values pm_records writes out directly, so both input forms describe the same
// machine. D and H reach only PM_MSETUP.
struct PmData {
  f64 V = 1.0, S = 1.0, f = 50.0, Xd = 1.0, Xq = 0.6, Xkd = 1.1, Xkq = 0.7, Xl = 0.1, Ra = 0.01, Rkd = 0.05,
      Rkq = 0.05, Em = 1.0, Rt = 20.0, rs = 100.0, ks = 10.0, D = 0.0, H = 0.5;
  void setup() const { PM_SETUP(V, S, f, Xd, Xq, Xkd, Xkq, Xl, Ra, Rkd, Rkq, Em, Rt, rs, ks); }
  void msetup() const { PM_MSETUP(V, S, f, Xd, Xq, Xkd, Xkq, Xl, Ra, Rkd, Rkq, Em, Rt, rs, ks, D, H); }
};

// Data records of PM_MACHINE.
std::string pm_records(const std::string& r2 = " 1.0 0.6 0.9 0.5 1.1 0.7 0.1\n", const std::string& r1 =
                           " 1.0 0.5773502691896258 314.1592653589793\n",
                       const std::string& rn = " 20\n") {
  // The records go out in a fixed order: ratings, a comment line, reactances, resistances, peak
  // EMF, Rn and the snubber pair. The reactances are the first parameter because most callers vary
  // only them, though they are the second record.
  return r1 + "C reactances\n" + r2 + " 0.01 0.05 0.05\n 1.4142135623730951\n" + rn + " 100 10\n";
}

struct Pm : ::testing::Test {
  MachineNet net;
  // The data unit is global state, so a file left open by a test that aborts would carry over into
  // the next one.
  void TearDown() override { MachineNet::close_data(); }
  // Builds a net without a source and rewinds the storage pointers. Tests that call the machine
  // directly, without MachineNet::step, need this because nothing else resets them.
  void fresh(int32 nodes = 3, int32 branches = 9) {
    net.build(nodes, branches, 0.0, 0.0, "pm");
    g_ptrs.NRTCF = g_ptrs.NSTORF = 1;
    g_ptrs.NEXC = 0;
  }
};

TEST_F(Pm, ConstantsOfBothSetUps) {
  fresh();
  PmData d;
  d.Rt = 2.0;
  d.setup();
  // The set-up stores 37 constants from the pointer on, so the next free slot is 38. Below, 1 + n
  // reads the constant at offset n.
  EXPECT_EQ(g_ptrs.NRTCF, 38);
  // w is the base angle covered in one step of 50 us, and h is half of it, as the trapezoidal
  // coefficients need.
  const f64 wb = 6.283185307179586 * 50.0, w = wb * 50e-6, h = w / 2;
  EXPECT_NEAR(wb, 314.159265358979, 1e-12);
  EXPECT_NEAR(w, 0.015707963, 1e-9);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 2), wb);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 8), 2.0);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 0), 1.0 / 0.577350269189626);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 1), 1.0 / 1.732050807568877);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 5), 0.9);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 7), 1.414213562373095);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 19), -(0.01 / 0.1) * h);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 32), w / 0.1);
  // Inverse determinant of the d axis pair: 1 / (1.0 * 1.1 - 0.9 * 0.9) = 1 / 0.29.
  const f64 dD = 1.0 / (1.0 * 1.1 - 0.81);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 28), 1.1 * w * dD);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 11), -(1.1 * 0.01 * h) * dD);
  // Rs comes to 100 ohm. The capacitance is then 1e6 * 50e-6 * 10 / 100 = 5 uF, a time constant of
  // 0.5 ms or ten steps.
  const f64 Rs = 0.577350269189626 * 1.0 * 100.0 / g_stor.RTCF(1 + 1);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 9), Rs);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 10), 1e6 * 50e-6 * 10.0 / Rs);
  // Rt per unit: V V Rt / S.
  d.msetup();
  // The mechanical set-up appends 39 constants after the first 37. The two extra ones, at offsets
  // 37 and 38, are 1 / H and D.
  EXPECT_EQ(g_ptrs.NRTCF, 38 + 39);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(38 + 8), 2.0);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(38 + 37), 2.0);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(38 + 38), 0.0);
  d.V = 10.0;
  d.H = 2.0;
  d.D = 0.3;
  d.msetup();
  // The third set starts at 38 + 39 = 77. Its resistance is 10 * 10 * 2 / 1 = 200 ohm, and H = 2
  // gives 0.5.
  EXPECT_DOUBLE_EQ(g_stor.RTCF(77 + 8), 200.0);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(77 + 37), 0.5);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(77 + 38), 0.3);
  EXPECT_EQ(g_ptrs.NRTCF, 77 + 39);
}

TEST_F(Pm, InertiaWarning) {
  for (f64 H : {0.0, -1.0}) {
    fresh();
    PmData d;
    d.H = H;
    korva::testing::ConsoleCapture cap;
    d.msetup();
    // A zero or negative H is replaced by 1 s, so the stored inverse is 1 and the run goes on.
    EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 37), 1.0);
    EXPECT_TRUE(cap.has("***WARN*** Unrealistic inertica value, assumed 1.0 [s]")) << cap.text();
  }
}

TEST_F(Pm, SetUpChecks) {
  // One case: mech selects PM_MSETUP over PM_SETUP, edit spoils the default data, and the two
  // lists name texts that must and must not be printed.
  struct Row {
    bool mech;
    void (*edit)(PmData&);
    std::vector<std::string> has, hasnt;
  } rows[] = {
      {true, [](PmData& d) { d.Xd = d.Xq = d.Xl; },
       {"***ERROR** Xd must be greater than leakage reactance", "***ERROR** Xq must be greater than leakage reactance"},
       {}},
      {false, [](PmData& d) { d.Xd = d.Xq = d.Xl; },
       {"***WARN*** Xd must be greater than leakage reactance"},
       {"Xq must be greater"}},
      {true, [](PmData& d) { d.Xkd = 0.81; d.Xkq = 0.25; },
       {"***ERROR** Unrealistic D axis data", "***ERROR** Unrealistic Q axis data"}, {}},
      {false, [](PmData& d) { d.Xkd = 0.81; d.Xkq = 0.25; }, {"***WARN*** Unrealistic D axis data"}, {"Q axis"}},
      {false, [](PmData& d) { d.V = 0; }, {"rated voltage V must not be zero"}, {}},
      {true, [](PmData& d) { d.S = 0; }, {"rated power S must not be zero"}, {}},
      {false, [](PmData& d) { d.f = 0; }, {"frequency f must not be zero"}, {}},
      {true, [](PmData& d) { d.Xl = 0; }, {"Xl must not be zero"}, {}},
  };
  for (const Row& r : rows) {
    fresh();
    PmData d;
    r.edit(d);
    korva::testing::ConsoleCapture cap;
    // Both set-ups end the run, even where the text says WARN. They differ in how far they get:
    // PM_MSETUP reports both axes first, while PM_SETUP stops at the first one, so the Q axis text
    // must be absent. With Xkd = 0.81 the d determinant is 0.81 - 0.81, zero up to rounding; with
    // Xkq = 0.25 the q one is 0.15 - 0.25 = -0.1.
    EXPECT_TRUE(korva::testing::aborts([&] { r.mech ? d.msetup() : d.setup(); }));
    for (const std::string& t : r.has) EXPECT_TRUE(cap.has(t)) << t << "\n" << cap.text();
    for (const std::string& t : r.hasnt) EXPECT_FALSE(cap.has(t)) << t << "\n" << cap.text();
    EXPECT_TRUE(cap.has("PM_MACHINE"));
  }
}

TEST_F(Pm, DataFileMachineReadAndChecks) {
  // Each case pairs the file contents with the message they must cause. The D axis rows give
  // determinants of 0 and 5e-11, both refused; the Q axis row gives 0.6 * 0.6 - 0.6 * 0.6 = 0.
  struct Row {
    std::string data, text;
  } rows[] = {
      {pm_records(" 1.0 0.6 1.0 0.5 1.0 0.7 0.1\n"), " Unrealistic D axis data\n"},
      {pm_records(" 1.0 0.6 1.0 0.5 1.00000000005 0.7 0.1\n"), " Unrealistic D axis data\n"},
      {pm_records(" 1.0 0.6 0.9 0.6 1.1 0.6 0.1\n"), " Unrealistic Q axis data\n"},
      {pm_records(" 1.0 0.6 0.9 0.5 1.1 0.7 0\n"), "X0 must not be zero"},
      {pm_records(" 1.0 0.6 0.9 0.5 1.1 0.7 0.1\n", " 1.0 0 314\n"), "Ib must not be zero"},
      {pm_records(" 1.0 0.6 0.9 0.5 1.1 0.7 0.1\n", " 1.0 1 0\n"), "wb must not be zero"},
      {pm_records(" 1.0 0.6 0.9 0.5 1.1 0.7 0.1\n", " 0 1 314\n"), "rated voltage V must not be zero"},
      {pm_records(" 1.0 0.6 0.9 0.5 1.1 0.7 0.1\n", " 1.0 0.5773502691896258 314.1592653589793\n", " 0\n"),
       "Rn must not be zero"},
      {" 1 1 314\n 1.0 0.6 0.9 0.5 1.1 0.7 0.1\nDATADSO:\n", "data record 3 (Ra, Rkd, Rkq) is missing"},
      {" 1 1 314\n 1.0 0.6 0.9 x 1.1 0.7 0.1\n", "data record 2 (Xd, Xq, Xmd, Xmq, Xkd, Xkq, X0) holds a value"},
  };
  for (const Row& r : rows) {
    fresh();
    net.open_data(r.data);
    // The machine reads its records only in this pass, so the flag has to be set before the call.
    g_run.ReadDataPass = true;
    korva::testing::ConsoleCapture cap;
    const int32 nodes[3] = {1, 2, 3};
    f64 Te = 0.0;
    EXPECT_TRUE(korva::testing::aborts([&] { PM_MACHINE(1, nodes, 4, 5, 6, 1.0, Te); })) << r.text;
    EXPECT_TRUE(cap.has(r.text)) << cap.text();
    EXPECT_TRUE(cap.has("PM_MACHINE"));
    MachineNet::close_data();
  }
  // A determinant of 4e-10 passes.
  fresh();
  // Together with the refused 5e-11 this brackets the limit for the determinant.
  net.open_data(pm_records(" 1.0 0.6 1.0 0.5 1.0000000004 0.7 0.1\n"));
  g_run.ReadDataPass = true;
  const int32 nodes[3] = {1, 2, 3};
  f64 Te = 0.0;
  EXPECT_FALSE(korva::testing::aborts([&] { PM_MACHINE(1, nodes, 4, 5, 6, 1.0, Te); }));
}

TEST_F(Pm, DataFileMachineSetUpAndNodeZero) {
  fresh(3, 9);
  net.open_data(pm_records());
  g_run.ReadDataPass = true;
  // Starting at 4 rather than 1 shows that the state is addressed relative to the pointer. The
  // machine takes 30 slots, hence 34 afterwards.
  g_ptrs.NSTORF = 4;
  // Phase 2 goes to node 0, which is ground: it gets no Norton entry and no kind 1 row.
  const int32 nodes[3] = {1, 0, 3};
  f64 Te = 1.0;
  PM_MACHINE(1, nodes, 4, 5, 6, 0.0, Te);
  EXPECT_EQ(g_ptrs.NSTORF, 34);
  const f64 Vph = 0.577350269189626, Ib = 0.5773502691896258;
  EXPECT_DOUBLE_EQ(g_stor.STORF(4), 1.0 * 0.577350269189626);
  EXPECT_DOUBLE_EQ(g_stor.STORF(4 + 15), 1.0 / (1.0 * 1.1 - 0.81));
  EXPECT_DOUBLE_EQ(g_stor.STORF(4 + 16), 1.0 / (0.6 * 0.7 - 0.25));
  EXPECT_DOUBLE_EQ(g_stor.STORF(4 + 26), 1.0 / 20.0);
  EXPECT_TRUE(is_true(g_nodes.NortonFlag(1, 1)));
  EXPECT_FALSE(is_true(g_nodes.NortonFlag(2, 1)));
  // Snubbers: Rs = rs Vph / Ib, Rs Cs = ks steps.
  const f64 Rs = 100.0 * Vph / Ib;
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(4, 1), Rs);
  // Rs is 100 ohm again, so the capacitance is 5 uF; the last factor converts it to farads for the
  // branch table.
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_C(5, 1), 1e6 * 50e-6 * 10.0 / Rs * 1e-6);
  // Rows: three kind 9, then kind 1 for the connected nodes.
  ASSERT_EQ(g_netctl.HarmCount, 5);
  EXPECT_EQ(HarmonicTables[2].HarmKind, 9);
  EXPECT_EQ(HarmonicTables[2].HarmIndex[0], 6);
  EXPECT_EQ(HarmonicTables[3].HarmKind, 1);
  EXPECT_EQ(HarmonicTables[3].HarmIndex[0], 1);
  EXPECT_EQ(HarmonicTables[4].HarmIndex[0], 3);
  // V / (Ib wb) = 1 / (0.57735 * 314.159) = 0.005513.
  EXPECT_NEAR(HarmonicTables[4].HarmValue[0], 1.0 * 1.0 / (Ib * kWb), 1e-15);
  // Speed 0: the angle stays; zero state and voltages: no current, no torque.
  EXPECT_DOUBLE_EQ(g_stor.STORF(4 + 17), 0.0);
  EXPECT_DOUBLE_EQ(Te, 0.0);
  // Node 2 exists in the net but no phase is connected to it, so it stays empty, while node 1 gets
  // 1 / Rn = 0.05.
  EXPECT_DOUBLE_EQ(g_nodes.NortonI(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g_nodes.NortonG(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(g_nodes.NortonG(1, 1), 1.0 / 20.0);
}

TEST_F(Pm, ArgumentVariantsReadDataPass) {
  // PM_STEP: phase branches 1-3 deferred with 1 / Rt, snubbers 4-6; rows
  // 9, 9, 9 (phases), 9, 9, 9 (snubbers), 1, 1, 1.
  fresh(3, 9);
  // Branches 1 to 3 and 4 to 6 both run from nodes 1, 2, 3 to ground.
  for (int32 k = 1; k <= 6; ++k) add_branch(1, (k - 1) % 3 + 1, 0, true);
  PmData d;
  d.setup();
  // The set-up left the pointer behind its constants. It is rewound because the step reads them
  // from the pointer and moves it on itself.
  g_ptrs.NRTCF = 1;
  g_run.ReadDataPass = true;
  f64 Te = 0.0;
  PM_STEP(1, 1, 2, 3, 4, 5, 6, 1.0, Te);
  // The step passes over the same 37 constants and takes 10 state values.
  EXPECT_EQ(g_ptrs.NRTCF, 38);
  EXPECT_EQ(g_ptrs.NSTORF, 11);
  ASSERT_EQ(g_netctl.HarmCount, 9);
  const int32 kinds[9] = {9, 9, 9, 9, 9, 9, 1, 1, 1};
  const int32 idx[9] = {1, 2, 3, 4, 5, 6, 1, 2, 3};
  for (int32 k = 0; k < 9; ++k) {
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(k)].HarmKind, kinds[k]) << k;
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(k)].HarmIndex[0], idx[k]) << k;
  }
  // The same inductance as V / (Ib wb), written with the stored constants: the first cancels
  // sqrt(3) / V, leaving 1 / (0.57735 * 314.159).
  const f64 Lx = 1.732050807568877 * 1.0 / (g_stor.RTCF(1) * g_stor.RTCF(2) * g_stor.RTCF(3));
  EXPECT_NEAR(HarmonicTables[6].HarmValue[0], 1.0 * 1.0 / (g_stor.RTCF(2) * kWb), 1e-15);
  EXPECT_DOUBLE_EQ(HarmonicTables[6].HarmValue[0], Lx);
  for (int32 b = 1; b <= 3; ++b) {
    EXPECT_TRUE(is_true(g_branch.DEFRDBR(b, 1)));
    EXPECT_DOUBLE_EQ(g_branch.GEQ(b, 1), 1.0 / 20.0);
    EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(b, 1), 1.0);
  }
  EXPECT_DOUBLE_EQ(g_branch.BRANCH_R(4, 1), g_stor.RTCF(1 + 9));

  // PM_MSTEP: rows 9 9 9 (snubbers), then 9 1 per phase; GM corrected for
  // a branch that is not switched; mode 1 stores the initial speed.
  fresh(3, 9);
  add_branch(1, 1, 0, false);
  add_branch(1, 1, 2, false);
  add_branch(1, 3, 0, true);
  for (int32 k = 4; k <= 6; ++k) add_branch(1, k - 3, 0, true);
  // A conductance already present, so that a correction by difference can be told from a plain
  // addition.
  g_branch.GEQ(1, 1) = 0.25;
  PmData m;
  m.msetup();
  g_ptrs.NRTCF = 1;
  g_run.ReadDataPass = true;
  // Mode 1 imposes the speed, here 0.97, which must appear at state offset 10.
  PM_MSTEP(1, 1, 2, 3, 4, 5, 6, 1, 0.97, 0.0);
  EXPECT_EQ(g_ptrs.NRTCF, 40);
  EXPECT_EQ(g_ptrs.NSTORF, 14);
  EXPECT_DOUBLE_EQ(g_stor.STORF(1 + 10), 0.97);
  ASSERT_EQ(g_netctl.HarmCount, 9);
  // After the three snubber rows, each phase adds its branch row and then the row of the branch's
  // first node. Branch 2 runs from node 1 to node 2, so its node row names 1, not 2.
  const int32 mk[9] = {9, 9, 9, 9, 1, 9, 1, 9, 1};
  const int32 mi[9] = {4, 5, 6, 1, 1, 2, 1, 3, 3};
  for (int32 k = 0; k < 9; ++k) {
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(k)].HarmKind, mk[k]) << k;
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(k)].HarmIndex[0], mi[k]) << k;
  }
  GmView gm;
  SSV_GM(1, gm);
  const f64 G8 = 1.0 / g_stor.RTCF(1 + 8);
  // The new value replaces the old one: 1 / 20 - 0.25 = -0.2.
  EXPECT_DOUBLE_EQ(gm(1, 1), G8 - 0.25);  // to ground: the diagonal
  EXPECT_DOUBLE_EQ(gm(1, 2), G8);         // between nodes: both off-diagonal entries
  EXPECT_DOUBLE_EQ(gm(2, 1), G8);
  EXPECT_DOUBLE_EQ(gm(3, 3), 0.0);        // switched: no GM change
}

TEST_F(Pm, StepEdgeCases) {
  fresh(3, 9);
  for (int32 k = 1; k <= 6; ++k) add_branch(1, (k - 1) % 3 + 1, 0, true);
  PmData d;
  // The set-up multiplies Em by sqrt(2), so this makes the peak EMF exactly one.
  d.Em = 1.0 / 1.414213562373095;  // E = 1
  d.setup();
  // Both pointers are rewound on each call, so successive calls work on the same constants and
  // state like successive time steps.
  auto call = [](f64 s, bool first) {
    g_ptrs.NRTCF = g_ptrs.NSTORF = 1;
    g_run.ReadDataPass = first;
    f64 Te = 0.0;
    PM_STEP(1, 1, 2, 3, 4, 5, 6, s, Te);
    return Te;
  };
  // Zero voltages and state, s = 1, E = 1: the stored q input is -1.
  call(1.0, true);
  EXPECT_NEAR(g_stor.STORF(1 + 2), -1.0, 1e-15);
  // The angle advances by s wb DELT, 0.015708 rad for s = 1.
  EXPECT_NEAR(g_stor.STORF(1), 50e-6 * kWb, 1e-15);
  // The angle wraps: 6.28 + 0.01 becomes 6.29 - 2 pi.
  g_stor.STORF(1) = 6.28;
  // The speed is chosen so that this step adds 0.01 rad: 6.29 is past 2 pi, so about 0.0068 must
  // remain.
  call(0.01 / (50e-6 * kWb), false);
  EXPECT_NEAR(g_stor.STORF(1), 6.29 - 6.283185307179586, 1e-12);
  // s = 0: the angle does not move.
  const f64 th = g_stor.STORF(1);
  call(0.0, false);
  EXPECT_DOUBLE_EQ(g_stor.STORF(1), th);

  // PM_MSTEP: H = 1, D = 0, Te = 0, Tm = 1 from standstill.
  fresh(3, 9);
  for (int32 k = 1; k <= 6; ++k) add_branch(1, (k - 1) % 3 + 1, 0, true);
  PmData m;
  m.H = 1.0;
  m.msetup();
  g_ptrs.NRTCF = 1;
  g_run.ReadDataPass = true;
  PM_MSTEP(1, 1, 2, 3, 4, 5, 6, 0, 0.0, 1.0);
  // With no torque yet, Te - Tm = 0 - 1 = -1. The speed moves by half of that times DELT / H, so
  // it reaches -2.5e-5.
  EXPECT_DOUBLE_EQ(g_stor.STORF(1 + 11), -1.0);
  EXPECT_DOUBLE_EQ(g_stor.STORF(1 + 10), -0.5 * 50e-6);
}

TEST_F(Pm, SingularStepMatrixEndsTheRun) {
  // wb DELT = 1 and Ra = -2 X0: the zero-sequence row of I - M vanishes.
  fresh();
  // wb DELT = 16 * 0.0625 is exactly 1 in binary, so half a step gives M = -(Ra / X0) / 2 = 1
  // without rounding and the pivot is exactly zero.
  g_run.DELT = 0.0625;
  std::string data = pm_records(" 1.0 0.6 0.9 0.5 1.1 0.7 1.0\n", " 1.0 0.5773502691896258 16\n");
  // The 15 characters replaced are the whole resistance record, so the values after it keep their
  // places.
  data.replace(data.find(" 0.01 0.05 0.05"), 15, " -2 0.05 0.05");
  net.open_data(data);
  g_run.ReadDataPass = true;
  const int32 nodes[3] = {1, 2, 3};
  f64 Te = 0.0;
  korva::testing::ConsoleCapture cap;
  EXPECT_TRUE(korva::testing::aborts([&] { PM_MACHINE(1, nodes, 4, 5, 6, 1.0, Te); }));
  EXPECT_TRUE(cap.has("singular")) << cap.text();
}

// Closed-form d-q steady state with idle dampers on a resistive load RL (pu).
struct DqSteady {
  // Current amplitude and torque in per unit; a negative torque means the machine generates.
  f64 amp, Te;
};
// Solves Rt id = s Xq iq and Rt iq = -s (Xd id + E), where the load adds to the stator resistance.
// For s = 1 and RL = 1: den = 1.0201 + 0.6 = 1.6201, iq = -0.8816, id = -0.5238, so the amplitude
// is 1.0255 and the torque -0.531.
DqSteady dq_steady(const PmData& d, f64 s, f64 RL) {
  const f64 E = 1.414213562373095 * d.Em, Rt = RL + d.Ra;
  const f64 den = Rt * Rt + s * s * d.Xd * d.Xq;
  const f64 iq = -s * E * Rt / den, id = -s * s * d.Xq * E / den;
  return {std::hypot(id, iq), 0.5 * ((d.Xd * id + E) * iq - d.Xq * iq * id)};
}

TEST_F(Pm, ResistiveLoadMatchesClosedForm) {
  for (f64 s : {1.0, 0.6}) {
    // Phase branches 1-3, snubbers 4-6 (switched), loads 7-9 of 1 ohm (1 pu).
    net.build(3, 9, 0.0, 0.0, "pm_load");
    for (int32 k = 1; k <= 6; ++k) add_branch(1, (k - 1) % 3 + 1, 0, true);
    for (int32 k = 7; k <= 9; ++k) {
      const int32 br = add_branch(1, k - 6, 0);
      BR_RLC_SET(br, 1, true, false, false, 1.0, 0, 0);
    }
    PmData d;
    f64 Te = 0.0;
    // The constants are computed once, in the read-data pass. Later steps find them again because
    // MachineNet::step resets the pointer to 1.
    net.dynamics = [&] {
      if (g_run.ReadDataPass) {
        d.setup();
        g_ptrs.NRTCF = 1;
      }
      PM_STEP(1, 1, 2, 3, 4, 5, 6, s, Te);
    };
    f64 amp = 0.0, te = 0.0, iload = 0.0;
    // 16000 steps are 0.8 s, which lets the transients decay. The last 400 cover 20 ms, more than
    // the half period of 16.7 ms at s = 0.6, so the maximum of the load current includes a peak.
    const int32 steps = 16000, avg = 400;
    for (int32 k = 0; k < steps; ++k) {
      net.step(k);
      if (k >= steps - avg) {
        // State offsets 4 and 5 hold the d and q currents, whose magnitude is constant in steady
        // state and can be averaged directly.
        amp += std::hypot(g_stor.STORF(1 + 4), g_stor.STORF(1 + 5)) / avg;
        te += Te / avg;
        iload = std::max(iload, std::fabs(g_branch.CBR(7, 1)));
      }
    }
    const DqSteady want = dq_steady(d, s, 1.0);
    EXPECT_NEAR(amp, want.amp, 0.01 * want.amp) << s;
    EXPECT_NEAR(te, want.Te, 0.01 * std::fabs(want.Te)) << s;
    // With V = S = 1 the current base is 1 / sqrt(3) kA, which converts the per-unit amplitude to
    // the branch current.
    EXPECT_NEAR(iload, want.amp / std::sqrt(3.0), 0.01 * want.amp / std::sqrt(3.0)) << s;
  }
}

TEST_F(Pm, OpenCircuitVoltage) {
  const f64 s = 0.5;
  // No load beyond 10 pu per phase (0.7 % of rated current; the voltage is
  // then within 0.1 % of the EMF). A node with nothing but the machine's
  // Norton source has no stable solution: the source's current follows the
  // voltage of the step before.
  net.build(3, 6, 0.0, 0.0, "pm_open");
  // Branches 1 to 3 are the snubbers passed to the machine; the resistors follow as branches 4 to
  // 6.
  for (int32 k = 1; k <= 3; ++k) add_branch(1, k, 0, true);
  for (int32 k = 1; k <= 3; ++k) BR_RLC_SET(add_branch(1, k, 0), 1, true, false, false, 10.0, 0, 0);
  net.open_data(pm_records());
  const int32 nodes[3] = {1, 2, 3};
  f64 Te = 0.0;
  net.dynamics = [&] { PM_MACHINE(1, nodes, 1, 2, 3, s, Te); };
  const int32 steps = 24000;
  f64 peak = 0.0, prev = 0.0;
  // A value of -1 means that no upward zero crossing has been seen yet.
  int32 first_up = -1, last_up = -1, crossings = 0;
  for (int32 k = 0; k < steps; ++k) {
    net.step(k);
    const f64 v = g_nodes.NodeVoltage(1, 1);
    // Only the second half is measured: 12000 steps or 0.6 s, about 15 periods at the expected 25
    // Hz.
    if (k >= steps / 2) {
      peak = std::max(peak, std::fabs(v));
      if (prev < 0.0 && v >= 0.0) {
        if (first_up < 0) first_up = k;
        last_up = k;
        ++crossings;
      }
    }
    prev = v;
  }
  const f64 Vph = 0.577350269189626, E = 1.4142135623730951;
  // 0.5 * 1.41421 * 0.57735 = 0.408 kV.
  EXPECT_NEAR(peak, s * E * Vph, 0.01 * s * E * Vph);
  ASSERT_GT(crossings, 2);
  // n crossings span n - 1 periods. Measuring from the first to the last one spreads the error of
  // one time step over all of them.
  const f64 period = (last_up - first_up) * 50e-6 / (crossings - 1);
  EXPECT_NEAR(1.0 / period, s * kWb / 6.283185307179586, 0.01 * s * 50.0);
}

TEST_F(Pm, MechanicalMachineHoldsSpeedOnStiffSource) {
  // Source on branches 1-3, phases 4-6, snubbers 7-9 (switched).
  net.build(3, 9, std::sqrt(2.0 / 3.0), kWb, "pm_mech");
  for (int32 k = 4; k <= 9; ++k) add_branch(1, (k - 4) % 3 + 1, 0, true);
  PmData d;
  d.D = 0.0;
  d.H = 0.5;
  const f64 Tm = 0.3;
  // Declared outside the loop because the lambda reads it by reference to pick the mode; the time
  // loop has to use this same variable.
  int32 k = 0;
  const int32 switch_at = 2000, steps = 40000;
  net.dynamics = [&] {
    if (g_run.ReadDataPass) {
      // NEXC is put back to where the source left it, so PM_MSTEP works at the same offset in the
      // first step as in later ones, which run no set-up.
      const int32 e = g_ptrs.NEXC;
      d.msetup();
      g_ptrs.NRTCF = 1;
      g_ptrs.NEXC = e;
    }
    // For the first 0.1 s the speed is held at 1.0 while the currents settle; after that the
    // torque balance moves it.
    PM_MSTEP(1, 4, 5, 6, 7, 8, 9, k < switch_at ? 1 : 0, 1.0, Tm);
  };
  f64 speed = 0.0, te = 0.0;
  const int32 avg = 400;
  for (k = 0; k < steps; ++k) {
    net.step(k);
    if (k >= steps - avg) {
      speed += g_stor.STORF(1 + 10) / avg;
      te += g_stor.STORF(1 + 12) / avg;
    }
  }
  // On a stiff source a machine that stays in step runs at synchronous speed, and without damping
  // its mean torque must equal Tm. A lost synchronism would fail the narrow speed limit.
  EXPECT_NEAR(speed, 1.0, 1e-4);
  EXPECT_NEAR(te, Tm, 0.01 * Tm);
}

}  // namespace
}  // namespace korva::test
