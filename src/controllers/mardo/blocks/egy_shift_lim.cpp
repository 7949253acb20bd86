// Control block EgyShiftLim: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/egy_shift_lim.hpp"

namespace korva::mardo {

void EgyShiftLim_init(EgyShiftLimState* st) {}
void EgyShiftLim_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* shift8, const MardoSignalRecord* shift10, const MardoSignalRecord* shift11, const MardoSignalRecord* soc9, const std::int32_t* soc11, const std::int32_t* soc12, const MardoSignalRecord* plantState, MardoSignalRecord* out10, EgyShiftLimState* st) {}

}  // namespace korva::mardo
