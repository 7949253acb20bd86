// Power-electronic switch: a switched branch with an OFF line (Roff) and an
// ON line (Ron in series with Eon) that cross at (Vf, IH = Vf/Roff).
//
// The model runs once per step before the network solution. It decides
// whether the device conducts and arms the branch's switching test so that
// the switching-instant search of the network solution turns it on at the
// firing instant or when its forward voltage exceeds Vf, and off when its
// current falls below IH. It also handles forward and reverse breakdown,
// failed recovery after turn-off and the safety turn-off of a switch found
// conducting below its holding current.
//
// Record (PeswRecord) at r = NSTORI of the first call, THISBR(br, ss) = r:
//   STORI r: type + 10, r+1: l (STORL), r+2: f (STORF), r+4: ss, r+5: br,
//         r+6: effective gate, r+7: n (STOR block S(1..25) = STOR(n+1..n+25))
//   STORL l: has conducted, l+1: forward breakdown is not destructive
//   STORF f: TIME at creation, f+1: IH, f+2: Vf, f+3: abs(Vbf), f+4: tq (us),
//         f+5: delay, f+6: -abs(Vbr)
// Footprint per call: NSTORI + 8, NSTORL + 2, NSTORF + 7, NEXC + 25; the
// run-time configured form also NRTCL + 1, NRTCI + 1, NRTCF + 6.
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva {

// Device kinds.
inline constexpr int32 kPeswDiode = 0;
inline constexpr int32 kPeswThyristor = 1;
// Record codes are type + 10 (10 to 19).
inline constexpr int32 kPeswCodeBase = 10;

// Slots of the STOR block (S(k) = STOR(n + k)).
namespace pesw_slot {
inline constexpr int32 SafeOffCount = 1, OnCmdTime = 4, HoldCur = 6, FwdVolt = 7, TurnOnTime = 10,
                       TurnOffTime = 11, State = 14, OffCmdTime = 15, GateSeen = 20, FwdRiseTime = 21,
                       LastVolt = 22, OffToFwd = 23, Broken = 24, FwdToOn = 25;
}

// All data as arguments. gate: 1 on, -1 off, 0 none, 2 block. delay: when
// 0 < delay <= DELT the gate changed delay seconds before TIME. type is
// kept as given (see peswitch.cpp on blocking).
void PESWITCH(int32 ss, int32 br, f64 Ron, f64 Roff, int32 gate, f64 delay, int32& type, int32 flag, f64 Vbf,
              f64 Vbr, f64 Vf, f64 tq);
// One breakdown voltage for both directions; forward breakdown destructive.
void PESWITCH_SYM(int32 ss, int32 br, f64 Ron, f64 Roff, int32 gate, f64 delay, int32& type, f64 Vb, f64 Vf,
                  f64 tq);
// Data from the PESW_RTC record at the present configuration pointers.
void PESWITCH_RT(int32 ss, int32 br, int32 gate, f64 delay);
// The four-argument call of the case code is the run-time configured form.
inline void PESWITCH(int32 ss, int32 br, int32 gate, f64 delay) { PESWITCH_RT(ss, br, gate, delay); }
// Configuration record of one switch (begin code, in PESWITCH_RT order).
void PESW_RTC(int32 type, int32 flag, f64 Ron, f64 Roff, f64 Vbf, f64 Vbr, f64 Vf, f64 tq);
// Device word of a type, 12 characters blank-padded ("Diode:", "Thyristor", ...).
std::string PESW_TYPE(int32 type);
// Discontinued thyristor model: reports and ends the run.
[[noreturn]] void THYR25(int32 a, int32 b, int32 c, f64 d, f64 e, int32 f, f64 g, f64 h, f64 i, f64 j, f64 k,
                         f64 l);

}  // namespace korva
