// Control block StateGate: 1 in the first step, after a start-phase step, in
// plant state 0, in the black-start sub-states 11 and 12 and during a fault
// ride-through.
#include "controllers/mardo/blocks/state_gate.hpp"

#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void StateGate_init(StateGateState* st) { st->StateGateFlag = 1; }

std::int32_t StateGate_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState,
                            const MardoSignalRecord* frt, const MardoSignalRecord* startPhase, StateGateState* st) {
  const std::int32_t sub = plantSubState->i();
  const std::int32_t hold = (st->StateGateFlag != 0 || plantState->i() == kPlantNoFormer || sub == kSubBlackStrBuild ||
                             sub == kSubBlackStrRamp || frt->i() != 0)
                                ? 1
                                : 0;
  st->StateGateFlag = static_cast<std::int16_t>(startPhase->i()) == kStartPhase ? 1 : 0;
  return hold;
}

}  // namespace korva::mardo
