/*
 * Set-up routines check case data and store it in RTCF and RTCI, and the step routines read it
 * back to scale values or interpolate in a table. Each pair finds its data by slot position, so
 * both sides must take the same number of slots from the same pools in the same order. The index
 * sort differs: it keeps its permutation in STORI and starts each new sort from the last one.
 */
#include "controls/case_tables.hpp"

#include <cmath>
#include <string>

#include "controls/slots.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

// Reports without stopping, so a table set-up can name both a bad N and a bad M before it ends the
// run.
void error(const std::string& text) { COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text); }

std::string num(int32 n) {
  std::string s = INT2TEXT(n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rows of `stride` reals from `first`: row r, point i (1-based).
void xy_setup(int32 N, int32 M, const f64* table, int32 in_stride, int32 slot_stride, std::int64_t footprint) {
  // The footprint may exceed the N (M + 1) values written; the lookup must take the same one.
  const int32 r = take_slots(Pool::RTCF, footprint, "XY_TABLE_T");
  auto& C = g_stor.RTCF;
  for (int32 row = 0; row <= M; ++row)
    for (int32 i = 1; i <= N; ++i) C(r + slot_stride * row + i - 1) = table[in_stride * row + i - 1];
  for (int32 i = 2; i <= N; ++i) {
    // Equal neighbours are refused too, since the lookup divides by their difference. Written as a
    // negated comparison, the test also catches a NaN.
    if (!(C(r + i - 1) > C(r + i - 2))) {
      error("Data in the table should be in ascending order");
      ABNORMAL_END("XY_TABLE_T", 0);
    }
  }
}

// Interpolates all M rows at one x. Inputs outside the table give the end point's values; nothing
// is extrapolated.
void xy_lookup(int32 N, int32 M, int32 round, f64 x, f64* out, int32 stride, std::int64_t footprint, int32 clear) {
  const int32 r = take_slots(Pool::RTCF, footprint, "XY_TABLE_V");
  const auto& C = g_stor.RTCF;
  // Done before the size check, so an empty table still yields zeros.
  for (int32 j = 0; j < clear; ++j) out[j] = 0.0;
  if (N < 1 || M < 1) return;
  const auto X = [&](int32 i) { return C(r + i - 1); };
  const auto Y = [&](int32 row, int32 i) { return C(r + stride * row + i - 1); };
  if (x <= X(1)) {
    for (int32 k = 1; k <= M; ++k) out[k - 1] = Y(k, 1);
  } else if (x >= X(N)) {
    for (int32 k = 1; k <= M; ++k) out[k - 1] = Y(k, N);
  } else {
    // Stops at the segment with X(k - 1) < x <= X(k); the checks above guarantee that there is
    // one.
    int32 k = 2;
    while (k < N && X(k) < x) ++k;
    f64 f = (x - X(k - 1)) / (X(k) - X(k - 1));
    // Rounding the fraction to 0 or 1 selects one end point. With X = 0, 10 and Y = 1, 3, x = 4
    // gives f = 0.4 and 1.8, or 1 when rounded.
    if (round != 0) f = static_cast<f64>(round_int(f));
    for (int32 row = 1; row <= M; ++row) out[row - 1] = (1.0 - f) * Y(row, k - 1) + f * Y(row, k);
  }
}

}  // namespace

void CONVERTSCALE(f64 x1, int32 i1, f64 x2, int32 i2) {
  const int32 r = take_slots(Pool::RTCF, 2, "CONVERTSCALE");
  const int32 ri = take_slots(Pool::RTCI, 2, "CONVERTSCALE");
  // Two points with the same x have no finite gain.
  if (std::fabs(x1 - x2) <= 1e-20) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 2, "Entered data points does not");
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, -1, "create one-to-one translation");
    ABNORMAL_END("CONVERTSCALE", 0);
  }
  // i1 becomes a real first, so neither the difference nor the quotient is integer arithmetic.
  // Points (1, 10) and (3, 20) give gain 5 and offset 5; x = 2 then yields 15.
  const f64 a = (static_cast<f64>(i1) - i2) / (x1 - x2);
  g_stor.RTCF(r) = a;
  g_stor.RTCF(r + 1) = i1 - x1 * a;
  g_stor.RTCI(ri) = i1;
  g_stor.RTCI(ri + 1) = i2;
}

void CONVSCALE_I(int32 N, const f64* x, int32* y) {
  const int32 r = take_slots(Pool::RTCF, 2, "CONVSCALE_I");
  const int32 ri = take_slots(Pool::RTCI, 2, "CONVSCALE_I");
  const f64 a = g_stor.RTCF(r), b = g_stor.RTCF(r + 1);
  const int32 lo = g_stor.RTCI(ri), hi = g_stor.RTCI(ri + 1);
  for (int32 j = 0; j < N; ++j) {
    const f64 t = a * x[j] + b;
    // The limits are tested before rounding, so a value far outside them never reaches the integer
    // conversion.
    y[j] = t < lo ? lo : (t > hi ? hi : round_int(t));
  }
}

void CONVSCALE_R(int32 N, const f64* x, f64* y) {
  const int32 r = take_slots(Pool::RTCF, 2, "CONVSCALE_R");
  // The set-up's integer limits are not used, but the set-up takes them:
  // passing over them keeps the integer pointer of the step with the set-up.
  take_slots(Pool::RTCI, 2, "CONVSCALE_R");
  const f64 a = g_stor.RTCF(r), b = g_stor.RTCF(r + 1);
  for (int32 j = 0; j < N; ++j) y[j] = a * x[j] + b;
}

void XY_TABLE_T(int32 N, int32 M, const f64* table) {
  bool bad = false;
  if (N < 2 || N > 10) error("Number of points in the table must be 2 to 10, it is " + num(N)), bad = true;
  if (M < 1 || M > 10) error("Number of outputs of the table must be 1 to 10, it is " + num(M)), bad = true;
  if (bad) ABNORMAL_END("XY_TABLE_T", 0);
  // The block has a fixed size of 11 rows of 10, whatever N and M are, which lets XY_TABLE_V take
  // it without knowing the set-up's sizes.
  xy_setup(N, M, table, 10, 10, 110);
}

void XY_TABLE_V(int32 N, int32 M, int32 round, f64 x, f64* out) {
  // The set-up refuses any N or M beyond the 10 by 11 block.
  xy_lookup(N < 10 ? N : 10, M < 10 ? M : 10, round, x, out, 10, 110, 10);
}

void XY_TABLE_T2(int32 N, int32 M, const f64* table) {
  bool bad = false;
  if (N < 2) error("Number of points in the table must be at least 2, it is " + num(N)), bad = true;
  if (M < 1) error("Number of outputs of the table must be at least 1, it is " + num(M)), bad = true;
  if (bad) ABNORMAL_END("XY_TABLE_T", 0);
  // Multiplied in 64 bits, as N (M + 1) can pass the 32-bit range: 50000 points with 50000 outputs
  // need about 2.5e9 slots.
  xy_setup(N, M, table, N, N, std::int64_t{N} * (std::int64_t{M} + 1));
}

void XY_TABLE_V2(int32 N, int32 M, int32 round, f64 x, f64* out) {
  // Must equal the set-up's footprint for valid sizes; sizes that cannot describe a table take no
  // slots.
  const std::int64_t footprint = N >= 1 && M >= 0 ? std::int64_t{N} * (std::int64_t{M} + 1) : 0;
  xy_lookup(N, M, round, x, out, N, footprint, M > 0 ? M : 0);
}

// An exchange sort that fixes only the requested places; the remaining indices stay in whatever
// order the exchanges leave. With v = 30, 10, 20, ascending, from 1 2 3: n = 1 gives 2 1 3, and n
// = -1 gives 3 2 1.
void SORT_INDEX(int32 N, int32 n, int32 request, int32 order, const f64* v, int32* p) {
  if (N < 1) {
    error("Number of values to be sorted must be at least 1, it is " + num(N));
    ABNORMAL_END("SORT_INDEX", 0);
  }
  const int32 s = take_slots(Pool::STORI, N, "SORT_INDEX");
  auto& K = g_stor.STORI;
  // The identity is the starting permutation, also returned while no sort has been requested.
  if (g_run.ReadDataPass)
    for (int32 i = 0; i < N; ++i) K(s + i) = i + 1;
  for (int32 i = 0; i < N; ++i) p[i] = K(s + i);
  if (request == 0) return;
  int32 m = n < 0 ? -n : n;
  if (m > N) {
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, 1, "Elements to be sorted is more than the size of the array");
    m = N - 1;
  }
  // Once N - 1 places are right the last one is too.
  if (m == N) m = N - 1;
  const auto before = [order, v](int32 a, int32 b) {  // v(a) comes before v(b)
    return order == 1 ? v[a - 1] < v[b - 1] : v[a - 1] > v[b - 1];
  };
  // Any other order, or n = 0, leaves the permutation as it was.
  if (order == 1 || order == -1) {
    if (n > 0) {
      for (int32 i = 1; i <= m; ++i)
        for (int32 j = i + 1; j <= N; ++j)
          if (before(p[j - 1], p[i - 1])) std::swap(p[i - 1], p[j - 1]);
    } else if (n < 0) {
      // Fills places from the back: each pass brings to place t the index that comes last among
      // places 1 to t.
      for (int32 t = N; t >= N - m + 1; --t)
        for (int32 j = t - 1; j >= 1; --j)
          if (before(p[t - 1], p[j - 1])) std::swap(p[t - 1], p[j - 1]);
    }
  }
  // Kept so that steps without a request return this order.
  for (int32 i = 0; i < N; ++i) K(s + i) = p[i];
}

}  // namespace korva
