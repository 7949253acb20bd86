#include "components/branch_power.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "controls/branch_measures.hpp"
#include "controls/slots.hpp"
#include "controls/real_pole.hpp"
#include "network/net_arrays.hpp"
#include "platform/clock.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {


// From-node of a branch, or -1 when the numbers do not address a branch (the
// power blocks then report the bad number themselves).
int32 from_node_or_invalid(int32 ss, int32 br) {
  const int32 b = std::abs(br);
  if (ss < 1 || ss > g_map.NumSubsystems || b < 1 || b > g_solve.BranchCount(ss)) return -1;
  return g_branch.IEF(b, ss);
}

// Where one meter's values lie in the run-time arrays, each addressed
// once, and the lag coefficient of its time constant. A kept set holds as
// long as no owning array has moved (RtMemory::Changes), the meter is
// called with the same slot pointers, subsystem, branches, time constant
// and step, its end flag keeps its value and the measuring ends their
// nodes. The call's numbers are kept two to a word.
struct MeterCols {
  std::uint64_t changes;
  std::uint64_t rn, ss_a, b_c;  // the STORI and STOR pointers, ss and a, b and c
  std::uint64_t T, DELT;        // bits
  int32 flag;                   // STORI(r)
  int32 na, nb, nc;             // the measuring ends' nodes
  const int32* stori;           // STORI(r)
  const int32 *ea, *eb, *ec;    // IEF or IET of |a|, |b|, |c|
  const f64 *va, *vb, *vc;      // NodeVoltage of na, nb, nc (kGround for node 0)
  const f64 *ia, *ib, *ic;      // CBR of |a|, |b|, |c|
  f64* slots;                   // STOR(n + 1): P's lag (+0, +1) and power (+2), then Q's
  LagStep lag;
};

inline std::uint64_t two(int32 x, int32 y) {
  return static_cast<std::uint32_t>(x) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32;
}

// The voltage of a ground end.
const f64 kGround = 0.0;

[[gnu::noinline, gnu::cold]] MeterCols meter_columns(int32 r, int32 n, int32 ss, int32 a, int32 b, int32 c, f64 T) {
  MeterCols m{g_rtmem.Changes, two(r, n), two(ss, a), two(b, c), std::bit_cast<std::uint64_t>(T),
              std::bit_cast<std::uint64_t>(g_run.DELT), g_stor.STORI(r), 0, 0, 0, &g_stor.STORI(r),
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              &g_nodes.STOR(n + 1), LagStep(T, g_run.DELT)};
  // The end as three_phases chooses it.
  const bool from = (a >= 0 && m.flag == 0) || (a < 0 && m.flag != 0);
  RtArray<int32>& ends = from ? g_branch.IEF : g_branch.IET;
  const int32 aa = std::abs(a), ab = std::abs(b), ac = std::abs(c);
  m.ea = &ends(aa, ss), m.eb = &ends(ab, ss), m.ec = &ends(ac, ss);
  m.na = *m.ea, m.nb = *m.eb, m.nc = *m.ec;
  auto volt = [ss](int32 node) { return node == 0 ? &kGround : &g_nodes.NodeVoltage(node, ss); };
  m.va = volt(m.na), m.vb = volt(m.nb), m.vc = volt(m.nc);
  m.ia = &g_branch.CBR(aa, ss), m.ib = &g_branch.CBR(ab, ss), m.ic = &g_branch.CBR(ac, ss);
  return m;
}

// The kept sets of the meters, in the order of their first calls, and where
// each meter's set is, by its STORI slot r (position + 1, 0 = none). The
// meters are called in the same order every step: the set after the last
// one found is tried first.
std::vector<MeterCols> g_meter_kept;
std::vector<int32> g_meter_kept_at;
std::size_t g_meter_next = 0;

inline bool meter_holds(const MeterCols& m, int32 r, int32 n, int32 ss, int32 a, int32 b, int32 c, std::uint64_t T) {
  return m.rn == two(r, n) && m.changes == g_rtmem.Changes && m.ss_a == two(ss, a) && m.b_c == two(b, c) &&
         m.T == T && m.DELT == std::bit_cast<std::uint64_t>(g_run.DELT) && *m.stori == m.flag && *m.ea == m.na &&
         *m.eb == m.nb && *m.ec == m.nc;
}

// The set of a meter that is not the one expected next: found by r, taken
// anew where it no longer holds, or added.
[[gnu::noinline]] const MeterCols& meter_find_columns(int32 r, int32 n, int32 ss, int32 a, int32 b, int32 c, f64 T) {
  const auto key = static_cast<std::size_t>(r);
  if (key >= g_meter_kept_at.size()) g_meter_kept_at.resize(key + 1, 0);
  int32& at = g_meter_kept_at[key];
  if (at == 0) {
    g_meter_kept.push_back(meter_columns(r, n, ss, a, b, c, T));
    at = static_cast<int32>(g_meter_kept.size());
  }
  MeterCols& m = g_meter_kept[static_cast<std::size_t>(at - 1)];
  if (!meter_holds(m, r, n, ss, a, b, c, std::bit_cast<std::uint64_t>(T))) m = meter_columns(r, n, ss, a, b, c, T);
  g_meter_next = static_cast<std::size_t>(at);
  return m;
}

[[gnu::always_inline]] inline const MeterCols& meter_kept_columns(int32 r, int32 n, int32 ss, int32 a, int32 b,
                                                                  int32 c, f64 T) {
  std::size_t at = g_meter_next;
  if (at >= g_meter_kept.size()) at = 0;
  if (at < g_meter_kept.size()) {
    const MeterCols& m = g_meter_kept[at];
    if (meter_holds(m, r, n, ss, a, b, c, std::bit_cast<std::uint64_t>(T))) {
      g_meter_next = at + 1;
      return m;
    }
  }
  return meter_find_columns(r, n, ss, a, b, c, T);
}

// pq3ph3_step of one set on its kept addresses, and the slots of both sets
// taken (a step after the first: the takes need no check), as PQ3PH_BR's
// every-step form does it: the same products in the same order.
[[gnu::always_inline]] inline void kept_meter_step(int32 ss, int32 a, int32 b, int32 c, f64 T, f64& P, f64& Q) {
  using namespace pq3ph3_detail;
  const int32 r = g_ptrs.NSTORI, n = g_ptrs.NEXC;
  const MeterCols& m = meter_kept_columns(r, n, ss, a, b, c, T);
  const ThreePhases x{*m.va, *m.vb, *m.vc, *m.ia, *m.ib, *m.ic};
  // P's block, then Q's: input less output, output, the step's power.
  const f64 power[2] = {phase_power(false, x, a), phase_power(true, x, a)};
  f64 smoothed[2];
  for (int32 k = 0; k < 2; ++k) {
    f64* const L = m.slots + 3 * k;
    smoothed[k] = m.lag.next(L[0], L[1], power[k]);
    L[0] = power[k] - smoothed[k];
    L[1] = smoothed[k];
    L[2] = power[k];
  }
  P = smoothed[0];
  Q = smoothed[1];
  g_ptrs.NSTORI = r + 1;
  g_ptrs.NEXC = n + 12;
}

// PQ3PH_BR in the read-data pass and the first step, and with a second set.
[[gnu::noinline]] void pq3ph_br_full(int32 ss, int32 b1, int32 b2, int32 b3, int32 b4, int32 b5, int32 b6, f64 T,
                                     f64& P, f64& Q) {
  // The end flag's slot; the power blocks use no STORI.
  const int32 flag_slot = take_slots(Pool::STORI, 1, "PQ3PH_BR");
  int32 endflag;
  if (g_run.ReadDataPass) {
    const int32 f1 = from_node_or_invalid(ss, b1), f2 = from_node_or_invalid(ss, b2), f3 = from_node_or_invalid(ss, b3);
    endflag = (f1 == 0 && f2 == 0 && f3 == 0) ? 1 : 0;
    g_stor.STORI(flag_slot) = endflag;
    PQ3PH3(ss, b1, b2, b3, T, endflag, P, Q);
  } else {
    endflag = g_stor.STORI(flag_slot);
    pq3ph3_step(ss, b1, b2, b3, T, endflag, P, Q);
  }
  if (b4 == 0 || b5 == 0 || b6 == 0) {
    take_slots(Pool::STOR, 6, "PQ3PH_BR");  // the second set's slots, unused
  } else {
    f64 P2, Q2;
    PQ3PH3(ss, b4, b5, b6, T, endflag, P2, Q2);
    P += P2;
    Q += Q2;
  }
}

}  // namespace

void PQ3PH_BR(int32 ss, int32 b1, int32 b2, int32 b3, int32 b4, int32 b5, int32 b6, int32& done, f64 T, f64& P,
              f64& Q) {
  done = 1;
  // A later step of one set: on the meter's kept addresses.
  if (!g_run.ReadDataPass && !g_run.FirstStep && (b4 == 0 || b5 == 0 || b6 == 0)) {
    kept_meter_step(ss, b1, b2, b3, T, P, Q);
    return;
  }
  pq3ph_br_full(ss, b1, b2, b3, b4, b5, b6, T, P, Q);
}

logical clock_due_at(f64 interval, f64 reading) {
  ClockDueState& c = g_clockdue;
  const int32 k = g_run.StepCount - g_run.SNAP_IIISNP;
  const int32 d = g_run.RunSteps <= 10 ? 1 : g_run.RunSteps / 5;
  if (g_run.FirstStep) c.LastReading = reading;
  bool due = false;
  if (reading - c.LastReading > interval || c.LastReading > reading || k % d == 0) {
    due = true;
    c.LastReading = reading;
  }
  if (g_run.LastStep) due = true;
  return to_logical(due);
}

logical CLOCK_DUE(f64 interval) {
  ClockDueState& c = g_clockdue;
  const platform::LocalDateTime now = platform::local_date_time();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", now.year % 10000, now.month % 100, now.day % 100);
  std::copy(buf, buf + 8, c.Date);
  std::snprintf(buf, sizeof buf, "%02d%02d%02d.%03d", now.hour % 100, now.minute % 100, now.second % 100,
                now.millisecond % 1000);
  std::copy(buf, buf + 10, c.Time);
  f64 reading = 0.0;
  textio::parse_real(std::string_view(c.Time, 10), reading);
  return clock_due_at(interval, reading);
}

}  // namespace korva
