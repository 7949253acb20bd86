// Blocks of the DC/DC unit power limits of the QTX task 3: the
// state-of-charge ratios and the battery-priority chart.
#include <cmath>

#include "controllers/qtx/task3/task3.hpp"

namespace korva {

float QTX_SocRatio(float x, uint16_t mode) {
  float r = x;
  if (r > 1.0f)
    r = 1.0f;
  else if (r < 0.0f)
    r = 0.0f;
  if (mode == 0) return 1.0f;
  if (mode == 2) return static_cast<float>(std::sqrt(static_cast<double>(r)));
  return r;
}

namespace {
// The chart byte: bit 2 entered, bits 0-1 the state.
constexpr uint8_t kEntered = 4;
constexpr uint8_t kNormal = 1;
constexpr uint8_t kWait = 2;
constexpr uint8_t kLimited = 3;
}  // namespace

void QTX_BatPriChart(bool over, uint8_t* chart, uint8_t* cnt, uint16_t* rdy) {
  if (*cnt < 31) ++*cnt;
  uint8_t s = *chart & 3u;
  if ((*chart & kEntered) == 0) {
    s = kNormal;
    *rdy = 1;
  } else if (s == kLimited) {
    *rdy = 0;
    if (!over) {
      s = kNormal;
      *rdy = 1;
    }
  } else if (s == kWait) {
    if (!over) {
      s = kNormal;
      *rdy = 1;
    } else if (*cnt >= 20) {
      s = kLimited;
      *rdy = 0;
    }
  } else {
    // Normal (also a state byte that names no state).
    s = kNormal;
    *rdy = 1;
    if (over) {
      s = kWait;
      *cnt = 0;
    }
  }
  *chart = static_cast<uint8_t>(kEntered | s);
}

}  // namespace korva
