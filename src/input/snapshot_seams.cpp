// Default forms of the services the snapshot needs from subsystems that are
// not built yet.
#include "input/snapshot_seams.hpp"

#include <algorithm>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/seams.hpp"
#include "network/net_arrays.hpp"
#include "network/mna_tables.hpp"
#include "network/net_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::snapseam {

// Gives the snapshot code access to counts held in the globals g_map, g_netctl and g_mnactl;
// nothing is cached here, so a set value shows in the global at once.
int32 num_subsystems() { return g_map.NumSubsystems; }
void set_num_subsystems(int32 n) { g_map.NumSubsystems = n; }

int32 num_transformers() { return g_map.NumTransformers; }
void set_num_transformers(int32 n) { g_map.NumTransformers = n; }

int32 harm_count() { return g_netctl.HarmCount; }
void set_harm_count(int32 n) { g_netctl.HarmCount = n; }

int32& ideal_row_count() { return g_mnactl.NMANA; }

// The leading :: with the namespace picks the network routine; the bare name would call this
// function again without end.
void MNA_ALLOC_SNP() { ::korva::MNA_ALLOC_SNP(); }

}  // namespace korva::snapseam
