// Branch voltage and three-phase power meters. The power meters smooth
// with a unit-gain first-order lag of their own on two STOR slots and keep
// the unsmoothed value in a third.
#include "controls/branch_measures.hpp"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "input/component_checks.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {



// REAL_POLE with gain 1 on two STOR slots (output, input of the last step).
f64 real_pole(f64 T, f64 x) {
  const int32 y = g_ptrs.NEXC + 1, u = g_ptrs.NEXC + 2;
  g_ptrs.NEXC += 2;
  f64 out;
  const f64 dt = g_run.DELT;
  if (g_run.ReadDataPass || std::fabs(T) < 1e-20) {
    out = x;
  } else if (std::fabs(T) <= 5.0 * dt) {
    const f64 a = std::exp(-dt / T);
    out = a * g_nodes.STOR(y) + (1.0 - a) * x;
  } else {
    const f64 k = dt / (2.0 * T);
    out = (g_nodes.STOR(y) * (1.0 - k) + k * (x + g_nodes.STOR(u))) / (1.0 + k);
  }
  g_nodes.STOR(y) = out;
  g_nodes.STOR(u) = x;
  return out;
}

f64 node_v(int32 n, int32 ss) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }

f64 power3(bool reactive, std::string_view name, int32 ss, int32 a, int32 b, int32 c, f64 T, int32 flag) {
  const int32 aa = std::abs(a), ab = std::abs(b), ac = std::abs(c);
  if (g_run.ReadDataPass) {
    CHKZEROBR(name, aa, ss);
    CHKZEROBR(name, ab, ss);
    CHKZEROBR(name, ac, ss);
  }
  const bool from = (a >= 0 && flag == 0) || (a < 0 && flag != 0);
  const RtArray<int32>& ends = from ? g_branch.IEF : g_branch.IET;
  const f64 va = node_v(ends(aa, ss), ss), vb = node_v(ends(ab, ss), ss), vc = node_v(ends(ac, ss), ss);
  const f64 ia = g_branch.CBR(aa, ss), ib = g_branch.CBR(ab, ss), ic = g_branch.CBR(ac, ss);
  f64 p = reactive ? ((vb - vc) * ia + (vc - va) * ib + (va - vb) * ic) * 0.577350269189626
                   : va * ia + vb * ib + vc * ic;
  if (a < 0) p = -p;
  const f64 out = real_pole(T, p);
  g_ptrs.NEXC += 1;
  g_nodes.STOR(g_ptrs.NEXC) = p;
  return out;
}
}  // namespace

f64 BR_VOLTAGE(int32 ss, int32 br) {
  return node_v(g_branch.IEF(br, ss), ss) - node_v(g_branch.IET(br, ss), ss);
}

f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(false, "P3PH3", ss, a, b, c, T, endflag);
}
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(true, "Q3PH3", ss, a, b, c, T, endflag);
}

}  // namespace korva
