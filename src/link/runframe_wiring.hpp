// Puts the design-environment link into the services table of the program
// start, the solver's main routine and the run loop.
#pragma once

namespace korva {

struct RunframeSeams;

void wire_link_into_runframe(RunframeSeams& s);

}  // namespace korva
