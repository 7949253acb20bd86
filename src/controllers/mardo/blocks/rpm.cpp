// Control block Rpm: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/rpm.hpp"

namespace korva::mardo {

void Rpm_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, std::uint8_t* genWarning, MardoSignalRecord* outA, MardoSignalRecord* outB, const MardoConstData* cd, RpmState* st) {}

}  // namespace korva::mardo
