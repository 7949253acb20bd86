// A parameter block with the default image and settings and a zeroed signal
// block, for tests that run one control block on its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "mardo_test_support.hpp"

namespace mardo_test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

class MardoBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    b = default_block();
    P = &b->Parameters;
    S = &b->Signals;
    korva::mardo::MardoSampleTime = 0.04f;
    S->CtrlStartPhase.set_i(5);
  }
  void setI(int rec, std::int32_t v) { b->Parameters.rec[rec].set_i(v); }
  void setF(int rec, float v) { b->Parameters.rec[rec].set_f(v); }
  static korva::mardo::MardoSignalRecord rec(float v, std::uint32_t status = 0) {
    return korva::mardo::mrd_RecordF(status, 2, v);
  }
  static korva::mardo::MardoSignalRecord irec(std::int32_t v) { return korva::mardo::mrd_RecordI(0, 1, v); }
  std::unique_ptr<korva::mardo::MardoInstanceBlock> b;
  korva::mardo::MardoParameters* P = nullptr;
  korva::mardo::MardoSignals* S = nullptr;
  const korva::mardo::MardoConstData* cd = &korva::mardo::kMardoConstData;
};

}  // namespace mardo_test
