// Control block EgyShift: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/egy_shift.hpp"

namespace korva::mardo {

void EgyShift_init(EgyShiftState* st) {}
void EgyShift_step(std::int32_t ena, std::int32_t enaSoc, const MardoSignals* S, const MardoSignalRecord* syncA, const MardoParameters* P, float resUp, float resLo, MardoSignalRecord* out8, MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11, EgyShiftState* st) {}

}  // namespace korva::mardo
