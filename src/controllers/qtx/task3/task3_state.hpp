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
};
static_assert(sizeof(QtxT3ToT1) == 52);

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
  uint8_t DcDc_UntMsk;  // +92
  float DcDc_WPosIn;  // +96
  float DcDc_WAct;  // +100
  float DcDc_WOfs;  // +104
  // DC/DC unit power limits
  float DcDc_UntSoc;  // +108
  float DcDc_VolIn;  // +112
  float DcDc_DclVol;  // +116
  float DcDc_AmpMax;  // +120
  float DcDc_WFil;  // +124
  float DcDc_DschWLimPrv;  // +128
  float DcDc_ChaWLimPrv;  // +132
  float DcDc_DschWLimFil;  // +136
  float DcDc_ChaWLimFil;  // +140
  uint16_t DcDc_UntStaWrd;  // +144
  // Conversion-ratio estimate and slow handover values
  float Eff_PwrFilCoef;  // +148
  float Eff_PwrFilRst;  // +152
  float Eff_Ratio;  // +156
  float Eff_RatioFil;  // +160
  uint8_t Eff_RatioBypPrev;  // +164
  uint8_t Eff_RatioFilInit;  // +165
  float Eff_RatioOut;  // +168
  float Avg_WDcPosOut;  // +172
  float Avg_WAcPosOut;  // +176
  float Avg_VArPosOut;  // +180
  float Avg_VArNegOut;  // +184
  float Avg_WDcNegOut;  // +188
  float Avg_WAcNegOut;  // +192
  // DC/DC unit power sharing
  float DcDc_DschWgt[8];  // +196
  float DcDc_ChaWgt[8];  // +228
  float DcDc_DschWAlloc[8];  // +260
  float DcDc_ChaWAlloc[8];  // +292
  float DcDc_WBal[8];  // +324
  // DC/DC unit balance supervision and power windows
  uint8_t DcDc_BalSetOut[8];  // +356
  uint8_t DcDc_BalRstOut[8];  // +364
  uint8_t DcDc_BalLatch[8];  // +372
  uint8_t DcDc_DschAtLimPrv[8];  // +380
  uint8_t DcDc_ChaAtLimPrv[8];  // +388
  // FRT test settings
  uint16_t FrtTest_FltTypA;  // +396
  float FrtTest_VolPsDFacOut;  // +400
  float FrtTest_VolPsQFacOut;  // +404
  float FrtTest_VolNsDFacOut;  // +408
  float FrtTest_VolNsQFacOut;  // +412
  float FrtTest_VolSptCoef;  // +416
  float FrtTest_VolSptIni;  // +420
  // Modulation constants, delay compensation and SVM mode selection
  int32_t Svm_SecMod;  // +424
  uint16_t Svm_VarSelA;  // +428
  uint16_t Svm_VarSelB;  // +430
  float Svm_FixK1;  // +432
  float Svm_FixK2;  // +436
  float Svm_FixVec[3];  // +440
  float Svm_AmpRefFac;  // +452
  float AcCtl_IgbtDlComp;  // +456
  float AcCtl_PhsAngDl;  // +460
  float Svm_AmpRef;  // +464
  float Svm_FixK0Out;  // +468
  float Svm_FixK1Out;  // +472
  float Svm_FixK2Out;  // +476
  int32_t Svm_ChartMod;  // +480
  int32_t Svm_ReqMod;  // +484
  int32_t Svm_ActMod;  // +488
  uint16_t Svm_SwapAct;  // +492
  // Power-factor characteristic points
  float PFCtlW_CrvW[5];  // +496
  float PFCtlW_CrvPF[5];  // +516
  float PFCtlW_FilCoef;  // +536
  float PFCtlW_FilIni;  // +540
  int32_t VArCtlW_ZeroArg;  // +544
  // PLL design and base-rate filter coefficients
  double Pll_Inv_HzFilCoefB;  // +552
  // Pulse number and PWM synchronisation coefficients
  float Ctl_PwmPlsNum50Hz;  // +560
  float Ctl_PwmPlsNum60Hz;  // +564
  float Ctl_PwmPlsNumRed50Hz;  // +568
  float Ctl_PwmPlsNumRed60Hz;  // +572
  int32_t Ctl_PwmSelMod;  // +576
  float Ctl_PwmPllSetTm;  // +580
  float Ctl_PwmPllDmpRto;  // +584
  // Rate-limit pairs, task-2 tracking values and ride-through test transfer
  float FrtTest_HzOfsVal;  // +588
  // Error masks, step counts, scale factors and end of the task-3 step
  uint32_t ErrChartMsk1;  // +592
  uint32_t ErrChartMsk2;  // +596
  uint32_t ErrChartMsk3;  // +600
  uint32_t ErrChartMsk1Out;  // +604
  uint32_t ErrChartMsk2Out;  // +608
  uint32_t ErrChartMsk3Out;  // +612
  uint16_t ErrChartMsk4;  // +616
  uint16_t ErrChartMsk5;  // +618
  uint16_t ErrChartMsk4Out;  // +620
  uint16_t ErrChartMsk5Out;  // +622
  uint32_t ErrChartMsk6;  // +624
  uint32_t ErrChartMsk6Out;  // +628
  int32_t OpChart_CntA;  // +632
  int32_t OpChart_CntB;  // +636
  int32_t OpChart_CntC;  // +640
  float AmpGraRmpDwnStp;  // +644
  float CmdAuxValLim;  // +648
  int32_t GriPrdHalfCnt;  // +652
  int32_t FrtHiGra_StpCnt;  // +656
  int32_t FrtPro_CycCnt;  // +660
  int32_t FrtPro_BlkPwmCnt;  // +664
  float FrtHiGra_VolGraPk;  // +668
  float FrtPro_VolGraPk;  // +672
  float VArStpFix;  // +676
  float Tsk1FilCoefA;  // +680
  float Tsk1FilCoefB;  // +684
  float Tsk1FilIniB;  // +688
  float Tsk1FilCoefC;  // +692
  float Tsk1FilIniC;  // +696
  float MeasSclA16;  // +700
  float MeasSclAL;  // +704
  float MeasSclBrg;  // +708
  float MeasSclA;  // +712
  float MeasSclA2;  // +716
  float MeasSclC;  // +720
  float MeasSclA3;  // +724
  float MeasSclD;  // +728
  float MeasSclE;  // +732
  float MeasLinGain;  // +736
  float MeasLinOfs;  // +740
  float DcDc_ChaWMaxSumOut;  // +744
  float DcDc_DschWMaxSumOut;  // +748
};
static_assert(sizeof(QtxTask3Work) == 752);

}  // namespace korva
