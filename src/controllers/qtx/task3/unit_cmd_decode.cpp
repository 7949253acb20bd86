// The decode of the DC/DC units' command words of the QTX task 3: the pulse
// code and the latched command code of each unit.
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {
// The latch's state word: bit 2 entered, bits 0-1 the state.
constexpr uint32_t kEntered = 4;
constexpr uint32_t kOff = 1;
constexpr uint32_t kHold3 = 2;
constexpr uint32_t kHold7 = 3;
}  // namespace

void QTX_StaDecodeCore(uint16_t word, uint32_t* out) {
  if ((word & 0x8000u) != 0)
    *out = 3;
  else if ((word & 2u) != 0)
    *out = 2;
  else if ((word & 1u) != 0)
    *out = 1;
  else
    *out = 0;
}

void QTX_StaDecode(uint16_t word, uint32_t* out, uint32_t* flags) {
  if ((*flags & 1u) == 0) *flags |= 1u;
  QTX_StaDecodeCore(word, out);
}

uint32_t QTX_UntCmdLatch(uint16_t word, uint32_t* state) {
  uint32_t s = *state & 3u;
  if ((*state & kEntered) == 0) {
    s = kOff;
  } else if ((word & 4u) != 0) {
    s = kOff;
  } else if ((word & 8u) != 0) {
    s = kHold3;
  } else if ((word & 16u) != 0) {
    s = kHold7;
  }
  *state = (*state & ~7u) | kEntered | s;
  return s == kHold3 ? 3u : s == kHold7 ? 7u : 0u;
}

}  // namespace korva
