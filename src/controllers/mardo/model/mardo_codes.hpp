// Named codes of the Mardo model: plant states and sub-states of the island
// manager, plant operating modes, start-phase words, grid operating commands
// and reactive-power mode codes that the control blocks compare with.
#pragma once

#include <cstdint>

namespace korva::mardo {

// Plant states (value of the PlantState record).
inline constexpr std::int32_t kPlantNoFormer = 0;  // island without grid former
inline constexpr std::int32_t kPlantGen = 1;       // island with generators
inline constexpr std::int32_t kPlantInv = 2;       // island with grid-forming inverters
inline constexpr std::int32_t kPlantGrid = 3;      // grid-connected

// Plant sub-states (value of the PlantSubState record).
inline constexpr std::int32_t kSubNone = 0;
inline constexpr std::int32_t kSubHandOver = 4;
inline constexpr std::int32_t kSubInvLead = 5;
inline constexpr std::int32_t kSubIslandLost = 6;
inline constexpr std::int32_t kSubIslandLostOver = 7;
inline constexpr std::int32_t kSubVtgPresent = 8;
inline constexpr std::int32_t kSubDeadBus = 9;
inline constexpr std::int32_t kSubBlackStrReq = 10;
inline constexpr std::int32_t kSubBlackStrBuild = 11;
inline constexpr std::int32_t kSubBlackStrRamp = 12;
inline constexpr std::int32_t kSubSyncGrid = 14;
inline constexpr std::int32_t kSubSepPrepare = 15;
inline constexpr std::int32_t kSubSepReduce = 16;
inline constexpr std::int32_t kSubSepOpen = 17;

// Plant operating modes (PlantOpMode).
inline constexpr std::int32_t kOpOff = 0;
inline constexpr std::int32_t kOpSlowStop = 1;
inline constexpr std::int32_t kOpSafe = 2;
inline constexpr std::int32_t kOpExternal = 3;
inline constexpr std::int32_t kOpNormal = 4;

// Start-phase words (CtrlStartPhase, read as 16-bit).
inline constexpr std::int32_t kStartPhase = 2;
inline constexpr std::int32_t kStartHold = 3;
inline constexpr std::int32_t kStartDone = 5;

// Grid operating commands (Dispatch.GridOpCmdQTS).
inline constexpr std::int32_t kCmdGridNormal = 21416;
inline constexpr std::int32_t kCmdGridForming = 21521;
inline constexpr std::int32_t kCmdSecondSet = 21522;

// Reactive-power mode codes.
inline constexpr std::int32_t kModeExtRt = 303;
inline constexpr std::int32_t kModeVtgDroop = 1069;
inline constexpr std::int32_t kModeVtgDroopExt = 1070;
inline constexpr std::int32_t kModeExtVtgLim = 1072;
inline constexpr std::int32_t kModePwrAtCurve = 1073;
inline constexpr std::int32_t kModeFixCosPhi = 1074;
inline constexpr std::int32_t kModeCosPhiP = 1076;
inline constexpr std::int32_t kModeFixCosPhiDroop = 1077;
inline constexpr std::int32_t kModeFixCosPhiLim = 1078;
inline constexpr std::int32_t kModeCurveDroop = 1079;
inline constexpr std::int32_t kModeCurveLim = 1080;
inline constexpr std::int32_t kModeCosPhiPDroop = 1081;
inline constexpr std::int32_t kModeCosPhiPLim = 1082;
inline constexpr std::int32_t kModeVtgCtrl = 1984;

}  // namespace korva::mardo
