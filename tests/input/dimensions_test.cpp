// The DIMENSIONS: and PARAMETERS: sections, the dimension report and the
// parameter echo.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "input/data_files.hpp"
#include "input/dimensions.hpp"
#include "input/parameters.hpp"
#include "input_test_util.hpp"
#include "run/record_reader.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {

// The index is used unshifted, so NDUSED(15) belongs to the number a message prints as ND15.
// NDUSED is the size a case asks for and ND the size available. Both return references, which lets
// a test change an entry.
int32& NDUSED(int n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }
int32& ND(int n) { return g_dims.ND[static_cast<std::size_t>(n)]; }
using testing::aborts;
using testing::ConsoleCapture;
using testing::ScratchDir;

class Dimensions : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    g_setup.StartMode = "DATA";
    // The value -1 marks a time as not given. A case without TIME_STEP keeps it, and RDPARM must
    // then deal with it.
    g_run.DELT = g_run.PRINT = g_run.FINTIM = -1.0;
  }
  void TearDown() override { testing::reset_reading_state(); }
  // Opens the map file as the map-file reader does and reads its dimensions.
  void read_dims(const std::string& file) {
    // Tests that loop over cases call this function repeatedly, so the times of the case before
    // must not be taken for values of this one.
    g_run.DELT = g_run.PRINT = g_run.FINTIM = -1.0;  // as the map-file reader presets them
    set_file_slot(kSlotStartFile, file);
    set_file_slot(kSlotMapFile, file);
    testing::open_data_file(file);
    // After these two calls the map file is expected to stand right after its PARAMETERS: key
    // line, with DELT already read, so that RDPARM can follow directly.
    RDDIM();
    RESET_RUN();
  }
};

TEST_F(Dimensions, SectionValuesMarginsAndPreScan) {
  ScratchDir dir("dims");
  dir.copy_fixture("dims_params.map");
  ConsoleCapture cap;
  read_dims("dims_params.map");
  EXPECT_EQ(NDUSED(1), 10);
  EXPECT_EQ(NDUSED(19), 46);       // NODES 10 gives the sparsity 10*9/2+1
  EXPECT_EQ(NDUSED(10), 10500);    // STOR plus its margin on a data start
  EXPECT_EQ(NDUSED(60), 100);      // STXFRC 0 plus its margin
  EXPECT_EQ(NDUSED(9), 5);         // UMEC default
  // The available size can exceed the used one: here 10 against the default 5. The count of names
  // further down follows the used 25, not the available 30.
  EXPECT_EQ(ND(9), 10);
  EXPECT_EQ(ND(13), 30);           // PGBS 25
  EXPECT_EQ(g_map.NumSubsystems, 1);
  EXPECT_EQ(g_run.NumPgbNames, 25);
  EXPECT_DOUBLE_EQ(g_run.DELT, 50e-6);  // the pre-scan read TIME_STEP ahead
  // An unknown key only warns; the sections after it are still read.
  EXPECT_TRUE(cap.has("WARNING: Unknown dimension: \n NODE "));
  // The map file is open again, right after its PARAMETERS: key line.
  EXPECT_EQ(g_datafile.DataUnit, 50);
  EXPECT_TRUE(key_is(g_datafile.DataSectionKey, "PARAMETERS:"));
  std::string rec;
  // Reading the next record proves the position: the TITLE line has not been consumed by the
  // pre-scan.
  ASSERT_EQ(textio::read_record(50, rec), textio::IoResult::Ok);
  EXPECT_EQ(rec, " TITLE = 'Small test case'");
}

TEST_F(Dimensions, SparsityBeforeAndAfterNodes) {
  ScratchDir dir("sparsity");
  // The later line wins. Here NODES = 0 replaces the sparsity 5 by its default 0*(0-1)/2+1 = 1; in
  // b.map the order is reversed and the 5 stands.
  dir.write("a.map", "DIMENSIONS:\n SPARSITY = 5\n NODES = 0\nPARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
  dir.write("b.map", "DIMENSIONS:\n NODES = 10\n SPARSITY = 5\nPARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
  read_dims("a.map");
  EXPECT_EQ(NDUSED(19), 1);
  testing::reset_reading_state();
  read_dims("b.map");
  EXPECT_EQ(NDUSED(19), 5);
}

// The default is n*(n-1)/2+1. For 65536 nodes that is 2147450881, which still fits, although the
// product before halving does not fit in 32 bits. For 65537 it would be 2147516417, so the largest
// 32-bit value is returned instead.
TEST(SparsityDefault, HeldToTheLargest32BitValue) {
  struct Case {
    int32 nodes;
    int32 sparsity;
  } cases[] = {{0, 1}, {1, 1}, {10, 46}, {65536, 2147450881}, {65537, 2147483647}, {70000, 2147483647},
               {2147483647, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(sparsity_default(c.nodes), c.sparsity) << c.nodes;
}

// The message names a single key. In the third case BRANCHES and SUBSYS are both large, and the
// one named is BRANCHES with its 2000000000.
TEST_F(Dimensions, ArraysBeyondTheMachinesMemoryEndTheRunNamingTheKey) {
  struct Case {
    const char* lines;
    const char* named;
  } cases[] = {
      {" NODES = 2000000000\n", "Dimension NODES = 2000000000"},
      {" NODES = 10\n SUBSYS = 2000000000\n", "Dimension SUBSYS = 2000000000"},
      {" NODES = 10\n BRANCHES = 2000000000\n SUBSYS = 2000\n", "Dimension BRANCHES = 2000000000"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("huge");
    dir.write("h.map", std::string("DIMENSIONS:\n") + c.lines + "PARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { read_dims("h.map"); })) << c.lines;
    EXPECT_TRUE(cap.has("ERROR: Not enough memory for the arrays of these dimensions.")) << cap.text();
    EXPECT_TRUE(cap.has(c.named)) << cap.text();
    EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by RDDIM")) << cap.text();
    // Nothing was allocated before the check.
    EXPECT_FALSE(g_nodes.NortonI.allocated());
  }
  testing::reset_reading_state();
}

// These cases stop while the dimensions are read; RDPARM is not called. The zero time step in the
// last case is therefore caught by the pre-scan, which looks ahead into PARAMETERS:.
TEST_F(Dimensions, BadLinesEndTheRun) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"PARAMETERS:\n TIME_STEP = 1\n", "First section in map/snap file must be DIMENSIONS:"},
      {"DIMENSIONS:\n NODES 10\nPARAMETERS:\n", "Empty dimension for "},
      {"DIMENSIONS:\n NODES = -1\nPARAMETERS:\n", "Negative dimesion "},
      {"DIMENSIONS:\n NODES = 1.5\nPARAMETERS:\n", "Error while reading map file"},
      {"DIMENSIONS:\n NODES = ten\nPARAMETERS:\n", "Error while reading map file"},
      {"DIMENSIONS:\n HARM_N = -7\nPARAMETERS:\n", "Negative dimesion "},
      {"DIMENSIONS:\n NODES = 3\n", "End_Of_File while reading data file"},
      {"DIMENSIONS:\n NODES = 3\nPARAMETERS:\n TIME_STEP = 0\nENDCASE\n",
       "ERROR: Undefined, Zero or Negative time-step"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("baddims");
    dir.write("bad.map", c.text);
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { read_dims("bad.map"); })) << c.text;
    EXPECT_TRUE(cap.has(c.message)) << c.text << "\n--- console:\n" << cap.text();
    testing::reset_reading_state();
  }
}

// This mismatch is no error: read_dims is called without the abort guard and must return normally.
TEST_F(Dimensions, TransformerWithoutWindingsWarns) {
  ScratchDir dir("trafo");
  dir.write("t.map", "DIMENSIONS:\n TRAFOS = 1\nPARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
  ConsoleCapture cap;
  read_dims("t.map");
  EXPECT_TRUE(cap.has("Detected inconsistency between the number of transformers"));
  EXPECT_TRUE(cap.has(" #TRANSFORMERS and #WINDINGS in custom models."));
}

TEST_F(Dimensions, PreScanActsOnEveryKeyLine) {
  // Empty sections, a section key right before ENDPAGE and data lines at the
  // top of a page file: the pre-scan passes over them and leaves the map file
  // after its PARAMETERS: key line. (Dropping the record after every key
  // line lost the ENDCASE or ENDPAGE line and ran into the end of the file;
  // the data lines made the scan open the page file again and again.)
  const std::string head = "DIMENSIONS:\n NODES = 1\n NNODES = 4\nPARAMETERS:\n TIME_STEP = 2e-5\n";
  // The MAP: key line is followed by two more records of its own in the map file before the next
  // key line.
  const std::string page = "MAP: p.dta\n 0 0\n 0 0\n";
  struct Case {
    std::string map, page;
  } cases[] = {
      {head + "IGNORE:\nENDCASE\n", ""},
      {head + "IGNORE:\nDATADSD:\n 1\nENDCASE\n", ""},
      {head + page + "ENDCASE\n", "DATADSD:\nDATADSO:\nENDPAGE\n"},
      {head + page + "ENDCASE\n", " 1 2 3\n! a comment\n 4 5\nDATADSD:\n 6\nENDPAGE\n"},
      {head + page + "ENDCASE\n", " 1 2 3\nENDPAGE\n"},
      {head + page + "IGNORE:\n" + page + "ENDCASE\n", " 1\nDATADSO:\nENDPAGE\n"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("prescan");
    dir.write("d.map", c.map);
    if (!c.page.empty()) dir.write("p.dta", c.page);
    ConsoleCapture cap;
    EXPECT_FALSE(aborts([&] { read_dims("d.map"); })) << c.map << c.page << "\n--- console:\n" << cap.text();
    // This is the first data unit, the map file itself. A higher number would mean that a page
    // file was left open by the pre-scan.
    EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit + 1) << c.map << c.page;
    EXPECT_TRUE(key_is(g_datafile.DataSectionKey, "PARAMETERS:")) << c.map << c.page;
    EXPECT_DOUBLE_EQ(g_run.DELT, 2e-5);
    EXPECT_FALSE(cap.has("Too many nested data files")) << c.map << c.page;
    testing::reset_reading_state();
  }
}

TEST_F(Dimensions, PreScanOpensAPageRightAfterAnotherKey) {
  // A MAP: line directly after an empty section, and one directly after a
  // line section (whose reader consumes the MAP: line as the end of its
  // section): both pages are entered, as the missing page file shows.
  const std::string head = "DIMENSIONS:\n NODES = 1\n NNODES = 4\nPARAMETERS:\n TIME_STEP = 2e-5\n";
  for (const char* before : {"IGNORE:\n", "TLINES:\n 0 0 1 2 0 0 1 0 0\n"}) {
    testing::reset_reading_state();
    ScratchDir dir("prescanmap");
    dir.write("d.map", head + before + "MAP: missing.dta\n 0 0\n 0 0\nENDCASE\n");
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([&] { read_dims("d.map"); })) << before;
    // The missing page is the probe: if the MAP: line were passed over, the file would never be
    // opened and the read would end without an abort.
    EXPECT_TRUE(cap.has("KORVA: Error while opening file for read: missing.dta")) << before << cap.text();
    testing::reset_reading_state();
  }
}

TEST_F(Dimensions, TooSmallAvailableSizeIsReported) {
  ScratchDir dir("ndcheck");
  dir.copy_fixture("dims_params.map");
  read_dims("dims_params.map");
  // One more than is available is the smallest excess. With 8 branches available the report must
  // show 9 required, and equal sizes, as the fixture gave them, are not what is tested.
  NDUSED(15) = ND(15) + 1;
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { NDCHECK(); }));
  EXPECT_TRUE(cap.has(" ERROR: Insufficient # of branches (ND15):\n"));
  EXPECT_TRUE(cap.has(" Required:    9;   Available:    8\n"));
  EXPECT_TRUE(cap.has(std::string(33, '^')));
  EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by NDCHECK"));
}

TEST_F(Dimensions, ReportLayoutAndReadBack) {
  ScratchDir dir("report");
  dir.copy_fixture("dims_params.map");
  read_dims("dims_params.map");
  ConsoleCapture cap;
  WRITEDIM(6);
  const std::string& t = cap.text();
  EXPECT_EQ(t.substr(0, 1), "\n");
  EXPECT_TRUE(cap.has("\n DIMENSIONS:                Used       Available\n")) << t;
  // 1X, A22, "=", I8, 8X, I8
  auto row = [](const char* key, const char* used, const char* avail) {
    // Numbers are right-justified by putting the missing blanks in front: "10" gets six to fill
    // its eight columns. The arguments must not be longer than eight characters, as the difference
    // is unsigned.
    return " " + textio::pad(key, 22) + "=" + textio::pad("", 8 - std::string(used).size()) + used +
           std::string(8, ' ') + textio::pad("", 8 - std::string(avail).size()) + avail + "\n";
  };
  EXPECT_TRUE(cap.has("\n ! ELECTRICAL SYSTEM DIMENSIONS\n" + row("NODES", "10", "10")));
  // STOR shows 10500 in both columns because its margin has already been added to the used size.
  EXPECT_TRUE(cap.has(row("STOR", "10500", "10500")));
  EXPECT_TRUE(cap.has(row("PGBS", "25", "30")));
  EXPECT_TRUE(cap.has(row("CSCR", "0", "1") + "  \n"));
  EXPECT_FALSE(cap.has("GSX"));

  // The block reads back through RDDIM (a snapshot start adds no margins).
  const int32 stor = NDUSED(10), nodes = NDUSED(1), pgbs = NDUSED(13);
  testing::reset_reading_state();
  // The printed block serves as the input file. Its title, comment lines and second number column
  // must all be accepted, with the used column taken as the value. The added key line ends the
  // section.
  dir.write("snap.txt", t + "PARAMETERS:\n");
  // This has to follow the reset and precede RDDIM. With a data start STOR would get its margin a
  // second time and no longer equal 10500.
  g_setup.StartMode = "SNAP";
  testing::open_data_file("snap.txt");
  RDDIM();
  EXPECT_EQ(NDUSED(10), stor);
  EXPECT_EQ(NDUSED(1), nodes);
  EXPECT_EQ(NDUSED(13), pgbs);
}

// ------------------------------------------------------------ parameters ---

class Parameters : public Dimensions {};

TEST_F(Parameters, SectionOfTheFixture) {
  ScratchDir dir("params");
  dir.copy_fixture("dims_params.map");
  read_dims("dims_params.map");
  ConsoleCapture cap;
  RDPARM();
  EXPECT_TRUE(key_is(g_datafile.DataSectionKey, "ENDCASE:"));
  EXPECT_EQ(std::string(textio::rtrim(g_run.CaseTitle)), "Small test case");
  EXPECT_DOUBLE_EQ(g_run.DELT, 50e-6);
  // The request is 125 us at a step of 50 us; the half step is rounded up.
  EXPECT_DOUBLE_EQ(g_run.PRINT, 150e-6);  // 2.5 steps round to 3
  EXPECT_DOUBLE_EQ(g_run.FINTIM, 0.01);
  EXPECT_DOUBLE_EQ(g_solve.SsChatterLevel(1), 0.001);
  EXPECT_DOUBLE_EQ(g_switch.SsShortCircuit(1), 1.0e8);
  EXPECT_FALSE(is_true(g_solve.SsInterpolate(1)));  // NO then YES: stays off
  EXPECT_TRUE(g_params.USE_MANA);
  EXPECT_FALSE(g_params.USE_SUBSYSDIM);
  EXPECT_TRUE(cap.has("Disabling network interpolation."));
  // A 72-character word does not fit after the text: it goes on the next line.
  EXPECT_TRUE(cap.has("Unknown option for USE_MANA: \n MAYBE "));
  EXPECT_TRUE(cap.has("Unknown option for USE_SUBSYSDIM: \n MAYBE "));
  // Keys are matched with their case: the lower-case time_step is unknown and only warned about,
  // so DELT keeps the value of TIME_STEP.
  EXPECT_TRUE(cap.has("WARNING: RDPARM: Unresolved parameter: \n time_step "));
  // The echo, written before the end-of-section adjustments.
  EXPECT_TRUE(cap.has("\n PARAMETERS:\n  TITLE          = 'Small test case" + std::string(35, ' ') + "'\n"));
  EXPECT_TRUE(cap.has("\n  VERSION        =   5.000000000000000     \n"));
  EXPECT_TRUE(cap.has("\n  TIME_STEP      =  0.5000000000000000E-004\n"));
  EXPECT_TRUE(cap.has("\n  SOLUTION       = 'TRAPEZOIDAL'\n"));
  EXPECT_TRUE(cap.has("\n  INTERPOLATE    = 'NO'\n"));
  EXPECT_TRUE(cap.has("\n  SPARSE_LIMIT   =   2147483647\n END:\n\n"));
}

// The print step becomes a whole number of time steps: 120 us is 2.4 steps and gives 100 us. 20 us
// is raised to one step. 1e9 s would be 2e13 steps, beyond a 32-bit count, and falls back to one
// step. A finish time that is missing or below the print step is raised to it, as 100 us is to 500
// us.
TEST_F(Parameters, PrintStepRoundingAndAdjustments) {
  struct Case {
    const char* lines;
    f64 print;
    f64 fintim;
    const char* message;
  } cases[] = {
      {" TIME_STEP = 50e-6\n PRINT_STEP = 120e-6\n FINISH_TIME = 1\n", 100e-6, 1.0, nullptr},
      {" TIME_STEP = 50e-6\n PRINT_STEP = 20e-6\n FINISH_TIME = 1\n", 50e-6, 1.0,
       "Print-step should be at least time-step"},
      {" TIME_STEP = 50e-6\n PRINT_STEP = 1e9\n FINISH_TIME = 1e12\n", 50e-6, 1e12, nullptr},
      {" TIME_STEP = 50e-6\n", 50e-6, 50e-6, "WARNING: Finish time has been adjusted to "},
      {" TIME_STEP = 50e-6\n PRINT_STEP = 500e-6\n FINISH_TIME = 100e-6\n", 500e-6, 500e-6,
       "Finish time has been adjusted to PrintTime"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("printstep");
    dir.write("p.map", std::string("DIMENSIONS:\n NODES = 1\nPARAMETERS:\n") + c.lines + "ENDCASE\n");
    read_dims("p.map");
    ConsoleCapture cap;
    RDPARM();
    EXPECT_NEAR(g_run.PRINT, c.print, 1e-15) << c.lines;
    EXPECT_NEAR(g_run.FINTIM, c.fintim, 1e-12) << c.lines;
    // A null message means only that no text is checked for this case, not that the console must
    // stay empty.
    if (c.message != nullptr) {
      EXPECT_TRUE(cap.has(c.message)) << c.lines << cap.text();
    }
    testing::reset_reading_state();
  }
}

// A finish time of 0 that is written in the file is fatal, while a missing one is merely adjusted.
// The first case must abort too, although the text looked for is a warning.
TEST_F(Parameters, FatalValues) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {" PRINT_STEP = 1e-3\n", "WARNING: Using default time step of 50 usec."},
      {" TIME_STEP = 1e-5\n FINISH_TIME = 0\n", "ERROR: Undefined, Zero or Negative finish time"},
      {" TIME_STEP = 1e-5\n SNAP_TIME = -1\n", "ERROR!: Negative snap time"},
      {" TIME_STEP = 1e-5\n SNAP_IIISNP = -1\n", "ERROR: Negative snap time"},
      {" TIME_STEP = 1e-5\n SCREEN_PMAX = big\n", "Error while reading data from line:"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("fatal");
    // Without TIME_STEP the pre-scan leaves DELT as the reader preset it.
    dir.write("p.map", std::string("DIMENSIONS:\n NODES = 1\nPARAMETERS:\n") + c.lines + "ENDCASE\n");
    // This call stands outside the abort guard on purpose: the pre-scan has to get past these
    // values, leaving RDPARM to refuse them.
    read_dims("p.map");
    ConsoleCapture cap;
    EXPECT_TRUE(aborts([] { RDPARM(); })) << c.lines;
    EXPECT_TRUE(cap.has(c.message)) << c.lines << cap.text();
    EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by RDPARM")) << c.lines;
    testing::reset_reading_state();
  }
}

// Without quotes the title ends at the first blank, so "two words" gives "two". An empty value and
// a missing equals sign both give the placeholder title.
TEST_F(Parameters, TitleFormsAndManaWithoutUseMana) {
  struct Case {
    const char* line;
    const char* title;
  } cases[] = {
      {" TITLE = two words", "two"},
      {" TITLE = 'two words'", "two words"},
      {" TITLE =", "***Blank_Title***"},
      {" TITLE", "***Blank_Title***"},
  };
  for (const Case& c : cases) {
    testing::reset_reading_state();
    ScratchDir dir("title");
    dir.write("p.map", std::string("DIMENSIONS:\n NODES = 1\nPARAMETERS:\n TIME_STEP = 1e-5\n") + c.line +
                           "\nENDCASE\n");
    read_dims("p.map");
    ConsoleCapture cap;
    RDPARM();
    EXPECT_EQ(std::string(textio::rtrim(g_run.CaseTitle)), c.title) << c.line;
    testing::reset_reading_state();
  }
  // A quote that is not closed within the 72 columns, however long the line.
  for (const std::string& line : {std::string(" TITLE = 'never closed"), " TITLE = '" + std::string(1 << 20, 'x')}) {
    testing::reset_reading_state();
    ScratchDir d("title_open");
    d.write("p.map", "DIMENSIONS:\n NODES = 1\nPARAMETERS:\n TIME_STEP = 1e-5\n" + line + "\nENDCASE\n");
    read_dims("p.map");
    ConsoleCapture cap;
    // Only the start of the line goes into the failure text, which would otherwise run to a
    // million characters.
    EXPECT_TRUE(aborts([] { RDPARM(); })) << line.substr(0, 30);
    EXPECT_TRUE(cap.has("Unexpected End_Of_File")) << cap.text();
    EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by RDPARM")) << cap.text();
  }
  testing::reset_reading_state();
  ScratchDir dir("mana");
  // One NMANA component without USE_MANA passes the dimension section. The conflict shows only in
  // RDPARM, once the parameters are known.
  dir.write("m.map", "DIMENSIONS:\n NMANA = 1\nPARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
  read_dims("m.map");
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { RDPARM(); }));
  EXPECT_TRUE(cap.has("Components that require MANA solution are detected. "));
}

TEST_F(Parameters, FailedWriteOfTheParameterBlockEndsTheRun) {
  ScratchDir dir("writeparm");
  dir.write("p.map", "DIMENSIONS:\n NODES = 1\nPARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
  read_dims("p.map");
  {
    // This capture keeps the echo of RDPARM off the console and ends with the block, before the
    // capture whose text is examined begins.
    ConsoleCapture quiet;
    RDPARM();
  }
  // A device that takes no data: every write (or the flush) fails.
  ASSERT_TRUE(textio::open_unit(77, "/dev/full", textio::OpenStatus::Unknown));
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { WRITEPARM(77); }));
  EXPECT_TRUE(cap.has("Error occurred while writing parameters to file")) << cap.text();
  EXPECT_TRUE(cap.has("ERROR: Abnormal termination of KORVA by WRITEPARM")) << cap.text();
  // The unit has to be free again before the same number is opened on a real file.
  textio::close_unit(77);
  // The same block to a file is written whole.
  ASSERT_TRUE(textio::open_unit(77, "params.txt", textio::OpenStatus::Replace));
  EXPECT_FALSE(aborts([] { WRITEPARM(77); }));
  // Closing comes before reading back, so that text still held in the unit's buffer reaches the
  // file.
  textio::close_unit(77);
  std::ifstream in("params.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // END: closes the parameter block, so finding it shows that the block was written to its end.
  EXPECT_NE(text.find("END:"), std::string::npos) << text;
  testing::reset_reading_state();
}

}  // namespace
}  // namespace korva
