// Transmission lines and cables: the line-section readers of the map file,
// the per-step line models, and the inter-project (XPL) line links.
//
// The arrays live in the line group of the storage (g_lines, counters in
// g_linecount) under the names of the line data model. The per-step models
// use those names as they stand:
//   sending-end / receiving-end history current of a mode  BergEndState1/2
//   filter states of the delayed waves                     BergFiltState1/2
//   weights (1+h)/2, (1-h)/2 of the two loss factors       BergLossFactors1/2
//   wave filter, history smoothing coefficients            BergFilterCoef, BergEndFilterCoef
//   wave buffers of the sending / receiving end            TlSendWaveBuf, TlRecvWaveBuf
//   end conductance matrix of a line                       LineTermG
//   end currents of a line (g_nodes)                       LineEndCurrent
//   control signals sent / received (g_case)               XplSendSignals, XplRecvSignals
//   voltages received for a server line's far end          XplSrvValues
// Frequency-dependent modal lines (the modal arrays above, and):
//   previous read-slot wave, previous forward wave (end 1)  BergLossFactors1(m, 1..2)
//   the same for end 2                                      BergLossFactors2(m, 1..2)
//   history currents and end voltages of the last step      BergFiltState1/2, TlSendV/TlRecvV
//   mode voltage buffers of the two ends                    TlSendVBuf, TlRecvVBuf
//   propagation coefficients a, b, c and states             PropAlpha/Mu/Lambda, TlPropConv4/5
//   surge-impedance coefficients P, Q and states            SurgeCoef/SurgeExpRatio, TlSurgeConv3/4
// Phase-domain lines:
//   recursion coefficients a, b, c of a propagation pole    PhPropExp, PhPropCoefA, PhPropCoefB
//   read slot of this / the previous step                   PhGroupPos / PhStepInt
//   write position of the wave buffers                      PhHistPos, buffers PhTravBuf1/2
//   admittance pole factor and residue                      PhYcExp, PhYcHistCoef
//   direct term, residue and states of propagation          PhPropConst, PhPropResidue, PhXhk1/2
//   delayed inputs of the last step                         PhNgMat1/2 (this step's: PhStepMat1/2)
//   admittance states                                       PhModephConv2/3
//   incident waves / history currents of the two ends       PhModephReal1/2 / PhModephReal3/4
//   outgoing quantities (work)                              PhStepVec1/2
// MFDTD lines:
//   point voltages, segment currents (this and the last
//   three steps), convolution states                        MfHistV, MfCurrent, MfHistI1-3, MfHistPsi
//   residues over poles (set-up)                            MfdtdResOverPole
//   work: states of one segment, currents in, convolution
//   out, end terms, right-hand side, solution, new voltages MfStepCMat, MfStepVec1-3, MfStepVec4,
//                                                           MfStepVec5/6, MfStepVec9, MfStepVec10, MfStepMat
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// The XPL naming settings of the run set-up (set-up message 27).
struct XplLinkState {
  bool SettingsReceived = false;  // set-up message 27 has arrived
  int32 Numbering = 0;            // 1 numbers line-constants files by instance, -1 by run
  std::string Name1;              // 26 characters
  std::string Name2;              // 26 characters
};
inline XplLinkState g_xpl_link;

// State of the line readers that outlives one call.
struct LineReaderState {
  // XPL server and client ends met so far by the data pass, in reading
  // order (zeroed by the map-file reader before its section loop).
  int32 XplServerEnds = 0;
  int32 XplClientEnds = 0;
  // Kept by the sizing pass from call to call: the largest counts over the
  // program's life, and the phase-domain sums of the present pass.
  int32 MaxConductors = 0;
  int32 MaxFreDepPoles = 0;
  int32 MaxMfdtdModes = 0;
  int32 MaxPhConductors = 0;
  int32 MaxPhPoles = 0;
  int32 PhBufferSum = 0;
  int32 PhPropSum = 0;
  int32 PhHsercSum = 0;
  int32 PhYcsercSum = 0;
  int32 PhXhkSum = 0;
  // The sizing pass of a later run clears its counts once per pass: the
  // first section of the pass does it.
  bool SizingResetPending = false;
};
inline LineReaderState g_linread;

// Where the per-step models find each modal line: its LineTable row and,
// for an XPL server end, its server index (0 otherwise). Built once after
// the line data are read or restored, in the first step of a run.
struct LineStepPlan {
  bool Built = false;
  RtArray<int32> ModalRow;     // (ND6)
  RtArray<int32> ModalServer;  // (ND6)
  RtArray<int32> PhRow;        // phase-domain lines (ND41)
  RtArray<int32> PhServer;     // (ND41)
  RtArray<int32> MfRow;        // MFDTD lines (ND53)
  RtArray<int32> MfServer;     // (ND53)
  RtArray<c64> MfPoleExp;      // q = exp(a DELT) of each MFDTD pole (ND56, ND53)
  RtArray<f64> ModalVoltA;     // work: modal voltages of a line, end 1 (ND5)
  RtArray<f64> ModalVoltB;     // work: end 2 (ND5)
};
inline LineStepPlan g_linplan;

// Line sections at the dimension pre-scan: counts the section's lines.
void SCTLINE();
// Clears the line counters before the line sections are read again.
void TLINE_RESET();
// Reads a "TLINES:" or "GLOBAL_TLINES:" section of a page.
void DSLINT(int32& map_base, int32& subsys_base, int32& cscs_offset, int32& cscr_offset);
// Maps and checks the two subsystem numbers of a "TLINES:" entry.
void DSLINTSSN(int32& offset, int32& ssa, int32& ssb);
// Coupled pi-section line: series and shunt values from sequence data.
void PI_SECTION(int32& FORM, int32& SELFAVG, int32& ZEROEST, f64& VBASE, f64& MVABASE, f64& FREQ, f64& LENGTH,
                f64& R1, f64& X1, f64& C1, f64& R0, f64& X0, f64& C0, f64& RSELF, f64& LSELF, f64& CMUTUAL,
                f64& RMUTUAL, f64& LMUTUAL, f64& CSELF, int32& MUTUAL, int32& LMFLAG, int32& CSFLAG, int32& CMFLAG);
// The per-step line models before the subsystems, and their end-of-step
// update after the last subsystem.
void TLINE_STEP();
void TLINE_ENDSTEP();
// A fitted function of NZ zeros and NP poles (PzZeros, PzPoles) as
// D + sum of PzResidues(j)/(s + PzPoles(j)); FLAG 1: K is the value at s = 0.
void PZ_RESIDUES(int32& NZ, int32& NP, f64& K, f64& D, int32& FLAG);
// The first pole entry of transformation term (row, column) of a line whose
// terms follow base in column order (outside 1..n: past the last term).
int32 TI_POLE_OFFS(int32& n, int32& base, int32& row, int32& column);
// The MFDTD matrix routines: in-place inversion of A(1:N, 1:N, K), the
// set-up sums and per-pole coefficients of line K, and the recursive
// convolution of one segment (states in MfStepCMat, output in MfStepVec4).
void MMAT_INV(RtArray<f64>& A, int32& N, int32& K);
void MFDTD_AISUM(int32& NP, int32& N, int32& K);
void MFDTD_ZETA1(int32& NP, int32& N, f64& DELT, int32& K);
void MFDTD_XHI1(int32& NP, int32& N, f64& DELT, int32& K);
void MFDTD_ZETA2(int32& NP, f64& DELT, int32& K);
void MFDTD_XHI2(int32& NP, f64& DELT, int32& K);
void MFDTD_CONV(int32& NP, int32& N, const RtArray<f64>& I1, const RtArray<f64>& I2, const RtArray<f64>& I3, f64& DELT,
                int32& K);
// q = exp(a DELT) of every pole of MFDTD line K, once per line (the step
// plan keeps them).
void mfdtd_pole_factors(int32 K);
// Control signals of the local lines: each end receives what the other sends.
void LINE_CS_PASS();
// Clears the inter-project link settings (program start).
void XPL_RESET();
// Sets up the case's inter-project line links (first step of a run).
void XPL_INIT();
// Run-time message 25: the design environment's XPL line table.
void REC_XPL_PORT();
// The XPL exchanges of a step: client end voltages to the servers (before
// the line models), line end currents to the clients (after them).
void XPL_VOLT_EXCHANGE();
void XPL_CUR_EXCHANGE();
// Completes the end current of client row `row` (client line k) with the
// end conductance product (end of step).
void xpl_client_end_current(int32 row, int32 k);
// line_current_out for a client row (its only end is end 1).
bool xpl_client_current_out(int32 row, int32 conductor, int32 ss, int32 node, f64& current);
// Link message 19: the names of the case's XPL server and client lines.
void SEND_XPLLINE();
// Appends a text to the message being built on the design-environment link.
void SEND_TEXT(std::string_view text);

// The map-file reader's section loop begins: no XPL end met yet.
void reset_page_line_counters();
// Program start: no short travel time met yet.
void reset_line_counters();
// Finds the LineTable rows and server indices of the modal lines again
// (after the line data have been read or restored).
void build_line_step_plan();

// The number of lines and cables of the case (TLINES-TOTAL of the map file).
int32 tlines_total();
// The current that conductor c of line L carries out of node n of subsystem
// ss; false when the line does not end there.
bool line_current_out(int32 line, int32 conductor, int32 ss, int32 node, f64& current);

// Per-instance name of a line-constants file (the XPL naming settings):
// "base.ext" becomes "base_NNN.ext" when base begins one of the two names.
// field is blank-padded to at least 200 characters.
std::string xpl_instance_name(const std::string& field);

}  // namespace korva
