// Control block PvPwrAtSpnt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pv_pwr_at_spnt.hpp"

namespace korva::mardo {

void PvPwrAtSpnt_init(PvPwrAtSpntState* st) {}
void PvPwrAtSpnt_step(float big, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* syncA, const MardoSignalRecord* syncB, const MardoSignalRecord* shareB, const MardoSignalRecord* shareA, const MardoSignalRecord* frt, float resUp, float resLo, const MardoSpntBundle* bundle, MardoSignalRecord* out12, MardoSignalRecord* out13, MardoSignalRecord* pvSched, MardoSignalRecord* batSched, float* out16, float* out17, std::uint8_t* byte18, std::uint8_t* byte19, float* batDisLim, float* batChrLim, float* out22, const MardoConstData* cd, PvPwrAtSpntState* st) {}

}  // namespace korva::mardo
