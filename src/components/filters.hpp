// Harmonic filter sizing (tuned, band-pass, C-type) and the high-pass filter
// element (C in series with R || L) on a deferred branch, with its
// node-attached and STORF-kept forms.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Sizing: R ohm, L henry, C microfarad from quality factor, system
// frequency, tuned frequency (C-type: multiple h), MVAr and kV.
void TUNED_FILTER(f64 Qf, f64 f0, f64 ft, f64 Qvar, f64 V, f64& R, f64& L, f64& C);
void BPASS_FILTER(f64 Qf, f64 f0, f64 ft, f64 Qvar, f64 V, f64& R, f64& L, f64& C);
void CTYPE_FILTER(f64 Qf, f64 f0, f64 h, f64 Qvar, f64 V, f64& R, f64& L, f64& C2, f64& C1);

// High-pass filter: time-zero data (mode 0: R, L, C uF; mode 1: quality
// factor, base and cutoff frequency, MVAr, phase voltage), nine RTCF values.
void HIGHPASSFILT(int32 mode, f64 a, f64 b, f64 c, f64 d, f64 e);
// Per step on branch br (NRTCF + 9, NSTORF + 1).
void HPFILT_STEP(int32 ss, int32 br);

// Node form (15 STOR slots): a > 0: tuning data (f0, fc, Qf, Qvar, V);
// otherwise R = -a, L = b, C = c (uF). i: current into node p.
void HPFILT_NODE(int32 ss, int32 p, int32 q, f64 a, f64 b, f64 c, f64 d, f64 e, f64& i);
// Deferred-branch form (10 STORF slots); negative br reverses the branch.
void HPFILT_BR(int32 ss, int32 br, f64 R, f64 L, f64 C);

}  // namespace korva
