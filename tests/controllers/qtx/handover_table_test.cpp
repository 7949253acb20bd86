// The hand-over table (qtx_handover.hpp) against the real model: the block
// is filled with a byte pattern before the set-up call (the fields the
// table gives a zero start are zeroed, as a fresh block is), and the model
// runs through the wrapper alone, all four tasks, from Stop at a rated
// 50 Hz grid. Every declared input that the run's writers reach must have
// left the pattern; every field that some task reads before anything
// writes it must be declared: starting the unwritten undeclared bytes at
// zero instead of the pattern must not change a single other byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_handover.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_handover_test {

using namespace korva;
using korva::qtxtest::QtxFeedDrive;

constexpr uint8_t kPattern = 0xA5;
// Set-up, the chart's start from Stop and three and a half seconds of it:
// every task has run many times over.
constexpr uint32_t kCalls = 21000;

using Image = std::vector<uint8_t>;

// The block's start: the header zero (a set-up block), the rest the
// pattern, the zero-start fields 0.
Image start_image() {
  Image img(kQtxBlockSize, kPattern);
  std::fill(img.begin(), img.begin() + kMeasIn, uint8_t{0});
  for (const QtxHandOverEntry& e : kQtxHandOver)
    if (e.supply == QtxSupply::ZeroStart) std::fill(img.begin() + e.off, img.begin() + e.off + e.size, uint8_t{0});
  return img;
}

// The block after the drive from the given start.
Image run(const Image& start) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  std::memcpy(d.bytes(), start.data(), kQtxBlockSize);
  for (uint32_t i = 0; i < kCalls; ++i) d.call();
  return Image(d.bytes(), d.bytes() + kQtxBlockSize);
}

bool holds_pattern(const Image& img, uint32_t off, uint32_t size) {
  for (uint32_t i = off; i < off + size; ++i)
    if (img[i] != kPattern) return false;
  return true;
}

// Where a block offset lies: the record of the allocation table or the
// extension area holding it, and the offset in it.
std::string where(uint32_t off) {
  struct Area {
    const char* name;
    std::size_t off, size;
  };
  static const Area kAreas[] = {{"QtxTask3Avg", kT3Ext, sizeof(QtxTask3Avg)},
                                {"QtxTask2Ext", kT2Ext, sizeof(QtxTask2Ext)},
                                {"QtxFastDcsExt", kFastDcsExt, sizeof(QtxFastDcsExt)},
                                {"QtxTask3CoefExt", kT3CoefExt, sizeof(QtxTask3CoefExt)},
                                {"QtxFastFreqExt", kFastFreqExt, sizeof(QtxFastFreqExt)},
                                {"QtxFastFrtExt", kFastFrtExt, sizeof(QtxFastFrtExt)},
                                {"QtxGriMngVArExt", kGriMngVArExt, sizeof(QtxGriMngVArExt)},
                                {"QtxGriMngOvAmpExt", kGriMngOvAmpExt, sizeof(QtxGriMngOvAmpExt)},
                                {"QtxTask3RateExt", kT3RateExt, sizeof(QtxTask3RateExt)},
                                {"QtxOpModeExt", kOpModeExt, sizeof(QtxOpModeExt)},
                                {"QtxParameters", kPar, sizeof(QtxParameters)},
                                {"QtxCmdIn", kCmdIn, 236},
                                {"QtxCtlOut", kCtlOut, 776}};
  char buf[96];
  for (int id = 0; id < kRecCount; ++id) {
    const QtxAllocEntry& e = kQtxAlloc[id];
    const std::size_t base = e.area == QtxStateArea::Work ? kWork + e.off : e.off;
    if (off >= base && off < base + e.size) {
      std::snprintf(buf, sizeof buf, "%s +%zu", kQtxRecNames[id], off - base);
      return buf;
    }
  }
  for (const Area& a : kAreas)
    if (off >= a.off && off < a.off + a.size) {
      std::snprintf(buf, sizeof buf, "%s +%zu", a.name, off - a.off);
      return buf;
    }
  if (off >= kWork && off < kWork + kWorkSize) std::snprintf(buf, sizeof buf, "QtxWork +%zu", off - kWork);
  else std::snprintf(buf, sizeof buf, "block +%u", off);
  return buf;
}

TEST(QtxHandOverTable, EntriesLieInTheBlockAndDoNotOverlap) {
  std::vector<uint8_t> owner(kQtxBlockSize, 0);
  for (const QtxHandOverEntry& e : kQtxHandOver) {
    ASSERT_GT(e.size, 0u) << e.field;
    ASSERT_LE(e.off + e.size, kQtxBlockSize) << e.field;
    ASSERT_GE(e.off, kMeasIn) << e.field;
    for (uint32_t i = e.off; i < e.off + e.size; ++i) {
      EXPECT_EQ(owner[i], 0) << e.field << " overlaps another entry at " << where(i);
      owner[i] = 1;
    }
  }
}

// A Pending field's kind says where its value is to come from: values that
// one of the model's own tasks is to form (a measurement, a fault word, a
// copy of a setting, the inputs another task hands the PV tracker) are such
// tasks' outputs, not hardware feedback, a DC/DC unit's or a command; a
// chart's status word that no state sets is a chart output.
TEST(QtxHandOverTable, PendingKindsSayWhoIsToFormTheValue) {
  const std::string kTaskOut = "a task's output no section forms", kCommand = "a command no input gives";
  const struct {
    const char* field;
    const std::string& kind;
  } cases[] = {
      {"QtxGriMngWork.FastFltWord", kTaskOut},   {"QtxTask2Ext.MppSrchReq", kTaskOut},
      {"QtxTask2Ext.MppVolCorr", kTaskOut},      {"QtxFastHandOverB.Nsp_WinCfg", kTaskOut},
      {"QtxT3ToT1.T3Val_1", kTaskOut},           {"QtxT3ToT1.T3Val_2", kTaskOut},
      {"QtxGriMngWork.PkLimBlkOvr", kTaskOut},   {"QtxOpOut.GriMng_StaWordB", kCommand},
      {"QtxOpOut.GriMng_StaWordC", kCommand},
  };
  for (const auto& c : cases) {
    const QtxPendingEntry* e = nullptr;
    for (const QtxPendingEntry& p : kQtxPending)
      if (std::string(p.field) == c.field) e = &p;
    ASSERT_NE(e, nullptr) << c.field << " is not declared Pending";
    EXPECT_EQ(e->kind, c.kind) << c.field;
  }
}

TEST(QtxHandOverTable, DeclaredInputsLeaveThePatternAndUndeclaredReadsAreNone) {
  const Image start = start_image();
  const Image a = run(start);

  // Every declared input the drive's writers reach has been written; the
  // inputs without a writer are listed (an entry whose writer has come
  // meanwhile is named so that the table can give it).
  std::string pending, now_written;
  for (const QtxHandOverEntry& e : kQtxHandOver) {
    const bool held = holds_pattern(a, e.off, e.size);
    if (e.supply == QtxSupply::Pending) {
      (held ? pending : now_written) += std::string("  ") + e.field + "\n";
    } else if (e.supply != QtxSupply::ZeroStart && e.reached) {
      EXPECT_FALSE(held) << e.field << " (" << where(e.off) << ") still holds the pattern; its writers: "
                         << e.writers;
    }
  }
  if (!now_written.empty()) std::printf("Inputs declared without a writer that the run now writes:\n%s", now_written.c_str());
  if (!pending.empty()) std::printf("Inputs without a writer (start values only):\n%s", pending.c_str());

  // The bytes that keep the pattern through the run and that no entry
  // declares: a task that read one of them before any write would change
  // the run when it starts at zero instead.
  std::vector<uint8_t> declared(kQtxBlockSize, 0);
  for (const QtxHandOverEntry& e : kQtxHandOver) std::fill(declared.begin() + e.off, declared.begin() + e.off + e.size, 1);
  std::vector<uint32_t> unwritten;
  for (uint32_t i = kMeasIn; i < kQtxBlockSize; ++i)
    if (a[i] == kPattern && start[i] == kPattern && declared[i] == 0) unwritten.push_back(i);
  ASSERT_FALSE(unwritten.empty());
  std::vector<uint8_t> in_u(kQtxBlockSize, 0);
  for (uint32_t i : unwritten) in_u[i] = 1;
  const auto changes = [&](const std::vector<uint32_t>& bytes) {
    Image s = start;
    for (uint32_t i : bytes) s[i] = 0;
    const Image r = run(s);
    for (uint32_t i = 0; i < kQtxBlockSize; ++i)
      if (in_u[i] == 0 && r[i] != a[i]) return true;
    return false;
  };
  if (!changes(unwritten)) return;
  // Name them: the groups of one record (or area) each, then their 4-byte
  // words.
  std::vector<std::vector<uint32_t>> groups;
  std::string last;
  for (uint32_t i : unwritten) {
    std::string w = where(i);
    w = w.substr(0, w.find(' '));
    if (groups.empty() || w != last) groups.emplace_back();
    groups.back().push_back(i);
    last = w;
  }
  int named = 0;
  for (const auto& g : groups) {
    if (!changes(g)) continue;
    for (std::size_t k = 0; k < g.size() && named < 40;) {
      const uint32_t word = g[k] & ~3u;
      std::vector<uint32_t> w;
      while (k < g.size() && (g[k] & ~3u) == word) w.push_back(g[k++]);
      if (changes(w)) {
        ADD_FAILURE() << "read before any write and not in the hand-over table: " << where(w.front());
        ++named;
      }
    }
  }
  if (named == 0) ADD_FAILURE() << "the undeclared unwritten bytes together change the run";
}

}  // namespace qtx_handover_test
