// Faults in the data of the bridge test case (tests/cases/case_bridge), made
// on a copy as a user makes them: each run ends with the fatal status and a
// message that names the file being read when the fault was met, the module
// whose data is short and what was expected, not the page read last nor the
// module that runs into the shortage later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

struct Misplaced {
  const char* name;
  // Edits of the copied files: file, text replaced, replacement.
  std::vector<std::vector<std::string>> edits;
  std::vector<std::string> console;  // texts the console must show, in order
};

class MisplacedData : public ::testing::TestWithParam<Misplaced> {};

TEST_P(MisplacedData, MessageNamesTheFileAndTheModule) {
  const Misplaced& c = GetParam();
  Scratch f(std::string("misplaced_") + c.name);
  f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/AvgBridge.dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_bridge/*");
  for (const auto& e : c.edits) ASSERT_TRUE(replace_in(f.dir + "/" + e[0], e[1], e[2])) << e[0] << ": " << e[1];
  const CaseRun r = run_case(KORVA_BRIDGE_CASE, f.dir, "0\n0\nbridge.map\n1\n1\nbr\n0\n0\n", "on", "", 0);
  EXPECT_EQ(r.status, 2000 % 256) << r.console;
  std::size_t from = 0;
  for (const std::string& want : c.console) {
    const std::size_t at = r.console.find(want, from);
    ASSERT_NE(at, std::string::npos) << "missing (in order): \"" << want << "\"\n" << r.console;
    from = at + want.size();
  }
  // The bridge's page, read last of the map's pages, is named by none of them.
  EXPECT_FALSE(has(r.console, "AvgBridge")) << r.console;
}

const std::string kDataFile = " Data file name: ";

INSTANTIATE_TEST_SUITE_P(
    BridgeCase, MisplacedData,
    ::testing::Values(
        // A branch line removed from the first page: its module is short of
        // a branch, and every later module's branches would be shifted.
        Misplaced{"branch_line_removed",
                  {{"Rig.dta", " 5 0 R 10.0\n", ""}},
                  {" Module Rig, page 1:\n",
                   " its page file holds 5 branches (BRANCHES:), the module's footprint needs 6\n",
                   " ERROR: Abnormal termination of KORVA by Rig"}},
        // A fault in the map after its pages: the map is the file being read.
        Misplaced{"map_after_the_pages",
                  {{"bridge.map", "CXMAP:\n 1 1\n", "CXMAP:\n 1 x\n"}},
                  {kDataFile + e2e::padded("bridge.map", 34) + "...\n",
                   " ERROR: Abnormal termination of KORVA by RDCXMAPPING"}},
        // Fewer channel names than PGBS: the map ends inside the list.
        Misplaced{"fewer_channel_names",
                  {{"bridge.map", " PGBS = 12\n", " PGBS = 13\n"}},
                  {" PGBList: ends after 12 channel names; PGBS gives 13.\n",
                   " Following is the last read data line:\n ENDCASE:",
                   kDataFile + e2e::padded("bridge.map", 34) + "...\n",
                   " ERROR: Abnormal termination of KORVA by RDPGBLIST"}},
        // More channel names than PGBS.
        Misplaced{"more_channel_names",
                  {{"bridge.map", " PGBS = 12\n", " PGBS = 11\n"}},
                  {" PGBList: holds more channel names than the 11 of PGBS.\n",
                   " Following is the last read data line:\n Open3   breaker of phase 3 open",
                   kDataFile + e2e::padded("bridge.map", 34) + "...\n",
                   " ERROR: Abnormal termination of KORVA by RDPGBLIST"}}),
    [](const ::testing::TestParamInfo<Misplaced>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace korva::casetest
