// Control block SpntRampRate: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/spnt_ramp_rate.hpp"

namespace korva::mardo {

void SpntRampRate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* holdRec, const MardoSignalRecord* in3, const MardoSignalRecord* in4, const MardoSignalRecord* in5, const MardoSignalRecord* in6, const MardoSignals* S, std::uint16_t droopActive, const MardoParameters* P, MardoSignalRecord* out10, MardoSignalRecord* out11, MardoSignalRecord* out12, MardoSignalRecord* out13, SpntRampRateState* st) {}

}  // namespace korva::mardo
