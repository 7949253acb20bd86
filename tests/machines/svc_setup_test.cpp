// Set-up of the compensators: the susceptance record of SVCALLOC, the record
// of SVC (its matrices against the hand-built winding matrix), the stage
// limits, the branch and table writes, and the refused data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svc_fixture.hpp"

namespace korva::test {
namespace {

// Runs the set-up routines SVCALLOC and SVC on a fixture network and reads back what they leave in
// shared global state. A test first resets that state with svc_network or svc_setup_pass, then
// makes the call inside capture, whose Outcome tells whether the run stopped and what was printed.
// The results are compared with values worked out here from the same ratings or SvcArgs. An
// accepted call moves the storage pointers NRTCF and NRTCI on, so the reset must come first: the
// slot numbers in the checks count from a known start.
const std::string kErr = "***ERROR** ";
const std::string kWarn = "***WARN*** ";

// ------------------------------------------------------------- SVCALLOC ---

struct AllocCase {
  // The first five fields follow the argument order of SVCALLOC. No case expects more than two
  // messages, so a nullptr is left in the list to end the reading loop.
  int32 N;
  f64 XT, VB, QL, QC;
  const char* messages[3];  // expected error texts (null-terminated list)
};

TEST(Svcalloc, StoresTheThreeSusceptances) {
  svc_network();
  // Starting at 5 rather than 1 shows that the values go where the pointer stands: slots 5, 6 and
  // 7, leaving it at 8.
  g_ptrs.NRTCF = 5;
  int32 N = 3;
  f64 XT = 0.1, VB = 1.0, QL = 2.0, QC = 4.0;
  const Outcome o = capture([&] { SVCALLOC(N, XT, VB, QL, QC); });
  ASSERT_FALSE(o.aborted) << o.console;
  EXPECT_EQ(o.console, "");
  EXPECT_DOUBLE_EQ(g_stor.RTCF(5), -10.0);
  // VB squared over QL is 0.5; less the XT of 0.1 in series it leaves 0.4, and -1 / 0.4 = -2.5.
  EXPECT_DOUBLE_EQ(g_stor.RTCF(6), -2.5);
  // On the capacitive side XT is added instead: VB squared over QC is 0.25, plus 0.1 gives 0.35,
  // and the susceptance is divided among the 3 stages.
  EXPECT_DOUBLE_EQ(g_stor.RTCF(7), 1.0 / ((0.25 + 0.1) * 3));
  EXPECT_EQ(g_ptrs.NRTCF, 8);
  // A negative QL counts by its magnitude, without a message.
  QL = -2.0;
  const Outcome o2 = capture([&] { SVCALLOC(N, XT, VB, QL, QC); });
  EXPECT_FALSE(o2.aborted);
  // The pointer was not set back, so the second record takes slots 8 to 10 and its inductive value
  // lies in 9.
  EXPECT_DOUBLE_EQ(g_stor.RTCF(9), -2.5);
  EXPECT_EQ(g_ptrs.NRTCF, 11);
}

TEST(Svcalloc, EveryBadRatingIsReportedThenTheRunStops) {
  // The row with N = 0 must give two messages: the capacitive one appears as well, although the
  // same QC = 4 passes in the rows with N = 3.
  const AllocCase cases[] = {
      {0, 0.1, 1.0, 2.0, 4.0, {"Unrealistic number of capacitor stages", "Unrealistic capacitive reactive power", nullptr}},
      {3, 0.0, 1.0, 2.0, 4.0, {"Unrealistic transformer leakage reactance", nullptr, nullptr}},
      {3, -0.1, 1.0, 2.0, 4.0, {"Unrealistic transformer leakage reactance", nullptr, nullptr}},
      {3, 0.1, 1.0, 0.0, 4.0, {"Unrealistic inductive reactive power", nullptr, nullptr}},
      {3, 0.1, 1.0, 2.0, 0.0, {"Unrealistic capacitive reactive power", nullptr, nullptr}},
  };
  for (const AllocCase& c : cases) {
    svc_network();
    svc_pointers();
    int32 N = c.N;
    f64 XT = c.XT, VB = c.VB, QL = c.QL, QC = c.QC;
    const Outcome o = capture([&] { SVCALLOC(N, XT, VB, QL, QC); });
    EXPECT_TRUE(o.aborted) << c.N << " " << c.XT;
    int want = 0;
    for (const char* m : c.messages) {
      if (m == nullptr) break;
      ++want;
      EXPECT_TRUE(o.has(kErr + m)) << o.console;
    }
    // Counting the prefix catches an extra message, which the search for the wanted texts would
    // miss.
    EXPECT_EQ(o.count(kErr), want) << o.console;
    EXPECT_TRUE(o.has("ERROR: Abnormal termination of KORVA by SVCALLOC")) << o.console;
    // The messages come before the stop.
    EXPECT_LT(o.console.find(kErr), o.console.find("Abnormal termination"));
  }
}

// ------------------------------------------------------------------ SVC ---

TEST(SvcSetup, RecordHoldsTheReducedMatrixInverseAndInputMatrix) {
  svc_setup_pass();
  SvcArgs a;
  const Outcome o = capture([&] { a.call(); });
  ASSERT_FALSE(o.aborted) << o.console;
  EXPECT_EQ(o.console, "");
  // Both pointers start at 1, so the record takes 131 reals and 4 integers.
  EXPECT_EQ(g_ptrs.NRTCF, 132);
  EXPECT_EQ(g_ptrs.NRTCI, 5);

  // The 9 x 9 winding matrix by hand.
  f64 L[9][9];
  winding_matrix(a, L);
  // A = C' L C with i9 = -(i7 + i8).
  f64 A[8][8];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      // Eliminating i9 subtracts column 9 from columns 7 and 8, then row 9 from rows 7 and 8. The
      // corner block loses L99 twice over that way and gets it back once with a plus sign. With no
      // coupling between windings 7 and 9, A[6][6] = L22 + L22 = 2 L22, while A[6][7] keeps only
      // the L22 of winding 9.
      f64 v = L[i][j];
      if (j >= 6) v -= L[i][8];
      if (i >= 6) v -= L[8][j];
      if (i >= 6 && j >= 6) v += L[8][8];
      A[i][j] = v;
    }
  const f64 rel = 1e-12;
  EXPECT_NEAR(A[6][6], 2 * a.L22(), rel * a.L22());
  EXPECT_NEAR(A[6][7], a.L22(), rel * a.L22());
  EXPECT_NEAR(A[0][6], a.M12(), rel * a.M12());
  EXPECT_NEAR(A[2][6], -a.M12(), rel * a.M12());
  EXPECT_NEAR(A[2][7], -a.M12(), rel * a.M12());

  // Both matrices are stored by columns with indices from 1. P fills slots 9 to 72, so P(2,1) is
  // in 10 and P(1,2) in 17; Q fills 79 to 110. The six reactor values sit between them.
  auto P = [](int i, int j) { return g_stor.RTCF(1 + 8 + (j - 1) * 8 + (i - 1)); };
  auto Q = [](int i, int j) { return g_stor.RTCF(1 + 78 + (j - 1) * 8 + (i - 1)); };
  // P A = I, each row scaled by the size of P's entries.
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      // Large terms of opposite sign cancel in this sum, so the rounding left over grows with the
      // terms and not with the result. Adding up their magnitudes gives the tolerance that size.
      f64 sum = 0.0, scale = 0.0;
      for (int m = 1; m <= 8; ++m) {
        sum += P(i, m) * A[m - 1][j - 1];
        scale += std::fabs(P(i, m) * A[m - 1][j - 1]);
      }
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12 * std::max(1.0, scale)) << i << "," << j;
    }
  // Q = P E.
  f64 E[8][4] = {};
  // E turns two independent branch voltages per group into winding voltages. In the first group
  // the third branch is minus the sum of the other two, hence the -1 pair in row 6. In the second,
  // rows 7 and 8 stand for Va - Vc and Vb - Vc, with branch voltages Vb - Va and Vc - Vb: for 2
  // and 3 they give -5 and -3.
  E[3][0] = 1;
  E[5][0] = -1;
  E[4][1] = 1;
  E[5][1] = -1;
  E[6][2] = -1;
  E[6][3] = -1;
  E[7][3] = -1;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 4; ++j) {
      f64 sum = 0.0;
      for (int m = 1; m <= 8; ++m) sum += P(i, m) * E[m - 1][j - 1];
      EXPECT_NEAR(Q(i, j), sum, 1e-12 * std::max(1.0, std::fabs(sum)));
    }
  // The coupling column and the reactor set.
  const f64 couple[8] = {0, 0, a.M12(), 0, 0, a.M23(), -a.L22(), -a.L22()};
  // This is winding 9 seen from the eight kept currents. Rows 7 and 8 have had row 9 subtracted,
  // so they hold 0 - L22.
  for (int m = 0; m < 8; ++m) EXPECT_NEAR(g_stor.RTCF(1 + 112 + m), couple[m], 1e-12 * a.L22()) << m;
  const f64 il = 1.0 / a.LT();
  // Read in pairs, (1, 0), (0, 1) and (-1, -1) over LT: the third reactor sees minus the sum of
  // the two independent branch voltages.
  const f64 reactor[6] = {il, 0, 0, il, -il, -il};
  for (int m = 0; m < 6; ++m) EXPECT_NEAR(g_stor.RTCF(1 + 72 + m), reactor[m], 1e-12 * il);

  // Scalars.
  EXPECT_NEAR(g_stor.RTCF(1), a.LT(), 1e-12 * a.LT());
  EXPECT_DOUBLE_EQ(g_stor.RTCF(2), a.Rs);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(3), a.Cs * 1e-6);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(4), a.Ron);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(5), a.Roff);
  EXPECT_NEAR(g_stor.RTCF(6), a.Cst(4) * 1e-6, 1e-12 * a.Cst(4) * 1e-6);
  // The no-stage capacitance has a floor of 5 percent of one stage, applied before the change from
  // microfarads to farads.
  EXPECT_NEAR(g_stor.RTCF(7), std::max(a.C0raw(4), 0.05 * a.Cst(4)) * 1e-6, 1e-18);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(8), a.Rd);
  EXPECT_NEAR(g_stor.RTCF(1 + 120), a.S / a.V1 * std::sqrt(3.0), 1e-12);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 121), a.k);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 122), a.G0);
  EXPECT_NEAR(g_stor.RTCF(1 + 123), a.Gi(g_run.DELT), 1e-15);
  // These seven values end at slot 131, the last of the record.
  const f64 tail[7] = {a.Kp, a.Ki, a.knee, a.tau, a.Xac, a.V1, a.f};
  for (int m = 0; m < 7; ++m) EXPECT_DOUBLE_EQ(g_stor.RTCF(1 + 124 + m), tail[m]);
  EXPECT_EQ(g_stor.RTCI(1), 4);
  EXPECT_EQ(g_stor.RTCI(2), 4);
  EXPECT_EQ(g_stor.RTCI(3), a.NSUB);
  EXPECT_EQ(g_stor.RTCI(4), a.NPASS);

  // Branches: terminal branches deferred with (G0 + Gi) k; damping branches
  // R-C with RC = 10 DELT.
  for (int32 br = 1; br <= 3; ++br) {
    EXPECT_TRUE(is_true(g_branch.DEFRDBR(br, 1)));
    EXPECT_NEAR(g_branch.GEQ(br, 1), (a.G0 + a.Gi(g_run.DELT)) * a.k, 1e-15);
  }
  // With RC = 10 DELT the trapezoidal rule gives the capacitor a resistance DELT / (2C) = R / 20.
  // In series with R that makes 21 R / 20, whose inverse is the 20 / (21 R) expected below.
  const f64 Rdamp = 7.0 * a.V1 * a.V1 / a.S;
  for (int32 br = 4; br <= 6; ++br) EXPECT_NEAR(g_branch.GEQ(br, 1), 20.0 / (21.0 * Rdamp), 1e-12 / Rdamp);

  // Table rows: three kind 9 of the damping branches, then kind 6 and three
  // kind 9 of the terminal branches.
  ASSERT_EQ(g_netctl.HarmCount, 7);
  const HarmonicRow& r6 = HarmonicTables[3];
  EXPECT_EQ(r6.HarmKind, 6);
  EXPECT_EQ(r6.HarmIndex[0], 1);
  EXPECT_EQ(r6.HarmIndex[1], 2);
  EXPECT_EQ(r6.HarmIndex[2], 3);
  EXPECT_EQ(r6.HarmSubsystem, 1);
  // The leakage left by imperfect coupling: with a coupling factor M13 / sqrt(L33 L11) of 0.95 it
  // would be a tenth of L11.
  const f64 ls13 = 2 * a.L11() * (1 - a.M13() / std::sqrt(a.L33() * a.L11()));
  EXPECT_NEAR(r6.HarmValue[0], ls13 / a.k, 1e-9 * ls13);
  EXPECT_NEAR(r6.HarmValue[1], 1.0 / (a.G0 * a.k), 1e-9);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(4 + m)].HarmKind, 9);
    EXPECT_EQ(HarmonicTables[static_cast<std::size_t>(4 + m)].HarmIndex[0], 1 + m);
  }
}

TEST(SvcSetup, StageLimitsWriteBackAndWarn) {
  // The initial number is compared with the maximum after that has been limited. In the third row
  // 11 is below the 12 entered but above the 10 left, so both warnings appear.
  struct Case {
    int32 ncap, nc0, want_ncap, want_nc0, cst_count;
    bool warn1, warn2;
  } cases[] = {
      {12, 4, 10, 4, 12, true, false},
      {4, 6, 4, 4, 4, false, true},
      {12, 11, 10, 10, 12, true, true},
      {4, 4, 4, 4, 4, false, false},
  };
  for (const Case& c : cases) {
    svc_setup_pass();
    SvcArgs a;
    a.NCAP = c.ncap;
    a.NC0 = c.nc0;
    const Outcome o = capture([&] { a.call(); });
    ASSERT_FALSE(o.aborted) << o.console;
    // SVC changes the caller's own arguments, and the record must agree with them.
    EXPECT_EQ(a.NCAP, c.want_ncap);
    EXPECT_EQ(a.NC0, c.want_nc0);
    EXPECT_EQ(g_stor.RTCI(1), c.want_ncap);
    EXPECT_EQ(g_stor.RTCI(2), c.want_nc0);
    // The stage capacitance uses the count as passed in.
    EXPECT_NEAR(g_stor.RTCF(6), a.Cst(c.cst_count) * 1e-6, 1e-12 * g_stor.RTCF(6));
    EXPECT_EQ(o.has(kWarn + "The maximum number of capacitor stages is reset to 10"), c.warn1) << o.console;
    EXPECT_EQ(o.has(kWarn + "The initial number of capacitor stages entered reset to the maximum"), c.warn2)
        << o.console;
  }
}

TEST(SvcSetup, NoStageCapacitanceIsRaisedOnlyWhenPositive) {
  struct Case {
    f64 X12, Q0;
    bool raised;
  } cases[] = {{0.0, 1.0, true}, {0.1, -50.0, false}, {0.1, 50.0, false}};
  for (const Case& c : cases) {
    svc_setup_pass();
    SvcArgs a;
    a.X12 = c.X12;
    a.Q0 = c.Q0;  // with X12 = 0 and Q0 = QC / 100, C0 = Cst / 100
    const Outcome o = capture([&] { a.call(); });
    ASSERT_FALSE(o.aborted) << o.console;
    // The floor is for small positive values only: a negative capacitance is kept as computed, as
    // is one already above 5 percent of a stage.
    const f64 want = c.raised ? 0.05 * a.Cst(4) : a.C0raw(4);
    EXPECT_NEAR(g_stor.RTCF(7), want * 1e-6, 1e-12 * std::fabs(want) * 1e-6) << c.Q0;
    if (c.Q0 < 0) {
      // Confirms that this row really produces a negative value, without which the exception would
      // go untested.
      EXPECT_LT(g_stor.RTCF(7), 0.0);
    }
  }
}

TEST(SvcSetup, OnNotBelowOffStopsBeforeTheStageWarnings) {
  svc_setup_pass();
  SvcArgs a;
  // Equal values are refused too: the on resistance has to be strictly smaller.
  a.Ron = a.Roff = 1.0;
  a.NCAP = 12;
  a.NC0 = 12;
  const Outcome o = capture([&] { a.call(); });
  EXPECT_TRUE(o.aborted);
  EXPECT_TRUE(o.has(kErr + "On resistance must be less than Off resistance")) << o.console;
  EXPECT_TRUE(o.has("ERROR: Abnormal termination of KORVA by SVC")) << o.console;
  EXPECT_FALSE(o.has(kWarn)) << o.console;
  // The stop comes before the limit of 10 is applied, so the caller's 12 is untouched.
  EXPECT_EQ(a.NCAP, 12);
}

TEST(SvcSetup, ZeroShuntConductanceLeavesTheSecondRealEmpty) {
  svc_setup_pass();
  SvcArgs a;
  a.G0 = 0.0;
  const Outcome o = capture([&] { a.call(); });
  ASSERT_FALSE(o.aborted) << o.console;
  EXPECT_EQ(HarmonicTables[3].HarmKind, 6);
  // The entry is normally 1 / (G0 k); with G0 = 0 that division is not made and the slot holds 0.
  EXPECT_EQ(HarmonicTables[3].HarmValue[1], 0.0);
  EXPECT_NEAR(g_branch.GEQ(1, 1), a.Gi(g_run.DELT) * a.k, 1e-15);
}

TEST(SvcSetup, TwoCompensatorsSitOneRecordApart) {
  svc_setup_pass();
  SvcArgs a, b;
  b.Rs = 777.0;
  b.NSUB = 2;
  const Outcome o = capture([&] {
    a.call();
    b.call();
  });
  ASSERT_FALSE(o.aborted) << o.console;
  EXPECT_EQ(g_ptrs.NRTCF, 1 + 2 * 131);
  EXPECT_EQ(g_ptrs.NRTCI, 1 + 2 * 4);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(2), a.Rs);
  // The second record begins at real 132 and integer 5, so its Rs is real 133 and its NSUB integer
  // 7.
  EXPECT_DOUBLE_EQ(g_stor.RTCF(132 + 1), 777.0);
  EXPECT_EQ(g_stor.RTCI(4 + 3), 2);
}

// Refused data: each stops the run with a message naming the value.
TEST(SvcSetup, ValuesThatWouldDivideByZeroAreRefused) {
  // A row changes fresh default data through a function, since some faults need several values at
  // once. All three leakage reactances at zero, for instance, leave the windings perfectly coupled
  // and the matrix without an inverse. NC0 is tried with -1 because 0 is a valid start with no
  // stage in service.
  struct Case {
    const char* what;
    void (*set)(SvcArgs&);
    const char* text;
  } cases[] = {
      {"S", [](SvcArgs& a) { a.S = 0; }, "The transformer rating S must not be zero"},
      {"V1", [](SvcArgs& a) { a.V1 = 0; }, "The primary voltage V1 must not be zero"},
      {"V2", [](SvcArgs& a) { a.V2 = 0; }, "The secondary voltage V2 must not be zero"},
      {"f", [](SvcArgs& a) { a.f = 0; }, "The rated frequency f must not be zero"},
      {"Im1", [](SvcArgs& a) { a.Im1 = 0; }, "The magnetising current Im1 must not be zero"},
      {"Im2", [](SvcArgs& a) { a.Im2 = 0; }, "The magnetising current Im2 must not be zero"},
      {"Im3", [](SvcArgs& a) { a.Im3 = 0; }, "The magnetising current Im3 must not be zero"},
      {"QL", [](SvcArgs& a) { a.QL = 0; }, "The reactive power QL must not be zero"},
      {"QC", [](SvcArgs& a) { a.QC = 0; }, "The reactive power QC must not be zero"},
      {"Cs", [](SvcArgs& a) { a.Cs = 0; }, "The snubber capacitance Cs must not be zero"},
      {"Rd", [](SvcArgs& a) { a.Rd = 0; }, "The discharge resistance Rd must not be zero"},
      {"Ron", [](SvcArgs& a) { a.Ron = 0; }, "The on resistance Ron must not be zero"},
      {"NCAP", [](SvcArgs& a) { a.NCAP = 0; }, "Unrealistic number of capacitor stages"},
      {"NC0", [](SvcArgs& a) { a.NC0 = -1; }, "Unrealistic initial number of capacitor stages"},
      {"Xac", [](SvcArgs& a) { a.Xac = 0; }, "The air-core reactance Xac must not be zero"},
      {"tau", [](SvcArgs& a) { a.tau = 0; }, "The flux leak time constant must not be zero"},
      {"Q0", [](SvcArgs& a) { a.Q0 = 0; }, "The capacitance with no stage in service C0 must not be zero"},
      {"Q0 = -QC", [](SvcArgs& a) { a.X12 = 0.1; a.Q0 = -1000.0; }, "Non-finite no-stage capacitance C0 (Q0) from the compensator data"},
      {"singular", [](SvcArgs& a) { a.X12 = a.X13 = a.X23 = 0; }, "The winding inductance matrix of the compensator is singular"},
  };
  for (const Case& c : cases) {
    svc_setup_pass();
    SvcArgs a;
    c.set(a);
    const Outcome o = capture([&] { a.call(); });
    EXPECT_TRUE(o.aborted) << c.what;
    EXPECT_TRUE(o.has(kErr + c.text)) << c.what << ": " << o.console;
    EXPECT_TRUE(o.has("ERROR: Abnormal termination of KORVA by SVC")) << o.console;
    // Nothing was set up.
    EXPECT_EQ(g_ptrs.NRTCF, 1) << c.what;
  }
}

}  // namespace
}  // namespace korva::test
