// Control block InvStby: the standby condition needs operating mode 2, 3 or
// 4, a battery, plant state 1 or 3, the setpoint(s) of the standby mode at
// zero and Efr.Ena 0. The flag byte that no block reads is the standby flag
// together with the two controllers' ramps at zero of the previous step.
#include "controllers/mardo/blocks/inv_stby.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void InvStby_init(InvStbyState* st) { st->FirstStep = 1; }

void InvStby_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState, float batSpnt,
                  float rtSpnt, float /*batSpntPrev*/, std::uint8_t* out7, std::uint8_t* stbyActive,
                  InvStbyState* st) {
  const float Ts = MardoSampleTime;
  // 1, 2. Condition.
  const std::int32_t mode = P->i(kP_Dispatch_InvStbyMode);
  const bool zero = mode == 1 ? batSpnt == 0.0f : (mode == 2 ? (batSpnt == 0.0f && rtSpnt == 0.0f) : false);
  const std::int32_t op = S->PlantOpMode.i();
  const std::int32_t PS = plantState->i();
  const bool cond = (op == kOpNormal || op == kOpExternal || op == kOpSafe) && S->BatPwrAtNom.f() > 0.0f &&
                    (PS == kPlantGen || PS == kPlantGrid) && zero && P->i(kP_Efr_Ena) == 0;
  // 3. Time the condition has held.
  mrd_Timer(st->CondTm, st->CondDt, cond, Ts);
  const float tStby = P->f(kP_Dispatch_TmToStby);
  const bool reached = tStby == 0.0f ? cond : st->CondTm >= tStby;
  // 4. Release delay.
  const float r = reached ? 0.0f : (st->FirstStep ? 0.5f : st->ReleaseTm) + st->ReleaseDt;
  const bool active = r < 0.5f;
  *stbyActive = active ? 1 : 0;
  *out7 = (active && st->PwrRtZero && st->VtgZero) ? 1 : 0;
  st->FirstStep = 0;
  st->ReleaseTm = r;
  st->ReleaseDt = reached ? 0.0f : Ts;
}

void InvStby_update(std::uint8_t rtCtrlFlag, std::uint8_t vtgCtrlFlag, InvStbyState* st) {
  st->PwrRtZero = rtCtrlFlag;
  st->VtgZero = vtgCtrlFlag;
}

}  // namespace korva::mardo
