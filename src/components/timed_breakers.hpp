// Logic blocks producing open/close commands of breakers and faults: timed
// breaker and fault logic, operation sequencers, the statistical breaker,
// and a discontinued interpolated switch. Outputs are 1 or 0.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Timed breaker (one STOR slot); mode 1 periodic, any other value once.
void TBREAK(f64 T1, f64 T2, int32 mode, int32& out);
// Timed fault: 1 minus the TBREAK output (no slot when T1 = T2).
void TFAULT(f64 T1, f64 T2, int32 mode, int32& out);
// Sequencers (STORI + 2 / + 4, STORF + 2 / + 4).
void SEQUENCER_1(int32 cmd, f64 Ta, f64 Tb, f64 x, int32& out1, int32& out2);
void SEQUENCER_3(int32 cmd, f64 T1, f64 T2, f64 T3, f64 T4, f64 T5, f64 T6, f64 xa, f64 xb, f64 xc, int32& out1,
                 int32& out2, int32& out3, int32& out4, int32& out5, int32& out6);
void SEQUENCER_1M(int32 cmd, int32 mode, f64 Ta, f64 Tb, f64 Tc, f64 x, int32& out1, int32& out2);
void SEQUENCER_3M(int32 cmd, int32 mode, f64 T1, f64 T2, f64 T3, f64 T4, f64 T5, f64 T6, f64 Tc, f64 xa, f64 xb,
                  f64 xc, int32& out1, int32& out2, int32& out3, int32& out4, int32& out5, int32& out6);
// Statistical breaker: time-zero check (RTCF + 3) and step (STORI + 6,
// STORF + 3, RTCF + 3).
void STATBRK(f64 Tmin, f64 Tmax, f64 Nsd);
void STATBRK_STEP(int32 seed, int32 cmd, int32& outA, int32& outB, int32& outC);
void RTCF_STORE2(f64 a, f64 b);
[[noreturn]] void SWINT5(int32 a, int32 b, int32 c, f64 d, f64 e, int32 f, f64 g);

}  // namespace korva
