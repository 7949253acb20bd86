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
  float MeasVolIn;  // +180
  float T3Val_1;  // +184
  float T3Val_2;  // +188
};
static_assert(sizeof(QtxT3ToT1) == 192);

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
  uint8_t DcDc_UntMsk;  // +232
  float DcDc_WPosIn;  // +236
  float DcDc_WAct;  // +240
  float DcDc_WOfs;  // +244
  // DC/DC unit power limits
  float DcDc_UntSoc;  // +248
  float DcDc_VolIn;  // +252
  float DcDc_DclVol;  // +256
  float DcDc_AmpMax;  // +260
  float DcDc_WFil;  // +264
  float DcDc_DschWLimPrv;  // +268
  float DcDc_ChaWLimPrv;  // +272
  float DcDc_DschWLimFil;  // +276
  float DcDc_ChaWLimFil;  // +280
  uint16_t DcDc_UntStaWrd;  // +284
  // Conversion-ratio estimate and slow handover values
  float Eff_PwrFilCoef;  // +288
  float Eff_PwrFilRst;  // +292
  float Eff_Ratio;  // +296
  float Eff_RatioFil;  // +300
  uint8_t Eff_RatioBypPrev;  // +304
  uint8_t Eff_RatioFilInit;  // +305
  float Eff_RatioOut;  // +308
  float Avg_WDcPosOut;  // +312
  float Avg_WAcPosOut;  // +316
  float Avg_VArPosOut;  // +320
  float Avg_VArNegOut;  // +324
  float Avg_WDcNegOut;  // +328
  float Avg_WAcNegOut;  // +332
  // DC/DC unit power sharing
  float DcDc_DschWgt[8];  // +336
  float DcDc_ChaWgt[8];  // +368
  float DcDc_DschWAlloc[8];  // +400
  float DcDc_ChaWAlloc[8];  // +432
  float DcDc_WBal[8];  // +464
  // DC/DC unit balance supervision and power windows
  uint8_t DcDc_BalSetOut[8];  // +496
  uint8_t DcDc_BalRstOut[8];  // +504
  uint8_t DcDc_BalLatch[8];  // +512
  uint8_t DcDc_DschAtLimPrv[8];  // +520
  uint8_t DcDc_ChaAtLimPrv[8];  // +528
  // FRT test settings
  uint16_t FrtTest_FltTypA;  // +536
  float FrtTest_VolPsDFacOut;  // +540
  float FrtTest_VolPsQFacOut;  // +544
  float FrtTest_VolNsDFacOut;  // +548
  float FrtTest_VolNsQFacOut;  // +552
  float FrtTest_VolSptCoef;  // +556
  float FrtTest_VolSptIni;  // +560
  // Modulation constants, delay compensation and SVM mode selection
  int32_t Svm_SecMod;  // +564
  uint16_t Svm_VarSelA;  // +568
  uint16_t Svm_VarSelB;  // +570
  float Svm_FixK1;  // +572
  float Svm_FixK2;  // +576
  float Svm_FixVec[3];  // +580
  float Svm_AmpRefFac;  // +592
  float AcCtl_IgbtDlComp;  // +596
  float AcCtl_PhsAngDl;  // +600
  float Svm_AmpRef;  // +604
  float Svm_FixK0Out;  // +608
  float Svm_FixK1Out;  // +612
  float Svm_FixK2Out;  // +616
  int32_t Svm_ChartMod;  // +620
  int32_t Svm_ReqMod;  // +624
  int32_t Svm_ActMod;  // +628
  uint16_t Svm_SwapAct;  // +632
  // Power-factor characteristic points
  float PFCtlW_CrvW[5];  // +636
  float PFCtlW_CrvPF[5];  // +656
  float PFCtlW_FilCoef;  // +676
  float PFCtlW_FilIni;  // +680
  int32_t VArCtlW_ZeroArg;  // +684
  // PLL design and base-rate filter coefficients
  double Pll_Inv_HzFilCoefB;  // +688
  // Pulse number and PWM synchronisation coefficients
  float Ctl_PwmPlsNum50Hz;  // +696
  float Ctl_PwmPlsNum60Hz;  // +700
  float Ctl_PwmPlsNumRed50Hz;  // +704
  float Ctl_PwmPlsNumRed60Hz;  // +708
  int32_t Ctl_PwmSelMod;  // +712
  float Ctl_PwmPllSetTm;  // +716
  float Ctl_PwmPllDmpRto;  // +720
  // Rate-limit pairs, task-2 tracking values and ride-through test transfer
  float FrtTest_HzOfsVal;  // +724
  // Error masks, step counts, scale factors and end of the task-3 step
  uint32_t ErrChartMsk1;  // +728
  uint32_t ErrChartMsk2;  // +732
  uint32_t ErrChartMsk3;  // +736
  uint32_t ErrChartMsk1Out;  // +740
  uint32_t ErrChartMsk2Out;  // +744
  uint32_t ErrChartMsk3Out;  // +748
  uint16_t ErrChartMsk4;  // +752
  uint16_t ErrChartMsk5;  // +754
  uint16_t ErrChartMsk4Out;  // +756
  uint16_t ErrChartMsk5Out;  // +758
  uint32_t ErrChartMsk6;  // +760
  uint32_t ErrChartMsk6Out;  // +764
  int32_t OpChart_CntA;  // +768
  int32_t OpChart_CntB;  // +772
  int32_t OpChart_CntC;  // +776
  float AmpGraRmpDwnStp;  // +780
  float CmdAuxValLim;  // +784
  int32_t GriPrdHalfCnt;  // +788
  int32_t FrtHiGra_StpCnt;  // +792
  int32_t FrtPro_CycCnt;  // +796
  int32_t FrtPro_BlkPwmCnt;  // +800
  float FrtHiGra_VolGraPk;  // +804
  float FrtPro_VolGraPk;  // +808
  float VArStpFix;  // +812
  float Tsk1FilCoefA;  // +816
  float Tsk1FilCoefB;  // +820
  float Tsk1FilIniB;  // +824
  float Tsk1FilCoefC;  // +828
  float Tsk1FilIniC;  // +832
  float MeasSclA16;  // +836
  float MeasSclAL;  // +840
  float MeasSclBrg;  // +844
  float MeasSclA;  // +848
  float MeasSclA2;  // +852
  float MeasSclC;  // +856
  float MeasSclA3;  // +860
  float MeasSclD;  // +864
  float MeasSclE;  // +868
  float MeasLinGain;  // +872
  float MeasLinOfs;  // +876
  float DcDc_ChaWMaxSumOut;  // +880
  float DcDc_DschWMaxSumOut;  // +884
};
static_assert(sizeof(QtxTask3Work) == 888);

// Task 3's coefficients of task 1's protections and supervision inputs,
// taken over on task 1's set-up run and every 100 periods.
struct QtxT3ToT1Prot {
  float Aid_VolFilCoef;     // +0  1 - exp(-0.001 / Aid_VolFilTm)
  float Pld_FilCoef;        // +4  1 - exp(-0.001 / Pld_FilTm)
  float Pld_FilStart;       // +8  0
  uint8_t HzDif_ClampHiEna; // +12 1
  uint8_t HzDif_ClampLoEna; // +13 1
  uint8_t Pad14[2];
  float HzDif_ClampHi;      // +16 (HzCtl_DifMax + 0.0001) * 0.001
  float HzDif_ClampLo;      // +20 its negative
  uint32_t GriMon_ReconTm;  // +24 GriErrTm * 1000 + 10 steps
  float MeasVolIn_Scal;     // +28 MeasVolNom / 65535
  float ExtMeas_Scal;       // +32 MeasVolNom / 65535 * 0.10825317 * AcFil_Cap * 39000
};
static_assert(sizeof(QtxT3ToT1Prot) == 36);

}  // namespace korva
