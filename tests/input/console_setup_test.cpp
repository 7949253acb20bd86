// The console dialogue of a stand-alone run, driven through standard input.
#include <gtest/gtest.h>

#include <cstdio>

#include "input/console_setup.hpp"
#include "input_test_util.hpp"

namespace korva {
namespace {

using testing::aborts;
using testing::ConsoleCapture;
using testing::ScratchDir;

// The dialogue reads the process's standard input, so each test lists its answers in the exact
// order of the questions. One answer too many or too few shifts all that follow.
class Dialog : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_reading_state(); }
  void TearDown() override { testing::reset_reading_state(); }
  // Makes the given answers the standard input.
  void answers(const ScratchDir& dir, const std::string& text) {
    dir.write("answers.txt", text);
    // A failed assertion here returns from this helper only; the test body would still go on to
    // its own next statement.
    ASSERT_NE(std::freopen((dir.path() / "answers.txt").c_str(), "r", stdin), nullptr);
  }
};

TEST_F(Dialog, GoodAnswersGiveADataStart) {
  ScratchDir dir("dialog_good");
  dir.write("case.map", "DIMENSIONS:\n");
  // In order: data start, a blank for no snapshot, the map name, three runs, output on with its
  // file name, screen plot on, and two substitution variables with their values.
  answers(dir, "0\n\ncase.dat\n3\n1\nresult\n1\n2\n1.5\n-2\n");
  ConsoleCapture cap;
  DIALOG();
  EXPECT_EQ(g_setup.StartMode, "DATA");
  EXPECT_EQ(std::string(textio::rtrim(g_setup.FileNameTable[kSlotStartFile])), "case.map");
  EXPECT_EQ(std::string(textio::rtrim(g_setup.FileNameTable[kSlotTypedMap])), "case.dat");
  // The corrected name case.map goes to both slots, while the typed map slot keeps case.dat.
  EXPECT_EQ(g_setup.FileNameTable[kSlotSnapMap], g_setup.FileNameTable[kSlotStartFile]);
  EXPECT_EQ(g_run.NumRuns, 3);
  EXPECT_TRUE(g_run.MultiRunFlag);
  EXPECT_TRUE(g_run.OutputEnabled);
  EXPECT_EQ(std::string(textio::rtrim(g_setup.FileNameTable[kSlotOutput])), "result");
  EXPECT_TRUE(g_setup.ShowProgress);
  ASSERT_TRUE(g_setup.GlobalSubstVars.allocated());
  EXPECT_DOUBLE_EQ(g_setup.GlobalSubstVars(1), 1.5);
  EXPECT_DOUBLE_EQ(g_setup.GlobalSubstVars(2), -2.0);
  // Neither the blank answer nor the corrected file ending counts as a non-valid response.
  EXPECT_EQ(g_run.RetryCount, 0);
  EXPECT_TRUE(cap.has("\n IS CASE STARTING FROM DATA INPUT OR SNAPSHOT? \n ENTER 0 FOR DATA,  1 FOR SNAPSHOT:\n"));
  EXPECT_TRUE(cap.has(" ENTER MAP FILE NAME:\n (case_name.map)\n"));
  EXPECT_TRUE(cap.has(" Warning: case.dat has been interpreted as\n      >>> case.map <<<\n"));
  EXPECT_TRUE(cap.has(" ONLY THE LAST RUN OF MULTIPLE RUNS CAN PRODUCE A SCREEN PLOT."));
}

TEST_F(Dialog, RetryAfterAMissingFileAndABadNumber) {
  ScratchDir dir("dialog_retry");
  dir.write("case.map", "DIMENSIONS:\n");
  answers(dir, "0\n0\nnothere.map\ncase.map\nabc\n1\n0\n0\n0\n");
  ConsoleCapture cap;
  DIALOG();
  EXPECT_TRUE(cap.has(" **** INPUT FILE nothere.ma DOES NOT EXIST! ****"));
  EXPECT_TRUE(cap.has(" **** NON-VALID RESPONSE ****\n\n **** PLEASE TRY AGAIN ****"));
  // The count runs on across questions: one for the missing file and one for "abc", although a
  // good answer came between them.
  EXPECT_EQ(g_run.RetryCount, 2);
  EXPECT_EQ(g_run.NumRuns, 1);
  EXPECT_FALSE(g_run.OutputEnabled);
}

TEST_F(Dialog, FourthNonValidAnswerEndsTheRun) {
  ScratchDir dir("dialog_four");
  // All four answers go to the first question, so the limit is reached before any file is asked
  // for.
  answers(dir, "x\nx\nx\nx\n");
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { DIALOG(); }));
  EXPECT_TRUE(cap.has(" **** THIS IS YOUR LAST CHANCE! ****"));
  EXPECT_TRUE(cap.has(" **** SORRY, MAXIMUM OF FOUR ATTEMPTS ALLOWED ****"));
  EXPECT_EQ(g_run.RetryCount, 4);
}

TEST_F(Dialog, SnapshotSettingsAndSnapshotStart) {
  ScratchDir dir("dialog_snap");
  // The second record holds version, time and time step. DIALOG takes TIME 2.0 and DELT 50e-6 from
  // it, and the answer "old" finds this file without its ending.
  dir.write("old.snp", "! KORVA SNAP-SHOT - Version, Time, Delt\n 5.0 2.0 50e-6\n");
  // Snapshot start, incremental snapshots every 0.1 s, relabel time, one
  // run, no output, no plot, the snapshot, a finish time below DELT (not
  // valid), then 3 s, no substitution variables.
  answers(dir, "1\n-2\n0.1\nsnapout\n1\n1\n0\n0\nold\n1e-7\n3.0\n0\n");
  ConsoleCapture cap;
  DIALOG();
  EXPECT_EQ(g_setup.StartMode, "SNAP");
  EXPECT_TRUE(g_setup.SnapshotEnabled);
  EXPECT_TRUE(g_setup.IncrementalSnapshots);
  EXPECT_DOUBLE_EQ(g_setup.SnapshotInterval, 0.1);
  EXPECT_DOUBLE_EQ(g_setup.SnapshotTime, 2.1);  // made absolute by the snapshot's time
  EXPECT_TRUE(g_run.SnapRelativeTime);
  EXPECT_DOUBLE_EQ(g_run.TIME, 2.0);
  EXPECT_DOUBLE_EQ(g_run.DELT, 50e-6);
  // The finish time stays as typed at this point; unlike the snapshot time, it does not have the
  // snapshot's 2.0 s added.
  EXPECT_DOUBLE_EQ(g_run.FINTIM, 3.0);
  EXPECT_TRUE(cap.has(" THIS CASE WILL START AT T = "));
  // The one retry is the finish time 1e-7, which is below the step of 50e-6.
  EXPECT_EQ(g_run.RetryCount, 1);
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
}

TEST_F(Dialog, IncompatibleSnapshot) {
  ScratchDir dir("dialog_badsnap");
  dir.write("v4.snp", "! header\n 4.0 1.0 1e-5\n");
  // The answers end with the snapshot name, so the version 4.0 must be refused before a finish
  // time is asked for.
  answers(dir, "1\n0\n0\n1\n0\n0\nv4\n");
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { DIALOG(); }));
  EXPECT_TRUE(cap.has("ERROR: KORVA: Incompatible snap-shot file"));
  EXPECT_TRUE(cap.has("Seems like a HALDO V4 snap-shot file"));
}

TEST(MapNameFix, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"case.dat", "case.map"},
      {"case.dta", "case.map"},
      {"case.DAT", "case.DAT"},
      {"abcdefghijklmnopqrstuvwxyzabcdef.dat", "abcdefghijklmnopqrstuvwxyzabcdef.dat"},
  };
  for (const Case& c : cases) {
    ConsoleCapture cap;
    set_file_slot(kSlotStartFile, c.in);
    MAPNAME_FIX();
    // The slot comes back with at most 34 characters. The last name has 36, so it ends in ".d"
    // here and must not be turned into a ".map" name. The upper-case ".DAT" is also left alone.
    EXPECT_EQ(std::string(textio::rtrim(g_setup.FileNameTable[kSlotStartFile])), std::string(c.out).substr(0, 34));
  }
}

}  // namespace
}  // namespace korva
