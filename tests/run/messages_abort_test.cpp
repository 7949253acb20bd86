// The abort reporter: the framed report in its context modes, the ending of
// linked and stand-alone runs, ending a run on request, and KORVA_STOP.
#include <gtest/gtest.h>

#include "messages_support.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "input/data_files.hpp"
#include "input/run_setup.hpp"

namespace korva {
namespace {

using testing::abort_status;
using testing::join_lines;

// Checks the framed abort report and the calls that end a run, first as a pure function returning
// lines and then through the calls a run makes. The tests set the shared state g_run, g_setup,
// g_msg and g_datafile, make the call, and compare the console text and the fields sent over the
// link. Calls that end the run go through abort_status, which gives back the status. link_up must
// come before the call whose messages are to be read with received.
class AbortReporter : public testing::MessagesTest {
 protected:
  void TearDown() override {
    // The role is a global that the UserEndRun cases change, so it goes back to 0 here and no
    // later test starts as a slave.
    g_setup.ProjectRole = 0;
    testing::MessagesTest::TearDown();
  }
};

const std::string kFrame = " " + std::string(57, '=');
const std::string kDataLine = "  1  2  0.5 /" + std::string(59, ' ');                // 72 characters
// 27 characters of name and 45 blanks; the report keeps the first 34, which are the name and 7
// blanks, and then puts its dots.
const std::string kDataFile = "module_with_a_long_name.dta" + std::string(45, ' ');  // 72 characters
const std::string kMapFile = "case.map" + std::string(26, ' ');                       // 34 characters

// One context mode with the whole report expected for it, closing line of two blanks included.
struct ModeCase {
  int32 mode;
  std::vector<std::string> lines;
};

// Mode 1 adds the data line and its file, 2 the data line and the map file, 3 both file names. Any
// other mode tried, here 7 and -1, gives the bare report of mode 0.
TEST_F(AbortReporter, ReportInEachContextMode) {
  const std::string err = " ERROR: Abnormal termination of KORVA by RDCMNT      ";
  const std::string data1 = " Following is the last read data line:";
  const std::string data2 = " " + kDataLine;
  const std::string file = " Data file name: module_with_a_long_name.dta       ...";
  const std::string map = " Map/snap file name: case.map" + std::string(26, ' ');
  const std::vector<ModeCase> cases = {
      {0, {kFrame, err, kFrame, "  "}},
      {1, {kFrame, data1, data2, file, err, kFrame, "  "}},
      {2, {kFrame, data1, data2, map, err, kFrame, "  "}},
      {3, {kFrame, file, map, err, kFrame, "  "}},
      {7, {kFrame, err, kFrame, "  "}},
      {-1, {kFrame, err, kFrame, "  "}},
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(abort_report_lines("RDCMNT      ", c.mode, kDataLine, kDataFile, kMapFile), c.lines) << c.mode;
  }
  // The dots stand after the 34th character of the file name.
  EXPECT_EQ(file.size(), 1u + 16u + 34u + 3u);
  // A short routine name is padded to 12 characters.
  EXPECT_EQ(abort_report_lines("X", 0, "", "", "")[1], " ERROR: Abnormal termination of KORVA by X           ");
}

TEST_F(AbortReporter, StandAloneEndsWithStatus2000AfterTheReport) {
  link_up();  // would see anything sent
  // The link stays up while the run is marked as not linked, so an empty received proves that the
  // flag alone holds the messages back.
  g_run.LinkActive = false;
  EXPECT_EQ(abort_status([] { ABNORMAL_END("OPENFILE    ", 0); }), 2000);
  EXPECT_EQ(output(), join_lines({kFrame, " ERROR: Abnormal termination of KORVA by OPENFILE    ", kFrame, "  "}));
  EXPECT_TRUE(received({}).empty());
}

TEST_F(AbortReporter, ReportShowsTheRunsDataLineAndMapFile) {
  // The data line, its file name and the map slot are globals outside the fixture's tear-down
  // shown here, so they are saved now and put back at the end. The checks between are EXPECT,
  // which lets the restoring lines run after a failure too.
  const DataFileState saved_file = g_datafile;
  const std::string saved_map = map_file_name();
  g_datafile.DataLineText = kDataLine;
  g_datafile.DataFileName = kDataFile;
  // Set without blanks, yet the report shows it filled to 34 characters: 8 of name and 26 blanks.
  set_file_slot(kSlotMapFile, "case.map");
  EXPECT_EQ(abort_status([] { ABNORMAL_END("RDMAP       ", 3); }), 2000);
  EXPECT_EQ(output(), join_lines({kFrame, " Data file name: " + kDataFile.substr(0, 34) + "...",
                                  " Map/snap file name: " + kMapFile,
                                  " ERROR: Abnormal termination of KORVA by RDMAP       ", kFrame, "  "}));
  console.clear();
  EXPECT_EQ(abort_status([] { ABNORMAL_END("RDMAP       ", 1); }), 2000);
  EXPECT_NE(output().find(" " + kDataLine + "\n"), std::string::npos);
  g_datafile = saved_file;
  set_file_slot(kSlotMapFile, saved_map);
}

TEST_F(AbortReporter, LinkedSendsRunAbortedAndEndOfRun) {
  link_up();
  EXPECT_EQ(abort_status([] { ABNORMAL_END("INITCOM     ", 0); }), 2000);
  // The same console report; "RUN ABORTED" goes neither to the console nor
  // over the link.
  EXPECT_EQ(output(), join_lines({kFrame, " ERROR: Abnormal termination of KORVA by INITCOM     ", kFrame, "  "}));
  // Each string given to received is the field layout of one message, and each message closes with
  // "send": first the single integer 10, then three zeros.
  EXPECT_EQ(received({"i", "iii"}), (std::vector<std::string>{"i:10", "send", "i:0", "i:0", "i:0", "send"}));
}

// The state before the call, then the last step, the number of runs and the console lines expected
// after it.
struct EndRunCase {
  int32 mode, role, step, final_step, run_index, num_runs;
  int32 want_final, want_num_runs;
  std::vector<std::string> console;
};

// With step 10 of 100 the last step becomes 11. At step 99 the next step is already the last, so
// nothing changes or prints. Mode 1 in run 2 of 5 also cuts the number of runs to 2, but a slave
// in run 1 of 3 keeps all 3 and prints why.
TEST_F(AbortReporter, UserEndRun) {
  const std::string w = " ***WARN*** ";
  const std::vector<EndRunCase> cases = {
      // mode 0: the next step becomes the last one.
      {0, 0, 10, 100, 1, 1, 11, 1, {w + "Run ending on user request."}},
      {0, 0, 10, 100, 1, 3, 11, 3, {w + "Run ending on user request.", w + " Continuing with next run."}},
      {0, 2, 10, 100, 2, 2, 11, 2, {w + "Run ending on user request."}},
      // already in the last step or past it: nothing.
      {0, 0, 99, 100, 1, 1, 100, 1, {}},
      {1, 0, 120, 100, 1, 3, 100, 3, {}},
      // mode 1 on a slave keeps the multiple run going.
      {1, 2, 10, 100, 3, 3, 11, 3, {w + "Run ending on user request."}},
      {1, 2, 10, 100, 1, 3, 11, 3,
       {w + "Run ending on user request.", w + " Continuing with next run. ",
        w + "Slave simulations cannot finish without Master's consent."}},
      // mode 1 otherwise ends the simulation.
      {1, 1, 10, 100, 2, 5, 11, 2, {w + "Simulation ending on user request."}},
      // any other mode: nothing.
      {2, 0, 10, 100, 1, 1, 100, 1, {}},
  };
  for (const EndRunCase& c : cases) {
    console.clear();
    g_setup.ProjectRole = c.role;
    g_run.StepCount = c.step;
    g_run.FinalStep = c.final_step;
    g_run.RunIndex = c.run_index;
    g_run.NumRuns = c.num_runs;
    // Set anew for each case, since the zero checks below would prove nothing on an identity that
    // was already clear.
    SET_COMP_ID(5, 3);
    USER_END_RUN(c.mode);
    EXPECT_EQ(g_run.FinalStep, c.want_final) << c.mode << "," << c.role << "," << c.step;
    EXPECT_EQ(g_run.NumRuns, c.want_num_runs) << c.mode << "," << c.role << "," << c.step;
    EXPECT_EQ(output(), join_lines(c.console)) << c.mode << "," << c.role << "," << c.step;
    // The identity is cleared, also when nothing else changes.
    EXPECT_EQ(g_msg.MsgArgs.id1, 0);
    EXPECT_EQ(g_msg.MsgArgs.id2, 0);
  }
}

TEST_F(AbortReporter, UserEndRunLinkedGroupsTheWarningLines) {
  link_up();
  g_run.StepCount = 1;
  g_run.FinalStep = 50;
  g_run.RunIndex = 1;
  g_run.NumRuns = 2;
  USER_END_RUN(0);
  // Both lines travel in one message. The fourth integer is 1 for this warning and 2 for the error
  // in KorvaStopLinked; the fifth equals the number of text lines that follow.
  EXPECT_EQ(received({"iiiiiss"}), (std::vector<std::string>{"i:14", "i:0", "i:0", "i:1", "i:2", "s:Run ending on user request.",
                                                   "s: Continuing with next run.", "send"}));
}

// Unlike USER_END_RUN, this call leaves the identity set and the warning ends with it, each number
// right-aligned in 12 characters.
TEST_F(AbortReporter, KeepIdVariantNamesTheComponent) {
  g_run.StepCount = 1;
  g_run.FinalStep = 50;
  SET_COMP_ID(5, 3);
  USER_END_RUN_KEEP_ID(0);
  EXPECT_EQ(output(), " ***WARN*** Run ending on user request.[           5 :           3 ]\n");
  EXPECT_EQ(g_msg.MsgArgs.id1, 5);
}

// The four error lines must come before the frame, and the report is that of mode 0, with the 10
// letters of KORVA_STOP padded to 12.
TEST_F(AbortReporter, KorvaStop) {
  const int status = abort_status([] { KORVA_STOP(); });
  EXPECT_EQ(status, 2000);
  const std::string e = " ***ERROR** ";
  EXPECT_EQ(output(), join_lines({e + "ERROR: KORVA is Terminated by a User-Written Routine. ",
                                  e + "This message is generated by a call to KORVA_STOP in your ",
                                  e + "code. You should communicate any diagnostic messages before ",
                                  e + "calling this routine.", kFrame,
                                  " ERROR: Abnormal termination of KORVA by KORVA_STOP  ", kFrame, "  "}));
}

TEST_F(AbortReporter, KorvaStopLinked) {
  link_up();
  EXPECT_EQ(abort_status([] { KORVA_STOP(); }), 2000);
  // The explanation goes out first as one message of four lines, followed by the same two messages
  // as in any linked abort tested above.
  EXPECT_EQ(received({"iiiiissss", "i", "iii"}),
            (std::vector<std::string>{"i:14", "i:0", "i:0", "i:2", "i:4",
                                      "s:ERROR: KORVA is Terminated by a User-Written Routine. ",
                                      "s:This message is generated by a call to KORVA_STOP in your ",
                                      "s:code. You should communicate any diagnostic messages before ",
                                      "s:calling this routine.", "send", "i:10", "send", "i:0", "i:0", "i:0", "send"}));
  // Only the report reaches the console.
  EXPECT_EQ(output(), join_lines({kFrame, " ERROR: Abnormal termination of KORVA by KORVA_STOP  ", kFrame, "  "}));
}

}  // namespace
}  // namespace korva
