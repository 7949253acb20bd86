// Ideal-branch tables: the rows of the extended (modified nodal) equations
// built from the MANA: records, the per-subsystem counts and orders, and the
// allocation of the working matrices and elimination lists they size.
#pragma once

#include "network/net_arrays.hpp"

namespace korva {

struct MnaControl {
  // Records (and table rows) in use: the required size of dimension 72.
  int32 NMANA = 0;
};
inline MnaControl g_mnactl;

// Set-up after the map file has been read (every run): in the first run the
// tables are built and the working matrices and lists allocated; in later
// runs of a multiple run the tables are built again into the arrays of the
// first run.
void MNA_ALLOC();
// Set-up after a snapshot has been read (acts in the first run only).
void MNA_ALLOC_SNP();
// Recomputes MnaOrder, MnaDim and SparsityLength and allocates the working
// matrices (library entry point).
void MNA_RESIZE();

// Row setters (library entry points).
void MNA_SET_SRC(f64 value, f64 resistance, int32 branch, int32 flag, int32 row);
void MNA_SET_VCCS(f64 gain, int32 record);
void MNA_SET_CCCS(f64 gain, int32 record);
void MNA_SET_XFMR(f64 ratio, f64 impedance, int32 record);
void MNA_SET_SWBR(f64 value, f64 parameter, int32 branch, int32 aux, int32 row);
// Solved current of a record's row.
void MNA_REC_CURR(int32 record, f64& current);

// Search for zero-resistance ideal branches that close a loop among
// themselves. status(1..count) is written (1 tree branch, -1 closes a loop);
// nodes holds the from-nodes at 1..count and the to-nodes at NMANA + 1 ..
// NMANA + count. Each loop-closing branch is reported; nothing else changes.
void MNA_PARALL(RtArray<int32>& status, int32 ss, const RtArray<int32>& nodes, int32 count);

}  // namespace korva
