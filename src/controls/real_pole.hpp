// First-order lag G/(1 + sT) on two STOR slots.
#pragma once

#include <cmath>

#include "storage/rt_array.hpp"

namespace korva {

// One step of the lag of time constant T at the step DELT, as REAL_POLE
// takes it: from the previous step's slots (d: input less output, y: the
// output) and the new input u. Lags of one time constant share its
// coefficient. Time constants above 5 DELT use the trapezoidal rule, shorter
// ones the exact step for an input held over the step, and below 1e-20 the
// output is the input.
struct LagStep {
  enum Kind { kTrapezoidal, kExact, kNone } kind;
  f64 c, d;  // trapezoidal: 0.5 DELT / T and 1 + that; exact: 1 - exp(-DELT / T)

  LagStep(f64 T, f64 DELT) {
    const f64 aT = std::fabs(T);
    if (aT > 5.0 * DELT) {
      kind = kTrapezoidal;
      c = 0.5 * DELT / T;
      d = 1.0 + c;
    } else if (aT >= 1e-20) {
      kind = kExact;
      c = 1.0 - std::exp(-DELT / T);
      d = 0.0;
    } else {
      kind = kNone;
      c = d = 0.0;
    }
  }
  f64 next(f64 dprev, f64 yprev, f64 u) const {
    if (kind == kTrapezoidal) return ((dprev + u) * c + yprev) / d;
    if (kind == kExact) return yprev + (u - yprev) * c;
    return u;
  }
};

// G/(1 + sT) of x (2 STOR: +1 G x - y of the previous step, +2 the output y;
// NEXC advances by 2). The read-data step starts at the steady state G x;
// each step is a LagStep of G x.
f64 REAL_POLE(f64 G, f64 T, f64 x);

}  // namespace korva
