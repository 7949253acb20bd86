// The eight-channel helpers of the QTX task 3: the sum, the weighted
// allocation with limits and the by-value edge detectors.
#include <cstring>

#include "controllers/qtx/task3/task3.hpp"

namespace korva {

float QTX_Sum8(const float* v) {
  float s = v[0];
  for (int i = 1; i < 8; ++i) s = s + v[i];
  return s;
}

void QTX_WgtAlloc8(const float* req, const float* weight, const float* limit, float* out) {
  float o[8];
  std::memcpy(o, req, sizeof o);
  // Each pass that goes on takes at least one channel out of the set with
  // headroom, so nine passes end it; the bound holds also for values that
  // are not finite.
  for (int pass = 0; pass < 9; ++pass) {
    float m[8], e[8];
    uint8_t f[8];
    bool any = false;
    for (int i = 0; i < 8; ++i) {
      m[i] = limit[i] > o[i] ? o[i] : limit[i];
      e[i] = o[i] - m[i];
      f[i] = limit[i] > o[i] ? 1 : 0;
      any = any || f[i] != 0;
    }
    const float s = QTX_Sum8(e);
    if (!(static_cast<double>(s) > 0.01)) break;
    if (!any) {
      std::memcpy(o, m, sizeof o);
      break;
    }
    for (int i = 0; i < 8; ++i) o[i] = static_cast<float>(f[i]) * weight[i];
    float t = QTX_Sum8(o);
    if (!(t > 0.001f)) t = 0.001f;
    for (int i = 0; i < 8; ++i) o[i] = (o[i] / t) * s + m[i];
  }
  std::memcpy(out, o, sizeof o);
}

void QTX_RiseEdge8Val(double enable, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                      uint8_t c6, uint8_t c7, const uint8_t* prev, uint8_t* out) {
  const uint8_t now[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
  QTX_RiseEdge8(enable, now, prev, out);
}

void QTX_FallEdge8Val(double enable, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                      uint8_t c6, uint8_t c7, const uint8_t* prev, uint8_t* out) {
  const uint8_t now[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
  QTX_FallEdge8(enable, now, prev, out);
}

}  // namespace korva
