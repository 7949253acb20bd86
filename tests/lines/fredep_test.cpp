// Frequency-dependent modal lines: the pole-zero conversion, the FRE-DEP
// set-up (both formats) and the recursion of a propagation pole against the
// exact convolution.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "reader_fixture.hpp"

namespace korva {
namespace {

using testing::ConsoleCapture;

struct PzCase {
  std::vector<f64> zeros, poles;
  f64 K;
  int32 flag;
  std::vector<f64> residues;
  f64 D;
};

TEST(PzResidues, PartialFractionsOfTheFactoredForm) {
  const PzCase cases[] = {
      {{}, {}, 2.5, 1, {}, 2.5},
      {{}, {4.0}, 3.0, 1, {12.0}, 0.0},
      {{10.0}, {100.0}, 2.0, 1, {-1800.0}, 20.0},
      {{10.0}, {100.0}, 20.0, 0, {-1800.0}, 20.0},
      {{2.0}, {1.0, 3.0}, 1.0, 1, {0.75, 0.75}, 0.0},
      {{1.0, 2.0}, {3.0, 4.0}, 1.0, 1, {12.0, -36.0}, 6.0},
  };
  for (const PzCase& c : cases) {
    LineGroup& g = g_lines;
    g.PzZeros.allocate_cleared(4);
    g.PzPoles.allocate_cleared(4);
    g.PzResidues.allocate_cleared(4);
    for (std::size_t i = 0; i < c.zeros.size(); ++i) g.PzZeros(static_cast<int32>(i) + 1) = c.zeros[i];
    for (std::size_t i = 0; i < c.poles.size(); ++i) g.PzPoles(static_cast<int32>(i) + 1) = c.poles[i];
    g.PzResidues(1) = -99.0;
    int32 nz = static_cast<int32>(c.zeros.size()), np = static_cast<int32>(c.poles.size()), flag = c.flag;
    f64 K = c.K, D = -1.0;
    PZ_RESIDUES(nz, np, K, D, flag);
    EXPECT_EQ(K, c.K);
    EXPECT_NEAR(D, c.D, 1e-12 * std::max(1.0, std::fabs(c.D))) << c.K;
    for (std::size_t j = 0; j < c.residues.size(); ++j)
      EXPECT_NEAR(g.PzResidues(static_cast<int32>(j) + 1), c.residues[j], 1e-12 * std::fabs(c.residues[j])) << j;
    if (np == 0) {
      EXPECT_EQ(g.PzResidues(1), -99.0);
    }
    g.PzZeros.release();
    g.PzPoles.release();
    g.PzResidues.release();
  }
}

TEST(PzResidues, PoleOffsetsOfTransformationTerms) {
  g_lines.TiPoleCount.allocate_cleared(12);
  // Terms 3..6 of a line of two conductors: poles 1, 2, 3, 4 in column order.
  for (int32 t = 1; t <= 4; ++t) g_lines.TiPoleCount(2 + t) = t;
  int32 n = 2, base = 2;
  auto at = [&](int32 r, int32 c) { return TI_POLE_OFFS(n, base, r, c); };
  EXPECT_EQ(at(1, 1), 2);
  EXPECT_EQ(at(2, 1), 3);
  EXPECT_EQ(at(1, 2), 5);
  EXPECT_EQ(at(2, 2), 8);
  EXPECT_EQ(at(3, 1), 12);
  EXPECT_EQ(at(0, 2), 12);
  g_lines.TiPoleCount.release();
}

// Old format: one line of one conductor with one real pole in each function.
// Zc(s) = 400 (1 + s/1000)/(1 + s/500) = 200 + 100000/(s + 500);
// A(s) = DELT/(1 + s/p) with p = 1/DELT; the transformation element
// (1 + s/100)/(1 + s/100), a fit of 1 with one pole.
TEST_F(Reader, OldFormatPolesGiveTheRecursionCoefficients) {
  const f64 delt = 50e-6;
  read("GLOBAL_TLINES:\n"
       "FRE-DEP 1 0 1 2\n"
       " 1 1 0.5\n"
       " 1 1 400.0\n 1000.0\n 500.0\n"
       " 0 1 " + std::to_string(delt) + "\n 20000.0\n"
       " 1 1 1.0\n 100.0\n 100.0\n"
       "BRANCHES:\n");
  const LineGroup& g = g_lines;
  const LineCableCounters& c = g_linecount;
  EXPECT_EQ(g.ModalFreqDep(1), 1);
  EXPECT_EQ(g.LineTable(1, 1), 1);
  EXPECT_EQ(g.ModeDelaySteps(1), 10);
  EXPECT_EQ(c.SurgePoleFill, 1);
  EXPECT_EQ(c.PropPoleFill, 1);
  EXPECT_EQ(g.ModeSurgePoleCount(1), 1);
  EXPECT_EQ(g.ModePropPoleCount(1), 1);
  // Surge: d = 200, r = 100000, pole 500.
  const f64 a1 = std::exp(-500.0 * delt);
  const f64 cs = 100000.0 * (1.0 - a1) / 500.0;
  EXPECT_NEAR(g.SurgeCoef(1).real(), cs, 1e-12);
  EXPECT_EQ(g.SurgeCoef(1).imag(), 0.0);
  EXPECT_NEAR(g.SurgeExpRatio(1).real(), a1 / cs, 1e-15);
  EXPECT_NEAR(g.ModeCondEq(1), 1.0 / (200.0 + cs), 1e-18);
  // Propagation: r = DELT p = 1, x = 1.
  const f64 e1 = std::exp(-1.0);
  EXPECT_NEAR(g.ModePropConst(1), 0.0, 0.0);
  EXPECT_NEAR(g.PropAlpha(1).real(), e1, 1e-16);
  EXPECT_NEAR(g.PropMu(1).real(), delt * e1, 1e-18);
  EXPECT_NEAR(g.PropLambda(1).real(), delt * (1.0 - 2.0 * e1), 1e-18);
  // Only the constant term of the transformation element is kept, with its
  // pole count.
  EXPECT_DOUBLE_EQ(g.TiConst(1), 1.0);
  EXPECT_EQ(g.TiPoleCount(1), 1);
  // The stamped end conductance is the mode's.
  EXPECT_NEAR(g.LineTermG(1, 1, 1), 1.0 / (200.0 + cs), 1e-18);
  EXPECT_NEAR(gm(1, 1, 1), 1.0 / (200.0 + cs), 1e-18);
  EXPECT_NEAR(gm(2, 1, 1), 1.0 / (200.0 + cs), 1e-18);
}

// File format (fredep1.tlo): poles stored as -(re + i im); three, two and
// seven poles; the seven poles of the transformation element exceed the
// four the fit arrays hold: warning 276 once, and the reader stays in step.
TEST_F(Reader, FileFormatPolesAreNegatedAndTooManyAreWarned) {
  std::filesystem::copy_file(std::filesystem::path(KORVA_TEST_CASES_DIR) / "lines" / "fredep1.tlo",
                             dir.path() / "fredep1.tlo");
  ConsoleCapture con;
  read("GLOBAL_TLINES:\nHALDO Line Constants\n 1 0\n 1 1 1 0 1 0\n 2 1 1 0 1 0\n"
       "TLINE-INPUT-DATA x\nTLINE-OUTPUT-DATA fredep1.tlo\nBRANCHES:\n");
  const LineGroup& g = g_lines;
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataSectionKey)), "BRANCHES:");
  EXPECT_EQ(g.ModeSurgePoleCount(1), 3);
  EXPECT_EQ(g.ModePropPoleCount(1), 2);
  EXPECT_EQ(g.TiPoleCount(1), 4);
  EXPECT_EQ(g.TiConst(1), 1.0);
  EXPECT_EQ(g.ModePropConst(1), 1.0);
  // Pole 1 of the propagation function: -(1 + 1i) after the negation.
  const c64 p(-1.0, -1.0), r(1.0, 1.0);
  const f64 delt = 50e-6;
  const c64 x = p * delt, a = std::exp(-x);
  EXPECT_NEAR(std::abs(g.PropAlpha(1) - a), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(g.PropMu(1) - r * (1.0 - (1.0 - a) / x) / p), 0.0, 1e-15);
  const std::string t = con.text();
  EXPECT_TRUE(con.has("Line/Cable Name :'fredep1'")) << t;
  EXPECT_TRUE(con.has("TOO MANY POLE/ZEROES")) << t;
  EXPECT_EQ(t.find("TOO MANY POLE/ZEROES"), t.rfind("TOO MANY POLE/ZEROES"));
}

TEST_F(Reader, ZeroSurgeResidueAddsNothing) {
  dir.write("zr.tlo",
            "FRE-DEP 1 0 0 0\n 0 0 0.5\n 1 400.0 0.0\n -100.0\n 0.0\n 0.0\n 0.0\n 0 1.0 0.0\n 0 1.0 0.0\n");
  read("GLOBAL_TLINES:\nHALDO Line Constants\n 1 0\n 1 1 1 0 1 0\n 2 1 1 0 1 0\n"
       "TLINE-INPUT-DATA x\nTLINE-OUTPUT-DATA zr.tlo\nBRANCHES:\n");
  EXPECT_EQ(g_lines.SurgeCoef(1), c64(0.0, 0.0));
  EXPECT_EQ(g_lines.SurgeExpRatio(1), c64(0.0, 0.0));
  EXPECT_DOUBLE_EQ(g_lines.ModeCondEq(1), 1.0 / 400.0);
}

// Data the recursion cannot use end the run as invalid data.
TEST_F(Reader, PolesWithoutARecursionAreInvalidData) {
  const char* const cases[] = {
      // A pole of 0.
      "FRE-DEP 1 0 1 2\n 1 1 0.5\n 0 1 400.0\n 0.0\n 0 0 1.0\n 0 0 1.0\n",
      // Two equal poles.
      "FRE-DEP 1 0 1 2\n 1 1 0.5\n 0 0 400.0\n 0 2 1.0\n 50.0 50.0\n 0 0 1.0\n",
      // A zero of 0.
      "FRE-DEP 1 0 1 2\n 1 1 0.5\n 1 1 400.0\n 0.0\n 10.0\n 0 0 1.0\n 0 0 1.0\n",
      // A negative characteristic impedance.
      "FRE-DEP 1 0 1 2\n 1 1 0.5\n 0 0 -400.0\n 0 0 1.0\n 0 0 1.0\n",
  };
  for (const char* text : cases) {
    SetUp();
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] { read(std::string("GLOBAL_TLINES:\n") + text + "BRANCHES:\n"); })) << text;
    EXPECT_TRUE(con.has("INVALID DATA LINE")) << text << con.text();
  }
}

// Old format: a pole of 1e15 or more cuts the fit; for the propagation
// function the zeros are then held below the poles. More zeros than the fit
// arrays hold are passed over, and the next function is read in step.
TEST_F(Reader, OldFormatCutsAndLongLists) {
  read("GLOBAL_TLINES:\n"
       "FRE-DEP 1 0 1 2\n"
       " 1 1 0.5\n"
       " 6 0 400.0\n 1 2 3 4 5 6\n"
       " 3 5 1.0\n 10 20 30\n 100 200 1e15 400 500\n"
       " 0 0 1.0\n"
       "BRANCHES:\n");
  const LineGroup& g = g_lines;
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataSectionKey)), "BRANCHES:");
  EXPECT_EQ(g.ModeSurgePoleCount(1), 0);
  EXPECT_DOUBLE_EQ(g.ModeCondEq(1), 1.0 / 400.0);
  EXPECT_EQ(g.ModePropPoleCount(1), 2);
  // One zero (10) and poles 100, 200: strictly proper, no direct term.
  EXPECT_EQ(g.ModePropConst(1), 0.0);
  EXPECT_EQ(g.TiConst(1), 1.0);
}

// A zero of 1e15 or more at position 2 of four poles cuts the fit after
// pole 2; a second FRE-DEP line's pole terms follow the first line's.
TEST_F(Reader, ZeroCutAndTwoLinesInARow) {
  read("GLOBAL_TLINES:\n"
       "FRE-DEP 1 0 1 2\n 1 1 0.5\n 0 0 400.0\n 2 4 1.0\n 10 1e16\n 100 200 300 400\n 0 0 1.0\n"
       "FRE-DEP 1 0 1 2\n 2 2 0.5\n 0 1 400.0\n 500\n 0 1 1.0\n 700\n 0 0 1.0\n"
       "BRANCHES:\n");
  const LineGroup& g = g_lines;
  EXPECT_EQ(g_linecount.ModalLineCount, 2);
  EXPECT_EQ(g.ModePropPoleCount(1), 2);
  EXPECT_EQ(g.ModePropPoleCount(2), 1);
  EXPECT_EQ(g.ModeSurgePoleCount(2), 1);
  EXPECT_EQ(g_linecount.PropPoleFill, 3);
  EXPECT_EQ(g_linecount.SurgePoleFill, 1);
  // The second line's propagation pole 700 follows the first line's 100, 200.
  EXPECT_NEAR(g.PropAlpha(1).real(), std::exp(-100.0 * 50e-6), 1e-16);
  EXPECT_NEAR(g.PropAlpha(2).real(), std::exp(-200.0 * 50e-6), 1e-16);
  EXPECT_NEAR(g.PropAlpha(3).real(), std::exp(-700.0 * 50e-6), 1e-16);
  EXPECT_NEAR(g.SurgeExpRatio(1).real() * g.SurgeCoef(1).real(), std::exp(-500.0 * 50e-6), 1e-15);
  // The propagation fit keeps one zero (10) below its two poles: strictly
  // proper, no direct term.
  EXPECT_EQ(g.ModePropConst(1), 0.0);
}

// The recursion of one real propagation pole, y(n) = a y(n-1) + mu u(n) +
// lambda u(n-1), is the exact convolution of the piecewise-linear input with
// r exp(-p t).
TEST_F(Reader, OneRealPoleRecursionIsTheExactConvolution) {
  const f64 delt = 50e-6, p = 2000.0, r = 5.0;
  // A(s) = K/(1 + s/p): r = K p.
  read("GLOBAL_TLINES:\nFRE-DEP 1 0 1 2\n 1 1 0.5\n 0 0 400.0\n 0 1 " + std::to_string(r / p) + "\n " +
       std::to_string(p) + "\n 0 0 1.0\nBRANCHES:\n");
  const c64 a = g_lines.PropAlpha(1), mu = g_lines.PropMu(1), la = g_lines.PropLambda(1);
  std::vector<f64> u(60);
  for (std::size_t k = 0; k < u.size(); ++k) u[k] = std::sin(0.3 * static_cast<f64>(k)) + 0.02 * static_cast<f64>(k);
  c64 y = 0.0;
  for (std::size_t n = 1; n < u.size(); ++n) {
    y = a * y + mu * u[n] + la * u[n - 1];
    // Exact: the sum over the segments [t(k-1), t(k)] of the integral of
    // r exp(-p (t(n) - s)) times the linear input.
    f64 exact = 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
      const f64 T = delt * static_cast<f64>(n - k);  // t(n) - t(k)
      const f64 u0 = u[k - 1], u1 = u[k];
      // With s = t(k) - q, q in [0, delt]: u = u1 - (u1 - u0) q / delt, and
      // the integrals of exp(-p q) and q exp(-p q) over [0, delt].
      const f64 E = std::exp(-p * delt);
      const f64 I0 = (1.0 - E) / p;
      const f64 I1 = (1.0 - E * (1.0 + p * delt)) / (p * p);
      exact += r * std::exp(-p * T) * (u1 * I0 - (u1 - u0) / delt * I1);
    }
    EXPECT_NEAR(y.real(), exact, 1e-12 * std::max(1.0, std::fabs(exact))) << n;
    EXPECT_EQ(y.imag(), 0.0);
  }
}

}  // namespace
}  // namespace korva
