#include "components/seams_outputs.hpp"

#include <cmath>
#include <string>

#include "run/run_state.hpp"
#include "run/seams_outputs.hpp"
#include "textio/textio.hpp"

namespace korva::cseam {

namespace tio = korva::textio;

namespace {
ComponentSeamState& N() { return g_compseam; }

void lower_mxinv(int32 ss, int32 na, int32 nb) {
  int32 m = na == 0 ? nb : nb == 0 ? na : (na < nb ? na : nb);
  if (m < N().MXINV(ss)) N().MXINV(ss) = m;
}

[[noreturn]] void fail(std::string_view name, const std::string& l1, const std::string& l2) {
  seam::COMP_MESSAGE(0, 0, 2, 2, l1);
  seam::COMP_MESSAGE(0, 0, 2, -1, l2);
  seam::ABNORMAL_END(name, 0);
}

// REAL_POLE with gain 1 on two STOR slots (output, input of the last step).
f64 real_pole(f64 T, f64 x) {
  ComponentSeamState& s = N();
  const int32 y = s.NEXC + 1, u = s.NEXC + 2;
  s.NEXC += 2;
  f64 out;
  const f64 dt = g_run.DELT;
  if (g_run.ReadDataPass || std::fabs(T) < 1e-20) {
    out = x;
  } else if (std::fabs(T) <= 5.0 * dt) {
    const f64 a = std::exp(-dt / T);
    out = a * s.STOR(y) + (1.0 - a) * x;
  } else {
    const f64 k = dt / (2.0 * T);
    out = (s.STOR(y) * (1.0 - k) + k * (x + s.STOR(u))) / (1.0 + k);
  }
  s.STOR(y) = out;
  s.STOR(u) = x;
  return out;
}

f64 node_v(int32 n, int32 ss) { return n == 0 ? 0.0 : N().NodeVoltage(n, ss); }

f64 power3(bool reactive, std::string_view name, int32 ss, int32 a, int32 b, int32 c, f64 T, int32 flag) {
  ComponentSeamState& s = N();
  const int32 aa = std::abs(a), ab = std::abs(b), ac = std::abs(c);
  if (g_run.ReadDataPass) {
    CHKZEROBR(name, aa, ss);
    CHKZEROBR(name, ab, ss);
    CHKZEROBR(name, ac, ss);
  }
  const bool from = (a >= 0 && flag == 0) || (a < 0 && flag != 0);
  const RtArray<int32>& ends = from ? s.IEF : s.IET;
  const f64 va = node_v(ends(aa, ss), ss), vb = node_v(ends(ab, ss), ss), vc = node_v(ends(ac, ss), ss);
  const f64 ia = s.CBR(aa, ss), ib = s.CBR(ab, ss), ic = s.CBR(ac, ss);
  f64 p = reactive ? ((vb - vc) * ia + (vc - va) * ib + (va - vb) * ic) * 0.577350269189626
                   : va * ia + vb * ib + vc * ic;
  if (a < 0) p = -p;
  const f64 out = real_pole(T, p);
  s.NEXC += 1;
  s.STOR(s.NEXC) = p;
  return out;
}
}  // namespace

void CHKZEROBR(std::string_view name, int32 br, int32 ss) {
  ComponentSeamState& s = N();
  std::string msg;
  if (ss < 0) {
    msg = "Negative Subsystem Number:" + tio::fmt_I(ss, 3);
  } else if (ss == 0) {
    msg = "Zero Subsystem Number";
  } else if (ss > s.NumSubsystems) {
    msg = "Current SS# (" + tio::fmt_I(ss, 3) + " ) is greater than max SS# " + tio::fmt_I(s.NumSubsystems, 3);
  } else if (br == 0) {
    msg = "Zero Branch Number";
  } else if (br > s.BranchCount(ss)) {
    msg = "Current Branch# (" + tio::fmt_I(br, 5) + " ) > max Br#" + tio::fmt_I(s.BranchCount(ss), 5) + " in SS" +
          tio::fmt_I(ss, 3);
  } else if (br < 0) {
    msg = "Negative Branch #" + tio::fmt_I(br, 5) + " in SS" + tio::fmt_I(ss, 3);
  } else {
    return;
  }
  tio::FreeLine().text(msg).write();
  seam::ABNORMAL_END(name, 0);
}

void SWBR_INIT(int32 ss, int32 br_signed, f64 Ron, f64 Roff, f64 Eon, f64 Eoff, std::string_view name) {
  ComponentSeamState& s = N();
  const int32 br = std::abs(br_signed);
  CHKZEROBR(name, br, ss);
  if (!is_true(s.SWITCH(br, ss))) {
    tio::FreeLine().text("Branch#" + tio::fmt_I(br, 5) + " does not have a switch attribute.").write();
    tio::FreeLine()
        .text("FROM and TO Nodes: " + tio::fmt_I(s.IEF(br, ss), 5) + " " + tio::fmt_I(s.IET(br, ss), 5))
        .write();
    seam::ABNORMAL_END(name, 0);
  }
  const std::string head = "OFF resistance of switch in branch " + std::to_string(br) + " of subsystem ";
  if (Ron >= Roff) fail(name, head, std::to_string(ss) + " must be larger than the ON resistance.");
  const f64 rth = 1.0 / s.SsShortCircuit(ss);
  if (Roff < rth)
    fail(name, head,
         std::to_string(ss) + " must be larger than the ideal branch threshold " +
             std::string(tio::rtrim(tio::fmt_G(rth, 23, 16))));
  s.SwGOff(br, ss) = 1.0 / Roff;
  s.SwEOn(br, ss) = -Eon;
  s.SwEOff(br, ss) = -Eoff;
  s.SwFraction(br, ss) = 1.5;
  s.GEQ(br, ss) = s.SwGOff(br, ss);
  s.EBR(br, ss) = s.SwEOff(br, ss);
  const bool ideal = std::fabs(Ron) < rth;
  if (ideal) {
    s.IdealSubsystem(ss) = kTrue;
    s.SwGOn(br, ss) = 0.0;
  } else {
    s.SwGOn(br, ss) = 1.0 / Ron;
  }
  const f64 g = s.GEQ(br, ss);
  const bool on = ideal ? g < s.SwGOff(br, ss) / 2.0 : g > (s.SwGOn(br, ss) + s.SwGOff(br, ss)) / 2.0;
  if (!on) {
    s.OPENBR(br, ss) = kTrue;
    s.IDEALBR(br, ss) = kFalse;
    s.EBRD(br, ss) = s.SwEOff(br, ss);
    s.SOURCE(br, ss) = to_logical(std::fabs(s.SwEOff(br, ss)) > 1e-20);
  } else {
    s.OPENBR(br, ss) = kFalse;
    s.GEQ(br, ss) = s.SwGOn(br, ss);
    s.EBR(br, ss) = s.EBRD(br, ss) = s.SwEOn(br, ss);
    s.SOURCE(br, ss) = to_logical(std::fabs(s.SwEOn(br, ss)) > 1e-20);
    s.IDEALBR(br, ss) = to_logical(s.SwGOn(br, ss) == 0.0);
  }
  s.IORV(br, ss) = 6;
  s.SwThreshold(br, ss) = 0.0;
  lower_mxinv(ss, s.IEF(br, ss), s.IET(br, ss));
}

void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold) {
  ComponentSeamState& s = N();
  s.OPENBR(br, ss) = kTrue;
  s.GEQ(br, ss) = s.SwGOff(br, ss);
  s.EBR(br, ss) = s.EBRD(br, ss) = s.SwEOff(br, ss);
  s.SOURCE(br, ss) = to_logical(std::fabs(s.SwEOff(br, ss)) > 1e-20);
  s.IORV(br, ss) = iorv;
  s.SwThreshold(br, ss) = threshold;
  s.IDEALBR(br, ss) = kFalse;
  lower_mxinv(ss, s.IEF(br, ss), s.IET(br, ss));
}

void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold) {
  ComponentSeamState& s = N();
  s.OPENBR(br, ss) = kFalse;
  s.GEQ(br, ss) = s.SwGOn(br, ss);
  s.EBR(br, ss) = s.EBRD(br, ss) = s.SwEOn(br, ss);
  s.SOURCE(br, ss) = to_logical(std::fabs(s.SwEOn(br, ss)) > 1e-20);
  s.IORV(br, ss) = iorv;
  s.SwThreshold(br, ss) = threshold;
  if (s.SwGOn(br, ss) == 0.0) s.IDEALBR(br, ss) = kTrue;
  lower_mxinv(ss, s.IEF(br, ss), s.IET(br, ss));
}

void SRC_EBR() {
  ComponentSeamState& s = N();
  const int32 r = s.CurCompRec;
  const int32 ss = s.STORI(r + 4), br = s.STORI(r + 5), p = s.STORI(r + 2);
  const bool ac = is_true(s.STORL(s.STORI(r + 1)));
  f64 e = s.STORF(p + 3);
  if (g_run.TIME < s.STORF(p + 1)) e = e * g_run.TIME * s.STORF(p + 2);
  if (!ac) {
    s.EBR(br, ss) = e;
    return;
  }
  f64 theta = 0.0;
  if (!g_run.ReadDataPass) {
    const f64 t = s.InterpTime + g_run.DELT;
    theta = s.STORF(p + 7) + s.STORF(p + 4) * (t - s.STORF(p + 6));
    s.STORF(p + 6) = t;
  }
  constexpr f64 kTwoPi = 6.283185307179586;
  if (theta > kTwoPi) {
    theta -= kTwoPi;
  } else if (theta < 0.0) {
    theta += kTwoPi;
  }
  s.STORF(p + 7) = theta;
  s.EBR(br, ss) = e * std::sin(s.STORF(p + 5) + theta);
}

f64 BR_VOLTAGE(int32 ss, int32 br) {
  ComponentSeamState& s = N();
  return node_v(s.IEF(br, ss), ss) - node_v(s.IET(br, ss), ss);
}

f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(false, "P3PH3", ss, a, b, c, T, endflag);
}
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag) {
  return power3(true, "Q3PH3", ss, a, b, c, T, endflag);
}

}  // namespace korva::cseam
