// Selection of a set by its grid-code set number, and the catalogue's titles.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;

// The numbers that choose a set of their own, with its title.
const std::map<std::uint32_t, std::string> kOwnTitles = {
    {2, "US IEEE1547"},       {3, "US ERCOT"},
    {4, "US HECO"},           {5, "US NERC"},
    {6, "US WECC"},           {7, "US IESO CAISO"},
    {8, "US PGE CAISO"},      {9, "50Hz"},
    {10, "60Hz"},             {16, "US PRC024 W"},
    {17, "US PRC024 E"},      {18, "US PRC024 ERCOT"},
    {19, "US MA NE ISO"},     {21, "US Rule 21"},
    {31, "AU"},               {32, "VDE-AR-N 4110"},
    {33, "VDE-AR-N 4120"},    {34, "VDE-AR-N 4110 QTS"},
    {35, "VDE-AR-N 4120 QTS"}, {36, "US IEEE1547:2018"},
    {37, "US IEEE1547:2018 QTS"}, {38, "US IEEE1547:2018 + NERC"},
    {39, "US IEEE1547:2018 + NERC QTS"}, {40, "ES TED749"},
    {41, "GB G99"},           {42, "PT Portaria 73"},
};

// Compares addresses, not contents, so picking set 7 for number 8 fails although both store the
// same block. A number without an entry in kOwnTitles must give DE BDEW even if the catalogue has
// a set at that index, as with 20 or 43.
void ExpectChoice(std::uint32_t n) {
  const QtxParSetChoice c = QTX_SelectParSet(n);
  ASSERT_NE(c.set, nullptr);
  const auto own = kOwnTitles.find(n);
  if (own != kOwnTitles.end()) {
    EXPECT_EQ(c.set, &kQtxParSets[n]) << n;
    EXPECT_EQ(c.titleLine, "Parameter set: " + own->second + "\n") << n;
  } else {
    EXPECT_EQ(c.set, &kQtxParSets[kQtxParSetDeBdew]) << n;
    EXPECT_EQ(c.titleLine, "Parameter set: DE BDEW\n") << n;
  }
}

TEST(QtxParSetSelection, EveryNumberUpTo100) {
  ASSERT_EQ(kOwnTitles.size(), 26u);
  for (std::uint32_t n = 0; n <= 100; ++n) ExpectChoice(n);
}

// 2147483648 and above would turn negative if read as a signed 32-bit number; they must still end
// at DE BDEW.
TEST(QtxParSetSelection, LargeNumbersChooseDeBdew) {
  for (std::uint32_t n : {2147483647u, 2147483648u, 4294967294u, 4294967295u}) ExpectChoice(n);
  EXPECT_EQ(QTX_SelectParSet(4294967295u).set->name, "01");
}

TEST(QtxParSetCatalogue, NamesAndTitles) {
  for (int i = 0; i < 45; ++i) {
    char nm[3];
    std::snprintf(nm, sizeof nm, "%02d", i);
    EXPECT_EQ(kQtxParSets[i].name, nm);
  }
  EXPECT_EQ(kQtxParSets[kQtxParSetZero].name, "zero");
  EXPECT_EQ(kQtxParSets[kQtxParSetZero].titleLine, "");
  EXPECT_EQ(kQtxParSets[0].titleLine, "");
  EXPECT_EQ(kQtxParSets[1].titleLine, "Parameter set: DE BDEW\n");
  int titled = 0;
  for (const QtxParSet& s : kQtxParSets) {
    titled += !s.titleLine.empty();
    // Strictly rising keys also rule out a key listed twice. An empty list or a single entry
    // passes.
    for (std::size_t d = 1; d < s.diffs.size(); ++d) EXPECT_LT(s.diffs[d - 1].key, s.diffs[d].key) << s.name;
    for (const QtxParDiff& d : s.diffs) {
      // Key numbers count from 1, and both bounds are asserted before key - 1 is used as an index.
      ASSERT_GE(d.key, 1);
      ASSERT_LE(d.key, kQtxParKeyCount);
      const QtxParKey& k = kQtxParKeys[d.key - 1];
      EXPECT_TRUE(d.value.line.starts_with(std::string(k.name) + " ")) << s.name << " " << d.key;
      // An entry that repeats the key's base line is refused, so each list holds real differences
      // only.
      EXPECT_NE(d.value.line, k.base.line) << s.name << " " << d.key;
    }
  }
  // Set 00 and the zero set are among those with an empty title.
  EXPECT_EQ(titled, 27);  // the 26 own sets and DE BDEW
}

}  // namespace
