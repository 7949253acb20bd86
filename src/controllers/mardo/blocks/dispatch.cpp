// Control block Dispatch: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/dispatch.hpp"

namespace korva::mardo {

void Dispatch_init(DispatchState* st) {}
void Dispatch_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* rtCmd, std::uint8_t stbyActive, float batRtAvailPos, float batRtAvailNeg, float pvRtAvail, float* rtSpnt, DispatchState* st) {}

}  // namespace korva::mardo
