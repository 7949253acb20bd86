// abc-dq0 transformation, saturation curves and the machine-record helpers.
//
// A saturation curve is up to ten points (X, Y) with X ascending; the list
// ends at the first point whose X is negative. A normalised curve has Y1 = 1
// and holds in Y the ratio of the secant slope Y / X to the initial slope.
// The argument form passes ten X and ten Y values; the RTCF and record forms
// interleave the points (X1, Y1, X2, Y2, ...) from a start position.
//
// The machine data record is STOR(NEXC + 1) .. STOR(NEXC + 100), written R(j)
// here; these routines read and write it without moving NEXC (the machine
// model that owns the record advances it).
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Three-phase quantities to the rotating d-q-0 frame at angle theta (rad)
// when direction >= 0, back from it when direction < 0. Takes no slots.
void ABC_DQ0(f64& a, f64& b, f64& c, f64& d, f64& q, f64& z, f64 theta, int32 direction);
// ABC_DQ0 forward at -theta (dN, qN, zN) and at theta (dP, qP, zP) at
// once, the same numbers as its two calls.
void abc_dq0_both_signs(f64 a, f64 b, f64 c, f64 theta, f64& dN, f64& qN, f64& zN, f64& dP, f64& qP, f64& zP);

// Checks a curve of ten X and ten Y values: a curve whose Y1 is not 1 is
// taken as (current, flux) and normalised with the scale p; a curve that is
// not monotonic warns once.
void SAT_CHECK(f64 p, f64* X, f64* Y);
// Normalises the curve about the offset p when its second Y is not 1.
void SAT_NORM(f64 p, f64* X, f64* Y);
// Looks x up on the curve whose first point is RTCF(NRTCF + k - 2) (NRTCF is
// not moved): y and the slope of X Y over the segment.
void SAT_LOOKUP(f64 x, f64& y, f64& slope, int32 k);
void SAT_LOOKUP10(f64 x, f64& y, f64& slope, int32 k);

// The same services on a curve of the machine data record starting at R(k - 2).
void SAT_REC_NORM(int32 k);
void SAT_REC_LOOK(f64 x, f64& y, f64& slope, int32 k);
// Normalises the first curve (R(61) on) about the offset R(27).
void SAT_REC_NRM2();
// Fills the record with typical data of the rating class chosen by -R(24).
void MACH_TYPICAL();
// Stores the inverse of the axis inductance matrix at position k (size 2 or
// 3) as its six symmetric entries R(k + 13) .. R(k + 18).
void AXIS_INV(int32 k, int32 size);
// The axis currents: D and Q from the vectors A and B through the inverses
// stored at kd and kq; kd and kq each move on by 13.
void AXIS_CURR(const f64* A, f64* D, const f64* B, f64* Q, int32& kd, int32& kq);

}  // namespace korva
