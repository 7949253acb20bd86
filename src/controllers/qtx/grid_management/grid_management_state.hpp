// State records of the QTX grid-management task (task 1).
//
// Records only: the task code reaches each record through its entry of the
// allocation table in qtx_layout.hpp (qtx_rec_get / qtx_rec_put copy it
// whole, qtx_rec_ref refers to it in place), so the layout here is the
// stored layout. Comments give each
// field's offset in its record. Names and types are those of the task's
// sections; the section titles head their groups.
#pragma once

#include <cstdint>
#include <cstddef>

#include "controllers/qtx/fast_task/fast_task_state.hpp"
#include "controllers/qtx/opchart/opchart_state.hpp"
#include "controllers/qtx/task2/task2_state.hpp"
#include "controllers/qtx/task3/task3_state.hpp"

namespace korva {

// A first-order filter followed by a rate limiter.
struct QtxFilGraState {
  float FilY;        // +0
  float GraY;        // +4
  uint8_t FilFirst;  // +8
  uint8_t GraFirst;  // +9
  uint8_t Active;    // +10
  uint8_t Pad;
};
static_assert(sizeof(QtxFilGraState) == 12);
static_assert(offsetof(QtxFilGraState, FilFirst) == 8 && offsetof(QtxFilGraState, GraFirst) == 9);

// A ramp stage and a filter stage.
struct QtxDualFilGraState {
  QtxFilGraState RmpStage;  // +0
  QtxFilGraState FilStage;  // +12
  float RmpStartNext;       // +24
  float RmpOut;             // +28
  float RmpStart;           // +32
  float FilStart;           // +36
};
static_assert(sizeof(QtxDualFilGraState) == 40);
static_assert(offsetof(QtxDualFilGraState, FilStart) == 36);

// The reactive-power filter and gradient stage: a QtxFilGraState, the
// value it holds while disabled, its output, the start value after a
// disabled step and its first-run flag at +24.
struct QtxVArFilGraState {
  QtxFilGraState Stage;  // +0
  float HeldOut;         // +12
  float Out;             // +16
  float HeldStart;       // +20
  uint8_t First;         // +24
  uint8_t EnaPrev;       // +25
  uint8_t Pad[2];
};
static_assert(sizeof(QtxVArFilGraState) == 28);
static_assert(offsetof(QtxVArFilGraState, First) == 24);

// Track and hold: the held value and its first-run flag.
struct QtxTrackHoldState {
  float Held;      // +0
  uint8_t First;   // +4
  uint8_t Flag;    // +5 the track flag of the previous step
  uint8_t Pad[2];
};
static_assert(sizeof(QtxTrackHoldState) == 8);
static_assert(offsetof(QtxTrackHoldState, First) == 4);

// Gradient limiter: the output of the previous enabled step, the
// start-from-the-start-value flag and the enabled-in-the-previous-step flag.
struct QtxGraLimState {
  float Prev;       // +0
  uint8_t IsFirst;  // +4
  uint8_t Act;      // +5
  uint8_t Pad[2];
};
static_assert(sizeof(QtxGraLimState) == 8);
static_assert(offsetof(QtxGraLimState, IsFirst) == 4 && offsetof(QtxGraLimState, Act) == 5);

// Crossing-follow selector.
struct QtxCrossSelState {
  float PrevX;      // +0
  uint32_t Flags;   // +4 bits 0-1 sub-state (Phase), bit 2 Entered, bit 3 WasAbove
};
static_assert(sizeof(QtxCrossSelState) == 8);

// Quantiser band.
struct QtxHzQtlBand {
  float Upper;
  float Lower;
};
static_assert(sizeof(QtxHzQtlBand) == 8);

// Curve chart state (volt-watt and watt-var charts); the initialiser
// writes -1 into CrvRun and 0 into CrvNumPt.
struct QtxCrvChartState {
  float CrvOut;          // +0
  float CrvHeld;         // +4
  float CrvRise;         // +8
  float CrvFall;         // +12
  float CrvX[8];         // +16 the breakpoints of the previous call
  float CrvY[8];         // +48
  int32_t CrvRun;        // +80
  uint32_t CrvFlags;     // +84
  uint16_t CrvSplit;     // +88
  uint16_t Pad90;
  float CrvSelNearY;     // +92  start value of the nearest-breakpoint selection
  uint32_t CrvSelFlags;  // +96
  uint8_t HysCrv[64];    // +100 state of the hysteresis characteristic
  int32_t CrvNumPt;      // +164 point count of the previous call
  uint8_t Rsv168[16];    // +168
};
static_assert(sizeof(QtxCrvChartState) == 184);
static_assert(offsetof(QtxCrvChartState, CrvRun) == 80);
static_assert(offsetof(QtxCrvChartState, CrvNumPt) == 164);

// The charts' input record: the step's copies before the charts run.
struct QtxChartIn {
  int32_t OpCmd;  // +0
  uint16_t StkCfgMsk;  // +4
  uint16_t StkRtgMsk;  // +6
  uint16_t StkOkMsk;  // +8
  uint8_t StkHwMsk;  // +10
  int32_t Pld_Mod;  // +12
  int32_t Aid_Mod;  // +16
  int32_t GriMng_InvVArMod;  // +20
  int32_t AmpGraMod;  // +24
  int32_t WGraReconMod;  // +28
  int32_t Frt_Mod;  // +32
  float AcCtl_RevAmpMax;  // +36
  float AmpRtg;  // +40
  float VolRtg;  // +44
  uint32_t DcChrg_DcPreChaRis_En;  // +48
  uint32_t DcChrg_DcPreChaWaitTmLong;  // +52
  uint16_t DcChrg_DcPreChaWaitTm;  // +56
  uint16_t DcChrg_DcPreChaFailCntLim;  // +58
  uint16_t DcDsch_Hz;  // +60
  uint16_t DcDsch_LimTm;  // +62
  uint16_t DcDsch_Ena_Trg;  // +64
  uint16_t DcDsch_Dis_Trg;  // +66
  float DcDsch_DcVolLim;  // +68
  int32_t VArOpMod;  // +72
  float HzSptIn;  // +76
  float VolAmpNom;  // +80
  float DcVolSptCmd;  // +84
  uint16_t StrModWord;  // +88
  uint16_t StrInhCmd;  // +90
  uint16_t StbySptCmd;  // +92
  uint16_t StkOffCmd;  // +94
  uint16_t LatchSel;  // +96
  uint16_t InitCmdA;  // +98
  uint16_t InitCmdB;  // +100
  uint32_t OpSubCmd;  // +104
  uint32_t CmdQual;  // +108
  uint16_t CmdQualIs12;  // +112
  uint8_t FltAckIn;  // +114
  uint16_t ExtFltCmd;  // +116
  uint32_t Mod6Spt1;  // +120
  uint32_t Mod6Spt2;  // +124
  uint32_t Mod6Spt4;  // +128
  float Mod6Spt3;  // +132
  uint32_t ErrSelPar;  // +136
  uint32_t ErrSelMskPar;  // +140
  uint32_t DcModPar;  // +144
  uint32_t StopCauseDef;  // +148
  uint32_t DcVolWaitTm;  // +152
  uint32_t RstPermitClrSel;  // +156
  uint32_t StartModSel;  // +160
  uint32_t CwgStepSel;  // +164
  uint32_t WarnMsk;  // +168
  uint8_t StrPathMsk;  // +172
  float StbyPwrLim;  // +176
  float DcVolMarg;  // +180
  float DcVolSptOfs;  // +184
  float DcVolSptFix;  // +188
  float StkOffWLo;  // +192
  float StkOffWHi;  // +196
  float StkChaFac;  // +200
  float AcCapVal;  // +204
  float Cmd19DcVolFac;  // +208
  float BatDcVolFac;  // +212
  float StkDcVolFacHi;  // +216
  uint16_t StkSelTmLim;  // +220
  uint16_t AuxSupvEna;  // +222
  int32_t DcDcMod;  // +224
  int16_t RotDirCfg;  // +228
  uint16_t RstRdyDly;  // +230
  uint16_t StbyStopSel;  // +232
  uint16_t StkStartModCfg;  // +234
  uint16_t ErrSupDis;  // +236
  uint16_t LoPwrStbyDis;  // +238
  uint16_t TstDcSeqPrd;  // +240
  uint16_t TstDcSeqCnt;  // +242
  uint32_t FeedAltWaitTm;  // +244
  uint32_t FailDecS;  // +248
  uint32_t AcLowWaitTm;  // +252
  float DcVolRiseBase;  // +256
  float DcPreChaOhm;  // +260
  float StkVolDifLim;  // +264
  float DcVolSptStep;  // +268
  float CapAmpFac;  // +272
  float RampDnGra;  // +276
  float WAct;  // +280
  uint8_t DcPreChaEgyEna;  // +284
  uint32_t GriPrtWord;  // +288
  uint32_t GriPrtWordDly;  // +292
  uint32_t IslDetWord;  // +296
  uint32_t GriMonWord2;  // +300
  uint32_t MonInWord0;  // +304
  uint32_t MonInWord1;  // +308
  uint32_t MonInWord3;  // +312
  uint32_t SupvWordA;  // +316
  uint32_t SupvWordB;  // +320
  uint32_t SupvWordD;  // +324
  uint16_t SupvFlgWord;  // +328
  uint16_t BatErrWord;  // +330
  uint16_t BatFltMsk;  // +332
  uint32_t AcRevAmpFlg;  // +336
  uint16_t StkDcOvVolMsk;  // +340
  uint16_t StkPrtWord;  // +342
  uint16_t DcPolFlg;  // +344
  uint16_t FltFlgA;  // +346
  uint16_t FltFlgB;  // +348
  uint32_t FltFlgC;  // +352
  uint16_t GriFormWord;  // +356
  uint16_t GriFormIn;  // +358
  uint32_t SupvFltMskA;  // +360
  uint32_t SupvFltMskB;  // +364
  uint32_t SupvFltMskD;  // +368
  uint16_t DcStartGriMsk;  // +372
  uint16_t FltAckCnt;  // +374
  uint16_t RstReqIn;  // +376
  uint8_t AuxFlgIn;  // +378
  uint16_t StrInhFlg;  // +380
  uint16_t StrAcSel;  // +382
  uint16_t StkSeqStt[3];  // +384
  uint32_t FeedHoldReq;  // +392
  uint8_t FeedHoldTrip;  // +396
  uint8_t GriEvtBits;  // +397 kGriEvtLinkBlk, kGriEvtVolDev (below)
  uint16_t HoldCodeIn;  // +398
  uint32_t FeedModIn;  // +400
};
static_assert(sizeof(QtxChartIn) == 404);
// The bits of GriEvtBits, the grid events that a start must not run
// through: the fast task's guard has blocked a bridge that holds an
// isolated link (it left its set-point's current), and the grid point's
// voltage lies outside the ride-through deadband.
inline constexpr uint8_t kGriEvtLinkBlk = 1, kGriEvtVolDev = 2;

// What task 1 reads from the fast task: the 22 busy-flag buffers (each
// value followed by its busy flag, set by task 1 while it copies).
struct QtxGriMngHandOver {
  float AmpSum_Abc[3];  // +0
  uint8_t AmpSum_Abc_Busy;  // +12
  uint16_t CmdModWord;  // +14
  uint8_t CmdModWord_Busy;  // +16
  float PllInvOut_VolPsDQ[2];  // +20
  uint8_t PllInvOut_VolPsDQ_Busy;  // +28
  float PllInvOut_VolNsDQ[2];  // +32
  uint8_t PllInvOut_VolNsDQ_Busy;  // +40
  float AmpGri_PsDQ[2];  // +44
  uint8_t AmpGri_PsDQ_Busy;  // +52
  float AmpGri_NsDQ[2];  // +56
  uint8_t AmpGri_NsDQ_Busy;  // +64
  uint16_t FrtHiGra_DetT1;  // +66
  uint8_t FrtHiGra_DetT1_Busy;  // +68
  int32_t GriMng_ModCmd;  // +72
  uint8_t GriMng_ModCmd_Busy;  // +76
  uint16_t CmdInWord1;  // +78
  uint8_t CmdInWord1_Busy;  // +80
  uint16_t CmdInWord2;  // +82
  uint8_t CmdInWord2_Busy;  // +84
  uint16_t CmdInWord3;  // +86
  uint8_t CmdInWord3_Busy;  // +88
  uint16_t CmdInWord4;  // +90
  uint8_t CmdInWord4_Busy;  // +92
  uint16_t CmdInWord5;  // +94
  uint8_t CmdInWord5_Busy;  // +96
  uint16_t CmdInWord6;  // +98
  uint8_t CmdInWord6_Busy;  // +100
  uint16_t CmdInWord7;  // +102
  uint8_t CmdInWord7_Busy;  // +104
  uint32_t Dcs_CmdWord;  // +108
  uint8_t Dcs_CmdWord_Busy;  // +112
  uint16_t PwrZeroSup_InhCmd;  // +114
  uint8_t PwrZeroSup_InhCmd_Busy;  // +116
  uint16_t CmdInLead0;  // +118
  uint8_t CmdInLead0_Busy;  // +120
  uint16_t CmdInLead1;  // +122
  uint8_t CmdInLead1_Busy;  // +124
  uint16_t CmdInLead2;  // +126
  uint8_t CmdInLead2_Busy;  // +128
  uint16_t CmdInLead3;  // +130
  uint8_t CmdInLead3_Busy;  // +132
  uint32_t CmdInLead32;  // +136
  uint8_t CmdInLead32_Busy;  // +140
};
static_assert(sizeof(QtxGriMngHandOver) == 144);

// The gain of the derated set-points: task 1 applies it to the active
// power, the fast task's output area to the reactive power.
inline constexpr float kVADrt_WSptGain = 1.0f;

// Task 1's state in the work area. It keeps its 8-byte reals at the
// offsets of the saved layout but asks only 4-byte alignment, as the block
// it lives in has: the task works on it in place. The gap that 8-byte
// alignment would leave is explicit (Pad3884).
#pragma pack(push, 4)
struct QtxGriMngWork {
  QtxGriMngHandOver In;  // what task 1 reads from the fast task
  QtxFastSnapshotBuf SnapBuf;  // the shared snapshot buffer (busy flag: the reader's)
  QtxFastSnapshot Snap;  // task 1's copy of the fast snapshot
  QtxOpOut StaRec;       // status record
  QtxOpOut StaRecWk;     // working copy of the status record
  QtxOpOut GriMngOut;    // output record
  QtxChartIn ChartIn;    // the charts' input record
  // Grid-management task step
  uint8_t Rsv3084[4];  // +3084 (the sub-rate counters are QtxModelRecord's)
  // Task-1 input stage
  int32_t Dcs_SrcTyp;  // +3088
  int32_t GriMng_ModCmd;  // +3092
  // Grid voltage magnitudes and supervision inputs
  float Snap_VolLLFund[6];  // +3096
  float Snap_VolGriRatio;  // +3120
  float Snap_VolLLGriFund[6];  // +3124
  float Snap_VolLLGriCorr;  // +3148
  uint16_t ErrRec_BrgRelSta[3];  // +3152
  uint32_t ErrRec_Tsk2Val3;  // +3160
  uint32_t ErrRec_SwSta;  // +3164
  uint32_t ErrRec_Tsk2Val1;  // +3168
  uint32_t ErrRec_MeasSup;  // +3172
  uint8_t ErrRec_Aux1Cmd;  // +3176
  uint8_t Rsv3180[12];  // +3180 (the per-unit voltages are QtxGriMngProt's)
  float GriVol_LLMax;  // +3192
  float DcDc_Sum;  // +3196
  float DcDc_Val1;  // +3200
  float DcDc_Val2;  // +3204
  // Timed limit element and overcurrent protection
  uint8_t Rsv3208[4];  // +3208 (the early margin is a model constant)
  uint8_t Prot_Init;  // +3212
  // Anti-islanding detection and Pld supervision
  uint8_t Rsv3216[24];  // +3216 (the thresholds are model constants)
  uint8_t Aid_Act;  // +3240
  uint8_t Aid_FirstRun;  // +3241
  float Aid_VolFil;  // +3244
  uint8_t Aid_WinInit;  // +3248
  int16_t Aid_WinIdx;  // +3250
  float Aid_Sum;  // +3252
  float Aid_VolDif;  // +3256
  uint32_t Aid_Tmr;  // +3260
  uint32_t Aid_TripRaw;  // +3264
  uint32_t Aid_Early;  // +3268
  uint32_t Aid_EarlyOut;  // +3272
  uint32_t Aid_Trip;  // +3276
  float Pld_Fil;  // +3280
  float Pld_FilPrev;  // +3284
  int16_t Pld_WinIdx;  // +3288
  float Pld_Sq;  // +3292
  float Pld_FilOld;  // +3296
  float Pld_Dif;  // +3300
  float Pld_Sum;  // +3304
  uint32_t Pld_Tmr;  // +3308
  uint32_t Pld_Tmr2;  // +3312
  uint32_t Pld_TripRaw;  // +3316
  uint32_t Pld_Early;  // +3320
  uint32_t Pld_EarlyOut;  // +3324
  uint32_t Pld_Trip2;  // +3328
  uint32_t Pld_Trip;  // +3332
  // Operating window and reconnection supervision
  uint16_t GriMon_ProtAct;  // +3336
  uint16_t GriMon_ReconSel;  // +3338
  uint32_t GriMon_LimWord;  // +3340
  uint8_t GriMon_ReconInit;  // +3344
  uint32_t GriMon_ReconCnt;  // +3348
  uint32_t GriMon_ReconCause;  // +3352
  uint8_t GriMon_ReconSkip;  // +3356
  // Frequency protection
  uint8_t Rsv3360[32];  // +3360 (the curve is QtxParameters')
  uint8_t HzPrc_Act;  // +3392
  uint8_t HzPrc_Side;  // +3393
  uint8_t HzPrc_HiInit;  // +3394
  uint8_t HzPrc_LoInit;  // +3395
  uint32_t HzPrc_HiCnt;  // +3396
  uint32_t HzPrc_LoCnt;  // +3400
  uint32_t HzPrc_HiTrip;  // +3404
  uint32_t HzPrc_LoTrip;  // +3408
  uint32_t HzPrc_Trip;  // +3412
  uint8_t PllLockCnt;  // +3416
  uint8_t PllLock_Init;  // +3417
  uint8_t PllLock_Hold;  // +3418
  uint8_t HzDif_Act;  // +3419
  uint8_t HzDif_FirstRun;  // +3420
  float HzDif_Prev;  // +3424
  uint32_t HzDif_Trip;  // +3428
  uint32_t HzDif_Early;  // +3432
  // Voltage protection
  uint8_t Rsv3436[4];  // +3436 (the hysteresis is QtxParameters')
  uint16_t InvVolMon_Cnt;  // +3440
  uint8_t InvVolMon_Init;  // +3442
  uint8_t InvVolMon_Hold;  // +3443
  uint32_t SwSta_Prev;  // +3444
  // Protection result words
  uint32_t Prot_TripWord;  // +3448
  uint32_t Prot_EarlyWord;  // +3452
  uint32_t Prot_AmpEarlyWord;  // +3456
  // Grid-error latch and limit timers
  uint32_t GriErr_Bit14DlyTm;  // +3460
  int32_t BrgDcVol_LimTm;  // +3464
  int32_t AcCtl_RevAmpLimTm;  // +3468
  float BrgDcVol_Max;  // +3472
  int32_t GriEvt_LimTm1;  // +3476
  int32_t GriEvt_LimTm2;  // +3480
  float TmpMon_Max;  // +3484
  int32_t TmpMon_LimTm;  // +3488
  uint32_t GriErr_LatchWord;  // +3492
  uint32_t GriErr_LatchStps;  // +3496
  uint8_t GriErr_LatchInit;  // +3500
  uint8_t RevAmp_Act;  // +3501
  uint32_t RevAmp_Tmr;  // +3504
  uint32_t RevAmp_Det;  // +3508
  uint16_t BrgDcVol_Word;  // +3512
  uint32_t GriEvt_Tmr1;  // +3516
  uint32_t GriEvt_Tmr2;  // +3520
  uint16_t GriEvt_Flg1;  // +3524
  uint16_t GriEvt_Flg2;  // +3526
  uint32_t VirtImpLim_Tmr;  // +3528
  uint16_t VirtImpLim_Flg;  // +3532
  uint32_t TmpMon_Tmr;  // +3536
  uint32_t TmpMon_Det;  // +3540
  float TmpMon_OfsHold;  // +3544
  float TmpMon_Fil;  // +3548
  uint8_t TmpMon_First;  // +3552
  uint16_t GriEvt_Strch;  // +3554
  uint8_t GriForm_Frt_VirtImpOn;  // +3556
  // Supervision charts
  float ExtMon_Lim1;  // +3560
  uint32_t ExtMon_Lim1Tm;  // +3564
  float ExtMon_Lim0;  // +3568
  uint32_t ExtMon_Lim0Tm;  // +3572
  int32_t VolBand_Ena;  // +3576
  float VolBand_Max;  // +3580
  float VolBand_Min;  // +3584
  uint32_t VolBand_OutTm;  // +3588
  uint32_t VolBand_BackTm;  // +3592
  uint32_t AmpLimPers_Tm;  // +3596
  uint8_t ExtMon_Init;  // +3600
  uint32_t ExtMon_Tmr1;  // +3604
  uint32_t ExtMon_Tmr0;  // +3608
  uint8_t ExtMon_BelowCnt1;  // +3612
  uint8_t ExtMon_BelowCnt0;  // +3613
  uint16_t ExtMon_Word;  // +3614
  uint8_t VolBand_Act;  // +3616
  uint8_t VolBand_Init;  // +3617
  uint32_t VolBand_Tmr;  // +3620
  uint16_t VolBand_Raw;  // +3624
  uint16_t VolBand_Flg;  // +3626
  uint8_t GriEvt_RptInit;  // +3628
  uint8_t VirtImpLim_RptInit;  // +3629
  uint32_t GriEvt_RptTmr;  // +3632
  uint32_t VirtImpLim_RptTmr;  // +3636
  uint8_t GriEvt_RptMem;  // +3640
  uint8_t VirtImpLim_RptMem;  // +3641
  uint16_t GriEvt_RptCnt;  // +3642
  uint16_t VirtImpLim_RptCnt;  // +3644
  uint8_t AmpLimPers_Init;  // +3646
  uint32_t AmpLimPers_Tmr;  // +3648
  uint16_t AmpLimPers_Flg;  // +3652
  uint8_t GriLimPers_Init;  // +3654
  uint32_t GriLimPers_Tmr;  // +3656
  uint16_t GriLimPers_Flg;  // +3660
  float ExtMeas_Val;  // +3664
  uint16_t Sw1_Closed;  // +3668
  float VCtl_PkVolPu;  // +3672
  // Battery DC limits
  float BatCtl_DcVolDynMax;  // +3676
  float BatCtl_DcVolDynMin;  // +3680
  float BatCtl_DcAmpDynMax;  // +3684
  float BatCtl_DcAmpDynMin;  // +3688
  float BatLim_VolDynMarg;  // +3692
  float BatLim_AmpDynMarg;  // +3696
  float BatLim_VolHys;  // +3700
  float BatLim_AmpHys;  // +3704
  int32_t BatLim_VolDynTm;  // +3708
  int32_t BatLim_AmpDynTm;  // +3712
  int32_t BatLim_VolTmOfs;  // +3716
  int32_t BatLim_AmpTmOfs;  // +3720
  uint8_t BatLim_Act;  // +3724
  uint16_t BatLim_Word;  // +3726
  // Debounce charts
  uint16_t VirtImpLim_Dbnc;  // +3728
  uint32_t Flags;  // +3732
  uint16_t Cnt;  // +3736
  uint8_t GriEvtStrch_Init;  // +3738
  uint8_t GriEvtStrch_Cnt;  // +3739
  uint16_t GriEvt_Dbnc;  // +3740
  // Error-chart input record and chart calls
  uint32_t Prot_AmpTripWord;  // +3744
  uint32_t ErrRec_GriErrLatch;  // +3748
  uint32_t ErrRec_GriErr;  // +3752
  uint32_t ErrRec_GriLim;  // +3756
  uint32_t ErrRec_ReconCnt;  // +3760
  uint32_t ErrRec_ReconCause;  // +3764
  uint32_t ErrRec_RevAmp;  // +3768
  uint16_t ErrRec_ExtMon;  // +3772
  uint32_t ErrRec_WLimCode;  // +3776
  uint16_t ErrRec_DcVolStr;  // +3780
  uint16_t ErrRec_DcVolNeg;  // +3782
  uint16_t ErrRec_VolBand;  // +3784
  uint16_t ErrRec_Tsk2Lim1;  // +3786
  uint16_t ErrRec_Tsk2Lim2;  // +3788
  uint16_t ErrRec_GriEvt;  // +3790
  uint32_t ErrRec_TmpMon;  // +3792
  uint16_t ErrRec_Tsk2Cyc;  // +3796
  uint16_t ErrRec_PwrZero;  // +3798
  uint16_t ErrRec_Tsk2Mag;  // +3800
  uint16_t EvtDbnc_Word;  // +3802
  uint16_t ErrRec_GriLimPers;  // +3804
  uint16_t ErrRec_FrtHiGra;  // +3806
  uint8_t ErrRec_GriEvtIn;  // +3808
  int32_t OpChart_Evt;  // +3812
  uint32_t OpChart_Tmr;  // +3816
  uint32_t OpChart_Tmr2;  // +3820
  uint8_t Charts_Init;  // +3824
  uint8_t Charts_Act;  // +3825
  uint8_t ErrChart_Act;  // +3826
  uint8_t OpChart_Act;  // +3827
  uint32_t OpChart_ReqCnt;  // +3828
  uint8_t OpChart_ReqTgl;  // +3832
  uint16_t FrtHiGra_DetT1;  // +3834
  // Switchgear control and supervision
  uint16_t OpOut_Sw1Req;  // +3836
  uint16_t OpOut_ErrAck;  // +3838
  uint16_t OpOut_Sw3Cmd;  // +3840
  uint16_t OpOut_Sw2Req;  // +3842
  uint16_t Sw1_HoldCmd;  // +3844
  uint16_t Sw1_CloseCmd;  // +3846
  uint16_t Sw2_MainCmd;  // +3848
  uint16_t Sw2_PreCmd;  // +3850
  uint32_t Rsv3852;  // +3852
  uint32_t Sw1_Word;  // +3856
  uint32_t Sw3_Word;  // +3860
  uint32_t Aux1_Word;  // +3864
  uint32_t Aux2_Word;  // +3868
  uint32_t Aux3_Word;  // +3872
  uint32_t Sw2_Word;  // +3876
  uint32_t SwSta_Word;  // +3880
  uint8_t Rsv3884[4];  // +3884
  uint8_t Pad3884[4];  // +3884 (the offsets noted from +3180 on run up to 4 ahead)
  double PkLimBlkOvr;  // +3888
  uint8_t Sw2_SeqCnt;  // +3896
  // Bridge start supervision and status record
  uint16_t StaRec_Sw2Req;  // +3898
  uint32_t StaRec_StbyWord;  // +3900
  uint16_t StaRec_StbyLvl;  // +3904
  uint32_t StaRec_StbyOvr2;  // +3908
  uint16_t StaRec_Sw1Hold;  // +3912
  uint16_t StaRec_Sw1Close;  // +3914
  uint32_t StaRec_SwSta;  // +3916
  uint16_t StaRec_Sw2Pre;  // +3920
  uint32_t StaRec_Sw3FbSt;  // +3924
  uint32_t StaRec_Sw2MainFbSt;  // +3928
  uint32_t StaRec_Sw2PreFbSt;  // +3932
  uint32_t StaRec_Aux1FbSt;  // +3936
  uint32_t StaRec_Aux2FbSt;  // +3940
  uint32_t StaRec_Aux3FbSt;  // +3944
  uint8_t StaRec_DcDcTyp;  // +3948
  uint16_t StaRec_Tsk2Cnt;  // +3950
  uint32_t StaRec_Tsk2Val;  // +3952
  uint8_t StaRec_Tsk2Flg1;  // +3956
  uint8_t StaRec_Tsk2Flg2;  // +3957
  uint8_t StaRec_Tsk2Flg3;  // +3958
  uint16_t StaRec_Tsk2Wd1;  // +3960
  uint16_t StaRec_Tsk2Wd2;  // +3962
  uint16_t StaRec_Tsk2Wd3;  // +3964
  float StaRec_Tsk2F;  // +3968
  uint32_t StaRec_Tsk2RunSt;  // +3972
  uint8_t BrgSup_Init;  // +3976
  uint32_t BrgRel_Tmr;  // +3980
  int16_t BrgSup_StartTm;  // +3984
  int16_t BrgSup_StopTm;  // +3986
  // Gradient limiter and DC-link voltage setpoint
  float Prev;  // +3988
  uint8_t IsFirst;  // +3992
  uint8_t Act;  // +3993
  float DcVolSpt_In;  // +3996
  // Setpoint paths and DC-source modes
  float OpOut_AmpRto1;  // +4000
  float OpOut_AmpRto2;  // +4004
  float OpOut_HzSpt;  // +4008
  float OpOut_VolSpt;  // +4012
  float GriMng_HzCmd;  // +4016
  float GriMng_VolCmd;  // +4020
  float GriMng_DcAmpCmd;  // +4024
  uint8_t MeasSup_Init;  // +4028
  float GriMng_AmpBase;  // +4032
  float AmpLim_Fac;  // +4036
  uint8_t AmpLim_First;  // +4040
  uint8_t HzTest_Act;  // +4041
  uint8_t HzTest_Init;  // +4042
  uint32_t HzTest_Tmr;  // +4044
  float HzTest_Spt;  // +4048
  float HzTest_Out;  // +4052
  uint8_t HzRmp_Act;  // +4056
  uint8_t HzRmp_First;  // +4057
  float HzRmp_Prev;  // +4060
  float HzRmp_Out;  // +4064
  uint8_t DcAmpRmp_Act;  // +4068
  uint8_t DcAmpRmp_First;  // +4069
  float DcAmpRmp_Prev;  // +4072
  float DcAmpRmp_Out;  // +4076
  uint8_t PldEna_Init;  // +4080
  uint16_t PldEna_Cnt;  // +4082
  uint16_t HzDevCorEna_Cnt;  // +4084
  int32_t HzDevCor_ModAct;  // +4088
  // Grid-management output record
  float GriMng_DcVolSpt;  // +4092
  float GriMng_PFSpt;  // +4096
  float GriMng_VAMax;  // +4100
  float GriMng_AmpMax;  // +4104
  float GriMng_CmdVal;  // +4108
  float GriMng_HzSptOut;  // +4112
  float GriMng_VolSptOut;  // +4116
  int32_t GriMng_PldMod;  // +4120
  int32_t GriMng_HzDevCorMod;  // +4124
  uint32_t GriMng_WarnWord;  // +4128
  float GriMng_VolNomSpt;  // +4132
  float GriMng_HzSpt;  // +4136
  uint32_t GriMng_Tsk2Val3;  // +4140
  float GriMng_BatVolDynMax;  // +4144
  float GriMng_BatVolDynMin;  // +4148
  float GriMng_BatAmpDynMax;  // +4152
  float GriMng_BatAmpDynMin;  // +4156
  float GriMng_DcAmpSpt;  // +4160
  float GriMng_WSptMax;  // +4164
  float GriMng_WSptMin;  // +4168
  uint8_t GriMng_WNegEna;  // +4172
  uint8_t GriMng_TanPhiRtgSel;  // +4173
  uint8_t GriMng_HiDynEna;  // +4174
  uint8_t GriMng_GriPriEna;  // +4175
  uint16_t GriMng_DcsCmd;  // +4176
  int32_t GriMng_CurMod;  // +4180
  uint16_t GriMng_ReconStr;  // +4184
  uint8_t GriMng_TestEna;  // +4186
  // Grid-forming overcurrent limiter
  float OvAmp_TmpIn;  // +4188
  uint8_t OvAmp_Init;  // +4192
  float OvAmp_VolFil;  // +4196
  float OvAmp_TmpFil;  // +4200
  uint32_t OvAmp_DetAnyHold;  // +4204
  uint32_t OvAmp_StateTm;  // +4208
  uint32_t OvAmp_RecovTm;  // +4212
  uint16_t OvAmp_StatusCode;  // +4216
  uint8_t OvAmp_NormalFlg;  // +4218
  uint16_t OvAmp_OvLdSel;  // +4220
  uint16_t OvAmp_NormalLim;  // +4222
  float OvAmp_AmpMaxNom;  // +4224
  float OvAmp_AmpPsDMaxNom;  // +4228
  float OvAmp_AmpPsQMaxNom;  // +4232
  float OvAmp_AmpMaxNomInit;  // +4236
  uint8_t OvAmp_FrtLatch;  // +4240
  int32_t OvAmp_SecNumOut;  // +4244
  uint16_t OvAmp_OvLdSelOut;  // +4248
  uint16_t OvAmp_NormalLimOut;  // +4250
  uint16_t OvAmp_NormalLimN;  // +4252
  uint8_t OvAmp_GfmAct;  // +4254
  // Ride-through virtual impedance
  float GriVol_PuLL[3];  // +4256
  uint8_t GriForm_Frt_VirtImpOnChart;  // +4268
  float GriForm_Frt_VirtImpRisAct;  // +4272
  float GriForm_Frt_VirtImpReactAct;  // +4276
  float InvVol_LL[3];  // +4280
  float GriVol_LL[3];  // +4292
  uint8_t Rsv4304[24];  // +4304 (the charts' state is in QtxGriMngOvAmpExt)
  float GriForm_Frt_AmpLim;  // +4328
  float GriForm_Frt_VirtImpRisNom;  // +4332
  float GriForm_Frt_VirtImpReactNom;  // +4336
  // Active-power ramp and battery frequency-watt
  uint8_t WCtlHzBat_Act;  // +4340
  float WRmp_Y;  // +4344
  uint16_t WRmp_Act;  // +4348
  uint8_t GriMng_WSptLimd;  // +4350
  // Under-frequency active power
  float GriMng_HzFil;  // +4352
  float WCtlLoHz_HzQtl;  // +4356
  float WCtlLoHz_HzMem;  // +4360
  float WCtlLoHz_WRef;  // +4364
  uint16_t WCtlLoHz_StopFlg;  // +4368
  uint32_t WCtlLoHz_StopCnt;  // +4372
  float WCtlLoHz_W;  // +4376
  uint16_t WCtlLoHz_ActPrev;  // +4380
  // Active-power set-point limit chart
  float WCmd;  // +4384
  uint32_t WSptLim_Tm;  // +4388
  // Over/under-frequency droop and reconnection ramp
  uint16_t GriMng_ReconRmpEna;  // +4392
  uint8_t WCtlHzLoHi_Ended;  // +4394
  uint16_t WCtlHz_WRmpAct;  // +4396
  uint16_t WRecon_Done;  // +4398
  uint16_t WRecon_Act;  // +4400
  // Volt-watt function
  uint8_t WCtlVol_Hold;  // +4402
  float WCtlVol_WOut;  // +4404
  float RefVal;  // +4408
  float SelVal;  // +4412
  uint32_t DlCnt;  // +4416
  float Target;  // +4420
  float THFirst;  // +4424
  float THFlag;  // +4428
  float THValue;  // +4432
  // Active-power set-point combination
  float GriMng_WSptMaxF;  // +4436
  float GriMng_WSptMinF;  // +4440
  float GriMng_WLimUp;  // +4444
  float GriMng_WLimLo;  // +4448
  float GriMng_WSptRtg;  // +4452
  float GriMng_WSptClamp;  // +4456
  float GriMng_WSptHz;  // +4460
  float GriMng_WSptLim;  // +4464
  float GriMng_WSptFin;  // +4468
  // Ride-through detection
  double Frt_AmpRef[2];  // +4472
  float Frt_AmpDQ[2];  // +4488
  float Frt_VolPsNom[2];  // +4496
  float Frt_VolPsNomRtg[2];  // +4504
  float Frt_VolNsNom[2];  // +4512
  float Frt_VolNsNomRtg[2];  // +4520
  float Frt_VolPsSel[2];  // +4528
  float Frt_VolNsSel[2];  // +4536
  int32_t Frt_Act;  // +4544
  // Reactive-power limits and constant set-point (the reactive-power
  // functions keep their state in QtxGriMngVArExt)
  uint16_t GriMng_SptLimChartEna;  // +4548
  int32_t GriMng_VArRtgQoDSel;  // +4552 1 takes VArRtgQoD as the rating (nothing sets it yet)
  float GriMng_VArMeas;  // +4556
  float GriMng_WMeas;  // +4560
  uint8_t Rsv4564[204];  // +4564
  // Reactive-power set-point selection and limitation: the outputs the
  // derating reads
  float VArSpt_Tot;  // +4768
  uint8_t Rsv4772[8];  // +4772
  float VArTanPhi_Lim;  // +4780
  // Apparent-power derating
  float VADrt_VAMax;  // +4784
  float VADrt_VAMaxVol;  // +4788
  uint8_t VADrt_PriMod;  // +4792
  uint8_t VADrt_FlgVArPriW;  // +4793
  uint8_t VADrt_FlgVArPriVA;  // +4794
  uint8_t VADrt_FlgWPri;  // +4795
  uint8_t VADrt_FlgFollow;  // +4796
  float VADrt_Rmp;  // +4800
  uint8_t VADrt_RmpFirst;  // +4804
  float VADrt_WSpt;  // +4808
  // Current set-points and ride-through currents
  uint16_t AcCtl_AmpMaxVolEna;  // +4812
  float AcCtl_VolDQFil[2];  // +4816
  float AcCtl_AmpDQRef[2];  // +4824
  uint32_t FrtRet_Tmr;  // +4832
  uint16_t FrtRet_Done;  // +4836
  int8_t FrtRet_Dir;  // +4838
  float FrtRet_AmpNs[2];  // +4840
  float FrtRet_AmpNsStep[2];  // +4848
  float Frt_K[2];  // +4856
  float Frt_NsAmpPu[2];  // +4864
  float Frt_AmpScale[2];  // +4872
  float Frt_AmpNs[2];  // +4880
  // Frequency-watt function
  uint16_t WCtlHz_WSptDl;  // +4888
  float WCtlHz_HzQtl;  // +4892
  uint32_t WCtlHz_Tmr;  // +4896
  uint16_t WCtlHz_Act;  // +4900
  float WCtlHz_HzMem;  // +4904
  float WCtlHz_WRef;  // +4908
  uint16_t WCtlHz_StopFlg;  // +4912
  uint32_t WCtlHz_StopCnt;  // +4916
  float WCtlHz_WCrv;  // +4920
  float WCtlHz_WDl;  // +4924
  float WCtlHz_WFil;  // +4928
  // Status words and limitation code
  uint16_t GriEvt_Hold;  // +4932
  uint8_t GriEvtHold_Cnt;  // +4934
  uint16_t GriEvt_In;  // +4936
  uint16_t GriMng_StaBits;  // +4938
  int32_t StaBits_PrevWord;  // +4940
  uint16_t StaBits_Mask;  // +4944
  int32_t StaBits_InitPlsEna;  // +4948
  uint8_t StaBits_InitPlsPrev;  // +4952
  uint16_t WHz_LimAct;  // +4954
  int32_t GriMng_WLimCode;  // +4956
  uint16_t WLimCode_Cnt;  // +4960
  uint16_t PwrZeroSup_Out;  // +4962
  uint32_t PwrZeroSup_Tmr;  // +4964
  // Task-1 outputs and end-of-step updates
  float GriMng_PQHold[2];  // +4968
  float GriMng_PQLimNom[2];  // +4976
  float DcCtlMax_AmpFil[2];  // +4984
  float DcCtl_VolMaxByPwr;  // +4992
  float DcsHp_FilCoefScale;  // +4996
  float GriMng_WMeasFil;  // +5000
  float GriMng_VArMeasFil;  // +5004
  float GriMng_VAMeas;  // +5008
  float GriMng_PFMeas;  // +5012
  float GriMng_VAMeasNom;  // +5016
  float GriMng_WMeasNom;  // +5020
  float GriMng_VArMeasNom;  // +5024
  uint8_t AcCtl_AmpMaxByVAT1;  // +5028
  uint8_t HzDevCor_EnaT1;  // +5029
  uint8_t Pld_EnaT1;  // +5030
  int16_t DcCtlMax_MagSel;  // +5032
  uint16_t PwmBrgMask_Fix;  // +5034
  float AcCtl_AmpQSptIn;  // +5036
  uint8_t OvAmp_AcCtlAct;  // +5040
  uint8_t GriForm_FrtAct;  // +5041
  float AcCtl_AmpNsDQSptGm;  // +5044
  float AcCtl_AmpPsDQSptGm;  // +5048
  uint16_t CtlSetSel;  // +5052
  uint16_t Dcs_HpEna;  // +5054
  uint8_t DcCtl_DclVolLimEna;  // +5056
  uint8_t Dcs_LoCapZero;  // +5057
  uint16_t Dcs_AmpEnaC;  // +5058
  uint8_t DcCtl_DclVolCtlEna;  // +5060
  uint8_t PwmLinkHold;  // +5061 the released bridges hold an isolated link (DC breaker open)
  uint16_t PwmBrgMask;  // +5062
  // Error chart
  uint16_t FltCode;  // +5064
  uint16_t FltAckCntPrev;  // +5066
  uint32_t ErrSelHoldCnt;  // +5068
  uint32_t FastFltWord;  // +5072
  uint16_t HwFltCode;  // +5076
  int16_t GriRotDir;  // +5078
  // Error chart period work
  uint32_t WarnWord;  // +5080
  uint16_t FltAckOut;  // +5084
  uint16_t RotDirCfgOut;  // +5086
  uint8_t AuxFlgOut;  // +5088
  uint16_t FailDecTickCnt;  // +5090
  uint16_t RunHourCnt;  // +5092
  uint16_t RstHoldCnt;  // +5094
  uint32_t DcPreChaWaitS;  // +5096
  uint32_t DcPreChaWaitTmPrev;  // +5100
  uint32_t DcPreChaFailDecCnt;  // +5104
  // External input supervision chart
  uint32_t ExtInSupv_SttWord;  // +5108
  int16_t ExtInSupv_Budget;  // +5112
  uint16_t ExtInSupv_BudgetTmr;  // +5114
  uint16_t ExtInSupv_BudgetOut;  // +5116
  int16_t ExtInSupv_ValPrev;  // +5118
  uint16_t ExtInSupv_FrzCnt;  // +5120
  uint16_t ExtInSupv_Frz;  // +5122
  int16_t ExtInSupv_ValTrk;  // +5124
  uint16_t ExtInSupv_HoldOut;  // +5126
  double ExtInSupv_ModeOut;  // +5128
  uint32_t ExtInSupv_Req;  // +5136
  uint32_t ExtInSupv_ReqCode;  // +5140
  // Main switch sequence chart
  uint16_t MainSw_FbA;  // +5144
  uint16_t MainSw_FbB;  // +5146
  uint16_t MainSw_Tmr;  // +5148
  uint16_t MainSw_CmdA;  // +5150
  uint16_t MainSw_CmdB;  // +5152
  uint16_t MainSw_FltLatch;  // +5154
  uint32_t MainSw_SttWord;  // +5156
  // Stack start sequence chart
  uint8_t StkBatFlg[3];  // +5160
  uint16_t StkErrBits;  // +5164
  uint32_t StkSeq_Tmr;  // +5168
  uint16_t StkSeq_Req[3];  // +5172
  uint16_t StkSeq_Rls[3];  // +5178
  uint16_t StkSeq_Code[3];  // +5184
  uint16_t StkSeq_StgCnt;  // +5190
  // Stack and measurement plausibility supervision
  uint8_t Rsv5192[44];  // +5192
  float PhsVolPuA[3];  // +5236
  float PhsVolPuB[3];  // +5248
  float PhsSetA[3];  // +5260
  float PhsSetB[3];  // +5272
  int16_t GriRotDir2;  // +5284
  uint32_t StkSupvBits;  // +5288
  uint8_t Rsv5292[6];  // +5292
  // Grid-forming overcurrent chart: its states and the overload flags
  uint8_t OvAmp_ChartState;  // +5298 1 Base, 2 Ready, 3 ReadyVirtImp, 4 WarmVirtImp, 5 Sec2, 6 Sec3,
                             //       7 Sec4, 8 Sec4Trans, 9 Warm; 0 not active
  uint8_t OvAmp_NormalSub;  // +5299 sub-state of Base: 1 cool, 2 warm, 3 hot
  uint8_t OvAmp_ReadySub;  // +5300 sub-state of Ready: 1 warm, 2 cool
  uint8_t OvAmp_TransSub;  // +5301 sub-state of Warm: 1 hot, 2 cool, 3 between the limits
  uint16_t OvAmp_Sec1Sel;  // +5302 1 when Ready was entered with the section-1 limits
  uint16_t OvAmp_Sec2Ovr;  // +5304 the current stayed above the next section's limit
  uint16_t OvAmp_Sec3Ovr;  // +5306
  uint16_t OvAmp_AmpDQOvr;  // +5308 the positive-sequence form of section 3
  uint16_t OvAmp_Sec4ObsOvr;  // +5310
  int32_t OvAmp_SecNum;  // +5312 limit level: 1 continuous or section 4, 2 overload available, 3 warm
  uint8_t Rsv5316[36];  // +5316
  // Ride-through deadband chart
  float FrtVolPsPu;  // +5352
  float FrtVolNsDPu;  // +5356
  float FrtVolNsQPu;  // +5360
  int32_t FrtHystAct;  // +5364
  int32_t FrtModInUse;  // +5368
  uint32_t FrtDb_Tmr;  // +5372
  int32_t FrtDb_Req;  // +5376
  // Active-power setpoint ramp
  float WGraRmp_Out;  // +5380
  uint16_t WGraRmp_Act;  // +5384
  // Over- and under-frequency active-power droop
  uint8_t WCtlHzLoHi_Rls;  // +5386
  float WCtlHzLoHi_WMax;  // +5388
  float WCtlHzLoHi_WMin;  // +5392
  uint8_t WCtlHzLoHi_RmpDone;  // +5396
  float WCtlHzLoHi_WRef;  // +5400
  float WCtlHzLoHi_WBrk2;  // +5404
  float WCtlHzLoHi_WBrk3;  // +5408
  float WCtlHzLoHi_HzExt;  // +5412
  float WCtlHzLoHi_WSnpt;  // +5416
  uint32_t WCtlHzLoHi_OvCnt;  // +5420
  uint32_t WCtlHzLoHi_UnCnt;  // +5424
  uint32_t WCtlHzLoHi_StopCnt;  // +5428
  int32_t WCtlHzLoHi_Stt;  // +5432
  // Reconnection ramp of the power limit
  uint16_t WGraRecon_Done;  // +5436
  uint16_t WGraRecon_Trig;  // +5438
  uint16_t WGraRecon_Rls;  // +5440
  // Zero-setpoint check
  uint16_t SptZero_Flg;  // +5442
  uint32_t SptZero_Tmr;  // +5444
};
#pragma pack(pop)
static_assert(sizeof(QtxGriMngWork) == 5448);
static_assert(offsetof(QtxGriMngWork, OvAmp_SecNum) == 5312 && offsetof(QtxGriMngWork, FrtVolPsPu) == 5352);
static_assert(offsetof(QtxGriMngWork, PkLimBlkOvr) == 3888 && offsetof(QtxGriMngWork, Frt_AmpRef) == 4472 &&
              offsetof(QtxGriMngWork, ExtInSupv_ModeOut) == 5128);

// The delay line of the volt-var function.
struct QtxGriMngVArDelay {
  // Volt-var characteristic
  float VArCtlVol_DlBuf[500];  // +0
  uint16_t VArCtlVol_DlIdx;  // +2000 write index 0..499
};
static_assert(sizeof(QtxGriMngVArDelay) == 2004);

// The delay line of the frequency-watt function.
struct QtxGriMngHzDelay {
  // Frequency-watt function
  float WCtlHz_DlBuf[500];  // +0
  uint16_t WCtlHz_DlIdx;  // +2000
};
static_assert(sizeof(QtxGriMngHzDelay) == 2004);

// The two 300-sample windows of the islanding and Pld supervision.
struct QtxGriMngWindows {
  // Anti-islanding detection and Pld supervision
  float Aid_Win[300];  // +0
  float Pld_Win[300];  // +1200
};
static_assert(sizeof(QtxGriMngWindows) == 2400);

// One timed limit element of the protections: its timer (tenths of a
// millisecond; read signed by the signed-timer variant), trip and early words.
struct QtxProtElem {
  uint32_t Tmr;    // +0
  uint32_t Trip;   // +4
  uint32_t Early;  // +8 (unused by the variants without an early word)
};
static_assert(sizeof(QtxProtElem) == 12);

// The timed limit elements of the overcurrent, frequency, rate-of-change
// and voltage protections.
struct QtxGriMngProtElems {
  QtxProtElem ACtl[3];       // +0   ACtl_Hi1 .. ACtl_Hi3
  QtxProtElem HzHi[6];       // +36  HzCtl_Hi1 .. HzCtl_Hi6
  QtxProtElem HzLo[6];       // +108 HzCtl_Lo1 .. HzCtl_Lo6
  QtxProtElem HzDifPos;      // +180
  QtxProtElem HzDifNeg;      // +192
  QtxProtElem Vol[4][10];    // +204 sets A .. D; Hi1 .. Hi5, then Lo1 .. Lo5
};
static_assert(sizeof(QtxGriMngProtElems) == 684);

// The rest of the protections' state: what the fast task writes directly
// for them, the per-unit voltages, the chart states and the step's words.
struct QtxGriMngProt {
  // Written by the fast task in each of its steps.
  float Aid_Sig;              // +0  its frequency-deviation correction
  float Pld_VolOut[2];        // +4  alpha, beta of the damping's output voltage
  uint32_t VCtl_PkLimStt;     // +12 16384 while its peak-voltage blocking holds
  // Grid voltage magnitudes and supervision inputs
  float InvVol_PuLL[3];       // +16
  float InvVol_PuPh[3];       // +28
  float GriVol_PuPh[3];       // +40
  float MeasVolIn[3];         // +52
  // Anti-islanding detection and Pld supervision
  uint8_t Pld_Act;            // +64
  uint8_t Pld_FirstRun;       // +65
  uint8_t Pld_WinInit;        // +66
  // Chart states (1 .. n; 0 before the chart is entered)
  uint8_t GriMon_ReconSt;     // +67 1 ReconDelay, 2 ReconViolation, 3 ReconGood
  uint8_t HzPrc_HiSt;         // +68 1 PrcTiming, 2 PrcIdle
  uint8_t HzPrc_LoSt;         // +69
  uint8_t PllLock_St;         // +70 1 LockOff, 2 LockOn, 3 LockWait
  uint8_t InvVolMon_St;       // +71 1 SwOff, 2 SwOn, 3 SwWait
  uint8_t InvVolMon_Ena;      // +72 step value
  uint8_t OpChart_ReqTglPrev; // +73 the toggle at the end of the previous step
  uint8_t GriErr_LatchSt;     // +74 1 NoError, 2 Latched, 3 Pending14
  uint8_t Pad75;
  // Voltage protection: the sets' results of the step
  uint32_t VolA_Word;         // +76
  uint32_t VolA_Early;        // +80
  uint32_t VolB_Word;         // +84
  uint32_t VolC_Word;         // +88
  uint32_t VolC_Early;        // +92
  uint32_t VolD_Word;         // +96
  // Task 3's coefficients as the 1/100 refresh took them over.
  QtxT3ToT1Prot T3;           // +100
  // Grid-error latch
  uint32_t GriErr_ActWord;    // +136 latched word OR the step's trip word
};
static_assert(sizeof(QtxGriMngProt) == 140);

// One debounce chart.
struct QtxDebounceState {
  uint32_t Flags;  // +0 bit 2 entered; bits 0-1 state 1 Off, 2 Hold, 3 On
  uint16_t Cnt;    // +4 steps since entering Hold, saturating at 511
  uint16_t Pad;
};
static_assert(sizeof(QtxDebounceState) == 8);

// One mismatch supervision of the switchgear: entered flag, state
// (1 fault acknowledged, 2 fault, 3 suspect, 4 ok, 5 fault of the second
// kind) and its counter.
struct QtxMismatchState {
  uint8_t Init;  // +0
  uint8_t St;    // +1
  uint16_t Cnt;  // +2
};
static_assert(sizeof(QtxMismatchState) == 4);

// The status handling, switchgear and setpoint paths of task 1: the chart
// states and values that QtxGriMngWork does not hold.
struct QtxGriMngStatus {
  // Grid voltage magnitudes and supervision inputs: QtxMeasIn copies
  uint16_t CtlOutWord_Copy;  // +0
  uint16_t Sw1_Open;  // +2
  uint16_t Sw1_Avail;  // +4
  uint16_t Sw2_MainFb;  // +6
  uint16_t Sw3_Fb;  // +8
  uint16_t MeasWord_Copy[2];  // +10
  uint16_t Sw2_PreFb;  // +14
  uint16_t GriEvt_In;  // +16
  // Task-1 input stage: the values of the fast task's busy-flag buffers
  uint16_t ErrRec_CmdWord[4];  // +18
  uint32_t ErrRec_CmdVal;  // +28
  uint16_t CmdRelay[7];  // +32 the further command values the fast task relays
  uint16_t CmdModWord;  // +46
  uint32_t Dcs_CmdWord;  // +48
  uint16_t PwrZeroSup_InhCmd;  // +52
  uint8_t Started;  // +54 set at the end of the first step
  // Grid-error latch and limit timers
  uint32_t BrgDcVol_Tmr[3];  // +56
  uint16_t BrgDcVol_Flg[3];  // +68
  float TmpMon_FilCoef;  // +76
  // Supervision charts (states 1 .. n; 0 before the chart is entered)
  uint8_t ExtMon_St;  // +80 1 Off, 2 On
  uint8_t ExtMon_St1;  // +81 1 Set, 2 Clear, 3 Timing
  uint8_t ExtMon_St0;  // +82
  uint8_t ExtMon_Sub1;  // +83 1 Watch, 2 Above
  uint8_t ExtMon_Sub0;  // +84
  uint8_t VolBand_St;  // +85 1 InBand, 2 OutBand, 3 Start, 4 Back, 5 OutWait
  uint8_t VolBand_SubSt;  // +86 1 Quiet, 2 Pulse, 3 Rearm, 4 Armed
  uint8_t GriEvt_RptSt;  // +87 1 Idle, 2 AfterFirst, 3 Event, 4 WaitRepeat, 5 RptFirst, 6 RptSecond
  uint8_t VirtImpLim_RptSt;  // +88
  uint8_t AmpLimPers_St;  // +89 1 Off, 2 On, 3 Timing
  uint8_t GriLimPers_St;  // +90 1 Clear, 2 Set, 3 Timing
  uint8_t GriEvtStrch_St;  // +91 1 Off, 2 Hold, 3 On
  uint32_t GriLimPers_Mask;  // +92
  uint32_t GriLimPers_Tm;  // +96
  int32_t GriMng_OpStPrev;  // +100 the operating state at the end of the previous step
  // Battery DC limits
  uint32_t BatLim_Tmr[8];  // +104
  uint16_t BatLim_Flg[8];  // +136
  // Debounce charts
  QtxDebounceState GriEvt_DbncSt;  // +152
  QtxDebounceState VirtImpLim_DbncSt;  // +160
  // Switchgear control and supervision
  uint8_t ExtInSupv_Init;  // +168
  uint8_t ExtInSupv_ChartStt;  // +169 1 ExtOn, 2 ExtOff
  uint8_t MainSw_Init;  // +170
  uint8_t MainSw_PlSt;  // +171 1 fault, 2 ok, 3 suspect
  uint8_t MainSw_AgSt;  // +172
  uint8_t MainSw_ChartStt;  // +173 the close sequence's state (3 open)
  uint8_t Sw2_Init;  // +174
  uint8_t Sw2_Top;  // +175 1 manual, 2 automatic
  uint8_t Sw2_ManSt;  // +176 1 pre-charge on, 2 pre-charge off
  uint8_t Sw2_SeqSt;  // +177 1 closing main, 2 requested, 3 open, 4 closed, 5 pre-charged, 6 main closed
  uint16_t MainSw_PlCnt;  // +178
  uint16_t MainSw_AgCnt;  // +180
  uint16_t Rsv182;  // +182
  uint32_t Rsv184;  // +184
  uint16_t ExtInSupv_Alive;  // +188 0 off, 1 value frozen, 2 value alive
  QtxMismatchState Sw3Sup;  // +190
  QtxMismatchState Aux1Sup;  // +194
  QtxMismatchState Aux2Sup;  // +198
  QtxMismatchState Aux3Sup;  // +202
  QtxMismatchState Sw2MainSup;  // +206
  QtxMismatchState Sw2PreSup;  // +210
  // Bridge start supervision and status record
  uint8_t BrgSup_St[3];  // +214 1 StopFail, 2 StartFail, 3 Idle, 4 Stopping, 5 Starting
  uint8_t StkSeq_ChartStt;  // +217 the release chart's state
  uint8_t StaRec_BrgStart[3];  // +218 1 when the bridge started
  uint16_t BrgSup_Cnt[3];  // +222
  // Gradient limiter and DC-link voltage setpoint
  float DcVolGra_Out[3];  // +228
  float DcAmp_T1;  // +240
  float DcVolSpt_Sel;  // +244
  // Setpoint paths and DC-source modes
  QtxT3ToT1Spt T3;  // +248 task 3's limits as the 1/100 refresh took them over
  float DcAmp_Start;  // +348
  float GriMng_AmpMaxT1;  // +352
  float GriMng_HzSptSel;  // +356
  float GriMng_VolSptSel;  // +360
  int32_t Pld_ModAct;  // +364
  uint8_t HzTest_St;  // +368 1 Offset, 2 Wait, 3 Done
  uint8_t PldEna_St;  // +369 1 Off, 2 Starting, 3 Check, 4 Low, 5 On
  uint8_t HzDevCorEna_St;  // +370
  uint8_t Dcs_GriChaAct;  // +371
  uint8_t Dcs_GriChaEna;  // +372
  uint8_t Dcs_HiDynAct;  // +373
  uint8_t Dcs_HiDynMod;  // +374
  uint8_t Dcs_GriPriAct;  // +375
  uint8_t Dcs_GriPriMod;  // +376
  // Written by the fast task for task 1
  float DcCtl_DclVolT1;  // +380
  float GriMng_AmpRtgPk;  // +384
  // Closing updates: the QtxMeasIn status bits for the fast task
  uint16_t FastMeasBits[10];  // +388
};
static_assert(sizeof(QtxGriMngStatus) == 408);
static_assert(offsetof(QtxGriMngStatus, T3) == 248 && offsetof(QtxGriMngStatus, FastMeasBits) == 388);

// The state of the error chart and the helper charts: the error chart's
// state, its words with their six-deep histories ([0] the latest event)
// and the monitor copies and slow tick of its period work; the helper
// charts' sub-states.
struct QtxGriMngChartWork {
  uint8_t ErrChartStt;  // +0 1 ErrOk, 2 ErrFault, 3 ErrStandby, 4 ErrStop; 0 not entered
  uint8_t Pad1;
  uint16_t Tick100;  // +2
  uint16_t Tick100Cnt;  // +4
  uint16_t Pad6;
  uint32_t FltWord;  // +8
  uint32_t FltWord2;  // +12
  uint32_t StopWord;  // +16
  uint32_t FltWordHist[6];  // +20
  uint32_t FltWord2Hist[6];  // +44
  uint32_t StopWordHist[6];  // +68
  uint32_t ErrWordHist[6];  // +92
  uint32_t MonWord[5];  // +116 MonWord0 .. MonWord4
  // Main switch sequence chart
  uint8_t MainSw_FbASupv;  // +136 sub-state of SwClosed: 1 FbALost, 2 FbAOk, 3 FbAWait
  // Ride-through deadband chart
  uint8_t FrtDb_ChartStt;  // +137 1 OvVol, 2 OvVolHold, 3 UnVol, 4 UnVolHold, 5 Idle
  uint8_t Pad138[2];
  uint32_t FrtDb_HiHoldPrd;  // +140 hold times in periods
  uint32_t FrtDb_LoHoldPrd;  // +144
};
static_assert(sizeof(QtxGriMngChartWork) == 148);

// The sub-states of the helper charts that the task step calls.
struct QtxGriMngHelperWork {
  // Over- and under-frequency droop
  uint8_t WCtlHzLoHi_ChartStt;  // +0 1 Normal, 2 HzOv, 3 HzUn; 0 not active
  uint8_t WCtlHzLoHi_OvStt;  // +1 sub-state of HzOv: 1 Droop, 2 Released, 3 StopWait; 0 inactive
  uint8_t WCtlHzLoHi_UnStt;  // +2 sub-state of HzUn, the same values
  uint8_t Pad3;
  // Stack and measurement plausibility supervision: the debounce counter
  // of each bit of StkSupvBits (bit 4 unused) and of the sharing bits
  // 16 to 18
  uint32_t StkSupv_Cnt[16];  // +4
  uint16_t StkSupv_ShareCnt[3];  // +68
  uint16_t Pad74;
  // External input supervision chart: the sub-states of ExtOn, the
  // request timer, and the inputs it supervises (no producer in this
  // model: 0)
  uint8_t ExtInSupv_InStt;  // +76 1 InFrozen, 2 InAlive
  uint8_t ExtInSupv_ReqArmStt;  // +77 1 ReqIdle, 2 ReqArmed
  uint8_t ExtInSupv_ReqPhase;  // +78 1 ReqWait, 2 ReqOn
  uint8_t Pad79;
  uint16_t ExtInSupv_ReqTmr;  // +80
  int16_t ExtInVal;  // +82
  uint32_t ExtInWord;  // +84 bit 8 the request input
  uint32_t ExtInSupv_ModeIn;  // +88
};
static_assert(sizeof(QtxGriMngHelperWork) == 92);

// The active-power functions: the slow-task values they use (formed every
// 100th step), the set-point ramp and filter, the set-point limit chart,
// the frequency, start-up and reconnection limits and the maximum and
// minimum set-point paths of the combination.
struct QtxGriMngWSpt {
  float WGra_Scale;          // +0   per step and unit of WGraCmd
  float WFilCoef;            // +4
  float WSptMaxMin_FilCoef;  // +8
  float WSptMaxMin_Rise;     // +12
  float WSptMaxMin_Fall;     // +16
  float WLim_Max;            // +20  the set-point limit chart's limit
  float WLim_Step;           // +24  its ramps' rise step (the fall step is its negative)
  float WStr_Step;           // +28
  float WRecon_Step;         // +32
  QtxFilGraState WSptFil;    // +36  the set-point filter
  float GriMng_WSptRmp;      // +48
  float WCtlHzBat_W;         // +52
  float GriMng_WSptSum;      // +56
  uint8_t WRmp_Ran;          // +60  the ramp block ran in the previous step
  uint8_t WRmp_Entered;      // +61
  uint8_t WRmp_St;           // +62  1 ramping, 2 direct
  uint8_t WCtlHzBat_On;      // +63
  uint16_t WRmp_ActOut;      // +64
  uint8_t WSptLim_Ran;       // +66
  uint8_t WSptLim_Entered;   // +67
  uint8_t WSptLim_St;        // +68  1 lower-limited, 2 upper-limited, 3 free
  uint8_t WSptLim_Sub;       // +69  1 watching, 2 towards upper, 3 towards lower
  uint8_t WSptLim_MaxFirst;  // +70
  uint8_t WSptLim_MinFirst;  // +71
  float WSptLim_MaxY;        // +72  the two output ramps' states
  float WSptLim_MinY;        // +76
  uint8_t Quiet_St;          // +80  1 wait, 2 quiet, 3 counting
  uint8_t WCtlHzLoHi_Quiet;  // +81
  uint16_t Quiet_Cnt;        // +82
  uint8_t WStr_Ran;          // +84
  uint8_t WStr_First;        // +85
  uint8_t WRecon_St;         // +86  1 active, 2 inactive; 0 not entered
  uint8_t WRecon_Sub;        // +87  1 waiting, 2 ramping
  float WStr_Lim;            // +88
  float WStr_Y;              // +92
  float WRecon_Lim;          // +96
  float WHz_WMax;            // +100
  float WHz_WMin;            // +104
  float WHz_WLim;            // +108
  float WCtlVol_WLim;        // +112
  QtxCrossSelState WSptMax_Cross;  // +116
  QtxCrossSelState WSptMin_Cross;  // +124
  QtxFilGraState WSptMax_Stage;    // +132
  QtxFilGraState WSptMin_Stage;    // +144
  uint8_t WSptMax_Flg;       // +156
  uint8_t WSptMin_Flg;       // +157
  uint8_t WCtlLoHz_On;       // +158 the under-frequency function is enabled (a')
  uint8_t Started;           // +159 the block's start values are set
  uint8_t Frt_ActPrev;       // +160 second previous-step copies (the quietness flag)
  uint8_t VirtImpOnPrev;     // +161
  uint8_t Droop_Ran;         // +162
  uint8_t WCtlHz_RmpRan;     // +163
  float WCtlHzLoHi_WMaxRmp;  // +164 the droop's ramped limits
  float WCtlHzLoHi_WMinRmp;  // +168
  uint8_t Rsv172[8];         // +172 (the droop's coefficient and steps are task 3's)
  float WCtlHz_WRmp;         // +180
  float WCtlHz_RmpY;         // +184
  uint8_t WCtlHz_RmpFirst;   // +188
  uint8_t WCtlHz_St;         // +189 the frequency-watt chart: 1 inactive, 2 active, 3 delay; 0 not entered
  uint8_t WCtlHz_FilFirst;   // +190
  uint8_t Pad191;
  QtxHzQtlBand WCtlHz_Band;  // +192
  uint8_t Rsv200[20];        // +200 (the characteristic and its filter are task 3's)
  float WCtlHz_FilY;         // +220 the output filter's state
};
static_assert(sizeof(QtxGriMngWSpt) == 224);

// The apparent-power derating, the current set-points, the status words
// and the task's outputs: the slow-task values they use, the charts'
// states and the values kept for the next step.
struct QtxGriMngCurSpt {
  float FrtRet_AmpQ;          // +0
  float Frt_AmpLim[2];        // +4   ride-through d and q current
  float AcCtl_AmpMaxAct;      // +12
  float AmpDLim;              // +16
  float AcCtl_AmpDSptIn;      // +20
  float AcCtl_AmpQSptIn;      // +24
  float Frt_AmpVolRef;        // +28
  float Frt_AmpLimQPrev;      // +32
  float Frt_AmpNsPrev[2];     // +36
  float Frt_KCrvLoVol[4];     // +44  the k-factor curves
  float Frt_KCrvLoAmp[4];     // +60
  float Frt_KCrvHiVol[4];     // +76
  float Frt_KCrvHiAmp[4];     // +92
  float Frt_NsGra;            // +108
  float Frt_AmpQLimAbs;       // +112
  float Frt_AmpDLimAbs;       // +116
  float Frt_AmpDLimNeg;       // +120
  float Frt_AmpDRis;          // +124
  float Frt_AmpQRis;          // +128
  uint8_t Rsv132[4];         // +132 (the voltage filter's coefficient is task 3's GriVolFilCoef)
  float AcCtl_VolDQFilK;      // +136 the filter's coefficient and input chosen this step
  float AcCtl_VolDQFilIn[2];  // +140
  float PwrCtl_VolDQFilCoef;  // +148
  float PwrMeas_FilCoef;      // +152
  float PwrMeas_FilStart;     // +156
  float Dcs_AmpMinIn;         // +160
  float PwrZeroSup_Lim;       // +164
  uint32_t PwrZeroSup_DlTm;   // +168
  float VADrt_WMargin;        // +172
  float VADrt_RmpStep;        // +176
  float MeasPair[8];          // +180 VolPsDQ, AmpGri_PsDQ, VolNsDQ, AmpGri_NsDQ read this step
  uint8_t FrtRet_St;          // +212 1 Ramp, 2 Fault, 3 Start, 4 Normal; 0 not entered
  uint8_t AmpDLim_St;         // +213 1 Follow, 2 Ramp; 0 not entered
  uint8_t Frt_NsGraSel;       // +214
  uint8_t VolDQFil_First;     // +215
  uint8_t AmpVolRef_First;    // +216
  uint8_t Meas_First;         // +217
  uint8_t GriEvtHold_St;      // +218 1 Hold, 2 Idle; 0 not entered
  uint8_t StaBits_St;         // +219 1 Running, 2 Waiting; 0 not entered
  uint8_t WLimCode_St;        // +220 1 Reporting, 2 Pending, 3 Idle, 4 Releasing; 0 not entered
  uint8_t PwrZeroSup_St;      // +221 1 Zero, 2 NonZero, 3 ToZero, 4 ToNonZero; 0 not entered
  uint8_t WLimHit[6];         // +222 ChartMax, Recon, HzMax, Vol, ChartMin, HzMin
  uint8_t WLimAct[4];         // +228 HzUp, HzLo, Up, Lo
  uint8_t PQQuiet;            // +232 the quietness flag of the power limits
  uint8_t Started;            // +233
  uint16_t DcCtlMod_Prev;     // +234
  float PQUsed[2];            // +236 the powers the limits used this step
  uint8_t AmpDCut;            // +244 the d current is cut by its limit
  uint8_t Pad245[3];
  float VolDQUsed[2];         // +248 the filtered voltage the set-points used
};
static_assert(sizeof(QtxGriMngCurSpt) == 256);

// The ride-through detection (model statics): the pre-fault voltage
// reference with the filters' coefficients, the expiry and update charts
// and the combined ride-through state.
struct QtxGriMngFrt {
  double Frt_VolRef;       // +0  V
  double VolRefCoef;       // +8
  double AmpRefCoef;       // +16
  int32_t Frt_St;          // +24 0 none, 1 and 2 under-voltage, 3 and 4 over-voltage
  uint32_t FrtUpdD_Tm;     // +28
  uint32_t FrtExp_Tm;      // +32
  uint32_t ExpryPrd;       // +36 steps
  uint32_t ExpryEndPrd;    // +40
  uint8_t Ran;             // +44 the block ran in the previous step
  uint8_t RefFirst;        // +45 the references start from their start values
  uint8_t FrtUpdC_St;      // +46 1 updating, 2 holding; 0 not entered
  uint8_t FrtUpdC;         // +47
  uint8_t FrtUpdD_St;      // +48 1 updating, 2 window 2, 3 holding; 0 not entered
  uint8_t FrtUpdD;         // +49
  uint8_t FrtExp_St;       // +50 1 watching, 2 expired, 3 timing; 0 not entered
  uint8_t FrtExp_Act;      // +51
  uint8_t FrtExp_Ran;      // +52
  uint8_t DbEntered;       // +53 the deadband chart has had its first step
  int16_t Frt_StateLast;   // +54
  uint8_t Pad[8];
};
static_assert(sizeof(QtxGriMngFrt) == 64);

// Where the grid-management task finds its voltage phasors in the fast
// snapshot: words of QtxFastSnapshot::Published (the fast task writes them,
// in the order of its sections).
inline constexpr int kSnapW_VolLLGriFund = 0;   // 6 words: in-phase, then quadrature
inline constexpr int kSnapW_VolLLGriCorr = 6;
inline constexpr int kSnapW_VolGriRatio = 7;
inline constexpr int kSnapW_VolLLFund = 8;      // 6 words
inline constexpr int kSnapW_AmpD = 14;          // positive-sequence d current
inline constexpr int kSnapW_BrgDcVol = 15;      // 3 words: the filtered bridge DC voltages
inline constexpr int kSnapW_Tmp = 18;           // 4 words: the temperature inputs

// The grid-management task's reactive-power extension of the instance
// block: limits, volt-var, voltage loop, power factor and the set-point
// selection, with the working copies of their slow-task values. Fields are
// taken from the front of the reserve; the record keeps its size.
struct QtxGriMngVArExt {
  // Working copies of the slow-task values (refreshed every 100th step)
  double VArLim_RisEna;  // +0
  double VArLim_FalEna;  // +8
  double VArCtlVol_VolNomCoef;  // +16
  double VArCtlVol_VolNomInit;  // +24
  float VArLim_FreeHi;  // +32
  float VArLim_FreeLo;  // +36
  float VArLim_RtgNorm;  // +40
  float VArLim_RtgQoD;  // +44
  float VArLim_Max;  // +48
  float VArLim_RtgStep;  // +52
  float VArLim_RisStep;  // +56
  float VArLim_FalStep;  // +60
  float VArLim_Init;  // +64
  float VArSpt_GraScale;  // +68
  float VArSpt_FilCoef;  // +72
  float VArCtlVol_CrvVolBase[7];  // +76
  float VArCtlVol_CrvVAr[7];  // +104
  float VArCtlVol_VArRef;  // +132
  float VArCtlVol_FilCoef;  // +136
  float VArCtlVol_FilInit;  // +140
  float VArCtlVol_RisStep;  // +144
  float VArCtlVol_FalStep;  // +148
  float VArCtlVol_GraInit;  // +152
  float VArCtlVol_VolHiLim;  // +156
  float VArCtlVol_VolLoLim;  // +160
  uint16_t VArCtlVol_RisEna;  // +164
  uint16_t VArCtlVol_FalEna;  // +166
  float VArCtlVolPI_Kp;  // +168
  float VArCtlVolPI_KiTs;  // +172
  float VArCtlVolPI_AwGain;  // +176
  float VArCtlVolPI_SptCoef;  // +180
  float PFCtlW_CrvW[5];  // +184
  float PFCtlW_CrvPF[5];  // +204
  float PFCtlW_FilCoef;  // +224
  float PFCtlW_FilInit;  // +228
  float VArCtlW_FilCoef;  // +232
  float VArCtlW_RisStep;  // +236
  float VArCtlW_FalStep;  // +240
  float VArLimVol_FilCoef;  // +244
  float VArLimVol_RisStep;  // +248
  float VArLimVol_FalStep;  // +252
  float VArTanPhi_RisStep;  // +256
  float VArTanPhi_FalStep;  // +260
  // Reactive-power limits and constant set-point
  float VArLim_RtgAct;  // +264
  float VArLim_RtgPrev;  // +268
  uint32_t VArLimChart_Tmr;  // +272
  float VArLim_Hi;  // +276
  float VArLim_Lo;  // +280
  float VArLim_HiPrev;  // +284
  float VArLim_LoPrev;  // +288
  float VArSpt_Raw;  // +292
  float VArSpt_FilState;  // +296
  float VArSpt_FilOut;  // +300
  float VArSpt_GraOut;  // +304
  float VArSpt_GraPrev;  // +308
  float VArSpt_Out;  // +312
  uint8_t VArLim_RtgFirst;  // +316
  uint8_t VArLimChart_State;  // +317 0 not entered, 1 LowerLimited, 2 UpperLimited, 3 Free
  uint8_t VArLimChart_Sub;  // +318 0 none, 1 Watch, 2 DelayUpper, 3 DelayLower
  uint8_t VArLimChart_Active;  // +319
  uint8_t VArLimChart_Init;  // +320
  uint8_t VArLim_HiFirst;  // +321
  uint8_t VArLim_LoFirst;  // +322
  uint8_t VArSpt_FilFirst;  // +323
  uint8_t VArSpt_FilAct;  // +324
  uint8_t VArSpt_GraFirst;  // +325
  uint8_t VArSpt_GraAct;  // +326
  uint8_t VArSpt_Act;  // +327
  // Volt-var characteristic
  double VArCtlVol_VolNomState;  // +328
  uint32_t VArCtlVolWChart_Tmr;  // +336
  uint32_t VArCtlVolEnaChart_Tmr;  // +340
  float VArCtlVol_VolNomAct;  // +344
  float VArCtlVol_CrvVol[7];  // +348
  float VArCtlVol_CrvOut;  // +376
  float VArCtlVol_VArNom;  // +380
  float VArCtlVol_VArNomEna;  // +384
  float VArCtlVol_VArSptRaw;  // +388
  float VArCtlVol_VArSptDlOut;  // +392
  float VArCtlVol_VArSptFil;  // +396
  float VArCtlVol_VArSptFilState;  // +400
  float VArCtlVol_VArSpt;  // +404
  float VArCtlVol_VArSptPrev;  // +408
  uint16_t VArCtlVol_WEnaAct;  // +412
  uint8_t VArCtlVol_Act;  // +414
  uint8_t VArCtlVolWChart_State;  // +415 1 Off, 2 On, 3 DelayOff, 4 DelayOn
  uint8_t VArCtlVolWChart_Active;  // +416
  uint8_t VArCtlVolEnaChart_State;  // +417 1 Idle, 2 Released, 3 Waiting
  uint8_t VArCtlVolEnaChart_Active;  // +418
  uint8_t VArCtlVol_VolNomFirst;  // +419
  uint8_t VArCtlVol_VArSptFilFirst;  // +420
  uint8_t VArCtlVol_VArSptFirst;  // +421
  // Reactive-power voltage loop and power-factor characteristic
  uint8_t VArCtlVolPI_Act;  // +422
  uint8_t VArCtlVolPI_SptFirst;  // +423
  float VArCtlVolPI_SptState;  // +424
  float VArCtlVolPI_Int;  // +428
  float VArCtlVolPI_Out;  // +432
  float VArCtlVolPI_OutLim;  // +436
  float VArCtlVolPI_VArSpt;  // +440
  uint32_t PFCtlWChart_Tmr;  // +444
  float PFCtlW_PF;  // +448
  float PFCtlW_VArRaw;  // +452
  float PFCtlW_VArSpt;  // +456
  float PFCtlW_FilState;  // +460
  uint16_t PFCtlW_Sel;  // +464 1 characteristic, 2 PFCtlW_PFInact
  uint8_t PFCtlW_Act;  // +466
  uint8_t PFCtlWChart_State;  // +467 1 Locked, 2 Released, 3 DelayLock, 4 DelayRelease
  uint8_t PFCtlWChart_Active;  // +468
  uint8_t PFCtlW_FilFirst;  // +469
  // Reactive power by active power (its chart's hold output is the placed
  // chart byte)
  uint8_t Pad470;  // +470
  // The record's own start values written (a fresh block is 0)
  uint8_t Started;  // +471
  float VArCtlW_Start;  // +472
  float VArCtlW_VArSpt;  // +476
  // Reactive-power set-point selection and limitation
  float VArFct_VArSpt;  // +480
  float VArLimVol_Start;  // +484
  float VArLimVol_VArSpt;  // +488
  float VArTanPhi_Prev;  // +492
  float VArSpt_DcAdd;  // +496
  uint8_t VArTanPhi_First;  // +500
  uint8_t VAr_RunCond;  // +501 no ride-through in the previous step, as this step used it
  uint8_t Pad[10];
};
static_assert(sizeof(QtxGriMngVArExt) == 512);
static_assert(offsetof(QtxGriMngVArExt, VArLim_RtgAct) == 264 && offsetof(QtxGriMngVArExt, VArCtlVol_VolNomState) == 328);
static_assert(offsetof(QtxGriMngVArExt, VArCtlVolPI_SptState) == 424 && offsetof(QtxGriMngVArExt, VArCtlW_Start) == 472);
static_assert(offsetof(QtxGriMngVArExt, VArTanPhi_First) == 500);

// The curve chart's reference part (the breakpoints and values of the
// previous step, the value at the reference point and the one selected),
// its output and its turn-on delay (state 0 not entered, 1 on, 2 off,
// 3 waiting) with the hold output.
struct QtxCrvChartWExt {
  float RefX[8];      // +0
  float RefY[8];      // +32
  float SelVal;       // +64
  float Target;       // +68
  uint32_t DlCnt;     // +72
  uint16_t RefNumPt;  // +76
  uint8_t DlState;    // +78
  uint8_t Hold;       // +79
};
static_assert(sizeof(QtxCrvChartWExt) == 80);

// The task-1 outputs' own values in the limiter extension: task 3's
// coefficients of the voltage filter's ride-through and high-dynamic forms
// and of the DC-side current filter (with its start value), and the
// values of the previous step that block C hands on.
struct QtxT1Xfer {
  float PwrCtl_VolDQFilCoefFrt;    // +0
  float PwrCtl_VolDQFilCoefHiDyn;  // +4
  float DcCtlMax_AmpFilCoef;       // +8
  float DcCtlMax_AmpFilStart;      // +12
  float GriMng_HzSptOutPrev;       // +16
  uint32_t GriMng_StaWordFPrev;    // +20
  uint32_t GriMng_StaWordBPrev;    // +24
  uint32_t SptLimChartEnaPrev;     // +28
  int32_t SyncSrcModPrev;          // +32
  int32_t DcVol_SrcSelPrev;        // +36
  uint16_t FrtHiGra_ActPrev;       // +40
  uint16_t GriForm_CorrEnaPrev;    // +42
  int16_t GriForm_PhsSeqPrev;      // +44
  uint16_t StaRec_Sw1HoldPrev;     // +46
  uint8_t BrgRunFlgPrev;           // +48 a bridge was running (run state 2)
  uint8_t DcCtlMax_AmpFilRan;      // +49 0: the current filter starts from its start value
  uint8_t Pad[6];
};
static_assert(sizeof(QtxT1Xfer) == 56);

// The grid-management task's limiter extension of the instance block: the
// grid-forming overcurrent limiter, the ride-through virtual impedance,
// the under-frequency and volt-watt functions and the voltage-step
// detector. Fields are taken from the front of the reserve; the record
// keeps its size. Its 8-byte real keeps its offset with 4-byte alignment
// (the task works on the record in place in the block).
#pragma pack(push, 4)
struct QtxGriMngOvAmpExt {
  // Grid-forming overcurrent limiter: the leaky counters (tenths of a
  // step), the pulse detectors, the filters and the outputs.
  uint32_t OvAmp_Sec3Cnt;           // +0
  uint32_t OvAmp_Sec4ObsCnt;        // +4
  uint32_t OvAmp_Sec2Cnt;           // +8
  uint32_t OvAmp_AmpDQCnt;          // +12
  uint32_t OvAmp_Det1Cnt;           // +16
  uint32_t OvAmp_Det1Hold;          // +20
  uint32_t OvAmp_Det2Cnt;           // +24
  uint32_t OvAmp_Det2Hold;          // +28
  uint32_t OvAmp_Det3Cnt;           // +32
  uint32_t OvAmp_Det3Hold;          // +36
  float OvAmp_VolFilPrev;           // +40
  float OvAmp_LimFil[3];            // +44 total, D, Q
  float OvAmp_LimFilPrev[3];        // +56
  float OvAmp_AmpMaxNomOut;         // +68
  float OvAmp_AmpPsDMaxNomOut;      // +72
  float OvAmp_AmpPsQMaxNomOut;      // +76
  float OvAmp_AmpMaxNomInitOut;     // +80
  float OvAmp_AcCtlAmpLim;          // +84
  float OvAmp_VirtImpAmpLim;        // +88
  QtxPairI32 GriMng_OpModBuf;       // +92 the fast task's two-slot copy of GriMng_OpMod
  uint16_t OvAmp_DetPls[4];         // +104 combined, 1, 2, 3
  QtxPairU16 StkAmpLimOffBuf;       // +112
  QtxPairU16 StkAmpLimErrBuf;       // +120
  QtxPairU16 StkAmpLimOnBuf;        // +128
  uint8_t OvAmp_VolFilFirst;        // +136
  uint8_t OvAmp_TmpFilFirst;        // +137
  uint8_t OvAmp_LimFilFirst;        // +138
  uint8_t OvAmp_ChartEntered;       // +139
  uint8_t OvAmp_VirtImpOnDl;        // +140 one-step-delayed copies
  uint8_t OvAmp_FrtLatchDl;         // +141
  uint8_t OvAmp_NormalFlgDl;        // +142
  uint8_t OvAmp_OpModWas8;          // +143 the fast-task limits were formed in mode 8
  float GriMng_VolMagFil;           // +144 V, the filtered inverter voltage magnitude
  uint8_t GriMng_VolMagFilFirst;    // +148
  // Ride-through virtual impedance: the detection and switching charts
  // (state 0 not entered) and the controllers' filters and integrators.
  uint8_t VirtImpDet_St;            // +149 1 idle, 2 detecting, 3 off-delay
  uint8_t VirtImpDet_Cnt;           // +150
  uint8_t VirtImpSw_St;             // +151 1 waiting, 2 confirming, 3 delaying, 4 idle, 5 on
  uint16_t VirtImpDet;              // +152
  uint16_t VirtImpSw_Win;           // +154
  uint32_t VirtImpSw_Tm;            // +156
  float VirtImp_LimFil;             // +160 the current limit per unit of the limit base
  float VirtImp_AmpFil;             // +164 the largest phase current per unit
  float VirtImp_VecLenInt;          // +168 the headroom integrator
  float VirtImp_ReactInt;           // +172
  float VirtImp_RisInt;             // +176
  float VirtImp_RisFil;             // +180 the configured resistance, filtered
  float VirtImp_AmpQFil;            // +184 the positive-sequence q current, filtered
  float VirtImp_ReactPrev;          // +188
  float VirtImp_RisPrev;            // +192
  float GriForm_Frt_VirtImpReactFfw;  // +196
  uint8_t VirtImp_Ran;              // +200 the block ran in the previous step
  uint8_t VirtImp_CtlRan;           // +201 the controllers ran in the previous step
  uint8_t VirtImp_CtlFirst;         // +202 the controllers' filters start from their inputs
  uint8_t VirtImp_FfwOn;            // +203
  // Under-frequency active power and the filtered frequency.
  QtxHzQtlBand WCtlLoHz_Band;       // +204
  float WCtlLoHz_WCrv;              // +212 the clamped curve value (the ramp's start)
  float WCtlLoHz_RmpSt;             // +216
  uint8_t WCtlLoHz_ChartState;      // +220 1 active, 2 inactive; 0 not entered
  uint8_t WCtlLoHz_RmpFirst;        // +221
  uint8_t GriMng_HzFilFirst;        // +222 the filter starts from its start value
  uint8_t WCtlVol_Ran;              // +223 the volt-watt function ran in the previous step
  // Volt-watt: the curve chart's reference part and turn-on delay, and
  // the latch of the active-power reference.
  QtxCrvChartWExt WCtlVol_Crv;      // +224
  float WCtlVol_Latch;              // +304
  uint8_t WCtlVol_LatchFlgPrev;     // +308
  // The ride-through detection's voltage-step detector: the level chart
  // (1 high, 2 low, 3 first; 0 not entered) and the step chart (1 rise,
  // 2 dip, 3 idle).
  uint8_t FrtStep_Ran;              // +309
  uint8_t FrtStep_VolSt;            // +310
  uint8_t FrtStep_St;               // +311
  double FrtStep_VolRef;            // +312 V
  float FrtStep_VolPs[2];           // +320
  float FrtStep_VolNs[2];           // +328
  float FrtStep_VolSq;              // +336
  float FrtStep_Cnt;                // +340
  int32_t FrtStep_VolLvl;           // +344
  int32_t FrtStep_State;            // +348
  int32_t FrtStep_StateOut;         // +352
  uint8_t FrtStep_VolRefFirst;      // +356
  uint8_t Pad357[3];
  // Reactive power by active power: its curve chart's reference part and
  // turn-on delay (the volt-watt chart's body).
  QtxCrvChartWExt VArCtlW_Crv;      // +360
  // The outputs' hand-over: task 3's filter coefficients of the voltage
  // and current filters and the previous-step values the next step hands
  // to the other tasks.
  QtxT1Xfer Xfer;                   // +440
  uint8_t Reserve[16];
};
#pragma pack(pop)
static_assert(sizeof(QtxGriMngOvAmpExt) == 512);
static_assert(offsetof(QtxGriMngOvAmpExt, OvAmp_VolFilPrev) == 40 &&
              offsetof(QtxGriMngOvAmpExt, GriMng_OpModBuf) == 92 && offsetof(QtxGriMngOvAmpExt, StkAmpLimOffBuf) == 112 &&
              offsetof(QtxGriMngOvAmpExt, GriMng_VolMagFil) == 144 && offsetof(QtxGriMngOvAmpExt, VirtImpSw_Tm) == 156 &&
              offsetof(QtxGriMngOvAmpExt, VirtImp_Ran) == 200 && offsetof(QtxGriMngOvAmpExt, WCtlLoHz_WCrv) == 212 &&
              offsetof(QtxGriMngOvAmpExt, WCtlVol_Crv) == 224 && offsetof(QtxGriMngOvAmpExt, FrtStep_VolRef) == 312 &&
              offsetof(QtxGriMngOvAmpExt, VArCtlW_Crv) == 360 && offsetof(QtxGriMngOvAmpExt, Xfer) == 440 &&
              offsetof(QtxGriMngOvAmpExt, Reserve) == 496);

}  // namespace korva
