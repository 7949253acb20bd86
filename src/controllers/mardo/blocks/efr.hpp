// Control block Efr of the Mardo model.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// The number of points per curve and of curves that the Efr tables hold
// room for; the configuration reader and the block clamp the keys to them.
inline std::int32_t Efr_clampNoOfPoints(std::int32_t n) { return n < 3 ? 3 : (n > 10 ? 10 : n); }
inline std::int32_t Efr_clampNoOfCurves(std::int32_t n) { return n < 1 ? 1 : (n > 3 ? 3 : n); }

// State of the block in the model work area (zero-filled at initialisation).
struct EfrState {};

void Efr_init(EfrState* st);
void Efr_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState, float socPc, float frq, MardoSignalRecord* pwr, std::uint8_t* socMgmtInDb, std::uint8_t* restoreSoc, EfrState* st);

}  // namespace korva::mardo
