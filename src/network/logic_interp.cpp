// Logic functions that watch signals for zero crossings between the previous
// and the present sample.
#include <cmath>

#include "network/net_arrays.hpp"
#include "network/var_branch.hpp"
#include "run/run_state.hpp"

namespace korva {

using namespace net;

namespace {

// Crossing test on x with the previous sample in `prev`: +1 upward (p < 0 <= x),
// -1 downward (p > 0 >= x), else 0; t the time from the crossing to TIME.
int32 crossing(f64& prev, f64 x, f64& t) {
  const f64 p = prev;
  prev = x;
  t = 0.0;
  if (g_run.ReadDataPass) return 0;
  int32 flag = 0;
  if (p < 0.0 && 0.0 <= x)
    flag = 1;
  else if (p > 0.0 && 0.0 >= x)
    flag = -1;
  if (flag != 0) t = std::fabs(x - p) <= 1e-30 ? g_run.DELT / 2.0 : x / (x - p) * g_run.DELT;
  return flag;
}

}  // namespace

void XOR_INTERP(f64 a, f64 b, f64& out) {
  f64& g = STOR(NEXC + 1);
  const f64 A = a > 0.0 ? 1.0 : 0.0;
  const f64 B = b > 0.0 ? 1.0 : 0.0;
  f64 X = A * (1.0 - B) + B * (1.0 - A);
  if (X > 1.0) X = 1.0;
  f64 t = 0.0;
  const int32 ca = crossing(STOR(NEXC + 2), A - 0.5, t);
  const int32 cx = crossing(STOR(NEXC + 3), X - 0.5, t);
  if (cx == 1) g = ca != 0 ? 1.0 : -1.0;
  out = X * g;
  NEXC += 3;
}

}  // namespace korva
