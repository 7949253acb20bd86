// Continuous transfer functions of order up to 10 stepped as discrete state
// models, the standard filter design, and the two blocks built on them.
//
// Polynomials in s are arrays of 11 reals in ascending powers of s. TFDN10
// realises num(s)/den(s) in companion form, discretises it with the
// trapezoidal rule for DELT and keeps the discrete model and its state in
// N*N + 2N + 2 STORF slots: Phi by columns, Gamma, the state x, the direct
// term and the previous input.
#pragma once

#include <cstdint>

#include "storage/rt_array.hpp"

namespace korva {

inline constexpr int32 kMaxTfOrder = 10;

// Number of STORF slots of an order-N model.
inline std::int64_t tfdn10_footprint(int32 N) { return std::int64_t{N} * N + 2 * std::int64_t{N} + 2; }

// Designs (design == 1) and steps the model. A design call overwrites entries
// 0..N of num and den; x0 is read only by a design call in the read-data
// pass. mode 0: the present input drives the step, 1: the mean of the
// present and the previous input, other: no input.
void TFDN10(int32 N, f64* num, f64* den, const f64* x0, int32 mode, int32 design, f64 X, f64& Y);

// Butterworth (characteristic 1) or Chebyshev (2) filter of order N, kind 1
// low-pass, 2 high-pass, 3 band-pass, 4 band-stop, at w0 rad/s (-3 dB or
// centre frequency) with quality Q (band kinds) and ripple in dB (Chebyshev):
// den and num, 11 entries each.
void CHLPFN(int32 N, f64 ripple, f64 w0, f64 Q, int32 characteristic, int32 kind, f64* den, f64* num);
// Centre frequency and quality factor of the band F1..F2.
void FILN15(f64 F1, f64 F2, f64& FC, f64& Q);

// Filter of frequency f Hz designed by CHLPFN (25 STOR, then the TFDN10
// slots); designs in the first step of a run and when f, ripple or Q moves
// by more than 1e-6.
void FILTER_BLOCK(int32 N, f64 f, f64 Q, f64 ripple, int32 characteristic, int32 kind, int32 mode, f64 X,
                  f64& Y);
// FILTER_BLOCK for f, Q and ripple that are the same numbers at every call of
// the call site (constants of the caller's code): after the first step of a
// run they are not taken into their slots again. The same results.
void filter_block_fixed(int32 N, f64 f, f64 Q, f64 ripple, int32 characteristic, int32 kind, int32 mode, f64 X,
                        f64& Y);
// num(s/T)/den(s/T) of order N given by the case (56 STOR, then the TFDN10
// slots); x0 is the initial state of a run from data files.
void TFUNC_BLOCK(int32 N, const f64* num, const f64* den, const f64* x0, int32 mode, f64 T, f64 X, f64& Y);
// TFUNC_BLOCK for num, den and T that are the same numbers at every call
// of the call site (constants of the caller's code): after the first step of
// a run their slots are not compared with them again. The same results.
void tfunc_block_fixed(int32 N, const f64* num, const f64* den, const f64* x0, int32 mode, f64 T, f64 X, f64& Y);
// count such blocks of the same num, den and T one after the other, on
// inputs X[0..count - 1] into Y[0..count - 1]: the results and slots of count
// calls of tfunc_block_fixed.
void tfunc_blocks_fixed(int32 count, int32 N, const f64* num, const f64* den, const f64* x0, int32 mode, f64 T,
                        const f64* X, f64* Y);

}  // namespace korva
