// Static VAR compensators.
//
// SVCALLOC sets up the simple compensator of three susceptances (stepped by
// SVC_SUSCEPT of the control blocks). SVC and SVC_STEP are the detailed
// thyristor-controlled compensator: a bank of three single-phase
// three-winding transformers whose star-side and delta-side secondaries each
// feed a delta of three branches, every branch a thyristor-controlled
// reactor with its snubber beside a capacitor of switched stages. SVC_FILE
// is the older form of the same model that reads its matrix and component
// values from the module data file and keeps everything in STOR.
//
// The compensator integrates its own 24 circuit states in sub-steps; the
// network sees it through three terminal branches (SVC_STEP) or three Norton
// buses (SVC_FILE). State lives only in STOR, RTCF and RTCI: the working
// variables of g_svc are reloaded from a compensator's slots at every call,
// so several compensators share the routines.
//
// Every argument is passed by reference, as the case code passes variables;
// SVC writes its arguments 26 and 27 back, SVC_STEP its arguments 6, 8 and 9.
#pragma once

#include <array>

#include "storage/rt_array.hpp"

namespace korva {

// ---------------------------------------------------------------- set-up ---

// Simple compensator: appends YT, YL, YC to RTCF at NRTCF (NRTCF += 3).
void SVCALLOC(int32& N, f64& XT, f64& VB, f64& QL, f64& QC);

// Detailed compensator set-up: a record of 131 reals in RTCF and 4 integers
// in RTCI (NRTCF += 131, NRTCI += 4). Called once per compensator in the
// begin chain, in the same order as its SVC_STEP in the dynamics code.
void SVC(int32& ss, int32& br_a, int32& br_b, int32& br_c, int32& bd_a, int32& bd_b, int32& bd_c, f64& S,
         f64& V1, f64& V2, f64& Im1, f64& Im2, f64& Im3, f64& f, f64& X12, f64& X13, f64& X23, f64& QL, f64& QC,
         f64& Q0, f64& Rs, f64& Cs, f64& Ron, f64& Roff, f64& Rd, int32& NCAP, int32& NC0, f64& Kp, f64& Ki,
         int32& NSUB, int32& NPASS, f64& Xac, f64& knee, f64& G0, f64& tau, f64& k);

// ------------------------------------------------------------------ step ---

// One time step of the compensator set up by SVC: 241 STOR slots (2 for the
// voltage predictor, then 239), the record at NRTCF / NRTCI.
void SVC_STEP(int32& ss, int32& br_a, int32& br_b, int32& br_c, f64& alpha, int32& request, int32& deblock,
              int32& direction, int32& ordered, int32& firing_mode);

// The data-file form: set-up in the read-data pass and step; 389 STOR slots.
void SVC_FILE(int32& ss, int32& node_a, int32& node_b, int32& node_c, f64& alpha, int32& request,
              int32& deblock, int32& direction, int32& ordered, int32& firing_mode, f64& Kp, f64& Ki,
              int32& NSUB, int32& NPASS, f64& S, f64& V, f64& f, f64& Xac, f64& knee, f64& G0, f64& tau,
              f64& k);

// ------------------------------------------------- circuit routines -------

// Time derivatives of the 24 circuit states from the working variables'
// coefficient sets and predicted terminal voltages. States: ip = i1..i3,
// is = i4..i8, vs = vs1..vs6, iL = iL1..iL6, X = X7..X10; the d* blocks
// receive their derivatives.
void SVC_DERIV(const f64* ip, const f64* is, const f64* vs, const f64* iL, const f64* X, f64* dip, f64* dis,
               f64* dvs, f64* diL, f64* dX);

// One thyristor as a two-valued resistance. chg: +1 turned on, -1 turned
// off, 0 no change; not written when R is neither Ron nor Roff.
void SVC_VALVE(f64 i, f64 p, f64& R, f64 Ron, f64 Roff, int32& chg);

// Switches capacitor branch k (1..6) by one stage at its zero crossing;
// chg = 1 when it switched now.
void SVC_CAPSTAGE(int32 k, int32 nord, f64 Cst, f64 C0, int32 dir, int32& chg);

// Synchroniser at 60 Hz and the twelve firing pulses, in STOR at NEXC.
void SVC_FIRING(f64 alpha, f64 Kp, f64 Ki, int32 deblock, f64 va, f64 vb, f64 vc);

// Flux estimate and saturation current of one phase; two STOR slots at
// NEXC (NEXC += 2). Returns the current times scale; psi receives the flux.
f64 SVC_SATUR(f64 v, f64 Xac, f64 knee, f64 V, f64 scale, f64 f, f64 tau, f64& psi);

// Stand-alone synchroniser at f0 with voltage base Vbase (STOR slots 29, 30
// at NEXC): returns sin and cos of the angle and the angle.
void SVC_PLL(f64 va, f64 vb, f64 vc, f64& s, f64& c, f64 Kp, f64 Ki, f64 Vbase, f64 f0, f64& theta);

// ------------------------------------------------- working variables ------

// Number of circuit states and where each block starts in SvcState::x.
inline constexpr int kSvcStates = 24;
inline constexpr int kSvcIp = 0;   // i1..i3
inline constexpr int kSvcIs = 3;   // i4..i8
inline constexpr int kSvcVs = 8;   // vs1..vs6
inline constexpr int kSvcIL = 14;  // iL1..iL6
inline constexpr int kSvcX = 20;   // X7..X10
inline constexpr int kSvcMaxStages = 10;

// What a pass changes: the states and the discrete quantities. A pass works
// on a copy, so that a discarded pass leaves nothing behind.
struct SvcState {
  std::array<f64, kSvcStates> x{};
  std::array<f64, 12> pulse{};  // group 1 slots 1-6, group 2 slots 31-36
  std::array<f64, 12> R{};      // thyristor resistances: slots 8-13, 38-43
  std::array<f64, 6> Ccap{};    // branch capacitances (farad)
  std::array<int32, 6> n{};     // stages in service
  std::array<std::array<f64, kSvcMaxStages>, 6> E{};  // trapped stage voltages
  std::array<f64, 6> dvp{};     // previous switch voltage of the next stage
  std::array<f64, 6> ic{};      // capacitor currents of this pass
  std::array<f64, 6> Xt{};      // X(1..6)
  // Pair coefficients gk / Cs, -gk / (Cs Rk), -gk Rs / LT, -gk / LT.
  std::array<f64, 6> snub_i{}, snub_v{}, reac_i{}, reac_v{};
  // Capacitor sets: group 1 (10 values), group 2 (14 values).
  std::array<f64, 24> capset{};
  int32 request = 0, direction = 0, ordered = 0;
  bool changed = false;  // slot 7
};

struct SvcWork {
  // Configuration of the compensator being stepped.
  f64 LT = 0, Rs = 0, Cs = 0, Ron = 0, Roff = 0, Cst = 0, C0 = 0, Rd = 0;
  int32 NCAP = 0, NC0 = 0, NSUB = 0, NPASS = 0;
  std::array<f64, 24> P{};   // first three columns of P = A^-1 (by columns)
  std::array<f64, 32> Q{};   // Q = P E (8 x 4, by columns)
  std::array<f64, 8> Lc{};   // coupling column C' L e9
  f64 invLT = 0;
  // Predicted terminal voltages of the step.
  f64 vpa = 0, vpb = 0, vpc = 0;
  // Capacitor currents of the previous step.
  std::array<f64, 6> icp{};
  // The state being worked on (the pass's copy).
  SvcState s;
};
inline SvcWork g_svc;

}  // namespace korva
