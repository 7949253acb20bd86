/*
 * Source models keep their data in shared storage arrays and find it through global pointers that
 * move on as they run, so set-up and step calls must follow the same order and use the same slot
 * counts. SRC_EBR works from CurCompRec instead, so a record can be evaluated again outside that
 * sequence. CSRC_CFG writes the constants that CSRC_STEP reads back in the same layout.
 */
#include "components/source_records.hpp"

#include <cmath>

#include "network/network.hpp"
#include "run/run_state.hpp"

namespace korva {

namespace {
constexpr f64 kTwoPi = 6.283185307179586;
}

void SRC_EBR() {
  const int32 r = g_netctl.CurCompRec;
  const int32 ss = g_stor.STORI(r + 4);
  const int32 br = g_stor.STORI(r + 5);
  const int32 p = g_stor.STORI(r + 2);
  const bool ac = is_true(g_stor.STORL(g_stor.STORI(r + 1)));
  const f64 TIME = g_run.TIME;
  f64 E = g_stor.STORF(p + 3);
  if (TIME < g_stor.STORF(p + 1)) E = E * TIME * g_stor.STORF(p + 2);
  if (!ac) {
    g_branch.EBR(br, ss) = E;
    return;
  }
  f64 theta;
  if (g_run.ReadDataPass) {
    theta = 0.0;
  } else {
    // The angle grows by w times the time since the last evaluation, so a second call for the same
    // instant adds nothing and a changed frequency causes no jump.
    const f64 t = g_run.InterpTime + g_run.DELT;
    theta = g_stor.STORF(p + 7) + g_stor.STORF(p + 4) * (t - g_stor.STORF(p + 6));
    g_stor.STORF(p + 6) = t;
  }
  if (theta > kTwoPi)
    theta -= kTwoPi;
  else if (theta < 0.0)
    theta += kTwoPi;
  g_stor.STORF(p + 7) = theta;
  g_branch.EBR(br, ss) = E * std::sin(g_stor.STORF(p + 5) + theta);
}

void COMP_REC_OPEN(int32& c, int32& l, int32& i, int32& f) {
  const int32 r = g_netctl.CurCompRec;
  i = r + 4;
  g_ptrs.NSTORI = r + 4;
  l = g_stor.STORI(r + 1);
  f = g_stor.STORI(r + 2);
  c = g_stor.STORI(r + 3);
}

void STOR_RESERVE(int32 nC, int32 nF, int32 nI, int32 nL) {
  g_ptrs.NSTORC += nC;
  g_ptrs.NSTORF += nF;
  g_ptrs.NSTORI += nI;
  g_ptrs.NSTORL += nL;
  // Taken after NSTORI has moved, so nI must cover all integers of the present record that lie
  // beyond the incoming NSTORI.
  g_netctl.CurCompRec = g_ptrs.NSTORI;
}

void DEFER_BR(int32 br, int32 ss) {
  g_branch.DEFRDBR(br, ss) = kTrue;
  branch_kinds_may_change(ss);
  g_branch.GEQ(br, ss) = 0.0;
  HarmonicRow& row = HARM_APPEND("DEFER_BR", 9);
  row.HarmIndex[0] = br;
  row.HarmIndex[1] = 0;
  row.HarmSubsystem = ss;
}

void CSRC_CFG(int32 mode, f64 M, f64 f, f64 phase, f64 Tr) {
  const int32 p = g_ptrs.NRTCF;
  const int32 q = g_ptrs.NRTCI;
  g_stor.RTCF(p) = M;
  // M = 10 and Tr = 0.05 store a slope of 200, hence 4 at TIME 0.02. Without a ramp the stored end
  // time is 0 and CSRC_STEP uses M directly.
  if (Tr > 1e-20) {
    g_stor.RTCF(p + 1) = Tr;
    g_stor.RTCF(p + 2) = M / Tr;
  } else {
    g_stor.RTCF(p + 1) = 0.0;
    g_stor.RTCF(p + 2) = M;
  }
  if (mode == 1) {
    g_stor.RTCF(p + 3) = kTwoPi * f;
    g_stor.RTCF(p + 4) = phase * 0.017453292519943;
  } else {
    g_stor.RTCF(p + 3) = 0.0;
    g_stor.RTCF(p + 4) = 1.5707963267948966;
  }
  g_stor.RTCI(q) = mode;
  g_ptrs.NRTCI += 1;
  g_ptrs.NRTCF += 5;
}

void CSRC_STEP(int32 br, int32 ss) {
  const int32 p = g_ptrs.NRTCF;
  const int32 q = g_ptrs.NRTCI;
  f64& a = g_stor.STORF(g_ptrs.NSTORF);
  const f64 DELT = g_run.DELT;
  const f64 TIME = g_run.TIME;
  if (g_run.ReadDataPass) {
    g_branch.DEFRDBR(br, ss) = kTrue;
    branch_kinds_may_change(ss);
    g_branch.GEQ(br, ss) = 0.0;
    // Starts one step back, so that the advance below lands exactly on the configured phase in
    // this pass.
    a = g_stor.RTCF(p + 4) - DELT * g_stor.RTCF(p + 3);
    HarmonicRow& row = HARM_APPEND("CSRC_STEP", 9);
    row.HarmIndex[0] = br;
    row.HarmIndex[1] = 0;
    row.HarmSubsystem = ss;
  }
  f64 I = g_stor.RTCF(p);
  if (TIME < g_stor.RTCF(p + 1)) I = g_stor.RTCF(p + 2) * TIME;
  if (g_stor.RTCI(q) == 1) {
    f64 ang = a + g_stor.RTCF(p + 3) * DELT;
    if (ang > kTwoPi) ang -= kTwoPi;
    I = I * std::sin(ang);
    a = ang;
  }
  g_branch.CCBR(br, ss) = I;
  if (g_run.ReadDataPass) g_branch.CCBRD(br, ss) = I;
  g_ptrs.NRTCI += 1;
  g_ptrs.NRTCF += 5;
  g_ptrs.NSTORF += 1;
}

void BR_SET_GI(int32 br, int32 ss, f64 g, f64 i) {
  g_branch.CCBR(br, ss) = i;
  // The matrix routine is called only for a real change of conductance; the history current needs
  // no such call.
  if (std::fabs(g - g_branch.GEQ(br, ss)) > 1e-32) {
    g_branch.GEQ(br, ss) = g;
    MXINV_LOWER(ss, g_branch.IEF(br, ss), g_branch.IET(br, ss));
  }
}

void SER2PAR(f64 R, f64 X, f64& Rp, f64& Xp) {
  // R = 3 and X = 4 give S = 25, hence Rp = 8.33 and Xp = 6.25. A vanishing part becomes 1e6, in
  // effect an open parallel path.
  const f64 S = R * R + X * X;
  if (S <= 1e-6) {
    Rp = 0.0;
    Xp = 0.0;
    return;
  }
  Rp = std::fabs(R) <= 1e-6 ? 1e6 : S / R;
  Xp = std::fabs(X) <= 1e-6 ? 1e6 : S / X;
}

void PAR2SER(f64 Rp, f64 Xp, f64& R, f64& X) {
  if (Rp > 1e-6 && Xp > 1e-6) {
    const f64 k = Rp * Xp / (Rp * Rp + Xp * Xp);
    R = Xp * k;
    X = Rp * k;
  } else {
    R = 0.0;
    X = 0.0;
  }
}

}  // namespace korva
