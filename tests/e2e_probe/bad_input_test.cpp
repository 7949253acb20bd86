// Bad input given to the example case as a user gives it (stand-alone, set-up
// answers from a file): each run ends with the message that names the fault,
// the abort report of the routine that met it, and the status of a fatal
// error (2000, of which the process exit keeps the low 8 bits: 208), without
// a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

constexpr int kFatalExit = 2000 % 256;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct BadInput {
  const char* name;
  const char* answers;
  // Edits of the example's files: file, text replaced, replacement.
  std::vector<std::vector<std::string>> edits;
  std::vector<std::string> console;  // texts the console must show, in order
};

// The example's files in the scratch folder, each edit (file, text
// replaced, replacement) made in them.
void example_with_edits(const Scratch& s, const std::vector<std::vector<std::string>>& edits) {
  const std::string ex = KORVA_EXAMPLE_DIR;
  s.copy_in(ex + "/station.map " + ex + "/station.dta");
  for (const auto& e : edits) {
    const std::string path = s.dir + "/" + e[0];
    const std::string text = slurp(path);
    const std::string changed = replaced(text, e[1], e[2]);
    ASSERT_NE(changed, text) << "fixture edit of " << e[0] << " did not apply";
    std::ofstream(path) << changed;
  }
}

class ExampleBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(ExampleBadInput, EndsWithTheMessageAndTheFatalStatus) {
  const BadInput& c = GetParam();
  Scratch s(std::string("bad_input_") + c.name);
  ASSERT_NO_FATAL_FAILURE(example_with_edits(s, c.edits));
  std::ofstream(s.dir + "/answers") << c.answers;
  std::string console;
  EXPECT_EQ(run_alone(KORVA_EXAMPLE_CASE, s.dir, "answers", console), kFatalExit) << console;
  std::size_t from = 0;
  for (const std::string& want : c.console) {
    const std::size_t at = console.find(want, from);
    ASSERT_NE(at, std::string::npos) << "missing (in order): \"" << want << "\"\n" << console;
    from = at + want.size();
  }
  // The abort report is the last thing the run prints.
  EXPECT_EQ(console.substr(console.size() - 62), std::string(57, '=').insert(0, " ") + "\n  \n");
  // Every fault here is met before the output files are opened.
  for (const auto& f : std::filesystem::directory_iterator(s.dir))
    EXPECT_NE(f.path().extension(), ".out") << f.path();
}

const std::string kAnswers = "0\n0\nstation.map\n1\n1\nstation\n0\n0\n";

INSTANTIATE_TEST_SUITE_P(
    Example, ExampleBadInput,
    ::testing::Values(
        // The map file does not exist: the name counts as a non-valid answer;
        // the answers after it are taken as further map names, the third
        // non-valid answer restarts the questions and the fourth ends the run.
        BadInput{"missing_map_file",
                 "0\n0\nnosuch.map\n1\n1\nstation\n0\n0\n",
                 {},
                 {" **** INPUT FILE nosuch.map DOES NOT EXIST! ****", " **** THIS IS YOUR LAST CHANCE! ****",
                  " **** NON-VALID RESPONSE ****", " **** SORRY, MAXIMUM OF FOUR ATTEMPTS ALLOWED ****",
                  " ERROR: Abnormal termination of KORVA by OUTMSG      \n"}},
        // The same when the answers end right after the name: an ended input
        // keeps the name (after the restart, the default name "datafile").
        BadInput{"missing_map_file_input_ends",
                 "0\n0\nnosuch.map\n",
                 {},
                 {" **** INPUT FILE nosuch.map DOES NOT EXIST! ****", " **** INPUT FILE nosuch.map DOES NOT EXIST! ****",
                  " **** THIS IS YOUR LAST CHANCE! ****", " **** INPUT FILE datafile   DOES NOT EXIST! ****",
                  " **** SORRY, MAXIMUM OF FOUR ATTEMPTS ALLOWED ****",
                  " ERROR: Abnormal termination of KORVA by OUTMSG      \n"}},
        // The map file names a page file that does not exist.
        BadInput{"missing_page_file",
                 kAnswers.c_str(),
                 {{"station.map", "MAP: station.dta", "MAP: nosuch.dta"}},
                 {"KORVA: Error while opening file for read: nosuch.dta\n",
                  " ERROR: Abnormal termination of KORVA by OPENFILE    \n"}},
        // The module data file lacks the section of the dynamics code's data.
        BadInput{"missing_dta_section",
                 kAnswers.c_str(),
                 {{"station.dta", "DATADSD:", "IGNORE:"}},
                 // The key, 72 characters, does not fit on the message's line.
                 {" ERROR: Could not find section: \n DATADSD:" + std::string(72 - 8, ' ') + "\n",
                  " Following is the last read data line:\n", " Data file name: " + korva::e2e::padded("station.dta", 34) + "...\n",
                  " ERROR: Abnormal termination of KORVA by GOTOSECTION \n"}},
        // Dimensions whose arrays cannot fit in the machine's memory: the run
        // ends before allocating them, naming the dimension.
        BadInput{"huge_dimensions",
                 kAnswers.c_str(),
                 {{"station.map", " NODES = 6", " NODES = 2000000000"}},
                 {"ERROR: Not enough memory for the arrays of these dimensions.\n",
                  "Dimension NODES = 2000000000\n", "The node arrays need ",
                  " ERROR: Abnormal termination of KORVA by RDDIM       \n"}},
        // A branch record that holds fewer values than its type word takes
        // (the inductance left out), or more (a decimal comma splits the
        // resistance in two): a read error, not a part of 0.
        BadInput{"branch_value_missing",
                 kAnswers.c_str(),
                 {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10.0"}},
                 {"The type word RL takes 2 values, the record gives 1\n", "Error while reading branch data\n",
                  " Data file name: " + korva::e2e::padded("station.dta", 34) + "...\n",
                  " ERROR: Abnormal termination of KORVA by RDBRS       \n"}},
        BadInput{"branch_decimal_comma",
                 kAnswers.c_str(),
                 {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10,0 0.02"}},
                 {"The type word RL takes 2 values, the record gives 3\n", "Error while reading branch data\n",
                  " ERROR: Abnormal termination of KORVA by RDBRS       \n"}},
        // The map file named is a device that never ends a line: refused
        // when it is opened, not read for ever.
        BadInput{"map_file_is_a_device",
                 "0\n0\n/dev/zero\n1\n1\nstation\n0\n0\n",
                 {},
                 {"KORVA: File for read is a device or a pipe, not a file: /dev/zero\n",
                  " ERROR: Abnormal termination of KORVA by OPENFILE    \n"}},
        BadInput{"page_file_is_a_device",
                 kAnswers.c_str(),
                 {{"station.map", "MAP: station.dta", "MAP: /dev/zero"}},
                 {"KORVA: File for read is a device or a pipe, not a file: /dev/zero\n",
                  " ERROR: Abnormal termination of KORVA by OPENFILE    \n"}},
        // A type word with a letter outside the letter table is named as
        // unknown, whatever the count of its values (XL has as many as RL
        // takes; the small letters of rl are no letters of the table).
        BadInput{"branch_type_XL",
                 kAnswers.c_str(),
                 {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 XL 10.0 0.02"}},
                 {"Error: Unknown branch type: X\n",
                  "The type word XL is unknown: its letters are R, L, C, E, i, v, S, D and A\n",
                  " ERROR: Abnormal termination of KORVA by BRPARM      \n"}},
        BadInput{"branch_type_rl",
                 kAnswers.c_str(),
                 {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 rl 10.0 0.02"}},
                 {"Error: Unknown branch type: r\n", "The type word rl is unknown",
                  " ERROR: Abnormal termination of KORVA by BRPARM      \n"}},
        BadInput{"branch_type_RLX_slashed",
                 kAnswers.c_str(),
                 {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RLX 10.0 0.02 /"}},
                 {"Error: Unknown branch type: X\n", "The type word RLX is unknown",
                  " ERROR: Abnormal termination of KORVA by BRPARM      \n"}},
        // Nine values for two letters and no slash: the read runs past the
        // record's end.
        BadInput{"branch_nine_values",
                 kAnswers.c_str(),
                 {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10.0 0.02 0 0 0 0 0 0 0"}},
                 {"The type word RL takes 2 values, the record gives 9\n", "Error while reading branch data\n",
                  " ERROR: Abnormal termination of KORVA by RDBRS       \n"}},
        // The output files cannot be created: their folder does not exist.
        BadInput{"output_folder_missing",
                 "0\n0\nstation.map\n1\n1\nnodir/station\n0\n0\n",
                 {},
                 {"KORVA: Error while opening file: nodir/station.inf\n",
                  " ERROR: Abnormal termination of KORVA by OPENFILE1   \n"}}),
    [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

// Input that the example runs with, but not as its files seem to say: a
// parameter given twice (the later line holds), a page whose node map names
// one node for two of its nodes, a branch record whose values a slash ends
// (the missing ones are 0 by the free-format rule). Each is named in a
// warning or taken without one; the example's own files give none of them.
struct WarnedInput {
  const char* name;
  std::vector<std::vector<std::string>> edits;
  std::vector<std::string> console;  // texts the console must show, in order
  std::vector<std::string> absent;   // texts it must not show
  double second_row = 0.0;           // the output's second row time, when not 0
  bool same_rows = false;            // the output is that of the example's own files
};

class ExampleWarnedInput : public ::testing::TestWithParam<WarnedInput> {};

TEST_P(ExampleWarnedInput, RunsToItsEndWithTheWarning) {
  const WarnedInput& c = GetParam();
  Scratch s(std::string("warned_input_") + c.name);
  ASSERT_NO_FATAL_FAILURE(example_with_edits(s, c.edits));
  std::ofstream(s.dir + "/answers") << kAnswers;
  std::string console;
  EXPECT_EQ(run_alone(KORVA_EXAMPLE_CASE, s.dir, "answers", console), 0) << console;
  std::size_t from = 0;
  for (const std::string& want : c.console) {
    const std::size_t at = console.find(want, from);
    ASSERT_NE(at, std::string::npos) << "missing (in order): \"" << want << "\"\n" << console;
    from = at + want.size();
  }
  for (const std::string& not_wanted : c.absent) EXPECT_EQ(console.find(not_wanted), std::string::npos) << console;
  if (c.same_rows) {
    Scratch own(std::string("warned_input_own_") + c.name);
    ASSERT_NO_FATAL_FAILURE(example_with_edits(own, {}));
    std::ofstream(own.dir + "/answers") << kAnswers;
    std::string own_console;
    ASSERT_EQ(run_alone(KORVA_EXAMPLE_CASE, own.dir, "answers", own_console), 0) << own_console;
    const auto rows = read_out_files(s.dir + "/station", 1), own_rows = read_out_files(own.dir + "/station", 1);
    ASSERT_GT(own_rows.size(), 1u);
    EXPECT_EQ(rows, own_rows);
  }
  if (c.second_row > 0.0) {
    const auto rows = read_out_files(s.dir + "/station", 1);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows[1][0], c.second_row, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Example, ExampleWarnedInput,
    ::testing::Values(
        WarnedInput{"own_files", {}, {}, {"WARNING", "twice", "node map of page"}},
        WarnedInput{"time_step_twice",
                    {{"station.map", " TIME_STEP = 50e-6\n", " TIME_STEP = 50e-6\n TIME_STEP = 100e-6\n"}},
                    {"RDPARM: TIME_STEP given twice in Map/Snap file\n",
                     " WARNING: RDPARM: TIME_STEP is given on line 14 and again on line 15\n",
                     " in data file: station.map\n", " ... the value of line 15 is used\n"},
                    {},
                    // The later line's step (the print step raised to it).
                    100e-6},
        WarnedInput{"page_nodes_on_one_node",
                    // The load's phases b and c on one node (the subsystem one
                    // node smaller, so that no node is left unconnected).
                    {{"station.map", " 1 6 1 2 3 4 5 6\n", " 1 6 1 2 3 4 4 5\n"},
                     {"station.map", "SUBSYSDIM:\n 1 6\n", "SUBSYSDIM:\n 1 5\n"}},
                    {"NODELKUP: the node map of page station.dta:\n",
                     " its nodes 4 and 5 are both node 4 of subsystem 1;\n",
                     "each pair is one node of the network.\n"},
                    {}},
        WarnedInput{"branch_values_ended_by_a_slash",
                    {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10.0 0.02 /"}},
                    {},
                    {"Error while reading branch data"}},
        // All ten values of the record and no slash: the form the page
        // format gives; the letters take the first two. More than ten are
        // passed over as the read of ten leaves them.
        WarnedInput{"branch_ten_values_without_a_slash",
                    {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10.0 0.02 0 0 0 0 0 0 0 0"}},
                    {},
                    {"Error while reading branch data", "takes 2 values"},
                    0.0,
                    true},
        WarnedInput{"branch_eleven_values_without_a_slash",
                    {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10.0 0.02 0 0 0 0 0 0 0 0 7"}},
                    {},
                    {"Error while reading branch data", "takes 2 values"},
                    0.0,
                    true},
        WarnedInput{"branch_ten_values_with_a_slash",
                    {{"station.dta", " 4 0 RL 10.0 0.02", " 4 0 RL 10.0 0.02 0 0 0 0 0 0 0 0 /"}},
                    {},
                    {"Error while reading branch data", "takes 2 values"},
                    0.0,
                    true}),
    [](const ::testing::TestParamInfo<WarnedInput>& i) { return std::string(i.param.name); });

}  // namespace
