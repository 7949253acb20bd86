// State records of the QTX slow task 3.
//
// Records only: the task code reaches each record through its entry of the
// allocation table in qtx_layout.hpp (qtx_rec_get / qtx_rec_put copy it
// whole), so the layout here is the stored layout. Comments give each
// field's offset in its record. Names and types are those of the task's
// sections; the section titles head their groups.
#pragma once

#include <cstdint>
#include <cstddef>

namespace korva {

// The state of one eight-channel delay (turn-on or turn-off).
struct QtxDelay8State {
  double Tmr[8];        // +0  seconds left
  uint8_t RiseFlg[8];   // +64
  uint8_t FallFlg[8];   // +72
  uint8_t PrevIn[8];    // +80 set by the initialisers
};
static_assert(sizeof(QtxDelay8State) == 88);
static_assert(offsetof(QtxDelay8State, PrevIn) == 80);

// The state of one stage chart (DC/DC charge and discharge instances).
struct QtxStage8ChartState {
  QtxDelay8State OnDlyA;   // +0
  QtxDelay8State OffDlyA;  // +88
  QtxDelay8State OnDlyB;   // +176
  QtxDelay8State OffDlyB;  // +264
  QtxDelay8State OnDlyC;   // +352
  QtxDelay8State OffDlyC;  // +440
  float ActHist[40][8];    // +528
  float RefFil[8];         // +1808
  float LimTrk[8];         // +1840
  uint32_t HistIdx;        // +1872
  uint8_t RefFilInit;      // +1876
  uint8_t LimTrkInit;      // +1877
  uint8_t OnDlyAOut[8];    // +1878
  uint8_t OffDlyAOut[8];
  uint8_t OnDlyBOut[8];
  uint8_t OffDlyBOut[8];
  uint8_t OnDlyCOut[8];
  uint8_t OffDlyCOut[8];
  uint8_t SnapPrv[8];      // +1926
  uint8_t RetryPrv[8];
  uint8_t DevPrv[8];
  uint8_t Active;          // +1950
};
static_assert(sizeof(QtxStage8ChartState) == 1952);
static_assert(offsetof(QtxStage8ChartState, HistIdx) == 1872);
static_assert(offsetof(QtxStage8ChartState, RefFilInit) == 1876);
static_assert(offsetof(QtxStage8ChartState, Active) == 1950);

// The power sharing of the DC/DC units: weights, allowances and the
// balanced power of each unit.
struct QtxDcDcShare {
  float DcDc_DschWgt[8];     // +0
  float DcDc_ChaWgt[8];      // +32
  float DcDc_DschWAlloc[8];  // +64  0 or positive
  float DcDc_ChaWAlloc[8];   // +96  0 or negative
  float DcDc_WBal[8];        // +128
};
static_assert(sizeof(QtxDcDcShare) == 160);

// What the balance supervision of the units keeps from one run to the next.
struct QtxDcDcBalState {
  uint8_t DcDc_BalSetOut[8];     // +0  outputs of the lagging delay
  uint8_t DcDc_BalRstOut[8];     // +8  outputs of the keeping-up delay
  uint8_t DcDc_BalLatch[8];      // +16 the lagging latch of the previous run
  uint8_t DcDc_DschAtLimPrv[8];  // +24
  uint8_t DcDc_ChaAtLimPrv[8];   // +32
};
static_assert(sizeof(QtxDcDcBalState) == 40);

// What task 3 hands to task 1 (taken over on its set-up run and every 100
// periods).
struct QtxT3ToT1 {
  uint32_t RecoTmLim;  // +0
  uint32_t RetryTmLim;  // +4
  uint32_t SupvFltMskA;  // +8
  uint32_t SupvFltMskB;  // +12
  uint32_t SupvFltMskD;  // +16
  uint16_t BatFltMsk;  // +20
  uint16_t DcStartGriMsk;  // +22
  uint32_t WCtlHzLoHi_DlPrd;  // +24
  uint32_t WCtlHzLoHi_StopPrd;  // +28
  uint32_t FrtDb_HiHoldPrd;  // +32
  uint32_t FrtDb_LoHoldPrd;  // +36
  float WGraRecon_Step;  // +40
  float SptZeroLim;  // +44
  uint32_t SptZeroDlPrd;  // +48
  float Pld_FilTm;  // +52
  float TmpMon_FilCoef;  // +56
  uint32_t GriLimPers_Mask;  // +60
  uint32_t GriLimPers_Tm;  // +64
  float WGraCmd;  // +68
  double Frt_VolRef;  // +72
  float VArCtlVol_CrvVolBase[7];  // +80
  float VArCtlVol_CrvVAr[7];  // +108
  float VArCtlVol_VArRef;  // +136
  float VArCtlVol_FilCoef;  // +140
  float VArCtlVol_RisStep;  // +144
  float VArCtlVol_FalStep;  // +148
  double VArCtlVol_VolNomCoef;  // +152
  double VArCtlVol_VolNomInit;  // +160
  float VArCtlVol_VolHiLim;  // +168
  float VArCtlVol_VolLoLim;  // +172
  uint32_t PwrZeroSup_DlTm;  // +176
  float MeasVolIn;  // +180
  float T3Val_1;  // +184
  float T3Val_2;  // +188
};
static_assert(sizeof(QtxT3ToT1) == 192);

// What task 1 hands to task 3.
struct QtxTask3HandIn {
  uint32_t GriMng_SptLimChartEna;  // +0
  uint8_t GriMng_SptLimChartEna_Busy;  // +4
  uint16_t GriEvt_Hold;  // +6
  uint8_t GriEvt_Hold_Busy;  // +8
  uint32_t GriMng_SptLimChartEnaPrev;  // +12
  float GriMng_DcVolSpt;  // +16
  float VADrt_WSpt;  // +20
  float GriMng_WMeas;  // +24
  uint32_t StaRec_BrgRunSt[3];  // +28
};
static_assert(sizeof(QtxTask3HandIn) == 40);

// Task 3's state in the work area.
struct QtxTask3Work {
  QtxT3ToT1 ToT1;  // what task 1 takes over on its set-up run and every 100 periods
  QtxTask3HandIn HandIn;  // what task 1 hands to task 3
  // DC/DC unit coordination
  float DcDc_WPosIn;  // +232
  float DcDc_WAct;  // +236
  float DcDc_WOfs;  // +240
  // DC/DC unit power limits
  float DcDc_DclVol;  // +244
  // Conversion-ratio estimate and slow handover values
  float Eff_PwrFilCoef;  // +248
  float Eff_PwrFilRst;  // +252
  float Eff_Ratio;  // +256
  float Eff_RatioFil;  // +260
  // DC/DC unit power sharing
  QtxDcDcShare Share;  // +264
  // DC/DC unit balance supervision and power windows
  QtxDcDcBalState Bal;  // +424
  // FRT test settings
  uint16_t FrtTest_FltTypA;  // +464
  float FrtTest_VolPsDFacOut;  // +468
  float FrtTest_VolPsQFacOut;  // +472
  float FrtTest_VolNsDFacOut;  // +476
  float FrtTest_VolNsQFacOut;  // +480
  float FrtTest_VolSptCoef;  // +484
  float FrtTest_VolSptIni;  // +488
  // Modulation constants, delay compensation and SVM mode selection
  int32_t Svm_SecMod;  // +492
  uint16_t Svm_VarSelA;  // +496
  uint16_t Svm_VarSelB;  // +498
  float Svm_FixK1;  // +500
  float Svm_FixK2;  // +504
  float Svm_FixVec[3];  // +508
  float Svm_AmpRefFac;  // +520
  float AcCtl_IgbtDlComp;  // +524
  float AcCtl_PhsAngDl;  // +528
  float Svm_AmpRef;  // +532
  float Svm_FixK0Out;  // +536
  float Svm_FixK1Out;  // +540
  float Svm_FixK2Out;  // +544
  int32_t Svm_Rsv548;  // +548 unused: the chart's mode is the placed word kW_Svm_ChartMod
  int32_t Svm_ReqMod;  // +552
  int32_t Svm_Rsv556;  // +556 unused: the applied mode is the placed word kW_Svm_ActMod
  uint16_t Svm_SwapAct;  // +560
  // Power-factor characteristic points
  float PFCtlW_CrvW[5];  // +564
  float PFCtlW_CrvPF[5];  // +584
  float PFCtlW_FilCoef;  // +604
  float PFCtlW_FilIni;  // +608
  int32_t VArCtlW_ZeroArg;  // +612
  // PLL design and base-rate filter coefficients
  double Pll_Inv_HzFilCoefB;  // +616
  // Pulse number and PWM synchronisation coefficients
  float Ctl_PwmPlsNum50Hz;  // +624
  float Ctl_PwmPlsNum60Hz;  // +628
  float Ctl_PwmPlsNumRed50Hz;  // +632
  float Ctl_PwmPlsNumRed60Hz;  // +636
  int32_t Ctl_PwmSelMod;  // +640
  float Ctl_PwmPllSetTm;  // +644
  float Ctl_PwmPllDmpRto;  // +648
  // Rate-limit pairs, task-2 tracking values and ride-through test transfer
  float FrtTest_Rsv652;  // +652 unused: the offset goes to task 1's QtxT3ToT1Spt.FrtTest_HzOfs
  // Error masks, step counts, scale factors and end of the task-3 step
  uint32_t ErrChartMsk1;  // +656
  uint32_t ErrChartMsk2;  // +660
  uint32_t ErrChartMsk3;  // +664
  uint32_t ErrChartMsk1Out;  // +668
  uint32_t ErrChartMsk2Out;  // +672
  uint32_t ErrChartMsk3Out;  // +676
  uint16_t ErrChartMsk4;  // +680
  uint16_t ErrChartMsk5;  // +682
  uint16_t ErrChartMsk4Out;  // +684
  uint16_t ErrChartMsk5Out;  // +686
  uint32_t ErrChartMsk6;  // +688
  uint32_t ErrChartMsk6Out;  // +692
  int32_t OpChart_CntA;  // +696
  int32_t OpChart_CntB;  // +700
  int32_t OpChart_CntC;  // +704
  float AmpGraRmpDwnStp;  // +708
  float CmdAuxValLim;  // +712
  float VArStpFix;  // +716
  float Tsk1FilCoefA;  // +720
  float Tsk1FilCoefB;  // +724
  float Tsk1FilIniB;  // +728
  float Tsk1FilCoefC;  // +732
  float Tsk1FilIniC;  // +736
  float MeasSclA16;  // +740
  float MeasSclAL;  // +744
  float MeasSclD;  // +748
  float MeasSclE;  // +752
  float MeasLinGain;  // +756
  float MeasLinOfs;  // +760
  float DcDc_ChaWMaxSumOut;  // +764
  float DcDc_DschWMaxSumOut;  // +768
  // DC/DC unit command decode and handover values
  uint32_t DcDc_UntCmdChart[8][2];  // +772 the decoder's flag word, the command latch's state word
  uint32_t DcDc_UntMod[8];  // +836 decoded pulse code, 0..3
  uint32_t DcDc_UntCmdCode[8];  // +868 latched command code: 0, 3 or 7
};
static_assert(sizeof(QtxTask3Work) == 904);

// One pulse chart (a unit command bit as a train of pulses).
struct QtxPulseChartState {
  uint32_t StateWord;  // +0 bits 0-1 state (1 Idle, 2 Pause, 3 Pulse), bit 2 entered
  uint8_t Cnt;         // +4 task-3 steps, holds at 63
};
static_assert(sizeof(QtxPulseChartState) == 8);

// The DC/DC system chart.
struct QtxDcDcSysChartState {
  uint8_t Entered;     // +0
  uint8_t Main;        // +1 1 Init, 3 Stopped, 4 Start sequence, 6 Running, 8 Waiting
  uint8_t SeqStep;     // +2 1..7
  uint8_t HsStep;      // +3 1..3, the handshake of sequence step 2
  uint8_t RunSub;      // +4 1 Standby, 2 Operating
  uint8_t StopSub;     // +5 1 Hold, 2 Release
  int32_t SeqResult;   // +8
  int32_t ConfA;       // +12
  int32_t ConfB;       // +16
  int32_t ConfC;       // +20
  int32_t HsDone;      // +24
  int32_t RunReq;      // +28 0, 1 (to Stopped) or 3 (to Waiting)
  int32_t RestartReq;  // +32 0 or 3 (to Running)
  uint32_t StepCnt;    // +36 holds at 4294967295
};
static_assert(sizeof(QtxDcDcSysChartState) == 40);

// The DC/DC supervision of task 3: charts, what task 1 hands in, the values
// kept from one run to the next and the per-unit outputs.
struct QtxTask3Sup {
  QtxPulseChartState Pulse1[8];  // +0 command bit 0 of each unit
  QtxPulseChartState Pulse2[8];  // +64 command bit 1
  QtxDcDcSysChartState SysChart;  // +128
  // What task 1 hands to task 3 (0 until task 1 writes them).
  float DcDc_VolSptBase;       // +168
  int32_t DcDc_GrpSta[3];      // +172
  int32_t DcDc_SysOpCodeIn;    // +184
  int32_t DcDc_SysFltIn;       // +188
  int32_t DcDc_SysInTsk1In;    // +192
  uint8_t Avg_Ena;             // +196
  // Kept from one run to the next.
  uint8_t DcDc_TkPrv[8];       // +197 the unit enables ran once
  uint8_t DcDc_UntFlgPrv[8];   // +205
  int32_t DcDc_SysFlt;         // +216
  int32_t DcDc_SysInTsk1;      // +220
  float DcDc_WActFil;          // +224
  float DcDc_VolOfsPrev;       // +228
  float DcDc_WFil[8];          // +232 filtered unit powers
  float DcDc_ChaWLimFil[8];    // +264 filtered power windows
  float DcDc_DschWLimFil[8];   // +296
  float DcDc_ChaWLimPrv[8];    // +328 the windows as the step found them
  float DcDc_DschWLimPrv[8];   // +360
  // Outputs of the unit coordination.
  float DcDc_VolSptUnt[8];     // +392
  float DcDc_UntSoc[8][2];     // +424
  uint16_t DcDc_UntCmd[8];     // +488
  uint16_t DcDc_UntEnaWrd[8];  // +504
  uint16_t DcDc_UntStaWord[8]; // +520 the per-unit status record: word 0, two flags 1
  uint8_t DcDc_UntStaFlgA[8];  // +536
  uint8_t DcDc_UntStaFlgB[8];  // +544
  uint8_t DcDc_UntRunReq[8];   // +552
  uint8_t DcDc_SocCnt[8];      // +560 the state-of-charge charts' step counters
  uint8_t DcDc_AnyKind5;       // +568
  // End of the step: first-run flags of the masks, task 1's counts.
  uint8_t ErrMskFirst1;        // +569
  uint8_t ErrMskFirst2;        // +570
  uint16_t HzCtl_DifMaxEnaPos; // +572
  uint16_t HzCtl_DifMaxEnaNeg; // +574
  float HzCtl_DifMaxPos;       // +576
  float HzCtl_DifMaxNeg;       // +580
  int32_t GriErrCnt;           // +584
  uint32_t OpChart_CntD;       // +588
  int32_t GriForm_GriOkCnt;    // +592
  // What task 2 hands to task 3 (its filtered AC and DC powers).
  float T2_WAcFil;             // +596
  float T2_WDcFil;             // +600
  uint8_t T2_WFilRdBusy;       // +604 1 while task 3 reads the pair
};
static_assert(offsetof(QtxTask3Sup, SysChart) == 128);
static_assert(offsetof(QtxTask3Sup, DcDc_VolSptBase) == 168);
static_assert(offsetof(QtxTask3Sup, DcDc_SysFlt) == 216);
static_assert(offsetof(QtxTask3Sup, DcDc_UntCmd) == 488);
static_assert(offsetof(QtxTask3Sup, DcDc_AnyKind5) == 568);
static_assert(sizeof(QtxTask3Sup) == 608);

// The state-of-health chart of one unit.
struct QtxDcDcSohChart {
  float Out[2];        // +0 99 percent once running
  uint32_t StateWord;  // +8 bit 2 entered, bits 0-1 the state (1 running)
  uint8_t Cnt;         // +12 task-3 steps, holds at 63
};
static_assert(sizeof(QtxDcDcSohChart) == 16);

// The power limits of the DC/DC units and what the sharing keeps.
struct QtxTask3Lim {
  float DcDc_DschWLimChart[8];  // +0   the stage charts' outputs
  float DcDc_ChaWLimChart[8];   // +32  (positive numbers)
  float DcDc_DschWLimOut[8];    // +64  the filtered windows for task 1
  float DcDc_ChaWLimOut[8];     // +96
  float DcDc_UntZero[8];        // +128
  float DcDc_DschWMaxSum;       // +160
  float DcDc_ChaWMaxSum;        // +164 a positive number
  float DcDc_VolOfsOut;         // +168
  uint16_t DcDc_StaCode;        // +172
  uint16_t DcDc_BatPriRdy;      // +174
  uint8_t DcDc_BatPriCnt;       // +176 holds at 31
  uint8_t DcDc_BatPriChart;     // +177 bit 2 entered, bits 0-1 the state (1 Normal, 2 Wait, 3 Limited)
  uint8_t DcDc_BalActive;       // +178 the weighted sharing ran in the previous run
  float VArPwrT0;               // +180 task 0's reactive power (0 until task 0 writes it)
  float DcDc_WTotFil;           // +184 the total-power filter of the sharing
  QtxDcDcSohChart DcDc_UntSoh[8];  // +188
};
static_assert(offsetof(QtxTask3Lim, DcDc_UntSoh) == 188);
static_assert(sizeof(QtxTask3Lim) == 316);

// The per-unit limits, ratings and window flags of one run (statics).
struct QtxTask3LimStatics {
  float DcDc_DschWRtgSoc[8];  // +0   rating times the discharge ratio
  float DcDc_ChaWRtgSoc[8];   // +32  minus the rating times the charge ratio
  float DcDc_DschWMax[8];     // +64  after the stage chart; 0 unless kind 5
  float DcDc_ChaWMax[8];      // +96  0 or negative
  uint8_t DcDc_DschHold[8];   // +128
  uint8_t DcDc_ChaHold[8];    // +136
  uint8_t DcDc_DschAtLim[8];  // +144
  uint8_t DcDc_ChaAtLim[8];   // +152
};
static_assert(sizeof(QtxTask3LimStatics) == 160);

// One one-minute average: a ring of five samples and a ring of 120 sums of
// five.
struct QtxAvg1MinState {
  float SmpRing[5];    // +0
  uint16_t SmpIdx;     // +20 0..4
  float SmpSum;        // +24
  float BlkRing[120];  // +28
  uint16_t BlkIdx;     // +508 0..119
  float BlkSum;        // +512
  float Mean;          // +516
};
static_assert(sizeof(QtxAvg1MinState) == 520);

// The six one-minute power averages, in the order they run: DC negative
// and positive, AC negative and positive, VAr negative and positive. They
// lie in task 3's extension of the instance block.
struct QtxTask3Avg {
  QtxAvg1MinState Inst[6];  // +0
  uint32_t RunFlags;        // +3120 bit i: instance i is running
  uint8_t Avg_Active;       // +3124
  float Avg_WDcNeg;         // +3128
  float Avg_WDcPos;         // +3132
  float Avg_WAcNeg;         // +3136
  float Avg_WAcPos;         // +3140
  float Avg_VArNeg;         // +3144
  float Avg_VArPos;         // +3148
};
static_assert(offsetof(QtxTask3Avg, RunFlags) == 3120);
static_assert(sizeof(QtxTask3Avg) == 3152);

// Task 3's statics.
struct QtxTask3Statics {
  float DcDc_WSpt;    // +0 power setpoint of the DC/DC part
  float DcDc_WLoBnd;  // +4 its lower bound
};
static_assert(sizeof(QtxTask3Statics) == 8);

// Task 3's coefficients of task 1's protections and supervision inputs,
// taken over on task 1's set-up run and every 100 periods.
struct QtxT3ToT1Prot {
  float Aid_VolFilCoef;     // +0  1 - exp(-0.001 / Aid_VolFilTm)
  float Pld_FilCoef;        // +4  1 - exp(-0.001 / Pld_FilTm)
  float Pld_FilStart;       // +8  0
  uint8_t HzDif_ClampHiEna; // +12 1
  uint8_t HzDif_ClampLoEna; // +13 1
  uint8_t Pad14[2];
  float HzDif_ClampHi;      // +16 (HzCtl_DifMax + 0.0001) * 0.001
  float HzDif_ClampLo;      // +20 its negative
  uint32_t GriMon_ReconTm;  // +24 GriErrTm * 1000 + 10 steps
  float MeasVolIn_Scal;     // +28 MeasVolNom / 65535
  float ExtMeas_Scal;       // +32 MeasVolNom / 65535 * 0.10825317 * AcFil_Cap * 39000
};
static_assert(sizeof(QtxT3ToT1Prot) == 36);

// Task 3's limits of task 1's setpoint paths (volts, amperes and per unit
// per task-1 step), taken over every 100 periods; 0 until task 3 fills
// them (a switch of 0 leaves its limit off).
struct QtxT3ToT1Spt {
  float DcVolGra_Rise[3];      // +0  the three DC-link voltage ramps
  float DcVolGra_Fall[3];      // +12
  uint16_t DcVolGra_RiseOn[3]; // +24
  uint16_t DcVolGra_FallOn[3]; // +30
  float AmpLim_Hi;             // +36 0.0002
  float AmpLim_HiEna;          // +40 1.0
  float AmpLim_Lo;             // +44 -0.001
  float AmpLim_LoEna;          // +48 0.0
  float HzSpt_Rise;            // +52 GriForm_HzSptGra * 0.001
  float HzSpt_Fall;            // +56
  uint16_t HzSpt_RiseOn;       // +60
  uint16_t HzSpt_FallOn;       // +62
  float DcAmp_Rise;            // +64 DcAmpSpt_Gra * 0.001
  float DcAmp_Fall;            // +68
  uint16_t DcAmp_RiseOn;       // +72
  uint16_t DcAmp_FallOn;       // +74
  float TmpMon_OfsSrc;         // +76 0
  float FrtTest_HzOfs;         // +80 written only while the test chart is active
  uint16_t FrtTest_Trg[2];     // +84 two-slot buffer of the trigger word
  uint8_t FrtTest_TrgIdx;      // +88
  uint8_t FrtTest_TmIdx;       // +89
  uint8_t Pad90[2];
  uint32_t FrtTest_HzOfsTm[2]; // +92 two-slot buffer of the offset time (steps)
};
static_assert(sizeof(QtxT3ToT1Spt) == 100);

// Value pairs: the writer stores into the free slot (Idx == 0 ? 1 : 0),
// then sets Idx to it; the reader reads the slot named by Idx.
struct QtxPairI32 {
  int32_t Slot[2];
  uint8_t Idx;
  uint8_t Pad[3];
};
static_assert(sizeof(QtxPairI32) == 12);
struct QtxPairU32 {
  uint32_t Slot[2];
  uint8_t Idx;
  uint8_t Pad[3];
};
static_assert(sizeof(QtxPairU32) == 12);
struct QtxPairU16 {
  uint16_t Slot[2];
  uint8_t Idx;
  uint8_t Pad[3];
};
static_assert(sizeof(QtxPairU16) == 8);
struct QtxPairVec3 {
  float Slot[2][3];
  uint8_t Idx;
  uint8_t Pad[3];
};
static_assert(sizeof(QtxPairVec3) == 28);
template <class P, class T>
inline void qtx_pair_put(P& p, const T& v) {
  const uint8_t s = p.Idx == 0 ? 1 : 0;
  p.Slot[s] = v;
  p.Idx = s;
}

// Task 3's PLL and carrier values that no faster task's hand-over holds
// yet, the pulse number in use (kept from run to run) and task 1's hand-in
// of the pulse-number selector (0 until task 1 writes it).
struct QtxTask3Coef {
  uint16_t PwmPlsNumAct;       // +0  the pulse number in use, 0 not yet set
  uint16_t PwmPlsSelCmd;       // +2  0 follows Ctl_PwmSelMod, 1 normal, else also the external request
  int32_t PwmSelModVal;        // +4
  float PwmPlsHz;              // +8
  int32_t PwmPlsSel;           // +12 2 reduced, 1 normal
  float PwmPll_Ini;            // +16
  float PwmPll_KiKpCoef;       // +20
  float Pll_Inv_KiKpCoef;      // +24
  float Pll_GriMon_KiKpCoef;   // +28
  uint16_t Pll_Inv_CntLim;     // +32
  uint16_t Pll_GriMon_CntLim;  // +34
  float Pll_Inv_Ini3;          // +36
  float Pll_GriMon_Ini3;       // +40
  float MeasFilCoefB;          // +44 the 2Ts filter of Ctl_MeasFilTmB: coefficient,
  float MeasFilTsB;            // +48 step,
  float MeasFilIniB;           // +52 start value
  float ActDmp_FilIni2;        // +56
  float Pll_Inv_AmpDQFilCoef;  // +60
  float Pll_Inv_AmpDQFilIni;   // +64
  float MeasFilCoefFix;        // +68
  float MeasFilIniFix;         // +72
  float Pll_Inv_HzFilIniPair[2];  // +76
  double Pll_Inv_HzFilIniB;    // +88 16666, the carrier period at 120 pulses and 50 Hz
  float MeasFilCoefC;          // +96
  float MeasFilIniC;           // +100
  // The ride-through test: the fast task's activity flag and time scale
  // (0 until it writes them) and the settings' pairs.
  uint8_t FrtTest_Active;      // +104
  uint8_t Pad105[3];
  float FrtTest_TmScal;        // +108
  QtxPairU32 FrtTest_FltStpPair;   // +112 base-rate steps
  QtxPairU32 FrtTest_WaitStpPair;  // +124
  QtxPairU16 FrtTest_FltCntPair;   // +136
  QtxPairU16 FrtTest_FltTypAPair;  // +144
};
static_assert(offsetof(QtxTask3Coef, Pll_Inv_HzFilIniB) == 88);
static_assert(sizeof(QtxTask3Coef) == 152);

// The modulation mode of task 3: the chart's state, what the slower and
// faster tasks hand in (0 until they write them) and the published pairs.
struct QtxTask3Svm {
  uint32_t Svm_ChartState;     // +0  see QTX_SvmChartStateOk
  uint8_t Svm_LoadCnt;         // +4  holds at 63
  uint8_t Svm_ModSelBusy;      // +5  1 while task 3 reads the selector
  uint16_t Svm_ModSel;         // +6  0 chart, 1 force mode 2, else merge with the commanded mode
  uint8_t Rsv8[24];            // +8  free (the chart reads task 2's currents and DC voltages in QtxTask2Ext)
  int32_t Svm_CmdMod;          // +32 the commanded mode (nothing commands one)
  QtxPairI32 Svm_SecModPair;   // +36
  QtxPairU16 Svm_VarSelAPair;  // +48
  QtxPairU16 Svm_VarSelBPair;  // +56
  QtxPairVec3 Svm_FixVecPair;  // +64
  QtxPairI32 Svm_ReqModPair;   // +92
  QtxPairI32 Svm_ActModPair;   // +104
  QtxPairI32 Svm_ChartModPair; // +116
  QtxPairU16 Svm_SwapActPair;  // +128
};
static_assert(offsetof(QtxTask3Svm, Svm_SwapActPair) == 128);
static_assert(sizeof(QtxTask3Svm) == 136);

// Task 3's constants of the output filter and the gains of the current
// and voltage controllers in rotating coordinates, for the fast task.
// A gain set is kp, ki per base-rate step, 1/(kp + ki) and 1.
struct QtxTask3Gains {
  float Hw_SfReact;            // +0  filter reactance at rated frequency
  float Hw_SfRisOut;           // +4
  float Hw_SfRisLoAmpOut;      // +8
  float Hw_SfRisCompOut;       // +12
  float Hw_SfImpSin;           // +16 X/Z, or 1 without the high-dynamic control
  float Hw_SfImpCos;           // +20 R/Z, or 0
  float AcCtl_AmpDQGain[4];    // +24
  float AcCtl_HiDynDifLimOut;  // +40
  float AcCtl_HiDynKpOut;      // +44
  float AcCtl_HiDynKiTs;       // +48
  QtxPairI32 AcCtl_HiDynWaitCnt1Pair;  // +52 base-rate steps
  QtxPairI32 AcCtl_HiDynWaitCnt2Pair;  // +64
  QtxPairI32 AcCtl_HiDynWaitCnt3Pair;  // +76
  float AcCtl_VolDQGain[4];    // +88
  uint16_t AcCtl_VolDQSptRisEna;  // +104
  uint16_t AcCtl_VolDQSptFalEna;  // +106
  float AcCtl_VolDQSptRis;     // +108 per base-rate step
  float AcCtl_VolDQSptFal;     // +112
  float AcCtl_VolDQSptIni;     // +116
};
static_assert(sizeof(QtxTask3Gains) == 120);

// Task 3's coefficients of task 1's grid-forming AC voltage controller in
// alpha-beta coordinates (resonant, derivative and vector-length terms, the
// virtual impedance and active damping filters) and of the harmonic and
// DC-component current controllers. Angle steps are per base-rate step and
// per Hz; a gain set is kp, ki per step, 1/(kp + ki) and 1.
struct QtxT3HarmCoef {
  float AngStp;  // +0 (2 pi n) Ts0
  float PhsOut;  // +4 the phase compensation, rad
  float PhsCos;  // +8
  float KiTs;    // +12
};
static_assert(sizeof(QtxT3HarmCoef) == 16);
struct QtxT3GfmAcVol {
  float GriForm_AcCtl_VolABAngStp;        // +0
  float FrtTest_AcCtl_VolABAngStp;        // +4
  float GriForm_AcCtl_VolABPhsOut;        // +8
  float FrtTest_AcCtl_VolABPhsOut;        // +12
  float GriForm_AcCtl_VolABPhsCos;        // +16
  float FrtTest_AcCtl_VolABPhsCos;        // +20
  float GriForm_AcCtl_VolABKiTs;          // +24
  float FrtTest_AcCtl_VolABKiTs;          // +28
  float GriForm_AcCtl_VolABKdOut;         // +32
  float GriForm_AcCtl_VecLenCtlMaxOut;    // +36
  float GriForm_AcCtl_VecLenCtlGain[4];   // +40
  float GriForm_AcCtl_PhsAngDl;           // +56 rad at rated frequency
  float GriForm_Frt_VirtImpKeCoef;        // +60
  float Pll_Inv_VolDQCoef;                // +64
  float Pll_Inv_VolDQIni;                 // +68
  float GriForm_Frt_ActDmpKpVirtImpCoef;  // +72
  float GriForm_Frt_ActDmpKpVirtImpIni;   // +76
  float GriForm_Frt_ActDmpBPCoef;         // +80 for a filter run every second step
  float GriForm_Frt_ActDmpBPTs;           // +84
  float GriForm_Frt_ActDmpBPIni;          // +88
  float GriForm_AcCtl_AdmBase;            // +92 S / V^2 with S, V not below 1
  QtxT3HarmCoef AcCtl_AmpAB2;             // +96 the 2nd, 4th, 5th and 7th harmonic
  QtxT3HarmCoef AcCtl_AmpAB4;             // +112
  QtxT3HarmCoef AcCtl_AmpAB5;             // +128
  QtxT3HarmCoef AcCtl_AmpAB7;             // +144
  // 1 when grid-forming operation runs the harmonic in voltage mode.
  uint8_t GriForm_AcCtl_Harm2VolMod;      // +160
  uint8_t GriForm_AcCtl_Harm4VolMod;      // +161
  uint8_t GriForm_AcCtl_Harm5VolMod;      // +162
  uint8_t GriForm_AcCtl_Harm7VolMod;      // +163
  uint8_t GriForm_AcCtl_Harm0VolMod;      // +164
  uint8_t Pad165[3];
  float AcCtl_AmpAB0Coef;                 // +168
  float AcCtl_AmpAB0Ini;                  // +172
  float AcCtl_AmpAB0Gain[4];              // +176
};
static_assert(sizeof(QtxT3GfmAcVol) == 192);

// Task 3's grid-forming droop values beyond what the fast task's current
// limitation takes (QtxGriFormLimIn): droops per ampere, the inertia terms
// as per-step factors, damping gains, the droop paths' filters, the second
// gain set of the limiters and the droop's enable.
struct QtxT3GfmDroop {
  float GriForm_AcCtl_VolRtgInv;       // +0
  float GriForm_AcCtl_DrpHzAmp;        // +4
  float GriForm_AcCtl_DrpVolAmp;       // +8
  float GriForm_AcCtl_DrpThetaAmp;     // +12
  float GriForm_AcCtl_DrpThetaDmpOut;  // +16
  float GriForm_AcCtl_DrpVolDmpOut;    // +20
  float GriForm_AcCtl_DrpThetaInrStp;  // +24
  float GriForm_AcCtl_DrpVolInrStp;    // +28
  float GriForm_AmpDQCoef;             // +32
  float GriForm_AcCtl_DrpAmpDCoef;     // +36
  float GriForm_AcCtl_DrpAmpDIni;      // +40
  float GriForm_AcCtl_DrpAmpD2Coef;    // +44
  float GriForm_AcCtl_DrpAmpD2Ini;     // +48
  float GriForm_AcCtl_DrpAmpQCoef;     // +52
  float GriForm_AcCtl_DrpAmpQIni;      // +56
  float GriForm_AcCtl_DrpAmpQ2Coef;    // +60
  float GriForm_AcCtl_DrpAmpQ2Ini;     // +64
  float GriForm_AcCtl_DrpThetaCoef;    // +68
  float GriForm_AcCtl_DrpThetaIni;     // +72
  float GriForm_Frt_VolPsQCoef;        // +76
  float GriForm_AcCtl_DrpSlowCoef;     // +80
  float GriForm_VolPsIni;              // +84
  float GriForm_VolFixIni;             // +88
  float GriForm_AcCtl_AmpDLimGain2[4];  // +92
  float GriForm_AcCtl_AmpPsDLim_Ki2FacOut;           // +108
  float GriForm_AcCtl_AmpPsDLim_I2CtlDownGainOut;    // +112
  float GriForm_AcCtl_AmpPsQLim_Ki2FacOut;           // +116
  QtxPairU16 GriForm_AcCtl_DrpEnaPair;               // +120
};
static_assert(sizeof(QtxT3GfmDroop) == 128);

// Task 3's coefficients of task 1's grid-forming ride-through control and
// overcurrent limiter, for its 1 ms step.
struct QtxT3GfmFrt {
  QtxPairI32 GriForm_Frt_ModPair;       // +0
  QtxPairU16 GriForm_Frt_SubEnaPair;    // +12
  uint8_t GriForm_Frt_CtlOn;            // +20
  uint8_t Pad21[3];
  float GriForm_Frt_AmpCtlNegGain[4];   // +24 -kp, -ki, -inverse, +1
  float GriForm_Frt_AmpCtlRGain[4];     // +40
  float GriForm_Frt_VecLenCtlGain[4];   // +56
  float GriForm_Frt_VecLenCtlIni;       // +72
  float GriForm_Frt_AmpCtlCoef;         // +76
  float GriForm_Frt_AmpCtlIni;          // +80
  float GriForm_Frt_AmpCtlPsQSptOut;    // +84
  float GriForm_Frt_VirtImpReactOut;    // +88
  float GriForm_Frt_VirtImpReactLo;     // +92
  float GriForm_Frt_VirtImpRisOut;      // +96
  float GriForm_Frt_VirtImpRisCoef;     // +100
  float GriForm_Frt_VirtImpRisIni;      // +104
  float GriForm_Frt_SfReactNom;         // +108 filter reactance per unit
  float GriForm_Frt_AmpBaseVA;          // +112
  float GriForm_Frt_AmpBaseVAInv;       // +116
  float GriForm_Frt_VolRtgInv;          // +120
  float GriForm_Frt_ImpBase;            // +124
  float GriForm_Frt_OvAmpSecCoef;       // +128
  float GriForm_OvAmp_SecCoef;          // +132
  float GriForm_OvAmp_SecIni;           // +136
  float GriForm_OvAmp_AmpBaseW;         // +140
  float GriForm_OvAmp_AmpBaseVAr;       // +144
  float GriForm_OvAmp_AmpMax;           // +148
  float GriForm_OvAmp_AmpMaxInv;        // +152
  float GriForm_OvAmp_VolPsCoef;        // +156
  float GriForm_OvAmp_VolPsIni;         // +160
  float GriForm_OvAmp_FixCoef;          // +164
  float GriForm_VolPsCoefT1;            // +168
};
static_assert(sizeof(QtxT3GfmFrt) == 172);

// Task 3's current-limit gain sets and voltage ramp enables of the fast
// task, and the guarded DC-link filter and DC ramp with the fast task's
// activity flags (0 until it writes them).
struct QtxT3GfmRamp {
  float AmpLimCtl_GainA[4];                // +0
  float AmpLimCtl_GainB[4];                // +16
  float AmpLimCtl_GainC[4];                // +32
  QtxPairU16 GriForm_VolSptRisEnaPair[5];  // +48 ramp 1..5
  QtxPairU16 GriForm_VolSptFalEnaPair[5];  // +88
  float DcLnk_FilFastCoef;                 // +128
  float DcLnk_FilFastIni;                  // +132
  float DcLnk_FilSlowCoef;                 // +136
  float DcLnk_FilSlowIni;                  // +140
  uint16_t DcRmp_RisEna;                   // +144
  uint16_t DcRmp_FalEna;                   // +146
  float DcRmp_Ris;                         // +148
  float DcRmp_Fal;                         // +152
  uint8_t DcLnk_Active;                    // +156 the fast task's DC-link function
  uint8_t DcRmp_Active;                    // +157 its outer ramp function
  uint8_t DcRmp_SubActive;                 // +158 the function nested in it
  uint8_t Pad159;
};
static_assert(sizeof(QtxT3GfmRamp) == 160);

// A value pair of doubles.
struct QtxPairF64 {
  double Slot[2];
  uint8_t Idx;
  uint8_t Pad[7];
};
static_assert(sizeof(QtxPairF64) == 24);

// Task 3's DC source and DC-link values of the fast task beyond what its
// DC band limiters take (QtxDcBandIn).
struct QtxT3DcCoef {
  QtxPairF64 Dcs_HiDynRsInitStpPair;   // +0  base-rate steps
  QtxPairU32 Dcs_TmoStpPair;           // +24 base-rate steps
  float AmpGraStp;                     // +36 per base-rate step
  float Dcs_HzFilFrq;                  // +40
  float Dcs_HzFilCoef;                 // +44
  float Dcs_HzFilTs;                   // +48
  float Dcs_HzFilIni;                  // +52
  float Dcs_LoFilCoef;                 // +56
  float Dcs_LoFilTs;                   // +60
  float Dcs_LoFilIni;                  // +64
  float Dcs_LoFilFrq;                  // +68
  float Dcs_FilCoef;                   // +72
  float Dcs_FilIni;                    // +76
  float Dcs_FilFixCoef;                // +80
  float Dcs_FilFixIni;                 // +84
  float Dcs_GriPriCtlLimAmp;           // +88
  float Dcs_GriPriOutLimOut;           // +92
  float Dcs_GriPriCtlGain[4];          // +96
  float Dcs_AmpLo;                     // +112
  float Dcs_HiDynRsInitVal;            // +116
  float DcCtl_DclVolNegGain[4];        // +120 -kp, -ki, -inverse, the zero's coefficient
  float BatCtl_DcVolCtlGain[4];        // +136
  float DcCtl_HwNegGain[4];            // +152
};
static_assert(sizeof(QtxT3DcCoef) == 168);

// Task 3's ride-through values of task 1: current limits and ramps per
// task-1 step, copies of the settings, times in task-1 steps, the
// reference voltage's band and filters and the two reactive-current curves.
struct QtxT3Frt {
  float Frt_AmpQMax;            // +0
  float Frt_AmpDMax;            // +4
  float Frt_AmpDMaxAlt;         // +8
  float Frt_AmpDStp;            // +12
  float Frt_AmpQStp;            // +16
  float Frt_HiDbExpry;          // +20
  float Frt_LoDbExpry;          // +24
  float FrtStep_HiDb;           // +28
  float FrtStep_LoDb;           // +32
  float Frt_HiDbHyst;           // +36
  float Frt_LoDbHyst;           // +40
  float Frt_SepNsGra;           // +44
  int32_t Frt_HystEna;          // +48
  int32_t Frt_ExpryEna;         // +52
  int32_t FrtStep_Ena;          // +56
  int32_t Frt_SepNsGraEna;      // +60
  int32_t Frt_VolFilMod;        // +64
  uint32_t Frt_WaitTmHiStp;     // +68
  uint32_t Frt_WaitTmLoStp;     // +72
  uint32_t Frt_ExpryTmStp;      // +76
  uint32_t Frt_ExpryEndTmStp;   // +80
  uint32_t FrtStep_ExpryTmStp;  // +84
  int32_t Frt_RefTrkStpA;       // +88
  int32_t Frt_RefTrkStpB;       // +92
  float Frt_VolRefHi;           // +96
  float Frt_VolRefLo;           // +100
  int32_t Frt_VolRefSel;        // +104
  uint8_t Pad108[4];
  double Frt_VolRefFilCoef;     // +112
  double Frt_VolPairFilCoef;    // +120
  double Frt_VolPairFilIni[2];  // +128
  double FrtStep_VolFilCoef;    // +144
  double FrtStep_VolFilIni;     // +152
  float Frt_LoCrvDip[4];        // +160 1 - u, ascending
  float Frt_LoCrvAmp[4];        // +176
  float Frt_HiCrvRise[4];       // +192 u - 1, ascending
  float Frt_HiCrvAmp[4];        // +208
};
static_assert(sizeof(QtxT3Frt) == 224);

// Task 3's active and reactive power setpoint values of task 1: filters,
// per-step ramps and bounds, the sign-change band and hold, the start and
// reconnection ramps.
struct QtxT3Pwr {
  double WGraPosEna;            // +0
  double WGraNegEna;            // +8
  float WGraStp;                // +16
  float WFilCoef;               // +20
  float WSptMaxMinFilCoef;      // +24
  float WSptMaxMinStpNeg;       // +28
  float WSptMaxMinStpPos;       // +32
  float WSptMax;                // +36
  float WSptMin;                // +40
  float WSgnBand;               // +44
  float WSgnHoldStpOut;         // +48
  float WGraPos;                // +52
  float WGraNeg;                // +56
  float WGraStrVal;             // +60
  float WGraReconStp;           // +64
  float WGraStrStp;             // +68
  float WGraStrIni;             // +72
  int32_t WCtlVol_ActDlStp;     // +76
  float WCtlVol_WFilCoef;       // +80
  float WCtlVol_WGraPosStp;     // +84
  float WCtlVol_WGraNegStp;     // +88
  float VArCtlW_VArFilCoef;     // +92
  float VArCtlW_VArGraPosStp;   // +96
  float VArCtlW_VArGraNegStp;   // +100
  float VArAux_FilCoef;         // +104
  float VArAux_GraPosStp;       // +108
  float VArAux_GraNegStp;       // +112
  float VArSptMax;              // +116
  float VArSptMin;              // +120
  float VArRtgLim;              // +124
  float VArRtgQoDLim;           // +128
  float VArSgnHoldStpOut;       // +132
  float VArSgnBand;             // +136
  uint8_t Pad140[4];
};
static_assert(sizeof(QtxT3Pwr) == 144);

// A value pair of four floats.
struct QtxPairVec4 {
  float Slot[2][4];
  uint8_t Idx;
  uint8_t Pad[3];
};
static_assert(sizeof(QtxPairVec4) == 36);
inline void qtx_pair_put(QtxPairVec4& p, const float (&v)[4]) {
  const uint8_t s = p.Idx == 0 ? 1 : 0;
  for (int i = 0; i < 4; ++i) p.Slot[s][i] = v[i];
  p.Idx = s;
}

// Task 3's frequency-watt values of task 1: the droop's filter, ramps and
// times in task-1 steps, the over- and under-frequency ramps and curves
// (breakpoints strictly monotonic, levels monotonic) and the battery
// characteristic.
struct QtxT3Hz {
  double WCtlHzBat_CrvHz[8];        // +0   ascending
  double WCtlHzBat_CrvW[8];         // +64  non-increasing
  float WCtlHzLoHi_WSptFilCoef;     // +128
  float WCtlHzLoHi_WGraPosStp;      // +132
  float WCtlHzLoHi_WGraNegStp;      // +136
  int32_t WCtlHzLoHi_WSptDlStp;     // +140
  int32_t WCtlHzLoHi_HzStopStp;     // +144
  float WCtlHz_WFilCoef;            // +148
  float WCtlHz_WFilIni;             // +152
  uint16_t WCtlHz_WGraPosEnaOut;    // +156
  uint16_t WCtlHz_WGraNegEnaOut;    // +158
  float WCtlHz_WGraPosStp;          // +160
  float WCtlHz_WGraNegStp;          // +164
  float WCtlHz_WGraStrVal;          // +168
  QtxPairVec4 WCtlHz_CrvHzPair;     // +172 ascending
  float WCtlHz_CrvGra[3];           // +208
  float WCtlHz_CrvW[3];             // +220 non-increasing
  uint16_t WCtlLoHz_WGraPosEnaOut;  // +232
  uint16_t WCtlLoHz_WGraNegEnaOut;  // +234
  float WCtlLoHz_WGraPosStp;        // +236
  float WCtlLoHz_WGraNegStp;        // +240
  QtxPairVec4 WCtlLoHz_CrvHzPair;   // +244 descending
  float WCtlLoHz_CrvGra[3];         // +280
  float WCtlLoHz_CrvW[3];           // +292 non-decreasing
  float WCtlHz_HzFilCoef;           // +304
  float WCtlHz_HzFilIni;            // +308
};
static_assert(sizeof(QtxT3Hz) == 312);

// Task 3's anti-islanding filters, phase-offset rotation and auxiliary
// gain set and filters of the fast task, and the grid-voltage filter of
// task 1.
struct QtxT3Aux {
  float Aid_HzFilCoef;    // +0
  float Aid_SlowFilCoef;  // +4
  float Aid_SlowFilIni;   // +8
  float GriVolFilCoef;    // +12
  float Pld_RotA[2];      // +16 sin, cos of the offset
  float Pld_RotB[2];      // +24 -sin, cos
  float AuxPi_Gain[4];    // +32
  float AuxFilCoefA;      // +48
  float AuxFilIniA;       // +52
  float AuxFilCoefB;      // +56
  float AuxFilIniB;       // +60
  float AuxZero;          // +64
};
static_assert(sizeof(QtxT3Aux) == 68);

// Task 3's reactive-power values of task 1 beyond what it takes over with
// QtxT3ToT1 (the volt-var curve, its filters and limits): the setpoint
// filter and rate limiter, the volt-var limiter's enables and start value
// and the reference voltage's gain set.
struct QtxT3VAr {
  double VArGraPosEna;            // +0
  double VArGraNegEna;            // +8
  float VArFilCoef;               // +16
  float VARtgStp;                 // +20
  float VArStpMax;                // +24
  float VArGraPos;                // +28
  float VArGraNeg;                // +32
  float VArGraStrVal;             // +36
  float VArCtlVol_VArSptFilIni;   // +40
  uint16_t VArCtlVol_GraEnaPos;   // +44
  uint16_t VArCtlVol_GraEnaNeg;   // +46
  float VArCtlVol_GraIni;         // +48
  float VArCtlVol_VolNomGain[4];  // +52
  uint8_t Pad68[4];
};
static_assert(sizeof(QtxT3VAr) == 72);

// Task 3's power-control values of task 1 and the constants of the fast
// task's current processing beyond what its hand-over records take.
struct QtxT3PwrCtl {
  float PwrCtl_WBand;             // +0
  float PwrCtl_StpLim;            // +4
  float PwrCtl_StpLimIni;         // +8
  float PwrCtl_GraPos;            // +12
  float PwrCtl_GraNeg;            // +16
  float PwrCtl_GraIni;            // +20
  float PwrCtl_VolDQFilCoef;      // +24
  float PwrCtl_VolDQFilCoefFast;  // +28
  float PwrCtl_VolDQFilCoefFix;   // +32
  float PwrCtl_FilCoefFix;        // +36
  float PwrCtl_FilIni;            // +40
  float AcFilReact;               // +44 read by task 2
  float AuxFilIni;                // +48
};
static_assert(sizeof(QtxT3PwrCtl) == 52);

// Task 3's coefficient records in its second extension of the block.
struct QtxTask3CoefExt {
  QtxT3GfmAcVol AcVol;  // +0
  QtxT3GfmDroop Drp;    // +192
  QtxT3GfmFrt GfmFrt;   // +320
  QtxT3GfmRamp Ramp;    // +492
  uint8_t Pad652[4];
  QtxT3DcCoef Dc;       // +656
  QtxT3Frt Frt;         // +824
  QtxT3Pwr Pwr;         // +1048
  QtxT3Hz Hz;           // +1192
  QtxT3Aux Aux;         // +1504
  uint8_t Pad1572[4];
  QtxT3VAr VAr;         // +1576
  QtxT3PwrCtl PwrCtl;   // +1648
  uint8_t Pad1700[4];
};
static_assert(offsetof(QtxTask3CoefExt, Dc) == 656);
static_assert(offsetof(QtxTask3CoefExt, Pwr) == 1048);
static_assert(offsetof(QtxTask3CoefExt, Hz) == 1192);
static_assert(sizeof(QtxTask3CoefExt) == 1704);

// Task 3's third extension of the instance block. The rate-limit pairs,
// the tracking values and the ride-through test transfer go into their
// readers' records (task 1's QtxT3ToT1Spt, task 2's QtxTask2Ext); here is
// task 1's hand-in that opens the transfer. The reserve keeps the record's
// size.
struct QtxTask3RateExt {
  uint8_t FrtTest_XferRdy;  // +0 1 once task 1's frequency-test chart has run
  uint8_t Reserve[511];
};
static_assert(offsetof(QtxTask3RateExt, FrtTest_XferRdy) == 0);
static_assert(sizeof(QtxTask3RateExt) == 512);

}  // namespace korva
