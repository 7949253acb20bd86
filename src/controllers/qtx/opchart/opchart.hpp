// The operating chart's routines. QTX_OpChart loads the chart's records
// into one QtxOp view, runs the chart on it and stores the records back;
// the routines below work on the view.
#pragma once

#include <cstdint>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

// The records of one chart call: the chart's own (written back after the
// call) and what it reads of the step and the slow tasks.
struct QtxOp {
  QtxOpChartWork& w;
  QtxOpOut& o;
  QtxOpChartStatics& st;
  QtxOpChartExt& x;
  QtxOpChartSub& s;
  QtxOpModeExt& m;  // the special modes' extension
  const QtxChartIn& in;
  const QtxT2ToT1& t2;
  const QtxT3ToT1& t3;
};

// Top-level states (bits 0-4 of OpChartStt).
enum : uint32_t {
  kOpTopNone = 0,
  kOpDcStartSync = 1,
  kOpStartChk = 2,
  kOpDcStartRun = 3,
  kOpConnected = 4,
  kOpDcStartPrep = 5,
  kOpStkOff = 6,
  kOpFault = 7,
  kOpFeedHold = 8,
  kOpGriFeed = 9,
  kOpInit = 10,
  kOpFeedAlt = 11,
  kOpRampDown = 12,
  kOpShutdown = 13,
  kOpStandby = 14,
  kOpStop = 15,
  kOpSpecialMod = 16,
  kOpGriWait = 17,
  kOpConnect = 18,
  kOpDcStartWait = 19,
};

// The sub-chart fields packed into OpChartStt: {first bit, width}.
struct QtxOpField {
  uint32_t shift;
  uint32_t width;
};
inline constexpr QtxOpField kOpFldTop{0, 5};
inline constexpr QtxOpField kOpFldShut{5, 5};
inline constexpr QtxOpField kOpFldInit{10, 3};
inline constexpr QtxOpField kOpFldFlt{13, 2};
inline constexpr QtxOpField kOpFldSpc{15, 4};
inline constexpr QtxOpField kOpFldStby{27, 4};

inline uint32_t op_fld(const QtxOp& c, QtxOpField f) {
  return (c.w.OpChartStt >> f.shift) & ((1u << f.width) - 1u);
}
inline void op_fld_set(QtxOp& c, QtxOpField f, uint32_t v) {
  const uint32_t m = ((1u << f.width) - 1u) << f.shift;
  c.w.OpChartStt = (c.w.OpChartStt & ~m) | ((v << f.shift) & m);
}
inline uint32_t op_top(const QtxOp& c) { return op_fld(c, kOpFldTop); }
inline void op_top_set(QtxOp& c, uint32_t v) { op_fld_set(c, kOpFldTop, v); }

// Sub-states used across the Parts built here.
enum : uint32_t { kInitWaitCmd = 1, kInitDly = 2, kInitWaitRel = 3, kInitReady = 4 };
enum : uint32_t { kFltRst = 1, kFltWait = 2 };
enum : uint32_t { kStbyCtlTypWait = 1, kStbyErrWait = 2, kStbyLatch = 7, kStbyDcDrop = 8 };
enum : uint32_t {
  kShutWaitFb = 1,
  kShutWaitStk = 2,
  kShutStkOff = 3,
  kDschDone = 4,
  kDcVolFall = 5,
  kDcVolFallAll = 6,
  kPreChaOn = 7,
  kPreChaWait = 8,
  kDschStk = 9,
  kDschWaitTmo = 10,
  kDschTmo = 11,
  kDschCmd2Wait = 12,
  kPreChaOffWait = 13,
  kPreChaChk = 14,
  kAcSweep = 15,
  kDschCmd1Wait = 16,
  kShutDone = 17,
};
// GriFeed's mode sub-chart and the direction states of its battery modes.
enum : uint8_t { kMod17 = 1, kMod18 = 2, kMod6 = 3, kModStd = 4, kMod19 = 5, kMod2 = 6 };
enum : uint8_t { kDir1 = 1, kDir2 = 2, kDirNone = 3 };
enum : uint8_t { kHoldFrt = 1, kHoldRun = 2, kHoldTrip = 3 };
enum : uint8_t { kChaSwOff = 1, kSwClsWait = 2, kChkStart = 3, kStkCharge = 4, kStkChaHold = 5 };
// FeedAlt's variants and their states.
enum : uint8_t { kAltBat = 1, kAltLim = 2, kAltStd = 3 };
enum : uint8_t { kStdHold = 1, kStdDcOk = 2, kStdWait = 3, kStdRun = 4 };
enum : uint8_t { kLimHold = 1, kLimDcOk = 2, kLimWait = 3, kLimRun = 4, kLimStkWait = 5 };
enum : uint8_t { kBatHold = 1, kBatDcOk = 2, kBatWait = 3, kBatRun = 4 };

// Operating-state record and stack figures.
void QTX_OpEnterN(QtxOpOut& o, int32_t n);
void QTX_OpSetN(QtxOpOut& o, int32_t n);
void QTX_OpStkUpdFull(QtxOp& c);
void QTX_OpStkShare(QtxOp& c);
void QTX_OpStkClear(QtxOp& c);
void QTX_OpStkLeadSel(QtxOp& c);
// The restart delay from a setting: above 30000 ms the setting minus
// 29000, otherwise 2000.
uint32_t QTX_OpRecoDly(uint32_t setting);
// The restart fields most states refresh: the delay from RecoTmLim, the
// retry counter cleared, retry mode 1.
void QTX_OpRetryReset(QtxOp& c);
void QTX_FrtModSel(QtxOp& c);
void QTX_FrtModSelEntry(QtxOp& c);
void QTX_RetrySel(QtxOp& c);
void QTX_RetrySelHold(QtxOp& c);

// The pre-charge fail counter (saturating) and the pre-charge resistor's
// energy step of the states that run it.
void QTX_OpPreChaFailCntUp(QtxOp& c);
void QTX_OpPreChaEgyStep(QtxOp& c);
// The lowest DC voltage of the configured stacks (1.0e7 with none); StkLead
// is set to the stack that gave it (ties keep the lower stack).
float QTX_OpStkDcVolMin(QtxOp& c);
// Every configured stack (at least one) charged above AcPkMax x StkChaFac.
bool QTX_OpAllStkCharged(const QtxOp& c);
// Some stack's start-sequence code equals code.
bool QTX_OpAnySeq(const QtxOp& c, uint16_t code);
// While a mode waits for the stack start sequence: StkSeqTmo set once the
// state has waited 1000 ms; StkStartMod 1 while DcVol and the three stack
// voltages are all below thr, else the configured StkStartModCfg.
void QTX_OpStkStartWait(QtxOp& c, float thr);
// Into a mode's wait for the stack start sequence: the timer, the code,
// start mode 2 and the configured stack start mode.
void QTX_OpStkStartEnter(QtxOp& c, int32_t code);
// One period of that wait below 100 V: true, with the wait's outputs
// cleared, once a stack is released.
bool QTX_OpStkStartDone(QtxOp& c);
// One period of the frequency ramp: OpHzSpt moves toward HzSptIn by
// HzSptGra per second in 1-ms steps; gradients below 0.1 Hz/s move by a
// tenth of the gradient once in every 101 periods, counted in cnt (kept
// between runs by the caller's field).
void QTX_OpHzRamp(QtxOp& c, int16_t& cnt);

// Error outputs: the rebuild (with or without its first step), the latch.
void QTX_OpErrOutRebuild(QtxOp& c);
void QTX_OpErrOutUpd(QtxOp& c);
void QTX_OpErrOutRefresh(QtxOp& c);
void QTX_OpErrOutLatch(QtxOp& c);
// Bit 31 of ErrOutC (status word B), which no grid-protection stage uses:
// the latched grid error's cause was the grid-monitoring word GriMonWord2
// (the grid outside the operating or reconnection window, or the
// reconnection time running), which no other output word carries.
inline constexpr uint32_t kErrOutC_GriMon = 1u << 31;
void QTX_OpStbyLatchEntry(QtxOp& c);
void QTX_OpStbyOutUpd(QtxOp& c);
void QTX_OpStbyDcVolWaitExit(QtxOp& c);
void QTX_OpStbyExit(QtxOp& c);
// The pre-charge and the two discharge commands off.
void QTX_OpDcCmdsOff(QtxOp& c);
// The StkOffWord bits 0-2 of the stacks not configured, bit 4 cleared.
void QTX_OpStkOffWordUpd(QtxOp& c);

// Root and the entries it forces.
void QTX_OpChartRun(QtxOp& c, int32_t evt);
void QTX_OpChartExit(QtxOp& c);
void QTX_OpEnterStandby(QtxOp& c);
void QTX_OpFirstEntry(QtxOpChartWork& w);
// Into Shutdown (sub-state ShutWaitFb, code 10) without an exit.
void QTX_OpToShutdown(QtxOp& c);

// Operating-state entries.
void QTX_StartChkEntry(QtxOp& c);
void QTX_GriWaitEntry(QtxOp& c);
void QTX_ConnectDlyEntry(QtxOp& c);
void QTX_FeedAltEntry(QtxOp& c);
void QTX_DcPreChaEgyRst(QtxOp& c);
void QTX_OpEnterStop(QtxOp& c);
void QTX_OpEnterShutdown(QtxOp& c);
void QTX_OpEnterStkOff(QtxOp& c);
void QTX_OpStkOffSubEntry(QtxOp& c);

// States.
void QTX_OpInit(QtxOp& c);
void QTX_OpInitReadyEntry(QtxOp& c);
void QTX_OpStop(QtxOp& c);
uint32_t QTX_OpStartSel(const QtxOp& c);
void QTX_OpSpecEntry(QtxOp& c);
void QTX_OpSpecCwgMppEntry(QtxOp& c);
void QTX_OpSpecDcSrcEntry(QtxOp& c);
void QTX_OpSpecStkOffEntry(QtxOp& c);
void QTX_OpFault(QtxOp& c);
void QTX_OpFltWaitEntry(QtxOp& c);
void QTX_OpFltWaitExit(QtxOp& c);
void QTX_OpFltWait(QtxOp& c);
void QTX_OpFltRst(QtxOp& c);
void QTX_OpFltRecRelease(QtxOp& c);
void QTX_OpShutdown(QtxOp& c);
void QTX_OpShutExit(QtxOp& c);

// GriFeed with its entries and mode sub-chart.
int16_t QTX_OpModChgChk(QtxOp& c);
void QTX_OpEnterGriFeed(QtxOp& c);
void QTX_OpGriFeedEntry(QtxOp& c);
void QTX_OpGriFeedEntryCmd6(QtxOp& c);
void QTX_OpGriFeedEntryCmd17(QtxOp& c);
void QTX_OpGriFeedEntryCmd19(QtxOp& c);
void QTX_OpEnterGriForm(QtxOp& c);
void QTX_OpFeedSubModSel(QtxOp& c);
void QTX_OpFeedModStdAux(QtxOp& c);
void QTX_OpFeedModStep(QtxOp& c);
void QTX_OpFeedModExit(QtxOp& c);
void QTX_OpGriFeed(QtxOp& c);
void QTX_OpGriFeedExit(QtxOp& c);
// Into StartChk in its sub-state ChkStart with code 84, and into GriFeed
// with both its entries (the caller has run the exits).
void QTX_OpToStartChk(QtxOp& c);
void QTX_OpToGriFeed(QtxOp& c);
// FeedHold.
void QTX_OpEnterFeedHold(QtxOp& c);
void QTX_OpFeedHoldSubEntry(QtxOp& c);
void QTX_OpFeedHoldExit(QtxOp& c);
void QTX_OpFeedHold(QtxOp& c);
// FeedHold's and FeedAlt's exit actions in full (the sub-chart exit, then
// the state's own).
void QTX_OpFeedHoldLeave(QtxOp& c);
void QTX_OpFeedAltLeave(QtxOp& c);
// FeedAlt with its three variants.
void QTX_FeedAltSubEntry(QtxOp& c);
void QTX_FeedAltStdWaitEntry(QtxOp& c);
void QTX_FeedAltStdRunEntry(QtxOp& c);
void QTX_FeedAltLimWaitEntry(QtxOp& c);
void QTX_FeedAltLimRunEntry(QtxOp& c);
void QTX_FeedAltBatWaitEntry(QtxOp& c);
void QTX_FeedAltBatRunEntry(QtxOp& c);
void QTX_FeedAltPwrThrA(QtxOp& c);
void QTX_FeedAltPwrThrB(QtxOp& c);
uint16_t QTX_StkLeadPrio(const QtxOp& c);
void QTX_OpFeedAlt(QtxOp& c);
void QTX_OpFeedAltExit(QtxOp& c);
void QTX_OpFeedAltVArSel(QtxOp& c);
void QTX_OpAltStdWait(QtxOp& c);
void QTX_OpAltLim(QtxOp& c);
void QTX_OpAltBatRunAux(QtxOp& c);
// The start states.
void QTX_OpGriWait(QtxOp& c);
void QTX_StartChk(QtxOp& c);
void QTX_OpConnect(QtxOp& c);
void QTX_OpConnectRetry(QtxOp& c);
void QTX_OpConnectExit(QtxOp& c);
void QTX_OpConnectDcChk(QtxOp& c);
void QTX_OpConnectSwitch(QtxOp& c);
void QTX_Connected(QtxOp& c);
void QTX_ConnectedStkSel(QtxOp& c);
// The stack selection shared by Connected and the RLC mode: its entry
// (code 95) and one period of it.
void QTX_OpStkSelStart(QtxOp& c);
void QTX_OpStkSelStep(QtxOp& c);
void QTX_ConnectedExit(QtxOp& c);
// The DC start path.
void QTX_DcStartPrep(QtxOp& c);
void QTX_DcStartRun(QtxOp& c);
void QTX_DcStartRunChk(QtxOp& c);
void QTX_DcStartSync(QtxOp& c);
// StkOff with its test and check sub-charts.
void QTX_StkOff(QtxOp& c);
void QTX_StkOffExit(QtxOp& c);
void QTX_StkOffTst(QtxOp& c);
void QTX_StkOffTstCapChk(QtxOp& c);
uint16_t QTX_StkOffCapAmpHi(const QtxOp& c);
uint16_t QTX_StkOffAmpChk(const QtxOp& c);
// The capacitor-current test of the check: 1 above the limit, 2 above 90 %
// of it, else 0.
int QTX_StkOffCapTest(const QtxOp& c);
void QTX_StkOffTstEndEntry(QtxOp& c);
void QTX_StkOffTstSubExit(QtxOp& c);
void QTX_StkOffTstExit(QtxOp& c);
void QTX_StkMaskClr(QtxOp& c);
void QTX_StkOffChk(QtxOp& c);
void QTX_StkOffChkEntry(QtxOp& c);
void QTX_StkOffChkSyncExit(QtxOp& c);
void QTX_StkOffChkExit(QtxOp& c);

// Into Connect in CnctDly (StartChk, Connected and Standby take this way).
void QTX_OpToConnectDly(QtxOp& c);


// Standby's sub-chart.
enum : uint32_t { kStbyDcVolWait = 3, kStbyLatchHold = 4, kStbyRstWait = 5, kStbyErrStop = 6 };
void QTX_OpStandby(QtxOp& c);
void QTX_OpStbySubExit(QtxOp& c);
void QTX_OpRelClrChk(QtxOp& c);
// The first sub-state by the standby causes (the root's entry and the
// re-selection), with its entry actions.
void QTX_OpStbySelect(QtxOp& c);
void QTX_OpStbyCtlTypEntry(QtxOp& c);
void QTX_OpStbyCtlTypWait(QtxOp& c);
void QTX_OpStbyErrWait(QtxOp& c);
void QTX_OpStbyDcVolWait(QtxOp& c);
void QTX_OpStbyRstWait(QtxOp& c);
void QTX_OpStbyErrStop(QtxOp& c);
void QTX_OpStbyLatch(QtxOp& c);
void QTX_OpStbyStartModChk(QtxOp& c);

// SpecialMod with the command-13 mode's sub-chart.
enum : uint16_t {
  kSpc19Run = 1,
  kSpc19Pause = 2,
  kSpc19FbOffWait = 3,
  kSpc19FbWait = 4,
  kSpc19StkWait = 5,
  kSpc19ErrWait = 6,
};
void QTX_OpSpecialMod(QtxOp& c);
void QTX_OpSpecialModExit(QtxOp& c);
void QTX_OpSpc19RunEntry(QtxOp& c);
void QTX_OpSpc19PauseEntry(QtxOp& c);
void QTX_OpSpc19ErrEntry(QtxOp& c);
void QTX_OpSpc19ErrWait(QtxOp& c);
void QTX_OpSpc19Exit(QtxOp& c);
void QTX_OpSpc19ExitErrOut(QtxOp& c);

// The DC-source, command-11, command-9, command-10 and command-12 modes:
// their states, state functions and exits.
enum : uint8_t {
  kDcSrcStart = 1,
  kDcSrcPreCha = 2,
  kDcSrcRun = 3,
  kDcSrcPause = 4,
  kDcSrcRamp = 5,
  kDcSrcPllWait = 6,
};
enum : uint8_t {
  kStrtPllHold = 1,
  kStrtSwWait = 2,
  kStrtPermitWait = 3,
  kStrtDcChk = 4,
  kStrtPllWait = 5,
  kStrtChaWait = 6,
  kStrtChaHold = 7,
};
enum : uint8_t { kDcPreChaFbWait = 1, kDcPreChaStkWait = 2 };
enum : uint8_t { kCtlAcLowWait = 1, kCtlFbWait = 2, kCtlRlsWait = 3, kCtlStkWait = 4, kCtlRun = 5, kCtlPause = 6 };
enum : uint8_t {
  kCwgAcSel = 1,
  kCwgDcSel = 2,
  kCwgAcLowWait = 3,
  kCwgFbWait = 4,
  kCwgRlsWait = 5,
  kCwgStkWait = 6,
  kCwgRun = 7,
  kCwgPause = 8,
};
enum : uint8_t {
  kMppAcLowWait = 1,
  kMppAcSel = 2,
  kMppDcLowWait = 3,
  kMppDcSel = 4,
  kMppRetryWait = 5,
  kMppFbWait = 6,
  kMppRlsWait = 7,
  kMppStkWait = 8,
  kMppRun = 9,
  kMppStop = 10,
  kMppDcRecoWait = 11,
};
enum : uint8_t { kStopDcWait = 1, kStopDcRise = 2, kStopLoPwr = 3 };
enum : uint8_t {
  kSpc18FbOffWait = 1,
  kSpc18FbWait = 2,
  kSpc18StkWait = 3,
  kSpc18Run = 4,
  kSpc18Pause = 5,
  kSpc18PllWait = 6,
};
void QTX_OpDcSrcMod(QtxOp& c);
void QTX_OpDcSrcModExit(QtxOp& c);
void QTX_OpCtlMod(QtxOp& c);
void QTX_OpCtlModExit(QtxOp& c);
void QTX_OpCwgMod(QtxOp& c);
void QTX_OpCwgModExit(QtxOp& c);
void QTX_OpCwgMppMod(QtxOp& c);
void QTX_OpCwgMppModExit(QtxOp& c);
void QTX_OpSpc18Mod(QtxOp& c);
// The command-9 and -10 modes' common steps, each mode with its own state
// numbers: the feedback wait, the DC step, the stack wait, the AC step and
// the AC wait; code is the DC step's status code, the next two follow.
struct QtxOpCwgSteps {
  uint8_t fb_wait, dc_sel, stk_wait, ac_sel, ac_low_wait;
  int32_t code;
};
inline constexpr QtxOpCwgSteps kCwgSteps{kCwgFbWait, kCwgDcSel, kCwgStkWait, kCwgAcSel, kCwgAcLowWait, 115};
inline constexpr QtxOpCwgSteps kMppSteps{kMppFbWait, kMppDcSel, kMppStkWait, kMppAcSel, kMppAcLowWait, 123};
// Step n (1 DC, 2 stack start, 3 AC) released by CwgStepSel, or by any.
bool QTX_OpCwgStepRel(const QtxOp& c, uint32_t n, bool any);
// One period of the feedback wait, the DC step or the stack wait; false
// when stt is none of them.
bool QTX_OpCwgStep(QtxOp& c, uint8_t& stt, const QtxOpCwgSteps& k, bool any);
// The exit actions of the common steps' states (their flags, the stack
// start mode, the AC wait's time-out).
void QTX_OpCwgStepExit(QtxOp& c, uint8_t stt, const QtxOpCwgSteps& k);
// The AC side low for the command-9 and -10 modes: no stack AC voltage
// above 20 V, no measured value above 30 in magnitude.
bool QTX_OpCwgAcLow(const QtxOp& c);
// The AC peak of the command-9 and -10 modes: 1.414 x VolRtg.
float QTX_OpCwgAcPk(const QtxOp& c);

// The V-loop (command 8) and ride-through test (command 15) modes: twin
// sub-charts with the same states; the twin names the state field and
// whether it is the ride-through test.
enum : uint8_t { kVlpAcLowWait = 1, kVlpFbWait = 2, kVlpSwWait = 3, kVlpStkWait = 4, kVlpRun = 5, kVlpPause = 6 };
struct QtxOpVlpTwin {
  uint8_t& stt;
  bool frt;
};
void QTX_OpFrtTstMod(QtxOp& c);
void QTX_OpVLoopMod(QtxOp& c);
void QTX_OpFrtTstRunEntry(QtxOp& c);
void QTX_OpVLoopRunEntry(QtxOp& c);
void QTX_OpFrtTstHzRamp(QtxOp& c);
void QTX_OpVLoopHzRamp(QtxOp& c);
void QTX_OpVLoopAcLowWait(QtxOp& c, const QtxOpVlpTwin& tw);
void QTX_OpVLoopFbWait(QtxOp& c, const QtxOpVlpTwin& tw);
void QTX_OpVLoopSwWait(QtxOp& c, const QtxOpVlpTwin& tw);
void QTX_OpVLoopRun(QtxOp& c, const QtxOpVlpTwin& tw);
void QTX_OpFrtTstModExit(QtxOp& c);
void QTX_OpVLoopModExit(QtxOp& c);
// StkStartMod 1 while DcVol and the three stack voltages are all below
// thr, else StkStartModCfg (the stack-start wait without its time-out).
void QTX_OpStkStartModSel(QtxOp& c, float thr);

// The test mode chart (command 7): TstStt and the tests' inner states.
enum : uint8_t {
  kTstSwChk = 1,
  kTstRstOut = 2,
  kTstRstPermit = 3,
  kTstSwCmd3 = 4,
  kTstSeqEnd = 5,
  kTstStkStart = 6,
  kTstDcDsch1 = 7,
  kTstDcDsch2 = 8,
  kTstDcCha = 9,
  kTstOnA = 10,
  kTstSwCmd2 = 11,
  kTstReco = 12,
  kTstOnB = 13,
  kTstSel = 14,
  kTstPls = 15,
  kTstDcSeq = 16,
};
enum : uint8_t { kTglOnWait = 1, kTglOffWait = 2, kTglOnHold = 3, kTglOffHold = 4 };
enum : uint8_t { kStkTstStart = 1, kStkTstRun = 2, kStkTstOff = 3, kStkTstStop = 4 };
enum : uint8_t { kRecoTstRetry = 1, kRecoTstWait = 2, kRecoTstSet = 3, kRecoTstDly = 4 };
enum : uint8_t { kRstOutOff = 1, kRstOutOn = 2 };
enum : uint8_t { kDcSeqOn = 1, kDcSeqOff = 2 };
void QTX_OpTstMod(QtxOp& c);
void QTX_TstSel(QtxOp& c);
void QTX_TstSwChk(QtxOp& c);
void QTX_TstRstOut(QtxOp& c);
void QTX_TstRstPermit(QtxOp& c);
void QTX_TstStkStart(QtxOp& c);
void QTX_TstDcDsch1(QtxOp& c);
void QTX_TstDcDsch2(QtxOp& c);
void QTX_TstDcCha(QtxOp& c);
void QTX_TstSwCmd2(QtxOp& c);
void QTX_TstReco(QtxOp& c);
void QTX_TstPls(QtxOp& c);
void QTX_TstRecoEntry(QtxOp& c);
void QTX_TstRecoExit(QtxOp& c);
void QTX_TstPlsExit(QtxOp& c);
void QTX_OpTstModExit(QtxOp& c);

// The RLC mode chart (command 16).
enum : uint8_t { kRlcChk = 1, kRlcRun = 2, kRlcPause = 3, kRlcStkSel = 4, kRlcStkOff = 5 };
enum : uint8_t {
  kChkDcPk = 1,
  kChkSwOn = 2,
  kChkRlsWait = 3,
  kChkFbOff = 4,
  kChkSwOff = 5,
  kChkStkCha = 6,
  kChkStkChaHold = 7,
};
void QTX_OpRlcMod(QtxOp& c);
void QTX_OpRlcChk(QtxOp& c);
void QTX_OpRlcStkSel(QtxOp& c);
void QTX_OpRlcRunEntry(QtxOp& c);
void QTX_OpRlcModExit(QtxOp& c);

}  // namespace korva
