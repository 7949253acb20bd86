// The crossing rule shared by the comparators, event blocks and edge
// detectors.
#pragma once

#include <cmath>

#include "run/run_state.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Crossing of the monitored difference d against its value of the previous
// step in `prev`: +1 rising (prev < 0 <= d), -1 falling (prev > 0 >= d),
// else 0. t is the time from the linearly interpolated zero to TIME (half a
// step when the two values are within 1e-30), 0 without a crossing. d is
// kept in `prev`; the read-data step only keeps it and reports nothing.
inline int32 crossing_rule(f64& prev, f64 d, f64& t) {
  const f64 p = prev;
  prev = d;
  t = 0.0;
  if (g_run.ReadDataPass) return 0;
  int32 flag = 0;
  if (p < 0.0 && 0.0 <= d)
    flag = 1;
  else if (p > 0.0 && 0.0 >= d)
    flag = -1;
  if (flag != 0) t = std::fabs(d - p) <= 1e-30 ? g_run.DELT / 2.0 : d / (d - p) * g_run.DELT;
  return flag;
}

}  // namespace korva
