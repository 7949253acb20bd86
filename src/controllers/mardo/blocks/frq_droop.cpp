// Control block FrqDroop: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/frq_droop.hpp"

namespace korva::mardo {

void FrqDroop_init(FrqDroopState* st) {}
void FrqDroop_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* frt, const MardoParameters* P, const MardoSignals* S, float resUp, float resLo, float aprPwrMpp, std::uint8_t aprResActive, float frq, const MardoSignalRecord* aprPwrAtSpnt, const MardoSignalRecord* poiLimRecB, float poiPwrAtLim, std::uint16_t* active, std::uint16_t* underFrq, std::uint16_t* recovRamp, MardoSignalRecord* spntA, MardoSignalRecord* spntB, std::uint8_t* curveOk, const MardoConstData* cd, FrqDroopState* st) {}
void FrqDroop_update(const MardoSignals* S, const MardoSignalRecord* batSched, FrqDroopState* st) {}

}  // namespace korva::mardo
