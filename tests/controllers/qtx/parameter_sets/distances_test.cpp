// Distances between sets, counted as the settings whose log text differs,
// against the figures that the sets' descriptions give.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "parameter_sets_support.hpp"

namespace {

using namespace qtx_parset_test;

class QtxParSetDistances : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    applied_ = new std::vector<Applied>();
    for (int s = 0; s < kQtxParSetCount; ++s) applied_->push_back(ApplySet(s));
  }
  static void TearDownTestSuite() {
    delete applied_;
    applied_ = nullptr;
  }
  static const Applied& Set(int n) { return (*applied_)[n]; }
  static int D(int a, int b) { return Distance(Set(a), Set(b)); }
  static void ExpectMatrix(const std::vector<int>& sets, const std::vector<std::vector<int>>& m) {
    for (std::size_t r = 0; r < sets.size(); ++r)
      for (std::size_t c = 0; c < sets.size(); ++c)
        EXPECT_EQ(D(sets[r], sets[c]), m[r][c]) << sets[r] << " - " << sets[c];
  }
  // The smallest distance from set n to another set of the catalogue; sets 00
  // and 09 stand in as DE BDEW, and the zero set does not count.
  static int Nearest(int n) {
    int best = 1000;
    for (int s = 1; s < 45; ++s)
      if (s != n && s != 9) best = std::min(best, D(n, s));
    return best;
  }
  // Settings that a group of sets logs alike / that differ from DE BDEW in one of them.
  static int Identical(const std::vector<int>& sets) {
    int n = 0;
    for (int k = 0; k < kQtxParKeyCount; ++k) {
      bool same = true;
      for (int s : sets) same &= Set(s).texts[k] == Set(sets[0]).texts[k];
      n += same;
    }
    return n;
  }
  static int IdenticalAtDeBdew(const std::vector<int>& sets) {
    int n = 0;
    for (int k = 0; k < kQtxParKeyCount; ++k) {
      bool same = true;
      for (int s : sets) same &= Set(s).texts[k] == Set(1).texts[k];
      n += same;
    }
    return n;
  }
  static int Union(const std::vector<int>& sets) { return kQtxParKeyCount - IdenticalAtDeBdew(sets); }
  static std::vector<Applied>* applied_;
};
std::vector<Applied>* QtxParSetDistances::applied_ = nullptr;

TEST_F(QtxParSetDistances, SixtyHertzBaseSets) {
  ExpectMatrix({1, 2, 10, 19, 25, 30, 44}, {
                                               {0, 61, 58, 68, 56, 59, 59},
                                               {61, 0, 13, 23, 36, 23, 15},
                                               {58, 13, 0, 34, 25, 16, 6},
                                               {68, 23, 34, 0, 45, 38, 36},
                                               {56, 36, 25, 45, 0, 31, 29},
                                               {59, 23, 16, 38, 31, 0, 16},
                                               {59, 15, 6, 36, 29, 16, 0},
                                           });
  const std::vector<int> six = {2, 10, 19, 25, 30, 44};
  EXPECT_EQ(Identical(six), 209);
  EXPECT_EQ(IdenticalAtDeBdew(six), 180);
  EXPECT_EQ(Union(six), 81);
}

TEST_F(QtxParSetDistances, NercWeccPrc024Sets) {
  ExpectMatrix({5, 6, 16, 17, 18}, {
                                       {0, 26, 17, 35, 18},
                                       {26, 0, 31, 50, 34},
                                       {17, 31, 0, 27, 15},
                                       {35, 50, 27, 0, 25},
                                       {18, 34, 15, 25, 0},
                                   });
  const std::vector<int> five = {5, 6, 16, 17, 18};
  EXPECT_EQ(Union(five), 91);
  EXPECT_EQ(Identical(five) - IdenticalAtDeBdew(five), 38);
}

TEST_F(QtxParSetDistances, FamiliesOfFour) {
  // IEEE1547:2018: NERC variant 2 keys, storage variant 10, both 12.
  ExpectMatrix({36, 37, 38, 39}, {{0, 10, 2, 12}, {10, 0, 12, 2}, {2, 12, 0, 10}, {12, 2, 10, 0}});
  // VDE-AR-N: 4120 change 7 keys, storage change 8, both 15.
  ExpectMatrix({32, 33, 34, 35}, {{0, 7, 8, 15}, {7, 0, 15, 8}, {8, 15, 0, 7}, {15, 8, 7, 0}});
}

TEST_F(QtxParSetDistances, EsGbPtSets) {
  EXPECT_EQ(D(40, 41), 38);
  EXPECT_EQ(D(40, 42), 40);
  EXPECT_EQ(D(41, 42), 25);
  EXPECT_EQ(D(43, 42), 16);
}

TEST_F(QtxParSetDistances, CaisoSetsAreIdentical) {
  EXPECT_EQ(D(7, 8), 0);
  EXPECT_EQ(Set(7).block, Set(8).block);
}

TEST_F(QtxParSetDistances, NearestSets) {
  struct Row {
    int set;
    int nearest;                                 // smallest distance to another set
    std::vector<std::pair<int, int>> distances;  // the sets named with it
  };
  const Row rows[] = {
      // 60 Hz base sets
      {2, 13, {{10, 13}}},
      {10, 6, {{44, 6}}},
      {19, 16, {{7, 16}, {8, 16}, {2, 23}}},
      {25, 25, {{10, 25}}},
      {30, 16, {{10, 16}, {44, 16}}},
      {44, 6, {{10, 6}}},
      // US ERCOT, HECO, CAISO, Rule 21
      {3, 27, {{7, 27}, {8, 27}, {6, 34}, {19, 35}}},
      {4, 31, {{5, 31}, {19, 34}, {7, 35}, {8, 35}}},
      {7, 0, {{8, 0}, {19, 16}, {3, 27}}},
      {8, 0, {{7, 0}, {19, 16}, {3, 27}}},
      {21, 71, {{2, 71}, {10, 76}}},
      {29, 37, {{28, 37}, {44, 72}}},
      // unselected 50 Hz sets
      {11, 25, {{14, 25}, {12, 27}, {13, 27}}},
      {12, 16, {{13, 16}, {14, 25}}},
      {13, 16, {{1, 16}, {12, 16}, {15, 17}}},
      {14, 25, {{11, 25}, {12, 25}, {24, 26}}},
      {15, 17, {{13, 17}, {26, 22}}},
      {20, 5, {{1, 5}, {31, 7}}},
      {22, 34, {{23, 34}}},
      {23, 34, {{22, 34}}},
      {24, 26, {{14, 26}, {27, 27}}},
      {26, 22, {{15, 22}}},
      {27, 26, {{1, 26}, {24, 27}, {31, 28}, {40, 28}}},
      {28, 37, {{29, 37}}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Nearest(r.set), r.nearest) << r.set;
    for (const auto& [other, d] : r.distances) EXPECT_EQ(D(r.set, other), d) << r.set << " - " << other;
  }
  // Further figures: IEEE1547:2018 against US IEEE1547, set 28 against 29.
  EXPECT_EQ(D(36, 2), 68);
  EXPECT_EQ(D(27, 40), 28);
}

}  // namespace
