// Control block Apr: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/apr.hpp"

namespace korva::mardo {

void Apr_init(AprState* st) {}
void Apr_step(std::int32_t ena, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* holdRec, const MardoSignalRecord* poiLimUp, float* aprPwrMpp, std::uint8_t* aprResActive, MardoSignalRecord* aprPwrAtSpnt, const MardoConstData* cd, AprState* st) {}

}  // namespace korva::mardo
