// Tap changers: the tapped matrices, the zero-crossing gate, the clamps and
// refusals, GM after a rebuild in the first step and later, and the
// auto-transformer tap laws.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "network/net_state.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

using Taps = XfmrCase;

// Inverse of a symmetric 2 x 2 matrix.
void inv2(f64 a, f64 b, f64 d, f64& ia, f64& ib, f64& id) {
  const f64 det = a * d - b * b;
  ia = d / det;
  ib = -b / det;
  id = a / det;
}

// One step of the case's module code: the storage pointers start afresh.
void step(bool first, f64 cur, f64 tap, int32 trf = 1, int32 wt = 1, int32 ss = 1) {
  g_run.ReadDataPass = first;
  g_ptrs.NEXC = 0;
  g_nodes.TrfWindingCur(wt, trf) = cur;
  TRTAP5(trf, wt, ss, tap);
}

const char* kTwoWinding = "TRANSFORMERS:\n 2 0 0\n 1 0 0.5 0.1\n 2 0 0.0 0.04 0.2 0.05\n";

TEST_F(Taps, FirstStepTapIsAppliedAtOnce) {
  load(kTwoWinding);
  g_netctl.HarmCount = 0;
  const f64 DELT = g_run.DELT;
  const f64 L11 = 2 * 0.1 / DELT, L12 = 2 * 0.04 / DELT, L22 = 2 * 0.05 / DELT;
  step(true, 0.0, 1.05);
  f64 a = 0, b = 0, d = 0;
  inv2(1.1025 * L11 + 0.5, 1.05 * L12, L22 + 0.2, a, b, d);
  const NodeGroup& nd = g_nodes;
  EXPECT_NEAR(nd.TrfHistVMat(1, 1, 1), a, 1e-12 * a);
  EXPECT_NEAR(nd.TrfHistVMat(1, 2, 1), b, 1e-12 * std::fabs(b));
  EXPECT_NEAR(nd.TrfHistVMat(2, 2, 1), d, 1e-12 * d);
  EXPECT_NEAR(nd.TrfHistIMat(1, 1, 1), 1 - 2 * a * 0.5, 1e-12);
  EXPECT_NEAR(nd.TrfHistIMat(1, 2, 1), -2 * b * 0.2, 1e-12);
  // The untapped matrices stay for the next rebuild.
  EXPECT_NEAR(nd.TrfLMat(1, 1, 1), L11, 1e-9);
  EXPECT_EQ(nd.STOR(1), 1.05);
  EXPECT_EQ(g_ptrs.NEXC, 5);
  ASSERT_EQ(g_netctl.HarmCount, 1);
  const HarmonicRow& row = HarmonicTables[0];
  EXPECT_EQ(row.HarmKind, 8);
  EXPECT_EQ(row.HarmIndex[0], 1);
  EXPECT_EQ(row.HarmIndex[1], 1);
  EXPECT_EQ(row.HarmSubsystem, 1);
  EXPECT_EQ(row.HarmValue[0], 1.05);
}

TEST_F(Taps, NewTapWaitsForTheMonitoredCurrentToChangeSign) {
  load(kTwoWinding);
  g_netctl.HarmCount = 0;
  NodeGroup& nd = g_nodes;
  step(true, 1.0, 1.0);
  const f64 w0 = nd.TrfHistVMat(1, 1, 1);
  nd.MXINV(1) = 99;
  step(false, 2.0, 1.1);  // same sign: held
  EXPECT_EQ(nd.TrfHistVMat(1, 1, 1), w0);
  EXPECT_EQ(nd.MXINV(1), 99);
  step(false, 0.5, 1.1 + 1e-11);  // same sign again
  EXPECT_EQ(nd.TrfHistVMat(1, 1, 1), w0);
  step(false, -0.5, 1.1);  // the sign changed: applied
  const f64 w1 = nd.TrfHistVMat(1, 1, 1);
  EXPECT_NE(w1, w0);
  EXPECT_EQ(nd.MXINV(1), 1);
  EXPECT_EQ(nd.STOR(1), 1.1);
  nd.MXINV(1) = 99;
  step(false, 0.7, 1.1);  // once only
  step(false, -0.7, 1.1 + 1e-11);  // a change below 1e-10 never acts
  EXPECT_EQ(nd.TrfHistVMat(1, 1, 1), w1);
  EXPECT_EQ(nd.MXINV(1), 99);
  // Back to tap 1: the untapped admittance again, not an accumulated one.
  step(false, 0.7, 1.0);
  EXPECT_NEAR(nd.TrfHistVMat(1, 1, 1), w0, 1e-15);
}

TEST_F(Taps, ClampsAndRefusals) {
  load(kTwoWinding + std::string(" 1 0 1\n 8 0\n"));
  g_netctl.HarmCount = 0;
  step(true, 0.0, 500.0);
  step(true, 0.0, 0.0);
  ASSERT_EQ(g_netctl.HarmCount, 2);
  EXPECT_EQ(HarmonicTables[0].HarmValue[0], 100.0);
  EXPECT_EQ(HarmonicTables[1].HarmValue[0], 0.01);
  struct Row {
    int32 trf, wt, ss;
    const char* first;
    const char* second;
  } rows[] = {{2, 1, 1, " ERROR IN TRTAP5!", " INVALID TRANSFORMER # OR SUBSYSTEM"},
              {3, 1, 1, " ERROR IN TRTAP5!", " INVALID TRANSFORMER # OR SUBSYSTEM"},
              {1, 3, 1, " ERROR IN TRTAP5", " INVALID WINDING NUMBER"},
              {1, 0, 1, " ERROR IN TRTAP5", " INVALID WINDING NUMBER"}};
  for (const Row& r : rows) {
    const f64 w = g_nodes.TrfHistVMat(1, 1, 1);
    {
      ConsoleCapture cap;
      g_run.ReadDataPass = true;
      g_ptrs.NEXC = 10;
      TRTAP5(r.trf, r.wt, r.ss, 1.2);
      EXPECT_TRUE(has_line(cap.text(), r.first)) << cap.text();
      EXPECT_TRUE(has_line(cap.text(), r.second)) << cap.text();
      EXPECT_EQ(g_ptrs.NEXC, 15);
    }
    ConsoleCapture later;
    g_run.ReadDataPass = false;
    TRTAP5(r.trf, r.wt, r.ss, 1.2);
    EXPECT_EQ(later.text(), "");
    EXPECT_EQ(g_ptrs.NEXC, 20);
    EXPECT_EQ(g_nodes.TrfHistVMat(1, 1, 1), w);
  }
  EXPECT_EQ(g_netctl.HarmCount, 2);
}

// An ideal unit with copper losses, set up by its entry on a declaration of
// the admittance form with resistances: the tapped admittance Y0t keeps the
// resistances in series, W = Y0t (I + R Y0t)^-1. The same unit on a
// declaration without resistances (where the tap would drop them) ends the
// run at its set-up.
TEST_F(Taps, LossyIdealUnitKeepsItsResistancesThroughATap) {
  load("TRANSFORMERS:\n -2 -1 1\n 1 2\n 3 0\n");
  g_netctl.HarmCount = 0;
  // 100 MVA, 50 Hz, 0.1 pu, 20 % copper loss, 100 kV / 10 kV: Zb1 = 100
  // ohm, Gamma11 = w / (X Zb1), ratio a = 10; R = half the loss each side.
  TF_2WDG(1, 1, 100, 50, 0.1, 0.2, 100, 10, 1);
  const f64 DELT = g_run.DELT, t = 1.1, a = 10.0;
  const f64 g11 = 0.5 * DELT * 2 * 3.141592653589793 * 50 / (0.1 * 100.0);
  const f64 R1 = 0.5 * 0.2 * 100.0, R2 = 0.5 * 0.2 * 1.0;
  step(true, 0.0, t);
  const f64 y11 = g11 / (t * t), y12 = -a * g11 / t, y22 = a * a * g11;
  // M = I + R Y0t, then W = Y0t M^-1.
  const f64 m11 = 1 + R1 * y11, m12 = R1 * y12, m21 = R2 * y12, m22 = 1 + R2 * y22, det = m11 * m22 - m12 * m21;
  const f64 i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
  const f64 W[2][2] = {{y11 * i11 + y12 * i21, y11 * i12 + y12 * i22}, {y12 * i11 + y22 * i21, y12 * i12 + y22 * i22}};
  const f64 R[2] = {R1, R2};
  const NodeGroup& nd = g_nodes;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      const f64 w = W[i - 1][j - 1];
      EXPECT_NEAR(nd.TrfHistVMat(i, j, 1), w, 1e-12 * std::fabs(w)) << i << j;
      EXPECT_NEAR(nd.TrfHistIMat(i, j, 1), (i == j ? 1.0 : 0.0) - 2 * w * R[j - 1], 1e-12) << i << j;
    }
  // The resistances matter here: without them W would be Y0t.
  EXPECT_GT(std::fabs(W[0][0] - y11), 1e-3 * y11);

  SetUp();
  load("TRANSFORMERS:\n -2 0 1\n 1 2\n 3 0\n");
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { TF_2WDG(1, 1, 100, 50, 0.1, 0.2, 100, 10, 1); }));
  EXPECT_TRUE(cap.has("but TF_2WDG sets it up in the admittance form with resistances")) << cap.text();
}

// The nodal admittance of the transformer, Y = C' W C, C the winding
// incidence: winding 1 from node 1 to node 2, winding 2 from node 3 to
// ground.
void nodal(f64 w11, f64 w12, f64 w22, f64 (&Y)[4][4]) {
  const f64 y[4][4] = {{0, 0, 0, 0}, {0, w11, -w11, w12}, {0, -w11, w11, -w12}, {0, w12, -w12, w22}};
  std::memcpy(Y, y, sizeof(Y));
}

TEST_F(Taps, GmAfterARebuildIsTheTappedStamp) {
  load("TRANSFORMERS:\n 2 0 0\n 1 2 0.5 0.1\n 3 0 0.0 0.04 0.2 0.05\n");
  NodeGroup& nd = g_nodes;
  GmView& g = gm(1);
  RtArray<f64>& gd = g_switch.GmDiagonal;
  g_netctl.HarmCount = 0;
  // First step: branch form, GM(i, j) = -Y(i, j), GM(i, i) = the row sum.
  step(true, 0.0, 1.2);
  f64 Y[4][4];
  nodal(nd.TrfHistVMat(1, 1, 1), nd.TrfHistVMat(1, 2, 1), nd.TrfHistVMat(2, 2, 1), Y);
  for (int i = 1; i <= 3; ++i) {
    f64 sum = 0.0;
    for (int j = 1; j <= 3; ++j) {
      sum += Y[i][j];
      if (j != i) {
        EXPECT_NEAR(g(i, j), -Y[i][j], 1e-15) << i << j;
      }
    }
    EXPECT_NEAR(g(i, i), sum, 1e-15) << i;
  }
  // The run loop's conversion to nodal form.
  for (int i = 1; i <= 6; ++i) {
    gd(i, 1) = g(i, i);
    f64 s = 0.0;
    for (int j = 1; j <= 6; ++j) s += g(j, i);
    g(i, i) = s;
  }
  // A later step: nodal form, the ground part followed in GmDiagonal.
  nd.MXINV(1) = 99;
  step(false, 1.0, 1.2);
  step(false, -1.0, 0.9);
  EXPECT_EQ(nd.MXINV(1), 1);
  f64 a = 0, b = 0, d = 0;
  const f64 DELT = g_run.DELT;
  inv2(0.81 * 2 * 0.1 / DELT + 0.5, 0.9 * 2 * 0.04 / DELT, 2 * 0.05 / DELT + 0.2, a, b, d);
  EXPECT_NEAR(nd.TrfHistVMat(1, 2, 1), b, 1e-12 * std::fabs(b));
  nodal(a, b, d, Y);
  for (int i = 1; i <= 3; ++i) {
    f64 sum = 0.0;
    for (int j = 1; j <= 3; ++j) {
      sum += Y[i][j];
      EXPECT_NEAR(g(i, j), i == j ? Y[i][j] : -Y[i][j], 1e-13) << i << j;
    }
    EXPECT_NEAR(gd(i, 1), sum, 1e-13) << i;
  }
}

// Takes the memory of a run-time array over and leaves the array a view of
// it: the end of the run then only forgets the view, and the contents stay
// readable after it.
template <typename T>
void keep_after_the_run(RtArray<T>& a, RtArray<T>& keeper) {
  keeper = std::move(a);
  a.set_view_of(keeper);
}

TEST_F(Taps, SingularTappedMatrixEndsTheRunAndChangesNothing) {
  // DELT = 2^-10: Y0 = (DELT/2) 2048 = 1 S, R = -4 ohm. Tap 2 makes
  // I + R Y0 / 4 exactly singular.
  load("TRANSFORMERS:\n -1 -1 0\n 1 0 -4 2048\n", map_text(6, 3, 4, "0.0009765625"));
  g_netctl.HarmCount = 0;
  ASSERT_FALSE(g_params.USE_SUBSYSDIM);
  const std::vector<f64> gm_before(g_ssmat.GM.data(), g_ssmat.GM.data() + g_ssmat.GM.size());
  const std::vector<f64> hv_before(g_nodes.TrfHistVMat.data(), g_nodes.TrfHistVMat.data() + g_nodes.TrfHistVMat.size());
  RtArray<f64> gm_kept, hv_kept;
  keep_after_the_run(g_ssmat.GM, gm_kept);
  keep_after_the_run(g_nodes.TrfHistVMat, hv_kept);
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { step(true, 0.0, 2.0); }));
  EXPECT_TRUE(has_line(cap.text(), "      CHECK MUTUAL DATA IN SS    1 .")) << cap.text();
  // The run released its arrays; what they held at its end is what they held
  // before the refused rebuild.
  EXPECT_FALSE(g_ssmat.GM.allocated());
  EXPECT_FALSE(g_nodes.TrfHistVMat.allocated());
  ASSERT_EQ(gm_kept.size(), gm_before.size());
  ASSERT_EQ(hv_kept.size(), hv_before.size());
  EXPECT_EQ(std::memcmp(gm_kept.data(), gm_before.data(), gm_before.size() * sizeof(f64)), 0);
  EXPECT_EQ(std::memcmp(hv_kept.data(), hv_before.data(), hv_before.size() * sizeof(f64)), 0);
}

TEST_F(Taps, AutoTransformerTapLaws) {
  load("TRANSFORMERS:\n 2 0 0\n 1 0 0.1 0.1\n 2 0 0.0 0.09 0.1 0.1\n 3 0 1\n 1 0\n 2 0\n 3 0\n");
  g_netctl.HarmCount = 0;
  g_ptrs.NRTCF = 1;
  AUTO_TF_2WDG(1, 2, 1, 2.0, 1.0);
  EXPECT_NEAR(g_stor.RTCF(1), 2.0 / 51.0, 1e-15);
  EXPECT_NEAR(g_stor.RTCF(2), 2.0 / 1.02, 1e-15);
  EXPECT_EQ(g_stor.RTCF(3), 1.0);
  EXPECT_EQ(g_ptrs.NRTCF, 4);
  for (auto [tap, k] : {std::pair{1.0, 1.0}, {1.5, 0.5}, {5.0, 1.0 - (2.0 / 1.02 - 1.0)}}) {
    g_ptrs.NRTCF = 1;
    g_ptrs.NSTORF = 1;
    g_run.ReadDataPass = true;
    AUTO_TF_2WDG_TAP(1, 2, 1, tap);
    const HarmonicRow& row = HarmonicTables[static_cast<std::size_t>(g_netctl.HarmCount - 1)];
    EXPECT_EQ(row.HarmKind, 10);
    EXPECT_NEAR(row.HarmValue[1], k, 1e-12) << tap;
    EXPECT_EQ(g_ptrs.NRTCF, 4);
    EXPECT_EQ(g_ptrs.NSTORF, 3);
  }
  g_ptrs.NRTCF = 1;
  AUTO_TF_3WDG(2, 100, 50, 200, 100, 20, 1, 0.1, 0.2, 0.15);
  EXPECT_EQ(g_ptrs.NRTCF, 12);
  g_ptrs.NRTCF = 1;
  g_ptrs.NSTORF = 1;
  AUTO_TF_3WDG_TAP(2, 2, 3, 1, 1.3);
  EXPECT_NEAR(HarmonicTables[static_cast<std::size_t>(g_netctl.HarmCount - 1)].HarmValue[1], 2.0 - 1.3, 1e-12);
  // Ratings that the tap laws divide by are refused at the set-up.
  const std::function<void()> bad[] = {[] { AUTO_TF_2WDG(1, 2, 1, 1.0, 1.0); },
                                       [] { AUTO_TF_2WDG(2, 2, 1, 2.0, 1.0); },
                                       [] { AUTO_TF_3WDG(2, 100, 50, 100, 100, 20, 1, 0.1, 0.2, 0.15); }};
  const char* texts[] = {"Auto-transformer ratings need VA > VB > 0",
                         "2 Winding tap routine called from a non 2-Winding transformer",
                         "Auto-transformer ratings need V1 > V2 > 0"};
  for (int k = 0; k < 3; ++k) {
    SetUp();
    load("TRANSFORMERS:\n 2 0 0\n 1 0 0.1 0.1\n 2 0 0.0 0.09 0.1 0.1\n 3 0 1\n 1 0\n 2 0\n 3 0\n");
    ConsoleCapture cap;
    EXPECT_TRUE(aborts(bad[k]));
    EXPECT_TRUE(cap.has(texts[k])) << cap.text();
    TearDown();
  }
}

}  // namespace
}  // namespace korva::xfmrtest
