// The module contract end to end: the case-modules test case's top, the
// module Load, calls InvFbDummy, DPS_Dummy twice, GridSource (with its
// XY_profile and SignalTruncator instances) and FaultBlock in every pass,
// and prints the running pointers after each pass and the transfer-table
// rows in the first and the last step.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

constexpr int kFatalExit = 2000 % 256;

TEST(CaseModules, RowsPagesAndPointersFollowTheCalls) {
  CaseFolder f("modules_contract");
  const CaseRun r = run_modules(f, "main");
  ASSERT_EQ(r.status, 0) << r.console;
  // Storage bases on entry of each dynamics call: Load, InvFbDummy,
  // DPS_Dummy, DPS_Dummy, GridSource, then XY_profile (117 STOF, 11 STOI)
  // and its SignalTruncator (86, 18) three times, and FaultBlock.
  const std::vector<std::string> expected_rows = {
      "1 0 0 0 0",     "2 0 0 0 0",      "3 0 0 11 0",     "4 0 0 22 0",
      "5 0 0 33 0",    "6 0 36 187 0",   "7 0 47 304 0",   "8 0 65 390 0",
      "9 0 76 507 0",  "10 0 94 593 0",  "11 0 105 710 0", "12 0 123 796 0",
  };
  const auto rows = lines_after(r.console, " row ");
  ASSERT_EQ(rows.size(), 2 * expected_rows.size()) << r.console;  // first and last step
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k], expected_rows[k % expected_rows.size()]);
  // Both passes end every pointer at the same values, in the first and the
  // last step; the begin chains at the same counts and node, subsystem and
  // branch pointers.
  const std::string dyn[3] = {"calls 13 NTXFR 12 NNODE 67 NSUBS 3", "NPGB 1 NTRF 0 NCX 1 NBRANCH 60",
                              "NSTOF 1231 NSTOI 381"};
  const std::string begin[3] = {"calls 13 NTXFR 0 NNODE 67 NSUBS 3", "NPGB 0 NTRF 0 NCX 1 NBRANCH 60",
                                "NSTOF 0 NSTOI 0"};
  for (const char* pass : {"dynamics", "output"}) {
    const auto p = lines_after(r.console, std::string("pointers ") + pass + ": ");
    ASSERT_EQ(p.size(), 6u) << pass;
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(p[k], dyn[k % 3]) << pass;
  }
  for (const char* pass : {"dynamics-begin", "output-begin"}) {
    const auto p = lines_after(r.console, std::string("pointers ") + pass + ": ");
    ASSERT_EQ(p.size(), 3u) << pass;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(p[k], begin[k]) << pass;
  }
  // The placeholders' outputs are zero, and their output entries clear
  // slot 11 of the block that their own row names.
  for (const auto& l : lines_after(r.console, "placeholder outputs ")) EXPECT_EQ(l, "0.000000");
  for (const auto& l : lines_after(r.console, "placeholder slot 11 ")) EXPECT_EQ(l, "0.000000 0.000000");
  EXPECT_EQ(lines_after(r.console, "placeholder slot 11 ").size(), 2u);
}

TEST(CaseModules, FaultBlockStoresItsArgumentsInArgumentOrder) {
  CaseFolder f("modules_arguments");
  const CaseRun r = run_modules(f, "main");
  ASSERT_EQ(r.status, 0) << r.console;
  // Main's 93 values (integers marked), split into reals and integers.
  struct A {
    double v;
    bool integer;
  };
  std::vector<A> args = {{0.0, false}, {0.0, false}};
  for (int k = 0; k < 12; ++k) args.insert(args.end(), {{0, true}, {0.0, false}, {0.0, false}, {0.0, false}});
  args.insert(args.end(), {{0, true}, {0.0, false}, {30.0, false}, {0.43, false}, {0, true}, {18.0, false}});
  for (int k = 0; k < 13; ++k) args.push_back({0.0, false});
  args.insert(args.end(), {{3.0, false}, {1, true}, {1, true}, {5.0, false}, {0.43, false}, {0, true},
                           {18.0, false}, {3.0, false}, {50.0, false}});
  for (int k = 0; k < 15; ++k) args.push_back({0.0, false});
  ASSERT_EQ(args.size(), 93u);
  std::vector<double> reals, ints;
  for (const A& a : args) (a.integer ? ints : reals).push_back(a.v);
  ASSERT_EQ(reals.size(), 76u);
  ASSERT_EQ(ints.size(), 17u);
  // Reported after the first step and again after the last.
  const auto rs = lines_after(r.console, "FaultBlock real ");
  const auto is = lines_after(r.console, "FaultBlock integer ");
  ASSERT_EQ(rs.size(), 2 * 76u);
  ASSERT_EQ(is.size(), 2 * 17u);
  for (std::size_t k = 0; k < rs.size(); ++k) {
    int slot = 0;
    double v = 0.0;
    ASSERT_EQ(std::sscanf(rs[k].c_str(), "%d %lf", &slot, &v), 2);
    EXPECT_EQ(slot, static_cast<int>(k % 76 + 1));
    EXPECT_DOUBLE_EQ(v, reals[k % 76]) << "real slot " << k % 76 + 1 << " report " << k / 76 + 1;
  }
  for (std::size_t k = 0; k < is.size(); ++k) {
    int slot = 0, v = 0;
    ASSERT_EQ(std::sscanf(is[k].c_str(), "%d %d", &slot, &v), 2);
    EXPECT_EQ(v, static_cast<int>(ints[k % 17])) << "integer slot " << k % 17 + 1 << " report " << k / 17 + 1;
  }
}

// The selection's records R_k (the lowest active event from k up, else the
// no-fault record) as the last step leaves them, for runs that end before,
// within and after the overlap of two events: event 2 (type 0, 36 ohm)
// from 0.125 s for 0.25 s, event 1 (type 2, 18 ohm) from 0.25 s for
// 0.125 s.
struct RecordsAtEnd {
  const char* finish;
  int r1, r2;  // event of R_1 and R_2 (0: no fault); R_3 .. R_16 no fault
};

class FaultBlockRecords : public ::testing::TestWithParam<RecordsAtEnd> {};

TEST_P(FaultBlockRecords, FollowTheActiveEventsToTheLastStep) {
  const RecordsAtEnd& c = GetParam();
  CaseFolder f(std::string("fb_records_") + c.finish);
  ASSERT_TRUE(f.edit("modules.map", " FINISH_TIME = 0.5", std::string(" FINISH_TIME = ") + c.finish));
  const CaseRun r = run_modules(f, "fb_overlap");
  ASSERT_EQ(r.status, 0) << r.console;
  const double records[3][4] = {{0.0, 0.0, 100.0, 9999999.0}, {0.25, 0.125, 2.0, 18.0}, {0.125, 0.25, 0.0, 36.0}};
  const auto rs = lines_after(r.console, "FaultBlock record ");
  ASSERT_EQ(rs.size(), 16u) << r.console;
  for (std::size_t k = 0; k < 16; ++k) {
    int slot = 0;
    double v[4] = {};
    ASSERT_EQ(std::sscanf(rs[k].c_str(), "%d %lf %lf %lf %lf", &slot, &v[0], &v[1], &v[2], &v[3]), 5);
    ASSERT_EQ(slot, static_cast<int>(k + 1));
    const int event = k == 0 ? c.r1 : k == 1 ? c.r2 : 0;
    for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(v[j], records[event][j]) << "R_" << k + 1 << " value " << j + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FaultBlockRecords,
                         ::testing::Values(RecordsAtEnd{"0.1", 0, 0}, RecordsAtEnd{"0.2", 2, 2},
                                           RecordsAtEnd{"0.3", 1, 2}, RecordsAtEnd{"0.45", 0, 0}),
                         [](const ::testing::TestParamInfo<RecordsAtEnd>& i) {
                           std::string s = i.param.finish;
                           s[1] = '_';
                           return "finish" + s;
                         });

// A run to a snapshot at half time, then on from it with every page and
// points file removed: the continued rows are the uninterrupted run's to
// the 14 digits of the ".out" files (interpolation and chatter removal are
// off in the map). The type-4 event spans the snapshot time, so the delay
// lines, the latch and the breakers continue from the snapshot. The
// reactive power at the resistive load is the difference of terms as large
// as the active power: its digits count on that scale.
TEST(CaseModules, ContinuesFromAHalfTimeSnapshotWithoutItsDataFiles) {
  CaseFolder f("modules_snapshot");
  const double half = 0.25;
  const CaseRun full = run_case(KORVA_MODULES_CASE, f.dir, e2e::data_answers("modules.map", half, "snap", "full"),
                                "fb_type4", "", kOutFiles);
  ASSERT_EQ(full.status, 0) << full.console;
  std::system(("cd '" + f.dir + "' && rm -f *.dta *.txt").c_str());
  const CaseRun cont = run_case(KORVA_MODULES_CASE, f.dir, e2e::snap_answers("snap.snp", half, "cont"), "fb_type4",
                                "", kOutFiles);
  ASSERT_EQ(cont.status, 0) << cont.console;
  const e2e::StepRows F = e2e::rows_by_step(f.dir + "/full", kPrint, kOutFiles);
  const e2e::StepRows C = e2e::rows_by_step(f.dir + "/cont", kPrint, kOutFiles);
  const long last = std::lround(0.5 / kPrint);
  ASSERT_EQ(F.size(), static_cast<std::size_t>(last + 1));
  ASSERT_EQ(C.size(), static_cast<std::size_t>(last - last / 2));
  EXPECT_EQ(C.begin()->first, last / 2 + 1);
  for (const auto& [step, row] : C) {
    const auto& want = F.at(step);
    ASSERT_EQ(row.size(), want.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      const double scale = c + 1 == kQ ? std::fabs(want[kP - 1]) : std::fabs(want[c]);
      EXPECT_NEAR(row[c], want[c], e2e::digits14(scale)) << "step " << step << " channel " << c + 1;
    }
  }
  // The continuation went through the event's latch: 2 uF held after it.
  EXPECT_DOUBLE_EQ(C.at(std::lround(0.4 / kPrint))[kCf - 1], 2.0);
}

struct BadInput {
  const char* name;
  // Edits: file, text replaced, replacement ("" for the whole file removed).
  std::vector<std::vector<std::string>> edits;
  std::vector<std::string> console;  // texts the console must show, in order
};

class CaseModulesBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(CaseModulesBadInput, EndsWithTheMessageAndTheFatalStatus) {
  const BadInput& c = GetParam();
  CaseFolder f(std::string("modules_bad_") + c.name);
  for (const auto& e : c.edits) {
    if (e.size() == 1)
      std::remove(f.path(e[0]).c_str());
    else
      ASSERT_TRUE(f.edit(e[0], e[1], e[2])) << e[0] << ": " << e[1];
  }
  const CaseRun r = run_modules(f, "main");
  EXPECT_EQ(r.status, kFatalExit) << r.console;
  std::size_t at = 0;
  for (const std::string& text : c.console) {
    const std::size_t found = r.console.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing \"" << text << "\" in\n" << r.console;
    at = found + text.size();
  }
  expect_no_sanitizer_report(r.console);
}

const std::string kAbort = "ERROR: Abnormal termination of KORVA by ";

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseModulesBadInput,
    ::testing::Values(
        BadInput{"missing_page", {{"InvFbDummy.dta"}}, {"KORVA: Error while opening file for read: ", "InvFbDummy.dta"}},
        BadInput{"no_output_section",
                 {{"DPS_Dummy.dta", "DATADSO:\n", ""}},
                 {"ERROR: Could not find section: ", "DATADSO:", kAbort}},
        BadInput{"missing_points_file",
                 {{"GridSource_voltage.txt"}},
                 {"KORVA: Error while opening file for read: ", "GridSource_voltage.txt"}},
        BadInput{"empty_points_file",
                 {{"GridSource_frequency.txt", " 0.0 50.0\n 1000.0 50.0\n", ""}},
                 {"Empty input data file ", kAbort + "XYFUNC"}},
        BadInput{"stof_below_footprint",
                 {{"modules.map", " STOF = 1231", " STOF = 1000"}},
                 {"Module FaultBlock, page 12:", "STOF holds 1000, the module's footprint needs 1231",
                  kAbort + "FaultBlock"}},
        BadInput{"stoi_below_footprint",
                 {{"modules.map", " STOI = 381", " STOI = 100"}},
                 {"Module XY_profile, page 10:", "STOI holds 100, the module's footprint needs 105",
                  kAbort + "XY_profile"}},
        BadInput{"txfrtable_below_calls",
                 {{"modules.map", " NPAGES = 12", " NPAGES = 11"}},
                 {"Module FaultBlock, page 12:", "TXFRTable (NPAGES) holds 11, the module's footprint needs 12",
                  kAbort + "FaultBlock"}},
        BadInput{"subs_below_footprint",
                 {{"modules.map", " SUBSYSPAGE = 3", " SUBSYSPAGE = 2"}, {"modules.map", " 3 1 1 1\n", " 2 1 1\n"}},
                 {"Module FaultBlock, page 12:", "SUBS (SUBSYSPAGE) holds 2, the module's footprint needs 3",
                  kAbort + "FaultBlock"}},
        BadInput{"subsystem_zero",
                 {{"modules.map", " 3 1 1 1\n", " 3 1 1 0\n"}},
                 {"Module FaultBlock, page 12:", "SUBS entry 3 names subsystem 0, the case has subsystems 1 to 1",
                  kAbort + "FaultBlock"}},
        BadInput{"branches_below_footprint",
                 {{"FaultBlock.dta", " 7 0 S\n", ""}},
                 {"Module FaultBlock, page 12:",
                  "its page file holds 17 branches (BRANCHES:), the module's footprint needs 18",
                  kAbort + "FaultBlock"}},
        BadInput{"cxmap_outside_cx",
                 {{"modules.map", "CXMAP:\n 1 1\n", "CXMAP:\n 1 3\n"}},
                 {"Module Load, page 1:", "CXMAP entry 1 is 3, CX holds 1 to 2", kAbort + "Load"}},
        // No CXMAP: section: the module's control entry was never given.
        BadInput{"cxmap_not_given",
                 {{"modules.map", " CXMAP = 1\n", ""}, {"modules.map", "CXMAP:\n 1 1\n", ""}},
                 {"Module Load, page 1:", "CXMAP entry 1 is 0, CX holds 1 to 2", kAbort + "Load"}},
        // A node that no branch of its page uses: the map reader lets it
        // through when it lies below NODES.
        BadInput{"node_beyond_subsystem",
                 {{"modules.map", " NODES = 36", " NODES = 40"}, {"modules.map", " 1 4 25 26 27 22\n", " 1 4 25 26 27 40\n"}},
                 {"Module Load, page 1:", "node 4 is node 40 of subsystem 1, which has 36 nodes", kAbort + "Load"}}),
    [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

// The case executable on a map of Station's page alone: Station keeps its
// row and header, then Main, whose footprint the map does not give, ends
// the run in the first step naming the first array short of it.
TEST(CaseExecutable, StationAloneStopsAtMainsFootprint) {
  CaseFolder f("emtcase_station");
  const CaseRun r = run_case(KORVA_EMTCASE, f.dir, "0\n0\nstation.map\n1\n1\nst\n0\n0\n", "main", "", 1);
  EXPECT_EQ(r.status, kFatalExit) << r.console;
  EXPECT_TRUE(has(r.console, "Module Main, page 2:")) << r.console;
  EXPECT_TRUE(has(r.console, "CXMAP holds 1, the module's footprint needs 7")) << r.console;
  EXPECT_TRUE(has(r.console, kAbort + "Main")) << r.console;
  expect_no_sanitizer_report(r.console);
  // Without Station's page file the run ends at its opening.
  std::remove(f.path("Station.dta").c_str());
  const CaseRun m = run_case(KORVA_EMTCASE, f.dir, "0\n0\nstation.map\n1\n1\nst\n0\n0\n", "main", "", 1);
  EXPECT_EQ(m.status, kFatalExit) << m.console;
  EXPECT_TRUE(has(m.console, "Station.dta")) << m.console;
}

}  // namespace
}  // namespace korva::casetest
