// The 45 grid-code sets written as configuration files (the 196 lines a file
// can give under the sets' own names) are taken whole whatever the line
// order: with HzRtg as the last line, read over a set of the other rated
// frequency (a 60 Hz set over DE BDEW's 50 Hz, a 50 Hz set over a 60 Hz
// set), every value of the file is stored and no line is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "controllers/qtx/qtx_config.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "parameter_sets_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace qtx_parset_test;

// The set's lines that a configuration file can give, with its HzRtg line
// first or last.
std::string SetAsFile(const Applied& a, bool hz_last) {
  std::string hz, body;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const QtxParKey& k = kQtxParKeys[i];
    if (k.file != QtxParFile::Yes && k.file != QtxParFile::YesAndFrtWaitTm && k.file != QtxParFile::SavedValue) continue;
    (k.name == "HzRtg" ? hz : body) += a.lines[i] + "\n";
  }
  return hz_last ? body + hz : hz + body;
}

bool SixtyHz(const Applied& a) { return ReadF32(a.block, kQtxParKeys[0].offset) == 60.0f; }

// A block as the frame's set-up leaves it before the read, with the given
// set in force.
std::unique_ptr<QtxInstanceBlock> BlockWithSet(int set, const std::string& dir) {
  auto b = std::make_unique<QtxInstanceBlock>();
  std::memset(b.get(), 0, sizeof(QtxInstanceBlock));
  ZUR_QTX_SaveGlobals(b->Statics);
  ZUR_QTX_SetDefaults(b.get());
  ZUR_QTX_RatingSet_04101(b.get());
  QTX_StoreParSet(kQtxParSets[set], reinterpret_cast<unsigned char*>(b.get()), [](std::string_view) {});
  std::snprintf(b->hdr.CfgDir, sizeof b->hdr.CfgDir, "%s/", dir.c_str());
  return b;
}

TEST(QtxSetsAsFiles, TakenWholeWithTheRatedFrequencyLast) {
  const std::string dir = std::string(::testing::TempDir()) + "qtx_sets_files_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  int first60 = -1;
  for (int s = 0; s < kQtxParSetZero && first60 < 0; ++s)
    if (SixtyHz(ApplySet(s))) first60 = s;
  ASSERT_GE(first60, 0);
  int sixty = 0;
  for (int s = 0; s < kQtxParSetZero; ++s) {
    const Applied a = ApplySet(s);
    SCOPED_TRACE("set " + std::string(kQtxParSets[s].name));
    const bool is60 = SixtyHz(a);
    sixty += is60;
    for (const bool hz_last : {true, false}) {
      SCOPED_TRACE(hz_last ? "HzRtg last" : "HzRtg first");
      auto b = BlockWithSet(is60 ? kQtxParSetDeBdew : first60, dir);
      std::ofstream(dir + "/CfgFile7.txt", std::ios::binary) << SetAsFile(a, hz_last);
      std::string log;
      korva::textio::set_console_capture(&log);
      ZUR_QTX_ReadCfgFile(7, b.get());
      korva::textio::set_console_capture(nullptr);
      EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
      EXPECT_EQ(log.find("INVALID"), std::string::npos) << log;
      EXPECT_EQ(log.find("UNRECOGNIZED"), std::string::npos) << log;
      const unsigned char* got = reinterpret_cast<const unsigned char*>(b.get());
      for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const QtxParKey& k = kQtxParKeys[i];
        if (k.file != QtxParFile::Yes && k.file != QtxParFile::ViaHzRtg) continue;
        EXPECT_EQ(std::memcmp(got + k.offset, a.block.data() + k.offset, Width(k.type)), 0) << a.lines[i];
      }
    }
  }
  EXPECT_EQ(sixty, 21);
  std::filesystem::remove_all(dir);
}

}  // namespace
