// The "TRANSFORMERS:" section reader on small page files: the forms of the
// winding records, the stamp into GM and the pattern, UMEC blocks with their
// B-H curves, repeat blocks, and every refusal with its message.
#include <cmath>

#include "input/data_files.hpp"
#include "run/record_reader.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

using Reader = XfmrCase;

constexpr f64 kDelt = 50e-6;

TEST_F(Reader, ImpedanceFormStampsWindingPairsIntoGm) {
  // Winding 1 between nodes 1 and 2, winding 2 between node 3 and ground.
  load("TRANSFORMERS:\n 2 0 0\n 1 2  1.0 0.1\n 3 0  0.0 0.05  2.0 0.2\n");
  ASSERT_EQ(g_map.NumTransformers, 1);
  const NodeGroup& nd = g_nodes;
  EXPECT_EQ(nd.TrfWindingCount(1), 2);
  EXPECT_EQ(nd.TrfSubsys(1), 1);
  EXPECT_EQ(nd.SsTrfCount(1), 1);
  EXPECT_EQ(nd.TrfNodeFrom(1, 1), 1);
  EXPECT_EQ(nd.TrfNodeTo(1, 1), 2);
  EXPECT_EQ(nd.TrfNodeFrom(2, 1), 3);
  EXPECT_EQ(nd.TrfNodeTo(2, 1), 0);
  // W = (R + 2L/DELT)^-1 worked out by the 2 x 2 formula.
  const f64 z11 = 1.0 + 2 * 0.1 / kDelt, z12 = 2 * 0.05 / kDelt, z22 = 2.0 + 2 * 0.2 / kDelt;
  const f64 det = z11 * z22 - z12 * z12;
  const f64 w11 = z22 / det, w12 = -z12 / det, w22 = z11 / det;
  const f64 tol = 1e-15;
  EXPECT_NEAR(nd.TrfHistVMat(1, 1, 1), w11, tol);
  EXPECT_NEAR(nd.TrfHistVMat(1, 2, 1), w12, tol);
  EXPECT_NEAR(nd.TrfHistVMat(2, 1, 1), w12, tol);
  EXPECT_NEAR(nd.TrfHistVMat(2, 2, 1), w22, tol);
  EXPECT_NEAR(nd.TrfLMat(1, 2, 1), z12, 1e-9);
  EXPECT_DOUBLE_EQ(nd.TrfRMat(2, 2, 1), 2.0);
  // I - 2 W R, R = diag(1, 2): not symmetric.
  EXPECT_NEAR(nd.TrfHistIMat(1, 1, 1), 1 - 2 * w11, 1e-12);
  EXPECT_NEAR(nd.TrfHistIMat(1, 2, 1), -4 * w12, 1e-12);
  EXPECT_NEAR(nd.TrfHistIMat(2, 1, 1), -2 * w12, 1e-12);
  EXPECT_NEAR(nd.TrfHistIMat(2, 2, 1), 1 - 4 * w22, 1e-12);

  GmView& g = gm(1);
  EXPECT_NEAR(g(1, 2), w11, tol);
  EXPECT_NEAR(g(2, 1), w11, tol);
  EXPECT_NEAR(g(3, 3), w22, tol);
  EXPECT_NEAR(g(1, 3), -w12, tol);
  EXPECT_NEAR(g(2, 2), -w12, tol);
  EXPECT_NEAR(g(1, 1), w12, tol);
  EXPECT_NEAR(g(2, 3), w12, tol);
  EXPECT_NEAR(g(3, 1), -w12, tol);
  EXPECT_NEAR(g(3, 2), w12, tol);
  SpView& sp = spars(1);
  for (auto [i, j] : {std::pair{1, 2}, {2, 1}, {1, 3}, {2, 3}, {3, 1}, {3, 2}}) EXPECT_EQ(sp(i, j), kByteTrue) << i << j;
  EXPECT_EQ(sp(1, 4), kByteFalse);
}

TEST_F(Reader, DefaultMatricesOfEveryForm) {
  load("TRANSFORMERS:\n"
       " 2 0 1\n 1 0\n 2 0\n"             // impedance, defaults
       " -3 0 1\n 1 0\n 2 0\n 3 0\n"      // admittance single values, defaults
       " -2 -1 1\n 8 0\n 9 0\n");         // admittance pairs, defaults (subsystem 2)
  ASSERT_EQ(g_map.NumTransformers, 3);
  const NodeGroup& nd = g_nodes;
  EXPECT_NEAR(nd.TrfLMat(1, 1, 1), 2 * 350.7 / kDelt, 1e-6);
  EXPECT_NEAR(nd.TrfLMat(2, 1, 1), 2 * 350.8 / kDelt, 1e-6);
  EXPECT_EQ(nd.TrfRMat(1, 1, 1), 0.0);
  EXPECT_EQ(nd.TrfSubsys(2), -1);
  EXPECT_EQ(nd.SsTrfCount(1), 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const f64 gamma = i == j ? 3.0 : -1.0;
      EXPECT_NEAR(nd.TrfLMat(i, j, 2), kDelt / 2 * gamma, 1e-18);
      EXPECT_NEAR(nd.TrfHistVMat(i, j, 2), kDelt / 2 * gamma, 1e-18);
      EXPECT_EQ(nd.TrfHistIMat(i, j, 2), i == j ? 1.0 : 0.0);
    }
  EXPECT_EQ(nd.TrfSubsys(3), -2);
  EXPECT_EQ(nd.SsTrfCount(2), 1);
  EXPECT_EQ(nd.TrfNodeFrom(1, 3), 2);  // page node 8 is local node 2 of subsystem 2
  EXPECT_NEAR(nd.TrfHistVMat(1, 1, 3), kDelt / 2 * 2.0, 1e-18);
  EXPECT_NEAR(nd.TrfHistVMat(1, 2, 3), -kDelt / 2, 1e-18);
}

TEST_F(Reader, AdmittancePairsWithResistance) {
  // Gamma = [[10, -10], [-10, 10]], R = diag(1, 2): W = (R + Y0^-1)^-1 with
  // Y0 singular: W = Y0 (I + R Y0)^-1.
  load("TRANSFORMERS:\n -2 -1 0\n 1 0 1.0 10.0\n 2 0 0.0 -10.0 2.0 10.0\n");
  const f64 y = kDelt / 2 * 10.0;
  // (I + R Y0) = [[1 + y, -y], [-2y, 1 + 2y]], det = 1 + 3y.
  const f64 det = 1 + 3 * y;
  const f64 w11 = (y * (1 + 2 * y) - y * 2 * y) / det;  // Y0 * inverse, row 1
  const f64 w12 = (y * y - y * (1 + y)) / det;
  EXPECT_NEAR(g_nodes.TrfHistVMat(1, 1, 1), w11, 1e-15);
  EXPECT_NEAR(g_nodes.TrfHistVMat(1, 2, 1), w12, 1e-15);
  EXPECT_NEAR(g_nodes.TrfHistVMat(2, 1, 1), w12, 1e-15);
  EXPECT_NEAR(g_nodes.TrfLMat(1, 2, 1), -y, 1e-18);
  EXPECT_EQ(g_nodes.TrfRMat(2, 2, 1), 2.0);
}

// A single-phase UMEC core (type 3) with a curve given by the test.
std::string umec_block(const std::string& curve, int sat = 1, const std::string& core = "0 5 3",
                       const std::string& windings = " 1 0 100.0 1e-6\n 2 0 10.0 1e-6\n") {
  return " 2 1 0\n" + windings + " 0.01 1.0 0.01 0.5 0 0 0\n 1e-3 " + std::to_string(sat) + "\n" + curve + "\n " +
         core + "\n";
}

TEST_F(Reader, UmecCurveIsShiftedAndCleaned) {
  ConsoleCapture cap;
  load("TRANSFORMERS:\n" + umec_block(" 0 0 1 1 2 1.5 3 2 4 2.2 0 0 0 0 0 0 0 0 0 0"));
  const XfmrGroup& x = g_xfmr;
  EXPECT_EQ(g_nodes.TrfModel(1), 1);
  EXPECT_EQ(g_nodes.TrfSubsys(1), -1);
  EXPECT_DOUBLE_EQ(x.UmecMu(1), 1.0);
  const f64 H[] = {1, 2, 4, 0}, B[] = {1, 1.5, 2.2, 0};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(x.UmecBhH(k, 1), H[k - 1]) << k;
    EXPECT_EQ(x.UmecBhB(k, 1), B[k - 1]) << k;
  }
  // The collinear point went without a warning.
  EXPECT_FALSE(cap.has("unrealistic"));
  EXPECT_EQ(x.UmecTurns(2, 1), 10.0);
  // The winding matrix came from the magnetic circuit: symmetric, nonzero.
  EXPECT_GT(g_nodes.TrfHistVMat(1, 1, 1), 0.0);
  EXPECT_NEAR(g_nodes.TrfHistVMat(1, 2, 1), g_nodes.TrfHistVMat(2, 1, 1), 1e-18);
}

TEST_F(Reader, UmecCurveWarnings) {
  ConsoleCapture cap;
  // Point 3 rises steeper than point 2: removed with the warning, once.
  load("TRANSFORMERS:\n" + umec_block(" 1 1 2 1.5 3 2.5 4 1.8 0 0 0 0 0 0 0 0 0 0 0 0") +
       umec_block(" 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"));
  EXPECT_TRUE(has_line(cap.text(), " WARNING:Transformer BH curve has unrealistic")) << cap.text();
  EXPECT_TRUE(has_line(cap.text(), " data points. Trafo#           1"));
  EXPECT_TRUE(cap.has("Some T/F B-H data points ignored due to being unrealistic"));
  EXPECT_EQ(g_xfmr.UmecBhH(3, 1), 4.0);
  EXPECT_EQ(g_xfmr.UmecBhH(4, 1), 0.0);
  // No point of positive H: saturation off.
  EXPECT_TRUE(has_line(cap.text(), " WARNING: Transformer BH curve has no data"));
  EXPECT_TRUE(has_line(cap.text(), " Saturation has been disabled. Trafo#           2"));
  EXPECT_EQ(g_xfmr.UmecSaturation(2), 0);
}

TEST_F(Reader, RepeatBlocksCopyTheirPredecessor) {
  load("TRANSFORMERS:\n 3 0 0\n 1 0 0 1\n 2 0 0 .5 0 1\n 3 0 0 .5 0 .5 0 1\n 888 0 0\n 4 0\n 5 0\n 6 0\n" +
       umec_block(" 1 1 2 1.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0") + " 888 /\n 4 5\n 6 0\n");
  ASSERT_EQ(g_map.NumTransformers, 4);
  const NodeGroup& nd = g_nodes;
  EXPECT_EQ(nd.SsTrfCount(1), 4);
  EXPECT_EQ(nd.TrfWindingCount(2), 3);
  EXPECT_EQ(nd.TrfNodeFrom(3, 2), 6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(nd.TrfHistVMat(i, j, 2), nd.TrfHistVMat(i, j, 1));
      EXPECT_EQ(nd.TrfLMat(i, j, 2), nd.TrfLMat(i, j, 1));
    }
  // The repeat of a UMEC transformer carries its core.
  EXPECT_EQ(nd.TrfModel(4), 1);
  EXPECT_EQ(nd.TrfSubsys(4), -1);
  EXPECT_EQ(g_xfmr.UmecCoreType(4), 3);
  EXPECT_EQ(g_xfmr.UmecTurns(1, 4), 100.0);
  EXPECT_EQ(g_xfmr.UmecBhB(2, 4), 1.5);
  EXPECT_EQ(nd.TrfHistVMat(1, 2, 4), nd.TrfHistVMat(1, 2, 3));
}

TEST_F(Reader, RepeatBlockOpeningALaterSection) {
  load("TRANSFORMERS:\n 2 0 1\n 1 0\n 2 0\nBRANCHES:\n 1 0 R 5\nTRANSFORMERS:\n 888 /\n 3 0\n 4 5\n");
  ASSERT_EQ(g_map.NumTransformers, 2);
  EXPECT_EQ(g_nodes.SsTrfCount(1), 2);
  EXPECT_EQ(g_nodes.TrfHistVMat(2, 1, 2), g_nodes.TrfHistVMat(2, 1, 1));
}

struct Refusal {
  const char* page;
  std::vector<std::string> lines;  // exact console lines
  bool numbered;                   // a numbered message (else console lines and the data-line frame)
};

TEST_F(Reader, RefusalsGiveTheirMessages) {
  const std::string hint = "     ( DID YOU REMEMBER THE TERMINATING '/' AT THE END OF ALL DATA LINES? )";
  const Refusal cases[] = {
      {"TRANSFORMERS:\n 2 0 0\n 1 2 0 1\n 3 0 0 x\n", {" **** INVALID DATA LINE ****", "      CHECK MUTUAL DATA IN SS    1 .", hint}, true},
      // A value that is not a finite number is no quantity: refused at its line.
      {"TRANSFORMERS:\n 2 0 0\n 1 2 0 1\n 3 0 0 nan\n", {" **** INVALID DATA LINE ****", "      CHECK MUTUAL DATA IN SS    1 ."}, true},
      // (the first winding's subsystem is not known before its record is read)
      {"TRANSFORMERS:\n 2 0 0\n 1 2 inf 1\n", {" **** INVALID DATA LINE ****", " 1 2 inf 1" + std::string(62, ' ')}, true},
      {"TRANSFORMERS:\n -2 0 0\n 1 2 -Infinity\n", {"      CHECK MUTUAL DATA IN SS    0 ."}, true},
      {"TRANSFORMERS:\n 888 0 0\n 1 2\n", {" **** INVALID DATA LINE ****", "      CHECK MUTUAL DATA IN SS    0 ."}, true},
      {"TRANSFORMERS:\n 2 0 0\n 1 0 0 0\n 2 0 0 0 0 0\n", {"      CHECK MUTUAL DATA IN SS    1 ."}, true},
      {"TRANSFORMERS:\n 1 0 1\n 1 0\n 1 0 1\n 2 0\n 1 0 1\n 3 0\n 1 0 1\n 4 0\n 1 0 1\n 5 0\n",
       {" **** YOU HAVE OVER    4 SETS OF MUTUALLY COUPLED BRANCHES! ****"}, true},
      {"TRANSFORMERS:\n 4 0 1\n 1 0\n 2 0\n 3 0\n 4 0\n",
       {" **** YOU HAVE OVER    3 PHASES IN A TRANSFORMER IN SUBSYSTEM   1! ****"}, true},
      // A winding on one node: named before the catalogue's message.
      {"TRANSFORMERS:\n 1 0 1\n 1 1\n",
       {" Winding nodes 1 and 1 are one node: a winding connects two different nodes",
        " **** WINDING NODE NUMBERS ARE NEGATIVE OR ARE BOTH 0 IN TRANSFORMER IN SUBSYSTEM #   1! ****"}, true},
      {"TRANSFORMERS:\n 2 0 1\n 1 0\n 2 2\n",
       {" Winding nodes 2 and 2 are one node: a winding connects two different nodes",
        " **** WINDING NODE NUMBERS ARE NEGATIVE OR ARE BOTH 0 IN TRANSFORMER IN SUBSYSTEM #   1! ****"}, true},
      {"TRANSFORMERS:\n 1 0 1\n 1 8\n", {" Xfmr Nodes are in different SS:           1 :           2"}, false},
      {"TRANSFORMERS:\n 2 0 1\n 1 0\n 8 0\n", {" Xfmr Nodes are in different SS:           1 :           2"}, false},
      {"TRANSFORMERS:\n 1 0 1\n 0 0\n", {" SS for the Xfmr Nodes are not defined."}, false},
      {"TRANSFORMERS:\n 2 0 1\n 1 0\nBRANCHES:\n", {"  Abrupt end of data in trafo section "}, false},
      {"TRANSFORMERS:\n 2 1 0\n 1 0 100 1e-6\n 2 0 10 1e-6\n 0.01 1.0 0.01 0.5 0 0 0\nBRANCHES:\n",
       {"  Abrupt end of data in trafo section "}, false},
      {"TRANSFORMERS:\n 0 0 1\n", {" **** INVALID NUMBER OF TRANSFORMER WINDINGS IN SUBSYSTEM   0! ****"}, true},
      // The most negative header has no 32-bit magnitude: more windings than
      // any dimension, refused at the first winding.
      {"TRANSFORMERS:\n -2147483648 0 1\n 1 0\n",
       {" **** YOU HAVE OVER    3 PHASES IN A TRANSFORMER IN SUBSYSTEM   1! ****"}, true},
      {"TRANSFORMERS:\n -2147483648 1 1\n 1 0 100 1e-6\n",
       {" **** YOU HAVE OVER    3 PHASES IN A TRANSFORMER IN SUBSYSTEM   1! ****"}, true},
  };
  for (const Refusal& c : cases) {
    SetUp();
    const std::string text = load_fails(c.page);
    for (const std::string& l : c.lines) EXPECT_TRUE(has_line(text, l)) << c.page << "\n--- wanted: " << l << "\n" << text;
    EXPECT_TRUE(text.find("ERROR: Abnormal termination of KORVA by ") != std::string::npos) << c.page;
    // Console messages show the last data line (mode 1); numbered messages
    // end with their own frame.
    if (!c.numbered) {
      EXPECT_TRUE(has_line(text, " Following is the last read data line:")) << text;
      EXPECT_TRUE(text.find("DSMINT") != std::string::npos) << text;
    } else {
      EXPECT_TRUE(has_line(text, " **** EXECUTION TERMINATING  ****")) << text;
    }
    TearDown();
  }
}

TEST_F(Reader, SingularResistiveAdmittanceIsRefused) {
  // With DELT = 2^-10 s, Gamma = 2048/H gives Y0 = 1 S exactly, and R = -1
  // ohm makes the first pivot of I + R Y0 exactly zero.
  const std::string text =
      load_fails("TRANSFORMERS:\n -2 -1 0\n 1 0 -1 2048\n 2 0 0 0 0 1\n", map_text(6, 3, 4, "0.0009765625"));
  EXPECT_TRUE(has_line(text, "      CHECK MUTUAL DATA IN SS    1 .")) << text;
}

TEST_F(Reader, UmecDataThatDoesNotFitItsCoreTypeIsRefused) {
  struct Row {
    std::string block;
    std::string line;
  } rows[] = {
      {umec_block(" 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1, "0 5 7"), "      CHECK MUTUAL DATA IN SS    1 ."},
      {umec_block(" 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1, "0 7 3"), "      CHECK MUTUAL DATA IN SS    1 ."},
      {umec_block(" 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1, "0 7 4"),
       " **** INVALID NUMBER OF TRANSFORMER WINDINGS IN SUBSYSTEM   1! ****"},
      {umec_block(" 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1, "0 5 3", " 1 0 0 1e-6\n 2 0 10 1e-6\n"),
       "      CHECK MUTUAL DATA IN SS    1 ."},
      {umec_block(" 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 1), "      CHECK MUTUAL DATA IN SS    1 ."},
  };
  for (const Row& r : rows) {
    SetUp();
    const std::string text = load_fails("TRANSFORMERS:\n" + r.block);
    EXPECT_TRUE(has_line(text, r.line)) << r.block << "\n" << text;
    TearDown();
  }
}

TEST_F(Reader, WindingNodeAboveTheSubsystemsNodes) {
  // Page node numbers are checked against the subsystem by the node lookup
  // of a page; a section read without page map meets the reader's own test.
  load("", map_text(3));
  dir_->write("t.dta", "TRANSFORMERS:\n 1 0 1\n 5 0\nENDPAGE\n");
  set_file_slot(kSlotMapFile, "");
  set_key(g_datafile.DataFileName, "t.dta");
  OPENFILE();
  RDCMNT();
  ConsoleCapture cap;
  int32 base = 0;
  EXPECT_TRUE(aborts([&] { DSMINT(base); }));
  EXPECT_TRUE(
      has_line(cap.text(), " **** TRANSFORMER WINDING NODE NUMBERS EXCEED THE NUMBER OF NODES IN SUBSYSTEM #   1! ****"))
      << cap.text();
}

}  // namespace
}  // namespace korva::xfmrtest
