// The controller entry: rounding, the output array, the start-up hold, the
// input mapping's latches and estimates, and the choice of configuration file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <regex>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "mardo_test_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;
using namespace korva::mardo;
using namespace mardo_test;

struct EntryRun {
  std::vector<std::int32_t> state = state_buffer();
  std::vector<double> in = sample_inputs();
  std::vector<double> out = std::vector<double>(48, -1.0);
  std::string console;
  void call(double time, double open_log, double cfg = 999, double log_to_file = 0) {
    const std::vector<double> par = entry_params(time, open_log, cfg, log_to_file);
    textio::set_console_capture(&console);
    mrd_Mardo_CInterface(par.data(), in.data(), out.data(), 0, state.data());
    textio::set_console_capture(nullptr);
  }
};

class MardoEntry : public ::testing::Test {
 protected:
  void SetUp() override { clean_files(); }
  void TearDown() override { clean_files(); }
};

TEST(MardoRoundToLong, HalvesUpwardsNaNAndSaturation) {
  const struct {
    double x;
    std::int64_t want;
  } cases[] = {{2.5, 3},       {-2.5, -2},    {2.49, 2},   {998.5, 999},
               {998.49, 998},  {-0.5, 0},     {-0.51, -1}, {0.0, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {1e30, INT64_MAX}, {-1e30, INT64_MIN},
               {std::numeric_limits<double>::infinity(), INT64_MAX}};
  for (const auto& c : cases) EXPECT_EQ(mrd_RoundToLong(c.x), c.want) << c.x;
}

TEST_F(MardoEntry, FirstCallBannerAndOutputsFromTheInputs) {
  EntryRun r;
  r.call(0.0, 1);
  EXPECT_NE(r.console.find("*   External state buffer    *\n"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("*   Version: 02.19.06.R.01   *\n"), std::string::npos);
  EXPECT_NE(r.console.find("Pelra ID: 0\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(r.console, std::regex("Time: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d "
                                                      "\\d\\d:\\d\\d:\\d\\d \\d{4}\\n")))
      << r.console;
  EXPECT_NE(r.console.find("Init done\nSet Defaults done\nModel: Pelra-20\nSet Model done\n"), std::string::npos);
  EXPECT_NE(r.console.find("t = 0.000: Reading initial config file\nOpening Default_Mardo.txt\n"
                           "Warning: Config file not found!\n"),
            std::string::npos);

  // The per-unit values that the frame forms from the inputs and the default
  // ratings, divided in float; output 9 from the battery setpoint, which the
  // first step bounds to the POI setpoint (0 in its first step) less the
  // measured PV power of 420.
  auto f = [](double v) { return static_cast<float>(v); };
  std::vector<double> want(48, 0.0);
  want[9] = static_cast<double>((-420.0f - f(640.0)) * (1.0f / 600.0f) * 100.0f);
  want[11] = static_cast<double>(f(401.0) * (1.0f / 400.0f) * 100.0f);
  want[20] = static_cast<double>(f(900.0) / 1000.0f);
  want[21] = static_cast<double>(f(-700.0) / 1000.0f);
  want[22] = static_cast<double>(f(1800.0) / 2000.0f);
  want[32] = static_cast<double>(f(120.0) / 1000.0f);
  want[38] = 0.5;
  want[39] = 1.5;
  want[40] = static_cast<double>(f(398.5) / 400.0f);
  want[41] = static_cast<double>(f(404.25) / 400.0f);
  want[42] = static_cast<double>(f(410.0) / 400.0f);
  want[46] = static_cast<double>(f(640.0) / 1000.0f);
  want[47] = static_cast<double>(f(-130.0) / 1000.0f);
  for (int k : {9, 11, 20, 21, 22, 32, 38, 39, 40, 41, 42, 46, 47}) EXPECT_EQ(r.out[k], want[k]) << "output " << k;
  // The blocks' first step: island without grid former, voltage present;
  // the POI frequency as measured; reactive mode 303; the start phase passes
  // the battery and PV setpoints through the stop ramps.
  EXPECT_EQ(r.out[7], 0.0);
  EXPECT_EQ(r.out[8], 8.0);
  EXPECT_EQ(r.out[31], static_cast<double>(f(50.02)));
  EXPECT_EQ(r.out[36], 303.0);
  EXPECT_EQ(r.out[0], -420.0);

  // Inputs that are copied and not used change no output.
  EntryRun plain;
  plain.call(0.0, 1);
  EXPECT_EQ(plain.out, r.out);
  for (int k : {32, 33, 36, 37, 71, 72, 73}) r.in[k] = 12345.0;
  r.call(0.04, 0);
  plain.call(0.04, 0);
  EXPECT_EQ(r.out, plain.out);
}

TEST_F(MardoEntry, StartupHoldForcesTheRatesUpToThreeSamples) {
  EntryRun r;
  const int rate = kP_SpntRamp_PwrAtRateMax, filt = kP_SpntRamp_PwrAtSpntFilterTm, frt = kP_FrtDetection_FilterTm;
  write_file(root_dir() / "Default_Mardo.txt", "FrtDetection.FilterTm 0.25\n");
  r.call(0.0, 1);
  auto b = block_of(r.state);
  EXPECT_EQ(b->Parameters.f(rate), 1000000.0f);
  EXPECT_EQ(b->Parameters.f(filt), 0.001f);
  EXPECT_EQ(b->Parameters.f(frt), 0.0f);
  r.call(0.04, 0);
  r.call(0.08, 0);
  b = block_of(r.state);
  EXPECT_EQ(b->Parameters.f(rate), 1000000.0f);
  r.call(0.12, 0);  // beyond the float threshold 0.11999999731779099
  b = block_of(r.state);
  EXPECT_EQ(b->Parameters.f(rate), 100.0f);
  EXPECT_EQ(b->Parameters.f(filt), 0.0f);
  EXPECT_EQ(b->Parameters.f(frt), 0.25f);
  EXPECT_EQ(b->Parameters.f(kP_SpntRamp_PvPwrAtRiseRateMax), 10000.0f);
}

TEST_F(MardoEntry, HoldEndsOnTheDefaultsWhenNoFileWasRead) {
  EntryRun r;
  for (double t : {0.0, 0.04, 0.08, 0.12}) r.call(t, 0);  // never an open-log flag
  EXPECT_EQ(r.console.find("Reading initial config file"), std::string::npos);
  const auto b = block_of(r.state);
  EXPECT_EQ(b->Parameters.f(kP_SpntRamp_PwrAtRateMax), 100.0f);
  EXPECT_EQ(b->Parameters.f(kP_SpntRamp_PvPwrAtRiseRateMax), 10000.0f);
}

TEST_F(MardoEntry, ConfigurationFileNumberIsRounded) {
  const struct {
    double cfg;
    const char* opening;
  } cases[] = {{998.5, "Opening Default_Mardo.txt\n"},
               {0.0, "Opening Default_Mardo.txt\n"},
               {998.49, "/..//Mardo_Cfg998.txt\n"},
               {7.0, "/..//Mardo_Cfg7.txt\n"}};
  for (const auto& c : cases) {
    EntryRun r;
    r.call(0.0, 1, c.cfg);
    EXPECT_NE(r.console.find(c.opening), std::string::npos) << c.cfg << "\n" << r.console;
  }
  // The numbered file is read from the parent of the working folder.
  write_file(root_dir() / "Mardo_Cfg7.txt", "Meas.FacNom 60\n");
  EntryRun r;
  r.call(0.0, 1, 7);
  EXPECT_NE(r.console.find("Opening " + work_dir().string() + "/..//Mardo_Cfg7.txt\nMeas.FacNom: 60\n"),
            std::string::npos)
      << r.console;
  EXPECT_EQ(block_of(r.state)->Parameters.i(kP_Meas_FacNom), 60);
}

TEST_F(MardoEntry, GeneratorValuesLatchAndPresenceNeedsMoreThanOne) {
  EntryRun r;
  r.in[25] = 1;
  r.in[70] = 500.0;
  r.in[74] = 120.0;
  r.in[75] = 10.0;
  r.in[50] = 0.5;  // PV nominal 0.5: not present
  r.call(0.0, 1);
  r.in[25] = 0;
  r.in[70] = 900.0;
  r.in[74] = 0.0;
  r.call(0.04, 0);
  auto b = block_of(r.state);
  EXPECT_EQ(b->Signals.GenPresent.i(), 1);
  EXPECT_EQ(b->Signals.GenPresentB.i(), 1);
  EXPECT_EQ(b->Signals.GenPwrAtNom.f(), 500.0f);
  EXPECT_EQ(b->Signals.GenPwrAtMeas.f(), 120.0f);
  EXPECT_EQ(b->Signals.PvPresent.i(), 0);
  EXPECT_EQ(b->Signals.BatPresent.i(), 1);
  EXPECT_EQ(r.out[28], 0.0);
}

TEST_F(MardoEntry, HybridInverterProductionEstimate) {
  const struct {
    double P, A, B;
    float want;
  } cases[] = {{80, 60, 40, 48.0f}, {80, 30, 0, 30.0f}, {80, 0, 0, 0.0f}, {-20, 60, 40, 60.0f}};
  for (const auto& c : cases) {
    EntryRun r;
    r.in[60] = 100.0;
    r.in[64] = c.P;
    r.in[66] = c.A;
    r.in[67] = c.B;
    r.call(0.0, 1);
    auto b = block_of(r.state);
    EXPECT_EQ(b->Signals.PvPwrAtEst.f(), c.want + 410.0f) << c.P << " " << c.A << " " << c.B;
    EXPECT_EQ(b->Signals.HybPresent.i(), 1);
  }
}

// Nominal values of the file that are zero, negative or not finite numbers
// are refused with a warning each: the run goes on with the defaults, its
// outputs those of a run without the file, every one a number.
TEST_F(MardoEntry, NominalValuesThatAreNotPositiveNumbersKeepTheDefaults) {
  EntryRun plain;
  plain.call(0.0, 1);
  plain.call(0.04, 0);
  write_file(root_dir() / "Default_Mardo.txt",
             "GridService.PwrAtNomPoi 0\nGridService.PwrRtNomPoi nan\nGridService.PwrApNomPoi -90000\n"
             "Meas.VtgNom inf\nGridService.PwrAtNomPoi 1e308\n");
  EntryRun r;
  r.call(0.0, 1);
  r.call(0.04, 0);
  for (const char* w : {"WARNING: GridService.PwrAtNomPoi value 0 is not positive: not stored\n",
                        "WARNING: GridService.PwrRtNomPoi value nan is not a finite number: not stored\n",
                        "WARNING: GridService.PwrApNomPoi value -90000 is not positive: not stored\n",
                        "WARNING: Meas.VtgNom value inf is not a finite number: not stored\n",
                        "WARNING: GridService.PwrAtNomPoi value 1e308 is beyond the range of a float: not stored\n"})
    EXPECT_NE(r.console.find(w), std::string::npos) << w << r.console;
  for (int k = 0; k < 48; ++k) {
    EXPECT_TRUE(std::isfinite(r.out[k])) << k;
    EXPECT_EQ(r.out[k], plain.out[k]) << k;
  }
}

// For id 0 the caller's buffer is the instance's block, worked on in place:
// the same calls on a buffer 8-byte aligned and on one at an odd word (the
// case's storage gives only 4-byte alignment) leave the same block bytes in
// both buffers and give the same outputs.
TEST_F(MardoEntry, CallersBufferIsTheBlockAtAnyWordAlignment) {
  std::vector<std::int32_t> words(2 * 100000 + 4, 0);
  std::int32_t* aligned = words.data();
  while (reinterpret_cast<std::uintptr_t>(aligned) % 8 != 0) ++aligned;
  std::int32_t* odd = aligned + 100001;  // 4 bytes past an 8-byte boundary
  const std::vector<double> in = sample_inputs();
  std::vector<double> out_a(48, -1.0), out_o(48, -1.0);
  std::string console;
  textio::set_console_capture(&console);
  for (int k = 0; k < 14; ++k) {  // past the warm-up call
    const std::vector<double> par = entry_params(0.04 * k, k == 0 ? 1 : 0);
    mrd_Mardo_CInterface(par.data(), in.data(), out_a.data(), 0, aligned);
    mrd_Mardo_CInterface(par.data(), in.data(), out_o.data(), 0, odd);
    EXPECT_EQ(out_a, out_o) << "call " << k;
  }
  textio::set_console_capture(nullptr);
  EXPECT_EQ(std::memcmp(aligned, odd, sizeof(MardoInstanceBlock)), 0);
  std::uint32_t calls = 0;
  std::memcpy(&calls, reinterpret_cast<const char*>(odd) + offsetof(MardoBlockContents, CallCounter), sizeof calls);
  EXPECT_EQ(calls, 14u);
  std::uint64_t steps = 0;
  std::memcpy(&steps,
              reinterpret_cast<const char*>(odd) + offsetof(MardoBlockContents, Work) +
                  offsetof(MardoWork, Keep) + offsetof(MardoStepState, StepCount),
              sizeof steps);
  EXPECT_EQ(steps, 14u + 2u * 30001u);  // one step a call and the two warm-ups
}

TEST_F(MardoEntry, LogFileInTheWorkingFolder) {
  write_file(root_dir() / "Default_Mardo.txt", "Version 2.19.6\n");
  EntryRun r;
  r.call(0.0, 1, 999, 1);
  r.call(0.04, 0, 999, 1);
  int logs = 0;
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(work_dir())) {
    const std::string name = e.path().filename().string();
    if (std::regex_match(name, std::regex("Mardo_Log_0_\\d{8}_\\d{6}\\.log"))) {
      ++logs;
      text = read_file(e.path());
    }
  }
  ASSERT_EQ(logs, 1);
  EXPECT_EQ(text.rfind("******************************\n*         P e l r a          *\n", 0), 0u) << text;
  EXPECT_NE(text.find("Configuration File: 2.19.6 \n"), std::string::npos);
  EXPECT_EQ(r.console.find("P e l r a"), std::string::npos);
}

}  // namespace

// One NaN or infinite sample on a measured power or a nominal power, in the
// external and the normal operating mode: the four set-points that leave the
// controller (outputs 0 to 3, and the reactive pair 34, 35) are numbers again
// in the very next call, and before the next bad sample they are back on the
// values of a run that never saw one.
TEST_F(MardoEntry, OneNonNumberSampleDoesNotLatchTheSetpoints) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  const int setpoints[] = {0, 1, 2, 3, 34, 35};
  constexpr int kGap = 25;  // calls between two bad samples
  for (double opMode : {3.0, 4.0}) {
    EntryRun clean, r;
    clean.in[0] = r.in[0] = opMode;
    int n = 0;
    auto call = [&] {
      clean.call(0.04 * n, n == 0 ? 1 : 0);
      r.call(0.04 * n, n == 0 ? 1 : 0);
      ++n;
    };
    for (int j = 0; j < kGap; ++j) call();
    for (int input : {20, 40, 50, 41, 43, 51, 53}) {
      for (double v : bad) {
        const double keep = r.in[input];
        r.in[input] = v;
        call();
        r.in[input] = keep;
        for (int j = 0; j < kGap; ++j) {
          call();
          for (int k : setpoints) {
            ASSERT_TRUE(std::isfinite(r.out[k]))
                << "mode " << opMode << ", input " << input << " = " << v << ", output " << k << ", call " << j;
            if (j == kGap - 1) {
              EXPECT_NEAR(r.out[k], clean.out[k], 1e-3 * (1.0 + std::fabs(clean.out[k])))
                  << "mode " << opMode << ", input " << input << " = " << v << ", output " << k;
            }
          }
        }
      }
    }
  }
}
