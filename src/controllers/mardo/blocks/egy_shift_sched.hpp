// Control block EgyShiftSched of the Mardo model: the energy-shift scheduler.
// PV and battery inverters are two units of a scheduler with five unit slots
// and six stages; a mode chart ranks them by the energy-shift and SOC modes, a
// stage search moves a stage index, a PI controller sets the stage's group and
// the other groups ramp to their targets. Its results are an integer code and,
// in POI control mode 3, the PV and battery unit setpoints.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"
#include "controllers/mardo/model/mardo_rtchain.hpp"

namespace korva::mardo {

// Group arrays, one-based (entry 0 unused); entry 6 is the stage of no group.
struct EgyShiftSchedGroups {
  float Sp[7], SpOld[7], SpNow[7], Val[7], DisLim[7], ChrLim[7], Max[7], Min[7], Nom[7], NomNeg[7], Fb[7];
  std::uint32_t UpCnt[7], DnCnt[7], CtlCnt[7], ScalCnt[7];
  std::uint8_t Active[7], Started[7];
};

// One of the scheduler's fault-ride-through channels: the values used in the
// last 20 steps (oldest first), the value used in the previous step, the one
// captured for a fault and the hold over it.
struct MrdSchedFrtChannel {
  float Line[20];
  float UsedLast, Held;
  std::uint8_t First, Hold, FrtLast;
};

// State of the block in the model work area (zero-filled at initialisation).
struct EgyShiftSchedState {
  // Modes, battery limits and unit ramps.
  float BaseLast, RefLast, SchedRampBatLast, RefDevLast, RefRampLast;
  float PvNomLast, BatNomLast, PvRampOut, BatRampOut;
  MardoWide<double> DisWithPvLimLast;
  float ChrLimNegLast;
  std::uint32_t GenTimer;
  std::int32_t LatchedMode;
  std::int32_t PvRrcEnabledLast;
  std::uint8_t LatchFirst, RefFirst;
  std::uint8_t ChartActive, ChartState;  // 1 idle, 2 active
  std::uint8_t SocState;                 // 1 normal, 2 SOC high, 3 SOC low
  std::uint8_t ChrSource;                // 1 generator, 2 PV
  std::uint8_t DisWithPv, DisNoPv, ChrFromPv, ChrFromGen;
  std::uint8_t DisWithPvLast, RampTrig, RampFast;
  std::uint8_t PlantAutoLast, AllowedLast, PvAutoLast, BatAllowedLast;
  std::uint8_t BatPrioLast, HoldLast, PoiAutoLast;
  std::uint8_t RampFirst, PvRampDone, BatRampDone;
  // Units, groups and the stage search.
  float USpntHist[3][2];  // unit setpoints of the last three steps, newest first
  std::int32_t KindLast[2];
  std::uint8_t KindFirst;
  MrdSchedFrtChannel Frt[3];  // PV availability, discharge and charge capability
  MardoWide<double> Tm[4];    // PV up, PV down, battery up, battery down
  std::uint8_t TmFirst;
  float PvResetLast, BatResetLast;
  EgyShiftSchedGroups G;
  float Lo[7], Hi[7];
  std::int32_t Stage, StageBelow, StageAbove;
  std::uint8_t Up, MoveBelow, MoveAbove;
  float BoundNow, BoundLast, BoundPrev;
  std::uint8_t StageChartActive, StageChartState;  // 1 running, 2 init
  std::uint8_t ChartToggle, ChartToggleFirst;
  // Stage confirmation.
  std::uint8_t ConfToggle, ConfToggleFirst, ConfRunFirst;
  MardoWide<double> CountA, CountB;
  float TargetLast, DeltaRef, TgtMax, TgtMin, SumRef, TgtRef;
  std::int32_t ConfStage;
  std::uint8_t WaitLast, WaitLast2, WaitDir, BigDoneLast;
  // Unit setpoints: the stage controller and the group ramps.
  float StagePiKp, StagePiKiTs, StagePiAwGain, StagePiAlpha;
  float StagePiOut, StagePiRef, StagePiClip, StagePiInt;
  std::uint8_t StagePiRefFirst, StagePiIntFirst, StagePiEnabled;
  std::uint8_t PiToggleActive, PiToggleState;
  MrdRtFrtHold PiFrt;
  float StageSeed;
  std::uint8_t ResyncFlag, FollowState, FollowSub;  // 1 normal, 2 resync, 3 at limit
  std::uint32_t StageRunCount;
  std::uint8_t CapUpAtVal, CapDnAtVal;
  std::uint8_t AboveStage[7];
  float GTgt[7], GOut[7], GRampOut[7];
  std::uint8_t GRamping[7], GChange[7], IsStage[7], AboveLast[7];
  std::uint8_t GroupRampFirst;
  std::int32_t StageLast;
  std::uint32_t StageCtlCntLast;
  std::uint8_t StageNot6Last;
};

// The scheduler's code from its stage, the battery priority, the number of
// group splits and the discharge-with-PV permission.
std::int32_t mrd_SchedCode(std::int32_t stage, bool batPrio, std::int32_t merged, bool disWithPv);

void EgyShiftSched_init(EgyShiftSchedState* st, std::uint8_t* trig);
// Restarts the charts and the stage when a restored state left them out of range.
bool EgyShiftSched_check(EgyShiftSchedState* st);
void EgyShiftSched_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, const MardoSignalRecord* syncB, float pvSpntPrev, float batSpntPrev, float batDisLim, float batChrLim, std::int32_t frt, const MardoSpntBundle* bundle, const MardoSignalRecord* schedBat, std::int32_t ena, float* unitSpnt, std::int32_t* out14, const MardoConstData* cd, EgyShiftSchedState* st, std::uint8_t* trig);

}  // namespace korva::mardo
