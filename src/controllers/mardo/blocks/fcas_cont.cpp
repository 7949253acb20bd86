// Control block FCASCont: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/fcas_cont.hpp"

namespace korva::mardo {

void FCASCont_init(FCASContState* st) {}
void FCASCont_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, MardoSignalRecord* fcasPwrAt, FCASContState* st) {}

}  // namespace korva::mardo
