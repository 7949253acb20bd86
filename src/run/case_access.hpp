// Access functions of the case code: node voltages and differences, the
// current of a branch at the present solution, logical, integer and real
// conversions, and polar and rectangular forms of complex values.
#pragma once

#include <complex>

#include "storage/rt_array.hpp"

namespace korva {

inline constexpr f64 kDegToRad = 0.017453292519943;
inline constexpr f64 kRadToDeg = 57.29577951308232;

f64 SOLV_VDIFF(int32 na, int32 nb);
f64 NODE_VDIFF(int32 ss, int32 na, int32 nb);
f64 SOLV_VNODE(int32 n);
f64 NODE_VOLT(int32 ss, int32 n);
f64 BR_CURRENT(int32 ss, int32 br, f64 frac, logical changed, logical interp);
f32 LOG2REAL(logical l);
logical REAL2LOG(f64 x);
int32 LOG2INT(logical l);
logical INT2LOG(int32 i);
int16 I2_CLRSIGN(int16 v, logical flag);
std::complex<f64> REAL2CMPLX(f64 x);
std::complex<f64> POLAR2RECT(f64 mag, f64 ang, int32 deg);
void RECT2POLAR(int32 deg, std::complex<f64> z, f64& mag, f64& ang);
f64 POLAR_RE(f64 mag, f64 ang_deg);
f64 POLAR_IM(f64 mag, f64 ang_deg);
f64 CMAG(f64 re, f64 im);
f64 CANGLE(f64 re, f64 im);

}  // namespace korva
