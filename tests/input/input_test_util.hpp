// Helpers of the case-input tests: console capture, temporary files, a fresh
// reading state, and running a reader that may end the run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::testing {

// Captures the console for the lifetime of the object.
class ConsoleCapture {
 public:
  ConsoleCapture() { textio::set_console_capture(&text_); }
  ~ConsoleCapture() { textio::set_console_capture(nullptr); }
  const std::string& text() const { return text_; }
  bool has(const std::string& s) const { return text_.find(s) != std::string::npos; }

 private:
  std::string text_;
};

// Runs f; returns true when it ended the run through the abort point.
inline bool aborts(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunAbort&) {
    return true;
  }
  return false;
}

// A scratch directory of its own, made the working directory while the
// object lives (data files are opened relative to it).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    dir_ = std::filesystem::path(KORVA_TEST_BINARY_DIR) / ("input_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(dir_ / file, std::ios::binary) << text;
  }
  // Copies a fixture of tests/cases/input into the directory.
  void copy_fixture(const std::string& file) const {
    std::filesystem::copy_file(std::filesystem::path(KORVA_TEST_CASES_DIR) / "input" / file, dir_ / file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// Closes every data file left open and resets the reading state.
inline void reset_reading_state() {
  for (int u = kNoDataUnit + 1; u <= kMaxDataUnit + 1; ++u)
    if (textio::unit_is_open(u)) textio::close_unit(u);
  g_datafile = DataFileState{};
  // Release every solver array so that the next test allocates afresh.
  FREE_ALL();
  int32 status = 0;
  FREE_SSARRAYS(status);
  // FREE_SSARRAYS releases the matrices of the layout in force only; a test
  // may have switched the layout since they were allocated.
  SubsysMatrices& m = g_ssmat;
  for (RtArray<f64>* a : {&m.GM, &m.TriangMatrix})
    if (a->allocated()) a->release();
  for (RtArray<blogical>* a : {&m.SparsityMatrix, &m.FillPattern})
    if (a->allocated()) a->release();
  m.SubsysRecords.release();
  g_dims = Dimensions{};
  g_options = RunOptions{};
  g_params = SolverParameters{};
  g_map = MapReadState{};
  // The run control as at program start (an earlier test may have read a
  // channel list or left a step count behind).
  g_run = RunControl{};
}

// Opens a file as the innermost data file, as OPENFILE does.
inline void open_data_file(const std::string& name) {
  set_key(g_datafile.DataFileName, name);
  OPENFILE();
}

}  // namespace korva::testing
