// Branch voltage and current, three-phase power meters, the voltage spread
// meter and the single-phase power meter. The meters smooth with REAL_POLE,
// which takes its two slots first.
#include "controls/branch_measures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "controls/real_pole.hpp"
#include "controls/slots.hpp"
#include "input/component_checks.hpp"
#include "network/logic_interp.hpp"
#include "run/numbered_messages.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

inline f64 node_v(int32 n, int32 ss) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }

using pq3ph3_detail::phase_power;
using pq3ph3_detail::three_phases;

void check_branches(std::string_view name, int32 ss, int32 a, int32 b, int32 c) {
  CHKZEROBR(name, std::abs(a), ss);
  CHKZEROBR(name, std::abs(b), ss);
  CHKZEROBR(name, std::abs(c), ss);
}

// The power p smoothed, with p kept in the block's third STOR slot.
f64 smoothed_power(bool reactive, f64 p, f64 T) {
  const f64 out = REAL_POLE(1.0, T, p);
  const int32 s = take_slots(Pool::STOR, 1, reactive ? "Q3PH3" : "P3PH3");
  g_nodes.STOR(s + 1) = p;
  return out;
}

f64 power3(bool reactive, std::string_view name, int32 ss, int32 a, int32 b, int32 c, f64 T, int32 flag) {
  if (g_run.ReadDataPass) check_branches(name, ss, a, b, c);
  return smoothed_power(reactive, phase_power(reactive, three_phases(ss, a, b, c, flag), a), T);
}

// The three currents of P3PH2 and Q3PH2.
void node_pair_currents(int32 ss, const int32 n[3], const int32 m[3], f64 i[3]) {
  const bool pairs = m[0] != 0 && m[1] != 0 && m[2] != 0;
  for (int k = 0; k < 3; ++k) i[k] = pairs ? CDC(n[k], m[k], ss) : -CDC(n[k], n[k], ss);
}

}  // namespace

f64 BR_VOLTAGE(int32 ss, int32 br) {
  return node_v(g_branch.IEF(br, ss), ss) - node_v(g_branch.IET(br, ss), ss);
}

f64 BR_CBR(int32 ss, int32 br) { return g_branch.CBR(br, ss); }

f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(false, "P3PH3       ", ss, a, b, c, T, endflag);
}
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(true, "Q3PH3       ", ss, a, b, c, T, endflag);
}

namespace {

// The read-data pass of PQ3PH3: the two blocks' own set-up, kept out of the
// every-step path below, which then holds no call.
[[gnu::noinline, gnu::cold]] void pq3ph3_read_data(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag, f64& P,
                                                  f64& Q) {
  P = P3PH3(ss, a, b, c, T, endflag);
  Q = Q3PH3(ss, a, b, c, T, endflag);
}

}  // namespace

void PQ3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag, f64& P, f64& Q) {
  if (g_run.ReadDataPass) return pq3ph3_read_data(ss, a, b, c, T, endflag, P, Q);
  pq3ph3_step(ss, a, b, c, T, endflag, P, Q);
}

f64 VRECT3PH(int32 ss, int32 na, int32 nb, int32 nc, f64 T) {
  const f64 va = node_v(na, ss), vb = node_v(nb, ss), vc = node_v(nc, ss);
  const f64 x = std::max({va, vb, vc}) - std::min({va, vb, vc});
  return REAL_POLE(0.7407, T, x);
}

f64 P3PH2(int32 ss, int32 na, int32 nb, int32 nc, int32 ma, int32 mb, int32 mc, f64 T) {
  if (g_run.ReadDataPass && (na == 0 || nb == 0 || nc == 0)) OUTMSG(421, 0, 0, 0, 0.0, 0.0, "");
  const int32 n[3] = {na, nb, nc}, m[3] = {ma, mb, mc};
  f64 i[3];
  node_pair_currents(ss, n, m, i);
  const f64 p = node_v(na, ss) * i[0] + node_v(nb, ss) * i[1] + node_v(nc, ss) * i[2];
  return REAL_POLE(1.0, T, p);
}

f64 Q3PH2(int32 ss, int32 na, int32 nb, int32 nc, int32 ma, int32 mb, int32 mc, f64 T) {
  if (g_run.ReadDataPass && (na == 0 || nb == 0 || nc == 0)) OUTMSG(420, 0, 0, 0, 0.0, 0.0, "");
  const int32 n[3] = {na, nb, nc}, m[3] = {ma, mb, mc};
  f64 i[3];
  node_pair_currents(ss, n, m, i);
  const f64 va = node_v(na, ss), vb = node_v(nb, ss), vc = node_v(nc, ss);
  const f64 q = (i[0] * (vb - vc) + i[1] * (vc - va) + i[2] * (va - vb)) * 0.57735;
  return REAL_POLE(1.0, T, q);
}

void PQVI1PH(int32 ss, int32 node, int32 branch, f64 T) {
  const int32 b = std::abs(branch);
  if (g_run.ReadDataPass) CHKZEROBR("PQVI1PH     ", b, ss);
  const f64 v = node_v(node, ss);
  f64 i = g_branch.CBR(b, ss);
  if (branch < 0) i = -i;
  const int32 s = take_slots(Pool::STOR, 6, "PQVI1PH");
  const int32 f = take_slots(Pool::STORF, 2, "PQVI1PH");
  // Recursive RMS of v (STOR+1) and of i (STOR+4).
  auto& S = g_nodes.STOR;
  const f64 a = g_run.DELT / std::max(g_run.DELT, T);
  auto rms = [a](f64 y, f64 x) { return (std::sqrt(y * y + 4.0 * a * (1.0 + a) * x * x) + y) * 0.5 / (1.0 + a); };
  S(s + 1) = rms(S(s + 1), v);
  S(s + 4) = rms(S(s + 4), i);
  // The STORF pair sits before the inner blocks' STOR slots; XOR_INTERP
  // and the lags take STOR+7 to +13.
  f64 d = 0.0;
  XOR_INTERP(v, i, d);
  const f64 phi = REAL_POLE(3.141592653589793, T, d);
  const f64 P = REAL_POLE(1.0, T, v * i);
  g_stor.STORF(f) = P;
  g_stor.STORF(f + 1) = S(s + 1) * S(s + 4) * std::sin(phi);
}

}  // namespace korva
