// The line data reader with the Bergeron set-up: modal constants, the
// terminal conductance M diag(y) M^T stamped at the ends, the line step
// against the lattice diagram, and the reader's messages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../input/input_test_util.hpp"
#include "lines/lines.hpp"
#include "run/record_reader.hpp"
#include "reader_fixture.hpp"

namespace korva {
namespace {

using testing::ConsoleCapture;


TEST_F(Reader, OldFormatLosslessAndLossyModes) {
  read(
      "GLOBAL_TLINES:\n"
      " 1 0 1 2 0.0 1.0e4 10.0 0.0 0.0\n"
      " 1 3 0.125 400.0 0.0 0.0 1.0\n"
      " 1 0 1 2 5.0 5.0 10.0 0.0 0.0\n"
      "NOINT\n"
      " 2 4 0.125 400.0 8.0 4.0 1.0\n"
      "BRANCHES:\n");
  const LineGroup& g = g_lines;
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataSectionKey)), "BRANCHES:");
  EXPECT_EQ(g_linecount.ModalLineCount, 2);
  EXPECT_EQ(g_linecount.TotalLineCount, 2);
  // 0.125 ms at 50 us: 2.5 steps; NOINT rounds to 3.
  EXPECT_EQ(g.ModeDelaySteps(1), 2);
  EXPECT_DOUBLE_EQ(g.ModeDelayFrac(1), 0.5);
  EXPECT_EQ(g.ModeDelaySteps(2), 3);
  EXPECT_EQ(g.ModeDelayFrac(2), 0.0);
  EXPECT_EQ(g_linecount.TravWaveFill, 5);
  // Flow 0, Fhigh 1e4: the geometric mean is 100 Hz.
  EXPECT_NEAR(g.BergFilterCoef(1), 1.0 - std::exp(-6.283185307179586 * 50e-6 * 100.0), 1e-15);
  EXPECT_EQ(g.BergFilterCoef(2), 1.0);
  // T1 = 0: 1 - exp(-1000 DELT).
  EXPECT_DOUBLE_EQ(g.BergEndFilterCoef(1, 1), 1.0 - std::exp(-0.05));
  // Lossy mode: q1 = 8 * 10 / 4 = 20, q2 = 10.
  EXPECT_DOUBLE_EQ(g.ModeCondEq(2), 1.0 / 420.0);
  EXPECT_DOUBLE_EQ(g.BergLossFactors1(2, 1), (1.0 + 380.0 / 420.0) / 2.0);
  EXPECT_DOUBLE_EQ(g.BergLossFactors2(2, 2), (1.0 - 390.0 / 410.0) / 2.0);
  // Stamped at both ends: the ground part of each end node.
  EXPECT_DOUBLE_EQ(gm(1, 1, 1), 1.0 / 400.0);
  EXPECT_DOUBLE_EQ(gm(2, 3, 3), 1.0 / 400.0);
  EXPECT_DOUBLE_EQ(gm(1, 2, 2), 1.0 / 420.0);
  EXPECT_DOUBLE_EQ(g.LineTermG(1, 1, 2), 1.0 / 420.0);
  EXPECT_EQ(g.ModeBufPos(1), 1);
}

// A mode shorter than one step is warned of and stretched to one step;
// after the last such line the summary gives the shortest travel time.
TEST_F(Reader, ShortTravelTimeIsWarnedAndSummarised) {
  g_linecount.ShortLineCount = 1;
  g_linecount.TimeStepAbort = false;
  ConsoleCapture con;
  read(
      "GLOBAL_TLINES:\n"
      " 1 0 1 2 0.0 1.0e4 10.0 0.0 0.0\n"
      " 1 3 0.025 400.0 0.0 0.0 1.0\n"
      "BRANCHES:\n");
  EXPECT_EQ(g_lines.ModeDelaySteps(1), 1);
  EXPECT_EQ(g_lines.ModeDelayFrac(1), 0.0);
  EXPECT_EQ(g_linecount.ShortLineCount, 0);
  // The modal summary breaks its first line after "less than".
  for (const char* line : {"Reduce the time step to 25.0", "For better accuracy, make time step less than\n",
                           " 1/10th of the shortest travel time which is 25.0",
                           " Continuing with travel time(s) adjusted to one time step."})
    EXPECT_TRUE(con.has(line)) << line << "\n" << con.text();
}

TEST_F(Reader, HeaderFormatTwoConductorsWithRotationRows) {
  std::filesystem::copy_file(std::filesystem::path(KORVA_TEST_CASES_DIR) / "lines" / "rot2.tlo", dir.path() / "rot2.tlo");
  read(
      "GLOBAL_TLINES:\n"
      "HALDO Line Constants\n"
      " 2 0\n"
      " 1 1 2 1 0 1 0\n"
      " 2 3 4 1 0 1 0\n"
      "TLINE-INPUT-DATA  rot2.tli\n"
      "TLINE-OUTPUT-DATA rot2.tlo\n"
      "BRANCHES:\n");
  const LineGroup& g = g_lines;
  EXPECT_EQ(g.LineName(1).trimmed(), "rot2");
  EXPECT_EQ(g.ModeDelaySteps(1), 7);
  EXPECT_EQ(g.ModeDelaySteps(2), 5);
  // Row r of M is the r-th mode record: M = [c -s; s c] with c = cos 30.
  const f64 c = 0.8660254037844386, s = 0.5;
  const f64 y1 = 1.0 / 400.0, y2 = 1.0 / 300.0;
  const f64 M[2][2] = {{c, -s}, {s, c}};
  const f64 y[2] = {y1, y2};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 2; ++k) {
      const f64 want = M[r][0] * y[0] * M[k][0] + M[r][1] * y[1] * M[k][1];
      EXPECT_NEAR(g.LineTermG(r + 1, k + 1, 1), want, 1e-18) << r << k;
    }
  const f64 g11 = g.LineTermG(1, 1, 1), g12 = g.LineTermG(1, 2, 1), g22 = g.LineTermG(2, 2, 1);
  EXPECT_NEAR(gm(1, 1, 1), g11 + g12, 1e-18);
  EXPECT_NEAR(gm(1, 2, 1), -g12, 1e-18);
  EXPECT_NEAR(gm(2, 4, 4), g22 + g12, 1e-18);
  EXPECT_NEAR(gm(2, 3, 4), -g12, 1e-18);
  // Closed again: the reader is back in the map file.
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataSectionKey)), "BRANCHES:");
}

TEST_F(Reader, ZeroRowsGiveTheOrthonormalDefaultMatrix) {
  read(
      "GLOBAL_TLINES:\n"
      " 3 0 1 2 0 0 1 0 0\n"
      " 1 1 0.25 300 0 0 1 0 0\n"
      " 2 2 0.25 300 0 0 0 0 0\n"
      " 3 3 0.25 300 0 0 0 0 1\n"
      "BRANCHES:\n");
  const RtArray<f64>& t = g_lines.TiConst;
  const f64 want[9] = {1 / std::sqrt(3.0), 2 / std::sqrt(6.0),  0.0,
                       1 / std::sqrt(3.0), -1 / std::sqrt(6.0), 1 / std::sqrt(2.0),
                       1 / std::sqrt(3.0), -1 / std::sqrt(6.0), -1 / std::sqrt(2.0)};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(t(k + 1), want[k], 1e-15) << k;
  // Orthonormal M: the terminal conductance of equal modes is y I.
  EXPECT_NEAR(g_lines.LineTermG(1, 1, 1), 1.0 / 300.0, 1e-17);
  EXPECT_NEAR(g_lines.LineTermG(1, 2, 1), 0.0, 1e-17);
}

// A lossless line of 2 whole steps: the far end open (no conductance but the
// line's), the near end with a source current. The step's history currents
// follow the lattice: h_B(t) = 2 Y v_A(t - tau) - h_A(t - tau).
TEST_F(Reader, StepFollowsTheLattice) {
  // T1 of 1e-9 ms: no smoothing of the history currents.
  read("GLOBAL_TLINES:\n 1 0 1 2 0 0 1 1e-9 0\n 1 1 0.1 250 0 0 1\nBRANCHES:\n");
  const f64 Y = 1.0 / 250.0;
  std::vector<f64> vA, vB, hA, hB;
  // Voltages given from outside step by step; the history is compared with
  // the recurrence.
  g_run.FirstStep = true;
  for (int n = 0; n < 12; ++n) {
    g_nodes.NodeVoltage(1, 1) = 1.0 + 0.1 * n;
    g_nodes.NodeVoltage(1, 2) = 0.5 - 0.05 * n * n;
    vA.push_back(g_nodes.NodeVoltage(1, 1));
    vB.push_back(g_nodes.NodeVoltage(1, 2));
    TLINE_STEP();
    g_run.FirstStep = false;
    hA.push_back(g_lines.BergEndState1(1));
    hB.push_back(g_lines.BergEndState2(1));
    // The voltages of call n are the solution at t(n-1), the history of
    // call n belongs to t(n): two steps back is the voltage of call n-1 with
    // the history of call n-2.
    const f64 oldB = n >= 2 ? hB[n - 2] : 0.0, oldA = n >= 2 ? hA[n - 2] : 0.0;
    const f64 wantA = n >= 1 ? 2 * Y * vB[n - 1] - oldB : 0.0;
    const f64 wantB = n >= 1 ? 2 * Y * vA[n - 1] - oldA : 0.0;
    EXPECT_NEAR(hA[n], wantA, 1e-15) << n;
    EXPECT_NEAR(hB[n], wantB, 1e-15) << n;
    EXPECT_DOUBLE_EQ(g_nodes.NodeLineCur(1, 1), hA[n]);
    EXPECT_DOUBLE_EQ(g_nodes.NodeLineCur(1, 2), hB[n]);
    TLINE_ENDSTEP();
    EXPECT_NEAR(g_nodes.LineEndCurrent(1, 1, 1), Y * vA[n] - hA[n], 1e-15);
    f64 cur = 0.0;
    EXPECT_TRUE(line_current_out(1, 1, 2, 1, cur));
    EXPECT_NEAR(cur, Y * vB[n] - hB[n], 1e-15);
    EXPECT_FALSE(line_current_out(1, 1, 2, 2, cur));
  }
}

TEST_F(Reader, BadEntriesEndTheRunWithTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {" 1 0 1 2 0 0 1 0 0\n 0 1 0.25 300 0 0 1\n", "Invalid node numbers at terminations of Line/Cable"},
      {" 1 0 1 2 0 0 1 0 0\n 1 5 0.25 300 0 0 1\n", "Invalid node number on receiving end of Line/Cable"},
      {" 1 0 0 2 0 0 1 0 0\n 1 1 0.25 300 0 0 1\n", "Invalid subsystem number on sending end"},
      {" 1 0 1 2 0 0 1 0 0\n 1 1 0.25 0.0 0 0 1\n", "INVALID DATA LINE"},
      {" 1 0 1 2 0 -1 1 0 0\n 1 1 0.25 300 0 0 1\n", "INVALID DATA LINE"},
      {" 1 0 1 2 -5 -2 1 0 0\n 1 1 0.25 300 0 0 1\n", "INVALID DATA LINE"},
      {" 1 0 1 2 9 2 1 0 0\n 1 1 0.25 300 0 0 1\n", "THE FREQUENCY POINTS FOR LINE"},
      {" 4 0 1 2 0 0 1 0 0\n", "conducting mediums"},
      {"MFDTD 1 0 1 2\n", "does not match the number of conductors"},
      {" 1 0 1 2 0 0 1 0 0\n 1 1 0.01 300 0 0 1\n", "Aborting due to time step being too large."},
  };
  for (const Case& c : cases) {
    SetUp();
    g_linecount.ShortLineCount = 1;
    g_linecount.TimeStepAbort = true;
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] { read(std::string("GLOBAL_TLINES:\n") + c.text + "BRANCHES:\n"); })) << c.text;
    EXPECT_TRUE(con.has(c.message)) << c.text << con.text();
  }
}

TEST_F(Reader, CountMismatchAndTooManyLines) {
  std::filesystem::copy_file(std::filesystem::path(KORVA_TEST_CASES_DIR) / "lines" / "rot2.tlo", dir.path() / "rot2.tlo");
  {
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] {
      read("GLOBAL_TLINES:\nHALDO Line Constants\n 3 0\n 1 1 2 3 1 0 1 0\n 2 1 2 3 1 0 1 0\n"
           "TLINE-INPUT-DATA x\nTLINE-OUTPUT-DATA rot2.tlo\nBRANCHES:\n");
    }));
    EXPECT_TRUE(con.has("does not match the number of conductors"));
    EXPECT_TRUE(con.has("Line/Cable Name: 'rot2'"));
  }
  SetUp();
  {
    ConsoleCapture con;
    std::string text = "GLOBAL_TLINES:\n";
    for (int k = 0; k < 4; ++k) text += " 1 0 1 2 0 0 1 0 0\n 1 1 0.25 300 0 0 1\n";
    EXPECT_TRUE(testing::aborts([&] { read(text + "BRANCHES:\n"); }));
    EXPECT_TRUE(con.has("Dimension exceeded: There are over 3"));
  }
}

TEST_F(Reader, SubsystemNumbersOfAPage) {
  g_case.SUBS.allocate_cleared(4);
  for (int k = 1; k <= 4; ++k) g_case.SUBS(k) = 4 + k;
  g_map.NumSubsystems = 8;
  set_key(g_datafile.DataSectionKey, "TLINES:");
  int32 off = 2, a = 1, b = 2;
  DSLINTSSN(off, a, b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  set_key(g_datafile.DataSectionKey, "GLOBAL_TLINES:");
  a = 0;
  b = 0;
  DSLINTSSN(off, a, b);
  EXPECT_EQ(a, 0);
  set_key(g_datafile.DataSectionKey, "TLINES:");
  for (auto [x, y, msg] : {std::tuple{3, 0, "Zero subsystem number in TLine data"},
                           std::tuple{0, -1, "Zero subsystem number in TLine data"},
                           std::tuple{-1, 2, "Negative subsystem"}, std::tuple{2, 3, "max. subsystems"}}) {
    g_map.NumSubsystems = 7;
    ConsoleCapture con;
    int32 p = x, q = y;
    EXPECT_TRUE(testing::aborts([&] { DSLINTSSN(off, p, q); })) << x << y;
    EXPECT_TRUE(con.has(msg)) << con.text();
  }
}

TEST(PiSection, ExamplesOfTheDataForms) {
  int32 form = 4, avg = 1, est = 0, mut = -7, lmf = -7, csf = -7, cmf = -7;
  f64 vb = 0, mva = 0, fr = 0, len = 10, r1 = 0.1, x1 = 0.001, c1 = 0.01, r0 = 0.3, x0 = 0.003, c0 = 0.006;
  f64 rs, ls, cm, rm, lm, cs;
  PI_SECTION(form, avg, est, vb, mva, fr, len, r1, x1, c1, r0, x0, c0, rs, ls, cm, rm, lm, cs, mut, lmf, csf, cmf);
  EXPECT_NEAR(rs, 1.666666666666665, 1e-15);
  EXPECT_NEAR(ls, 0.01666666666666665, 1e-17);
  EXPECT_NEAR(rm, 0.666666666666666, 1e-15);
  EXPECT_NEAR(lm, 0.00666666666666666, 1e-17);
  EXPECT_NEAR(cs, 0.03, 1e-15);
  EXPECT_NEAR(cm, 0.00666666666666666, 1e-16);
  EXPECT_EQ(mut, 1);
  EXPECT_EQ(csf, 1);
  EXPECT_EQ(cmf, 1);
  EXPECT_EQ(lmf, -7);  // left as it was: the mutual inductance is not negligible

  form = 2, avg = 0, est = 1, fr = 50, len = 100, r1 = 0.05, x1 = 0.4, c1 = 300, r0 = 3, x0 = 1.2, c0 = 2;
  PI_SECTION(form, avg, est, vb, mva, fr, len, r1, x1, c1, r0, x0, c0, rs, ls, cm, rm, lm, cs, mut, lmf, csf, cmf);
  EXPECT_NEAR(rs, 5.0, 1e-13);
  EXPECT_NEAR(ls, 0.12, 1e-15);
  EXPECT_NEAR(rm, 3.33333333333333, 1e-13);
  EXPECT_NEAR(lm, 0.056, 1e-14);
  EXPECT_NEAR(cs, 0.4, 1e-13);
  EXPECT_NEAR(cm, 0.0888888888888888, 1e-14);
}

TEST(PiSection, BadDataEndsTheRun) {
  struct Case {
    int32 form;
    f64 freq, len, x1;
    std::vector<const char*> messages;
  };
  const Case cases[] = {
      {1, 0.0, 10.0, 1.0, {"Frequency too small"}},
      {1, 0.0, 0.0, 1.0, {"Frequency too small", "Length too small"}},
      {1, NAN, 10.0, 1.0, {"Frequency too small"}},
      {2, 50.0, 10.0, 0.0, {"Positive Sequence Travel Time too small"}},
      {1, 50.0, 10.0, NAN, {"Positive Sequence Inductance too small"}},
      {7, 50.0, 10.0, 1.0, {"Unknown data form"}},
  };
  for (const Case& c : cases) {
    testing::ConsoleCapture con;
    int32 form = c.form, avg = 0, est = 0, mut = 0, lmf = 0, csf = 0, cmf = 0;
    f64 vb = 1, mva = 1, fr = c.freq, len = c.len, r1 = 0.1, x1 = c.x1, c1 = 1, r0 = 0.3, x0 = 3, c0 = 1;
    f64 rs, ls, cm, rm, lm, cs;
    EXPECT_TRUE(testing::aborts([&] {
      PI_SECTION(form, avg, est, vb, mva, fr, len, r1, x1, c1, r0, x0, c0, rs, ls, cm, rm, lm, cs, mut, lmf, csf, cmf);
    }));
    for (const char* m : c.messages) EXPECT_TRUE(con.has(m)) << m << con.text();
  }
}

}  // namespace
}  // namespace korva
