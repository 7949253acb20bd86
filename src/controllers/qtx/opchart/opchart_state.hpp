// State records of the QTX operating chart.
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

// The chart's output record; the grid-management task's status record
// StaRec, its working copy StaRecWk and its output record GriMngOut have
// the same type. The operating-state record first, then the fields the
// faster tasks read (the chart's own names where it writes them:
// CnvMod is GriMng_OpMod, StartChkOk OpOut_Sw1Req, FltRstReqB OpOut_ErrAck,
// SwCmd2 OpOut_Sw3Cmd, RstPermit OpOut_Sw2Req, DcVolSpt DcVolSpt_In,
// OpHzSpt/OpVolSpt OpOut_HzSpt/VolSpt, OpRampScale/StkActRat
// OpOut_AmpRto1/2, StaRec_StbyRes GriMng_SptLimChartEna, SpcRunFlg
// OpOut_HzTestEna and GriMng_TestEna), then the chart's other outputs.
struct QtxOpOut {
  int32_t OpSttNxt;  // +0
  int32_t OpStt;  // +4
  int32_t OpSttHist1;  // +8
  int32_t OpSttHist2;  // +12
  int32_t OpSttHist3;  // +16
  int32_t OpSttHist4;  // +20
  int32_t OpSttHist5;  // +24
  int32_t OpSttCode;  // +28
  uint32_t CnvMod;  // +32
  uint16_t StartChkOk;  // +36
  uint16_t FltRstReqB;  // +38
  uint16_t OpOut_Sw1Hold;  // +40
  uint16_t OpOut_Sw1Close;  // +42
  uint32_t OpOut_SwStaWord;  // +44
  uint8_t OpOut_BrgBytes[4];  // +48
  uint32_t OpOut_BrgRunSt[3];  // +52
  uint16_t SwCmd2;  // +64
  uint16_t OpOut_Sw3FbSt;  // +66
  uint16_t RstPermit;  // +68
  uint16_t OpOut_Sw2PreCmd;  // +70
  uint16_t OpOut_Sw2FbSt;  // +72
  float DcVolSpt;  // +76
  float GriMng_WSpt;  // +80
  float GriMng_VArSpt;  // +84
  uint16_t GriMng_FeedMod;  // +88
  float OpHzSpt;  // +92
  float OpVolSpt;  // +96
  uint16_t OpOut_RunEna;  // +100
  int32_t DcVolSpt_Mod;  // +104
  int32_t OpOut_PldMod;  // +108
  int32_t OpOut_HzDevCorMod;  // +112
  float OpRampScale;  // +116
  float StkActRat;  // +120
  uint32_t StaRec_StbyVal;  // +124
  uint16_t StaRec_StbyVal2;  // +128
  uint16_t OpOut_DcDcTyp;  // +130
  uint32_t StaRec_StbyRes;  // +132
  uint16_t OpOut_StbyLvl;  // +136
  uint16_t OpOut_StbyWord;  // +138
  uint16_t GriMng_DcCtlMod;  // +140
  uint16_t OpOut_WSptBlk;  // +142
  uint16_t OpOut_StbyOvr;  // +144
  uint32_t OpOut_Sw2PreEna;  // +148
  uint8_t OpOut_Aux1Cmd;  // +152
  uint8_t OpOut_Aux1FbSt;  // +153
  uint8_t SpcRunFlg;  // +154 the ride-through test runs its stacks
  uint16_t OpOut_Sw2Man;  // +156
  uint8_t OpOut_Aux2Cmd;  // +158
  uint8_t OpOut_Aux3Cmd;  // +159
  uint8_t OpOut_Aux2FbSt;  // +160
  uint8_t OpOut_Aux3FbSt;  // +161
  int32_t OpOut_BrgMod;  // +164
  uint16_t OpOut_HiDynReq;  // +168
  uint16_t OpOut_DQFrzTrg;  // +170
  float OpOut_AmpNsDQSpt[2];  // +172
  float OpOut_AmpPsDQSpt[2];  // +180
  int32_t OpOut_RefSrcSel;  // +188
  float OpOut_ImpScal;  // +192
  int32_t OpOut_CtlSetSel;  // +196
  uint16_t OpOut_HpEna;  // +200
  float OpOut_LoCapAmp;  // +204
  uint16_t OpOut_LoCapFlg;  // +208
  uint16_t OpOut_AmpCeilEna;  // +210
  uint16_t OpOut_Lim2Ena;  // +212
  uint32_t GriMng_StaWordA;  // +216
  uint32_t GriMng_StaWordB;  // +220
  uint32_t GriMng_StaWordC;  // +224
  uint32_t GriMng_StaWordD;  // +228
  uint32_t GriMng_StaWordE;  // +232
  uint32_t GriMng_StaWordF;  // +236
  uint32_t GriMng_StaWordG;  // +240
  uint32_t GriMng_StaWordH;  // +244
  uint32_t StaRec_Tsk2OutA;  // +248
  uint32_t StaRec_Tsk2OutB;  // +252
  uint32_t StaRec_Tsk2OutC;  // +256
  uint32_t StaRec_Tsk2OutD;  // +260
  uint32_t StaRec_Tsk2OutE;  // +264
  uint32_t StaRec_Tsk2OutF;  // +268
  uint32_t StaRec_Tsk2OutG;  // +272
  uint8_t OpOut_EndFlg;  // +276
  int32_t SyncSrcMod;  // +280
  int32_t DcVol_SrcSel;  // +284
  uint16_t FrtHiGra_Act;  // +288
  uint16_t GriForm_CorrEna;  // +290
  int16_t GriForm_PhsSeq;  // +292
  uint16_t StkActMsk;  // +294
  float StkActCnt;  // +296
  uint16_t StkCnt;  // +300
  uint16_t StkCntAct;  // +302
  uint16_t StkLead;  // +304
  uint16_t RetryMod;  // +306
  uint32_t RetryCnt;  // +308
  uint16_t RetryEna;  // +312
  int32_t FrtModAct;  // +316
  uint32_t FrtModHoldCnt;  // +320
  uint32_t OpModSel;  // +324
  uint16_t OpModAux;  // +328
  uint32_t Mod6Out1;  // +332
  uint32_t Mod6Out2;  // +336
  float Mod6Out3;  // +340
  uint32_t Mod6Out4;  // +344
  uint16_t GriFeedFlg;  // +348
  uint16_t CtlTypSel;  // +350
  uint16_t BatDirSel;  // +352
  uint16_t AmpGraAct;  // +354
  uint16_t SptModStd;  // +356
  float RevAmpMaxAct;  // +360
  uint16_t BatModFlg;  // +364
  uint32_t FeedSubMod;  // +368
  int32_t OpCtlTyp;  // +372
  uint16_t PrtLatchRls;  // +376
  uint16_t GriFormMod;  // +378
  uint16_t GriFormStart;  // +380
  uint16_t GriFormRsm;  // +382
  uint32_t VArOpModAct;  // +384
  uint32_t InvVArModAct;  // +388
  uint32_t Pld_ModAct;  // +392
  uint32_t Aid_ModAct;  // +396
  uint16_t StartMod;  // +400
  uint16_t OpStartFlg;  // +402
  uint16_t DcChaEna;  // +404
  uint16_t OpPermit;  // +406
  uint32_t ErrOutA;  // +408
  uint32_t ErrOutB;  // +412
  uint32_t ErrOutC;  // +416
  uint32_t ErrOutD;  // +420
  uint32_t ErrOutE;  // +424
  uint32_t ErrOutF;  // +428
  uint16_t BatErrOut;  // +432
};
static_assert(sizeof(QtxOpOut) == 436);

// The operating chart's model statics.
struct QtxOpChartStatics {
  uint16_t MeasInFlgA;   // +0 fed-back RstPermit
  uint16_t MeasInFlgB;   // +2
  uint16_t MeasInFlgC;   // +4
  uint16_t MeasInFlgD;   // +6 fed-back SwCmd2
  uint16_t MeasInFlgE;   // +8
  uint16_t Pad10;
  float StkAcRms[3];     // +12
  float StkAcVol[3];     // +24
  float AcPkMax;         // +36
  float DcPreChaEgy;     // +40
};
static_assert(sizeof(QtxOpChartStatics) == 44);

// The operating chart's state in the work area; it starts at the area
// that the model initialise clears.
struct QtxOpChartWork {
  QtxOpOut OpOut;  // the chart's output record
  // Error chart
  uint16_t ReconGraMod;  // +436
  uint16_t LoPwrReq;  // +438
  uint32_t PllStt;  // +440
  uint32_t PllStt2;  // +444
  float StkMeasVal[3];  // +448
  uint32_t ErrOutCKeep;  // +460
  uint32_t ErrOutDKeep;  // +464
  // Error chart period work
  uint32_t ErrSelWord;  // +468
  uint16_t RstWaitOut;  // +472
  uint32_t DcModSel;  // +476
  uint32_t DcPreChaWaitCnt;  // +480
  uint16_t DcPreChaFailCnt;  // +484
  // Operating chart frame
  int32_t OpChartEvt;  // +488
  uint32_t OpChartStt;  // +492
  uint32_t OpSttTm;  // +496
  uint32_t OpSubTm;  // +500
  float WActNom;  // +504
  float RampDnEndNom;  // +508
  uint8_t RstPulse;  // +512
  // Operating-state record and stack figures
  uint32_t RecoDly;  // +516
  // GriFeed mode entry
  uint16_t FeedModLatch;  // +520
  // Error output refresh
  uint8_t ErrOutTgl;  // +522 inverted by task 1 once per request
  uint32_t ErrOutTglCnt;  // +524
  // Connect state
  uint16_t DcStartChkTmo;  // +528
  // Operating-state entries
  uint16_t GriErrReconFlg;  // +530
  uint16_t StkStartMod;  // +532
  uint16_t WGraReconAct;  // +534
  uint16_t FeedActFlg;  // +536
  uint32_t FeedEntrySel;  // +540
  uint16_t StkSelTmOutFlg;  // +544
  // FeedAlt sub-chart entry
  float AltPwrThrA;  // +548
  float AltPwrThrB;  // +552
  uint16_t FeedAltBatFlg;  // +556
  uint8_t FeedAltLimFlg;  // +558
  // Connected block and stack selection
  uint16_t DcDschReq;  // +560
  uint16_t ConnAcOnlyFlg;  // +562
  uint16_t DschResOvl;  // +564
  // DC start path (DcStartPrep, DcStartRun, DcStartSync)
  float SyncRefA;  // +568
  float SyncRefB;  // +572
  float SyncActA;  // +576
  float SyncActB;  // +580
  uint16_t DcStartStkTmo;  // +584
  // StkOff block and its test sub-chart
  uint16_t StkOffCmdRec;  // +586
  float AmpChkA;  // +588
  float AmpChkB;  // +592
  uint16_t StkOffTstAct;  // +596
  uint16_t StkOffTstFlg;  // +598
  uint16_t StkOffTglCnt;  // +600
  uint16_t DcStartChkRes;  // +602
  // StkOff check sub-chart
  float ChkHz;  // +604
  float ChkValAct;  // +608
  float ChkValRef;  // +612
  float ChkHzSpt;  // +616
  uint16_t StkOffChkCnt;  // +620
  uint16_t StkOffChkTmo;  // +622
  // Stop, Shutdown and StkOff entries
  uint16_t RetryReq;  // +624
  uint32_t StopCause;  // +628
  uint16_t RstWaitFlg;  // +632
  uint16_t StkOffDcLoFlg;  // +634
  uint8_t DcDschCmd1;  // +636
  uint8_t DcDschCmd2;  // +637
  uint16_t FltRstReqA;  // +638
  uint16_t FltRstReqD;  // +640
  // Init state
  uint16_t StkOffWord;  // +642
  // GriFeed state
  uint16_t StkOffCnt;  // +644
  // GriFeed mode sub-chart
  float DcVolRefIn;  // +648
  // FeedHold state
  uint16_t HoldCode;  // +652
  // Fault state
  uint8_t FltAckPrev;  // +654
  uint8_t FltRstReqC;  // +655
  uint16_t FltRstFlg;  // +656
  // Stop state and special-mode entry
  uint8_t SpcModStartFlg;  // +658
  // Standby error-output latching
  uint16_t DcVolWaitTmo;  // +660
  // Standby sub-chart
  uint16_t OpModChgFlg;  // +662
  uint32_t ErrWord;  // +664
  uint16_t DcRstFlg;  // +668
  float DcVolRiseStep;  // +672
  float DcVolRstLim;  // +676
  // Shutdown sub-chart
  float StkDcVol;  // +680
  uint16_t DschTmoFlg;  // +684
  uint16_t DschWaitTmoFlg;  // +686
  uint16_t DschSweepUp;  // +688
  // Command-9 special mode
  uint16_t SpcFbWaitFlg;  // +690
  uint16_t SpcDcSelFlg;  // +692
  uint16_t SpcAcSelFlg;  // +694
  uint16_t AcLowTmo;  // +696
  int16_t HzRmpCntA;  // +698
  // Command-10 special mode
  int16_t HzRmpCntB;  // +700
  // SpecialMod block
  uint16_t Spc19Stt;  // +702
  // V-loop and FRT-test mode charts (their run flag is an output)
  uint8_t Pad704;  // +704
  // Test mode chart
  uint16_t TstModFlg;  // +706
  int32_t OpTstCmd;  // +708
  uint16_t TstDone;  // +712
  uint32_t TstPlsOut;  // +716
  uint16_t SwCmd3;  // +720
  uint16_t TstDcSeqNum;  // +722
  // RLC mode chart
  uint16_t StkChaTmo;  // +724
  uint16_t DcVolSptSetFlg;  // +726
  uint16_t StkSeqTmo;  // +728
};
static_assert(sizeof(QtxOpChartWork) == 732);

}  // namespace korva

namespace korva {

// What the operating chart keeps beside QtxOpChartWork: the error chart's
// fault words as the chart reads them, the per-stack DC voltages, the
// sub-chart states that do not sit in OpChartStt, and the test and
// time-out fields that the Init entry resets.
struct QtxOpChartExt {
  uint32_t FltWord;  // +0 fault word of the error chart (copied from its record each period)
  uint32_t FltWord2;  // +4 second fault word
  float StkDcVol[3];  // +8 per-stack DC voltages
  uint8_t DcStartPrepStt;  // +20
  uint8_t DcStartRunStt;  // +21
  uint8_t TstOutA;  // +22
  uint8_t TstOutB;  // +23
  uint8_t TstChaFlg;  // +24
  uint8_t StkOffTstChkFlg;  // +25
  uint16_t StkOffTstTmoA;  // +26
  uint16_t StkOffTstTmoB;  // +28
  uint16_t TstPlsUnit;  // +30
  uint16_t TstPlsLong;  // +32
};
static_assert(sizeof(QtxOpChartExt) == 36);

// The sub-chart states of the start and feeding states that do not sit in
// OpChartStt (0 = no active state in each).
struct QtxOpChartSub {
  uint8_t FeedModStt;  // +0 GriFeed's mode sub-chart
  uint8_t Dir17Stt;  // +1 direction sub-chart of the command-17 mode
  uint8_t Dir19Stt;  // +2 direction sub-chart of the command-19 mode
  uint8_t HoldSub;  // +3 FeedHold's sub-chart
  uint8_t StartChkStt;  // +4
  uint8_t CnctStt;  // +5 Connect's sub-chart
  uint8_t CnctPreChaStt;  // +6 inside Connect's pre-charge state
  uint8_t ConnStt;  // +7 Connected's sub-chart
  uint8_t FeedAltVar;  // +8 FeedAlt's variant
  uint8_t AltStdStt;  // +9
  uint8_t AltLimStt;  // +10
  uint8_t AltBatStt;  // +11
  uint8_t StkOffStt;  // +12
  uint8_t StkOffTstStt;  // +13
  uint8_t StkOffChkStt;  // +14
  uint8_t StkOffRstStt;  // +15
  // The special modes' sub-charts (0 = no active state).
  uint8_t CtlStt;  // +16 command-11 mode
  uint8_t CwgStt;  // +17 command-9 mode
  uint8_t CwgMppStt;  // +18 command-10 mode
  uint8_t MppStopStt;  // +19 inside the command-10 mode's stop
  uint8_t DcSrcStt;  // +20 DC-source mode
  uint8_t DcSrcStartStt;  // +21 inside its start-up
  uint8_t DcSrcPreChaStt;  // +22 inside its pre-charge
  uint8_t Spc18Stt;  // +23 command-12 mode
  uint8_t Rsv24[8];  // +24
};
static_assert(sizeof(QtxOpChartSub) == 32);
static_assert(offsetof(QtxOpChartSub, Spc18Stt) == 23);

// The special modes' extension of the instance block, in two halves: the
// DC-source, command-9 to command-12 modes (A) and the V-loop, ride-through
// test, test and RLC modes (B). Fields are taken from the front of each
// half's reserve; each half keeps its size.
struct QtxOpModeA {
  uint8_t Reserve[128];
};
struct QtxOpModeB {
  // V-loop and ride-through test modes (0 = no state; 1-6 as kVlp...)
  uint8_t FrtTstStt;  // +0
  uint8_t VLoopStt;  // +1
  int16_t FrtTstHzRmpCnt;  // +2 slow-ramp period counters, kept between runs
  int16_t VLoopHzRmpCnt;  // +4
  // Test mode chart: the chart's state and each test's inner state
  uint8_t TstStt;  // +6
  uint8_t TstSwChkStt;  // +7 toggle tests: kTgl...
  uint8_t TstRstPermitStt;  // +8
  uint8_t TstSwCmd2Stt;  // +9
  uint8_t TstDcChaStt;  // +10
  uint8_t TstDcDsch1Stt;  // +11
  uint8_t TstDcDsch2Stt;  // +12
  uint8_t TstSwCmd3Stt;  // +13
  uint8_t TstStkStartStt;  // +14
  uint8_t TstRecoStt;  // +15
  uint8_t TstRstOutStt;  // +16
  uint8_t TstPlsStt;  // +17 3, 2, 1: the letter sent; 4 the word gap
  uint8_t TstPlsLtr[3];  // +18 element state of each letter (odd: on, even: off)
  uint8_t TstDcSeqStt;  // +21
  // RLC mode chart
  uint8_t RlcStt;  // +22
  uint8_t RlcChkStt;  // +23
  uint8_t Reserve[104];  // +24
};
static_assert(offsetof(QtxOpModeB, TstStt) == 6 && offsetof(QtxOpModeB, TstPlsLtr) == 18);
static_assert(offsetof(QtxOpModeB, RlcChkStt) == 23 && sizeof(QtxOpModeB) == 128);
struct QtxOpModeExt {
  QtxOpModeA A;  // +0
  QtxOpModeB B;  // +128
};
static_assert(sizeof(QtxOpModeExt) == 256);

}  // namespace korva
