// Three-phase envelope monitor: per phase, from an event on, compares the
// magnitude of a signal with limit curves rising with the time elapsed, and
// returns flags and the curves themselves.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Time-zero configuration (RTCL + 3, RTCI + 2, RTCF + 41).
void ENVMON_SETUP(int32 type, int32 n2p, int32 n4p, f64 margin, const f64* A, const f64* B, const f64* C);
// Per step: m rows in use; state 2 starts a phase's watch, 0 resets it.
// flags: m integers per phase; env: 2m reals per phase (values, negated).
void ENVMON_STEP(int32 m, int32 spare, const int32* state, const f64* x, int32* flag1, int32* flag2, int32* flag3,
                 f64* env1, f64* env2, f64* env3);
// Four-value curve at t.
f64 ENV_CURVE(f64 t, f64 t1, f64 u1, f64 t2, f64 u2);

}  // namespace korva
