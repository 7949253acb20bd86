#include "components/branch_power.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "controls/branch_measures.hpp"
#include "controls/slots.hpp"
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

}  // namespace

void PQ3PH_BR(int32 ss, int32 b1, int32 b2, int32 b3, int32 b4, int32 b5, int32 b6, int32& done, f64 T, f64& P,
              f64& Q) {
  done = 1;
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
