// First-order lag: an exact exponential step for short time constants, the
// trapezoidal rule for long ones; in the read-data step the output starts at
// G x.
#include "controls/real_pole.hpp"

#include <cmath>

#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

f64 REAL_POLE(f64 G, f64 T, f64 x) {
  const int32 n = g_ptrs.NEXC;
  g_ptrs.NEXC = n + 2;
  const f64 DELT = g_run.DELT;
  f64& y = g_nodes.STOR(n + 2);
  f64& xp = g_nodes.STOR(n + 1);
  if (g_run.ReadDataPass) {
    y = G * x;
    xp = x;
    return y;
  }
  if (std::fabs(T) <= 5.0 * DELT) {
    if (std::fabs(T) < 1e-20) {
      y = G * x;
    } else {
      const f64 a = std::exp(-DELT / T);
      y = a * y + (1.0 - a) * G * x;
    }
  } else {
    const f64 c = DELT / (2.0 * T);
    y = (y * (1.0 - c) + G * c * (x + xp)) / (1.0 + c);
  }
  xp = x;
  return y;
}

}  // namespace korva
