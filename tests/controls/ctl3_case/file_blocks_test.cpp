// The file-reading blocks on small files: the X-Y transfer function from a
// module section (inline and by include), the file-driven source's timing
// and end-of-data modes, the file-streamed table, the naming rules and every
// failure message with its file name. The data-file unit stack is back at
// its level after every call.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "file_fixture.hpp"
#include "run/record_reader.hpp"
#include "run/run_abort.hpp"
#include "storage/storage.hpp"

namespace korva::test {
namespace {

using Rows = std::vector<std::vector<f64>>;

// ------------------------------------------------------------ XYFUNC ---

void open_section(const char* file, const char* section) {
  // OPENFILE works on the file name and GOTOSECTION on the section key, so each is set just before
  // its call. Names are relative to the working folder, which makes "../" the scratch folder.
  set_key(g_datafile.DataFileName, file);
  OPENFILE();
  set_key(g_datafile.DataSectionKey, section);
  GOTOSECTION();
}

// Reads the next number of the open section, as the module does.
f64 module_value() {
  RDCMNT();
  textio::ListReader r(g_datafile.DataUnit);
  // A failed read leaves a value that none of the callers expect.
  f64 v = -1;
  EXPECT_EQ(r.read(v), textio::IoResult::Ok);
  r.finish();
  return v;
}

TEST_F(FileBlockTest, XyfuncInlineAndByIncludeThenTheModuleReadsOn) {
  open_section("../xy_module.dta", "DATADSD:");
  // The unit level with only the module file open. Reading the included points file must end at
  // this same level.
  const int32 level = g_datafile.DataUnit;
  // Step 0: both tables read, the points file closed again.
  f64 y1 = XYFUNC(1, 1.5, 0, 0.0, 0.0, 1.0, 1.0, 0);
  // Three points take 1 + 2 * 3 = 7 slots, and the two points of the second table bring the
  // pointer to 7 + 5 = 12.
  EXPECT_EQ(g_ptrs.NEXC, 7);
  EXPECT_EQ(g_nodes.STOR(1), 7.0);
  f64 y2 = XYFUNC(0, 2.0, 0, 0.0, 0.0, 1.0, 1.0, 0);
  EXPECT_EQ(g_ptrs.NEXC, 12);
  EXPECT_EQ(g_nodes.STOR(8), 5.0);
  EXPECT_EQ(g_datafile.DataUnit, level);
  EXPECT_DOUBLE_EQ(y1, 15.0);
  EXPECT_DOUBLE_EQ(y2, 7.0);
  // 7.5 is the number behind both tables in the module file, so this shows that XYFUNC read its
  // own data and no more.
  EXPECT_EQ(module_value(), 7.5);
  CLOSEFILE();
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
  // Later steps read nothing: the footprints come from STOR+1.
  struct Q {
    f64 x;
    int32 rule;
    f64 want;
  };
  // Rule 0 interpolates and extends the end segments, so -0.5 gives -5 and 2.5 gives 25. Rule -1
  // takes the lower point and rule 1 the upper one, both held at the end values 0 and 20.
  const Q qs[] = {{1.5, 0, 15}, {-0.5, 0, -5}, {2.5, 0, 25}, {1.5, -1, 10}, {-0.5, -1, 0}, {2.5, -1, 20},
                  {1.5, 1, 20}, {-0.5, 1, 0},  {2.5, 1, 20}, {1.0, 0, 10},  {1.0, -1, 10}, {2.0, 1, 20}};
  for (const Q& q : qs) {
    // The pointers start over with each step, and the second call finds its table only through the
    // first call's advance. Both calls must therefore run in the order of step 0.
    at_step(3);
    EXPECT_DOUBLE_EQ(XYFUNC(1, q.x, q.rule, 0.0, 0.0, 1.0, 1.0, 0), q.want) << q.x << " rule " << q.rule;
    EXPECT_EQ(XYFUNC(0, 2.0, 0, 0.0, 0.0, 1.0, 1.0, 0), 7.0);
    EXPECT_EQ(g_ptrs.NEXC, 12);
  }
  // Offsets, gains and the periodic axis (xP = 2).
  at_step(4);
  // The table is entered at (2.0 + 1.0) / 2.0 = 1.5, which gives 15; the output gain and offset
  // then make 3 - 30 = -27.
  EXPECT_DOUBLE_EQ(XYFUNC(1, 2.0, 0, 1.0, 3.0, 2.0, -2.0, 0), 3.0 - 2.0 * 15.0);
  at_step(4);
  // 5.5 less two periods of 2 is 1.5, hence 15.
  EXPECT_DOUBLE_EQ(XYFUNC(1, 5.5, 0, 0.0, 0.0, 1.0, 1.0, 1), 15.0);
  at_step(4);
  // A negative x is not wrapped: -0.5 gives the extended -5, where 1.5 would have given 15.
  EXPECT_DOUBLE_EQ(XYFUNC(1, -0.5, 0, 0.0, 0.0, 1.0, 1.0, 1), -5.0);
}

TEST_F(FileBlockTest, XyfuncSmallGainWarnsEveryCallAndOnePointIsFlat) {
  write("one.dta", "DATADSD:\n 1\n 3.0 4.0\nENDPAGE\n");
  open_section("../one.dta", "DATADSD:");
  ConsoleCapture cap;
  // With a single point the output is 1.0 + 2.0 * 4.0 = 9 for any x.
  EXPECT_EQ(XYFUNC(1, 100.0, 0, 0.0, 1.0, 0.0, 2.0, 0), 9.0);
  CLOSEFILE();
  for (int32 k = 1; k <= 2; ++k) {
    at_step(k);
    EXPECT_EQ(XYFUNC(1, -5.0, 0, 0.0, 1.0, -1e-12, 2.0, 0), 9.0);
  }
  // Counts the warnings of three calls, one with gain 0 in step 0 and two with gain -1e-12. A tiny
  // negative gain is caught as well as zero.
  std::size_t n = 0;
  for (std::size_t p = cap.text.find("X axis gain in xyfunc is re-set to 1E-10"); p != std::string::npos;
       p = cap.text.find("X axis gain in xyfunc is re-set to 1E-10", p + 1))
    ++n;
  EXPECT_EQ(n, 3u);
}

TEST_F(FileBlockTest, XyfuncClosesAPointsFileThatEndsInsideAPoint) {
  // Mode 0 takes the points from the INCLUDE file, and 7.5 follows in the module's own file.
  write("short.dta", "DATADSD:\nINCLUDE '../xy_short.txt'\n 7.5\nENDPAGE\n");
  open_section("../short.dta", "DATADSD:");
  const int32 level = g_datafile.DataUnit;
  EXPECT_DOUBLE_EQ(XYFUNC(0, 2.0, 0, 0.0, 0.0, 1.0, 1.0, 0), 7.0);
  // The incomplete last point is dropped, leaving 1 + 2 * 2 = 5 slots.
  EXPECT_EQ(g_nodes.STOR(1), 5.0);  // two points
  EXPECT_EQ(g_datafile.DataUnit, level);
  EXPECT_EQ(module_value(), 7.5);  // the module's own file, not the points file
}

TEST_F(FileBlockTest, XyfuncReadFailures) {
  struct Case {
    const char* file;
    const char* text;
    // First argument of XYFUNC: 1 for points written in the section, 0 for points from an INCLUDE
    // file.
    int32 mode;
    const char* message;
  };
  const Case cases[] = {
      {"bad.dta", "DATADSD:\n 2\n 0.0 abc\nENDPAGE\n", 1, "Error while reading data for X-Y Transfer Function"},
      {"zero.dta", "DATADSD:\n 0\nENDPAGE\n", 1, "Empty input data file ../zero.dta"},
      {"nopts.dta", "DATADSD:\nINCLUDE '../xy_nopoints.txt'\nENDPAGE\n", 0, "Empty input data file ../xy_nopoints.txt"},
      // Points whose x goes back are refused at the read, with the file and
      // the line of the point (comments and blank lines counted).
      {"unsorted.dta", "DATADSD:\n 4\n 0.0 1.0\n! the step\n 4.0 0.6\n\n 3.0 0.7\n 1000 0.7\nENDPAGE\n", 1,
       "X-Y table: x = 3.0000000 after x = 4.0000000 (x must not decrease)\n ***ERROR**  in line 7 of file "
       "../unsorted.dta\n"},
      {"unsorted_inc.dta", "DATADSD:\nINCLUDE '../xy_unsorted.txt'\nENDPAGE\n", 0,
       "X-Y table: x = 3.0000000 after x = 4.0000000 (x must not decrease)\n ***ERROR**  in line 4 of file "
       "../xy_unsorted.txt\n"},
  };
  // Equal x values are a step and stay allowed.
  write("xy_unsorted.txt", "! time (s), voltage (pu)\n 0 1.0\n 4.0 0.6\n 3.0 0.7\n 1000 0.7\nENDFILE\n");
  write("step.dta", "DATADSD:\n 3\n 0.0 1.0\n 4.0 1.0\n 4.0 0.6\nENDPAGE\n");
  open_section("../step.dta", "DATADSD:");
  EXPECT_DOUBLE_EQ(XYFUNC(1, 2.0, 0, 0.0, 0.0, 1.0, 1.0, 0), 1.0);
  // XYFUNC leaves the module file open, and the cases below open files of their own.
  close_all_units();
  for (const Case& c : cases) {
    write(c.file, c.text);
    allocate_pools();
    at_step(0);
    // An abort can leave the unit level anywhere, so every case starts from a fresh state.
    g_datafile = DataFileState{};
    open_section((std::string("../") + c.file).c_str(), "DATADSD:");
    ConsoleCapture cap;
    EXPECT_THROW(XYFUNC(c.mode, 0.0, 0, 0.0, 0.0, 1.0, 1.0, 0), RunAbort) << c.file;
    // The cause must be printed before this line and the routine's name after it, which is why
    // both checks below use its position.
    const std::size_t end = cap.text.find("Abnormal termination of KORVA by ");
    ASSERT_NE(end, std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find("XYFUNC", end), std::string::npos);
    // A missing message fails here too, because npos is larger than any position.
    EXPECT_LT(cap.text.find(c.message), end) << c.message << "\n" << cap.text;
    close_all_units();
  }
}

TEST_F(FileBlockTest, XyfuncFromRtcf) {
  const f64 pts[] = {0, 0, 1, 10, 2, 20};
  g_ptrs.NRTCF = 5;
  // The three points lie as x, y pairs in RTCF 5 to 10, so the pointer ends at 11.
  for (int i = 0; i < 6; ++i) g_stor.RTCF(5 + i) = pts[i];
  f64 out = 0;
  // This overload takes x last: 0.5 + 1.0 = 1.5 gives 15 on the table, and the output offset makes
  // 17.
  XYFUNC(3, 0, 0, 1.0, 2.0, 1.0, 1.0, 0.5, out);
  EXPECT_DOUBLE_EQ(out, 17.0);
  EXPECT_EQ(g_ptrs.NRTCF, 11);
}

// ---------------------------------------------------------- FILEREAD ---

struct Play {
  std::string name = "sig3.txt";
  // At the end of the data, eof 0 holds the last record, 1 starts again from the first and 2
  // extrapolates. Time mode 1 spaces the records by 1 / fs; modes 0 and 2 work with the file's
  // time column.
  int32 path = 0, N = 2, time_mode = 1, eof = 1;
  f64 fs = 100.0;
  bool second = false;
  // This and T0 reach only FILEREAD2, so they have no effect unless second is set.
  int32 before = 0;
  f64 T0 = 0.0;
};

void call(const Play& p, f64* out) {
  if (p.second)
    FILEREAD2(p.name, p.path, p.N, p.time_mode, p.eof, p.before, p.fs, p.T0, out);
  else
    FILEREAD(p.name, p.path, p.N, p.time_mode, p.eof, p.fs, out);
}

Rows play(const Play& p, int32 steps) {
  Rows rows;
  for (int32 k = 0; k < steps; ++k) {
    at_step(k);
    // The block closes its stream unit in the last step, so a complete run leaves none open.
    g_run.LastStep = k == steps - 1;
    f64 out[11] = {};
    call(p, out);
    // The slots taken do not depend on N: 35 in STORF and 3 in STORI, counted from 1.
    EXPECT_EQ(g_ptrs.NSTORF, 36);
    EXPECT_EQ(g_ptrs.NSTORI, 4);
    EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit) << k;
    rows.emplace_back(out, out + p.N);
  }
  // Otherwise steps run after this would still count as the last one.
  g_run.LastStep = false;
  return rows;
}

// Linear interpolation of (t_i, v_i) at t, the value of a row.
TEST_F(FileBlockTest, FilereadLoopsHoldsAndExtrapolates) {
  const f64 r[3][2] = {{1, 10}, {2, 30}, {4, 20}};
  Play p;
  const Rows loop = play(p, 61);
  for (int32 k = 0; k < 61; ++k) {
    // Records are 10 steps apart and the last one leads back to the first. Step 25 has i = 2, j =
    // 0 and f = 0.5, which gives 2.5 and 15.
    const int32 i = (k / 10) % 3, j = (i + 1) % 3;
    const f64 f = (k % 10) / 10.0;
    for (int32 c = 0; c < 2; ++c) EXPECT_NEAR(loop[k][c], (1 - f) * r[i][c] + f * r[j][c], 1e-12) << k;
  }
  EXPECT_NEAR(loop[5][0], 1.5, 1e-12);
  EXPECT_EQ(open_stream_units(), 0);  // closed in the last step
  // Hold: the last record from its time on.
  allocate_pools();
  p.eof = 0;
  const Rows hold = play(p, 40);
  // The third record falls on step 20, after two intervals of 10 steps.
  for (int32 k = 20; k < 40; ++k) EXPECT_EQ(hold[k], (std::vector<f64>{4, 20})) << k;
  EXPECT_NEAR(hold[15][1], 25.0, 1e-12);
  // Extrapolate: one interval after the last record L: 2 L - S.
  allocate_pools();
  p.eof = 2;
  const Rows ext = play(p, 31);
  // Step 30 is one interval past the last record: 2 * 4 - 2 = 6 here and 2 * 20 - 30 = 10 in the
  // second column. Step 25 is half an interval past it, giving 5.
  EXPECT_NEAR(ext[30][0], 2 * 4.0 - 2.0, 1e-12);
  EXPECT_NEAR(ext[30][1], 2 * 20.0 - 30.0, 1e-12);
  EXPECT_NEAR(ext[25][0], 5.0, 1e-12);
}

TEST_F(FileBlockTest, FilereadManyRecordsPerStep) {
  // The first line is text, not data, and the ramp must still start at 0.
  std::string text = "a ramp of 100 records at 10 kHz\n";
  for (int k = 0; k < 100; ++k) text += std::to_string(k) + ".0\n";
  write("ramp.txt", text);
  Play p;
  p.name = "ramp.txt";
  p.N = 1;
  p.fs = 1e4;
  p.eof = 0;
  const Rows rows = play(p, 12);
  EXPECT_EQ(rows[0][0], 0.0);
  // One step covers ten records, so the block has to read on several records within a call.
  for (int32 k = 1; k < 10; ++k) EXPECT_NEAR(rows[k][0], 10.0 * k, 1e-9) << k;
  // Step 10 would need record value 100, but the ramp ends at 99, which is held.
  EXPECT_EQ(rows[10][0], 99.0);
  EXPECT_EQ(rows[11][0], 99.0);
}

TEST_F(FileBlockTest, FilereadTimeColumns) {
  g_run.DELT = 0.25;
  Play p;
  p.name = "sig_time.txt";
  // The record spacing now comes from the time column, which starts at 100.0 and is counted from
  // there.
  p.time_mode = 0;
  p.eof = 0;
  Rows rows = play(p, 4);
  EXPECT_EQ(rows[0], (std::vector<f64>{100.0, 1.0}));  // the first record at time 0
  EXPECT_NEAR(rows[1][1], 2.0, 1e-12);
  EXPECT_NEAR(rows[2][1], 3.0, 1e-12);                 // the second at 0.5 s
  EXPECT_NEAR(rows[2][0], 100.5, 1e-12);
  // Time column 0, 1, 3, 6: intervals 1, 2, 3 in time mode 0; 1 throughout
  // in time mode 2.
  g_run.DELT = 0.5;
  // New pools make the block start afresh; with the old slots it would carry on in the previous
  // file.
  allocate_pools();
  p.name = "sig_t013.txt";
  rows = play(p, 13);
  // (The values are 10 t at the record times: the output follows 10 t.)
  for (int32 k = 0; k < 13; ++k) EXPECT_NEAR(rows[k][1], 5.0 * k, 1e-12) << k;
  allocate_pools();
  p.time_mode = 2;
  rows = play(p, 7);
  // The record values 0, 10, 30 and 60 now lie one second apart, two steps each, with the
  // midpoints 5, 20 and 45 between them.
  const f64 want2[] = {0, 5, 10, 20, 30, 45, 60};
  for (int32 k = 0; k < 7; ++k) EXPECT_NEAR(rows[k][1], want2[k], 1e-12) << k;
}

TEST_F(FileBlockTest, Fileread2StartDelay) {
  g_run.DELT = 0.01;
  Play p;
  p.second = true;
  p.fs = 10.0;
  p.T0 = 0.1;
  p.eof = 0;
  Rows rows = play(p, 25);
  // The delay of 0.1 s is ten steps of 0.01 s. With before = 0 the output is zero until then, and
  // the first record appears at step 10.
  for (int32 k = 0; k < 10; ++k) EXPECT_EQ(rows[k], (std::vector<f64>{0, 0})) << k;
  EXPECT_NEAR(rows[10][0], 1.0, 1e-12);
  EXPECT_NEAR(rows[15][0], 1.5, 1e-12);
  EXPECT_NEAR(rows[20][0], 2.0, 1e-12);
  allocate_pools();
  p.before = 1;
  rows = play(p, 12);
  // With before = 1 the first record is put out during the delay, so steps 0 to 10 are all alike.
  for (int32 k = 0; k <= 10; ++k) EXPECT_EQ(rows[k], (std::vector<f64>{1, 10})) << k;
  // Without a delay it is FILEREAD.
  allocate_pools();
  p.T0 = 0.0;
  p.before = 0;
  rows = play(p, 12);
  EXPECT_EQ(rows[0], (std::vector<f64>{1, 10}));
  EXPECT_NEAR(rows[5][0], 1.5, 1e-12);
}

// A snapshot taken mid-file: the slots carried, the file reopened and
// positioned by the record number in the continued run's first step.
TEST_F(FileBlockTest, FilereadContinuesFromASnapshotMidFile) {
  Play p;
  // The uninterrupted run is the reference for every step of the continued one.
  const Rows whole = play(p, 50);
  allocate_pools();
  for (int32 k = 0; k < 25; ++k) {
    at_step(k);
    f64 out[2];
    call(p, out);
  }
  // One place more than the slots used, because the pools count from 1; index 0 stays unused.
  std::vector<f64> stf(36);
  std::vector<int32> sti(4);
  for (int32 i = 1; i <= 35; ++i) stf[i] = g_stor.STORF(i);
  for (int32 i = 1; i <= 3; ++i) sti[i] = g_stor.STORI(i);
  close_all_units();  // the process that wrote the snapshot has ended
  allocate_pools();
  for (int32 i = 1; i <= 35; ++i) g_stor.STORF(i) = stf[i];
  for (int32 i = 1; i <= 3; ++i) g_stor.STORI(i) = sti[i];
  g_setup.StartMode = "SNAP";
  for (int32 k = 25; k < 50; ++k) {
    at_step(k);
    // Set after at_step, so that these values hold during the call: step 25 is a first step that
    // is not a data-reading pass.
    g_run.ReadDataPass = false;
    g_run.FirstStep = k == 25;
    f64 out[2];
    call(p, out);
    EXPECT_NEAR(out[0], whole[k][0], 1e-12) << k;
    EXPECT_NEAR(out[1], whole[k][1], 1e-12) << k;
    EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
  }
  // The file was opened once for the continued run and stays open, since no last step was
  // signalled.
  EXPECT_EQ(open_stream_units(), 1);
}

// ----------------------------------------------------------- XYTABLE ---

f64 table_at(const char* name, f64 x, int32 round = 0, int32 k = 1) {
  // The default step is 1, past the first step, so that plain lookups run on a file that stays
  // open.
  at_step(k);
  f64 out[10];
  XYTABLE(name, 0, 1, round, x, out);
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
  return out[0];
}

TEST_F(FileBlockTest, XytableLookupsRewindAndRounding) {
  EXPECT_EQ(table_at("table1.txt", 3.0, 0, 0), 30.0);
  EXPECT_EQ(open_stream_units(), 0);  // closed after the first step
  // Outside the table the end values hold: 10 below its range and 40 for x = 9.
  EXPECT_EQ(table_at("table1.txt", 0.0), 10.0);
  EXPECT_EQ(open_stream_units(), 1);
  EXPECT_EQ(table_at("table1.txt", 9.0), 40.0);
  // With rounding on there is no interpolation: 2.9 gives the lower record's 20, not 29.
  EXPECT_EQ(table_at("table1.txt", 2.9, 1), 20.0);
  EXPECT_EQ(table_at("table1.txt", 3.0, 1), 40.0);
  // Rising 1 .. 4, then falling to 1.5: a rewind.
  for (const f64 x : {1.0, 2.0, 3.0, 4.0}) EXPECT_EQ(table_at("table1.txt", x), 10.0 * x);
  EXPECT_EQ(g_stor.STORI(2), 3);
  EXPECT_EQ(table_at("table1.txt", 1.5), 15.0);
  EXPECT_EQ(g_stor.STORI(2), 2);
  EXPECT_EQ(g_stor.STORI(3), 3);
  at_step(9);
  // The last step must give back the unit that the lookups above kept open.
  g_run.LastStep = true;
  f64 out[10];
  XYTABLE("table1.txt", 0, 1, 0, 1.0, out);
  EXPECT_EQ(open_stream_units(), 0);
}

TEST_F(FileBlockTest, XytableOutputPlacesAndSnapshotRestart) {
  f64 out[12];
  for (int32 form = 1; form <= 2; ++form) {
    allocate_pools();
    at_step(0);
    // The fill value shows which places a call leaves untouched.
    for (f64& o : out) o = -1.0;
    if (form == 1)
      XYTABLE("table5.txt", 0, 2, 0, 4.5, out);
    else
      XYTABLE2("table5.txt", 0, 2, 0, 4.5, out);
    EXPECT_EQ(out[0], 45.0);
    EXPECT_EQ(out[1], 450.0);
    // XYTABLE sets all ten places and puts zero behind the N outputs, while XYTABLE2 writes only
    // N. Callers of XYTABLE therefore need room for ten values whatever N is.
    EXPECT_EQ(out[2], form == 1 ? 0.0 : -1.0);
    EXPECT_EQ(out[9], form == 1 ? 0.0 : -1.0);
    EXPECT_EQ(out[10], -1.0);
    // Six STORF slots for N = 2 and four for N = 1 fit 2 (N + 1), room for x and the N values of
    // two records.
    EXPECT_EQ(g_ptrs.NSTORF, 1 + 6);
    EXPECT_EQ(g_ptrs.NSTORL, 2);
    EXPECT_EQ(g_ptrs.NSTORI, 4);
  }
  // Run on to record 3 of 5, carry the slots into a snapshot start.
  at_step(1);
  XYTABLE2("table5.txt", 0, 2, 0, 3.0, out);
  at_step(2);
  XYTABLE2("table5.txt", 0, 2, 0, 3.5, out);
  EXPECT_EQ(g_stor.STORI(2), 3);
  // Only the units are closed; the pools stay as they are and serve as the slots of the snapshot.
  close_all_units();
  g_setup.StartMode = "SNAP";
  at_step(3);
  g_run.ReadDataPass = false;
  g_run.FirstStep = true;
  XYTABLE2("table5.txt", 0, 2, 0, 4.5, out);
  EXPECT_EQ(out[0], 45.0);
  EXPECT_EQ(g_stor.STORI(3), 5);
  at_step(4);
  g_run.ReadDataPass = g_run.FirstStep = false;
  XYTABLE2("table5.txt", 0, 2, 0, 6.5, out);
  EXPECT_EQ(out[1], 650.0);
  EXPECT_EQ(open_stream_units(), 1);  // opened once
}

// ------------------------------------------------------------ naming ---

TEST_F(FileBlockTest, NamingRules) {
  // 69 characters behind "../" and 72 without are accepted.
  const std::string n69 = std::string(62, 'a') + "_69.txt";
  // The limit is 72 characters for the whole name as opened: 62 + 7 = 69 plus the three of "../"
  // that path flag 0 adds, or all 72 given by the caller with flag 1.
  const std::string n72 = "../" + std::string(62, 'b') + "_72.txt";
  ASSERT_EQ(n69.size(), 69u);
  ASSERT_EQ(n72.size(), 72u);
  write(n69, "1 1\n2 2\n");
  // write() already puts files in the scratch folder, so the "../" is cut off.
  write(n72.substr(3), "1 1\n2 2\n");
  f64 out[10];
  XYTABLE(n69, 0, 1, 0, 1.5, out);
  EXPECT_EQ(out[0], 1.5);
  allocate_pools();
  at_step(0);
  XYTABLE(n72, 1, 1, 0, 1.5, out);
  EXPECT_EQ(out[0], 1.5);
  // A name with an embedded blank opens the part before it; the passed
  // field with trailing blanks counts.
  allocate_pools();
  at_step(0);
  XYTABLE("table1.txt and more", 0, 1, 0, 2.0, out);
  EXPECT_EQ(out[0], 20.0);
  EXPECT_EQ(std::string(textio::rtrim(g_datafile.DataFileName)), "../table1.txt");
  struct Case {
    std::string name;
    int32 path;
  };
  // The first two reach 73 characters. The third is a short name padded to 100, refused because
  // its length is taken before the blanks are dropped.
  const Case too_long[] = {{n69 + "x", 0}, {n72 + "x", 1}, {textio::pad("table1.txt", 100), 0}};
  for (const Case& c : too_long) {
    for (const int32 block : {1, 2}) {
      allocate_pools();
      at_step(0);
      ConsoleCapture cap;
      f64 o[11];
      if (block == 1)
        EXPECT_THROW(XYTABLE(c.name, c.path, 1, 0, 1.0, o), RunAbort);
      else
        EXPECT_THROW(FILEREAD(c.name, c.path, 1, 1, 0, 100.0, o), RunAbort);
      EXPECT_NE(cap.text.find("Name of the file is too long"), std::string::npos) << c.name;
    }
  }
}

// Every failure message, with the file's name as opened.
TEST_F(FileBlockTest, FailureMessagesNameTheFile) {
  struct Case {
    // The name shown in the abort line, which need not be the block called: FILEREAD2 reports as
    // FILEREAD, and a missing file as OPENFILE.
    const char* routine;
    std::function<void(f64*)> call;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"FILEREAD", [](f64* o) { FILEREAD("sig3.txt", 0, 2, 1, 0, 1e-6, o); }, "Sampling Frequency too small"},
      {"FILEREAD", [](f64* o) { FILEREAD("sig_empty.txt", 0, 2, 1, 0, 100, o); },
       "Error reading data from the file: ../sig_empty.txt"},
      {"FILEREAD", [](f64* o) { FILEREAD2("sig_narrow.txt", 0, 2, 1, 0, 0, 100, 0, o); },
       // (the console breaks the line at column 80)
       "Number of columns in the file is less than the specified value: ../sig_narrow"},
      {"FILEREAD", [](f64* o) { FILEREAD2("../sig_empty.txt", 1, 2, 1, 0, 0, 100, 0, o); },
       "Error reading data from the file: ../sig_empty.txt"},
      {"OPENFILE", [](f64* o) { FILEREAD("missing.txt", 0, 2, 1, 0, 100, o); },
       "KORVA: Error while opening file for read: ../missing.txt"},
      {"FILEREAD", [](f64* o) { FILEREAD("sig_one.txt", 0, 2, 1, 0, 100, o); },
       "The file must hold at least two data records: ../sig_one.txt"},
      {"FILEREAD", [](f64* o) { FILEREAD("sig_same.txt", 0, 2, 0, 0, 100, o); },
       "Times in the file must increase from record to record: ../sig_same.txt"},
      {"FILEREAD", [](f64* o) { FILEREAD("sig3.txt", 0, 12, 1, 0, 100, o); },
       "Number of columns must be 1 to 11, it is 12: ../sig3.txt"},
      {"FILEREAD", [](f64* o) { FILEREAD("sig3.txt", 0, 0, 1, 0, 100, o); }, "Number of columns must be 1 to 11"},
      {"XYTABLE", [](f64* o) { XYTABLE("table_single.txt", 0, 1, 0, 1, o); },
       "Not enough data in the file: ../table_single.txt"},
      {"XYTABLE", [](f64* o) { XYTABLE("table_none.txt", 0, 1, 0, 1, o); },
       "Not enough data in the file: ../table_none.txt"},
      {"XYTABLE", [](f64* o) { XYTABLE("sig_empty.txt", 0, 1, 0, 1, o); },
       "Not enough data in the file: ../sig_empty.txt"},
      {"XYTABLE", [](f64* o) { XYTABLE("table_dup.txt", 0, 1, 0, 1, o); },
       "Data in the file should be in ascending order: ../table_dup.txt"},
      {"XYTABLE", [](f64* o) { XYTABLE("table_hash.txt", 0, 1, 0, 1, o); },
       "Error reading data from the file: ../table_hash.txt"},
      {"XYTABLE", [](f64* o) { XYTABLE("table1.txt", 0, 0, 0, 1, o); }, "Number of outputs must be at least 1"},
  };
  for (const Case& c : cases) {
    allocate_pools();
    at_step(0);
    g_datafile = DataFileState{};
    ConsoleCapture cap;
    f64 out[12];
    EXPECT_THROW(c.call(out), RunAbort) << c.message;
    const std::size_t end = cap.text.find("Abnormal termination of KORVA by ");
    ASSERT_NE(end, std::string::npos) << cap.text;
    EXPECT_NE(cap.text.find(c.routine, end), std::string::npos) << c.message;
    EXPECT_LT(cap.text.find(c.message), end) << c.message << "\n" << cap.text;
    // The data-file unit level is back at its start even when the block aborts.
    EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
    close_all_units();
  }
  // Times that stop increasing later in the file, and an end of data with an
  // end-of-file mode other than 0, 1 or 2, are found in a later step.
  const std::vector<std::pair<Play, std::string>> later = {
      {Play{"sig_flat.txt", 0, 2, 0, 0, 100}, "Times in the file must increase from record to record: ../sig_flat.txt"},
      {Play{"sig3.txt", 0, 2, 1, 5, 100}, "Error reading data from the file: ../sig3.txt"},
  };
  for (const auto& [p, message] : later) {
    allocate_pools();
    // Set again for each case, after the new pools. At 100 records per second a step of 0.25 s
    // passes 25 records, so the three of sig3.txt run out in step 1.
    g_run.DELT = 0.25;
    ConsoleCapture cap;
    bool aborted = false;
    // The failing step is not fixed, so the loop runs until the first abort, and twenty steps
    // without one fail the check below.
    for (int32 k = 0; k < 20 && !aborted; ++k) {
      at_step(k);
      f64 out[2];
      try {
        call(p, out);
      } catch (const RunAbort&) {
        aborted = true;
      }
    }
    EXPECT_TRUE(aborted) << message;
    EXPECT_NE(cap.text.find(message), std::string::npos) << cap.text;
    close_all_units();
  }
}

}  // namespace
}  // namespace korva::test
