// The Mardo model: its work area, its output block, and the initialise and
// step functions that run every control block once per controller sample.
#pragma once

#include <cstdint>
#include <cstring>

#include "controllers/mardo/blocks/blocks.hpp"

namespace korva::mardo {

// Transition ramp of a grid setpoint source change.
struct MardoTransRamp {
  std::uint8_t First;
  std::uint8_t Mode;    // 1 idle, 2 ramping
  std::uint32_t Count;  // saturating step counter
  float Rate;
  float Held;
  float Out;
  float Last;
};

// Ramp of a schedule change.
struct MardoSchedRamp {
  std::int32_t ActivePrev;
  float Out;
  float PrevIn;
  float Rate;
  float Held;
};

// Hold of a reactive capability over a fault ride-through.
struct MardoRtHold {
  std::uint8_t Latch;
  std::uint8_t NotFrtPrev;
  std::uint8_t First;
  float Saved;
  float LastLive;
  float Hist[20];  // oldest first
};

// The places of one step: block outputs and the glue's values. They live in
// the work area so that nothing of the step is kept on the stack and every
// value a block leaves unwritten keeps what it held.
struct MardoStepPlaces {
  PwrRtOutputs PwrRtOut;
  MardoSignalRecord IslandResPwrIn;  // the previous step's ResPwrMngmt record, as handed on
  std::int32_t EgyMode;              // in: the EgyMngmt enable; out: the energy-management word
  MardoSignalRecord Egy5, Egy6;
  MardoSignalRecord PlantState, PlantSubState, Island11;
  std::uint8_t SyncCondGood;
  MardoSignalRecord Frt;
  std::int32_t StateGateHold;
  MardoSignalRecord StateGateHoldRec;
  std::int32_t FrqRespSelErr;
  float FrqPoiCorr, FrqPoiMeas;
  MardoSignalRecord EfrPwr;
  std::uint8_t EfrSocMgmtInDb, EfrRestoreSoc;
  MardoSignalRecord FfrPwr;
  std::uint8_t FfrRestoreSoc;
  float FcasTable[10];
  float FcasEna;
  MardoSignalRecord Srl5, Srl6, Srl7, Srl8, Srl9;
  float FrqRespTotUp, FrqRespTotLo, FrqRespResUp, FrqRespResLo;
  std::uint8_t GenRefUnderLoad;
  MardoSignalRecord GenMinLoadRec;
  MardoSignalRecord ResGenSpnt, ResPwrSpnt, Res8, Res9, Res12;
  std::uint8_t ResFlag10, ResFlag11;
  MardoSignalRecord GenTransRec;
  MardoSignalRecord FipSpnt, PeakSpnt;
  std::int32_t Trigger;
  MardoSignalRecord GridFipRampRec, PeakShaveRampRec;
  MardoSignalRecord PslOut8, PoiSpntLimRecB;
  float PairA[2];  // PoiPwrAtLim, later the scheduler's PV and battery unit setpoints
  float Psl11[2];
  float PairB[2];  // PoiSpntLim output, later the PV and battery reactive setpoints
  float AprPwrMpp;
  std::uint8_t AprResActive;
  MardoSignalRecord AprPwrAtSpntRec;
  std::uint16_t FrqDroopActive, FrqDroopUnderFrq, FrqDroopRecovRamp;
  MardoSignalRecord FrqDroopSpntA, FrqDroopSpntB;
  std::uint8_t FrqDroopCurveOk;
  MardoSignalRecord Prl9, Prl10, Prl11;
  MardoSignalRecord FcasPwr;
  MardoSignalRecord PwrAtSpntRampRec;
  MardoSignalRecord Ds3Pwr, Ds3Out15;
  MardoSignalRecord FrqRespPwrRec, FrqRespAvailRec;
  MardoSignalRecord PoiSpntUp, PoiSpntLo;
  MardoSignalRecord Prio9, Prio10;
  float Share8, Share9;  // the power share: added to the upper, taken off the lower POI setpoint
  MardoSignalRecord Share10, Share11;
  MardoSignalRecord SyncA, SyncB;
  MardoSignalRecord Shift8, Shift9, Shift10, Shift11;
  MardoSignalRecord Soc9, Soc10;
  std::int32_t SocIo11, SocIo12;
  MardoSignalRecord ShiftLim10;
  MardoSignalRecord Rrc11;
  MardoSignalRecord SocMgmt7;
  MardoSpntBundle Bundle;
  MardoSignalRecord Pv12, Pv13, PvSchedIn, BatSchedIn;
  float Pv16, Pv17, BatDisLim, BatChrLim, Pv22;
  std::int32_t SchedActive, SchedSame;
  MardoSignalRecord SchedRampBatRec, SchedRampPvRec, SchedRampRtRec;
  std::int32_t Sched14;
  std::int32_t PvCtrlEna;
  float PvFeedback, PvCtrlOut;
  MardoSignalRecord PvSpntRec;
  MardoSignalRecord Fix7;
  float CosPhiMeas;
  MardoSignalRecord CosP7, Droop6;
  float VtgRef;
  MardoSignalRecord Curve7;  // the Q (P) curve output, replaced by the bounded reactive setpoint
  MardoSignalRecord ExtRtRec;
  float Rts17, Rts18, Rts19, Rts20;
  float HeldPvRtAvail, HeldBatRtAvailPos, HeldBatRtAvailNeg;
  float RtFeedback, RtNom;
  std::uint8_t StbyOut7, StbyActive;
  std::uint8_t RtCtrl19;
  MardoSignalRecord RtCtrl20, RtCtrl21;
  std::int32_t RtCtrl22;
  MardoSignalRecord Vtg21, Vtg22, Vtg23;
  std::uint8_t Vtg24;
  MardoSignalRecord DispatchCmd;
  std::uint8_t RpmWarn;
  MardoSignalRecord Rpm6, Rpm7;
  MardoSignalRecord RtRecA, RtRecB;
  std::int32_t HybOnly;
  float BatMeas;
  float Bat15;
  std::uint32_t Bat16;  // the battery controller set in use (1 or 2)
  MardoSignalRecord BatSpntRec;
  MardoSignalRecord Fc9;
  float Sr15, Sr16, Sr17, Sr18, Sr19;
  MardoSignalRecord Sr20, Sr21, Sr22, Sr23, Sr24, Sr25, Sr26, Sr27;
  MardoSignalRecord Srr10, Srr11, Srr12, Srr13;
  MardoSignalRecord Dyn5;
  MardoSignalRecord Ess4, Ess5;
};

// What the step keeps from one step to the next.
struct MardoStepState {
  MardoSignalRecord PrevResPwr12, PrevSyncA, PrevSyncB, PrevVtg21, PrevFrqCtrl9;
  float PrevPv16, PrevPv17;
  float PrevBatDisLim, PrevBatChrLim;    // PvPwrAtSpnt[20], [21] of the previous step
  float Prev2BatDisLim, Prev2BatChrLim;  // ... and of the step before it
  float PrevPvSpnt, PrevBatSpnt;         // the PV and battery setpoints of the previous step
  std::int32_t PrevSched14;
  MardoSignalRecord PrevRtCtrl20;
  std::uint8_t PrevStbyActive;
  std::uint8_t PvByte18, PvByte19;       // two state bytes of the PV setpoint block
  FfrState2 Ffr2;                        // second state area of the fast frequency response
  MardoTransRamp TransRamp[3];           // feed-in, peak shaving, (unused)
  std::uint8_t EdgeG, EdgeM, EdgeH;      // grid-connected, sub-state match, sub-state 16
  MardoSchedRamp SchedRamp[3];           // battery, PV, reactive
  std::uint32_t SchedCount;
  std::uint8_t SchedFirst, SchedMode;
  std::int32_t PrevSchedWordA;
  float TimerA, TimerAInc, TimerB, TimerBInc;
  MardoRtHold RtHold[3];                 // BatPwrRtAvailPos, BatPwrRtAvailNeg, PvPwrRtAvail
  float BatHist[10];                     // newest first
  std::uint8_t BatHistFirst;
  float RecipBatBasis, RecipBat, RecipVtgBasis, RecipVtg;
  std::uint32_t StepCountPad;            // the word that aligned StepCount to 8 bytes (the layout stays)
  MardoWide<std::uint64_t> StepCount;    // model steps since initialisation
};

// The model's work area: every block's state in the order of the model, then
// the step's own places and state.
struct MardoWork {
  StopRampState StopRamp;
  PvPwrAtSpntState PvPwrAtSpnt;
  EgyMngmtState EgyMngmt;
  VtgPwrRtDroopState VtgPwrRtDroop;
  RpmState Rpm;
  PwrAtPwrRtCurveState PwrAtPwrRtCurve;
  PwrRtSpntState PwrRtSpnt;
  CosPhiPState CosPhiP;
  FixCosPhiState FixCosPhi;
  SpntRampRateState SpntRampRate;
  IslandManagerState IslandManager;
  StateGateState StateGate;
  FrtDetectionState FrtDetection;
  PwrRtState PwrRt;
  DynInvMngmtState DynInvMngmt;
  VtgCtrlState VtgCtrl;
  DispatchState Dispatch;
  InvStbyState InvStby;
  PwrRtCtrlState PwrRtCtrl;
  PvPwrAtCtrlState PvPwrAtCtrl;
  FrqCtrlState FrqCtrl;
  BatPwrAtCtrlState BatPwrAtCtrl;
  EgyShiftSchedState EgyShiftSched;
  SocMgmtState SocMgmt;
  SocCtrlState SocCtrl;
  EgyShiftState EgyShift;
  PvRrcState PvRrc;
  PoiPwrAtSpntState PoiPwrAtSpnt;
  EgyShiftSocState EgyShiftSoc;
  FrqRespPrioState FrqRespPrio;
  FrqPoiState FrqPoi;
  PwrAtSpntRampState PwrAtSpntRamp;
  SyncRampState SyncRamp;
  EgyShiftLimState EgyShiftLim;
  GridPeakShaveState GridPeakShave;
  GridFipState GridFip;
  ResPwrMngmtState ResPwrMngmt;
  GenTransRampState GenTransRamp;
  GenRppState GenRpp;
  GenMinLoadState GenMinLoad;
  FrqPoiCompState FrqPoiComp;
  FrqDroopState FrqDroop;
  SrlState Srl;
  PrlState Prl;
  FfrState Ffr;
  FCASContState FCASCont;
  EfrState Efr;
  DS3State DS3;
  PoiSpntLimState PoiSpntLim;
  AprState Apr;
  MardoStepPlaces Step;
  MardoStepState Keep;
};

// The model's output block, read by the wrapper.
struct MardoOutputs {
  MardoSignalRecord Rec[20];   // output records 0 to 19
  float Flt[9];                // output floats 0 to 8
  std::uint8_t Byte[4];        // output bytes 0 to 3
  std::int32_t Word[2];        // output words 0 and 1
  MardoSpntBundle Bundle;      // the setpoint bundle with its replaced records
};

// The model's handle on one instance: the trigger-state bytes of the
// energy-shift scheduler and the work area.
struct MardoModelRecord {
  std::uint8_t* TriggerState;
  MardoWork* Work;
};

void Mardo_initialize(const MardoModelRecord* model, MardoOutputs* out);
void Mardo_step(const MardoModelRecord* model, MardoOutputs* out);
void Mardo_terminate();
// Restarts every chart whose stored state is out of its range (one log line each).
void Mardo_checkRestored(MardoWork* w);

}  // namespace korva::mardo
