// Signal records of the Mardo plant controller and its input block.
//
// Every value that travels between the wrapper, the parameter block, the model
// step and the control blocks is a record of seven 32-bit words: four reserved
// words, a status (0 valid, 1 not valid), a kind (1 integer value, 2 float
// quantity, 0 unset) and the value word, which holds a 32-bit float or a
// signed 32-bit integer. Records are copied whole.
#pragma once

#include <bit>
#include <cstdint>

namespace korva::mardo {

// Record status codes.
inline constexpr std::uint32_t kStatusValid = 0;
inline constexpr std::uint32_t kStatusInactive = 1;
// Record kinds.
inline constexpr std::uint32_t kKindNone = 0;
inline constexpr std::uint32_t kKindInt = 1;
inline constexpr std::uint32_t kKindFloat = 2;

struct MardoSignalRecord {
  std::uint32_t reserved[4];
  std::uint32_t status;
  std::uint32_t kind;
  std::uint32_t value;

  float f() const { return std::bit_cast<float>(value); }
  std::int32_t i() const { return static_cast<std::int32_t>(value); }
  std::uint32_t u() const { return value; }
  void set_f(float v) { value = std::bit_cast<std::uint32_t>(v); }
  void set_i(std::int32_t v) { value = static_cast<std::uint32_t>(v); }
  bool valid() const { return status == kStatusValid; }
};
static_assert(sizeof(MardoSignalRecord) == 28);

// A record formed by the model: words 0 to 3 zero, then status, kind, value.
inline MardoSignalRecord mrd_RecordF(std::uint32_t status, std::uint32_t kind, float v) {
  MardoSignalRecord r{};
  r.status = status;
  r.kind = kind;
  r.set_f(v);
  return r;
}
inline MardoSignalRecord mrd_RecordI(std::uint32_t status, std::uint32_t kind, std::int32_t v) {
  MardoSignalRecord r{};
  r.status = status;
  r.kind = kind;
  r.set_i(v);
  return r;
}

// The model's input block. The wrapper writes the value words (and some status
// words) of the inputs it maps; every other word stays 0, so a record never
// written reads as valid with value 0. Integer inputs hold an int32 in their
// value word, all others a float.
struct MardoSignals {
  // Written by the wrapper on every call.
  MardoSignalRecord PlantOpMode;       // int
  MardoSignalRecord CtrlStartPhase;    // int: 5 after the start time, 2 before
  MardoSignalRecord BatPwrAtNom;
  MardoSignalRecord BatPwrAtNomGf;
  MardoSignalRecord BatPwrAtNomB;
  MardoSignalRecord BatPwrAtNomC;
  MardoSignalRecord BatPwrAtNomRes;
  MardoSignalRecord BatPwrAtNomSrl;
  MardoSignalRecord BatPwrAtNomPrl;
  MardoSignalRecord BatPwrRtNom;
  MardoSignalRecord BatPwrRtNomVtg;
  MardoSignalRecord BatPwrAtChrAvail;
  MardoSignalRecord BatPwrAtDisAvail;
  MardoSignalRecord BatEgyChrAvail;
  MardoSignalRecord BatEgyDisAvail;
  MardoSignalRecord HybPwrAtChrAvail;
  MardoSignalRecord HybPwrAtDisAvail;
  MardoSignalRecord HybPwrAtNom;
  MardoSignalRecord PvPwrAtNom;
  MardoSignalRecord PvPwrRtNom;
  MardoSignalRecord InvAvailA;         // int
  MardoSignalRecord InvAvailB;         // int
  MardoSignalRecord InvAvailC;         // int
  MardoSignalRecord PvPresent;         // int, latched at 1
  MardoSignalRecord HybPresent;        // int, latched at 1
  MardoSignalRecord BatPresent;        // int, latched at 1
  MardoSignalRecord PvPwrAtAvail;
  MardoSignalRecord BatPwrRtAvailPos;
  MardoSignalRecord BatPwrRtAvailNeg;
  MardoSignalRecord PvPwrRtAvail;
  MardoSignalRecord PoiVtg;
  MardoSignalRecord PoiVtgA;
  MardoSignalRecord PoiVtgB;
  MardoSignalRecord PoiVtgC;
  MardoSignalRecord PoiVtgPhAvg;
  MardoSignalRecord PoiVtgPh1;
  MardoSignalRecord PoiVtgPh2;
  MardoSignalRecord PoiVtgPh3;
  MardoSignalRecord PoiFrq;
  MardoSignalRecord PoiPwrAt;
  MardoSignalRecord PoiPwrRt;
  MardoSignalRecord BatSocPc;
  MardoSignalRecord BatSocPcB;
  MardoSignalRecord BatSocPcC;
  MardoSignalRecord GridStateIn;       // int
  MardoSignalRecord GenPresent;        // int, written only while generators are reported
  MardoSignalRecord GenPresentB;       // int
  MardoSignalRecord GenPwrAtNom;
  MardoSignalRecord GenPwrAtMeas;
  MardoSignalRecord GenPwrRtMeas;
  MardoSignalRecord PvPwrAtMeas;
  MardoSignalRecord PvPwrAtMeasApr;
  MardoSignalRecord PvPwrAtInv;
  MardoSignalRecord HybPwrAtInv;
  MardoSignalRecord PvPwrApMeas;
  MardoSignalRecord PvPwrRtMeas;
  MardoSignalRecord PvPwrRtInv;
  MardoSignalRecord ExtEnaA;           // int
  MardoSignalRecord PvPwrAtPc;
  MardoSignalRecord HybPwrAtPc;
  MardoSignalRecord PvPwrAtEst;
  MardoSignalRecord PvPwrAtEstLim;
  MardoSignalRecord BatPwrAtMeas;
  MardoSignalRecord BatPwrAtInv;
  MardoSignalRecord BatPwrApMeas;
  MardoSignalRecord BatPwrRtMeas;
  MardoSignalRecord BatPwrRtInv;
  MardoSignalRecord LoadPwrAt;
  MardoSignalRecord LoadPwrRt;
  MardoSignalRecord PwrAtSpntExt;
  MardoSignalRecord PwrRtSpntExt;
  MardoSignalRecord CosPhiSpntExt;
  MardoSignalRecord CosPhiSpntExtB;
  MardoSignalRecord VtgSpntExt;
  MardoSignalRecord FrqSpntExt;
  MardoSignalRecord PoiPwrApLim;
  MardoSignalRecord PoiPwrAtLimUp;
  MardoSignalRecord PwrAtSpntAuxB;     // status 1 every call, value never written
  MardoSignalRecord PoiPwrAtSpntExt;
  MardoSignalRecord PoiPwrAtLimLo;
  MardoSignalRecord PoiPwrRtLimUp;
  MardoSignalRecord PoiPwrRtLimLo;
  MardoSignalRecord PwrAtSpntAuxC;     // status 1 every call
  MardoSignalRecord PwrRtSpntAuxD;     // status 1 every call

  // Read by the model but never written by the wrapper: they stay 0.
  MardoSignalRecord TimeHour;
  MardoSignalRecord TimeMinute;
  MardoSignalRecord TimeSecond;
  MardoSignalRecord GridPwrAtMeas;
  MardoSignalRecord LoadPwrAtAvg;
  MardoSignalRecord PvPwrAtAvailEst;
  MardoSignalRecord SchedWordA;
  MardoSignalRecord SchedWordB;
  MardoSignalRecord PwrRtSelIn;
  MardoSignalRecord PwrRtInA;
  MardoSignalRecord PwrRtInB;
  MardoSignalRecord PwrRtInC;
  MardoSignalRecord PwrRtInD;
  MardoSignalRecord SrlRefA;
  MardoSignalRecord SrlRefB;
  MardoSignalRecord SrlRefC;
  MardoSignalRecord IslInA;            // frequency for the synchronisation check
  MardoSignalRecord IslInB;            // status of the synchronisation voltages (the wrapper marks it not valid)
  MardoSignalRecord IslInC;            // synchronisation voltages
  MardoSignalRecord IslInD;
  MardoSignalRecord IslInE;
  MardoSignalRecord IslFlagC;          // int: black-start request
  MardoSignalRecord IslFlagD;          // int: separation request
  MardoSignalRecord IslFlagE;          // int: synchronisation request
  MardoSignalRecord IslStateA;         // int: island mode word A
  MardoSignalRecord IslStateB;         // int: island mode word B
  MardoSignalRecord IslStateC;         // int: external automatic-mode command
  MardoSignalRecord EgyMngmtIn;        // u32: cap of the battery autonomy, s
  MardoSignalRecord GenRefA;           // generator reference loading
  MardoSignalRecord GenRefB;           // generator reference nominal power
  MardoSignalRecord PvPwrAtOfs;        // PV power offset taken out of the reserve
  MardoSignalRecord GenPwrAtMin;       // generators' minimum power
  MardoSignalRecord GridPwrAtNom;      // grid nominal power
  MardoSignalRecord SyncPwrAp;
  MardoSignalRecord ShrtCirCurCapTot;
  MardoSignalRecord BatGfSocMaxPc;
  MardoSignalRecord BatGfSocMinPc;
  MardoSignalRecord BlackStrPwrAt;
  MardoSignalRecord OthPwrAtInv;
  MardoSignalRecord FrqCtrlIn;         // phase input of the synchronisation lookup
  MardoSignalRecord PwrAtSpntAuxD;
  MardoSignalRecord StopRampInA;       // external values of the stop ramps in operating mode 3
  MardoSignalRecord StopRampInB;
  MardoSignalRecord StopRampInC;
  MardoSignalRecord StopRampInD;
  MardoSignalRecord StopRampInE;
  // Room for the further never-written inputs that the control blocks read;
  // each block names its own when it is built.
  MardoSignalRecord Unwritten[34];
};

// The signal block of the current step (set by the wrapper before each step).
inline const MardoSignals* MardoSignalsPtr = nullptr;

}  // namespace korva::mardo
