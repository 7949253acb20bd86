// Snapshot files: the complete state of a run at the end of one time step,
// written by WRITESNP and read back by READSNP so that a later run can go on
// from that step.
//
// Entry points for the run frame:
//   WRITESNP()    the run loop, when the snapshot time falls within half a
//                 step of TIME in the last run; the link's snapshot-now
//                 message (with g_setup.ManualSnapshot set around the call)
//   READSNP()     the solver's main routine, for every run whose start mode
//                 is not "DATA", in place of READDATA
//   SNAPFILE(0)   the solver's main routine after the last run (listing)
//
// A snapshot is written to "<name>.tmp" and renamed to its name only when it
// is complete, so a write that fails never leaves a partial file under the
// snapshot's name.
#pragma once

#include <string>

#include "storage/rt_array.hpp"

namespace korva {

// Mode 1: open the input snapshot (name from file-name slot 0) for reading.
// Mode 3: build the next output snapshot's name (counting it) into
// DataFileName. Mode 0: list the snapshots taken in this run.
void SNAPFILE(int32 mode);
void WRITESNP();
void WRITELINE(int32 unit);
void READSNP();

// Sections, in file order.
void WRITESTORS();
void WRITEMAP();
void READSTORS();
void READMAP();
void UPDATE_MAP();
// The snapshot's network (its node maps and, once its network state is
// read, its branch counts) against the map file it names; the control values
// that differ are named in a warning.
void CHECK_SNAPSHOT_MAP();

namespace snap {
class SnapWriter;
class SnapReader;
// Network state of every subsystem and the transformers.
void write_network(SnapWriter& w);
void read_network(SnapReader& r);
// Lines, cables, XPL links, co-simulation values and the harmonic tables.
void write_lines(SnapWriter& w);
void read_lines(SnapReader& r);
void write_harmonics(SnapWriter& w);
void read_harmonics(SnapReader& r);

// The name a snapshot of the given mode takes (steps of SNAPFILE without
// opening anything). Mode 3 raises the counter of the snapshot's kind and
// may print the recycling notice.
std::string snapshot_name(int32 mode);
}  // namespace snap

}  // namespace korva
