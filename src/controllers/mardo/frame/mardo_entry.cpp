// The entry of the Mardo plant controller: the case calls it once per
// controller sample with its parameters, inputs, outputs and the instance's
// state buffer in the case's integer storage.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "textio/textio.hpp"

namespace korva::mardo {

namespace {

// Words the hosting case reserves for one instance's state.
constexpr int kCallerStateWords = 100000;

// First-call flag, working directory and the three exchange records exist once per process, not
// per instance. The entry overwrites them in each call, so two calls must not overlap.
bool MardoFirstCall = true;
std::string MardoCwd;
MardoWrapPar g_wrap_par;
MardoWrapIn g_wrap_in;
MardoWrapOut g_wrap_out;

// Keeps the low 32 bits of the rounded value, so a number beyond the 32-bit range wraps instead of
// saturating: 4294967295.0 becomes -1.
std::int32_t round32(double x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(mrd_RoundToLong(x))); }

// Position j here is slot j of MardoStartupHold. The order matters: startupHold treats the first
// eight as rate limits and names the last three, the filter times, itself.
constexpr int kHoldIndex[11] = {
    kP_SpntRamp_PwrAtRateMax,        kP_SpntRamp_PwrRtRateMax,       kP_SpntRamp_BatPwrAtFallRateMax,
    kP_SpntRamp_BatPwrAtRiseRateMax, kP_SpntRamp_PwrRtFallRateMax,   kP_SpntRamp_PwrRtRiseRateMax,
    kP_SpntRamp_PvPwrAtFallRateMax,  kP_SpntRamp_PvPwrAtRiseRateMax, kP_SpntRamp_PwrAtSpntFilterTm,
    kP_SpntRamp_PwrRtSpntFilterTm,   kP_FrtDetection_FilterTm};

// Opens the rate limits and shortens the filters until three samples after the start time, then
// puts the held values back on every later call. With a start at 0 and a sample time of 0.5 s the
// threshold is 1.5: the call at 1.5 still opens them, the one at 2.0 restores.
void startupHold(MardoInstanceBlock* b, double time, double startTime, float sampleTime) {
  const double threshold = startTime + static_cast<double>(3.0f * sampleTime);
  MardoParameters& p = b->Parameters;
  if (time > threshold) {
    for (int j = 0; j < 11; ++j) p.rec[kHoldIndex[j]].value = b->MardoStartupHold[j];
  } else {
    for (int j = 0; j < 8; ++j) p.rec[kHoldIndex[j]].set_f(1000000.0f);
    p.rec[kP_SpntRamp_PwrAtSpntFilterTm].set_f(0.001f);
    p.rec[kP_SpntRamp_PwrRtSpntFilterTm].set_f(0.001f);
    p.rec[kP_FrtDetection_FilterTm].set_f(0.0f);
  }
}

}  // namespace

int mrd_Mardo_GetStateSize() { return static_cast<int>(sizeof(MardoInstanceBlock)); }

// Rounds halves upwards, also below zero: 2.5 gives 3 and -2.5 gives -2.
std::int64_t mrd_RoundToLong(double x) {
  // NaN gives 0; values beyond the 64-bit range saturate.
  if (std::isnan(x)) return 0;
  // As a double this literal is 2^63, the first value the cast below could not hold, hence >=
  // here. -2^63 itself is representable and passes the next test.
  if (x >= 9223372036854775807.0) return INT64_MAX;
  if (x < -9223372036854775808.0) return INT64_MIN;
  const double fl = std::floor(x);
  const std::int64_t f = static_cast<std::int64_t>(fl);
  // The fraction lies in 0 to below 1, so this adds 1 from one half upwards and 0 otherwise. For
  // -2.5 the floor is -3, the fraction 0.5 and the sum -2.
  const std::int64_t add = static_cast<std::int64_t>(std::floor(2.0 * (x - fl)));
  if (add > 0 && f == INT64_MAX) return INT64_MAX;
  return f + add;
}

void mrd_Mardo_CInterface(const double* par, const double* in, double* out, std::int32_t, std::int32_t* state) {
  if (MardoFirstCall) {
    const int size = mrd_Mardo_GetStateSize();
    textio::console_write("At start of mrd_Mardo_CInterface...\n");
    textio::console_write("Number of bytes used for storing internal state data: " + std::to_string(size) + "\n");
    textio::console_write("This is : " + std::to_string(size / 4) + " Integer state variables...\n");
    // The block's 257656 bytes are 64414 words, which stays below the limit.
    if (size / 4 > kCallerStateWords) {
      textio::console_write(
          "MARDO ERROR: The HALDO Model only allocates 100000 State variables - the ZUR model uses too many!  "
          "Stopping...\n");
    }
    // The error_code form does not throw on a failed lookup; the paths are then built relative to
    // ".".
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    MardoCwd = ec ? std::string(".") : cwd.string();
    MardoFirstCall = false;
  }
  MardoWrapPar& wp = g_wrap_par;
  // assign starts the path afresh; appending alone would lengthen it with every call.
  wp.LogDir.assign(MardoCwd).append("/./");
  wp.CfgDir.assign(MardoCwd).append("/../");
  wp.SampleTime = static_cast<float>(par[5]);
  wp.CfgFileNo = round32(par[0]);
  wp.LogToFile = round32(par[1]);
  wp.WarmUpCall = 11;
  wp.OpenLog = round32(par[2]);
  wp.AddCfgRequest = 0;

  MardoWrapIn& wi = g_wrap_in;
  wi.Time = par[3];
  wi.In0 = in[0];
  // The comparison is strict: a call exactly at the start time still passes 2.
  wi.StartWord = par[3] > par[4] ? 5 : 2;
  wi.In22 = in[22];
  wi.In26 = in[26];
  wi.In27 = in[27];
  wi.In28 = in[28];
  wi.In80 = in[80];
  wi.In81 = in[81];
  wi.In82 = in[82];
  wi.In23 = in[23];
  wi.In20 = in[20];
  wi.In21 = in[21];
  wi.In32 = in[32];
  wi.In33 = in[33];
  wi.In30 = in[30];
  wi.In31 = in[31];
  wi.In36 = in[36];
  wi.In37 = in[37];
  wi.In34 = in[34];
  wi.In35 = in[35];
  wi.In9 = in[9];
  wi.In10 = in[10];
  wi.In6 = in[6];
  wi.In7 = in[7];
  wi.In8 = in[8];
  wi.In1 = in[1];
  wi.In2 = in[2];
  wi.In11 = in[11];
  wi.In3 = in[3];
  wi.In4 = in[4];
  wi.In5 = in[5];
  wi.In24 = in[24];
  wi.In25 = in[25];
  wi.InvAvail[0] = wi.InvAvail[1] = wi.InvAvail[2] = 1;
  for (int j = 0; j < 6; ++j) wi.Bat[j] = in[40 + j];
  for (int j = 0; j < 6; ++j) wi.Pv[j] = in[50 + j];
  for (int j = 0; j < 8; ++j) wi.Hyb[j] = in[60 + j];
  for (int j = 0; j < 6; ++j) wi.Gen[j] = in[70 + j];

  // The caller's buffer is the instance's block, worked on in place: the
  // block asks for no more than the 4-byte alignment of the caller's words.
  MardoInstanceBlock* b = mrd_Mardo_Wrapper(&wi, &g_wrap_out, &wp, 0, 1, reinterpret_cast<MardoInstanceBlock*>(state));
  // Runs after the wrapper, so the values written here cannot affect the outputs this call has
  // just produced.
  startupHold(b, par[3], par[4], wp.SampleTime);

  const MardoWrapOut& o = g_wrap_out;
  for (int j = 0; j < 4; ++j) out[j] = o.d(j + 1);
  // Doubles 5 to 7 leave in reverse order.
  out[4] = o.d(7);
  out[5] = o.d(6);
  out[6] = o.d(5);
  out[7] = static_cast<double>(o.Uns[0]);
  out[8] = static_cast<double>(o.Uns[1]);
  out[9] = o.d(8);
  out[10] = o.d(9);
  out[11] = o.d(10);
  // Unused outputs are cleared so that the caller never reads old contents of its array.
  for (int j = 12; j <= 19; ++j) out[j] = 0.0;
  // The offset of 9 maps out[20] to double 11 and out[47] to double 38, the last one.
  for (int j = 20; j <= 47; ++j) out[j] = o.d(j - 9);
}

}  // namespace korva::mardo
