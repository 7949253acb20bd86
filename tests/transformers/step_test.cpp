// The transformer step: history currents and their injection, the count
// check, the B-H lookups, segment changes and the saturation compensation of
// a single-phase UMEC core against its magnetic circuit solved in the test.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include <type_traits>
#include <string>
#include <functional>

#include "core_circuit.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

using Step = XfmrCase;

TEST_F(Step, HistoryCurrentsOfAClassicalTransformer) {
  // Winding 1 from node 1 to node 2, winding 2 from node 3 to ground; a
  // transformer of subsystem 2 is skipped by the step of subsystem 1.
  load("TRANSFORMERS:\n 2 0 0\n 1 2 1.0 0.1\n 3 0 0.5 0.05 2.0 0.2\n 1 0 1\n 8 0\n");
  NodeGroup& nd = g_nodes;
  nd.NodeVoltage(1, 1) = 3.0;
  nd.NodeVoltage(2, 1) = -1.0;
  nd.NodeVoltage(3, 1) = 2.0;
  nd.TrfWindingCur(1, 1) = 0.4;
  nd.TrfWindingCur(2, 1) = -0.3;
  nd.TrfHistCur(1, 1) = 7.0;
  nd.NodeHistCur(1, 1) = 5.0;
  nd.NodeHistCur(1, 2) = 9.0;
  const f64 v[2] = {4.0, 2.0}, i[2] = {0.4, -0.3};
  DSMDYN(1);
  f64 h[2];
  for (int r = 1; r <= 2; ++r) {
    h[r - 1] = 0.0;
    for (int c = 1; c <= 2; ++c) h[r - 1] += nd.TrfHistIMat(r, c, 1) * i[c - 1] + nd.TrfHistVMat(r, c, 1) * v[c - 1];
    EXPECT_NEAR(nd.TrfHistCur(r, 1), h[r - 1], 1e-15);
    EXPECT_EQ(g_xfmr.UmecCompCur(r, 1), 0.0);
  }
  EXPECT_EQ(nd.TrfHistCurPrev(1, 1), 7.0);
  EXPECT_EQ(nd.NodeHistCurPrev(1, 1), 5.0);
  EXPECT_NEAR(nd.NodeHistCur(1, 1), h[0], 1e-15);
  EXPECT_NEAR(nd.NodeHistCur(2, 1), -h[0], 1e-15);
  EXPECT_NEAR(nd.NodeHistCur(3, 1), h[1], 1e-15);
  EXPECT_EQ(nd.NodeHistCur(4, 1), 0.0);
  EXPECT_EQ(nd.NodeHistCur(1, 2), 9.0);  // subsystem 2 untouched
  // A subsystem without transformers only shifts and clears.
  nd.NodeHistCur(1, 2) = 9.0;
  nd.SsTrfCount(2) = 0;
  DSMDYN(2);
  EXPECT_EQ(nd.NodeHistCurPrev(1, 2), 9.0);
  EXPECT_EQ(nd.NodeHistCur(1, 2), 0.0);
  EXPECT_EQ(nd.TrfHistCur(1, 2), 0.0);
}

TEST_F(Step, MoreTransformersThanTheSubsystemCountsEndTheRun) {
  load("TRANSFORMERS:\n 1 0 1\n 1 0\n 1 0 1\n 2 0\n");
  g_nodes.SsTrfCount(1) = 1;
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { DSMDYN(1); }));
  EXPECT_TRUE(has_line(cap.text(), " ERROR during solution of transformers!")) << cap.text();
  EXPECT_TRUE(has_line(cap.text(), " Transformer Subsystem Numbers are mis-aligned!"));
  EXPECT_TRUE(cap.has("Abnormal termination of KORVA by DSMDYN"));
}

// The step keeps each subsystem's transformers and their arrays' addresses
// from step to step: after a first step, a transformer moved to another
// subsystem (beside the one there), given fewer windings, or arrays of its
// moved to new memory, the next step gives bit for bit what a first step on
// the changed data gives.
TEST_F(Step, TheStepTakesTheTransformersAsTheyAreNow) {
  const std::string page = "TRANSFORMERS:\n 2 0 0\n 1 2 1.0 0.1\n 3 0 0.5 0.05 2.0 0.2\n 1 0 1\n 8 0\n";
  // A fresh copy of an array in new memory (the old block held until then).
  auto moved = [](auto& a, int32 n1, int32 n2) {
    std::remove_reference_t<decltype(a)> fresh;
    fresh.allocate(n1, n2);
    for (int32 j = 1; j <= n2; ++j)
      for (int32 i = 1; i <= n1; ++i) fresh(i, j) = a(i, j);
    a = std::move(fresh);
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  NodeGroup& nd = g_nodes;
  const Change changes[] = {
      {"to subsystem 2",
       [&] {
         nd.TrfSubsys(1) = 2;
         nd.SsTrfCount(1) = 0;
         nd.SsTrfCount(2) = 2;
       }},
      {"one winding", [&] { nd.TrfWindingCount(1) = 1; }},
      {"history currents moved", [&] { moved(nd.TrfHistCur, nd.TrfHistCur.extent(1), nd.TrfHistCur.extent(2)); }},
      {"winding currents moved",
       [&] { moved(nd.TrfWindingCur, nd.TrfWindingCur.extent(1), nd.TrfWindingCur.extent(2)); }},
      {"node ends moved", [&] { moved(nd.TrfNodeFrom, nd.TrfNodeFrom.extent(1), nd.TrfNodeFrom.extent(2)); }},
  };
  // The inputs of a step, and what it gives (the node sums of both
  // subsystems and the history currents), as bits.
  auto inputs = [&] {
    nd.NodeVoltage(1, 1) = 3.0;
    nd.NodeVoltage(2, 1) = -1.0;
    nd.NodeVoltage(3, 1) = 2.0;
    nd.NodeVoltage(1, 2) = 1.5;
    nd.TrfWindingCur(1, 1) = 0.4;
    nd.TrfWindingCur(2, 1) = -0.3;
    nd.TrfHistCur(1, 1) = 7.0;
    nd.TrfHistCur(2, 1) = -2.0;
    nd.TrfHistCurPrev(1, 1) = nd.TrfHistCurPrev(2, 1) = 0.0;
  };
  auto results = [&] {
    std::vector<std::uint64_t> r;
    for (int32 ss = 1; ss <= 2; ++ss)
      for (int32 n = 1; n <= nd.NodeHistCur.extent(1); ++n)
        r.push_back(std::bit_cast<std::uint64_t>(nd.NodeHistCur(n, ss)));
    for (int32 w = 1; w <= 2; ++w) {
      r.push_back(std::bit_cast<std::uint64_t>(nd.TrfHistCur(w, 1)));
      r.push_back(std::bit_cast<std::uint64_t>(nd.TrfHistCurPrev(w, 1)));
    }
    return r;
  };
  auto step = [&] {
    DSMDYN(1);
    DSMDYN(2);
    return results();
  };
  for (const Change& c : changes) {
    korva::testing::reset_reading_state();
    load(page);
    inputs();
    c.apply();
    const std::vector<std::uint64_t> first = step();
    korva::testing::reset_reading_state();
    load(page);
    inputs();
    step();
    inputs();
    for (int32 ss = 1; ss <= 2; ++ss)
      for (int32 n = 1; n <= nd.NodeHistCur.extent(1); ++n) nd.NodeHistCur(n, ss) = 0.0;
    c.apply();
    EXPECT_EQ(step(), first) << c.what;
  }
}

// The history step of one to five windings (two and three in their own
// forms) against the general sum, bit for bit: terms j = 1..nw in order, and
// the injections node by node in winding order (nodes fed by three windings).
// In subsystem 2 the node voltage just before its first one (subsystem 1's
// last) is large, so that a ground end read from memory shows.
TEST_F(Step, HistoryCurrentsOfOneToFiveWindingsBitForBit) {
  struct Case {
    int32 nw;
    int32 from[5], to[5];
    int32 ss = 1;
  };
  const Case cases[] = {
      {1, {2}, {0}},
      {2, {1, 3}, {2, 0}},
      {2, {0, 2}, {1, 1}},
      {3, {1, 1, 1}, {0, 2, 0}},
      {3, {1, 2, 3}, {2, 3, 1}},
      {4, {1, 2, 1, 4}, {2, 0, 3, 1}},
      {5, {1, 2, 3, 4, 1}, {0, 1, 2, 5, 6}},
      {2, {0, 2}, {1, 0}, 2},
      {3, {1, 0, 3}, {0, 2, 1}, 2},
      {3, {0, 0, 2}, {3, 1, 0}, 2},
  };
  load("TRANSFORMERS:\n 1 0 1\n 1 0\n", map_text(6, 5, 1));
  NodeGroup& nd = g_nodes;
  XfmrGroup& x = g_xfmr;
  ASSERT_EQ(nd.TrfHistIMat.extent(1), 5);
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<f64> u(-1.0, 1.0);
  auto value = [&] { return u(gen) * std::ldexp(1.0, static_cast<int>(gen() % 9) - 4); };
  auto bits = [](f64 a) { return std::bit_cast<std::uint64_t>(a); };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.nw << " windings, from node " << k.from[0] << ", subsystem " << k.ss);
    const int32 ss = k.ss;
    nd.TrfWindingCount(1) = k.nw;
    nd.TrfSubsys(1) = ss;
    nd.SsTrfCount(1) = ss == 1 ? 1 : 0;
    nd.SsTrfCount(2) = ss == 2 ? 1 : 0;
    nd.NodeVoltage(nd.NodeVoltage.extent(1), 1) = 1.0e6;
    for (int32 n = 1; n <= 6; ++n) {
      nd.NodeVoltage(n, ss) = value();
      nd.NodeHistCur(n, ss) = value();
    }
    for (int32 i = 1; i <= 5; ++i) {
      nd.TrfNodeFrom(i, 1) = i <= k.nw ? k.from[i - 1] : 0;
      nd.TrfNodeTo(i, 1) = i <= k.nw ? k.to[i - 1] : 0;
      nd.TrfWindingCur(i, 1) = value();
      nd.TrfHistCur(i, 1) = value();
      x.UmecCompCur(i, 1) = value();
      for (int32 j = 1; j <= 5; ++j) {
        nd.TrfHistIMat(i, j, 1) = value();
        nd.TrfHistVMat(i, j, 1) = value();
      }
    }
    f64 v[6] = {}, hc[7] = {}, h[6] = {}, hold[6] = {}, nodeold[7] = {};
    for (int32 n = 1; n <= 6; ++n) nodeold[n] = nd.NodeHistCur(n, ss);
    auto volt = [&](int32 n) { return n != 0 ? nd.NodeVoltage(n, ss) : 0.0; };
    for (int32 i = 1; i <= k.nw; ++i) {
      v[i] = volt(k.from[i - 1]) - volt(k.to[i - 1]);
      hold[i] = nd.TrfHistCur(i, 1);
    }
    for (int32 i = 1; i <= k.nw; ++i) {
      f64 sum = 0.0;
      for (int32 j = 1; j <= k.nw; ++j)
        sum += nd.TrfHistIMat(i, j, 1) * nd.TrfWindingCur(j, 1) + nd.TrfHistVMat(i, j, 1) * v[j];
      h[i] = sum;
      const f64 c = sum + x.UmecCompCur(i, 1);
      if (k.from[i - 1] != 0) hc[k.from[i - 1]] += c;
      if (k.to[i - 1] != 0) hc[k.to[i - 1]] -= c;
    }
    DSMDYN(ss);
    for (int32 i = 1; i <= k.nw; ++i) {
      EXPECT_EQ(bits(nd.TrfHistCur(i, 1)), bits(h[i])) << "winding " << i;
      EXPECT_EQ(bits(nd.TrfHistCurPrev(i, 1)), bits(hold[i])) << "winding " << i;
    }
    ASSERT_GE(nd.BusCount(ss), ss == 1 ? 6 : 3);
    for (int32 n = 1; n <= nd.BusCount(ss); ++n) {
      EXPECT_EQ(bits(nd.NodeHistCur(n, ss)), bits(hc[n])) << "node " << n;
      EXPECT_EQ(bits(nd.NodeHistCurPrev(n, ss)), bits(nodeold[n])) << "node " << n;
    }
  }
}

// A single-phase UMEC core (type 3), windings 1 (node 1) and 2 (node 2) to
// ground, curve (1, 1), (2, 1.5), (4, 2.2).
const char* kUmec =
    "TRANSFORMERS:\n 2 1 0\n 1 0 100.0 1e-6\n 2 0 10.0 2e-6\n 0.01 1.0 0.02 0.5 0 0 0\n 1e-3 1\n"
    " 1 1 2 1.5 4 2.2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 5 3\n";

TEST_F(Step, BhLookups) {
  load(kUmec);
  int32 s = -1;
  f64 F = 0, p = 0, phi = 0;
  const f64 A = 0.01, l = 1.0;
  // Zero flux: zero MMF and the first slope's permeance.
  TRF_BH_MMF(1, 0.0, F, s, A, l, p);
  EXPECT_EQ(F, 0.0);
  EXPECT_EQ(s, 0);
  EXPECT_DOUBLE_EQ(p, 1.0 * A / l);
  // B = -1.75 on the segment from (2, 1.5) to (4, 2.2): H = 2 + 0.25 / 0.35.
  TRF_BH_MMF(1, -1.75 * A, F, s, A, l, p);
  EXPECT_EQ(s, 1);
  EXPECT_NEAR(F, -(2.0 + 0.25 / 0.35) * l, 1e-12);
  EXPECT_NEAR(p, -1.75 * A / F, 1e-15);
  // Beyond the last point: the last segment extended.
  TRF_BH_MMF(1, 3.0 * A, F, s, A, l, p);
  EXPECT_NEAR(F, (2.0 + (3.0 - 1.5) / 0.35) * l, 1e-12);
  // The mirror lookup.
  TRF_BH_FLUX(1, 3.0 * l, phi, s, A, l, p);
  EXPECT_EQ(s, 1);
  EXPECT_NEAR(phi, (1.5 + 1.0 * 0.35) * A, 1e-15);
  TRF_BH_FLUX(1, -0.5 * l, phi, s, A, l, p);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(phi, -0.5 * A, 1e-15);
  // A full ten-point table is extended the same way.
  for (int k = 1; k <= 10; ++k) {
    g_xfmr.UmecBhH(k, 1) = k;
    g_xfmr.UmecBhB(k, 1) = 1.0 + 0.1 * (k - 1) - 0.001 * (k - 1) * (k - 1);
  }
  const f64 B9 = g_xfmr.UmecBhB(9, 1), B10 = g_xfmr.UmecBhB(10, 1);
  TRF_BH_MMF(1, 5.0 * A, F, s, A, l, p);
  EXPECT_NEAR(F, ((5.0 - B9) / (B10 - B9) + 9.0) * l, 1e-9);
  // Linear core: p = A mu / l.
  g_xfmr.UmecSaturation(1) = 0;
  TRF_BH_MMF(1, 2.0 * A, F, s, A, l, p);
  EXPECT_EQ(s, 0);
  EXPECT_DOUBLE_EQ(p, A * g_xfmr.UmecMu(1) / l);
  EXPECT_DOUBLE_EQ(F, 2.0 * A / p);
}

TEST_F(Step, CompensationIsTheSaturatedMinusTheUnsaturatedPrediction) {
  load(kUmec);
  NodeGroup& nd = g_nodes;
  XfmrGroup& x = g_xfmr;
  const f64 DELT = g_run.DELT;
  // The unsaturated companion is the magnetic circuit's at the set-up.
  const f64 N[3] = {0, 100.0, 10.0};
  const f64 mu = x.UmecMu(1);
  {
    const f64 P[6] = {0, mu * 0.01 / 1.0, mu * 0.01 / 1.0, 1e-6, 2e-6, mu * 0.02 / 0.5};
    f64 G[3][3];
    gamma_of_circuit(P, N, G);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_NEAR(nd.TrfHistVMat(i, j, 1), 0.5 * DELT * G[i][j], 1e-9 * 0.5 * DELT * G[1][1]);
  }
  // Limb 1 starts at B = 1.5: the step drives it onto the second segment.
  x.UmecBranchFlux(1, 1) = 0.015;
  x.UmecBranchFlux(2, 1) = 0.0012;
  x.UmecWindingVoltPrev(1, 1) = 4.0;
  x.UmecWindingVoltPrev(2, 1) = 0.3;
  nd.NodeVoltage(1, 1) = 6.0;
  nd.NodeVoltage(2, 1) = 0.5;
  nd.TrfWindingCur(1, 1) = 2.0;
  nd.TrfWindingCur(2, 1) = -15.0;
  x.UmecRebuild(1) = 1;
  x.TrfRampFactor(1) = 1.0;
  g_taps.ChatterPending(1) = kFalse;
  DSMDYN(1);
  EXPECT_TRUE(is_true(g_taps.ChatterPending(1)));
  EXPECT_EQ(x.UmecSegment(1, 1), 1);
  // The state kept: the start value of the interpolation is the voltage
  // the step replaced.
  EXPECT_EQ(x.UmecWindingVoltStart(1, 1), 4.0);
  EXPECT_EQ(x.UmecWindingVoltPrev(1, 1), 6.0);
  EXPECT_EQ(x.UmecBranchFluxPrev(1, 1), 0.015);
  const f64 phi1 = x.UmecBranchFlux(1, 1), phi2 = x.UmecBranchFlux(2, 1);
  EXPECT_NEAR(phi1, 0.015 + DELT / (2 * 100.0) * 1000.0 * (6.0 + 4.0), 1e-15);

  // The present secant permeances, looked up on the fluxes the step kept.
  f64 P[6] = {0, 0, 0, 1e-6, 2e-6, 0};
  f64 F = 0;
  int32 s = 0;
  TRF_BH_MMF(1, phi1, F, s, 0.01, 1.0, P[1]);
  TRF_BH_MMF(1, phi2, F, s, 0.01, 1.0, P[2]);
  TRF_BH_MMF(1, x.UmecBranchFlux(5, 1), F, s, 0.02, 0.5, P[5]);
  f64 Gs[3][3];
  gamma_of_circuit(P, N, Gs);
  const f64 v[3] = {0, 6.0, 0.5};
  const f64 lambda[3] = {0, 0.001 * N[1] * phi1, 0.001 * N[2] * phi2};
  for (int w = 1; w <= 2; ++w) {
    f64 sat = 0.0, lin = 0.0;
    for (int k = 1; k <= 2; ++k) {
      const f64 W = nd.TrfHistVMat(w, k, 1);
      const f64 Gsat = 0.5 * DELT * Gs[w][k];
      sat += 2.0 * Gsat * v[k] + Gs[w][k] * lambda[k];
      lin += 2.0 * W * v[k] + (2.0 * W / DELT) * lambda[k];
    }
    EXPECT_NEAR(x.UmecCompCur(w, 1), sat - lin, 1e-9 * std::fabs(sat - lin) + 1e-12) << w;
  }
  EXPECT_NE(x.UmecCompCur(1, 1), 0.0);
  // The injection carries history and compensation current together.
  EXPECT_NEAR(nd.NodeHistCur(1, 1), nd.TrfHistCur(1, 1) + x.UmecCompCur(1, 1), 1e-12);

  // Staying saturated raises no chatter flag; a ramp factor of 0 forms the
  // compensation and multiplies it by 0.
  g_taps.ChatterPending(1) = kFalse;
  x.TrfRampFactor(1) = 0.0;
  const f64 comp = x.UmecCompCur(1, 1);
  DSMDYN(1);
  EXPECT_FALSE(is_true(g_taps.ChatterPending(1)));
  EXPECT_EQ(x.UmecCompCur(1, 1), 0.0);
  EXPECT_EQ(x.UmecCompCurPrev(1, 1), comp);
  // Saturation off: every segment 0, no compensation.
  x.UmecSaturation(1) = 0;
  x.TrfRampFactor(1) = 1.0;
  DSMDYN(1);
  EXPECT_TRUE(is_true(g_taps.ChatterPending(1)));  // the limb left its segment
  EXPECT_EQ(x.UmecSegment(1, 1), 0);
  EXPECT_EQ(x.UmecCompCur(1, 1), 0.0);
}

}  // namespace
}  // namespace korva::xfmrtest
