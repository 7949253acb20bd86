#include <cstdio>

#include "runframe_support.hpp"

namespace korva {
namespace {

using rftest::g_calls;

class RunframeStorageChecks : public rftest::RunframeTest {
 protected:
  void SetUp() override {
    RunframeTest::SetUp();
    rf::ND(10) = 100;
    rf::ND(27) = rf::ND(28) = rf::ND(29) = rf::ND(30) = 50;
  }
  static std::string row(const char* label, int recorded, int current) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-13s%8d      %8d", label, recorded, current);
    return buf;
  }
};

TEST_F(RunframeStorageChecks, ChkstorRecordsTheUsedDimensions) {
  rf::NumSubsystems = 3;
  rf::BusCount.allocate_cleared(3);
  rf::BusCount(1) = 4;
  rf::BusCount(2) = 9;
  rf::BusCount(3) = 2;
  rf::NumTransformers = 2;
  rf::TrfWdgCount.allocate_cleared(2);
  rf::TrfWdgCount(1) = 3;
  rf::TrfWdgCount(2) = 2;
  rf::NEXC = 100;  // exactly the available size: passes
  rf::NSTORL = 5;
  rf::NSTORI = 6;
  rf::NSTORF = 7;
  rf::NSTORC = 8;
  rf::NSTXFRL = 2;
  rf::NSTXFRI = 3;
  rf::NSTXFRF = 4;
  rf::NSTXFRC = 5;
  rf::NRTCL = 11;
  rf::NRTCI = 12;
  rf::NRTCF = 13;
  rf::NRTCC = 14;
  CHKSTOR();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(console_.empty());
  const int expect[][2] = {{1, 9},   {2, 3},   {3, 3},   {4, 2},   {10, 100}, {27, 4},  {28, 5},  {29, 6}, {30, 7},
                           {51, 1},  {52, 2},  {59, 3},  {60, 4},  {61, 10},  {62, 11}, {63, 12}, {64, 13}};
  for (const auto& e : expect) EXPECT_EQ(rf::NDUSED(e[0]), e[1]) << "NDUSED(" << e[0] << ")";
}

TEST_F(RunframeStorageChecks, ChkstorReportsEveryArrayThatIsTooSmall) {
  struct Case {
    int32 nexc, nstori, nstorf;
    std::vector<std::string> lines;
  };
  const std::string tail[] = {" The storage is set by HALDO by adding up", " the storage requirements as specified by",
                              " the #STORAGE: syntax in each component."};
  const Case cases[] = {
      {101, 1, 1, {" KORVA: STOR array dimension exceeded", " Required Dimension:         101"}},
      {0, 52, 60,
       {" KORVA: STORI array dimension exceeded", " Required Dimension:          51",
        " KORVA: STORF array dimension exceeded", " Required Dimension:          59"}},
  };
  for (const Case& c : cases) {
    console_.clear();
    g_calls.clear();
    rf::NEXC = c.nexc;
    rf::NSTORI = c.nstori;
    rf::NSTORF = c.nstorf;
    EXPECT_THROW(CHKSTOR(), RunAbort);
    std::vector<std::string> want = c.lines;
    want.insert(want.end(), std::begin(tail), std::end(tail));
    EXPECT_EQ(console_lines(), want);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], "ABNORMAL_END CHKSTOR 0");
  }
}

TEST_F(RunframeStorageChecks, PointerMovedInALaterStepIsReportedSideBySide) {
  rf::NEXC = 12;
  rf::NSTORF = 7;
  rf::NVAR = 3;
  CHKNEXC();  // first call records
  CHKNEXC();  // same values pass
  EXPECT_TRUE(console_.empty());
  rf::NSTORF = 9;
  g_run.TIME = 0.25;
  EXPECT_THROW(CHKNEXC(), RunAbort);
  const std::vector<std::string> want = {
      " ***************************************************",
      " ERROR: Storage Pointers have become Corrupt!",
      " This usually occurs when user-written subroutines",
      " incorrectly increment NEXCx or NSTORx pointers",
      " when using IF/ELSE/ENDIF logic.",
      " It also occurs when using invalid snapshot files!",
      "  ",
      " User Pointer values:",
      " Values At:    TIME=0           0.250000     Sec.",
      row("  NEXC    = ", 12, 12),
      row("  NSTORC  = ", 1, 1),
      row("  NSTORF  = ", 7, 9),
      row("  NSTORI  = ", 1, 1),
      row("  NSTORL  = ", 1, 1),
      " HALDO Pointer values:",
      row("  NSTOL   = ", 0, 0),
      row("  NSTOI   = ", 0, 0),
      row("  NSTOF   = ", 0, 0),
      row("  NSTOC   = ", 0, 0),
      row("  NVAR    = ", 3, 3),
      row("  NNODE   = ", 0, 0),
      row("  NSUBS   = ", 0, 0),
      row("  NTXFR   = ", 0, 0),
      " Check user-written models to ensure these pointers",
      " are incremented by the same amount each time step.",
      " ",
  };
  EXPECT_EQ(console_lines(), want);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], "ABNORMAL_END CHKNEXC 0");
}

TEST_F(RunframeStorageChecks, TransferAndConfigurationGroups) {
  CHKTXFRS();
  CHKNRTC();
  rf::NSTXFRI = 4;
  g_run.TIME = 2e-3;  // outside 0.1 .. 1e6: exponent form
  EXPECT_THROW(CHKTXFRS(), RunAbort);
  auto lines = console_lines();
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[3], " incorrectly increment NSTXFRx pointers");
  EXPECT_EQ(lines[8], " Values At:    TIME=0           0.200000E-02 Sec.");
  EXPECT_EQ(lines[9], row("  NSTXFRL  = ", 1, 1));
  EXPECT_EQ(lines[10], row("  NSTXFRI  = ", 1, 4));
  EXPECT_EQ(g_calls.back(), "ABNORMAL_END CHKTXFRS 0");

  console_.clear();
  rf::NRTCC = 99999999 + 1;  // too wide for eight columns
  EXPECT_THROW(CHKNRTC(), RunAbort);
  lines = console_lines();
  EXPECT_EQ(lines[3], " incorrectly increment NRTCx pointers");
  EXPECT_EQ(lines[12], "  NRTCC  =          1      ********");
  EXPECT_EQ(g_calls.back(), "ABNORMAL_END CHKNRTC 0");
}

TEST_F(RunframeStorageChecks, RecordsOutliveARun) {
  rf::NEXC = 5;
  CHKNEXC();
  // A second run of a multiple run compares with the first run's record.
  rf::NEXC = 6;
  EXPECT_THROW(CHKNEXC(), RunAbort);
}

}  // namespace
}  // namespace korva
