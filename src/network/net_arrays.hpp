// Network arrays as the network solution reaches them.
//
// The run-time arrays of the network (node, branch, switch and per-subsystem
// arrays, the per-subsystem matrices and the fill-in index lists) belong to
// the storage subsystem; the solution code names them through their blocks
// (g_nodes, g_branch, g_solve, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

#include "input/map_state.hpp"
#include "storage/storage.hpp"

namespace korva {

// Scalars of the network data model that no other block holds. The numbers
// of subsystems and transformers are those of the case input (g_map), which
// the network reads through the references below.
struct NetworkScalars {
  // STORI index of the component record being served.
  int32 CurCompRec = 1;
  // Rows of the harmonic solution table in use.
  int32 HarmCount = 0;
  // Highest branch number whose changed mark (BrChanged) may be set: marks
  // are set only by the step's switched-branch scan, which raises this, so
  // that a step without switchings clears nothing.
  int32 BrChangedTop = 0;
  // The step's last branch loop may take over the end-of-step copies of the
  // non-ideal branches (CCBR, GEQ and EBR into their previous-step arrays):
  // StepEndAsked names the subsystem whose next INCALCVI ends its step and
  // is followed by the copies at once; StepEndMade the subsystem whose
  // INCALCVI made them (0: none), StepEndIdeal the ideal branches it left.
  int32 StepEndAsked = 0;
  int32 StepEndMade = 0;
  int32 StepEndIdeal = 0;
};

inline NetworkScalars g_netctl;

// One-based pointer to subsystem ss's column of a (branch or node, subsystem)
// array: column1(A, ss)[i] is A(i, ss). For the per-step loops, which would
// otherwise recompute every (i, ss) offset from the array header.
//
// The pointer is formed here once and handed on as an opaque value: a loop
// over many such columns runs short of registers, and the optimiser would
// otherwise keep every array's base and column offset apart and reload and
// add both at each access.
template <typename T>
inline T* column1(RtArray<T>& a, int32 ss) {
  T* p = a.data() + static_cast<std::size_t>(ss - 1) * static_cast<std::size_t>(a.extent(1)) - 1;
  asm("" : "+r"(p));
  return p;
}

// Bit k of the result is the truth of a[first + k] or b[first + k], for
// k < count <= 32: the branches of a block of up to 32 that a branch loop
// must visit, taken in ascending order from the set bits. Four logicals at a
// time in SSE2 words (bit 0 moved to the sign bit).
inline std::uint32_t truth_bits(const logical* a, const logical* b, int32 first, int32 count) {
  std::uint32_t m = 0;
  int32 k = 0;
  for (; k + 3 < count; k += 4) {
    const __m128i x = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + first + k)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + first + k)));
    m |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(x, 31)))) << k;
  }
  for (; k < count; ++k) m |= static_cast<std::uint32_t>((a[first + k] | b[first + k]) & 1) << k;
  return m;
}

// Whether this processor has AVX2: the per-step loops that have a form in
// words of four then take it (same operations per element, so the same
// results as the scalar form).
inline const bool kAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

}  // namespace korva
