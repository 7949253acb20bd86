// Control block EgyShiftSched: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/egy_shift_sched.hpp"

namespace korva::mardo {

void EgyShiftSched_init(EgyShiftSchedState* st, std::uint8_t* trig) {}
void EgyShiftSched_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, const MardoSignalRecord* syncB, float pvSpntPrev, float batSpntPrev, float batDisLim, float batChrLim, std::int32_t frt, const MardoSpntBundle* bundle, const MardoSignalRecord* schedBat, std::int32_t ena, float* unitSpnt, std::int32_t* out14, const MardoConstData* cd, EgyShiftSchedState* st, std::uint8_t* trig) {}

}  // namespace korva::mardo
