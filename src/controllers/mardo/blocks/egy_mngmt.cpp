// Control block EgyMngmt: the autonomy is the battery energy still available
// over the load, in seconds; inverter-led operation is wanted in operating
// modes 3 and 4 while the autonomy reaches EgyMngmt.MinDomTm and the SOC
// stands clear of its lower limit, and refused below
// IslandManager.MinTransTmDom. The external command IslStateC may set or
// clear the wish. Argument 4 is written from the block's own state.
#include "controllers/mardo/blocks/egy_mngmt.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void EgyMngmt_init(EgyMngmtState* st) {
  st->PrevDom = 0;
  st->Started = 0;
}

float EgyMngmt_autonomy(float E, float lo, float load) {
  float p = (lo > load || load != load) ? lo : load;
  if (!(p > 1.0f)) p = 1.0f;
  const float A = E / p;
  return (A < 0.0f || A != A) ? 0.0f : A;
}

std::uint32_t EgyMngmt_capSeconds(float A, std::uint32_t cap) {
  const float C = static_cast<float>(cap);
  if (!(A < C)) A = C;
  // A lies in 0 .. 2^32 here; the 64-bit step keeps 2^32 itself defined.
  const auto n = static_cast<std::int64_t>(std::floor(A));
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) & 0xFFFFFFFFull);
}

void EgyMngmt_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, std::int32_t* modeInOut,
                   MardoSignalRecord* out5, MardoSignalRecord* out6, EgyMngmtState* st) {
  const std::int32_t islA = S->IslStateA.i();
  // 1. The previous IslStateA starts at the current one.
  if (!st->Started) {
    st->Started = 1;
    st->PrevIslStateA = islA;
  }
  // 2, 3. Energy and autonomy.
  const float E = S->BatEgyDisAvail.f() * 1000.0f * 3600.0f;
  const float A = EgyMngmt_autonomy(E, P->f(kP_EgyMngmt_AvgLoad), S->LoadPwrAt.f());
  // 4. Dominance.
  std::int32_t D = st->PrevDom;
  const std::int32_t op = S->PlantOpMode.i();
  if ((op == kOpNormal || op == kOpExternal) && ena != 0) {
    const float soc = S->BatSocPc.f();
    const float socLo = P->f(kP_SocCtrl_SocLimLoPc);
    const float hys = P->f(kP_SocCtrl_HysPc);
    const bool socCtrl = P->i(kP_SocCtrl_Ena) != 0;
    const float minDom = static_cast<float>(P->rec[kP_EgyMngmt_MinDomTm].u());
    if (A >= minDom && (soc > socLo + 2.0f * hys || !socCtrl) &&
        (S->PvPwrAtMeas.f() > 0.01f * S->PvPwrAtNom.f() || P->Fixed1923.i() == 0 ||
         P->i(kP_EgyMngmt_EnaDomAtNight) != 0))
      D = 1;
    if (S->IslStateC.valid()) {
      const std::int32_t c = S->IslStateC.i();
      const std::int32_t islB = S->IslStateB.i();
      if (c == 1 && islA == 2 && islB == 0)
        D = 1;
      else if (c == 0 && islA == 1 && islB == 0)
        D = 0;
    }
    if (static_cast<float>(P->i(kP_IslandManager_MinTransTmDom)) > A || (socLo + hys > soc && socCtrl) ||
        (st->PrevIslStateA == 2 && islA != 2))
      D = 0;
    st->PrevDom = D;
  } else {
    st->PrevDom = 0;
  }
  // 5. Outputs.
  st->PrevIslStateA = islA;
  *modeInOut = D;
  // 6, 7. The autonomy records, capped by EgyMngmtIn.
  const std::uint32_t cap = S->EgyMngmtIn.u();
  *out5 = mrd_RecordI(kStatusValid, kKindInt, static_cast<std::int32_t>(EgyMngmt_capSeconds(A, cap)));
  const float Aavg = EgyMngmt_autonomy(E, P->f(kP_EgyMngmt_AvgLoadDefSect), S->LoadPwrAtAvg.f());
  *out6 = mrd_RecordI(kStatusValid, kKindInt, static_cast<std::int32_t>(EgyMngmt_capSeconds(Aavg, cap)));
}

}  // namespace korva::mardo
