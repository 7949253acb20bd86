// Layout of one QTX controller instance: the instance block (53,728
// bytes), its parameter record and the process-wide statics image.
//
// The block is a persisted format: the case keeps instance 0's block in its
// integer storage STORI, so snapshots carry it. Every offset below is a
// block offset (from the first byte of the block) unless its name says
// otherwise; all values are little-endian. The block may lie at any 4-byte
// boundary: 8-byte values (the header's previous time, QtxWork's f64) are
// byte areas read and written through qtx_get/qtx_put (memcpy), never
// through an 8-byte lvalue; the byte areas (measured inputs, commands,
// work area, statics) are read and written only through the typed
// accessors, so a float is never touched through an int32 lvalue.
//
// Log sink (qtx_log.hpp): every log line of an instance goes to the sink
// that QTX_LogStream(block) returns:
//     QtxLogSink QTX_LogStream(const QtxInstanceBlock* block);
//     void QTX_LogText(QtxLogSink sink, std::string_view text);
// A QtxLogSink is a plain value holding the open log file, or no file for
// the console sink (standard output of the program, textio's console). The
// header's log word holds a token into the frame's table of open logs, not
// a pointer; a token not issued to this block means the console sink.
// QTX_LogText writes the text as it stands (no format, no newline added).
//
// Grid-code sets: the set-up chain calls QTX_ApplyGridCodeSet(block,
// number) (qtx_frame.hpp) after the rating set; it logs the set's title
// line and applies the set chosen by the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "controllers/qtx/fast_task/fast_task_state.hpp"
#include "controllers/qtx/grid_management/grid_management_state.hpp"
#include "controllers/qtx/opchart/opchart_state.hpp"
#include "controllers/qtx/task2/task2_state.hpp"
#include "controllers/qtx/task3/task3_state.hpp"

namespace korva {

// ------------------------------------------------------------ the areas ---
inline constexpr std::size_t kHdr = 0;          // QtxBlockHeader, 388 bytes
inline constexpr std::size_t kMeasIn = 388;     // QtxMeasIn, 132
inline constexpr std::size_t kPwmOut = 520;     // QtxPwmOut, 36
inline constexpr std::size_t kDcIn = 556;       // QtxDcIn, 312
inline constexpr std::size_t kStatusOut = 868;  // QtxStatusOut, 68
inline constexpr std::size_t kCmdIn = 936;      // QtxCmdIn, 236
inline constexpr std::size_t kCtlOut = 1172;    // QtxCtlOut first part, 776
inline constexpr std::size_t kPar = 1948;       // QtxParameters, 3068
inline constexpr std::size_t kCtlSta = 5016;    // QtxCtlOut status part, 120
inline constexpr std::size_t kStatics = 5136;   // QtxSavedStatics, 4400
inline constexpr std::size_t kRec = 9536;       // QtxModelRecord, 40
inline constexpr std::size_t kWork = 9576;      // QtxWork, 33800
inline constexpr std::size_t kSched = 43376;    // QtxSchedState, 24
// Task 3's extension after the schedule state: its one-minute averages.
inline constexpr std::size_t kT3Ext = kSched + 24;  // QtxTask3Avg
// Task 2's extension after task 3's: the step frame's state.
inline constexpr std::size_t kT2Ext = kT3Ext + sizeof(QtxTask3Avg);  // QtxTask2Ext
// The fast task's extension after task 2's: the DC-side limits' state.
inline constexpr std::size_t kFastDcsExt = kT2Ext + sizeof(QtxTask2Ext);  // QtxFastDcsExt
// Task 3's second extension after the fast task's: its coefficient records.
inline constexpr std::size_t kT3CoefExt = kFastDcsExt + sizeof(QtxFastDcsExt);  // QtxTask3CoefExt
// Reserved extensions after task 3's coefficients, one record each, of
// fixed size: the fast task's frequency control and ride-through blocks,
// the grid-management task's reactive power and limiters, task 3's rate
// pairs, the operating chart's special modes.
inline constexpr std::size_t kFastFreqExt = kT3CoefExt + sizeof(QtxTask3CoefExt);  // QtxFastFreqExt
inline constexpr std::size_t kFastFrtExt = kFastFreqExt + sizeof(QtxFastFreqExt);  // QtxFastFrtExt
inline constexpr std::size_t kGriMngVArExt = kFastFrtExt + sizeof(QtxFastFrtExt);  // QtxGriMngVArExt
inline constexpr std::size_t kGriMngOvAmpExt = kGriMngVArExt + sizeof(QtxGriMngVArExt);  // QtxGriMngOvAmpExt
inline constexpr std::size_t kT3RateExt = kGriMngOvAmpExt + sizeof(QtxGriMngOvAmpExt);  // QtxTask3RateExt
inline constexpr std::size_t kOpModeExt = kT3RateExt + sizeof(QtxTask3RateExt);  // QtxOpModeExt
inline constexpr std::size_t kQtxBlockSize = kOpModeExt + sizeof(QtxOpModeExt);
inline constexpr std::size_t kStaticsSize = 4400;
inline constexpr std::size_t kWorkSize = 33800;

// Sub-areas the model code reaches through the area pointers.
inline constexpr std::size_t kCmdIn960 = 960;
inline constexpr std::size_t kCmdIn968 = 968;
inline constexpr std::size_t kCtlOut1584 = 1584;

// ------------------------------------------------------- QtxBlockHeader ---
struct QtxBlockHeader {
  uint32_t Initialised;        // +0   0 in a fresh block, 1 once set up
  uint32_t LogToken;           // +4   token of the instance's log (0: console)
  char CfgDir[256];            // +8   configuration directory, NUL-terminated
  uint32_t StepCount;          // +264 0 on the set-up call, then +1 per call
  uint8_t WaitOn;              // +268 wait log: 1 while it times a GriWait
  uint8_t WaitSeenFlags;       // +269 conditions that hold the unit now
  uint8_t WaitLogFlags;        // +270 conditions it last named
  uint8_t StkSelWaitLogged;    // +271 1 once the report named the stack selection's wait
  uint32_t WaitSeenLimits;     // +272 grid limits that hold the unit now
  uint32_t WaitLogLimits;      // +276 grid limits it last named
  uint8_t WaitSince[8];        // +280 f64 time GriWait was entered
  uint8_t WaitSeenSince[8];    // +288 f64 time the present conditions began
  uint8_t PrevTime[8];         // +296 f64 time of the previous call (qtx_get)
  uint8_t Rsv304[8];           // +304
  int32_t GriForm_Mod;         // +312
  int32_t PrevOpState;         // +316 operating state seen by the last report
  int32_t UseQTSOpCmd;         // +320
  int32_t Bsc_InvStrMod;       // +324
  uint32_t DcDc_Count;         // +328 DC/DC converter units, 0..8
  float DrtFac;                // +332
  int32_t VArExlSpt_RefMod;    // +336
  float WGra;                  // +340 kept values of the nine settings that
  float VArGra;                // +344 the start-up hold overrides
  float VArCtlVol_VolFilTm;    // +348
  float Aid_HzFilTm;           // +352
  float Frt_VolDFilTm;         // +356
  float Frt_AmpQFilTm;         // +360
  float WCtlHzLoHi_WGra;       // +364
  float GriMng_HzFilTm;        // +368
  float DcAmpSptGra;           // +372
  int32_t InvCtlMod;           // +376
  int32_t QoDMod;              // +380
  int32_t LatchHold;           // +384 calls left of the latch hold
};
static_assert(sizeof(QtxBlockHeader) == 388);
static_assert(offsetof(QtxBlockHeader, LogToken) == 4);
static_assert(offsetof(QtxBlockHeader, CfgDir) == 8);
static_assert(offsetof(QtxBlockHeader, StepCount) == 264);
static_assert(offsetof(QtxBlockHeader, WaitOn) == 268);
static_assert(offsetof(QtxBlockHeader, WaitSince) == 280);
static_assert(offsetof(QtxBlockHeader, WaitSeenSince) == 288);
static_assert(offsetof(QtxBlockHeader, PrevTime) == 296);
static_assert(offsetof(QtxBlockHeader, GriForm_Mod) == 312);
static_assert(offsetof(QtxBlockHeader, PrevOpState) == 316);
static_assert(offsetof(QtxBlockHeader, UseQTSOpCmd) == 320);
static_assert(offsetof(QtxBlockHeader, Bsc_InvStrMod) == 324);
static_assert(offsetof(QtxBlockHeader, DcDc_Count) == 328);
static_assert(offsetof(QtxBlockHeader, DrtFac) == 332);
static_assert(offsetof(QtxBlockHeader, VArExlSpt_RefMod) == 336);
static_assert(offsetof(QtxBlockHeader, WGra) == 340);
static_assert(offsetof(QtxBlockHeader, VArGra) == 344);
static_assert(offsetof(QtxBlockHeader, VArCtlVol_VolFilTm) == 348);
static_assert(offsetof(QtxBlockHeader, Aid_HzFilTm) == 352);
static_assert(offsetof(QtxBlockHeader, Frt_VolDFilTm) == 356);
static_assert(offsetof(QtxBlockHeader, Frt_AmpQFilTm) == 360);
static_assert(offsetof(QtxBlockHeader, WCtlHzLoHi_WGra) == 364);
static_assert(offsetof(QtxBlockHeader, GriMng_HzFilTm) == 368);
static_assert(offsetof(QtxBlockHeader, DcAmpSptGra) == 372);
static_assert(offsetof(QtxBlockHeader, InvCtlMod) == 376);
static_assert(offsetof(QtxBlockHeader, QoDMod) == 380);
static_assert(offsetof(QtxBlockHeader, LatchHold) == 384);

// -------------------------------------------------------- QtxParameters ---
// The parameter record, fields in their stored order. Fields named by a
// configuration key bear the key's name; internal fields that no key names
// are named by their type letter and block offset (F float, I int32,
// W 16-bit word, B byte, U 32-bit word) until the task code names them.
struct QtxParameters {
  // +1948 32-bit word
  uint32_t U1948;
  uint32_t U1952;
  // +1956 f32
  float HzRtg;
  float DcCtl_DclVolKp;
  float DcCtl_DclVolKi;
  float ScalVolAc;
  float ScalAmpAc;
  float ScalMeasIn;
  float ScalDcIn;
  float ScalDcStk;
  float WRtg;
  float VArRtg;
  float VARtg;
  float WCtlHz_Hz1;
  // +2004 f32
  float WCtlHz_Hz2;
  float WCtlHz_Hz3;
  float WCtlHz_Hz4;
  float WCtlHz_HzGra1;
  float WCtlHz_HzGra2;
  float WCtlHz_HzGra3;
  float WCtlHz_HzStopMin;
  float WCtlHz_HzStopMax;
  float WCtlHz_WGraPos;
  float WCtlHz_WGraNeg;
  float WCtlHz_HzQtlIntv;
  float AcCtl_AmpDQkp;
  // +2052 f32
  float AcCtl_AmpDQki;
  float AcCtl_VolDQKp;
  float AcCtl_VolDQKi;
  float AcCtl_AmpAB2ki;
  float AcCtl_AmpAB4ki;
  float AcCtl_AmpAB5ki;
  float Hw_SfInduc;
  float WGraRecon;
  float Hw_Const01;
  float Hw_Const02;
  float Pll_Inv_SetTm;
  float Pll_Inv_DmpRto;
  // +2100 f32
  float Pll_Inv_HzFilTm;
  float Ctl_MeasFilTm;
  float Pll_Inv_VolDQFilTm;
  float Pll_GriMon_VolDQFilTm;
  float Pll_GriMon_SetTm;
  float Pll_GriMon_DmpRto;
  float Pll_GriMon_HzFilTm;
  float Ctl_MeasFilTmB;
  float DclVolFilTm;
  float Pll_Inv_AmpDQFilTm;
  float Frt_LoDb;
  float Frt_HiDb;
  // +2148 f32
  float Frt_WaitTmHi; // also set by the key Frt_WaitTm
  float Frt_LoVolRef1;
  float Frt_LoVolRef2;
  float Frt_LoVolRef3;
  float Frt_LoGra1;
  float Frt_LoGra2;
  float Frt_LoGra3;
  float Frt_HiVolRef1;
  float Frt_HiVolRef2;
  float Frt_HiVolRef3;
  float Frt_HiGra1;
  float Frt_HiGra2;
  // +2196 f32
  float Frt_HiGra3;
  float F2200;
  float F2204;
  float Frt_AmpDGra;
  float DcCtl_VecLenKp;
  float DcCtl_VecLenKi;
  float DcCtl_VecLenSpt;
  float VCtl_OpMaxNom;
  float VCtl_OpMinNom;
  float VCtl_Hi1Lim;
  float VCtl_Hi2Lim;
  float VCtl_Hi3Lim;
  // +2244 f32
  float VCtl_Hi4Lim;
  float VCtl_Hi5Lim;
  float VCtl_Lo1Lim;
  float VCtl_Lo2Lim;
  float VCtl_Lo3Lim;
  float VCtl_Lo4Lim;
  float VCtl_Lo5Lim;
  float HzCtl_OpMaxNom;
  float HzCtl_OpMinNom;
  float HzCtl_Hi1Lim;
  float HzCtl_Hi2Lim;
  float HzCtl_Hi3Lim;
  // +2292 f32
  float HzCtl_Hi4Lim;
  float HzCtl_Hi5Lim;
  float HzCtl_Hi6Lim;
  float HzCtl_Lo1Lim;
  float HzCtl_Lo2Lim;
  float HzCtl_Lo3Lim;
  float HzCtl_Lo4Lim;
  float HzCtl_Lo5Lim;
  float HzCtl_Lo6Lim;
  float VCtl_PkLim;
  float Prot_VolHys;
  float HzCtl_DifMax;
  // +2340 f32
  float Hw_SfRis;
  float Hw_Const03;
  float Hw_Const04;
  float Ctl_MppVolGraB;
  float Hw_Const05;
  float Hw_Const06;
  float Ctl_MppTmA;
  float Mpp_PvVolMin;
  float Ctl_MppTmB;
  float Mpp_PvVolMax;
  float AcCtl_RevAmpMax;
  float AcCtl_RevAmpLim;
  // +2388 f32
  float PFCtlW_WRef1; // grid-code sets only
  float PFCtlW_WRef2; // grid-code sets only
  float PFCtlW_WRef3; // grid-code sets only
  float PFCtlW_WRef4;
  float PFCtlW_WRef5;
  float PFCtlW_PFRef1; // grid-code sets only
  float PFCtlW_PFRef2; // grid-code sets only
  float PFCtlW_PFRef3; // grid-code sets only
  float PFCtlW_PFRef4; // grid-code sets only
  float PFCtlW_PFRef5; // grid-code sets only
  float F2428;
  float F2432;
  // +2436 f32
  float F2436;
  float F2440;
  float VArCtlVol_LoVolRef1HiVolRef1;
  float VArCtlVol_LoVolRef2;
  float VArCtlVol_LoVolRef3;
  float VArCtlVol_HiVolRef2;
  float VArCtlVol_HiVolRef3;
  float VArCtlVol_LoGra1;
  float VArCtlVol_HiGra1;
  float VArCtlVol_LoGra2;
  float VArCtlVol_HiGra2;
  float VArCtlVol_LoGra3;
  // +2484 f32
  float VArCtlVol_HiGra3;
  float VArCtlVol_VArSptFilTm;
  float VArCtlVol_WEnaW; // grid-code sets only
  float VArCtlVol_WDsaW; // grid-code sets only
  float AmpRtg;
  float AmpGra;
  float AmpRtgPk;
  float VolRtgPk;
  float VolRtg;
  float F2520;
  float HzPrc_HiHzMin;
  float HzPrc_HiHzMax;
  // +2532 f32
  float HzPrc_LoHzMax;
  float HzPrc_LoHzMin;
  float HzPrc_HiSlope;
  float HzPrc_HiOfs;
  float HzPrc_LoSlope;
  float HzPrc_LoOfs;
  float AmpLimCtl_KpB;
  float AmpLimCtl_KiB;
  float AcCtl_AmpAB7ki;
  float HzCtl_Corr;
  float VCtl_Corr;
  float Hw_Const07;
  // +2580 f32
  float Hw_Const08;
  float StkSupv_PuDifLim;
  float Hw_Const09;
  float StkSupv_Lim10;
  float StkSupv_PwrDifLim;
  float Ctl_PwmPllSetTm;
  float Ctl_PwmPllDmpRto;
  float Pll_Nsp_VolQNomOfs;
  float Ctl_PwmPlsNum60Hz;
  float Ctl_PwmPlsNum50Hz;
  float Pll_Nsp_CntMaxHi;
  float Pll_Nsp_CntMaxLo;
  // +2628 f32
  float AuxFilTmB;
  float Ctl_PwmPlsNumRed60Hz;
  float Ctl_PwmPlsNumRed50Hz;
  float WCtlHz_W2;
  float WCtlHz_W3;
  float WCtlHz_W4;
  float AcCtl_AmpAB0ki;
  float AcCtl_AmpAB0FilTm;
  float Hw_Const10;
  float Hw_Const11;
  float Hw_Const12;
  float ImpAdpt_VolNomMVTrf;
  // +2676 f32
  float ImpAdpt_ImpRisFacMVTrf;
  float Ctl_HVTrfPwrRtg;
  float Ctl_HVTrfVolNom;
  float Ctl_HVTrfImpRisFac;
  float Ctl_ImpAdptPwrBas;
  float F2696;
  float PFCtlW_FilTm;
  float Ctl_MeasFilTmC;
  float AuxFilTmA;
  float Ctl_OpTmA;
  float AuxPi_Ki;
  float F2720;
  // +2724 f32
  float Hw_Const13;
  float Hw_Const14;
  float F2732;
  float F2736;
  float ActDmp_FilCutOff;
  float ActDmp_Kdmp;
  float Hw_Const15;
  float WCtlLoHz_Hz1;
  float WCtlLoHz_Hz2;
  float WCtlLoHz_Hz3;
  float WCtlLoHz_Hz4;
  float WCtlLoHz_HzGra1;
  // +2772 f32
  float WCtlLoHz_HzGra2;
  float WCtlLoHz_HzGra3;
  float WCtlLoHz_HzStopMin;
  float WCtlLoHz_HzStopMax;
  float WCtlLoHz_WGraPos;
  float WCtlLoHz_WGraNeg;
  float WCtlLoHz_HzQtlIntv;
  float WCtlLoHz_W2;
  float WCtlLoHz_W3;
  float WCtlLoHz_W4;
  float WCtlHz_HzOfs;
  float Ctl_Tsk1FilTmC;
  // +2820 f32
  float F2820;
  float Pld_ThetaOfs; // grid-code sets only
  float Hw_Const16;
  float F2832;
  float F2836;
  float F2840;
  float Hw_Const17;
  float Hw_Const18;
  float F2852;
  float Hw_Const19;
  float Hw_Const20;
  float Aid_DetLim;
  // +2868 f32
  float Hw_Const21;
  float FrtPro_VolGra;
  float VArCtlVol_VolNomKp; // grid-code sets only
  float VArCtlVol_VolNomKi; // grid-code sets only
  float Dcs_FilTm;
  float F2888;
  float PhsAngDlTm_HALDO;
  float Ctl_FrtProCyc;
  float FrtPro_BlkPwmCyc;
  float F2904;
  float Hw_Const23;
  float Hw_Const24;
  // +2916 f32
  float BatCtl_DcVolCtlKp;
  float BatCtl_DcVolCtlKi;
  float BatCtl_DcVolOpMax;
  float BatCtl_DcVolOpMin;
  float BatCtl_DcAmpOpMax;
  float BatCtl_DcAmpOpMin;
  float WCtlHzBat_Hz1;
  float WCtlHzBat_Hz2;
  float WCtlHzBat_Hz3;
  float WCtlHzBat_Hz4;
  float WCtlHzBat_Hz5;
  float WCtlHzBat_Hz6;
  // +2964 f32
  float WCtlHzBat_Hz7;
  float WCtlHzBat_Hz8;
  float WCtlHzBat_W1;
  float WCtlHzBat_W2;
  float WCtlHzBat_W3;
  float WCtlHzBat_W4;
  float WCtlHzBat_W5;
  float WCtlHzBat_W6;
  float WCtlHzBat_W7;
  float WCtlHzBat_W8;
  float F3004;
  float Hw_Const25;
  // +3012 f32
  float Frt_AmpQGra;
  float AcCtl_IgbtDlTm;
  float AcCtl_VolCtlLim;  // no key: the current controllers' output limit, V
  float AcCtl_VolDQOutLim;
  float WGraStr;
  float Gra_Corr; // grid-code sets only
  float F3036;
  float GriForm_AcCtl_DrpHz;
  float GriForm_AcCtl_DrpVol;
  float GriForm_DcCtl_AmpKi;
  float GriForm_DcCtl_AmpKp;
  float GriForm_DcCtl_VolKi;
  // +3060 f32
  float GriForm_DcCtl_VolKp;
  float Aid_HzFilTm; // grid-code sets only
  float F3068;
  float VArCtlVol_GraPosNeg; // grid-code sets only
  float Pll_Inv_HzGraLim;
  float Pll_GriMon_HzGraLim;
  float AmpLimCtl_KpC;
  float AmpLimCtl_KiC;
  float GriForm_Frt_AMaxNom;
  float GriMng_TanPhiLim;
  float GriForm_Ctl_HzOutLim;
  float F3104;
  // +3108 f32
  float HzCtl_OpMaxNomRecon;
  float VArRtgQoD;
  float WSgnBandMax;
  float VArSgnBandMax;
  float GriForm_AcCtl_DrpTheta;
  float Ctl_FixGra;
  float F3132;
  float Hw_Const26;
  float AcCtl_HiDynDifLim;
  float AcCtl_HiDynKp;
  float AcCtl_HiDynKi;
  float Frt_WaitTmLo;
  // +3156 f32
  float Frt_LoDbHyst;
  float Frt_HiDbHyst;
  float Frt_LoDbExpry;
  float Frt_HiDbExpry;
  float Frt_ExpryTm;
  float Frt_ExpryEndTm;
  float GriForm_AcCtl_VolABKi;
  float GriForm_AcCtl_VolABPhs;
  float GriForm_AcCtl_VolABKd;
  float GriForm_AcCtl_VecLenCtlMax;
  float GriForm_Frt_AmpCtlKp;
  float GriForm_Frt_AmpCtlKi;
  // +3204 f32
  float GriForm_Frt_VirtImpKe;
  float GriForm_Frt_VirtImpRis;
  float GriForm_Frt_VirtImpReact;
  float F3216;
  float Hw_SfRisLoAmp;
  float Hw_SfRisComp;
  float Frt_AmpDLim;
  float Frt_AmpQLim;
  float FrtStep_HiDb; // grid-code sets only
  float FrtStep_LoDb; // grid-code sets only
  float FrtStep_ExpryTm; // grid-code sets only
  float FrtStep_VolFilTm; // grid-code sets only
  // +3252 f32
  float Hw_Const29;
  float Hw_Const30;
  float FrtTest_VolSptFilTm;
  float FrtTest_TrgAng;
  float FrtTest_HzOfs;
  float FrtTest_VolPsDFac;
  float FrtTest_VolPsQFac;
  float FrtTest_VolNsDFac;
  float FrtTest_VolNsQFac;
  float GriForm_AmpDQFilTm;
  float WCtlVol_Vol1;
  float WCtlVol_Vol2;
  // +3300 f32
  float WCtlVol_Vol3;
  float WCtlVol_Vol4;
  float WCtlVol_W1;
  float WCtlVol_W2;
  float WCtlVol_W3;
  float WCtlVol_W4;
  float WCtlVol_WFilTm;
  float WCtlVol_WGraPos;
  float WCtlVol_WGraNeg;
  float WCtlVol_ActDlTm;
  float Pll_Inv_On2Srch_NomSum;
  float Pll_GriMon_On2Srch_NomSum;
  // +3348 f32
  float Pll_Inv_HzFilOn2Off_NomSum;
  float Pll_GriMon_HzFilOn2Off_NomSum;
  float Pll_Inv_On2Srch_VolDQRtgFac;
  float Pll_GriMon_On2Srch_VolDQRtgFac;
  float PwrCtl_VolDQFilTm;
  float VArCtlVol_VolFilTm; // grid-code sets only
  float VArCtlW_W1; // grid-code sets only
  float VArCtlW_W2; // grid-code sets only
  float VArCtlW_W3; // grid-code sets only
  float VArCtlW_W4; // grid-code sets only
  float VArCtlW_W5; // grid-code sets only
  float VArCtlW_W6; // grid-code sets only
  // +3396 f32
  float VArCtlW_W7; // grid-code sets only
  float VArCtlW_W8; // grid-code sets only
  float VArCtlW_VAr1; // grid-code sets only
  float VArCtlW_VAr2; // grid-code sets only
  float VArCtlW_VAr3; // grid-code sets only
  float VArCtlW_VAr4; // grid-code sets only
  float VArCtlW_VAr5; // grid-code sets only
  float VArCtlW_VAr6; // grid-code sets only
  float VArCtlW_VAr7; // grid-code sets only
  float VArCtlW_VAr8; // grid-code sets only
  float VArCtlW_VArFilTm; // grid-code sets only
  float VArCtlW_VArGraPos; // grid-code sets only
  // +3444 f32
  float VArCtlW_VArGraNeg; // grid-code sets only
  float F3448;
  float F3452;
  float F3456;
  float F3460;
  float F3464;
  float F3468;
  float F3472;
  float F3476;
  float VArAux_FilTm;
  float VArAux_GraPos;
  float VArAux_GraNeg;
  // +3492 f32
  float FrtTest_AcCtl_VolABKi;
  float Pll_Inv_HzFilOff2On_Vol;
  float Pll_Inv_HzFilWt2On_Vol;
  float Pll_Inv_HzFilOn2Wt_Vol;
  float Pll_GriMon_HzFilOff2On_Vol;
  float Pll_GriMon_HzFilWt2On_Vol;
  float Pll_GriMon_HzFilOn2Wt_Vol;
  float VArFilTm;
  float WFilTm;
  float WCtlHzLoHi_HzOv1;
  float WCtlHzLoHi_HzOv2;
  float WCtlHzLoHi_HzOv3;
  // +3540 f32
  float WCtlHzLoHi_HzOvGra1;
  float WCtlHzLoHi_HzOvGra2;
  float WCtlHzLoHi_HzOvGra3;
  float WCtlHzLoHi_HzUn1;
  float WCtlHzLoHi_HzUn2;
  float WCtlHzLoHi_HzUn3;
  float WCtlHzLoHi_HzUnGra1;
  float WCtlHzLoHi_HzUnGra2;
  float WCtlHzLoHi_HzUnGra3;
  float WCtlHzLoHi_HzStopMax;
  float WCtlHzLoHi_HzStopMin;
  float WCtlHzLoHi_WSptFilTm;
  // +3588 f32
  float WCtlHzLoHi_WGra; // grid-code sets only
  float WCtlHzLoHi_HzStopTm;
  float VArCtlVol_VolPsNomHiLim;
  float VArCtlVol_VolPsNomLoLim;
  float Ctl_OpTmBDcDc;
  float Ctl_OpTmC;
  float Ctl_OpTmADcDc;
  float HzCtl_OpMinNomRecon;
  float VCtl_OpMaxNomRecon;
  float VCtl_OpMinNomRecon;
  float WSptMaxMinFilTm;
  float WSptMaxMinGra;
  // +3636 f32
  float GriForm_VolSptGra;
  float GriForm_VolSptGraAlt;
  float GriForm_Frt_VirtImpReactMin;
  float GriForm_Frt_AmpCtlFilTm;
  float GriForm_HzSptGra;
  float GriForm_AcCtl_WSptScal; // also set by the key GriForm_AcCtl_ScalWSpt
  float GriForm_AcCtl_VArSptScal; // also set by the key GriForm_AcCtl_ScalVArSpt
  float GriForm_AcCtl_AmpDLimKp;
  float GriForm_AcCtl_AmpDLimKi;
  float GriForm_AcCtl_AmpQLimKp;
  float GriForm_AcCtl_AmpQLimKi;
  float GriForm_AcCtl_AmpDQFilTm;
  // +3684 f32
  float Frt_SepNsGra;
  float F3688;
  float VArCtlVol_VArOfs; // grid-code sets only
  float AcCtl_AmpAB0kp;
  float Dcs_HzFilBw;
  float ACtl_Hi1Lim;
  float ACtl_Hi2Lim;
  float ACtl_Hi3Lim;
  float VCtl_PkLimBlkPwm_PkLimAct;
  float VCtl_PkLimBlkPwm_PkLimDeact;
  float AmpGraRmpDwn; // grid-code sets only
  float GriForm_Frt_VirtImpSwDetLim;
  // +3732 f32
  float GriForm_AcCtl_DrpThetaFilTm;
  float GriForm_AcCtl_AmpPsDLim_Ki2Fac;
  float GriForm_AcCtl_AmpPsQLim_Ki2Fac;
  float GriForm_AcCtl_AmpDLim_VolPsNomLim;
  float GriForm_AcCtl_AmpQLim_VolPsNomLim;
  float GriForm_Frt_ActDmpKpVirtImp;
  float GriForm_Frt_ActDmpKpVirtImpFilTm;
  float GriForm_Frt_ActDmpBPFilTm;
  float GriForm_AcCtl_VecLenCtlKi;
  float GriForm_AcCtl_VecLenCtlKp;
  float GriForm_Frt_LoVolOffLim;
  float GriForm_Frt_HiVolOffLim;
  // +3780 f32
  float GriForm_Frt_VirtImpKeSec2;
  float GriForm_Frt_VirtImpKeSec3;
  float GriForm_Frt_VirtImpKeSec2Lim;
  float GriForm_Frt_VirtImpKeSec3Lim;
  float GriForm_Frt_VirtImpKeFilTm;
  float GriForm_Frt_CtlDevLimMax;
  float GriForm_Frt_VirtImpRisInit;
  float GriForm_Frt_VirtImpRisFilTm;
  float GriForm_Frt_VirtImpReactFFWFac;
  float GriForm_Frt_VolPsQFilTm;
  float GriForm_Frt_VolPsQCtlKp;
  float GriForm_Frt_VolPsQCtlHzOfsMax;
  // +3828 f32
  float GriForm_Frt_VolPsQCtlDZnKp;
  float GriForm_Frt_VolPsQCtlDZn;
  float GriForm_Frt_VecLenCtlKi;
  float GriForm_Frt_VecLenCtlKp;
  float GriForm_Frt_VecLenMax;
  float GriForm_Frt_VirtImpReactGra;
  float F3852;
  float GriForm_OvAmp_AmpMaxNomSec0;
  float GriForm_OvAmp_AmpMaxNomSec1;
  float GriForm_OvAmp_AmpMaxNomSec2;
  float GriForm_OvAmp_AmpMaxNomSec3;
  float GriForm_OvAmp_AmpMaxNomSec4;
  // +3876 f32
  float GriForm_OvAmp_AmpPsDMaxNomSec0;
  float GriForm_OvAmp_AmpPsDMaxNomSec1;
  float GriForm_OvAmp_AmpPsDMaxNomSec2;
  float GriForm_OvAmp_AmpPsDMaxNomSec3;
  float GriForm_OvAmp_AmpPsQMaxNomSec0;
  float GriForm_OvAmp_AmpPsQMaxNomSec1;
  float GriForm_OvAmp_AmpPsQMaxNomSec2;
  float GriForm_OvAmp_AmpPsQMaxNomSec3;
  float GriForm_OvAmp_AmpMaxNomSecFilTm;
  float GriForm_OvAmp_AmpMaxNomSec4Obs;
  float VArCtlVol_LoVAr2; // grid-code sets only
  float VArCtlVol_HiVAr2; // grid-code sets only
  // +3924 f32
  float VArCtlVol_LoVAr3; // grid-code sets only
  float VArCtlVol_HiVAr3; // grid-code sets only
  float GriForm_AcCtl_AmpPsDLim_I2RocofLim;
  float GriForm_AcCtl_AmpPsDLim_I2CtlDownGain;
  float GriForm_AcCtl_AmpPsQLim_I2GraLim;
  float GriForm_AcCtl_AmpPsQLim_I2CtlDownGain;
  float GriForm_DcCtl_VolKi2Fac;
  float GriForm_DcCtl_VolI2CtlDownGain;
  float GriForm_DcCtl_AmpKi2Fac;
  float GriForm_DcCtl_AmpI2CtlDownGain;
  float GriForm_Frt_AMaxNomInit;
  float GriForm_OvAmp_AmpMaxNomInit;
  // +3972 f32
  float F3972;
  float GriForm_AcCtl_DrpThetaH;
  float GriForm_AcCtl_DrpThetaDmp;
  float F3984;
  float GriForm_AcCtl_DrpVolH;
  float GriForm_AcCtl_DrpVolDmp;
  float F3996;
  float GriForm_AcCtl_DrpAmpD;
  float GriForm_AcCtl_DrpAmpDFilTm;
  float GriForm_AcCtl_DrpAmpD2FilTm;
  float GriForm_AcCtl_DrpAmpQ;
  float GriForm_AcCtl_DrpAmpQFilTm;
  // +4020 f32
  float GriForm_AcCtl_DrpAmpQ2FilTm;
  float GriForm_AcCtl_DrpSlowFilTm;
  float Ctl_ActDmpFilCutOff2;
  float HzCtl_CorrFac; // grid-code sets only
  float VCtl_CorrFac; // grid-code sets only
  float GriForm_Frt_VolABVirtImpKe;
  float F4044;
  float F4048;
  float F4052;
  float Dcs_GriChaCtlFac;
  float Dcs_GriChaFacAlt;  // no key: the grid-charge factor while no bridge is in state 2
  float Dcs_GriChaBandMax;  // no key: the grid-charge controller's band of the absolute DC current, A
  // +4068 f32
  float F4068;
  float VArCtlVol_VolNomSptInit;
  float F4076;
  float Dcs_HiDynRsInitLim;
  float Dcs_GriPriCtlKi;
  float Dcs_GriPriOutLim;
  float Dcs_GriPriCtlLim;
  float DcChrg_DcVolMin;
  float DcChrg_DcVolMax;
  float DcChrg_DcVolMinStr;
  float Mpp_PvVolDifInLim;
  float DcDsch_DcVolLim;
  // +4116 f32
  float VArCtlVol_LoVAr1HiVAr1;
  float Dcs_OvVolCtlKp;
  float DcCtl_VecLen_WRef1;
  float DcCtl_VecLen_VArRef1;
  float DcCtl_VecLen_WRef2;
  float DcCtl_VecLen_VArRef2;
  float DcCtl_VecLen_VArLimAct;
  float Dcs_HiDynDcVolSptOfs;
  // +4148 i32
  int32_t WCtlHz_HzStopTm;
  int32_t GriErrTm; // grid-code sets only
  int32_t I4156;
  int32_t I4160;
  int32_t I4164;
  int32_t VArCtlVol_WDsaTm; // grid-code sets only
  int32_t I4172;
  int32_t StkSupv_VolDifCnt;
  int32_t StkSupv_PuDifCnt;
  int32_t StkSupv_SumCnt;
  int32_t StkSupv_Cnt10;
  int32_t StkSupv_PwrDifCnt;
  // +4196 i32
  int32_t StkSupv_RotCnt;
  int32_t WCtlLoHz_HzStopTm;
  int32_t I4204;
  int32_t I4208;
  int32_t I4212;
  int32_t Hw_Const22;
  int32_t VArCtlVol_EnaTm; // grid-code sets only
  int32_t WCtlHz_EnaTm;
  int32_t AcCtl_HiDynWaitTm1;
  int32_t AcCtl_HiDynWaitTm2;
  int32_t AcCtl_HiDynWaitTm3;
  int32_t FrtTest_FltTm;
  // +4244 i32
  int32_t FrtTest_HzOfsTm;
  int32_t FrtTest_FltCntWaitTm;
  int32_t GriForm_Frt_VirtImpLockTm;
  int32_t GriForm_Frt_VirtImpWaitTm;
  int32_t I4260;
  int32_t GriForm_OvAmp_AmpMaxNomSec0Tm;
  int32_t GriForm_OvAmp_AmpMaxNomSec1Tm;
  int32_t GriForm_OvAmp_AmpMaxNomSec2Tm;
  int32_t GriForm_OvAmp_AmpMaxNomSec3Tm;
  int32_t GriForm_OvAmp_AmpMaxNomSec4Tm;
  int32_t GriForm_OvAmp_AmpMaxNomSec4TransTm;
  int32_t Dcs_HiDynRsInitTm;
  // +4292 i32
  int32_t DcChrg_DcPreChaWaitTmLong;
  int32_t DcChrg_DcPreChaRis_En;
  int32_t VCtl_Hi1LimTm;
  int32_t VCtl_Hi2LimTm;
  int32_t VCtl_Hi3LimTm;
  int32_t VCtl_Hi4LimTm;
  int32_t VCtl_Hi5LimTm;
  int32_t VCtl_Lo1LimTm;
  int32_t VCtl_Lo2LimTm;
  int32_t VCtl_Lo3LimTm;
  int32_t VCtl_Lo4LimTm;
  int32_t VCtl_Lo5LimTm;
  // +4340 i32
  int32_t HzCtl_Hi1LimTm;
  int32_t HzCtl_Hi2LimTm;
  int32_t HzCtl_Hi3LimTm;
  int32_t HzCtl_Hi4LimTm;
  int32_t HzCtl_Hi5LimTm;
  int32_t HzCtl_Hi6LimTm;
  int32_t HzCtl_Lo1LimTm;
  int32_t HzCtl_Lo2LimTm;
  int32_t HzCtl_Lo3LimTm;
  int32_t HzCtl_Lo4LimTm;
  int32_t HzCtl_Lo5LimTm;
  int32_t HzCtl_Lo6LimTm;
  // +4388 i32
  int32_t VCtl_PkLimTm;
  int32_t HzCtl_DifMaxTm;
  int32_t I4396;
  int32_t HzCtl_CorrTm;
  int32_t VCtl_CorrTm;
  int32_t I4408;
  int32_t I4412;
  int32_t I4416;
  int32_t I4420;
  int32_t Aid_DetLimTm;
  int32_t I4428;
  int32_t I4432;
  // +4436 i32
  int32_t I4436;
  int32_t BatCtl_DcVolOpLimTm;
  int32_t BatCtl_DcAmpOpLimTm;
  int32_t GriForm_Frt_VirtImpLimTm;
  int32_t ACtl_Hi1LimTm;
  int32_t ACtl_Hi2LimTm;
  int32_t ACtl_Hi3LimTm;
  int32_t VCtl_PkLimBlkPwm_PkLimActTm;
  int32_t VCtl_PkLimBlkPwm_PkLimDeactTm;
  int32_t VCtl_PkLimBlkPwm_BlkOffDlTm;
  int32_t SvmMod;
  int32_t Aid_Mod;
  // +4484 i32
  int32_t VADrtPriMod;
  int32_t WCtlHzMod;
  int32_t WCtlHz_DrgIndMod;
  int32_t WCtlHz_RefMod;
  int32_t WGraReconMod;
  int32_t Frt_Mod;
  int32_t WGraMod;
  int32_t VArGraMod;
  int32_t GriMng_InvVArMod;
  int32_t AmpGraMod;
  int32_t Frt_VolFilMod;
  int32_t HzCtl_PRC024EMod; // grid-code sets only
  // +4532 i32
  int32_t I4532;
  int32_t I4536;
  int32_t WCtlHz_CfgMod;
  int32_t ImpAdpt_Mod;
  int32_t I4548;
  int32_t I4552;
  int32_t Pld_Mod;
  int32_t WCtlLoHzMod;
  int32_t WCtlLoHz_RefMod;
  int32_t WCtlLoHz_CfgMod;
  int32_t I4572;
  int32_t I4576;
  // +4580 i32
  int32_t I4580;
  int32_t DcCfgMod;
  int32_t Pll_Nsp_Mod;
  int32_t ExtInSupvMod;
  int32_t WCtlHzBatMod;
  int32_t VCtl_InvMsMod;
  int32_t I4604;
  int32_t I4608;
  int32_t I4612;
  int32_t AcCtl_HiDynMod;
  int32_t I4620;
  int32_t I4624;
  // +4628 i32
  int32_t Hw_Const27;
  int32_t Hw_Const28;
  int32_t Frt_HystEna;
  int32_t Frt_ExpryEna;
  int32_t I4644;
  int32_t Frt_VolRefMod;
  int32_t I4652;
  int32_t I4656;
  int32_t I4660;
  int32_t FrtStep_Ena;
  int32_t WCtlVol_Ena;
  int32_t WCtlVol_WRefMod;
  // +4676 i32
  int32_t WCtlVol_WFilEna;
  int32_t WCtlVol_WGraEna;
  int32_t VArCtlVol_VolNomSptMod;
  int32_t VArCtlW_VArRefMod; // grid-code sets only
  int32_t VArCtlW_VArFilEna; // grid-code sets only
  int32_t VArCtlW_VArGraEna; // grid-code sets only
  int32_t VArCtlW_VArDynEna; // grid-code sets only
  int32_t I4704;
  int32_t I4708;
  int32_t I4712;
  int32_t I4716;
  int32_t I4720;
  // +4724 i32
  int32_t VArFilMod;
  int32_t WFilMod;
  int32_t WCtlHzLoHi_OvGraWRefMod;
  int32_t WCtlHzLoHi_UnGraWRefMod;
  int32_t WCtlHzLoHi_DrgIndOvEna;
  int32_t WCtlHzLoHi_DrgIndUnEna;
  int32_t WCtlHzLoHiMod;
  int32_t WSptMaxMinFilMod;
  int32_t WSptMaxMinGraMod;
  int32_t I4760;
  int32_t Frt_SepNsGraEna;
  int32_t AcCtl_AmpABCtlEna;
  // +4772 i32
  int32_t I4772;
  int32_t VCtl_PkLimBlkPwm_Ena;
  int32_t GriForm_AcCtl_PriModPsRelEna;
  int32_t GriForm_Frt_ActDmpEna;
  int32_t GriForm_AcCtl_HarmCtlEna;
  int32_t GriForm_Frt_DynVolOffLimEna;
  int32_t Hw_OvAmpLimEna;
  int32_t GriForm_OvAmpVirtImpEna;
  int32_t GriForm_OvAmpAcCtlEna;
  int32_t VArCtlVol_CfgMod; // grid-code sets only
  int32_t VCtl_VolMonMod; // grid-code sets only
  int32_t GriForm_AcCtl_Harm0CtlMod;
  // +4820 i32
  int32_t GriForm_AcCtl_Harm2CtlMod;
  int32_t GriForm_AcCtl_Harm4CtlMod;
  int32_t GriForm_AcCtl_Harm5CtlMod;
  int32_t GriForm_AcCtl_Harm7CtlMod;
  int32_t Dcs_GriChaEna;
  int32_t GriForm_AcCtl_InertiaThetaMod;
  int32_t GriForm_AcCtl_InertiaVolMod;
  int32_t GriForm_AcCtl_AmpPsDFbEna;
  int32_t GriForm_AcCtl_AmpPsQFbEna;
  int32_t I4856;
  int32_t I4860;
  int32_t I4864;
  // +4868 i32
  int32_t I4868;
  int32_t DcCtl_DclHpVolFacEna;
  int32_t GriForm_Frt_Mod;
  int32_t GriForm_Frt_VolABVirtImpKeEna;
  int32_t GriForm_Frt_CtlEna;
  int32_t I4888;
  int32_t Dcs_HiDynMod;
  int32_t GriForm_AcCtl_DrpEna;
  int32_t Dcs_GriPriMod;
  int32_t VArCtlVol_VArRefMod; // grid-code sets only
  int32_t AvalPwr_VolRedEna;
  // +4912 u16
  uint16_t WCtlHz_WGraPosEna;
  uint16_t WCtlHz_WGraNegEna;
  uint16_t W4916;
  uint16_t W4918;
  uint16_t AcCtl_AmpAB2CtlEna;
  uint16_t AcCtl_AmpAB4CtlEna;
  uint16_t AcCtl_AmpAB5CtlEna;
  uint16_t Hw_StkCfg;
  uint16_t PFCtlW_VolMod; // grid-code sets only
  uint16_t VArCtlVol_WMod; // grid-code sets only
  uint16_t AcCtl_AmpAB7CtlEna;
  uint16_t W4934;
  // +4936 u16
  uint16_t AcCtl_AmpAB0CtlEna;
  uint16_t W4938;
  uint16_t W4940;
  uint16_t WCtlLoHz_DrgIndMod;
  uint16_t WCtlLoHz_WGraPosEna;
  uint16_t WCtlLoHz_WGraNegEna;
  uint16_t W4948;
  uint16_t W4950;
  uint16_t VArCtlVol_VArSptDl; // grid-code sets only
  uint16_t VArCtlVol_GraPosNegEna; // grid-code sets only
  uint16_t W4956;
  uint16_t FrtTest_FltTypA;
  // +4960 u16
  uint16_t FrtTest_FltTypB;
  uint16_t FrtTest_FltCnt;
  uint16_t WCtlVol_CrvNumPt;
  uint16_t VArCtlW_CrvNumPt; // grid-code sets only
  uint16_t WCtlHzLoHi_WSptDl;
  uint16_t Hw_StkCfg2;
  uint16_t W4972;
  uint16_t Pll_Inv_HzFilOff2On_CntFrz;
  uint16_t Pll_GriMon_HzFilOff2On_CntFrz;
  uint16_t W4978;
  uint16_t Hw_StkAmpLimOn;
  uint16_t Hw_StkAmpLimOff;
  // +4984 u16
  uint16_t GriForm_OvAmp_TmpLimNormal;
  uint16_t GriForm_OvAmp_TmpLimTrans;
  uint16_t GriForm_OvAmp_NormalModHysTm;
  uint16_t GriForm_OvAmp_StkAmpLimErr;
  uint16_t GriForm_OvAmp_StkAmpLimOn;
  uint16_t GriForm_OvAmp_StkAmpLimOff;
  uint16_t GriForm_Frt_VirtImpDlTm;
  uint16_t DcChrg_DcVolLimTm;
  uint16_t DcChrg_DcPreChaWaitTm;
  uint16_t DcChrg_DcPreChaFailCntLim;
  uint16_t DcDsch_Hz;
  uint16_t DcDsch_LimTm;
  // +5008 u16
  uint16_t DcDsch_Ena_Trg;
  uint16_t DcDsch_Dis_Trg;
  // +5012 u8
  uint8_t B5012;
  uint8_t SwSup_Ena;
  // +5014 16-bit word
  uint16_t W5014;
};
static_assert(sizeof(QtxParameters) == 3068);
static_assert(alignof(QtxParameters) == 4);
static_assert(offsetof(QtxParameters, U1948) == 1948 - kPar);
static_assert(offsetof(QtxParameters, HzRtg) == 1956 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_DclVolKp) == 1960 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_DclVolKi) == 1964 - kPar);
static_assert(offsetof(QtxParameters, ScalVolAc) == 1968 - kPar);
static_assert(offsetof(QtxParameters, ScalAmpAc) == 1972 - kPar);
static_assert(offsetof(QtxParameters, ScalMeasIn) == 1976 - kPar);
static_assert(offsetof(QtxParameters, ScalDcIn) == 1980 - kPar);
static_assert(offsetof(QtxParameters, ScalDcStk) == 1984 - kPar);
static_assert(offsetof(QtxParameters, WRtg) == 1988 - kPar);
static_assert(offsetof(QtxParameters, VArRtg) == 1992 - kPar);
static_assert(offsetof(QtxParameters, VARtg) == 1996 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_Hz1) == 2000 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_Hz2) == 2004 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_Hz3) == 2008 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_Hz4) == 2012 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzGra1) == 2016 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzGra2) == 2020 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzGra3) == 2024 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzStopMin) == 2028 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzStopMax) == 2032 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_WGraPos) == 2036 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_WGraNeg) == 2040 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzQtlIntv) == 2044 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpDQkp) == 2048 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpDQki) == 2052 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB2ki) == 2064 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB4ki) == 2068 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB5ki) == 2072 - kPar);
static_assert(offsetof(QtxParameters, Hw_SfInduc) == 2076 - kPar);
static_assert(offsetof(QtxParameters, WGraRecon) == 2080 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const01) == 2084 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const02) == 2088 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_SetTm) == 2092 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_DmpRto) == 2096 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzFilTm) == 2100 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_VolDQFilTm) == 2108 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_VolDQFilTm) == 2112 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_SetTm) == 2116 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_DmpRto) == 2120 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzFilTm) == 2124 - kPar);
static_assert(offsetof(QtxParameters, DclVolFilTm) == 2132 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_AmpDQFilTm) == 2136 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoDb) == 2140 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiDb) == 2144 - kPar);
static_assert(offsetof(QtxParameters, Frt_WaitTmHi) == 2148 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoVolRef1) == 2152 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoVolRef2) == 2156 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoVolRef3) == 2160 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoGra1) == 2164 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoGra2) == 2168 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoGra3) == 2172 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiVolRef1) == 2176 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiVolRef2) == 2180 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiVolRef3) == 2184 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiGra1) == 2188 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiGra2) == 2192 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiGra3) == 2196 - kPar);
static_assert(offsetof(QtxParameters, Frt_AmpDGra) == 2208 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_VecLenSpt) == 2220 - kPar);
static_assert(offsetof(QtxParameters, VCtl_OpMaxNom) == 2224 - kPar);
static_assert(offsetof(QtxParameters, VCtl_OpMinNom) == 2228 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi1Lim) == 2232 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi2Lim) == 2236 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi3Lim) == 2240 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi4Lim) == 2244 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi5Lim) == 2248 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo1Lim) == 2252 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo2Lim) == 2256 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo3Lim) == 2260 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo4Lim) == 2264 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo5Lim) == 2268 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_OpMaxNom) == 2272 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_OpMinNom) == 2276 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi1Lim) == 2280 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi2Lim) == 2284 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi3Lim) == 2288 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi4Lim) == 2292 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi5Lim) == 2296 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi6Lim) == 2300 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo1Lim) == 2304 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo2Lim) == 2308 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo3Lim) == 2312 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo4Lim) == 2316 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo5Lim) == 2320 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo6Lim) == 2324 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLim) == 2328 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_DifMax) == 2336 - kPar);
static_assert(offsetof(QtxParameters, Hw_SfRis) == 2340 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const03) == 2344 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const04) == 2348 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const05) == 2356 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const06) == 2360 - kPar);
static_assert(offsetof(QtxParameters, Mpp_PvVolMin) == 2368 - kPar);
static_assert(offsetof(QtxParameters, Mpp_PvVolMax) == 2376 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_RevAmpMax) == 2380 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_RevAmpLim) == 2384 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_WRef1) == 2388 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_WRef2) == 2392 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_WRef3) == 2396 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_PFRef1) == 2408 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_PFRef2) == 2412 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_PFRef3) == 2416 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_PFRef4) == 2420 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_PFRef5) == 2424 - kPar);
static_assert(offsetof(QtxParameters, F2436) == 2436 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoVolRef1HiVolRef1) == 2444 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoVolRef2) == 2448 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoVolRef3) == 2452 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiVolRef2) == 2456 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiVolRef3) == 2460 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoGra1) == 2464 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiGra1) == 2468 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoGra2) == 2472 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiGra2) == 2476 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoGra3) == 2480 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiGra3) == 2484 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VArSptFilTm) == 2488 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_WEnaW) == 2492 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_WDsaW) == 2496 - kPar);
static_assert(offsetof(QtxParameters, AmpRtg) == 2500 - kPar);
static_assert(offsetof(QtxParameters, AmpGra) == 2504 - kPar);
static_assert(offsetof(QtxParameters, AmpRtgPk) == 2508 - kPar);
static_assert(offsetof(QtxParameters, VolRtgPk) == 2512 - kPar);
static_assert(offsetof(QtxParameters, VolRtg) == 2516 - kPar);
static_assert(offsetof(QtxParameters, HzPrc_LoHzMax) == 2532 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB7ki) == 2564 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Corr) == 2568 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Corr) == 2572 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const07) == 2576 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const08) == 2580 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const09) == 2588 - kPar);
static_assert(offsetof(QtxParameters, Pll_Nsp_VolQNomOfs) == 2608 - kPar);
static_assert(offsetof(QtxParameters, Pll_Nsp_CntMaxHi) == 2620 - kPar);
static_assert(offsetof(QtxParameters, Pll_Nsp_CntMaxLo) == 2624 - kPar);
static_assert(offsetof(QtxParameters, AuxFilTmB) == 2628 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_W2) == 2640 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_W3) == 2644 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_W4) == 2648 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB0ki) == 2652 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB0FilTm) == 2656 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const10) == 2660 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const11) == 2664 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const12) == 2668 - kPar);
static_assert(offsetof(QtxParameters, ImpAdpt_VolNomMVTrf) == 2672 - kPar);
static_assert(offsetof(QtxParameters, ImpAdpt_ImpRisFacMVTrf) == 2676 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const13) == 2724 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const14) == 2728 - kPar);
static_assert(offsetof(QtxParameters, ActDmp_FilCutOff) == 2740 - kPar);
static_assert(offsetof(QtxParameters, ActDmp_Kdmp) == 2744 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const15) == 2748 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_Hz1) == 2752 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_Hz2) == 2756 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_Hz3) == 2760 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_Hz4) == 2764 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzGra1) == 2768 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzGra2) == 2772 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzGra3) == 2776 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzStopMin) == 2780 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzStopMax) == 2784 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_WGraPos) == 2788 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_WGraNeg) == 2792 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzQtlIntv) == 2796 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_W2) == 2800 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_W3) == 2804 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_W4) == 2808 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzOfs) == 2812 - kPar);
static_assert(offsetof(QtxParameters, F2820) == 2820 - kPar);
static_assert(offsetof(QtxParameters, Pld_ThetaOfs) == 2824 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const16) == 2828 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const17) == 2844 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const18) == 2848 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const19) == 2856 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const20) == 2860 - kPar);
static_assert(offsetof(QtxParameters, Aid_DetLim) == 2864 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const21) == 2868 - kPar);
static_assert(offsetof(QtxParameters, FrtPro_VolGra) == 2872 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolNomKp) == 2876 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolNomKi) == 2880 - kPar);
static_assert(offsetof(QtxParameters, PhsAngDlTm_HALDO) == 2892 - kPar);
static_assert(offsetof(QtxParameters, FrtPro_BlkPwmCyc) == 2900 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const23) == 2908 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const24) == 2912 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcVolCtlKp) == 2916 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcVolOpMax) == 2924 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcVolOpMin) == 2928 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcAmpOpMax) == 2932 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcAmpOpMin) == 2936 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz1) == 2940 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz2) == 2944 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz3) == 2948 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz4) == 2952 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz5) == 2956 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz6) == 2960 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz7) == 2964 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_Hz8) == 2968 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W1) == 2972 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W2) == 2976 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W3) == 2980 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W4) == 2984 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W5) == 2988 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W6) == 2992 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W7) == 2996 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBat_W8) == 3000 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const25) == 3008 - kPar);
static_assert(offsetof(QtxParameters, Frt_AmpQGra) == 3012 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_IgbtDlTm) == 3016 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_VolDQOutLim) == 3024 - kPar);
static_assert(offsetof(QtxParameters, WGraStr) == 3028 - kPar);
static_assert(offsetof(QtxParameters, Gra_Corr) == 3032 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpHz) == 3040 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpVol) == 3044 - kPar);
static_assert(offsetof(QtxParameters, GriForm_DcCtl_AmpKi) == 3048 - kPar);
static_assert(offsetof(QtxParameters, GriForm_DcCtl_AmpKp) == 3052 - kPar);
static_assert(offsetof(QtxParameters, GriForm_DcCtl_VolKi) == 3056 - kPar);
static_assert(offsetof(QtxParameters, GriForm_DcCtl_VolKp) == 3060 - kPar);
static_assert(offsetof(QtxParameters, Aid_HzFilTm) == 3064 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_GraPosNeg) == 3072 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzGraLim) == 3076 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzGraLim) == 3080 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_AMaxNom) == 3092 - kPar);
static_assert(offsetof(QtxParameters, GriMng_TanPhiLim) == 3096 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Ctl_HzOutLim) == 3100 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_OpMaxNomRecon) == 3108 - kPar);
static_assert(offsetof(QtxParameters, VArRtgQoD) == 3112 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpTheta) == 3124 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const26) == 3136 - kPar);
static_assert(offsetof(QtxParameters, Frt_WaitTmLo) == 3152 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoDbHyst) == 3156 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiDbHyst) == 3160 - kPar);
static_assert(offsetof(QtxParameters, Frt_LoDbExpry) == 3164 - kPar);
static_assert(offsetof(QtxParameters, Frt_HiDbExpry) == 3168 - kPar);
static_assert(offsetof(QtxParameters, Frt_ExpryTm) == 3172 - kPar);
static_assert(offsetof(QtxParameters, Frt_ExpryEndTm) == 3176 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_VolABKi) == 3180 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_VolABKd) == 3188 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_AmpCtlKp) == 3196 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_AmpCtlKi) == 3200 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpKe) == 3204 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpRis) == 3208 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpReact) == 3212 - kPar);
static_assert(offsetof(QtxParameters, Hw_SfRisLoAmp) == 3220 - kPar);
static_assert(offsetof(QtxParameters, Hw_SfRisComp) == 3224 - kPar);
static_assert(offsetof(QtxParameters, Frt_AmpDLim) == 3228 - kPar);
static_assert(offsetof(QtxParameters, Frt_AmpQLim) == 3232 - kPar);
static_assert(offsetof(QtxParameters, FrtStep_HiDb) == 3236 - kPar);
static_assert(offsetof(QtxParameters, FrtStep_LoDb) == 3240 - kPar);
static_assert(offsetof(QtxParameters, FrtStep_ExpryTm) == 3244 - kPar);
static_assert(offsetof(QtxParameters, FrtStep_VolFilTm) == 3248 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const29) == 3252 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const30) == 3256 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_VolSptFilTm) == 3260 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_TrgAng) == 3264 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_HzOfs) == 3268 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_VolPsDFac) == 3272 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_VolPsQFac) == 3276 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_VolNsDFac) == 3280 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_VolNsQFac) == 3284 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AmpDQFilTm) == 3288 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_Vol1) == 3292 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_Vol2) == 3296 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_Vol3) == 3300 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_Vol4) == 3304 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_W1) == 3308 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_W2) == 3312 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_W3) == 3316 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_W4) == 3320 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_WFilTm) == 3324 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_WGraPos) == 3328 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_WGraNeg) == 3332 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_ActDlTm) == 3336 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_On2Srch_NomSum) == 3340 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_On2Srch_NomSum) == 3344 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzFilOn2Off_NomSum) == 3348 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzFilOn2Off_NomSum) == 3352 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_On2Srch_VolDQRtgFac) == 3356 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_On2Srch_VolDQRtgFac) == 3360 - kPar);
static_assert(offsetof(QtxParameters, PwrCtl_VolDQFilTm) == 3364 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolFilTm) == 3368 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W1) == 3372 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W2) == 3376 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W3) == 3380 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W4) == 3384 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W5) == 3388 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W6) == 3392 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W7) == 3396 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_W8) == 3400 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr1) == 3404 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr2) == 3408 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr3) == 3412 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr4) == 3416 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr5) == 3420 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr6) == 3424 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr7) == 3428 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VAr8) == 3432 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArFilTm) == 3436 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArGraPos) == 3440 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArGraNeg) == 3444 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_AcCtl_VolABKi) == 3492 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzFilOff2On_Vol) == 3496 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzFilWt2On_Vol) == 3500 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzFilOn2Wt_Vol) == 3504 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzFilOff2On_Vol) == 3508 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzFilWt2On_Vol) == 3512 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzFilOn2Wt_Vol) == 3516 - kPar);
static_assert(offsetof(QtxParameters, VArFilTm) == 3520 - kPar);
static_assert(offsetof(QtxParameters, WFilTm) == 3524 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzOv1) == 3528 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzOv2) == 3532 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzOv3) == 3536 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzOvGra1) == 3540 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzOvGra2) == 3544 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzOvGra3) == 3548 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzUn1) == 3552 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzUn2) == 3556 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzUn3) == 3560 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzUnGra1) == 3564 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzUnGra2) == 3568 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzUnGra3) == 3572 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzStopMax) == 3576 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzStopMin) == 3580 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_WSptFilTm) == 3584 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_WGra) == 3588 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_HzStopTm) == 3592 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolPsNomHiLim) == 3596 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolPsNomLoLim) == 3600 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_OpMinNomRecon) == 3616 - kPar);
static_assert(offsetof(QtxParameters, VCtl_OpMaxNomRecon) == 3620 - kPar);
static_assert(offsetof(QtxParameters, VCtl_OpMinNomRecon) == 3624 - kPar);
static_assert(offsetof(QtxParameters, WSptMaxMinFilTm) == 3628 - kPar);
static_assert(offsetof(QtxParameters, WSptMaxMinGra) == 3632 - kPar);
static_assert(offsetof(QtxParameters, GriForm_VolSptGra) == 3636 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpReactMin) == 3644 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_AmpCtlFilTm) == 3648 - kPar);
static_assert(offsetof(QtxParameters, GriForm_HzSptGra) == 3652 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_WSptScal) == 3656 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_VArSptScal) == 3660 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpDLimKp) == 3664 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpDLimKi) == 3668 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpQLimKp) == 3672 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpQLimKi) == 3676 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpDQFilTm) == 3680 - kPar);
static_assert(offsetof(QtxParameters, Frt_SepNsGra) == 3684 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VArOfs) == 3692 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB0kp) == 3696 - kPar);
static_assert(offsetof(QtxParameters, ACtl_Hi1Lim) == 3704 - kPar);
static_assert(offsetof(QtxParameters, ACtl_Hi2Lim) == 3708 - kPar);
static_assert(offsetof(QtxParameters, ACtl_Hi3Lim) == 3712 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimBlkPwm_PkLimAct) == 3716 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimBlkPwm_PkLimDeact) == 3720 - kPar);
static_assert(offsetof(QtxParameters, AmpGraRmpDwn) == 3724 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpSwDetLim) == 3728 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpThetaFilTm) == 3732 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpPsDLim_Ki2Fac) == 3736 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpPsQLim_Ki2Fac) == 3740 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpDLim_VolPsNomLim) == 3744 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpQLim_VolPsNomLim) == 3748 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_ActDmpKpVirtImp) == 3752 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_ActDmpKpVirtImpFilTm) == 3756 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_ActDmpBPFilTm) == 3760 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_VecLenCtlKi) == 3764 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_VecLenCtlKp) == 3768 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_LoVolOffLim) == 3772 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_HiVolOffLim) == 3776 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpKeSec2) == 3780 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpKeSec3) == 3784 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpKeSec2Lim) == 3788 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpKeSec3Lim) == 3792 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpKeFilTm) == 3796 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_CtlDevLimMax) == 3800 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpRisInit) == 3804 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpRisFilTm) == 3808 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpReactFFWFac) == 3812 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolPsQFilTm) == 3816 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolPsQCtlKp) == 3820 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolPsQCtlHzOfsMax) == 3824 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolPsQCtlDZnKp) == 3828 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolPsQCtlDZn) == 3832 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VecLenCtlKi) == 3836 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VecLenCtlKp) == 3840 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VecLenMax) == 3844 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpReactGra) == 3848 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec0) == 3856 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec1) == 3860 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec2) == 3864 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec3) == 3868 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec4) == 3872 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsDMaxNomSec0) == 3876 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsDMaxNomSec1) == 3880 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsDMaxNomSec2) == 3884 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsDMaxNomSec3) == 3888 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsQMaxNomSec0) == 3892 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsQMaxNomSec1) == 3896 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsQMaxNomSec2) == 3900 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpPsQMaxNomSec3) == 3904 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSecFilTm) == 3908 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec4Obs) == 3912 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoVAr2) == 3916 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiVAr2) == 3920 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoVAr3) == 3924 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_HiVAr3) == 3928 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpPsDLim_I2RocofLim) == 3932 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpPsDLim_I2CtlDownGain) == 3936 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_AMaxNomInit) == 3964 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomInit) == 3968 - kPar);
static_assert(offsetof(QtxParameters, F3972) == 3972 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpThetaH) == 3976 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpThetaDmp) == 3980 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpVolH) == 3988 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpVolDmp) == 3992 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpAmpD) == 4000 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpAmpDFilTm) == 4004 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpAmpQ) == 4012 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpAmpQFilTm) == 4016 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_DrpAmpQ2FilTm) == 4020 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_CorrFac) == 4032 - kPar);
static_assert(offsetof(QtxParameters, VCtl_CorrFac) == 4036 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolABVirtImpKe) == 4040 - kPar);
static_assert(offsetof(QtxParameters, Dcs_GriChaCtlFac) == 4056 - kPar);
static_assert(offsetof(QtxParameters, F4068) == 4068 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolNomSptInit) == 4072 - kPar);
static_assert(offsetof(QtxParameters, Dcs_HiDynRsInitLim) == 4080 - kPar);
static_assert(offsetof(QtxParameters, Dcs_GriPriCtlKi) == 4084 - kPar);
static_assert(offsetof(QtxParameters, Dcs_GriPriOutLim) == 4088 - kPar);
static_assert(offsetof(QtxParameters, Dcs_GriPriCtlLim) == 4092 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcVolMin) == 4096 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcVolMax) == 4100 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcVolMinStr) == 4104 - kPar);
static_assert(offsetof(QtxParameters, Mpp_PvVolDifInLim) == 4108 - kPar);
static_assert(offsetof(QtxParameters, DcDsch_DcVolLim) == 4112 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_LoVAr1HiVAr1) == 4116 - kPar);
static_assert(offsetof(QtxParameters, Dcs_OvVolCtlKp) == 4120 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_VecLen_WRef1) == 4124 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_VecLen_VArRef1) == 4128 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_VecLen_WRef2) == 4132 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_VecLen_VArRef2) == 4136 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_VecLen_VArLimAct) == 4140 - kPar);
static_assert(offsetof(QtxParameters, Dcs_HiDynDcVolSptOfs) == 4144 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_HzStopTm) == 4148 - kPar);
static_assert(offsetof(QtxParameters, GriErrTm) == 4152 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_WDsaTm) == 4168 - kPar);
static_assert(offsetof(QtxParameters, StkSupv_RotCnt) == 4196 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_HzStopTm) == 4200 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const22) == 4216 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_EnaTm) == 4220 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_EnaTm) == 4224 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_FltTm) == 4240 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_HzOfsTm) == 4244 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_FltCntWaitTm) == 4248 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpLockTm) == 4252 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpWaitTm) == 4256 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec0Tm) == 4264 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec1Tm) == 4268 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec2Tm) == 4272 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec3Tm) == 4276 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec4Tm) == 4280 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_AmpMaxNomSec4TransTm) == 4284 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcPreChaWaitTmLong) == 4292 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcPreChaRis_En) == 4296 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi1LimTm) == 4300 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi2LimTm) == 4304 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi3LimTm) == 4308 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi4LimTm) == 4312 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Hi5LimTm) == 4316 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo1LimTm) == 4320 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo2LimTm) == 4324 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo3LimTm) == 4328 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo4LimTm) == 4332 - kPar);
static_assert(offsetof(QtxParameters, VCtl_Lo5LimTm) == 4336 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi1LimTm) == 4340 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi2LimTm) == 4344 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi3LimTm) == 4348 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi4LimTm) == 4352 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi5LimTm) == 4356 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Hi6LimTm) == 4360 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo1LimTm) == 4364 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo2LimTm) == 4368 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo3LimTm) == 4372 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo4LimTm) == 4376 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo5LimTm) == 4380 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_Lo6LimTm) == 4384 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimTm) == 4388 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_DifMaxTm) == 4392 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_CorrTm) == 4400 - kPar);
static_assert(offsetof(QtxParameters, VCtl_CorrTm) == 4404 - kPar);
static_assert(offsetof(QtxParameters, Aid_DetLimTm) == 4424 - kPar);
static_assert(offsetof(QtxParameters, I4436) == 4436 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcVolOpLimTm) == 4440 - kPar);
static_assert(offsetof(QtxParameters, BatCtl_DcAmpOpLimTm) == 4444 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpLimTm) == 4448 - kPar);
static_assert(offsetof(QtxParameters, ACtl_Hi1LimTm) == 4452 - kPar);
static_assert(offsetof(QtxParameters, ACtl_Hi2LimTm) == 4456 - kPar);
static_assert(offsetof(QtxParameters, ACtl_Hi3LimTm) == 4460 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimBlkPwm_PkLimActTm) == 4464 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimBlkPwm_PkLimDeactTm) == 4468 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimBlkPwm_BlkOffDlTm) == 4472 - kPar);
static_assert(offsetof(QtxParameters, SvmMod) == 4476 - kPar);
static_assert(offsetof(QtxParameters, Aid_Mod) == 4480 - kPar);
static_assert(offsetof(QtxParameters, VADrtPriMod) == 4484 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzMod) == 4488 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_DrgIndMod) == 4492 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_RefMod) == 4496 - kPar);
static_assert(offsetof(QtxParameters, WGraReconMod) == 4500 - kPar);
static_assert(offsetof(QtxParameters, Frt_Mod) == 4504 - kPar);
static_assert(offsetof(QtxParameters, WGraMod) == 4508 - kPar);
static_assert(offsetof(QtxParameters, VArGraMod) == 4512 - kPar);
static_assert(offsetof(QtxParameters, GriMng_InvVArMod) == 4516 - kPar);
static_assert(offsetof(QtxParameters, AmpGraMod) == 4520 - kPar);
static_assert(offsetof(QtxParameters, Frt_VolFilMod) == 4524 - kPar);
static_assert(offsetof(QtxParameters, HzCtl_PRC024EMod) == 4528 - kPar);
static_assert(offsetof(QtxParameters, I4532) == 4532 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_CfgMod) == 4540 - kPar);
static_assert(offsetof(QtxParameters, ImpAdpt_Mod) == 4544 - kPar);
static_assert(offsetof(QtxParameters, Pld_Mod) == 4556 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHzMod) == 4560 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_RefMod) == 4564 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_CfgMod) == 4568 - kPar);
static_assert(offsetof(QtxParameters, I4580) == 4580 - kPar);
static_assert(offsetof(QtxParameters, DcCfgMod) == 4584 - kPar);
static_assert(offsetof(QtxParameters, Pll_Nsp_Mod) == 4588 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzBatMod) == 4596 - kPar);
static_assert(offsetof(QtxParameters, VCtl_InvMsMod) == 4600 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_HiDynMod) == 4616 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const27) == 4628 - kPar);
static_assert(offsetof(QtxParameters, Hw_Const28) == 4632 - kPar);
static_assert(offsetof(QtxParameters, Frt_HystEna) == 4636 - kPar);
static_assert(offsetof(QtxParameters, Frt_ExpryEna) == 4640 - kPar);
static_assert(offsetof(QtxParameters, FrtStep_Ena) == 4664 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_Ena) == 4668 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_WRefMod) == 4672 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_WFilEna) == 4676 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_WGraEna) == 4680 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VolNomSptMod) == 4684 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArRefMod) == 4688 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArFilEna) == 4692 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArGraEna) == 4696 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_VArDynEna) == 4700 - kPar);
static_assert(offsetof(QtxParameters, VArFilMod) == 4724 - kPar);
static_assert(offsetof(QtxParameters, WFilMod) == 4728 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_OvGraWRefMod) == 4732 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_UnGraWRefMod) == 4736 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_DrgIndOvEna) == 4740 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_DrgIndUnEna) == 4744 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHiMod) == 4748 - kPar);
static_assert(offsetof(QtxParameters, WSptMaxMinFilMod) == 4752 - kPar);
static_assert(offsetof(QtxParameters, WSptMaxMinGraMod) == 4756 - kPar);
static_assert(offsetof(QtxParameters, Frt_SepNsGraEna) == 4764 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpABCtlEna) == 4768 - kPar);
static_assert(offsetof(QtxParameters, I4772) == 4772 - kPar);
static_assert(offsetof(QtxParameters, VCtl_PkLimBlkPwm_Ena) == 4776 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_PriModPsRelEna) == 4780 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_ActDmpEna) == 4784 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_HarmCtlEna) == 4788 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_DynVolOffLimEna) == 4792 - kPar);
static_assert(offsetof(QtxParameters, Hw_OvAmpLimEna) == 4796 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmpVirtImpEna) == 4800 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmpAcCtlEna) == 4804 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_CfgMod) == 4808 - kPar);
static_assert(offsetof(QtxParameters, VCtl_VolMonMod) == 4812 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_Harm0CtlMod) == 4816 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_Harm2CtlMod) == 4820 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_Harm4CtlMod) == 4824 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_Harm5CtlMod) == 4828 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_Harm7CtlMod) == 4832 - kPar);
static_assert(offsetof(QtxParameters, Dcs_GriChaEna) == 4836 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_InertiaThetaMod) == 4840 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_InertiaVolMod) == 4844 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpPsDFbEna) == 4848 - kPar);
static_assert(offsetof(QtxParameters, GriForm_AcCtl_AmpPsQFbEna) == 4852 - kPar);
static_assert(offsetof(QtxParameters, I4868) == 4868 - kPar);
static_assert(offsetof(QtxParameters, DcCtl_DclHpVolFacEna) == 4872 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VolABVirtImpKeEna) == 4880 - kPar);
static_assert(offsetof(QtxParameters, Dcs_HiDynMod) == 4892 - kPar);
static_assert(offsetof(QtxParameters, Dcs_GriPriMod) == 4900 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VArRefMod) == 4904 - kPar);
static_assert(offsetof(QtxParameters, AvalPwr_VolRedEna) == 4908 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_WGraPosEna) == 4912 - kPar);
static_assert(offsetof(QtxParameters, WCtlHz_WGraNegEna) == 4914 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB2CtlEna) == 4920 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB4CtlEna) == 4922 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB5CtlEna) == 4924 - kPar);
static_assert(offsetof(QtxParameters, Hw_StkCfg) == 4926 - kPar);
static_assert(offsetof(QtxParameters, PFCtlW_VolMod) == 4928 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_WMod) == 4930 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB7CtlEna) == 4932 - kPar);
static_assert(offsetof(QtxParameters, AcCtl_AmpAB0CtlEna) == 4936 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_DrgIndMod) == 4942 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_WGraPosEna) == 4944 - kPar);
static_assert(offsetof(QtxParameters, WCtlLoHz_WGraNegEna) == 4946 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_VArSptDl) == 4952 - kPar);
static_assert(offsetof(QtxParameters, VArCtlVol_GraPosNegEna) == 4954 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_FltTypB) == 4960 - kPar);
static_assert(offsetof(QtxParameters, FrtTest_FltCnt) == 4962 - kPar);
static_assert(offsetof(QtxParameters, WCtlVol_CrvNumPt) == 4964 - kPar);
static_assert(offsetof(QtxParameters, VArCtlW_CrvNumPt) == 4966 - kPar);
static_assert(offsetof(QtxParameters, WCtlHzLoHi_WSptDl) == 4968 - kPar);
static_assert(offsetof(QtxParameters, Hw_StkCfg2) == 4970 - kPar);
static_assert(offsetof(QtxParameters, Pll_Inv_HzFilOff2On_CntFrz) == 4974 - kPar);
static_assert(offsetof(QtxParameters, Pll_GriMon_HzFilOff2On_CntFrz) == 4976 - kPar);
static_assert(offsetof(QtxParameters, Hw_StkAmpLimOn) == 4980 - kPar);
static_assert(offsetof(QtxParameters, Hw_StkAmpLimOff) == 4982 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_TmpLimNormal) == 4984 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_TmpLimTrans) == 4986 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_NormalModHysTm) == 4988 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_StkAmpLimErr) == 4990 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_StkAmpLimOn) == 4992 - kPar);
static_assert(offsetof(QtxParameters, GriForm_OvAmp_StkAmpLimOff) == 4994 - kPar);
static_assert(offsetof(QtxParameters, GriForm_Frt_VirtImpDlTm) == 4996 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcVolLimTm) == 4998 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcPreChaWaitTm) == 5000 - kPar);
static_assert(offsetof(QtxParameters, DcChrg_DcPreChaFailCntLim) == 5002 - kPar);
static_assert(offsetof(QtxParameters, DcDsch_Hz) == 5004 - kPar);
static_assert(offsetof(QtxParameters, DcDsch_LimTm) == 5006 - kPar);
static_assert(offsetof(QtxParameters, DcDsch_Ena_Trg) == 5008 - kPar);
static_assert(offsetof(QtxParameters, DcDsch_Dis_Trg) == 5010 - kPar);
static_assert(offsetof(QtxParameters, B5012) == 5012 - kPar);
static_assert(offsetof(QtxParameters, W5014) == 5014 - kPar);

// ------------------------------------------------------ QtxInstanceBlock ---
struct QtxInstanceBlock {
  QtxBlockHeader hdr;               // +0
  uint8_t MeasIn[132];              // +388
  uint8_t PwmOut[36];               // +520
  uint8_t DcIn[312];                // +556
  uint8_t StatusOut[68];            // +868
  uint8_t CmdIn[236];               // +936
  uint8_t CtlOut[776];              // +1172
  QtxParameters par;                // +1948
  uint8_t CtlSta[120];              // +5016
  uint8_t Statics[kStaticsSize];    // +5136 this instance's statics image
  uint8_t Rec[40];                  // +9536 QtxModelRecord
  uint8_t Work[kWorkSize];          // +9576
  uint8_t Sched[24];                // +43376 QtxSchedState
  uint8_t T3Ext[sizeof(QtxTask3Avg)];  // kT3Ext: task 3's extension
  uint8_t T2Ext[sizeof(QtxTask2Ext)];  // kT2Ext: task 2's extension
  uint8_t FastDcsExt[sizeof(QtxFastDcsExt)];  // kFastDcsExt: the fast task's extension
  uint8_t T3CoefExt[sizeof(QtxTask3CoefExt)];  // kT3CoefExt: task 3's second extension
  uint8_t FastFreqExt[sizeof(QtxFastFreqExt)];  // kFastFreqExt
  uint8_t FastFrtExt[sizeof(QtxFastFrtExt)];  // kFastFrtExt
  uint8_t GriMngVArExt[sizeof(QtxGriMngVArExt)];  // kGriMngVArExt
  uint8_t GriMngOvAmpExt[sizeof(QtxGriMngOvAmpExt)];  // kGriMngOvAmpExt
  uint8_t T3RateExt[sizeof(QtxTask3RateExt)];  // kT3RateExt
  uint8_t OpModeExt[sizeof(QtxOpModeExt)];  // kOpModeExt
};
static_assert(sizeof(QtxInstanceBlock) == kQtxBlockSize);
static_assert(alignof(QtxInstanceBlock) == 4);
static_assert(offsetof(QtxInstanceBlock, MeasIn) == kMeasIn);
static_assert(offsetof(QtxInstanceBlock, PwmOut) == kPwmOut);
static_assert(offsetof(QtxInstanceBlock, DcIn) == kDcIn);
static_assert(offsetof(QtxInstanceBlock, StatusOut) == kStatusOut);
static_assert(offsetof(QtxInstanceBlock, CmdIn) == kCmdIn);
static_assert(offsetof(QtxInstanceBlock, CtlOut) == kCtlOut);
static_assert(offsetof(QtxInstanceBlock, par) == kPar);
static_assert(offsetof(QtxInstanceBlock, CtlSta) == kCtlSta);
static_assert(offsetof(QtxInstanceBlock, Statics) == kStatics);
static_assert(offsetof(QtxInstanceBlock, Rec) == kRec);
static_assert(offsetof(QtxInstanceBlock, Work) == kWork);
static_assert(offsetof(QtxInstanceBlock, Sched) == kSched);
static_assert(offsetof(QtxInstanceBlock, T3Ext) == kT3Ext);
static_assert(offsetof(QtxInstanceBlock, T2Ext) == kT2Ext);
static_assert(offsetof(QtxInstanceBlock, FastDcsExt) == kFastDcsExt);
static_assert(offsetof(QtxInstanceBlock, T3CoefExt) == kT3CoefExt);
static_assert(offsetof(QtxInstanceBlock, FastFreqExt) == kFastFreqExt);
static_assert(offsetof(QtxInstanceBlock, FastFrtExt) == kFastFrtExt);
static_assert(offsetof(QtxInstanceBlock, GriMngVArExt) == kGriMngVArExt);
static_assert(offsetof(QtxInstanceBlock, GriMngOvAmpExt) == kGriMngOvAmpExt);
static_assert(offsetof(QtxInstanceBlock, T3RateExt) == kT3RateExt);
static_assert(offsetof(QtxInstanceBlock, OpModeExt) == kOpModeExt);
static_assert(kQtxBlockSize % 4 == 0);

// Block offset of a QtxParameters field.
#define QTX_PAR_OFF(field) (::korva::kPar + offsetof(::korva::QtxParameters, field))

// The fields of the model rating sets, in the sets' order.
static_assert(QTX_PAR_OFF(SvmMod) == 4476);
static_assert(QTX_PAR_OFF(DcCtl_DclVolKp) == 1960);
static_assert(QTX_PAR_OFF(DcCtl_DclVolKi) == 1964);
static_assert(QTX_PAR_OFF(ScalAmpAc) == 1972);
static_assert(QTX_PAR_OFF(WRtg) == 1988);
static_assert(QTX_PAR_OFF(VArRtg) == 1992);
static_assert(QTX_PAR_OFF(VARtg) == 1996);
static_assert(QTX_PAR_OFF(Hw_SfInduc) == 2076);
static_assert(QTX_PAR_OFF(Hw_Const01) == 2084);
static_assert(QTX_PAR_OFF(Hw_Const02) == 2088);
static_assert(QTX_PAR_OFF(Hw_StkCfg) == 4926);
static_assert(QTX_PAR_OFF(Hw_SfRis) == 2340);
static_assert(QTX_PAR_OFF(Hw_Const03) == 2344);
static_assert(QTX_PAR_OFF(Hw_Const04) == 2348);
static_assert(QTX_PAR_OFF(Hw_Const05) == 2356);
static_assert(QTX_PAR_OFF(Hw_Const06) == 2360);
static_assert(QTX_PAR_OFF(Mpp_PvVolMin) == 2368);
static_assert(QTX_PAR_OFF(Mpp_PvVolMax) == 2376);
static_assert(QTX_PAR_OFF(AmpRtg) == 2500);
static_assert(QTX_PAR_OFF(VolRtg) == 2516);
static_assert(QTX_PAR_OFF(Hw_Const07) == 2576);
static_assert(QTX_PAR_OFF(Hw_Const08) == 2580);
static_assert(QTX_PAR_OFF(Hw_Const09) == 2588);
static_assert(QTX_PAR_OFF(Hw_Const10) == 2660);
static_assert(QTX_PAR_OFF(Hw_Const11) == 2664);
static_assert(QTX_PAR_OFF(Hw_Const12) == 2668);
static_assert(QTX_PAR_OFF(ImpAdpt_VolNomMVTrf) == 2672);
static_assert(QTX_PAR_OFF(ImpAdpt_ImpRisFacMVTrf) == 2676);
static_assert(QTX_PAR_OFF(Hw_Const13) == 2724);
static_assert(QTX_PAR_OFF(Hw_Const14) == 2728);
static_assert(QTX_PAR_OFF(Hw_Const15) == 2748);
static_assert(QTX_PAR_OFF(Hw_Const16) == 2828);
static_assert(QTX_PAR_OFF(Hw_Const17) == 2844);
static_assert(QTX_PAR_OFF(Hw_Const18) == 2848);
static_assert(QTX_PAR_OFF(Hw_Const19) == 2856);
static_assert(QTX_PAR_OFF(Hw_Const20) == 2860);
static_assert(QTX_PAR_OFF(Hw_Const21) == 2868);
static_assert(QTX_PAR_OFF(PhsAngDlTm_HALDO) == 2892);
static_assert(QTX_PAR_OFF(Hw_Const22) == 4216);
static_assert(QTX_PAR_OFF(Hw_Const23) == 2908);
static_assert(QTX_PAR_OFF(Hw_Const24) == 2912);
static_assert(QTX_PAR_OFF(Hw_Const25) == 3008);
static_assert(QTX_PAR_OFF(VArRtgQoD) == 3112);
static_assert(QTX_PAR_OFF(Hw_Const26) == 3136);
static_assert(QTX_PAR_OFF(Hw_Const27) == 4628);
static_assert(QTX_PAR_OFF(Hw_Const28) == 4632);
static_assert(QTX_PAR_OFF(Hw_SfRisLoAmp) == 3220);
static_assert(QTX_PAR_OFF(Hw_SfRisComp) == 3224);
static_assert(QTX_PAR_OFF(Hw_Const29) == 3252);
static_assert(QTX_PAR_OFF(Hw_Const30) == 3256);
static_assert(QTX_PAR_OFF(Pll_Inv_On2Srch_NomSum) == 3340);
static_assert(QTX_PAR_OFF(Pll_GriMon_On2Srch_NomSum) == 3344);
static_assert(QTX_PAR_OFF(Pll_Inv_HzFilOn2Off_NomSum) == 3348);
static_assert(QTX_PAR_OFF(Pll_GriMon_HzFilOn2Off_NomSum) == 3352);
static_assert(QTX_PAR_OFF(Pll_Inv_On2Srch_VolDQRtgFac) == 3356);
static_assert(QTX_PAR_OFF(Pll_GriMon_On2Srch_VolDQRtgFac) == 3360);
static_assert(QTX_PAR_OFF(Hw_StkCfg2) == 4970);
static_assert(QTX_PAR_OFF(Mpp_PvVolDifInLim) == 4108);

// ------------------------------------------------------ typed accessors ---
// Loads and stores of the byte areas by block offset; memcpy, so any
// alignment is fine and no value is read through an lvalue of another type.
template <class T>
inline T qtx_get(const QtxInstanceBlock* b, std::size_t off) {
  T v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(b) + off, sizeof(T));
  return v;
}
template <class T>
inline void qtx_put(QtxInstanceBlock* b, std::size_t off, T v) {
  std::memcpy(reinterpret_cast<unsigned char*>(b) + off, &v, sizeof(T));
}
// QtxWork by work offset w (block offset kWork + w).
template <class T>
inline T qtx_work_get(const QtxInstanceBlock* b, std::size_t w) { return qtx_get<T>(b, kWork + w); }
template <class T>
inline void qtx_work_put(QtxInstanceBlock* b, std::size_t w, T v) { qtx_put<T>(b, kWork + w, v); }

// ------------------------------------------------------ QtxModelRecord ---
// The two "addresses" of the record hold the block offsets of QtxSchedState
// and QtxWork: a 64-bit address does not fit the 32-bit words, and offsets
// stay right when the block moves. The task code finds the block from the
// record's address (QTX_BlockOfRecord).
inline constexpr std::size_t kRec_SchedAddr = kRec + 0;   // u32
inline constexpr std::size_t kRec_WorkAddr = kRec + 4;    // u32
inline constexpr std::size_t kRec_ModelFlag = kRec + 16;  // u16
inline constexpr std::size_t kRec_Ratio1 = kRec + 18;     // u16 6
inline constexpr std::size_t kRec_Ratio2 = kRec + 20;     // u16 60
inline constexpr std::size_t kRec_Ratio3 = kRec + 22;     // u16 600
inline constexpr std::size_t kRec_RateCnt1 = kRec + 24;   // u16 0..5
inline constexpr std::size_t kRec_RateCnt2 = kRec + 26;   // u16 0..59
inline constexpr std::size_t kRec_RateCnt3 = kRec + 28;   // u16 0..599
inline constexpr std::size_t kRec_SubRate1aCnt = kRec + 30;  // u16
inline constexpr std::size_t kRec_SubRate1bCnt = kRec + 32;  // u16
inline constexpr std::size_t kRec_SubRate2Cnt = kRec + 34;   // u16

inline QtxInstanceBlock* QTX_BlockOfRecord(unsigned char* record) {
  return reinterpret_cast<QtxInstanceBlock*>(record - kRec);
}
inline unsigned char* QTX_RecordOf(QtxInstanceBlock* b) {
  return reinterpret_cast<unsigned char*>(b) + kRec;
}

// ------------------------------------------------------- QtxSchedState ---
inline constexpr std::size_t kSched_Started = kSched + 0;     // u8
inline constexpr std::size_t kSched_Word0 = kSched + 4;       // u32 43380
inline constexpr std::size_t kSched_Task1Cnt = kSched + 8;    // u32 43384
inline constexpr std::size_t kSched_Task2Cnt = kSched + 12;   // u32 43388
inline constexpr std::size_t kSched_Task3Cnt = kSched + 16;   // u32 43392
inline constexpr std::size_t kSched_Task3Off = kSched + 20;   // u32 43396
static_assert(kSched_Task3Off == 43396);

// ------------------------------------------------------------ QtxMeasIn ---
// Signed 16-bit words unless noted.
inline constexpr std::size_t kMeas_AmpB1 = 398;    // bridge 1 a, b, c: +398 +400 +402
inline constexpr std::size_t kMeas_MeasB1 = 404;   // bridge word, bridge 1
inline constexpr std::size_t kMeas_AmpB2 = 406;    // +406 +408 +410
inline constexpr std::size_t kMeas_MeasB2 = 412;
inline constexpr std::size_t kMeas_AmpB3 = 414;    // +414 +416 +418
inline constexpr std::size_t kMeas_MeasB3 = 420;
inline constexpr std::size_t kMeas_Vol2Copy = 422;  // +422 +424 +426 (set 2 again)
inline constexpr std::size_t kMeas_Vol1 = 428;     // AC voltage set 1: +428 +430 +432
inline constexpr std::size_t kMeas_Vol2 = 434;     // AC voltage set 2: +434 +436 +438
inline constexpr std::size_t kMeas_Pwm536 = 442;   // u16 copy of PWM +536
inline constexpr std::size_t kMeas_Pwm532 = 444;   // u16 copy of PWM +532
inline constexpr std::size_t kMeas_Pwm534 = 446;   // u16 copy of PWM +534
inline constexpr std::size_t kMeas_Pwm532Off = 448;  // u16 1 when PWM +532 is 0
inline constexpr std::size_t kMeas_One450 = 450;   // u16 1
inline constexpr std::size_t kMeas_One452 = 452;   // u16 1
inline constexpr std::size_t kMeas_CarrierDir = 454;  // u16 low bits of the carrier direction word
inline constexpr std::size_t kMeas_Latch = 478;    // u16 latch word
inline constexpr std::size_t kMeas_Pwm548 = 480;   // u16 copy of PWM +548

// ----------------------------------------------------------- QtxPwmOut ---
inline constexpr std::size_t kPwm_Ena = 520;       // u16 +520 +522 +524
inline constexpr std::size_t kPwm_Cmp = 526;       // u16 +526 +528 +530
inline constexpr std::size_t kPwm_532 = 532;       // u16
inline constexpr std::size_t kPwm_534 = 534;       // u16
inline constexpr std::size_t kPwm_536 = 536;       // u16
inline constexpr std::size_t kPwm_Period = 538;    // u16
inline constexpr std::size_t kPwm_548 = 548;       // u16
inline constexpr std::size_t kPwm_Amp1 = 552;      // u16 current, full scale 12799
inline constexpr std::size_t kPwm_Amp2 = 554;      // u16

// ------------------------------------------------------------- QtxDcIn ---
inline constexpr std::size_t kDc_Stk = 556;        // i16 bridges 1..3: +556 +558 +560
inline constexpr std::size_t kDc_Sta = 562;        // u8 copies of status +868..+870
inline constexpr std::size_t kDc_In = 566;         // i16
inline constexpr std::size_t kDc_568 = 568;        // i16 0
inline constexpr std::size_t kDc_DcDc_SysDcOk = 572;  // u32 1, the DC/DC system chart's DC status
inline constexpr std::size_t kDc_DcDevIdle = 606;  // u8 1
inline constexpr std::size_t kDc_Sta883 = 678;     // u8 copy of status +883
inline constexpr std::size_t kDc_DcDevOn = 698;    // u8 1
inline constexpr std::size_t kDc_DcDevTgl = 748;   // i32 default 1
inline constexpr std::size_t kDc_752 = 752;        // i32 default 1
inline constexpr std::size_t kDc_760 = 760;        // u8 0 (finishing step)
// The DC-side device's words and flags that task 2 passes through its
// snapshot (the wrapper never writes them).
inline constexpr std::size_t kDc_DcDevLvl = 776;      // i16 level word
inline constexpr std::size_t kDc_DcDevFlag1 = 778;    // u8 flags 1..6: +778..+783
inline constexpr std::size_t kDc_DcDevFlt = 784;      // u8
inline constexpr std::size_t kDc_DcDevFlag7 = 785;    // u8 flags 7..10: +785..+788
inline constexpr std::size_t kDc_DcDevChkA = 789;     // u8
inline constexpr std::size_t kDc_DcDevChkB = 790;     // u8
inline constexpr std::size_t kDc_DcDevSta = 792;      // u16 status bits
inline constexpr std::size_t kDc_DcDevLim = 794;      // u16 limit, 0.1 per count
inline constexpr std::size_t kDc_DcDevWord1 = 796;    // i16
inline constexpr std::size_t kDc_DcDevSptEcho2 = 798;  // i16
inline constexpr std::size_t kDc_DcDevSptEcho1 = 800;  // i16
inline constexpr std::size_t kDc_DcDevRaw = 802;      // u16 raw word
inline constexpr std::size_t kDc_DcDevWord2 = 804;    // i32

// -------------------------------------------------------- QtxStatusOut ---
inline constexpr std::size_t kSta_868 = 868;       // u8 status bytes +868..+886
inline constexpr std::size_t kSta_883 = 883;       // u8
// Task 2's copies of task 1's status fields.
inline constexpr std::size_t kSta_StaOut4 = 871;   // u8 StaOut4..StaOut10: +871..+877
inline constexpr std::size_t kSta_StaOut12 = 884;  // u8 StaOut12..StaOut14: +884..+886
inline constexpr std::size_t kSta_StaOut15 = 888;  // u32
inline constexpr std::size_t kSta_StaOut16 = 892;  // u16
inline constexpr std::size_t kSta_StaOut17 = 894;  // u16

// ------------------------------------------------------------ QtxCmdIn ---
inline constexpr std::size_t kCmd_936 = 936;        // u16 1
inline constexpr std::size_t kCmd_938 = 938;        // u16 1
inline constexpr std::size_t kCmd_942 = 942;        // u16 1 (finishing step)
inline constexpr std::size_t kCmd_952 = 952;        // f32 -WRtg
inline constexpr std::size_t kCmd_956 = 956;        // f32 -VArRtg
inline constexpr std::size_t kCmd_976 = 976;        // f32
inline constexpr std::size_t kCmd_CmdVolRtgPk = 980;  // f32
inline constexpr std::size_t kCmd_HzSpt = 984;      // f32
inline constexpr std::size_t kCmd_WSpt = 988;       // f32 active-power setpoint
inline constexpr std::size_t kCmd_VArSpt = 992;     // f32 reactive-power setpoint
inline constexpr std::size_t kCmd_996 = 996;        // f32
inline constexpr std::size_t kCmd_VolCmd = 1000;       // f32 voltage command GriMng_VolCmd (per unit)
inline constexpr std::size_t kCmd_WSptMinCmd = 1004;   // f32 minimum active-power command
inline constexpr std::size_t kCmd_WSptMaxCmd = 1008;   // f32 maximum active-power command
inline constexpr std::size_t kCmd_1012 = 1012;      // f32 VARtg x DrtFac
inline constexpr std::size_t kCmd_1016 = 1016;      // f32 AmpRtg x DrtFac
inline constexpr std::size_t kCmd_1020 = 1020;      // f32
inline constexpr std::size_t kCmd_CmdAuxVal = 1024;  // f32 command value limited by task 3
inline constexpr std::size_t kCmd_RisSpt = 1028;    // f32
inline constexpr std::size_t kCmd_CapacSpt = 1032;  // f32
inline constexpr std::size_t kCmd_InducSpt = 1036;  // f32
inline constexpr std::size_t kCmd_BatCtl_DcVolDynMax = 1040;  // f32
inline constexpr std::size_t kCmd_BatCtl_DcVolDynMin = 1044;  // f32
inline constexpr std::size_t kCmd_BatCtl_DcAmpDynMax = 1048;  // f32
inline constexpr std::size_t kCmd_BatCtl_DcAmpDynMin = 1052;  // f32
inline constexpr std::size_t kCmd_1056 = 1056;      // f32
inline constexpr std::size_t kCmd_HzRtgCopy = 1060;  // f32
inline constexpr std::size_t kCmd_DcVolSptCmd = 1064;  // f32 DC-link voltage command (the caller's command value)
inline constexpr std::size_t kCmd_1076 = 1076;      // f32 50
inline constexpr std::size_t kCmd_WIn = 1084;       // f32 power input
inline constexpr std::size_t kCmd_1088 = 1088;      // f32
inline constexpr std::size_t kCmd_1092 = 1092;      // f32
inline constexpr std::size_t kCmd_WRtgCopy = 1104;  // f32
inline constexpr std::size_t kCmd_WGra = 1108;      // f32 working WGra
inline constexpr std::size_t kCmd_VArGra = 1112;    // f32 working VArGra
inline constexpr std::size_t kCmd_1120 = 1120;      // 32-bit copy of Hw_Const25
inline constexpr std::size_t kCmd_ModelCmd = 1128;  // i32 model command word
inline constexpr std::size_t kCmd_VArOpMod = 1136;  // i32
inline constexpr std::size_t kCmd_CmdQual = 1144;   // i32 command qualifier
inline constexpr std::size_t kCmd_1156 = 1156;      // u16
inline constexpr std::size_t kCmd_1160 = 1160;      // u16 0 (finishing step)
inline constexpr std::size_t kCmd_CmdOptBits = 1162;  // u16
inline constexpr std::size_t kCmd_ModelFlag = 1168;   // u8
inline constexpr std::size_t kCmd_CmdDcTrip = 1170;    // u8 trip command of the DC-side device
inline constexpr std::size_t kCmd_FltAckIn = 1169;     // u8 fault acknowledgement (the caller's flag, field 33)

// ------------------------------------------------------------ QtxCtlOut ---
inline constexpr std::size_t kCtl_1308 = 1308;      // f32
inline constexpr std::size_t kCtl_1400 = 1400;      // f32
inline constexpr std::size_t kCtl_1412 = 1412;      // f32
inline constexpr std::size_t kCtl_1416 = 1416;      // f32
inline constexpr std::size_t kCtl_1428 = 1428;      // f32
inline constexpr std::size_t kCtl_OpState = 1492;   // i32 operating state
inline constexpr std::size_t kCtl_1508 = 1508;      // i32
inline constexpr std::size_t kCtl_1528 = 1528;      // i32
inline constexpr std::size_t kCtl_ModIdx = kCtl_1428;     // f32 the modulation-index monitor
inline constexpr std::size_t kCtl_SvmModWord = 1532;      // i32 the normal space-vector mode
inline constexpr std::size_t kCtl_PwmBrgRlsWord = 1562;   // u16 the released bridges, bits 0-2
inline constexpr std::size_t kCtl_StatusB = 5024;   // u32 grid limit violations
inline constexpr std::size_t kCtl_5028 = 5028;      // u32
inline constexpr std::size_t kCtl_StatusA = 5032;   // u32 inverter errors
inline constexpr std::size_t kCtl_Standby = 5036;   // u32 standby causes
inline constexpr std::size_t kCtl_ProtMode = 5044;  // u32 protection-mode word

// QtxParameters fields written by block offset (internal, unnamed above).
inline constexpr std::size_t kPar_4548 = 4548;      // i32 := 4 in the CWG modes
inline constexpr std::size_t kPar_4958 = 4958;      // u16 pair +4958/+4960 (FRT test)
inline constexpr std::size_t kPar_4960 = 4960;

// ----------------------------------------------------------- the statics ---
// QtxStaticState is one process-wide image in the saved layout (block
// offsets kStatics .. kStatics + 4400); an instance's QtxSavedStatics holds
// the same bytes. Save and restore copy the 34 runs below; the 4-byte gap at
// image offset 4348 and the last 4 bytes (4396) belong to no run.
struct QtxStaticRun {
  uint16_t off;  // image offset
  uint16_t len;
};
inline constexpr QtxStaticRun kQtxStaticRuns[34] = {
    {0, 40},     {40, 184},   {224, 328},  {552, 776},  {1328, 244}, {1572, 4},   {1576, 28},
    {1604, 180}, {1784, 88},  {1872, 12},  {1884, 144}, {2028, 192}, {2220, 44},  {2264, 1236},
    {3500, 16},  {3516, 4},   {3520, 32},  {3552, 12},  {3564, 24},  {3588, 24},  {3612, 32},
    {3644, 68},  {3712, 196}, {3908, 68},  {3976, 180}, {4156, 48},  {4204, 52},  {4256, 4},
    {4260, 16},  {4276, 8},   {4284, 64},  {4352, 16},  {4368, 24},  {4392, 4}};

// Statics the frame reads or writes (block offsets).
inline constexpr std::size_t kSt_Group0 = 5136;        // first group, 40 bytes
inline constexpr std::size_t kSt_DcDc_SysChartCode = 5136;  // u32 code of the DC/DC system chart
inline constexpr std::size_t kSt_DcDc_SysSta = 5140;        // i32 DC/DC system state (monitor 76)
inline constexpr std::size_t kSt_5424 = 5424;          // f32 (monitor 37)
inline constexpr std::size_t kSt_5428 = 5428;          // f32 (monitors 38, 39)
inline constexpr std::size_t kSt_5880 = 5880;          // f32 1.0 (finishing step)
inline constexpr std::size_t kSt_6000 = 6000;          // f32 0.2 (finishing step)
inline constexpr std::size_t kSt_GriForm_AcCtl_PhsAngDlTm = 6144;  // f32
inline constexpr std::size_t kSt_PwmPrdFac = 6256;     // f32 step marker, 1.0 before every step
inline constexpr std::size_t kSt_6320 = 6320;          // 32-bit 0 (finishing step)
inline constexpr std::size_t kSt_6324 = 6324;          // 32-bit 1000
inline constexpr std::size_t kSt_6378 = 6378;          // u16 2
inline constexpr std::size_t kSt_6384 = 6384;          // u16 0
inline constexpr std::size_t kSt_6452 = 6452;          // u16 10
inline constexpr std::size_t kSt_DcDc_EnaMod = 6712;   // u32 DC/DC enable word
inline constexpr std::size_t kSt_DcDc_WLimIn = 6720;   // f32 DC/DC power value 1
inline constexpr std::size_t kSt_DcDc_WSptIn = 6724;   // f32 DC/DC power value 2
inline constexpr std::size_t kSt_DcDc_UntStaIn = 6740;  // u32[8] per-unit word
inline constexpr std::size_t kSt_DcDc_VolIn = 6804;    // f32[8] per-unit DC voltage
inline constexpr std::size_t kSt_DcDc_WIn = 6836;      // f32[8] per-unit share
inline constexpr std::size_t kSt_DcDc_UntMsk = 6917;   // u8 presence mask of the units
inline constexpr std::size_t kSt_DcDcOut1 = 7164;      // u32[8] first DC/DC word
inline constexpr std::size_t kSt_DcDcOut2 = 7196;      // u32[8] second DC/DC word
inline constexpr std::size_t kSt_DcDcVal1 = 7228;      // f32[8]
inline constexpr std::size_t kSt_DcDcVal2 = 7260;      // f32[8]
inline constexpr std::size_t kSt_DcDcVal3 = 7292;      // f32[8]
inline constexpr std::size_t kSt_Sig160 = 7720;        // f32 model signal
inline constexpr std::size_t kSt_Sig161 = 7724;        // f32 model signal
inline constexpr std::size_t kSt_Sig163 = 8052;        // f32 model signal
// The monitor words of the fast task (f32 d, q pairs unless noted), by the
// monitor values of the frame that read them.
inline constexpr std::size_t kSt_MonAmpSptPs = 6552;   // 2, 3 positive-sequence current references
inline constexpr std::size_t kSt_MonAmpSptNs = 6576;   // 4, 5 negative-sequence current references
inline constexpr std::size_t kSt_MonAmpGriPs = 6520;   // 6, 7 grid current, positive sequence
inline constexpr std::size_t kSt_MonAmpGriNs = 6544;   // 8, 9 grid current, negative sequence
inline constexpr std::size_t kSt_MonGriHz = 7644;      // 10 grid-monitoring loop's frequency (f32)
inline constexpr std::size_t kSt_MonGriVolPs = 7628;   // 11, 12 (and 32, unscaled q) its positive sequence
inline constexpr std::size_t kSt_MonGriVolNs = 7636;   // 13, 14 its negative sequence
inline constexpr std::size_t kSt_MonVolPsRef = 6684;   // 15, 16 positive-sequence voltage reference
inline constexpr std::size_t kSt_MonInvVolNs = 7420;   // 25, 26 inverter loop's negative sequence
inline constexpr std::size_t kSt_MonInvVolPs = 7400;   // 27, 28 inverter loop's positive sequence
inline constexpr std::size_t kSt_MonGriErrSum = 7688;  // 33 grid-monitoring loop's summed q error (f32)

// Configuration statics: settings of the configuration file that live in
// the statics image (4-byte slots in the run at image offset 2264, clear of
// every offset the model and the frame use). Types as noted.
inline constexpr std::size_t kSt_AcCtl_AmpAB2Lim = 8064;          // f32
inline constexpr std::size_t kSt_AcCtl_AmpAB4Lim = 8068;          // f32
inline constexpr std::size_t kSt_AcCtl_AmpAB5Lim = 8072;          // f32
inline constexpr std::size_t kSt_AcCtl_AmpAB7Lim = 8076;          // f32
inline constexpr std::size_t kSt_Dcs_ActUnt = 8080;               // u8, start value 255
inline constexpr std::size_t kSt_AcCtl_AmpDSptFilTm = 8084;       // f32
inline constexpr std::size_t kSt_Dcs_AutoStrWLim = 8088;          // f32
inline constexpr std::size_t kSt_Dcs_AutoStopWLim = 8092;         // f32
inline constexpr std::size_t kSt_Dcs_BatPriEna = 8096;            // i32, start value 2
inline constexpr std::size_t kSt_AcCtl_AmpABkp = 8100;            // f32
inline constexpr std::size_t kSt_AcCtl_AmpABki = 8104;            // f32
inline constexpr std::size_t kSt_AcCtl_AmpABke = 8108;            // f32
inline constexpr std::size_t kSt_AcCtl_AmpABOutLim = 8112;        // f32
inline constexpr std::size_t kSt_AcCtl_AmpABCtlFrt = 8116;        // u16, start value 1
inline constexpr std::size_t kSt_AcCtl_AmpABCtlDQFrz = 8120;      // u16, start value 1
inline constexpr std::size_t kSt_AcCtl_AmpABDQFrzTm_FrtIn = 8124;   // u16, start value 240
inline constexpr std::size_t kSt_AcCtl_AmpABDQFrzTm_FrtOut = 8128;  // u16, start value 600
inline constexpr std::size_t kSt_AcCtl_AmpABCtlRmp = 8132;        // u16
inline constexpr std::size_t kSt_AcCtl_AmpABEnaDly = 8136;        // u16, start value 60
inline constexpr std::size_t kSt_AcCtl_AmpABRmpLim = 8140;        // f32
inline constexpr std::size_t kSt_AcCtl_AmpABCtlGraPos = 8144;     // f32
inline constexpr std::size_t kSt_AcCtl_AmpABCtlGraNeg = 8148;     // f32
inline constexpr std::size_t kSt_AcCtl_AmpABFilFrq = 8152;        // f32
inline constexpr std::size_t kSt_AcCtl_AmpABFilTm = 8156;         // f32
inline constexpr std::size_t kSt_AcCtl_AmpABAdjCCur = 8160;       // f32
inline constexpr std::size_t kSt_FrtHiGra_VolGra = 8164;          // f32, start value 0.5
inline constexpr std::size_t kSt_FrtHiGra_StpTm = 8168;           // f32, start value 1.0
inline constexpr std::size_t kSt_FrtHiGra_FilTmFac = 8172;        // f32
inline constexpr std::size_t kSt_GriForm_Frt_VirtImpReactFFWEna = 8176;  // u16
inline constexpr std::size_t kSt_GriForm_Frt_VolPsQCtrlEna = 8180;       // u16, start value 1
inline constexpr std::size_t kSt_GriForm_GriOkTm = 8184;                 // i32, start value 2000
inline constexpr std::size_t kSt_GriForm_Frt_NegCtlDev_Gain = 8188;      // f32
inline constexpr std::size_t kSt_GriForm_Frt_DrpPreFreezeDetLim = 8192;  // f32, start value 1.1
inline constexpr std::size_t kSt_GriForm_Frt_AmpCtlRKp = 8196;           // f32
inline constexpr std::size_t kSt_GriForm_Frt_AmpCtlRKi = 8200;           // f32
inline constexpr std::size_t kSt_GriForm_Frt_AmpCtlPsQSpt = 8204;        // f32
inline constexpr std::size_t kSt_GriForm_VolPsFilTm = 8208;              // f32, start value 1.0
inline constexpr std::size_t kSt_DcCtl_DclHpVolFacRef1 = 8212;    // f32
inline constexpr std::size_t kSt_DcCtl_DclHpVolFacRef2 = 8216;    // f32
inline constexpr std::size_t kSt_DcCtl_DclHpAmpFacRef1 = 8220;    // f32
inline constexpr std::size_t kSt_DcCtl_DclHpAmpFacRef2 = 8224;    // f32
inline constexpr std::size_t kSt_DcVolSptOfs = 8228;              // f32, start value 15.0
inline constexpr std::size_t kSt_DcVolSptOfsNoPv = 8232;          // f32, start value 25.0
inline constexpr std::size_t kSt_Dcs_GriPriCtlKp = 8236;          // f32
inline constexpr std::size_t kSt_Dcs_HiDynRsNegEna = 8240;        // u8
inline constexpr std::size_t kSt_GriForm_AllowWCtlHzBat = 8244;   // u8
inline constexpr std::size_t kSt_Dcs_HiDynKiGain = 8248;          // f32, start value 3.0
inline constexpr std::size_t kSt_Dcs_HiDynKiBoostStpTm = 8252;    // u16, start value 1500
inline constexpr std::size_t kSt_DcDc_DcWattRtg = 8256;           // f32[8], start value 600.0
inline constexpr std::size_t kSt_ConfigEnd = 8288;
static_assert(kSt_ConfigEnd <= 8444, "configuration statics stay clear of the monitor words");

// =================================================== the tasks' state ---
// The state of the four rate tasks lies in QtxWork and in the statics
// image in one layout. Three kinds of bytes:
//  - placed fields: what the model initialise writes (its start values,
//    the sub-block states it initialises, the operating-chart area it
//    clears, the published loop record) and the statics the frame reads
//    (the kSt_ constants, the monitor words); they keep their offsets;
//  - placed records: records whose offsets those fields fix;
//  - records in free runs: every other record of a task, at the offset of
//    its entry in the allocation table below.
// A task reaches a record only through qtx_rec_get / qtx_rec_put (work
// area) or qtx_static_rec_get / qtx_static_rec_put (statics, qtx_frame.hpp),
// which copy the record whole. The constexpr check QtxLayoutOk holds the
// table to the runs and clear of the placed fields.

// Placed records and sub-block states (work offsets w).
inline constexpr std::size_t kW_GraLim[3] = {80, 88, 96};   // QtxGraLimState
inline constexpr std::size_t kW_VArFilGraVAr = 820;         // QtxVArFilGraState
inline constexpr std::size_t kW_CrvChartVAr = 848;          // QtxCrvChartState (chart byte 33596)
inline constexpr std::size_t kW_VArFilGraW = 1032;          // QtxVArFilGraState
inline constexpr std::size_t kW_CrvChartW = 1064;           // QtxCrvChartState (chart byte 33597)
inline constexpr std::size_t kW_FilGra = 1248;              // QtxFilGraState
inline constexpr std::size_t kW_TrackHold = 1260;           // QtxTrackHoldState
inline constexpr std::size_t kW_DualFilGraCmd = 1276;       // QtxDualFilGraState, start QtxCmdIn +952
inline constexpr std::size_t kW_DualFilGraW = 1316;         // QtxDualFilGraState, start WRtg
inline constexpr std::size_t kW_CrossSelOut[2] = {1364, 1372};  // f32 outputs of the crossing selectors
inline constexpr std::size_t kW_CrvChartVArByte = 33596;    // u8 chart byte
inline constexpr std::size_t kW_CrvChartWByte = 33597;      // u8 chart byte
inline constexpr std::size_t kW_HzQtlOut[2] = {26564, 26604};  // f32 quantiser outputs
// The DC/DC delays and stage charts (QtxDelay8State, QtxStage8ChartState).
inline constexpr std::size_t kW_DcDc_BalRstDly = 1712;      // turn-on delay, partner +1800
inline constexpr std::size_t kW_DcDc_BalSetDly = 1888;      // turn-on delay, partner +1976
inline constexpr std::size_t kW_DcDc_ChaChart = 2064;       // QtxStage8ChartState
inline constexpr std::size_t kW_DcDc_DschChart = 4016;      // QtxStage8ChartState
inline constexpr std::size_t kW_DcDc_RunReqOnDly = 5968;    // partner of the run-request turn-off delay
inline constexpr std::size_t kW_DcDc_RunReqOffDly = 6056;   // run-request turn-off delay
inline constexpr std::size_t kW_DcDc_OnDlyC = 6144;         // turn-on delays C, B, A, partners +88
inline constexpr std::size_t kW_DcDc_OnDlyB = 6320;
inline constexpr std::size_t kW_DcDc_OnDlyA = 6496;
inline constexpr std::size_t kW_DcDc_UntChart = 6818;       // u8 per unit, stride 20 (255 = not entered)
// Task 3's start values: the first-run flags of the values it keeps, its
// kept operating code of the DC/DC system chart and the bypass input of
// the conversion-ratio estimate.
inline constexpr std::size_t kW_DcDc_WActFilInit = 33371;     // u8 1
inline constexpr std::size_t kW_DcDc_VolOfsPrevInit = 33370;  // u8 1
inline constexpr std::size_t kW_DcDc_WFilInit = 33369;        // u8 1
inline constexpr std::size_t kW_DcDc_ChaWLimFilInit = 33368;  // u8 1
inline constexpr std::size_t kW_DcDc_DschWLimFilInit = 33367;  // u8 1
inline constexpr std::size_t kW_DcDc_WTotFilInit = 33366;     // u8 1
inline constexpr std::size_t kW_Eff_RatioFilInit = 33365;     // u8 1
inline constexpr std::size_t kW_Eff_RatioBypPrev = 33160;     // u8 255
inline constexpr std::size_t kW_DcCtl_DcMod5Prev = 33136;     // u8 255
inline constexpr std::size_t kW_Svm_ChartMod = 31720;         // i32 1, the mode chart's mode
inline constexpr std::size_t kW_Svm_ActMod = 31724;           // i32 1, the applied modulation mode
inline constexpr std::size_t kW_DcDc_SysOpCode = 31800;       // i32 1
// Start values matched by value and type.
inline constexpr std::size_t kW_PllGriMon_HzMaxIn = 15108;  // f32 -70, the grid loop's one-step-old limits
inline constexpr std::size_t kW_PllGriMon_HzMinIn = 15112;  // f32 70
inline constexpr std::size_t kW_PllGriMon_HzMaxOut = 12200;  // f32 70, its chart's released limits
inline constexpr std::size_t kW_PllGriMon_HzMinOut = 12204;  // f32 -70
inline constexpr std::size_t kW_Nsp_PrdMax = 15100;         // f32 16666.0, one step old
inline constexpr std::size_t kW_Nsp_PrdMin = 15104;         // f32 16666.0, one step old
inline constexpr std::size_t kW_Nsp_Prd = 25880;            // f32 16666.0
inline constexpr std::size_t kW_Nsp_PrdFilPub = 25884;      // f32 16666.0, the published filtered period
inline constexpr std::size_t kW_Nsp_PrdRto = 25868;         // f32 1.0, the carrier period ratio
inline constexpr std::size_t kW_PwmPrdRto = 25872;          // f32 1.0, the step ratio of the angle integrators
inline constexpr std::size_t kW_VolGriMon_Ratio = 25876;    // f32 1.0, the grid-point magnitude ratio
inline constexpr std::size_t kW_SyncSrcSel = 33026;         // i8 255, the inverter synchronisation branch
inline constexpr std::size_t kW_SyncAngSel = 33027;         // i8 255, its grid-forming sub-branch
inline constexpr std::size_t kW_DcsAmp_Ceil = 26744;        // f32 4737.615234375
inline constexpr std::size_t kW_WSptLim_Max = 26496;        // f32 10000.0
inline constexpr std::size_t kW_WSptLim_Min = 26500;        // f32 -10000.0
inline constexpr std::size_t kW_WCtlHzLoHi_Hz = 26584;      // f32 mid of the stop band
inline constexpr std::size_t kW_VADrt_Lim = 12060;          // f32 +12060 .. +12076
inline constexpr std::size_t kSt_Dcs_AmpDMax = 6588;        // f32 10000.0
inline constexpr std::size_t kSt_Dcs_AmpDMin = 6592;        // f32 -10000.0
inline constexpr std::size_t kSt_VArLim_Hi = 9092;          // f32 10000.0
inline constexpr std::size_t kSt_VArLim_Lo = 9096;          // f32 -10000.0
// The operating-chart area that the model initialise clears, and the
// published grid-monitoring loop record.
inline constexpr std::size_t kW_OpChart = 8748;             // QtxOpChartWork from here
inline constexpr std::size_t kW_OpChartZeroEnd = 9336;
inline constexpr std::size_t kW_PllGriMon = 10616;          // QtxPllOut, 108 bytes
// Statics the frame reads.
inline constexpr std::size_t kSt_FastMonRec = 8404;         // QtxFastMonRec, 128 bytes; field 11 at +8444
inline constexpr std::size_t kSt_GriForm_AcCtl_VolABCtlOut = 7028;  // f32[2] monitors 40, 41
inline constexpr std::size_t kSt_GriForm_AcCtl_VolRefCmp = 7036;    // f32[2] monitors 42, 43
inline constexpr std::size_t kSt_GriForm_Frt_VirtImpVol = 7044;     // f32[2] monitors 44, 45
inline constexpr std::size_t kSt_GriForm_VolRef = 7052;             // f32[2] monitors 46, 47
inline constexpr std::size_t kSt_AcCtl_AmpABCtlOut = 7060;          // f32[2] monitors 48, 49
inline constexpr std::size_t kSt_HzDevCor_Dev = 7068;               // f32 monitor 50

// A byte range [off, off + len) of one area.
struct QtxSpan {
  uint32_t off;
  uint32_t len;
};

// Placed fields of QtxWork (work offsets; touching ranges merged).
inline constexpr QtxSpan kQtxWorkPlaced[] = {
    {80, 24},
    {820, 556},
    {1712, 4960},
    {6818, 1},
    {6838, 1},
    {6858, 1},
    {6878, 1},
    {6898, 1},
    {6918, 1},
    {6938, 1},
    {6958, 1},
    {11400, 8},
    {11712, 8},
    {12060, 20},
    {12200, 8},
    {12276, 8},
    {12696, 4},
    {12708, 8},
    {15100, 16},
    {15192, 8},
    {18024, 16},
    {18216, 16},
    {25868, 20},
    {26312, 4},
    {26420, 4},
    {26496, 8},
    {26532, 4},
    {26552, 4},
    {26564, 12},
    {26584, 4},
    {26604, 4},
    {26680, 4},
    {26720, 4},
    {26744, 4},
    {26804, 16},
    {29688, 4},
    {29816, 16},
    {29840, 28},
    {30016, 4},
    {30084, 4},
    {30092, 4},
    {30100, 4},
    {30200, 12},
    {30220, 4},
    {30600, 8},
    {30708, 8},
    {31432, 8},
    {31500, 28},
    {31532, 4},
    {31548, 4},
    {31568, 4},
    {31576, 4},
    {31588, 12},
    {31624, 4},
    {31636, 4},
    {31652, 4},
    {31720, 8},
    {31736, 4},
    {31764, 4},
    {31784, 8},
    {31800, 4},
    {31820, 8},
    {31832, 4},
    {32034, 4},
    {32044, 6},
    {32058, 8},
    {32288, 2},
    {32292, 2},
    {32296, 2},
    {32304, 2},
    {32308, 2},
    {32312, 2},
    {32422, 4},
    {32518, 2},
    {32530, 4},
    {32578, 2},
    {32628, 4},
    {32830, 2},
    {33026, 2},
    {33049, 1},
    {33071, 1},
    {33136, 1},
    {33156, 5},
    {33162, 4},
    {33167, 205},
    {33395, 1},
    {33584, 1},
    {33608, 2},
    {33651, 3},
    {33687, 1},
    {33689, 1},
};
// Placed fields of the statics (block offsets; touching ranges merged):
// the kSt_ constants, the monitor words and the model initialise's values.
inline constexpr QtxSpan kQtxStaticsPlaced[] = {
    {5136, 40},
    {5424, 8},
    {5880, 4},
    {6000, 4},
    {6144, 4},
    {6256, 4},
    {6320, 8},
    {6378, 2},
    {6384, 2},
    {6452, 2},
    {6520, 8},
    {6544, 16},
    {6576, 8},
    {6588, 8},
    {6684, 8},
    {6712, 4},
    {6720, 8},
    {6740, 32},
    {6804, 64},
    {6917, 1},
    {7028, 44},
    {7092, 48},
    {7164, 160},
    {7400, 8},
    {7420, 8},
    {7436, 4},
    {7484, 4},
    {7568, 4},
    {7628, 20},
    {7688, 4},
    {7720, 8},
    {8052, 4},
    {8064, 17},
    {8084, 34},
    {8120, 2},
    {8124, 2},
    {8128, 2},
    {8132, 2},
    {8136, 2},
    {8140, 38},
    {8180, 2},
    {8184, 57},
    {8244, 1},
    {8248, 6},
    {8256, 32},
    {8404, 128},
    {8636, 4},
    {8736, 4},
    {8756, 4},
    {8852, 8},
    {8884, 4},
    {8892, 8},
    {8932, 16},
    {9036, 2},
    {9080, 4},
    {9088, 12},
    {9116, 4},
    {9252, 8},
    {9268, 8},
    {9388, 4},
    {9416, 4},
    {9436, 4},
    {9500, 1},
    {9512, 4},
};

enum class QtxStateArea : uint8_t { Work, Statics };
enum class QtxOwner : uint8_t { Fast, GriMng, OpChart, Task2, Task3 };

// Runs where records may lie: free runs (any owner) and the runs that a
// placed record owns. Work runs by work offset, statics by block offset.
struct QtxRun {
  QtxStateArea area;
  bool any;        // a free run, open to every owner
  QtxOwner owner;  // the owner of a reserved run
  uint32_t begin;  // first byte
  uint32_t end;    // last byte
};
inline constexpr QtxRun kQtxRuns[] = {
    // QtxWork free runs (4-aligned; gaps under 100 bytes left out).
    {QtxStateArea::Work, true, QtxOwner::Fast, 104, 819},
    {QtxStateArea::Work, true, QtxOwner::Fast, 1376, 1711},
    {QtxStateArea::Work, true, QtxOwner::Fast, 6672, 6815},
    {QtxStateArea::Work, true, QtxOwner::Fast, 6960, 8747},
    {QtxStateArea::Work, true, QtxOwner::Fast, 10724, 11399},
    {QtxStateArea::Work, true, QtxOwner::Fast, 11408, 11711},
    {QtxStateArea::Work, true, QtxOwner::Fast, 11720, 12059},
    {QtxStateArea::Work, true, QtxOwner::Fast, 12080, 12199},
    {QtxStateArea::Work, true, QtxOwner::Fast, 12284, 12695},
    {QtxStateArea::Work, true, QtxOwner::Fast, 12716, 15099},
    {QtxStateArea::Work, true, QtxOwner::Fast, 15200, 18023},
    {QtxStateArea::Work, true, QtxOwner::Fast, 18040, 18215},
    {QtxStateArea::Work, true, QtxOwner::Fast, 18232, 25867},
    {QtxStateArea::Work, true, QtxOwner::Fast, 25888, 26311},
    {QtxStateArea::Work, true, QtxOwner::Fast, 26316, 26419},
    {QtxStateArea::Work, true, QtxOwner::Fast, 26820, 29687},
    {QtxStateArea::Work, true, QtxOwner::Fast, 29692, 29815},
    {QtxStateArea::Work, true, QtxOwner::Fast, 29868, 30015},
    {QtxStateArea::Work, true, QtxOwner::Fast, 30224, 30599},
    {QtxStateArea::Work, true, QtxOwner::Fast, 30608, 30707},
    {QtxStateArea::Work, true, QtxOwner::Fast, 30716, 31431},
    {QtxStateArea::Work, true, QtxOwner::Fast, 31836, 32031},
    {QtxStateArea::Work, true, QtxOwner::Fast, 32068, 32287},
    {QtxStateArea::Work, true, QtxOwner::Fast, 32316, 32419},
    {QtxStateArea::Work, true, QtxOwner::Fast, 32632, 32827},
    {QtxStateArea::Work, true, QtxOwner::Fast, 32832, 33023},
    {QtxStateArea::Work, true, QtxOwner::Fast, 33396, 33583},
    {QtxStateArea::Work, true, QtxOwner::Fast, 33692, 33799},
    // The operating chart's area (cleared by the model initialise) with the
    // first part of the free run that follows it, kept for the chart; the
    // rest of that run is free; the published grid loop record.
    {QtxStateArea::Work, false, QtxOwner::OpChart, 8748, 10007},
    {QtxStateArea::Work, true, QtxOwner::Fast, 10008, 10615},
    {QtxStateArea::Work, false, QtxOwner::Fast, 10616, 10723},
    // Statics free runs (block offsets).
    {QtxStateArea::Statics, true, QtxOwner::Fast, 5176, 5423},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 5432, 5879},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 5884, 5999},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6004, 6143},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6148, 6255},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6260, 6319},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6328, 6375},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6388, 6451},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6456, 6519},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6596, 6683},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6868, 6915},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 6920, 7027},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 7324, 7399},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 7488, 7567},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 7572, 7627},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 7728, 8051},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 8288, 8403},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 8532, 8635},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 8640, 8735},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 8760, 8851},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 8948, 9035},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 9120, 9251},
    {QtxStateArea::Statics, true, QtxOwner::Fast, 9276, 9387},
    // The monitor record, placed.
    {QtxStateArea::Statics, false, QtxOwner::Fast, 8404, 8531},
};

// One record of a task: owner, area, offset (work offset or block offset)
// and size; placed records lie in a run their owner reserves.
struct QtxAllocEntry {
  QtxOwner owner;
  QtxStateArea area;
  uint32_t off;
  uint32_t size;
};

// The records, one entry each; the index is the record's id.
enum QtxRecId : uint8_t {
  kRecFastWork,
  kRecFastSnap,
  kRecPllGriMon,
  kRecFastMonRec,
  kRecFastSync,
  kRecGriFormSync,
  kRecGriMngWork,
  kRecGriMngVArDelay,
  kRecGriMngHzDelay,
  kRecGriMngWindows,
  kRecGriMngProtElems,
  kRecGriMngProt,
  kRecOpChartWork,
  kRecOpChartStatics,
  kRecTask2Work,
  kRecTask3Work,
  kRecTask3Sup,
  kRecTask3Statics,
  kRecT3ToT1Prot,
  kRecFastHandOverB,
  kRecInvAmp,
  kRecTask3Lim,
  kRecTask3LimStatics,
  kRecT3ToT1Spt,
  kRecT2ToT1Status,
  kRecGriMngStatus,
  kRecOpChartExt,
  kRecErrChart,
  kRecGriFormLimIn,
  kRecGriFormLim,
  kRecAbEna,
  kRecVecLenIn,
  kRecVecLen,
  kRecDcBandIn,
  kRecDcBand,
  kRecNotch,
  kRecVolDQ,
  kRecTask3Coef,
  kRecTask3Svm,
  kRecTask3Gains,
  kRecSeqChart,
  kRecOpChartSub,
  kRecGriMngHelper,
  kRecSvm,
  kRecAmpRefIn,
  kRecAmpRef,
  kRecAmpDQCtl,
  kRecVolNsDQ,
  kRecFrtTest,
  kRecVecLenRef,
  kRecVecLenLimSets,
  kRecPld,
  kRecGriMngWSpt,
  kRecGriMngCurSpt,
  kRecGriMngFrt,
  kRecCount
};
inline constexpr QtxAllocEntry kQtxAlloc[kRecCount] = {
    {QtxOwner::Fast, QtxStateArea::Work, 26820, sizeof(QtxFastWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 104, sizeof(QtxFastSnapshot)},  // the step's snapshot source
    {QtxOwner::Fast, QtxStateArea::Work, 10616, sizeof(QtxPllOut)},
    {QtxOwner::Fast, QtxStateArea::Statics, 8404, sizeof(QtxFastMonRec)},
    {QtxOwner::Fast, QtxStateArea::Work, 10724, sizeof(QtxFastSyncWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 11720, sizeof(QtxGriFormSyncWork)},
    {QtxOwner::GriMng, QtxStateArea::Work, 18232, sizeof(QtxGriMngWork)},
    {QtxOwner::GriMng, QtxStateArea::Work, 23680, sizeof(QtxGriMngVArDelay)},
    {QtxOwner::GriMng, QtxStateArea::Work, 12716, sizeof(QtxGriMngHzDelay)},
    {QtxOwner::GriMng, QtxStateArea::Work, 15200, sizeof(QtxGriMngWindows)},
    {QtxOwner::GriMng, QtxStateArea::Work, 30716, sizeof(QtxGriMngProtElems)},
    {QtxOwner::GriMng, QtxStateArea::Work, 12284, sizeof(QtxGriMngProt)},
    {QtxOwner::OpChart, QtxStateArea::Work, 8748, sizeof(QtxOpChartWork)},
    {QtxOwner::OpChart, QtxStateArea::Statics, 5176, sizeof(QtxOpChartStatics)},
    {QtxOwner::Task2, QtxStateArea::Work, 7872, sizeof(QtxTask2Work)},
    {QtxOwner::Task3, QtxStateArea::Work, 6960, sizeof(QtxTask3Work)},
    {QtxOwner::Task3, QtxStateArea::Work, 10008, sizeof(QtxTask3Sup)},
    {QtxOwner::Task3, QtxStateArea::Statics, 6868, sizeof(QtxTask3Statics)},
    {QtxOwner::Task3, QtxStateArea::Work, 14720, sizeof(QtxT3ToT1Prot)},
    {QtxOwner::Fast, QtxStateArea::Work, 30224, sizeof(QtxFastHandOverB)},
    {QtxOwner::Fast, QtxStateArea::Work, 25888, sizeof(QtxInvAmpWork)},
    {QtxOwner::Task3, QtxStateArea::Work, 1376, sizeof(QtxTask3Lim)},
    {QtxOwner::Task3, QtxStateArea::Statics, 7728, sizeof(QtxTask3LimStatics)},
    {QtxOwner::Task3, QtxStateArea::Work, 14756, sizeof(QtxT3ToT1Spt)},
    {QtxOwner::Task2, QtxStateArea::Work, 8544, sizeof(QtxT2ToT1Status)},
    {QtxOwner::GriMng, QtxStateArea::Work, 17600, sizeof(QtxGriMngStatus)},
    {QtxOwner::OpChart, QtxStateArea::Work, 9480, sizeof(QtxOpChartExt)},
    {QtxOwner::GriMng, QtxStateArea::Work, 11180, sizeof(QtxGriMngChartWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 29692, sizeof(QtxGriFormLimIn)},
    {QtxOwner::Fast, QtxStateArea::Work, 29868, sizeof(QtxGriFormLimWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 30452, sizeof(QtxAbEnaWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 30608, sizeof(QtxVecLenIn)},
    {QtxOwner::Fast, QtxStateArea::Work, 25684, sizeof(QtxVecLenWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 26316, sizeof(QtxDcBandIn)},
    {QtxOwner::Fast, QtxStateArea::Work, 30480, sizeof(QtxDcBandWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 31400, sizeof(QtxNotchWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 31404, sizeof(QtxVolDQWork)},
    {QtxOwner::Task3, QtxStateArea::Work, 32068, sizeof(QtxTask3Coef)},
    {QtxOwner::Task3, QtxStateArea::Work, 32632, sizeof(QtxTask3Svm)},
    {QtxOwner::Task3, QtxStateArea::Work, 32832, sizeof(QtxTask3Gains)},
    {QtxOwner::Task2, QtxStateArea::Work, 716, sizeof(QtxSeqChart)},
    {QtxOwner::OpChart, QtxStateArea::Work, 11408, sizeof(QtxOpChartSub)},
    {QtxOwner::GriMng, QtxStateArea::Work, 18040, sizeof(QtxGriMngHelperWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 31836, sizeof(QtxSvmWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 30564, sizeof(QtxAmpRefIn)},
    {QtxOwner::Fast, QtxStateArea::Work, 26384, sizeof(QtxAmpRefWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 25772, sizeof(QtxAmpDQCtlWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 26256, sizeof(QtxVolNsDQWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 29764, sizeof(QtxFrtTestWork)},
    {QtxOwner::Fast, QtxStateArea::Work, 30696, sizeof(QtxVecLenRefWork)},
    {QtxOwner::Fast, QtxStateArea::Statics, 8532, sizeof(QtxVecLenLimSets)},
    {QtxOwner::Fast, QtxStateArea::Work, 32316, sizeof(QtxPldWork)},
    {QtxOwner::GriMng, QtxStateArea::Work, 14856, sizeof(QtxGriMngWSpt)},
    {QtxOwner::GriMng, QtxStateArea::Work, 12424, sizeof(QtxGriMngCurSpt)},
    {QtxOwner::GriMng, QtxStateArea::Statics, 5432, sizeof(QtxGriMngFrt)},
};

// The record type of each id.
template <class T> struct QtxRecOf;
template <> struct QtxRecOf<QtxFastWork> { static constexpr QtxRecId id = kRecFastWork; };
template <> struct QtxRecOf<QtxFastSnapshot> { static constexpr QtxRecId id = kRecFastSnap; };
template <> struct QtxRecOf<QtxPllOut> { static constexpr QtxRecId id = kRecPllGriMon; };
template <> struct QtxRecOf<QtxFastMonRec> { static constexpr QtxRecId id = kRecFastMonRec; };
template <> struct QtxRecOf<QtxFastSyncWork> { static constexpr QtxRecId id = kRecFastSync; };
template <> struct QtxRecOf<QtxGriFormSyncWork> { static constexpr QtxRecId id = kRecGriFormSync; };
template <> struct QtxRecOf<QtxGriMngWork> { static constexpr QtxRecId id = kRecGriMngWork; };
template <> struct QtxRecOf<QtxGriMngVArDelay> { static constexpr QtxRecId id = kRecGriMngVArDelay; };
template <> struct QtxRecOf<QtxGriMngHzDelay> { static constexpr QtxRecId id = kRecGriMngHzDelay; };
template <> struct QtxRecOf<QtxGriMngWindows> { static constexpr QtxRecId id = kRecGriMngWindows; };
template <> struct QtxRecOf<QtxGriMngProtElems> { static constexpr QtxRecId id = kRecGriMngProtElems; };
template <> struct QtxRecOf<QtxGriMngProt> { static constexpr QtxRecId id = kRecGriMngProt; };
template <> struct QtxRecOf<QtxOpChartWork> { static constexpr QtxRecId id = kRecOpChartWork; };
template <> struct QtxRecOf<QtxOpChartStatics> { static constexpr QtxRecId id = kRecOpChartStatics; };
template <> struct QtxRecOf<QtxTask2Work> { static constexpr QtxRecId id = kRecTask2Work; };
template <> struct QtxRecOf<QtxTask3Work> { static constexpr QtxRecId id = kRecTask3Work; };
template <> struct QtxRecOf<QtxTask3Sup> { static constexpr QtxRecId id = kRecTask3Sup; };
template <> struct QtxRecOf<QtxTask3Statics> { static constexpr QtxRecId id = kRecTask3Statics; };
template <> struct QtxRecOf<QtxT3ToT1Prot> { static constexpr QtxRecId id = kRecT3ToT1Prot; };
template <> struct QtxRecOf<QtxFastHandOverB> { static constexpr QtxRecId id = kRecFastHandOverB; };
template <> struct QtxRecOf<QtxInvAmpWork> { static constexpr QtxRecId id = kRecInvAmp; };
template <> struct QtxRecOf<QtxTask3Lim> { static constexpr QtxRecId id = kRecTask3Lim; };
template <> struct QtxRecOf<QtxTask3LimStatics> { static constexpr QtxRecId id = kRecTask3LimStatics; };
template <> struct QtxRecOf<QtxT3ToT1Spt> { static constexpr QtxRecId id = kRecT3ToT1Spt; };
template <> struct QtxRecOf<QtxT2ToT1Status> { static constexpr QtxRecId id = kRecT2ToT1Status; };
template <> struct QtxRecOf<QtxOpChartExt> { static constexpr QtxRecId id = kRecOpChartExt; };
template <> struct QtxRecOf<QtxOpChartSub> { static constexpr QtxRecId id = kRecOpChartSub; };
template <> struct QtxRecOf<QtxGriMngStatus> { static constexpr QtxRecId id = kRecGriMngStatus; };
template <> struct QtxRecOf<QtxGriMngChartWork> { static constexpr QtxRecId id = kRecErrChart; };
template <> struct QtxRecOf<QtxGriFormLimIn> { static constexpr QtxRecId id = kRecGriFormLimIn; };
template <> struct QtxRecOf<QtxGriFormLimWork> { static constexpr QtxRecId id = kRecGriFormLim; };
template <> struct QtxRecOf<QtxAbEnaWork> { static constexpr QtxRecId id = kRecAbEna; };
template <> struct QtxRecOf<QtxVecLenIn> { static constexpr QtxRecId id = kRecVecLenIn; };
template <> struct QtxRecOf<QtxVecLenWork> { static constexpr QtxRecId id = kRecVecLen; };
template <> struct QtxRecOf<QtxDcBandIn> { static constexpr QtxRecId id = kRecDcBandIn; };
template <> struct QtxRecOf<QtxDcBandWork> { static constexpr QtxRecId id = kRecDcBand; };
template <> struct QtxRecOf<QtxNotchWork> { static constexpr QtxRecId id = kRecNotch; };
template <> struct QtxRecOf<QtxVolDQWork> { static constexpr QtxRecId id = kRecVolDQ; };
template <> struct QtxRecOf<QtxTask3Coef> { static constexpr QtxRecId id = kRecTask3Coef; };
template <> struct QtxRecOf<QtxTask3Svm> { static constexpr QtxRecId id = kRecTask3Svm; };
template <> struct QtxRecOf<QtxTask3Gains> { static constexpr QtxRecId id = kRecTask3Gains; };
template <> struct QtxRecOf<QtxSeqChart> { static constexpr QtxRecId id = kRecSeqChart; };
template <> struct QtxRecOf<QtxGriMngHelperWork> { static constexpr QtxRecId id = kRecGriMngHelper; };
template <> struct QtxRecOf<QtxSvmWork> { static constexpr QtxRecId id = kRecSvm; };
template <> struct QtxRecOf<QtxPldWork> { static constexpr QtxRecId id = kRecPld; };
template <> struct QtxRecOf<QtxAmpRefIn> { static constexpr QtxRecId id = kRecAmpRefIn; };
template <> struct QtxRecOf<QtxAmpRefWork> { static constexpr QtxRecId id = kRecAmpRef; };
template <> struct QtxRecOf<QtxAmpDQCtlWork> { static constexpr QtxRecId id = kRecAmpDQCtl; };
template <> struct QtxRecOf<QtxVolNsDQWork> { static constexpr QtxRecId id = kRecVolNsDQ; };
template <> struct QtxRecOf<QtxFrtTestWork> { static constexpr QtxRecId id = kRecFrtTest; };
template <> struct QtxRecOf<QtxVecLenRefWork> { static constexpr QtxRecId id = kRecVecLenRef; };
template <> struct QtxRecOf<QtxVecLenLimSets> { static constexpr QtxRecId id = kRecVecLenLimSets; };
template <> struct QtxRecOf<QtxGriMngWSpt> { static constexpr QtxRecId id = kRecGriMngWSpt; };
template <> struct QtxRecOf<QtxGriMngCurSpt> { static constexpr QtxRecId id = kRecGriMngCurSpt; };
template <> struct QtxRecOf<QtxGriMngFrt> { static constexpr QtxRecId id = kRecGriMngFrt; };

// ------------------------------------------------------ the layout check ---
constexpr bool qtx_spans_meet(uint32_t a, uint32_t alen, uint32_t b, uint32_t blen) {
  return a < b + blen && b < a + alen;
}
// Every byte of a statics range lies in a saved run of the statics image
// (the runs follow each other, so a range may cover several).
constexpr bool qtx_in_saved_run(uint32_t block_off, uint32_t len) {
  if (block_off < kStatics) return false;
  uint32_t i = block_off - static_cast<uint32_t>(kStatics);
  const uint32_t end = i + len;
  while (i < end) {
    bool found = false;
    for (const QtxStaticRun& r : kQtxStaticRuns) {
      if (i >= r.off && i < static_cast<uint32_t>(r.off) + r.len) {
        i = static_cast<uint32_t>(r.off) + r.len;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}
template <std::size_t N>
constexpr bool qtx_clear_of(QtxStateArea area, uint32_t off, uint32_t len, const QtxSpan (&placed)[N], QtxStateArea placed_area) {
  if (area != placed_area) return true;
  for (const QtxSpan& p : placed)
    if (qtx_spans_meet(off, len, p.off, p.len)) return false;
  return true;
}
// The runs themselves: inside their area, free runs clear of every placed
// field, statics runs inside saved runs.
constexpr bool QtxRunsOk() {
  for (const QtxRun& r : kQtxRuns) {
    if (r.end < r.begin) return false;
    const uint32_t len = r.end - r.begin + 1;
    if (r.area == QtxStateArea::Work) {
      if (r.end >= kWorkSize) return false;
      if (r.any && !qtx_clear_of(r.area, r.begin, len, kQtxWorkPlaced, QtxStateArea::Work)) return false;
    } else {
      if (!qtx_in_saved_run(r.begin, len)) return false;
      if (r.any && !qtx_clear_of(r.area, r.begin, len, kQtxStaticsPlaced, QtxStateArea::Statics)) return false;
    }
  }
  return true;
}
// Every entry 4-aligned, inside one run open to its owner, clear of the
// placed fields (a placed record may cover only its own reserved run) and of
// every other entry; a statics entry inside a saved run.
template <std::size_t N>
constexpr bool QtxLayoutOk(const QtxAllocEntry (&e)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    const QtxAllocEntry& a = e[i];
    if (a.off % 4 != 0 || a.size == 0) return false;
    bool in_run = false;
    bool reserved = false;
    for (const QtxRun& r : kQtxRuns) {
      if (r.area != a.area || !(r.any || r.owner == a.owner)) continue;
      if (a.off >= r.begin && a.off + a.size - 1 <= r.end) {
        in_run = true;
        reserved = !r.any;
        break;
      }
    }
    if (!in_run) return false;
    if (!reserved) {
      if (!qtx_clear_of(a.area, a.off, a.size, kQtxWorkPlaced, QtxStateArea::Work)) return false;
      if (!qtx_clear_of(a.area, a.off, a.size, kQtxStaticsPlaced, QtxStateArea::Statics)) return false;
    }
    if (a.area == QtxStateArea::Statics && !qtx_in_saved_run(a.off, a.size)) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (e[j].area == a.area && qtx_spans_meet(a.off, a.size, e[j].off, e[j].size)) return false;
  }
  return true;
}
static_assert(QtxRunsOk(), "a run of the task state meets a placed field or leaves its area");
static_assert(QtxLayoutOk(kQtxAlloc), "the task state's allocation table breaks the layout");
static_assert(offsetof(QtxOpChartWork, OpOut) == 0);

// ----------------------------------------------------- record accessors ---
// Work-area records: the record's bytes are copied whole, by its entry.
template <class T>
inline T qtx_rec_get(const QtxInstanceBlock* b) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<T>::id];
  static_assert(e.area == QtxStateArea::Work && e.size == sizeof(T));
  T v;
  std::memcpy(&v, b->Work + e.off, sizeof(T));
  return v;
}
template <class T>
inline void qtx_rec_put(QtxInstanceBlock* b, const T& v) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<T>::id];
  static_assert(e.area == QtxStateArea::Work && e.size == sizeof(T));
  std::memcpy(b->Work + e.off, &v, sizeof(T));
}
// A work-area record in place: for a step that works on the record itself.
// The block is only 4-aligned (it may lie in the solver's integer storage),
// so a record with 8-byte members cannot be reached in place.
template <class T>
inline T& qtx_rec_ref(QtxInstanceBlock* b) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<T>::id];
  static_assert(e.area == QtxStateArea::Work && e.size == sizeof(T));
  static_assert(alignof(T) <= alignof(QtxInstanceBlock) && (kWork + e.off) % alignof(T) == 0);
  static_assert(std::is_trivially_copyable_v<T>);
  return *std::launder(reinterpret_cast<T*>(b->Work + e.off));
}
// One field of a work-area record, by its offset in the record: for the
// steps that read or write a few bytes of a large record.
template <class Rec, class T>
inline T qtx_rec_field_get(const QtxInstanceBlock* b, std::size_t off) {
  T v;
  std::memcpy(&v, b->Work + kQtxAlloc[QtxRecOf<Rec>::id].off + off, sizeof v);
  return v;
}
template <class Rec, class T>
inline void qtx_rec_field_put(QtxInstanceBlock* b, std::size_t off, const T& v) {
  std::memcpy(b->Work + kQtxAlloc[QtxRecOf<Rec>::id].off + off, &v, sizeof v);
}

// Statics records in an image of the statics (an instance's QtxSavedStatics
// or the live image): the record's bytes by its entry.
template <class T>
inline T qtx_rec_get_statics(const uint8_t* image) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<T>::id];
  static_assert(e.area == QtxStateArea::Statics && e.size == sizeof(T));
  T v;
  std::memcpy(&v, image + (e.off - kStatics), sizeof(T));
  return v;
}
template <class T>
inline void qtx_rec_put_statics(uint8_t* image, const T& v) {
  constexpr QtxAllocEntry e = kQtxAlloc[QtxRecOf<T>::id];
  static_assert(e.area == QtxStateArea::Statics && e.size == sizeof(T));
  std::memcpy(image + (e.off - kStatics), &v, sizeof(T));
}

// An extension record copied whole out of and into its byte area of the
// block (the area has exactly the record's size).
template <class T, std::size_t N>
inline T qtx_ext_load(const uint8_t (&area)[N]) {
  static_assert(N == sizeof(T));
  T v;
  std::memcpy(&v, area, N);
  return v;
}
template <class T, std::size_t N>
inline void qtx_ext_store(uint8_t (&area)[N], const T& v) {
  static_assert(N == sizeof(T));
  std::memcpy(area, &v, N);
}
// An extension record in place, in its byte area.
template <class T, std::size_t N>
inline T& qtx_ext_ref(uint8_t (&area)[N]) {
  static_assert(N == sizeof(T) && alignof(T) <= alignof(QtxInstanceBlock));
  static_assert(std::is_trivially_copyable_v<T>);
  return *std::launder(reinterpret_cast<T*>(area));
}
// One field of an extension record, at its offset in the byte area.
template <class T, std::size_t N>
inline void qtx_ext_field_put(uint8_t (&area)[N], std::size_t field, T v) {
  static_assert(sizeof(T) <= N);
  std::memcpy(area + field, &v, sizeof v);
}
template <class T, std::size_t N>
inline T qtx_ext_field_get(const uint8_t (&area)[N], std::size_t field) {
  T v;
  std::memcpy(&v, area + field, sizeof v);
  return v;
}

// Task 3's extension record, copied whole.
inline QtxTask3Avg qtx_t3avg_get(const QtxInstanceBlock* b) { return qtx_ext_load<QtxTask3Avg>(b->T3Ext); }
inline void qtx_t3avg_put(QtxInstanceBlock* b, const QtxTask3Avg& v) { qtx_ext_store(b->T3Ext, v); }

// Task 2's extension record, copied whole.
inline QtxTask2Ext qtx_t2ext_get(const QtxInstanceBlock* b) { return qtx_ext_load<QtxTask2Ext>(b->T2Ext); }
inline void qtx_t2ext_put(QtxInstanceBlock* b, const QtxTask2Ext& v) { qtx_ext_store(b->T2Ext, v); }

// The fast task's extension record, copied whole.
inline QtxFastDcsExt qtx_fastdcs_get(const QtxInstanceBlock* b) { return qtx_ext_load<QtxFastDcsExt>(b->FastDcsExt); }
inline void qtx_fastdcs_put(QtxInstanceBlock* b, const QtxFastDcsExt& v) { qtx_ext_store(b->FastDcsExt, v); }
// Task 3's coefficient records in its second extension, each copied whole.
template <class T>
inline T qtx_t3coef_get(const QtxInstanceBlock* b, std::size_t field_off) {
  T v;
  std::memcpy(&v, b->T3CoefExt + field_off, sizeof v);
  return v;
}
template <class T>
inline void qtx_t3coef_put(QtxInstanceBlock* b, std::size_t field_off, const T& v) {
  std::memcpy(b->T3CoefExt + field_off, &v, sizeof v);
}

// The reserved extensions, each copied whole.
inline QtxFastFreqExt qtx_fastfreq_get(const QtxInstanceBlock* b) {
  return qtx_ext_load<QtxFastFreqExt>(b->FastFreqExt);
}
inline void qtx_fastfreq_put(QtxInstanceBlock* b, const QtxFastFreqExt& v) { qtx_ext_store(b->FastFreqExt, v); }
inline QtxFastFrtExt qtx_fastfrt_get(const QtxInstanceBlock* b) { return qtx_ext_load<QtxFastFrtExt>(b->FastFrtExt); }
inline void qtx_fastfrt_put(QtxInstanceBlock* b, const QtxFastFrtExt& v) { qtx_ext_store(b->FastFrtExt, v); }
// The part of it task 1 reads: what the fast task publishes for it.
inline QtxFastPub qtx_fastpub_get(const QtxInstanceBlock* b) {
  QtxFastPub v;
  std::memcpy(&v, b->FastFrtExt + offsetof(QtxFastFrtExt, P), sizeof v);
  return v;
}
inline QtxGriMngVArExt qtx_gmvar_get(const QtxInstanceBlock* b) {
  return qtx_ext_load<QtxGriMngVArExt>(b->GriMngVArExt);
}
inline void qtx_gmvar_put(QtxInstanceBlock* b, const QtxGriMngVArExt& v) { qtx_ext_store(b->GriMngVArExt, v); }
inline QtxGriMngOvAmpExt qtx_gmovamp_get(const QtxInstanceBlock* b) {
  return qtx_ext_load<QtxGriMngOvAmpExt>(b->GriMngOvAmpExt);
}
inline void qtx_gmovamp_put(QtxInstanceBlock* b, const QtxGriMngOvAmpExt& v) { qtx_ext_store(b->GriMngOvAmpExt, v); }
inline QtxTask3RateExt qtx_t3rate_get(const QtxInstanceBlock* b) {
  return qtx_ext_load<QtxTask3RateExt>(b->T3RateExt);
}
inline void qtx_t3rate_put(QtxInstanceBlock* b, const QtxTask3RateExt& v) { qtx_ext_store(b->T3RateExt, v); }
inline QtxOpModeExt qtx_opmode_get(const QtxInstanceBlock* b) { return qtx_ext_load<QtxOpModeExt>(b->OpModeExt); }
inline void qtx_opmode_put(QtxInstanceBlock* b, const QtxOpModeExt& v) { qtx_ext_store(b->OpModeExt, v); }

// Sizes the frame reports.
int32_t ZUR_QTX_GetStateSize();

}  // namespace korva
