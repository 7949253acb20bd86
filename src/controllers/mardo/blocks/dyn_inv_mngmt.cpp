// Control block DynInvMngmt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/dyn_inv_mngmt.hpp"

namespace korva::mardo {

void DynInvMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* dynInvRec, DynInvMngmtState* st) {}

}  // namespace korva::mardo
