// Breakers, switches, three-phase faults and spark gaps.
//
// Each model opens and closes one switched network branch per call from a
// control input. A breaker closes at once and opens only when its current
// has come within a small margin of zero: it arms a switching that the
// network solution finds inside the step, or opens the branch itself when
// the current has already passed. A spark gap closes when its voltage
// exceeds the breakdown voltage and opens at its current's zero crossing.
// The models change conductances only through the switched-branch interface.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// Time-zero check of a breaker; stores abs(X), the current margin, as the
// next run-time configuration real. Ends the run when Roff <= Ron.
void BREAKER1(f64 Ron, f64 Roff, f64 X);
// Breaker step; the current margin is the next run-time configuration real.
// state 1 commands closed, 0 open; immediate non-zero opens at once.
void BREAKER(int32 ss, int32 br, f64 Ron, f64 Roff, int32 immediate, int32 state);
// The same with the margin abs(X) given directly.
void BREAKER_ENT(int32 ss, int32 br, f64 Ron, f64 Roff, f64 X, int32 immediate, int32 state);
// The same with margin 0, no snapshot-start refresh and a report when it
// opens an armed branch itself while interpolation is on.
void BREAKER_SAFE(int32 ss, int32 br, f64 Ron, f64 Roff, int32 immediate, int32 state);
// Three-phase fault: phase-to-phase branches bab, bbc, bac and
// phase-to-ground branches ba, bb, bc driven by the fault type (1..11).
void FAULT_3PH(int32 ss, int32 bab, int32 bbc, int32 bac, int32 ba, int32 bb, int32 bc, int32 immediate, int32 state,
               int32 type, f64 RonMax);
// Spark gap step.
void SPARKGAP(int32 ss, int32 br, f64 Ron, f64 Roff, f64 Vbreak);
// Time-zero check of a pre-insertion resistance: Ron < Rpre < Roff.
void PREINS_CHECK(f64 Ron, f64 Roff, f64 Rpre, std::string_view name);

}  // namespace korva
