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
    f("LineTable", LineTable);
    f("LineTermG", LineTermG);
    f("LineName", LineName);
    f("EndNodesSend", EndNodesSend);
    f("EndNodesRecv", EndNodesRecv);
    f("ModalInputText", ModalInputText);
    f("ModalSendSS", ModalSendSS);
    f("ModalRecvSS", ModalRecvSS);
    f("ModalCondCount", ModalCondCount);
    f("ModalFreqDep", ModalFreqDep);
    f("LineInfLength", LineInfLength);
    f("BergFilterCoef", BergFilterCoef);
    f("BergEndFilterCoef", BergEndFilterCoef);
    f("CondSendNode", CondSendNode);
    f("CondRecvNode", CondRecvNode);
    f("TlSendV", TlSendV);
    f("TlRecvV", TlRecvV);
    f("BergEndState1", BergEndState1);
    f("BergEndState2", BergEndState2);
    f("BergFiltState1", BergFiltState1);
    f("BergFiltState2", BergFiltState2);
    f("BergLossFactors1", BergLossFactors1);
    f("BergLossFactors2", BergLossFactors2);
    f("ModePropConst", ModePropConst);
    f("ModeCondEq", ModeCondEq);
    f("ModeDelayFrac", ModeDelayFrac);
    f("ModeDelaySteps", ModeDelaySteps);
    f("ModeBufPos", ModeBufPos);
    f("ModePropPoleCount", ModePropPoleCount);
    f("ModeSurgePoleCount", ModeSurgePoleCount);
    f("TlSendWaveBuf", TlSendWaveBuf);
    f("TlRecvWaveBuf", TlRecvWaveBuf);
    f("TlSendVBuf", TlSendVBuf);
    f("TlRecvVBuf", TlRecvVBuf);
    f("TiConst", TiConst);
    f("TiPoleCount", TiPoleCount);
    f("TlTransConv1", TlTransConv1);
    f("TlTransConv2", TlTransConv2);
    f("TlTransConv3", TlTransConv3);
    f("TlTransConv4", TlTransConv4);
    f("TlTransConv5", TlTransConv5);
    f("TlTransConv6", TlTransConv6);
    f("TlTransConv7", TlTransConv7);
    f("PropAlpha", PropAlpha);
    f("PropMu", PropMu);
    f("PropLambda", PropLambda);
    f("TlPropConv4", TlPropConv4);
    f("TlPropConv5", TlPropConv5);
    f("SurgeCoef", SurgeCoef);
    f("SurgeExpRatio", SurgeExpRatio);
    f("TlSurgeConv3", TlSurgeConv3);
    f("TlSurgeConv4", TlSurgeConv4);
    f("PhInputText", PhInputText);
    f("PhSendSS", PhSendSS);
    f("PhRecvSS", PhRecvSS);
    f("PhCondCount", PhCondCount);
    f("PhInfLength", PhInfLength);
    f("PhGroupCount", PhGroupCount);
    f("PhMaxDelaySteps", PhMaxDelaySteps);
    f("PhHistPos", PhHistPos);
    f("PhCondSendNode", PhCondSendNode);
    f("PhCondRecvNode", PhCondRecvNode);
    f("PhGroupPos", PhGroupPos);
    f("PhDelaySteps", PhDelaySteps);
    f("PhGroupPoleCount", PhGroupPoleCount);
    f("PhDelayFrac", PhDelayFrac);
    f("PhPropExp", PhPropExp);
    f("PhPropCoefA", PhPropCoefA);
    f("PhPropCoefB", PhPropCoefB);
    f("PhNgMat1", PhNgMat1);
    f("PhNgMat2", PhNgMat2);
    f("PhYcPoleCount", PhYcPoleCount);
    f("PhModephReal1", PhModephReal1);
    f("PhModephReal2", PhModephReal2);
    f("PhModephReal3", PhModephReal3);
    f("PhModephReal4", PhModephReal4);
    f("PhYcCondEq", PhYcCondEq);
    f("PhYcExp", PhYcExp);
    f("PhModephConv2", PhModephConv2);
    f("PhModephConv3", PhModephConv3);
    f("PhTravBuf1", PhTravBuf1);
    f("PhTravBuf2", PhTravBuf2);
    f("PhPropConst", PhPropConst);
    f("PhPropResidue", PhPropResidue);
    f("PhYcHistCoef", PhYcHistCoef);
    f("PhXhk1", PhXhk1);
    f("PhXhk2", PhXhk2);
    f("MfdtdInputText", MfdtdInputText);
    f("MfdtdSendSS", MfdtdSendSS);
    f("MfdtdRecvSS", MfdtdRecvSS);
    f("MfdtdCondCount", MfdtdCondCount);
    f("MfdtdInfLength", MfdtdInfLength);
    f("MfdtdSegCount", MfdtdSegCount);
    f("MfdtdPoleCount", MfdtdPoleCount);
    f("MfdtdSegLength", MfdtdSegLength);
    f("MfdtdCondSendNode", MfdtdCondSendNode);
    f("MfdtdCondRecvNode", MfdtdCondRecvNode);
    f("Zeta1", Zeta1);
    f("Xhi1", Xhi1);
    f("ZpInv", ZpInv);
    f("Zm", Zm);
    f("Yp", Yp);
    f("YpInv", YpInv);
    f("Ym", Ym);
    f("Yh", Yh);
    f("Zeta2", Zeta2);
    f("Xhi2", Xhi2);
    f("Alpha", Alpha);
    f("Ai", Ai);
    f("ISH", ISH);
    f("ILH", ILH);
    f("MfHistV", MfHistV);
    f("MfHistI1", MfHistI1);
    f("MfHistI2", MfHistI2);
    f("MfHistI3", MfHistI3);
    f("MfCurrent", MfCurrent);
    f("MfHistPsi", MfHistPsi);
    f("XplSrvKey", XplSrvKey);
    f("XplCliKey", XplCliKey);
    f("XplServerPort", XplServerPort);
    f("XplClientPort", XplClientPort);
    f("XplSrvForeignId", XplSrvForeignId);
    f("XplCliForeignId", XplCliForeignId);
    f("XplSrvDone", XplSrvDone);
    f("XplCliDone", XplCliDone);
    f("XplSrvValues", XplSrvValues);
    f("XplClientSS", XplClientSS);
    f("XplClientNode", XplClientNode);
    f("XplHost", XplHost);
    f("TermG", TermG);
    f("TermWork", TermWork);
    f("PzPoles", PzPoles);
    f("PzZeros", PzZeros);
    f("PzResidues", PzResidues);
    f("CpxPoles", CpxPoles);
    f("CpxResidues", CpxResidues);
    f("PhYcPole", PhYcPole);
    f("PhYcResidue", PhYcResidue);
    f("PhYcAlpha", PhYcAlpha);
    f("PhYcBeta", PhYcBeta);
    f("PhGroupPole", PhGroupPole);
    f("PhYcConst", PhYcConst);
    f("PhGroupDelay", PhGroupDelay);
    f("MfdtdR", MfdtdR);
    f("MfdtdL", MfdtdL);
    f("MfdtdG", MfdtdG);
    f("MfdtdC", MfdtdC);
    f("MfdtdResOverPole", MfdtdResOverPole);
    f("MfRdCMat", MfRdCMat);
    f("PhStepMat1", PhStepMat1);
    f("PhStepMat2", PhStepMat2);
    f("PhStepVec1", PhStepVec1);
    f("PhStepVec2", PhStepVec2);
    f("PhStepInt", PhStepInt);
    f("MfStepVec1", MfStepVec1);
    f("MfStepVec2", MfStepVec2);
    f("MfStepVec3", MfStepVec3);
    f("MfStepVec4", MfStepVec4);
    f("MfStepVec5", MfStepVec5);
    f("MfStepVec6", MfStepVec6);
    f("MfStepVec7", MfStepVec7);
    f("MfStepVec8", MfStepVec8);
    f("MfStepVec9", MfStepVec9);
    f("MfStepVec10", MfStepVec10);
    f("MfStepVec11", MfStepVec11);
    f("MfStepCMat", MfStepCMat);
    f("MfStepMat", MfStepMat);
  }
  // Calls f(name, array) for every array that the run-start reset clears.
  template <typename F>
  void for_each_reset_array(F&& f) {
    f("LineTable", LineTable);
    f("LineTermG", LineTermG);
    f("PhGroupCount", PhGroupCount);
    f("PhMaxDelaySteps", PhMaxDelaySteps);
    f("PhHistPos", PhHistPos);
    f("PhGroupPos", PhGroupPos);
    f("PhDelaySteps", PhDelaySteps);
    f("PhGroupPoleCount", PhGroupPoleCount);
    f("PhDelayFrac", PhDelayFrac);
    f("PhPropExp", PhPropExp);
    f("PhNgMat1", PhNgMat1);
    f("PhNgMat2", PhNgMat2);
    f("PhYcPoleCount", PhYcPoleCount);
    f("PhModephReal1", PhModephReal1);
    f("PhModephReal2", PhModephReal2);
    f("PhModephReal3", PhModephReal3);
    f("PhModephReal4", PhModephReal4);
    f("PhYcCondEq", PhYcCondEq);
    f("PhYcExp", PhYcExp);
    f("PhModephConv2", PhModephConv2);
    f("PhModephConv3", PhModephConv3);
    f("PhTravBuf1", PhTravBuf1);
    f("PhTravBuf2", PhTravBuf2);
    f("PhPropConst", PhPropConst);
    f("PhPropResidue", PhPropResidue);
    f("PhYcHistCoef", PhYcHistCoef);
    f("PhXhk1", PhXhk1);
    f("PhXhk2", PhXhk2);
    f("MfdtdSendSS", MfdtdSendSS);
    f("MfdtdRecvSS", MfdtdRecvSS);
    f("MfdtdCondCount", MfdtdCondCount);
    f("MfdtdInfLength", MfdtdInfLength);
    f("MfdtdSegCount", MfdtdSegCount);
    f("MfdtdPoleCount", MfdtdPoleCount);
    f("MfdtdSegLength", MfdtdSegLength);
    f("MfdtdCondSendNode", MfdtdCondSendNode);
    f("MfdtdCondRecvNode", MfdtdCondRecvNode);
    f("Zeta1", Zeta1);
    f("Xhi1", Xhi1);
    f("ZpInv", ZpInv);
    f("Zm", Zm);
    f("Yp", Yp);
    f("YpInv", YpInv);
    f("Ym", Ym);
    f("Yh", Yh);
    f("Zeta2", Zeta2);
    f("Xhi2", Xhi2);
    f("Alpha", Alpha);
    f("Ai", Ai);
    f("ISH", ISH);
    f("ILH", ILH);
    f("MfHistV", MfHistV);
    f("MfHistI1", MfHistI1);
    f("MfHistI2", MfHistI2);
    f("MfHistI3", MfHistI3);
    f("MfCurrent", MfCurrent);
    f("MfHistPsi", MfHistPsi);
    f("MfdtdR", MfdtdR);
    f("MfdtdL", MfdtdL);
    f("MfdtdG", MfdtdG);
    f("MfdtdC", MfdtdC);
    f("MfdtdResOverPole", MfdtdResOverPole);
    f("MfStepVec1", MfStepVec1);
    f("MfStepVec2", MfStepVec2);
    f("MfStepVec3", MfStepVec3);
    f("MfStepVec4", MfStepVec4);
    f("MfStepVec5", MfStepVec5);
    f("MfStepVec6", MfStepVec6);
    f("MfStepVec7", MfStepVec7);
    f("MfStepVec8", MfStepVec8);
    f("MfStepVec9", MfStepVec9);
    f("MfStepVec10", MfStepVec10);
    f("MfStepVec11", MfStepVec11);
    f("MfStepCMat", MfStepCMat);
    f("MfStepMat", MfStepMat);
  }
};
inline LineGroup g_lines;

}  // namespace korva
