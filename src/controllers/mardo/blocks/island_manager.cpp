// Control block IslandManager: selects the plant state from the grid state,
// the generators and the grid-forming inverters, and runs the sequence chart
// of the plant state (separation, hand-over, black start, synchronisation).
#include "controllers/mardo/blocks/island_manager.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// Top states of the chart.
constexpr std::uint8_t kTopInv = 1, kTopGen = 2, kTopGrid = 3, kTopNoFormer = 4;

bool reached(std::uint32_t timer, float seconds) { return mrd_CountReached(timer, seconds); }

}  // namespace

// Clears just the chart: start flag, top state, sub-states and state timer. The confirmation
// timers, the debounced auto mode, GfPwrOk and the last output codes stay, and the next step
// enters the chart through its first-step branch.
void IslandManager_init(IslandManagerState* st) {
  st->ChartStarted = 0;
  st->TopState = 0;
  st->GenSubState = st->InvSubState = st->NoFormerSubState = st->GridSubState = 0;
  st->StateTimer = 0;
}

// A chart that has not started is accepted as it is, since its zero TopState would otherwise count
// as out of range. Of the sub-states, the one belonging to the active top state is tested;
// TopState 3 with GridSubState 5, for example, resets the chart and returns true.
bool IslandManager_check(IslandManagerState* st) {
  if (!st->ChartStarted) return false;
  bool bad = st->TopState < kTopInv || st->TopState > kTopNoFormer;
  switch (st->TopState) {
    case kTopGrid: bad = bad || st->GridSubState < 1 || st->GridSubState > 4; break;
    case kTopGen: bad = bad || st->GenSubState < 1 || st->GenSubState > 6; break;
    case kTopInv: bad = bad || st->InvSubState < 1 || st->InvSubState > 8; break;
    case kTopNoFormer: bad = bad || st->NoFormerSubState < 1 || st->NoFormerSubState > 3; break;
    default: break;
  }
  if (bad) IslandManager_init(st);
  return bad;
}

// Each step first refreshes the confirmed conditions (dead bus, synchronisation, auto mode,
// island), then either switches the plant state or advances the sequence of the current one, never
// both. A newly entered plant state therefore runs its first sub-state in the following step.
void IslandManager_step(std::int32_t enaA, std::int32_t enaB, const MardoSignals* S, const MardoSignalRecord* resPwrPrev,
                        const std::int32_t* egyMode, const MardoSignalRecord* egy5, const MardoSignalRecord* egy6,
                        const MardoParameters* P, MardoSignalRecord* plantState, MardoSignalRecord* plantSubState,
                        MardoSignalRecord* out11, std::uint8_t* syncCondGood, const MardoConstData* cd,
                        IslandManagerState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  // 1. Voltages and dead bus (confirmed by time).
  const bool ownVtg = S->IslInB.valid();
  // The validity of IslInB decides the source of all three voltages, so the two sets are never
  // mixed; the frequency further down has its own validity test.
  const float V1 = ownVtg ? S->IslInC.f() : S->PoiVtgA.f();
  const float V2 = ownVtg ? S->IslInD.f() : S->PoiVtgB.f();
  const float V3 = ownVtg ? S->IslInE.f() : S->PoiVtgC.f();
  const float vMin = P->f(kP_Sync_VtgSyncMin), vMax = P->f(kP_Sync_VtgSyncMax);
  // The mean of the three voltages must lie below 5 % of the minimum synchronisation voltage: with
  // VtgSyncMin 200 the bus counts as dead below a mean of 10.
  const bool deadBus = 0.05f * vMin > (V1 + V2 + V3) * (1.0f / 3.0f);
  mrd_Timer(st->DeadBusTm, st->DeadBusDt, deadBus, Ts);
  const std::uint8_t deadBusOk = st->DeadBusTm >= 1.0f ? 1 : 0;
  // 2. Synchronisation check.
  const float fs = S->IslInA.valid() ? S->IslInA.f() : S->PoiFrq.f();
  const std::uint32_t grid = S->GridStateIn.u();
  // Outside the open-separation sub-state, a drop of the grid code or the end of a confirmed dead
  // bus fails the check for that step, so the good time has to build up again.
  const bool runs = st->SubStatePrev == kSubSepOpen || (grid >= st->GridStatePrev && deadBusOk >= st->DeadBusPrev);
  const float fMin = P->f(kP_Sync_FrqSyncMin), fMax = P->f(kP_Sync_FrqSyncMax);
  const bool check = runs && V1 > vMin && V1 < vMax && V2 > vMin && V2 < vMax && V3 > vMin && V3 < vMax && fs > fMin &&
                     fs < fMax;
  mrd_Timer(st->SyncGoodTm, st->SyncGoodDt, check, Ts);
  const float condTm = P->f(kP_Sync_CondGoodTm);
  // Without the special case, a CondGoodTm of 0 would make the timer comparison true even while
  // the check fails.
  const bool syncGood = condTm == 0.0f ? check : st->SyncGoodTm >= condTm;
  // 3. Debounced auto mode.
  const bool autoCmd = S->IslStateC.valid() ? S->IslStateC.i() != 0
                                            : (*egyMode != 0 && P->i(kP_IslandManager_AutoMode) != 0);
  const bool changed = autoCmd != (st->AutoRaw != 0);
  mrd_Timer(st->AutoStableTm, st->AutoStableDt, !changed, Ts);
  // AutoRaw still holds the old value here because it is written after this line. A command that
  // flips for 1 s and returns never reaches AutoDeb, as the raw value has to stay unchanged for 2
  // s.
  const std::uint8_t deb = st->AutoStableTm >= 2.0f ? st->AutoRaw : st->AutoDeb;
  if (changed) st->AutoRaw = autoCmd ? 1 : 0;
  st->AutoDeb = deb;
  const bool autoDeb = deb != 0;
  // 4. Timer.
  st->MinTransTm = P->i(kP_IslandManager_MinTransTmDom);
  // The timer advances before the chart runs, and the transitions below set it back to 0, so the
  // limits on T count from the entry into a sub-state.
  mrd_CountUp(st->StateTimer);
  // Island conditions.
  const auto islandCond = [&](const MardoSignalRecord* autonomy) {
    const float socMax = S->BatGfSocMaxPc.f(), socMin = S->BatGfSocMinPc.f();
    // Both charge limits must be non-zero as well as close together: 80 and 72 pass with a
    // permitted difference of 10, while 0 and 0 fail although their difference is 0. MinTransTm
    // has to be loaded before this runs.
    return S->InvAvailA.i() != 0 && resPwrPrev->u() == 0 &&
           S->ShrtCirCurCapTot.f() >= P->f(kP_IslandManager_ShrtCirCurCapTotMin) &&
           autonomy->u() >= static_cast<std::uint32_t>(st->MinTransTm) &&
           socMax - socMin <= P->f(kP_IslandManager_SocConBatGfDiffMax) && socMax != 0.0f && socMin != 0.0f;
  };
  const bool islandOk = islandCond(egy5);
  const bool islandOkAvg = islandCond(egy6);
  const bool flagC = S->IslFlagC.i() != 0, flagD = S->IslFlagD.i() != 0, flagE = S->IslFlagE.i() != 0;
  const float abortTm = P->f(kP_Sync_AbortTm);
  // The comparison is strict and uses magnitudes, so a PwrApMinDesync of 0 can never be met and
  // the reduce sub-states would then end only by abort or a change of plant state.
  const bool pwrApLow = std::fabs(S->SyncPwrAp.f()) < std::fabs(P->f(kP_Sync_PwrApMinDesync));
  const float avgLoad = P->f(kP_EgyMngmt_AvgLoad);
  const float avgLoadPc = P->f(kP_BlackStr_AvgLoadPc);
  const float vtgNom = P->f(kP_VtgCtrl_VtgNom);
  const std::uint32_t blackStrSteps = static_cast<std::uint32_t>(P->i(kP_BlackStr_BlackStrTimeout)) * 25u;
  std::uint32_t& T = st->StateTimer;
  // Changes sub-state, output code and timer together. Transitions that assign the sub-state
  // directly do so to keep the running timer or the last code.
  auto go = [&](std::uint8_t& sub, std::uint8_t to, std::int32_t code) {
    sub = to;
    st->SubStateVal = code;
    T = 0;
  };
  if (!st->ChartStarted) {
    // 5. First step: island without grid former, voltage present.
    st->ChartStarted = 1;
    // The start does not look at the inputs; the real plant state is selected from the second step
    // on.
    st->TopState = kTopNoFormer;
    st->PlantStateVal = kPlantNoFormer;
    st->NoFormerSubState = 3;
    T = 0;
    st->SubStateVal = kSubVtgPresent;
  } else {
    // 6. Plant-state selection.
    const std::int32_t gen = S->GenPresent.i(), inv = S->InvAvailA.i();
    const std::int32_t gridIn = S->GridStateIn.i();
    auto leave = [&]() {
      st->GenSubState = st->InvSubState = st->NoFormerSubState = st->GridSubState = 0;
    };
    // The order gives the grid priority over generators, and generators over inverters. A grid
    // code other than 0 or 1 selects nothing, so the current sequence simply continues.
    if (gridIn == 1 && st->PlantStateVal != kPlantGrid) {
      leave();
      st->TopState = kTopGrid;
      st->PlantStateVal = kPlantGrid;
      st->GridSubState = 4;
      T = 0;
      st->SubStateVal = kSubNone;
    } else if (gridIn == 0 && gen != 0 && st->PlantStateVal != kPlantGen) {
      leave();
      st->TopState = kTopGen;
      st->PlantStateVal = kPlantGen;
      st->GenSubState = 4;
      T = 0;
      st->SubStateVal = kSubNone;
    } else if (gridIn == 0 && gen == 0 && inv != 0 && st->PlantStateVal != kPlantInv) {
      leave();
      st->TopState = kTopInv;
      st->PlantStateVal = kPlantInv;
      // Timer and code are left alone because sub-state 4 lasts one step and leaves through go,
      // which sets both. Until then the output shows the code of the previous plant state.
      st->InvSubState = 4;
    } else if (gridIn == 0 && gen == 0 && inv == 0 && st->PlantStateVal != kPlantNoFormer) {
      leave();
      st->TopState = kTopNoFormer;
      st->PlantStateVal = kPlantNoFormer;
      st->NoFormerSubState = 3;
      T = 0;
      st->SubStateVal = kSubVtgPresent;
    } else if (st->TopState == kTopGrid) {
      // 7. Grid-connected: the separation sequence.
      std::uint8_t& g = st->GridSubState;
      // Set when this step must skip the common abort test below: in idle, where the test would
      // otherwise restart the timer at every step without flagD, and after an advance, which thus
      // wins over an abort in the same step.
      bool moved = false;
      switch (g) {
        case 4:
          st->SubStateVal = kSubNone;
          if (flagD && T >= 50) go(g, 2, kSubSepPrepare);
          moved = true;
          break;
        case 2:
          st->SubStateVal = kSubSepPrepare;
          if (T >= 125 && islandOk) {
            go(g, 3, kSubSepReduce);
            moved = true;
          }
          break;
        case 3:
          st->SubStateVal = kSubSepReduce;
          if (T >= 50 && pwrApLow) {
            go(g, 1, kSubSepOpen);
            moved = true;
          }
          break;
        default:
          st->SubStateVal = kSubSepOpen;
          break;
      }
      // Since each advance clears T, AbortTm limits every sub-state separately, not the whole
      // separation. A successful separation leaves by the plant-state selection once the grid code
      // changes.
      if (!moved && (reached(T, abortTm) || !flagD)) go(g, 4, kSubNone);
    } else if (st->TopState == kTopGen) {
      // Island with generators: hand-over to the inverters, separation.
      std::uint8_t& g = st->GenSubState;
      // A separation request cancels the inverter lead, so the hand-over falls back to idle before
      // a separation can start.
      const bool lead = islandOk && autoDeb && !flagD;
      const bool abort = reached(T, abortTm) || !flagD;
      switch (g) {
        case 4:
          st->SubStateVal = kSubNone;
          if (lead && T >= 50) {
            go(g, 6, kSubHandOver);
          } else if (flagD && P->i(kP_Sync_SyncHybSysSect) == 1 && islandOkAvg && T >= 50) {
            // The separation starts on the condition built from egy6, but moving on to the reduce
            // sub-state needs the one built from egy5.
            go(g, 2, kSubSepPrepare);
          }
          break;
        case 6: {
          st->SubStateVal = kSubHandOver;
          const float tt = P->f(kP_IslandManager_TransTm);
          float q = 0.25f * tt;
          // The margin is a quarter of the transition time, at least 10 s: TransTm 20 gives 20 +
          // 10 = 30 s, TransTm 60 gives 60 + 15 = 75 s.
          if (!(q >= 10.0f)) q = 10.0f;
          if (reached(T, tt + q)) {
            g = 5;
            st->SubStateVal = kSubInvLead;
          } else if (!lead) {
            go(g, 4, kSubNone);
          }
          break;
        }
        case 5:
          st->SubStateVal = kSubInvLead;
          if (!lead) go(g, 4, kSubNone);
          break;
        case 2: {
          st->SubStateVal = kSubSepPrepare;
          const float rb = P->f(kP_Dispatch_BatRampTm), rp = P->f(kP_Dispatch_PvRampTm);
          // Takes the longer of the two ramp times, and a NaN in either one leaves the other in
          // force. Ramps of 10 s and 30 s give a wait of 31 s; as the abort is tested first,
          // AbortTm has to be longer than that.
          const float rmax = rp != rp ? rb : (rb > rp ? rb : rp);
          if (abort) {
            go(g, 4, kSubNone);
          } else if (reached(T, rmax + 1.0f) && islandOk) {
            go(g, 3, kSubSepReduce);
          }
          break;
        }
        case 3:
          st->SubStateVal = kSubSepReduce;
          if (abort) {
            go(g, 4, kSubNone);
          } else if (pwrApLow) {
            go(g, 1, kSubSepOpen);
          }
          break;
        default:
          st->SubStateVal = kSubSepOpen;
          if (abort) go(g, 4, kSubNone);
          break;
      }
    } else if (st->TopState == kTopInv) {
      // Island with grid-forming inverters: black start, synchronisation.
      std::uint8_t& g = st->InvSubState;
      const float gfNom = S->BatPwrAtNomGf.f();
      // Compares a percentage of the grid-forming nominal power with the average load: 50 % of
      // 100000 is 50000, which carries an average load of 40000.
      const auto gfOk = [&]() { st->GfPwrOk = avgLoadPc / 100.0f * gfNom > avgLoad ? 1 : 0; };
      switch (g) {
        case 4:
          // Sub-state 4 merely branches: a black-start request leads into the build-up, anything
          // else straight to normal island operation.
          if (flagC) {
            go(g, 2, kSubBlackStrBuild);
            gfOk();
          } else {
            go(g, 1, kSubNone);
          }
          break;
        case 1:
          st->SubStateVal = kSubNone;
          // Synchronisation is tested before the loss of the island condition. Without the flagE
          // request, automatic synchronisation starts only when the island condition has failed.
          if (T >= 50 && enaB != 0 && syncGood && (flagE || (P->i(kP_Sync_EnaAutoSync) != 0 && !islandOk))) {
            go(g, 8, kSubSyncGrid);
          } else if (P->FixedIslandPath.i() != 0 && !(islandOk && autoDeb) && !flagE) {
            go(g, 7, kSubIslandLost);
          }
          break;
        case 2:
          st->SubStateVal = kSubBlackStrBuild;
          if (st->GfPwrOk && T >= 125) {
            go(g, 3, kSubBlackStrRamp);
          } else if (T >= blackStrSteps || !flagC) {
            // A failed black start goes to the waiting sub-state 5 without a new code, so the
            // output keeps showing the build-up or ramp code during the wait of 500 counts.
            g = 5;
            T = 0;
          } else {
            gfOk();
          }
          break;
        case 3:
          st->SubStateVal = kSubBlackStrRamp;
          if (T >= blackStrSteps || !flagC) {
            g = 5;
            T = 0;
          } else if (reached(T, P->f(kP_BlackStr_VtgRampUpTm) + 2.0f) && S->PoiVtg.f() > 0.9f * vtgNom) {
            go(g, 1, kSubNone);
          }
          break;
        case 5:
          if (T >= 500) go(g, 1, kSubNone);
          break;
        case 7:
          st->SubStateVal = kSubIslandLost;
          if (T < 375 && ((islandOk && autoDeb) || flagE)) {
            go(g, 1, kSubNone);
          } else if (T >= 375) {
            // The timer runs on, since sub-state 6 does not read it. A condition that returns
            // exactly at count 375 passes through 6 for one step before going back to 1.
            g = 6;
            st->SubStateVal = kSubIslandLostOver;
          }
          break;
        case 6:
          st->SubStateVal = kSubIslandLostOver;
          if ((islandOk && autoDeb) || flagE) go(g, 1, kSubNone);
          break;
        default:
          st->SubStateVal = kSubSyncGrid;
          // Any lost condition returns to sub-state 1, where 50 counts must pass before another
          // attempt. Success shows as grid code 1, which the plant-state selection handles.
          if (!(reached(T, abortTm) == false && (flagE || P->i(kP_Sync_EnaAutoSync) != 0) && syncGood)) {
            go(g, 1, kSubNone);
          }
          break;
      }
    } else {
      // Island without grid former: dead bus and black-start request.
      std::uint8_t& g = st->NoFormerSubState;
      // With a start-up setpoint of 20 % and a nominal voltage of 400 the threshold is 15 %, that
      // is 60. Both comparisons below are strict, so a voltage exactly at the threshold changes
      // nothing.
      const float thr = (P->f(kP_BlackStr_VtgSpntStrUpPc) - 5.0f) / 100.0f * vtgNom;
      const float v = S->PoiVtg.f();
      const auto gfOk = [&]() { st->GfPwrOk = avgLoadPc / 100.0f * S->BlackStrPwrAt.f() > avgLoad ? 1 : 0; };
      switch (g) {
        case 3:
          st->SubStateVal = kSubVtgPresent;
          if (thr > v && T >= 50) {
            go(g, 2, kSubDeadBus);
            gfOk();
          }
          break;
        case 2:
          st->SubStateVal = kSubDeadBus;
          if (v > thr && T >= 50) {
            go(g, 3, kSubVtgPresent);
          } else if (st->GfPwrOk && flagC && enaA == 1 && T >= 75 && S->PoiVtg.valid()) {
            // The request is held until the inverters become available, which switches the plant
            // state and, with flagC still set, continues in the build-up sub-state; otherwise the
            // timeout or the loss of flagC ends it.
            go(g, 1, kSubBlackStrReq);
          } else {
            gfOk();
          }
          break;
        default:
          st->SubStateVal = kSubBlackStrReq;
          if (T >= blackStrSteps || !flagC) go(g, 3, kSubVtgPresent);
          break;
      }
    }
  }
  // 8. Outputs.
  *plantState = mrd_RecordI(kStatusValid, kKindInt, st->PlantStateVal);
  *plantSubState = mrd_RecordI(kStatusValid, kKindInt, st->SubStateVal);
  *out11 = mrd_RecordI(kStatusValid, kKindInt, st->GfPwrOk ? 1 : 0);
  *syncCondGood = syncGood ? 1 : 0;
  // Stored after the chart has run, so that the synchronisation check of the next step compares
  // with this step's sub-state, grid code and dead bus.
  st->SubStatePrev = st->SubStateVal;
  st->GridStatePrev = grid;
  st->DeadBusPrev = deadBusOk;
}

}  // namespace korva::mardo
