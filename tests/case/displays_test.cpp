// Display values of GridSource and FaultBlock in a linked run under the fake
// design environment (tests/tools/fake_peer): the breaker states "BOpen"
// (2 open, 0 closed) in the first step and afterwards only on a change, the
// display groups "hide1" and "hide2" once, and "Pd", "Qd", "Vd" on display
// refresh (the first and the last step); nothing with displays off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

// Page numbers of the test case: GridSource 5, FaultBlock 12.
constexpr int kGsPage = 5, kFbPage = 12;

// A linked run of exe under the fake design environment in dir on map
// (pre: shell commands run first, with a trailing "&&"); returns the
// peer's record.
std::string run_under_peer(const std::string& dir, const std::string& map, const std::string& exe,
                           const std::string& pre, bool displays_off) {
  std::ofstream(dir + "/scenario") << "probe\n"
                                      "send 10 s:" << map << "\n"
                                   << (displays_off ? "send 26 i:1 i:0 i:0\n" : "")
                                   << "send 19\n"
                                      "expect 2\n"
                                      "send 1 i:100000\n"
                                      "expect 0\n"
                                      "send 0\n"
                                      "expect -999\n"
                                      "send -999\n";
  const std::string cmd = "cd '" + dir + "' && " + pre + " python3 " + KORVA_FAKE_PEER + " --timeout 60 scenario -- " +
                          exe + " -v5 -locale english-us > record.txt 2>&1";
  std::system(cmd.c_str());
  return e2e::slurp(dir + "/record.txt");
}

std::string run_linked(const CaseFolder& f, bool displays_off) {
  // A coarser step (2^-12 s) keeps the record short.
  f.edit("modules.map", " TIME_STEP = 0.0001220703125", " TIME_STEP = 0.000244140625");
  return run_under_peer(f.dir, "modules.map", KORVA_MODULES_CASE, "CASE_MODULES_SCENARIO=fb_window", displays_off);
}

class Displays : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  }
};

TEST_F(Displays, BreakerStatesGroupsAndMeasurements) {
  CaseFolder f("displays_on");
  const std::string record = run_linked(f, false);
  ASSERT_TRUE(has(record, "exit 0")) << record;
  // Integer displays (12: id1, id2, value, name) by (page, id, name): the
  // values in order.
  std::map<std::string, std::vector<std::string>> ints;
  std::map<std::string, int> reals;
  for (const Frame& fr : frames(record)) {
    if (fr.code == 12 && fr.words.size() == 4)
      ints[fr.words[0] + " " + fr.words[1] + " " + fr.words[3]].push_back(fr.words[2]);
    if (fr.code == 11 && fr.words.size() == 4) {
      EXPECT_EQ(fr.words[0], std::to_string(kGsPage));
      EXPECT_EQ(fr.words[1], "970770654");
      ++reals[fr.words[3]];
    }
  }
  const std::string gs = std::to_string(kGsPage) + " ", fb = std::to_string(kFbPage) + " ";
  // GridSource, scenario 0: source E's breakers closed, the others open,
  // each sent once.
  const std::pair<const char*, const char*> sources[5] = {
      {"476039064", "2"}, {"117638274", "2"}, {"1523642552", "2"}, {"1541799691", "2"}, {"314261440", "0"}};
  for (const auto& [id, v] : sources)
    for (const char* name : {"BOpen1", "BOpen2", "BOpen3"})
      EXPECT_EQ(ints[gs + id + " " + name], std::vector<std::string>{v}) << id << " " << name;
  EXPECT_EQ(ints[gs + "970770654 hide1"], std::vector<std::string>{"1"});
  EXPECT_EQ(ints[gs + "970770654 hide2"], std::vector<std::string>{"1"});
  // FaultBlock: all open in the first step; the three-phase event closes
  // b+5, b+6, b+7 and they open again after it.
  for (const char* id : {"1532214641", "712146858", "737123005"})
    EXPECT_EQ(ints[fb + id + " BOpen"], (std::vector<std::string>{"2", "0", "2"})) << id;
  for (const char* id : {"1867043195", "1640244187", "228360876", "230208412", "520420120", "35916684"})
    EXPECT_EQ(ints[fb + id + " BOpen"], std::vector<std::string>{"2"}) << id;
  std::size_t count = 0;
  for (const auto& [k, v] : ints) count += v.size();
  EXPECT_EQ(count, 15u + 2u + 9u + 6u);
  // Pd, Qd, Vd in the first and the last step.
  EXPECT_EQ(reals["Pd"], 2);
  EXPECT_EQ(reals["Qd"], 2);
  EXPECT_EQ(reals["Vd"], 2);
}

TEST_F(Displays, NoneWithDisplaysOff) {
  CaseFolder f("displays_off");
  const std::string record = run_linked(f, true);
  ASSERT_TRUE(has(record, "exit 0")) << record;
  for (const Frame& fr : frames(record)) {
    EXPECT_NE(fr.code, 11);
    EXPECT_NE(fr.code, 12);
  }
}

// The inverter test case (QTxxxx with its AvgBridge) linked, to 25 ms.
std::string run_linked_inverter(const Scratch& f) {
  return run_under_peer(f.dir, "inverter.map", KORVA_INVERTER_CASE,
                        "sed -i 's/ FINISH_TIME = 0.03/ FINISH_TIME = 0.025/' inverter.map &&", false);
}

TEST_F(Displays, InverterBreakersInTheFirstStepAndOnChanges) {
  Scratch f("displays_inverter");
  f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/QTxxxx.dta");
  f.copy_in(std::string(KORVA_PLANT_RUN_DIR) + "/AvgBridge.dta");
  f.copy_in(std::string(KORVA_TEST_CASES_DIR) + "/case_inverter/*");
  const std::string record = run_linked_inverter(f);
  ASSERT_TRUE(has(record, "exit 0")) << record;
  std::map<std::string, std::vector<std::string>> ints;
  int P = 0, Q = 0;
  for (const Frame& fr : frames(record)) {
    if (fr.code == 12 && fr.words.size() == 4)
      ints[fr.words[0] + " " + fr.words[1] + " " + fr.words[3]].push_back(fr.words[2]);
    if (fr.code == 11 && fr.words.size() == 4 && fr.words[0] == "2" && fr.words[1] == "945457058") {
      P += fr.words[3] == "P";
      Q += fr.words[3] == "Q";
    }
  }
  // The empty controller task commands every breaker group and DC breakers
  // Q and R open: each sent once, in the first step. The pre-charge
  // breakers P and S are closed until the enable time (20 ms), then open.
  for (const char* id : {"945457058", "1421691469", "1356420007", "2045792080"})
    for (const char* name : {"BOpen1", "BOpen2", "BOpen3"})
      EXPECT_EQ(ints[std::string("2 ") + id + " " + name], std::vector<std::string>{"2"}) << id << " " << name;
  for (const char* id : {"812126962", "124265150"})
    EXPECT_EQ(ints[std::string("2 ") + id + " BOpen"], std::vector<std::string>{"2"}) << id;
  for (const char* id : {"640815522", "1399995169"})
    EXPECT_EQ(ints[std::string("2 ") + id + " BOpen"], (std::vector<std::string>{"0", "2"})) << id;
  // The blocked bridge's breakers, on its own page.
  for (const char* name : {"BOpen1", "BOpen2", "BOpen3"})
    EXPECT_EQ(ints[std::string("3 645087414 ") + name], std::vector<std::string>{"2"}) << name;
  std::size_t count = 0;
  for (const auto& [k, v] : ints) count += v.size();
  EXPECT_EQ(count, 16u + 2u + 3u);
  // P and Q on display refresh (the first and the last step).
  EXPECT_EQ(P, 2);
  EXPECT_EQ(Q, 2);
}

}  // namespace
}  // namespace korva::casetest
