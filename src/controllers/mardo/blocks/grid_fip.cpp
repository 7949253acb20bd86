// Control block GridFip: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/grid_fip.hpp"

namespace korva::mardo {

void GridFip_init(GridFipState* st) {}
void GridFip_step(std::int32_t ena, std::int32_t enaB, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* fipSpnt, GridFipState* st) {}

}  // namespace korva::mardo
