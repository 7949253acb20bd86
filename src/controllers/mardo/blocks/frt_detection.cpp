// Control block FrtDetection: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/frt_detection.hpp"

namespace korva::mardo {

void FrtDetection_init(FrtDetectionState* st) {}
void FrtDetection_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoParameters* P, std::int32_t ena, const MardoSignals* S, MardoSignalRecord* frt, const MardoConstData* cd, FrtDetectionState* st) {}

}  // namespace korva::mardo
