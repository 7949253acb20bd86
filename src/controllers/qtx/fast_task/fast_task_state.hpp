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
  uint8_t Pll_RingFirst;  // +292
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
};
static_assert(sizeof(QtxPllState) == 368);

// Task 3's coefficients and thresholds of one loop.
struct QtxPllCoef {
  float Pll_Kp;  // +0
  float Pll_KiTs;  // +4
  float Pll_Kaw;  // +8
  float Pll_ErrLim;  // +12
  float Pll_SeqFilCoef;  // +16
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
  // Inverter current processing and active damping
  uint16_t InvCtl_RunFlg;  // +160
  uint16_t ImpAdpt_Act;  // +162
  uint8_t ActDmp_FilSel;  // +164
  uint16_t CapCmp_Ena;  // +166
  // Ride-through test sequence
  uint8_t FrtTest_Ena;  // +168
  float FrtTest_TrgAngRad;  // +172
  // DQ voltage controller with output limit
  int32_t GriMng_OpMod;  // +176
  // Alpha-beta control enable and DQ freeze
  uint8_t Frt_ActOut;  // +180
  uint16_t AcCtl_DQFrzTrgWord;  // +182
  // DC-link voltage notch and d current setpoint
  float AcCtl_AmpDSptIn;  // +184
  uint8_t AcCtl_HiDynAct;  // +188
  uint8_t AcCtl_AmpDSptFilEna;  // +189
  // DC-side current limits, grid priority and grid charging
  int32_t GriMng_DcMod;  // +192
  uint8_t Dcs_LimEnaA;  // +196
  uint16_t Dcs_SrcSel;  // +198
  uint8_t Dcs_GriPriAct;  // +200
  uint8_t Dcs_GriChaAct;  // +201
  uint8_t Dcs_BrgNoMod2;  // +202
  uint16_t Dcs_ChaBits;  // +204
  // DC-link voltage control of the DC side
  int32_t GriMng_DcSta;  // +208
  uint16_t Dcs_BrgMod;  // +212
  int32_t Dcs_FrtIn;  // +216
  uint8_t Dcs_HiDynEna;  // +220
  uint16_t Dcs_LimEnaB;  // +222
  // Current references, support currents and high-dynamic gains
  uint16_t AcCtl_AmpSptSel;  // +224
  uint16_t AcCtl_HiDynReq;  // +226
  // Ride-through block entry, active damping and vector length
  uint8_t GriForm_Frt_VirtImpActive;  // +228
  // Space-vector modulation
  uint16_t PwmWaySel;  // +230
};
static_assert(sizeof(QtxFastHandOver) == 232);

// The fast task's state in the work area.
struct QtxFastWork {
  QtxFastHandOver In;  // what the fast task reads from the slower tasks
  QtxPllState GriMonPll;  // the grid-monitoring loop and its chart
  QtxPllState InvPll;     // the inverter loop and its chart
  QtxPllOut PllInv;            // the inverter loop's record
  QtxFastSnapshot Snap;        // the step's snapshot source
  // Measurement conversion
  float Brg1Amp[3];  // +1688
  float Brg2Amp[3];  // +1700
  float Brg3Amp[3];  // +1712
  float BrgDcVol[3];  // +1724
  float VolLLPk[3];  // +1736
  float VolLL[3];  // +1748
  float VolLLGri[3];  // +1760
  uint16_t MeasStaWord;  // +1772
  int16_t MeasSyncSel;  // +1774
  float MeasAux[4];  // +1776
  // Carrier synchronisation to the grid
  uint16_t Pll_Nsp_SyncSel;  // +1792
  double Nsp_PrdFilCoef;  // +1800
  uint16_t Nsp_WinDwell;  // +1808
  uint16_t Nsp_WinLen;  // +1810
  float Nsp_AngStep;  // +1812
  uint16_t Nsp_AngIdx;  // +1816
  uint16_t Nsp_AngStepAct;  // +1818
  uint16_t Nsp_WinLenAct;  // +1820
  float Nsp_VolPs[2];  // +1824
  float Nsp_VolNs[2];  // +1832
  float Nsp_ErrAbsRing[60];  // +1840
  int16_t Nsp_ErrAbsIdx;  // +2080
  double Nsp_PrdFil;  // +2088
  uint32_t Nsp_Tmr;  // +2096
  float Nsp_Eng;  // +2100
  float Nsp_AngStart[2];  // +2104
  float Nsp_VolPsStart[2];  // +2112
  // Grid-point voltage estimates and publication
  float VolGriMon_Ratio;  // +2120
  float AmpInvPrv[2];  // +2124
  float VolLLGri_Fund[3];  // +2132
  float VolLLGri_FundQ[3];  // +2144
  float VolLLGri_Res[3];  // +2156
  // Inverter synchronisation source
  int8_t SyncSrcSel;  // +2168
  int8_t SyncAngSel;  // +2169
  int16_t GriForm_SyncPhsSeq;  // +2170
  uint32_t GriForm_SyncTmr;  // +2172
  uint32_t GriForm_SyncSrchTmr;  // +2176
  // Inverter current processing and active damping
  float ActDmp_VolPsFil[2];  // +2180
  float ActDmp_VolNsFil[2];  // +2188
  float AmpInv_AuxFil;  // +2196
  float AmpInv_PsFil[2];  // +2200
  float AmpInv_NsFil[2];  // +2208
  float BrgAmp_ResX[3][3];  // +2216
  float BrgAmp_ResY[3][3];  // +2252
  float ActDmp_VolNsDQ[2];  // +2288
  float AmpGri_PsDQ[2];  // +2296
  float AmpGri_NsDQ[2];  // +2304
  // Line-voltage resonant filters and DC-link voltage selection
  float VolLL_Fund[3];  // +2312
  float VolLL_FundQ[3];  // +2324
  float VolLL_Res[3];  // +2336
  float DcVol_Rip;  // +2348
  // Grid-forming section input stage
  float VecLenRiseLim;  // +2352
  float VecLenFallLim;  // +2356
  uint16_t VecLenRiseEna;  // +2360
  uint16_t VecLenFallEna;  // +2362
  // Grid-forming current limitation
  uint8_t GriForm_DLimAct;  // +2364
  uint8_t GriForm_QLimAct;  // +2365
  uint8_t GriForm_DLimAtVol;  // +2366
  // Vector-length control and DC-link voltage references
  int32_t DcCtl_VArMod;  // +2368
  float DcCtl_VecLenAct;  // +2372
  float DcCtl_VecLenInt;  // +2376
  float DcCtl_VecLenSptFil;  // +2380
  uint8_t DcCtl_VecLenChartCnt;  // +2384
  uint8_t DcCtl_RefRampChartCnt;  // +2385
  float DcCtl_DclVolRefRamp;  // +2388
  float DcCtl_DclVolRefHold;  // +2392
  float DcCtl_DclVolLoPrev;  // +2396
  float DcCtl_VolSumPrev;  // +2400
  uint8_t DcCtl_RefRampDone;  // +2404
  float DcCtl_VArRamp;  // +2408
  float DcCtl_VArFil;  // +2412
  float DcCtl_VArOut;  // +2416
  uint8_t DcCtl_DcMod5Prev;  // +2420
  uint8_t DcCtl_VecLenCtlAct;  // +2421
  // Grid-forming DC band limiters
  float GriForm_DcLimP;  // +2424
  float GriForm_DcLimI;  // +2428
  float GriForm_DcLimOut;  // +2432
  uint8_t GriForm_DcAmpLimLoAct;  // +2436
  uint8_t GriForm_DcAmpLimHiAct;  // +2437
  uint8_t GriForm_DcVolLimHiAct;  // +2438
  uint8_t GriForm_DcVolLimLoAct;  // +2439
  // Grid-forming droop, inertia and ride-through frequency control
  uint8_t GriForm_PreFrzCnt;  // +2440
  // Vector-length reference
  float DcCtl_DclVolRef;  // +2444
  float DcCtl_DclVolCtlOut;  // +2448
  float DcCtl_DclVolRefFil;  // +2452
  float DcCtl_DclVolCtlInt;  // +2456
  uint8_t DcCtl_DclVolLimFlag;  // +2460
  uint8_t DcCtl_DclVolLim;  // +2461
  float VecLenSel;  // +2464
  float VecLenAmpLimOut;  // +2468
  uint8_t VecLenAmpLimAct;  // +2472
  float VecLenAmpLimFil;  // +2476
  float VecLenAmpLimInt;  // +2480
  float VecLenRampOut;  // +2484
  float VecLenRef;  // +2488
  float VecLenRefPos;  // +2492
  // Ride-through test sequence
  uint32_t FrtTest_FltSteps;  // +2496
  uint32_t FrtTest_WaitSteps;  // +2500
  uint16_t FrtTest_TrgMod;  // +2504
  float FrtTest_SptFilCoef;  // +2508
  float FrtTest_SptFilStart;  // +2512
  float PllOut_ThetaPrv;  // +2516
  uint32_t FrtTest_StepCnt;  // +2520
  uint32_t FrtTest_RepeatSteps;  // +2524
  uint16_t FrtTest_FltNum;  // +2528
  // DQ voltage controller with output limit
  float ActDmp_VolPsDQ[2];  // +2532
  float GriForm_VolPsDSpt;  // +2540
  float GriForm_VolPsQSpt;  // +2544
  float AcCtl_VolDQCtlKp;  // +2548
  float AcCtl_VolDQCtlKi;  // +2552
  float VolDQRamp_RiseLim;  // +2556
  float VolDQRamp_Start;  // +2560
  float VolDQRamp_Out[2];  // +2564
  float AcCtl_VolDQSptFil[2];  // +2572
  float AcCtl_VolDQCtlInt[2];  // +2580
  float AcCtl_VolDQCtlOut[2];  // +2588
  // Alpha-beta control enable and DQ freeze
  float AcCtl_AmpDQKiStep;  // +2596
  uint8_t AcCtl_AmpABFrtIn;  // +2600
  uint8_t AcCtl_AmpABFrtDly;  // +2601
  uint8_t AcCtl_AmpABCtlActPrv;  // +2602
  uint16_t AcCtl_DQFrzTrgSmp;  // +2604
  uint16_t AcCtl_DQFrzTrgPrv;  // +2606
  uint8_t AcCtl_DQFrzIn;  // +2608
  uint8_t AcCtl_DQFrzOut;  // +2609
  float AcCtl_AmpDQKiEff;  // +2612
  // DC-link voltage notch and d current setpoint
  int32_t DcCtl_DclNotchEna;  // +2616
  float DcCtl_DclNotchCoef;  // +2620
  float DcCtl_DclNotchStart;  // +2624
  float DcCtl_DclNotchK1;  // +2628
  float DcCtl_DclNotchK2;  // +2632
  float AcCtl_AmpDSptFilCoef;  // +2636
  float DcCtl_DclNotchX;  // +2640
  float DcCtl_DclNotchY;  // +2644
  float DcCtl_DclRipple;  // +2648
  float DcCtl_DclVolNotch;  // +2652
  float AcCtl_AmpDSptFilSt;  // +2656
  float AcCtl_AmpDSptAbs;  // +2660
  // DC-side current limits, grid priority and grid charging
  uint8_t Dcs_AmpAtMax;  // +2664
  uint8_t Dcs_LimSelHi;  // +2665
  uint8_t Dcs_LimSelLo;  // +2666
  // DC-link voltage control of the DC side
  double Dcs_HiDynWinSteps;  // +2672
  uint32_t DcsAmp_CeilStep;  // +2680
  uint32_t DcsAmp_CeilCntLim;  // +2684
  int32_t DcsVol_FfSel;  // +2688
  uint8_t Dcs_FrtDly;  // +2692
  uint16_t DcsSrc_VolLimSel;  // +2694
  float DcsSrc_AmpPrv;  // +2696
  float DcsSrc_AmpRise;  // +2700
  uint16_t DcsSrc_WinCnt;  // +2704
  uint16_t DcsSrc_HoldACnt;  // +2706
  uint16_t DcsSrc_HoldBCnt;  // +2708
  uint16_t DcsSrc_HoldA;  // +2710
  uint16_t DcsSrc_HoldB;  // +2712
  uint16_t DcsSrc_HiDynModPrv;  // +2714
  float DcsVol_RefFil;  // +2716
  float DcsVol_Int;  // +2720
  uint8_t DcsVol_LimFlag;  // +2724
  float Dcs_AmpDRef;  // +2728
  float DcsHp_Inj;  // +2732
  uint8_t DcsVol_KiBoost;  // +2736
  // Current references, support currents and high-dynamic gains
  uint32_t AcCtl_HiDynDlySteps;  // +2740
  uint32_t AcCtl_HiDynOnSteps;  // +2744
  uint32_t AcCtl_HiDynOffSteps;  // +2748
  // DQ current control and sequence voltage setpoints
  uint16_t AcCtl_AmpNsDQCtlEna;  // +2752
  uint16_t AcCtl_VolNsDQCtlEna;  // +2754
  float AcCtl_AmpDQCtlVol[2];  // +2756
  float AcCtl_AmpDQCtlOut[2];  // +2764
  // Ride-through block entry, active damping and vector length
  int32_t Nsp_StPub;  // +2772
  uint8_t GriForm_FrtBlkActive;  // +2776
  uint8_t GriForm_ActDmpActive;  // +2777
  float GriForm_ActDmpKpFil;  // +2780
  float GriForm_ActDmpRes[3];  // +2784
  float GriForm_ActDmpResQ[3];  // +2796
  // Alpha-beta current controller and total voltage reference
  float AcCtl_AmpABRmp;  // +2808
  // Frequency-deviation voltage correction
  uint8_t HzDevCor_Ena;  // +2812
  uint16_t HzDevCor_HzSel;  // +2814
  int32_t HzDevCor_Mod;  // +2816
  float HzDevCor_HzFil;  // +2820
  float HzDevCor_HzRef;  // +2824
  float HzDevCor_Int;  // +2828
  // Rotating-frame damping at a fixed frequency multiple
  uint8_t Pld_Ena;  // +2832
  // Pulse release, peak-voltage limit and pulse blocking
  uint8_t FrtPro_PwmRls;  // +2833
  uint8_t VCtl_PkLimPwmRls;  // +2834
  uint8_t VCtl_PkLimBlkPwmRls;  // +2835
  double VCtl_PkLimBlkPwm_DeactFlg;  // +2840
  uint16_t PwmBrgRlsWord;  // +2848
  // Closing updates and ride-through voltage-step detection
  uint16_t FrtHiGra_Det;  // +2850
};
static_assert(sizeof(QtxFastWork) == 2856);

}  // namespace korva
