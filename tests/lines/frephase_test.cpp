// The phase-domain line set-up: the fold of very fast poles (kept poles in
// file order), the admittance and propagation coefficients, the delay
// groups and their short travel times.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "reader_fixture.hpp"

namespace korva {
namespace {

using testing::ConsoleCapture;

constexpr f64 kDelt = 50e-6;

// A FRE-PHASE file of one conductor: admittance poles (value, residue)
// pairs and D; one delay group of the given travel time with its poles and
// residues; options after the model record.
std::string fp_file(const std::string& options, const std::string& yc, const std::string& d, const std::string& tau,
                    const std::string& poles, const std::string& residues) {
  return "FRE-PHASE\n" + options + "Label one\nConductors (a label beginning with C)\n1\nLabel three\n" + yc + d +
         "\nLabel four\nLabel five\n1\nLabel six\n" + tau + "\nLabel seven\n" + poles + "Label eight\n" + residues;
}

class PhaseSetup : public Reader {
 protected:
  void read_fp(const std::string& file) {
    dir.write("fp.tlo", file);
    read("GLOBAL_TLINES:\nHALDO Line Constants\n 1 0\n 1 1 1 0 1 0\n 2 1 1 0 1 0\n"
         "TLINE-INPUT-DATA x\nTLINE-OUTPUT-DATA fp.tlo\nBRANCHES:\n");
  }
};

// Admittance: a pole of modulus 2e15 listed before the pole 500; group of
// 2.5 steps: a pole of 2e15 before the pole 1000.
TEST_F(PhaseSetup, FastPolesFoldAndTheOthersStayInFileOrder) {
  read_fp(fp_file("", "2\n-2e15\n0\n4e12\n0\n-500\n0\n1\n0\n", "0.0005", "125e-6",
                  "2\n-2e15\n0\n-1000\n0\n", "6e15\n0\n3\n0\n"));
  const LineGroup& g = g_lines;
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataSectionKey)), "BRANCHES:");
  EXPECT_EQ(g.LineTable(1, 1), 2);
  EXPECT_EQ(g.PhYcPoleCount(1, 1), 1);
  const f64 P = 500.0, E = std::exp(-P * kDelt);
  const f64 a = (1.0 - (1.0 - E) / (P * kDelt)) / P, b = ((1.0 - E) / (P * kDelt) - E) / P;
  EXPECT_NEAR(g.PhYcExp(1, 1, 1).real(), E, 1e-16);
  const f64 G = 0.0005 + 4e12 / 2e15 + a;
  EXPECT_NEAR(g.PhYcCondEq(1, 1, 1), G, 1e-18);
  EXPECT_NEAR(g.LineTermG(1, 1, 1), G, 1e-18);
  EXPECT_NEAR(gm(1, 1, 1), G, 1e-18);
  EXPECT_NEAR(gm(2, 1, 1), G, 1e-18);
  EXPECT_EQ(g_linecount.PhYcHistCount, 1);
  EXPECT_NEAR(g.PhYcHistCoef(1).real(), a * E + b, 1e-18);
  // The group: 2 steps and f = 0.5, the split coefficients of pole 1000.
  EXPECT_EQ(g.PhGroupCount(1), 1);
  EXPECT_EQ(g.PhDelaySteps(1, 1), 2);
  EXPECT_DOUBLE_EQ(g.PhDelayFrac(1, 1), 0.5);
  EXPECT_EQ(g.PhMaxDelaySteps(1), 2);
  EXPECT_EQ(g.PhHistPos(1), 0);
  EXPECT_EQ(g.PhGroupPos(1, 1), 2);
  EXPECT_EQ(g.PhGroupPoleCount(1, 1), 1);
  EXPECT_EQ(g.PhGroupPole(1, 1), c64(1000.0, 0.0));
  const f64 Q = 1000.0, t = 0.5 * kDelt, E1 = std::exp(-Q * t);
  const f64 al = (1.0 - (1.0 - E1) / (Q * t)) / Q, be = ((1.0 - E1) / (Q * t) - E1) / Q;
  EXPECT_NEAR(g.PhPropExp(1, 1, 1).real(), E1 * E1, 1e-16);
  EXPECT_NEAR(g.PhPropCoefA(1, 1, 1).real(), E1 * (be + al * E1), 1e-18);
  EXPECT_NEAR(g.PhPropCoefB(1, 1, 1).real(), al * E1 + be, 1e-18);
  EXPECT_EQ(g_linecount.PhPropResCount, 1);
  EXPECT_EQ(g.PhPropResidue(1), c64(3.0, 0.0));
  EXPECT_NEAR(g.PhPropConst(1), 6e15 / 2e15 + 3.0 * al, 1e-15);
}

TEST_F(PhaseSetup, NointRoundsTheDelayAndUsesThePlainCoefficients) {
  read_fp(fp_file("NOINT\n", "0\n", "0.0025", "125e-6", "1\n-1000\n0\n", "2\n0\n"));
  const LineGroup& g = g_lines;
  EXPECT_EQ(g.PhDelaySteps(1, 1), 3);
  EXPECT_EQ(g.PhDelayFrac(1, 1), 0.0);
  EXPECT_EQ(g.PhPropCoefB(1, 1, 1), c64(0.0, 0.0));
  const f64 Q = 1000.0, E = std::exp(-Q * kDelt);
  const f64 al = (1.0 - (1.0 - E) / (Q * kDelt)) / Q;
  EXPECT_NEAR(g.PhPropExp(1, 1, 1).real(), E, 1e-16);
  EXPECT_NEAR(g.PhPropConst(1), 2.0 * al, 1e-18);
  EXPECT_DOUBLE_EQ(g.PhYcCondEq(1, 1, 1), 0.0025);
}

// INFLENGTH makes the group one step long; its short travel time is still
// counted down, so the summary of the case comes.
TEST_F(PhaseSetup, InflengthCountsTheShortTravelTimeDown) {
  g_linecount.ShortLineCount = 1;
  g_linecount.TimeStepAbort = false;
  ConsoleCapture con;
  read_fp(fp_file("InfLength\n", "0\n", "0.0025", "20e-6", "0\n", ""));
  EXPECT_EQ(g_lines.PhDelaySteps(1, 1), 1);
  EXPECT_EQ(g_lines.PhDelayFrac(1, 1), 0.0);
  EXPECT_NE(g_lines.PhInfLength(1), 0);
  EXPECT_EQ(g_linecount.ShortLineCount, 0);
  EXPECT_TRUE(con.has("Time step is too large for the tline/cable 'fp'. ")) << con.text();
  EXPECT_TRUE(con.has("For better accuracy, make time step less than ")) << con.text();
  EXPECT_TRUE(con.has("1/10th of the shortest travel time which is 20.0")) << con.text();
  EXPECT_TRUE(con.has(" Continuing with travel time(s) adjusted to one time step.")) << con.text();
}

TEST_F(PhaseSetup, NoDelayGroupsAndNearlyWholeFractions) {
  dir.write("fp.tlo", "FRE-PHASE\nLabel\nLabel\n1\nLabel\n0\n0.0025\nLabel\nLabel\n0\nLabel\nLabel\nLabel\n");
  read("GLOBAL_TLINES:\nHALDO Line Constants\n 1 0\n 1 1 1 0 1 0\n 2 1 1 0 1 0\n"
       "TLINE-INPUT-DATA x\nTLINE-OUTPUT-DATA fp.tlo\nBRANCHES:\n");
  EXPECT_EQ(g_lines.PhGroupCount(1), 0);
  EXPECT_EQ(g_lines.PhMaxDelaySteps(1), 0);
  // 2.005 steps: the plain coefficients, PhPropCoefB = 0.
  SetUp();
  read_fp(fp_file("", "0\n", "0.0025", "100.25e-6", "1\n-1000\n0\n", "1\n0\n"));
  EXPECT_EQ(g_lines.PhDelaySteps(1, 1), 2);
  EXPECT_NEAR(g_lines.PhDelayFrac(1, 1), 0.005, 1e-9);
  EXPECT_EQ(g_lines.PhPropCoefB(1, 1, 1), c64(0.0, 0.0));
  EXPECT_NEAR(g_lines.PhPropExp(1, 1, 1).real(), std::exp(-1000.0 * kDelt), 1e-16);
}

TEST_F(PhaseSetup, APoleOfZeroIsInvalidData) {
  for (const std::string& file : {fp_file("", "1\n0\n0\n1\n0\n", "0.0025", "5e-4", "0\n", ""),
                                  fp_file("", "0\n", "0.0025", "5e-4", "1\n0\n0\n", "1\n0\n")}) {
    SetUp();
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] { read_fp(file); }));
    EXPECT_TRUE(con.has("INVALID DATA LINE")) << con.text();
  }
}

}  // namespace
}  // namespace korva
