// Releases the kept sparse factorisations when the test executable ends, so
// that the leak checker sees only real leaks.
#include <gtest/gtest.h>

#include "network/sparse_lu.hpp"

namespace {

class SparseCleanup : public ::testing::Environment {
 public:
  void TearDown() override { korva::sparse_free(); }
};

::testing::Environment* const kSparseCleanup = ::testing::AddGlobalTestEnvironment(new SparseCleanup);

}  // namespace
