// Control block GenMinLoad: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/gen_min_load.hpp"

namespace korva::mardo {

void GenMinLoad_init(GenMinLoadState* st) {}
void GenMinLoad_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, std::uint8_t* genRefUnderLoad, MardoSignalRecord* genMinLoadRec, GenMinLoadState* st) {}

}  // namespace korva::mardo
