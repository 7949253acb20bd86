// Control block InvStby: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/inv_stby.hpp"

namespace korva::mardo {

void InvStby_init(InvStbyState* st) {}
void InvStby_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, float batSpnt, float rtSpnt, float batSpntPrev, std::uint8_t* out7, std::uint8_t* stbyActive, InvStbyState* st) {}
void InvStby_update(std::uint8_t rtCtrlFlag, std::uint8_t vtgCtrlFlag, InvStbyState* st) {}

}  // namespace korva::mardo
