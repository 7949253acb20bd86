// The MFDTD matrix routines and the MFDTD set-up: the in-place inversion
// and its singular report, the pole coefficients of one pole, two poles and
// a conjugate pair, and the segments of the set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "reader_fixture.hpp"

namespace korva {
namespace {

using testing::ConsoleCapture;

// Adds nothing to Reader, whose SetUp allocates the line arrays and sets DELT to 50e-6. Some tests
// fill g_lines by hand and call the MFDTD routines directly; the others write a line-constants
// file and let read() run the whole set-up.
class Mfdtd : public Reader {};

TEST_F(Mfdtd, InversionInPlaceWithFullPivoting) {
  RtArray<f64>& A = g_lines.ZpInv;  // (3, 3, 2)
  struct Case {
    int32 n;
    std::vector<f64> a, want;  // row by row
  };
  // The second matrix has a zero diagonal, so elimination without pivoting would divide by zero at
  // its first step. The third has determinant 1 - 4 = -3, hence the thirds in its inverse. An
  // empty want selects the product check instead of fixed values.
  const Case cases[] = {
      {2, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {2, {0, 1, 1, 0}, {0, 1, 1, 0}},
      {2, {1, 2, 2, 1}, {-1.0 / 3, 2.0 / 3, 2.0 / 3, -1.0 / 3}},
      {1, {4}, {0.25}},
      {3, {2, 1, 0, 1, 3, 1, 0, 1, 4}, {}},
  };
  for (const Case& c : cases) {
    A.fill(7.0);
    for (int32 r = 1; r <= c.n; ++r)
      for (int32 k = 1; k <= c.n; ++k) A(r, k, 2) = c.a[static_cast<std::size_t>((r - 1) * c.n + k - 1)];
    int32 n = c.n, line = 2;
    MMAT_INV(A, n, line);
    if (!c.want.empty()) {
      for (int32 r = 1; r <= c.n; ++r)
        for (int32 k = 1; k <= c.n; ++k)
          EXPECT_NEAR(A(r, k, 2), c.want[static_cast<std::size_t>((r - 1) * c.n + k - 1)], 1e-15) << c.n << r << k;
    } else {
      // A times its inverse is the identity.
      for (int32 r = 1; r <= c.n; ++r)
        for (int32 k = 1; k <= c.n; ++k) {
          f64 s = 0.0;
          for (int32 m = 1; m <= c.n; ++m) s += c.a[static_cast<std::size_t>((r - 1) * c.n + m - 1)] * A(m, k, 2);
          EXPECT_NEAR(s, r == k ? 1.0 : 0.0, 1e-15);
        }
    }
    // Nothing outside the block moves: the other line and the spare rows.
    for (int32 r = 1; r <= 3; ++r)
      for (int32 k = 1; k <= 3; ++k) {
        EXPECT_EQ(A(r, k, 1), 7.0);
        if (r > c.n || k > c.n) {
          EXPECT_EQ(A(r, k, 2), 7.0);
        }
      }
  }
  // Order zero must leave the array alone: A(1, 1, 1) still holds the mark of the last fill.
  int32 zero = 0, line = 1;
  MMAT_INV(A, zero, line);
  EXPECT_EQ(A(1, 1, 1), 7.0);
}

TEST_F(Mfdtd, SingularMatricesEndTheRun) {
  // In the first matrix the second row is twice the first: with 4 as pivot the remaining element
  // is 1 - 2 * 2 / 4 = 0. In the second the first row is zero, so nothing is left after the pivot
  // 3. Both zeros come out without rounding.
  for (const auto& m : {std::vector<f64>{1, 2, 2, 4}, std::vector<f64>{0, 0, 3, 1}}) {
    // The abort of a run without link releases the arrays: allocate afresh.
    SetUp();
    RtArray<f64>& A = g_lines.YpInv;
    A.fill(0.0);
    A(1, 1, 1) = m[0];
    A(1, 2, 1) = m[1];
    A(2, 1, 1) = m[2];
    A(2, 2, 1) = m[3];
    ConsoleCapture con;
    int32 n = 2, line = 1;
    EXPECT_TRUE(testing::aborts([&] { MMAT_INV(A, n, line); }));
    EXPECT_TRUE(con.has("Singular matrix encountered in MFDTD")) << con.text();
    EXPECT_TRUE(con.has("MMAT_INV")) << con.text();
  }
}

// One pole a = -1000/s, DELT = 1 ms (z = -1), residue 1.
TEST_F(Mfdtd, OnePoleCoefficientsAndOneConvolution) {
  LineGroup& g = g_lines;
  g.Alpha(1, 1) = c64(-1000.0, 0.0);
  g.Ai(1, 1, 1, 1) = c64(1.0, 0.0);
  g.MfdtdPoleCount(1) = 1;
  g.MfdtdPoleCount(2) = 0;
  int32 np = 1, n = 1, k = 1;
  f64 dt = 0.001;
  g_run.DELT = dt;
  MFDTD_AISUM(np, n, k);
  MFDTD_ZETA1(np, n, dt, k);
  MFDTD_XHI1(np, n, dt, k);
  MFDTD_ZETA2(np, dt, k);
  MFDTD_XHI2(np, dt, k);
  const f64 e1 = std::exp(-1.0), e2 = std::exp(-2.0);
  // Residue over pole, 1 / -1000. Zeta1 and Xhi1 also carry the factor 1/1000, while Zeta2 and
  // Xhi2 depend on the pole and the step only, so their routines take no conductor count.
  EXPECT_NEAR(g.MfdtdResOverPole(1, 1), -0.001, 1e-18);
  EXPECT_NEAR(g.Zeta1(1, 1, 1), e1 / 1000.0, 1e-17);
  EXPECT_NEAR(g.Xhi1(1, 1, 1), (e1 - 1.0) / 1000.0, 1e-17);
  EXPECT_NEAR(g.Zeta2(1, 1), -e2, 1e-15);
  EXPECT_NEAR(g.Xhi2(1, 1), e1 - e2, 1e-15);
  // Line count and pole counts are set before the plan is built, and the plan is built before the
  // convolution. conv_of in the next test keeps the same order.
  g_linecount.MfdtdLineCount = 1;
  build_line_step_plan();
  g.MfStepCMat.fill(c64(0.0, 0.0));
  g.MfStepVec1.fill(0.0);
  g.MfStepVec2.fill(0.0);
  g.MfStepVec3.fill(0.0);
  // With a cleared state and only the middle vector non-zero, the result shows the weight of that
  // one input.
  g.MfStepVec2(1) = 1.0;
  MFDTD_CONV(np, n, g.MfStepVec1, g.MfStepVec2, g.MfStepVec3, dt, k);
  // e1 - 3 e2 = 0.3679 - 0.4060 = -0.0381, which equals Xhi2 + 2 Zeta2. The output is this state
  // times residue over pole: -0.0381 * -0.001 = 3.81e-5.
  EXPECT_NEAR(g.MfStepCMat(1, 1).real(), e1 - 3.0 * e2, 1e-15);
  EXPECT_NEAR(g.MfStepVec4(1), -(e1 - 3.0 * e2) / 1000.0, 1e-18);
}

// Two poles give the sum of their single-pole outputs; a conjugate pair
// with conjugate residues gives twice the real part of one of them.
TEST_F(Mfdtd, SeveralPolesAddUp) {
  LineGroup& g = g_lines;
  f64 dt = 50e-6;
  g_run.DELT = dt;
  g_linecount.MfdtdLineCount = 2;
  g.MfdtdPoleCount(1) = 0;
  g.MfdtdPoleCount(2) = 0;
  auto conv_of = [&](int32 line, int32 np) {
    int32 n = 1, k = line;
    MFDTD_ZETA2(np, dt, k);
    MFDTD_XHI2(np, dt, k);
    g.MfdtdPoleCount(line) = np;
    build_line_step_plan();
    // A state left by the previous call would enter the next output and spoil the comparison of
    // the sums.
    g.MfStepCMat.fill(c64(0.0, 0.0));
    // Three different non-zero inputs, the same for each call, so that all of them take part and
    // the outputs can be added.
    g.MfStepVec1(1) = 0.3;
    g.MfStepVec2(1) = 1.0;
    g.MfStepVec3(1) = -0.2;
    MFDTD_CONV(np, n, g.MfStepVec1, g.MfStepVec2, g.MfStepVec3, dt, k);
    return g.MfStepVec4(1);
  };
  const c64 pa(-2000.0, 0.0), pb(-500.0, 0.0), ra(2.0, 0.0), rb(-0.5, 0.0);
  g.Alpha(1, 1) = pa;
  g.Ai(1, 1, 1, 1) = ra;
  const f64 one_a = conv_of(1, 1);
  g.Alpha(1, 1) = pb;
  g.Ai(1, 1, 1, 1) = rb;
  const f64 one_b = conv_of(1, 1);
  g.Alpha(1, 2) = pa;
  g.Ai(1, 1, 1, 2) = ra;
  g.Alpha(2, 2) = pb;
  g.Ai(1, 1, 2, 2) = rb;
  EXPECT_NEAR(conv_of(2, 2), one_a + one_b, 1e-15);
  const c64 pc(-300.0, 4000.0), rc(1.5, -0.7);
  g.Alpha(1, 1) = pc;
  g.Ai(1, 1, 1, 1) = rc;
  // The output is real although pole and residue are complex. The conjugate pole adds the
  // conjugate contribution, and z + conj(z) = 2 Re z, hence the factor 2 below.
  const f64 single = conv_of(1, 1);
  g.Alpha(1, 2) = pc;
  g.Ai(1, 1, 1, 2) = rc;
  g.Alpha(2, 2) = std::conj(pc);
  g.Ai(1, 1, 2, 2) = std::conj(rc);
  EXPECT_NEAR(conv_of(2, 2), 2.0 * single, 1e-13);
}

// An MFDTD file of one conductor: vmax, length, R, L, G, C, no pole.
std::string mf_file(const std::string& vmax, const std::string& length) {
  return "MFDTD  1  0\n" + vmax + "\n" + length + "\n1e-4\n1e-6\n0\n1e-11\n0\n";
}

TEST_F(Mfdtd, SegmentsOfTheSetUp) {
  struct Case {
    const char* vmax;
    const char* length;
    // Zero means that the set-up must abort; otherwise it is the expected count. 105000 / 10000 =
    // 10.5 is cut to 10, so a segment is 10500 m and never shorter than the distance covered in
    // one step. 9999 m gives 0 and is refused, while exactly one segment only draws a warning.
    int32 segments;
    const char* console;  // a line the set-up prints
  };
  // vmax DELT = 10000 m.
  const Case cases[] = {
      {"2e8", "105000", 10, " Number of spacial segments =     10"},
      {"2e8", "10000", 1, "Number of spacial segments is 1.  This line may"},
      {"2e8", "9999", 0, "Number of spacial segments is less than 1."},
      {"-2e8", "0", 0, "Value entered for maximum velocity is less than"},
      {"2e8", "0", 0, "Line length must be greater than 0.0!"},
      {"2e8", "200000", 0, "spatial segments of an MFDTD line"},
  };
  for (const Case& c : cases) {
    // Each case needs fresh arrays and counters, as an abort releases the arrays and a completed
    // set-up leaves its line counted.
    SetUp();
    dir.write("mf.tlo", mf_file(c.vmax, c.length));
    ConsoleCapture con;
    auto go = [&] {
      read("GLOBAL_TLINES:\nHALDO Line Constants\n 1 0\n 1 1 1 0 1 0\n 2 1 1 0 1 0\n"
           "TLINE-INPUT-DATA  mf.tli\nTLINE-OUTPUT-DATA mf.tlo\nBRANCHES:\n");
    };
    if (c.segments == 0) {
      EXPECT_TRUE(testing::aborts(go)) << c.length;
    } else {
      go();
      EXPECT_EQ(g_lines.MfdtdSegCount(1), c.segments);
      EXPECT_DOUBLE_EQ(g_lines.MfdtdSegLength(1), std::stod(c.length) / c.segments);
      // TermG = dx C / DELT at both ends.
      const f64 dx = std::stod(c.length) / c.segments;
      // For 10 segments this is 10500 * 1e-11 / 50e-6 = 2.1e-3.
      EXPECT_NEAR(gm(1, 1, 1), dx * 1e-11 / 50e-6, 1e-18);
      EXPECT_NEAR(gm(2, 1, 1), dx * 1e-11 / 50e-6, 1e-18);
      // Without poles the series term is dx (R / 2 + L / DELT): 10500 * (5e-5 + 0.02) = 210.525,
      // whose inverse is about 0.00475.
      EXPECT_NEAR(g_lines.ZpInv(1, 1, 1), 1.0 / (dx * (1e-4 / 2.0 + 1e-6 / 50e-6)), 1e-15);
    }
    EXPECT_TRUE(con.has(c.console)) << con.text();
    if (c.segments == 10) {
      EXPECT_TRUE(con.has(" MFDTD line: mf.tli")) << con.text();
      EXPECT_TRUE(con.has(" Spacial segment length (dx) =        10500.0    ")) << con.text();
    }
  }
}

// Two conductors, residues given in the upper triangle only; a line at
// rest stays at rest and injects nothing.
TEST_F(Mfdtd, MirroredResiduesAndALineAtRest) {
  dir.write("mf2.tlo",
            "MFDTD  2  1\n2e8\n105000\n1e-4\n0\n1e-4\n1e-6\n2e-7\n1e-6\n0\n0\n0\n1e-11\n-1e-12\n1e-11\n1\n"
            "(-1e5,0)\n(-1,0)\n(0.25,0.5)\n(-1,0)\n");
  read("GLOBAL_TLINES:\nHALDO Line Constants\n 2 0\n 1 1 2 1 0 1 0\n 2 1 2 1 0 1 0\n"
       "TLINE-INPUT-DATA  mf2.tli\nTLINE-OUTPUT-DATA mf2.tlo\nBRANCHES:\n");
  const LineGroup& g = g_lines;
  // The file gives three residues for the 2 by 2 matrix. The off-diagonal one is copied as it is,
  // not conjugated: the matrix is symmetric, not Hermitian.
  EXPECT_EQ(g.Ai(2, 1, 1, 1), c64(0.25, 0.5));
  EXPECT_EQ(g.Ai(1, 2, 1, 1), c64(0.25, 0.5));
  EXPECT_EQ(g.MfdtdL(2, 1), 2e-7);
  // ZpInv times its original is the identity.
  const f64 dx = 10500.0;
  for (int32 r = 1; r <= 2; ++r)
    for (int32 k = 1; k <= 2; ++k) {
      f64 s = 0.0;
      for (int32 m = 1; m <= 2; ++m) {
        const f64 R = m == r ? 1e-4 : 0.0, L = m == r ? 1e-6 : 2e-7;
        // Rebuilds the matrix from the stored pole terms. Unlike the line without poles, residue
        // over pole now reduces R and Zeta1 is subtracted.
        const f64 zp = dx * ((R - g.MfdtdResOverPole(r, m)) / 2.0 + L / 50e-6 - g.Zeta1(r, m, 1));
        s += zp * g.ZpInv(m, k, 1);
      }
      EXPECT_NEAR(s, r == k ? 1.0 : 0.0, 1e-12);
    }
  g_nodes.NodeVoltage.fill(0.0);
  // FirstStep holds for the first of the five steps only, so both the start and the ordinary
  // stepping are covered. Zero is compared exactly, since a line at rest has no rounding to allow
  // for.
  g_run.FirstStep = true;
  for (int n = 0; n < 5; ++n) {
    TLINE_STEP();
    g_run.FirstStep = false;
    for (int32 node = 1; node <= 4; ++node) {
      EXPECT_EQ(g_nodes.NodeLineCur(node, 1), 0.0);
      EXPECT_EQ(g_nodes.NodeLineCur(node, 2), 0.0);
    }
  }
}

// The set-up divides each residue by its pole, so a zero pole has to be refused while reading.
TEST_F(Mfdtd, APoleOfZeroIsInvalidData) {
  dir.write("mf.tlo", "MFDTD  1  1\n2e8\n105000\n1e-4\n1e-6\n0\n1e-11\n1\n(0.0,0.0)\n(1.0,0.0)\n");
  ConsoleCapture con;
  EXPECT_TRUE(testing::aborts([&] {
    read("GLOBAL_TLINES:\nHALDO Line Constants\n 1 0\n 1 1 1 0 1 0\n 2 1 1 0 1 0\n"
         "TLINE-INPUT-DATA  mf.tli\nTLINE-OUTPUT-DATA mf.tlo\nBRANCHES:\n");
  }));
  EXPECT_TRUE(con.has("INVALID DATA LINE")) << con.text();
}

}  // namespace
}  // namespace korva
