// The core set-up TRANSFORMER, the ideal N-winding matrix build and the
// classical set-up entries, on transformers declared by a page file.
#include <cmath>

#include "network/net_state.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

using CoreSetup = XfmrCase;

// Writes the table entries of a two-winding transformer for TRANSFORMER to read; call it after
// load(). Column j holds one pair for each row i <= j, the resistance at T(2i-1, j) and the
// inductive entry at T(2i, j), so T(3, 2) and T(4, 2) belong to winding 2 itself. The lower
// triangle is not passed.
void table2(f64 r11, f64 e11, f64 r12, f64 e12, f64 r22, f64 e22) {
  RtArray<f64>& T = g_stor.TrfDataTable;
  T(1, 1) = r11;
  T(2, 1) = e11;
  T(1, 2) = r12;
  T(2, 2) = e12;
  T(3, 2) = r22;
  T(4, 2) = e22;
}

TEST_F(CoreSetup, InductanceTableGivesTheCompanion) {
  // DELT = 2 s: R + 2L/DELT = [[2, .5], [.5, 2]].
  load("TRANSFORMERS:\n 2 0 1\n 1 0\n 2 0\n", map_text(6, 3, 4, "2.0"));
  table2(1, 1, 0, 0.5, 1, 1);
  TRANSFORMER(1, 2);
  const NodeGroup& nd = g_nodes;
  // The inverse of [[2, .5], [.5, 2]]: the determinant is 3.75, so the diagonal is 2 / 3.75 = 8/15
  // and the rest -0.5 / 3.75 = -2/15.
  const f64 G[2][2] = {{8.0 / 15, -2.0 / 15}, {-2.0 / 15, 8.0 / 15}};
  // The factor on the old winding currents is G (2L/DELT - R). Here 2L/DELT - R = [[0, .5], [.5,
  // 0]], so H(1, 1) = -2/15 * .5 = -1/15 and H(1, 2) = 8/15 * .5 = 4/15.
  const f64 H[2][2] = {{-1.0 / 15, 4.0 / 15}, {4.0 / 15, -1.0 / 15}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(nd.TrfHistVMat(i, j, 1), G[i - 1][j - 1], 1e-15);
      EXPECT_NEAR(nd.TrfHistIMat(i, j, 1), H[i - 1][j - 1], 1e-15);
      // For kind 2 TrfLMat holds 2L/DELT, not L; the two agree here because DELT is 2.
      EXPECT_DOUBLE_EQ(nd.TrfLMat(i, j, 1), i == j ? 1.0 : 0.5);
    }
  // GM holds exactly the new stamp: winding 1 at node 1, winding 2 at node 2.
  GmView& g = gm(1);
  // GM keeps a branch conductance with positive sign off the diagonal and the conductance to
  // ground on it. The diagonal is therefore the row sum of G, 8/15 - 2/15 = 0.4, and g(1, 2) is
  // +2/15.
  EXPECT_NEAR(g(1, 1), G[0][0] + G[0][1], 1e-13);
  EXPECT_NEAR(g(1, 2), -G[0][1], 1e-13);
  EXPECT_NEAR(g(2, 1), -G[1][0], 1e-13);
}

TEST_F(CoreSetup, InverseInductanceTableWithResistance) {
  load("TRANSFORMERS:\n -2 -1 1\n 1 0\n 2 0\n", map_text(6, 3, 4, "0.001"));
  GmView& g = gm(1);
  const f64 before11 = g(1, 1), before12 = g(1, 2);
  // Resistances of 1 and 2 ohm, and an inverse inductance matrix [[10, -10], [-10, 10]]. That
  // matrix is singular, so this case cannot be written as an inductance matrix; kind 1 must reach
  // the companion without inverting it.
  table2(1, 10, 0, -10, 2, 10);
  TRANSFORMER(1, 1);
  const NodeGroup& nd = g_nodes;
  // 203 is the loop resistance 1 + 2 plus 2L/DELT = 2 * 0.1 / 0.001 = 200, with L = 1/10.
  const f64 G[2][2] = {{1.0 / 203, -1.0 / 203}, {-1.0 / 203, 1.0 / 203}};
  // With Y = DELT/2 times the inverse inductances, H = (I + YR)^-1 (I - YR). The determinant of I
  // + YR is 1.015, which gives H(1, 1) = 1.005 / 1.015 = 201/203. H is not symmetric because the
  // two resistances differ.
  const f64 H[2][2] = {{201.0 / 203, 4.0 / 203}, {2.0 / 203, 199.0 / 203}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(nd.TrfHistVMat(i, j, 1), G[i - 1][j - 1], 1e-15);
      EXPECT_NEAR(nd.TrfHistIMat(i, j, 1), H[i - 1][j - 1], 1e-14);
    }
  // A branch of 203 ohm between nodes 1 and 2.
  EXPECT_NEAR(g(1, 2), 1.0 / 203, 1e-15);
  EXPECT_NEAR(g(2, 1), 1.0 / 203, 1e-15);
  EXPECT_NEAR(g(1, 1), 0.0, 1e-15);
  EXPECT_NEAR(g(2, 2), 0.0, 1e-15);
  EXPECT_NE(before12, g(1, 2));
  (void)before11;
  // The same data again leave GM as it is; a kind of 0 takes the stamp out.
  const f64 after12 = g(1, 2);
  // The new stamp must replace the old one; if it were merely added, g(1, 2) would become 2/203.
  TRANSFORMER(1, 1);
  EXPECT_NEAR(g(1, 2), after12, 1e-18);
  // Without a stamp the voltage factor is zero and the current factor is the identity, not zero,
  // which is also what H becomes for Y = 0.
  TRANSFORMER(1, 0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(g(i, j), 0.0, 1e-15);
      EXPECT_EQ(nd.TrfHistVMat(i, j, 1), 0.0);
      EXPECT_EQ(nd.TrfHistIMat(i, j, 1), i == j ? 1.0 : 0.0);
      EXPECT_EQ(nd.TrfLMat(i, j, 1), 0.0);
    }
}

TEST_F(CoreSetup, PivotThreshold) {
  load("TRANSFORMERS:\n 1 0 1\n 1 0\n", map_text(6, 3, 4, "2.0"));
  RtArray<f64>& T = g_stor.TrfDataTable;
  // With no inductance and one winding, the pivot is the resistance itself. Exactly 1e-32 still
  // passes and is inverted to 1e32; the smaller 0.9e-32 below ends the run.
  T(1, 1) = 1e-32;
  T(2, 1) = 0.0;
  TRANSFORMER(1, 2);
  EXPECT_DOUBLE_EQ(g_nodes.TrfHistVMat(1, 1, 1), 1e32);
  T(1, 1) = 0.9e-32;
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { TRANSFORMER(1, 2); }));
  EXPECT_TRUE(cap.has("Unrealisable Transformer Leakage Values")) << cap.text();
  EXPECT_TRUE(cap.has("TRANSFORMER"));
}

TEST_F(CoreSetup, UndeclaredTransformerIsRefused) {
  load("TRANSFORMERS:\n 1 0 1\n 1 0\n");
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { TRANSFORMER(2, 2); }));
  EXPECT_TRUE(cap.has("Transformer number not declared in the map file")) << cap.text();
}

TEST_F(CoreSetup, UmecHandOverCurve) {
  load("TRANSFORMERS:\n 2 1 0\n 1 0 100 1e-6\n 2 0 10 1e-6\n 0.01 1.0 0.01 0.5 0 0 0\n 1e-3 1\n"
       " 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 5 3\n");
  UmecHandOver& in = g_umecin;
  in = UmecHandOver{};
  in.UmecInLimbArea = 0.02;
  in.UmecInLimbLength = 1.0;
  in.UmecInYokeArea = 0.02;
  in.UmecInYokeLength = 0.5;
  in.UmecInMu = 2e-3;
  // The first index is the winding. Column 1 holds the turns; 200 differs from the 100 on the
  // page, so the check on UmecTurns shows that the handed-over value wins.
  g_stor.UmecWindingData(1, 1) = 200;
  g_stor.UmecWindingData(2, 1) = 20;
  g_stor.UmecWindingData(1, 2) = g_stor.UmecWindingData(2, 2) = 2e-6;
  // H(1), H(2) <= 0, H(3) the first positive: points 3..10 move to 1..8.
  const f64 H[10] = {0, -1, 1, 2, 3, 4, 5, 6, 7, 8}, B[10] = {0, 0, 1, 1.5, 1.8, 2.0, 2.1, 2.15, 2.18, 2.2};
  for (int k = 0; k < 10; ++k) {
    in.UmecInBhH[static_cast<std::size_t>(k)] = H[k];
    in.UmecInBhB[static_cast<std::size_t>(k)] = B[k];
  }
  TRANSFORMER(1, 3);
  const XfmrGroup& x = g_xfmr;
  // With saturation on, the permeability comes from the first point kept, B/H = 1/1, and not from
  // the 2e-3 handed over.
  EXPECT_DOUBLE_EQ(x.UmecMu(1), 1.0);
  EXPECT_EQ(x.UmecBhH(1, 1), 1.0);
  EXPECT_EQ(x.UmecBhH(8, 1), 8.0);
  // The two leading points are dropped, so the places they free at the end must read zero and not
  // repeat the old points 9 and 10.
  EXPECT_EQ(x.UmecBhH(9, 1), 0.0);
  EXPECT_EQ(x.UmecTurns(1, 1), 200.0);
  // A UMEC companion has no winding resistance, so the old current carries over with factor 1.
  EXPECT_EQ(g_nodes.TrfHistIMat(1, 1, 1), 1.0);
  EXPECT_EQ(g_nodes.TrfRMat(1, 1, 1), 0.0);
  // Saturation off: the curve stays as handed over, the permeability too.
  g_xfmr.UmecSaturation(1) = 0;
  // TRANSFORMER reads the hand-over block again, so the second call starts from the full ten
  // points and not from the shortened curve.
  TRANSFORMER(1, 3);
  EXPECT_EQ(x.UmecBhH(2, 1), -1.0);
  EXPECT_DOUBLE_EQ(x.UmecMu(1), 2e-3);
  // Zero turns are refused.
  g_stor.UmecWindingData(2, 1) = 0.0;
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { TRANSFORMER(1, 3); }));
  EXPECT_TRUE(cap.has("UMEC winding with zero turns")) << cap.text();
}

TEST(MatrixBuild, IdealTwoAndThreeWindings) {
  f64 G[4];
  const f64 X[1] = {0.1}, V[2] = {100, 10};
  // Each entry is 2 pi f S B(i, k) / (V(i) V(k)). With B = 1 / 0.1, G[0] = 314.159 * 100 * 10 /
  // 100^2 = 31.4159; the other entries grow with the 100 to 10 voltage ratio.
  TF_MATBUILD(2, 50, 100, X, V, G, 2);
  EXPECT_NEAR(G[0], 31.41592653589793, 1e-12);
  EXPECT_NEAR(G[1], -314.1592653589793, 1e-11);
  EXPECT_NEAR(G[2], -314.1592653589793, 1e-11);
  EXPECT_NEAR(G[3], 3141.592653589793, 1e-10);
  f64 G3[9];
  const f64 X3[3] = {0.2, 0.2, 0.2}, V3[3] = {100, 50, 20};
  TF_MATBUILD(3, 60, 10, X3, V3, G3, 3);
  // Voltages in the rated ratio must drive no current through an ideal transformer, so each row
  // times V3 vanishes. The tolerance scales with the diagonal and the largest voltage, since large
  // terms cancel. Symmetry is checked exactly.
  for (int i = 0; i < 3; ++i) {
    f64 s = 0.0;
    for (int k = 0; k < 3; ++k) s += G3[i + 3 * k] * V3[k];
    EXPECT_NEAR(s, 0.0, 1e-12 * std::fabs(G3[i + 3 * i]) * 100);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(G3[i + 3 * k], G3[k + 3 * i]);
  }
  // Unscaled: B = inverse of [[0.2, 0.1], [0.1, 0.2]]; G(1,1) = w f S B(1,1) / V1^2.
  EXPECT_NEAR(G3[0], 6.283185307179586 * 60 * 10 * (0.2 / 0.03) / (100.0 * 100.0), 1e-12);
  // One winding has no pair and so no leakage. The 5.0 shows that the entry is overwritten with
  // zero.
  f64 G1[1] = {5.0};
  TF_MATBUILD(1, 50, 100, X, V, G1, 1);
  EXPECT_EQ(G1[0], 0.0);
}

TEST_F(CoreSetup, MatrixBuildRefusesContradictoryLeakages) {
  load("");
  // X13 = X12 + X23 and X12 = X13... : the reduced matrix [[1, 1], [1, 1]].
  f64 G[9];
  // The order is X12, X13, X23. Taken against winding 3, the diagonal is X13 = 1 and X23 = 1, and
  // the coupling is (1 + 1 - 0) / 2 = 1, so the determinant is zero.
  const f64 X[3] = {0.0, 1.0, 1.0}, V[3] = {1, 1, 1};
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([&] { TF_MATBUILD(3, 50, 1, X, V, G, 3); }));
  EXPECT_TRUE(cap.has("singular reactance matrix")) << cap.text();
}

// ------------------------------------------------------------ entries ---

TEST_F(CoreSetup, TwoWindingEntryBothForms) {
  // Transformer 1 in the admittance form with resistances, 2 in the
  // impedance form.
  load("TRANSFORMERS:\n -2 -1 1\n 1 0\n 2 0\n 2 0 1\n 3 0\n 4 0\n");
  const RtArray<f64>& T = g_stor.TrfDataTable;
  const f64 delt = g_run.DELT;
  // The loss of 0.01 is split evenly between the windings, each on its own base: 0.5 * 0.01 *
  // 100^2 / 100 = 0.5 ohm and 0.5 * 0.01 * 10^2 / 100 = 0.005 ohm.
  TF_2WDG(1, 1, 100, 50, 0.1, 0.01, 100, 10, 1);
  EXPECT_NEAR(T(1, 1), 0.5, 1e-15);
  EXPECT_NEAR(T(3, 2), 0.005, 1e-17);
  EXPECT_EQ(T(1, 2), 0.0);
  EXPECT_NEAR(T(2, 1), 31.41592653589793, 1e-12);
  EXPECT_NEAR(T(2, 2), -314.1592653589793, 1e-11);
  EXPECT_NEAR(T(4, 2), 3141.592653589793, 1e-10);
  EXPECT_NEAR(g_nodes.TrfLMat(1, 1, 1), 0.5 * delt * T(2, 1), 1e-18);  // kind 1
  // Of the flags tried here, 1 alone selects the admittance form. The self inductance comes from
  // the magnetising current of 1 percent: 100 / (314.159 * 0.01) = 31.831. The mutual one takes
  // off half the leakage, (31.831 - 0.0159) / 10 = 3.1815.
  for (int ideal : {0, 2, -1}) {
    TF_2WDG(2, ideal, 100, 50, 0.1, 0.01, 100, 10, 1);
    EXPECT_NEAR(T(2, 1), 31.830988618379067, 1e-12) << ideal;
    EXPECT_NEAR(T(4, 2), 0.3183098861837907, 1e-14);
    EXPECT_NEAR(T(2, 2), 3.1815073124069877, 1e-12);
    EXPECT_NEAR(g_nodes.TrfLMat(1, 1, 2), 2.0 * T(2, 1) / delt, 1e-6);  // kind 2
  }
  // Zero losses must clear the resistances left in the table by the first call.
  TF_2WDG(1, 1, 100, 50, 0.1, 0.0, 100, 10, 1);
  EXPECT_EQ(T(1, 1), 0.0);
  EXPECT_EQ(T(3, 2), 0.0);
}

TEST_F(CoreSetup, EntryChecks) {
  // Some rows sit on either side of a limit. Copper losses of 1, 1, 0 pass while 2, 0, 0 would
  // leave one winding with a negative share; a high side of 102 over 100 passes while 101 does
  // not.
  struct Row {
    std::function<void()> call;
    std::vector<std::string> present, absent;
    bool aborts_run;
  } rows[] = {
      {[] { TF_2WDG(1, 1, 0, 50, 0, 0, 100, 0, 1); },
       {"Unrealistic Transformer MVA Rating.", "Unrealistic Transformer Voltage Rating.",
        "Unrealistic Transformer Leakage Value.", "TF_2WDG"},
       {},
       true},
      {[] { TF_2WDG(1, 0, 100, 0, 0.1, 0, 100, 10, 0); },
       {"Unrealistic Transformer Frequency.", "Unrealistic Transformer Magnetising Current."},
       {},
       true},
      {[] { TF_2WDG(2, 1, 100, 50, 0.1, 0, 100, 10, 1); }, {"Winding count differs"}, {}, true},
      {[] { TF_2WDG(9, 1, 100, 50, 0.1, 0, 100, 10, 1); }, {"Transformer number not declared"}, {}, true},
      {[] { TF_3WDG(2, 1, 100, 50, 0.1, 0.1, 0.1, 1, 1, 0, 100, 50, 10, 1); }, {}, {"Unrealistic"}, false},
      {[] { TF_3WDG(2, 1, 100, 50, 0.1, 0.1, 0.1, 2, 0, 0, 100, 50, 10, 1); },
       {"Unrealistic Copper losses, maximum loss between any two windings cannot be more"},
       {},
       true},
      {[] { AUTO_TF_3WDG_SET(2, 1, 100, 50, 0.1, 0.2, 0.15, 0, 102, 100, 10, 1); }, {}, {"too small"}, false},
      {[] { AUTO_TF_3WDG_SET(2, 1, 100, 50, 0.1, 0.2, 0.15, 0, 510, 10, 10, 1); }, {}, {"too small"}, false},
      {[] { AUTO_TF_3WDG_SET(2, 1, 100, 50, 0.1, 0.2, 0.15, 0, 101, 100, 10, 1); },
       {"Voltage rating at HV side is too small"},
       {},
       true},
      {[] { TF_4WDG(3, 0, 50, .1, .1, .1, .1, .1, .1, 0, 0, 1, 1, 1, 1); },
       {"***WARN*** Unrealistic Transformer MVA Rating."},
       {"Voltage Rating"},
       true},
      {[] {
         // Two of the three voltages are zero, which must still give a single voltage message.
         const f64 X[3] = {.1, .1, .1}, P[3] = {0, 0, 0}, V[3] = {0, 0, 1};
         TF_NWDG(2, 3, 10, 50, X, P, V, 1);
       },
       {"Unrealistic Transformer Voltage Rating."},
       {},
       true},
  };
  for (Row& r : rows) {
    // An ended run releases every array: each row reads the case afresh.
    SetUp();
    // Transformers 1, 2 and 3 have two, three and four windings, so each row picks its target by
    // number; 9 is left undeclared.
    load("TRANSFORMERS:\n 2 0 1\n 1 0\n 2 0\n -3 -1 1\n 1 0\n 2 0\n 3 0\n 4 0 1\n 1 0\n 2 0\n 3 0\n 4 0\n",
         map_text(6, 4, 4));
    ConsoleCapture cap;
    EXPECT_EQ(aborts(r.call), r.aborts_run) << cap.text();
    for (const std::string& s : r.present) EXPECT_TRUE(cap.has(s)) << s << "\n" << cap.text();
    for (const std::string& s : r.absent) EXPECT_FALSE(cap.has(s)) << s << "\n" << cap.text();
    // One voltage message however many voltages are bad.
    const std::string& t = cap.text();
    const std::string v = "Voltage Rating.";
    // Counts the message as 0, 1 or 2, where 2 stands for two or more.
    EXPECT_LE(t.find(v) == std::string::npos ? 0 : (t.find(v, t.find(v) + 1) == std::string::npos ? 1 : 2), 1);
    TearDown();
  }
}

// The tap changers choose their formulas by the declaration: a set-up that
// builds another form ends the run naming the transformer, the declared
// form and the entry; one that fits goes on.
TEST_F(CoreSetup, EntryMustBuildTheDeclaredForm) {
  const std::string umec = " 2 1 0\n 1 0 100 1e-6\n 2 0 10 1e-6\n 1 1 1 1 1 1 1e-6\n 1e-3 0\n"
                           " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 5 3\n";
  // The second argument chooses the form and the sixth is the loss. A zero loss also fits a
  // declaration with resistances, but a nonzero one is refused where the admittance form is
  // declared without them.
  const auto ideal = [] { TF_2WDG(1, 1, 100, 50, 0.1, 0.0, 100, 10, 1); };
  const auto lossy = [] { TF_2WDG(1, 1, 100, 50, 0.1, 0.01, 100, 10, 1); };
  const auto coupled = [] { TF_2WDG(1, 0, 100, 50, 0.1, 0.01, 100, 10, 1); };
  const auto core = [] { UMEC_TF_2WDG(1, 1, 50, 0.1, 10, 1, 1, 1, 1); };
  // The message: the declaration, its header, the entry and what it builds.
  struct Row {
    std::string header;
    std::function<void()> call;
    std::string declared, values, entry, built;  // entry "": the set-up fits
  } rows[] = {
      {" -2 0 1\n", coupled, "in the admittance form without resistances", "N = -2, M = 0", "TF_2WDG",
       "in the impedance form"},
      {" -2 -1 1\n", coupled, "in the admittance form with resistances", "N = -2, M = -1", "TF_2WDG",
       "in the impedance form"},
      {" 2 0 1\n", ideal, "in the impedance form", "N = 2, M = 0", "TF_2WDG", "in the admittance form"},
      {" -2 0 1\n", lossy, "in the admittance form without resistances", "N = -2, M = 0", "TF_2WDG",
       "in the admittance form with resistances"},
      {" 2 0 1\n", core, "in the impedance form", "N = 2, M = 0", "UMEC_TF_2WDG", "as a UMEC transformer"},
      {umec, coupled, "as a UMEC transformer", "N = 2, M = 1", "TF_2WDG", "in the impedance form"},
      {umec, ideal, "as a UMEC transformer", "N = 2, M = 1", "TF_2WDG", "in the admittance form"},
      {" -2 -1 1\n", lossy, "", "", "", ""},
      {" -2 0 1\n", ideal, "", "", "", ""},
      {" -2 -1 1\n", ideal, "", "", "", ""},
      {" 2 -1 1\n", coupled, "", "", "", ""},
      {umec, core, "", "", "", ""},
  };
  for (const Row& r : rows) {
    SetUp();
    // A header whose first line break is also its last character still needs its winding lines.
    // The UMEC text already contains them, so nothing is appended there.
    const bool nodes = r.header.find('\n') + 1 == r.header.size();
    load("TRANSFORMERS:\n" + r.header + (nodes ? " 1 0\n 2 0\n" : ""));
    ConsoleCapture cap;
    EXPECT_EQ(aborts(r.call), !r.entry.empty()) << r.header << cap.text();
    if (!r.entry.empty()) {
      const std::string lines[] = {"Transformer 1 is declared " + r.declared, "(" + r.values + " in TRANSFORMERS:),",
                                   "but " + r.entry + " sets it up " + r.built};
      for (const std::string& l : lines)
        EXPECT_TRUE(has_line(cap.text(), " ***ERROR** " + l)) << l << "\n" << cap.text();
      // The run must end under the name of the entry the user called, not under that of an inner
      // routine.
      EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by " + r.entry)) << cap.text();
    }
    TearDown();
  }
}

TEST_F(CoreSetup, ThreeWindingResistancesAndSymmetricEntry) {
  load("TRANSFORMERS:\n -3 -1 1\n 1 0\n 2 0\n 3 0\n");
  const RtArray<f64>& T = g_stor.TrfDataTable;
  // Losses for the pairs 12, 13 and 23 are split as R1 = (1 + 1 - 0) / 2 = 1 and R2 = R3 = 0, so
  // winding 1 carries everything.
  TF_3WDG(1, 1, 100, 50, 0.1, 0.1, 0.1, 1, 1, 0, 100, 50, 10, 1);
  EXPECT_NEAR(T(1, 1), 100.0, 1e-12);  // Zb1 = 100 ohm
  EXPECT_EQ(T(3, 2), 0.0);
  EXPECT_EQ(T(5, 3), 0.0);
  // The arguments are self resistance, self inductive entry, mutual resistance and mutual
  // inductive entry. Every winding and every pair gets the same values, replacing those of the
  // call before.
  TF_3WDG_SYM(1, 1, 2.0, 30.0, 0.5, -10.0);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= j; ++i) {
      EXPECT_EQ(T(2 * i - 1, j), i == j ? 2.0 : 0.5);
      EXPECT_EQ(T(2 * i, j), i == j ? 30.0 : -10.0);
    }
  // Kind 1: the inductive entries are taken as inverse inductances.
  EXPECT_NEAR(g_nodes.TrfLMat(1, 2, 1), 0.5 * g_run.DELT * -10.0, 1e-18);
  EXPECT_EQ(g_nodes.TrfRMat(1, 2, 1), 0.5);
}

TEST_F(CoreSetup, FourWindingIdealFormEqualsTheMatrixBuild) {
  load("TRANSFORMERS:\n -4 -1 1\n 1 0\n 2 0\n 3 0\n 4 0\n", map_text(6, 4, 4));
  TF_4WDG_2(1, 1, 10, 50, .1, .12, .14, .11, .13, .15, 0.02, 100, 50, 20, 10, 1);
  // The third and fourth values change places against the call above, because the entry and the
  // matrix build list the winding pairs in different orders.
  const f64 X[6] = {.1, .12, .11, .14, .13, .15}, V[4] = {100, 50, 20, 10};
  f64 G[16];
  TF_MATBUILD(4, 50, 10, X, V, G, 4);
  const RtArray<f64>& T = g_stor.TrfDataTable;
  // Exact equality holds only while the entry passes the same numbers through the same arithmetic
  // as the direct call.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= j; ++i) EXPECT_EQ(T(2 * i, j), G[(i - 1) + 4 * (j - 1)]);
  // One loss figure is shared equally by the four windings: 0.25 * 0.02 * 1000 = 5 ohm.
  EXPECT_NEAR(T(1, 1), 0.25 * 0.02 * 1000.0, 1e-12);  // Zb1 = 100^2 / 10
  // This entry takes a resistance for each winding instead, so nothing is divided by four. Winding
  // 3 gets 0.02 * 20^2 / 10 = 0.8 ohm, and the zero for winding 2 must clear its earlier share.
  TF_4WDG_3(1, 1, 10, 50, .1, .12, .14, .11, .13, .15, 0.01, 0, 0.02, 0, 100, 50, 20, 10, 1);
  EXPECT_NEAR(T(1, 1), 0.01 * 1000.0, 1e-12);
  EXPECT_EQ(T(3, 2), 0.0);
  EXPECT_NEAR(T(5, 3), 0.02 * 40.0, 1e-12);
}

}  // namespace
}  // namespace korva::xfmrtest
