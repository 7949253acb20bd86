// State records of the QTX slow task 2.
//
// Records only: the task code reaches each record through its entry of the
// allocation table in qtx_layout.hpp (qtx_rec_get / qtx_rec_put copy it
// whole), so the layout here is the stored layout. Comments give each
// field's offset in its record. Names and types are those of the task's
// sections; the section titles head their groups.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korva {

// What task 2 hands to task 1, in a two-slot buffer of the whole record.
struct QtxT2ToT1 {
  float DcVol;  // +0
  float DcVolPos;  // +4
  float DcVolNeg;  // +8
  float StkDcAmp[3];  // +12
  float StkDcAmpSum;  // +24
  float DcPwr;  // +28
  uint8_t DcPreChaFb;  // +32
  uint8_t DcDschFb1;  // +33
  uint8_t DcDschFb2;  // +34
  int16_t StkSnsVal[18];  // +36
  uint8_t BatRecFlg[3];  // +72
  uint32_t BatStbyMod;  // +76
  uint8_t StkDcOvAmpFlg[3];  // +80
  uint8_t DcRecFltA;  // +83
  uint8_t DcRecOkB;  // +84
  uint8_t DcSrcFlg;  // +85
  uint32_t RlsIn;  // +88
  float RampDnStartVal1;  // +92
  float RampDnStartVal2;  // +96
  float RampDnStartVal3;  // +100
  float PwrAvg3s;  // +104
  uint32_t PwrAvgCnt;  // +108
  float PwrAvgB;  // +112
  uint32_t PwrAvgBCnt;  // +116
  float AcAmpRms[3];  // +120
  uint16_t SptModBits;  // +132
  uint16_t StbyChkReq;  // +134
  float HzSptGra;  // +136
  float BatDc_Vol;  // +140
  float BatDc_Amp;  // +144
};
static_assert(sizeof(QtxT2ToT1) == 148);

// What task 1 hands to task 2 (busy-flag buffers, then plain fields).
struct QtxTask2HandIn {
  float AmpGri_NsDQ[2];  // +0
  uint8_t AmpGri_NsDQ_Busy;  // +8
  uint32_t StaRec_Tsk2OutB;  // +12
  uint8_t StaRec_Tsk2OutB_Busy;  // +16
  uint32_t ChartIn_Tsk3Val;  // +20
  uint8_t ChartIn_Tsk3Val_Busy;  // +24
  uint32_t StaRec_StbyVal;  // +28
  uint8_t StaRec_StbyVal_Busy;  // +32
  uint32_t StaRec_Tsk2OutC;  // +36
  uint8_t StaRec_Tsk2OutC_Busy;  // +40
  uint32_t StaRec_Tsk2OutD;  // +44
  uint8_t StaRec_Tsk2OutD_Busy;  // +48
  uint32_t StaRec_Tsk2OutE;  // +52
  uint8_t StaRec_Tsk2OutE_Busy;  // +56
  int32_t GriMng_OpSt;  // +60
  uint8_t GriMng_OpSt_Busy;  // +64
  int32_t GriMng_BrgMod;  // +68
  uint8_t GriMng_BrgMod_Busy;  // +72
  uint32_t StaRec_Tsk2OutG;  // +76
  uint8_t StaRec_Tsk2OutG_Busy;  // +80
  uint16_t Sw2_MainFb;  // +82
  uint8_t Sw2_MainFb_Busy;  // +84
  uint32_t StaRec_Tsk2OutA;  // +88
  uint8_t StaRec_Tsk2OutA_Busy;  // +92
  uint32_t Dcs_CmdWord;  // +96
  uint8_t Dcs_CmdWord_Busy;  // +100
  uint32_t CtlOutWord_Copy;  // +104
  uint8_t CtlOutWord_Copy_Busy;  // +108
  uint32_t StaRec_Tsk2OutF;  // +112
  uint32_t GriMng_StaWordF;  // +116
  uint16_t GriMng_BrgRunFlg;  // +120
  int32_t GriMng_OpStPlain;  // +124
  uint32_t GriMng_StaWordB;  // +128
};
static_assert(sizeof(QtxTask2HandIn) == 132);

// Task 2's state in the work area.
struct QtxTask2Work {
  QtxT2ToT1 ToT1[2];  // the two slots of what task 1 takes over every period
  uint8_t ToT1Idx;     // the slot task 1 reads
  QtxTask2HandIn HandIn;  // what task 1 hands to task 2
  // Conversion-ratio estimate and slow handover values
  float T2_WAcFil;  // +432
  float T2_WDcFil;  // +436
  // Task-2 step frame
  float GriAmpRmsHold;  // +440
  uint8_t StaOut1;  // +444
  uint8_t StaOut2;  // +445
  uint8_t StaOut3;  // +446
  uint8_t StaOut4;  // +447
  uint8_t StaOut5;  // +448
  uint8_t StaOut6;  // +449
  uint8_t StaOut7;  // +450
  uint8_t StaOut8;  // +451
  uint8_t StaOut9;  // +452
  uint8_t StaOut10;  // +453
  uint8_t StaOut11;  // +454
  uint8_t StaOut12;  // +455
  uint8_t StaOut13;  // +456
  uint8_t StaOut14;  // +457
  uint32_t StaOut15;  // +460
  uint16_t StaOut16;  // +464
  uint16_t StaOut17;  // +466
  // PV operating-point chart and MPP tracking
  float MppVolSpt;  // +468
  float MppVolOc;  // +472
  float MppVolBase;  // +476
  float MppVolBase0;  // +480
  float MppVolPert;  // +484
  float MppPertStp;  // +488
  float MppPwrMean;  // +492
  uint16_t MppLimSta;  // +496
  uint32_t MppTmrSettle;  // +500
  uint32_t MppTmrMeas;  // +504
  // PV chart DC-voltage modes
  float MppCmd;  // +508
  float MppDcVolSpt;  // +512
  uint16_t MppDcSrchEnd;  // +516
  float MppPwrAccPrv;  // +520
  // Task-2 sequence chart top level
  uint32_t Seq_CmdBits;  // +524
  int16_t Seq_StepCode;  // +528
  float Seq_DcLim;  // +532
  int32_t Seq_Req;  // +536
  uint8_t Seq_Busy;  // +540
  uint8_t Seq_Pulse;  // +541
  uint8_t Seq_ChkReq;  // +542
  uint16_t Seq_SptSend;  // +544
  uint16_t Seq_Spt1;  // +546
  uint16_t Seq_Spt2;  // +548
  uint16_t Seq_Warn;  // +550
  uint16_t Seq_MonEna;  // +552
  uint16_t Seq_TripLatch;  // +554
  uint16_t Seq_IdleWatch;  // +556
  uint16_t Seq_SptLate;  // +558
  uint16_t Seq_ChkEna;  // +560
  uint16_t Seq_PulseFirst;  // +562
  uint16_t Seq_HoldCnt;  // +564
  // Task-2 supervision monitors
  double Seq_BrGate;  // +568
  uint32_t Seq_RunDly;  // +576
  int16_t LvlA;  // +580
  float VecHiLim;  // +584
  int32_t VecHiDly;  // +588
  uint32_t Seq_RunDlyT1;  // +592
  // Sequence state SeqMode4 and the common sub-chart mechanics
  int32_t Seq_Cmd;  // +596
  uint16_t Seq_Enable2;  // +600
  uint16_t Seq_Ack;  // +602
  int32_t Seq_ErrMsk;  // +604
  uint16_t Seq_Hold;  // +608
  uint8_t Seq_OpSt29;  // +610
  uint32_t Seq_MeasDly;  // +612
  uint16_t Seq_Enable;  // +616
  int32_t Seq_BypassEna;  // +620
  uint16_t DcDevSta;  // +624
  float DcDevLim;  // +628
  uint8_t DcDevIdle;  // +632
  uint8_t DcDevFlt;  // +633
  uint8_t CmdDcTrip;  // +634
  uint32_t Seq_Tmr1;  // +636
  uint32_t Seq_Tmr2;  // +640
  uint32_t Seq_Tmr3;  // +644
  uint32_t Seq_Tmr4;  // +648
  uint8_t Seq_TmrB1;  // +652
  uint8_t Seq_TmrB2;  // +653
  uint8_t Seq_TmrB3;  // +654
  uint8_t Seq_TmrB4;  // +655
  uint8_t Seq_TmrB5;  // +656
  uint8_t Seq_TmrB6;  // +657
  uint8_t Seq_TmrC1;  // +658
  uint8_t Seq_TmrC2;  // +659
  uint8_t Seq_TmrC3;  // +660
  // Sequence state SeqMode6
  uint8_t DcDevChkA;  // +661
  uint8_t DcDevChkB;  // +662
  float DcVol1;  // +664
  float DcVol2;  // +668
};
static_assert(sizeof(QtxTask2Work) == 672);

// A value that task 2 hands to task 1 in a two-slot buffer: task 2 writes
// the slot that Idx does not name and then sets Idx to it; task 1 reads
// the slot that Idx names.
template <class T>
struct QtxSlot2 {
  T Slot[2];
  uint8_t Idx;
  T read() const { return Slot[Idx != 0 ? 1 : 0]; }
};

// Task 2's status values for task 1's status handling and status record
// (once per 10 task-1 steps); the plain bytes task 2 writes directly.
struct QtxT2ToT1Status {
  QtxSlot2<uint16_t> DcVolStr_Flg;  // +0
  QtxSlot2<uint16_t> DcVolNeg_Flg;  // +6
  QtxSlot2<uint16_t> Tsk2_LimFlg1;  // +12
  QtxSlot2<uint16_t> Tsk2_LimFlg2;  // +18
  QtxSlot2<uint16_t> Tsk2_CycCnt;   // +24
  QtxSlot2<uint16_t> Tsk2_MagFlg;   // +30
  QtxSlot2<uint16_t> Aux_FbSt[3];   // +36 the auxiliaries' feedback states (2 closed, 1 open)
  QtxSlot2<uint16_t> Tsk2_IncFlg;   // +54
  QtxSlot2<uint16_t> Tsk2_Wd[3];    // +60
  QtxSlot2<uint32_t> Tsk2_StbyVal;  // +80
  QtxSlot2<uint32_t> Tsk2_Val1;     // +92
  QtxSlot2<uint32_t> Tsk2_Val3;     // +104
  uint8_t Aux_Fb[3];                // +116 copies of the auxiliary feedback bytes of QtxDcIn
  uint8_t Aux1_Fb2;                 // +119 1 when a per-bridge flag of QtxDcIn is set
  uint8_t Tsk2_Flg[3];              // +120
  uint8_t Tsk2_RunFlg4;             // +123 the fourth run flag
  float Tsk2_Val2;                  // +124
};
static_assert(sizeof(QtxT2ToT1Status) == 128);
static_assert(offsetof(QtxT2ToT1Status, Tsk2_StbyVal) == 80 && offsetof(QtxT2ToT1Status, Aux_Fb) == 116);

// The task-2 snapshot record: the DC quantities, the pass-through fields of
// the DC-side inputs and the rms currents, handed to task 1 every step.
struct QtxT2Snap {
  float DcAmp1, DcAmp2, DcAmp3, DcAmp;  // +0
  float DcVol1, DcVol2, DcVol;          // +16
  float DcPwr1, DcPwr2, DcPwr3, DcPwr;  // +28
  float DcPwrAvg;                       // +44
  int32_t DcPwrAvgCnt;                  // +48
  int16_t DcDevLvl;                     // +52
  uint8_t Zero1[4];                     // +54 always 0
  uint8_t BrFb1, BrFb2, BrFb3;          // +58
  uint8_t DcDevFlag1;                   // +61
  uint8_t Zero2;                        // +62 always 0
  uint8_t DcDevIdle;                    // +63
  uint8_t CmdDcTrip;                    // +64
  uint8_t DcDevFlag2, DcDevFlag3, DcDevFlag4, DcDevFlag5, DcDevFlag6;  // +65
  uint8_t DcDevFlt;                     // +70
  uint8_t DcDevOn;                      // +71
  uint16_t DcDevSta;                    // +72
  float DcDevLim;                       // +76
  int16_t DcDevWord1;                   // +80
  int16_t DcDevSptEcho2, DcDevSptEcho1;  // +82
  uint8_t DcDevChkA, DcDevChkB;         // +86
  int32_t DcDevTgl;                     // +88
  float DcDevRaw;                       // +92
  uint8_t DcDevFlag7;                   // +96
  uint8_t BrFbAux;                      // +97
  int32_t DcDevWord2;                   // +100
  uint8_t DcDevFlag8, DcDevFlag9, DcDevFlag10;  // +104
  int16_t CtlOutWord[18];               // +108
  float BrAmpRmsSnap[3][3];             // +144 [bridge][phase]
  float GriAmpRmsRaw[3];                // +180
  float GriAmpRms[3];                   // +192
  float GriAmpRmsPu[3];                 // +204
};
static_assert(sizeof(QtxT2Snap) == 216);
static_assert(offsetof(QtxT2Snap, DcDevLvl) == 52 && offsetof(QtxT2Snap, DcDevLim) == 76 &&
              offsetof(QtxT2Snap, CtlOutWord) == 108 && offsetof(QtxT2Snap, BrAmpRmsSnap) == 144);

// A 60-sample moving mean, sampled every fifth step: a ring of 61 slots.
struct QtxT2MovMean {
  float Buf[61];
  float Sum;
  float Avg;
  uint16_t Idx;
  uint16_t Div;
  int32_t Cnt;
};
static_assert(sizeof(QtxT2MovMean) == 260);

struct QtxFloat3 {
  float v[3];
};

// What task 2 hands to task 0 each step.
struct QtxT2ToT0 {
  float DcVolT0, DcVol1T0, DcVol2T0;
  float BrAmpRms[9];  // bridge 3, 2, 1, phases 1-3 each
  float GriAmpRmsT0[3];
  float DcAmpT0, DcAmp1T0, DcAmp2T0, DcAmp3T0;
  float DcPwrT0, DcPwr1T0, DcPwr2T0, DcPwr3T0;
  float DcAmpMaxTot, DcAmpMinTot, DcAmpT0b;
  QtxSlot2<int16_t> DcInWordPair[7];  // the raw words: bridge currents 1-3, DC voltages 1-2, two more
  uint16_t FbWord[6];                 // feedback bit words
};

// The supervision monitors' state.
struct QtxT2Mon {
  uint32_t VecHiCnt;
  uint16_t VecHi;
  uint16_t DcVolLoCnt;  // held at 511
  uint16_t DcVolLo;
  uint8_t DcVolNegCnt;  // held at 255
  uint16_t DcVolNeg;
  uint32_t LvlAHiCnt;
  uint16_t LvlAHi;
  uint32_t DcDevLvlHiCnt;
  uint16_t DcDevLvlHi;
  uint16_t TglCnt;  // held at 1023
  uint16_t TglEvt;
  uint32_t SptAltTmr;
  uint8_t SptAltA[8];  // double, through memcpy
  uint8_t SptAltB[8];  // double
  uint8_t DcVolLoSt;   // 1 Normal, 2 Pending, 3 Low
  uint8_t DcVolNegSt;  // 1 Normal, 2 Pending, 3 Negative
  uint8_t TglSt;       // 1 Start, 2 Armed, 3 SecondHigh, 4 FirstLow, 5 Counted
  uint8_t SptAltSt;    // 1 Nominal, 2 Shifted
  float VecT1[2];      // task 1's vector
  uint8_t VecT1_Busy;
  uint8_t LvlA_Busy;
  uint8_t Seq_RunDlyT1_Busy;
};

// The PV operating-point chart's state besides the fields of the work
// record (setpoint, bases, perturbation, limit state, timers).
struct QtxMppChart {
  uint8_t MppState;  // 0 inactive, 1 MppDcMode, 2 MppInit, 3 MppWait, 4 MppSweep, 5 MppTrack
  uint8_t MppPhase;  // 1, 2, 3
  uint8_t MppPhSub[3];  // 0 inactive, 2 Settle, 1 Measure
  uint8_t MppDcSub;  // 0 inactive, 1 DcFollow, 2 DcSearch, 3 DcHold
  uint16_t MppPwrCnt;
  uint16_t MppOkCnt;
  uint16_t MppFailCnt;
  uint16_t MppDcFallCnt;
  float MppPwrAcc;
  float MppPwrMean[3];
  int32_t Mode;
  // Per-step forms, copied from task 3 on sub-rate counter 1.
  float MppSwpStp, MppTrkStp, MppDcStp;
  uint32_t MppMeasSteps, MppSettleSteps;
};

// What task 2 hands to task 1 from its frame.
struct QtxT2FrameToT1 {
  QtxSlot2<uint16_t> LvlAHi, DcDevLvlHi, TglEvt, VecHi, DcVolLo, DcVolNeg;
  QtxSlot2<QtxT2Snap> Snap;
  QtxSlot2<QtxFloat3> GriAmpRmsPub;
  QtxSlot2<uint16_t> BrFbAuxState, DcDevFlag8State, DcDevFlag9State;
  QtxSlot2<int32_t> MppModOut;
  uint8_t BrFbAny, BrFbAnyT1, BrFbAuxT1, DcDevFlag8T1, DcDevFlag9T1;
  float MppVolSptOut;
  float DcAmpT1a, DcAmpT1b, DcAmpT1c, DcAmpT1d, DcVolT1;
};

// The task-2 sequence chart's region states and its hand-overs with task 1.
// Region codes: 0 inactive, then the state's own numbering (seq_chart.hpp).
struct QtxSeqChart {
  uint8_t State;     // +0 top-level state: 0 before the first activation, 1..9
  uint8_t Sub;       // +1 sequence sub-state (SeqMode1: its watch)
  uint8_t Run;       // +2 run chart inside Run
  uint8_t PTmr;      // +3 pulse timer
  uint8_t PWatch;    // +4 pulse watch
  uint8_t Spt;       // +5 setpoint handshake
  uint8_t Mon[10];   // +6 the debounced monitors in the active state's order
  // Task 1's inputs (0 until task 1 provides them) and their reading flags.
  int32_t Seq_ReqT1;       // +16
  uint32_t Seq_MeasDlyT1;  // +20
  int32_t OpStaSeq;        // +24
  uint16_t Seq_HoldT1;     // +28
  uint8_t Seq_Cmd_Busy;    // +30
  uint8_t Seq_Ack_Busy;
  uint8_t Seq_Hold_Busy;
  uint8_t Seq_ErrMsk_Busy;
  uint8_t Seq_Enable2_Busy;
  uint8_t Seq_MeasDly_Busy;
  uint8_t Seq_ReqT1_Busy;
  uint8_t OpStaSeq_Busy;   // +37
  // What the chart hands to task 1.
  uint8_t Seq_BusyT1;      // +38
  uint8_t Seq_ChkReqT1;    // +39
  uint8_t Seq_PulseT1;     // +40
  float Seq_DcLimT1;       // +44
  QtxSlot2<int32_t> Seq_ReqPub;       // +48
  QtxSlot2<uint32_t> Seq_CmdBitsPub;  // +60
  QtxSlot2<uint16_t> Seq_SptSendPub;  // +72
  QtxSlot2<uint16_t> Seq_Spt1Pub;     // +78
  QtxSlot2<uint16_t> Seq_Spt2Pub;     // +84
  QtxSlot2<uint16_t> Seq_WarnPub;     // +90
};
static_assert(sizeof(QtxSeqChart) == 96);
static_assert(offsetof(QtxSeqChart, Seq_ReqPub) == 48 && offsetof(QtxSeqChart, Seq_WarnPub) == 90);

// Task 2's frame state after the schedule state (the block's task-2
// extension): what the faster tasks and task 3 hand in, the frame's
// working fields and what it hands on.
struct QtxTask2Ext {
  // Task 3's values for task 2 and their working copies (taken on
  // sub-rate counter 1).
  float MeasSclD, MeasSclE, Eff_PwrFilCoef, Eff_PwrFilRst;  // working copies
  float AcFilReact;   // task 3's HzRtg x 2 pi x Ctl_AcFilInd
  float MppFilIni;    // task 3's start value of the MPP power filter
  float MppFilCoef;   // task 3's coefficient of the MPP power filter
  float AcFilReactT2;  // working copy
  float MppVolStp, MppVolStpB, MppVolStpC;  // task 3's per-step forms of the PV chart
  uint32_t MppCntA, MppCntB;
  // Task 1's values (0 until task 1 provides them).
  int32_t MppCmd;
  uint8_t MppCmd_Busy;
  uint8_t MppSrchReq_Busy;
  uint16_t MppSrchReq;
  float MppVolMinT1;
  int32_t OpStaT2;
  int32_t OpStaAlt;
  int32_t OpModeT2;
  float AcPwr;
  uint16_t BrCnt;
  uint16_t BrRun;
  uint16_t AcFilCnt;
  uint8_t AcFilCnt_Busy;
  uint8_t PhsBuf_Busy[4];
  float PhsBuf[4][6];  // bridges 1-3, then the filter group
  // Task 0's values.
  float AcPwrT0;
  float MppVolCorr;
  float MppVolMinT0;
  uint8_t MppVolMinSel;
  // The frame.
  uint32_t ChartWord;  // active bits: 0 DC mean, 1 AC mean, 2-6 monitors M2, M3, M4, M5, M7
  QtxT2MovMean DcPwrAvg;
  QtxT2MovMean AcPwrAvg;
  float PwrFilAc, PwrFilDc;
  uint8_t PwrFilFirst;
  uint8_t MppPwrFilFirst;
  float MppPwrFil, MppPwrFilIni, MppPwrFilCoef;
  float GriAmpRmsHold[3];
  uint8_t GriAmpRmsHold_Busy;  // task 3 reads the copy while 1
  QtxT2Snap Cur;               // this step's snapshot
  QtxT2ToT0 ToT0;
  QtxT2FrameToT1 ToT1;
  QtxT2Mon Mon;
  QtxMppChart Mpp;
};

}  // namespace korva
