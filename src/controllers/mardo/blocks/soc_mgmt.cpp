// Control block SocMgmt: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/soc_mgmt.hpp"

namespace korva::mardo {

void SocMgmt_init(SocMgmtState* st) {}
void SocMgmt_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, std::uint8_t restoreSoc, std::uint8_t socMgmtReq, MardoSignalRecord* out7, SocMgmtState* st) {}

}  // namespace korva::mardo
