// Default forms of the services the case-input readers call. Services whose
// owners have not landed do the least sensible thing here.
#include "input/seams.hpp"

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "input/snapshot_seams.hpp"
#include "network/mna_tables.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::seam {

namespace {

using textio::FreeLine;

}  // namespace

// Without the line reader a line section is passed over up to its next key.
void SCTLINE() { GOTONEXTKEY(); }
void TLINE_RESET() {}
void DSLINT(int32&, int32&, int32&, int32&) {
  FreeLine().text("READDATA: line and cable sections are not supported by this build; section skipped").write();
  GOTONEXTKEY();
}
void reset_page_line_counters() {}
bool xpl_settings_received() { return false; }

void DSMINT(int32&) {
  FreeLine().text("READDATA: transformer sections are not supported by this build; section skipped").write();
  GOTONEXTKEY();
}

// After the map file: the network solution builds the ideal-branch tables
// and (first run) allocates the triangular matrices and elimination lists.
void MNA_ALLOC() { ::korva::MNA_ALLOC(); }

// The voltage across a branch from the node voltages (ground counts as 0).
f64 BR_VOLTAGE(int32 ss, int32 br) {
  const int32 f = g_branch.IEF(br, ss), t = g_branch.IET(br, ss);
  const f64 vf = f > 0 ? g_nodes.NodeVoltage(f, ss) : 0.0;
  const f64 vt = t > 0 ? g_nodes.NodeVoltage(t, ss) : 0.0;
  return vf - vt;
}

void outfile_define(const std::string&, int32) {}
void send_code18() {}

// The snapshot files' own naming and opening (kept for the run frame).
void SNAPFILE(int32 mode) { korva::SNAPFILE(mode); }

}  // namespace korva::seam

