#include "run/run_loop.hpp"

#include <cmath>

#include "run/run_state.hpp"
#include "run/seams_runframe.hpp"
#include "run/station.hpp"
#include "run/storage_checks.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

inline void call(void (*entry)()) {
  if (entry != nullptr) entry();
}

// Network, output-file opening, output reset, output code, checks and the
// meter update: steps 7 to 12 of a step.
void after_dynamics_through_meters() {
  auto& S = g_seams_runframe;
  g_run.LastRun = g_run.RunIndex == g_run.NumRuns;
  if (rf::NumSubsystems > 0) {
    if (g_run.FirstStep) S.xpl_init();
    if (g_run.ReadDataPass) GM_DIAGSUM();
    S.finishup();
  }
  if (g_run.OutputEnabled && (g_run.LastRun || g_run.NumMpgbs > 0) && g_run.OutUnitBase == 0 &&
      g_run.OutputType == 0)
    S.outputfile(1);
  RESET_OUTPTRS();
  call(g_station.DSOUT);
  if (g_run.FirstStep) CHKSTOR();
  CHKNEXC();
  CHKNRTC();
  CHKTXFRS();
  if (g_run.LinkActive) S.meter_update();
}

}  // namespace

int32 print_interval_steps(f64 print, f64 delt) {
  const f64 q = print / delt;
  if (!(q >= 1.0)) return 1;
  if (q >= 2147483647.0) return 2147483647;
  return static_cast<int32>(textio::NINT(q));
}

void RESET_DYNPTRS() {
  rf::NSTOL = rf::NSTOI = rf::NSTOF = rf::NSTOC = 0;
  rf::NEXC = rf::NVAR = rf::NPGB = rf::NNODE = rf::NSUBS = rf::NTXFR = rf::NTRF = rf::NCX = 0;
  rf::CaseCallCount = 1;
  rf::NSTORL = rf::NSTORI = rf::NSTORF = rf::NSTORC = 1;
  rf::CurCompRec = 1;
  rf::NRTCL = rf::NRTCI = rf::NRTCF = rf::NRTCC = 1;
  rf::NSTXFRL = rf::NSTXFRI = rf::NSTXFRF = rf::NSTXFRC = 1;
  rf::NBRANCH.fill(0);
  rf::SsPassCounter.fill(0);
  rf::NortonI.fill(0.0);
  rf::NortonG.fill(0.0);
}

void RESET_OUTPTRS() {
  rf::NPGB = rf::NTXFR = rf::NNODE = rf::NSUBS = rf::NTRF = 0;
  rf::CaseCallCount = 1;
  rf::NSTXFRL = rf::NSTXFRI = rf::NSTXFRF = rf::NSTXFRC = 1;
  rf::NBRANCH.fill(0);
  rf::SsPassCounter.fill(0);
}

void GM_DIAGSUM() {
  RtArray<f64> gm;
  for (int32 ss = 1; ss <= rf::NumSubsystems; ++ss) {
    const int32 n = rf::BusCount(ss);
    if (n <= 0) continue;
    g_seams_runframe.gm_view(ss, gm);
    if (!gm.allocated()) continue;
    for (int32 i = 1; i <= n; ++i) {
      rf::GmDiagonal(i, ss) = gm(i, i);
      f64 sum = 0.0;
      for (int32 j = 1; j <= n; ++j) sum += gm(j, i);
      gm(i, i) = sum;
    }
  }
}

void STEP_BODY() {
  RESET_DYNPTRS();
  call(g_station.DSDYN);
  CHKTXFRS();
  after_dynamics_through_meters();
}

void RUNLOOP(bool& StopRequested, bool Connected) {
  auto& S = g_seams_runframe;
  auto& R = g_run;

  // Set-up before the first step.
  int32 P = print_interval_steps(R.PRINT, R.DELT);
  f64 remembered_print = R.PRINT;
  R.LastStep = false;
  StopRequested = false;
  R.FirstStep = true;
  int32 print_counter = 0;
  const bool from_data = textio::text_equal(rf::StartMode, "DATA");
  if (from_data) {
    R.ReadDataPass = true;
    print_counter = P - 1;
    S.set_useklu();
  } else {
    R.ReadDataPass = false;
  }
  R.StepCount = R.SNAP_IIISNP > 0 ? R.SNAP_IIISNP + 1 : 0;
  // The step counter and the last step stay within 32 bits: the run's
  // duration check allows up to 2147483647 steps.
  const long long final_step = static_cast<long long>(R.StepCount) + R.RunSteps;
  R.FinalStep = static_cast<int32>(final_step > 2147483647LL ? 2147483647LL : final_step);
  if (Connected) S.link_run_header(P);
  if (!from_data) {
    CHKNEXC();
    CHKNRTC();
  }

  for (;;) {
    // 1. Print step.
    if (R.PRINT != remembered_print) {
      P = print_interval_steps(R.PRINT, R.DELT);
      remembered_print = R.PRINT;
    }
    ++print_counter;
    bool print_step = false;
    if (print_counter >= P) {
      print_step = true;
      print_counter = 0;
    }
    bool message_waiting = false;
    if (print_step && R.LinkActive) message_waiting = S.link_ready();
    // 2., 3. Display refresh and the step-start exchange.
    R.DisplayRefresh = false;
    if (Connected) S.link_step_start(message_waiting, StopRequested);
    // 4. Begin chains.
    if (R.ReadDataPass) {
      RESET_DYNPTRS();
      rf::HarmCount = 0;
      call(g_station.DSDYN_BEGIN);
      RESET_OUTPTRS();
      call(g_station.DSOUT_BEGIN);
      CHKNRTC();
    }
    // 5. Dynamics pass.
    R.DELT = R.RunDelt;
    R.TIME = static_cast<f64>(R.StepCount) * R.DELT;
    R.InterpTime = static_cast<f64>(R.StepCount - 1LL) * R.DELT;
    RESET_DYNPTRS();
    call(g_station.DSDYN);
    CHKTXFRS();
    // 6. to 12.
    after_dynamics_through_meters();
    // 13. Dimension report.
    if (R.FirstStep && rf::PRINT_DIMENSIONS) S.write_dims(R.MsgUnit);
    // 14. Step-end exchange.
    if (Connected) S.link_step_end(print_step);
    // 15. Progress.
    if (print_step) S.progress_tick(Connected);
    // 16. Snapshot by time and the console plot, in the last run.
    if (R.LastRun) {
      const f64 d = rf::SnapTime - R.TIME;
      const f64 tol = 0.5001 * R.DELT;
      if (rf::SnapshotEnabled && -tol < d && d < tol) S.write_snapshot();
      if (print_step && rf::ShowProgress && !Connected) S.progress_ruler();
    }
    // 17. Channel output.
    if (print_step && R.OutputEnabled) {
      if (R.OutputType == 0) {
        if (R.OutUnitBase != 0) S.outputfile(3);
      } else {
        S.outputfile_rec(3);
      }
    }
    // 18. End of the step.
    R.GrantedSteps = R.GrantedSteps - 1 > 0 ? R.GrantedSteps - 1 : 0;
    R.ReadDataPass = false;
    R.FirstStep = false;
    if (R.StepCount >= R.FinalStep) break;  // the step just done was the last
    ++R.StepCount;
    if (R.StepCount == R.FinalStep) R.LastStep = true;
  }
  // The loop ends with the step counter one past the last step, as it would
  // after its last increment.
  if (R.StepCount < 2147483647) ++R.StepCount;

  if (Connected) S.link_end_of_run(StopRequested);
  if (R.OutputEnabled && R.OutUnitBase != 0 && R.OutputType == 0) S.outputfile(2);
}

}  // namespace korva
