// The module-call contract of the case's own code.
//
// Every module instance finds what it owns through the running pointers of
// g_ptrs and the per-subsystem branch counters NBRANCH: the value a pointer
// has when an entry begins is the instance's base, and the entry advances it
// by the module's fixed footprint before its body runs, whatever path the
// body takes. The footprint of every module is one constant record
// (ModuleFootprint, case/footprints.hpp); the four entry prologues below
// apply it the same way for every module:
//
//   dynamics entry        TXFRTable row, call number, every pointer advanced
//                         (storage, channels, controls, node map, subsystem
//                         list, branches of each local subsystem,
//                         transformers); on the read-data pass the module's
//                         ".dta" file opened at "DATADSD:"
//   output entry          the row of the dynamics call read back, the same
//                         advances without storage and controls; on the
//                         read-data pass "DATADSO:"
//   dynamics-begin entry  call number, node map, subsystem list, branches,
//                         transformers and controls
//   output-begin entry    the same without controls
//
// finish_entry closes the data file on the read-data pass.
//
// The bases of every instance are fixed for a run: each entry of a pass
// meets the pointers that the entries before it left, and those advance by
// constant footprints. The first step of a run therefore resolves each
// dynamics and output entry once, by its call number: its instance and the
// running pointers and branch counters it leaves. A later pass that starts
// from the same pointers, counters and arrays replays them: each entry
// hands back its resolved instance and advances the call number, and the
// pass's last entry sets every case pointer and branch counter to what the
// first step's pass left. Only the prologues read those pointers in a pass,
// so the other advances are made once, at its end. An entry called out of
// the first step's order (another module at that call number), and a begin
// entry, first set the pointers to what the entries before it left; such an
// entry takes the full prologue, and the pass with it from there on. (A
// pass that ends before the first step's last call, which a module that
// leaves out an entry against this contract would make, leaves the pointers
// as they were at its start.)
//
// Slots that hold constant signals (the thresholds, gains and fixed values
// of a module's diagram) are written by the entries in the first step of a
// run only: nothing but the instance's own entries writes its slots, and a
// snapshot carries them, so they keep their values through the run.
//
// In the first step of every run (from data files or from a snapshot) each
// entry first checks its footprint against the extents of the arrays it
// addresses: the map file sizes them, and a map below a footprint would make
// a release build read or write outside an array. A footprint that does not
// fit ends the run naming the module, its page number, the array and both
// sizes.
#pragma once

#include <string>
#include <vector>

#include <array>
#include <span>

#include "storage/case_arrays.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Local subsystems a module may own (Main owns eight).
inline constexpr int kMaxLocalSubsystems = 8;

// Solver slots (component storage and run-time configuration) that the
// module's own blocks take in one call of an entry, as the module's
// description tables them; blocks and component models whose footprint
// depends on data (tables) or that describe their own are not counted.
struct SolverSlots {
  int32 STORF = 0, STORI = 0, STORL = 0, STOR = 0;
  int32 RTCI = 0, RTCF = 0, RTCL = 0;
};

struct ModuleFootprint;

// Instances of one sub-module in a module's body.
struct SubModuleCalls {
  const ModuleFootprint* module;
  int32 count;
};

// The fixed footprint of one module: what each of its instances takes from
// the running pointers in one call of each entry.
struct ModuleFootprint {
  const char* name;  // the module's name; its data file is name + ".dta"
  // Case storage slots taken by the dynamics entry.
  int32 STOF = 0, STOI = 0, STOL = 0, STOC = 0;
  int32 PGB = 0;         // output channels (dynamics and output entries alike)
  int32 CX = 0;          // run-time controls (dynamics and dynamics-begin entries)
  int32 nodes = 0;       // nodes: every entry advances NNODE by 2 + nodes
  int32 subsystems = 0;  // local subsystems
  std::array<int32, kMaxLocalSubsystems> branches{};  // branches in local subsystem j (element j - 1)
  int32 NTRF = 0;                                     // transformers
  // Local subsystem (from 1) of each node, `nodes` elements. Empty: every
  // node lies in local subsystem 1, or, for a module of several local
  // subsystems, in one of them (the first-step check then holds each node
  // to the largest of their node counts).
  std::span<const int32> node_subsystem{};
  // Solver slots of the four entries (the begin entries' run-time constants).
  SolverSlots dynamics{}, output{}, dynamics_begin{}, output_begin{};
  // The sub-modules the body calls, in body order of first appearance.
  std::span<const SubModuleCalls> sub_modules{};
};

// The bases of one module instance in the entry being run. The entry's
// prologue sets every field (the begin entries' storage and channel bases
// are 0), of ss and branch the module's local subsystems only: every entry
// makes an instance, so nothing is cleared first.
struct Instance {
  int32 n;  // call number (page number): CaseCallCount on entry
  int32 STOL, STOI, STOF, STOC;  // storage bases (slot k is base + k)
  int32 PGB, CX, NODE, SUBS, TRF;
  std::array<int32, kMaxLocalSubsystems> ss;      // global subsystem of local subsystem j (element j - 1)
  std::array<int32, kMaxLocalSubsystems> branch;  // branch base in local subsystem j
  // The instance's first storage slots and node-map entry, addressed once
  // by the prologue (slot k at [k - 1]; the arrays keep their storage
  // through a run). Builds with bounds checks index the arrays themselves.
  f64* F;
  int32* Iv;
  logical* L;
  const int32* M;

#if defined(KORVA_BOUNDS_CHECK)
  f64& stof(int32 k) const { return g_case.STOF(STOF + k); }
  int32& stoi(int32 k) const { return g_case.STOI(STOI + k); }
  logical& stol(int32 k) const { return g_case.STOL(STOL + k); }
  // Subsystem node number of node k.
  int32 node(int32 k) const { return g_case.MAP(NODE + 2 + k); }
#else
  f64& stof(int32 k) const { return F[k - 1]; }
  int32& stoi(int32 k) const { return Iv[k - 1]; }
  logical& stol(int32 k) const { return L[k - 1]; }
  // Subsystem node number of node k.
  int32 node(int32 k) const { return M[k - 1]; }
#endif
  // Global number of local subsystem j (from 1).
  int32 subsystem(int32 j = 1) const { return ss[static_cast<std::size_t>(j - 1)]; }
  // Branch number of branch k of local subsystem j.
  int32 br(int32 k, int32 j = 1) const { return branch[static_cast<std::size_t>(j - 1)] + k; }
};

// Module arithmetic: x / d, where a divisor of magnitude below 1e-100 gives
// x * 1e100, negated when the divisor is negative.
inline f64 guarded_div(f64 x, f64 d) {
  if (d >= 1e-100 || d <= -1e-100) return x / d;
  return d < 0.0 ? x * -1e100 : x * 1e100;
}

// A two-way selector: a when the integer control equals the run-time
// constant of its RTCI slot, else b.
inline f64 selector(int32 control, int32 constant, f64 a, f64 b) { return control == constant ? a : b; }

// Contract prologues of the four entries (the module's own name opens its
// data file on the read-data pass). The instance of a dynamics or output
// entry stays in place until the entry of the same call number in a later
// pass (it is that call's resolved instance). A body that calls out of line
// between its uses of the instance keeps a copy (its fields then stay in
// registers); one that only addresses its slots can read it in place.
const Instance& enter_dynamics(const ModuleFootprint& fp);
const Instance& enter_output(const ModuleFootprint& fp);
Instance enter_dynamics_begin(const ModuleFootprint& fp);
Instance enter_output_begin(const ModuleFootprint& fp);
// The prologues of a dynamics or output entry whose body reads none of the
// instance's bases (an entry that only keeps the contract, or a sub-module
// passed over): the same advances, TXFRTable row, first-step checks and
// data file, without building the instance.
void pass_dynamics(const ModuleFootprint& fp);
void pass_output(const ModuleFootprint& fp);
// The output entries of `times` repeats of the sequence fps, each of which
// only keeps the contract: pass_output of each footprint in turn. Inside a
// replayed pass whose entries there are these, the call number advances
// over them at once. fps is a constant table of static storage: once its
// entries are found to be the pass's, its address stands for them.
void pass_outputs(std::span<const ModuleFootprint* const> fps, int32 times);
// The same for dynamics entries that only keep the contract (sub-modules
// passed over): pass_dynamics of each footprint in turn, or one advance of
// the call number inside a replayed pass.
void pass_dynamics_entries(std::span<const ModuleFootprint* const> fps, int32 times);
// Closes the entry's data file on the read-data pass.
void finish_entry();

// A controller state restored from a snapshot that is of a later time than
// the snapshot's header and parameters (a snapshot whose body was written
// at another time): the run ends naming the module, its page and what the
// state records (lines of the console).
[[noreturn]] void restored_state_of_later_time(const char* module, int32 n, const std::vector<std::string>& what);

// Opens name + ".dta" and seeks section (what the prologues do on the
// read-data pass).
void open_module_section(const char* name, const char* section);

}  // namespace korva
