// Control block PvRrc: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pv_rrc.hpp"

namespace korva::mardo {

void PvRrc_init(PvRrcState* st) {}
void PvRrc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, float resUp, float resLo, const MardoSignalRecord* rampRec, std::uint16_t droopActive, const MardoSignalRecord* shiftLim, float schedPrev, const MardoSignalRecord* plantState, MardoSignalRecord* out11, PvRrcState* st) {}

}  // namespace korva::mardo
