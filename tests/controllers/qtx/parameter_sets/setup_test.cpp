// The parameter sets inside the frame's set-up of a new instance: the title
// line and the set's 261 lines between the frame's lines, the values after
// the finishing step, and the set number as the entry converts it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controllers/qtx/parameter_sets/parameter_set_ops.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"
#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;
namespace fs = std::filesystem;

fs::path FreshDir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("qtx_parsets_" + std::to_string(::getpid()) + "_" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ReadOnlyLog(const fs::path& dir) {
  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".log") logs.push_back(e.path());
  if (logs.size() != 1) return "found " + std::to_string(logs.size()) + " logs";
  std::ifstream in(logs[0], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Buffer {
  alignas(8) unsigned char bytes[kBlockBytes + 8] = {};
};

// Sets up a fresh instance 0 through the wrapper (set-up only) and returns its log.
std::string SetUpInstance(std::uint32_t setNumber, Buffer& buf, const std::string& tag,
                          const std::string& cfgFile = std::string()) {
  const fs::path dir = FreshDir(tag);
  if (!cfgFile.empty()) std::ofstream(dir / "CfgFile4711.txt", std::ios::binary) << cfgFile;
  QtxWrapIn in{};
  in.InitReq = 1;
  QtxWrapOut out{};
  QtxWrapPar par{};
  par.CfgFileNo = 4711;  // no such file: the reader logs its two lines and changes nothing
  par.ModelCode = 1;
  par.GridCodeSet = setNumber;
  par.LogToFile = 1;
  const std::string d = dir.string() + "/";
  std::snprintf(par.CfgDir, sizeof par.CfgDir, "%s", d.c_str());
  std::snprintf(par.LogDir, sizeof par.LogDir, "%s", d.c_str());
  // An address 4 mod 8, as in the case's integer storage.
  void* block = buf.bytes + 4;
  EXPECT_NE(ZUR_QTX_Wrapper(&in, &out, &par, 0, 0, block), nullptr);
  QTX_LogClose(static_cast<QtxInstanceBlock*>(block));
  std::string log = ReadOnlyLog(dir);
  fs::remove_all(dir);
  return log;
}

// The title line and the set's lines stand between the rating set's line
// and "Set Model done".
void ExpectSetInLog(const std::string& log, std::uint32_t number, int expectSet) {
  const QtxParSetChoice c = QTX_SelectParSet(number);
  const std::string body = std::string(c.titleLine) + ApplySet(expectSet).log + "Set Model done\n";
  const std::size_t at = log.find(body);
  EXPECT_NE(at, std::string::npos) << "set number " << number << "\n" << log.substr(0, 2000);
  EXPECT_LT(log.find("Set Defaults done\n"), at) << number;
  EXPECT_EQ(log.find("Parameter set: "), at) << number;  // one title line only
}

TEST(QtxParSetSetUp, TitleAndLinesInTheInstanceLog) {
  struct Row {
    std::uint32_t number;
    int set;
  };
  const Row rows[] = {{9, 9}, {36, 36}, {1, 1}, {0, 1}, {29, 1}, {43, 1}, {4294967295u, 1}, {2, 2}, {31, 31}};
  for (const Row& r : rows) {
    Buffer buf;
    const std::string log = SetUpInstance(r.number, buf, std::to_string(r.number));
    ExpectSetInLog(log, r.number, r.set);
  }
  Buffer buf;
  const std::string log = SetUpInstance(9, buf, "title9");
  EXPECT_NE(log.find("Parameter set: 50Hz\nHzRtg 50\nHzSpt 50\n"), std::string::npos);
}

// The finishing step overwrites three of the set's fields; the log keeps the set's texts.
TEST(QtxParSetSetUp, FinishingStepOverridesThreeSettings) {
  Buffer buf;
  const std::string log = SetUpInstance(1, buf, "finish");
  EXPECT_NE(log.find("\nGriErrTm 30\n"), std::string::npos);
  EXPECT_NE(log.find("\nWGraRecon 0.001333\n"), std::string::npos);
  EXPECT_NE(log.find("\nWGraStr 100\n"), std::string::npos);
  const auto* b = reinterpret_cast<const QtxInstanceBlock*>(buf.bytes + 4);
  EXPECT_EQ(qtx_get<std::int32_t>(b, kPar + offsetof(QtxParameters, GriErrTm)), 0);
  EXPECT_EQ(qtx_get<float>(b, kPar + offsetof(QtxParameters, WGraRecon)), 10.0f);
  EXPECT_EQ(qtx_get<float>(b, kPar + offsetof(QtxParameters, WGraStr)), 1000.0f);
  // The other settings carry the set's values: a sample against the set itself.
  EXPECT_EQ(qtx_get<float>(b, kPar + offsetof(QtxParameters, VCtl_Hi1Lim)), 1.15f);
  EXPECT_EQ(qtx_get<float>(b, kCmd_HzSpt), 50.0f);
}

// The case's real set number reaches the selection truncated: 2.7 selects
// set 2, -3 becomes 4294967295 and selects DE BDEW.
TEST(QtxParSetSetUp, SetNumberThroughTheEntry) {
  const fs::path dir = FreshDir("entry");
  const fs::path old = fs::current_path();
  fs::current_path(dir);  // the entry takes its log folder from the working directory
  struct Row {
    double setting;
    int set;
  };
  const Row rows[] = {{2.7, 2}, {-3.0, 1}, {36.0, 36}};
  testing::internal::CaptureStdout();
  std::vector<std::string> logs;
  for (const Row& r : rows) {
    std::vector<std::int32_t> state(20000, 0);
    const double cfg[7] = {1, 1, 4711, 1, 0, r.setting, 0};
    double in[64] = {};
    double out[64] = {}, out8[8] = {}, out100[100] = {};
    const std::int32_t cmdWord = 0;
    const double cmdValue = 0;
    ZUR_QTX_CInterface(cfg, in, out, &cmdWord, &cmdValue, out8, out100, state.data());
    QTX_LogClose(reinterpret_cast<QtxInstanceBlock*>(state.data()));
    logs.push_back(ReadOnlyLog(dir));
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  }
  testing::internal::GetCapturedStdout();
  fs::current_path(old);
  fs::remove_all(dir);
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const std::uint32_t number = rows[k].set == 1 ? 4294967295u : static_cast<std::uint32_t>(rows[k].setting);
    ExpectSetInLog(logs[k], number, rows[k].set);
  }
}

// The configuration file takes the enumerator names with the codes of the
// sets: every enumerated key that a file can set, with each enumerator of its
// enumeration in turn.
TEST(QtxParSetSetUp, ConfigurationFileUsesTheSameCodes) {
  for (int round = 0; round < 6; ++round) {
    std::string cfg;
    std::vector<std::pair<const QtxParKey*, QtxEnumerator>> expect;
    for (const QtxParKey& k : kQtxParKeys) {
      if (k.type != QtxParType::E || k.file != QtxParFile::Yes) continue;
      const auto names = QTX_Enumerators(k.enumeration);
      const QtxEnumerator& en = names[round % names.size()];
      cfg += std::string(k.name) + " " + std::string(en.name) + "\n";
      expect.emplace_back(&k, en);
    }
    const bool drgOn = round % 2 == 0;
    cfg += drgOn ? "WCtlLoHz_DrgIndMod SWITCH_STT_ENABLE\n" : "WCtlLoHz_DrgIndMod SWITCH_STT_DISABLE\n";
    ASSERT_EQ(expect.size(), 28u);  // the 36 enumerated keys less the 8 that no file sets
    Buffer buf;
    const std::string log = SetUpInstance(1, buf, "cfg" + std::to_string(round), cfg);
    EXPECT_EQ(log.find("INVALID"), std::string::npos) << log;
    const auto* b = reinterpret_cast<const QtxInstanceBlock*>(buf.bytes + 4);
    for (const auto& [k, en] : expect)
      EXPECT_EQ(qtx_get<std::int32_t>(b, k->offset), en.code) << k->name << " " << en.name;
    EXPECT_EQ(qtx_get<std::uint16_t>(b, kQtxParKeys[132].offset), drgOn ? 1 : 0);
  }
}

TEST(QtxParSetOps, EachOperationAppliesItsSet) {
  // The operations write through the block's log sink; a block without an
  // issued log token logs to the console, so only the stores are compared.
  testing::internal::CaptureStdout();
  // A block filled as a fresh one: header cleared (not initialised, no log
  // token), the rest 0xA5.
  auto fresh = [](Buffer& buf) {
    std::memset(buf.bytes + 4, kFill, kBlockBytes);
    std::memset(buf.bytes + 4, 0, 8);
    return reinterpret_cast<QtxInstanceBlock*>(buf.bytes + 4);
  };
  auto expect_set = [](const Buffer& buf, int set) {
    const Applied ref = ApplySet(set);
    EXPECT_EQ(std::memcmp(buf.bytes + 4 + 936, ref.block.data() + 936, kBlockBytes - 936), 0) << set;
  };
  Buffer b00, b01, b09, b17, b44, bzero;
  ZUR_QTX_ParSet00(fresh(b00));
  expect_set(b00, 0);
  ZUR_QTX_ParSet01(fresh(b01));
  expect_set(b01, 1);
  ZUR_QTX_ParSet09(fresh(b09));
  expect_set(b09, 9);
  ZUR_QTX_ParSet17(fresh(b17));
  expect_set(b17, 17);
  ZUR_QTX_ParSet44(fresh(b44));
  expect_set(b44, 44);
  ZUR_QTX_ParSetZero(fresh(bzero));
  expect_set(bzero, kQtxParSetZero);
  testing::internal::GetCapturedStdout();
}

}  // namespace
