// Control block Rpm of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct RpmState {
  float HeldBatP;
  float HeldPvP;
  float HeldLoadP;
  float HeldLoadQ;
  float PrevCosPhiBat;
  float PrevCosPhiPv;
  float PrevPwrRtPv;
  float PrevPwrRtBat;
};

void Rpm_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, std::uint8_t* genWarning, MardoSignalRecord* outA, MardoSignalRecord* outB, const MardoConstData* cd, RpmState* st);

}  // namespace korva::mardo
