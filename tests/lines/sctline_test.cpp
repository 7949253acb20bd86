// The line pass of the dimension pre-scan: counts of lines, modes, buffer
// slots and poles and the dimension values it stores, over inline entries,
// header entries with line-constants files, and the option records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "../input/input_test_util.hpp"
#include "lines/lines.hpp"
#include "run/record_reader.hpp"

namespace korva {
namespace {

using testing::ConsoleCapture;
using testing::ScratchDir;

// Slots are named by number in the checks. As the tests show, 31 follows the travelling-wave
// buffer count, 36 the modes, 32 the elements of the mode matrices, 6 the modal lines, 5 the
// largest conductor count and 58 the number of entries.
int32 used(int n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }

// Unlike the reader tests, this fixture allocates no line arrays: the pass only counts. DELT has
// to be set after the reset, because travel times are turned into buffer slots by dividing by it.
class Sizing : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    g_linecount = LineCableCounters{};
    g_linread = LineReaderState{};
    g_xpl_link = XplLinkState{};
    g_run.DELT = 50e-6;
  }
  void TearDown() override { testing::reset_reading_state(); }
  // Writes the section file, opens it, takes its first key and runs the
  // sizing pass; returns the key the pass left.
  std::string run(const std::string& text) {
    dir.write("case.map", text);
    testing::open_data_file("case.map");
    RDCMNT();
    SCTLINE();
    return std::string(textio::rtrim(g_datafile.DataSectionKey));
  }
  // Puts a line-constants file next to case.map under its own name, which is the name the
  // TLINE-OUTPUT-DATA record of the map gives.
  void copy_case(const std::string& f) {
    std::filesystem::copy_file(std::filesystem::path(KORVA_TEST_CASES_DIR) / "lines" / f, dir.path() / f);
  }
  ScratchDir dir{"sctline"};
};

TEST_F(Sizing, InlineBergeronThreeModes) {
  const std::string key = run(
      "TLINES:\n"
      " 3 0 1 2 0.0 0.0 1.0 0.0 0.0\n"
      " 1 4 0.25 300 0 0 1 0 0\n"
      " 2 5 0.25 300 0 0 0 1 0\n"
      " 3 6 0.25 300 0 0 0 0 1\n"
      "BRANCHES:\n");
  EXPECT_EQ(key, "BRANCHES:");
  // The travel time is in milliseconds: 0.25 ms / 0.05 ms = 5 slots for each of the 3 modes. The
  // mode matrix takes 3 * 3 = 9.
  EXPECT_EQ(g_linecount.TravWaveFill, 15);
  EXPECT_EQ(g_linecount.ModeFill, 3);
  EXPECT_EQ(g_linecount.TiFill, 9);
  EXPECT_EQ(g_linecount.ModalLineCount, 1);
  EXPECT_EQ(used(5), 3);
  EXPECT_EQ(used(6), 1);
  EXPECT_EQ(used(31), 15);
  EXPECT_EQ(used(36), 3);
  EXPECT_EQ(used(58), 1);
}

TEST_F(Sizing, BufferLengthOfOneTravelTime) {
  struct Case {
    const char* options;
    const char* tau;
    int32 length;
    int32 short_count;
    bool abort;
  };
  // 0.23 ms is 4.6 steps: cut to 4 with interpolation, rounded to 5 without, and 1 for INFLENGTH
  // whatever the time. 0.04 ms (0.8 steps) and 0.03 ms (0.6 steps) are raised to one slot and
  // counted as short, but only the latter asks for an abort. The last case shows that option case
  // does not matter and comments may stand between options.
  const Case cases[] = {
      {"", "0.23", 4, 0, false},          {"NOINT\n", "0.23", 5, 0, false},
      {"INFLENGTH\n", "0.23", 1, 0, false}, {"NOINTERPOLATION\n", "0.23", 5, 0, false},
      {"", "0.04", 1, 1, false},          {"", "0.03", 1, 1, true},
      {"Noint\nC a comment\nInfLength\n", "2.0", 1, 0, false},
  };
  for (const Case& c : cases) {
    // Counts of successive passes add up, so each case starts from a reset state.
    SetUp();
    run(std::string("TLINES:\n 1 0 1 2 0 0 1 0 0\n") + c.options + " 1 2 " + c.tau + " 300 0 0 1\nBRANCHES:\n");
    EXPECT_EQ(used(31), c.length) << c.options << c.tau;
    EXPECT_EQ(g_linecount.ShortLineCount, c.short_count) << c.tau;
    EXPECT_EQ(g_linecount.TimeStepAbort, c.abort) << c.tau;
  }
}

TEST_F(Sizing, EmptySectionLeavesTheNextKeyAndChangesNothing) {
  // Any non-zero mark will do: an empty section must keep the stored value, not write a count of
  // zero over it.
  g_dims.NDUSED[31] = 77;
  EXPECT_EQ(run("TLINES:\nBRANCHES:\nBRANCHES:\n"), "BRANCHES:");
  EXPECT_EQ(used(31), 77);
}

TEST_F(Sizing, HeaderEntriesWithLineConstantsFiles) {
  copy_case("rot2.tlo");
  copy_case("fredep1.tlo");
  copy_case("frephase2.tlo");
  const std::string key = run(
      "TLINES:\n"
      "HALDO Line Constants\n"
      " 2 0\n"
      " 1 1 2 1 0 1 0\n"
      " 2 1 2 1 0 1 0\n"
      "TLINE-INPUT-DATA  rot2.tli\n"
      "TLINE-OUTPUT-DATA rot2.tlo\n"
      "HALDO Line Constants\n"
      " 1 0\n"
      " 1 3 1 0 1 0\n"
      " 2 3 1 0 1 0\n"
      "TLINE-INPUT-DATA  fredep1.tli\n"
      "TLINE-OUTPUT-DATA fredep1.tlo\n"
      "GLOBAL_TLINES:\n"
      "HALDO Line Constants\n"
      " 2 0\n"
      " 1 1 2 1 0 1 0\n"
      " 2 1 2 1 0 1 0\n"
      "TLINE-INPUT-DATA  frephase2.tli\n"
      "TLINE-OUTPUT-DATA frephase2.tlo\n"
      "HALDO Line Constants\n"
      " 4 2\n"
      " 1 1 2 3 4 1 0 1 0\n"
      "TLINE-INPUT-DATA  far.tli\n"
      "TLINE-OUTPUT-DATA far.tlo\n"
      "BRANCHES:\n");
  // One call handles both TLINES and GLOBAL_TLINES and stops at the first key that is not a line
  // section.
  EXPECT_EQ(key, "BRANCHES:");
  // rot2: NOINT, 0.35 ms = 7 steps and 0.25 ms = 5 steps; fredep1: 5 steps.
  EXPECT_EQ(used(31), 7 + 5 + 5);
  // Modes add up over the modal lines, 2 + 1; the next check adds the squares of the same counts.
  EXPECT_EQ(used(36), 3);
  EXPECT_EQ(used(32), 4 + 1);
  EXPECT_EQ(used(6), 2);
  EXPECT_EQ(used(35), 3);
  EXPECT_EQ(used(34), 2);
  EXPECT_EQ(used(8), 7);
  // frephase2: n = 2, conductor poles 3 and 4, one delay group of 5 poles
  // and 0.0002 s (4 steps).
  EXPECT_EQ(used(41), 1);
  EXPECT_EQ(used(42), 2);
  EXPECT_EQ(used(43), 2);
  // Conductor poles count once per conductor, 2 * (3 + 4) = 14. The group poles give 2 * 5 = 10
  // and, for the full matrix of residues, 2 * 2 * 5 = 20.
  EXPECT_EQ(used(47), 14);
  EXPECT_EQ(used(48), 10);
  EXPECT_EQ(used(46), 20);
  EXPECT_EQ(used(45), 4);
  EXPECT_EQ(used(44), 2 * (4 + 1));
  EXPECT_EQ(used(49), 5);
  // The client end reads no model; its conductor count sizes MAXMODES.
  EXPECT_EQ(used(70), 1);
  // The largest of the conductor counts 2, 1, 2 and 4. The 4 comes from the client entry, whose
  // far.tlo is deliberately absent from the scratch directory.
  EXPECT_EQ(used(5), 4);
  EXPECT_EQ(used(58), 4);
}

TEST_F(Sizing, MfdtdEntry) {
  run("TLINES:\nMFDTD  2 10\nNOINT\n 10\n 0.001\nBRANCHES:\n");
  EXPECT_EQ(used(54), 2);
  EXPECT_GE(used(56), 10);
  // One step covers 10 * 50e-6 = 5e-4 of the length 0.001, which makes 2 segments; the stored
  // value is one more.
  EXPECT_EQ(used(57), 3);
  EXPECT_EQ(used(53), 1);
}

TEST_F(Sizing, TwoPagesAddUpAndALaterPassCountsAfresh) {
  const std::string page = "TLINES:\n 1 0 1 2 0 0 1 0 0\n 1 2 0.03 300 0 0 1\nBRANCHES:\n";
  run(page);
  testing::open_data_file("case.map");
  RDCMNT();
  SCTLINE();
  EXPECT_EQ(used(6), 2);
  EXPECT_EQ(g_linecount.ShortLineCount, 2);
  // A later run: the pre-scan calls the reset before every section, and the
  // counts of the pass still cover both pages.
  reset_page_line_counters();
  // The result must again be 2. It would be 4 if the page reset kept the old counts, and 1 if
  // TLINE_RESET cleared them between the pages.
  for (int pass = 0; pass < 2; ++pass) {
    testing::open_data_file("case.map");
    RDCMNT();
    TLINE_RESET();
    SCTLINE();
  }
  EXPECT_EQ(used(6), 2);
  EXPECT_EQ(used(31), 2);
  EXPECT_EQ(g_linecount.ShortLineCount, 2);
}

TEST_F(Sizing, BadRecordsEndTheRun) {
  {
    // Each abort has its own capture and scope, so the first message cannot satisfy the second
    // check.
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] { run("TLINES:\nMfdtd 2 0 1 2 0 0 1 0 0\n 1 2 0.25 300 0 0 1 0\nBRANCHES:\n"); }));
    EXPECT_TRUE(con.has("Invalid data line in"));
  }
  SetUp();
  {
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] {
      run("TLINES:\nHALDO Line Constants\n -1 0\n 1 1 1 0 1 0\n 1 1 1 0 1 0\nTLINE-INPUT-DATA x\nX\nBRANCHES:\n");
    }));
    EXPECT_TRUE(con.has("conducting mediums"));
  }
}

TEST_F(Sizing, PerInstanceFileNames) {
  auto name = [](const std::string& f) { return std::string(textio::rtrim(xpl_instance_name(f))); };
  // Numbering -1 takes the run index, 0 gives 001 whatever the run, and 1 takes the run instance.
  // The number is padded to three digits and goes before the extension; a file that matches
  // neither listed name, such as line9.tlo, keeps its name.
  g_xpl_link = {true, -1, "cable1", "other"};
  g_run.RunIndex = 12;
  EXPECT_EQ(name("cable1.tlo"), "cable1_012.tlo");
  EXPECT_EQ(name("cable.tlo"), "cable_012.tlo");
  EXPECT_EQ(name("line9.tlo"), "line9.tlo");
  g_xpl_link.Numbering = 0;
  EXPECT_EQ(name("cable1.tlo"), "cable1_001.tlo");
  g_xpl_link.Numbering = 1;
  g_setup.RunInstance = 7;
  EXPECT_EQ(name("cable1.tlo"), "cable1_007.tlo");
  g_setup.RunInstance = 999;
  EXPECT_EQ(name("cable1.tlo"), "cable1_999.tlo");
  // A number the three digits cannot hold would name another instance's
  // file: refused.
  for (auto [numbering, number, what] : {std::tuple{1, 1234, "run instance 1234"}, {-1, 1000, "run 1000"}}) {
    g_xpl_link.Numbering = numbering;
    // Both sources get the same number, so only the wording of the message tells which one was
    // used. 1000 is the first value refused, after 999 was accepted above.
    g_setup.RunInstance = g_run.RunIndex = number;
    ConsoleCapture con;
    EXPECT_TRUE(testing::aborts([&] { (void)name("cable1.tlo"); })) << what;
    EXPECT_TRUE(con.has(std::string("Per-instance file name of cable1.tlo: ") + what)) << con.text();
    EXPECT_TRUE(con.has("does not fit its three digits (0 to 999)")) << con.text();
    EXPECT_TRUE(con.has("SCTLINE")) << con.text();
  }
  // A run number that fits leaves the missing settings as the only reason for the unchanged name.
  g_run.RunIndex = 1;
  g_xpl_link.SettingsReceived = false;
  EXPECT_EQ(name("cable1.tlo"), "cable1.tlo");
}

}  // namespace
}  // namespace korva
