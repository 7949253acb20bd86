// The map-file reader end to end on small cases, and its failures.
#include <gtest/gtest.h>

#include "input/data_files.hpp"
#include "input/map_file.hpp"
#include "input/map_sections.hpp"
#include "input_test_util.hpp"
#include "run/record_reader.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {

using testing::aborts;
using testing::ConsoleCapture;
using testing::ScratchDir;

class MapFile : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    g_setup.StartMode = "DATA";
  }
  void TearDown() override { testing::reset_reading_state(); }
  void read(const std::string& file) {
    set_file_slot(kSlotStartFile, file);
    READDATA();
  }
};

TEST_F(MapFile, TinyCaseEndToEnd) {
  ScratchDir dir("tiny");
  dir.copy_fixture("tiny.map");
  dir.copy_fixture("tiny_main.dta");
  ConsoleCapture cap;
  read("tiny.map");

  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
  EXPECT_TRUE(key_is(g_datafile.DataSectionKey, "ENDCASE:"));
  EXPECT_EQ(std::string(textio::rtrim(g_run.CaseTitle)), "Tiny RLC");
  EXPECT_DOUBLE_EQ(g_run.DELT, 50e-6);
  EXPECT_DOUBLE_EQ(g_run.PRINT, 100e-6);
  EXPECT_EQ(g_map.NumSubsystems, 1);

  // Node map: subsystem 1, a 0, then the page's three nodes.
  EXPECT_EQ(g_case.MAP(1), 1);
  EXPECT_EQ(g_case.MAP(2), 0);
  EXPECT_EQ(g_case.MAP(3), 1);
  EXPECT_EQ(g_case.MAP(5), 3);
  EXPECT_EQ(g_ptrs.NNODE, 5);
  EXPECT_EQ(g_map.page.PageMapBase, 2);
  EXPECT_EQ(g_map.MapFormat, "OLD");
  EXPECT_EQ(g_nodes.BusCount(1), 3);
  EXPECT_DOUBLE_EQ(g_nodes.NodeVoltage(1, 1), 10.0);
  EXPECT_TRUE(cap.has("WARNING: RDVOLTS: Invalid node # on data line:"));

  const BranchGroup& b = g_branch;
  const f64 tol = 1e-12;
  ASSERT_EQ(g_solve.BranchCount(1), 6);
  // 1: R = 5 ohm to ground.
  EXPECT_NEAR(b.GEQ(1, 1), 0.2, tol);
  // 2: L = 10 mH between nodes 1 and 2: RL = 2L/DELT = 400 ohm.
  EXPECT_NEAR(b.GEQ(2, 1), 1.0 / 400.0, tol);
  EXPECT_NEAR(b.G2L(2, 1), 1.0 / 400.0, tol);
  EXPECT_NEAR(b.RLG(2, 1), 1.0, tol);
  EXPECT_NEAR(b.V12L(2, 1), 10.0, tol);  // V1 - V2 from the initial voltages
  EXPECT_NEAR(b.BRANCH_L(2, 1), 0.01, tol);
  // 3: C = 10 uF between 2 and 3: RC = DELT/(2C) = 2.5 ohm.
  EXPECT_NEAR(b.BRANCH_C(3, 1), 10e-6, 1e-18);
  EXPECT_NEAR(b.GEQ(3, 1), 0.4, tol);
  EXPECT_NEAR(b.G2C(3, 1), 0.4, tol);
  EXPECT_NEAR(b.RCG(3, 1), 1.0, tol);
  // 4: R = 1 with a 100 V source.
  EXPECT_NEAR(b.GEQ(4, 1), 1.0, tol);
  EXPECT_NEAR(b.EBR(4, 1), 100.0, tol);
  EXPECT_TRUE(is_true(b.SOURCE(4, 1)));
  // 5: a source alone becomes an ideal branch without a banner.
  EXPECT_TRUE(is_true(b.IDEALBR(5, 1)));
  EXPECT_EQ(b.GEQ(5, 1), 0.0);
  EXPECT_NEAR(b.EBR(5, 1), 50.0, tol);
  // 6: R below the short-circuit limit: ideal, with the banner.
  EXPECT_TRUE(is_true(b.IDEALBR(6, 1)));
  EXPECT_TRUE(is_true(b.RESISTOR(6, 1)));
  EXPECT_TRUE(cap.has(" has been converted to an ideal branch because\n"
                      " R value is less than the user defined limit!\n"));
  EXPECT_TRUE(is_true(g_nodes.IdealSubsystem(1)));

  // GM: the constant conductances by node pair.
  GmView gm;
  SSV_GM(1, gm);
  EXPECT_NEAR(gm(1, 1), 0.2, tol);
  EXPECT_NEAR(gm(1, 2), 1.0 / 400.0, tol);
  EXPECT_NEAR(gm(2, 1), 1.0 / 400.0, tol);
  EXPECT_NEAR(gm(2, 3), 0.4, tol);
  EXPECT_NEAR(gm(3, 3), 1.0, tol);
  EXPECT_NEAR(gm(2, 2), 0.0, tol);
  SpView sp;
  SSV_SPARS(1, sp);
  EXPECT_EQ(sp(1, 2), kByteTrue);
  EXPECT_EQ(sp(3, 2), kByteTrue);

  // Channel tables and storage sections.
  EXPECT_EQ(g_nodes.PGBNAME(1).name.trimmed(), "Node one voltage");
  EXPECT_EQ(g_nodes.PGBNAME(2).name.trimmed(), "Branch two current");
  EXPECT_EQ(g_run.NumMpgbs, 2);
  EXPECT_EQ(g_nodes.MPGBS(1), 2);
  EXPECT_EQ(g_nodes.MPGBS(2), 1);
  EXPECT_DOUBLE_EQ(g_case.CX(2), 0.75);
  EXPECT_EQ(g_case.CXMAP(1), 2);
  EXPECT_EQ(g_case.CXMAP(2), 1);
  EXPECT_DOUBLE_EQ(g_case.STOF(1), 2.5);
}

TEST_F(MapFile, BadInputEndsWithMessage) {
  const std::string head =
      "DIMENSIONS:\n NODES = 3\n SUBSYS = 1\n BRANCHES = 2\n NNODES = 10\n PGBS = 2\n"
      "PARAMETERS:\n TIME_STEP = 50e-6\nSUBSYSDIM:\n 1 3\n";
  const std::string cx_head =
      "DIMENSIONS:\n NODES = 3\n SUBSYS = 1\n BRANCHES = 2\n NNODES = 10\n PGBS = 2\n CX = 2\n"
      "PARAMETERS:\n TIME_STEP = 50e-6\nSUBSYSDIM:\n 1 3\n";
  struct Case {
    std::string map;
    std::string page;
    const char* message;
  } cases[] = {
      {"", "", "KORVA: Error while opening file for read: missing.map"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\n", "BRANCHES:\n 1 0 R 5\nENDPAGE\n", "End_Of_File while reading data file"},
      {head + "MPGBS:\n 99 1\nENDCASE\n", "", "exceeds the output channel room"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\nENDCASE\n", "BRANCHES:\nINCLUDE p.dta\nENDPAGE\n",
       "Too many nested data files"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\nENDCASE\n", "BRANCHES:\n 1 x R 5\nENDPAGE\n",
       "Error while reading branch data"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\nENDCASE\n", "BRANCHES:\n 1 2 RX 5 /\nENDPAGE\n",
       "Error: Unknown branch type: X"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\nENDCASE\n", "BRANCHES:\n 1 2 C 0\nENDPAGE\n",
       "has a capacitance of zero"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\nENDCASE\n", "BRANCHES:\n 1 0 R 1\n 2 0 R 1\n 1 2 R 1\nENDPAGE\n",
       "Too many branches:"},
      {head + "BRANCHES:\n 1 0 R 5\nENDCASE\n", "", "Page section found before the first MAP: section"},
      {head + "PGBList:\nA\nB\nENDPAGE\n 5\nENDCASE\n", "", "End_Of_File while reading data file"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\n 7 7\nENDCASE\n", "ENDPAGE\n",
       "Data line after the end of a page file"},
      {head + "MAP: p.dta\n 1 2 1 2\n 0 0\nENDCASE\n", "ENDCASE\n", "Missplaced ENDCASE: keyword in data file"},
      {head + "MAP: p.dta\n 1 2 1 9\n 0 0\nENDCASE\n", "ENDPAGE\n", "Invalid node number: "},
      {head + "MAP: p.dta\nENDCASE\n", "ENDPAGE\n", "Unexpected end of node mapping"},
      // A control value beyond the output limit is refused as one that is
      // not a finite number is.
      {cx_head + "CX:\n 1 0.5\n 2 1e300\nENDCASE\n", "", "Error while reading data: a CX value must lie within +-1e99"},
      {cx_head + "CX:\n 1 -1e99\nENDCASE\n", "", "Error while reading data: a CX value must lie within +-1e99"},
      {cx_head + "CX:\n 1 nan\nENDCASE\n", "", "Error while reading data"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    g_setup.StartMode = "DATA";
    ScratchDir dir("bad");
    if (!c.map.empty()) dir.write("m.map", c.map);
    if (!c.page.empty()) dir.write("p.dta", c.page);
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { read(c.map.empty() ? "missing.map" : "m.map"); })) << c.map << c.page;
    EXPECT_TRUE(cap.has(c.message)) << c.map << c.page << "\n--- console:\n" << cap.text();
    EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by ")) << c.message;
    testing::reset_reading_state();
  }
}

TEST_F(MapFile, PageDataLinesBeforeFirstKeyAndEmptySectionsAreSkipped) {
  // Data lines before a page file's first key line belong to no section and
  // are skipped (as the search of a module data file skips them); empty
  // sections are read as empty, also right before ENDPAGE and ENDCASE. The
  // page's BRANCHES: section after the data lines is read as usual.
  const std::string map =
      "DIMENSIONS:\n NODES = 2\n SUBSYS = 1\n BRANCHES = 2\n NNODES = 10\n"
      "PARAMETERS:\n TIME_STEP = 50e-6\nSUBSYSDIM:\n 1 2\nMAP: p.dta\n 1 2 1 2\n 0 0\nIGNORE:\nENDCASE\n";
  const char* pages[] = {
      " 1 2 3\n! a comment\n 4 5\nBRANCHES:\n 1 0 R 5\nDATADSD:\nDATADSO:\nENDPAGE\n",
      "DATADSO:\n 7\nBRANCHES:\n 1 0 R 5\nDATADSD:\nENDPAGE\n",
      " 1 2 3\nINCLUDE missing.dta\nBRANCHES:\n 1 0 R 5\nENDPAGE\n",
  };
  for (const char* page : pages) {
    for (int32 run = 1; run <= 2; ++run) {
      // The second run reads the files without the first run's pre-scan.
      if (run == 1) testing::reset_reading_state();
      g_setup.StartMode = "DATA";
      g_run.RunIndex = run;
      ScratchDir dir("leading");
      dir.write("m.map", map);
      dir.write("p.dta", page);
      ConsoleCapture cap;
      // A run that failed leaves nothing for the next one to read with.
      ASSERT_FALSE(aborts([&] { read("m.map"); })) << page << "\n--- console:\n" << cap.text();
      EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
      ASSERT_TRUE(key_is(g_datafile.DataSectionKey, "ENDCASE:")) << page << cap.text();
      EXPECT_EQ(g_case.MAP(3), 1) << page;
      EXPECT_EQ(g_case.MAP(4), 2) << page;
      ASSERT_EQ(g_solve.BranchCount(1), 1) << page << cap.text();
      EXPECT_NEAR(g_branch.GEQ(1, 1), 0.2, 1e-12);
      EXPECT_FALSE(cap.has("Unknown data file section")) << page;
    }
    g_run.RunIndex = 1;
    testing::reset_reading_state();
  }
}

TEST_F(MapFile, UnknownAndSkippedSections) {
  ScratchDir dir("skip");
  dir.write("m.map",
            "DIMENSIONS:\n NODES = 0\n PGBS = 1\nPARAMETERS:\n TIME_STEP = 50e-6\n"
            "PGBLIST:\n a line\nIGNORE:\n x\nIPGBS:\n 1 1\n 2 2 1\nENDCASE\n");
  ConsoleCapture cap;
  EXPECT_FALSE(aborts([&] { read("m.map"); })) << cap.text();
  EXPECT_TRUE(cap.has("READDATA: Unknown data file section: "));
  EXPECT_EQ(g_map.NumIPGBS, 2);  // the second group replaces the first
  EXPECT_EQ(g_nodes.IPGBS(1), 2);
  EXPECT_EQ(g_nodes.IPGBS(2), 1);
}

TEST_F(MapFile, ManaGroupsAndNewStylePage) {
  ScratchDir dir("mana");
  dir.write("m.map",
            "DIMENSIONS:\n NODES = 3\n SUBSYS = 2\n NNODES = 10\n NMANA = 2\n"
            "PARAMETERS:\n TIME_STEP = 50e-6\n USE_MANA = YES\nSUBSYSDIM:\n 2 3 3\n"
            "MAP: p.dta\n 0 2 1 2\n 0 2 1 2\n 0 0\nENDCASE\n");
  dir.write("p.dta", "MANA:\n 1\n 1 0\n 0\nENDPAGE\n");
  ConsoleCapture cap;
  read("m.map");
  EXPECT_EQ(g_map.MapFormat, "NEW");
  EXPECT_EQ(g_case.PageNodeList(2), 2);
  EXPECT_EQ(g_ptrs.NSUBS, 2);
  EXPECT_EQ(g_mna.NumManaRecords, 2);
  EXPECT_EQ(g_mna.ManaRecords(1).Subsystem, 1);
  EXPECT_EQ(g_mna.ManaRecords(1).PairCount, 1);
  EXPECT_EQ(g_mna.ManaRecords(1).node(1), 1);
  EXPECT_EQ(g_mna.ManaRecords(2).Subsystem, 0);
}

}  // namespace
}  // namespace korva
