// Control block FrqPoiComp: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/frq_poi_comp.hpp"

namespace korva::mardo {

float FrqPoiComp_step(const MardoSignals* S, const MardoParameters* P, FrqPoiCompState* st) { return 0; }

}  // namespace korva::mardo
