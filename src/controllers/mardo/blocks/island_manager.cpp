// Control block IslandManager: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/island_manager.hpp"

namespace korva::mardo {

void IslandManager_init(IslandManagerState* st) {}
void IslandManager_step(std::int32_t enaA, std::int32_t enaB, const MardoSignals* S, const MardoSignalRecord* resPwrPrev, const std::int32_t* egyMode, const MardoSignalRecord* egy5, const MardoSignalRecord* egy6, const MardoParameters* P, MardoSignalRecord* plantState, MardoSignalRecord* plantSubState, MardoSignalRecord* out11, std::uint8_t* syncCondGood, const MardoConstData* cd, IslandManagerState* st) {}

}  // namespace korva::mardo
