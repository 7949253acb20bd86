// The QTX entry and wrapper, called like the case calls them, with made-up
// input vectors: the first-call lines, the set-up log, task scheduling,
// instances, the statics swap and the logs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"
#include "textio/textio.hpp"
#include "qtx_test_util.hpp"

namespace {

using namespace korva;
using namespace korva::qtxtest;

// The process's working directory for the entry: <scratch>/run, with the
// configuration files one folder up.
const std::string& scratch() {
  static const std::string dir = [] {
    const std::string d = std::string(KORVA_TEST_BINARY_DIR) + "/qtx_wrapper_" + std::to_string(getpid());
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d + "/run");
    std::ofstream(d + "/CfgFile5.txt") << "Version Wrap\nInvCtlMod INVCTLMOD_BAT\n";
    std::ofstream(d + "/CfgFile6.txt") << "DcDc_Count 2\n";
    return d;
  }();
  return dir;
}

struct Call {
  double cfg[7] = {1, 0x102, 5, 0, 0, 9, 0};
  double in[40] = {};
  double out[27] = {};
  double out8[8] = {};
  double out100[100] = {};
  int32_t word = 0;
  double value = 0.0;
  void operator()(int32_t* state) {
    ZUR_QTX_CInterface(cfg, in, out, &word, &value, out8, out100, state);
    cfg[0] = 0;  // the request only on the first call
  }
};

class QtxWrapper : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool moved = false;
    if (!moved) {
      ASSERT_EQ(chdir((scratch() + "/run").c_str()), 0);
      moved = true;
    }
  }
};

// Runs first: the entry's first call in the process.
TEST_F(QtxWrapper, FirstCallLinesAndTheFreshBlockLog) {
  ASSERT_TRUE(g_qtx.EntryFirst) << "this test must make the process's first entry call";
  std::vector<int32_t> stor(20000, 0);
  Call call;
  call.in[0] = 0.0;
  Console con;
  call(stor.data());
  const std::string first = "At start of ZUR_QTX_CInterface...\n"
                            "Number of bytes used for storing internal state data: 53728\n"
                            "This is : 13432 Integer state variables...\n";
  ASSERT_EQ(con.text.substr(0, first.size()), first);
  const std::string log = replace_all(con.text.substr(first.size()), scratch() + "/run/../", "<cfgdir>/");
  EXPECT_EQ(log, slurp(std::string(KORVA_TEST_CASES_DIR) + "/qtx/first_call.log"));
  EXPECT_EQ(call.out[0], 3000.0);  // the fast task's nominal carrier period, 16666 ticks
  // The first call's zero-vector share 0.004 of the period: 66 ticks.
  EXPECT_NEAR(call.out[2], 2.0 * 66.0 / 16666.0 - 1.0, 1e-12);
  con.text.clear();
  Call again;
  again.cfg[0] = 0;
  again(stor.data());
  EXPECT_EQ(con.text, "");  // no first-call lines, nothing logged
}

TEST_F(QtxWrapper, TasksRunOnTheirCalls) {
  std::vector<int32_t> stor(20000, 0);
  auto* b = reinterpret_cast<QtxInstanceBlock*>(stor.data());
  Call call;
  Console con;
  for (int n = 1; n <= 1200; ++n) {
    call(stor.data());
    if (n == 1) qtx_put<uint32_t>(b, kSched_Task3Off, 1);  // task 3 off: its counter still wraps
    EXPECT_EQ(qtx_get<uint32_t>(b, kSched_Task1Cnt), static_cast<uint32_t>(n % 6)) << n;
    EXPECT_EQ(qtx_get<uint32_t>(b, kSched_Task2Cnt), static_cast<uint32_t>(n % 60)) << n;
    EXPECT_EQ(qtx_get<uint32_t>(b, kSched_Task3Cnt), static_cast<uint32_t>(n % 600)) << n;
    EXPECT_EQ(qtx_get<uint16_t>(b, kRec_RateCnt1), n % 6);
    EXPECT_EQ(b->hdr.StepCount, static_cast<uint32_t>(n - 1));
  }
}

TEST_F(QtxWrapper, ProgressMarksOfInstanceOne) {
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  std::string marks;
  for (int n = 1; n <= 6001; ++n) {
    Console con;
    ZUR_QTX_Wrapper(&in, &out, &par, 1, 1, nullptr);
    if (n == 1) {
      EXPECT_EQ(con.text.substr(0, 1), "|");
    } else if (!con.text.empty()) {
      marks += std::to_string(n) + con.text + " ";
    }
  }
  EXPECT_EQ(marks, "601* 1201* 1801* 2401* 3001* 3601* 4201* 4801* 5401* 6001| ");
}

TEST_F(QtxWrapper, ModesZeroAndTwo) {
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  par.CfgFileNo = 5;
  std::snprintf(par.CfgDir, sizeof par.CfgDir, "%s/", scratch().c_str());
  Console con;
  QtxInstanceBlock* b = ZUR_QTX_Wrapper(&in, &out, &par, 11, 2, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->hdr.Initialised, 0u);
  EXPECT_EQ(con.text, "");
  in.InitReq = 1;
  EXPECT_EQ(ZUR_QTX_Wrapper(&in, &out, &par, 11, 0, nullptr), b);
  EXPECT_EQ(b->hdr.Initialised, 1u);
  EXPECT_NE(con.text.find("Read Config done\n"), std::string::npos);
  EXPECT_EQ(qtx_get<uint32_t>(b, kSched_Task1Cnt), 0u);  // no task ran
  EXPECT_EQ(qtx_get<uint16_t>(b, kRec_RateCnt1), 0);
  EXPECT_EQ(out.SwFreq, 0.0);
}

TEST_F(QtxWrapper, GridCodeNumbersWithoutASetGiveDeBdew) {
  for (uint32_t n : {0u, 1u, 11u, 43u, 4294967295u}) {
    EXPECT_STREQ(QTX_GridCodeTitle(n), "Parameter set: DE BDEW\n");
  }
  EXPECT_STREQ(QTX_GridCodeTitle(9), "Parameter set: 50Hz\n");
  EXPECT_STREQ(QTX_GridCodeTitle(42), "Parameter set: PT Portaria 73\n");
  for (double n : {0.0, 1.0, 11.0, 43.0, -3.0}) {
    std::vector<int32_t> stor(20000, 0);
    Call call;
    call.cfg[5] = n;
    Console con;
    call(stor.data());
    EXPECT_NE(con.text.find("Parameter set: DE BDEW\n"), std::string::npos) << n;
  }
}

TEST_F(QtxWrapper, HeapInstancesAndTheirBanner) {
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  in.InitReq = 1;
  Console con;
  QtxInstanceBlock* b5 = ZUR_QTX_Wrapper(&in, &out, &par, 5, 1, nullptr);
  ASSERT_NE(b5, nullptr);
  EXPECT_NE(con.text.find("*   Internal state buffer    *\n"), std::string::npos);
  EXPECT_EQ(con.text.find("External"), std::string::npos);
}

// Two case buffers and two heap instances called in turn keep their own
// step counts, rate counters and statics.
TEST_F(QtxWrapper, InstancesCalledInTurnKeepTheirOwnState) {
  std::vector<int32_t> s1(20000, 0), s2(20000, 0);
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  Console con;
  auto* a = reinterpret_cast<QtxInstanceBlock*>(s1.data());
  auto* c = reinterpret_cast<QtxInstanceBlock*>(s2.data());
  QtxInstanceBlock* h5 = nullptr;
  QtxInstanceBlock* h7 = nullptr;
  constexpr std::size_t kProbe = 9520;  // a static of the last runs
  for (int n = 1; n <= 70; ++n) {
    in.InitReq = n == 1;
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, a);
    if (n % 2 == 0) ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, c);
    h5 = ZUR_QTX_Wrapper(&in, &out, &par, 5, 1, nullptr);
    if (n % 7 == 0) h7 = ZUR_QTX_Wrapper(&in, &out, &par, 7, 1, nullptr);
    // Stand-in for a task that keeps a count in a static: each block's copy
    // of the statics carries its own count from call to call.
    qtx_put<uint32_t>(a, kProbe, qtx_get<uint32_t>(a, kProbe) + 1);
  }
  EXPECT_EQ(a->hdr.StepCount, 69u);
  EXPECT_EQ(c->hdr.StepCount, 34u);
  EXPECT_EQ(qtx_get<uint16_t>(a, kRec_RateCnt2), 70 % 60);
  EXPECT_EQ(qtx_get<uint16_t>(c, kRec_RateCnt2), 35);
  ASSERT_NE(h7, nullptr);
  EXPECT_EQ(qtx_get<uint16_t>(h7, kRec_RateCnt1), 10 % 6);
  EXPECT_EQ(qtx_get<uint32_t>(a, kProbe), 70u);
  EXPECT_EQ(qtx_get<uint32_t>(c, kProbe), 0u);
  EXPECT_EQ(qtx_get<uint32_t>(h5, kProbe), 0u);
  // A further step of the first block keeps its count.
  ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, a);
  EXPECT_EQ(qtx_get<uint32_t>(a, kProbe), 70u);
  EXPECT_EQ(qtx_get<uint32_t>(c, kProbe), 0u);
}

TEST_F(QtxWrapper, SaveAndRestoreOfTheStatics) {
  std::vector<uint8_t> img(kStaticsSize), back(kStaticsSize, 0xEE);
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> keep(g_qtxstatics.image, g_qtxstatics.image + kStaticsSize);
  ZUR_QTX_RestoreGlobals(img.data());
  ZUR_QTX_SaveGlobals(back.data());
  for (std::size_t i = 0; i < kStaticsSize; ++i) {
    const bool gap = (i >= 4348 && i < 4352) || i >= 4396;
    EXPECT_EQ(back[i], gap ? 0xEE : img[i]) << i;
  }
  ZUR_QTX_RestoreGlobals(keep.data());
}

// Set-up and 600 calls with the case's buffer at an address 4 mod 8.
TEST_F(QtxWrapper, BufferAtAnAddressFourModEight) {
  auto raw = std::make_unique<uint64_t[]>(10851);
  std::memset(raw.get(), 0, 10851 * 8);
  int32_t* state = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(raw.get()) + 4);
  ASSERT_EQ(reinterpret_cast<uintptr_t>(state) % 8, 4u);
  Call call;
  Console con;
  for (int n = 0; n < 600; ++n) {
    call.in[0] = n * 1e-4;
    call(state);
  }
  auto* b = reinterpret_cast<QtxInstanceBlock*>(state);
  EXPECT_EQ(b->hdr.StepCount, 599u);
  EXPECT_DOUBLE_EQ(qtx_get<double>(b, offsetof(QtxBlockHeader, PrevTime)), 599e-4);
  EXPECT_NEAR(call.out100[24], 1e-4, 1e-15);  // this call's time step
}

TEST_F(QtxWrapper, LogFilesOpenContinueAndClose) {
  std::vector<int32_t> stor(20000, 0), copy(20000, 0);
  auto* b = reinterpret_cast<QtxInstanceBlock*>(stor.data());
  Call call;
  call.cfg[3] = 1;  // log to a file
  const int before = QTX_LogOpenCount();
  {
    Console con;
    call(stor.data());
    EXPECT_EQ(con.text.find("Init done"), std::string::npos);  // the log went to the file
  }
  EXPECT_EQ(QTX_LogOpenCount(), before + 1);
  QtxLogSink sink = QTX_LogStream(b);
  ASSERT_NE(sink.file, nullptr);
  std::string name;
  for (const auto& e : std::filesystem::directory_iterator(scratch() + "/run")) {
    const std::string f = e.path().filename().string();
    if (f.rfind("QTX_", 0) == 0 && f.find(".log") != std::string::npos) name = e.path().string();
  }
  ASSERT_FALSE(name.empty());
  // A second request: the old log is closed (or continued when the name
  // is the same); never two open logs for one block.
  call.cfg[0] = 1;
  call(stor.data());
  EXPECT_EQ(QTX_LogOpenCount(), before + 1);
  QTX_LogFlush(QTX_LogStream(b));
  EXPECT_NE(slurp(name).find("Init done\n"), std::string::npos);
  // A copy of the block (as restored from a snapshot) does not own the log:
  // it logs to the console.
  copy = stor;
  EXPECT_EQ(QTX_LogStream(reinterpret_cast<QtxInstanceBlock*>(copy.data())).file, nullptr);
  QTX_LogClose(b);
  EXPECT_EQ(QTX_LogOpenCount(), before);
}

TEST_F(QtxWrapper, UncreatableLogFallsBackToTheConsole) {
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  par.LogToFile = 1;
  std::snprintf(par.LogDir, sizeof par.LogDir, "%s", "/nonexistent/dir/");
  in.InitReq = 1;
  std::vector<int32_t> stor(20000, 0);
  Console con;
  ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
  EXPECT_NE(con.text.find("could not be created"), std::string::npos);
  EXPECT_NE(con.text.find("Init done\n"), std::string::npos);
}

TEST_F(QtxWrapper, HundredIdsAtMostThenTerminate) {
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  Console con;
  int free_slots = 0;
  for (int32_t k : g_qtx.Keys) free_slots += k == 0;
  int served = 0;
  for (int32_t id = 1000; id < 1200; ++id) served += ZUR_QTX_Wrapper(&in, &out, &par, id, 2, nullptr) != nullptr;
  int used = 0;
  for (int32_t k : g_qtx.Keys) used += k != 0;
  EXPECT_EQ(used, 100);
  EXPECT_EQ(served, free_slots);  // every free slot was served, no more
  EXPECT_NE(con.text.find("all 100 instance slots are in use"), std::string::npos);
  ZUR_QTX_Terminate();
  for (int32_t k : g_qtx.Keys) EXPECT_EQ(k, 0);
  EXPECT_EQ(g_qtx.CallCount, 0u);
  EXPECT_NE(ZUR_QTX_Wrapper(&in, &out, &par, 1000, 2, nullptr), nullptr);
  ZUR_QTX_Terminate();
}

}  // namespace

namespace {

// Log numbers are written with a decimal point whatever locale the program
// has set.
TEST_F(QtxWrapper, LogNumbersIgnoreTheProgramLocale) {
  const std::string old = setlocale(LC_ALL, nullptr);
  if (setlocale(LC_ALL, "de_DE.utf8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  QtxInstanceBlock blk{};
  Console con;
  QTX_LogPrintf(QTX_LogStream(&blk), "HzRtg: %4.2f\n", 50.5);
  setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(con.text, "HzRtg: 50.50\n");
}

// After the whole set-up with a file that sets no key: defaults survive
// where no later step writes, the rating set's values where it does.
TEST_F(QtxWrapper, SettingsAfterTheWholeSetUp) {
  std::vector<int32_t> stor(20000, 0);
  auto* b = reinterpret_cast<QtxInstanceBlock*>(stor.data());
  Call call;
  call.cfg[2] = 77;  // no such file
  call.cfg[4] = 1;   // start-up hold of 6 calls
  Console con;
  call(stor.data());
  EXPECT_NE(con.text.find("ZUR inverter config file not found!!!\nRunning on Defaults!!!\nRead Config done\n"),
            std::string::npos);
  EXPECT_EQ(b->par.AcCtl_AmpDQkp, 0.0f);
  EXPECT_EQ(b->par.SvmMod, 7);
  EXPECT_EQ(b->par.WCtlHzBatMod, 0);
  EXPECT_EQ(b->par.Dcs_GriChaEna, 0);
  EXPECT_EQ(b->par.Hw_StkCfg2, 7);
  EXPECT_EQ(b->par.GriErrTm, 0);
  EXPECT_EQ(b->par.WGraStr, 1000.0f);
  EXPECT_EQ(b->par.VolRtgPk, std::sqrt(0.6666667f) * 385.0f);
  // Kept values from their working fields, derived command inputs.
  EXPECT_EQ(b->hdr.WGra, 1.0f);
  EXPECT_EQ(b->hdr.DcAmpSptGra, 500.0f);
  EXPECT_EQ(qtx_get<float>(b, kCmd_1012), 2200.0f);
  uint32_t bits;
  const float c25 = b->par.Hw_Const25;
  std::memcpy(&bits, &c25, 4);
  EXPECT_EQ(qtx_get<uint32_t>(b, kCmd_1120), bits);
  // The start-up hold of one unit (6 calls) is over from call 7 on.
  EXPECT_EQ(qtx_get<float>(b, kCmd_WGra), 10.0f);
  for (int n = 2; n <= 7; ++n) call(stor.data());
  EXPECT_EQ(qtx_get<float>(b, kCmd_WGra), 1.0f);
  // The statics that the finishing step and the reader wrote are live.
  EXPECT_EQ(qtx_static_get<float>(kSt_GriForm_AcCtl_PhsAngDlTm), 0.26f);
  EXPECT_EQ(qtx_static_get<uint8_t>(kSt_Dcs_ActUnt), 255);
}

// A working directory too long for the 256-character paths: logged, and
// the configuration file counts as missing.
TEST_F(QtxWrapper, WorkingDirectoryTooLongForThePaths) {
  QtxWrapIn in;
  QtxWrapOut out;
  QtxWrapPar par;
  par.ModelCode = 0x102;
  par.CfgFileNo = 3;
  par.PathsTooLong = true;
  in.InitReq = 1;
  std::vector<int32_t> stor(20000, 0);
  Console con;
  ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
  EXPECT_NE(con.text.find("Configuration directory: the working directory is too long\n"
                          "ZUR inverter config file not found!!!\nRunning on Defaults!!!\n"),
            std::string::npos);
}

// Driven through the entry alone (rated 385 V at 50 Hz on both voltage
// sets, 900 V DC on the link and the stacks, the command value 750 V, the
// acknowledgement flag set, 100 A) for 3.5 s, past the chart's feed-in at about 3.1 s: the values task 1 and
// its charts read hold what their producers give.
TEST_F(QtxWrapper, TaskThreesValuesAndTheFramesCommandsReachTaskOne) {
  std::vector<int32_t> stor(20000, 0);
  auto* b = reinterpret_cast<QtxInstanceBlock*>(stor.data());
  Call call;
  call.cfg[2] = 77;  // no file: the model's settings
  call.value = 750.0;
  call.in[13] = call.in[14] = call.in[15] = 900.0;
  call.in[20] = 0.5;
  call.in[24] = 50.0;
  call.in[37] = 1.0;
  const double pk = 385.0 * std::sqrt(2.0 / 3.0), w = 2.0 * 3.14159265358979323846 * 50.0;
  Console con;
  for (int n = 0; n < 21000; ++n) {
    const double t = n / 6000.0;
    call.in[0] = t;
    for (int k = 0; k < 3; ++k) {
      const double ph = w * t - k * 2.0943951023931953;
      call.in[1 + k] = call.in[4 + k] = pk * std::sqrt(3.0) * std::sin(ph + 3.14159265358979323846 / 6.0);
      call.in[10 + k] = 100.0 * std::sin(ph);
    }
    call(stor.data());
  }
  // The frame's commands without an input: no active-power limit, the
  // rated voltage.
  EXPECT_EQ(qtx_get<float>(b, kCmd_WSptMaxCmd), 2200.0f);
  EXPECT_EQ(qtx_get<float>(b, kCmd_WSptMinCmd), -2200.0f);
  EXPECT_EQ(qtx_get<float>(b, kCmd_VolCmd), 1.0f);
  // The chart's inputs: the error masks of task 3, the nominal amplitude
  // sqrt(2/3) VolRtg, the DC voltage command, the acknowledgement.
  const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  const QtxChartIn& ci = g.ChartIn;
  EXPECT_EQ(ci.SupvFltMskA, 0xD77C0u);
  EXPECT_EQ(ci.SupvFltMskB, 0x1A16Fu);
  EXPECT_EQ(ci.SupvFltMskD, 0xE000u);
  EXPECT_EQ(ci.BatFltMsk, 0xFu);
  EXPECT_EQ(ci.DcStartGriMsk, 0xE07Du);
  EXPECT_FLOAT_EQ(ci.VolAmpNom, static_cast<float>(pk));
  EXPECT_EQ(ci.DcVolSptCmd, 750.0f);
  EXPECT_EQ(ci.FltAckIn, 1);
  // The chart's frequency gradient: the command value +1024 (2.0 Hz/s
  // from the defaults) as task 3 limits it to [1e-6, 10000].
  const QtxTask2Work t2 = qtx_rec_get<QtxTask2Work>(b);
  EXPECT_EQ(t2.ToT1[t2.ToT1Idx != 0 ? 1 : 0].HzSptGra, 2.0f);
  // Task 1's protection values from task 3: first-order coefficients of
  // the 0.5 s filters, the reconnection time GriErrTm (0 after the
  // finishing step) 1000 + 10 steps, the voltage word scale
  // ScalVolAc / 65535.
  const QtxGriMngProt pr = qtx_rec_get<QtxGriMngProt>(b);
  EXPECT_NEAR(pr.T3.Aid_VolFilCoef, 1.0 - std::exp(-0.002), 1e-7);
  EXPECT_NEAR(pr.T3.Pld_FilCoef, 1.0 - std::exp(-0.002), 1e-7);
  EXPECT_EQ(pr.T3.GriMon_ReconTm, 10u);
  EXPECT_FLOAT_EQ(pr.T3.MeasVolIn_Scal, 1500.0f / 65535.0f);
  EXPECT_EQ(pr.T3.HzDif_ClampHiEna, 1);
  EXPECT_EQ(pr.T3.HzDif_ClampLoEna, 1);
  EXPECT_FLOAT_EQ(pr.T3.HzDif_ClampLo, -pr.T3.HzDif_ClampHi);
  EXPECT_GT(pr.T3.HzDif_ClampHi, 0.0f);
  // The one-minute averages run while the operating state is above 1.
  EXPECT_EQ(qtx_get<int32_t>(b, kCtl_OpState), 7);
  EXPECT_EQ(qtx_rec_get<QtxTask3Sup>(b).Avg_Ena, 1);
}

}  // namespace
