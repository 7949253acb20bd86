// The supervision monitors of the QTX task 2: the long-duration high
// vector, low and negative DC voltage, the two integrating debouncers, the
// double-toggle counter, the bridge gate and the setpoint alternation with
// the handshake setpoints.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "controllers/qtx/qtx_numeric.hpp"
#include "controllers/qtx/task2/task2.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"

namespace korva {

namespace {

constexpr float kDcVolNegLim = -50.0f;
constexpr int32_t kDebounceLvl = 7500;
constexpr uint32_t kSptAltSteps = 11999;

// A chart whose active bit is clear takes its first state and sets the bit.
bool first_activation(uint32_t* chart, uint32_t bit) {
  // The charts share one word of active bits, so each caller needs a bit of its own. On the call
  // that returns true, the caller sets its start state and returns without judging the input.
  if ((*chart & bit) != 0) return false;
  *chart |= bit;
  return true;
}

// The doubles are kept in byte arrays; memcpy reads and writes them without alignment or aliasing
// trouble.
void put_d(uint8_t* dst, double v) { std::memcpy(dst, &v, sizeof v); }
double get_d(const uint8_t* src) {
  double v;
  std::memcpy(&v, src, sizeof v);
  return v;
}

// Both setpoints are stored together with the timer reset, so a change of the inputs takes effect
// at the next alternation, not in between.
void spt_alt_set(QtxT2Mon* m, float a, float b) {
  m->SptAltTmr = 0;
  put_d(m->SptAltA, static_cast<double>(a));
  put_d(m->SptAltB, static_cast<double>(b));
}

}  // namespace

// Counts up by 10 per call above the limit and flags once the count has reached ten times dly.
// With dly 3 the fourth such call sets VecHi; with dly 0 or less the first one does.
void QTX_T2VecHiMon(QtxT2Mon* m, float lim, int32_t dly) {
  m->VecT1_Busy = 1;
  const float x = m->VecT1[0];
  const float y = m->VecT1[1];
  m->VecT1_Busy = 0;
  const float mag = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
  // Widened to 64 bits before the multiplication, so a large dly cannot overflow.
  const int64_t n10 = static_cast<int64_t>(dly > 0 ? dly : 0) * 10;
  if (mag > lim) {
    if (static_cast<int64_t>(m->VecHiCnt) >= n10)
      m->VecHi = 1;
    else
      m->VecHiCnt += 10;
  } else {
    // The count falls ten times as fast as it rises, and stops at 0: 250, 150, 50, 0. Within 1.0
    // below the limit it is kept, though the flag clears at once.
    if (mag <= lim - 1.0f) m->VecHiCnt = m->VecHiCnt <= 100 ? 0 : m->VecHiCnt - 100;
    m->VecHi = 0;
  }
}

void QTX_T2DcVolLoMon(QtxT2Mon* m, uint32_t* chart, float dcvol, float u) {
  // The cap lies above the 500 tested below, so a long stay cannot wrap the counter and restart
  // the delay.
  if (m->DcVolLoCnt < 511) ++m->DcVolLoCnt;
  if (first_activation(chart, kT2ActDcVolLo)) {
    m->DcVolLoSt = 1;
    m->DcVolLo = 0;
    return;
  }
  switch (m->DcVolLoSt) {
    case 2:
      if (m->DcVolLoCnt < 500) {
        if (dcvol > u) {
          m->DcVolLoSt = 1;
          m->DcVolLo = 0;
        }
      } else {
        // From count 500 on the flag is raised without looking at dcvol again. The counter
        // restarts because state 3 uses it for the release.
        m->DcVolLoSt = 3;
        m->DcVolLoCnt = 0;
        m->DcVolLo = 1;
      }
      break;
    case 3:
      m->DcVolLo = 1;
      if (dcvol < u) {
        // Each low sample restarts the release delay, so dcvol must stay at or above u for five
        // calls and be above it on the last.
        m->DcVolLoCnt = 0;
      } else if (m->DcVolLoCnt > 4 && dcvol > u) {
        m->DcVolLoSt = 1;
        m->DcVolLo = 0;
      }
      break;
    default:
      m->DcVolLo = 0;
      if (dcvol < u) {
        m->DcVolLoSt = 2;
        m->DcVolLoCnt = 0;
      }
      break;
  }
}

void QTX_T2DcVolNegMon(QtxT2Mon* m, uint32_t* chart, float dcvol) {
  if (m->DcVolNegCnt != 255) ++m->DcVolNegCnt;
  if (first_activation(chart, kT2ActDcVolNeg)) {
    m->DcVolNegSt = 1;
    m->DcVolNeg = 0;
    return;
  }
  switch (m->DcVolNegSt) {
    case 2:
      if (m->DcVolNegCnt < 200) {
        // Any sample above the limit cancels the pending alarm. Once raised, the alarm has no
        // release delay: the first sample above the limit clears it.
        if (dcvol > kDcVolNegLim) {
          m->DcVolNegSt = 1;
          m->DcVolNeg = 0;
        }
      } else {
        m->DcVolNegSt = 3;
        m->DcVolNeg = 1;
      }
      break;
    case 3:
      m->DcVolNeg = 1;
      if (dcvol > kDcVolNegLim) {
        m->DcVolNegSt = 1;
        m->DcVolNeg = 0;
      }
      break;
    default:
      m->DcVolNeg = 0;
      if (dcvol < kDcVolNegLim) {
        m->DcVolNegSt = 2;
        m->DcVolNegCnt = 0;
      }
      break;
  }
}

void QTX_T2Debounce(uint32_t* cnt, uint16_t* flag, int32_t in) {
  // From 0, 101 calls at or above the level fill the counter and the 102nd sets the flag; clearing
  // takes just as long. In between the flag keeps its value.
  if (in >= kDebounceLvl) {
    if (*cnt <= 100)
      ++*cnt;
    else
      *flag = 1;
  } else {
    if (*cnt == 0)
      *flag = 0;
    else
      --*cnt;
  }
}

void QTX_T2TglCnt(QtxT2Mon* m, uint32_t* chart, int32_t tgl) {
  if (m->TglCnt < 1023) ++m->TglCnt;
  if (first_activation(chart, kT2ActTgl)) {
    m->TglSt = 1;
    m->TglEvt = 0;
    return;
  }
  switch (m->TglSt) {
    case 2:  // Armed
      // The sequence 2, 1, 2, 1 makes one event, and each of the last two changes must come within
      // 1000 calls of the one before. A time-out returns to Armed, so a tgl of 1 can start a new
      // attempt on the next call.
      if (tgl == 1) {
        m->TglSt = 4;
        m->TglCnt = 0;
      }
      break;
    case 4:  // FirstLow
      if (tgl == 2) {
        m->TglSt = 3;
        m->TglCnt = 0;
      } else if (m->TglCnt > 999) {
        m->TglSt = 2;
      }
      break;
    case 3:  // SecondHigh
      if (tgl == 1) {
        m->TglSt = 5;
        // The event number wraps from 255 to 0, so a reader should look for a change, not for a
        // larger value.
        m->TglEvt = m->TglEvt >= 255 ? 0 : static_cast<uint16_t>(m->TglEvt + 1);
      } else if (m->TglCnt > 999) {
        m->TglSt = 2;
      }
      break;
    case 5:  // Counted
    default:  // Start
      if (tgl == 2) m->TglSt = 2;
      break;
  }
}

// A bridge outside the mask is ignored: mask 5 checks fb1 and fb3, and mask 0 gives 1.0.
double QTX_T2BrGate(uint8_t fb1, uint8_t fb2, uint8_t fb3, uint8_t mask) {
  if (fb1 == 0 && (mask & 1u) != 0) return 0.0;
  if (fb2 == 0 && (mask & 2u) != 0) return 0.0;
  if (fb3 == 0 && (mask & 4u) != 0) return 0.0;
  return 1.0;
}

void QTX_T2SptAlt(QtxT2Mon* m, uint32_t* chart, float spt1, float spt2) {
  if (m->SptAltTmr != std::numeric_limits<uint32_t>::max()) ++m->SptAltTmr;
  if (first_activation(chart, kT2ActSptAlt)) {
    m->SptAltSt = 1;
    spt_alt_set(m, spt1, spt2);
    return;
  }
  // The timer is incremented first, so the pair changes on the 12000th call after the last change.
  if (m->SptAltTmr <= kSptAltSteps) return;
  if (m->SptAltSt == 2) {
    m->SptAltSt = 1;
    spt_alt_set(m, spt1, spt2);
  } else {
    m->SptAltSt = 2;
    // The lowered phase shows up as two counts in the handshake: 400 becomes 399.8, sent as 3998
    // instead of 4000.
    spt_alt_set(m, spt1 - 0.2f, spt2);
  }
}

void QTX_T2HandshakeSpt(const QtxT2Mon* m, uint32_t run_dly_t1, uint16_t* spt1, uint16_t* spt2, uint32_t* run_dly) {
  *spt1 = QTX_SatCast<uint16_t>(QTX_RoundD(get_d(m->SptAltA) * 10.0));
  *spt2 = QTX_SatCast<uint16_t>(QTX_RoundD(get_d(m->SptAltB) * 10.0));
  // Task 1 runs ten times as often as task 2, so a delay of 30 task-1 steps becomes 3.
  const float d = static_cast<float>(static_cast<double>(run_dly_t1) / 10.0);
  *run_dly = QTX_SatCast<uint32_t>(static_cast<double>(QTX_RoundF(d)));
}

}  // namespace korva
