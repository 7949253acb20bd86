// The solver's main routine: set-up, banner, the runs of a multiple run, the
// closing report and the release of every array; and the run-start
// initialisation INITCOM.
#pragma once

#include <string>

#include "platform/clock.hpp"
#include "storage/rt_array.hpp"

namespace korva {

void SOLVER_MAIN(bool Verbose, bool Connected, int32 client_id);

// Run-start initialisation: output unit, push-button queue, run copies of
// DELT and the run flags, PRINT at least DELT, the run's length with the
// duration check, and the per-subsystem counters.
void INITCOM();

// Accessors for the link library.
int32 GET_RUNINDEX();
int32 GET_NUMRUNS();
int32 GET_RUNINSTANCE();
std::string GET_OUTNAME();
void SET_OUTTYPE(int32& mode);

// Elapsed time from start to stop as hours, minutes, seconds, milliseconds.
// The dates take part, so a run of a day or more shows its full hours.
void elapsed_hmsm(const platform::LocalDateTime& start, const platform::LocalDateTime& stop, int32& h, int32& m, int32& s, int32& ms);

}  // namespace korva
