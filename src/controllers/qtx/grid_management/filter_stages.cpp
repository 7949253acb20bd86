// The filter and gradient stages of the grid-management task's power
// functions: a first-order filter followed by a rate limiter (with uint8
// switches and with mode words), a ramp and filter pair that reports when
// it has reached its target, a crossing-following selector and a quantiser
// with a hysteresis band. Each instance keeps its state where the caller
// says; none allocates.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

void fil_gra_reset(QtxFilGraState* s) {
  s->FilFirst = 1;
  s->GraFirst = 1;
  s->FilY = 0.0f;
  s->GraY = 0.0f;
}

// The body of both stages; the filter output is the state before its
// update (one step delayed).
void fil_gra(bool enable, float k, float rise, float fall, float start, float x, float* out, QtxFilGraState* s,
             bool fil_on, bool gra_on) {
  if (!enable) {
    if (s->Active == 1) s->Active = 0;
    return;
  }
  if (s->Active == 0) {
    fil_gra_reset(s);
    s->Active = 1;
  }
  const float p = s->FilFirst != 0 ? start : s->FilY;
  s->FilY = (x - p) * k + p;
  const float v = fil_on ? p : x;
  const float q = s->GraFirst != 0 ? start : s->GraY;
  float d = v - q;
  if (d > rise) d = rise;
  if (d <= fall) d = fall;
  const float r = q + d;
  *out = gra_on ? r : v;
  s->FilFirst = 0;
  s->GraFirst = 0;
  s->GraY = r;
}

}  // namespace

void QTX_FilGraB_Reset(QtxFilGraState* s) { fil_gra_reset(s); }
void QTX_FilGra_Reset(QtxFilGraState* s) { fil_gra_reset(s); }
void QTX_FilGraB_Disable(QtxFilGraState* s) { s->Active = 0; }
void QTX_FilGra_Disable(QtxFilGraState* s) { s->Active = 0; }

void QTX_FilGraB(uint8_t enable, float k, float rise, float fall, float start, float x, float* out,
                 QtxFilGraState* s, uint8_t fil_on, uint8_t gra_on) {
  fil_gra(enable != 0, k, rise, fall, start, x, out, s, fil_on != 0, gra_on != 0);
}

void QTX_FilGra(uint8_t enable, float k, float rise, float fall, float start, float x, float* out, QtxFilGraState* s,
                int32_t fil_mod, int32_t gra_mod) {
  fil_gra(enable != 0, k, rise, fall, start, x, out, s, fil_mod == 1, gra_mod == 1);
}

void QTX_DualFilGra(float k, float rise, float fall, uint8_t enable, uint8_t rmp_on, float bypass, float* out,
                    uint8_t* reached, QtxDualFilGraState* s, float target) {
  QTX_FilGraB(enable != 0 && rmp_on != 0 ? 1 : 0, k, rise, fall, s->RmpStart, target, &s->RmpOut, &s->RmpStage, 0,
              1);
  *reached = target >= 0.0f ? (s->RmpOut >= target ? 1 : 0) : (s->RmpOut <= target ? 1 : 0);
  s->RmpStartNext = enable != 0 ? bypass : s->RmpOut;
  const float w = rmp_on != 0 ? s->RmpOut : bypass;
  QTX_FilGraB(enable, k, rise, fall, s->FilStart, w, out, &s->FilStage, 1, 0);
}

void QTX_DualFilGra_Reset(QtxDualFilGraState* s, float v) {
  s->RmpStart = 0.0f;
  s->FilStart = v;
}

void QTX_DualFilGra_Disable(QtxDualFilGraState* s) {
  if (s->RmpStage.Active != 0) QTX_FilGraB_Disable(&s->RmpStage);
  if (s->FilStage.Active != 0) QTX_FilGraB_Disable(&s->FilStage);
}

void QTX_DualFilGra_Update(const float* in, QtxDualFilGraState* s) {
  s->RmpStart = s->RmpStartNext;
  s->FilStart = *in;
}

void QTX_CrossSel(float x, float ref, uint8_t* flag, float* out, QtxCrossSelState* s) {
  const uint8_t above = x - ref > 0.0f ? 1 : 0;
  const bool unchanged = x == s->PrevX;
  const uint32_t phase = s->Flags & 3u;
  if ((s->Flags & 4u) == 0) {
    // The first call counts as a fall from above.
    s->Flags = 4u | 8u | 1u;
    *out = x;
    *flag = unchanged && *flag != 0 ? 1 : 0;
    QTX_CrossSel_Out(&above, x, ref, out, *s);
  } else if (phase == 1) {
    s->Flags = (s->Flags & ~(3u | 8u)) | 2u | (above != 0 ? 8u : 0u);
    *flag = 1;
  } else if (phase == 2 && (above != 0) != ((s->Flags & 8u) != 0)) {
    s->Flags = (s->Flags & ~3u) | 1u;
    *flag = unchanged && *flag != 0 ? 1 : 0;
    QTX_CrossSel_Out(&above, x, ref, out, *s);
  }
  s->PrevX = x;
}

void QTX_HzQtl(float interval, float x, float* out, QtxHzQtlBand* band) {
  if (x > band->Upper || x < band->Lower) {
    *out = x;
    band->Upper = x + interval;
    band->Lower = x - interval;
  }
}

}  // namespace korva
