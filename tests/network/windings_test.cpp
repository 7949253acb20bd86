// Transformer windings at the reached instant: hand-filled two-winding data,
// winding currents i = W v + h checked by hand, and the interpolation of the
// history and saturation state with the taken fraction.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "net_fixture.hpp"

namespace korva::test {
namespace {

constexpr f64 kTol = 1e-12;

// Winding state of transformer t before the call.
struct Before {
  f64 cur[2] = {1.0, -2.0};          // TrfWindingCur at the last reached instant
  f64 hist[2] = {0.1, -0.05};        // TrfHistCur of this step
  f64 histPrev[2] = {0.2, 0.0};      // TrfHistCurPrev
  f64 comp[2] = {0.3, 0.6};          // UmecCompCur
  f64 compPrev[2] = {0.1, 0.1};      // UmecCompCurPrev
  f64 voltPrev[2] = {5.0, 7.0};      // UmecWindingVoltPrev
  f64 voltStart[2] = {1.0, 2.0};     // UmecWindingVoltStart
};

class Windings : public ::testing::Test {
 protected:
  void SetUp() override {
    net_allocate(4, 2, 4);
    auto& nd = g_nodes;
    auto& xf = g_xfmr;
    for (auto* a : {&nd.TrfWindingCur, &nd.TrfWindingCurOut, &nd.TrfHistCur, &nd.TrfHistCurPrev})
      a->allocate_cleared(2, 3);
    for (auto* a : {&nd.TrfNodeFrom, &nd.TrfNodeTo}) a->allocate_cleared(2, 3);
    for (auto* a : {&nd.TrfWindingCount, &nd.TrfModel, &nd.TrfSubsys}) a->allocate_cleared(3);
    nd.TrfHistVMat.allocate_cleared(2, 2, 3);
    for (auto* a : {&xf.UmecCompCur, &xf.UmecCompCurPrev, &xf.UmecWindingVoltPrev, &xf.UmecWindingVoltStart})
      a->allocate_cleared(2, 3);
    for (auto* a : {&xf.UmecBranchFlux, &xf.UmecBranchFluxPrev}) a->allocate_cleared(23, 3);

    // Subsystem 1: nodes 1, 2, 3, no branches. Transformer 1 (listed as -1,
    // still subsystem 1): winding 1 from node 1 to ground, winding 2 from
    // node 2 to node 3. Transformer 2 lies in subsystem 2.
    g_nodes.BusCount(1) = 3;
    g_nodes.BusCount(2) = 1;
    g_map.NumTransformers = 2;
    g_nodes.SsTrfCount(1) = 1;
    g_nodes.SsTrfCount(2) = 1;
    nd.TrfSubsys(1) = -1;
    nd.TrfSubsys(2) = 2;
    for (int32 t = 1; t <= 2; ++t) {
      nd.TrfWindingCount(t) = 2;
      nd.TrfModel(t) = 1;
    }
    nd.TrfNodeFrom(1, 1) = 1;
    nd.TrfNodeTo(1, 1) = 0;
    nd.TrfNodeFrom(2, 1) = 2;
    nd.TrfNodeTo(2, 1) = 3;
    nd.TrfNodeFrom(1, 2) = 1;
    nd.TrfNodeFrom(2, 2) = 1;
    const f64 W[2][2] = {{0.5, -0.2}, {-0.2, 0.3}};
    for (int32 t = 1; t <= 2; ++t) {
      for (int32 j = 1; j <= 2; ++j) {
        for (int32 k = 1; k <= 2; ++k) nd.TrfHistVMat(j, k, t) = W[j - 1][k - 1];
        nd.TrfWindingCur(j, t) = b.cur[j - 1];
        nd.TrfHistCur(j, t) = b.hist[j - 1];
        nd.TrfHistCurPrev(j, t) = b.histPrev[j - 1];
        xf.UmecCompCur(j, t) = b.comp[j - 1];
        xf.UmecCompCurPrev(j, t) = b.compPrev[j - 1];
        xf.UmecWindingVoltPrev(j, t) = b.voltPrev[j - 1];
        xf.UmecWindingVoltStart(j, t) = b.voltStart[j - 1];
      }
      for (int32 i = 1; i <= 23; ++i) xf.UmecBranchFlux(i, t) = i;
    }
    // Winding voltages of the solution: v1 = 10 - 0, v2 = 4 - 1.
    g_solvec.SolVoltage(1) = 10.0;
    g_solvec.SolVoltage(2) = 4.0;
    g_solvec.SolVoltage(3) = 1.0;
  }
  void TearDown() override { textio::set_console_capture(nullptr); }
  Before b;
};

// With h = TrfHistCur:     i1 = 0.5*10 - 0.2*3 + 0.1 = 4.5,  i2 = -0.2*10 + 0.3*3 - 0.05 = -1.15.
// With h = TrfHistCurPrev: i1 = 4.6, i2 = -1.1.
TEST_F(Windings, CurrentsAndStateAtTheReachedInstant) {
  struct Case {
    const char* name;
    int32 model;
    f64 F;
    bool interpolated, start, instant;
    f64 cur[2], hist[2], comp[2], fluxFactor;
    bool voltMoves;  // both saturation values take 2.6, 4.0
  };
  const Case cases[] = {
      // full instant: the currents of the solution, nothing else moves (F = 1)
      {"full", 1, 1.0, false, false, false, {4.5, -1.15}, {0.1, -0.05}, {0.3, 0.6}, 1.0, false},
      // the magnetic-branch state moves with F whether interpolated or not
      {"full, F 0.4", 1, 0.4, false, false, false, {4.5, -1.15}, {0.1, -0.05}, {0.3, 0.6}, 0.4, false},
      // 40 % of the way: currents from the last instant, history and
      // saturation values from their start-of-step values
      {"interpolated", 1, 0.4, true, false, false, {2.4, -1.66}, {0.16, -0.02}, {0.18, 0.3}, 0.4, true},
      // re-solution at the same instant: only the currents move
      {"instant", 1, 0.4, true, false, true, {2.4, -1.66}, {0.1, -0.05}, {0.3, 0.6}, 1.0, false},
      // at the start instant the history of the previous step is used
      {"start", 1, 0.4, true, true, true, {2.44, -1.64}, {0.1, -0.05}, {0.3, 0.6}, 1.0, false},
      {"start, full", 1, 1.0, false, true, true, {4.6, -1.1}, {0.1, -0.05}, {0.3, 0.6}, 1.0, false},
      // a transformer without saturation state interpolates its history only
      {"linear", 0, 0.4, true, false, false, {2.4, -1.66}, {0.16, -0.02}, {0.3, 0.6}, 1.0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    auto& nd = g_nodes;
    auto& xf = g_xfmr;
    nd.TrfModel(1) = c.model;
    INCALCVI(1, 0.0, c.F, false, c.interpolated, c.start, c.instant);
    for (int32 j = 1; j <= 2; ++j) {
      EXPECT_NEAR(nd.TrfWindingCur(j, 1), c.cur[j - 1], kTol) << c.name << " winding " << j;
      EXPECT_NEAR(nd.TrfHistCur(j, 1), c.hist[j - 1], kTol) << c.name << " winding " << j;
      EXPECT_EQ(nd.TrfHistCurPrev(j, 1), b.histPrev[j - 1]) << c.name;
      EXPECT_NEAR(xf.UmecCompCur(j, 1), c.comp[j - 1], kTol) << c.name << " winding " << j;
      EXPECT_EQ(xf.UmecCompCurPrev(j, 1), b.compPrev[j - 1]) << c.name;
    }
    // Saturation values: both take the interpolated value, or both stay.
    // (1 + (5 - 1) * 0.4 = 2.6, 2 + (7 - 2) * 0.4 = 4.0)
    const f64 moved[2] = {2.6, 4.0};
    for (int32 j = 1; j <= 2; ++j) {
      EXPECT_NEAR(xf.UmecWindingVoltPrev(j, 1), c.voltMoves ? moved[j - 1] : b.voltPrev[j - 1], kTol) << c.name;
      EXPECT_NEAR(xf.UmecWindingVoltStart(j, 1), c.voltMoves ? moved[j - 1] : b.voltStart[j - 1], kTol) << c.name;
    }
    for (int32 i = 1; i <= 23; ++i) EXPECT_NEAR(xf.UmecBranchFlux(i, 1), i * c.fluxFactor, kTol) << c.name << i;
    // The transformer of subsystem 2 is not touched.
    EXPECT_EQ(nd.TrfWindingCur(1, 2), b.cur[0]) << c.name;
    EXPECT_EQ(nd.TrfHistCur(1, 2), b.hist[0]) << c.name;
    EXPECT_EQ(xf.UmecBranchFlux(5, 2), 5.0) << c.name;
  }
}

// The winding currents i = W v + h of a regular sub-step for transformers of
// A subsystem of six nodes with one transformer of nw windings (room for
// five), every array cleared.
void one_transformer(int32 nw) {
  net_allocate(6, 1, 4);
  auto& nd = g_nodes;
  for (auto* a : {&nd.TrfWindingCur, &nd.TrfHistCur, &nd.TrfHistCurPrev}) a->allocate_cleared(5, 1);
  for (auto* a : {&nd.TrfNodeFrom, &nd.TrfNodeTo}) a->allocate_cleared(5, 1);
  for (auto* a : {&nd.TrfWindingCount, &nd.TrfModel, &nd.TrfSubsys}) a->allocate_cleared(1);
  nd.TrfHistVMat.allocate_cleared(5, 5, 1);
  g_nodes.BusCount(1) = 6;
  g_map.NumTransformers = 1;
  g_nodes.SsTrfCount(1) = 1;
  nd.TrfSubsys(1) = 1;
  nd.TrfWindingCount(1) = nw;
}

// one to five windings (two and three have forms of their own): winding k
// from node k to ground (k odd) or to node 6 (k even), node n at n volts and
// node 6 at 10, so v = 1, -8, 3, -6, 5; W(j, k) = 10 j + k; h = 100 j
// (TrfHistCur) or, at the start instant, 1000 j (TrfHistCurPrev). The
// values are integers: every sum is exact in any order.
TEST(WindingCurrents, OneToFiveWindings) {
  for (int32 nw = 1; nw <= 5; ++nw) {
    for (const bool start : {false, true}) {
      one_transformer(nw);
      auto& nd = g_nodes;
      for (int32 n = 1; n <= 5; ++n) g_solvec.SolVoltage(n) = n;
      g_solvec.SolVoltage(6) = 10.0;
      f64 v[6] = {};
      for (int32 k = 1; k <= nw; ++k) {
        nd.TrfNodeFrom(k, 1) = k;
        nd.TrfNodeTo(k, 1) = k % 2 == 0 ? 6 : 0;
        v[k] = k % 2 == 0 ? k - 10.0 : k;
        nd.TrfHistCur(k, 1) = 100.0 * k;
        nd.TrfHistCurPrev(k, 1) = 1000.0 * k;
        for (int32 j = 1; j <= nw; ++j) nd.TrfHistVMat(j, k, 1) = 10.0 * j + k;
      }
      INCALC_WINDINGS(1, 1.0, false, start, start);
      for (int32 j = 1; j <= nw; ++j) {
        f64 want = (start ? 1000.0 : 100.0) * j;
        for (int32 k = 1; k <= nw; ++k) want += (10.0 * j + k) * v[k];
        EXPECT_EQ(nd.TrfWindingCur(j, 1), want) << nw << " windings, winding " << j << (start ? ", start" : "");
      }
    }
  }
}

// The winding currents of one to five windings bit for bit against their sum
// in its fixed order (the terms before j, the history current with the
// diagonal term, then the terms after j), on values whose sums round, with
// ground at either end of some windings.
TEST(WindingCurrents, OneToFiveWindingsInTheirOrderBitForBit) {
  struct Case {
    int32 nw;
    int32 from[5], to[5];
  };
  const Case cases[] = {
      {1, {2}, {0}},
      {2, {1, 3}, {2, 0}},
      {2, {0, 2}, {1, 6}},
      {3, {1, 1, 0}, {0, 2, 4}},
      {3, {1, 2, 3}, {2, 3, 1}},
      {4, {1, 2, 1, 4}, {2, 0, 3, 1}},
      {5, {1, 2, 3, 4, 1}, {0, 1, 2, 5, 6}},
  };
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<f64> u(-1.0, 1.0);
  auto value = [&] { return u(gen) * std::ldexp(1.0, static_cast<int>(gen() % 9) - 4); };
  auto bits = [](f64 a) { return std::bit_cast<std::uint64_t>(a); };
  for (const Case& c : cases) {
    for (const bool start : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.nw << " windings, from node " << c.from[0] << (start ? ", start" : ""));
      one_transformer(c.nw);
      auto& nd = g_nodes;
      for (int32 n = 1; n <= 6; ++n) g_solvec.SolVoltage(n) = value();
      for (int32 k = 1; k <= 5; ++k) {
        nd.TrfNodeFrom(k, 1) = k <= c.nw ? c.from[k - 1] : 0;
        nd.TrfNodeTo(k, 1) = k <= c.nw ? c.to[k - 1] : 0;
        nd.TrfHistCur(k, 1) = value();
        nd.TrfHistCurPrev(k, 1) = value();
        nd.TrfWindingCur(k, 1) = value();
        for (int32 j = 1; j <= 5; ++j) nd.TrfHistVMat(j, k, 1) = value();
      }
      auto volt = [&](int32 n) { return n != 0 ? g_solvec.SolVoltage(n) : 0.0; };
      f64 v[6] = {}, want[6] = {}, after[6] = {};
      for (int32 k = 1; k <= c.nw; ++k) v[k] = volt(c.from[k - 1]) - volt(c.to[k - 1]);
      for (int32 j = 1; j <= c.nw; ++j) {
        f64 I = 0.0;
        for (int32 k = 1; k < j; ++k) I += nd.TrfHistVMat(j, k, 1) * v[k];
        I = I + (start ? nd.TrfHistCurPrev(j, 1) : nd.TrfHistCur(j, 1)) + nd.TrfHistVMat(j, j, 1) * v[j];
        for (int32 k = j + 1; k <= c.nw; ++k) I += nd.TrfHistVMat(j, k, 1) * v[k];
        want[j] = I;
      }
      for (int32 k = c.nw + 1; k <= 5; ++k) after[k] = nd.TrfWindingCur(k, 1);
      INCALC_WINDINGS(1, 1.0, false, start, start);
      for (int32 j = 1; j <= c.nw; ++j) EXPECT_EQ(bits(nd.TrfWindingCur(j, 1)), bits(want[j])) << "winding " << j;
      // The entries after the last winding are left.
      for (int32 k = c.nw + 1; k <= 5; ++k) EXPECT_EQ(bits(nd.TrfWindingCur(k, 1)), bits(after[k])) << "entry " << k;
    }
  }
}

TEST_F(Windings, NothingWithoutTransformersInTheSubsystem) {
  g_nodes.SsTrfCount(1) = 0;
  INCALCVI(1, 0.0, 0.4, false, true, false, false);
  EXPECT_EQ(g_nodes.TrfWindingCur(1, 1), b.cur[0]);
  EXPECT_EQ(g_nodes.TrfHistCur(1, 1), b.hist[0]);
}

TEST_F(Windings, MoreTransformersThanTheSubsystemCountEndTheRun) {
  g_nodes.TrfSubsys(2) = 1;  // now two transformers claim subsystem 1, which counts one
  std::string console;
  textio::set_console_capture(&console);
  EXPECT_THROW(INCALCVI(1, 0.0, 1.0, false, false, false, false), RunAbort);
  textio::set_console_capture(nullptr);
  EXPECT_NE(console.find("Error during solution of transformers. "), std::string::npos) << console;
  EXPECT_NE(console.find("Transformer Subsystem Numbers are mis-aligned"), std::string::npos) << console;
  EXPECT_NE(console.find("INCALCVI"), std::string::npos) << console;
}

}  // namespace
}  // namespace korva::test
