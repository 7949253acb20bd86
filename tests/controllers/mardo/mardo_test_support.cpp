/*
 * Gives the tests a private temporary folder tree, file helpers and ready-made controller inputs,
 * parameters and instance blocks. One lazily built static object owns the tree; a registered test
 * environment touches it before the first test, which also moves the process into the work folder.
 * The folder accessors and the cleanup go through that same object, so tests in one process share
 * the folders and see each other's files until these are cleaned.
 */
#include "mardo_test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace mardo_test {

namespace {

struct Dirs {
  std::filesystem::path root, work;
  Dirs() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mardo_test_XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    root = ::mkdtemp(buf.data());
    work = root / "work";
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
  }
  // Leaves the tree before deleting it; the error_code overloads keep a failed cleanup from
  // throwing out of the destructor.
  ~Dirs() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(root, ec);
  }
};

// Created before the first test runs, so the entry's first call reads this
// working folder.
Dirs& dirs() {
  static Dirs d;
  return d;
}

class DirsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { dirs(); }
};
// Registered during static initialisation; googletest takes ownership of the object and deletes
// it.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DirsEnvironment);

}  // namespace

const std::filesystem::path& root_dir() { return dirs().root; }
const std::filesystem::path& work_dir() { return dirs().work; }

void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Only regular files go: the work folder, itself an entry of the root, stays valid as the current
// directory.
void clean_files() {
  for (const auto& e : std::filesystem::directory_iterator(root_dir()))
    if (e.is_regular_file()) std::filesystem::remove(e.path());
  for (const auto& e : std::filesystem::directory_iterator(work_dir()))
    if (e.is_regular_file()) std::filesystem::remove(e.path());
}

std::vector<double> sample_inputs() {
  std::vector<double> in(100, 0.0);
  in[0] = 3;        // plant operating mode
  in[1] = 1800.0;   // apparent-power limit
  in[2] = 900.0;    // upper active-power limit
  in[3] = -700.0;   // lower active-power limit
  in[4] = 500.0;
  in[5] = -500.0;
  in[6] = 250.0;    // external active-power setpoint
  in[7] = 120.0;    // external reactive-power setpoint
  in[8] = 0.95;
  in[9] = 410.0;    // external voltage setpoint
  in[10] = 50.0;
  in[11] = 300.0;
  in[20] = 640.0;   // POI active power
  in[21] = -130.0;  // POI reactive power
  in[22] = 401.0;   // POI voltages
  in[23] = 50.02;
  in[26] = 398.5;
  in[27] = 404.25;
  in[28] = 399.75;
  in[30] = 420.0;
  in[31] = 35.0;
  in[34] = 180.0;
  in[35] = -60.0;
  in[40] = 600.0;   // battery nominal active power
  in[41] = 450.0;
  in[42] = 550.0;
  in[43] = 400.0;
  in[44] = 175.0;
  in[45] = -55.0;
  in[50] = 800.0;   // PV nominal
  in[51] = 300.0;
  in[52] = 700.0;
  in[53] = 250.0;
  in[54] = 410.0;
  in[55] = 30.0;
  in[80] = 230.5;
  in[81] = 231.0;
  in[82] = 229.25;
  return in;
}

// The vector's order differs from the arguments': entry_params(1.5, 1, 0, 0) gives {0, 0, 1, 1.5,
// 0, 0.04}.
std::vector<double> entry_params(double time, double open_log, double cfg, double log_to_file) {
  return {cfg, log_to_file, open_log, time, 0.0, 0.04};
}

// The buffer must hold at least sizeof(MardoInstanceBlock) bytes; the result is a copy that later
// writes to it don't change.
std::unique_ptr<korva::mardo::MardoInstanceBlock> block_of(const std::vector<std::int32_t>& buf) {
  auto b = std::make_unique<korva::mardo::MardoInstanceBlock>();
  std::memcpy(static_cast<void*>(b.get()), buf.data(), sizeof(korva::mardo::MardoInstanceBlock));
  return b;
}

std::unique_ptr<korva::mardo::MardoInstanceBlock> default_block() {
  auto b = std::make_unique<korva::mardo::MardoInstanceBlock>();
  // Zeroing comes first, as it would wipe the parameters and log handle set below.
  std::memset(static_cast<void*>(b.get()), 0, sizeof(korva::mardo::MardoInstanceBlock));
  b->Parameters = korva::mardo::mrd_MardoParamDefaults();
  korva::mardo::mrd_Mardo_SetDefaults(b.get());
  b->Log = korva::mardo::kLogStdout;
  korva::mardo::MardoLogFile = korva::mardo::kLogStdout;
  return b;
}

}  // namespace mardo_test
