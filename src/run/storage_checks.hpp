// Storage checks: the used dimensions and storage overflow (CHKSTOR, in the
// first step of a run) and the storage-pointer checks (every step), which
// compare each pointer group with the values recorded at the check's first
// call in the process and end the run when a pointer has moved.
#pragma once

namespace korva {

void CHKSTOR();
void CHKNEXC();
void CHKNRTC();
void CHKTXFRS();

// Returns the three pointer checks to "not recorded". The program never does
// this (a record lives for the whole process); tests that run several cases
// in one process do.
void forget_pointer_records();

}  // namespace korva
