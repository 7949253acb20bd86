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
  // Carrier synchronisation to the grid
  double Nsp_PrdFilCoef;  // +160
  // Inverter current processing and active damping
  uint16_t InvCtl_RunFlg;  // +168
  uint16_t ImpAdpt_Act;  // +170
  uint8_t ActDmp_FilSel;  // +172
  uint16_t CapCmp_Ena;  // +174
  // Ride-through test sequence
  uint8_t FrtTest_Ena;  // +176
  float FrtTest_TrgAngRad;  // +180
  uint32_t FrtTest_FltSteps;  // +184
  uint32_t FrtTest_WaitSteps;  // +188
  float FrtTest_SptFilCoef;  // +192
  float FrtTest_SptFilStart;  // +196
  // DQ voltage controller with output limit
  int32_t GriMng_OpMod;  // +200
  float AcCtl_VolDQCtlKp;  // +204
  float AcCtl_VolDQCtlKi;  // +208
  // Alpha-beta control enable and DQ freeze
  uint8_t Frt_ActOut;  // +212
  uint16_t AcCtl_DQFrzTrgWord;  // +214
  float AcCtl_AmpDQKiStep;  // +216
  // DC-link voltage notch and d current setpoint
  float DcCtl_DclNotchCoef;  // +220
  float DcCtl_DclNotchStart;  // +224
  float DcCtl_DclNotchK1;  // +228
  float DcCtl_DclNotchK2;  // +232
  float AcCtl_AmpDSptIn;  // +236
  float AcCtl_AmpDSptFilCoef;  // +240
  uint8_t AcCtl_HiDynAct;  // +244
  uint8_t AcCtl_AmpDSptFilEna;  // +245
  // DC-side current limits, grid priority and grid charging
  int32_t GriMng_DcMod;  // +248
  uint8_t Dcs_LimEnaA;  // +252
  uint16_t Dcs_SrcSel;  // +254
  uint8_t Dcs_GriPriAct;  // +256
  uint8_t Dcs_GriChaAct;  // +257
  uint8_t Dcs_BrgNoMod2;  // +258
  uint16_t Dcs_ChaBits;  // +260
  // DC-link voltage control of the DC side
  int32_t GriMng_DcSta;  // +264
  uint16_t Dcs_BrgMod;  // +268
  int32_t Dcs_FrtIn;  // +272
  uint8_t Dcs_HiDynEna;  // +276
  uint16_t Dcs_LimEnaB;  // +278
  double Dcs_HiDynWinSteps;  // +280
  uint32_t DcsAmp_CeilStep;  // +288
  uint32_t DcsAmp_CeilCntLim;  // +292
  // Current references, support currents and high-dynamic gains
  uint16_t AcCtl_AmpSptSel;  // +296
  uint16_t AcCtl_HiDynReq;  // +298
  // Ride-through block entry, active damping and vector length
  uint8_t GriForm_Frt_VirtImpActive;  // +300
  // Space-vector modulation
  uint16_t PwmWaySel;  // +302
};
static_assert(sizeof(QtxFastHandOver) == 304);

// The fast task's state in the work area.
struct QtxFastWork {
  QtxFastHandOver In;  // what the fast task reads from the slower tasks
  QtxPllState GriMonPll;  // the grid-monitoring loop and its chart
  QtxPllState InvPll;     // the inverter loop and its chart
  QtxPllOut PllInv;            // the inverter loop's record
  QtxFastSnapshot Snap;        // the step's snapshot source
  // Measurement conversion
  float Brg1Amp[3];  // +1760
  float Brg2Amp[3];  // +1772
  float Brg3Amp[3];  // +1784
  float BrgDcVol[3];  // +1796
  float VolLLPk[3];  // +1808
  float VolLL[3];  // +1820
  float VolLLGri[3];  // +1832
  uint16_t MeasStaWord;  // +1844
  int16_t MeasSyncSel;  // +1846
  float MeasAux[4];  // +1848
  // Carrier synchronisation to the grid
  uint16_t Pll_Nsp_SyncSel;  // +1864
  uint16_t Nsp_WinDwell;  // +1866
  uint16_t Nsp_WinLen;  // +1868
  float Nsp_AngStep;  // +1872
  uint16_t Nsp_AngIdx;  // +1876
  uint16_t Nsp_AngStepAct;  // +1878
  uint16_t Nsp_WinLenAct;  // +1880
  float Nsp_VolPs[2];  // +1884
  float Nsp_VolNs[2];  // +1892
  float Nsp_ErrAbsRing[60];  // +1900
  int16_t Nsp_ErrAbsIdx;  // +2140
  double Nsp_PrdFil;  // +2144
  uint32_t Nsp_Tmr;  // +2152
  float Nsp_Eng;  // +2156
  float Nsp_AngStart[2];  // +2160
  float Nsp_VolPsStart[2];  // +2168
  // Grid-point voltage estimates and publication
  float VolGriMon_Ratio;  // +2176
  float AmpInvPrv[2];  // +2180
  float VolLLGri_Fund[3];  // +2188
  float VolLLGri_FundQ[3];  // +2200
  float VolLLGri_Res[3];  // +2212
  // Inverter synchronisation source
  int8_t SyncSrcSel;  // +2224
  int8_t SyncAngSel;  // +2225
  int16_t GriForm_SyncPhsSeq;  // +2226
  uint32_t GriForm_SyncTmr;  // +2228
  uint32_t GriForm_SyncSrchTmr;  // +2232
  // Inverter current processing and active damping
  float ActDmp_VolPsFil[2];  // +2236
  float ActDmp_VolNsFil[2];  // +2244
  float AmpInv_AuxFil;  // +2252
  float AmpInv_PsFil[2];  // +2256
  float AmpInv_NsFil[2];  // +2264
  float BrgAmp_ResX[3][3];  // +2272
  float BrgAmp_ResY[3][3];  // +2308
  float ActDmp_VolNsDQ[2];  // +2344
  float AmpGri_PsDQ[2];  // +2352
  float AmpGri_NsDQ[2];  // +2360
  // Line-voltage resonant filters and DC-link voltage selection
  float VolLL_Fund[3];  // +2368
  float VolLL_FundQ[3];  // +2380
  float VolLL_Res[3];  // +2392
  float DcVol_Rip;  // +2404
  // Grid-forming section input stage
  float VecLenRiseLim;  // +2408
  float VecLenFallLim;  // +2412
  uint16_t VecLenRiseEna;  // +2416
  uint16_t VecLenFallEna;  // +2418
  // Grid-forming current limitation
  uint8_t GriForm_DLimAct;  // +2420
  uint8_t GriForm_QLimAct;  // +2421
  uint8_t GriForm_DLimAtVol;  // +2422
  // Vector-length control and DC-link voltage references
  int32_t DcCtl_VArMod;  // +2424
  float DcCtl_VecLenAct;  // +2428
  float DcCtl_VecLenInt;  // +2432
  float DcCtl_VecLenSptFil;  // +2436
  uint8_t DcCtl_VecLenChartCnt;  // +2440
  uint8_t DcCtl_RefRampChartCnt;  // +2441
  float DcCtl_DclVolRefRamp;  // +2444
  float DcCtl_DclVolRefHold;  // +2448
  float DcCtl_DclVolLoPrev;  // +2452
  float DcCtl_VolSumPrev;  // +2456
  uint8_t DcCtl_RefRampDone;  // +2460
  float DcCtl_VArRamp;  // +2464
  float DcCtl_VArFil;  // +2468
  float DcCtl_VArOut;  // +2472
  uint8_t DcCtl_DcMod5Prev;  // +2476
  uint8_t DcCtl_VecLenCtlAct;  // +2477
  // Grid-forming DC band limiters
  float GriForm_DcLimP;  // +2480
  float GriForm_DcLimI;  // +2484
  float GriForm_DcLimOut;  // +2488
  uint8_t GriForm_DcAmpLimLoAct;  // +2492
  uint8_t GriForm_DcAmpLimHiAct;  // +2493
  uint8_t GriForm_DcVolLimHiAct;  // +2494
  uint8_t GriForm_DcVolLimLoAct;  // +2495
  // Grid-forming droop, inertia and ride-through frequency control
  uint8_t GriForm_PreFrzCnt;  // +2496
  // Vector-length reference
  float DcCtl_DclVolRef;  // +2500
  float DcCtl_DclVolCtlOut;  // +2504
  float DcCtl_DclVolRefFil;  // +2508
  float DcCtl_DclVolCtlInt;  // +2512
  uint8_t DcCtl_DclVolLimFlag;  // +2516
  uint8_t DcCtl_DclVolLim;  // +2517
  float VecLenSel;  // +2520
  float VecLenAmpLimOut;  // +2524
  uint8_t VecLenAmpLimAct;  // +2528
  float VecLenAmpLimFil;  // +2532
  float VecLenAmpLimInt;  // +2536
  float VecLenRampOut;  // +2540
  float VecLenRef;  // +2544
  float VecLenRefPos;  // +2548
  // Ride-through test sequence
  uint16_t FrtTest_TrgMod;  // +2552
  float PllOut_ThetaPrv;  // +2556
  uint32_t FrtTest_StepCnt;  // +2560
  uint32_t FrtTest_RepeatSteps;  // +2564
  uint16_t FrtTest_FltNum;  // +2568
  // DQ voltage controller with output limit
  float ActDmp_VolPsDQ[2];  // +2572
  float GriForm_VolPsDSpt;  // +2580
  float GriForm_VolPsQSpt;  // +2584
  float VolDQRamp_RiseLim;  // +2588
  float VolDQRamp_Start;  // +2592
  float VolDQRamp_Out[2];  // +2596
  float AcCtl_VolDQSptFil[2];  // +2604
  float AcCtl_VolDQCtlInt[2];  // +2612
  float AcCtl_VolDQCtlOut[2];  // +2620
  // Alpha-beta control enable and DQ freeze
  uint8_t AcCtl_AmpABFrtIn;  // +2628
  uint8_t AcCtl_AmpABFrtDly;  // +2629
  uint8_t AcCtl_AmpABCtlActPrv;  // +2630
  uint16_t AcCtl_DQFrzTrgSmp;  // +2632
  uint16_t AcCtl_DQFrzTrgPrv;  // +2634
  uint8_t AcCtl_DQFrzIn;  // +2636
  uint8_t AcCtl_DQFrzOut;  // +2637
  float AcCtl_AmpDQKiEff;  // +2640
  // DC-link voltage notch and d current setpoint
  int32_t DcCtl_DclNotchEna;  // +2644
  float DcCtl_DclNotchX;  // +2648
  float DcCtl_DclNotchY;  // +2652
  float DcCtl_DclRipple;  // +2656
  float DcCtl_DclVolNotch;  // +2660
  float AcCtl_AmpDSptFilSt;  // +2664
  float AcCtl_AmpDSptAbs;  // +2668
  // DC-side current limits, grid priority and grid charging
  uint8_t Dcs_AmpAtMax;  // +2672
  uint8_t Dcs_LimSelHi;  // +2673
  uint8_t Dcs_LimSelLo;  // +2674
  // DC-link voltage control of the DC side
  int32_t DcsVol_FfSel;  // +2676
  uint8_t Dcs_FrtDly;  // +2680
  uint16_t DcsSrc_VolLimSel;  // +2682
  float DcsSrc_AmpPrv;  // +2684
  float DcsSrc_AmpRise;  // +2688
  uint16_t DcsSrc_WinCnt;  // +2692
  uint16_t DcsSrc_HoldACnt;  // +2694
  uint16_t DcsSrc_HoldBCnt;  // +2696
  uint16_t DcsSrc_HoldA;  // +2698
  uint16_t DcsSrc_HoldB;  // +2700
  uint16_t DcsSrc_HiDynModPrv;  // +2702
  float DcsVol_RefFil;  // +2704
  float DcsVol_Int;  // +2708
  uint8_t DcsVol_LimFlag;  // +2712
  float Dcs_AmpDRef;  // +2716
  float DcsHp_Inj;  // +2720
  uint8_t DcsVol_KiBoost;  // +2724
  // Current references, support currents and high-dynamic gains
  uint32_t AcCtl_HiDynDlySteps;  // +2728
  uint32_t AcCtl_HiDynOnSteps;  // +2732
  uint32_t AcCtl_HiDynOffSteps;  // +2736
  // DQ current control and sequence voltage setpoints
  uint16_t AcCtl_AmpNsDQCtlEna;  // +2740
  uint16_t AcCtl_VolNsDQCtlEna;  // +2742
  float AcCtl_AmpDQCtlVol[2];  // +2744
  float AcCtl_AmpDQCtlOut[2];  // +2752
  // Ride-through block entry, active damping and vector length
  int32_t Nsp_StPub;  // +2760
  uint8_t GriForm_FrtBlkActive;  // +2764
  uint8_t GriForm_ActDmpActive;  // +2765
  float GriForm_ActDmpKpFil;  // +2768
  float GriForm_ActDmpRes[3];  // +2772
  float GriForm_ActDmpResQ[3];  // +2784
  // Alpha-beta current controller and total voltage reference
  float AcCtl_AmpABRmp;  // +2796
  // Frequency-deviation voltage correction
  uint8_t HzDevCor_Ena;  // +2800
  uint16_t HzDevCor_HzSel;  // +2802
  int32_t HzDevCor_Mod;  // +2804
  float HzDevCor_HzFil;  // +2808
  float HzDevCor_HzRef;  // +2812
  float HzDevCor_Int;  // +2816
  // Rotating-frame damping at a fixed frequency multiple
  uint8_t Pld_Ena;  // +2820
  // Pulse release, peak-voltage limit and pulse blocking
  uint8_t FrtPro_PwmRls;  // +2821
  uint8_t VCtl_PkLimPwmRls;  // +2822
  uint8_t VCtl_PkLimBlkPwmRls;  // +2823
  double VCtl_PkLimBlkPwm_DeactFlg;  // +2824
  uint16_t PwmBrgRlsWord;  // +2832
  // Closing updates and ride-through voltage-step detection
  uint16_t FrtHiGra_Det;  // +2834
};
static_assert(sizeof(QtxFastWork) == 2840);

}  // namespace korva
