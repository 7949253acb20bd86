// Meters of a three-phase bus: frequency from the six sign edges of the
// voltage set per period, line-to-line voltage from the spread of the three
// voltages, and the per-unit peak voltage through notch filters.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Frequency (Hz and rad/s), its deviation from WO times TS and the filtered
// line-to-line voltage of the set va, vb, vc; VR the rated line-to-line
// voltage, WO the rated angular frequency, TS the slow filter's time
// constant. 22 STOR. TS, WO or VR within 1e-6 of zero ends the run
// (message 422); an unbalance above 0.05 of VR is reported (message 263).
void FWAV22(f64 va, f64 vb, f64 vc, f64 VR, f64 WO, f64 TS, f64& f, f64& w, f64& dw, f64& V);
// The same with its parameters in 7 RTCF slots (+0 VR, +1 WO, +2 gain of
// dw, +4 weight of the slow filter, +5 base weight, +6 gain of V) and the
// edges interpolated within the step. 7 STORI, 15 STORF.
void FWAV22_RTC(const f64* v, f64& w, f64& dw, f64& V);
// Per-unit magnitude of three node voltages (node 0: 0 V) against the
// base line-to-line voltage VB, through notch filters at WF, 2 WF, 6 WF and
// a low-pass; mode < 1.75 also removes 628.318 rad/s from each phase. 35
// STOR in both modes. VB of 0 in the first step ends the run.
void VPEAK3PH(int32 na, int32 nb, int32 nc, int32 ss, f64 mode, f64 VB, f64 WF, f64& y);

}  // namespace korva
