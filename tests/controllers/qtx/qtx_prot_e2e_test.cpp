// End to end: the qtx_prot case (the qtx_grid network with no source
// voltage, no frequency and no DC voltage; grid-code set 9) for 1.2 s at the
// model's step. Its channels 11 and 12 are the grid-management task's
// protection trip and early words, channel 13 the block's step counter; the
// task's k-th step runs in the call whose step counter is 6k - 1.
//
// Set 9's stages at 0 V and 0 Hz (limit / time): under-frequency Lo6
// 45 Hz / 1 ms (bit 28, no early word), Lo1 47.5 Hz / 100 ms and Lo2
// 47 Hz / 100 ms (bits 23, 24, early after 50 ms); under-voltage Lo2
// 0.45 / 300 ms (bit 8) and Lo1 0.8 / 1000 ms (bit 7), with bit 12 for the
// grid point's line-to-line set. A trip time T trips in the (T + 1)-th
// exceeding step, its early word comes in the (T - 49)-th.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

uint32_t want_trip(long k) {
  if (k < 2) return 0;
  if (k < 101) return 268435456u;
  if (k < 301) return 268435456u + 25165824u;
  if (k < 1001) return 268435456u + 25165824u + 4096u + 256u;
  return 268435456u + 25165824u + 4096u + 256u + 128u;
}
uint32_t want_early(long k) {
  if (k < 51) return 0;
  if (k < 251) return 25165824u;
  if (k < 951) return 25165824u + 256u;
  return 25165824u + 256u + 128u;
}

// Checks every row of <base>_02.out; returns the rows by step counter.
std::vector<std::vector<double>> check_rows(const Scratch& s, const std::string& base) {
  // The channels of all parts side by side, then time and channels 11 on.
  auto rows = s.rows(base, "01");
  for (const char* part : {"02", "03", "04"}) {
    const auto more = s.rows(base, part);
    if (more.empty()) break;
    EXPECT_EQ(more.size(), rows.size());
    for (std::size_t i = 0; i < rows.size() && i < more.size(); ++i)
      rows[i].insert(rows[i].end(), more[i].begin() + 1, more[i].end());
  }
  for (auto& r : rows)
    if (r.size() > 11) r.erase(r.begin() + 1, r.begin() + 11);
  for (const auto& r : rows) {
    EXPECT_EQ(r.size(), 14u);
    if (r.size() != 14u) break;
    const long c = static_cast<long>(r[3]);
    const long k = (c + 1) / 6;  // task steps run so far
    EXPECT_EQ(r[1], want_trip(k)) << base << " step counter " << c;
    EXPECT_EQ(r[2], want_early(k)) << base << " step counter " << c;
    // Warning bit 28 (start inhibited) follows the zero-power supervision's
    // output of the step before.
    EXPECT_EQ(r[4], k < 2 ? 0.0 : 2048.0 + (k <= 152 ? 268435456.0 : 0.0)) << base << " step counter " << c;
    EXPECT_EQ(r[5], 0.0) << base << " step counter " << c;
    EXPECT_EQ(r[6], k >= 102 && (k - 1) % 101 == 0 ? 1.0 : 0.0) << base << " step counter " << c;
    EXPECT_EQ(r[7], k < 2 ? 0.0 : 20.0) << base << " step counter " << c;
    // The power outputs in feed mode 0: the zero-power supervision leaves
    // Zero after 150 steps (the frame's delay keeps its test off), no
    // power limits, the DC side's lower d current at the current limit
    // and the measured power at the filter's start value 0.
    EXPECT_EQ(r[8], k >= 1 && k <= 151 ? 1.0 : 0.0) << base << " step counter " << c;
    EXPECT_EQ(r[9], 0.0) << base << " step counter " << c;
    EXPECT_EQ(r[10], 0.0) << base << " step counter " << c;
    // The current limit: the rated peak current the fast task hands over
    // (AmpRtg 3350 times 1.4142135) at the ramp factor 1; the lower d
    // current -min(GriMng_AmpMax, rated peak current): the limit itself.
    const double pk = k >= 1 ? static_cast<double>(3350.0f * 1.4142135f) : 0.0;
    EXPECT_EQ(r[11], pk) << base << " step counter " << c;
    EXPECT_EQ(r[12], -pk) << base << " step counter " << c;
    EXPECT_EQ(r[13], 0.0) << base << " step counter " << c;
    for (double v : r) EXPECT_TRUE(std::isfinite(v)) << base << " step counter " << c;
  }
  return rows;
}

// Sets the 16-bit half holding the block byte offset `off` of the first
// "!STORI:" word list of a snapshot to `value`.
void patch_stori(const std::string& path, std::size_t off, int16_t value) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  in.close();
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("!STORI:") == std::string::npos) ++i;
  ASSERT_LT(i, lines.size());
  const std::size_t word = off / 4;
  std::size_t seen = 0;
  for (std::size_t j = i + 1; j < lines.size(); ++j) {
    std::istringstream ls(lines[j]);
    std::vector<long long> v;
    for (long long x; ls >> x;) v.push_back(x);
    if (word < seen + v.size()) {
      uint32_t w = static_cast<uint32_t>(v[word - seen]);
      const int shift = (off % 4) * 8;
      w = (w & ~(0xFFFFu << shift)) | (static_cast<uint32_t>(static_cast<uint16_t>(value)) << shift);
      v[word - seen] = static_cast<int32_t>(w);
      std::ostringstream os;
      for (long long x : v) os << ' ' << x;
      lines[j] = os.str();
      std::ofstream out(path);
      for (const auto& l : lines) out << l << '\n';
      return;
    }
    seen += v.size();
  }
  FAIL() << "word " << word << " not in the snapshot";
}

TEST(QtxProt, TripAndEarlyWordsAtZeroVoltsAndZeroHertzAndTheirContinuation) {
  Scratch s("qtx_prot", KORVA_QTX_PROT_CASE, "CfgFile7.txt", {"qtx_prot.map", "qtx_grid.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n0.3\nsnap\nqtx_prot.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const auto full = check_rows(s, "full");
  ASSERT_EQ(full.size(), 7201u);  // steps 0 to 7200
  EXPECT_EQ(full.back()[3], 7200.0);

  // From the snapshot at 0.3 s: the same rows.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.9\n0\n", console), 0) << console;
  const auto cont = check_rows(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.front()[3], 1801.0);
  EXPECT_EQ(cont.back()[3], 7200.0);
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;

  // A snapshot whose anti-islanding window index lies outside its window:
  // the restore check logs it and restarts the window; the rows stay.
  using namespace korva;
  const std::size_t off = kWork + kQtxAlloc[kRecGriMngWork].off + offsetof(QtxGriMngWork, Aid_WinIdx);
  std::filesystem::copy_file(s.dir + "/run/snap.snp", s.dir + "/run/snap0.snp");
  patch_stori(s.dir + "/run/snap.snp", off, 5000);
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nbad\n0\nsnap.snp\n0.9\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: Aid_WinIdx 5000, reset\n"), std::string::npos) << console;
  const auto bad = check_rows(s, "bad");
  ASSERT_EQ(bad.size(), cont.size());

  // One whose error chart state is 6: reset to ErrOk, the rows stay.
  std::filesystem::copy_file(s.dir + "/run/snap0.snp", s.dir + "/run/snap.snp",
                             std::filesystem::copy_options::overwrite_existing);
  const std::size_t stt = kWork + kQtxAlloc[kRecErrChart].off + offsetof(QtxGriMngChartWork, ErrChartStt);
  static_assert(offsetof(QtxGriMngChartWork, ErrChartStt) == 0 && kWork % 2 == 0);
  patch_stori(s.dir + "/run/snap.snp", stt, 6);  // with the pad byte after it
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nerr\n0\nsnap.snp\n0.9\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: ErrChartStt 6, reset\n"), std::string::npos) << console;
  ASSERT_EQ(check_rows(s, "err").size(), cont.size());

  // One whose frequency-watt delay index lies outside its line: logged,
  // restarted at 0, the rows stay.
  std::filesystem::copy_file(s.dir + "/run/snap0.snp", s.dir + "/run/snap.snp",
                             std::filesystem::copy_options::overwrite_existing);
  const std::size_t dl = kWork + kQtxAlloc[kRecGriMngHzDelay].off + offsetof(QtxGriMngHzDelay, WCtlHz_DlIdx);
  patch_stori(s.dir + "/run/snap.snp", dl, 5000);
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ndl\n0\nsnap.snp\n0.9\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: WCtlHz_DlIdx 5000, reset\n"), std::string::npos) << console;
  ASSERT_EQ(check_rows(s, "dl").size(), cont.size());
}

}  // namespace
