// The instance wrapper: heap instances, the reload schedule and the warm-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "mardo_test_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;
using namespace korva::mardo;
using namespace mardo_test;

// The second argument goes into In20, and the heap test reads it back as Signals.PoiPwrAt. The 3
// in In0 matches the PlantOpMode the warm-up test expects once the caller's mode is mapped again.
MardoWrapIn wrap_in(double time, double poiPwrAt) {
  MardoWrapIn in{};
  in.Time = time;
  in.In0 = 3;
  in.StartWord = 5;
  in.In20 = poiPwrAt;
  in.InvAvail[0] = in.InvAvail[1] = in.InvAvail[2] = 1;
  return in;
}

MardoWrapPar wrap_par(bool open_log) {
  MardoWrapPar p;
  p.SampleTime = 0.04f;
  p.CfgFileNo = 999;
  p.OpenLog = open_log ? 1 : 0;
  p.LogDir = work_dir().string() + "/./";
  // The reload test puts its configuration files in this folder. The trailing slash shows on the
  // console: that test expects "/..//Mardo_Cfg8.txt", with a second slash before the file name, so
  // dropping it here breaks the check.
  p.CfgDir = work_dir().string() + "/../";
  return p;
}

// Instances outlive a call and are found again by their ID, so each test ends with
// mrd_Mardo_Terminate; instances left over would take up places among the 100 and spoil the
// counts.
class MardoWrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    clean_files();
    textio::set_console_capture(&console);
    textio::set_error_capture(&errors);
  }
  void TearDown() override {
    // The captures point at members of this fixture, so they must be detached before it is
    // destroyed. Detaching them first also keeps anything printed during the termination out of
    // the strings.
    textio::set_console_capture(nullptr);
    textio::set_error_capture(nullptr);
    mrd_Mardo_Terminate();
    clean_files();
  }
  std::string console, errors;
};

TEST_F(MardoWrapper, HundredHeapInstancesKeepTheirStatesAndTheNextIsRefused) {
  MardoWrapOut out{};
  std::vector<MardoInstanceBlock*> blocks;
  for (std::uint32_t id = 1; id <= 100; ++id) {
    // Each instance gets a power of its own, 10 for the first up to 1000 for the last, so that
    // state mixed up between instances shows in the second loop.
    MardoWrapIn in = wrap_in(0.0, 10.0 * id);
    MardoWrapPar par = wrap_par(true);
    // With a null last argument the wrapper keeps the state on the heap; the banner checked below
    // calls this the internal buffer.
    MardoInstanceBlock* b = mrd_Mardo_Wrapper(&in, &out, &par, 1000 + id, 1, nullptr);
    ASSERT_NE(b, nullptr);
    blocks.push_back(b);
  }
  EXPECT_NE(console.find("*   Internal state buffer    *\n"), std::string::npos);
  EXPECT_EQ(console.find("External"), std::string::npos);
  EXPECT_EQ(mrd_HeapInstanceCount(), 100);

  MardoWrapIn in = wrap_in(0.0, 1.0);
  MardoWrapPar par = wrap_par(true);
  EXPECT_EQ(mrd_Mardo_Wrapper(&in, &out, &par, 5000, 1, nullptr), nullptr);
  EXPECT_NE(errors.find("instance 5000 refused"), std::string::npos) << errors;
  EXPECT_EQ(mrd_HeapInstanceCount(), 100);

  // A second call finds each instance where it was, with its own state.
  for (std::uint32_t id = 1; id <= 100; ++id) {
    MardoWrapIn in2 = wrap_in(0.04, 0.0);
    MardoWrapPar par2 = wrap_par(false);
    MardoInstanceBlock* before = blocks[id - 1];
    // This is read before the second call, whose input power is 0. It must still be the first
    // call's value, for example 420 for id 42.
    EXPECT_EQ(before->Signals.PoiPwrAt.f(), static_cast<float>(10.0 * id));
    EXPECT_EQ(before->CallCounter, 1u);
    MardoInstanceBlock* b = mrd_Mardo_Wrapper(&in2, &out, &par2, 1000 + id, 1, nullptr);
    EXPECT_EQ(b, before);
    EXPECT_EQ(b->CallCounter, 2u);
    EXPECT_EQ(b->Work.Keep.StepCount.get(), 2u);
  }
}

TEST_F(MardoWrapper, ReloadSlotsFireOnceAndTheLastFileIsRead) {
  write_file(root_dir() / "Default_Mardo.txt",
             "ReloadTime[2] 10\nReloadFile[2] 7\nReloadTime[3] 10\nReloadFile[3] 8\n");
  write_file(root_dir() / "Mardo_Cfg7.txt", "Meas.FacNom 70\n");
  write_file(root_dir() / "Mardo_Cfg8.txt", "Sync.AbortTm 88\n");
  MardoWrapOut out{};
  MardoInstanceBlock* b = nullptr;
  // Both slots fall due at 10 s. The call at 9.96 comes one sample too early, 10.0 fires them, and
  // 10.04 and 20.0 show that a slot marked done does not fire again.
  for (double t : {0.0, 9.96, 10.0, 10.04, 20.0}) {
    MardoWrapIn in = wrap_in(t, 0.0);
    MardoWrapPar par = wrap_par(t == 0.0);
    b = mrd_Mardo_Wrapper(&in, &out, &par, 7, 1, nullptr);
  }
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Parameters.f(kP_Sync_AbortTm), 88.0f);
  // File 7 would have set 70. Its slot is marked done just like slot 3, but of the slots due in
  // the same call only the last one's file is read.
  EXPECT_EQ(b->Parameters.i(kP_Meas_FacNom), 50);
  EXPECT_EQ(b->ReloadDone[2], 1);
  EXPECT_EQ(b->ReloadDone[3], 1);
  EXPECT_EQ(b->ReloadDone[0], 0);
  const std::string once = "t = 10.000: Reading additional config file\nOpening ";
  EXPECT_NE(console.find(once), std::string::npos) << console;
  // Equal first and last positions mean the text occurs exactly once; the check above has ruled
  // out that it is absent.
  EXPECT_EQ(console.find("Reading additional"), console.rfind("Reading additional"));
  EXPECT_EQ(console.find("Mardo_Cfg7.txt"), std::string::npos);
  EXPECT_NE(console.find("/..//Mardo_Cfg8.txt\nSync.AbortTm: 88.000\n"), std::string::npos);
}

TEST_F(MardoWrapper, TwelfthCallRunsTheWarmUp) {
  MardoWrapOut out{};
  MardoInstanceBlock* b = nullptr;
  for (int call = 0; call < 11; ++call) {
    MardoWrapIn in = wrap_in(0.04 * call, 0.0);
    MardoWrapPar par = wrap_par(call == 0);
    b = mrd_Mardo_Wrapper(&in, &out, &par, 3, 1, nullptr);
  }
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Work.Keep.StepCount.get(), 11u);
  EXPECT_EQ(b->WarmUpDone, 0);
  MardoWrapIn in = wrap_in(0.44, 0.0);
  MardoWrapPar par = wrap_par(false);
  b = mrd_Mardo_Wrapper(&in, &out, &par, 3, 1, nullptr);
  // Eleven earlier steps, this call's own step and two warm-up halves of 30,001 make 60,014.
  // CallCounter counts wrapper calls instead, so it reads 12.
  EXPECT_EQ(b->Work.Keep.StepCount.get(), 11u + 1u + 60002u);
  EXPECT_EQ(b->WarmUpDone, 1);
  EXPECT_EQ(b->CallCounter, 12u);
  // The second half ran with operating mode 4: the 60 s timer counted 30,001
  // steps (30,000 increments of the sample time).
  EXPECT_NEAR(b->Work.Keep.TimerB, 1200.0f, 1.0f);
  EXPECT_EQ(b->Signals.PlantOpMode.i(), 4);
  // The next call maps the caller's mode again, and runs one step only.
  MardoWrapIn in2 = wrap_in(0.48, 0.0);
  b = mrd_Mardo_Wrapper(&in2, &out, &par, 3, 1, nullptr);
  EXPECT_EQ(b->Signals.PlantOpMode.i(), 3);
  EXPECT_EQ(b->Work.Keep.StepCount.get(), 11u + 1u + 60002u + 1u);
  EXPECT_EQ(b->Work.Keep.TimerB, 0.0f);
}

// Listing the folder itself takes a descriptor, which is included in every count alike, so only
// the difference between two counts has a meaning.
int open_fds() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
  return n;
}

// Each opening of the log closes the previous file; one within the same
// second (the same file name) goes on in the open file, so the banner and
// "Init done" of the first opening stay in the log.
TEST_F(MardoWrapper, ReopeningTheLogClosesThePreviousFileOrGoesOnInIt) {
  MardoWrapOut out{};
  const int before = open_fds();
  for (int k = 0; k < 3; ++k) {
    MardoWrapIn in = wrap_in(0.04 * k, 0.0);
    MardoWrapPar par = wrap_par(true);
    par.LogToFile = 1;
    MardoInstanceBlock* b = mrd_Mardo_Wrapper(&in, &out, &par, 21, 1, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(b->Log, 2);
  }
  EXPECT_EQ(open_fds(), before + 1);
  mrd_Mardo_Terminate();
  EXPECT_EQ(open_fds(), before);
  // The logs in the order of their names (their time stamps): the first
  // holds the set-up, and the three openings each asked for the initial
  // configuration read.
  std::vector<std::filesystem::path> logs;
  for (const auto& e : std::filesystem::directory_iterator(work_dir()))
    if (e.path().filename().string().rfind("Mardo_Log_21_", 0) == 0) logs.push_back(e.path());
  std::sort(logs.begin(), logs.end());
  ASSERT_FALSE(logs.empty());
  // The number of files depends on the clock: one if all three openings fall within the same
  // second, up to three if each has a second of its own.
  ASSERT_LE(logs.size(), 3u);
  const std::string first = read_file(logs.front());
  EXPECT_EQ(first.rfind("******************************\n", 0), 0u) << first;
  EXPECT_NE(first.find("Pelra ID: 21\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Init done\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Set Model done\n"), std::string::npos) << first;
  std::string all;
  for (const auto& l : logs) all += read_file(l);
  std::size_t reads = 0;
  // Counting over the joined logs gives the same result however the openings were split between
  // files.
  for (std::size_t p = all.find("Opening "); p != std::string::npos; p = all.find("Opening ", p + 1)) ++reads;
  EXPECT_EQ(reads, 3u) << all;
}

TEST_F(MardoWrapper, LogThatCannotBeOpenedGoesToStandardOutput) {
  MardoWrapOut out{};
  MardoWrapIn in = wrap_in(0.0, 0.0);
  MardoWrapPar par = wrap_par(true);
  par.LogToFile = 1;
  // The folder does not exist, so the opening fails. The call must still return an instance, with
  // its banner on the console.
  par.LogDir = (root_dir() / "no_such_folder").string();
  MardoInstanceBlock* b = mrd_Mardo_Wrapper(&in, &out, &par, 9, 1, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(errors.find("cannot open the log file"), std::string::npos) << errors;
  EXPECT_NE(console.find("Pelra ID: 9\n"), std::string::npos);
  EXPECT_EQ(b->Log, kLogStdout);
}

TEST_F(MardoWrapper, FirstCallWithoutOpenLogWritesToStandardOutput) {
  MardoWrapOut out{};
  MardoWrapIn in = wrap_in(0.0, 0.0);
  MardoWrapPar par = wrap_par(false);
  MardoInstanceBlock* b = mrd_Mardo_Wrapper(&in, &out, &par, 11, 1, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(console.find("Pelra ID: 11\n"), std::string::npos);
  // No open-log flag: no initial configuration read.
  EXPECT_EQ(console.find("Reading initial config file"), std::string::npos);
}

}  // namespace
