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
};
static_assert(sizeof(QtxT3ToT1) == 184);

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
  uint8_t DcDc_UntMsk;  // +224
  float DcDc_WPosIn;  // +228
  float DcDc_WAct;  // +232
  float DcDc_WOfs;  // +236
  // DC/DC unit power limits
  float DcDc_UntSoc;  // +240
  float DcDc_VolIn;  // +244
  float DcDc_DclVol;  // +248
  float DcDc_AmpMax;  // +252
  float DcDc_WFil;  // +256
  float DcDc_DschWLimPrv;  // +260
  float DcDc_ChaWLimPrv;  // +264
  float DcDc_DschWLimFil;  // +268
  float DcDc_ChaWLimFil;  // +272
  uint16_t DcDc_UntStaWrd;  // +276
  // Conversion-ratio estimate and slow handover values
  float Eff_PwrFilCoef;  // +280
  float Eff_PwrFilRst;  // +284
  float Eff_Ratio;  // +288
  float Eff_RatioFil;  // +292
  uint8_t Eff_RatioBypPrev;  // +296
  uint8_t Eff_RatioFilInit;  // +297
  float Eff_RatioOut;  // +300
  float Avg_WDcPosOut;  // +304
  float Avg_WAcPosOut;  // +308
  float Avg_VArPosOut;  // +312
  float Avg_VArNegOut;  // +316
  float Avg_WDcNegOut;  // +320
  float Avg_WAcNegOut;  // +324
  // DC/DC unit power sharing
  float DcDc_DschWgt[8];  // +328
  float DcDc_ChaWgt[8];  // +360
  float DcDc_DschWAlloc[8];  // +392
  float DcDc_ChaWAlloc[8];  // +424
  float DcDc_WBal[8];  // +456
  // DC/DC unit balance supervision and power windows
  uint8_t DcDc_BalSetOut[8];  // +488
  uint8_t DcDc_BalRstOut[8];  // +496
  uint8_t DcDc_BalLatch[8];  // +504
  uint8_t DcDc_DschAtLimPrv[8];  // +512
  uint8_t DcDc_ChaAtLimPrv[8];  // +520
  // FRT test settings
  uint16_t FrtTest_FltTypA;  // +528
  float FrtTest_VolPsDFacOut;  // +532
  float FrtTest_VolPsQFacOut;  // +536
  float FrtTest_VolNsDFacOut;  // +540
  float FrtTest_VolNsQFacOut;  // +544
  float FrtTest_VolSptCoef;  // +548
  float FrtTest_VolSptIni;  // +552
  // Modulation constants, delay compensation and SVM mode selection
  int32_t Svm_SecMod;  // +556
  uint16_t Svm_VarSelA;  // +560
  uint16_t Svm_VarSelB;  // +562
  float Svm_FixK1;  // +564
  float Svm_FixK2;  // +568
  float Svm_FixVec[3];  // +572
  float Svm_AmpRefFac;  // +584
  float AcCtl_IgbtDlComp;  // +588
  float AcCtl_PhsAngDl;  // +592
  float Svm_AmpRef;  // +596
  float Svm_FixK0Out;  // +600
  float Svm_FixK1Out;  // +604
  float Svm_FixK2Out;  // +608
  int32_t Svm_ChartMod;  // +612
  int32_t Svm_ReqMod;  // +616
  int32_t Svm_ActMod;  // +620
  uint16_t Svm_SwapAct;  // +624
  // Power-factor characteristic points
  float PFCtlW_CrvW[5];  // +628
  float PFCtlW_CrvPF[5];  // +648
  float PFCtlW_FilCoef;  // +668
  float PFCtlW_FilIni;  // +672
  int32_t VArCtlW_ZeroArg;  // +676
  // PLL design and base-rate filter coefficients
  double Pll_Inv_HzFilCoefB;  // +680
  // Pulse number and PWM synchronisation coefficients
  float Ctl_PwmPlsNum50Hz;  // +688
  float Ctl_PwmPlsNum60Hz;  // +692
  float Ctl_PwmPlsNumRed50Hz;  // +696
  float Ctl_PwmPlsNumRed60Hz;  // +700
  int32_t Ctl_PwmSelMod;  // +704
  float Ctl_PwmPllSetTm;  // +708
  float Ctl_PwmPllDmpRto;  // +712
  // Rate-limit pairs, task-2 tracking values and ride-through test transfer
  float FrtTest_HzOfsVal;  // +716
  // Error masks, step counts, scale factors and end of the task-3 step
  uint32_t ErrChartMsk1;  // +720
  uint32_t ErrChartMsk2;  // +724
  uint32_t ErrChartMsk3;  // +728
  uint32_t ErrChartMsk1Out;  // +732
  uint32_t ErrChartMsk2Out;  // +736
  uint32_t ErrChartMsk3Out;  // +740
  uint16_t ErrChartMsk4;  // +744
  uint16_t ErrChartMsk5;  // +746
  uint16_t ErrChartMsk4Out;  // +748
  uint16_t ErrChartMsk5Out;  // +750
  uint32_t ErrChartMsk6;  // +752
  uint32_t ErrChartMsk6Out;  // +756
  int32_t OpChart_CntA;  // +760
  int32_t OpChart_CntB;  // +764
  int32_t OpChart_CntC;  // +768
  float AmpGraRmpDwnStp;  // +772
  float CmdAuxValLim;  // +776
  int32_t GriPrdHalfCnt;  // +780
  int32_t FrtHiGra_StpCnt;  // +784
  int32_t FrtPro_CycCnt;  // +788
  int32_t FrtPro_BlkPwmCnt;  // +792
  float FrtHiGra_VolGraPk;  // +796
  float FrtPro_VolGraPk;  // +800
  float VArStpFix;  // +804
  float Tsk1FilCoefA;  // +808
  float Tsk1FilCoefB;  // +812
  float Tsk1FilIniB;  // +816
  float Tsk1FilCoefC;  // +820
  float Tsk1FilIniC;  // +824
  float MeasSclA16;  // +828
  float MeasSclAL;  // +832
  float MeasSclBrg;  // +836
  float MeasSclA;  // +840
  float MeasSclA2;  // +844
  float MeasSclC;  // +848
  float MeasSclA3;  // +852
  float MeasSclD;  // +856
  float MeasSclE;  // +860
  float MeasLinGain;  // +864
  float MeasLinOfs;  // +868
  float DcDc_ChaWMaxSumOut;  // +872
  float DcDc_DschWMaxSumOut;  // +876
};
static_assert(sizeof(QtxTask3Work) == 880);

}  // namespace korva
