// End to end: the controller's status word A (inverter errors) and its
// standby word reach the log's reports through the entry alone (the
// qtx_onectl cases: qtx_case with CfgFile14.txt, feeding at 0.5 per unit
// from a 385 V, 50 Hz grid). A swell to 1.25 of the rated voltage at 11 s
// first puts the unit in standby and then trips it; both reports name the
// grid error with the protection stage that status word B holds.
#include <gtest/gtest.h>

#include <string>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::count_of;
using korva::qtxe2e::Scratch;

std::string console_of(const char* exe, const std::string& name, const std::string& map) {
  Scratch s(name, exe, "CfgFile14.txt", {map});
  std::string console;
  EXPECT_EQ(s.run("0\n0\n" + map + "\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;
  return console;
}

// The trip: the standby report names the standby word's grid error (bit
// 2), the fault report status word A's (bit 10), each followed by the
// over-voltage stage of status word B; each report comes once.
TEST(QtxStatusWords, ATripReportsItsCauseFromTheStatusWords) {
  const std::string c = console_of(KORVA_QTX_ONECTL_ACK_CASE, "qtx_status_ack", "qtx_onectl_ack.map");
  EXPECT_EQ(count_of(c, "!! Inverter fault !!\n!! Grid Err.: !! VCtl.Hi1Lim !!\n"), 1) << c;
  EXPECT_EQ(count_of(c, "!! Inverter Standby !!\n!! Grid Err.: !! VCtl.Hi1Lim !!\n"), 1) << c;
  EXPECT_EQ(count_of(c, "!! Inverter fault !!"), 1) << c;
}

// Feeding at the rated voltage: no report at all.
TEST(QtxStatusWords, NoReportWhileFeedingAtRatedVoltage) {
  const std::string c = console_of(KORVA_QTX_ONECTL_NONE_CASE, "qtx_status_none", "qtx_onectl.map");
  EXPECT_EQ(count_of(c, "!! Inverter"), 0) << c;
  EXPECT_EQ(count_of(c, "Grid Err."), 0) << c;
}

}  // namespace
