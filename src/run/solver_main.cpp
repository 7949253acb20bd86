#include "run/solver_main.hpp"

#include <cmath>

#include "run/run_loop.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using textio::FreeLine;

constexpr f64 kMaxSteps = 2147483647.0;

void outmsg(int32 n, int32 i1 = 0, int32 i2 = 0, int32 i3 = 0, f64 r1 = 0.0, f64 r2 = 0.0) {
  g_seams_runframe.outmsg(n, i1, i2, i3, r1, r2, rf::DataLineText);
}

void catalogue3(int32 code, int32 a, int32 b, int32 c) {
  const int32 v[3] = {a, b, c};
  g_seams_runframe.catalogue_ints(code / 1000, code % 1000, 3, v);
}

// Puts a name into the first 34 characters of the data-line text.
void data_line_name(const std::string& name) {
  rf::DataLineText = textio::pad(textio::pad(name, 34) + rf::DataLineText.substr(std::min<std::size_t>(34, rf::DataLineText.size())), 72);
}

[[noreturn]] void duration_too_long() {
  g_seams_runframe.comp_message(0, 0, 2, 2, "Duration of run is too long for the selected time step.");
  g_seams_runframe.comp_message(0, 0, 2, -1, "Increase the solution time step or reduce the duration of run.");
  g_seams_runframe.abnormal_end("INITCOM", 0);
}

void duration_check() {
  const f64 limit = kMaxSteps * g_run.DELT;
  if (!(g_run.FINTIM <= limit)) duration_too_long();
}

// Snapshot files that the incremental snapshots of the run will write.
int32 snapshot_count() {
  if (!(rf::SnapInterval > 0.0)) return 0;
  const f64 k = static_cast<f64>(g_run.RunSteps) * g_run.DELT / rf::SnapInterval;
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
  auto& S = g_seams_runframe;
  // The design environment answers 32 with 1 to give leave; any other value
  // asks again. The questions are bounded so that a peer that never says
  // yes cannot hold the program for ever.
  for (int attempt = 0; attempt < 100; ++attempt) {
    S.link_send_int(21);
    S.link_send_message();
    if (!S.link_recv_message(true)) return false;
    if (S.link_recv_int() != 32) return false;
    if (S.link_recv_int() == 1) return true;
  }
  return false;
}

}  // namespace

void elapsed_hmsm(const DateTime8& a, const DateTime8& b, int32& h, int32& m, int32& s, int32& ms) {
  const long long ta = ((days_from_civil(a[0], a[1], a[2]) * 24 + a[4]) * 60 + a[5]) * 60000LL + a[6] * 1000LL + a[7];
  const long long tb = ((days_from_civil(b[0], b[1], b[2]) * 24 + b[4]) * 60 + b[5]) * 60000LL + b[6] * 1000LL + b[7];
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
  g_seams_runframe.reset_pushbutton_queue();
  R.RunDelt = R.DELT;
  rf::TimedSnapCount = 0;
  rf::ManualSnapCount = 0;
  rf::ManualSnapshot = false;
  if (!(R.DELT > 0.0) || !std::isfinite(R.DELT)) {
    g_seams_runframe.comp_message(0, 0, 2, 1, "The solution time step must be a positive number.");
    g_seams_runframe.abnormal_end("INITCOM", 0);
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
  const int32 k = snapshot_count();
  for (int32 i = 1; i <= rf::NumSubsystems; ++i) {
    rf::TriangCount(i) = 0;
    rf::MXINV(i) = 1;
    for (int32 j = 1; j <= rf::BusCount(i); ++j) {
      rf::NodeChatterCount(j, i) = 0;
      rf::NodeChatterReport(j, i) = kTrue;
    }
    for (int32 j = 1; j <= rf::BranchCount(i); ++j) {
      rf::BranchChatterCount(j, i) = 0;
      rf::BranchChatterReport(j, i) = kTrue;
    }
    if (R.FirstRun) {
      if (R.OutputEnabled && R.NumPgbNames < 1) R.OutputEnabled = false;
      if (rf::IncrementalSnaps && k > 10) FreeLine().text("Warning: Too many snapshots").write();
    }
  }
  if (R.FirstRun) {
    if (R.OutputEnabled && R.NumPgbNames < 1) R.OutputEnabled = false;
    if (rf::IncrementalSnaps && k > 10) outmsg(R.MultiRunFlag ? 229 : 230, k);
  }
}

void SOLVER_MAIN(bool Verbose, bool Connected, int32 client_id) {
  auto& S = g_seams_runframe;
  auto& R = g_run;

  // 1. Opening state.
  S.build_stamp(R.BuildStamp, 32);
  R.LibraryVersion = 5.0;
  R.ClientId = client_id;
  rf::DataLineText = std::string(72, ' ');
  R.RetryCount = 0;
  S.reset_line_counters();
  R.FirstRun = true;
  S.reset_multirun_state();
  rf::DataUnit = 49;
  S.xpl_reset();

  // 2. Set-up and banner.
  R.LinkActive = Connected;
  if (Connected) S.gui_dialog();
  R.MsgUnit = 6;
  DateTime8 start{};
  S.local_time(start);
  if (Connected) {
    S.catalogue_real(1, 2, R.LibraryVersion);
    catalogue3(5083, start[1], start[2], start[0]);
    catalogue3(5084, start[4], start[5], start[6]);
  } else {
    outmsg(231, 0, 0, 0, R.LibraryVersion);
    outmsg(232, start[0], start[1], start[2]);
    outmsg(233, start[4], start[5], start[6]);
    S.dialog();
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
    if (R.RunIndex >= 2) S.outfile_finish(R.RunIndex);
    R.SNAP_IIISNP = 0;
    R.RetryCount = 0;
    rf::NumTransformers = 0;
    rf::DataUnit = 49;
    if (R.MultiRunFlag)
      textio::write_formatted(R.MsgUnit, "('=> KORVA Run # ',I5,' of ',I5,' Started...')", {R.RunIndex, R.NumRuns});
    if (textio::text_equal(rf::StartMode, "DATA"))
      S.read_data();
    else
      S.read_snapshot();
    R.FirstRun = R.RunIndex == 1;
    R.LastRun = R.RunIndex == R.NumRuns;
    INITCOM();

    RUNLOOP(stop_requested, Connected);

    if (R.MultiRunFlag && !Connected)
      textio::write_formatted(R.MsgUnit, "('=> Completed run # ',I5,' of ',I5)", {R.RunIndex, R.NumRuns});
    if (R.LastRun) {
      if (rf::RunInstance == rf::RunInstanceCount && rf::RunInstanceCount > 1 && leave_to_merge())
        S.merge_multirun_files();
      for (int32 i = 1; i <= rf::NumSubsystems; ++i) outmsg(203, i, rf::TriangCount(i));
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
  rf::DataLineText = std::string(72, ' ');
  int32 ch = 0, cm = 0, cs = 0, cms = 0;
  S.cpu_time_hms(ch, cm, cs, cms);
  DateTime8 stop{};
  S.local_time(stop);
  int32 eh = 0, em = 0, es = 0, ems = 0;
  elapsed_hmsm(start, stop, eh, em, es, ems);
  data_line_name(rf::MapFileName);
  outmsg(234);
  if (R.OutputEnabled) {
    R.LastRun = false;
    const int32 last = R.RunIndex < R.NumRuns ? R.RunIndex : R.NumRuns;
    int32 r = 1;
    for (; r <= last; ++r) {
      R.RunIndex = r;
      if (r == R.NumRuns) R.LastRun = true;
      if ((R.LastRun || R.NumMpgbs > 0) && R.OutputType == 0) S.outputfile(0);
    }
    R.RunIndex = r;
  }
  S.snapfile(0);
  if (R.NumRuns > 1) {
    data_line_name(rf::MrunFileName);
    outmsg(237);
  }
  if (Verbose) {
    catalogue3(5085, stop[4], stop[5], stop[6]);
    catalogue3(5087, eh, em, es);
    const int32 v[4] = {ch, cm, cs, cms};
    S.catalogue_ints(5, 86, 4, v);
  } else {
    rf::DataLineText = std::string(72, ' ');
    outmsg(238, start[0], start[1], start[2]);
    outmsg(239, start[4], start[5], start[6]);
    outmsg(240, stop[4], stop[5], stop[6]);
    outmsg(241, eh, em, es, static_cast<f64>(ems));
  }

  // 9. Release.
  S.free_all_arrays();
}

int32 GET_RUNINDEX() { return g_run.RunIndex; }
int32 GET_NUMRUNS() { return g_run.NumRuns; }
int32 GET_RUNINSTANCE() { return rf::RunInstance; }
std::string GET_OUTNAME() { return textio::pad(rf::OutputName, 34); }
void SET_OUTTYPE(int32& mode) { g_run.OutputType = mode; }

}  // namespace korva
