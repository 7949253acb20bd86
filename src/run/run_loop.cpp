#include "run/run_loop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "controls/meters.hpp"
#include "input/dimensions.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "lines/lines.hpp"
#include "link/primitives.hpp"
#include "network/net_arrays.hpp"
#include "network/network.hpp"
#include "run/link_exchange.hpp"
#include "run/output_files.hpp"
#include "run/run_state.hpp"
#include "run/station.hpp"
#include "run/storage_checks.hpp"
#include "storage/parameters.hpp"
#include "storage/ss_matrices.hpp"
#include "storage/storage.hpp"
#include "storage/written_pages.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

inline void call(void (*entry)()) {
  if (entry != nullptr) entry();
}

// Network, output-file opening, output reset, output code, checks and the
// meter update: steps 7 to 12 of a step.
void after_dynamics_through_meters() {
  g_run.LastRun = g_run.RunIndex == g_run.NumRuns;
  if (g_map.NumSubsystems > 0) {
    if (g_run.FirstStep) XPL_INIT();
    if (g_run.ReadDataPass) GM_DIAGSUM();
    FINISHUP();
  }
  if (g_run.OutputEnabled && (g_run.LastRun || g_run.NumMpgbs > 0) && g_run.OutUnitBase == 0 &&
      g_run.OutputType == 0)
    OUTPUTFILE(1);
  RESET_OUTPTRS();
  call(g_station.DSOUT);
  if (g_run.FirstStep) CHKSTOR();
  CHKNEXC();
  CHKNRTC();
  CHKTXFRS();
  if (g_run.LinkActive) METER_UPDATE();
}

// Sets a[0..n-1] to zero bits. Most nodes have no Norton injection and
// their rows hold zero bits from step to step: the rows are read sixteen at
// a time in AVX2 words and only a block that holds other bits is written.
// The rows end as a plain clear leaves them.
[[gnu::target("avx2")]] void clear_rows_avx2(f64* a, int32 n) {
  const __m256d zero = _mm256_setzero_pd();
  int32 i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i x = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 4)));
    const __m256i y = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 8)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 12)));
    const __m256i any = _mm256_or_si256(x, y);
    if (_mm256_testz_si256(any, any)) continue;
    _mm256_storeu_pd(a + i, zero);
    _mm256_storeu_pd(a + i + 4, zero);
    _mm256_storeu_pd(a + i + 8, zero);
    _mm256_storeu_pd(a + i + 12, zero);
  }
  for (; i < n; ++i) a[i] = 0.0;
}

// Clears subsystem ss's column of the Norton currents or conductances.
// Models reach only the nodes of their own subsystems (a page node beyond
// its subsystem's node count is refused when the map is read), so the rows
// past a subsystem's node count hold the zeros of the allocation and only
// the rows in use are cleared.
void clear_norton_column(RtArray<f64>& a, int32 ss) {
  if (a.size() == 0 || ss > a.extent(2)) return;
  const int32 n = std::min(g_nodes.BusCount(ss), a.extent(1));
  if (n <= 0) return;
  if (kAvx2)
    clear_rows_avx2(&a(1, ss), n);
  else
    std::fill_n(&a(1, ss), n, 0.0);
}

#ifndef NDEBUG
// A subsystem that no model marked written must hold zero bits in its rows
// in use: a value there is one that a writer left without its mark, which
// the clear would then keep into the next step.
void check_unmarked_column(const RtArray<f64>& a, const char* name, int32 ss) {
  if (a.size() == 0 || ss > a.extent(2)) return;
  const int32 n = std::min(g_nodes.BusCount(ss), a.extent(1));
  const std::uint64_t* rows = reinterpret_cast<const std::uint64_t*>(&a(1, ss));
  for (int32 i = 0; i < n; ++i) {
    if (rows[i] == 0) continue;
    std::fprintf(stderr, "clear_norton_rows: %s(%d, %d) was written without mark_norton_rows(%d)\n", name, i + 1,
                 ss, ss);
    std::abort();
  }
}
#endif

}  // namespace

// Clears the Norton currents and conductances of the step before, in the
// subsystems that a model may have written since the last clear (see
// NetworkScalars::NortonRowsWritten); the other subsystems' rows hold zero
// bits already and are not read.
void clear_norton_rows() {
  RtArray<f64>& ni = g_nodes.NortonI;
  RtArray<f64>& ng = g_nodes.NortonG;
  if (g_nodes.BusCount.size() == 0) {
    if (ni.size() != 0) ni.fill(0.0);
    if (ng.size() != 0) ng.fill(0.0);
    return;
  }
  const int32 subsystems = g_nodes.BusCount.extent(1);
  std::vector<std::uint8_t>& written = g_netctl.NortonRowsWritten;
  if (written.size() < static_cast<std::size_t>(subsystems)) written.resize(static_cast<std::size_t>(subsystems), 1);
  for (int32 ss = 1; ss <= subsystems; ++ss) {
    std::uint8_t& mark = written[static_cast<std::size_t>(ss - 1)];
    if (mark == 0) {
#ifndef NDEBUG
      check_unmarked_column(ni, "NortonI", ss);
      check_unmarked_column(ng, "NortonG", ss);
#endif
      continue;
    }
    clear_norton_column(ni, ss);
    clear_norton_column(ng, ss);
    mark = 0;
  }
}

int32 print_interval_steps(f64 print, f64 delt) {
  const f64 q = print / delt;
  if (!(q >= 1.0)) return 1;
  if (q >= 2147483647.0) return 2147483647;
  return static_cast<int32>(textio::NINT(q));
}

void RESET_DYNPTRS() {
  StoragePointers& P = g_ptrs;
  P.NSTOL = P.NSTOI = P.NSTOF = P.NSTOC = 0;
  P.NEXC = P.NVAR = P.NPGB = P.NNODE = P.NSUBS = P.NTXFR = P.NTRF = P.NCX = 0;
  P.CaseCallCount = 1;
  P.NSTORL = P.NSTORI = P.NSTORF = P.NSTORC = 1;
  g_netctl.CurCompRec = 1;
  P.NRTCL = P.NRTCI = P.NRTCF = P.NRTCC = 1;
  P.NSTXFRL = P.NSTXFRI = P.NSTXFRF = P.NSTXFRC = 1;
  g_case.NBRANCH.fill(0);
  g_case.SsPassCounter.fill(0);
  clear_norton_rows();
}

void RESET_OUTPTRS() {
  StoragePointers& P = g_ptrs;
  P.NPGB = P.NTXFR = P.NNODE = P.NSUBS = P.NTRF = 0;
  P.CaseCallCount = 1;
  P.NSTXFRL = P.NSTXFRI = P.NSTXFRF = P.NSTXFRC = 1;
  g_case.NBRANCH.fill(0);
  g_case.SsPassCounter.fill(0);
}

void GM_DIAGSUM() {
  GmView gm;
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
    const int32 n = g_nodes.BusCount(ss);
    if (n <= 0) continue;
    SSV_GM(ss, gm);
    if (!gm.allocated()) continue;
    if (NodeMatrixStore* st = gm.store()) {
      // A store's column keeps every row ever written, ascending: the rows
      // it does not keep hold zeros, which leave the sum unchanged.
      for (int32 i = 1; i <= n; ++i) {
        g_switch.GmDiagonal(i, ss) = gm.at(i, i);
        f64 sum = 0.0;
        for (const NodeMatrixStore::Entry& e : st->column(i))
          if (e.row <= n && e.value != 0.0) sum += e.value;
        gm(i, i) = sum;
      }
      continue;
    }
    // Pages of GM never written hold zeros, which leave a sum unchanged (it
    // starts at +0 and so never becomes -0): the column sums skip them, so a
    // large matrix that the case fills sparsely is not brought in whole.
    RtArray<f64>& sq = gm.dense();
    const f64* first = sq.data();
    const std::size_t ld = static_cast<std::size_t>(sq.extent(1));
    const WrittenPages written(first, sq.size() * sizeof(f64));
    for (int32 i = 1; i <= n; ++i) {
      g_switch.GmDiagonal(i, ss) = sq(i, i);
      const f64* col = first + static_cast<std::size_t>(i - 1) * ld;
      f64 sum = 0.0;
      written.for_each_run(col, static_cast<std::size_t>(n), [&sum, col](std::size_t k0, std::size_t k1) {
        add_nonzeros(sum, col, k0, k1);
      });
      sq(i, i) = sum;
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
  auto& R = g_run;

  // Set-up before the first step.
  int32 P = print_interval_steps(R.PRINT, R.DELT);
  f64 remembered_print = R.PRINT;
  R.LastStep = false;
  StopRequested = false;
  R.FirstStep = true;
  int32 print_counter = 0;
  const bool from_data = textio::text_equal(g_setup.StartMode, "DATA");
  if (from_data) {
    R.ReadDataPass = true;
    print_counter = P - 1;
    SET_USEKLU();
  } else {
    R.ReadDataPass = false;
  }
  R.StepCount = R.SNAP_IIISNP > 0 ? R.SNAP_IIISNP + 1 : 0;
  // The step counter and the last step stay within 32 bits: the run's
  // duration check allows up to 2147483647 steps.
  const long long final_step = static_cast<long long>(R.StepCount) + R.RunSteps;
  R.FinalStep = static_cast<int32>(final_step > 2147483647LL ? 2147483647LL : final_step);
  if (Connected) LINK_RUN_HEADER(R.GrantedSteps, P);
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
    if (print_step && R.LinkActive) message_waiting = link_ready(0);
    // 2., 3. Display refresh and the step-start exchange.
    R.DisplayRefresh = false;
    if (Connected) LINK_STEP_START(R.GrantedSteps, message_waiting, StopRequested);
    // 4. Begin chains.
    if (R.ReadDataPass) {
      RESET_DYNPTRS();
      g_netctl.HarmCount = 0;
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
    if (R.FirstStep && g_params.PRINT_DIMENSIONS) WRITEDIM(R.MsgUnit);
    // 14. Step-end exchange.
    if (Connected) LINK_STEP_END(print_step);
    // 15. Progress.
    if (print_step) PROGRESS_TICK(Connected);
    // 16. Snapshot by time and the console plot, in the last run.
    if (R.LastRun) {
      const f64 d = g_setup.SnapshotTime - R.TIME;
      const f64 tol = 0.5001 * R.DELT;
      if (g_setup.SnapshotEnabled && -tol < d && d < tol) WRITESNP();
      if (print_step && g_setup.ShowProgress && !Connected) PROGRESS_RULER();
    }
    // 17. Channel output.
    if (print_step) CHECK_CHANNEL_VALUES();
    if (print_step && R.OutputEnabled) {
      if (R.OutputType == 0) {
        if (R.OutUnitBase != 0) OUTPUTFILE(3);
      } else {
        OUTPUTFILE_REC(3);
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

  if (Connected) LINK_END_OF_RUN(R.GrantedSteps, StopRequested);
  if (R.OutputEnabled && R.OutUnitBase != 0 && R.OutputType == 0) OUTPUTFILE(2);
}

}  // namespace korva
