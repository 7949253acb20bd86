// Types shared by the control blocks of the Mardo model and the model step.
#pragma once

#include <cstdint>
#include <cstring>

#include "controllers/mardo/frame/mardo_params.hpp"
#include "controllers/mardo/model/mardo_signals.hpp"

namespace korva::mardo {

// An 8-byte number of the instance block. The block lives in the case's
// 32-bit storage, 4-byte aligned, and is worked on there in place: the number
// is kept as two words and read and written through memcpy, so that the
// block needs no more than the alignment of its words.
template <class T>
struct MardoWide {
  static_assert(sizeof(T) == 8);
  std::uint32_t w[2];
  T get() const {
    T v;
    std::memcpy(&v, w, sizeof v);
    return v;
  }
  void set(T v) { std::memcpy(w, &v, sizeof v); }
};

// The controller sample time in seconds; the wrapper sets it on every call.
inline float MardoSampleTime = 0.04f;

// The model's small constant table, handed to the blocks that read it.
struct MardoConstData {
  float TwoPi = 6.28318548f;
  std::uint8_t Flag = 1;
  std::int32_t One = 1;
};
inline constexpr MardoConstData kMardoConstData{};

// Outputs of the mode selection and function enables: one enable flag per
// control function (1 when its Ena key is non-zero), the flags of the
// reactive-power setpoint functions chosen by the mode, and the mode record.
struct PwrRtOutputs {
  std::int32_t GenRppEna;          // 6
  std::int32_t ResPwrMngmtEna;     // 7
  std::int32_t RpmEna;             // 8
  std::int32_t DynInvMngmtEna;     // 9
  std::int32_t GridFipEna;         // 10
  std::int32_t GridPeakShaveEna;   // 11
  std::int32_t PvRrcEna;           // 12
  std::int32_t SocCtrlEna;         // 13
  std::int32_t EgyShiftEna;        // 14
  std::int32_t FixCosPhiFlag;      // 15: fixed power factor
  std::int32_t EgyMngmtEna;        // 16
  std::int32_t FrqCtrlEna;         // 17
  std::int32_t VtgCtrlEna;         // 18
  std::int32_t EfrEna;             // 19
  std::int32_t FfrEna;             // 20
  std::int32_t PrlEna;             // 21
  std::int32_t SocMgmtEna;         // 22
  std::int32_t VtgDroopFlag;       // 23: Q (U) droop
  std::int32_t CosPhiPFlag;        // 24: power factor as a function of P
  std::int32_t FrtDetectionEna;    // 25
  std::int32_t VtgCtrlModeFlag;    // 26: voltage control mode
  std::int32_t FrqDroopEna;        // 27
  std::int32_t AprEna;             // 28
  std::int32_t FCASContEna;        // 29
  std::int32_t VtgLimFlag;         // 30: voltage-dependent limit
  std::int32_t SrlEna;             // 31
  std::int32_t PwrAtCurveFlag;     // 32: Q (P) curve
  std::int32_t DS3Ena;             // 33
  std::int32_t PwrRtPwrAtLimFlag;  // 34
  MardoSignalRecord ModeRec;       // 35: reactive-power mode code (kind 1)
};

// The setpoint bundle: 38 records assembled by the model step.
struct MardoSpntBundle {
  MardoSignalRecord rec[38];
};

// The second state area of the fast frequency response, kept by the model step.
struct FfrState2 {
  std::uint8_t FfrSocMgmtReq;
};

}  // namespace korva::mardo
