// Scale conversion, the X-Y table given in the case and the index sort.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up of the line through (x1, i1) and (x2, i2): RTCF 2 (gain, offset),
// RTCI 2 (i1 the lower and i2 the upper limit of the integer form).
void CONVERTSCALE(f64 x1, int32 i1, f64 x2, int32 i2);
// y = gain x + offset rounded and held within i1 .. i2 (RTCF 2, RTCI 2).
void CONVSCALE_I(int32 N, const f64* x, int32* y);
// y = gain x + offset (RTCF 2, and it passes over the set-up's RTCI 2).
void CONVSCALE_R(int32 N, const f64* x, f64* y);

// Set-up of a table of N points (2 to 10) and M outputs (1 to 10) given as
// rows of 10 reals, row 0 the X values (RTCF 110).
void XY_TABLE_T(int32 N, int32 M, const f64* table);
// Lookup: 10 output places cleared, M written (RTCF 110).
void XY_TABLE_V(int32 N, int32 M, int32 round, f64 x, f64* out);
// The same with packed rows of N reals (RTCF N (M + 1)).
void XY_TABLE_T2(int32 N, int32 M, const f64* table);
void XY_TABLE_V2(int32 N, int32 M, int32 round, f64 x, f64* out);

// Permutation p of 1..N ordering v (STORI N, the permutation kept): sorted
// again when request is not 0, |n| places from the front (n > 0) or the
// back (n < 0), ascending (order 1) or descending (-1).
void SORT_INDEX(int32 N, int32 n, int32 request, int32 order, const f64* v, int32* p);

}  // namespace korva
