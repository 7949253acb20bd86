// The blocks of the QTX task 3 that its sections share: the eight-channel
// edge detectors and delays, the pulse chart, the DC/DC system chart and
// the sections of the step.
#pragma once

#include <cstdint>

#include "controllers/qtx/task3/task3_state.hpp"

namespace korva {

struct QtxInstanceBlock;

// --------------------------------------------- eight-channel blocks ---
// Edge detectors: with enable > 0 each out[i] is set to the edge seen on
// channel i; otherwise out is left as it is.
void QTX_RiseEdge8(double enable, const uint8_t* now, const uint8_t* prev, uint8_t* out);
void QTX_FallEdge8(double enable, const uint8_t* now, const uint8_t* prev, uint8_t* out);
// Delays: the enabled edges (edge[0] rising, edge[1] falling) reload the
// timer with the delay time; the timer falls by step every call. A disabled
// call (enable 0) leaves outputs and state as they are.
void QTX_OnDelay8(uint8_t enable, const uint8_t* in, double delay, uint8_t* out, const double* edge,
                  QtxDelay8State* state, double step);
void QTX_OffDelay8(uint8_t enable, const uint8_t* in, double hold, uint8_t* out, const double* edge,
                   QtxDelay8State* state, double step);

// ------------------------------------------------------- pulse chart ---
// A true input becomes 10 steps on, 51 steps off, repeated.
void QTX_PulseChart(uint8_t input, uint8_t* out, QtxPulseChartState* state);
QtxPulseChartState* QTX_PulseChart_Init(QtxPulseChartState* state);

// ------------------------------------------------ DC/DC system chart ---
// The chart's inputs, built by the step before each chart step.
struct QtxDcDcSysIn {
  int32_t DcDc_SysOpCode;
  int32_t DcDc_SysFlt;
  int32_t DcDc_SysDcOk;
};
// The chart's codes: C names its step, S is the DC/DC system state.
struct QtxDcDcSysCodes {
  int32_t C;
  int32_t S;
};
void QTX_DcDcSysChart(const QtxDcDcSysIn* in, QtxDcDcSysChartState* chart, QtxDcDcSysCodes* codes);
// The stop flag of this step (the start permission stays false here).
bool QTX_DcDcSysChartCond(const QtxDcDcSysIn* in, int32_t c, bool* start);
void QTX_DcDcSysChartSeq(QtxDcDcSysChartState* chart, QtxDcDcSysCodes* codes, bool stop);
void QTX_DcDcSysChartSeqExit(QtxDcDcSysChartState* chart);
void QTX_DcDcSysChartRun(const QtxDcDcSysIn* in, QtxDcDcSysChartState* chart, QtxDcDcSysCodes* codes, bool stop);
// The system state S from the operating code and the previous step's C.
int32_t QTX_DcDcSysState(int32_t op, int32_t c);

// ------------------------------------------------ unit command decode ---
// The pulse code of a command word: 3 for bit 15, else 2 for bit 1, else 1
// for bit 0, else 0; QTX_StaDecode also records its first run in flags.
void QTX_StaDecode(uint16_t word, uint32_t* out, uint32_t* flags);
void QTX_StaDecodeCore(uint16_t word, uint32_t* out);
// The command latch of one unit: Off (0), Hold3 (3), Hold7 (7).
uint32_t QTX_UntCmdLatch(uint16_t word, uint32_t* state);

}  // namespace korva
