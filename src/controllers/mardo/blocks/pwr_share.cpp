// Control block PwrShare: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/pwr_share.hpp"

namespace korva::mardo {

void PwrShare_step(float resUp, float resLo, const MardoSignalRecord* prioA, const MardoSignalRecord* prioB, std::uint16_t droopActive, std::uint16_t underFrq, const MardoSignals* S, MardoSignalRecord* out8, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11) {}

}  // namespace korva::mardo
