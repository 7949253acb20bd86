// The on-line frequency scanner: amplitude and phase of harmonics 1..N of
// a base frequency and the DC term of one signal over a window of the last
// period, sampled 2N + 2 times per period through an optional sixth-order
// Butterworth anti-aliasing filter; its window transform and filter as
// routines of their own; the sequence components of three scanners'
// harmonics and a frequency tracker on a measured phase.
#pragma once

#include <cstdint>

#include "storage/rt_array.hpp"

namespace korva {

// Window sizes the transform accepts: M = 2N + 2 = 16, 32, ..., 2048.
bool fft_window_size_ok(std::int64_t M);

// amp_opt 0 RMS amplitudes, other peak; phase_opt 0 rad, 1 deg, 2 rad of a
// sine, 3 deg of a sine (other as 0); filter 1 input filter on. slot_out
// is the window slot written (1..M) on a sample step, else 0. Takes 1 STORF
// (the cut-off of the previous step) and 4N + 55 STOR (filter matrices and
// states 1-49, next instant 50, counter 51, signal of the previous step
// 52, the window, held amplitudes, phases and DC term). An unsupported N
// or DELT above the sampling interval ends the run.
void ON_LINE_FFT(int32 amp_opt, int32 phase_opt, int32 N, int32 filter, f64 f0_unused, f64 f0, f64 x,
                 int32& slot_out, f64* amp, f64* phase, f64& dc);
// Peak amplitudes, cosine phases (rad) of harmonics 1..N and the window
// mean of 2N + 2 samples. No slots.
void FFT_HARMONIC(const f64* samples, int32 N, f64* amp, f64* phase, f64& dc);
// Undoes the anti-aliasing filter's analogue response at harmonics 1..N.
void FFT_FILTCORR(int32 N, f64* amp, f64* phase);
// Gain and phase of the normalised sixth-order Butterworth denominator at
// j/1024 of half the sampling rate, j = 1..1023 (the correction tables).
f64 fft_corr_gain(int32 j);
f64 fft_corr_phase(int32 j);
// Sixth-order low-pass 1/(c6 s'^6 + ... + c0), s' = s/(2 pi fc), by the
// trapezoidal rule; matrices rebuilt in the first step or when rebuild is
// true. 49 STOR.
f64 LOWPASS_6TH(f64 u, f64 fc, f64 c0, f64 c1, f64 c2, f64 c3, f64 c4, f64 c5, f64 c6, logical rebuild);

// Positive-, negative- and zero-sequence amplitudes and phases of harmonics
// 1..N from those of phases a, b, c (radians of a cosine), in place.
void SEQ_HARMONIC(int32 N, int32 phase_opt, f64* amp_a, f64* amp_b, f64* amp_c, f64* ph_a, f64* ph_b, f64* ph_c);
// Frequency scaled by 1 + the phase change over a full turn at each call in
// mode 1 once TIME reaches two periods (2 STOR: frequency, last phase).
void FREQ_TRACK(int32 mode, int32 unit, f64 phase, f64 f_init, f64& f);

}  // namespace korva
