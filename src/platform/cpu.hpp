// What the processor the run is on offers beyond the baseline x86-64 set.
#pragma once

namespace korva {

// Whether this processor has AVX2: the per-step loops and the passes over
// large blocks that have a form in 32-byte words then take it (same
// operations per element, so the same results as the scalar form).
inline const bool kAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
// Whether it has fused multiply-add: the sparse backward pass then forms its
// pivots' quotients from their reciprocals (the same results as the division).
inline const bool kFma = (__builtin_cpu_init(), __builtin_cpu_supports("fma"));

}  // namespace korva
