// Control block ResPwrMngmt of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct ResPwrMngmtState {};

void ResPwrMngmt_init(ResPwrMngmtState* st);
void ResPwrMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genSpnt, MardoSignalRecord* resPwrSpnt, MardoSignalRecord* out8, MardoSignalRecord* out9, std::uint8_t* flag10, std::uint8_t* flag11, MardoSignalRecord* out12, ResPwrMngmtState* st);

}  // namespace korva::mardo
