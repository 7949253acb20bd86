// Slots of the control blocks in the storage pools.
//
// A block keeps its state only in the storage pools and finds it at the
// running pointers: it takes a fixed count of slots in each pool it uses on
// every call, whichever path it takes, so that the k-th block call of a step
// meets the same slots in every step. STOR counts the slots taken (a block's
// slots are STOR(NEXC + 1) .. STOR(NEXC + n)); the other pools name the next
// free slot (STORF(NSTORF) .. STORF(NSTORF + n - 1)). take_slots returns the
// pointer's value on entry, so that slot +k of a block is pool(base + k) in
// both conventions.
//
// The pools are sized from the map file and the run loop checks the
// pointers only after the first step, and the run-time arrays check their
// indices only in debug builds. In the first step of a run every take is
// therefore checked against the pool's extent before the block writes
// anything: a take that does not fit ends the run with a message naming the
// pool. Footprints are fixed, so the later steps stay inside.
#pragma once

#include <cmath>
#include <cstdint>

#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

enum class Pool { STOR, STORF, STORI, STORL, RTCF, RTCI, RTCL };

// The pool's name as messages give it.
const char* pool_name(Pool p);
// Number of slots the pool holds (0 when it is not allocated).
int32 pool_extent(Pool p);
// Ends the run: the take of n slots at base by routine does not fit in p.
[[noreturn]] void pool_overflow(Pool p, int32 base, std::int64_t n, const char* routine);

inline int32& pool_pointer(Pool p) {
  switch (p) {
    case Pool::STOR: return g_ptrs.NEXC;
    case Pool::STORF: return g_ptrs.NSTORF;
    case Pool::STORI: return g_ptrs.NSTORI;
    case Pool::STORL: return g_ptrs.NSTORL;
    case Pool::RTCF: return g_ptrs.NRTCF;
    case Pool::RTCI: return g_ptrs.NRTCI;
    case Pool::RTCL: return g_ptrs.NRTCL;
  }
  return g_ptrs.NEXC;
}

// Takes n slots of pool p for routine (its name for the message of an
// overflow) and advances the pointer; returns the pointer's value on entry.
// Footprints formed from a block's arguments come in 64 bits, so that one
// beyond the 32-bit range is refused by the check instead of wrapping.
inline int32 take_slots(Pool p, std::int64_t n, const char* routine) {
  int32& ptr = pool_pointer(p);
  const int32 base = ptr;
  if (g_run.FirstStep && n > 0) {
    // Last slot index of the take: base + n for STOR, base + n - 1 otherwise.
    const std::int64_t last = base + n - (p == Pool::STOR ? 0 : 1);
    const std::int64_t first = p == Pool::STOR ? static_cast<std::int64_t>(base) + 1 : base;
    if (first < 1 || last > pool_extent(p)) pool_overflow(p, base, n, routine);
  }
  ptr = base + static_cast<int32>(n);
  return base;
}

// A logic input is true when its value rounded to the nearest integer
// (halves away from zero) is not 0.
inline bool logic_true(f64 v) { return std::fabs(v) >= 0.5; }

// The value rounded to the nearest integer, halves away from zero, within
// the 32-bit range (NaN gives 0).
inline int32 round_int(f64 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  // std::lround without the library call: the truncation, moved one away
  // from zero when the part cut off (exact: |v| < 2^31) is a half or more.
  const int32 t = static_cast<int32>(v);
  const f64 cut = v - static_cast<f64>(t);
  return cut >= 0.5 ? t + 1 : cut <= -0.5 ? t - 1 : t;
}

// A decimated block of STOR slots s + 1 (input), s + 2 (output) and s + 6
// (calls since its last evaluation) on a call that does not evaluate it:
// the call is counted and a reset holds input x and output R. Returns the
// output.
inline f64 skip_evaluation(int32 s, f64 x, f64 R, int32 reset) {
  auto& S = g_nodes.STOR;
  S(s + 6) += 1.0;
  if (reset == 1) {
    S(s + 1) = x;
    S(s + 2) = R;
  }
  return S(s + 2);
}

}  // namespace korva
