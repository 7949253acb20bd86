// Control block DS3: its computations are not built yet; the model step
// already calls it with its full argument list and its outputs stay as the
// caller left them.
#include "controllers/mardo/blocks/ds3.hpp"

namespace korva::mardo {

void DS3_init(DS3State* st) {}
void DS3_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float frq, const MardoSignalRecord* rampRec, const MardoSignalRecord* syncAPrev, const MardoSignalRecord* syncBPrev, float pv16Prev, float pv17Prev, float batDisLimPrev, float batChrLimPrev, std::uint16_t droopActive, MardoSignalRecord* ds3Pwr, MardoSignalRecord* out15, DS3State* st) {}

}  // namespace korva::mardo
