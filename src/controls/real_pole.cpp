/*
 * Filters G x through a first-order lag whose state stays in two slots between calls.
 */
#include "controls/real_pole.hpp"

#include "controls/slots.hpp"

namespace korva {

f64 REAL_POLE(f64 G, f64 T, f64 x) {
  const int32 s = take_slots(Pool::STOR, 2, "REAL_POLE");
  auto& S = g_nodes.STOR;
  const f64 u = G * x;
  if (g_run.ReadDataPass) {
    // From these values next returns u, so no start-up transient appears.
    S(s + 1) = 0.0;
    S(s + 2) = u;
  }
  const f64 y = LagStep(T, g_run.DELT).next(S(s + 1), S(s + 2), u);
  S(s + 1) = u - y;
  S(s + 2) = y;
  return y;
}

}  // namespace korva
