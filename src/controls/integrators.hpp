// Integrators and proportional-integral blocks. in and rst are pairs
// (value, time since its change). A time constant T of magnitude below
// 1e-20 is taken as 1.0 by the integrators that evaluate every step; the
// decimated ones (the _LR forms, computing only in calls whose evaluation
// flag is 1, with a time step of n DELT for n steps since the last
// evaluation) take a coefficient of 0 instead.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Resettable limited integrator of in / T (3 STORF: previous input, output,
// T of the previous step). Trapezoidal, or with interp = 1 the input taken
// as changed in[1] before TIME. With renable = 1 a true reset pair sets the
// output to R (reset mode 1: R plus the integral since the reset instant).
f64 INTEG_RESET(int32 interp, int32 rmode, int32 renable, f64 Y0, f64 T, f64 R, f64 LO, f64 HI, const f64* rst,
                const f64* in);
// PI block: the limited integral of INTEG_RESET plus KP x, limited
// (3 STORF).
f64 PI_CTRL(int32 interp, f64 KP, f64 T, f64 LO, f64 HI, f64 Y0, const f64* in);
// PI block that undoes the step's integration while its output is at a
// limit (3 STORF).
f64 PI_ANTIWIND(int32 interp, f64 KP, f64 T, f64 LO, f64 HI, f64 Y0, const f64* in);
// Plain limited trapezoidal integrator (3 STOR).
f64 INTEGRATOR(f64 Y0, f64 LO, f64 HI, f64 T, f64 x);
// Decimated integrator with reset (8 STOR).
f64 INTEG_LR(f64 R, f64 LO, f64 HI, f64 T, f64 x, int32 reset, int32 eval);
// Decimated PI block (9 STOR).
f64 PI_LR(f64 KP, f64 T, f64 LO, f64 HI, f64 R, f64 x, int32 reset, int32 eval);
// Decimated PI block with anti-windup (9 STOR).
f64 PI_AW_LR(f64 KP, f64 T, f64 LO, f64 HI, f64 R, f64 x, int32 reset, int32 eval);
// PID block with a filtered derivative (time constant TD) and anti-windup
// (5 STORF).
f64 PID_CTRL(f64 KP, f64 KI, f64 KD, f64 TD, f64 LO, f64 HI, f64 R, f64 e, int32 reset);

}  // namespace korva
