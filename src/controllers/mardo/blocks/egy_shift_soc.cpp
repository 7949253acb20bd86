// Control block EgyShiftSoc: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/egy_shift_soc.hpp"

namespace korva::mardo {

void EgyShiftSoc_init(EgyShiftSocState* st) {}
void EgyShiftSoc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* out4, MardoSignalRecord* out5, EgyShiftSocState* st) {}

}  // namespace korva::mardo
