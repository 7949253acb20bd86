// The output-channel files of a whole multiple run of the probe case: three
// runs of a case with 25 channels, four of them multiple-run channels. The
// runs before the last write the multiple-run channels under "_r" names, the
// last run all 25 channels over three files, and the listing after the last
// run names every ".out" file of every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream f(path);
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

std::string rtrimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST(ProbeOutputFiles, MultipleRunWritesRunNamesThenAllChannelsOverThreeFiles) {
  Scratch s("probe_runs");
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/probe";
  s.copy_in(cases + "/probe_runs.map " + cases + "/probe_ss1.dta " + cases + "/probe_ss2.dta");
  // Start from data, no snapshot, the map, three runs, output file "probe",
  // no screen plot, no substitution variables.
  std::ofstream(s.dir + "/answers") << "0\n0\nprobe_runs.map\n3\n1\nprobe\n0\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), 0) << console;

  std::set<std::string> written;
  for (const auto& f : std::filesystem::directory_iterator(s.dir)) {
    const std::string ext = f.path().extension().string();
    if (ext == ".inf" || ext == ".out") written.insert(f.path().filename().string());
  }
  const std::set<std::string> want{"probe_r00001.inf",    "probe_r00001_01.out", "probe_r00002.inf",
                                   "probe_r00002_01.out", "probe_r00003.inf",    "probe_r00003_01.out",
                                   "probe_r00003_02.out", "probe_r00003_03.out"};
  EXPECT_EQ(written, want);

  // Channel names as the map file gives them.
  std::vector<std::string> names;
  {
    const auto map = lines_of(s.dir + "/probe_runs.map");
    std::size_t i = 0;
    while (i < map.size() && map[i] != "PGBList:") ++i;
    for (std::size_t k = 1; k <= 25; ++k) names.push_back(map.at(i + k));
  }
  const int mp[4] = {9, 2, 12, 5};
  const auto inf1 = lines_of(s.dir + "/probe_r00001.inf");
  ASSERT_EQ(inf1.size(), 4u);
  // The first 15 characters of the k-th record, the rest from the channel's own.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(inf1[k], rtrimmed(padded(names[k], 200).substr(0, 15) + padded(names[mp[k] - 1], 200).substr(15)));
  EXPECT_EQ(inf1[0], "SS1 node 1 voltrrent");
  const auto inf3 = lines_of(s.dir + "/probe_r00003.inf");
  ASSERT_EQ(inf3.size(), 25u);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(inf3[k], rtrimmed(names[k]));

  // Layout: the title in 72 columns, then per print step (0 .. 1 ms every
  // 50 us) the time in 23 columns and each value after one blank in 23.
  const std::pair<const char*, std::size_t> files[] = {{"probe_r00001_01.out", 4}, {"probe_r00002_01.out", 4},
                                                        {"probe_r00003_01.out", 10}, {"probe_r00003_02.out", 10},
                                                        {"probe_r00003_03.out", 5}};
  for (const auto& [name, values] : files) {
    const auto f = lines_of(s.dir + "/" + name);
    ASSERT_EQ(f.size(), 22u) << name;
    EXPECT_EQ(f[0], padded("Probe two subsystems", 72)) << name;
    for (std::size_t r = 1; r < f.size(); ++r) EXPECT_EQ(f[r].size(), 23u + 24u * values) << name << " line " << r + 1;
  }
  // Channels 21 to 25 are never filled: 0 in G23.14 is four blanks,
  // 0.0000000000000 and four blanks.
  const std::string zero = "    0.0000000000000    ";
  std::string row0 = zero;
  for (int k = 0; k < 5; ++k) row0 += " " + zero;
  EXPECT_EQ(lines_of(s.dir + "/probe_r00003_03.out")[1], row0);

  // Every run solves the same network: the multiple-run files of runs 1 and
  // 2 hold the last run's columns of channels 9, 2, 12 and 5.
  const auto last = read_out_files(s.dir + "/probe_r00003", 3);
  ASSERT_EQ(last.size(), 21u);
  for (const char* base : {"/probe_r00001", "/probe_r00002"}) {
    const auto rows = read_out_files(s.dir + base, 1);
    ASSERT_EQ(rows.size(), last.size()) << base;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), 5u);
      ASSERT_EQ(last[r].size(), 26u);
      EXPECT_EQ(rows[r][0], last[r][0]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[r][k + 1], last[r][mp[k]]) << base << " row " << r << " channel " << mp[k];
    }
  }
  EXPECT_NE(last[20][1], 0.0);

  // The listing after the last run: every ".out" file of every run, in order.
  std::size_t from = 0;
  for (const char* name : {"probe_r00001_01.out", "probe_r00002_01.out", "probe_r00003_01.out", "probe_r00003_02.out",
                           "probe_r00003_03.out"}) {
    const std::string line = "        Output file: " + padded(name, 34) + "\n";
    const std::size_t at = console.find(line, from);
    ASSERT_NE(at, std::string::npos) << line << console;
    from = at + line.size();
  }
}

}  // namespace
