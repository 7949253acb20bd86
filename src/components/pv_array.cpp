#include "components/pv_array.hpp"

#include <algorithm>
#include <cmath>

#include "controls/real_pole.hpp"
#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"

namespace korva {

using namespace net;

namespace {
constexpr f64 kKelvin = 273.15;
constexpr f64 kExpLimit = 46.0517018599;
// q/k in kelvin per volt, and the same per kilovolt.
constexpr f64 kQoverK = 11594.202898550724;
constexpr f64 kQoverKkV = 11594202.898550725;
}  // namespace

f64 PV_EXP(f64 y) {
  if (y >= kExpLimit) return 1e20;
  if (y <= -kExpLimit) return 1e-20;
  return std::exp(y);
}

void Photovoltaic(int32 Ns_mod, int32 Np_mod, int32 Ns_cell, int32 Np_cell, f64 Rs, f64 Rsh, f64 a7, f64 nd,
                  f64 Eg, f64 I0r, f64 Iscr, f64 alpha, f64 Gref, f64 Tref) {
  const int32 q = NRTCI, p = NRTCF;
  RTCI(q) = Ns_mod;
  RTCI(q + 1) = Np_mod;
  RTCI(q + 2) = Ns_cell;
  RTCI(q + 3) = Np_cell;
  bool bad = false;
  auto check = [&](bool fails, const char* text) {
    if (!fails) return;
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
    bad = true;
  };
  check(Ns_mod < 1, "Number of series connected modules must be positive");
  check(Np_mod < 1, "Number of parallel connected modules must be positive");
  check(Ns_cell < 1, "Number of cells in series must be positive");
  check(Np_cell < 1, "Number of cells in parallel must be positive");
  check(Tref <= -kKelvin, "Reference temperature must be above absolute zero");
  check(Gref < 1e-38, "Reference irradiance is too small or negative");
  if (bad) ABNORMAL_END("Photovoltaic", 0);

  const f64 k = static_cast<f64>(Ns_mod) * Ns_cell / (static_cast<f64>(Np_mod) * Np_cell);
  const f64 Rs_a = k * Rs, Rsh_a = k * Rsh;
  RTCF(p) = 1.0 / (Rsh_a + 1e-10);
  RTCF(p + 1) = a7;
  RTCF(p + 2) = Rs_a;
  RTCF(p + 3) = Rsh_a;
  RTCF(p + 4) = nd;
  RTCF(p + 5) = Eg;
  RTCF(p + 6) = I0r;
  RTCF(p + 7) = Iscr;
  RTCF(p + 8) = 1.0 / Gref;
  RTCF(p + 9) = Tref + kKelvin;
  RTCF(p + 10) = alpha;
  NRTCI = q + 4;
  NRTCF = p + 11;
}

void PV_ARRAY(int32 ss, int32 br, f64 G, f64 Tc, f64& Iph, f64& Id, f64& Vm, f64& Ploss) {
  const int32 q = NRTCI, p = NRTCF, s = NSTORF;
  NSTORF = s + 2;
  if (g_run.ReadDataPass) {
    STORF(s) = RTCF(p);
    DEFRDBR(br, ss) = kTrue;
  }
  const f64 Ns_mod = RTCI(q), Np_mod = RTCI(q + 1), Ns_cell = RTCI(q + 2), Np_cell = RTCI(q + 3);
  const f64 Rs_a = RTCF(p + 2), Rsh_a = RTCF(p + 3), nd = RTCF(p + 4), Eg = RTCF(p + 5), I0r = RTCF(p + 6),
            Iscr = RTCF(p + 7), invGref = RTCF(p + 8), Tr = RTCF(p + 9), alpha = RTCF(p + 10);
  const f64 T = Tc + kKelvin;

  const int32 nf = IEF(br, ss), nt = IET(br, ss);
  const f64 vbr = (nf > 0 ? NodeVoltage(nf, ss) : 0.0) - (nt > 0 ? NodeVoltage(nt, ss) : 0.0);
  const f64 cbr = CBR(br, ss);
  const f64 Vd = vbr - cbr * Rs_a;
  const f64 Vf = REAL_POLE(1.0, 20.0 * g_run.DELT, Vd);
  Vm = Vf / Ns_mod;

  const f64 Iph_c = Iscr * (1.0 + alpha * (T - Tr)) * G * invGref;
  const f64 I0 = I0r * std::pow(T / Tr, 3) * PV_EXP(Eg * (T - Tr) * kQoverK / (Tr * T * nd));
  Id = I0 * (PV_EXP(Vm / Ns_cell * kQoverKkV / (T * nd)) - 1.0) * Np_cell;
  Iph = Iph_c * Np_cell;

  const f64 Ida = Id * Np_mod;
  const f64 Gd = std::fabs(Vf) < 1e-40 ? Ida * 1e40 : Ida / Vf;
  const f64 Geq = (Rsh_a * Gd + 1.0) / (Rsh_a + Rs_a + Rsh_a * Rs_a * Gd);
  // Losses of one module: shunt, diode, series resistance. The series term
  // (Rs_a cbr / Ns_mod)^2 Ns_mod / (Rs_a Np_mod) is written without the
  // division by Rs_a, and a zero shunt resistance uses the stored shunt
  // conductance, so that zero resistances give finite losses.
  const f64 gsh = Rsh_a > 0.0 ? 1.0 / Rsh_a : RTCF(p);
  Ploss = Vm * Vm * Ns_mod * gsh / Np_mod + Vm * Id + Rs_a * cbr * cbr / (Ns_mod * Np_mod);

  if (g_run.ReadDataPass || std::fabs(STORF(s) - Gd) > 1e-10) {
    MXINV_LOWER(ss, IEF(br, ss), IET(br, ss));
    GEQ(br, ss) = Geq;
    if (g_run.ReadDataPass) GEQD(br, ss) = Geq;
    STORF(s + 1) = Geq;
  }
  STORF(s) = Gd;
  CCBR(br, ss) = -(Iph * Np_mod) * Rsh_a / (Rsh_a * Gd + 1.0) * Geq;
  NRTCI = q + 4;
  NRTCF = p + 11;
}

void PV_MPPT_CFG(f64 Vmax, f64 a2, f64 Tp, f64 V0) {
  const int32 p = NRTCF;
  RTCF(p) = Vmax;
  RTCF(p + 1) = a2;
  RTCF(p + 2) = Tp;
  RTCF(p + 3) = V0;
  NRTCF = p + 4;
}

void PV_MPPT(f64 V, f64 I, f64& Vref) {
  const int32 p = NRTCF, s = NSTORF;
  NRTCF = p + 4;
  NSTORF = s + 4;
  const f64 Vmax = RTCF(p), Tp = RTCF(p + 2), V0 = RTCF(p + 3);
  if (g_run.ReadDataPass) {
    STORF(s) = 0.0;
    STORF(s + 1) = V;
    STORF(s + 2) = V * I;
    STORF(s + 3) = V0;
  }
  if (g_run.TIME - STORF(s) >= Tp) {
    const f64 P = V * I;
    f64 d = 0.0005 * Vmax;
    if ((P >= STORF(s + 2) && V < STORF(s + 1)) || (P < STORF(s + 2) && V >= STORF(s + 1))) d = -d;
    const f64 r = std::max(0.2 * Vmax, std::min(0.95 * Vmax, STORF(s + 3) + d));
    STORF(s) = g_run.TIME;
    STORF(s + 1) = V;
    STORF(s + 2) = P;
    STORF(s + 3) = r;
  }
  Vref = STORF(s + 3);
}

}  // namespace korva
