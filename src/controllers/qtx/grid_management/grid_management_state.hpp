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

// Gradient limiter: the limited value and its first-run flag.
struct QtxGraLimState {
  float Y;         // +0
  uint8_t First;   // +4
  uint8_t Pad[3];
};
static_assert(sizeof(QtxGraLimState) == 8);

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
  uint16_t Dcs_CmdWord;  // +3096
  // Grid voltage magnitudes and supervision inputs
  float Snap_VolLLFund[6];  // +3100
  float Snap_VolGriRatio;  // +3124
  float Snap_VolLLGriFund[6];  // +3128
  float Snap_VolLLGriCorr;  // +3152
  uint16_t ErrRec_BrgRelSta[3];  // +3156
  uint32_t ErrRec_Tsk2Val3;  // +3164
  uint32_t ErrRec_SwSta;  // +3168
  uint32_t ErrRec_Tsk2Val1;  // +3172
  uint32_t ErrRec_MeasSup;  // +3176
  uint8_t ErrRec_Aux1Cmd;  // +3180
  // Timed limit element and overcurrent protection
  int32_t Prot_EarlyMargin;  // +3184
  uint8_t Prot_Init;  // +3188
  // Anti-islanding detection and Pld supervision
  int32_t Aid_RtgEna;  // +3192
  float Aid_VolDifMin;  // +3196
  float Pld_DetLim;  // +3200
  int32_t Pld_DetLimTm;  // +3204
  float Pld_DetLim2;  // +3208
  int32_t Pld_DetLim2Tm;  // +3212
  float Pld_FilTm;  // +3216
  uint8_t Aid_Act;  // +3220
  uint8_t Aid_FirstRun;  // +3221
  float Aid_VolFil;  // +3224
  uint8_t Aid_WinInit;  // +3228
  int16_t Aid_WinIdx;  // +3230
  float Aid_Sum;  // +3232
  float Aid_VolDif;  // +3236
  uint32_t Aid_Tmr;  // +3240
  uint32_t Aid_TripRaw;  // +3244
  uint32_t Aid_Early;  // +3248
  uint32_t Aid_EarlyOut;  // +3252
  uint32_t Aid_Trip;  // +3256
  float Pld_Fil;  // +3260
  float Pld_FilPrev;  // +3264
  int16_t Pld_WinIdx;  // +3268
  float Pld_Sq;  // +3272
  float Pld_FilOld;  // +3276
  float Pld_Dif;  // +3280
  float Pld_Sum;  // +3284
  uint32_t Pld_Tmr;  // +3288
  uint32_t Pld_Tmr2;  // +3292
  uint32_t Pld_TripRaw;  // +3296
  uint32_t Pld_Early;  // +3300
  uint32_t Pld_EarlyOut;  // +3304
  uint32_t Pld_Trip2;  // +3308
  uint32_t Pld_Trip;  // +3312
  // Operating window and reconnection supervision
  uint16_t GriMon_ProtAct;  // +3316
  uint16_t GriMon_ReconSel;  // +3318
  uint32_t GriMon_LimWord;  // +3320
  uint8_t GriMon_ReconInit;  // +3324
  uint32_t GriMon_ReconCnt;  // +3328
  uint32_t GriMon_ReconCause;  // +3332
  uint8_t GriMon_ReconSkip;  // +3336
  // Frequency protection
  float HzPrc_HiHzMin;  // +3340
  float HzPrc_HiHzMax;  // +3344
  float HzPrc_HiSlope;  // +3348
  float HzPrc_HiOfs;  // +3352
  float HzPrc_LoHzMax;  // +3356
  float HzPrc_LoHzMin;  // +3360
  float HzPrc_LoSlope;  // +3364
  float HzPrc_LoOfs;  // +3368
  uint8_t HzPrc_Act;  // +3372
  uint8_t HzPrc_Side;  // +3373
  uint8_t HzPrc_HiInit;  // +3374
  uint8_t HzPrc_LoInit;  // +3375
  uint32_t HzPrc_HiCnt;  // +3376
  uint32_t HzPrc_LoCnt;  // +3380
  uint32_t HzPrc_HiTrip;  // +3384
  uint32_t HzPrc_LoTrip;  // +3388
  uint32_t HzPrc_Trip;  // +3392
  uint8_t PllLockCnt;  // +3396
  uint8_t PllLock_Init;  // +3397
  uint8_t PllLock_Hold;  // +3398
  uint8_t HzDif_Act;  // +3399
  uint8_t HzDif_FirstRun;  // +3400
  float HzDif_Prev;  // +3404
  uint32_t HzDif_Trip;  // +3408
  uint32_t HzDif_Early;  // +3412
  // Voltage protection
  float Prot_VolHys;  // +3416
  uint16_t InvVolMon_Cnt;  // +3420
  uint8_t InvVolMon_Init;  // +3422
  uint8_t InvVolMon_Hold;  // +3423
  uint32_t SwSta_Prev;  // +3424
  // Protection result words
  uint32_t Prot_TripWord;  // +3428
  uint32_t Prot_EarlyWord;  // +3432
  uint32_t Prot_AmpEarlyWord;  // +3436
  // Grid-error latch and limit timers
  uint32_t GriErr_Bit14DlyTm;  // +3440
  int32_t BrgDcVol_LimTm;  // +3444
  int32_t AcCtl_RevAmpLimTm;  // +3448
  float BrgDcVol_Max;  // +3452
  int32_t GriEvt_LimTm1;  // +3456
  int32_t GriEvt_LimTm2;  // +3460
  float TmpMon_Max;  // +3464
  int32_t TmpMon_LimTm;  // +3468
  uint32_t GriErr_LatchWord;  // +3472
  uint32_t GriErr_LatchStps;  // +3476
  uint8_t GriErr_LatchInit;  // +3480
  uint8_t RevAmp_Act;  // +3481
  uint32_t RevAmp_Tmr;  // +3484
  uint32_t RevAmp_Det;  // +3488
  uint16_t BrgDcVol_Word;  // +3492
  uint32_t GriEvt_Tmr1;  // +3496
  uint32_t GriEvt_Tmr2;  // +3500
  uint16_t GriEvt_Flg1;  // +3504
  uint16_t GriEvt_Flg2;  // +3506
  uint32_t VirtImpLim_Tmr;  // +3508
  uint16_t VirtImpLim_Flg;  // +3512
  uint32_t TmpMon_Tmr;  // +3516
  uint32_t TmpMon_Det;  // +3520
  float TmpMon_OfsHold;  // +3524
  float TmpMon_Fil;  // +3528
  uint8_t TmpMon_First;  // +3532
  float TmpMon_FilCoef;  // +3536
  uint16_t GriEvt_Strch;  // +3540
  uint8_t GriForm_Frt_VirtImpOn;  // +3542
  // Supervision charts
  float ExtMon_Lim1;  // +3544
  uint32_t ExtMon_Lim1Tm;  // +3548
  float ExtMon_Lim0;  // +3552
  uint32_t ExtMon_Lim0Tm;  // +3556
  int32_t VolBand_Ena;  // +3560
  float VolBand_Max;  // +3564
  float VolBand_Min;  // +3568
  uint32_t VolBand_OutTm;  // +3572
  uint32_t VolBand_BackTm;  // +3576
  uint32_t AmpLimPers_Tm;  // +3580
  uint32_t GriLimPers_Mask;  // +3584
  uint32_t GriLimPers_Tm;  // +3588
  uint8_t ExtMon_Init;  // +3592
  uint32_t ExtMon_Tmr1;  // +3596
  uint32_t ExtMon_Tmr0;  // +3600
  uint8_t ExtMon_BelowCnt1;  // +3604
  uint8_t ExtMon_BelowCnt0;  // +3605
  uint16_t ExtMon_Word;  // +3606
  uint8_t VolBand_Act;  // +3608
  uint8_t VolBand_Init;  // +3609
  uint32_t VolBand_Tmr;  // +3612
  uint16_t VolBand_Raw;  // +3616
  uint16_t VolBand_Flg;  // +3618
  uint8_t GriEvt_RptInit;  // +3620
  uint8_t VirtImpLim_RptInit;  // +3621
  uint32_t GriEvt_RptTmr;  // +3624
  uint32_t VirtImpLim_RptTmr;  // +3628
  uint8_t GriEvt_RptMem;  // +3632
  uint8_t VirtImpLim_RptMem;  // +3633
  uint16_t GriEvt_RptCnt;  // +3634
  uint16_t VirtImpLim_RptCnt;  // +3636
  uint8_t AmpLimPers_Init;  // +3638
  uint32_t AmpLimPers_Tmr;  // +3640
  uint16_t AmpLimPers_Flg;  // +3644
  uint8_t GriLimPers_Init;  // +3646
  uint32_t GriLimPers_Tmr;  // +3648
  uint16_t GriLimPers_Flg;  // +3652
  float ExtMeas_Val;  // +3656
  uint16_t Sw2_MainFb;  // +3660
  uint16_t Sw1_Closed;  // +3662
  float VCtl_PkVolPu;  // +3664
  // Battery DC limits
  float BatCtl_DcVolDynMax;  // +3668
  float BatCtl_DcVolDynMin;  // +3672
  float BatCtl_DcAmpDynMax;  // +3676
  float BatCtl_DcAmpDynMin;  // +3680
  float BatLim_VolDynMarg;  // +3684
  float BatLim_AmpDynMarg;  // +3688
  float BatLim_VolHys;  // +3692
  float BatLim_AmpHys;  // +3696
  int32_t BatLim_VolDynTm;  // +3700
  int32_t BatLim_AmpDynTm;  // +3704
  int32_t BatLim_VolTmOfs;  // +3708
  int32_t BatLim_AmpTmOfs;  // +3712
  uint8_t BatLim_Act;  // +3716
  uint16_t BatLim_Word;  // +3718
  float BatDc_Vol;  // +3720
  float BatDc_Amp;  // +3724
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
  uint32_t StaChart_Word;  // +3852
  uint32_t Sw1_Word;  // +3856
  uint32_t Sw3_Word;  // +3860
  uint32_t Aux1_Word;  // +3864
  uint32_t Aux2_Word;  // +3868
  uint32_t Aux3_Word;  // +3872
  uint32_t Sw2_Word;  // +3876
  uint32_t SwSta_Word;  // +3880
  uint16_t StaChart_Sw2Req;  // +3884
  uint16_t StaChart_Val2;  // +3886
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
  // Active-power ramp and battery frequency-watt
  float WGraCmd;  // +4304
  uint8_t WCtlHzBat_Act;  // +4308
  float WRmp_Y;  // +4312
  uint16_t WRmp_Act;  // +4316
  uint8_t GriMng_WSptLimd;  // +4318
  // Under-frequency active power
  float GriMng_HzFil;  // +4320
  float WCtlLoHz_HzQtl;  // +4324
  float WCtlLoHz_HzMem;  // +4328
  float WCtlLoHz_WRef;  // +4332
  uint16_t WCtlLoHz_StopFlg;  // +4336
  uint32_t WCtlLoHz_StopCnt;  // +4340
  float WCtlLoHz_W;  // +4344
  uint16_t WCtlLoHz_ActPrev;  // +4348
  // Active-power set-point limit chart
  float WCmd;  // +4352
  uint32_t WSptLim_Tm;  // +4356
  // Over/under-frequency droop and reconnection ramp
  uint16_t GriMng_ReconRmpEna;  // +4360
  uint8_t WCtlHzLoHi_Ended;  // +4362
  uint16_t WCtlHz_WRmpAct;  // +4364
  uint16_t WRecon_Done;  // +4366
  uint16_t WRecon_Act;  // +4368
  // Volt-watt function
  uint8_t WCtlVol_Hold;  // +4370
  float WCtlVol_WOut;  // +4372
  float RefVal;  // +4376
  float SelVal;  // +4380
  uint32_t DlCnt;  // +4384
  float Target;  // +4388
  // Ride-through detection
  double Frt_VolRef;  // +4392
  double Frt_AmpRef[2];  // +4400
  float Frt_AmpDQ[2];  // +4416
  float Frt_VolPsNom[2];  // +4424
  float Frt_VolPsNomRtg[2];  // +4432
  float Frt_VolNsNom[2];  // +4440
  float Frt_VolNsNomRtg[2];  // +4448
  float Frt_VolPsSel[2];  // +4456
  float Frt_VolNsSel[2];  // +4464
  int32_t Frt_Act;  // +4472
  // Reactive-power limits and constant set-point
  uint16_t GriMng_SptLimChartEna;  // +4476
  int32_t GriMng_VArRtgQoDSel;  // +4480
  float GriMng_VArMeas;  // +4484
  float GriMng_WMeas;  // +4488
  int32_t GriMng_VArOpMod;  // +4492
  uint8_t VArLim_RtgPrev;  // +4496
  uint8_t VArLim_RtgFirst;  // +4497
  uint8_t VArLimChart_Active;  // +4498
  uint8_t VArLimChart_Init;  // +4499
  uint8_t VArLim_HiPrev;  // +4500
  uint8_t VArLim_LoPrev;  // +4501
  uint8_t VArLim_HiFirst;  // +4502
  uint8_t VArLim_LoFirst;  // +4503
  uint8_t VArSpt_FilState;  // +4504
  uint8_t VArSpt_FilOut;  // +4505
  uint8_t VArSpt_FilFirst;  // +4506
  uint8_t VArSpt_GraOut;  // +4507
  uint8_t VArSpt_GraPrev;  // +4508
  uint8_t VArSpt_GraFirst;  // +4509
  uint8_t VArSpt_Act;  // +4510
  // Volt-var characteristic
  float VArCtlVol_CrvVolBase[7];  // +4512
  float VArCtlVol_CrvVAr[7];  // +4540
  float VArCtlVol_VArRef;  // +4568
  float VArCtlVol_FilCoef;  // +4572
  float VArCtlVol_FilInit;  // +4576
  float VArCtlVol_RisStep;  // +4580
  float VArCtlVol_FalStep;  // +4584
  uint16_t VArCtlVol_RisEna;  // +4588
  uint16_t VArCtlVol_FalEna;  // +4590
  float VArCtlVol_GraInit;  // +4592
  double VArCtlVol_VolNomCoef;  // +4600
  double VArCtlVol_VolNomInit;  // +4608
  float VArCtlVol_VolHiLim;  // +4616
  float VArCtlVol_VolLoLim;  // +4620
  uint8_t VArCtlVol_Act;  // +4624
  uint32_t VArCtlVolWChart_State;  // +4628
  uint32_t VArCtlVolWChart_Active;  // +4632
  uint32_t VArCtlVolWChart_Tmr;  // +4636
  uint16_t VArCtlVol_WEnaAct;  // +4640
  double VArCtlVol_VolNomState;  // +4648
  uint32_t VArCtlVolEnaChart_State;  // +4656
  uint32_t VArCtlVolEnaChart_Active;  // +4660
  uint32_t VArCtlVolEnaChart_Tmr;  // +4664
  uint8_t VArCtlVol_VArSptFil;  // +4668
  uint8_t VArCtlVol_VArSptFilState;  // +4669
  uint8_t VArCtlVol_VArSptFilFirst;  // +4670
  uint8_t VArCtlVol_VArSpt;  // +4671
  uint8_t VArCtlVol_VArSptPrev;  // +4672
  uint8_t VArCtlVol_VArSptFirst;  // +4673
  // Reactive-power voltage loop and power-factor characteristic
  uint8_t VArCtlVolPI_Act;  // +4674
  uint8_t VArCtlVolPI_SptState;  // +4675
  uint8_t VArCtlVolPI_SptFirst;  // +4676
  uint8_t PFCtlW_Act;  // +4677
  uint32_t PFCtlWChart_State;  // +4680
  uint32_t PFCtlWChart_Active;  // +4684
  uint32_t PFCtlWChart_Tmr;  // +4688
  uint16_t PFCtlW_Sel;  // +4692
  uint8_t PFCtlW_VArSpt;  // +4694
  uint8_t PFCtlW_FilState;  // +4695
  uint8_t PFCtlW_FilFirst;  // +4696
  // Reactive power by active power
  float HeldOut;  // +4700
  float Out;  // +4704
  float HeldStart;  // +4708
  uint8_t First;  // +4712
  uint8_t EnaPrev;  // +4713
  uint8_t VArCtlW_CrvHold;  // +4714
  // Reactive-power set-point selection and limitation
  float VArFct_VArSpt;  // +4716
  float VArLimVol_VArSpt;  // +4720
  float VArSpt_Tot;  // +4724
  float VArTanPhi_Prev;  // +4728
  uint8_t VArTanPhi_First;  // +4732
  float VArTanPhi_Lim;  // +4736
  // Apparent-power derating
  float VADrt_VAMax;  // +4740
  float VADrt_VAMaxVol;  // +4744
  uint8_t VADrt_PriMod;  // +4748
  uint8_t VADrt_FlgVArPriW;  // +4749
  uint8_t VADrt_FlgVArPriVA;  // +4750
  uint8_t VADrt_FlgWPri;  // +4751
  uint8_t VADrt_FlgFollow;  // +4752
  float VADrt_Rmp;  // +4756
  uint8_t VADrt_RmpFirst;  // +4760
  float VADrt_WSpt;  // +4764
  // Current set-points and ride-through currents
  uint16_t AcCtl_AmpMaxVolEna;  // +4768
  float AcCtl_VolDQFil[2];  // +4772
  float AcCtl_AmpDQRef[2];  // +4780
  uint32_t FrtRet_Tmr;  // +4788
  uint16_t FrtRet_Done;  // +4792
  int8_t FrtRet_Dir;  // +4794
  float FrtRet_AmpNs[2];  // +4796
  float FrtRet_AmpNsStep[2];  // +4804
  float Frt_K[2];  // +4812
  float Frt_NsAmpPu[2];  // +4820
  float Frt_AmpScale[2];  // +4828
  float Frt_AmpNs[2];  // +4836
  // Frequency-watt function
  uint16_t WCtlHz_WSptDl;  // +4844
  float WCtlHz_HzQtl;  // +4848
  uint32_t WCtlHz_Tmr;  // +4852
  uint16_t WCtlHz_Act;  // +4856
  float WCtlHz_HzMem;  // +4860
  float WCtlHz_WRef;  // +4864
  uint16_t WCtlHz_StopFlg;  // +4868
  uint32_t WCtlHz_StopCnt;  // +4872
  float WCtlHz_WCrv;  // +4876
  float WCtlHz_WDl;  // +4880
  float WCtlHz_WFil;  // +4884
  // Status words and limitation code
  uint16_t GriEvt_Hold;  // +4888
  uint8_t GriEvtHold_Cnt;  // +4890
  uint16_t GriEvt_In;  // +4892
  uint16_t GriMng_StaBits;  // +4894
  int32_t StaBits_PrevWord;  // +4896
  int32_t GriMng_OpSt;  // +4900
  uint16_t StaBits_Mask;  // +4904
  int32_t StaBits_InitPlsEna;  // +4908
  uint8_t StaBits_InitPlsPrev;  // +4912
  uint16_t WHz_LimAct;  // +4914
  int32_t GriMng_WLimCode;  // +4916
  uint16_t WLimCode_Cnt;  // +4920
  uint16_t PwrZeroSup_Out;  // +4922
  uint32_t PwrZeroSup_Tmr;  // +4924
  uint32_t PwrZeroSup_DlTm;  // +4928
  // Task-1 outputs and end-of-step updates
  float GriMng_PQHold[2];  // +4932
  float GriMng_PQLimNom[2];  // +4940
  float DcCtlMax_AmpFil[2];  // +4948
  float DcCtl_VolMaxByPwr;  // +4956
  float DcsHp_FilCoefScale;  // +4960
  float GriMng_WMeasFil;  // +4964
  float GriMng_VArMeasFil;  // +4968
  float GriMng_VAMeas;  // +4972
  float GriMng_PFMeas;  // +4976
  float GriMng_VAMeasNom;  // +4980
  float GriMng_WMeasNom;  // +4984
  float GriMng_VArMeasNom;  // +4988
  uint8_t AcCtl_AmpMaxByVAT1;  // +4992
  uint8_t HzDevCor_EnaT1;  // +4993
  uint8_t Pld_EnaT1;  // +4994
  int16_t DcCtlMax_MagSel;  // +4996
  uint16_t PwmBrgMask_Fix;  // +4998
  float AcCtl_AmpQSptIn;  // +5000
  uint8_t OvAmp_AcCtlAct;  // +5004
  uint8_t GriForm_FrtAct;  // +5005
  float AcCtl_AmpNsDQSptGm;  // +5008
  float AcCtl_AmpPsDQSptGm;  // +5012
  uint16_t CtlSetSel;  // +5016
  uint16_t Dcs_HpEna;  // +5018
  uint8_t DcCtl_DclVolLimEna;  // +5020
  uint8_t Dcs_LoCapZero;  // +5021
  uint16_t Dcs_AmpEnaC;  // +5022
  uint8_t DcCtl_DclVolCtlEna;  // +5024
  uint16_t PwmBrgMask;  // +5026
  // Error chart
  uint16_t FltCode;  // +5028
  uint16_t FltAckCntPrev;  // +5030
  uint32_t ErrSelHoldCnt;  // +5032
  uint32_t FastFltWord;  // +5036
  uint16_t HwFltCode;  // +5040
  int16_t GriRotDir;  // +5042
  // Error chart period work
  uint32_t WarnWord;  // +5044
  uint16_t FltAckOut;  // +5048
  uint16_t RotDirCfgOut;  // +5050
  uint8_t AuxFlgOut;  // +5052
  uint16_t FailDecTickCnt;  // +5054
  uint16_t RunHourCnt;  // +5056
  uint16_t RstHoldCnt;  // +5058
  uint32_t DcPreChaWaitS;  // +5060
  uint32_t DcPreChaWaitTmPrev;  // +5064
  uint32_t DcPreChaFailDecCnt;  // +5068
  // External input supervision chart
  uint32_t ExtInSupv_SttWord;  // +5072
  int16_t ExtInSupv_Budget;  // +5076
  uint16_t ExtInSupv_BudgetTmr;  // +5078
  uint16_t ExtInSupv_BudgetOut;  // +5080
  int16_t ExtInSupv_ValPrev;  // +5082
  uint16_t ExtInSupv_FrzCnt;  // +5084
  uint16_t ExtInSupv_Frz;  // +5086
  int16_t ExtInSupv_ValTrk;  // +5088
  uint16_t ExtInSupv_HoldOut;  // +5090
  double ExtInSupv_ModeOut;  // +5096
  uint32_t ExtInSupv_Req;  // +5104
  uint32_t ExtInSupv_ReqCode;  // +5108
  // Main switch sequence chart
  uint16_t MainSw_FbA;  // +5112
  uint16_t MainSw_FbB;  // +5114
  uint16_t MainSw_Tmr;  // +5116
  uint16_t MainSw_CmdA;  // +5118
  uint16_t MainSw_CmdB;  // +5120
  uint16_t MainSw_FltLatch;  // +5122
  uint32_t MainSw_SttWord;  // +5124
  // Stack start sequence chart
  uint8_t StkBatFlg[3];  // +5128
  uint16_t StkErrBits;  // +5132
  uint32_t StkSeq_Tmr;  // +5136
  uint16_t StkSeq_Req[3];  // +5140
  uint16_t StkSeq_Rls[3];  // +5146
  uint16_t StkSeq_Code[3];  // +5152
  uint16_t StkSeq_StgCnt;  // +5158
  // Stack and measurement plausibility supervision
  float StkSupv_VolDifLim;  // +5160
  float StkSupv_PuDifLim;  // +5164
  float StkSupv_SumLim;  // +5168
  float StkSupv_Lim10;  // +5172
  float StkSupv_PwrDifLim;  // +5176
  uint32_t StkSupv_VolDifCnt;  // +5180
  uint32_t StkSupv_PuDifCnt;  // +5184
  uint32_t StkSupv_SumCnt;  // +5188
  uint32_t StkSupv_Cnt10;  // +5192
  uint32_t StkSupv_PwrDifCnt;  // +5196
  uint32_t StkSupv_RotCnt;  // +5200
  float PhsVolPuA[3];  // +5204
  float PhsVolPuB[3];  // +5216
  float PhsSetA[3];  // +5228
  float PhsSetB[3];  // +5240
  int16_t GriRotDir2;  // +5252
  uint32_t StkSupvBits;  // +5256
  uint32_t StkSupv_Cnt;  // +5260
  uint16_t StkSupv_ShareCnt;  // +5264
  // Grid-forming overcurrent chart, states Ready and Warm
  uint8_t GriFormOvAmp_VirtImpEna;  // +5266
  uint8_t GriFormOvAmp_AcCtlEna;  // +5267
  uint8_t GriForm_VirtImpActPrev;  // +5268
  uint16_t GriFormOvAmp_SttCode;  // +5270
  float GriFormOvAmp_Tmp;  // +5272
  uint32_t GriFormOvAmp_Tmr;  // +5276
  uint16_t GriFormOvAmp_Sec2Ovl;  // +5280
  uint16_t GriFormOvAmp_Sec3Ovl;  // +5282
  uint16_t GriFormOvAmp_SecPsOvl;  // +5284
  uint16_t GriFormOvAmp_Sec4Ovl;  // +5286
  uint32_t GriFormOvAmp_BaseCnt;  // +5288
  int32_t GriFormOvAmp_Lvl;  // +5292
  float GriFormOvAmp_AmpMax;  // +5296
  float GriFormOvAmp_AmpPsDMax;  // +5300
  float GriFormOvAmp_AmpPsQMax;  // +5304
  float GriFormOvAmp_AmpMaxInit;  // +5308
  uint16_t GriFormOvAmp_StkLimSel;  // +5312
  uint16_t GriFormOvAmp_TrkEna;  // +5314
  uint8_t GriFormOvAmp_SecIdle;  // +5316
  uint16_t GriFormOvAmp_AcCtlSec;  // +5318
  // Ride-through deadband chart
  float FrtVolPsPu;  // +5320
  float FrtVolNsDPu;  // +5324
  float FrtVolNsQPu;  // +5328
  int32_t FrtHystAct;  // +5332
  int32_t FrtModInUse;  // +5336
  uint32_t FrtDb_Tmr;  // +5340
  int32_t FrtDb_Req;  // +5344
  // Active-power setpoint ramp
  float WGraRmp_Out;  // +5348
  uint16_t WGraRmp_Act;  // +5352
  // Over- and under-frequency active-power droop
  uint8_t WCtlHzLoHi_Rls;  // +5354
  float WCtlHzLoHi_WMax;  // +5356
  float WCtlHzLoHi_WMin;  // +5360
  uint8_t WCtlHzLoHi_RmpDone;  // +5364
  float WCtlHzLoHi_WRef;  // +5368
  float WCtlHzLoHi_WBrk2;  // +5372
  float WCtlHzLoHi_WBrk3;  // +5376
  float WCtlHzLoHi_HzExt;  // +5380
  float WCtlHzLoHi_WSnpt;  // +5384
  uint32_t WCtlHzLoHi_OvCnt;  // +5388
  uint32_t WCtlHzLoHi_UnCnt;  // +5392
  uint32_t WCtlHzLoHi_StopCnt;  // +5396
  int32_t WCtlHzLoHi_Stt;  // +5400
  // Reconnection ramp of the power limit
  uint16_t WGraRecon_Done;  // +5404
  uint16_t WGraRecon_Trig;  // +5406
  uint16_t WGraRecon_Rls;  // +5408
  // Zero-setpoint check
  uint16_t SptZero_Flg;  // +5410
  uint32_t SptZero_Tmr;  // +5412
};
static_assert(sizeof(QtxGriMngWork) == 5416);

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
