// The pulse chart of the QTX task 3: a steady request as a train of pulses,
// 10 steps on and 51 steps off.
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {
constexpr uint32_t kIdle = 1;
constexpr uint32_t kPause = 2;
constexpr uint32_t kPulse = 3;
constexpr uint32_t kEntered = 4;
constexpr uint32_t kStateBits = 3;
}  // namespace

void QTX_PulseChart(uint8_t input, uint8_t* out, QtxPulseChartState* st) {
  if (st->Cnt < 63) ++st->Cnt;
  const auto set_state = [st](uint32_t s) { st->StateWord = (st->StateWord & ~kStateBits) | s; };
  if ((st->StateWord & kEntered) == 0) {
    st->StateWord |= kEntered;
    set_state(kIdle);
    *out = 0;
    return;
  }
  switch (st->StateWord & kStateBits) {
    case kIdle:
      *out = 0;
      if (input != 0) {
        set_state(kPulse);
        st->Cnt = 0;
        *out = 1;
      }
      break;
    case kPause:
      *out = 0;
      if (!(input != 0 && st->Cnt < 50)) set_state(kIdle);
      break;
    case kPulse:
      *out = 1;
      if (input == 0) {
        set_state(kIdle);
        *out = 0;
      } else if (st->Cnt >= 10) {
        set_state(kPause);
        st->Cnt = 0;
        *out = 0;
      }
      break;
    default:
      // An entered chart always holds one of the three states; the restore
      // check clears the entered bit of any other.
      break;
  }
}

QtxPulseChartState* QTX_PulseChart_Init(QtxPulseChartState* st) {
  st->Cnt = 0;
  st->StateWord &= ~7u;
  return st;
}

}  // namespace korva
