#include "run/solver_main.hpp"

#include <cmath>

#include "input/console_setup.hpp"
#include "input/data_files.hpp"
#include "input/map_file.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "input/setup_from_link.hpp"
#include "input/snapshot_files.hpp"
#include "lines/lines.hpp"
#include "link/controls.hpp"
#include "link/primitives.hpp"
#include "link/record_output.hpp"
#include "platform/clock.hpp"
#include "run/abort_report.hpp"
#include "run/catalogue.hpp"
#include "run/component_messages.hpp"
#include "run/multirun_entries.hpp"
#include "run/numbered_messages.hpp"
#include "run/output_files.hpp"
#include "run/run_loop.hpp"
#include "run/run_state.hpp"
#include "storage/ss_matrices.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using textio::FreeLine;

constexpr f64 kMaxSteps = 2147483647.0;

void outmsg(int32 n, int32 i1 = 0, int32 i2 = 0, int32 i3 = 0, f64 r1 = 0.0, f64 r2 = 0.0) {
  OUTMSG(n, i1, i2, i3, r1, r2, g_datafile.DataLineText);
}

void catalogue3(int32 code, int32 a, int32 b, int32 c) {
  catalogue_message(code / 1000, code % 1000, {CatArg(a), CatArg(b), CatArg(c)});
}

// Puts a name into the first 34 characters of the data-line text.
void data_line_name(const std::string& name) {
  std::string& text = g_datafile.DataLineText;
  text = textio::pad(textio::pad(name, 34) + text.substr(std::min<std::size_t>(34, text.size())), 72);
}

[[noreturn]] void duration_too_long() {
  COMP_MESSAGE(0, 0, 2, 2, "Duration of run is too long for the selected time step.");
  COMP_MESSAGE(0, 0, 2, -1, "Increase the solution time step or reduce the duration of run.");
  ABNORMAL_END("INITCOM", 0);
}

void duration_check() {
  const f64 limit = kMaxSteps * g_run.DELT;
  if (!(g_run.FINTIM <= limit)) duration_too_long();
}

// Snapshot files that the incremental snapshots of the run will write.
int32 snapshot_count() {
  if (!(g_setup.SnapshotInterval > 0.0)) return 0;
  const f64 k = static_cast<f64>(g_run.RunSteps) * g_run.DELT / g_setup.SnapshotInterval;
  if (!(k < kMaxSteps)) return 2147483647;
  return static_cast<int32>(k);
}

// Days from 1970-01-01 of a civil date.
long long days_from_civil(long long y, long long m, long long d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Leave of the design environment to merge the parallel instances' files.
bool leave_to_merge() {
  // The design environment answers 32 with 1 to give leave; any other value
  // asks again. The questions are bounded so that a peer that never says
  // yes cannot hold the program for ever.
  for (int attempt = 0; attempt < 100; ++attempt) {
    link_send_int(0, 21);
    link_send_message(0);
    if (!link_recv_message(0, true)) return false;
    int32 code = 0;
    link_recv_int(0, code);
    if (code != 32) return false;
    int32 answer = 0;
    link_recv_int(0, answer);
    if (answer == 1) return true;
  }
  return false;
}

// Milliseconds from 1970-01-01 of a local date and time.
long long epoch_ms(const platform::LocalDateTime& t) {
  return ((days_from_civil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60000LL + t.second * 1000LL +
         t.millisecond;
}

}  // namespace

void elapsed_hmsm(const platform::LocalDateTime& a, const platform::LocalDateTime& b, int32& h, int32& m, int32& s,
                  int32& ms) {
  const long long ta = epoch_ms(a);
  const long long tb = epoch_ms(b);
  long long d = tb - ta;
  if (d < 0) d = 0;
  ms = static_cast<int32>(d % 1000);
  d /= 1000;
  s = static_cast<int32>(d % 60);
  d /= 60;
  m = static_cast<int32>(d % 60);
  d /= 60;
  h = static_cast<int32>(d > 2147483647LL ? 2147483647LL : d);
}

void INITCOM() {
  auto& R = g_run;
  // Step settings and snapshot counters.
  R.OutUnitBase = 0;
  g_link_controls.ButtonCount = 0;  // the push-button queue starts empty
  R.RunDelt = R.DELT;
  g_setup.TimedSnapCount = 0;
  g_setup.ManualSnapCount = 0;
  g_setup.ManualSnapshot = false;
  if (!(R.DELT > 0.0) || !std::isfinite(R.DELT)) {
    COMP_MESSAGE(0, 0, 2, 1, "The solution time step must be a positive number.");
    ABNORMAL_END("INITCOM", 0);
  }
  if (R.PRINT < R.DELT || std::isnan(R.PRINT)) R.PRINT = R.DELT;

  // The run's length.
  if (R.SNAP_IIISNP > 0) {
    if (R.FirstRun) {
      R.FINTIM = R.FINTIM + static_cast<f64>(R.SNAP_IIISNP) * R.DELT;
      duration_check();
    }
  } else if (R.FirstRun) {
    duration_check();
  }
  const f64 q = R.FINTIM / R.DELT;
  // A later run is not checked again; one whose length no longer fits the
  // step counter is stopped the same way instead of overflowing it.
  if (!(std::fabs(q) <= kMaxSteps + 0.5)) duration_too_long();
  long long steps = textio::NINT(q);
  if (R.SNAP_IIISNP > 0) steps -= static_cast<long long>(R.SNAP_IIISNP) + 1;
  if (steps > 2147483647LL) duration_too_long();
  R.RunSteps = static_cast<int32>(steps < -2147483647LL ? -2147483647LL : steps);

  // Per-subsystem counters; output and snapshot-count checks.
  // A run from a snapshot keeps the snapshot's first changed node: its
  // first solution rebuilds the factors the file does not hold and goes on
  // from there as the uninterrupted run would (FINISHUP).
  const int32 k = snapshot_count();
  const bool from_data = textio::text_equal(g_setup.StartMode, "DATA");
  for (int32 i = 1; i <= g_map.NumSubsystems; ++i) {
    g_solve.TriangCount(i) = 0;
    if (from_data) g_nodes.MXINV(i) = 1;
    for (int32 j = 1; j <= g_nodes.BusCount(i); ++j) {
      g_chatter.NodeChatterCount(j, i) = 0;
      g_chatter.NodeChatterMsg(j, i) = kTrue;
    }
    for (int32 j = 1; j <= g_solve.BranchCount(i); ++j) {
      g_chatter.BranchChatterCount(j, i) = 0;
      g_chatter.BranchChatterMsg(j, i) = kTrue;
    }
    if (R.FirstRun) {
      if (R.OutputEnabled && R.NumPgbNames < 1) R.OutputEnabled = false;
      if (g_setup.IncrementalSnapshots && k > 10) FreeLine().text("Warning: Too many snapshots").write();
    }
  }
  if (R.FirstRun) {
    if (R.OutputEnabled && R.NumPgbNames < 1) R.OutputEnabled = false;
    if (g_setup.IncrementalSnapshots && k > 10) outmsg(R.MultiRunFlag ? 229 : 230, k);
  }
}

void SOLVER_MAIN(bool Verbose, bool Connected, int32 client_id) {
  auto& R = g_run;

  // 1. Opening state.
  build_stamp(R.BuildStamp, 32);
  R.LibraryVersion = 5.0;
  R.ClientId = client_id;
  g_datafile.DataLineText = std::string(72, ' ');
  R.RetryCount = 0;
  reset_line_counters();
  R.FirstRun = true;
  MRUN_RESET_STATE();
  g_datafile.DataUnit = 49;
  XPL_RESET();

  // 2. Set-up and banner.
  R.LinkActive = Connected;
  if (Connected) GUIDIALOG();
  R.MsgUnit = 6;
  const platform::LocalDateTime start = platform::local_date_time();
  if (Connected) {
    catalogue_message(1, 2, {CatArg(R.LibraryVersion)});
    catalogue3(5083, start.month, start.day, start.year);
    catalogue3(5084, start.hour, start.minute, start.second);
  } else {
    outmsg(231, 0, 0, 0, R.LibraryVersion);
    outmsg(232, start.year, start.month, start.day);
    outmsg(233, start.hour, start.minute, start.second);
    DIALOG();
  }
  FreeLine().text("****").write();
  FreeLine().text("* KORVA for HALDO v5: ").text(textio::pad(R.BuildStamp, 32)).write();
  FreeLine().text("****").write();

  // 3. to 6. The runs.
  bool stop_requested = false;
  R.RunIndex = 0;
  for (;;) {
    R.RunIndex = R.RunIndex + 1;
    if (R.RunIndex > R.NumRuns) break;
    if (R.RunIndex >= 2) outfile_finish(R.RunIndex);
    R.SNAP_IIISNP = 0;
    R.RetryCount = 0;
    g_map.NumTransformers = 0;
    g_datafile.DataUnit = 49;
    if (R.MultiRunFlag)
      textio::write_formatted(R.MsgUnit, "('=> KORVA Run # ',I5,' of ',I5,' Started...')", {R.RunIndex, R.NumRuns});
    if (textio::text_equal(g_setup.StartMode, "DATA"))
      READDATA();
    else
      READSNP();
    outfile_check_setup();
    if (Connected && R.RunIndex == 1) check_meter_rows();
    R.FirstRun = R.RunIndex == 1;
    R.LastRun = R.RunIndex == R.NumRuns;
    INITCOM();

    RUNLOOP(stop_requested, Connected);

    if (R.MultiRunFlag && !Connected)
      textio::write_formatted(R.MsgUnit, "('=> Completed run # ',I5,' of ',I5)", {R.RunIndex, R.NumRuns});
    if (R.LastRun) {
      if (g_setup.RunInstance == g_setup.RunInstanceCount && g_setup.RunInstanceCount > 1 && leave_to_merge())
        MRUN_MERGE_AFTER_RUNS();
      for (int32 i = 1; i <= g_map.NumSubsystems; ++i) outmsg(203, i, g_solve.TriangCount(i));
    }
    if (stop_requested) break;
  }

  // 7. The design environment stopped a multiple run.
  if (stop_requested && R.MultiRunFlag) {
    FreeLine().text(" ").write();
    FreeLine().text(std::string(51, '*')).write();
    FreeLine().text("WARNING: HALDO aborted KORVA on run").integer(R.RunIndex).text(" of").integer(R.NumRuns).write();
    FreeLine().text("KORVA did not close Multiple-run output file(s).").write();
    FreeLine().text("This may cause file system error on next run.").write();
    FreeLine().text(std::string(51, '*')).write();
    FreeLine().text(" ").write();
  }

  // 8. Closing report.
  g_datafile.DataLineText = std::string(72, ' ');
  int32 ch = 0, cm = 0, cs = 0, cms = 0;
  cpu_time_hms(ch, cm, cs, cms);
  const platform::LocalDateTime stop = platform::local_date_time();
  int32 eh = 0, em = 0, es = 0, ems = 0;
  elapsed_hmsm(start, stop, eh, em, es, ems);
  data_line_name(g_setup.FileNameTable[kSlotMapFile]);
  outmsg(234);
  if (R.OutputEnabled) {
    R.LastRun = false;
    const int32 last = R.RunIndex < R.NumRuns ? R.RunIndex : R.NumRuns;
    int32 r = 1;
    for (; r <= last; ++r) {
      R.RunIndex = r;
      if (r == R.NumRuns) R.LastRun = true;
      if ((R.LastRun || R.NumMpgbs > 0) && R.OutputType == 0) OUTPUTFILE(0);
    }
    R.RunIndex = r;
  }
  SNAPFILE(0);
  if (R.NumRuns > 1) {
    data_line_name(g_setup.FileNameTable[kSlotMultiRun]);
    outmsg(237);
  }
  if (Verbose) {
    catalogue3(5085, stop.hour, stop.minute, stop.second);
    catalogue3(5087, eh, em, es);
    catalogue_message(5, 86, {CatArg(ch), CatArg(cm), CatArg(cs), CatArg(cms)});
  } else {
    g_datafile.DataLineText = std::string(72, ' ');
    outmsg(238, start.year, start.month, start.day);
    outmsg(239, start.hour, start.minute, start.second);
    outmsg(240, stop.hour, stop.minute, stop.second);
    outmsg(241, eh, em, es, static_cast<f64>(ems));
  }

  // 9. Release.
  FREE_ALL();
  FREE_GUIARR();
  int32 status = 0;
  FREE_SSARRAYS(status);
}

int32 GET_RUNINDEX() { return g_run.RunIndex; }
int32 GET_NUMRUNS() { return g_run.NumRuns; }
int32 GET_RUNINSTANCE() { return g_setup.RunInstance; }
std::string GET_OUTNAME() { return textio::pad(g_setup.FileNameTable[kSlotOutput], 34); }
void SET_OUTTYPE(int32& mode) { g_run.OutputType = mode; }

}  // namespace korva
