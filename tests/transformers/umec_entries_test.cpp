// The UMEC set-up entries (hand-over values, in-place curve scaling, the
// open-circuit inductance against the coupled form) and the transformer
// utilities (ramps, branch-flux copy, 23-row matrix product).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "network/net_state.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

constexpr f64 kW = 314.1592653589793;

// A UMEC transformer of core type ct with nw windings (node k to ground).
std::string umec_page(int nw, int ct, int nb) {
  std::string p = "TRANSFORMERS:\n " + std::to_string(nw) + " 1 0\n";
  for (int k = 1; k <= nw; ++k) p += " " + std::to_string(k) + " 0 10 1e-6\n";
  p += " 1 1 1 1 1 1 0\n 1e-3 1\n 0 0 1 1 2 1.5 4 1.8 8 2 0 0 0 0 0 0 0 0 0 0\n 0 " + std::to_string(nb) + " " +
       std::to_string(ct) + "\n";
  return p;
}

void raw_curve(const std::vector<f64>& H, const std::vector<f64>& B) {
  for (std::size_t k = 0; k < kBhPoints; ++k) {
    g_umecin.UmecInBhH[k] = k < H.size() ? H[k] : 0.0;
    g_umecin.UmecInBhB[k] = k < B.size() ? B[k] : 0.0;
  }
}

class UmecEntries : public XfmrCase {
 protected:
  // Reads a case afresh (after an earlier one, or after a run that ended).
  void reload(const std::string& page, const std::string& map = map_text()) {
    TearDown();
    SetUp();
    load(page, map);
  }
};

// The reference data: S = 100, f = 50, X = 0.1, V1 = 100, V2 = 10, Im = 1,
// Ay = Ly = 1.
TEST_F(UmecEntries, TwoWindingReference) {
  load(umec_page(2, 3, 5));
  raw_curve({0, 1, 2, 4}, {0, 0.5, 0.8, 1.0});
  UMEC_TF_2WDG(1, 100, 50, 0.1, 100, 10, 1, 1, 1);
  const UmecHandOver& in = g_umecin;
  EXPECT_EQ(in.UmecInYokeLength, 2.0);
  EXPECT_EQ(in.UmecInYokeArea, 1.0);
  EXPECT_DOUBLE_EQ(in.UmecInMu, 4.0 / (0.01 * 100 * kW * 1));
  EXPECT_EQ(in.UmecInLimbArea, 1.0);
  EXPECT_EQ(in.UmecInLimbLength, 1.0);
  EXPECT_EQ(in.UmecInOuterArea, 0.0);
  EXPECT_EQ(in.UmecInAirPerm, 0.0);
  const f64 w = 0.1 / (2 * kW * 100);
  EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(1, 2), w);
  EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(2, 2), w);
  EXPECT_EQ(g_xfmr.UmecTurns(1, 1), 100.0);
  EXPECT_EQ(g_xfmr.UmecTurns(2, 1), 10.0);
  // Both axes scaled in place: H by 10 sqrt(2) V1 I1 / (Ly' + 2), B by
  // 1000 sqrt(2) / w.
  const f64 cH = 10 * std::sqrt(2.0) * 100 * 1 / 4.0, cB = 1000 * std::sqrt(2.0) / kW;
  EXPECT_DOUBLE_EQ(in.UmecInBhH[2], 2 * cH);
  EXPECT_DOUBLE_EQ(in.UmecInBhB[3], 1.0 * cB);
  EXPECT_EQ(in.UmecInBhH[5], 0.0);
  // A second call scales the scaled values again.
  UMEC_TF_2WDG(1, 100, 50, 0.1, 100, 10, 1, 1, 1);
  EXPECT_DOUBLE_EQ(in.UmecInBhH[2], 2 * cH * cH);
}

// With the secondary open the linear core's primary inductance is the
// coupled form's V1 / (w Im' I1) (the leakage permeance adds its share, a
// few parts in 1e4 here): the same magnetising current, peak sqrt(2) Im' I1
// at rated voltage.
TEST_F(UmecEntries, OpenCircuitInductanceMatchesTheCoupledForm) {
  const struct {
    f64 S, V1, V2, Im, X;
  } rows[] = {{1, 10, 1, 1, 0.1}, {100, 230, 33, 0.5, 0.12}, {5, 33, 11, 2, 0.08}};
  for (const auto& r : rows) {
    reload(umec_page(2, 3, 5));
    raw_curve({}, {});
    UMEC_TF_2WDG(1, r.S, 50, r.X, r.V1, r.V2, r.Im, 1, 1);
    // TrfLMat holds DELT/2 times the inverse inductance matrix.
    const f64 h = 0.5 * g_run.DELT;
    const f64 g11 = g_nodes.TrfLMat(1, 1, 1) / h, g12 = g_nodes.TrfLMat(1, 2, 1) / h,
              g22 = g_nodes.TrfLMat(2, 2, 1) / h;
    const f64 Loc = 1.0 / (g11 - g12 * g12 / g22);
    const f64 I1 = r.S / r.V1, Lm = r.V1 / (kW * 0.01 * r.Im * I1);
    EXPECT_NEAR(Loc, Lm, 1e-3 * Lm) << r.S;
    const f64 peak = std::sqrt(2.0) * r.V1 / (kW * Loc);
    EXPECT_NEAR(peak, std::sqrt(2.0) * 0.01 * r.Im * I1, 1e-3 * peak);
  }
}

// The other single-phase members: their yoke lengths and leakages.
TEST_F(UmecEntries, ThreeAndFourWindingMembers) {
  load(umec_page(3, 4, 7));
  raw_curve({}, {});
  UMEC_TF_3WDG(1, 100, 50, 0.1, 100, 10, 1, 1, 1, 1);
  EXPECT_EQ(g_umecin.UmecInYokeLength, 1.0);
  EXPECT_DOUBLE_EQ(g_umecin.UmecInMu, 3.0 / (0.01 * 100 * kW * 1));
  for (int32 k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(k, 2), 0.1 / (2 * kW * 100));
  EXPECT_EQ(g_stor.UmecWindingData(3, 1), 1.0);
  // Star legs of the pair leakages; all raw points zero stay zero.
  UMEC_TF_3WDG_2(1, 100, 50, 0.1, 0.2, 0.15, 100, 10, 1, 1, 1, 1);
  EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(1, 2), (0.1 + 0.2 - 0.15) * 0.5 / (100 * kW));
  EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(2, 2), (0.1 - 0.2 + 0.15) * 0.5 / (100 * kW));
  EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(3, 2), (0.2 - 0.1 + 0.15) * 0.5 / (100 * kW));
  for (std::size_t k = 0; k < kBhPoints; ++k) {
    EXPECT_EQ(g_umecin.UmecInBhH[k], 0.0);
    EXPECT_EQ(g_umecin.UmecInBhB[k], 0.0);
  }
  reload(umec_page(4, 5, 9), map_text(6, 4, 4));
  raw_curve({}, {});
  UMEC_TF_4WDG(1, 100, 50, 0.1, 100, 10, 5, 1, 1, 2, 0.5);
  EXPECT_EQ(g_umecin.UmecInYokeLength, 1.0);
  EXPECT_DOUBLE_EQ(g_umecin.UmecInMu, (1.0 / 2 + 2) / (0.01 * 100 * kW * 1));
  EXPECT_EQ(g_stor.UmecWindingData(4, 1), 1.0);
}

TEST_F(UmecEntries, ThreePhaseCore) {
  load(umec_page(6, 2, 19), map_text(6, 6, 4));
  // Point 1: H = 0, B > 0 gives cB / p; point 2: H, B > 0 the scaled form;
  // point 3 B = 0: 0.
  raw_curve({0, 2, 3}, {0.5, 1.0, 0});
  UMEC_TF_3P2W(1, 2, 90, 50, 0.1, 100, 10, 1, 1, 1, 2, 0.5);
  const UmecHandOver& in = g_umecin;
  EXPECT_EQ(in.UmecInOuterArea, 2.0);
  EXPECT_EQ(in.UmecInOuterLength, 1.0);
  EXPECT_EQ(in.UmecInYokeLength, 2.0);
  const f64 p = 2 + 0.5 * 2 / 1, I1 = 0.333333333333333 * 90 / 100, cB = 1000 * std::sqrt(2.0) / kW;
  EXPECT_DOUBLE_EQ(in.UmecInMu, p / (100 * kW * I1 * 0.01));
  EXPECT_DOUBLE_EQ(in.UmecInBhH[0], cB / p);
  EXPECT_NEAR(in.UmecInBhH[1], 10 * std::sqrt(2.0) * 2 * 100 * I1 / p, 1e-12 * in.UmecInBhH[1]);
  EXPECT_DOUBLE_EQ(in.UmecInBhB[1], cB);
  EXPECT_EQ(in.UmecInBhH[2], 0.0);
  const f64 lp = 0.1 * (100 / I1) / (2 * kW * 100 * 100);
  EXPECT_DOUBLE_EQ(in.UmecInAirPerm, lp);
  for (int32 k = 1; k <= 6; ++k) {
    EXPECT_EQ(g_stor.UmecWindingData(k, 1), k % 2 == 1 ? 100.0 : 10.0);
    EXPECT_DOUBLE_EQ(g_stor.UmecWindingData(k, 2), lp);
  }
  // Any other selector: unit outer limb, q = 1.
  raw_curve({}, {});
  UMEC_TF_3P2W(1, 0, 90, 50, 0.1, 100, 10, 1, 1, 1, 2, 0.5);
  EXPECT_EQ(in.UmecInOuterArea, 1.0);
  EXPECT_EQ(in.UmecInOuterLength, 1.0);
  EXPECT_DOUBLE_EQ(in.UmecInMu, 4.0 / (100 * kW * I1 * 0.01));
}

// Failures: every member but UMEC_TF_3WDG reports every failing check, then
// ends the run; UMEC_TF_3WDG warns of the first and ends at once. A value
// equal to 1e-32 passes.
TEST_F(UmecEntries, RefusedData) {
  struct Row {
    std::function<void()> call;
    std::string name;
    std::vector<std::string> errors, absent;
  };
  const std::vector<Row> rows = {
      {[] { UMEC_TF_2WDG(1, 0, 50, 0.1, 0, 10, 1, 1, 0); }, "UMEC_TF_2WDG",
       {"***ERROR** Unrealistic Transformer MVA Rating.", "***ERROR** Unrealistic Transformer Voltage Rating.",
        "***ERROR** Unrealistic Ratio of Area or Length."}, {}},
      {[] { UMEC_TF_2WDG(3, 1, 50, 0.1, 10, 10, 1, 1, 1); }, "UMEC_TF_2WDG",
       {"***ERROR** Transformer number not declared in the map file"}, {}},
      {[] { UMEC_TF_3WDG(1, 0, 50, 0.1, 0, 10, 1, 1, 0, 0); }, "UMEC_TF_3WDG",
       {"***WARN*** Winding count differs from the map file's transformer"},
       {"Unrealistic Transformer MVA Rating."}},
      {[] { UMEC_TF_3WDG_2(1, 1, 50, 0.1, 0.1, 0.1, 10, 10, 10, 1, 1e-33, 1); }, "UMEC_TF_3WDG",
       {"***ERROR** Winding count differs from the map file's transformer",
        "***ERROR** Unrealistic Ratio of Area or Length."}, {}},
      {[] { UMEC_TF_3P2W(1, 2, 1, 50, 0.1, 10, 10, 1, 1, 1, 0, 1); }, "UMEC_TF_3P2W",
       {"***ERROR** Unrealistic Ratio of Area or Length."}, {}},
      // A frequency or magnetising current of 0 would divide by zero.
      {[] { UMEC_TF_2WDG(1, 1, 0, 0.1, 10, 1, 0, 1, 1); }, "UMEC_TF_2WDG",
       {"***ERROR** Unrealistic Transformer Frequency.", "***ERROR** Unrealistic Transformer Magnetising Current."},
       {}},
      {[] { UMEC_TF_3P2W(1, 2, 1, 50, 0.1, 10, 10, -1, 1, 1, 1, 1); }, "UMEC_TF_3P2W",
       {"***ERROR** Unrealistic Transformer Magnetising Current."}, {"Unrealistic Ratio"}},
  };
  for (const Row& r : rows) {
    reload(umec_page(2, 3, 5));
    ConsoleCapture cap;
    EXPECT_TRUE(aborts(r.call)) << r.name;
    for (const std::string& e : r.errors) EXPECT_TRUE(cap.has(e)) << e << "\n" << cap.text();
    for (const std::string& e : r.absent) EXPECT_FALSE(cap.has(e)) << e << "\n" << cap.text();
    EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by " + r.name)) << cap.text();
  }
  reload(umec_page(2, 3, 5));
  raw_curve({}, {});
  UMEC_TF_2WDG(1, 1e-32, 50, 0.1, 1e-32, 1e-32, 1, 1e-32, 1e-32);
  EXPECT_EQ(g_umecin.UmecInYokeLength, 2e-32);
}

// ------------------------------------------------------------ utilities ---

class Utilities : public XfmrCase {
 protected:
  void SetUp() override {
    XfmrCase::SetUp();
    load(umec_page(2, 3, 5));
  }
  static void step(int n, bool first = false) {
    g_run.ReadDataPass = first;
    g_run.TIME = n * 1e-3;
    g_ptrs.NEXC = 0;
    g_ptrs.NRTCF = 1;
    g_ptrs.NSTORF = 1;
    g_ptrs.NSTORI = 1;
  }
  static f64 factor() { return g_xfmr.TrfRampFactor(1); }
  static int32 rebuild() { return g_xfmr.UmecRebuild(1); }
};

// Up from t0 = 10 ms at 50 Hz (time steps of 1 ms here): 0 at t0, 0.5 at
// t0 + 5 ms, 1 from t0 + 10 ms; down again from 30 ms.
TEST_F(Utilities, RampStorUpAndDown) {
  step(0, true);
  TRF_RAMP_STOR(0, 1, 50.0);
  EXPECT_EQ(g_ptrs.NEXC, 5);
  EXPECT_EQ(factor(), 0.0);
  EXPECT_EQ(rebuild(), 0);
  EXPECT_EQ(g_nodes.STOR(4), 100.0);
  EXPECT_EQ(g_nodes.STOR(5), 0.01);
  for (int n = 1; n <= 40; ++n) {
    step(n);
    const int32 state = n >= 10 && n < 30 ? 1 : 0;
    TRF_RAMP_STOR(state, 1, 0.0);
    EXPECT_EQ(g_ptrs.NEXC, 5);
    f64 expect;
    if (n < 10)
      expect = 0.0;
    else if (n < 30)
      expect = n >= 20 ? 1.0 : (n - 10) * 1e-3 * 100.0;
    else
      expect = n >= 40 ? 0.0 : 1.0 - (n - 30) * 1e-3 * 100.0;
    EXPECT_NEAR(factor(), expect, 1e-12) << n;
    EXPECT_EQ(rebuild(), factor() >= 1e-10 ? 1 : 0) << n;
  }
  EXPECT_EQ(g_nodes.STOR(1), 0.0);
  EXPECT_EQ(g_nodes.STOR(2), 0.030);
}

// State 1 from the first step: TRF_RAMP_STOR is at 1 at once (its duration
// slot is 0 then), TRF_RAMP ramps over the first half cycle. A frequency
// below 0.01: 50 Hz with a console line, 60 Hz with a warning.
TEST_F(Utilities, FirstStepAndFrequencyFallbacks) {
  ConsoleCapture cap;
  step(0, true);
  TRF_RAMP_STOR(1, 1, 0.0);
  EXPECT_EQ(factor(), 1.0);
  EXPECT_TRUE(cap.has("Warning: Trafo ")) << cap.text();
  EXPECT_TRUE(cap.has(" frequency is 0 or negative")) << cap.text();
  step(0, true);
  TRF_RAMP_FREQ(0.0);
  EXPECT_EQ(g_stor.RTCF(1), 120.0);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(2), 0.5 / 60);
  EXPECT_EQ(g_ptrs.NRTCF, 3);
  EXPECT_TRUE(cap.has("***WARN*** Frequency is 0 or negative, assuming 60Hz")) << cap.text();
  const std::string before = cap.text();
  step(0, true);
  TRF_RAMP_FREQ(60.0);
  EXPECT_EQ(g_stor.RTCF(1), 120.0);
  EXPECT_DOUBLE_EQ(g_stor.RTCF(2), 0.5 / 60);
  EXPECT_EQ(cap.text(), before);
  for (int n = 0; n <= 10; ++n) {
    step(n, n == 0);
    TRF_RAMP(1, 1);
    EXPECT_EQ(g_ptrs.NRTCF, 3);
    EXPECT_EQ(g_ptrs.NSTORI, 2);
    EXPECT_EQ(g_ptrs.NSTORF, 3);
    EXPECT_NEAR(factor(), n >= 9 ? 1.0 : n * 1e-3 * 120.0, 1e-12) << n;
  }
}

// The branch fluxes of a five-branch core: five slots written, 19 taken; a
// core of more than 19 branches writes the first 19 only.
TEST_F(Utilities, FluxOutAndMatvec) {
  for (int32 k = 1; k <= 23; ++k) g_xfmr.UmecBranchFlux(k, 1) = 10.0 + k;
  for (int32 k = 1; k <= 30; ++k) g_nodes.STOR(k) = -1.0;
  g_ptrs.NEXC = 2;
  TRF_FLUX_OUT(1);
  EXPECT_EQ(g_ptrs.NEXC, 21);
  for (int32 k = 3; k <= 7; ++k) EXPECT_EQ(g_nodes.STOR(k), 10.0 + k - 2);
  EXPECT_EQ(g_nodes.STOR(8), -1.0);
  g_xfmr.UmecBranchCount(1) = 23;
  g_ptrs.NEXC = 0;
  TRF_FLUX_OUT(1);
  EXPECT_EQ(g_nodes.STOR(19), 29.0);
  EXPECT_EQ(g_nodes.STOR(20), -1.0);
  g_xfmr.UmecBranchCount(1) = 0;
  g_ptrs.NEXC = 0;
  TRF_FLUX_OUT(1);
  EXPECT_EQ(g_ptrs.NEXC, 19);
  EXPECT_EQ(g_nodes.STOR(1), 11.0);
  // n = 2, m = 3 of a 23-row array: A(i, j) = 10 i + j.
  std::vector<f64> A(23 * 3, 1e9);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) A[static_cast<std::size_t>((j - 1) * 23 + (i - 1))] = 10 * i + j;
  const f64 x[3] = {1, 2, 3};
  f64 y[3] = {7, 7, 7};
  TRF_MATVEC23(2, 3, A.data(), x, y);
  EXPECT_EQ(y[0], 11 + 24 + 39);
  EXPECT_EQ(y[1], 21 + 44 + 69);
  EXPECT_EQ(y[2], 7.0);
  TRF_MATVEC23(2, 0, A.data(), x, y);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
  y[0] = 5;
  TRF_MATVEC23(0, 3, A.data(), x, y);
  EXPECT_EQ(y[0], 5.0);
}

TEST_F(Utilities, UndeclaredTransformerIsRefused) {
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { TRF_FLUX_OUT(2); }));
  EXPECT_TRUE(cap.has("Abnormal termination of KORVA by TRF_FLUX_OUT")) << cap.text();
}

}  // namespace
}  // namespace korva::xfmrtest
