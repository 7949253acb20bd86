/*
 * Checks the guards on storage use. CHKSTOR writes the sizes in use to NDUSED and aborts when a
 * storage array is too small, while CHKNEXC, CHKTXFRS and CHKNRTC record their pointers on the
 * first call and abort when a later call finds another value. The tests set the global state
 * blocks by hand, call a check, and look at the captured console, the NDUSED entries or the thrown
 * RunAbort. The order of calls matters, because the first one fixes the values that later ones are
 * held to.
 */
#include <cstdio>

#include "run/abort_report.hpp"
#include "runframe_support.hpp"

namespace korva {
namespace {


class RunframeStorageChecks : public rftest::RunframeTest {
 protected:
  // The base SetUp must run first: its reset_state replaces g_dims, which would wipe sizes set
  // before it. The limits become 100 for STOR and 50 for each STORx array.
  void SetUp() override {
    RunframeTest::SetUp();
    g_dims.ND[10] = 100;
    g_dims.ND[27] = g_dims.ND[28] = g_dims.ND[29] = g_dims.ND[30] = 50;
  }
  // Builds one expected report row: the label padded to 13 columns, then two right-aligned fields
  // of eight with six blanks between them.
  static std::string row(const char* label, int recorded, int current) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-13s%8d      %8d", label, recorded, current);
    return buf;
  }
};

TEST_F(RunframeStorageChecks, ChkstorRecordsTheUsedDimensions) {
  g_map.NumSubsystems = 3;
  g_nodes.BusCount.allocate_cleared(3);
  g_nodes.BusCount(1) = 4;
  g_nodes.BusCount(2) = 9;
  g_nodes.BusCount(3) = 2;
  g_map.NumTransformers = 2;
  g_nodes.TrfWindingCount.allocate_cleared(2);
  g_nodes.TrfWindingCount(1) = 3;
  g_nodes.TrfWindingCount(2) = 2;
  g_ptrs.NEXC = 100;  // exactly the available size: passes
  g_ptrs.NSTORL = 5;
  g_ptrs.NSTORI = 6;
  g_ptrs.NSTORF = 7;
  g_ptrs.NSTORC = 8;
  g_ptrs.NSTXFRL = 2;
  g_ptrs.NSTXFRI = 3;
  g_ptrs.NSTXFRF = 4;
  g_ptrs.NSTXFRC = 5;
  g_ptrs.NRTCL = 11;
  g_ptrs.NRTCI = 12;
  g_ptrs.NRTCF = 13;
  g_ptrs.NRTCC = 14;
  CHKSTOR();
  EXPECT_TRUE(console_.empty());
  // The STORx, STXFRx and RTCx pointers stand one past the last element used, so NSTORL 5 gives 4
  // in entry 27 and NRTCC 14 gives 13 in entry 64. NEXC is itself the count and stays 100. Entry 1
  // takes the largest bus count, 9 out of 4, 9 and 2, not their sum.
  const int expect[][2] = {{1, 9},   {2, 3},   {3, 3},   {4, 2},   {10, 100}, {27, 4},  {28, 5},  {29, 6}, {30, 7},
                           {51, 1},  {52, 2},  {59, 3},  {60, 4},  {61, 10},  {62, 11}, {63, 12}, {64, 13}};
  for (const auto& e : expect) EXPECT_EQ(g_dims.NDUSED[static_cast<std::size_t>(e[0])], e[1]) << "NDUSED(" << e[0] << ")";
}

TEST_F(RunframeStorageChecks, ChkstorReportsEveryArrayThatIsTooSmall) {
  struct Case {
    int32 nexc, nstori, nstorf;
    std::vector<std::string> lines;
  };
  const std::string tail[] = {" The storage is set by HALDO by adding up", " the storage requirements as specified by",
                              " the #STORAGE: syntax in each component."};
  // Against a limit of 50, NSTORI 52 means 51 elements in use and NSTORF 60 means 59. Both arrays
  // are named before the single abort, and the closing advice is printed once.
  const Case cases[] = {
      {101, 1, 1, {" KORVA: STOR array dimension exceeded", " Required Dimension:         101"}},
      {0, 52, 60,
       {" KORVA: STORI array dimension exceeded", " Required Dimension:          51",
        " KORVA: STORF array dimension exceeded", " Required Dimension:          59"}},
  };
  for (const Case& c : cases) {
    console_.clear();
    g_ptrs.NEXC = c.nexc;
    g_ptrs.NSTORI = c.nstori;
    g_ptrs.NSTORF = c.nstorf;
    EXPECT_THROW(CHKSTOR(), RunAbort);
    std::vector<std::string> want = c.lines;
    want.insert(want.end(), std::begin(tail), std::end(tail));
    const auto report = abort_report_lines("CHKSTOR", 0, "", "", "");
    want.insert(want.end(), report.begin(), report.end());
    EXPECT_EQ(console_lines(), want);
  }
}

TEST_F(RunframeStorageChecks, PointerMovedInALaterStepIsReportedSideBySide) {
  g_ptrs.NEXC = 12;
  g_ptrs.NSTORF = 7;
  g_ptrs.NVAR = 3;
  CHKNEXC();  // first call records
  CHKNEXC();  // same values pass
  EXPECT_TRUE(console_.empty());
  // Only NSTORF moves, but the report also lists the unchanged pointers, with equal columns.
  g_ptrs.NSTORF = 9;
  g_run.TIME = 0.25;
  EXPECT_THROW(CHKNEXC(), RunAbort);
  std::vector<std::string> want = {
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
  const auto report = abort_report_lines("CHKNEXC", 0, "", "", "");
  want.insert(want.end(), report.begin(), report.end());
  EXPECT_EQ(console_lines(), want);
}

TEST_F(RunframeStorageChecks, TransferAndConfigurationGroups) {
  // The two routines keep separate records, so each needs its own first call before its pointers
  // change.
  CHKTXFRS();
  CHKNRTC();
  g_ptrs.NSTXFRI = 4;
  g_run.TIME = 2e-3;  // outside 0.1 .. 1e6: exponent form
  EXPECT_THROW(CHKTXFRS(), RunAbort);
  auto lines = console_lines();
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[3], " incorrectly increment NSTXFRx pointers");
  EXPECT_EQ(lines[8], " Values At:    TIME=0           0.200000E-02 Sec.");
  EXPECT_EQ(lines[9], row("  NSTXFRL  = ", 1, 1));
  EXPECT_EQ(lines[10], row("  NSTXFRI  = ", 1, 4));
  EXPECT_TRUE(aborted_by("CHKTXFRS")) << console_;

  console_.clear();
  g_ptrs.NRTCC = 99999999 + 1;  // too wide for eight columns
  EXPECT_THROW(CHKNRTC(), RunAbort);
  lines = console_lines();
  EXPECT_EQ(lines[3], " incorrectly increment NRTCx pointers");
  // 100000000 has nine digits, so the field is filled with asterisks. The text is spelled out
  // because row() would widen the column instead. Pointer rows start at index 9, which puts the
  // fourth one at 12.
  EXPECT_EQ(lines[12], "  NRTCC  =          1      ********");
  EXPECT_TRUE(aborted_by("CHKNRTC")) << console_;
}

// The fixture's reset_state calls forget_pointer_records, which keeps one test's record from
// failing the next test.
TEST_F(RunframeStorageChecks, RecordsOutliveARun) {
  g_ptrs.NEXC = 5;
  CHKNEXC();
  // A second run of a multiple run compares with the first run's record.
  g_ptrs.NEXC = 6;
  EXPECT_THROW(CHKNEXC(), RunAbort);
}

}  // namespace
}  // namespace korva
