// The permanent-magnet synchronous machine in three variants sharing one
// d-q model with a damper winding on each axis:
//   PM_MACHINE            data from six records of the module data file,
//                         attached through Norton buses, speed given;
//   PM_SETUP / PM_STEP    constants from arguments (37 RTCF slots), phase
//                         branches driven as deferred branches, speed given;
//   PM_MSETUP / PM_MSTEP  the same with the mechanical equation (39 slots).
// All report under the name PM_MACHINE.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

inline constexpr int32 kPmMachineStorf = 30;
inline constexpr int32 kPmStepStorf = 10;
inline constexpr int32 kPmMstepStorf = 13;
inline constexpr int32 kPmSetupRtcf = 37;
inline constexpr int32 kPmMsetupRtcf = 39;

// V (kV, line to line), S (MVA), f (Hz), reactances and resistances per
// unit, Em magnet flux (r.m.s. base), Rt terminal resistance (ohm), rs
// snubber resistance (per unit), ks snubber time constant (time steps).
void PM_SETUP(f64 V, f64 S, f64 f, f64 Xd, f64 Xq, f64 Xkd, f64 Xkq, f64 Xl, f64 Ra, f64 Rkd, f64 Rkq, f64 Em,
              f64 Rt, f64 rs, f64 ks);
// The same with Rt per unit, D the damping and H the inertia constant (s).
void PM_MSETUP(f64 V, f64 S, f64 f, f64 Xd, f64 Xq, f64 Xkd, f64 Xkq, f64 Xl, f64 Ra, f64 Rkd, f64 Rkq, f64 Em,
               f64 Rt, f64 rs, f64 ks, f64 D, f64 H);

// nodes: the three terminal nodes of subsystem ss (0 = not connected);
// rcA..rcC the snubber branches; s the speed (per unit); Te the torque out.
void PM_MACHINE(int32 ss, const int32* nodes, int32 rcA, int32 rcB, int32 rcC, f64 s, f64& Te);
void PM_STEP(int32 ss, int32 brA, int32 brB, int32 brC, int32 rcA, int32 rcB, int32 rcC, f64 s, f64& Te);
// mode 0: the speed from the mechanical equation with load torque Tm; any
// other mode: the speed s (mode 1 also stores it as the initial speed).
void PM_MSTEP(int32 ss, int32 brA, int32 brB, int32 brC, int32 rcA, int32 rcB, int32 rcC, int32 mode, f64 s,
              f64 Tm);
// A phase branch as a deferred resistor branch of conductance 1 / R.
void PM_RES_BR(int32 ss, int32 br, f64 R);

}  // namespace korva
