// Line and cable arrays (ALLOC_TLINES).
//
// Every array is a run-time array with one-based indices, first index
// fastest; the comment of each gives its meaning and its extents in
// dimension values (g_dims). The allocators and release routines are
// declared in storage/storage.hpp.
#pragma once

#include "storage/fixed_text.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Line and cable arrays: the line table, the modal (Bergeron and frequency-dependent), phase-domain and MFDTD line data, XPL line links and the work arrays of the line reader and the per-step line models. Arrays marked [reset] are cleared by RESET_RUN.
struct LineGroup {
  RtArray<int32> LineTable;  // one row of 13 integers per line (kind, index, offset, XPL role, conductors, signal quadruples) (ND58, 13) [reset]
  RtArray<f64> LineTermG;  // terminal conductance matrix of each line (ND5, ND5, ND58) [reset]
  RtArray<Text200> LineName;  // name of each line (ND58)
  RtArray<int32> EndNodesSend;  // sending-end node numbers of the line being processed (max(ND5, ND43))
  RtArray<int32> EndNodesRecv;  // receiving-end node numbers of the line being processed (max(ND5, ND43))
  RtArray<Text200> ModalInputText;  // text after TLINE-INPUT-DATA of each modal line (ND6)
  RtArray<int32> ModalSendSS;  // subsystem of the sending end (ND6)
  RtArray<int32> ModalRecvSS;  // subsystem of the receiving end (ND6)
  RtArray<int32> ModalCondCount;  // number of conductors (modes) (ND6)
  RtArray<int32> ModalFreqDep;  // 1 frequency-dependent line, 0 Bergeron line (ND6)
  RtArray<logical> LineInfLength;  // option INFLENGTH given (ND6)
  RtArray<f64> BergFilterCoef;  // Bergeron filter coefficient (smoothing of delayed waves) (ND6)
  RtArray<f64> BergEndFilterCoef;  // Bergeron end filter coefficients (first mode, other modes) (2, ND6)
  RtArray<int32> CondSendNode;  // node of each mode's conductor at the sending end (ND36)
  RtArray<int32> CondRecvNode;  // node of each mode's conductor at the receiving end (ND36)
  RtArray<f64> TlSendV;  // phase voltage at the sending end at the end of the last step (ND36)
  RtArray<f64> TlRecvV;  // phase voltage at the receiving end at the end of the last step (ND36)
  RtArray<f64> BergEndState1;  // modal history current at the sending end (ND36)
  RtArray<f64> BergEndState2;  // modal history current at the receiving end (ND36)
  RtArray<f64> BergFiltState1;  // filter state at the sending end (smoothed wave / previous history) (ND36)
  RtArray<f64> BergFiltState2;  // filter state at the receiving end (ND36)
  RtArray<f64> BergLossFactors1;  // loss factors of the first resistance value (ND36, 2)
  RtArray<f64> BergLossFactors2;  // loss factors of the second resistance value (ND36, 2)
  RtArray<f64> ModePropConst;  // constant term of the propagation function (ND36)
  RtArray<f64> ModeCondEq;  // equivalent conductance of the mode (ND36)
  RtArray<f64> ModeDelayFrac;  // fraction of a step beyond ModeDelaySteps (ND36)
  RtArray<int32> ModeDelaySteps;  // travel time in whole steps (slots of the mode in the wave buffers) (ND36)
  RtArray<int32> ModeBufPos;  // cyclic position in the mode's buffer slots (ND36)
  RtArray<int32> ModePropPoleCount;  // propagation poles of the mode (ND36)
  RtArray<int32> ModeSurgePoleCount;  // surge-impedance poles of the mode (ND36)
  RtArray<f64> TlSendWaveBuf;  // travelling-wave history, sending side (ND31)
  RtArray<f64> TlRecvWaveBuf;  // travelling-wave history, receiving side (ND31)
  RtArray<f64> TlSendVBuf;  // modal voltage history, sending end (ND31)
  RtArray<f64> TlRecvVBuf;  // modal voltage history, receiving end (ND31)
  RtArray<f64> TiConst;  // constant transformation terms (ND32)
  RtArray<int32> TiPoleCount;  // poles of each fitted transformation term (ND32)
  RtArray<f64> TlTransConv1;  // transformation-term convolution data 1 (ND33)
  RtArray<f64> TlTransConv2;  // transformation-term convolution data 2 (ND33)
  RtArray<f64> TlTransConv3;  // transformation-term convolution data 3 (ND33)
  RtArray<f64> TlTransConv4;  // transformation-term convolution data 4 (ND33)
  RtArray<f64> TlTransConv5;  // transformation-term convolution data 5 (ND33)
  RtArray<f64> TlTransConv6;  // transformation-term convolution data 6 (ND33)
  RtArray<f64> TlTransConv7;  // transformation-term convolution data 7 (ND33)
  RtArray<c64> PropAlpha;  // propagation-pole convolution coefficient alpha (ND34)
  RtArray<c64> PropMu;  // propagation-pole convolution coefficient mu (ND34)
  RtArray<c64> PropLambda;  // propagation-pole convolution coefficient lambda (ND34)
  RtArray<c64> TlPropConv4;  // propagation-function history 1 (ND34)
  RtArray<c64> TlPropConv5;  // propagation-function history 2 (ND34)
  RtArray<c64> SurgeCoef;  // surge-impedance convolution coefficients (ND35)
  RtArray<c64> SurgeExpRatio;  // surge-impedance convolution exponential ratios (ND35)
  RtArray<c64> TlSurgeConv3;  // surge-impedance history 1 (ND35)
  RtArray<c64> TlSurgeConv4;  // surge-impedance history 2 (ND35)
  RtArray<Text200> PhInputText;  // text after TLINE-INPUT-DATA of each phase-domain line (ND41)
  RtArray<int32> PhSendSS;  // subsystem of the sending end (ND41)
  RtArray<int32> PhRecvSS;  // subsystem of the receiving end (ND41)
  RtArray<int32> PhCondCount;  // number of conductors (ND41)
  RtArray<logical> PhInfLength;  // option INFLENGTH given (ND41)
  RtArray<int32> PhGroupCount;  // number of delay groups (ND41) [reset]
  RtArray<int32> PhMaxDelaySteps;  // history length h (largest delay in steps) (ND41) [reset]
  RtArray<int32> PhHistPos;  // current slot of the line's history (ND41) [reset]
  RtArray<int32> PhCondSendNode;  // node of each conductor at the sending end (ND42)
  RtArray<int32> PhCondRecvNode;  // node of each conductor at the receiving end (ND42)
  RtArray<int32> PhGroupPos;  // slot from which each delay group reads (group, line) (ND43, ND41) [reset]
  RtArray<int32> PhDelaySteps;  // delay of each group in whole steps (line, group) (ND41, ND43) [reset]
  RtArray<int32> PhGroupPoleCount;  // propagation poles of each group (ND43, ND41) [reset]
  RtArray<f64> PhDelayFrac;  // fractional delay of each group (line, group) (ND41, ND43) [reset]
  RtArray<c64> PhPropExp;  // propagation convolution exponentials (pole, group, line) (ND49, ND43, ND41) [reset]
  RtArray<c64> PhPropCoefA;  // propagation convolution coefficients A (ND49, ND43, ND41)
  RtArray<c64> PhPropCoefB;  // propagation convolution coefficients B (ND49, ND43, ND41)
  RtArray<f64> PhNgMat1;  // per group one value per conductor (conductor, group, line) (ND43, ND43, ND41) [reset]
  RtArray<f64> PhNgMat2;  // second per-group values per conductor (ND43, ND43, ND41) [reset]
  RtArray<int32> PhYcPoleCount;  // characteristic-admittance poles of each column (ND43, ND41) [reset]
  RtArray<f64> PhModephReal1;  // per-conductor sum, sending end (ND43, ND41) [reset]
  RtArray<f64> PhModephReal2;  // per-conductor sum, receiving end (ND43, ND41) [reset]
  RtArray<f64> PhModephReal3;  // per-conductor history term, sending end (ND43, ND41) [reset]
  RtArray<f64> PhModephReal4;  // per-conductor history term, receiving end (ND43, ND41) [reset]
  RtArray<f64> PhYcCondEq;  // equivalent conductance matrix of the characteristic admittance (ND43, ND43, ND41) [reset]
  RtArray<c64> PhYcExp;  // characteristic-admittance exponentials (pole, column, line) (ND49, ND43, ND41) [reset]
  RtArray<c64> PhModephConv2;  // characteristic-admittance convolution terms 2 (ND49, ND43, ND41) [reset]
  RtArray<c64> PhModephConv3;  // characteristic-admittance convolution terms 3 (ND49, ND43, ND41) [reset]
  RtArray<f64> PhTravBuf1;  // travelling-wave history 1 (h + 1 slots per conductor) (ND44) [reset]
  RtArray<f64> PhTravBuf2;  // travelling-wave history 2 (ND44) [reset]
  RtArray<f64> PhPropConst;  // constant propagation terms (ND45) [reset]
  RtArray<c64> PhPropResidue;  // propagation residues (ND46) [reset]
  RtArray<c64> PhYcHistCoef;  // characteristic-admittance history coefficients (ND47) [reset]
  RtArray<c64> PhXhk1;  // XHK terms 1 (ND48) [reset]
  RtArray<c64> PhXhk2;  // XHK terms 2 (ND48) [reset]
  RtArray<Text200> MfdtdInputText;  // text after TLINE-INPUT-DATA of each MFDTD line (ND53)
  RtArray<int32> MfdtdSendSS;  // subsystem of the sending end (ND53) [reset]
  RtArray<int32> MfdtdRecvSS;  // subsystem of the receiving end (ND53) [reset]
  RtArray<int32> MfdtdCondCount;  // number of conductors (ND53) [reset]
  RtArray<logical> MfdtdInfLength;  // option INFLENGTH given (ND53) [reset]
  RtArray<int32> MfdtdSegCount;  // number of spatial segments (ND53) [reset]
  RtArray<int32> MfdtdPoleCount;  // poles of the series-impedance fit (ND53) [reset]
  RtArray<f64> MfdtdSegLength;  // spatial segment length (m) (ND53) [reset]
  RtArray<int32> MfdtdCondSendNode;  // node of each conductor at the sending end (ND54) [reset]
  RtArray<int32> MfdtdCondRecvNode;  // node of each conductor at the receiving end (ND54) [reset]
  RtArray<f64> Zeta1;  // recursive-convolution matrix (snapshot "!Zeta1:") (ND55, ND55, ND53) [reset]
  RtArray<f64> Xhi1;  // recursive-convolution matrix ("!Xhi1:") (ND55, ND55, ND53) [reset]
  RtArray<f64> ZpInv;  // inverse series matrix ("!Zp^-1:") (ND55, ND55, ND53) [reset]
  RtArray<f64> Zm;  // second series matrix ("!Zm:") (ND55, ND55, ND53) [reset]
  RtArray<f64> Yp;  // shunt matrix ("!Yp:") (ND55, ND55, ND53) [reset]
  RtArray<f64> YpInv;  // inverse shunt matrix ("!Yp^-1:") (ND55, ND55, ND53) [reset]
  RtArray<f64> Ym;  // second shunt matrix ("!Ym:") (ND55, ND55, ND53) [reset]
  RtArray<f64> Yh;  // third shunt matrix ("!Yh:") (ND55, ND55, ND53) [reset]
  RtArray<f64> Zeta2;  // convolution coefficients per pole ("!Zeta2:") (ND56, ND53) [reset]
  RtArray<f64> Xhi2;  // convolution coefficients per pole ("!Xhi2:") (ND56, ND53) [reset]
  RtArray<c64> Alpha;  // poles of the fit ("!Alpha:") (ND56, ND53) [reset]
  RtArray<c64> Ai;  // residue matrix per pole ("!Ai:") (ND55, ND55, ND56, ND53) [reset]
  RtArray<f64> ISH;  // ("!ISH:") (ND55, ND53) [reset]
  RtArray<f64> ILH;  // ("!ILH:") (ND55, ND53) [reset]
  RtArray<f64> MfHistV;  // history voltage per conductor and increment (ND55, ND57, ND53) [reset]
  RtArray<f64> MfHistI1;  // history current 1 (ND55, ND57, ND53) [reset]
  RtArray<f64> MfHistI2;  // history current 2 (ND55, ND57, ND53) [reset]
  RtArray<f64> MfHistI3;  // history current 3 (ND55, ND57, ND53) [reset]
  RtArray<f64> MfCurrent;  // current per conductor and increment (ND55, ND57, ND53) [reset]
  RtArray<c64> MfHistPsi;  // history psi (ND55, ND57, ND56, ND53) [reset]
  RtArray<int32> XplSrvKey;  // key of each server line in the XPL line table message (ND69)
  RtArray<int32> XplCliKey;  // key of each client line (ND70)
  RtArray<int32> XplServerPort;  // port of each server line's link (ND69)
  RtArray<int32> XplClientPort;  // port of each client line's link (ND70)
  RtArray<int32> XplSrvForeignId;  // client id of the other process (server lines) (ND69)
  RtArray<int32> XplCliForeignId;  // client id of the other process (client lines) (ND70)
  RtArray<logical> XplSrvDone;  // set-up result / message received this step (server lines) (ND69)
  RtArray<logical> XplCliDone;  // set-up result / message received this step (client lines) (ND70)
  RtArray<f64> XplSrvValues;  // values received from the client per conductor (max(ND5, ND43), ND69)
  RtArray<int32> XplClientSS;  // subsystem of the client line's local end (ND70)
  RtArray<int32> XplClientNode;  // node per conductor at the client line's local end (max(ND5, ND43), ND70)
  RtArray<Text72> XplHost;  // host of each link: server lines first, then client lines (ND69 + ND70)
  RtArray<f64> TermG;  // terminal conductance matrix of the line being read (ND5, ND5)
  RtArray<f64> TermWork;  // intermediate product of the modal terminal conductance (ND5, ND5)
  RtArray<f64> PzPoles;  // pole-zero fit work: poles (ND8)
  RtArray<f64> PzZeros;  // pole-zero fit work: zeros (ND8)
  RtArray<f64> PzResidues;  // pole-zero fit work: residues (ND8)
  RtArray<c64> CpxPoles;  // complex pole-residue fit work: poles (ND8)
  RtArray<c64> CpxResidues;  // complex pole-residue fit work: residues (ND8)
  RtArray<c64> PhYcPole;  // reader work: admittance poles (ND43, ND49)
  RtArray<c64> PhYcResidue;  // reader work: admittance residues (ND43, ND43, ND49)
  RtArray<c64> PhYcAlpha;  // reader work (ND43, ND49)
  RtArray<c64> PhYcBeta;  // reader work (ND43, ND49)
  RtArray<c64> PhGroupPole;  // reader work: propagation poles (ND43, ND49)
  RtArray<f64> PhYcConst;  // reader work: constant admittance term (ND43, ND43)
  RtArray<f64> PhGroupDelay;  // reader work: travel time of each group (s) (ND43)
  RtArray<f64> MfdtdR;  // MFDTD set-up work: series resistance (ND55, ND55) [reset]
  RtArray<f64> MfdtdL;  // MFDTD set-up work: series inductance (ND55, ND55) [reset]
  RtArray<f64> MfdtdG;  // MFDTD set-up work: shunt conductance (ND55, ND55) [reset]
  RtArray<f64> MfdtdC;  // MFDTD set-up work: shunt capacitance (ND55, ND55) [reset]
  RtArray<f64> MfdtdResOverPole;  // MFDTD set-up work (ND55, ND55) [reset]
  RtArray<c64> MfRdCMat;  // MFDTD reader work (ND55, ND55)
  RtArray<f64> PhStepMat1;  // per-step work (ND43, ND43, ND41)
  RtArray<f64> PhStepMat2;  // per-step work (ND43, ND43, ND41)
  RtArray<f64> PhStepVec1;  // per-step work (ND43)
  RtArray<f64> PhStepVec2;  // per-step work (ND43)
  RtArray<int32> PhStepInt;  // per-step work: previous PhGroupPos (ND43, ND41)
  RtArray<f64> MfStepVec1;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec2;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec3;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec4;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec5;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec6;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec7;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec8;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec9;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec10;  // per-step work (ND55) [reset]
  RtArray<f64> MfStepVec11;  // per-step work (ND55) [reset]
  RtArray<c64> MfStepCMat;  // per-step work (ND55, ND56) [reset]
  RtArray<f64> MfStepMat;  // per-step work (ND55, ND57) [reset]

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    visit([&f](const char* name, auto& a, bool) { f(name, a); });
  }
  // Calls f(name, array) for every array that the run-start reset clears
  // (those marked [reset]).
  template <typename F>
  void for_each_reset_array(F&& f) {
    visit([&f](const char* name, auto& a, bool reset) {
      if (reset) f(name, a);
    });
  }

 private:
  // Every array once, in declaration order, with whether the run-start reset
  // clears it.
  template <typename F>
  void visit(F&& f) {
    f("LineTable", LineTable, true);
    f("LineTermG", LineTermG, true);
    f("LineName", LineName, false);
    f("EndNodesSend", EndNodesSend, false);
    f("EndNodesRecv", EndNodesRecv, false);
    f("ModalInputText", ModalInputText, false);
    f("ModalSendSS", ModalSendSS, false);
    f("ModalRecvSS", ModalRecvSS, false);
    f("ModalCondCount", ModalCondCount, false);
    f("ModalFreqDep", ModalFreqDep, false);
    f("LineInfLength", LineInfLength, false);
    f("BergFilterCoef", BergFilterCoef, false);
    f("BergEndFilterCoef", BergEndFilterCoef, false);
    f("CondSendNode", CondSendNode, false);
    f("CondRecvNode", CondRecvNode, false);
    f("TlSendV", TlSendV, false);
    f("TlRecvV", TlRecvV, false);
    f("BergEndState1", BergEndState1, false);
    f("BergEndState2", BergEndState2, false);
    f("BergFiltState1", BergFiltState1, false);
    f("BergFiltState2", BergFiltState2, false);
    f("BergLossFactors1", BergLossFactors1, false);
    f("BergLossFactors2", BergLossFactors2, false);
    f("ModePropConst", ModePropConst, false);
    f("ModeCondEq", ModeCondEq, false);
    f("ModeDelayFrac", ModeDelayFrac, false);
    f("ModeDelaySteps", ModeDelaySteps, false);
    f("ModeBufPos", ModeBufPos, false);
    f("ModePropPoleCount", ModePropPoleCount, false);
    f("ModeSurgePoleCount", ModeSurgePoleCount, false);
    f("TlSendWaveBuf", TlSendWaveBuf, false);
    f("TlRecvWaveBuf", TlRecvWaveBuf, false);
    f("TlSendVBuf", TlSendVBuf, false);
    f("TlRecvVBuf", TlRecvVBuf, false);
    f("TiConst", TiConst, false);
    f("TiPoleCount", TiPoleCount, false);
    f("TlTransConv1", TlTransConv1, false);
    f("TlTransConv2", TlTransConv2, false);
    f("TlTransConv3", TlTransConv3, false);
    f("TlTransConv4", TlTransConv4, false);
    f("TlTransConv5", TlTransConv5, false);
    f("TlTransConv6", TlTransConv6, false);
    f("TlTransConv7", TlTransConv7, false);
    f("PropAlpha", PropAlpha, false);
    f("PropMu", PropMu, false);
    f("PropLambda", PropLambda, false);
    f("TlPropConv4", TlPropConv4, false);
    f("TlPropConv5", TlPropConv5, false);
    f("SurgeCoef", SurgeCoef, false);
    f("SurgeExpRatio", SurgeExpRatio, false);
    f("TlSurgeConv3", TlSurgeConv3, false);
    f("TlSurgeConv4", TlSurgeConv4, false);
    f("PhInputText", PhInputText, false);
    f("PhSendSS", PhSendSS, false);
    f("PhRecvSS", PhRecvSS, false);
    f("PhCondCount", PhCondCount, false);
    f("PhInfLength", PhInfLength, false);
    f("PhGroupCount", PhGroupCount, true);
    f("PhMaxDelaySteps", PhMaxDelaySteps, true);
    f("PhHistPos", PhHistPos, true);
    f("PhCondSendNode", PhCondSendNode, false);
    f("PhCondRecvNode", PhCondRecvNode, false);
    f("PhGroupPos", PhGroupPos, true);
    f("PhDelaySteps", PhDelaySteps, true);
    f("PhGroupPoleCount", PhGroupPoleCount, true);
    f("PhDelayFrac", PhDelayFrac, true);
    f("PhPropExp", PhPropExp, true);
    f("PhPropCoefA", PhPropCoefA, false);
    f("PhPropCoefB", PhPropCoefB, false);
    f("PhNgMat1", PhNgMat1, true);
    f("PhNgMat2", PhNgMat2, true);
    f("PhYcPoleCount", PhYcPoleCount, true);
    f("PhModephReal1", PhModephReal1, true);
    f("PhModephReal2", PhModephReal2, true);
    f("PhModephReal3", PhModephReal3, true);
    f("PhModephReal4", PhModephReal4, true);
    f("PhYcCondEq", PhYcCondEq, true);
    f("PhYcExp", PhYcExp, true);
    f("PhModephConv2", PhModephConv2, true);
    f("PhModephConv3", PhModephConv3, true);
    f("PhTravBuf1", PhTravBuf1, true);
    f("PhTravBuf2", PhTravBuf2, true);
    f("PhPropConst", PhPropConst, true);
    f("PhPropResidue", PhPropResidue, true);
    f("PhYcHistCoef", PhYcHistCoef, true);
    f("PhXhk1", PhXhk1, true);
    f("PhXhk2", PhXhk2, true);
    f("MfdtdInputText", MfdtdInputText, false);
    f("MfdtdSendSS", MfdtdSendSS, true);
    f("MfdtdRecvSS", MfdtdRecvSS, true);
    f("MfdtdCondCount", MfdtdCondCount, true);
    f("MfdtdInfLength", MfdtdInfLength, true);
    f("MfdtdSegCount", MfdtdSegCount, true);
    f("MfdtdPoleCount", MfdtdPoleCount, true);
    f("MfdtdSegLength", MfdtdSegLength, true);
    f("MfdtdCondSendNode", MfdtdCondSendNode, true);
    f("MfdtdCondRecvNode", MfdtdCondRecvNode, true);
    f("Zeta1", Zeta1, true);
    f("Xhi1", Xhi1, true);
    f("ZpInv", ZpInv, true);
    f("Zm", Zm, true);
    f("Yp", Yp, true);
    f("YpInv", YpInv, true);
    f("Ym", Ym, true);
    f("Yh", Yh, true);
    f("Zeta2", Zeta2, true);
    f("Xhi2", Xhi2, true);
    f("Alpha", Alpha, true);
    f("Ai", Ai, true);
    f("ISH", ISH, true);
    f("ILH", ILH, true);
    f("MfHistV", MfHistV, true);
    f("MfHistI1", MfHistI1, true);
    f("MfHistI2", MfHistI2, true);
    f("MfHistI3", MfHistI3, true);
    f("MfCurrent", MfCurrent, true);
    f("MfHistPsi", MfHistPsi, true);
    f("XplSrvKey", XplSrvKey, false);
    f("XplCliKey", XplCliKey, false);
    f("XplServerPort", XplServerPort, false);
    f("XplClientPort", XplClientPort, false);
    f("XplSrvForeignId", XplSrvForeignId, false);
    f("XplCliForeignId", XplCliForeignId, false);
    f("XplSrvDone", XplSrvDone, false);
    f("XplCliDone", XplCliDone, false);
    f("XplSrvValues", XplSrvValues, false);
    f("XplClientSS", XplClientSS, false);
    f("XplClientNode", XplClientNode, false);
    f("XplHost", XplHost, false);
    f("TermG", TermG, false);
    f("TermWork", TermWork, false);
    f("PzPoles", PzPoles, false);
    f("PzZeros", PzZeros, false);
    f("PzResidues", PzResidues, false);
    f("CpxPoles", CpxPoles, false);
    f("CpxResidues", CpxResidues, false);
    f("PhYcPole", PhYcPole, false);
    f("PhYcResidue", PhYcResidue, false);
    f("PhYcAlpha", PhYcAlpha, false);
    f("PhYcBeta", PhYcBeta, false);
    f("PhGroupPole", PhGroupPole, false);
    f("PhYcConst", PhYcConst, false);
    f("PhGroupDelay", PhGroupDelay, false);
    f("MfdtdR", MfdtdR, true);
    f("MfdtdL", MfdtdL, true);
    f("MfdtdG", MfdtdG, true);
    f("MfdtdC", MfdtdC, true);
    f("MfdtdResOverPole", MfdtdResOverPole, true);
    f("MfRdCMat", MfRdCMat, false);
    f("PhStepMat1", PhStepMat1, false);
    f("PhStepMat2", PhStepMat2, false);
    f("PhStepVec1", PhStepVec1, false);
    f("PhStepVec2", PhStepVec2, false);
    f("PhStepInt", PhStepInt, false);
    f("MfStepVec1", MfStepVec1, true);
    f("MfStepVec2", MfStepVec2, true);
    f("MfStepVec3", MfStepVec3, true);
    f("MfStepVec4", MfStepVec4, true);
    f("MfStepVec5", MfStepVec5, true);
    f("MfStepVec6", MfStepVec6, true);
    f("MfStepVec7", MfStepVec7, true);
    f("MfStepVec8", MfStepVec8, true);
    f("MfStepVec9", MfStepVec9, true);
    f("MfStepVec10", MfStepVec10, true);
    f("MfStepVec11", MfStepVec11, true);
    f("MfStepCMat", MfStepCMat, true);
    f("MfStepMat", MfStepMat, true);
  }
};
inline LineGroup g_lines;

}  // namespace korva
