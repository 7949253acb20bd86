// Control block GenRpp: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/gen_rpp.hpp"

namespace korva::mardo {

void GenRpp_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, const MardoConstData* cd, GenRppState* st) {}

}  // namespace korva::mardo
