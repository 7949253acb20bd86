// Set-up of the file-block tests: the block fixture, and a scratch folder
// holding the fixture files of tests/cases/controls3 with a working folder
// "work" inside it, so that path flag 0 ("../") finds them.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../block_fixture.hpp"
#include "controls/file_blocks.hpp"
#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "textio/textio.hpp"

namespace korva::test {

class FileBlockTest : public BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    dir_ = std::filesystem::path(KORVA_TEST_BINARY_DIR) / ("ctl3_files_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "work");
    for (const auto& f : std::filesystem::directory_iterator(KORVA_TEST_CASES_DIR "/controls3"))
      std::filesystem::copy_file(f.path(), dir_ / f.path().filename());
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_ / "work");
    g_datafile = DataFileState{};
    g_setup.StartMode = "DATA";
    g_run.LastStep = false;
  }
  void TearDown() override {
    close_all_units();
    g_datafile = DataFileState{};
    g_setup.StartMode = "DATA";
    g_run.LastStep = false;
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    BlockTest::TearDown();
  }
  static void close_all_units() {
    for (int u = kStreamUnitBase; u < kStreamUnitBase + kStreamUnitCount; ++u)
      if (textio::unit_is_open(u)) textio::close_unit(u);
    for (int u = kNoDataUnit + 1; u <= kMaxDataUnit; ++u)
      if (textio::unit_is_open(u)) textio::close_unit(u);
  }
  // Writes a file into the scratch folder (the parent of the working folder).
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  static int open_stream_units() {
    int n = 0;
    for (int u = kStreamUnitBase; u < kStreamUnitBase + kStreamUnitCount; ++u) n += textio::unit_is_open(u) ? 1 : 0;
    return n;
  }
  std::filesystem::path dir_, old_;
};

}  // namespace korva::test
