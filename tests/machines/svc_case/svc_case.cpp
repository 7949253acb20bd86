// The compensator test case: module code that sets up one detailed static
// VAR compensator (SVC) at nodes 1-3 of subsystem 1 in its begin chain and
// steps it (SVC_STEP) in its dynamics code, fed by a stiff 60 Hz source on
// branches 1-3.
//
// Branches of subsystem 1 (map file): 1-3 the sources, 4-6 the terminal
// branches (ground to node, deferred), 7-9 the damping branches (switched).
//
// The case storage STOF (given by the map file, read in every step) selects
// what it does:
//   STOF(1) peak phase EMF of the source, kV
//   STOF(2) time of the stage request, s; STOF(3) the request (+1, -1)
//   STOF(4) initial number of stages in service
//   STOF(5) deblocking flag
// The compensator: 100 MVA, 230 kV / 20 kV, 100 MVAr of reactors and of
// capacitors in 4 stages; firing mode 1 with the pulse slots left at 0, so
// that only the capacitor stages carry current.
//
// Output channels: 1 reactive power drawn (MVAr), 2 the direction of the
// stage change in progress, 3 the ordered number of stages, 4 the stages in
// service of branch 1, 5-7 the currents drawn at the terminals (kA), 8 the
// voltage of node 1 (kV).
#include <cmath>

#include "components/voltage_sources.hpp"
#include "machines/svc.hpp"
#include "run/run_state.hpp"
#include "run/start.hpp"
#include "run/station.hpp"
#include "storage/dimensions.hpp"
#include "storage/storage.hpp"

namespace {

using namespace korva;

constexpr int32 kStofSlots = 5;

// The caller's variables of the compensator (arguments that persist).
int32 g_request = 0, g_direction = 0, g_ordered = 0;
bool g_requested = false;
int32 g_svc_base = 0;  // STOR base of the compensator's slots

void advance_footprint() {
  g_ptrs.NNODE += g_dims.NDUSED[21];
  g_ptrs.NSUBS += g_dims.NDUSED[7];
  g_ptrs.NTXFR += g_dims.NDUSED[22];
}

f64 stof(int32 k) { return g_case.STOF(g_ptrs.NSTOF + k); }

void case_begin() {
  int32 ss = 1, ba = 4, bb = 5, bc = 6, da = 7, db = 8, dc = 9;
  f64 S = 100.0, V1 = 230.0, V2 = 20.0, Im1 = 0.5, Im2 = 0.5, Im3 = 0.5, f = 60.0;
  f64 X12 = 0.03, X13 = 0.03, X23 = 0.06, QL = 100.0, QC = 100.0, Q0 = 5.0;
  f64 Rs = 5000.0, Cs = 0.1, Ron = 0.001, Roff = 1.0e6, Rd = 500.0;
  int32 NCAP = 4, NC0 = static_cast<int32>(stof(4));
  f64 Kp = 50.0, Ki = 500.0;
  int32 NSUB = 4, NPASS = 4;
  f64 Xac = 0.3, knee = 1.2, G0 = 1.0e-4, tau = 0.02, k = 1.0;
  SVC(ss, ba, bb, bc, da, db, dc, S, V1, V2, Im1, Im2, Im3, f, X12, X13, X23, QL, QC, Q0, Rs, Cs, Ron, Roff, Rd,
      NCAP, NC0, Kp, Ki, NSUB, NPASS, Xac, knee, G0, tau, k);
  g_request = g_direction = g_ordered = 0;
  g_requested = false;
}

void case_dynamics() {
  advance_footprint();
  ESYS1(1, 1, 2, 3, stof(1), 6.283185307179586 * 60.0, 0.0);
  if (!g_requested && g_run.TIME >= stof(2)) {
    g_request = static_cast<int32>(stof(3));
    g_requested = true;
  }
  int32 ss = 1, ba = 4, bb = 5, bc = 6, deblock = static_cast<int32>(stof(5)), mode = 1;
  f64 alpha = 0.5;
  g_svc_base = g_ptrs.NEXC + 2;
  SVC_STEP(ss, ba, bb, bc, alpha, g_request, deblock, g_direction, g_ordered, mode);
  g_ptrs.NSTOF += kStofSlots;
}

void case_output() {
  advance_footprint();
  RtArray<f64>& pgb = g_nodes.PGB;
  if (!pgb.allocated() || pgb.size() < 8) return;
  f64 v[3], i[3];
  for (int32 p = 0; p < 3; ++p) {
    v[p] = g_nodes.NodeVoltage(p + 1, 1);
    // Branch from ground to the node: current into the node CCBR - GEQ v.
    i[p] = -(g_branch.CCBR(4 + p, 1) - g_branch.GEQ(4 + p, 1) * v[p]);
  }
  pgb(1) = ((v[1] - v[2]) * i[0] + (v[2] - v[0]) * i[1] + (v[0] - v[1]) * i[2]) * 0.577350269189626;
  pgb(2) = g_direction;
  pgb(3) = g_ordered;
  pgb(4) = g_nodes.STOR(g_svc_base + 140);
  for (int32 p = 0; p < 3; ++p) pgb(5 + p) = i[p];
  pgb(8) = v[0];
}

void nothing() {}

}  // namespace

int main(int argc, char** argv) {
  return korva_start(argc, argv, StationEntries{case_dynamics, case_output, case_begin, nothing});
}
