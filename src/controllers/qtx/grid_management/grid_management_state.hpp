// State records of the QTX grid-management task (task 1).
//
// Records only: the task code reaches each record through its entry of the
// allocation table in qtx_layout.hpp (qtx_rec_get / qtx_rec_put copy it
// whole), so the layout here is the stored layout. Comments give each
// field's offset in its record. Names and types are those of the task's
// sections; the section titles head their groups.
#pragma once

#include <cstdint>
#include <cstddef>

#include "controllers/qtx/fast_task/fast_task_state.hpp"
#include "controllers/qtx/opchart/opchart_state.hpp"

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

// The reactive-power filter and gradient stage: a QtxFilGraState and the
// stage's own output state with its first-run flag at +24.
struct QtxVArFilGraState {
  QtxFilGraState Stage;  // +0
  float OutY;            // +12
  float OutPrev;         // +16
  float OutHeld;         // +20
  uint8_t OutFirst;      // +24
  uint8_t Pad[3];
};
static_assert(sizeof(QtxVArFilGraState) == 28);
static_assert(offsetof(QtxVArFilGraState, OutFirst) == 24);

// Track and hold: the held value and its first-run flag.
struct QtxTrackHoldState {
  float Held;      // +0
  uint8_t First;   // +4
  uint8_t Pad[3];
};
static_assert(sizeof(QtxTrackHoldState) == 8);
static_assert(offsetof(QtxTrackHoldState, First) == 4);

// Gradient limiter: the limited value and its first-run flag.
struct QtxGraLimState {
  float Y;         // +0
  uint8_t First;   // +4
  uint8_t Pad[3];
};
static_assert(sizeof(QtxGraLimState) == 8);
static_assert(offsetof(QtxGraLimState, First) == 4);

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
// writes -1 into CrvRun (+80) and 0 into CrvNumPt (+164).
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
  uint16_t HoldCodeIn;  // +398
  uint32_t FeedModIn;  // +400
};
static_assert(sizeof(QtxChartIn) == 404);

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

// Task 1's state in the work area.
struct QtxGriMngWork {
  QtxGriMngHandOver In;  // what task 1 reads from the fast task
  QtxFastSnapshotBuf SnapBuf;  // the shared snapshot buffer (busy flag: the reader's)
  QtxFastSnapshot Snap;  // task 1's copy of the fast snapshot
  QtxOpOut StaRec;       // status record
  QtxOpOut StaRecWk;     // working copy of the status record
  QtxOpOut GriMngOut;    // output record
  QtxChartIn ChartIn;    // the charts' input record
  // Grid-management task step
  uint16_t SubRate10Cnt;  // +3084
  uint16_t SubRate100Cnt;  // +3086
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
  // Timed limit element and overcurrent protection
  int32_t Prot_EarlyMargin;  // +3180
  uint8_t Prot_Init;  // +3184
  // Anti-islanding detection and Pld supervision
  int32_t Aid_RtgEna;  // +3188
  float Aid_VolDifMin;  // +3192
  float Pld_DetLim;  // +3196
  int32_t Pld_DetLimTm;  // +3200
  float Pld_DetLim2;  // +3204
  int32_t Pld_DetLim2Tm;  // +3208
  uint8_t Aid_Act;  // +3212
  uint8_t Aid_FirstRun;  // +3213
  float Aid_VolFil;  // +3216
  uint8_t Aid_WinInit;  // +3220
  int16_t Aid_WinIdx;  // +3222
  float Aid_Sum;  // +3224
  float Aid_VolDif;  // +3228
  uint32_t Aid_Tmr;  // +3232
  uint32_t Aid_TripRaw;  // +3236
  uint32_t Aid_Early;  // +3240
  uint32_t Aid_EarlyOut;  // +3244
  uint32_t Aid_Trip;  // +3248
  float Pld_Fil;  // +3252
  float Pld_FilPrev;  // +3256
  int16_t Pld_WinIdx;  // +3260
  float Pld_Sq;  // +3264
  float Pld_FilOld;  // +3268
  float Pld_Dif;  // +3272
  float Pld_Sum;  // +3276
  uint32_t Pld_Tmr;  // +3280
  uint32_t Pld_Tmr2;  // +3284
  uint32_t Pld_TripRaw;  // +3288
  uint32_t Pld_Early;  // +3292
  uint32_t Pld_EarlyOut;  // +3296
  uint32_t Pld_Trip2;  // +3300
  uint32_t Pld_Trip;  // +3304
  // Operating window and reconnection supervision
  uint16_t GriMon_ProtAct;  // +3308
  uint16_t GriMon_ReconSel;  // +3310
  uint32_t GriMon_LimWord;  // +3312
  uint8_t GriMon_ReconInit;  // +3316
  uint32_t GriMon_ReconCnt;  // +3320
  uint32_t GriMon_ReconCause;  // +3324
  uint8_t GriMon_ReconSkip;  // +3328
  // Frequency protection
  float HzPrc_HiHzMin;  // +3332
  float HzPrc_HiHzMax;  // +3336
  float HzPrc_HiSlope;  // +3340
  float HzPrc_HiOfs;  // +3344
  float HzPrc_LoHzMax;  // +3348
  float HzPrc_LoHzMin;  // +3352
  float HzPrc_LoSlope;  // +3356
  float HzPrc_LoOfs;  // +3360
  uint8_t HzPrc_Act;  // +3364
  uint8_t HzPrc_Side;  // +3365
  uint8_t HzPrc_HiInit;  // +3366
  uint8_t HzPrc_LoInit;  // +3367
  uint32_t HzPrc_HiCnt;  // +3368
  uint32_t HzPrc_LoCnt;  // +3372
  uint32_t HzPrc_HiTrip;  // +3376
  uint32_t HzPrc_LoTrip;  // +3380
  uint32_t HzPrc_Trip;  // +3384
  uint8_t PllLockCnt;  // +3388
  uint8_t PllLock_Init;  // +3389
  uint8_t PllLock_Hold;  // +3390
  uint8_t HzDif_Act;  // +3391
  uint8_t HzDif_FirstRun;  // +3392
  float HzDif_Prev;  // +3396
  uint32_t HzDif_Trip;  // +3400
  uint32_t HzDif_Early;  // +3404
  // Voltage protection
  float Prot_VolHys;  // +3408
  uint16_t InvVolMon_Cnt;  // +3412
  uint8_t InvVolMon_Init;  // +3414
  uint8_t InvVolMon_Hold;  // +3415
  uint32_t SwSta_Prev;  // +3416
  // Protection result words
  uint32_t Prot_TripWord;  // +3420
  uint32_t Prot_EarlyWord;  // +3424
  uint32_t Prot_AmpEarlyWord;  // +3428
  // Grid-error latch and limit timers
  uint32_t GriErr_Bit14DlyTm;  // +3432
  int32_t BrgDcVol_LimTm;  // +3436
  int32_t AcCtl_RevAmpLimTm;  // +3440
  float BrgDcVol_Max;  // +3444
  int32_t GriEvt_LimTm1;  // +3448
  int32_t GriEvt_LimTm2;  // +3452
  float TmpMon_Max;  // +3456
  int32_t TmpMon_LimTm;  // +3460
  uint32_t GriErr_LatchWord;  // +3464
  uint32_t GriErr_LatchStps;  // +3468
  uint8_t GriErr_LatchInit;  // +3472
  uint8_t RevAmp_Act;  // +3473
  uint32_t RevAmp_Tmr;  // +3476
  uint32_t RevAmp_Det;  // +3480
  uint16_t BrgDcVol_Word;  // +3484
  uint32_t GriEvt_Tmr1;  // +3488
  uint32_t GriEvt_Tmr2;  // +3492
  uint16_t GriEvt_Flg1;  // +3496
  uint16_t GriEvt_Flg2;  // +3498
  uint32_t VirtImpLim_Tmr;  // +3500
  uint16_t VirtImpLim_Flg;  // +3504
  uint32_t TmpMon_Tmr;  // +3508
  uint32_t TmpMon_Det;  // +3512
  float TmpMon_OfsHold;  // +3516
  float TmpMon_Fil;  // +3520
  uint8_t TmpMon_First;  // +3524
  uint16_t GriEvt_Strch;  // +3526
  uint8_t GriForm_Frt_VirtImpOn;  // +3528
  // Supervision charts
  float ExtMon_Lim1;  // +3532
  uint32_t ExtMon_Lim1Tm;  // +3536
  float ExtMon_Lim0;  // +3540
  uint32_t ExtMon_Lim0Tm;  // +3544
  int32_t VolBand_Ena;  // +3548
  float VolBand_Max;  // +3552
  float VolBand_Min;  // +3556
  uint32_t VolBand_OutTm;  // +3560
  uint32_t VolBand_BackTm;  // +3564
  uint32_t AmpLimPers_Tm;  // +3568
  uint8_t ExtMon_Init;  // +3572
  uint32_t ExtMon_Tmr1;  // +3576
  uint32_t ExtMon_Tmr0;  // +3580
  uint8_t ExtMon_BelowCnt1;  // +3584
  uint8_t ExtMon_BelowCnt0;  // +3585
  uint16_t ExtMon_Word;  // +3586
  uint8_t VolBand_Act;  // +3588
  uint8_t VolBand_Init;  // +3589
  uint32_t VolBand_Tmr;  // +3592
  uint16_t VolBand_Raw;  // +3596
  uint16_t VolBand_Flg;  // +3598
  uint8_t GriEvt_RptInit;  // +3600
  uint8_t VirtImpLim_RptInit;  // +3601
  uint32_t GriEvt_RptTmr;  // +3604
  uint32_t VirtImpLim_RptTmr;  // +3608
  uint8_t GriEvt_RptMem;  // +3612
  uint8_t VirtImpLim_RptMem;  // +3613
  uint16_t GriEvt_RptCnt;  // +3614
  uint16_t VirtImpLim_RptCnt;  // +3616
  uint8_t AmpLimPers_Init;  // +3618
  uint32_t AmpLimPers_Tmr;  // +3620
  uint16_t AmpLimPers_Flg;  // +3624
  uint8_t GriLimPers_Init;  // +3626
  uint32_t GriLimPers_Tmr;  // +3628
  uint16_t GriLimPers_Flg;  // +3632
  float ExtMeas_Val;  // +3636
  uint16_t Sw1_Closed;  // +3640
  float VCtl_PkVolPu;  // +3644
  // Battery DC limits
  float BatCtl_DcVolDynMax;  // +3648
  float BatCtl_DcVolDynMin;  // +3652
  float BatCtl_DcAmpDynMax;  // +3656
  float BatCtl_DcAmpDynMin;  // +3660
  float BatLim_VolDynMarg;  // +3664
  float BatLim_AmpDynMarg;  // +3668
  float BatLim_VolHys;  // +3672
  float BatLim_AmpHys;  // +3676
  int32_t BatLim_VolDynTm;  // +3680
  int32_t BatLim_AmpDynTm;  // +3684
  int32_t BatLim_VolTmOfs;  // +3688
  int32_t BatLim_AmpTmOfs;  // +3692
  uint8_t BatLim_Act;  // +3696
  uint16_t BatLim_Word;  // +3698
  // Debounce charts
  uint16_t VirtImpLim_Dbnc;  // +3700
  uint32_t Flags;  // +3704
  uint16_t Cnt;  // +3708
  uint8_t GriEvtStrch_Init;  // +3710
  uint8_t GriEvtStrch_Cnt;  // +3711
  uint16_t GriEvt_Dbnc;  // +3712
  // Error-chart input record and chart calls
  uint32_t Prot_AmpTripWord;  // +3716
  uint32_t ErrRec_GriErrLatch;  // +3720
  uint32_t ErrRec_GriErr;  // +3724
  uint32_t ErrRec_GriLim;  // +3728
  uint32_t ErrRec_ReconCnt;  // +3732
  uint32_t ErrRec_ReconCause;  // +3736
  uint32_t ErrRec_RevAmp;  // +3740
  uint16_t ErrRec_ExtMon;  // +3744
  uint32_t ErrRec_WLimCode;  // +3748
  uint16_t ErrRec_DcVolStr;  // +3752
  uint16_t ErrRec_DcVolNeg;  // +3754
  uint16_t ErrRec_VolBand;  // +3756
  uint16_t ErrRec_Tsk2Lim1;  // +3758
  uint16_t ErrRec_Tsk2Lim2;  // +3760
  uint16_t ErrRec_GriEvt;  // +3762
  uint32_t ErrRec_TmpMon;  // +3764
  uint16_t ErrRec_Tsk2Cyc;  // +3768
  uint16_t ErrRec_PwrZero;  // +3770
  uint16_t ErrRec_Tsk2Mag;  // +3772
  uint16_t EvtDbnc_Word;  // +3774
  uint16_t ErrRec_GriLimPers;  // +3776
  uint16_t ErrRec_FrtHiGra;  // +3778
  uint8_t ErrRec_GriEvtIn;  // +3780
  int32_t OpChart_Evt;  // +3784
  uint32_t OpChart_Tmr;  // +3788
  uint32_t OpChart_Tmr2;  // +3792
  uint8_t Charts_Init;  // +3796
  uint8_t Charts_Act;  // +3797
  uint8_t ErrChart_Act;  // +3798
  uint8_t OpChart_Act;  // +3799
  uint32_t OpChart_ReqCnt;  // +3800
  uint8_t OpChart_ReqTgl;  // +3804
  uint16_t FrtHiGra_DetT1;  // +3806
  // Switchgear control and supervision
  uint16_t OpOut_Sw1Req;  // +3808
  uint16_t OpOut_ErrAck;  // +3810
  uint16_t OpOut_Sw3Cmd;  // +3812
  uint16_t OpOut_Sw2Req;  // +3814
  uint16_t Sw1_HoldCmd;  // +3816
  uint16_t Sw1_CloseCmd;  // +3818
  uint16_t Sw2_MainCmd;  // +3820
  uint16_t Sw2_PreCmd;  // +3822
  uint32_t StaChart_Word;  // +3824
  uint32_t Sw1_Word;  // +3828
  uint32_t Sw3_Word;  // +3832
  uint32_t Aux1_Word;  // +3836
  uint32_t Aux2_Word;  // +3840
  uint32_t Aux3_Word;  // +3844
  uint32_t Sw2_Word;  // +3848
  uint32_t SwSta_Word;  // +3852
  uint16_t StaChart_Sw2Req;  // +3856
  uint16_t StaChart_Val2;  // +3858
  double PkLimBlkOvr;  // +3864
  uint8_t Sw2_SeqCnt;  // +3872
  // Bridge start supervision and status record
  uint16_t StaRec_Sw2Req;  // +3874
  uint32_t StaRec_StbyWord;  // +3876
  uint16_t StaRec_StbyLvl;  // +3880
  uint32_t StaRec_StbyOvr2;  // +3884
  uint16_t StaRec_Sw1Hold;  // +3888
  uint16_t StaRec_Sw1Close;  // +3890
  uint32_t StaRec_SwSta;  // +3892
  uint16_t StaRec_Sw2Pre;  // +3896
  uint32_t StaRec_Sw3FbSt;  // +3900
  uint32_t StaRec_Sw2MainFbSt;  // +3904
  uint32_t StaRec_Sw2PreFbSt;  // +3908
  uint32_t StaRec_Aux1FbSt;  // +3912
  uint32_t StaRec_Aux2FbSt;  // +3916
  uint32_t StaRec_Aux3FbSt;  // +3920
  uint8_t StaRec_DcDcTyp;  // +3924
  uint16_t StaRec_Tsk2Cnt;  // +3926
  uint32_t StaRec_Tsk2Val;  // +3928
  uint8_t StaRec_Tsk2Flg1;  // +3932
  uint8_t StaRec_Tsk2Flg2;  // +3933
  uint8_t StaRec_Tsk2Flg3;  // +3934
  uint16_t StaRec_Tsk2Wd1;  // +3936
  uint16_t StaRec_Tsk2Wd2;  // +3938
  uint16_t StaRec_Tsk2Wd3;  // +3940
  float StaRec_Tsk2F;  // +3944
  uint32_t StaRec_Tsk2RunSt;  // +3948
  uint8_t BrgSup_Init;  // +3952
  uint32_t BrgRel_Tmr;  // +3956
  int16_t BrgSup_StartTm;  // +3960
  int16_t BrgSup_StopTm;  // +3962
  // Gradient limiter and DC-link voltage setpoint
  float Prev;  // +3964
  uint8_t IsFirst;  // +3968
  uint8_t Act;  // +3969
  float DcVolSpt_In;  // +3972
  // Setpoint paths and DC-source modes
  float OpOut_AmpRto1;  // +3976
  float OpOut_AmpRto2;  // +3980
  float OpOut_HzSpt;  // +3984
  float OpOut_VolSpt;  // +3988
  float GriMng_HzCmd;  // +3992
  float GriMng_VolCmd;  // +3996
  float GriMng_DcAmpCmd;  // +4000
  uint8_t MeasSup_Init;  // +4004
  float GriMng_AmpBase;  // +4008
  float AmpLim_Fac;  // +4012
  uint8_t AmpLim_First;  // +4016
  uint8_t HzTest_Act;  // +4017
  uint8_t HzTest_Init;  // +4018
  uint32_t HzTest_Tmr;  // +4020
  float HzTest_Spt;  // +4024
  float HzTest_Out;  // +4028
  uint8_t HzRmp_Act;  // +4032
  uint8_t HzRmp_First;  // +4033
  float HzRmp_Prev;  // +4036
  float HzRmp_Out;  // +4040
  uint8_t DcAmpRmp_Act;  // +4044
  uint8_t DcAmpRmp_First;  // +4045
  float DcAmpRmp_Prev;  // +4048
  float DcAmpRmp_Out;  // +4052
  uint8_t PldEna_Init;  // +4056
  uint16_t PldEna_Cnt;  // +4058
  uint16_t HzDevCorEna_Cnt;  // +4060
  int32_t HzDevCor_ModAct;  // +4064
  // Grid-management output record
  float GriMng_DcVolSpt;  // +4068
  float GriMng_PFSpt;  // +4072
  float GriMng_VAMax;  // +4076
  float GriMng_AmpMax;  // +4080
  float GriMng_CmdVal;  // +4084
  float GriMng_HzSptOut;  // +4088
  float GriMng_VolSptOut;  // +4092
  int32_t GriMng_PldMod;  // +4096
  int32_t GriMng_HzDevCorMod;  // +4100
  uint32_t GriMng_WarnWord;  // +4104
  float GriMng_VolNomSpt;  // +4108
  float GriMng_HzSpt;  // +4112
  uint32_t GriMng_Tsk2Val3;  // +4116
  float GriMng_BatVolDynMax;  // +4120
  float GriMng_BatVolDynMin;  // +4124
  float GriMng_BatAmpDynMax;  // +4128
  float GriMng_BatAmpDynMin;  // +4132
  float GriMng_DcAmpSpt;  // +4136
  float GriMng_WSptMax;  // +4140
  float GriMng_WSptMin;  // +4144
  uint8_t GriMng_WNegEna;  // +4148
  uint8_t GriMng_TanPhiRtgSel;  // +4149
  uint8_t GriMng_HiDynEna;  // +4150
  uint8_t GriMng_GriPriEna;  // +4151
  uint16_t GriMng_DcsCmd;  // +4152
  int32_t GriMng_CurMod;  // +4156
  uint16_t GriMng_ReconStr;  // +4160
  uint8_t GriMng_TestEna;  // +4162
  // Grid-forming overcurrent limiter
  float OvAmp_TmpIn;  // +4164
  uint8_t OvAmp_Init;  // +4168
  float OvAmp_VolFil;  // +4172
  float OvAmp_TmpFil;  // +4176
  uint32_t OvAmp_DetAnyHold;  // +4180
  uint32_t OvAmp_StateTm;  // +4184
  uint32_t OvAmp_RecovTm;  // +4188
  uint16_t OvAmp_StatusCode;  // +4192
  uint8_t OvAmp_NormalFlg;  // +4194
  uint16_t OvAmp_OvLdSel;  // +4196
  uint16_t OvAmp_NormalLim;  // +4198
  float OvAmp_AmpMaxNom;  // +4200
  float OvAmp_AmpPsDMaxNom;  // +4204
  float OvAmp_AmpPsQMaxNom;  // +4208
  float OvAmp_AmpMaxNomInit;  // +4212
  uint8_t OvAmp_FrtLatch;  // +4216
  int32_t OvAmp_SecNumOut;  // +4220
  uint16_t OvAmp_OvLdSelOut;  // +4224
  uint16_t OvAmp_NormalLimOut;  // +4226
  uint16_t OvAmp_NormalLimN;  // +4228
  uint8_t OvAmp_GfmAct;  // +4230
  // Ride-through virtual impedance
  float GriVol_PuLL[3];  // +4232
  uint8_t GriForm_Frt_VirtImpOnChart;  // +4244
  float GriForm_Frt_VirtImpRisAct;  // +4248
  float GriForm_Frt_VirtImpReactAct;  // +4252
  float InvVol_LL[3];  // +4256
  float GriVol_LL[3];  // +4268
  // Active-power ramp and battery frequency-watt
  uint8_t WCtlHzBat_Act;  // +4280
  float WRmp_Y;  // +4284
  uint16_t WRmp_Act;  // +4288
  uint8_t GriMng_WSptLimd;  // +4290
  // Under-frequency active power
  float GriMng_HzFil;  // +4292
  float WCtlLoHz_HzQtl;  // +4296
  float WCtlLoHz_HzMem;  // +4300
  float WCtlLoHz_WRef;  // +4304
  uint16_t WCtlLoHz_StopFlg;  // +4308
  uint32_t WCtlLoHz_StopCnt;  // +4312
  float WCtlLoHz_W;  // +4316
  uint16_t WCtlLoHz_ActPrev;  // +4320
  // Active-power set-point limit chart
  float WCmd;  // +4324
  uint32_t WSptLim_Tm;  // +4328
  // Over/under-frequency droop and reconnection ramp
  uint16_t GriMng_ReconRmpEna;  // +4332
  uint8_t WCtlHzLoHi_Ended;  // +4334
  uint16_t WCtlHz_WRmpAct;  // +4336
  uint16_t WRecon_Done;  // +4338
  uint16_t WRecon_Act;  // +4340
  // Volt-watt function
  uint8_t WCtlVol_Hold;  // +4342
  float WCtlVol_WOut;  // +4344
  float RefVal;  // +4348
  float SelVal;  // +4352
  uint32_t DlCnt;  // +4356
  float Target;  // +4360
  // Ride-through detection
  double Frt_AmpRef[2];  // +4368
  float Frt_AmpDQ[2];  // +4384
  float Frt_VolPsNom[2];  // +4392
  float Frt_VolPsNomRtg[2];  // +4400
  float Frt_VolNsNom[2];  // +4408
  float Frt_VolNsNomRtg[2];  // +4416
  float Frt_VolPsSel[2];  // +4424
  float Frt_VolNsSel[2];  // +4432
  int32_t Frt_Act;  // +4440
  // Reactive-power limits and constant set-point
  uint16_t GriMng_SptLimChartEna;  // +4444
  int32_t GriMng_VArRtgQoDSel;  // +4448
  float GriMng_VArMeas;  // +4452
  float GriMng_WMeas;  // +4456
  int32_t GriMng_VArOpMod;  // +4460
  uint8_t VArLim_RtgPrev;  // +4464
  uint8_t VArLim_RtgFirst;  // +4465
  uint8_t VArLimChart_Active;  // +4466
  uint8_t VArLimChart_Init;  // +4467
  uint8_t VArLim_HiPrev;  // +4468
  uint8_t VArLim_LoPrev;  // +4469
  uint8_t VArLim_HiFirst;  // +4470
  uint8_t VArLim_LoFirst;  // +4471
  uint8_t VArSpt_FilState;  // +4472
  uint8_t VArSpt_FilOut;  // +4473
  uint8_t VArSpt_FilFirst;  // +4474
  uint8_t VArSpt_GraOut;  // +4475
  uint8_t VArSpt_GraPrev;  // +4476
  uint8_t VArSpt_GraFirst;  // +4477
  uint8_t VArSpt_Act;  // +4478
  // Volt-var characteristic
  float VArCtlVol_FilInit;  // +4480
  uint16_t VArCtlVol_RisEna;  // +4484
  uint16_t VArCtlVol_FalEna;  // +4486
  float VArCtlVol_GraInit;  // +4488
  uint8_t VArCtlVol_Act;  // +4492
  uint32_t VArCtlVolWChart_State;  // +4496
  uint32_t VArCtlVolWChart_Active;  // +4500
  uint32_t VArCtlVolWChart_Tmr;  // +4504
  uint16_t VArCtlVol_WEnaAct;  // +4508
  double VArCtlVol_VolNomState;  // +4512
  uint32_t VArCtlVolEnaChart_State;  // +4520
  uint32_t VArCtlVolEnaChart_Active;  // +4524
  uint32_t VArCtlVolEnaChart_Tmr;  // +4528
  uint8_t VArCtlVol_VArSptFil;  // +4532
  uint8_t VArCtlVol_VArSptFilState;  // +4533
  uint8_t VArCtlVol_VArSptFilFirst;  // +4534
  uint8_t VArCtlVol_VArSpt;  // +4535
  uint8_t VArCtlVol_VArSptPrev;  // +4536
  uint8_t VArCtlVol_VArSptFirst;  // +4537
  // Reactive-power voltage loop and power-factor characteristic
  uint8_t VArCtlVolPI_Act;  // +4538
  uint8_t VArCtlVolPI_SptState;  // +4539
  uint8_t VArCtlVolPI_SptFirst;  // +4540
  uint8_t PFCtlW_Act;  // +4541
  uint32_t PFCtlWChart_State;  // +4544
  uint32_t PFCtlWChart_Active;  // +4548
  uint32_t PFCtlWChart_Tmr;  // +4552
  uint16_t PFCtlW_Sel;  // +4556
  uint8_t PFCtlW_VArSpt;  // +4558
  uint8_t PFCtlW_FilState;  // +4559
  uint8_t PFCtlW_FilFirst;  // +4560
  // Reactive power by active power
  float HeldOut;  // +4564
  float Out;  // +4568
  float HeldStart;  // +4572
  uint8_t First;  // +4576
  uint8_t EnaPrev;  // +4577
  uint8_t VArCtlW_CrvHold;  // +4578
  // Reactive-power set-point selection and limitation
  float VArFct_VArSpt;  // +4580
  float VArLimVol_VArSpt;  // +4584
  float VArSpt_Tot;  // +4588
  float VArTanPhi_Prev;  // +4592
  uint8_t VArTanPhi_First;  // +4596
  float VArTanPhi_Lim;  // +4600
  // Apparent-power derating
  float VADrt_VAMax;  // +4604
  float VADrt_VAMaxVol;  // +4608
  uint8_t VADrt_PriMod;  // +4612
  uint8_t VADrt_FlgVArPriW;  // +4613
  uint8_t VADrt_FlgVArPriVA;  // +4614
  uint8_t VADrt_FlgWPri;  // +4615
  uint8_t VADrt_FlgFollow;  // +4616
  float VADrt_Rmp;  // +4620
  uint8_t VADrt_RmpFirst;  // +4624
  float VADrt_WSpt;  // +4628
  // Current set-points and ride-through currents
  uint16_t AcCtl_AmpMaxVolEna;  // +4632
  float AcCtl_VolDQFil[2];  // +4636
  float AcCtl_AmpDQRef[2];  // +4644
  uint32_t FrtRet_Tmr;  // +4652
  uint16_t FrtRet_Done;  // +4656
  int8_t FrtRet_Dir;  // +4658
  float FrtRet_AmpNs[2];  // +4660
  float FrtRet_AmpNsStep[2];  // +4668
  float Frt_K[2];  // +4676
  float Frt_NsAmpPu[2];  // +4684
  float Frt_AmpScale[2];  // +4692
  float Frt_AmpNs[2];  // +4700
  // Frequency-watt function
  uint16_t WCtlHz_WSptDl;  // +4708
  float WCtlHz_HzQtl;  // +4712
  uint32_t WCtlHz_Tmr;  // +4716
  uint16_t WCtlHz_Act;  // +4720
  float WCtlHz_HzMem;  // +4724
  float WCtlHz_WRef;  // +4728
  uint16_t WCtlHz_StopFlg;  // +4732
  uint32_t WCtlHz_StopCnt;  // +4736
  float WCtlHz_WCrv;  // +4740
  float WCtlHz_WDl;  // +4744
  float WCtlHz_WFil;  // +4748
  // Status words and limitation code
  uint16_t GriEvt_Hold;  // +4752
  uint8_t GriEvtHold_Cnt;  // +4754
  uint16_t GriEvt_In;  // +4756
  uint16_t GriMng_StaBits;  // +4758
  int32_t StaBits_PrevWord;  // +4760
  uint16_t StaBits_Mask;  // +4764
  int32_t StaBits_InitPlsEna;  // +4768
  uint8_t StaBits_InitPlsPrev;  // +4772
  uint16_t WHz_LimAct;  // +4774
  int32_t GriMng_WLimCode;  // +4776
  uint16_t WLimCode_Cnt;  // +4780
  uint16_t PwrZeroSup_Out;  // +4782
  uint32_t PwrZeroSup_Tmr;  // +4784
  // Task-1 outputs and end-of-step updates
  float GriMng_PQHold[2];  // +4788
  float GriMng_PQLimNom[2];  // +4796
  float DcCtlMax_AmpFil[2];  // +4804
  float DcCtl_VolMaxByPwr;  // +4812
  float DcsHp_FilCoefScale;  // +4816
  float GriMng_WMeasFil;  // +4820
  float GriMng_VArMeasFil;  // +4824
  float GriMng_VAMeas;  // +4828
  float GriMng_PFMeas;  // +4832
  float GriMng_VAMeasNom;  // +4836
  float GriMng_WMeasNom;  // +4840
  float GriMng_VArMeasNom;  // +4844
  uint8_t AcCtl_AmpMaxByVAT1;  // +4848
  uint8_t HzDevCor_EnaT1;  // +4849
  uint8_t Pld_EnaT1;  // +4850
  int16_t DcCtlMax_MagSel;  // +4852
  uint16_t PwmBrgMask_Fix;  // +4854
  float AcCtl_AmpQSptIn;  // +4856
  uint8_t OvAmp_AcCtlAct;  // +4860
  uint8_t GriForm_FrtAct;  // +4861
  float AcCtl_AmpNsDQSptGm;  // +4864
  float AcCtl_AmpPsDQSptGm;  // +4868
  uint16_t CtlSetSel;  // +4872
  uint16_t Dcs_HpEna;  // +4874
  uint8_t DcCtl_DclVolLimEna;  // +4876
  uint8_t Dcs_LoCapZero;  // +4877
  uint16_t Dcs_AmpEnaC;  // +4878
  uint8_t DcCtl_DclVolCtlEna;  // +4880
  uint16_t PwmBrgMask;  // +4882
  // Error chart
  uint16_t FltCode;  // +4884
  uint16_t FltAckCntPrev;  // +4886
  uint32_t ErrSelHoldCnt;  // +4888
  uint32_t FastFltWord;  // +4892
  uint16_t HwFltCode;  // +4896
  int16_t GriRotDir;  // +4898
  // Error chart period work
  uint32_t WarnWord;  // +4900
  uint16_t FltAckOut;  // +4904
  uint16_t RotDirCfgOut;  // +4906
  uint8_t AuxFlgOut;  // +4908
  uint16_t FailDecTickCnt;  // +4910
  uint16_t RunHourCnt;  // +4912
  uint16_t RstHoldCnt;  // +4914
  uint32_t DcPreChaWaitS;  // +4916
  uint32_t DcPreChaWaitTmPrev;  // +4920
  uint32_t DcPreChaFailDecCnt;  // +4924
  // External input supervision chart
  uint32_t ExtInSupv_SttWord;  // +4928
  int16_t ExtInSupv_Budget;  // +4932
  uint16_t ExtInSupv_BudgetTmr;  // +4934
  uint16_t ExtInSupv_BudgetOut;  // +4936
  int16_t ExtInSupv_ValPrev;  // +4938
  uint16_t ExtInSupv_FrzCnt;  // +4940
  uint16_t ExtInSupv_Frz;  // +4942
  int16_t ExtInSupv_ValTrk;  // +4944
  uint16_t ExtInSupv_HoldOut;  // +4946
  double ExtInSupv_ModeOut;  // +4952
  uint32_t ExtInSupv_Req;  // +4960
  uint32_t ExtInSupv_ReqCode;  // +4964
  // Main switch sequence chart
  uint16_t MainSw_FbA;  // +4968
  uint16_t MainSw_FbB;  // +4970
  uint16_t MainSw_Tmr;  // +4972
  uint16_t MainSw_CmdA;  // +4974
  uint16_t MainSw_CmdB;  // +4976
  uint16_t MainSw_FltLatch;  // +4978
  uint32_t MainSw_SttWord;  // +4980
  // Stack start sequence chart
  uint8_t StkBatFlg[3];  // +4984
  uint16_t StkErrBits;  // +4988
  uint32_t StkSeq_Tmr;  // +4992
  uint16_t StkSeq_Req[3];  // +4996
  uint16_t StkSeq_Rls[3];  // +5002
  uint16_t StkSeq_Code[3];  // +5008
  uint16_t StkSeq_StgCnt;  // +5014
  // Stack and measurement plausibility supervision
  float StkSupv_VolDifLim;  // +5016
  float StkSupv_PuDifLim;  // +5020
  float StkSupv_SumLim;  // +5024
  float StkSupv_Lim10;  // +5028
  float StkSupv_PwrDifLim;  // +5032
  uint32_t StkSupv_VolDifCnt;  // +5036
  uint32_t StkSupv_PuDifCnt;  // +5040
  uint32_t StkSupv_SumCnt;  // +5044
  uint32_t StkSupv_Cnt10;  // +5048
  uint32_t StkSupv_PwrDifCnt;  // +5052
  uint32_t StkSupv_RotCnt;  // +5056
  float PhsVolPuA[3];  // +5060
  float PhsVolPuB[3];  // +5072
  float PhsSetA[3];  // +5084
  float PhsSetB[3];  // +5096
  int16_t GriRotDir2;  // +5108
  uint32_t StkSupvBits;  // +5112
  uint32_t StkSupv_Cnt;  // +5116
  uint16_t StkSupv_ShareCnt;  // +5120
  // Grid-forming overcurrent chart, states Ready and Warm
  uint8_t GriFormOvAmp_VirtImpEna;  // +5122
  uint8_t GriFormOvAmp_AcCtlEna;  // +5123
  uint8_t GriForm_VirtImpActPrev;  // +5124
  uint16_t GriFormOvAmp_SttCode;  // +5126
  float GriFormOvAmp_Tmp;  // +5128
  uint32_t GriFormOvAmp_Tmr;  // +5132
  uint16_t GriFormOvAmp_Sec2Ovl;  // +5136
  uint16_t GriFormOvAmp_Sec3Ovl;  // +5138
  uint16_t GriFormOvAmp_SecPsOvl;  // +5140
  uint16_t GriFormOvAmp_Sec4Ovl;  // +5142
  uint32_t GriFormOvAmp_BaseCnt;  // +5144
  int32_t GriFormOvAmp_Lvl;  // +5148
  float GriFormOvAmp_AmpMax;  // +5152
  float GriFormOvAmp_AmpPsDMax;  // +5156
  float GriFormOvAmp_AmpPsQMax;  // +5160
  float GriFormOvAmp_AmpMaxInit;  // +5164
  uint16_t GriFormOvAmp_StkLimSel;  // +5168
  uint16_t GriFormOvAmp_TrkEna;  // +5170
  uint8_t GriFormOvAmp_SecIdle;  // +5172
  uint16_t GriFormOvAmp_AcCtlSec;  // +5174
  // Ride-through deadband chart
  float FrtVolPsPu;  // +5176
  float FrtVolNsDPu;  // +5180
  float FrtVolNsQPu;  // +5184
  int32_t FrtHystAct;  // +5188
  int32_t FrtModInUse;  // +5192
  uint32_t FrtDb_Tmr;  // +5196
  int32_t FrtDb_Req;  // +5200
  // Active-power setpoint ramp
  float WGraRmp_Out;  // +5204
  uint16_t WGraRmp_Act;  // +5208
  // Over- and under-frequency active-power droop
  uint8_t WCtlHzLoHi_Rls;  // +5210
  float WCtlHzLoHi_WMax;  // +5212
  float WCtlHzLoHi_WMin;  // +5216
  uint8_t WCtlHzLoHi_RmpDone;  // +5220
  float WCtlHzLoHi_WRef;  // +5224
  float WCtlHzLoHi_WBrk2;  // +5228
  float WCtlHzLoHi_WBrk3;  // +5232
  float WCtlHzLoHi_HzExt;  // +5236
  float WCtlHzLoHi_WSnpt;  // +5240
  uint32_t WCtlHzLoHi_OvCnt;  // +5244
  uint32_t WCtlHzLoHi_UnCnt;  // +5248
  uint32_t WCtlHzLoHi_StopCnt;  // +5252
  int32_t WCtlHzLoHi_Stt;  // +5256
  // Reconnection ramp of the power limit
  uint16_t WGraRecon_Done;  // +5260
  uint16_t WGraRecon_Trig;  // +5262
  uint16_t WGraRecon_Rls;  // +5264
  // Zero-setpoint check
  uint16_t SptZero_Flg;  // +5266
  uint32_t SptZero_Tmr;  // +5268
};
static_assert(sizeof(QtxGriMngWork) == 5272);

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

}  // namespace korva
