// Running counters of the line and cable data reader: lines read and pooled
// slots taken so far. RESET_RUN zeroes them (all but the XPL end counts and
// the short-line values) before the line data are read.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

struct LineCableCounters {
  // Travelling-wave (modal) lines and cables.
  int32 ModalLineCount = 0;  // Bergeron and frequency-dependent lines read
  int32 TotalLineCount = 0;  // lines and cables read, all kinds and XPL client ends
  int32 TravWaveFill = 0;    // travelling-wave buffer slots taken
  int32 TiFill = 0;          // transformation terms taken
  int32 TiPoleFill = 0;      // transformation-term convolution entries taken
  int32 SurgePoleFill = 0;   // surge-impedance poles taken
  int32 PropPoleFill = 0;    // propagation poles taken
  int32 ModeFill = 0;        // mode slots taken
  // Phase-domain lines.
  int32 PhLineCount = 0;       // phase-domain lines read
  int32 PhCondFill = 0;        // conductor slots taken
  int32 PhPropResCount = 0;    // PhPropResidue entries taken
  int32 PhPropResCursor = 0;   // PhPropResidue entry where the current line's pass starts
  int32 PhYcHistCount = 0;     // PhYcHistCoef entries taken
  int32 PhPropConstCount = 0;  // PhPropConst entries taken
  // MFDTD lines.
  int32 MfdtdLineCount = 0;  // MFDTD lines read
  int32 MfdtdCondFill = 0;   // conductor slots taken
  // Not zeroed by the reset.
  int32 XplServerCount = 0;  // XPL server ends of the case
  int32 XplClientCount = 0;  // XPL client ends of the case
  f64 ShortestTravelUs = 1e99;  // smallest travel time below one step met so far (us)
  int32 ShortLineCount = 0;     // travel times below one step still to be met
  bool TimeStepAbort = false;   // a travel time is below 0.8 step
};
inline LineCableCounters g_linecount;

}  // namespace korva
