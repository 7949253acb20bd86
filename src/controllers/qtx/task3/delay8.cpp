// The eight-channel edge detectors and turn-on / turn-off delays of the QTX
// task 3, with the delays' initialisers.
#include <cstddef>
#include <cstring>

#include "controllers/qtx/qtx_tasks.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

// Detects rising and falling edges on eight channels and builds a turn-on and a turn-off delay on
// them through one shared timer routine. An enabled edge loads the channel's timer, each enabled
// call takes one step off it, and the output follows from input and timer.
void QTX_RiseEdge8(double enable, const uint8_t* now, const uint8_t* prev, uint8_t* out) {
  if (!(enable > 0.0)) return;
  for (int i = 0; i < 8; ++i) out[i] = now[i] > prev[i] ? 1 : 0;
}

void QTX_FallEdge8(double enable, const uint8_t* now, const uint8_t* prev, uint8_t* out) {
  if (!(enable > 0.0)) return;
  for (int i = 0; i < 8; ++i) out[i] = prev[i] > now[i] ? 1 : 0;
}

namespace {

// One enabled call of either delay; on selects the turn-on rule.
inline void delay8(bool on, const uint8_t* in, double time, uint8_t* out, const double* edge, QtxDelay8State* st,
                   double step) {
  uint8_t prev[8];
  std::memcpy(prev, st->PrevIn, 8);
  QTX_RiseEdge8(edge[0], in, prev, st->RiseFlg);
  QTX_FallEdge8(edge[1], in, prev, st->FallFlg);
  for (int i = 0; i < 8; ++i) {
    double t = (st->RiseFlg[i] != 0 || st->FallFlg[i] != 0) ? time : st->Tmr[i];
    t = t - step;
    // With step 0.1, a delay of 0.45 turns on in the sixth high call, at -0.15; a hold of 0.25
    // loaded by the fall lasts three low calls.
    if (on)
      out[i] = (in[i] != 0 && t <= -step) ? 1 : 0;
    else
      out[i] = (in[i] != 0 || t > -step) ? 1 : 0;
    st->PrevIn[i] = in[i];
    st->Tmr[i] = t;
  }
}

}  // namespace

void QTX_OnDelay8(uint8_t enable, const uint8_t* in, double delay, uint8_t* out, const double* edge,
                  QtxDelay8State* state, double step) {
  // While disabled, outputs, timers and PrevIn freeze, so a change that persists counts as an edge
  // on the next enabled call.
  if (enable == 0) return;
  delay8(true, in, delay, out, edge, state, step);
}

void QTX_OffDelay8(uint8_t enable, const uint8_t* in, double hold, uint8_t* out, const double* edge,
                   QtxDelay8State* state, double step) {
  if (enable == 0) return;
  delay8(false, in, hold, out, edge, state, step);
}

// Sets PrevIn alone: with value 1, an input already high at the first call is no rise and meets
// the timer as it stands.
void QTX_OffDelay8_Init(unsigned char* state, uint8_t value) { std::memset(state + offsetof(QtxDelay8State, PrevIn), value, 8); }
void QTX_OnDelay8_Init(unsigned char* state, uint8_t value) { std::memset(state + offsetof(QtxDelay8State, PrevIn), value, 8); }

}  // namespace korva
