// Test fixture of the static VAR compensator tests: a small network state
// (three terminal nodes, terminal and damping branches), the arguments of a
// reference compensator and helpers that call its routines.
#pragma once

#include <cmath>
#include <string>

#include "../network/net_fixture.hpp"
#include "machines/svc.hpp"
#include "network/net_state.hpp"
#include "run/message_state.hpp"

namespace korva::test {

// A 100 MVA, 230 kV / 20 kV compensator at 60 Hz with 4 stages of 100 MVAr
// in all and 100 MVAr of reactors.
struct SvcArgs {
  int32 ss = 1, br_a = 1, br_b = 2, br_c = 3, bd_a = 4, bd_b = 5, bd_c = 6;
  f64 S = 100.0, V1 = 230.0, V2 = 20.0, Im1 = 1.0, Im2 = 1.0, Im3 = 1.0, f = 60.0;
  f64 X12 = 0.1, X13 = 0.1, X23 = 0.2, QL = 100.0, QC = 100.0, Q0 = 5.0;
  f64 Rs = 5000.0, Cs = 0.1, Ron = 0.001, Roff = 1.0e6, Rd = 1.0e5;
  int32 NCAP = 4, NC0 = 4;
  f64 Kp = 50.0, Ki = 500.0;
  int32 NSUB = 4, NPASS = 4;
  f64 Xac = 0.3, knee = 1.2, G0 = 1.0e-4, tau = 1.0, k = 1.0;

  void call() {
    SVC(ss, br_a, br_b, br_c, bd_a, bd_b, bd_c, S, V1, V2, Im1, Im2, Im3, f, X12, X13, X23, QL, QC, Q0, Rs, Cs, Ron,
        Roff, Rd, NCAP, NC0, Kp, Ki, NSUB, NPASS, Xac, knee, G0, tau, k);
  }

  // Derived values as the set-up forms them.
  f64 w() const { return 6.283185307179586 * f; }
  f64 L11() const { return (V1 / std::sqrt(3.0)) / (Im1 * 0.01 * w() * (S / 3.0) / (V1 / std::sqrt(3.0))); }
  f64 L22() const { return (V2 / std::sqrt(3.0)) / (Im2 * 0.01 * w() * (S / 3.0) / (V2 / std::sqrt(3.0))); }
  f64 L33() const { return V2 / (Im3 * 0.01 * w() * (S / 3.0) / V2); }
  f64 Zb1() const { return (V1 * V1 / S); }
  f64 Zb2() const { return (V2 * V2 / S); }
  f64 M12() const { return (1.0 - X12 * Zb1() / (2.0 * w() * L11())) * std::sqrt(L11() * L22()); }
  f64 M13() const { return (1.0 - X13 * Zb1() / (2.0 * w() * L11())) * std::sqrt(L11() * L33()); }
  f64 M23() const { return (1.0 - X23 * Zb2() / (2.0 * w() * L22())) * std::sqrt(L22() * L33()); }
  f64 LT() const { return (1.0 / QL - X12 / S) * (6.0 * V2 * V2 / w()); }
  // Stage and no-stage capacitances in microfarad, with the stage count n.
  f64 Cst(int32 n) const { return 1.0 / (6e-06 * V2 * V2 * w() * n) / (X12 / S + 1.0 / QC); }
  f64 C0raw(int32 n) const { return 1.0 / (6e-06 * V2 * V2 * w() * n) / (X12 / S + 1.0 / Q0); }
  f64 Gi(f64 delt) const { return delt * 5.0 * w() / (V1 * V1 / S); }
};

// Network of subsystem 1: nodes 1-3 the terminals; branches 1-3 the terminal
// branches (ground to node, switched), 4-6 the damping branches (node to
// ground, switched). Storage sized for a few compensators.
inline void svc_network(int32 extra_nodes = 0) {
  net_allocate(3 + extra_nodes, 1, 8);
  for (int32 p = 1; p <= 3; ++p) add_branch(1, 0, p, true);
  for (int32 p = 1; p <= 3; ++p) add_branch(1, p, 0, true);
  g_nodes.STOR.allocate_cleared(2000);
  g_stor.RTCF.allocate_cleared(600);
  g_stor.RTCI.allocate_cleared(20);
  g_msg.MsgArgs = ComponentIdentity{3, 7};
  g_netctl.HarmCount = 0;
}

// Pointers as the run loop sets them before the case code of a step.
inline void svc_pointers() {
  g_ptrs.NEXC = 0;
  g_ptrs.NRTCF = 1;
  g_ptrs.NRTCI = 1;
}

// The 9 x 9 winding inductance matrix of a by hand: primary 1-3, delta
// side 4-6, star side 7-9 (0-based rows 0-8).
inline void winding_matrix(const SvcArgs& a, f64 (&L)[9][9]) {
  for (auto& row : L)
    for (f64& v : row) v = 0.0;
  for (int p = 0; p < 3; ++p) {
    L[p][p] = a.L11();
    L[p + 3][p + 3] = a.L33();
    L[p + 6][p + 6] = a.L22();
    L[p][p + 3] = L[p + 3][p] = a.M13();
    L[p][p + 6] = L[p + 6][p] = a.M12();
    L[p + 3][p + 6] = L[p + 6][p + 3] = a.M23();
  }
}

// The fixture network and the pointers of a set-up pass (the first step of
// a run from the data files).
inline void svc_setup_pass(int32 extra_nodes = 0) {
  svc_network(extra_nodes);
  svc_pointers();
  g_run.ReadDataPass = true;
}

// Result of a call that may end the run.
struct Outcome {
  std::string console;
  bool aborted = false;
  bool has(const std::string& s) const { return console.find(s) != std::string::npos; }
  int count(const std::string& s) const {
    int n = 0;
    for (std::size_t p = console.find(s); p != std::string::npos; p = console.find(s, p + 1)) ++n;
    return n;
  }
};

template <typename F>
Outcome capture(F&& f) {
  Outcome o;
  ConsoleCapture cap;
  try {
    f();
  } catch (const RunAbort&) {
    o.aborted = true;
  }
  o.console = cap.text;
  return o;
}

}  // namespace korva::test
