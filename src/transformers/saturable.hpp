// Saturable transformer models: the magnetising current of a three-phase
// bank (phases a, b, c) injected into the network from the flux linkage of
// each phase's winding, through a hyperbolic saturation curve.
//
// The curve of rating S (MVA), V (kV RMS), air-core reactance XAIR (pu),
// knee KNEE (multiple of the rated peak flux linkage), frequency F (Hz) and
// magnetising current Im (pu of rated current): with u = |lambda| - K,
// i = c3 (sqrt(u^2 + c2) + u) - c4 with the sign of lambda; it passes close
// to (rated peak flux linkage, rated peak magnetising current), its slope
// far above the knee is 1 / L of the air-core inductance, and c4 makes
// i(0) = 0.
//
// Every routine finds its state block in STOR after NEXC and its
// configuration in RTCF (RTCI) at NRTCF (NRTCI) and advances each pointer by
// its fixed footprint on every path, so that a set-up in the dynamics-begin
// chain and its step routine in the dynamics chain meet at the same NRTCF.
// The voltages read in step n are those of the solution of step n - 1; the
// currents written in step n enter the solution of step n.
//
// S, V and F must be above 0 and the curve must be formable: a set-up (or
// the first step of a one-call form, or a change of V) refuses other data
// with a component message and ends the run under the routine's name.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// ------------------------------------------ one-call and two-call forms ---

// One call per step: phases between the node pairs (N1A, N1B), (N2A, N2B),
// (N3A, N3B) of subsystem SS; the currents are added to NortonI. NLL must be
// 0 (a warning otherwise). 21 STOR slots.
void TSAT21(int32 N1A, int32 N1B, int32 N2A, int32 N2B, int32 N3A, int32 N3B, int32 SS, f64 S, f64 V, f64 XAIR,
            f64 KNEE, f64 F, f64 T, f64 IM, f64 NLL, int32 EN);
// The same with the phases given as branches; in the first step each branch
// becomes a series R-C branch with R = 50 V^2 / S and a capacitor of
// companion resistance R / 10. 21 STOR slots.
void TSAT21_BR(int32 BR1, int32 BR2, int32 BR3, int32 SS, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 T, f64 IM,
               int32 EN);
// Set-up of the two-call form (dynamics-begin chain): the three branches
// become deferred current-source branches; 15 RTCF slots of configuration.
void TSAT21_INIT(int32 BR1, int32 BR2, int32 BR3, int32 SS, f64 S, f64 V, f64 XAIR, f64 KNEE, f64 F, f64 T,
                 f64 IMPCT, f64 TSAT);
// Step of the two-call form: the curve rescaled for the voltage factor VF,
// the currents assigned to CCBR of the branches. 21 STOR slots, 15 RTCF.
void TSAT21_FLUX(int32 BR1, int32 BR2, int32 BR3, int32 SS, f64 VF, int32 EN);

// --------------------------------------------- multi-winding variants ---
//
// A bank of three single-phase classical transformers (TRFa, TRFb, TRFc) of
// NW = 2 to 4 windings; BR[k-1][ph] is the deferred branch across winding k
// of phase ph (0 a, 1 b, 2 c), 0 for none. The magnetising branch sits at
// the star point of the leakage network (WSAT = 0) or across winding WSAT.
// Leakages X12, X13, X23, X14, X24, X34 in pu on S and the winding voltages.
using SatBranches = int32[4][3];

// Curve of the one-call forms, flux hold before TSAT and flux decay, at
// the star point. 24 RTCF slots.
void TSAT_MW_INIT(int32 NW, const SatBranches& BR, int32 SS, f64 S, f64 XAIR, f64 KNEE, f64 F, f64 T, f64 IMPCT,
                  f64 TSAT, f64 X12, f64 X13, f64 X23, f64 X14, f64 X24, f64 X34, f64 V1, f64 V2, f64 V3, f64 V4);
// Hysteresis loop of two hyperbolas HYST half-widths of 0.5 % of Ipk apart,
// with minor loops and residual flux linkages RA, RB, RC (pu of the rated
// peak). 40 RTCF slots, 1 RTCI (WSAT).
void TSAT_HY_INIT(int32 NW, int32 WSAT, const SatBranches& BR, int32 SS, f64 S, f64 XAIR, f64 KNEE, f64 F,
                  f64 IMPCT, f64 X12, f64 X13, f64 X23, f64 X14, f64 X24, f64 X34, f64 V1, f64 V2, f64 V3, f64 V4,
                  f64 HYST, f64 RA, f64 RB, f64 RC);
// Set-up of the iterative magnetisation law of TSAT_MG_FLUX, modelled on
// TSAT_HY_INIT: the hyperbolic curve's data (XAIR, KNEE, IMPCT, HYST) give
// way to the constants of the magnetisation law and the core's scalings.
// 30 RTCF slots, 1 RTCI (WSAT). RTCF(NRTCF + j):
//    1, 2   C1, C2 of the phase rotation (x = w DELT when BR(1, a..c) are
//           all given)
//    3-5    initial flux linkages of phases a, b, c: RA, RB, RC times the
//           rated peak flux linkage sqrt(2) Vs / w (Vs: the voltage of
//           winding WSAT when WSAT is 2 to 4, else V1), at tap factor 1
//    6  cr  reversible part of the magnetisation, 0 <= cr < 1
//    7  k   pinning (loss) coefficient, A/m, above 0
//    8-11   A, B, C, e of the anhysteretic law
//           Man = Ms (A |He| + |He|^e) / (B |He| + C + |He|^e), C above 0
//   12  alpha  inter-domain coupling, above 0
//   13  beta   loss shaping near saturation
//   14  Ms     saturation magnetisation, A/m, above 0
//   15-17   ratios V1 / V2, V1 / V3 (NW > 2), V1 / V4 (NW > 3)
//   18-23   leakage inductances X12 .. X34 times (V1^2 / S) / w, henry
//   24  Bs  flux density of the core at the rated peak flux linkage, tesla
//   25  w   2 pi F, rad/s
//   26  Vs  rated voltage of the saturated winding, kV
//   27  L0  air-core inductance of the saturated winding, mu0 N^2 A / l
//           (turns N, core area A, path length l), henry
//   0, 28, 29 are not written.
// The step maps flux linkage u (kV s) to flux density b = kappa 1000 u with
// kappa = Bs 0.001 w / (Vs sqrt(2)) = 1 / (N A), so that the rated peak
// flux linkage gives Bs, and the field H (A/m) to the winding current
// i = (mu0 / (L0 kappa)) 0.001 H = H l / N in kA. Refused (a component
// message, then the end of the run): S, F, V1, Vs, Bs, L0, k, C, Ms or
// alpha not above 0, cr outside [0, 1), and at the star point leakages
// whose star sums vanish (l1 + l2 for NW = 2, l1 l2 + l1 l3 + l2 l3 for
// NW = 3).
void TSAT_MG_INIT(int32 NW, int32 WSAT, const SatBranches& BR, int32 SS, f64 S, f64 F, f64 X12, f64 X13, f64 X23,
                  f64 X14, f64 X24, f64 X34, f64 V1, f64 V2, f64 V3, f64 V4, f64 RA, f64 RB, f64 RC, f64 cr, f64 k,
                  f64 A, f64 B, f64 C, f64 e, f64 alpha, f64 beta, f64 Ms, f64 Bs, f64 L0);
// The step routines: tap TAP on winding WTAP, currents into CCBR of the
// winding branches. STOR 28, 60 and 40 slots; RTCF 24, 40 and 30.
void TSAT_MW_FLUX(int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP, f64 TAP,
                  int32 EN);
void TSAT_HY_FLUX(int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP, f64 TAP,
                  int32 EN);
void TSAT_MG_FLUX(int32 TRFa, int32 TRFb, int32 TRFc, const SatBranches& BR, int32 SS, int32 WTAP, f64 TAP,
                  int32 EN);

}  // namespace korva
