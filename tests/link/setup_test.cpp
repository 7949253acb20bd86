// Run set-up from the design environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "input/setup_from_link.hpp"
#include "input/map_state.hpp"
#include "lines/lines.hpp"
#include "link_fixture.hpp"
#include "run/run_abort.hpp"

namespace korva::test {
namespace {

class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    g_run.LinkActive = true;
    g_link_setup = LinkSetupState{};
    g_dims.ND[50] = 0;
    g_dims.ND[65] = 0;
  }
  void run(const std::vector<Msg>& msgs) {
    for (const Msg& m : msgs) l.peer.send(m);
    l.peer.send(Msg().i(19));
    testing::internal::CaptureStdout();
    try {
      GUIDIALOG();
    } catch (const RunAbort&) {
      ADD_FAILURE() << "the set-up ended the run";
    }
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  }
  Linked l;
  std::string out;
};

std::string field(const std::string& s) { return s + std::string(34 - s.size(), ' '); }

TEST_F(Setup, EndOfSetupAloneLeavesTheDefaults) {
  g_run.FINTIM = 9;
  g_run.NumRuns = 4;
  run({});
  EXPECT_EQ(g_setup.StartMode, "DATA");
  EXPECT_EQ(g_setup.FileNameTable[0], field("datafile"));
  EXPECT_EQ(g_run.FINTIM, 0.5);
  EXPECT_FALSE(g_run.OutputEnabled);
  EXPECT_FALSE(g_setup.SnapshotEnabled);
  EXPECT_EQ(g_run.NumRuns, 1);
  // "datafile" does not exist here: the catalogue's report of it is not
  // among the messages that go to the design environment, and the set-up
  // returns normally.
}

TEST_F(Setup, StartFilesOutputSnapshotsAndRuns) {
  // A short name in the build folder, read from there.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(KORVA_TEST_BINARY_DIR);
  const std::string map = "link_setup_test.map";
  std::ofstream(map) << "x\n";
  run({Msg().i(11).s("snap1.snp").i(1).r(2.0), Msg().i(10).s(map), Msg().i(13).s("outname"),
       Msg().i(15).s("timed.snp").r(0.0).i(2), Msg().i(16).i(0).s("base"), Msg().i(40).i(1), Msg().i(25),
       Msg().i(24).i(2), Msg().i(26).i(1).i(2).i(3), Msg().i(27).i(5).s("a").s("b"),
       Msg().i(9).i(2).r(1.5).r(2.5), Msg().i(9).i(1).r(3.5), Msg().i(30).i(1).r(-1.0)});
  EXPECT_EQ(g_setup.StartMode, "DATA");
  EXPECT_FALSE(g_run.SnapRelativeTime);
  EXPECT_EQ(g_setup.FileNameTable[0], field(map));
  EXPECT_EQ(g_setup.FileNameTable[7], field(map));
  EXPECT_EQ(g_run.FINTIM, 2.0);
  EXPECT_TRUE(g_run.OutputEnabled);
  EXPECT_EQ(g_setup.FileNameTable[3], field("outname"));
  EXPECT_EQ(g_setup.SnapshotTime, g_run.DELT);
  EXPECT_TRUE(g_setup.IncrementalSnapshots);
  EXPECT_TRUE(g_run.MultiRunFlag);
  EXPECT_TRUE(g_setup.ExtendRuns);
  EXPECT_EQ(g_run.NumRuns, 2);
  EXPECT_EQ(g_setup.ProjectRole, 2);
  EXPECT_TRUE(g_setup.DisplaysOff);
  EXPECT_EQ(g_setup.RunInstance, 2);
  EXPECT_EQ(g_setup.RunInstanceCount, 3);
  EXPECT_TRUE(g_xpl_link.SettingsReceived);
  EXPECT_EQ(g_xpl_link.Name2, "b" + std::string(25, ' '));
  ASSERT_EQ(g_case.DSX.extent(1), 1);  // the second message 9 replaces the first
  EXPECT_EQ(g_case.DSX(1), 3.5);
  EXPECT_EQ(g_dims.NDUSED[18], 1);
  EXPECT_EQ(g_setup.GlobalSubstVars(1), -1.0);
  std::filesystem::current_path(here);
}

// A snapshot start checks the snapshot file and tells the design
// environment the time the run starts from (message 17).
TEST_F(Setup, SnapshotStartSendsTheSnapshotTime) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(KORVA_TEST_BINARY_DIR);
  std::ofstream("link_start.snp") << "! KORVA SNAP-SHOT - Version, Time, Delt\n"
                                  << "   5.000000000000000       0.2500000000000000E+00   0.5000000000000000E-04\n";
  run({Msg().i(11).s("link_start.snp").i(1).r(2.0)});
  EXPECT_EQ(g_setup.StartMode, "SNAP");
  EXPECT_TRUE(g_run.SnapRelativeTime);
  auto m17 = l.peer.recv_code(17);
  ASSERT_TRUE(m17);
  m17->i();
  EXPECT_EQ(m17->r(), 0.25);
  EXPECT_EQ(g_run.DELT, 5.0e-5);
  std::filesystem::current_path(here);
}

TEST_F(Setup, MeterDefinitions) {
  run({Msg().i(18).i(1).i(1).i(9),  // before the counts: read and dropped
       Msg().i(17).i(3).i(2).i(2).i(1).i(1), Msg().i(18).i(3).i(4).i(5).i(6).i(7).i(8),
       Msg().i(18).i(1).i(0),
       // Power meter 1 on voltage meter 5 (no such row): three phases of lists.
       Msg().i(20).i(5).i(1).i(11).i(1).i(2).i(3).i(0).i(2).i(12).i(13).i(0).i(0).i(1).i(14).i(0).i(0),
       // Power meter 2 on voltage meter 3 (0 nodes): no lists.
       Msg().i(20).i(3)});
  EXPECT_EQ(g_link_setup.MeterDefCount, 3);
  // The first definition after the counts fills row 2 (row 1 went to the
  // dropped one): nodes 8, 6, 7 and the node count 4.
  EXPECT_EQ(g_gui.MeterDef(2, 1), 3);
  EXPECT_EQ(g_gui.MeterDef(2, 2), 4);
  EXPECT_EQ(g_gui.MeterInputs(2, 1), 8);
  EXPECT_EQ(g_gui.MeterInputs(2, 2), 6);
  EXPECT_EQ(g_gui.MeterInputs(2, 3), 7);
  EXPECT_EQ(g_gui.Meter3Source(1), 5);
  EXPECT_EQ(g_gui.Meter3Inputs(1, 1, 1), 11);
  EXPECT_EQ(g_gui.Meter3PairsA(1, 1, 1, 1), 2);
  EXPECT_EQ(g_gui.Meter3PairsA(1, 1, 1, 2), 3);
  EXPECT_EQ(g_gui.Meter3Inputs(1, 2, 1), 12);  // the second of two is dropped
  EXPECT_EQ(g_gui.Meter3Inputs(1, 3, 1), 14);
  EXPECT_EQ(g_gui.Meter3Source(2), 3);
  EXPECT_EQ(g_link_setup.PowerMeterNext, 3);
}

// Meter rows that name what the case does not have (a subsystem, a node, a
// branch, a negative count) are taken as the meters read them (0, or the
// element left out), each with a warning that names the row and what it
// names; a sound row gets none. The case here: two subsystems of 4 and 3
// nodes, 5 and 2 branches.
TEST_F(Setup, MeterRowsOutsideTheCaseAreWarned) {
  struct Case {
    const char* name;
    std::vector<Msg> msgs;
    std::vector<std::string> warnings;
  };
  const Msg counts = Msg().i(17).i(1).i(1).i(1).i(0).i(0);
  const Case cases[] = {
      {"sound", {counts, Msg().i(18).i(2).i(1).i(3), Msg().i(20).i(1).i(1).i(2).i(0).i(0)}, {}},
      {"subsystem_99",
       {counts, Msg().i(18).i(99).i(1).i(1)},
       {"Voltage meter 1 of the set-up names subsystem 99; the case has subsystems 1 to 2: the meter reads 0"}},
      {"subsystem_minus_1",
       {counts, Msg().i(18).i(-1).i(1).i(1)},
       {"Voltage meter 1 of the set-up names subsystem -1; the case has subsystems 1 to 2: the meter reads 0"}},
      {"node_5_of_4",
       {counts, Msg().i(18).i(1).i(2).i(4).i(5)},
       {"Voltage meter 1 of the set-up names node 5 of subsystem 1, which has nodes 1 to 4: it reads 0 V there"}},
      {"node_count_minus_5",
       {counts, Msg().i(18).i(1).i(-5)},
       {"Voltage meter 1 of the set-up has a node count of -5: the meter reads 0"}},
      {"branch_1e6",
       {counts, Msg().i(18).i(1).i(1).i(1), Msg().i(20).i(1).i(1).i(1000000).i(0).i(0)},
       {"Power meter 1 of the set-up names branch 1000000 of subsystem 1, which has branches 1 to 5: its current is "
        "left out"}},
      {"branch_3_of_2",
       {counts, Msg().i(18).i(2).i(1).i(1), Msg().i(20).i(1).i(1).i(3).i(0).i(0)},
       {"Power meter 1 of the set-up names branch 3 of subsystem 2, which has branches 1 to 2: its current is left "
        "out"}},
      {"branch_count_minus_5",
       {counts, Msg().i(18).i(1).i(1).i(1), Msg().i(20).i(1).i(-5).i(0).i(0)},
       {"Power meter 1 of the set-up has a branch count of -5 in phase 1: the phase has no branches"}},
      {"voltage_meter_7",
       {counts, Msg().i(18).i(1).i(1).i(1), Msg().i(20).i(7).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0)},
       {"Power meter 1 of the set-up names voltage meter 7, which the set-up does not define: the meter reads 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_link_setup = LinkSetupState{};
    run(c.msgs);
    g_map.NumSubsystems = 2;
    g_nodes.BusCount.allocate(2);
    g_nodes.BusCount(1) = 4;
    g_nodes.BusCount(2) = 3;
    g_solve.BranchCount.allocate(2);
    g_solve.BranchCount(1) = 5;
    g_solve.BranchCount(2) = 2;
    testing::internal::CaptureStdout();
    check_meter_rows();
    testing::internal::GetCapturedStdout();
    std::vector<std::string> got;
    for (auto m = l.peer.recv(200); m; m = l.peer.recv(200)) {
      if (m->i() != 14) continue;
      m->i(), m->i(), m->i(), m->i();
      got.push_back(m->s());
    }
    EXPECT_EQ(got, c.warnings);
  }
}

TEST_F(Setup, BadCountsAndALostLinkEndTheRun) {
  struct Case {
    Msg msg;
    const char* text;
  } cases[] = {
      {Msg().i(9).i(1000000).r(1.0), "Count 1000000 of set-up message 9"},
      {Msg().i(17).i(1).i(100000).i(100000).i(1).i(1), "Meter counts of set-up message 17 are too large"},
      {Msg().i(18).i(1).i(2147483647), "Count 2147483647 of set-up message 18"},
      {Msg().i(11).s("x"), "Incomplete set-up message 11"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.text);
    Linked fresh;
    fresh.peer.send(c.msg);
    testing::internal::CaptureStdout();
    EXPECT_THROW(GUIDIALOG(), RunAbort);
    testing::internal::GetCapturedStdout();
    expect_abort_messages(fresh.peer, c.text);
  }
  Linked closing;
  closing.peer.send(Msg().i(10).s("x"));
  closing.peer.close_conn();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_THROW(GUIDIALOG(), RunAbort);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("during the run set-up"), std::string::npos);
}

}  // namespace
}  // namespace korva::test
