// Control block PwrAtSpntRamp: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pwr_at_spnt_ramp.hpp"

namespace korva::mardo {

void PwrAtSpntRamp_init(PwrAtSpntRampState* st) {}
float PwrAtSpntRamp_step(const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S, std::uint16_t recovRamp, std::uint16_t droopActive, float batDisLimPrev, float batChrLimPrev, const MardoSignalRecord* holdRec, const MardoConstData* cd, PwrAtSpntRampState* st) { return 0; }

}  // namespace korva::mardo
