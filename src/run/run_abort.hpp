// The run's abort point.
//
// The start routine arms it right before the solver's main routine; ending a
// run through it abandons every active solver routine and resumes the start
// routine with the given status (2000, or 2000 + N for data-error catalogue
// message N). It is a C++ exception that unwinds to the start routine; no
// solver code runs in destructors during that unwinding.
#pragma once

namespace korva {

struct RunAbort {
  int status;
};

// Ends the run through the abort point. Never returns.
[[noreturn]] inline void end_run_through_abort_point(int status) { throw RunAbort{status}; }

}  // namespace korva
