// Custom harmonics file into the run-time configuration.
#include <gtest/gtest.h>

#include <string>

#include "../network/net_fixture.hpp"
#include "components/harmonics_file.hpp"
#include "input/data_files.hpp"

namespace korva::test {
namespace {

const std::string kDir = std::string(KORVA_TEST_CASES_DIR) + "/components/";

struct ReadResult {
  std::string console;
  bool aborted = false;
};
ReadResult read(int32 n, const std::string& name) {
  ReadResult r;
  ConsoleCapture cap;
  try {
    CUS_HARM_CFG(n, name);
  } catch (const RunAbort&) {
    r.aborted = true;
  }
  r.console = cap.text;
  return r;
}

TEST(HarmonicsFile, ThreeColumnsFromRecordsSpreadOrLong) {
  net_allocate(4, 1, 4);
  g_ptrs.NRTCF = 5;
  const ReadResult r = read(3, kDir + "harmonics3.txt");
  ASSERT_FALSE(r.aborted) << r.console;
  EXPECT_EQ(g_ptrs.NRTCF, 14);
  const f64 want[9] = {1, 2, 3, 0.5, 0.25, 0.125, 10, 20, 30};
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(g_stor.RTCF(5 + k), want[k]) << k;
  EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
  // n = 0 (and a negative n) reads only the header.
  EXPECT_FALSE(read(0, kDir + "harmonics3.txt").aborted);
  EXPECT_FALSE(read(-2, kDir + "harmonics3.txt").aborted);
  EXPECT_EQ(g_ptrs.NRTCF, 14);
}

TEST(HarmonicsFile, FailuresNameTheFile) {
  net_allocate(4, 1, 4);
  struct Case {
    int32 n;
    std::string name, text;
  } cases[] = {
      {4, kDir + "harmonics3.txt", "Number of harmonics in the file is less than the specified value: "},
      {2, kDir + "harmonics_bad.txt", "Error reading data from the file: "},
      {1, kDir + "missing.txt", "Error opening the file: "},
      {1, std::string(73, 'a'), "Name of the file is too long: "},
  };
  for (const Case& c : cases) {
    net_allocate(4, 1, 4);  // the abort releases every array
    const ReadResult r = read(c.n, c.name);
    EXPECT_TRUE(r.aborted) << c.text;
    // The console breaks long lines at 80 columns, each continuation
    // beginning with one blank: join them again, so that the check does not
    // depend on where the checkout lies.
    std::string joined;
    for (std::size_t k = 0; k < r.console.size(); ++k) {
      if (r.console[k] == '\n' && k + 1 < r.console.size() && r.console[k + 1] == ' ') {
        ++k;
        continue;
      }
      joined += r.console[k];
    }
    EXPECT_NE(joined.find(c.text), std::string::npos) << r.console;
    EXPECT_NE(joined.find(c.name), std::string::npos) << r.console;
    EXPECT_EQ(g_datafile.DataUnit, kNoDataUnit);
  }
  // A name of exactly 72 characters is accepted as a name (the file is missing).
  const ReadResult r = read(1, std::string(72, 'a'));
  EXPECT_NE(r.console.find("Error opening the file: "), std::string::npos);
}

}  // namespace
}  // namespace korva::test
