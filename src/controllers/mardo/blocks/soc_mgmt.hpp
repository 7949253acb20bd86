// Control block SocMgmt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SocMgmtState {};

void SocMgmt_init(SocMgmtState* st);
void SocMgmt_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, std::uint8_t restoreSoc, std::uint8_t socMgmtReq, MardoSignalRecord* out7, SocMgmtState* st);

}  // namespace korva::mardo
