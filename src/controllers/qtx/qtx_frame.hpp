// The QTX controller frame: entry, wrapper, instances, statics swap,
// set-up chain and signal mapping.
#pragma once

#include <cstdint>

#include "controllers/qtx/qtx_layout.hpp"

namespace korva {

// --------------------------------------------------------- the records ---
// The wrapper's input record, built by the entry on every call.
struct QtxWrapIn {
  double Time = 0.0;          // 1
  uint32_t InitReq = 0;       // 2
  uint32_t CarrierDir = 0;    // 3
  uint32_t RunEna = 0;        // 4
  int32_t Latch = 0;          // 5
  int32_t CmdCode = 0;        // 6
  double Vol1[3] = {};        // 7..9
  double Amp[3] = {};         // 10..12
  double Vol2[3] = {};        // 13..15
  double DcIn = 0.0;          // 16
  double DcStk = 0.0;         // 17
  double MeasIn = 0.0;        // 18
  double WSpt = 0.0;          // 19
  double VArSpt = 0.0;        // 20
  double Cmd21 = 0.0;         // 21 .. 25
  double Cmd22 = 0.0;
  double Cmd23 = 0.0;
  double Cmd24 = 0.0;
  double Cmd25 = 0.0;
  double WIn = 0.0;           // 26
  double DcDcW1 = 0.0;        // 27
  double DcDcW2 = 0.0;        // 28
  uint32_t DcDcEna = 0;       // 29
  uint32_t DcDcUntWord = 0;   // 30
  double DcDcUntVal = 0.0;    // 31
  double DcDcTotal = 0.0;     // 32
  uint32_t Flag33 = 0;        // 33
  uint8_t ModelFlag = 0;      // 34
};

// The wrapper's parameter record.
struct QtxWrapPar {
  uint32_t CfgFileNo = 0;     // 1
  uint32_t ModelCode = 0;     // 2
  uint32_t GridCodeSet = 0;   // 3
  uint32_t LogToFile = 0;     // 4
  uint32_t HoldLen = 0;       // 5
  uint32_t SwitchWord = 0;    // 6
  char Path1[256] = {};       // 7
  char CfgDir[256] = {};      // 8
  char LogDir[256] = {};      // 9
  bool PathsTooLong = false;  // the working directory did not fit the paths
};

// The wrapper's output record.
struct QtxWrapOut {
  int32_t OpState = 0;        // 1
  uint32_t StatusA = 0;       // 2
  uint32_t StatusB = 0;       // 3
  uint32_t PwmOn = 0;         // 4
  double ModIdx[3] = {};      // 5..7
  uint32_t Pwm532 = 0;        // 8
  uint32_t Pwm534 = 0;        // 9
  uint32_t Pwm536 = 0;        // 10
  uint32_t Sta868 = 0;        // 11
  uint32_t Sta883 = 0;        // 12
  uint32_t Pwm548 = 0;        // 13
  double SwFreq = 0.0;        // 14
  double Ctl1308 = 0.0;       // 15
  double WRtgOut = 0.0;       // 16
  double VArRtgOut = 0.0;     // 17
  double Ctl1412 = 0.0;       // 18
  double Ctl1416 = 0.0;       // 19
  uint32_t DcDcWord1[8] = {};  // 20..27
  uint32_t DcDcWord2[8] = {};  // 28..35
  double DcDcVal[8] = {};      // 36..43
  double DcDcVal2[8] = {};     // 44..51
  double DcDcVal3[8] = {};     // 52..59
  double Mon[100] = {};        // 60..159
  double Sig160 = 0.0;         // 160
  double Sig161 = 0.0;         // 161
  double DcDcShareSum = 0.0;   // 162
  double Sig163 = 0.0;         // 163
  double Amp1 = 0.0;           // 164
  double Amp2 = 0.0;           // 165
};

// ------------------------------------------------------ process state ---
inline constexpr int kQtxMaxIds = 100;

struct QtxFrameState {
  bool EntryFirst = true;          // the entry's first call is still to come
  char WorkDir[260] = {};          // working directory taken on that call
  bool WorkDirTooLong = false;
  bool DebugWait = false;          // nothing sets it
  bool WrapperFirst = true;
  alignas(8) uint8_t Pristine[kStaticsSize] = {};  // QtxPristineGlobals
  int32_t Keys[kQtxMaxIds] = {};   // QtxInstanceKeys, 0 = free
  QtxInstanceBlock* Heap[kQtxMaxIds] = {};  // heap blocks by slot
  int HeapCount = 0;               // slots with a block
  QtxInstanceBlock* Current = nullptr;
  uint32_t CallCount = 0;          // QtxCallCount, calls of instance 1
  double StepSize = 0.0;           // this call's time minus the previous call's
  uint32_t RestoreChecks = 0;      // runs of QTX_RestoreCheck in this process
  // Area pointers: block offsets of the current block's areas.
  QtxInstanceBlock* AreaBlock = nullptr;
};
inline QtxFrameState g_qtx;

// The model's statics in the saved layout. `image` is the live image of a
// call: in the step of a block that is set up (no initialisation request)
// the instance's own saved statics, which the tasks then read and write in
// place; while a block is set up, configured or checked, and in a call
// without tasks, the process-wide set-up image, which the frame fills from
// the block and saves back as before (the set-up steps rest on that copy:
// what they write to the image before the block's statics are restored is
// dropped). Between calls it is the set-up image (a block may be freed or
// moved after its call).
struct QtxStaticState {
  QtxStaticState();  // the set-up image at its load-time values, and live
  alignas(8) uint8_t setup[kStaticsSize];
  uint8_t* image;
};
extern QtxStaticState g_qtxstatics;

// Typed access to the live statics by block offset.
template <class T>
inline T qtx_static_get(std::size_t block_off) {
  T v;
  std::memcpy(&v, g_qtxstatics.image + (block_off - kStatics), sizeof(T));
  return v;
}
template <class T>
inline void qtx_static_put(std::size_t block_off, T v) {
  std::memcpy(g_qtxstatics.image + (block_off - kStatics), &v, sizeof(T));
}

// ----------------------------------------------------------- routines ---
void ZUR_QTX_CInterface(const double* cfg, const double* in, double* out, const int32_t* cmd_word,
                        const double* cmd_value, double* out8, double* out100, int32_t* state);
QtxInstanceBlock* ZUR_QTX_Wrapper(const QtxWrapIn* in, QtxWrapOut* out, const QtxWrapPar* par,
                                  int32_t id, int32_t mode, void* ext);
void ZUR_QTX_Terminate();
void ZUR_QTX_SaveGlobals(uint8_t* dest);
void ZUR_QTX_RestoreGlobals(const uint8_t* src);

// Set-up chain steps.
void QTX_ApplyRatingSetByCode(QtxInstanceBlock* b, uint32_t code);
void QTX_ApplyGridCodeSet(QtxInstanceBlock* b, uint32_t number);
const char* QTX_GridCodeTitle(uint32_t number);
void ZUR_QTX_SetDefaults(QtxInstanceBlock* b);
void ZUR_QTX_FinishModel(const QtxWrapPar* par, QtxInstanceBlock* b);
void ZUR_QTX_ReportOpState(double time, QtxInstanceBlock* b);
// Wait log: a unit that has stayed in GriWait for longer than the chart's
// own hold before a connection logs the conditions that hold it once they
// have stood that long, and again when others have.
void QTX_ReportWait(double time, QtxInstanceBlock* b);

// The check of a restored set-up block: run once per initialisation
// request on a block that was set up before (a snapshot start), after the
// configuration read. Each task's part resets what it finds out of range,
// in the block and its saved statics, logging each reset.
void QTX_RestoreCheck(QtxInstanceBlock* b);
void QTX_RestoreCheckFast(QtxInstanceBlock* b);
void QTX_RestoreCheckGriMng(QtxInstanceBlock* b);
void QTX_RestoreCheckOpChart(QtxInstanceBlock* b);
void QTX_RestoreCheckTask2(QtxInstanceBlock* b);
void QTX_RestoreCheckTask3(QtxInstanceBlock* b);
// The log line of one reset: "Restored state out of range: <field> <value>, reset".
void QTX_RestoreResetLog(const QtxInstanceBlock* b, const char* field, long long value);
void QTX_RestoreResetLog(const QtxInstanceBlock* b, const char* field, double value);

// What the operating chart reads that no task writes yet: the measurement
// flags, the stacks' AC voltages, the pre-charge enable and the task-2
// release flags. Called by task 1 before the charts, on its work record.
void QTX_OpChartHandover(QtxInstanceBlock* b, QtxGriMngWork& g);
// The two modes of the chart's record that the other tasks read and no
// state writes itself, from the chart's own selections: the inverter
// synchronisation source SyncSrcMod is the control type OpCtlTyp (0 none,
// 1 the grid-forming frequency, 2 the inverter loop, 3 the grid-monitoring
// loop) and the feed mode GriMng_FeedMod the control-type selection
// CtlTypSel (0 off, 1 grid-following feeding, 2 battery, 3 grid forming).
// The run enable OpOut_RunEna, which the pulse release reads as the mask
// of the bridges it may fire (bit i = bridge i+1) and the voltage-gated
// functions as their enable, is the mask of the stacks in operation
// StkActMsk: every state that stops, faults or holds the stacks clears it,
// every state that runs them sets it from the configured stacks. The DC
// mode DcVolSpt_Mod, which picks the source of the DC-link voltage
// setpoint (1 the ramped chart setpoint, 2 the maximum-power-point
// tracker, 3 the setpoint with the current droop, 4 the setpoint itself,
// 5 and 6 the ramped setpoint of the battery and the limited feed), is the
// chart's power-control mode selection OpModSel, whose states set exactly
// these values (2 in the standard feed-in and the MPP run, 4 in the stack
// selection, 0 when stopped). The requested modes OpOut_PldMod and
// OpOut_HzDevCorMod of task 1's voltage-gated damping and frequency-deviation
// correction are the chart's Pld_ModAct and Aid_ModAct (the configured
// Pld_Mod and Aid_Mod while feeding, 2 = off elsewhere): the anti-islanding
// detection works on the correction's output. The phase-sequence sign GriForm_PhsSeq,
// which no state of the chart changes, is 1: the voltage the inverter
// forms (the integrated grid-forming angle) rotates forwards, as the
// measured grid's positive sequence does.
// Called by task 1 after the charts, before the record is copied for its
// readers.
void QTX_OpOutSrcModes(QtxOpOut& o);

// Signal mapping (wrapper steps 12, 13, 16).
void QTX_CommandMapping(const QtxWrapIn* in, QtxInstanceBlock* b);
void QTX_InputMapping(const QtxWrapIn* in, const QtxWrapPar* par, QtxInstanceBlock* b);
void QTX_OutputMapping(QtxInstanceBlock* b, QtxWrapOut* out);
// q(): truncation toward zero, limited to -32767..32767; NaN gives -32767.
int16_t QTX_Quant(double v);

}  // namespace korva
