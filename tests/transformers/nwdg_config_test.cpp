// N-winding transformers from a winding data file: the two file types on
// real files, the reading state left as found, and the refusals.
#include <cmath>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "xfmr_fixture.hpp"

namespace korva::xfmrtest {
namespace {

// Five units: 1 and 5 of four windings, 2 of two, 3 and 4 of three; 2 in
// the impedance form (type 2 files), the others in the admittance form with
// resistances (type 1).
const char* kUnits =
    "TRANSFORMERS:\n -4 -1 0\n 1 0 0.0 0.1\n 2 0 0.0 0.01 0.0 0.1\n 3 0 0.0 0.01 0.0 0.01 0.0 0.1\n"
    " 4 0 0.0 0.01 0.0 0.01 0.0 0.01 0.0 0.1\n"
    " 2 0 0\n 5 0 0.0 0.1\n 6 0 0.0 0.01 0.0 0.1\n"
    " -3 -1 0\n 1 0 0.0 0.1\n 2 0 0.0 0.01 0.0 0.1\n 3 0 0.0 0.01 0.0 0.01 0.0 0.1\n"
    " -3 -1 0\n 4 0 0.0 0.1\n 5 0 0.0 0.01 0.0 0.1\n 6 0 0.0 0.01 0.0 0.01 0.0 0.1\n"
    " -4 -1 0\n 1 0 0.0 0.1\n 2 0 0.0 0.01 0.0 0.1\n 3 0 0.0 0.01 0.0 0.01 0.0 0.1\n"
    " 4 0 0.0 0.01 0.0 0.01 0.0 0.01 0.0 0.1\n";

class NwdgConfig : public XfmrCase {
 protected:
  void SetUp() override {
    XfmrCase::SetUp();
    load(kUnits, map_text(6, 4, 5));
  }
  void file(const std::string& name, const std::string& text) { dir_->write(name, text); }
  static f64 table(int32 r, int32 c) { return g_stor.TrfDataTable(r, c); }
};

// Four windings of leakages X12, X13, X14, X23, X24, X34 = 0.1 .. 0.6 in
// the file's order, no resistances: the table is TF_MATBUILD's matrix of
// the leakages packed by columns (0.1, 0.2, 0.4, 0.3, 0.5, 0.6).
TEST_F(NwdgConfig, LeakageFileType1) {
  file("w4.txt", "! four windings\nC leakages\n0.1\n0.2\n0.3\n0.4\n0.5\n0.6\n! resistances\n0\n");
  const f64 V[4] = {10, 5, 2, 1};
  const DataFileState before = g_datafile;
  N_WDG_TF_CFG(1, 0, 5, 1, 4, 50.0, 2.0, V, "w4.txt");
  const f64 X[6] = {0.1, 0.2, 0.4, 0.3, 0.5, 0.6};
  f64 G[16];
  TF_MATBUILD(4, 50.0, 2.0, X, V, G, 4);
  for (int32 j = 1; j <= 4; ++j)
    for (int32 i = 1; i <= j; ++i) {
      EXPECT_EQ(table(2 * i, j), G[(i - 1) + 4 * (j - 1)]) << i << " " << j;
      EXPECT_EQ(table(2 * i - 1, j), 0.0);
    }
  // trfB = 0, trfC = 5: units 1 and 5 set up from the same table.
  const f64 w = 0.5 * g_run.DELT * G[0];
  EXPECT_DOUBLE_EQ(g_nodes.TrfLMat(1, 1, 1), w);
  EXPECT_DOUBLE_EQ(g_nodes.TrfLMat(1, 1, 5), w);
  // The reading state as it was; the last record read is the file's.
  EXPECT_EQ(g_datafile.DataUnit, before.DataUnit);
  EXPECT_EQ(g_datafile.DataFileName, before.DataFileName);
  EXPECT_EQ(g_datafile.DataSectionKey, before.DataSectionKey);
  EXPECT_EQ(textio::rtrim(g_datafile.DataLineText), "0");
  // TF_NWDG of the same data gives the same matrices.
  const f64 P[4] = {0, 0, 0, 0};
  TF_NWDG(1, 4, 2.0, 50.0, X, P, V, 1.0);
  for (int32 j = 1; j <= 4; ++j)
    for (int32 i = 1; i <= 4; ++i) {
      EXPECT_EQ(g_nodes.TrfHistVMat(i, j, 1), g_nodes.TrfHistVMat(i, j, 5)) << i << " " << j;
      EXPECT_EQ(g_nodes.TrfHistIMat(i, j, 1), g_nodes.TrfHistIMat(i, j, 5)) << i << " " << j;
    }
}

// Two windings of inductances L11 = 2, L21 = 0.5, L22 = 1 and resistances
// 0.1 and 0.2 ohm: the inductance table and the companion 2 L / DELT.
TEST_F(NwdgConfig, InductanceFileType2) {
  file("w2.txt", "2.0\n0.5\n1.0\n! resistances follow\n1\n0.1\n0.2\n");
  const f64 V[2] = {10, 1};
  N_WDG_TF_CFG(2, 0, 0, 2, 2, 50.0, 1.0, V, "w2.txt   ");
  EXPECT_EQ(table(2, 1), 2.0);
  EXPECT_EQ(table(2, 2), 0.5);
  EXPECT_EQ(table(4, 2), 1.0);
  EXPECT_EQ(table(1, 1), 0.1);
  EXPECT_EQ(table(3, 2), 0.2);
  EXPECT_EQ(table(1, 2), 0.0);
  EXPECT_DOUBLE_EQ(g_nodes.TrfLMat(1, 2, 2), 2 * 0.5 / g_run.DELT);
  EXPECT_EQ(g_nodes.TrfRMat(2, 2, 2), 0.2);
}

// Type 1 resistances are per unit on S and the winding's voltage.
TEST_F(NwdgConfig, Type1ResistancesToOhm) {
  file("w3.txt", "0.1\n0.2\n0.15\n1\n0.01\n0.02\n0.03\n");
  const f64 V[3] = {10, 5, 2};
  N_WDG_TF_CFG(3, 4, 0, 1, 3, 50.0, 2.0, V, "w3.txt");
  EXPECT_DOUBLE_EQ(table(1, 1), 0.01 * 10 * 10 / 2.0);
  EXPECT_DOUBLE_EQ(table(5, 3), 0.03 * 2 * 2 / 2.0);
  EXPECT_DOUBLE_EQ(g_nodes.TrfRMat(3, 3, 4), 0.03 * 2 * 2 / 2.0);
}

TEST_F(NwdgConfig, RefusedArguments) {
  const f64 V[6] = {10, 5, 2, 1, 1, 1};
  const f64 V0[2] = {10, 0};
  const std::string long_name(73, 'w');
  struct Row {
    int32 trfA, type, nw;
    f64 f, S;
    const f64* V;
    std::string name;
    std::vector<std::string> lines;
  } rows[] = {
      {2, 1, 1, 0.0, 0.0, V0, "x",
       {"Number of windings should be more than 1", "Unrealistically low rated MVA specified",
        "Unrealistically low rated frequency specified"}},
      {2, 1, 2, 50.0, 1.0, V0, "x", {"Unrealistically low rated voltage specified in the input vector"}},
      {2, 3, 1, 50.0, 1.0, V, "x", {"Unexpected transformer type", "Number of windings should be more than 1"}},
      {1, 2, 6, 50.0, 1.0, V, "x", {"Number of windings exceeds the transformer dimension (WINDINGS)"}},
      {2, 2, 3, 50.0, 1.0, V, "x", {"Winding count differs from the map file's transformer"}},
      {9, 2, 2, 50.0, 1.0, V, "x", {"Transformer number not declared in the map file"}},
      {2, 2, 2, 50.0, 1.0, V, long_name, {"Winding data file name longer than 72 characters"}},
  };
  for (const Row& r : rows) {
    TearDown();
    SetUp();
    ConsoleCapture cap;
    const int32 unit = g_datafile.DataUnit;
    EXPECT_TRUE(aborts([&] { N_WDG_TF_CFG(r.trfA, 0, 0, r.type, r.nw, r.f, r.S, r.V, r.name); }));
    for (const std::string& l : r.lines) EXPECT_TRUE(cap.has("***ERROR** " + l)) << l << "\n" << cap.text();
    EXPECT_TRUE(cap.has("Abnormal termination of KORVA by N_WDG_TF_CFG")) << cap.text();
    // The file is never opened.
    EXPECT_EQ(g_datafile.DataUnit, unit);
  }
}

// A file that ends inside the matrix block: the two-line message, the
// file closed and the reading state restored before the run ends.
TEST_F(NwdgConfig, ShortFileEndsTheRun) {
  for (const char* text : {"0.1\n0.2\n", "0.1\n0.x\n0.3\n0\n", "0.1\n0.2\n0.3\nyes\n"}) {
    TearDown();
    SetUp();
    file("short.txt", text);
    const f64 V[3] = {10, 5, 2};
    const DataFileState before = g_datafile;
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { N_WDG_TF_CFG(3, 0, 0, 1, 3, 50.0, 1.0, V, "short.txt"); })) << text;
    EXPECT_TRUE(cap.has("***ERROR** Unexpected error in reading file ")) << cap.text();
    EXPECT_TRUE(cap.has("short.txt")) << cap.text();
    EXPECT_EQ(g_datafile.DataUnit, before.DataUnit);
    EXPECT_EQ(g_datafile.DataFileName, before.DataFileName);
    EXPECT_EQ(g_datafile.DataSectionKey, before.DataSectionKey);
  }
}

// Leakages that contradict each other give a singular reduced matrix.
TEST_F(NwdgConfig, SingularLeakagesAreRefused) {
  file("sing.txt", "0.1\n0.1\n0.4\n0\n");
  const f64 V[3] = {10, 5, 2};
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([&] { N_WDG_TF_CFG(3, 0, 0, 1, 3, 50.0, 1.0, V, "sing.txt"); }));
  EXPECT_TRUE(cap.has("Transformer leakage values give a singular reactance matrix")) << cap.text();
}

}  // namespace
}  // namespace korva::xfmrtest
