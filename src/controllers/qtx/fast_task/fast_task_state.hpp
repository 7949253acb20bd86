// State records of the QTX fast control task.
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

// The records below keep their 8-byte reals at the offsets of the saved
// layout but ask only 4-byte alignment, as the block they live in has: the
// fast task works on them in place. The gaps that 8-byte alignment would
// leave are explicit (PadNN).
#pragma pack(push, 4)
// The outputs of a loop's supervision chart (the core reads them one step
// late).
struct QtxPllChartOut {
  uint16_t Pll_RunEna;  // +0
  uint16_t Pll_HzFilEna;  // +2
  int16_t Pll_PhsSeq;  // +4
  float Pll_HzMax;  // +8
  float Pll_HzMin;  // +12
  float PllSt;  // +16
  float PllStId;  // +20
};
static_assert(sizeof(QtxPllChartOut) == 24);

// One phase-locked loop: the core's states, the chart's state and outputs.
struct QtxPllState {
  float Pll_AngSC[2];  // +0
  float Pll_VolNsFil[2];  // +8
  float Pll_VolPsFil[2];  // +16
  float Pll_HzInt;  // +24
  float Pll_AngInt;  // +28
  double Pll_HzFilSt;  // +32
  float Pll_ErrAbsRing[60];  // +40
  int16_t Pll_ErrAbsIdx;  // +280
  float Pll_ErrAbsSum;  // +284
  uint8_t Pll_AngFirst;  // +288
  uint8_t Pll_HzIntFirst;  // +289
  uint8_t Pll_AngIntFirst;  // +290
  uint8_t Pll_HzFilFirst;  // +291
  uint8_t Pll_RingFirst;  // +292   set once the ring was cleared on the core's first step
  uint8_t Pll_CoreRan;  // +293
  uint8_t Pll_HzFilRan;  // +294
  QtxPllChartOut In;  // +296    the chart's outputs of the previous step, as the core reads them
  uint32_t Pll_ChartWord;  // +320
  uint32_t Pll_Tmr;  // +324
  uint32_t Pll_SrchTmr;  // +328
  int16_t Pll_BadCnt;  // +332
  int16_t Pll_LoVolCnt;  // +334
  uint16_t Pll_FrzCnt;  // +336
  uint16_t Pll_WtCnt;  // +338
  QtxPllChartOut Out;  // +340   the chart's outputs
  uint8_t Pad364[4];  // +364
};
static_assert(sizeof(QtxPllState) == 368);

// What a loop core leaves for its record (unsigned; the record applies the
// phase-sequence sign). Kept between steps: a step without the core
// assembles the record from the values the core left.
struct QtxPllCoreOut {
  float VolPsDQRaw[2];   // decoupled positive-sequence d, q
  float VolMagRaw;
  float VolMag;
  float VolPsDQ[2];      // low-passed positive sequence (as read this step)
  float VolNsDQ[2];      // low-passed negative sequence
  float Hz;              // clamped integrator
  float HzFil;
  float AngPsRad;        // output angle with the offset
  float AngOfs;
  float AngPs[2];        // sine, cosine of the demodulation angle
  float Ang2Ps[2];
  float VolQErr;
  float VolQErrExc;
  float VolQErrAbsSum;
  float VolAB[2];
};
static_assert(sizeof(QtxPllCoreOut) == 84);

// Task 3's coefficients and thresholds of one loop.
struct QtxPllCoef {
  float Pll_Kp;  // +0
  float Pll_KiTs;  // +4
  float Pll_Kaw;  // +8
  float Pll_ErrLim;  // +12
  float Pll_SeqFilCoef;  // +16
  uint8_t Pad20[4];  // +20
  double Pll_HzFilCoef;  // +24
  float Pll_SeqFilInit;  // +32
  float Pll_HzInit;  // +36
  float Pll_AngInit;  // +40
  float Pll_On2SrchSum;  // +44
  float Pll_On2SrchVol;  // +48
  uint16_t Pll_BadCntMax;  // +52
  uint16_t Pll_FrzCntMax;  // +54
  float Pll_On2OffSum;  // +56
  float Pll_Off2OnVol;  // +60
  float Pll_On2WtVol;  // +64
  float Pll_Wt2OnVol;  // +68
  float Pll_FrzSum;  // +72
  uint8_t Pad76[4];  // +76
};
static_assert(sizeof(QtxPllCoef) == 80);

// The record in which every synchronisation source publishes its results
// (27 fields of 4 bytes; field 13 holds an int16 in its low half).
struct QtxPllOut {
  float VolPsDQRaw[2];   // 0, 1   decoupled positive-sequence d, s*q
  float VolMagRaw;       // 2
  float VolMag;          // 3
  float VolMagNom;       // 4
  float VolPsDQ[2];      // 5, 6
  float VolNsDQ[2];      // 7, 8
  float Hz;              // 9
  float HzFil;           // 10
  float AngPsRad;        // 11
  float AngOfs;          // 12
  int16_t PhsSeq;        // 13
  uint8_t PhsSeqPad[2];
  float AngPs[2];        // 14, 15 sine, cosine
  float Ang2Ps[2];       // 16, 17
  float VolQErr;         // 18
  float VolQErrExc;      // 19
  float VolQErrAbsSum;   // 20
  float PllSt;           // 21
  float PllStId;         // 22
  float PwmPrd;          // 23
  float HzWin;           // 24
  float VolAB[2];        // 25, 26
};
static_assert(sizeof(QtxPllOut) == 108);
static_assert(offsetof(QtxPllOut, PhsSeq) == 52);
static_assert(offsetof(QtxPllOut, VolAB) == 100);

// The fast snapshot: 153 words, both published loop records first, then the
// values the later sections publish, in the order they publish them.
struct QtxFastSnapshot {
  QtxPllOut PllGriMonPub;   // words 0..26
  QtxPllOut PllInvOut;      // words 27..53
  uint32_t Published[99];   // words 54..152
};
static_assert(sizeof(QtxFastSnapshot) == 612);

// The shared snapshot buffer: the words and the reader's busy flag.
struct QtxFastSnapshotBuf {
  QtxFastSnapshot Words;
  uint8_t Busy;
  uint8_t Pad[3];
};
static_assert(sizeof(QtxFastSnapshotBuf) == 616);

// The monitor record (model statics; the frame reports field 11).
struct QtxFastMonRec {
  float F1_PllGriMonHz;         // 1
  float F2_PllGriMonErrSum;     // 2
  float F3_PllInvHz;            // 3
  float F4_PllInvVolPsDQ[2];    // 4, 5
  float F6_AmpGriPsDQ[2];       // 6, 7
  uint32_t F8_GriMngSta[3];     // 8, 9, 10
  uint16_t F11_GriMngStaWordB;  // 11
  uint16_t F12[43];             // 12 .. 54 in their listed order
};
static_assert(sizeof(QtxFastMonRec) == 128);
static_assert(offsetof(QtxFastMonRec, F11_GriMngStaWordB) == 40);

// What the fast task reads from the slower tasks (plain fields they write).
struct QtxFastHandOver {
  QtxPllCoef GriMonCoef;  // task 3's coefficients of the grid-monitoring loop
  QtxPllCoef InvCoef;     // and of the inverter loop
  // Carrier synchronisation to the grid
  double Nsp_PrdFilCoef;  // +160
  // Inverter current processing and active damping
  uint16_t InvCtl_RunFlg;  // +168
  uint16_t ImpAdpt_Act;  // +170
  uint8_t ActDmp_FilSel;  // +172
  uint16_t CapCmp_Ena;  // +174
  // Vector-length reference
  float DcCtl_DclVolCtlKp;  // +176
  float DcCtl_DclVolCtlKi;  // +180
  float DcCtl_DclVolCtlKaw;  // +184
  float DcCtl_DclVolRefFilCoef;  // +188
  // Ride-through test sequence
  uint8_t FrtTest_Ena;  // +192
  float FrtTest_TrgAngRad;  // +196
  uint8_t Rsv200[16];  // +200 (the durations and the filter are task 3's)
  // DQ voltage controller with output limit
  int32_t GriMng_OpMod;  // +216
  uint8_t Rsv220[8];  // +220 (the gains are task 3's QtxTask3Gains)
  // Alpha-beta control enable and DQ freeze
  uint8_t Frt_ActOut;  // +228
  uint16_t AcCtl_DQFrzTrgWord;  // +230
  uint8_t Rsv232[4];  // +232 (QtxTask3Gains)
  // DC-link voltage notch and d current setpoint
  uint8_t Rsv236[16];  // +236 (the notch is task 3's filter round the rated frequency, QtxT3DcCoef)
  float AcCtl_AmpDSptIn;  // +252
  float AcCtl_AmpDSptFilCoef;  // +256
  uint8_t AcCtl_HiDynAct;  // +260
  uint8_t AcCtl_AmpDSptFilEna;  // +261
  // DC-side current limits, grid priority and grid charging
  int32_t GriMng_DcMod;  // +264
  uint8_t Dcs_LimEnaA;  // +268
  uint16_t Dcs_SrcSel;  // +270
  uint8_t Dcs_GriPriAct;  // +272
  uint8_t Dcs_GriChaAct;  // +273
  uint8_t Dcs_BrgNoMod2;  // +274
  uint16_t Dcs_ChaBits;  // +276
  uint8_t Rsv280[8];  // +280 (the DC currents are task 2's QtxT2ToT0)
  // DC-link voltage control of the DC side
  int32_t GriMng_DcSta;  // +288
  uint16_t Dcs_BrgMod;  // +292
  int32_t Dcs_FrtIn;  // +296
  uint8_t Dcs_HiDynEna;  // +300
  uint16_t Dcs_LimEnaB;  // +302
  double Dcs_HiDynWinSteps;  // +304
  uint32_t DcsAmp_CeilStep;  // +312
  uint32_t DcsAmp_CeilCntLim;  // +316
  float DcsVol_RefFilCoef;  // +320
  float DcsVol_Kp;  // +324
  float DcsVol_Ki;  // +328
  float DcsVol_FfA;  // +332
  float DcsVol_FfGainA;  // +336
  // Current references, support currents and high-dynamic gains
  uint16_t AcCtl_AmpSptSel;  // +340
  uint16_t AcCtl_HiDynReq;  // +342
  // DQ current control and sequence voltage setpoints
  uint8_t Rsv344[36];  // +344 (the gains and the filter's constants are QtxTask3Gains)
  float GriForm_VolNsGain;  // +380
  // Ride-through block entry, active damping and vector length
  uint8_t GriForm_Frt_VirtImpActive;  // +384
  float GriForm_ActDmpKpFilCoef;  // +388
  float GriForm_ActDmpKpStart;  // +392
  float GriForm_ActDmpResGain;  // +396
  float GriForm_ActDmpResTs;  // +400
  float GriForm_ActDmpResStart;  // +404
  float GriForm_VolDQFilStart;  // +408
  // Space-vector modulation
  uint16_t PwmWaySel;  // +412
  // Measurement conversion, grid synchronisation and grid-point voltages:
  // task 3's scale factors and coefficients, task 1's mode words.
  float MeasSclBrg;  // +416  bridge currents and auxiliary words
  float MeasSclA;  // +420   grid-point line voltages
  float MeasSclA2;  // +424  inverter-point line voltages
  float MeasSclA3;  // +428  peak-limit line voltages
  float MeasSclC;  // +432   bridge DC voltages
  float ImpAdpt_DropCoefD;  // +436
  float ImpAdpt_DropCoefQ;  // +440
  float ImpAdpt_CoefGri[11];  // +444 n, X2, R2, B*R2, XT, B*R2*XT, B*X2, B*XT*X2, RT, B*RT*X2, B*RT*R2
  uint8_t Rsv488[4];  // +488 (the offset filter's coefficient is task 3's MeasFilCoefC)
  float Pll_GriMon_MeasFilCoef;  // +492 the grid-point resonant filters: coefficient,
  float Pll_GriMon_MeasFilTs;  // +496  step,
  float Pll_GriMon_MeasFilIni;  // +500 start value
  int32_t SyncSrcMod;  // +504
  float GriForm_HzRef;  // +508
  float PwmPlsNum;  // +512       carrier synchronisation: window length N0,
  float PwmPlsAng;  // +516       its angle step 2 pi/N0,
  float PwmPrdCnt;  // +520       the nominal period floor(1e8/N0/HzRtg),
  float PwmPll_Kp;  // +524       the loop's gains in ticks,
  float PwmPll_Ki;  // +528
  float PwmPll_GainInv;  // +532
  float Pll_Inv_VolDQFilCoefB;  // +536 its sequence filters
  float MeasFilCoef;  // +540   inverter-point line-voltage resonant filters: coefficient,
  float MeasFilTs;  // +544     step,
  float MeasFilIni;  // +548    start value
  float DclVolFilCoef;  // +552 DC-link voltage filter: coefficient,
  float DclVolFilIni;  // +556  start value
  uint16_t DcVol_SrcSel;  // +560 the bridge whose DC voltage the control uses (task 1)
  uint16_t GriForm_CorrEna;  // +562 grid-forming angle: correction ramps enable (task 1)
  int16_t GriForm_PhsSeq;  // +564  its phase-sequence sign (task 1)
  // What task 3 hands over besides the scale factors above (taken on the
  // call after its run)
  uint16_t DcDc_StaCodeOut;  // +566
  float Eff_RatioOut;  // +568
  float Avg_WAcPosOut;  // +572
  float Avg_WDcPosOut;  // +576
  float Avg_VArPosOut;  // +580
  float Avg_VArNegOut;  // +584
  float Avg_WAcNegOut;  // +588
  float Avg_WDcNegOut;  // +592
  float DcDc_VolOfsXfer;  // +596
  int32_t GriPrdHalfCnt;  // +600
  int32_t FrtHiGra_StpCnt;  // +604
  int32_t FrtPro_CycCnt;  // +608
  int32_t FrtPro_BlkPwmCnt;  // +612
  float FrtHiGra_VolGraPk;  // +616
  float FrtPro_VolGraPk;  // +620
  float MeasCntSclBrg;  // +624
  uint8_t Pad628[4];  // +628
};
static_assert(sizeof(QtxFastHandOver) == 632);
static_assert(offsetof(QtxFastHandOver, DcDc_StaCodeOut) == 566);
static_assert(offsetof(QtxFastHandOver, Eff_RatioOut) == 568);
static_assert(offsetof(QtxFastHandOver, MeasCntSclBrg) == 624);

// The fast task's state in the work area.
struct QtxFastWork {
  QtxFastHandOver In;  // what the fast task reads from the slower tasks
  QtxPllState GriMonPll;  // the grid-monitoring loop and its chart
  QtxPllState InvPll;     // the inverter loop and its chart
  QtxPllOut PllInv;            // the inverter loop's record
  // Measurement conversion
  float Brg1Amp[3];  // +1476
  float Brg2Amp[3];  // +1488
  float Brg3Amp[3];  // +1500
  float BrgDcVol[3];  // +1512
  float VolLLPk[3];  // +1524
  float VolLL[3];  // +1536
  float VolLLGri[3];  // +1548
  uint16_t MeasStaWord;  // +1560
  int16_t MeasSyncSel;  // +1562
  float MeasAux[4];  // +1564
  float VolGriSumAbs;  // +1580
  // Carrier synchronisation to the grid
  uint8_t Rsv1496[2];  // +1584
  uint16_t Nsp_WinDwell;  // +1586
  uint16_t Nsp_WinLen;  // +1588
  float Nsp_AngStep;  // +1592
  uint16_t Nsp_AngIdx;  // +1596
  uint8_t Rsv1510[2];  // +1598
  uint16_t Nsp_WinLenAct;  // +1600
  float Nsp_VolPs[2];  // +1604
  float Nsp_VolNs[2];  // +1612
  float Nsp_ErrAbsRing[60];  // +1620
  int16_t Nsp_ErrAbsIdx;  // +1860
  double Nsp_PrdFil;  // +1864
  uint32_t Nsp_Tmr;  // +1872
  float Nsp_Eng;  // +1876
  float Nsp_AngStart[2];  // +1880
  float Nsp_VolPsStart[2];  // +1888
  // Grid-point voltage estimates and publication
  uint8_t Rsv1808[4];  // +1896 (the ratio is a placed field)
  float AmpInvPrv[2];  // +1900
  float VolLLGri_Fund[3];  // +1908
  float VolLLGri_FundQ[3];  // +1920
  float VolLLGri_Res[3];  // +1932
  // Inverter synchronisation source
  uint8_t Rsv1856[2];  // +1944 (the two selectors are placed fields)
  int16_t GriForm_SyncPhsSeq;  // +1946
  uint32_t GriForm_SyncTmr;  // +1948
  uint32_t GriForm_SyncSrchTmr;  // +1952
  float GriForm_HzCorr;  // +1956
  float GriForm_Hz;  // +1960
  // Inverter current processing and active damping
  float ActDmp_VolPsFil[2];  // +1964
  float ActDmp_VolNsFil[2];  // +1972
  float AmpInv_AuxFil;  // +1980
  float AmpInv_PsFil[2];  // +1984
  float AmpInv_NsFil[2];  // +1992
  float BrgAmp_ResX[3][3];  // +2000
  float BrgAmp_ResY[3][3];  // +2036
  float ActDmp_VolNsDQ[2];  // +2072
  float AmpGri_PsDQ[2];  // +2080
  float AmpGri_NsDQ[2];  // +2088
  // Line-voltage resonant filters and DC-link voltage selection
  float VolLL_Fund[3];  // +2096
  float VolLL_FundQ[3];  // +2108
  float VolLL_Res[3];  // +2120
  float DcVol_Rip;  // +2132
  // Grid-forming section input stage
  float VecLenRiseLim;  // +2136
  float VecLenFallLim;  // +2140
  uint16_t VecLenRiseEna;  // +2144
  uint16_t VecLenFallEna;  // +2146
  // Grid-forming current limitation
  uint8_t GriForm_DLimAct;  // +2148
  uint8_t GriForm_QLimAct;  // +2149
  uint8_t GriForm_DLimAtVol;  // +2150
  float GriForm_VolPsFil;  // +2152
  float GriForm_AmpFil;  // +2156
  float GriForm_PLimFil;  // +2160
  float GriForm_QLimFil;  // +2164
  float GriForm_NsDLimInt;  // +2168
  float GriForm_NsQLimInt;  // +2172
  float GriForm_PsDLimInt;  // +2176
  float GriForm_PsQLimInt;  // +2180
  float GriForm_PsDLimRoc;  // +2184
  float GriForm_PsQLimRoc;  // +2188
  // Vector-length control and DC-link voltage references
  int32_t DcCtl_VArMod;  // +2192
  float DcCtl_VecLenAct;  // +2196
  float DcCtl_VecLenInt;  // +2200
  float DcCtl_VecLenSptFil;  // +2204
  uint8_t DcCtl_VecLenChartCnt;  // +2208
  uint8_t DcCtl_RefRampChartCnt;  // +2209
  float DcCtl_DclVolRefRamp;  // +2212
  float DcCtl_DclVolRefHold;  // +2216
  float DcCtl_DclVolLoPrev;  // +2220
  float DcCtl_VolSumPrev;  // +2224
  uint8_t DcCtl_RefRampDone;  // +2228
  float DcCtl_VArRamp;  // +2232
  float DcCtl_VArFil;  // +2236
  float DcCtl_VArOut;  // +2240
  uint8_t DcCtl_DcMod5Prev;  // +2244
  uint8_t DcCtl_VecLenCtlAct;  // +2245
  // Grid-forming DC band limiters
  float GriForm_DcLimP;  // +2248
  float GriForm_DcLimI;  // +2252
  float GriForm_DcLimOut;  // +2256
  uint8_t GriForm_DcAmpLimLoAct;  // +2260
  uint8_t GriForm_DcAmpLimHiAct;  // +2261
  uint8_t GriForm_DcVolLimHiAct;  // +2262
  uint8_t GriForm_DcVolLimLoAct;  // +2263
  // Grid-forming droop, inertia and ride-through frequency control
  uint8_t GriForm_PreFrzCnt;  // +2264
  float GriForm_AmpDQFil;  // +2268
  float GriForm_HzDrpHpf;  // +2272
  float GriForm_VolDrpHpf;  // +2276
  float GriForm_ThetaInt;  // +2280
  float GriForm_VolInt;  // +2284
  float GriForm_ThetaFil;  // +2288
  float GriForm_HzHold;  // +2292
  float GriForm_ThetaHold;  // +2296
  float GriForm_VolHold;  // +2300
  float GriForm_FrtVolQFil;  // +2304
  float GriForm_PreFrzChart;  // +2308
  float GriForm_PreFrz;  // +2312
  // Vector-length reference
  float DcCtl_DclVolRef;  // +2316
  float DcCtl_DclVolCtlOut;  // +2320
  float DcCtl_DclVolRefFil;  // +2324
  float DcCtl_DclVolCtlInt;  // +2328
  uint8_t DcCtl_DclVolLimFlag;  // +2332
  uint8_t DcCtl_DclVolLim;  // +2333
  float VecLenSel;  // +2336
  float VecLenAmpLimOut;  // +2340
  uint8_t VecLenAmpLimAct;  // +2344
  float VecLenAmpLimFil;  // +2348
  float VecLenAmpLimInt;  // +2352
  float VecLenRampOut;  // +2356
  float VecLenRef;  // +2360
  float VecLenRefPos;  // +2364
  float DcCtl_DclVolSpt;  // +2368
  float DcCtl_DclVolRefMin;  // +2372
  float DcCtl_DclVolCtlMaxA;  // +2376
  float DcCtl_DclVolCtlMaxB;  // +2380
  float VecLenSptIn;  // +2384
  float VecLenAmpLimBase;  // +2388
  float GriForm_VecLenDrp;  // +2392
  float VecLenRefDev;  // +2396
  float VecLenRampPrv;  // +2400
  // Ride-through test sequence
  uint8_t Rsv2404[2];  // +2404 (the trigger mode is task 3's value pair)
  float PllOut_ThetaPrv;  // +2408
  uint32_t FrtTest_StepCnt;  // +2412
  uint32_t FrtTest_RepeatSteps;  // +2416
  uint16_t FrtTest_FltNum;  // +2420
  // DQ voltage controller with output limit
  float ActDmp_VolPsDQ[2];  // +2424
  float GriForm_VolPsDSpt;  // +2432
  float GriForm_VolPsQSpt;  // +2436
  float VolDQRamp_RiseLim;  // +2440
  float VolDQRamp_Start;  // +2444
  float VolDQRamp_Out[2];  // +2448
  float AcCtl_VolDQSptFil[2];  // +2456
  float AcCtl_VolDQCtlInt[2];  // +2464
  float AcCtl_VolDQCtlOut[2];  // +2472
  // Alpha-beta control enable and DQ freeze
  uint8_t AcCtl_AmpABFrtIn;  // +2480
  uint8_t AcCtl_AmpABFrtDly;  // +2481
  uint8_t AcCtl_AmpABCtlActPrv;  // +2482
  uint16_t AcCtl_DQFrzTrgSmp;  // +2484
  uint16_t AcCtl_DQFrzTrgPrv;  // +2486
  uint8_t AcCtl_DQFrzIn;  // +2488
  uint8_t AcCtl_DQFrzOut;  // +2489
  float AcCtl_AmpDQKiEff;  // +2492
  // DC-link voltage notch and d current setpoint
  int32_t DcCtl_DclNotchEna;  // +2496
  float DcCtl_DclNotchX;  // +2500
  float DcCtl_DclNotchY;  // +2504
  float DcCtl_DclRipple;  // +2508
  float DcCtl_DclVolNotch;  // +2512
  float AcCtl_AmpDSptFilSt;  // +2516
  float AcCtl_AmpDSptAbs;  // +2520
  // DC-side current limits, grid priority and grid charging
  uint8_t Dcs_AmpAtMax;  // +2524
  uint8_t Dcs_LimSelHi;  // +2525
  uint8_t Dcs_LimSelLo;  // +2526
  float Dcs_DcAmpMaxM5;  // +2528
  float Dcs_PwrHi;  // +2532
  float Dcs_PwrRef;  // +2536
  float AcCtl_AmpDSptAct;  // +2540
  uint8_t Rsv2544[4];  // +2544 (a setting of QtxParameters)
  // DC-link voltage control of the DC side
  int32_t DcsVol_FfSel;  // +2548
  uint8_t Dcs_FrtDly;  // +2552
  uint16_t DcsSrc_VolLimSel;  // +2554
  float DcsSrc_AmpPrv;  // +2556
  float DcsSrc_AmpRise;  // +2560
  uint16_t DcsSrc_WinCnt;  // +2564
  uint16_t DcsSrc_HoldACnt;  // +2566
  uint16_t DcsSrc_HoldBCnt;  // +2568
  uint16_t DcsSrc_HoldA;  // +2570
  uint16_t DcsSrc_HoldB;  // +2572
  uint16_t DcsSrc_HiDynModPrv;  // +2574
  float DcsVol_RefFil;  // +2576
  float DcsVol_Int;  // +2580
  uint8_t DcsVol_LimFlag;  // +2584
  float Dcs_AmpDRef;  // +2588
  float DcsHp_Inj;  // +2592
  uint8_t DcsVol_KiBoost;  // +2596
  float Dcs_AmpDSpt;  // +2600
  float Dcs_AmpDMinSpt;  // +2604
  float DcCtl_DclVolLo;  // +2608
  float Dcs_PwrHiFlg;  // +2612
  float Hw_DclVolMax;  // +2616
  float DcsHp_FilCoef;  // +2620
  float DcsVol_FfFac;  // +2624
  // Current references, support currents and high-dynamic gains
  uint8_t Rsv2628[12];  // +2628 (the chart's dwell times are QtxTask3Gains value pairs)
  float Dcs_AmpDRefTot;  // +2640
  uint8_t Rsv2644[16];  // +2644 (the support impedances are read from the command area)
  uint8_t Rsv2660[12];  // +2660 (the chart's gains and threshold are QtxTask3Gains)
  // DQ current control and sequence voltage setpoints
  uint16_t AcCtl_AmpNsDQCtlEna;  // +2672
  uint16_t AcCtl_VolNsDQCtlEna;  // +2674
  float AcCtl_AmpDQCtlVol[2];  // +2676
  float AcCtl_AmpDQCtlOut[2];  // +2684
  float AcCtl_AmpPsDSpt;  // +2692
  float AcCtl_AmpPsQSpt;  // +2696
  float AcCtl_AmpNsDSpt;  // +2700
  float AcCtl_AmpNsQSpt;  // +2704
  float AcCtl_AmpPsDMeas;  // +2708
  float AcCtl_AmpPsQMeas;  // +2712
  float AcCtl_AmpNsDMeas;  // +2716
  float AcCtl_AmpNsQMeas;  // +2720
  float AcCtl_AmpDQKpAct;  // +2724
  float AcCtl_AmpDQKiAct;  // +2728
  uint8_t Rsv2732[4];  // +2732 (a setting of QtxParameters)
  float FrtTest_VolOut;  // +2736
  float AcCtl_VolDQMeas;  // +2740
  float AcCtl_VolDQCorr;  // +2744
  float GriForm_AmpNsDCor;  // +2748
  float GriForm_AmpNsQCor;  // +2752
  // Ride-through block entry, active damping and vector length
  int32_t Nsp_StPub;  // +2756
  uint8_t Rsv2760[32];  // +2760 (the block's state is in QtxFastFrtExt)
  float GriForm_VolNsDSpt;  // +2792
  float GriForm_VolNsQSpt;  // +2796
  uint8_t Rsv2800[32];  // +2800 (as are the controllers' states)
  // Frequency-deviation voltage correction
  uint8_t HzDevCor_Ena;  // +2832
  uint16_t HzDevCor_HzSel;  // +2834
  int32_t HzDevCor_Mod;  // +2836
  float HzDevCor_HzFil;  // +2840
  float HzDevCor_HzRef;  // +2844
  float HzDevCor_Int;  // +2848
  // Rotating-frame damping at a fixed frequency multiple
  uint8_t Pld_Ena;  // +2852
  // Pulse release, peak-voltage limit and pulse blocking
  uint8_t FrtPro_PwmRls;  // +2853
  uint8_t VCtl_PkLimPwmRls;  // +2854
  uint8_t VCtl_PkLimBlkPwmRls;  // +2855
  uint16_t PwmBrgRlsWord;  // +2856
  // Closing updates and ride-through voltage-step detection
  uint16_t FrtHiGra_Det;  // +2858
  // The guard of an isolated link (the bridge released with its DC breaker
  // open): set when its current leaves the set-point, held while it holds.
  uint8_t PwmLinkBlk;  // +2860
  uint8_t Pad2861[3];  // +2861
};
static_assert(sizeof(QtxFastWork) == 2864);
static_assert(offsetof(QtxFastWork, Brg1Amp) == 1476);
static_assert(offsetof(QtxFastWork, FrtHiGra_Det) == 2858);

// The grid synchronisation's own state: the raw grid-monitoring record, the
// loop cores' outputs, the q offset, the carrier chart's outputs and the
// grid-point resonant filters.
struct QtxFastSyncWork {
  QtxPllOut PllGriMonRaw;      // +0   the grid loop's record before publication
  QtxPllCoreOut GriMonCore;    // +108
  QtxPllCoreOut InvCore;       // +192
  float ImpAdpt_VolDrop;       // +276
  float Nsp_Ofs;               // +280
  float Nsp_OfsFil;            // +284
  int32_t Nsp_St;              // +288 0 block inactive, 1 off, 2 engaging, 3 on
  float Nsp_EngOut;            // +292 the chart's engage value (one step later Nsp_Eng)
  float Nsp_PrdMaxOut;         // +296 the chart's period limits
  float Nsp_PrdMinOut;         // +300
  float Nsp_WinHzSel;          // +304
  float VolLLGri_X1[3];        // +308 grid-point resonant filters, in phase
  float VolLLGri_X2[3];        // +320 and quadrature
  uint8_t Nsp_OfsRan;          // +332 the offset filter ran in the previous step
  uint8_t GriSyncRan;          // +333 the grid synchronisation block ran
  uint8_t VolGriMonRan;        // +334 the magnitude adaptation ran
  uint8_t VolLLGriResRan;      // +335 the grid-point resonant filters ran
  // The carrier synchronisation block: window chart, angle generator, loop.
  float Nsp_Ang;               // +336
  float Nsp_AngMin;            // +340
  float Nsp_AngMax;            // +344
  float Nsp_AngStepAct;        // +348
  float Nsp_WinHzAct;          // +352
  float Nsp_AngDly;            // +356
  float Nsp_AngStepSel;        // +360
  float Nsp_Err;               // +364
  float Nsp_ErrAbsSum;         // +368
  float Nsp_PrdInt;            // +372
  float Nsp_PrdSat;            // +376
  float Nsp_PrdDly;            // +380
  float Nsp_Hz;                // +384
  float Nsp_AngOut;            // +388
  uint16_t Nsp_WinLenSel;      // +392
  uint8_t Nsp_WinSt;           // +394 1..7
  uint8_t Nsp_WinDone;         // +395 the window chart's first-run bit
  uint8_t Nsp_GenDone;         // +396 the generator's first-run bit
  uint8_t Nsp_RingDone;        // +397 the error ring's first-run bit
  uint8_t Nsp_BlkRan;          // +398 the block ran in the previous step
  uint8_t Nsp_ChartTop;        // +399 1 Off, 2 On, 3 Engage (0 cleared)
  uint8_t Nsp_ChartSub;        // +400 1..3
  uint8_t VolLLResRan;         // +401 the inverter-point resonant filters ran
  uint8_t DcVolRan;            // +402 the DC-link voltage selection ran
  uint8_t Pad403;
  // Line-voltage resonant filters and DC-link voltage selection.
  float VolLL_ResX[3];         // +404
  float VolLL_ResY[3];         // +416
  float BrgDcVol_Fil[3];       // +428
  float DcVol;                 // +440
  uint8_t Pad444[4];           // +444
  // The peak-limit PWM block's deactivation flag (kept here: the fast
  // task's work record fills its run).
  double VCtl_PkLimBlkPwm_DeactFlg;  // +448
};
#pragma pack(pop)
static_assert(sizeof(QtxFastSyncWork) == 456);

// The grid-forming branch of the inverter synchronisation: the correction
// ramps, the integrated angle, the sequence decomposition of the
// inverter-point voltages at that angle and its chart.
struct QtxGriFormSyncWork {
  float GriForm_HzDrp;         // +0   one step old, from the droop section
  float GriForm_ThetaDrp;      // +4
  float HzCorrSt;              // +8
  float AngCorrSt;             // +12
  float GriForm_AngCorr;       // +16
  float GriForm_Ang;           // +20
  float GriForm_HzFil;         // +24
  float GriForm_AngInt;        // +28
  float GriForm_AngStart;      // +32
  float AngSC[2];              // +36
  float VolPs[2];              // +44
  float VolNs[2];              // +52
  float ErrAbsRing[60];        // +60
  float ErrAbsSum;             // +300
  int16_t ErrAbsIdx;           // +304
  uint8_t HzCorrRan;           // +306
  uint8_t AngCorrRan;          // +307
  uint8_t AngIntRan;           // +308 the integrate sub-branch ran
  uint8_t DecRan;              // +309 the decomposition ran
  uint8_t RingDone;            // +310
  uint8_t ChartTop;            // +311 0 not started, 1 Locked, 2 Off, 3 Search
  uint8_t ChartSub;            // +312 1..3
  uint8_t Pad[3];
  float PllSt;                 // +316 the chart's state and identifier
  float PllStId;               // +320
  float PllStPrv;              // +324 the same one step old (the record's)
  float PllStIdPrv;            // +328
};
static_assert(sizeof(QtxGriFormSyncWork) == 332);

// What the slower tasks hand the fast task besides QtxFastHandOver (the
// fast task's work record has no room left): task 3's coefficients of the
// inverter current processing, task 1's words of the current processing and
// of the grid-forming input stage, task 3's window mode words.
struct QtxFastHandOverB {
  // Inverter current processing and active damping (task 3)
  float ActDmp_FilCoef[2];  // +0   the damping low-passes: cut-off 1, cut-off 2
  float ActDmp_FilInit;  // +8
  float AmpPhsDl_SinCos[2];  // +12 sine, cosine of the current transformation's angle compensation
  float AcFil_CapAdm;  // +20  3 w C of the filter capacitors
  float Aux_AmpNum;  // +24    2000/3 times the auxiliary power
  float AmpInv_AuxFilCoef;  // +28
  float AmpInv_SeqFilCoef;  // +32
  float AmpInv_FilInit;  // +36
  uint8_t Rsv40[12];  // +40 (the bridge resonant filters use task 3's MeasFilCoefB set)
  // The transformer model of the inverter point: n, X2, R2, B*R2, XT,
  // B*R2*XT, B*X2, B*XT*X2, RT, B*RT*X2, B*RT*R2 (the grid-side set's
  // order), then B, B*XT, B*RT.
  float ImpAdpt_Coef[14];  // +52
  // Task 1: the high-gradient ride-through flag and the power values the
  // current processing passes on.
  uint16_t FrtHiGra_Act;  // +108
  uint16_t CtlSetSel;  // +110 the control parameter set 0..4
  float GriMng_VAMeas;  // +112
  float GriMng_WMeas;  // +116
  float GriMng_VArMeas;  // +120
  float GriMng_VAMeasNom;  // +124
  float GriMng_WMeasNom;  // +128
  float GriMng_VArMeasNom;  // +132
  float GriMng_PwrFac;  // +136
  uint8_t Rsv140[8];  // +140 (task 2's moving average of the active power is its QtxTask2Ext.AcPwrAvg)
  // Grid-forming section input stage (task 1 and task 3)
  float AcCtl_AmpQSptIn;  // +148
  uint16_t GriForm_AcCtl_AmpLimEna;  // +152
  uint8_t OvAmp_GfmAct;  // +154
  uint8_t GriForm_FrtAct;  // +155
  uint8_t OvAmp_AcCtlAct;  // +156
  uint8_t GriForm_PriModVa;  // +157
  uint8_t GriForm_PriModRel;  // +158
  uint8_t Rsv160[4];  // +160 (the mode word is task 1's GriMng_OpMod)
  float VecLenRiseLimSet[5];  // +164 the vector-length ramp's five limit sets
  float VecLenFallLimSet[5];  // +184
  uint16_t VecLenRiseEnaSet[5];  // +204
  uint16_t VecLenFallEnaSet[5];  // +214
  // Carrier synchronisation: task 3's window mode and configuration words
  uint8_t Rsv224[2];  // +224 (the window mode word is task 3's PwmPlsSel)
  uint16_t Nsp_WinCfg;  // +226
};
static_assert(sizeof(QtxFastHandOverB) == 228);
static_assert(offsetof(QtxFastHandOverB, FrtHiGra_Act) == 108);
static_assert(offsetof(QtxFastHandOverB, Nsp_WinCfg) == 226);

// The inverter current processing's outputs and the values the fast task
// publishes for the later sections and the snapshot.
struct QtxInvAmpWork {
  QtxPllOut PllInvOut;  // +0  the inverter record with the adapted magnitude
  float AmpInv_PsDQ[2];  // +108
  float AmpInv_NsDQ[2];  // +116
  float AcCtl_AmpQAdd;  // +124
  float AmpSum_AB[2];  // +128
  float AmpRes_AB[2];  // +136
  float BrgAmp_Fund[3][6];  // +144 per bridge: in-phase a, b, c, quadrature a, b, c
  float BrgAmp_Raw[3][3];  // +216
  float AmpSum_Abc[3];  // +252
  float AmpInv_PsDQPub[2];  // +264 the published copies
  float AmpSum_ABPub[2];  // +272
  float VolGri_Ratio;  // +280
  // The power values passed on (apparent, active, reactive; the same per
  // unit; the power factor; task 2's average and counter).
  float PwrPub[7];  // +284
  float Tsk2_WAvgPub;  // +312
  uint32_t Tsk2_CntPub;  // +316
  // The grid-point publication: the magnitude ratio, the carrier period
  // ratio, the window mode words, the voltage sum and the copies of the
  // grid-point and peak-limit line voltages.
  float VolGriMon_RatioPub;  // +320
  float PwmPrdRtoPub;  // +324
  float VolGriSumAbsPub;  // +328
  float VolLLGriPub[3];  // +332
  float VolLLPkPub[3];  // +344
  uint16_t Nsp_WinModOut;  // +356
  uint16_t Nsp_WinCfgOut;  // +358
  uint16_t Nsp_WinModLatch;  // +360 latched while the synchronisation engages
  uint16_t Nsp_WinCfgLatch;  // +362
  uint8_t InvAmpRan;  // +364 the current processing ran in the previous step
  uint8_t PubInit;  // +365  the window words hold their start value 1
  uint8_t Pad[2];
};
static_assert(sizeof(QtxInvAmpWork) == 368);
static_assert(offsetof(QtxInvAmpWork, VolGriMon_RatioPub) == 320);

// Grid-forming current limitation: what task 1 and task 3 hand over.
struct QtxGriFormLimIn {
  // Task 1: the overcurrent limiter's total, D and Q limits per unit and
  // the total current limit base (A).
  float OvAmp_LimFil;  // +0
  float OvAmp_AmpPsDMaxNomOut;  // +4
  float OvAmp_AmpPsQMaxNomOut;  // +8
  float GriForm_AmpMax;  // +12
  // Task 3: current bases of WRtg, VArRtg, VARtg (A), the filter
  // coefficients of the currents, the voltage and the power limits, the
  // limit controllers' gains, the second integrators' rate clamps, the
  // output clamps and the Q side's down gain.
  float IbW;  // +16
  float IbVar;  // +20
  float IbVa;  // +24
  float kAmp;  // +28
  float kVol;  // +32
  float kLim;  // +36
  float kpD;  // +40
  float kiD;  // +44
  float awD;  // +48
  float ClampI2D;  // +52
  float ClampI2Q;  // +56
  float ClampD;  // +60
  float ClampQ;  // +64
  float DownQ;  // +68
};
static_assert(sizeof(QtxGriFormLimIn) == 72);

// One positive-sequence limit controller: per branch (lower, upper) the
// integrator I1, the second integrator I2a and its accumulator I2b; the
// rate-limited integrators of the negative and positive side.
struct QtxLimCtl2 {
  float Int[2][3];
  float Roc[2];
};
static_assert(sizeof(QtxLimCtl2) == 32);

// Grid-forming current limitation: the state beyond the fast task's record.
struct QtxGriFormLimWork {
  float AmpFil[4];  // +0   filtered Id+, Iq+, Id-, Iq-
  float NsDLimInt[2];  // +16 negative-sequence D controller: upper, lower branch
  float NsQLimInt[2];  // +24
  QtxLimCtl2 PsD;  // +32
  QtxLimCtl2 PsQ;  // +64
  float DLimP, DLimI, DLimOut;  // +96
  float QLimP, QLimI, QLimOut;  // +108
  float AmpPsDLim, AmpPsQLim, AmpNsDLim, AmpNsQLim;  // +120
  float PLimSt, QLimSt;  // +136 the power-limit filters' states
  uint8_t Ran;  // +144 the block ran in the previous step
  uint8_t Pad[3];
};
static_assert(sizeof(QtxGriFormLimWork) == 148);

// The turn-off delay chart: state word (bits 0-1: 1 Off, 2 Hold, 3 On;
// bit 2: active) and the steps since the input fell.
struct QtxOffDelayChart {
  uint32_t Word;  // +0
  uint16_t Cnt;  // +4
  uint8_t Pad[2];
};
static_assert(sizeof(QtxOffDelayChart) == 8);

// Alpha-beta control enable and DQ freeze: the three delay charts and the
// two published flags (beside their fields in the fast task's record).
struct QtxAbEnaWork {
  QtxOffDelayChart FrtDly;  // +0  the ride-through flag's delay
  QtxOffDelayChart FrzIn;  // +8   the freeze after a change of the enable
  QtxOffDelayChart FrzOut;  // +16 the freeze after a change of the trigger word
  uint8_t AcCtl_AmpABCtlAct;  // +24
  uint8_t AcCtl_AmpABDQFrz;  // +25
  uint8_t Pad[2];
};
static_assert(sizeof(QtxAbEnaWork) == 28);

// A rate limiter of the task: per-step rise and fall limits, each with its
// enable.
struct QtxRateLim {
  float Rise;  // +0
  float Fall;  // +4
  uint8_t RiseEna;  // +8
  uint8_t FallEna;  // +9
  uint8_t Pad[2];
};
static_assert(sizeof(QtxRateLim) == 12);
inline float qtx_rate_lim(const QtxRateLim& r, float d) {
  if (r.RiseEna && d > r.Rise) d = r.Rise;
  if (r.FallEna && d < r.Fall) d = r.Fall;
  return d;
}

// The reactive path's limiters, filter and curve of the vector-length
// block (task 3's results, held once per task-3 period).
struct QtxVecLenVArSet {
  QtxRateLim LimA;  // +0
  float LimAStart;  // +12
  float FilStart;  // +16
  float FilCoef;  // +20
  QtxRateLim LimB;  // +24
  float CrvBp[3];  // +36
  float CrvVal[3];  // +48
};
static_assert(sizeof(QtxVecLenVArSet) == 60);

// Vector-length control and DC-link voltage references: what task 1 and
// task 3 hand over.
struct QtxVecLenIn {
  uint8_t DcCtl_DclVolCtlEna;  // +0 task 1
  uint8_t Pad[3];
  float DcCtl_DclVolSpt;  // +4
  float DcCtl_DclVolMinSpt;  // +8
  float VADrt_WSpt;  // +12
  float Kp;  // +16 task 3: the controller's gains
  float Ki;  // +20
  float Kaw;  // +24
  QtxVecLenVArSet VArSet;  // +28 task 3's reactive-path set
};
static_assert(sizeof(QtxVecLenIn) == 88);

// Vector-length control and DC-link voltage references: the state beyond
// the fast task's record.
struct QtxVecLenWork {
  uint8_t BandChart;  // +0 bits 0-2 state 1..6, bit 3 active, bit 4 hold
  uint8_t RampChart;  // +1 bits 0-1 state 1..3, bit 2 active
  uint8_t CtlRan;  // +2 the controller ran in the previous step
  uint8_t RampRan;  // +3 the ramp is running
  uint8_t VArRan;  // +4 the reactive path ran
  uint8_t Pad[3];
  float DcCtl_VecLenCor;  // +8
  float DcCtl_VArLimOut;  // +12
  float DcCtl_VArLim;  // +16
  float DcCtl_VArErr;  // +20
  float DcCtl_VArDev;  // +24
  QtxVecLenVArSet Held;  // +28
};
static_assert(sizeof(QtxVecLenWork) == 88);

// Grid-forming DC band limiters: what the slower tasks hand over.
struct QtxDcBandIn {
  uint8_t DcCtl_DclVolLimEna;  // +0 task 1
  uint8_t Pad[3];
  float Dcs_DcAmpMinM5;  // +4  task 1: the current band
  float Dcs_DcAmpMaxM5;  // +8
  float Dcs_DclVolMaxSpt;  // +12 the voltage band's upper limit
  uint8_t Rsv16[4];  // +16 (the summed DC current is task 2's QtxT2ToT0)
  // Task 3: the current band's and the (negated) voltage band's gains,
  // second-integrator factors and down gains, the output and rate clamps.
  float KpI, KiI, AwI, K2I, GI;  // +20
  float KpU, KiU, AwU, K2U, GU;  // +40
  float C, R;  // +60
};
static_assert(sizeof(QtxDcBandIn) == 68);

// Grid-forming DC band limiters: the two bands' controllers.
struct QtxDcBandWork {
  QtxLimCtl2 Amp;  // +0
  QtxLimCtl2 Vol;  // +32
  uint8_t Ran;  // +64
  uint8_t Pad[3];
};
static_assert(sizeof(QtxDcBandWork) == 68);

// DC-link voltage notch and d current setpoint: the flags beside their
// states in the fast task's record.
struct QtxNotchWork {
  uint8_t NotchRan;  // +0 the notch ran in the previous step
  uint8_t NotchXDone;  // +1 the resonator's states have had their first run
  uint8_t NotchYDone;  // +2
  uint8_t AmpDSptFilDone;  // +3 the setpoint filter has had its first run
};
static_assert(sizeof(QtxNotchWork) == 4);


// DQ voltage controller: the feedback, the correction and the flags.
struct QtxVolDQWork {
  float AcCtl_VolDQMeas[2];  // +0
  float AcCtl_VolDQCorr[2];  // +8
  uint8_t RampRan;  // +16 the ramp ran in the previous step
  uint8_t RampDone;  // +17 its first run is over
  uint8_t CtlRan;  // +18
  uint8_t SptFilDone;  // +19 the setpoint filters' first run is over
};
static_assert(sizeof(QtxVolDQWork) == 20);

// Space-vector modulation, pulse release and the ride-through voltage-step
// chart: the duties, the shares and test angles of the two modulation ways,
// the three pulse-release charts with their counters and leaky timers, the
// step chart and the two six-step histories of the inverter magnitude.
// Chart word: per chart a 2-bit state and its first-run bit (ride-through
// block bits 0-2, peak-limit block 3-5, blocking chart 6-8, step chart
// 9-11).
struct QtxSvmWork {
  float PwmDuty[3];            // +0
  float SvmShareNorm;          // +12 the normal way's zero-vector share
  float SvmShareTest;          // +16 the test way's
  float SvmTestAng[2];         // +20 t1, t2
  float ModIdxMon;             // +28 the modulation-index monitor
  uint8_t SvmWayPrvInv;        // +32 the previous way, complemented (a zeroed block reads 255)
  uint8_t SvmTestFirstDone;    // +33 the test angles' first runs are over
  uint8_t PkLimBlkRan;         // +34 the blocking chart ran in the previous step
  uint8_t HzDevCorFlags;       // +35 frequency correction: filter run, reference run, active
  uint32_t PlsChartWord;       // +36
  uint32_t FrtPro_Cnt;         // +40 nF
  uint32_t VCtl_PkLimCnt;      // +44 nP
  uint32_t VCtl_PkLimBlkCnt;   // +48 nA
  uint32_t VCtl_PkLimTmr;      // +52 cP
  uint32_t VCtl_PkLimBlkActTmr;    // +56 cA
  uint32_t VCtl_PkLimBlkDeactTmr;  // +60 cD
  int32_t VCtl_PkLimFlg;       // +64
  int32_t VCtl_PkLimBlkPwm_ActFlg;  // +68
  float VCtl_PkVolPu;          // +72
  uint16_t VCtl_PkLimStt;      // +76
  uint16_t VCtl_PkRls;         // +78
  uint32_t FrtHiGra_Cnt;       // +80 nG
  float VolMagHist[2][6];      // +84 oldest first: the pulse release's, the step chart's
  // What the alpha-beta sections add to the reference (0 until they run).
  float AcCtl_VolABRef[2];     // +132
  float Pld_VolOut[2];         // +140
  float HzDevCor_Out;          // +148
};
static_assert(sizeof(QtxSvmWork) == 152);

// The controller output area as the fast task writes it: the first part
// (776 bytes after the command area) and the status part after the
// parameters. Rsv fields are the area's words the task does not write.
struct QtxCtlOutA {
  uint32_t Rsv0[2];            // +0
  float GriMng_VAMeas;         // +8
  float GriMng_WMeas;          // +12
  float GriMng_VArMeas;        // +16
  float GriMng_PFMeas;         // +20
  float InvVolPsDQ[2];         // +24 of PllInvOut
  float InvVolNsDQ[2];         // +32
  float GriVolPsDQ[2];         // +40 of PllGriMonPub
  float GriVolNsDQ[2];         // +48
  float GriVol_LL[3];          // +56
  float AmpGri_PsDQ[2];        // +68
  float AmpGri_NsDQ[2];        // +76
  float Tsk2BrgValA[3];        // +84 the first three per-bridge values of task 2
  float BatDc_Vol;             // +96
  float DcVol12[2];            // +100
  float DcAmp[3];              // +108
  float BatDc_Pwr;             // +120
  float DcPwr[3];              // +124
  float HzFil;                 // +136 of PllGriMonPub
  float StaScaled;             // +140 0.001 times a status field of GriMngOut
  float BrgDcVol_Fil[3];       // +144
  float BatDc_Amp;             // +156
  float Tsk2BrgValB[9];        // +160
  float InvVol_LL[3];          // +196
  float MeasVolIn[3];          // +208
  float ExtMeas_Val;           // +220
  float T3Val0;                // +224 the first of task 3's seven values
  float GriMng_DcVolSpt;       // +228
  float Snap_Tmp;              // +232
  float VolMagNom;             // +236 of PllGriMonPub
  float CtlOut_PLim;           // +240
  float CtlOut_QLim;           // +244
  float DcVol;                 // +248
  float Frt_VolPsSel;          // +252
  float ModIdx;                // +256 the modulation-index monitor
  float VADrt_WSpt;            // +260
  float VADrt_VArSpt;          // +264
  float AmpPsDQRef[2];         // +268 the dq current control's stored references
  float Dcs_PwrRefOut;         // +276
  float OvAmp_VirtImpAmpLim;   // +280
  float OvAmp_AcCtlAmpLim;     // +284
  uint32_t GriMng_StaWordA;    // +288
  uint32_t StaB[2];            // +292
  uint32_t GriMng_WarnWord;    // +300
  uint32_t StaRec_StbyWord;    // +304
  uint32_t StaC;               // +308
  int32_t CtlOut_PhsSeqWord;   // +312
  int32_t PllSt;               // +316
  int32_t GriMng_OpSt;         // +320
  uint32_t StaRec_BrgRunSt[3]; // +324
  uint32_t StaD;               // +336
  int32_t Nsp_StPub;           // +340
  uint32_t StaRec_Tsk2RunSt;   // +344
  uint32_t StaRec_Sw3FbSt;     // +348
  uint32_t StaRec_Sw2MainFbSt; // +352
  uint32_t GriMng_Tsk2Val3;    // +356
  int32_t CtlOut_SvmModWord;   // +360
  uint32_t StaRec_StbyOvr2;    // +364
  uint32_t StaRec_Sw2PreFbSt;  // +368
  uint32_t StaRec_Aux1FbSt;    // +372
  int32_t OvAmp_SecNumOut;     // +376
  uint32_t StaRec_Aux2FbSt;    // +380
  uint32_t StaRec_Aux3FbSt;    // +384
  uint16_t Sta16A;             // +388
  uint16_t PwmBrgRlsWord;      // +390
  uint16_t Sta16B;             // +392
  uint16_t OvAmp_NormalLimN;   // +394
  uint16_t OvAmp_DetPls[4];    // +396
  uint16_t Rsv404[2];          // +404
  uint16_t StaRec_StbyLvl;     // +408
  uint8_t StaByte;             // +410
  uint8_t Rsv411;              // +411
  uint32_t Rsv412[2];          // +412
  float StaRec_Tsk2F;          // +420
  float T3Val[6];              // +424
  uint32_t Rsv448[25];         // +448
  int32_t Nsp_WinModOut;       // +548
  uint8_t Rest[224];           // +552
};
static_assert(sizeof(QtxCtlOutA) == 776);
struct QtxCtlOutB {
  uint32_t Rsv0[2];            // +0
  int32_t GriMng_StaWordD;     // +8
  uint32_t StatusFlt2;         // +12 the chart's latched second fault word
  uint32_t StatusA;            // +16 status word A: the chart's latched fault word
  uint32_t StbyWord;           // +20 the standby word: its latched standby causes
  uint32_t Rsv24;              // +24
  int32_t GriMng_StaWordE;     // +28
  uint32_t StaRec_Tsk2Val;     // +32
  uint32_t StaG;               // +36
  uint8_t Rest[80];            // +40
};
static_assert(sizeof(QtxCtlOutB) == 120);
// Current references: what task 1 hands over besides the fast task's
// record (its reference pairs of both sequences and its negative-sequence
// setpoint, d then q).
struct QtxAmpRefIn {
  float AcCtl_AmpPsDQSptGm[2];  // +0
  float AcCtl_AmpNsDQSptGm[2];  // +8
  float AcCtl_AmpNsDQSptIn[2];  // +16
};
static_assert(sizeof(QtxAmpRefIn) == 24);

// Current references, support currents and high-dynamic gains: the sampled
// setpoints, the support currents and the gain chart.
struct QtxAmpRefWork {
  float AcCtl_AmpQSptSmp;  // +0
  float AcCtl_AmpNsDQSptSmp[2];  // +4
  float AcCtl_SptAmpPsD;  // +12
  float AcCtl_SptAmpPsQ;  // +16
  float AcCtl_SptAmpNsD;  // +20
  float AcCtl_SptAmpNsQ;  // +24
  uint32_t HiDynCnt;  // +28
  uint8_t HiDynChart;  // +32 bits 0-2 state 1..4, bit 3 active
  uint8_t HiDynRan;  // +33 the chart ran in the previous step
  uint8_t Pad[2];
};
static_assert(sizeof(QtxAmpRefWork) == 36);

// DQ current control and sequence voltage setpoints: the two current
// controllers (per axis d, q: the reference filter and the integrator) and
// the voltage setpoints of both sequences.
struct QtxAmpDQCtlWork {
  float PsFil[2];  // +0
  float PsInt[2];  // +8
  float PsRef[2];  // +16 the references the controller took
  float NsFil[2];  // +24
  float NsInt[2];  // +32
  float AcCtl_AmpNsDQCtlVol[2];  // +40
  float AcCtl_AmpNsDQCtlOut[2];  // +48
  float AcCtl_VolPsDRef, AcCtl_VolPsQRef;  // +56
  float AcCtl_VolNsDRef, AcCtl_VolNsQRef;  // +64
  uint8_t PsRan;  // +72 the positive-sequence controller ran
  uint8_t PsDone;  // +73 its filters have had their first run
  uint8_t NsRan;  // +74
  uint8_t NsDone;  // +75
  uint8_t NsTotRan;  // +76 the negative-sequence total was computed
  uint8_t Pad[3];
};
static_assert(sizeof(QtxAmpDQCtlWork) == 80);

// The negative-sequence dq voltage controller: feedback, setpoint filters,
// integrators and the correction.
struct QtxVolNsDQWork {
  float AcCtl_VolNsDQMeas[2];  // +0
  float SptFil[2];  // +8
  float Int[2];  // +16
  float AcCtl_VolNsDQCorr[2];  // +24
  uint8_t CtlRan;  // +32
  uint8_t SptFilDone;  // +33
  uint8_t Pad[2];
};
static_assert(sizeof(QtxVolNsDQWork) == 36);

// Ride-through test sequence: the setpoints (PsD, PsQ, NsD, NsQ) unfiltered,
// the filter states and the published outputs; the chart and the flags.
struct QtxFrtTestWork {
  float FrtTest_VolRaw[4];  // +0
  float FrtTest_VolFil[4];  // +16
  float FrtTest_VolOut[4];  // +32
  uint8_t FrtTest_Chart;  // +48 bits 0-2 state 1..7, bit 3 active
  uint8_t PsDone;  // +49 the positive-sequence pair's filters have had their first run
  uint8_t NsDone;  // +50 and the negative-sequence pair's
  uint8_t Ran;  // +51 the test ran in the previous step
};
static_assert(sizeof(QtxFrtTestWork) == 52);

// Vector-length reference: the limit chart (bits 0-1 state 1 Check,
// 2 Free, 3 Limited; bit 2 active), the sub-blocks' flags and the ramp's
// stored output.
struct QtxVecLenRefWork {
  uint8_t DcCtl_DclVolLimChart;  // +0
  uint8_t CtlRan;  // +1 the DC-link voltage controller ran in the previous step
  uint8_t CtlDone;  // +2 its filter has had its first run
  uint8_t LimRan;  // +3 the current limiter
  uint8_t LimDone;  // +4
  uint8_t RampRan;  // +5 the ramp
  uint8_t RampDone;  // +6
  uint8_t Pad;
  float RampStored;  // +8
};
static_assert(sizeof(QtxVecLenRefWork) == 12);

// Vector-length reference: task 3's three coefficient sets of the current
// limiter (normal, second, ride-through): gains, anti-windup gains and the
// limit filters' coefficients (model statics).
struct QtxVecLenLimSets {
  float Kp[3];  // +0
  float Ki[3];  // +12 per step
  float Kaw[3];  // +24
  float FilCoef[3];  // +36
};
static_assert(sizeof(QtxVecLenLimSets) == 48);

// DC-side current limits, grid priority and grid charging: what the slower
// tasks hand over beyond the fast task's record and the block's state (the
// block's extension at the end of the instance block).
struct QtxDcsLimIn {
  // Task 1 and task 2: currents, limits and powers (kW).
  uint8_t Rsv0[4];  // +0 (the DC currents are task 2's QtxT2ToT0)
  float Dcs_DcAmpMax;  // +4
  float Dcs_DcAmpSpt2;  // +8
  float Dcs_PwrLo;  // +12
  float Dcs_PwrMaxA;  // +16
  float Dcs_PwrMaxB;  // +20
  float Dcs_PwrChaMax;  // +24
  float Dcs_AmpMinIn;  // +28
  float Dcs_AmpLoCapIn;  // +32
  uint8_t Rsv36[4];  // +36 (the grid-charge factor is the setting of QtxParameters)
  uint8_t Rsv40[4];  // +40 (the factor while no bridge is in state 2 is a setting of QtxParameters)
  // Task 3: the DC current controllers' set.
  float DcsAmp_Kp, DcsAmp_Ki, DcsAmp_Kaw, DcsAmp_FilCoef, DcsAmp_OutLim;  // +44
  float DcsAmp_RefFilCoef, DcsAmp_RefStart;  // +64
  // Task 3: the grid-priority controller's set and its rate limits.
  float Dcs_GriPri_Kp, Dcs_GriPri_Ki, Dcs_GriPri_KiFac, Dcs_GriPri_Kaw;  // +72
  float Dcs_GriPri_FilCoef, Dcs_GriPri_Ref;  // +88
  float Dcs_GriPri_RiseLim, Dcs_GriPri_FallLim;  // +96
  uint16_t Dcs_GriPri_RiseEna, Dcs_GriPri_FallEna;  // +104
};
static_assert(sizeof(QtxDcsLimIn) == 108);

struct QtxDcsLimWork {
  float Dcs_AmpDMaxCtl, Dcs_AmpDMaxRes, Dcs_AmpDMinCtl, Dcs_AmpDMinRes;  // +0
  float DcsAmp_IntHi, DcsAmp_IntLo, DcsAmp_ExcHi, DcsAmp_ExcLo;  // +16
  float DcsAmp_FilHi, DcsAmp_FilLo;  // +32 the error filters' states
  float Dcs_AmpResFil;  // +40
  float ResPair[2];  // +44 the reserve pair held from the last step with mode below 2
  float RefPrv;  // +52 the DC-side reference of the previous step
  uint16_t ModePrv;  // +56 the DC source chart's mode of the previous step
  uint8_t Ran;  // +58 the block ran in the previous step
  uint8_t FirstDone;  // +59 the three filters have had their first run
  // Grid priority
  float Dcs_GriPri_Out;  // +60
  float GriPri_Ramp, GriPri_Fil, GriPri_Int, GriPri_Exc, GriPri_VolHeld;  // +64
  float Dcs_GriPri_Corr;  // +84
  float GriPri_RiseLim, GriPri_FallLim;  // +88 sampled
  uint16_t GriPri_RiseEna, GriPri_FallEna;  // +96
  QtxOffDelayChart GriPri_Hold1;  // +100
  QtxOffDelayChart GriPri_Hold2;  // +108
  uint16_t Dcs_ChaBitsPrv;  // +116
  uint8_t GriPriRan;  // +118
  uint8_t GriPriDone;  // +119 its ramp and filter have had their first run
  // Grid charging
  float Dcs_GriCha_CtlOut, Dcs_GriCha_Corr, Dcs_GriCha_Lim;  // +120
  float GriCha_Fil, GriCha_Int, GriCha_Exc;  // +132
  uint8_t GriChaRan;  // +144
  uint8_t GriChaSubRan;  // +145 the sub-controller ran
  uint8_t GriChaDone;  // +146 its filter has had its first run
  uint8_t Dcs_BrgNoMod2Prv;  // +147
  // Source mode 2
  float Mode2_Fil, Mode2_Int, Mode2_Exc, Dcs_AmpMode2Out;  // +148
  uint8_t Mode2Ran;  // +164
  uint8_t Mode2Done;  // +165
  // The power-threshold chart: state 1..3, bit 2 active; its counter.
  uint8_t PwrChart;  // +166
  uint8_t Pad;
  uint16_t PwrCnt;  // +168
  uint16_t Pad2;
  // Outputs
  float Dcs_AmpRes, Dcs_AmpMode2Ref, Dcs_PwrRefOut, Dcs_GriCha_CorrOut;  // +172
  float Dcs_AmpPwrHi, Dcs_AmpPwrLo, Dcs_AmpDcToAc;  // +188
};
static_assert(sizeof(QtxDcsLimWork) == 200);

// The fast task's extension of the instance block.
struct QtxFastDcsExt {
  QtxDcsLimIn In;  // +0
  QtxDcsLimWork W;  // +108
};
static_assert(sizeof(QtxFastDcsExt) == 308);

// Grid-forming droop, inertia and ride-through frequency control: the
// settings without a key (task 3's coefficients are read from its
// QtxT3GfmDroop).
struct QtxGfmDroopIn {
  float GriForm_AcCtl_DrpThetaOfs;  // +0
  float GriForm_AcCtl_DrpVolOfs;  // +4
  uint16_t GriForm_AcCtl_InertiaThetaVolFacEna;  // +8 1 enables, other (2) not
  uint16_t GriForm_AcCtl_InertiaVolVolFacEna;  // +10
};
static_assert(sizeof(QtxGfmDroopIn) == 12);

// Grid-forming droop: the block's state and outputs beyond the fast task's
// record (whose scalar fields keep the integrators, the angle filter, the
// held values and the q voltage filter).
struct QtxGfmDroopWork {
  float ParFil[14];  // +0 the fourteen slowly followed coefficients (kHz first)
  float AmpDQFil[2];  // +56
  float HzDrpHpf[2];  // +64 the reference-rate filters' low-pass states
  float VolDrpHpf[2];  // +72
  float GriForm_HzDrp, GriForm_ThetaDrp;  // +80 this step's outputs
  float GriForm_AmpPsDFil, GriForm_WRef, GriForm_WSptScl, GriForm_WDmp;  // +88
  float GriForm_AmpPsQFil, GriForm_VArRef, GriForm_VArSptScl, GriForm_VArDmp;  // +104
  float GriForm_ThetaIntOut, GriForm_VolIntOut;  // +120
  float GriForm_FrtHzOfs, GriForm_FrtThetaOfs, GriForm_ThetaErr, GriForm_VolErr;  // +128
  QtxOffDelayChart PreFrzChart;  // +144 the pre-freeze chart
  uint16_t GriForm_PreFrz;  // +152
  uint8_t Ran;  // +154 the block ran in the previous step
  uint8_t FirstDone;  // +155 its filters have had their first run
  uint8_t FrtRan;  // +156 the ride-through q voltage controller ran
  uint8_t FrtDone;  // +157 its filter has had its first run
  uint8_t ThetaInertRan;  // +158 the inertia of the frequency path ran
  uint8_t VolInertRan;  // +159 and of the voltage path
};
static_assert(sizeof(QtxGfmDroopWork) == 160);

// DC-link voltage control of the DC side: what task 3 and task 1 hand over
// beyond the fast task's record.
struct QtxDcsVolIn {
  float DcsVol_Kaw;  // +0
  float DcsVol_FfB;  // +4
  float DcsVol_FfGainB;  // +8
  float DcsAmp_CeilStep;  // +12 the ceiling's step per call
  float Dcs_HiDynRsThr;  // +16 the rise threshold
  uint8_t Rsv20[4];  // +20 (the high-pass injection's start value is task 3's DcLnk_FilFastIni)
  uint16_t Dcs_AmpEnaC;  // +24 task 1: the current ceiling's enable
  uint16_t Dcs_HpEna;  // +26 and the high-pass injection's
};
static_assert(sizeof(QtxDcsVolIn) == 28);

// DC-link voltage control of the DC side: the charts, the statics and the
// stored values beyond the fast task's record.
struct QtxDcsVolWork {
  QtxOffDelayChart LimHoldChart;  // +0  the limit flag's hold
  QtxOffDelayChart FrtDlyChart;  // +8   Dcs_FrtDly
  QtxOffDelayChart OvChart;  // +16      the over-voltage correction's hold
  QtxOffDelayChart KiBoostChart;  // +24 DcsVol_KiBoost
  float DcsSrc_AmpDMax, DcsSrc_AmpDMin, DcsSrc_VolRef;  // +32
  float DcsVol_Meas, DcsVol_Err, DcsVol_CtlOut, DcsVol_OvCorr;  // +44
  float DcsVol_AmpMax, DcsVol_AmpMin, DcsVol_AmpD, DcsVol_Excess;  // +60
  float DcsAmp_CeilCorr;  // +76
  uint32_t DcsAmp_CeilCnt;  // +80
  float DcsVol_Ff;  // +84 the stored feed-forward F
  float HpFil[2];  // +88 the high-pass injection's filter states
  float Dcs_HpOut;  // +96
  uint16_t DcsSrc_HiDynMod;  // +100
  uint16_t DcsAmp_CeilFlg;  // +102
  uint16_t DcsAmp_CeilIdle;  // +104
  uint16_t DcsAmp_CeilSub;  // +106
  // The DC source chart: bits 0-1 the top state (1 Mode5, 2 Normal), bits
  // 2-3 Mode5's sub-state (1 Neg, 2 Pos, 3 Sel1), bit 4 active.
  uint8_t SrcChart;  // +108
  uint8_t LimChart;  // +109 the limit-flag chart: state 1..3, bit 2 active
  uint8_t CeilChart;  // +110 the ceiling chart: state 1..2, bit 2 active
  uint8_t Dcs_LimHold;  // +111
  uint8_t DcsVol_OvAct;  // +112
  uint8_t DcsVol_LimOut;  // +113
  uint8_t Ran;  // +114 the block ran in the previous step
  uint8_t FirstDone;  // +115 the reference filter and the feed-forward have had their first run
  uint8_t HpRan;  // +116 the high-pass injection ran
  uint8_t HpDone;  // +117 its filters have had their first run
  uint8_t FrzFlg;  // +118 stored: the limit flag with the integrator freeze enabled
  uint8_t OutPos;  // +119 stored: the controller's output before the limit was positive
  // The copies published for other blocks.
  float DcsAmp_CeilCorrOut;  // +120
  uint16_t DcsAmp_CeilFlgOut;  // +124
  uint16_t DcsSrc_HiDynModOut;  // +126
  uint16_t DcsSrc_VolLimSelOut;  // +128
  uint8_t Pad[2];
};
static_assert(sizeof(QtxDcsVolWork) == 132);

// The fast task's frequency-control extension of the instance block: the
// grid-forming droop, inertia and ride-through frequency control and the
// DC-side DC-link voltage control. The record keeps its size.
struct QtxFastFreqExt {
  QtxGfmDroopIn DrpIn;  // +0
  QtxGfmDroopWork Drp;  // +12
  QtxDcsVolIn DvIn;  // +172
  QtxDcsVolWork Dv;  // +200
  uint8_t Reserve[180];  // +332
};
static_assert(sizeof(QtxFastFreqExt) == 512);
static_assert(offsetof(QtxFastFreqExt, Drp) == 12);
static_assert(offsetof(QtxFastFreqExt, DvIn) == 172);
static_assert(offsetof(QtxFastFreqExt, Dv) == 200);
static_assert(offsetof(QtxFastFreqExt, Reserve) == 332);

// The fast task's ride-through extension of the instance block: the
// ride-through block, the resonant and DC-component controllers and the
// alpha-beta current control. Fields are taken from the front of the
// reserve; the record keeps its size.
// Task 3's coefficients of these blocks as the fast task holds them (taken
// at RateCnt1 = 1, the resonators' cosines formed then from the frequency of
// that step; the active damping's are in QtxFastHandOver).
struct QtxFrtCoef {
  float ActDmpHzDef;                                    // +0 the damping's frequency while unsynchronised
  // Resonant voltage controller: kr, c0, c1, a1, kd.
  float VolAB_kr, VolAB_c0, VolAB_c1, VolAB_a1, VolAB_kd;  // +4
  // Vector-length PI: kp, ki per step, kaw, setpoint filter; output maximum.
  float VecLen_Gain[4];                                 // +24
  float VecLen_Umax;                                    // +40
  float PhsAngDl;                                       // +44 delta, rad
  float KeFilCoef;                                      // +48
  float AdmBase;                                        // +52 Yb
  float DdsrfCoef;                                      // +56 kf
  // Harmonic controllers 2, 4, 5, 7: k, c0, c1, a1.
  float Harm[4][4];                                     // +60
  // DC-component controller: measurement filter and its start, gain set.
  float Dc_FilCoef, Dc_FilStart;                        // +124
  float Dc_Gain[4];                                     // +132
  uint8_t HarmVolMod[5];                                // +148 1: the harmonic voltage is the input
  uint8_t Pad153[3];
};
static_assert(sizeof(QtxFrtCoef) == 156);

// The ride-through block (grid-forming, mode 8): active damping, vector
// length, resonant voltage controller, virtual impedance, DDSRF filter.
struct QtxFrtBlkWork {
  float ActDmpKpFil;          // +0
  float ActDmpRes[3];         // +4   first resonator states (ab, bc, ca)
  float ActDmpResQ[3];        // +16  second states
  float ActDmpVol[2];         // +28  GriForm_ActDmpVolA, B
  float VolVecLen;            // +36  GriForm_VolVecLen
  float VecLenSptFil;         // +40
  float VecLenCtlInt;         // +44
  float VolABErrPrv[2];       // +48
  float VolABRes[2];          // +56
  float VolABResPrv[2];       // +64
  float VirtImpKeFil;         // +72
  float VirtImpAmpX[2];       // +76  current filter x, xp, q
  float VirtImpAmpXp[2];      // +84
  float VirtImpAmpQ[2];       // +92
  float VirtImpVolX[2];       // +100 voltage filter xv, qv
  float VirtImpVolQ[2];       // +108
  float VolDQFil[4];          // +116 Pd, Pq, Nd, Nq
  float VolABCtlOut[2];       // +132 monitors 40, 41
  float VolRefCmp[2];         // +140 monitors 42, 43
  float VirtImpVol[2];        // +148 monitors 44, 45
  float VolRef[2];            // +156 monitors 46, 47
  uint8_t FrtBlkActive;       // +164
  uint8_t ActDmpActive;       // +165
  uint8_t VolABCtlActive;     // +166
  uint8_t VirtImpCtlActive;   // +167
  uint8_t VecLenDone;         // +168 the setpoint filter's and the integrator's first run is over
  uint8_t KeFilDone;          // +169
  uint8_t Pad170[2];
};
static_assert(sizeof(QtxFrtBlkWork) == 172);

// Harmonic controllers 2, 4, 5, 7 and the DC-component controller.
struct QtxHarmCtlWork {
  float Res[4][2];            // +0   alpha, beta per harmonic
  float ResPrv[4][2];         // +32
  float Out[5][2];            // +64  AcCtl_AmpAB2CtlOut .. 7, then AcCtl_AmpAB0CtlOut
  float DcSptFil[2];          // +104
  float DcMeasFil[2];         // +112
  float DcCtlInt[2];          // +120
  uint8_t Ran[5];             // +128 each controller ran in the previous step
  uint8_t Pad133[3];
};
static_assert(sizeof(QtxHarmCtlWork) == 136);

// Alpha-beta current controller: the reference DC blocker (RA, RB, RC),
// the capacitor-current filters per phase (CD, CE), the measurement notch
// (MF, MG), the controller (HI, HK, HM), the limit ramp, the outputs and
// the monitored intermediate signals.
struct QtxAmpABCtlWork {
  float RA[2], RB[2], RC[2];  // +0
  float CD[3], CE[3];         // +24
  float MF[2], MG[2];         // +48
  float HI[2], HK[2], HM[2];  // +64
  float AcCtl_AmpABRmp;       // +88
  float RmpLim;               // +92 the ramped limit
  float AcCtl_AmpABCtlOut[2];   // +96 monitors 48, 49
  float AcCtl_AmpABSpt[2];      // +104
  float AcCtl_AmpABMeas[2];     // +112
  float AcCtl_AmpABMeasFil[2];  // +120
  float AcCtl_AmpABCtlRaw[2];   // +128
  float AcCtl_AmpABCapAmp[3];   // +136
  uint8_t Ran;                // +148
  uint8_t RmpRan;             // +149
  uint8_t AcCtl_AmpABRmpAct;  // +150
  uint8_t Pad151;
};
static_assert(sizeof(QtxAmpABCtlWork) == 152);

// What the fast task publishes for task 1 beyond the grid-management
// task's input record: the flags of the active-power limitation reason
// (plain fields, every step), the copies held at RateCnt1 = 1, the two
// earlier samples of the source-mode-2 reference, and the grid-management
// task's power limits held for the output area.
struct QtxFastPub {
  float Dcs_AmpMode2RefPrv[2];   // +0 one and two steps back
  float VArSpt_DcAdd;            // +8 held: DcCtl_VArLimOut
  float CtlOut_PQLimT1[2];       // +12 held: GriMng_PQLimNom
  uint8_t Dcs_AmpLimAct;         // +20
  uint8_t Dcs_LimSelAct;         // +21
  uint8_t GriForm_DcAmpLimAct;   // +22
  uint8_t GriForm_DcVolLimAct;   // +23
  uint8_t DcCtl_LimAct;          // +24
  uint8_t Dcs_ModAct;            // +25
  uint8_t GriMng_WFollowTrg;     // +26 held: DcCtl_LimAct
  uint8_t GriForm_QLimActT1;     // +27 held: GriForm_QLimAct
  float DcVolSpt_Ofs;            // +28 held at RateCnt3: the DC-link set-point offset
};
static_assert(sizeof(QtxFastPub) == 32);

struct QtxFastFrtExt {
  QtxFrtCoef K;               // +0
  QtxFrtBlkWork F;            // +156
  QtxHarmCtlWork H;           // +328
  QtxAmpABCtlWork A;          // +464
  QtxFastPub P;               // +616
  uint8_t Reserve[376];       // +648
};
static_assert(offsetof(QtxFastFrtExt, F) == 156);
static_assert(offsetof(QtxFastFrtExt, H) == 328);
static_assert(offsetof(QtxFastFrtExt, A) == 464);
static_assert(offsetof(QtxFastFrtExt, P) == 616);
static_assert(sizeof(QtxFastFrtExt) == 1024);
// Rotating-frame damping: the demodulated voltage and current components,
// the slow averages, the angle, the controller's input filter and
// integrators, the flags.
struct QtxPldWork {
  float Pld_VolDQ[2];      // +0
  float Pld_VolDQAvg[2];   // +8
  float Pld_AmpDQFil[2];   // +16
  float Pld_Theta;         // +24
  float Pld_InFil[2];      // +28
  float Pld_CtlInt[2];     // +36
  float Pld_VolDQHp[2];    // +44 this step's high-passed voltage components
  float Pld_SC[2];         // +52 this step's sine and cosine of the angle
  uint8_t Pld_DemodDone;   // +60 the demodulated values have had their first run
  uint8_t Pld_InFilDone;   // +61
  uint8_t Pld_Active;      // +62
  uint8_t Pad63;
};
static_assert(sizeof(QtxPldWork) == 64);

}  // namespace korva
