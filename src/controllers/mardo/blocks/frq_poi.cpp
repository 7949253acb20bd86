// Control block FrqPoi: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/frq_poi.hpp"

namespace korva::mardo {

void FrqPoi_init(FrqPoiState* st) {}
float FrqPoi_step(const MardoParameters* P, float frq, const MardoSignalRecord* holdRec, const MardoConstData* cd, FrqPoiState* st) { return 0; }

}  // namespace korva::mardo
