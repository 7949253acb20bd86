// Logic gates, flip-flops, the shift register, the characteristics and the
// polynomial utilities.
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "block_fixture.hpp"
#include "controls/characteristics.hpp"
#include "controls/logic_gates.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

// Gate inputs: values of inputs 1..9, then their times.
struct Gate {
  f64 in[18] = {};
  void set(int j, f64 v, f64 t) {
    in[j] = v;
    in[9 + j] = t;
  }
};

TEST_F(BlockTest, AndGateRisesWithTheLatestChange) {
  Gate g;
  f64 out[2];
  LOGIC_GATE(0, 2, g.in, out);
  at_step(1);
  g.set(0, 1.0, 0.3 * DELT());
  g.set(1, 1.0, 0.1 * DELT());
  LOGIC_GATE(0, 2, g.in, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 0.1 * DELT());
  // Nothing changed: the state with time 0, and nothing stored.
  at_step(2);
  g.set(0, 1.0, 0.0);
  g.set(1, 1.0, 0.0);
  g_stor.STORI(1) = 7;  // a stored state that no write may replace
  LOGIC_GATE(0, 2, g.in, out);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(out[1], 0.0);
  EXPECT_EQ(g_stor.STORI(1), 7);
}

TEST_F(BlockTest, GateKindsAndTimes) {
  struct Case {
    int32 kind;
    f64 before[2], after[2], t[2];
    f64 value, time_in_delt;
  } cases[] = {
      {0, {1, 1}, {0, 0}, {0.3, 0.6}, 0.0, 0.6},  // AND falls with the earliest change
      {1, {0, 0}, {1, 1}, {0.3, 0.6}, 1.0, 0.6},  // OR rises with the earliest change
      {1, {1, 1}, {0, 0}, {0.3, 0.6}, 0.0, 0.3},  // OR falls with the latest
      {2, {0, 0}, {1, 0}, {0.4, 0.0}, 1.0, 0.4},  // toggle on one change
      {2, {0, 0}, {1, 1}, {0.4, 0.2}, 0.0, 0.0},  // two changes: no toggle
      {5, {0, 0}, {1, 1}, {0.4, 0.2}, 0.0, 0.0},  // other kinds hold
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    Gate g;
    g.set(0, c.before[0], 0);
    g.set(1, c.before[1], 0);
    f64 out[2];
    LOGIC_GATE(c.kind, 2, g.in, out);
    g_stor.STORI(1) = c.kind == 0 ? (c.before[0] && c.before[1]) : c.kind == 1 ? (c.before[0] || c.before[1]) : 0;
    at_step(1);
    g.set(0, c.after[0], c.t[0] * DELT());
    g.set(1, c.after[1], c.t[1] * DELT());
    LOGIC_GATE(c.kind, 2, g.in, out);
    EXPECT_EQ(out[0], c.value) << c.kind;
    EXPECT_NEAR(out[1], c.time_in_delt * DELT(), 1e-18) << c.kind;
  }
}

TEST_F(BlockTest, GateWithMoreThanNineInputsIsRefused) {
  Gate g;
  f64 out[2];
  ConsoleCapture cap;
  EXPECT_THROW(LOGIC_GATE(0, 10, g.in, out), RunAbort);
  EXPECT_NE(cap.text.find("Number of inputs must not be greater than 9."), std::string::npos) << cap.text;
  EXPECT_NE(cap.text.find("LOGIC_GATE"), std::string::npos);
}

TEST_F(BlockTest, FlipFlopKindZeroTogglesOnEveryActiveEdgeWithSetAndReset) {
  std::vector<f64> q;
  for (int32 k = 0; k < 8; ++k) {
    at_step(k);
    const f64 S[2] = {1, 0}, R[2] = {1, 0}, C[2] = {static_cast<f64>(k % 2), 0};
    f64 out[2];
    FLIP_FLOP(0, 1, 0, 0, S, R, C, out);
    q.push_back(out[0]);
  }
  EXPECT_EQ(q, (std::vector<f64>{0, 1, 1, 0, 0, 1, 1, 0}));
}

TEST_F(BlockTest, FlipFlopUsesTheSetThatCameBeforeTheClock) {
  f64 out[2];
  const f64 S0[2] = {0, 0}, R[2] = {0, 0}, C0[2] = {0, 0};
  FLIP_FLOP(0, 1, 0, 1, S0, R, C0, out);
  at_step(1);
  const f64 S[2] = {1, 0.6 * DELT()}, C[2] = {1, 0.2 * DELT()};
  FLIP_FLOP(0, 1, 0, 1, S, R, C, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 0.2 * DELT());
  // The set after the clock edge: the stored S (0) holds the state.
  allocate_pools();
  at_step(0);
  FLIP_FLOP(0, 1, 0, 1, S0, R, C0, out);
  at_step(1);
  const f64 S2[2] = {1, 0.2 * DELT()}, C2[2] = {1, 0.6 * DELT()};
  FLIP_FLOP(0, 1, 0, 1, S2, R, C2, out);
  EXPECT_EQ(out[0], 0.0);
}

TEST_F(BlockTest, FlipFlopTables) {
  // (kind, S, R, Q before) -> Q after, clock high (mode 2), no interpolation.
  struct Case {
    int32 kind, S, R, q, want;
  } cases[] = {
      {0, 0, 0, 1, 1}, {0, 0, 1, 1, 0}, {0, 1, 0, 0, 1}, {0, 1, 1, 1, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 0, 0},
      {2, 0, 0, 1, 0}, {2, 1, 1, 1, 0}, {2, 1, 0, 0, 1}, {3, 0, 0, 1, 1}, {3, 1, 0, 1, 0}, {3, 1, 0, 0, 1},
      {3, 1, 1, 1, 0}, {3, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    const f64 S[2] = {static_cast<f64>(c.S), 0}, R[2] = {static_cast<f64>(c.R), 0}, lo[2] = {0, 0}, hi[2] = {1, 0};
    f64 out[2];
    FLIP_FLOP(c.q, 2, c.kind, 0, S, R, lo, out);  // clock low: state = initial
    EXPECT_EQ(out[0], c.q);
    at_step(1);
    FLIP_FLOP(c.q, 2, c.kind, 0, S, R, hi, out);
    EXPECT_EQ(out[0], c.want) << c.kind << " S " << c.S << " R " << c.R << " Q " << c.q;
  }
}

TEST_F(BlockTest, FfStepReadsItsSetUp) {
  FF_SETUP(1, 0, 0, 1);  // rising edge, kind 0, no interpolation, starts set
  f64 out[2];
  const f64 S[2] = {0, 0}, R[2] = {1, 0}, lo[2] = {0, 0}, hi[2] = {1, 0};
  g_ptrs = StoragePointers{};
  FF_STEP(S, R, lo, out);
  EXPECT_EQ(out[0], 1.0);
  at_step(1);
  FF_STEP(S, R, hi, out);
  EXPECT_EQ(out[0], 0.0);
}

TEST_F(BlockTest, ShiftRegisterShiftsOneStagePerEdge) {
  std::vector<f64> q;
  for (int32 k = 0; k < 9; ++k) {
    at_step(k);
    const f64 C[2] = {static_cast<f64>(k % 2), 0}, D[2] = {k >= 1 ? 1.0 : 0.0, 0};
    f64 out[2];
    SHIFT_REG(3, 1, 0, 0, C, D, out);
    q.push_back(out[0]);
  }
  // Edges at steps 1, 3, 5, 7: the data of step 0 (0) at the first edge,
  // then 1; the last stage gets it at the third edge holding 1.
  EXPECT_EQ(q, (std::vector<f64>{0, 0, 0, 0, 0, 0, 0, 1, 1}));
  // The initial pattern sets stage k from bit k.
  allocate_pools();
  at_step(0);
  const f64 C[2] = {0, 0}, D[2] = {0, 0};
  f64 out[2];
  SHIFT_REG(3, 1, 0, 5, C, D, out);
  EXPECT_EQ(g_stor.STORI(1), 1);
  EXPECT_EQ(g_stor.STORI(5), 0);
  EXPECT_EQ(g_stor.STORI(9), 1);
  EXPECT_EQ(out[0], 1.0);
}

TEST(Characteristics, CharLimitClampsVAndB) {
  f64 o1, o2, r1, r2;
  // |v| above 1 is taken as 1.
  CHAR_LIMIT(1.0, 0.5, 2.0, 3.0, 1.0, 0.3, o1, o2);
  CHAR_LIMIT(1.0, 0.5, 2.0, 1.0, 1.0, 0.3, r1, r2);
  EXPECT_EQ(o1, r1);
  EXPECT_EQ(o2, r2);
  // |b| below 0.001: the level uses 0.001, A / (|b| + 0.001) uses |b|.
  CHAR_LIMIT(1.0, 0.0005, 100.0, 0.5, 100.0, 0.3, o1, o2);
  EXPECT_NEAR(o2, std::min(1.0 / 0.0015, 100.0), 1e-9);
  // H = 0.1, E = 0.3, B = 0.001: H + E > B gives (H / (0.001 + E) + 1) B.
  EXPECT_NEAR(o1, (0.1 / 0.301 + 1) * 0.001, 1e-15);
}

TEST(Characteristics, CharLimitHandValues) {
  // a = 1, b = 0.5, c = 2, v = 0.8, d = 1, e = 0.3: B = 0.5, V = 0.8,
  // E = 0.3, H = 0.1, M = 1; H + E <= B and V > B: out1 = B + H = 0.6;
  // out2 = 1 / 0.501; k = 0.5 / (1 / 0.801 + 1e-5 - 1); w = (0.2 + k) / (0.001 + k).
  f64 o1, o2;
  CHAR_LIMIT(1.0, 0.5, 2.0, 0.8, 1.0, 0.3, o1, o2);
  EXPECT_DOUBLE_EQ(o1, 0.6);
  const f64 k = 0.5 / (1.0 / 0.801 + 1e-5 - 1.0), w = (0.5 - 0.3 + 1.0 * k) / (0.001 + k);
  EXPECT_DOUBLE_EQ(o2, std::min(1.0 / 0.501, w));
}

TEST_F(BlockTest, CharLimitSKeepsItsSlopeUntilVIsNotAboveB) {
  f64 o1, o2;
  auto call = [&](f64 b) {
    g_ptrs = StoragePointers{};
    CHAR_LIMIT_S(1.0, 0.2, b, 0.1, 0.2, 0.3, 2.0, 0.8, 1.0, 0.03, o1, o2);
  };
  call(0.5);  // E < B < V: coefficients computed
  EXPECT_EQ(g_nodes.STOR(1), 1.0);
  const f64 k = g_nodes.STOR(2);
  EXPECT_NEAR(k, (0.8 - 0.03) / (1e-5 - 1.0 + 0.2 / 0.801), 1e-12);
  g_nodes.STOR(2) = 123.0;  // kept, not computed again
  call(0.6);
  EXPECT_EQ(g_nodes.STOR(2), 123.0);
  call(0.9);  // V <= B clears the flag
  EXPECT_EQ(g_nodes.STOR(1), 0.0);
  call(0.5);
  EXPECT_NEAR(g_nodes.STOR(2), k, 1e-15);
}

TEST_F(BlockTest, SusceptanceFromTheCompensatorConstants) {
  g_stor.RTCF(1) = 4.0;   // r
  g_stor.RTCF(2) = 0.5;   // s
  g_stor.RTCF(3) = 0.25;  // q
  f64 o1, o2;
  SVC_SUSCEPT(2.0, 0.8, o1, o2);
  EXPECT_DOUBLE_EQ(o1, SUSCEPT_CALC(2.0, 0.8, 0.25, 4.0, 0.5));
  EXPECT_DOUBLE_EQ(o1, (2.0 - (1 - 0.2 / 4.0) * 0.2) / (1 - (0.4 + 0.5) / 4.0));
  EXPECT_EQ(o2, 0.5);
}

TEST(Polynomials, ScaleAndRoots) {
  f64 A[3] = {1, 2, 1}, B[3] = {1, 2, 1};
  POLY_SCALE(2, 2.0, 2, A, B);
  EXPECT_EQ(A[0], 4);
  EXPECT_EQ(A[1], 4);
  EXPECT_EQ(A[2], 1);
  POLY_SCALE(2, 2.0, 1, A, B);
  EXPECT_EQ(A[1], 2);
  EXPECT_EQ(A[2], 0.25);
  const c64 roots[2] = {-1.0, -2.0};
  f64 out[11];
  POLY_ROOTS(roots, 2, out);
  const f64 want[11] = {2, 3, 1};
  for (int j = 0; j < 11; ++j) EXPECT_EQ(out[j], want[j]) << j;
  // Complex pair: (s + 1 - j)(s + 1 + j) = s^2 + 2 s + 2.
  const c64 pair[2] = {c64(-1, 1), c64(-1, -1)};
  POLY_ROOTS(pair, 2, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 1);
}

TEST(Polynomials, QuadsMultiply) {
  // (1 + s + s^2)(2 + 3 s) as quadratics: (C, B, A) = (1, 1, 1), (2, 3, 0).
  const c64 A[2] = {1.0, 0.0}, B[2] = {1.0, 3.0}, C[2] = {1.0, 2.0};
  f64 out[11];
  POLY_QUADS(A, B, C, 2, out);
  const f64 want[11] = {2, 5, 5, 3};
  for (int j = 0; j < 11; ++j) EXPECT_EQ(out[j], want[j]) << j;
}

TEST_F(BlockTest, PolynomialsBeyondElevenCoefficientsAreRefused) {
  c64 z[11] = {};
  f64 out[11];
  {
    ConsoleCapture cap;
    EXPECT_THROW(POLY_QUADS(z, z, z, 6, out), RunAbort);
    EXPECT_NE(cap.text.find("POLY_QUADS"), std::string::npos);
  }
  allocate_pools();
  {
    ConsoleCapture cap;
    EXPECT_THROW(POLY_ROOTS(z, 11, out), RunAbort);
    EXPECT_NE(cap.text.find("POLY_ROOTS"), std::string::npos);
  }
}

TEST(Matrices, InvertWithLeadingDimension) {
  // 2 x 2 matrix in a 3-row array: [[4, 7], [2, 6]], inverse [[0.6, -0.7], [-0.2, 0.4]].
  const f64 M[6] = {4, 2, 99, 7, 6, 99};
  f64 inv[6] = {0, 0, -5, 0, 0, -5};
  MAT_INVERT(M, 2, 3, inv);
  EXPECT_NEAR(inv[0], 0.6, 1e-15);
  EXPECT_NEAR(inv[1], -0.2, 1e-15);
  EXPECT_NEAR(inv[3], -0.7, 1e-15);
  EXPECT_NEAR(inv[4], 0.4, 1e-15);
  EXPECT_EQ(inv[2], -5);  // rows beyond n untouched
  EXPECT_EQ(inv[5], -5);
}

}  // namespace
}  // namespace korva::test
