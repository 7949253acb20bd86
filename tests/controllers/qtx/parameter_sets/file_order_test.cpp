// The 45 grid-code sets written as configuration files (the 196 lines a file
// can give under the sets' own names) are taken whole whatever the line
// order: with HzRtg as the last line, read over a set of the other rated
// frequency (a 60 Hz set over DE BDEW's 50 Hz, a 50 Hz set over a 60 Hz
// set), also with CR LF line ends, tabs or trailing remarks, every value of
// the file is stored and no line is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "controllers/qtx/qtx_config.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "parameter_sets_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace qtx_parset_test;

// The forms a line may take: as the set writes it, with CR LF line ends,
// with a tab between key and value, with a remark after the value.
enum class Form { Plain, CrLf, Tab, Remark };

// The set's lines that a configuration file can give, in one form, with its
// HzRtg line first or last.
std::string SetAsFile(const Applied& a, bool hz_last, Form form) {
  std::string hz, body;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const QtxParKey& k = kQtxParKeys[i];
    if (k.file != QtxParFile::Yes && k.file != QtxParFile::YesAndFrtWaitTm && k.file != QtxParFile::SavedValue) continue;
    std::string line = a.lines[i];
    if (form == Form::Tab) line[k.name.size()] = '\t';
    if (form == Form::Remark) line += "   # as the set gives it";
    line += form == Form::CrLf ? "\r\n" : "\n";
    (k.name == "HzRtg" ? hz : body) += line;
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
    for (const auto& [hz_last, form] : {std::pair{true, Form::Plain}, std::pair{false, Form::Plain},
                                        std::pair{true, Form::CrLf}, std::pair{true, Form::Tab},
                                        std::pair{true, Form::Remark}}) {
      SCOPED_TRACE(std::string(hz_last ? "HzRtg last" : "HzRtg first") + ", form " +
                   std::to_string(static_cast<int>(form)));
      auto b = BlockWithSet(is60 ? kQtxParSetDeBdew : first60, dir);
      std::ofstream(dir + "/CfgFile7.txt", std::ios::binary) << SetAsFile(a, hz_last, form);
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
