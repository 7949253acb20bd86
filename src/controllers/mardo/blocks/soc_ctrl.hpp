// Control block SocCtrl of the Mardo model: the battery kept between its
// state-of-charge limits, or charged ahead of a time of day.
#pragma once

#include "controllers/mardo/blocks/block_types.hpp"

namespace korva::mardo {

// State of the block in the model work area (zero-filled at initialisation).
struct SocCtrlState {
  // Charging source (SocGenChr).
  float ChrReqTime, ChrReqIncrement;
  std::uint8_t PvChartActive, PvChartState, PvConfirmCount, PvValid;
  // Target energy and limits.
  float TargetChrPwr;
  float ChrTimeNeeded;
  std::int32_t LatchedMode;
  std::uint8_t LatchFirst;
  std::uint8_t SocChartActive, SocChartState;        // 1 low, 2 high, 3 normal
  std::uint8_t TargetChartActive, TargetChartState;  // 1 on, 2 off
  std::uint8_t TargetSubState;                       // 1 charging, 2 no charge power, 3 waiting; 0 off
  std::uint8_t PrevStartPhase, PrevModeIs1, PrevModeIs0;
};

void SocGenChr_init(SocCtrlState* st);
// The charging source of a requested power p (negative charges): the power
// after the source's limit, the PV part and the mode code.
void SocGenChr_step(float p, const MardoSignals* S, const MardoSignalRecord* spnt, const MardoParameters* P,
                    float* limitedP, float* pvP, std::int32_t* genMode, SocCtrlState* st);

void SocCtrl_init(SocCtrlState* st);
// Restarts the charts when a restored state left them out of range.
bool SocCtrl_check(SocCtrlState* st);
void SocCtrl_step(std::int32_t ena, std::int32_t rrcEna, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, float resUp, float resLo, MardoSignalRecord* out9, MardoSignalRecord* out10, std::int32_t* io11, std::int32_t* io12, SocCtrlState* st);

}  // namespace korva::mardo
