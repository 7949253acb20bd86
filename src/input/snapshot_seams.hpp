// Services and state of other subsystems that the snapshot writer and reader
// use and that are not built (or not settled) yet. Each default does the
// least sensible thing; the owners replace them.
#pragma once

#include "storage/rt_array.hpp"

namespace korva::snapseam {

// Counts of the case that several blocks keep today (case input, network
// solution). The snapshot reads them from here and sets all copies.
int32 num_subsystems();
void set_num_subsystems(int32 n);
int32 num_transformers();
void set_num_transformers(int32 n);
int32 harm_count();
void set_harm_count(int32 n);

// Rows in use of the ideal-branch table (IdealRowCount).
int32& ideal_row_count();

// Ideal-branch set-up after a snapshot (network solution): in the first run
// the order of the per-subsystem triangular matrices and the elimination
// lists are set and allocated.
void MNA_ALLOC_SNP();

}  // namespace korva::snapseam
