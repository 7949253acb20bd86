// Photovoltaic array on one network branch: a photo-current source with a
// diode and a shunt resistance in parallel, behind a series resistance, all
// scaled from one cell to Ns_mod x Np_mod modules of Ns_cell x Np_cell
// cells. The per-step model linearises the diode around its operating point
// (chord conductance) and sets the branch's GEQ and CCBR. A perturb-and-
// observe tracker gives the converter's voltage reference.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// Set-up: checks the data and writes the record (NRTCI + 4, NRTCF + 11).
void Photovoltaic(int32 Ns_mod, int32 Np_mod, int32 Ns_cell, int32 Np_cell, f64 Rs, f64 Rsh, f64 a7, f64 nd,
                  f64 Eg, f64 I0r, f64 Iscr, f64 alpha, f64 Gref, f64 Tref);
// Per-step model (NSTORF + 2, NEXC + 2, NRTCI + 4, NRTCF + 11). G irradiance,
// Tc cell temperature (Celsius); Iph, Id, Vm, Ploss per module.
void PV_ARRAY(int32 ss, int32 br, f64 G, f64 Tc, f64& Iph, f64& Id, f64& Vm, f64& Ploss);
// Tracker record (NRTCF + 4) and step (NRTCF + 4, NSTORF + 4).
void PV_MPPT_CFG(f64 Vmax, f64 a2, f64 Tp, f64 V0);
void PV_MPPT(f64 V, f64 I, f64& Vref);

// Exponential bounded to 1e-20 .. 1e20 (ln 1e20 = 46.0517018599).
f64 PV_EXP(f64 y);

}  // namespace korva
