#include "controls/real_pole.hpp"

#include <cmath>

#include "controls/slots.hpp"

namespace korva {

f64 REAL_POLE(f64 G, f64 T, f64 x) {
  const int32 s = take_slots(Pool::STOR, 2, "REAL_POLE");
  auto& S = g_nodes.STOR;
  const f64 u = G * x;
  if (g_run.ReadDataPass) {
    S(s + 1) = 0.0;
    S(s + 2) = u;
  }
  const f64 DELT = g_run.DELT;
  const f64 yp = S(s + 2);
  const f64 aT = std::fabs(T);
  f64 y;
  if (aT > 5.0 * DELT) {
    const f64 a = 0.5 * DELT / T;
    y = ((S(s + 1) + u) * a + yp) / (1.0 + a);
  } else if (aT >= 1e-20) {
    y = yp + (u - yp) * (1.0 - std::exp(-DELT / T));
  } else {
    y = u;
  }
  S(s + 1) = u - y;
  S(s + 2) = y;
  return y;
}

}  // namespace korva
