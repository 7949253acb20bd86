// The Mardo controller frame: the entry the case calls, the instance wrapper,
// the instance block, the log and the configuration reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "controllers/mardo/frame/mardo_params.hpp"
#include "controllers/mardo/model/mardo_model.hpp"

namespace korva::mardo {

// Log handles kept in an instance block: the block holds no stream pointer
// (it lives in the case's storage and travels with snapshots), only a number
// into this process's table of open log files.
inline constexpr std::int32_t kLogNone = 0;
inline constexpr std::int32_t kLogStdout = 1;

inline constexpr std::size_t kMardoBlockBytes = 257656;

struct MardoBlockContents {
  std::int32_t Initialised;
  std::int32_t Log;              // log handle (kLogNone, kLogStdout or a file of this process)
  std::int32_t WarmUpDone;
  std::uint32_t CallCounter;
  std::uint32_t LogEpoch;        // the process that opened the log file
  std::uint32_t BadSampleRun;    // 1 while the model waits for a first usable value of an input
  MardoParameters Parameters;
  std::uint32_t MardoStartupHold[11];
  std::int32_t InitialReadRequest;
  MardoWide<double> ReloadTime[5];
  std::int32_t ReloadFile[5];
  std::int32_t ReloadDone[5];
  MardoSignals Signals;          // the input block, kept with the instance
  MardoWork Work;
  MardoOutputs Outputs;
  std::uint8_t TriggerState[4];
  // Inputs (numbered as the entry's) whose sample is not usable are held at
  // their last usable value: that value, whether the input has had one, the
  // time since which it is held (while it is), and the time of the last
  // repeated warning.
  MardoWide<double> InputLast[83];
  MardoWide<double> InputHeldSince[83];
  std::uint8_t InputSeen[83];
  std::uint8_t InputHeld[83];
  MardoWide<double> HeldWarnTime;
  // Set points beyond the plant's range (0 the reactive-power set point at
  // the connection, 1 the active-power one): 1 while the log has said so,
  // and the samples for which the condition has stood.
  std::uint8_t RangeSaid[2];
  std::uint8_t RangeCount[2];
  // An input that turns unusable again and again is summed up instead of
  // logged at each change: the start of the window in which its changes are
  // counted, the times it turned unusable in that window, 1 while its
  // changes are summed up, and the unusable samples and the times it turned
  // unusable since the last summary, with the last unusable value.
  MardoWide<double> InputWindowSince[83];
  MardoWide<double> InputLastBad[83];
  std::uint8_t InputWindowOnsets[83];
  std::uint8_t InputSummed[83];
  std::uint32_t InputSummedSamples[83];
  std::uint32_t InputSummedOnsets[83];
};

// One instance's complete state: exactly 257,656 bytes, no pointers.
struct MardoInstanceBlock : MardoBlockContents {
  std::uint8_t Padding[kMardoBlockBytes - sizeof(MardoBlockContents)];
};
static_assert(sizeof(MardoInstanceBlock) == kMardoBlockBytes);
// The caller's buffer (32-bit words) is the block of instance 0.
static_assert(alignof(MardoInstanceBlock) == 4);

// The wrapper's configuration record, filled by the entry on every call.
struct MardoWrapPar {
  float SampleTime = 0.0f;
  std::int32_t CfgFileNo = 0;
  std::int32_t LogToFile = 0;
  std::int32_t Spare = 0;
  std::int32_t WarmUpCall = 11;
  std::int32_t OpenLog = 0;
  std::int32_t AddCfgRequest = 0;
  std::string LogDir;
  std::string CfgDir;
};

// The wrapper's input record: the call's time, mode and start word and the
// used inputs (numbered as the entry's input array). The mode words (inputs
// 0 and 25) and the grid state word come as given: the wrapper first holds
// a sample that is no code word at the input's last usable value, then
// rounds them.
struct MardoWrapIn {
  double Time;
  double In0;               // the plant operating mode word, as given
  std::int32_t StartWord;
  double In22, In26, In27, In28, In80, In81, In82, In23, In20, In21, In32, In33, In30, In31, In36, In37, In34, In35,
      In9, In10, In6, In7, In8, In1, In2, In11, In3, In4, In5;
  double In24;              // the grid state word, as given
  double In25;              // the generators-present word, as given
  std::int32_t InvAvail[3];
  double Bat[6];            // inputs 40 to 45
  double Pv[6];             // inputs 50 to 55
  double Hyb[8];            // inputs 60 to 67
  double Gen[6];            // inputs 70 to 75
};
static_assert(sizeof(MardoWrapIn) == 496);

// The wrapper's output record: doubles 1 to 4, two unsigned words, doubles 5 to 38.
struct MardoWrapOut {
  double D1to4[4];
  std::uint32_t Uns[2];
  double D5to38[34];
  double& d(int n) { return n <= 4 ? D1to4[n - 1] : D5to38[n - 5]; }
  double d(int n) const { return n <= 4 ? D1to4[n - 1] : D5to38[n - 5]; }
};
static_assert(sizeof(MardoWrapOut) == 312);

// The entry: parameters[6], inputs[83 or more], outputs[48], a spare word and
// the caller's state buffer (100,000 32-bit words, any 4-byte alignment).
void mrd_Mardo_CInterface(const double* par, const double* in, double* out, std::int32_t spare, std::int32_t* state);
int mrd_Mardo_GetStateSize();
std::int64_t mrd_RoundToLong(double x);

// One controller call for one instance; returns the instance's block, or null
// when a new instance id finds the table full.
MardoInstanceBlock* mrd_Mardo_Wrapper(const MardoWrapIn* in, MardoWrapOut* out, MardoWrapPar* par, std::uint32_t id,
                                      std::int32_t mode, MardoInstanceBlock* buffer);
void mrd_Mardo_WarmUp(MardoInstanceBlock* block);
void mrd_Mardo_SetModel(MardoInstanceBlock* block);
void mrd_Mardo_Terminate();
void mrd_Mardo_SetDefaults(MardoInstanceBlock* block);
void mrd_Mardo_ReadCfgFile(const std::string& path, MardoInstanceBlock* block);

// The model record of a block, formed per call.
inline MardoModelRecord mrd_ModelRecord(MardoInstanceBlock* b) { return MardoModelRecord{b->TriggerState, &b->Work}; }

// The current instance's log (kLogStdout when none is open).
inline std::int32_t MardoLogFile = kLogStdout;
void mrd_LogWrite(std::string_view text);
void mrd_LogFlush();

// Locale-independent number texts of the log: "%4.3f" and "%li".
std::string mrd_FormatF3(double v);
std::string mrd_FormatInt(long long v);

// Number of heap instances in use (tests).
int mrd_HeapInstanceCount();

}  // namespace korva::mardo
