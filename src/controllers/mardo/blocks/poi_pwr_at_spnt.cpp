// Control block PoiPwrAtSpnt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/poi_pwr_at_spnt.hpp"

namespace korva::mardo {

void PoiPwrAtSpnt_init(PoiPwrAtSpntState* st) {}
void PoiPwrAtSpnt_step(std::uint16_t recovRamp, std::uint16_t droopActive, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* plantState, const MardoSignalRecord* droopSpntA, const MardoSignalRecord* droopSpntB, const MardoSignalRecord* holdRec, const MardoSignalRecord* frt, MardoSignalRecord* spntUp, MardoSignalRecord* spntLo, const MardoConstData* cd, PoiPwrAtSpntState* st) {}

}  // namespace korva::mardo
