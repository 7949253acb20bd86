/*
 * Reads node voltages from the solution vector or the node array, works out a branch's current
 * from them, and converts between logical, integer, real and complex forms. The conversions keep
 * no state, but BR_CURRENT sets g_netctl.CurCompRec and leaves it set.
 */
#include "run/case_access.hpp"

#include <cmath>

#include "network/net_arrays.hpp"
#include "network/network.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {
// Node 0 reads as 0.0 without touching the array; node_v keeps the same rule.
inline f64 sol_v(int32 n) { return n == 0 ? 0.0 : g_solvec.SolVoltage(n); }
inline f64 node_v(int32 ss, int32 n) { return n == 0 ? 0.0 : g_nodes.NodeVoltage(n, ss); }
}  // namespace

f64 SOLV_VDIFF(int32 na, int32 nb) { return sol_v(na) - sol_v(nb); }
f64 NODE_VDIFF(int32 ss, int32 na, int32 nb) { return node_v(ss, na) - node_v(ss, nb); }
f64 SOLV_VNODE(int32 n) { return sol_v(n); }
f64 NODE_VOLT(int32 ss, int32 n) { return node_v(ss, n); }

f64 BR_CURRENT(int32 ss, int32 br, f64 frac, logical changed, logical interp) {
  g_netctl.CurCompRec = g_branch.THISBR(br, ss);
  // The test for a positive record comes first, so STORI is not indexed with 0 or less.
  const bool driven = g_netctl.CurCompRec > 0 && g_stor.STORI(g_netctl.CurCompRec) == 101;
  f64 es = 0.0;
  if (is_true(g_branch.SOURCE(br, ss)))
    es = BR_SRCVOLT(br, ss, is_true(interp), driven, true, false, is_true(changed), frac);
  const f64 vd = sol_v(g_branch.IEF(br, ss)) - sol_v(g_branch.IET(br, ss));
  const f64 ih = BR_HISTCUR(br, ss, is_true(interp), true, is_true(changed), frac);
  // With ih 1, GEQ 0.5, es 0 and vd 10 the current is 6.
  return ih + g_branch.GEQ(br, ss) * (es + vd);
}

f32 LOG2REAL(logical l) { return is_true(l) ? 1.0f : 0.0f; }

logical REAL2LOG(f64 x) {
  // Nearest integer, halves away from zero, is not 0: |x| >= 0.5 (NaN: false).
  return to_logical(std::fabs(x) >= 0.5);
}

int32 LOG2INT(logical l) { return is_true(l) ? 1 : 0; }
logical INT2LOG(int32 i) { return to_logical(i != 0); }

int16 I2_CLRSIGN(int16 v, logical flag) {
  // Adding 32768 clears the sign bit: -1 becomes 32767 and -32768 becomes 0.
  if (is_true(flag) && v < 0) return static_cast<int16>(static_cast<int32>(v) + 32768);
  return v;
}

std::complex<f64> REAL2CMPLX(f64 x) { return {x, 0.0}; }

std::complex<f64> POLAR2RECT(f64 mag, f64 ang, int32 deg) {
  // Any non-zero deg means degrees.
  const f64 a = deg != 0 ? ang * kDegToRad : ang;
  return {mag * std::cos(a), mag * std::sin(a)};
}

void RECT2POLAR(int32 deg, std::complex<f64> z, f64& mag, f64& ang) {
  mag = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  ang = std::atan2(z.imag(), z.real());
  if (deg != 0) ang *= kRadToDeg;
}

f64 POLAR_RE(f64 mag, f64 ang_deg) { return mag * std::cos(ang_deg * kDegToRad); }
f64 POLAR_IM(f64 mag, f64 ang_deg) { return mag * std::sin(ang_deg * kDegToRad); }
f64 CMAG(f64 re, f64 im) { return std::sqrt(re * re + im * im); }

f64 CANGLE(f64 re, f64 im) {
  // Tiny residues would otherwise give an arbitrary angle: (0, -1e-21) yields 0, not -90.
  if (std::fabs(re) <= 1e-20 && std::fabs(im) <= 1e-20) return 0.0;
  return std::atan2(im, re) * kRadToDeg;
}

}  // namespace korva
