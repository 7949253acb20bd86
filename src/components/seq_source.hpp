// Three-phase voltage source with sequence impedances: an ideal internal
// three-phase voltage behind a positive-sequence impedance Rs + (Rp || L)
// (also used for the negative sequence) and, optionally, a zero-sequence
// impedance R0 || L0. The source reaches the network through deferred
// phase branches (and coupling branches a-b, b-c, c-a for the zero
// sequence) carrying constant conductances and history current sources, or,
// in the node form, through GM and NortonI.
//
// ESYS65_B (time zero) writes 15 RTCF values and one RTCL value;
// ESYS65_STEP reads them every step and keeps 65 STOR slots. ESYS65_BR and
// ESYS65 do both in one call and keep their constants in STOR slots 7..20.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up of one source (the 31 arguments in their order).
void ESYS65_B(int32 kind, int32 form, int32 entry, int32 zreq, int32 loadflow, int32 ss, int32 ba, int32 bb,
              int32 bc, int32 bab, int32 bbc, int32 bca, f64 f0, f64 fsrc, f64 phase, f64 mag, f64 P, f64 Q, f64 Sb,
              f64 Vb, f64 Vmb, f64 Zp1, f64 th1, f64 harm, f64 Rs, f64 Rp, f64 L, f64 Zp0, f64 th0, f64 R0, f64 L0);

// Per-step model (the 29 arguments in their order).
void ESYS65_STEP(int32 ss, int32 ba, int32 bb, int32 bc, int32 bab, int32 bbc, int32 bca, int32 mss, int32 ma,
                 int32 mb, int32 mc, int32 mode, f64 f, f64 Vin, f64 Tm, f64 ka, f64 kb, f64 kc, f64 phin, f64 Vref,
                 f64 Trms, f64 Tv, f64 Pref, f64 Tpq, f64 Tp, f64& Pout, f64& Qout, f64& Eout, f64& PhiOut);

// Building blocks on STOR slots (3, 2 and 3 slots).
f64 ESYS65_HIST(f64 ca, f64 cb, f64 Rs, f64 G, f64 v, f64 e, f64& i);
f64 ESYS65_LAG(f64 k, f64 T, f64 x);
f64 ESYS65_INTG(f64 y0, f64 ymin, f64 ymax, f64 T, f64 x);

// Single-call branch form (39 arguments). z1 > 0: magnitude and angle data
// (Zp1, th1, K, Zp0, th0); otherwise resistances and inductances (-Rp, Rs, L,
// R0, L0).
void ESYS65_BR(int32 ss, int32 ba, int32 bb, int32 bc, int32 bab, int32 bbc, int32 bca, int32 mss, int32 ma,
               int32 mb, int32 mc, f64 z1, f64 z2, f64 z3, f64 z4, f64 z5, f64 f0, f64 f, int32 mode, f64 Vin, f64 Tm,
               f64 ka, f64 kb, f64 kc, f64 phin, f64 Vb, f64 Sb, f64 Vref, f64 Vmb, f64 Trms, f64 Tv, f64 Pref,
               f64 Tpq, f64 Tp, int32 zreq, f64& Pout, f64& Qout, f64& Eout, f64& PhiOut);

// Single-call node form (40 arguments): terminal nodes a, b, c and a star
// node (0 = ground); also returns the currents delivered into the terminals.
void ESYS65(int32 ss, int32 na, int32 nb, int32 nc, int32 nstar, int32 mss, int32 ma, int32 mb, int32 mc, f64 z1,
            f64 z2, f64 z3, f64 z4, f64 z5, f64 f0, f64 f, int32 mode, f64 Vin, f64 Tm, f64 ka, f64 kb, f64 kc,
            f64 phin, f64 Vb, f64 Sb, f64 Vref, f64 Vmb, f64 Trms, f64 Tv, f64 Pref, f64 Tpq, f64 Tp, int32 zreq,
            f64& Pout, f64& Qout, f64& Eout, f64& PhiOut, f64& Ia, f64& Ib, f64& Ic);

// Harmonic construction of Rs + (Rp || L) with impedance Zp1 at angle th1
// (degrees) at f0 and the same angle at K f0.
void ESYS65_FORM4(f64 Zp1, f64 th1, f64 K, f64 w0, f64& Rs, f64& Rp, f64& L);

}  // namespace korva
