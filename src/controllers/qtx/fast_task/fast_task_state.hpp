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

struct QtxPllCoreState {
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
};
static_assert(sizeof(QtxPllCoreState) == 296);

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
  // Inverter current processing and active damping
  uint16_t InvCtl_RunFlg;  // +0
  uint16_t ImpAdpt_Act;  // +2
  uint8_t ActDmp_FilSel;  // +4
  uint16_t CapCmp_Ena;  // +6
  // Ride-through test sequence
  uint8_t FrtTest_Ena;  // +8
  float FrtTest_TrgAngRad;  // +12
  // DQ voltage controller with output limit
  int32_t GriMng_OpMod;  // +16
  // Alpha-beta control enable and DQ freeze
  uint8_t Frt_ActOut;  // +20
  uint16_t AcCtl_DQFrzTrgWord;  // +22
  // DC-link voltage notch and d current setpoint
  float AcCtl_AmpDSptIn;  // +24
  uint8_t AcCtl_HiDynAct;  // +28
  uint8_t AcCtl_AmpDSptFilEna;  // +29
  // DC-side current limits, grid priority and grid charging
  int32_t GriMng_DcMod;  // +32
  uint8_t Dcs_LimEnaA;  // +36
  uint16_t Dcs_SrcSel;  // +38
  uint8_t Dcs_GriPriAct;  // +40
  uint8_t Dcs_GriChaAct;  // +41
  uint8_t Dcs_BrgNoMod2;  // +42
  uint16_t Dcs_ChaBits;  // +44
  // DC-link voltage control of the DC side
  int32_t GriMng_DcSta;  // +48
  uint16_t Dcs_BrgMod;  // +52
  int32_t Dcs_FrtIn;  // +56
  uint8_t Dcs_HiDynEna;  // +60
  uint16_t Dcs_LimEnaB;  // +62
  // Current references, support currents and high-dynamic gains
  uint16_t AcCtl_AmpSptSel;  // +64
  uint16_t AcCtl_HiDynReq;  // +66
  // Ride-through block entry, active damping and vector length
  uint8_t GriForm_Frt_VirtImpActive;  // +68
  // Space-vector modulation
  uint16_t PwmWaySel;  // +70
};
static_assert(sizeof(QtxFastHandOver) == 72);

// The fast task's state in the work area.
struct QtxFastWork {
  QtxFastHandOver In;  // what the fast task reads from the slower tasks
  QtxPllCoreState GriMonCore;  // grid-monitoring loop
  QtxPllCoreState InvCore;     // inverter loop
  QtxPllOut PllInv;            // the inverter loop's record
  QtxFastSnapshot Snap;        // the step's snapshot source
  // Measurement conversion
  float Brg1Amp[3];  // +1384
  float Brg2Amp[3];  // +1396
  float Brg3Amp[3];  // +1408
  float BrgDcVol[3];  // +1420
  float VolLLPk[3];  // +1432
  float VolLL[3];  // +1444
  float VolLLGri[3];  // +1456
  uint16_t MeasStaWord;  // +1468
  int16_t MeasSyncSel;  // +1470
  float MeasAux[4];  // +1472
  // Sequence-decoupled phase-locked loops
  double Pll_HzFilCoef;  // +1488
  uint16_t Pll_RunEna;  // +1496
  uint16_t Pll_HzFilEna;  // +1498
  int16_t Pll_PhsSeq;  // +1500
  // PLL supervision charts
  int16_t Pll_BadCnt;  // +1502
  int16_t Pll_LoVolCnt;  // +1504
  uint16_t Pll_FrzCnt;  // +1506
  uint16_t Pll_WtCnt;  // +1508
  uint16_t Pll_BadCntMax;  // +1510
  uint16_t Pll_FrzCntMax;  // +1512
  // Carrier synchronisation to the grid
  uint16_t Pll_Nsp_SyncSel;  // +1514
  double Nsp_PrdFilCoef;  // +1520
  uint16_t Nsp_WinDwell;  // +1528
  uint16_t Nsp_WinLen;  // +1530
  float Nsp_AngStep;  // +1532
  uint16_t Nsp_AngIdx;  // +1536
  uint16_t Nsp_AngStepAct;  // +1538
  uint16_t Nsp_WinLenAct;  // +1540
  float Nsp_VolPs[2];  // +1544
  float Nsp_VolNs[2];  // +1552
  float Nsp_ErrAbsRing[60];  // +1560
  int16_t Nsp_ErrAbsIdx;  // +1800
  double Nsp_PrdFil;  // +1808
  uint32_t Nsp_Tmr;  // +1816
  float Nsp_Eng;  // +1820
  float Nsp_AngStart[2];  // +1824
  float Nsp_VolPsStart[2];  // +1832
  // Grid-point voltage estimates and publication
  float VolGriMon_Ratio;  // +1840
  float AmpInvPrv[2];  // +1844
  float VolLLGri_Fund[3];  // +1852
  float VolLLGri_FundQ[3];  // +1864
  float VolLLGri_Res[3];  // +1876
  // Inverter synchronisation source
  int8_t SyncSrcSel;  // +1888
  int8_t SyncAngSel;  // +1889
  int16_t GriForm_SyncPhsSeq;  // +1890
  uint32_t GriForm_SyncTmr;  // +1892
  uint32_t GriForm_SyncSrchTmr;  // +1896
  // Inverter current processing and active damping
  float ActDmp_VolPsFil[2];  // +1900
  float ActDmp_VolNsFil[2];  // +1908
  float AmpInv_AuxFil;  // +1916
  float AmpInv_PsFil[2];  // +1920
  float AmpInv_NsFil[2];  // +1928
  float BrgAmp_ResX[3][3];  // +1936
  float BrgAmp_ResY[3][3];  // +1972
  float ActDmp_VolNsDQ[2];  // +2008
  float AmpGri_PsDQ[2];  // +2016
  float AmpGri_NsDQ[2];  // +2024
  // Line-voltage resonant filters and DC-link voltage selection
  float VolLL_Fund[3];  // +2032
  float VolLL_FundQ[3];  // +2044
  float VolLL_Res[3];  // +2056
  float DcVol_Rip;  // +2068
  // Grid-forming section input stage
  float VecLenRiseLim;  // +2072
  float VecLenFallLim;  // +2076
  uint16_t VecLenRiseEna;  // +2080
  uint16_t VecLenFallEna;  // +2082
  // Grid-forming current limitation
  uint8_t GriForm_DLimAct;  // +2084
  uint8_t GriForm_QLimAct;  // +2085
  uint8_t GriForm_DLimAtVol;  // +2086
  // Vector-length control and DC-link voltage references
  int32_t DcCtl_VArMod;  // +2088
  float DcCtl_VecLenAct;  // +2092
  float DcCtl_VecLenInt;  // +2096
  float DcCtl_VecLenSptFil;  // +2100
  uint8_t DcCtl_VecLenChartCnt;  // +2104
  uint8_t DcCtl_RefRampChartCnt;  // +2105
  float DcCtl_DclVolRefRamp;  // +2108
  float DcCtl_DclVolRefHold;  // +2112
  float DcCtl_DclVolLoPrev;  // +2116
  float DcCtl_VolSumPrev;  // +2120
  uint8_t DcCtl_RefRampDone;  // +2124
  float DcCtl_VArRamp;  // +2128
  float DcCtl_VArFil;  // +2132
  float DcCtl_VArOut;  // +2136
  uint8_t DcCtl_DcMod5Prev;  // +2140
  uint8_t DcCtl_VecLenCtlAct;  // +2141
  // Grid-forming DC band limiters
  float GriForm_DcLimP;  // +2144
  float GriForm_DcLimI;  // +2148
  float GriForm_DcLimOut;  // +2152
  uint8_t GriForm_DcAmpLimLoAct;  // +2156
  uint8_t GriForm_DcAmpLimHiAct;  // +2157
  uint8_t GriForm_DcVolLimHiAct;  // +2158
  uint8_t GriForm_DcVolLimLoAct;  // +2159
  // Grid-forming droop, inertia and ride-through frequency control
  uint8_t GriForm_PreFrzCnt;  // +2160
  // Vector-length reference
  float DcCtl_DclVolRef;  // +2164
  float DcCtl_DclVolCtlOut;  // +2168
  float DcCtl_DclVolRefFil;  // +2172
  float DcCtl_DclVolCtlInt;  // +2176
  uint8_t DcCtl_DclVolLimFlag;  // +2180
  uint8_t DcCtl_DclVolLim;  // +2181
  float VecLenSel;  // +2184
  float VecLenAmpLimOut;  // +2188
  uint8_t VecLenAmpLimAct;  // +2192
  float VecLenAmpLimFil;  // +2196
  float VecLenAmpLimInt;  // +2200
  float VecLenRampOut;  // +2204
  float VecLenRef;  // +2208
  float VecLenRefPos;  // +2212
  // Ride-through test sequence
  uint32_t FrtTest_FltSteps;  // +2216
  uint32_t FrtTest_WaitSteps;  // +2220
  uint16_t FrtTest_TrgMod;  // +2224
  float FrtTest_SptFilCoef;  // +2228
  float FrtTest_SptFilStart;  // +2232
  float PllOut_ThetaPrv;  // +2236
  uint32_t FrtTest_StepCnt;  // +2240
  uint32_t FrtTest_RepeatSteps;  // +2244
  uint16_t FrtTest_FltNum;  // +2248
  // DQ voltage controller with output limit
  float ActDmp_VolPsDQ[2];  // +2252
  float GriForm_VolPsDSpt;  // +2260
  float GriForm_VolPsQSpt;  // +2264
  float AcCtl_VolDQCtlKp;  // +2268
  float AcCtl_VolDQCtlKi;  // +2272
  float VolDQRamp_RiseLim;  // +2276
  float VolDQRamp_Start;  // +2280
  float VolDQRamp_Out[2];  // +2284
  float AcCtl_VolDQSptFil[2];  // +2292
  float AcCtl_VolDQCtlInt[2];  // +2300
  float AcCtl_VolDQCtlOut[2];  // +2308
  // Alpha-beta control enable and DQ freeze
  float AcCtl_AmpDQKiStep;  // +2316
  uint8_t AcCtl_AmpABFrtIn;  // +2320
  uint8_t AcCtl_AmpABFrtDly;  // +2321
  uint8_t AcCtl_AmpABCtlActPrv;  // +2322
  uint16_t AcCtl_DQFrzTrgSmp;  // +2324
  uint16_t AcCtl_DQFrzTrgPrv;  // +2326
  uint8_t AcCtl_DQFrzIn;  // +2328
  uint8_t AcCtl_DQFrzOut;  // +2329
  float AcCtl_AmpDQKiEff;  // +2332
  // DC-link voltage notch and d current setpoint
  int32_t DcCtl_DclNotchEna;  // +2336
  float DcCtl_DclNotchCoef;  // +2340
  float DcCtl_DclNotchStart;  // +2344
  float DcCtl_DclNotchK1;  // +2348
  float DcCtl_DclNotchK2;  // +2352
  float AcCtl_AmpDSptFilCoef;  // +2356
  float DcCtl_DclNotchX;  // +2360
  float DcCtl_DclNotchY;  // +2364
  float DcCtl_DclRipple;  // +2368
  float DcCtl_DclVolNotch;  // +2372
  float AcCtl_AmpDSptFilSt;  // +2376
  float AcCtl_AmpDSptAbs;  // +2380
  // DC-side current limits, grid priority and grid charging
  uint8_t Dcs_AmpAtMax;  // +2384
  uint8_t Dcs_LimSelHi;  // +2385
  uint8_t Dcs_LimSelLo;  // +2386
  // DC-link voltage control of the DC side
  double Dcs_HiDynWinSteps;  // +2392
  uint32_t DcsAmp_CeilStep;  // +2400
  uint32_t DcsAmp_CeilCntLim;  // +2404
  int32_t DcsVol_FfSel;  // +2408
  uint8_t Dcs_FrtDly;  // +2412
  uint16_t DcsSrc_VolLimSel;  // +2414
  float DcsSrc_AmpPrv;  // +2416
  float DcsSrc_AmpRise;  // +2420
  uint16_t DcsSrc_WinCnt;  // +2424
  uint16_t DcsSrc_HoldACnt;  // +2426
  uint16_t DcsSrc_HoldBCnt;  // +2428
  uint16_t DcsSrc_HoldA;  // +2430
  uint16_t DcsSrc_HoldB;  // +2432
  uint16_t DcsSrc_HiDynModPrv;  // +2434
  float DcsVol_RefFil;  // +2436
  float DcsVol_Int;  // +2440
  uint8_t DcsVol_LimFlag;  // +2444
  float DcsAmp_Ceil;  // +2448
  float Dcs_AmpDRef;  // +2452
  float DcsHp_Inj;  // +2456
  uint8_t DcsVol_KiBoost;  // +2460
  // Current references, support currents and high-dynamic gains
  uint32_t AcCtl_HiDynDlySteps;  // +2464
  uint32_t AcCtl_HiDynOnSteps;  // +2468
  uint32_t AcCtl_HiDynOffSteps;  // +2472
  // DQ current control and sequence voltage setpoints
  uint16_t AcCtl_AmpNsDQCtlEna;  // +2476
  uint16_t AcCtl_VolNsDQCtlEna;  // +2478
  float AcCtl_AmpDQCtlVol[2];  // +2480
  float AcCtl_AmpDQCtlOut[2];  // +2488
  // Ride-through block entry, active damping and vector length
  int32_t Nsp_StPub;  // +2496
  uint8_t GriForm_FrtBlkActive;  // +2500
  uint8_t GriForm_ActDmpActive;  // +2501
  float GriForm_ActDmpKpFil;  // +2504
  float GriForm_ActDmpRes[3];  // +2508
  float GriForm_ActDmpResQ[3];  // +2520
  // Alpha-beta current controller and total voltage reference
  float AcCtl_AmpABRmp;  // +2532
  // Frequency-deviation voltage correction
  uint8_t HzDevCor_Ena;  // +2536
  uint16_t HzDevCor_HzSel;  // +2538
  int32_t HzDevCor_Mod;  // +2540
  float HzDevCor_HzFil;  // +2544
  float HzDevCor_HzRef;  // +2548
  float HzDevCor_Int;  // +2552
  // Rotating-frame damping at a fixed frequency multiple
  uint8_t Pld_Ena;  // +2556
  // Pulse release, peak-voltage limit and pulse blocking
  uint8_t FrtPro_PwmRls;  // +2557
  uint8_t VCtl_PkLimPwmRls;  // +2558
  uint8_t VCtl_PkLimBlkPwmRls;  // +2559
  double VCtl_PkLimBlkPwm_DeactFlg;  // +2560
  uint16_t PwmBrgRlsWord;  // +2568
  // Closing updates and ride-through voltage-step detection
  uint16_t FrtHiGra_Det;  // +2570
};
static_assert(sizeof(QtxFastWork) == 2576);

}  // namespace korva
