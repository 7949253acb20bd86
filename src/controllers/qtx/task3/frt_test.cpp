// Task 3's settings of the fast task's ride-through test: durations in
// base-rate steps, the trigger angle, the voltage factors, the fault count
// and type, and the coefficient of the test's voltage-setpoint filter.
// Written only while the fast task's test function is active.
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

namespace {

constexpr float kTs0 = 0.00016666666f;

// A time in ms (an int32 read as unsigned) in base-rate steps at scale s,
// held to the unsigned range.
uint32_t steps_of(int32_t ms, float s) {
  const float t = static_cast<float>(static_cast<double>(static_cast<uint32_t>(ms)));
  return QTX_SatCast<uint32_t>(static_cast<double>((t / s) * 6.0f));
}

}  // namespace

void QTX_T3FrtTest(const QtxParameters& p, QtxFastHandOver& in, QtxTask3Work& t, QtxTask3Coef& c) {
  if (c.FrtTest_Active == 0) return;
  float s = c.FrtTest_TmScal;
  if (s > 10.0f)
    s = 10.0f;
  else if (0.1f > s)
    s = 0.1f;
  else if (!(s == s))
    s = 0.1f;
  const uint32_t flt = steps_of(p.FrtTest_FltTm, s);
  const uint32_t wait = steps_of(p.FrtTest_FltCntWaitTm, s);
  const float ang = (p.FrtTest_TrgAng + 30.0f) * 0.017453292f;
  QTX_Pt1CoefPass(p.FrtTest_VolSptFilTm, kTs0, 0.0f, &t.FrtTest_VolSptCoef, &t.FrtTest_VolSptIni);
  qtx_pair_put(c.FrtTest_WaitStpPair, wait);
  qtx_pair_put(c.FrtTest_FltCntPair, p.FrtTest_FltCnt);
  t.FrtTest_FltTypA = p.FrtTest_FltTypA;
  qtx_pair_put(c.FrtTest_FltTypAPair, t.FrtTest_FltTypA);
  qtx_pair_put(c.FrtTest_FltStpPair, flt);
  t.FrtTest_VolPsDFacOut = p.FrtTest_VolPsDFac;
  t.FrtTest_VolPsQFacOut = p.FrtTest_VolPsQFac;
  t.FrtTest_VolNsDFacOut = p.FrtTest_VolNsDFac;
  t.FrtTest_VolNsQFacOut = p.FrtTest_VolNsQFac;
  in.FrtTest_TrgAngRad = ang;
}

}  // namespace korva
