// Control block Prl: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/prl.hpp"

namespace korva::mardo {

void Prl_init(PrlState* st) {}
void Prl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, float socPc, std::uint16_t droopActive, const MardoSignalRecord* holdRec, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, const MardoConstData* cd, PrlState* st) {}

}  // namespace korva::mardo
