// Control block GridPeakShave: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/grid_peak_shave.hpp"

namespace korva::mardo {

void GridPeakShave_step(std::int32_t enaA, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* peakSpnt, GridPeakShaveState* st) {}

}  // namespace korva::mardo
