// Recording files of the extra-run recorder, the file names, and the merge
// of two parallel instances' files with the statistics appended.
#include "multirun_support.hpp"
#include "run/run_abort.hpp"

using namespace korva;
using namespace korva::mrun_test;

namespace {

using MultiRunFiles = MultiRunTest;

TEST_F(MultiRunFiles, FileNames) {
  EXPECT_EQ(mrun_inst4(1), "0001");
  EXPECT_EQ(mrun_inst4(12), "0012");
  // The number must stay four characters wide, so from 10000 on the thousands can no longer be a
  // digit: ten thousands become A.
  EXPECT_EQ(mrun_inst4(10000), "A000");
  EXPECT_EQ(mrun_unit2(7), "07");
  // Instance 0 keeps the name as given. With an instance number the name is cut at its first blank
  // and gets the number and the extension.
  EXPECT_EQ(mrun_output_file_name("study.out", 0), "study.out");
  EXPECT_EQ(mrun_output_file_name("study run", 3), "study_0003.out");
  // The recorder name is cut to twelve characters, and blanks inside it stay, unlike in the output
  // file name above.
  EXPECT_EQ(mrun_recording_file_name("Long recorder name  ", 7, 0), "Long recorde_07.out");
  EXPECT_EQ(mrun_recording_file_name("rec", 42, 12), "rec_42_0012.out");
  // The merged name leaves out the instance number, and here the name ends at its dot.
  EXPECT_EQ(mrun_merged_recording_file_name("rec.x", 7), "rec_07.out");
}

// One extra-run recorder of two values: the maximum and the final value of
// the step number times the run number.
void record_step(int32 unit = 7, std::string_view name = "rec") {
  // Mode 2 keeps the maximum and mode 0 the final value. With two steps, run r records a peak of
  // 2r and a final value of 0.5r, so run 3 gives 6 and 1.5. The expected lines and means below
  // rest on these numbers.
  const int32 modes[2] = {2, 0};
  const f64 values[2] = {static_cast<f64>(g_run.StepCount * g_run.RunIndex), 0.5 * g_run.RunIndex};
  // The titles are set in the last step, ahead of the recorder call of that same step.
  if (g_run.LastStep) {
    MRUNX_TITLE(0, "");
    MRUNX_TITLE(1, "Peak");
    MRUNX_TITLE(2, "Final");
  }
  MRUNXTRA(2, unit, 1, modes, values, name);
}

TEST_F(MultiRunFiles, RecordingFileHoldsHeadingTitleAndOneLinePerRun) {
  run_all(3, 2, [&](int32, int32) { record_step(); });
  const auto lines = read_lines("rec_07.out");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Multiple Run Output File");
  // The run number takes 16 columns and each value 17, a blank and 16 digits' width, so the titles
  // start at offsets 16 and 33. Each replacement has the length of what it replaces, which keeps
  // the line at 176 columns.
  std::string title = textio::pad(" Run#", 176);
  title.replace(16, 4, "Peak");
  title.replace(33, 5, "Final");
  EXPECT_EQ(lines[1], title);
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ(lines[static_cast<std::size_t>(r + 1)], " " + textio::fmt_I(r, 5) + std::string(10, ' ') + " " +
                                                          textio::fmt_G(2.0 * r, 16, 10) + " " +
                                                          textio::fmt_G(0.5 * r, 16, 10));
  // The recorder moves the storage pointer on by ten, from 1 to 11. It is still 11 after six steps
  // because the pointer starts again from 1 in each step.
  EXPECT_EQ(g_ptrs.NSTORF, 11);
}

TEST_F(MultiRunFiles, DeletedRecordingFileIsRecreatedWithItsEarlierRuns) {
  run_all(3, 2, [&](int32 r, int32 s) {
    // The file disappears at the start of run 3, when it already holds runs 1 and 2. Their lines
    // must come back, so the recorder cannot rely on the file as its sole store of earlier runs.
    if (r == 3 && s == 0) fs::remove("rec_07.out");
    record_step();
  });
  EXPECT_NE(console_.find("***WARN*** Output file seems to be deleted, recreating it"), std::string::npos) << console_;
  const auto lines = read_lines("rec_07.out");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " Multiple Run Output File");
  EXPECT_EQ(lines[1].substr(0, 5), " Run#");
  EXPECT_EQ(lines[2].substr(0, 6), "     1");
  EXPECT_EQ(lines[3].substr(0, 6), "     2");
  EXPECT_EQ(lines[4].substr(0, 6), "     3");
}

TEST_F(MultiRunFiles, RecorderEdgeCases) {
  const int32 modes[1] = {1};
  const f64 values[1] = {3.0};
  // N = 0 or 11: nothing written, the pointer still advances by ten.
  run_all(1, 1, [&](int32, int32) {
    MRUNXTRA(0, 7, 1, modes, values, "none");
    MRUNXTRA(11, 7, 1, modes, values, "none");
    // Two calls of ten places each, starting from 1. Later components find their storage by this
    // pointer, so a refused call has to move it as well.
    EXPECT_EQ(g_ptrs.NSTORF, 21);
  });
  EXPECT_FALSE(fs::exists("none_07.out"));
  // A minimum never enabled stays at its start value.
  run_all(1, 1, [&](int32, int32) { MRUNXTRA(1, 3, 0, modes, values, "min"); });
  const auto lines = read_lines("min_03.out");
  ASSERT_EQ(lines.size(), 3u);
  // Mode 1 keeps the minimum. The input of 3.0 is never taken because the enable argument is 0.
  // The substring skips the 16 columns of the run number.
  EXPECT_EQ(lines[2].substr(16), " " + textio::fmt_G(1.0e10, 16, 10));
  // A unit out of range ends the first step of the first run.
  g_run.FirstStep = g_run.FirstRun = true;
  EXPECT_THROW(MRUNXTRA(1, 100, 1, modes, values, "bad"), RunAbort);
  EXPECT_NE(console_.find("Recording Unit number is out of range"), std::string::npos);
}

TEST_F(MultiRunFiles, TableOfFilesToMergeStopsAtItsEnd) {
  // The instance number equals the instance count, which makes this the last instance, the one
  // that notes files for merging.
  g_setup.RunInstance = g_setup.RunInstanceCount = 2;
  const int32 modes[1] = {0};
  const f64 values[1] = {1.0};
  // One step that is both first and last takes each recorder through its whole life in a single
  // call.
  g_run.FirstRun = g_run.FirstStep = g_run.LastStep = true;
  g_run.RunIndex = g_run.NumRuns = 1;
  // One more name than the table holds. r100 must stay in the last place, and r101 brings a
  // message instead of ending the run.
  for (int k = 1; k <= 101; ++k) {
    // Each call reuses the same storage instead of moving on by ten places.
    g_ptrs.NSTORF = 1;
    MRUNXTRA(1, 1, 1, modes, values, "r" + std::to_string(k));
  }
  EXPECT_EQ(g_multirun.ExtraFileCount, 100);
  EXPECT_TRUE(g_multirun.ExtraMergePending);
  EXPECT_EQ(textio::rtrim(g_multirun.ExtraFileTable[99].name), "r100");
  EXPECT_NE(console_.find("Too many recording files to merge"), std::string::npos);
  // The same recorder in a later call is not entered twice.
  g_multirun = MultiRunState{};
  for (int k = 0; k < 2; ++k) {
    g_ptrs.NSTORF = 1;
    MRUNXTRA(1, 1, 1, modes, values, "same");
  }
  EXPECT_EQ(g_multirun.ExtraFileCount, 1);
}

TEST_F(MultiRunFiles, OwnRecordingFileStatisticsSkipTheRepeatedOptimumRun) {
  run_all(3, 2, [&](int32, int32) {
    record_step();
    // The statistics come after the recorder in the last step, so the file already holds the
    // current run. Unit and name must match those in record_step, since together they form the
    // file name.
    XTRA_OPTSET(1);
    if (g_run.LastStep) XTRA_STATS(0, 2, 7, 2, "rec");
  });
  const auto lines = read_lines("rec_07.out");
  // Runs 1 and 2 are counted, run 3 repeats the optimum.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Statistical Summary Based on      2 Runs:");
  EXPECT_EQ(lines[8], "    " + textio::pad("Peak", 17) + "Final");
  // Peaks 2 and 4 give 3, and finals 0.5 and 1 give 0.75. Counting run 3 as well would give 4 and
  // 1.
  EXPECT_EQ(lines[11], "Mean:      " + textio::fmt_G(3.0, 16, 10) + " " + textio::fmt_G(0.75, 16, 10) + " ");
  EXPECT_EQ(lines[16], "Probability Density Functions (%) for Variable 1, " + textio::pad("Peak", 20));
  // A multiple run of one run writes no statistics.
  fs::remove("one_07.out");
  run_all(1, 2, [&](int32, int32) {
    record_step(7, "one");
    if (g_run.LastStep) XTRA_STATS(0, 2, 7, 2, "one");
  });
  // Heading, title and one run line, with no summary after them.
  EXPECT_EQ(read_lines("one_07.out").size(), 3u);
}

// Two parallel instances of three runs each, with a multiple-run component
// (two inputs, one output) and one extra-run recorder; the second instance
// is the last and merges after its last run.
void run_instance(MultiRunTest& t, int32 instance) {
  // run_all is started with one run, and the component raises the number to three. A runs through
  // 1, 2, 3. B starts at 10 times the instance, so the first instance has 10, 11, 12 and the
  // second 20, 21, 22, and the products tell the instances apart. Both inputs must be set before
  // the output multiplies them.
  g_setup.RunInstance = instance;
  g_setup.RunInstanceCount = 2;
  g_mrun = MultiRunWork{};  // a program of its own
  MRUN_RESET_STATE();
  f64 a = 0.0;
  int32 b = 0;
  t.run_all(1, 2, [&](int32, int32) {
    MRUNVINI(3, 1, 11 * instance);
    MRUNOINI(2, 1, 4, "study");
    MRUNV_REAL(0, 0, 0, 1, 2, 1, 4, 3, 1, 0, 1.0, 1.0, 1.0, a, "A");
    MRUNV_INT(0, 0, 0, 2, 2, 1, 4, 3, 1, 0, 10 * instance, 1, 1.0, b, "B");
    MRUNO_REAL(0, 0, 0, 1, 2, 1, 4, 0, 1, a * b, "Product");
    record_step();
  });
}

TEST_F(MultiRunFiles, TwoInstancesMergeIntoOneFileWithStatistics) {
  run_instance(*this, 1);
  // The first instance leaves its numbered files behind and asks for no merge; that falls to the
  // last instance, when both sets of files exist.
  EXPECT_FALSE(g_multirun.MrunMergePending);
  ASSERT_TRUE(fs::exists("study_0001.out"));
  ASSERT_TRUE(fs::exists("rec_07_0001.out"));
  run_instance(*this, 2);
  EXPECT_TRUE(g_multirun.MrunMergePending);
  EXPECT_TRUE(g_multirun.ExtraMergePending);
  EXPECT_EQ(g_multirun.ExtraFileCount, 1);
  EXPECT_EQ(textio::rtrim(g_multirun.MrunBaseName), "study");
  // The runs merely mark the merge as pending; this call carries it out.
  MRUN_MERGE_AFTER_RUNS();
  EXPECT_TRUE(g_multirun.MrunMergeStatsDone);

  const std::string golden = read_text(fs::path(KORVA_TEST_CASES_DIR) / "multirun" / "merged_two_instances.golden");
  EXPECT_EQ(read_text("study.out"), golden);

  const auto rec = read_lines("rec_07.out");
  ASSERT_GE(rec.size(), 10u);
  EXPECT_EQ(rec[0], " Multiple Run Output File");
  EXPECT_EQ(rec[1], std::string(textio::rtrim("Rank#  " + read_lines("rec_07_0001.out")[1])));
  // A merged line is the instance number put before the instance's own line. Two heading lines and
  // three runs of each instance place the last run of the second at index 7.
  EXPECT_EQ(rec[2], textio::rtrim("0001" + read_lines("rec_07_0001.out")[2]));
  EXPECT_EQ(rec[7], textio::rtrim("0002" + read_lines("rec_07_0002.out")[4]));
  EXPECT_EQ(rec[9], "Statistical Summary Based on      6 Runs:");
  EXPECT_EQ(rec[11], "    " + textio::pad("Peak", 17) + "Final");
  // Peak values 2r in both instances: mean 4.
  EXPECT_EQ(rec[14], "Mean:      " + textio::fmt_G(4.0, 16, 10) + " " + textio::fmt_G(1.0, 16, 10) + " ");
}

TEST_F(MultiRunFiles, MergeOfRecordingFilesLeavesOutRepeatedOptimumRuns) {
  run_instance(*this, 1);
  run_instance(*this, 2);
  // Set after the runs and before the merge, so it affects the merge alone: the files still hold
  // three runs each, and the third of each is left out.
  XTRA_OPTSET(1);
  // Clearing this flag leaves just the recording files to be merged.
  g_multirun.MrunMergePending = false;
  MRUN_MERGE_AFTER_RUNS();
  const auto rec = read_lines("rec_07.out");
  ASSERT_GE(rec.size(), 8u);
  EXPECT_EQ(rec[2].substr(0, 10), "0001     1");
  EXPECT_EQ(rec[3].substr(0, 10), "0001     2");
  EXPECT_EQ(rec[4].substr(0, 10), "0002     1");
  EXPECT_EQ(rec[5].substr(0, 10), "0002     2");
  EXPECT_EQ(rec[6], "");
  EXPECT_EQ(rec[7], "Statistical Summary Based on      4 Runs:");
}

TEST_F(MultiRunFiles, StatisticsWithoutPendingMergeAreRefused) {
  // The state of the last step of the last run is set by hand, with no merge pending. The call
  // must report this on the console and return, since an exception would fail the test.
  g_run.LastStep = true;
  g_run.RunIndex = g_run.NumRuns = 2;
  RUNFILE_STATS(1, 0, 2, 7, 10, -1, "rec");
  EXPECT_NE(console_.find("Undefined Situation in Extra Run File Statistics"), std::string::npos);
}

}  // namespace

