// Random numbers on a caller-held seed: the minimal standard generator
// (multiplier 16807, modulus 2^31 - 1, by Schrage's method in 32-bit
// arithmetic), a seed from the clock, a bounded normal deviate and a random
// value drawn in a range. The same seed gives the same sequence everywhere.
#pragma once

#include "platform/clock.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// One generator step: the seed advances; the result is seed / (2^31 - 1).
f64 RAND_UNIF(int32& seed);
// A seed from the local date and time and the run instance.
void CLOCK_SEED(int32& seed);
// The seed CLOCK_SEED gives for the given date-and-time values and instance.
int32 clock_seed_from(const platform::LocalDateTime& t, int32 run_instance);
// A standard normal deviate limited to +-s and divided by s (s: spread
// limited to 1..10), in [-1, 1].
f64 RAND_NORM(int32& seed, f64 spread);
// A value between low and high: kind 0 uniform, kind 1 bounded normal; any
// other kind leaves the result alone. A seed of 0 is replaced by a clock seed.
void RANDOM_VALUE(int32& seed, int32 kind, f64 low, f64 high, f64 spread, f64& result);
// As RANDOM_VALUE with a seed of its own, taken from the clock at its first call.
void RANDOM_VALUE_AUTO(int32 kind, f64 low, f64 high, f64 spread, f64& result);

}  // namespace korva
