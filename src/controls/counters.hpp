// Up/down counter and rate limiter.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up of a counter between lower and upper, holding at a limit (wrap 0)
// or wrapping to the other one (3 RTCI).
void COUNTER(int32 lower, int32 upper, int32 wrap);
// One step: input >= 1 counts up, < 0 down; a non-zero reset sets the count
// to the reset value within the limits. The read-data step starts from the
// reset value (1 STORI count, the set-up's 3 RTCI).
void COUNTER_STEP(int32 input, int32 reset, int32 reset_value, int32& output);
// Follows the input, rising by at most |rise| and falling by at most |fall|
// per second (1 STORF previous output).
void RATE_LIMIT(f64 rise, f64 fall, f64 input, f64& output);

}  // namespace korva
